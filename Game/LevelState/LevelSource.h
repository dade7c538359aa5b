#pragma once
// LevelSource: the scene component that knows the level being played, if any. The level session fills it
// in; the level state and the simulation read it (a level of kind 1 builds in its own state and closes its
// run outside it). Main thread only.
#include "Game/LevelState/PlayableEntry.h"
#include "Libraries/StandardScripts/Behaviours/ExtendedBehaviour.h"

namespace Brenvik
{
class LevelSource final : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(LevelSource, Ostrevan::ExtendedBehaviour)

public:
    // One a scene: the level state and the stepper find it by its type.
    bool IsSingletonObject() override { return true; }
    bool get_HasLevel() { return static_cast<bool>(currentLevel); }
    Ref<PlayableEntry> get_CurrentLevel() { return currentLevel; }
    void set_CurrentLevel(Ref<PlayableEntry> value) { currentLevel = value; }
    // Levels made in the level editor are the player's own.
    bool IsEditorLevel();

    Ref<PlayableEntry> currentLevel;
};
} // namespace Brenvik
