/*
 * Puts the level state together on one object, adding each component after those it waits for,
 * with the broadcaster last. Source and selection are given the same level, so both answer alike
 * once the broadcaster reads them.
 */
#include "Game/LevelState/LevelStateScene.h"

#include "Game/LevelCatalog/HighestLevelTracker.h"
#include "Game/LevelCatalog/LevelCatalog.h"
#include "Game/LevelCatalog/LevelGroupView.h"
#include "Game/LevelCatalog/LevelList.h"
#include "Game/LevelCatalog/LevelSelection.h"
#include "Game/LevelState/LevelSource.h"
#include "Game/LevelState/RunFinishDetector.h"
#include "Game/LevelState/StateBroadcaster.h"

namespace Brenvik
{
LevelStateParts MakeLevelState(ScriptRuntime::Ref<QuarnEngine::GameObject> host, ScriptRuntime::Ref<PlayableEntry> level)
{
    LevelStateParts parts;
    parts.source = host->AddComponent<LevelSource>();
    // Written to the field directly; set_CurrentLevel would also notify the change listeners.
    parts.source->currentLevel = level;
    parts.finishDetector = host->AddComponent<RunFinishDetector>();
    // The selection waits for a catalogue, which waits for its list, tracker and view.
    host->AddComponent<LevelList>();
    host->AddComponent<HighestLevelTracker>();
    host->AddComponent<LevelGroupView>();
    host->AddComponent<LevelCatalog>();
    parts.selection = host->AddComponent<LevelSelection>();
    // Set before the broadcaster is added, which resolves this selection.
    parts.selection->selected = level;
    parts.broadcaster = host->AddComponent<StateBroadcaster>();
    return parts;
}
} // namespace Brenvik
