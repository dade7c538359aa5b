/*
 * Turns the tolerance settings into values on the gesture recognizers. Each applier's OnInitialize
 * hands back a routine that first yields the base initialisation together with the settings
 * lookup, and then writes to the recognizer on its own object. Both press appliers share
 * WritePress and differ only in the PressKind they pass. The values are copied, so a later change
 * to the settings does not reach a recognizer by itself.
 */
#include "Game/Input/GestureTolerance.h"

#include "Libraries/StandardScripts/Behaviours/ComponentLookup.h"
#include "Libraries/StandardScripts/Routines/RoutineSet.h"
#include "Libraries/StandardScripts/Utilities/ScreenUtility.h"
#include "StandIns/GestureKit/DragRecognizer.h"
#include "StandIns/GestureKit/PressRecognizer.h"

#include <algorithm>

namespace Brenvik
{
namespace GestureToleranceCpp
{
// The level's settings, for the applier's routine only.
Ref<System::Object> BaseAndSettings(Ostrevan::ExtendedBehaviour* applier, Ref<GestureToleranceSettings>& settings)
{
    // The base version is named explicitly because a virtual call would land in the applier's own
    // override and start its routine again. The lookup receives the caller's reference, so that
    // variable must outlive the yielded work.
    return Ostrevan::RoutineSet::Of(applier->Ostrevan::ExtendedBehaviour::OnInitialize(),
                                    Ref<System::Object>(Ostrevan::ExtendedBehaviour::ResolveComponent<GestureToleranceSettings>(
                                        applier, settings)));
}

enum class PressKind
{
    Joint,
    Object,
};

// Needs resolved settings and a PressRecognizer beside the applier, since both are used without a
// null test.
void WritePress(QuarnEngine::Component* applier, const Ref<GestureToleranceSettings>& settings, PressKind kind)
{
    Ref<GestureKit::PressRecognizer> recognizer = applier->GetComponent<GestureKit::PressRecognizer>();
    recognizer->moveTolerance = settings->get_MoveTolerancePixels();
    recognizer->holdTime = kind == PressKind::Joint ? settings->get_JointPressDuration() : settings->get_ObjectPressDuration();
}
} // namespace GestureToleranceCpp

using namespace GestureToleranceCpp;

float GestureToleranceSettings::get_MoveTolerancePixels()
{
    // At 0.14 cm with a floor of 10, a screen of 50 dots per centimetre gives 7 and so 10 pixels,
    // while 160 dots give 22.4.
    return std::max(moveTolerance->inCentimeters * Ostrevan::ScreenUtility::DotsPerCentimeter(),
                    moveTolerance->minimumInPixels);
}

Ref<System::Object> DragToleranceApplier::OnInitialize()
{
    return Ref<System::Object>(InitializeSteps());
}

Ref<System::Collections::IEnumerator> DragToleranceApplier::InitializeSteps()
{
    Ref<GestureToleranceSettings> settings;
    // The local lives in the coroutine frame and so survives the suspension. It is null until the
    // lookup fills it, so the write has to follow the yield.
    co_yield BaseAndSettings(this, settings);
    GetComponent<GestureKit::DragRecognizer>()->startDistance = settings->get_MoveTolerancePixels();
}

Ref<System::Object> ObjectPressToleranceApplier::OnInitialize()
{
    return Ref<System::Object>(InitializeSteps());
}

Ref<System::Collections::IEnumerator> ObjectPressToleranceApplier::InitializeSteps()
{
    Ref<GestureToleranceSettings> settings;
    co_yield BaseAndSettings(this, settings);
    WritePress(this, settings, PressKind::Object);
}

Ref<System::Object> JointPressToleranceApplier::OnInitialize()
{
    return Ref<System::Object>(InitializeSteps());
}

Ref<System::Collections::IEnumerator> JointPressToleranceApplier::InitializeSteps()
{
    Ref<GestureToleranceSettings> settings;
    co_yield BaseAndSettings(this, settings);
    WritePress(this, settings, PressKind::Joint);
}
} // namespace Brenvik
