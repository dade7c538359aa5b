/*
 * Runs as a two-step routine: wait for the base initialisation and the settings lookup, then copy
 * the pixel tolerance into the drag recognizer.
 */
#include "Game/Input/Gestures/DragToleranceApplier.h"

#include "Game/Input/Gestures/ToleranceApplierSupport.h"
#include "Game/Input/Gestures/GestureToleranceSettings.h"
#include "Libraries/StandardScripts/Behaviours/ComponentLookup.h"
#include "Libraries/StandardScripts/Routines/RoutineSet.h"
#include "Libraries/StandardScripts/Utilities/ScreenUtility.h"
#include "StandIns/GestureKit/DragRecognizer.h"
#include "StandIns/GestureKit/PressRecognizer.h"

#include <algorithm>

namespace Brenvik
{
using namespace ToleranceApplierSupport;

Ref<System::Object> DragToleranceApplier::OnInitialize()
{
    return Ref<System::Object>(InitializeSteps());
}

Ref<System::Collections::IEnumerator> DragToleranceApplier::InitializeSteps()
{
    Ref<GestureToleranceSettings> settings;
    co_yield BaseAndSettings(this, settings);
    // Comes after the yield because settings is still null before it. The DragRecognizer must sit
    // on the same object, as the result is used untested.
    GetComponent<GestureKit::DragRecognizer>()->startDistance = settings->get_MoveTolerancePixels();
}
} // namespace Brenvik
