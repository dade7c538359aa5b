#pragma once
// The current level's id and whether it has a tutorial, which the bridge goals and the tutorial panel and
// replay button ask. Main thread.
#include "Game/LevelState/LevelSource.h"
#include "Game/Tutorials/TutorialController.h"

namespace Brenvik::GoalsDetail
{
using ScriptRuntime::Ref;

inline Ref<System::String> CurrentLevelId(const Ref<LevelSource>& source)
{
    Ref<PlayableEntry> level = source->get_CurrentLevel();
    return level ? level->get_Id() : Ref<System::String>();
}

inline bool LevelHasTutorial(const Ref<LevelSource>& source, const Ref<TutorialController>& tutorial)
{
    Ref<System::String> id = CurrentLevelId(source);
    return id && tutorial->HasTutorial(id);
}
} // namespace Brenvik::GoalsDetail
