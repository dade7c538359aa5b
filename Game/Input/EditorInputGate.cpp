#include "Game/Input/EditorInputGate.h"

#include "Game/Input/PointerInputController.h"
#include "ScriptAPI/Time.h"

namespace Brenvik
{
void EditorInputGate::SetPanLocked(bool locked)
{
    if (controller)
        controller->panLocked = locked;
}

void InteractionRig::RaiseRigEvent()
{
    if (Ref<System::Action<>> handlers = RigEvent)
        handlers->Invoke();
}

bool EditorInteractionState::get_IsInputAllowed() const
{
    return !blocked && QuarnEngine::Time::get_frameCount() - lastInterruptionFrame >= kSettleFrames;
}

void EditorInteractionState::RecordInterruption()
{
    lastInterruptionFrame = QuarnEngine::Time::get_frameCount();
}

void EditorInteractionState::SetMode(int32_t value)
{
    if (value == mode)
        return;
    mode = value;
    RecordInterruption();
    NotifyChanged();
}
} // namespace Brenvik
