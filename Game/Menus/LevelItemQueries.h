#pragma once
// The level-only questions the selection screen asks of an item: a level is a LevelEntry; its number is
// its sequence number, and it is playable while unlocked. Anything else counts as playable. Main thread.
#include "Game/LevelState/LevelEntry.h"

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
} // namespace Brenvik::LevelItemQueries
