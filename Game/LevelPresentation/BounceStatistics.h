#pragma once
// BounceStatistics: the bounces of each vehicle (by its statistics number) in the run, and the largest
// count of any of them; a grown maximum raises MaxCountChanged and tells the change listeners. Main thread.
#include "Libraries/StandardScripts/Singletons/Singleton.h"
#include "StandIns/ScriptRuntime/ScriptEvent.h"

#include <cstdint>

namespace Brenvik
{
using ScriptRuntime::Ref;

class BounceStatistics final : public Ostrevan::Singleton<BounceStatistics>
{
    SCRIPT_CLASS(BounceStatistics, Ostrevan::Singleton<BounceStatistics>)

public:
    void Ctor();

    void CountBounce(int32_t vehicleNumber);
    int32_t CountOf(int32_t vehicleNumber);
    // Every count and the maximum back to 0, telling no one.
    void Clear();

    SCRIPT_STATIC_EVENT_ON(MaxCountChanged, MaxCountChanged, System::Action<int32_t>)

    Ref<System::Collections::Generic::Dictionary<int32_t, int32_t>> counts;
    int32_t maxCount = 0;
    static inline Ref<System::Action<int32_t>> MaxCountChanged;
};
} // namespace Brenvik
