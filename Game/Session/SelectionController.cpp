#include "Game/Session/SelectionController.h"

namespace Brenvik::Session
{
void SelectionController::Change(Ref<System::Object>& field, Ref<System::Object> value)
{
    if (field.Get() == value.Get())
        return;
    field = value;
    NotifyChanged();
}

void SelectionController::SetPicked(Ref<System::Object> part)
{
    Change(picked, part);
}

void SelectionController::SetSelected(Ref<System::Object> object)
{
    Change(selected, object);
}

void SelectionController::SetFocused(Ref<System::Object> target)
{
    Change(focused, target);
}
} // namespace Brenvik::Session
