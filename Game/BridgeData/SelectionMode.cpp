#include "Game/BridgeData/SelectionMode.h"

namespace Brenvik
{
void SelectionMode::set_Active(bool value)
{
    if (active == value)
        return;
    // Stored before notifying, so a listener that asks gets the new value.
    active = value;
    NotifyChanged();
}
} // namespace Brenvik
