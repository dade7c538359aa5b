/*
 * Converts the move tolerance from centimetres to pixels for the current screen, afresh on each
 * call.
 */
#include "Game/Input/Gestures/GestureToleranceSettings.h"

#include "Libraries/StandardScripts/Behaviours/ComponentLookup.h"
#include "Libraries/StandardScripts/Routines/RoutineSet.h"
#include "Libraries/StandardScripts/Utilities/ScreenUtility.h"
#include "StandIns/GestureKit/DragRecognizer.h"
#include "StandIns/GestureKit/PressRecognizer.h"

#include <algorithm>

namespace Brenvik
{
float GestureToleranceSettings::get_MoveTolerancePixels()
{
    // The larger value wins: 0.14 cm at 60 dots per centimetre is 8.4, so a minimum of 10 applies.
    return std::max(moveTolerance->inCentimeters * Ostrevan::ScreenUtility::DotsPerCentimeter(),
                    moveTolerance->minimumInPixels);
}
} // namespace Brenvik
