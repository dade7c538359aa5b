/*
 * Stores the new value before calling the handlers and then the listeners, so either can read it
 * back.
 */
#include "Game/Switches/BoolState.h"

namespace Brenvik
{
void BoolState::set_State(bool value)
{
    if (value == state)
        return;
    state = value;
    if (Ref<System::Action<bool>> handlers = StateChanged)
        handlers->Invoke(value);
    NotifyChanged();
}
} // namespace Brenvik
