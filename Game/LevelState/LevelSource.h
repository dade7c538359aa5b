#pragma once
// LevelSource: the scene component that knows the level being played, if any. The level session fills it
// in; the level state and the simulation read it (a level of kind 1 builds in its own state and closes its
// run outside it); the selection reads it through ILevelProvider. Main thread only.
#include "Game/LevelCatalog/PlayableEntry.h"
#include "Game/LevelState/ICurrentLevelSource.h"
#include "Game/LevelState/ILevelProvider.h"
#include "Libraries/StandardScripts/Behaviours/ExtendedBehaviour.h"

namespace Brenvik
{
class LevelSource final : public Ostrevan::ExtendedBehaviour, public ILevelProvider, public ICurrentLevelSource
{
    SCRIPT_CLASS(LevelSource, Ostrevan::ExtendedBehaviour)

public:
    // One a scene: the level state and the stepper find it by its type.
    bool IsSingletonObject() override { return true; }
    bool get_HasLevel() override { return static_cast<bool>(currentLevel); }
    // The current level's kind (1: made with the level editor).
    int32_t get_CurrentLevelType() override { return currentLevel ? currentLevel->kind : LevelTypes::kNone; }
    bool get_UsesScenePortalLimit() override
    {
        return currentLevel && currentLevel->portalLimitFlag == PlayableEntry::kScenePortalLimit;
    }
    Ref<PlayableEntry> get_CurrentLevel() { return currentLevel; }
    Ref<PlayableEntry> GetCurrentLevel() override { return currentLevel; }
    // Stores the level, then notifies the change listeners (the panels and views that follow the level).
    void set_CurrentLevel(Ref<PlayableEntry> value)
    {
        currentLevel = value;
        NotifyChanged();
    }
    // Levels made in the level editor are the player's own.
    bool IsEditorLevel();

    Ref<PlayableEntry> currentLevel;
};
} // namespace Brenvik
