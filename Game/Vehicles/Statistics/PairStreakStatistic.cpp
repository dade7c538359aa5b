/*
 * Follows, for each key, how the first object of a pair relates to the pair before it. Record
 * finds or adds the key's entry, lengthens one streak and zeroes the other, or zeroes both, and
 * raises the run's maxima, which outlive the streaks that set them until Clear.
 */
#include "Game/Vehicles/Statistics/PairStreakStatistic.h"

#include "Game/Vehicles/Statistics/StatisticsDetail.h"
#include "ScriptAPI/Core/GameObject.h"

namespace Brenvik
{
void PairStreakStatistic::Ctor()
{
    entries = ScriptRuntime::New<System::Collections::Generic::List<PairStreakEntry>>();
    Ostrevan::Singleton<PairStreakStatistic>::Ctor();
}

void PairStreakStatistic::RaiseMaxRepeat(int32_t value)
{
    if (value > maxRepeat)
        StatisticsDetail::Change(*this, maxRepeat, value);
}

void PairStreakStatistic::RaiseMaxAlternate(int32_t value)
{
    if (value > maxAlternate)
        StatisticsDetail::Change(*this, maxAlternate, value);
}

// Returns null for an unknown key; Record adds an entry only then, so a key has one entry at most.
Ref<PairStreakEntry> PairStreakStatistic::EntryOf(Ref<System::Object> key)
{
    for (int32_t i = 0; i < entries->Count(); ++i)
        if ((*entries)[i]->key.Get() == key.Get())
            return (*entries)[i];
    return nullptr;
}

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
    // Tested first, so a first object that matches both halves of the previous pair counts as a
    // repeat, not an alternation.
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
} // namespace Brenvik
