#include "Game/BuildButtons/RecordTable.h"

namespace Brenvik
{
void RecordTable::set_CurrentIndex(int32_t value)
{
    if (value == currentIndex)
        return;
    currentIndex = value;
    NotifyChanged();
}
} // namespace Brenvik
