#pragma once
// The statistics of one run of the simulation, one component each: per-key counts, per-key pair
// streaks, a count reported by game code, the simulated milliseconds and two float totals. Each tells
// its change listeners when a value it shows changes; the two per-key ones also raise a static event
// that the progress checks subscribe to. Keys are objects compared by identity. Main thread only.
#include "Libraries/StandardScripts/Singletons/Singleton.h"
#include "ScriptAPI/Core/Component.h"
#include "ScriptAPI/Core/MonoBehaviour.h"
#include "StandIns/ScriptRuntime/ScriptEvent.h"

#include <cstdint>

namespace Brenvik
{
using ScriptRuntime::Ref;

// Carried by a level object whose statistics go under a key of its own (several objects may share one);
// an object without it counts under its game object.
class StatisticKeySource final : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(StatisticKeySource, QuarnEngine::MonoBehaviour)

public:
    // The key of what source reports: its object's key source's key when set, else its game object.
    static Ref<System::Object> KeyOf(Ref<QuarnEngine::Component> source);

    Ref<System::Object> key;
};

class KeyCount final : public System::Object
{
    SCRIPT_CLASS(KeyCount, System::Object)

public:
    Ref<System::Object> key;
    int32_t count = 0;
};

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

class PairStreakEntry final : public System::Object
{
    SCRIPT_CLASS(PairStreakEntry, System::Object)

public:
    Ref<System::Object> key;
    Ref<System::Object> lastFirst;
    Ref<System::Object> lastSecond;
    int32_t repeat = 0;
    int32_t alternate = 0;
};

using StreakMaxima = System::Action<int32_t, int32_t>; // (maxRepeat, maxAlternate)

// Per key, how often in a row the same first object came again (repeat) and how often the first object
// was the previous second one (alternate: a back-and-forth).
class PairStreakStatistic final : public Ostrevan::Singleton<PairStreakStatistic>
{
    SCRIPT_CLASS(PairStreakStatistic, Ostrevan::Singleton<PairStreakStatistic>)

public:
    void Ctor();

    int32_t get_MaxRepeat() const { return maxRepeat; }
    void RaiseMaxRepeat(int32_t value);
    int32_t get_MaxAlternate() const { return maxAlternate; }
    void RaiseMaxAlternate(int32_t value);
    void Record(Ref<System::Object> key, Ref<System::Object> first, Ref<System::Object> second);
    Ref<PairStreakEntry> EntryOf(Ref<System::Object> key);
    void Clear();

    SCRIPT_STATIC_EVENT_ON(StreaksChanged, StreaksChanged, StreakMaxima)

    int32_t maxRepeat = 0;
    int32_t maxAlternate = 0;
    Ref<System::Collections::Generic::List<PairStreakEntry>> entries;
    static inline Ref<StreakMaxima> StreaksChanged;
};

class CountStatistic final : public Ostrevan::Singleton<CountStatistic>
{
    SCRIPT_CLASS(CountStatistic, Ostrevan::Singleton<CountStatistic>)

public:
    int32_t get_Value() const { return value; }
    void SetValue(int32_t v);
    void Reset() { SetValue(0); }
    void Add(int32_t d) { SetValue(value + d); }

    int32_t value = 0;
};

class SimulationTimeStatistic final : public Ostrevan::Singleton<SimulationTimeStatistic>
{
    SCRIPT_CLASS(SimulationTimeStatistic, Ostrevan::Singleton<SimulationTimeStatistic>)

public:
    int32_t get_Value() const { return milliseconds; }
    void SetValue(int32_t v);
    void Reset() { SetValue(0); }
    void Add(int32_t d) { SetValue(milliseconds + d); }

    int32_t milliseconds = 0;
};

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
