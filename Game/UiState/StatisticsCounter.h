#pragma once
// StatisticsCounter: a statistic kept as its largest value: SetIfLarger grows it, raises the class-wide
// MaximumChanged with the new value and tells the change listeners; a smaller or equal value changes
// nothing. One a scene. Main thread.
#include "Libraries/StandardScripts/Singletons/Singleton.h"
#include "StandIns/ScriptRuntime/ScriptEvent.h"

#include <cstdint>

namespace Brenvik
{
using ScriptRuntime::Ref;

class StatisticsCounter final : public Ostrevan::Singleton<StatisticsCounter>
{
    SCRIPT_CLASS(StatisticsCounter, Ostrevan::Singleton<StatisticsCounter>)

public:
    int32_t get_Value() { return value; }
    void SetIfLarger(int32_t candidate);
    // One more than the value.
    void Raise() { SetIfLarger(value + 1); }

    SCRIPT_STATIC_EVENT_ON(MaximumChanged, maximumChanged, System::Action<int32_t>)

    int32_t value = 0;
    static inline Ref<System::Action<int32_t>> maximumChanged;
};
} // namespace Brenvik
