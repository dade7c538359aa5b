#pragma once
// The level-only questions the selection screen asks of an item: a level is a LevelEntry; its number is
// its sequence number, and it is playable while unlocked. Anything else counts as playable. The group
// steps: kNextGroup goes only to an available group, kPreviousGroup to any. Main thread.
#include "Game/LevelCatalog/LevelCatalog.h"
#include "Game/LevelCatalog/LevelEntry.h"

#include <cstdint>

namespace Brenvik::LevelItemQueries
{
inline Ref<LevelEntry> AsLevel(const Ref<System::Object>& item)
{
    return ScriptRuntime::As<LevelEntry>(item.Get());
}

inline bool IsPlayable(const Ref<System::Object>& item)
{
    Ref<LevelEntry> level = AsLevel(item);
    return level.IsNull() || level->IsUnlocked();
}
inline constexpr int32_t kNextGroup = 0;
inline constexpr int32_t kPreviousGroup = 1;

// Whether the catalogue has a group that way; known is false for a direction of neither kind.
inline bool CanStep(const Ref<LevelCatalog>& catalogue, int32_t direction, bool& known)
{
    known = direction == kNextGroup || direction == kPreviousGroup;
    if (direction == kPreviousGroup)
        return catalogue->HasPreviousGroup();
    return known && catalogue->HasNextGroup(true);
}
} // namespace Brenvik::LevelItemQueries
