#pragma once
// Gesture tolerances in centimetres, so that a drag or a long press feels the same on every screen: one
// settings component holds them, and three appliers, each beside a recognizer of the gesture kit, write
// them once in pixels (by the screen's dots per centimetre, never below a minimum) when they initialise.
// Main thread.
#include "Libraries/StandardScripts/Behaviours/ExtendedBehaviour.h"

namespace Brenvik
{
using ScriptRuntime::Ref;

class SCRIPT_ATTR(Serializable) MoveTolerance final : public System::Object
{
    SCRIPT_CLASS(MoveTolerance, System::Object)

public:
    SCRIPT_ATTR(Tooltip("The requested move tolerance in centimeters. This is being converted into move tolerance in pixels internally based on the device's DPI. If the resulting tolerance in pixels is too small it will be clamped to minimumInPixels."))
    float inCentimeters = 0.14f;
    SCRIPT_ATTR(Tooltip("The move tolerance in pixels is being calculated from the inCentimeters value and the DPI of the device. If the resulting tolerance in pixels is too small it will be clamped to this value."))
    float minimumInPixels = 10.0f;
};

class SCRIPT_ATTR(Serializable) PressTiming final : public System::Object
{
    SCRIPT_CLASS(PressTiming, System::Object)

public:
    // Seconds a finger must stay put before the long press is recognized.
    float duration = 0.4f;
};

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

// The drag recognizer's start distance.
class DragToleranceApplier final : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(DragToleranceApplier, Ostrevan::ExtendedBehaviour)

public:
    Ref<System::Object> OnInitialize() override;

private:
    Ref<System::Collections::IEnumerator> InitializeSteps();
};

// The long-press recognizer's move tolerance and the object press duration.
class ObjectPressToleranceApplier final : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(ObjectPressToleranceApplier, Ostrevan::ExtendedBehaviour)

public:
    Ref<System::Object> OnInitialize() override;

private:
    Ref<System::Collections::IEnumerator> InitializeSteps();
};

// The long-press recognizer's move tolerance and the joint press duration.
class JointPressToleranceApplier final : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(JointPressToleranceApplier, Ostrevan::ExtendedBehaviour)

public:
    Ref<System::Object> OnInitialize() override;

private:
    Ref<System::Collections::IEnumerator> InitializeSteps();
};
} // namespace Brenvik
