#pragma once
// The building interaction as the pointer input controller meets it: the input gate,
// which locks the controller's mouse-drag and two-finger panning (panLocked) while an edit needs the
// pointer; the interaction state, idle when it has settled; and the interaction rig, whose event
// resets the controller's gesture state. Main thread.
#include "Libraries/StandardScripts/Behaviours/ExtendedBehaviour.h"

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

class EditorInteractionState : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(EditorInteractionState, Ostrevan::ExtendedBehaviour)

public:
    // One a level: the camera input controller finds it by type.
    bool IsSingletonObject() override { return true; }
    bool get_IsIdle() const { return IsIdleSettled; }

    bool IsIdleSettled = true;
};

class InteractionRig : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(InteractionRig, Ostrevan::ExtendedBehaviour)

public:
    void RaiseRigEvent();

    SCRIPT_EVENT(RigEvent, System::Action<>)
};
} // namespace Brenvik
