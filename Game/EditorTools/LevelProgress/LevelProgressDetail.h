#pragma once
// What the level progress loader and saver share: the current level's id, the key of its work in the
// level progress store. Main thread.
#include "Game/LevelCatalog/PlayableEntry.h"
#include "Game/LevelState/LevelSource.h"

namespace Brenvik
{
using ScriptRuntime::Ref;

namespace LevelProgressDetail
{
// The current level's id; none without a level source or a current level.
inline Ref<System::String> CurrentLevelId(const Ref<LevelSource>& levels)
{
    Ref<PlayableEntry> level = levels ? levels->get_CurrentLevel() : nullptr;
    return level ? level->id : nullptr;
}
} // namespace LevelProgressDetail
} // namespace Brenvik
