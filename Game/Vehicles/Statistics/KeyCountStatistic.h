#pragma once
// KeyCountStatistic: the run's count per key and its maximum. It tells its change listeners when the maximum
// changes and raises a static event that the progress checks subscribe to. Keys are objects compared by
// identity. Main thread only.
#include "Game/Vehicles/Statistics/KeyCount.h"
#include "Libraries/StandardScripts/Singletons/Singleton.h"
#include "ScriptAPI/Core/Component.h"
#include "ScriptAPI/Core/MonoBehaviour.h"
#include "StandIns/ScriptRuntime/ScriptEvent.h"

#include <cstdint>

namespace Brenvik
{
using ScriptRuntime::Ref;

class KeyCountStatistic final : public Ostrevan::Singleton<KeyCountStatistic>
{
    SCRIPT_CLASS(KeyCountStatistic, Ostrevan::Singleton<KeyCountStatistic>)

public:
    void Ctor();

    int32_t get_MaxCount() const { return maxCount; }
    void RaiseMaxCount(int32_t value);
    void Count(Ref<System::Object> key);
    int32_t CountOf(Ref<System::Object> key);
    // Every count and the maximum back to 0, telling no one.
    void Clear();

    SCRIPT_STATIC_EVENT_ON(MaxCountChanged, MaxCountChanged, System::Action<int32_t>)

    int32_t maxCount = 0;
    Ref<System::Collections::Generic::List<KeyCount>> counts;
    static inline Ref<System::Action<int32_t>> MaxCountChanged;
};
} // namespace Brenvik
