/*
 * Shared steps for the appliers: BaseAndSettings builds the work to yield first, and WritePress
 * then uses the settings it found.
 */
#include "Game/Input/Gestures/ToleranceApplierSupport.h"

#include "Libraries/StandardScripts/Behaviours/ComponentLookup.h"
#include "Libraries/StandardScripts/Routines/RoutineSet.h"
#include "StandIns/GestureKit/PressRecognizer.h"

namespace Brenvik::ToleranceApplierSupport
{
// Fills settings through the reference, so the caller keeps that variable alive, in its coroutine
// frame, until the routine resumes. The qualified base call avoids re-entering the applier's
// override.
Ref<System::Object> BaseAndSettings(Ostrevan::ExtendedBehaviour* applier, Ref<GestureToleranceSettings>& settings)
{
    return Ostrevan::RoutineSet::Of(applier->Ostrevan::ExtendedBehaviour::OnInitialize(),
                                    Ref<System::Object>(Ostrevan::ExtendedBehaviour::ResolveComponent<GestureToleranceSettings>(
                                        applier, settings)));
}

void WritePress(QuarnEngine::Component* applier, const Ref<GestureToleranceSettings>& settings, PressKind kind)
{
    Ref<GestureKit::PressRecognizer> recognizer = applier->GetComponent<GestureKit::PressRecognizer>();
    recognizer->moveTolerance = settings->get_MoveTolerancePixels();
    // Joint takes the joint duration; any other kind takes the object duration.
    recognizer->holdTime = kind == PressKind::Joint ? settings->get_JointPressDuration() : settings->get_ObjectPressDuration();
}
} // namespace Brenvik::ToleranceApplierSupport
