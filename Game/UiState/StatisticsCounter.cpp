/*
 * Stores a larger value before announcing it, so handlers reading the counter see the new maximum.
 */
#include "Game/UiState/StatisticsCounter.h"

namespace Brenvik
{
void StatisticsCounter::SetIfLarger(int32_t candidate)
{
    if (candidate <= value)
        return;
    value = candidate;
    if (Ref<System::Action<int32_t>> handlers = maximumChanged)
        handlers->Invoke(value);
    NotifyChanged();
}
} // namespace Brenvik
