#pragma once
// The building interaction as the pointer input controller meets it: the input gate,
// which locks the controller's mouse-drag and two-finger panning (panLocked) while an edit needs the
// pointer; the interaction state, idle when it has settled, with the editor's pointer mode (a change of
// mode counts as an interruption); and the interaction rig, whose event resets the controller's gesture
// state. Main thread.
#include "Game/Session/IEditorModeState.h"
#include "Libraries/StandardScripts/Behaviours/ExtendedBehaviour.h"

#include <cstdint>

namespace Brenvik
{
using ScriptRuntime::Ref;
class PointerInputController;

class EditorInputGate : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(EditorInputGate, Ostrevan::ExtendedBehaviour)

public:
    void SetPanLocked(bool locked);

    Ref<PointerInputController> controller;
};

class EditorInteractionState : public Ostrevan::ExtendedBehaviour, public IEditorModeState
{
    SCRIPT_CLASS(EditorInteractionState, Ostrevan::ExtendedBehaviour)

public:
    // One a level: the camera input controller finds it by type.
    bool IsSingletonObject() override { return true; }
    bool get_IsIdle() const { return IsIdleSettled; }
    // Building input is allowed unless blocked, and from the second frame after the last interruption
    // (a frame that started or ended an edit elsewhere must not also act on the building).
    bool get_IsInputAllowed() const;
    void RecordInterruption();
    int32_t get_Mode() const override { return mode; }
    // A different mode is stored, recorded as an interruption and notified.
    void SetMode(int32_t value) override;

    bool IsIdleSettled = true;
    int32_t mode = EditorModes::kIdle;
    bool blocked = false;
    SCRIPT_HIDDEN static constexpr int32_t kSettleFrames = 2;
    int32_t lastInterruptionFrame = -kSettleFrames;
};

class InteractionRig : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(InteractionRig, Ostrevan::ExtendedBehaviour)

public:
    void RaiseRigEvent();

    SCRIPT_EVENT(RigEvent, System::Action<>)
};
} // namespace Brenvik
