#pragma once
// FloatTotalsStatistic: two float totals of the run. It tells its change listeners when a total changes and
// raises a static event for each addition. Main thread only.
#include "Libraries/StandardScripts/Singletons/Singleton.h"
#include "ScriptAPI/Core/Component.h"
#include "ScriptAPI/Core/MonoBehaviour.h"
#include "StandIns/ScriptRuntime/ScriptEvent.h"

#include <cstdint>

namespace Brenvik
{
using ScriptRuntime::Ref;

class FloatTotalsStatistic final : public Ostrevan::Singleton<FloatTotalsStatistic>
{
    SCRIPT_CLASS(FloatTotalsStatistic, Ostrevan::Singleton<FloatTotalsStatistic>)

public:
    float get_FirstTotal() const { return firstTotal; }
    void set_FirstTotal(float v);
    float get_SecondTotal() const { return secondTotal; }
    void set_SecondTotal(float v);
    // Both back to 0, telling no one.
    void Reset();
    void AddFirst(float d);
    void AddSecond(float d);

    SCRIPT_STATIC_EVENT_ON(FirstAdded, FirstAdded, System::Action<float>)
    SCRIPT_STATIC_EVENT_ON(SecondAdded, SecondAdded, System::Action<float>)

    float firstTotal = 0.0f;
    float secondTotal = 0.0f;
    static inline Ref<System::Action<float>> FirstAdded;
    static inline Ref<System::Action<float>> SecondAdded;
};
} // namespace Brenvik
