/*
 * Counts bounces per vehicle and announces only a new overall maximum. With a maximum of 3, a
 * vehicle going from 2 to 3 is silent, and its next bounce announces 4.
 */
#include "Game/LevelPresentation/BounceStatistics.h"

namespace Brenvik
{
void BounceStatistics::Ctor()
{
    counts = ScriptRuntime::New<System::Collections::Generic::Dictionary<int32_t, int32_t>>();
    Ostrevan::Singleton<BounceStatistics>::Ctor();
}

int32_t BounceStatistics::CountOf(int32_t vehicleNumber)
{
    int32_t count = 0;
    counts->TryGetValue(vehicleNumber, ScriptRuntime::Out(count));
    return count;
}

void BounceStatistics::CountBounce(int32_t vehicleNumber)
{
    const int32_t count = CountOf(vehicleNumber) + 1;
    counts->set_Item(vehicleNumber, count);
    if (count <= maxCount)
        return;
    // Stored before anyone is told, so listeners that read the field see the new maximum.
    maxCount = count;
    NotifyChanged();
    if (MaxCountChanged)
        MaxCountChanged->Invoke(maxCount);
}

void BounceStatistics::Clear()
{
    counts->Clear();
    maxCount = 0;
}
} // namespace Brenvik
