#pragma once
// Gesture tolerances in centimetres, so that a drag or a long press feels the same on every screen: this one settings
// component holds them, and three appliers, each beside a recognizer of the gesture kit, write them once in pixels (by
// the screen's dots per centimetre, never below a minimum) when they initialise. Main thread.
#include "Game/Input/Gestures/MoveTolerance.h"
#include "Game/Input/Gestures/PressTiming.h"
#include "Libraries/StandardScripts/Behaviours/ExtendedBehaviour.h"

namespace Brenvik
{
using ScriptRuntime::Ref;

class GestureToleranceSettings final : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(GestureToleranceSettings, Ostrevan::ExtendedBehaviour)

public:
    SCRIPT_HIDDEN static constexpr const char* kSharedHeader = "Shared Settings for Building and Joint Movement";
    SCRIPT_HIDDEN static constexpr const char* kPressHeader = "Joint and LevelEditorObject Movement";

    // One per level, found by the appliers wherever they are.
    bool IsSingletonObject() override { return true; }
    float get_MoveTolerancePixels();
    float get_JointPressDuration() { return jointPress->duration; }
    float get_ObjectPressDuration() { return objectPress->duration; }

    SCRIPT_ATTR(Tooltip("The move tolerance for\n * dragging to build and \n * long presses for joint movement."))
    Ref<MoveTolerance> moveTolerance;
    Ref<PressTiming> jointPress;
    Ref<PressTiming> objectPress;
};
} // namespace Brenvik
