/*
 * Keeps per-kind level statistics directly in the save data. Reads and writes go through Counter,
 * which hands back a pointer into the statistics record, or null. Raise only moves a number up,
 * while SetSolvedCount overwrites it.
 */
#include "Game/LevelCatalog/HighestLevelTracker.h"

#include "Game/LevelCatalog/LevelEntry.h"
#include "Game/LevelCatalog/LevelKinds.h"
#include "Game/LevelCatalog/LevelProgressStore.h"

#include <cstdlib>

namespace Brenvik
{
using namespace KolvaneProtocolBuffersModel;

int32_t* HighestLevelTracker::Counter(int32_t kind, bool solved)
{
    Ref<LevelProgressStore> store = LevelProgressStore::get_Instance();
    if (store.IsNull() || !LevelKinds::IsKnown(kind))
        return nullptr;
    // A missing statistics record is made even when the caller only reads, so the returned pointer
    // has something to aim at.
    Ref<ModelRootMessage> data = store->get_SaveData()->get_Data();
    if (data->Statistics.IsNull())
        data->Statistics = ScriptRuntime::New<StatisticsMessage>();
    StatisticsMessage& statistics = *data->Statistics;
    if (solved)
        return kind == LevelKinds::kMain ? &statistics.Count3 : &statistics.Count4;
    return kind == LevelKinds::kMain ? &statistics.Count1 : &statistics.Count2;
}

void HighestLevelTracker::Raise(Ref<System::Object> entry)
{
    Ref<LevelEntry> level = ScriptRuntime::As<LevelEntry>(entry.Get());
    if (level.IsNull())
        return;
    int32_t* highest = Counter(level->kind, false);
    if (highest == nullptr || level->numberText.IsNull())
        return;
    // Text that does not start with a number reads as 0, as atoi does. With 9 stored, "12" stores
    // 12 and "7" changes nothing.
    const int32_t number = std::atoi(level->numberText->ToUtf8().c_str());
    if (number > *highest)
        *highest = number;
}

int32_t HighestLevelTracker::GetHighest(int32_t kind)
{
    const int32_t* highest = Counter(kind, false);
    return highest == nullptr ? 0 : *highest;
}

void HighestLevelTracker::SetSolvedCount(int32_t kind, int32_t count)
{
    if (int32_t* solved = Counter(kind, true))
        *solved = count;
}

int32_t HighestLevelTracker::GetSolvedCount(int32_t kind)
{
    const int32_t* solved = Counter(kind, true);
    return solved == nullptr ? 0 : *solved;
}
} // namespace Brenvik
