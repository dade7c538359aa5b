/*
 * Stores the figures of a run and reports their changes in two ways. Plain setters and raised
 * maxima go through Change, which notifies an object's own listeners only when the stored value
 * differs, while Count, Record, AddFirst and AddSecond also raise a static event on each call that
 * finds a subscriber. Clear and the float Reset write the fields directly and so stay silent.
 * Per-key entries sit in lists searched by pointer identity.
 */
#include "Game/Vehicles/LevelStatistics.h"

#include "ScriptAPI/Core/GameObject.h"

namespace Brenvik
{
namespace
{
// Stores value in field and tells the listeners when it differs.
template <class Statistic, class Value> void Change(Statistic& statistic, Value& field, Value value)
{
    if (field == value)
        return;
    field = value;
    // Comes after the store so that a listener reading the statistic sees the new value.
    statistic.NotifyChanged();
}
} // namespace

// Reports without a source get the null key, and since keys are compared by pointer they all share
// one entry.
Ref<System::Object> StatisticKeySource::KeyOf(Ref<QuarnEngine::Component> source)
{
    if (!source)
        return nullptr;
    Ref<StatisticKeySource> keyed = source->GetComponent<StatisticKeySource>();
    if (keyed && keyed->key)
        return keyed->key;
    return source->get_gameObject();
}

void KeyCountStatistic::Ctor()
{
    counts = ScriptRuntime::New<System::Collections::Generic::List<KeyCount>>();
    Ostrevan::Singleton<KeyCountStatistic>::Ctor();
}

void KeyCountStatistic::RaiseMaxCount(int32_t value)
{
    if (value > maxCount)
        Change(*this, maxCount, value);
}

int32_t KeyCountStatistic::CountOf(Ref<System::Object> key)
{
    for (int32_t i = 0; i < counts->Count(); ++i)
        if ((*counts)[i]->key.Get() == key.Get())
            return (*counts)[i]->count;
    return 0;
}

// Counting A, B, A gives entries A = 2 and B = 1; listeners hear of the maximum going to 1 and
// then 2, while MaxCountChanged fires three times, with 1, 1 and 2.
void KeyCountStatistic::Count(Ref<System::Object> key)
{
    Ref<KeyCount> entry;
    for (int32_t i = 0; i < counts->Count() && !entry; ++i)
        if ((*counts)[i]->key.Get() == key.Get())
            entry = (*counts)[i];
    if (!entry)
    {
        entry = ScriptRuntime::New<KeyCount>();
        entry->key = key;
        counts->Add(entry);
    }
    ++entry->count;
    RaiseMaxCount(entry->count);
    if (MaxCountChanged)
        MaxCountChanged->Invoke(maxCount);
}

void KeyCountStatistic::Clear()
{
    counts->Clear();
    maxCount = 0;
}

void PairStreakStatistic::Ctor()
{
    entries = ScriptRuntime::New<System::Collections::Generic::List<PairStreakEntry>>();
    Ostrevan::Singleton<PairStreakStatistic>::Ctor();
}

void PairStreakStatistic::RaiseMaxRepeat(int32_t value)
{
    if (value > maxRepeat)
        Change(*this, maxRepeat, value);
}

void PairStreakStatistic::RaiseMaxAlternate(int32_t value)
{
    if (value > maxAlternate)
        Change(*this, maxAlternate, value);
}

Ref<PairStreakEntry> PairStreakStatistic::EntryOf(Ref<System::Object> key)
{
    for (int32_t i = 0; i < entries->Count(); ++i)
        if ((*entries)[i]->key.Get() == key.Get())
            return (*entries)[i];
    return nullptr;
}

// For one key and distinct objects, the pairs (A, B), (B, A), (A, B) give alternate 0, 1, 2 with
// repeat staying 0; (A, B), (A, C) gives repeat 1.
void PairStreakStatistic::Record(Ref<System::Object> key, Ref<System::Object> first, Ref<System::Object> second)
{
    Ref<PairStreakEntry> entry = EntryOf(key);
    if (!entry)
    {
        // A new key has no previous pair: its first record starts both streaks at 0.
        entry = ScriptRuntime::New<PairStreakEntry>();
        entry->key = key;
        entries->Add(entry);
    }
    if (first.Get() == entry->lastFirst.Get())
    {
        RaiseMaxRepeat(++entry->repeat);
        entry->alternate = 0;
    }
    else
    {
        entry->repeat = 0;
        if (first.Get() == entry->lastSecond.Get())
            RaiseMaxAlternate(++entry->alternate);
        else
            entry->alternate = 0;
    }
    // Stored only after the comparisons above, which need the previous pair.
    entry->lastFirst = first;
    entry->lastSecond = second;
    if (StreaksChanged)
        StreaksChanged->Invoke(maxRepeat, maxAlternate);
}

void PairStreakStatistic::Clear()
{
    entries->Clear();
    maxRepeat = 0;
    maxAlternate = 0;
}

void CountStatistic::SetValue(int32_t v)
{
    Change(*this, value, v);
}

void SimulationTimeStatistic::SetValue(int32_t v)
{
    Change(*this, milliseconds, v);
}

void FloatTotalsStatistic::set_FirstTotal(float v)
{
    Change(*this, firstTotal, v);
}

void FloatTotalsStatistic::set_SecondTotal(float v)
{
    Change(*this, secondTotal, v);
}

void FloatTotalsStatistic::Reset()
{
    firstTotal = 0.0f;
    secondTotal = 0.0f;
}

void FloatTotalsStatistic::AddFirst(float d)
{
    set_FirstTotal(firstTotal + d);
    if (FirstAdded)
        FirstAdded->Invoke(d);
}

void FloatTotalsStatistic::AddSecond(float d)
{
    // Raised before the total changes: with secondTotal 10 and d 2.5 a handler still reads 10,
    // whereas a FirstAdded handler reads the new sum.
    if (SecondAdded)
        SecondAdded->Invoke(d);
    set_SecondTotal(secondTotal + d);
}
} // namespace Brenvik
