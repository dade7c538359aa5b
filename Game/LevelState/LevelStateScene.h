#pragma once
// The level state of a scene made in code, as a level scene brings it: on one object the level source
// holding the level, the finish detector, an (empty) catalogue with the level selection choosing the same
// level, and last the state broadcaster, which resolves the others as soon as it is added. Main thread.
#include "Game/LevelCatalog/PlayableEntry.h"
#include "ScriptAPI/Core/GameObject.h"

namespace Brenvik
{
class LevelSelection;
class LevelSource;
class RunFinishDetector;
class StateBroadcaster;

struct LevelStateParts
{
    ScriptRuntime::Ref<StateBroadcaster> broadcaster;
    ScriptRuntime::Ref<LevelSource> source;
    ScriptRuntime::Ref<RunFinishDetector> finishDetector;
    ScriptRuntime::Ref<LevelSelection> selection;
};

LevelStateParts MakeLevelState(ScriptRuntime::Ref<QuarnEngine::GameObject> host, ScriptRuntime::Ref<PlayableEntry> level);
} // namespace Brenvik
