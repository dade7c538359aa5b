/*
 * Counts reports per key and tracks the highest count a key has reached in the run, which Count
 * passes on after updating its entry.
 */
#include "Game/Vehicles/Statistics/KeyCountStatistic.h"

#include "Game/Vehicles/Statistics/StatisticsDetail.h"
#include "ScriptAPI/Core/GameObject.h"

namespace Brenvik
{
// The list is made before the base Ctor runs; the other methods use it without a null check.
void KeyCountStatistic::Ctor()
{
    counts = ScriptRuntime::New<System::Collections::Generic::List<KeyCount>>();
    Ostrevan::Singleton<KeyCountStatistic>::Ctor();
}

void KeyCountStatistic::RaiseMaxCount(int32_t value)
{
    if (value > maxCount)
        StatisticsDetail::Change(*this, maxCount, value);
}

int32_t KeyCountStatistic::CountOf(Ref<System::Object> key)
{
    for (int32_t i = 0; i < counts->Count(); ++i)
        if ((*counts)[i]->key.Get() == key.Get())
            return (*counts)[i]->count;
    return 0;
}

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
    // Raised on every count, even when another key holds the maximum, so a handler cannot take it
    // as a sign that the value rose.
    if (MaxCountChanged)
        MaxCountChanged->Invoke(maxCount);
}

void KeyCountStatistic::Clear()
{
    counts->Clear();
    maxCount = 0;
}
} // namespace Brenvik
