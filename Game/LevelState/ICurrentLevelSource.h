#pragma once
// ICurrentLevelSource: what gives the level being played or edited (the scene's level source), for the
// screens above the level state that change something the level is made from and tell it so. Main
// thread.
#include "Game/LevelCatalog/PlayableEntry.h"

namespace Brenvik
{
class ICurrentLevelSource
{
    SCRIPT_INTERFACE(ICurrentLevelSource)

public:
    // Null without a current level.
    virtual Ref<PlayableEntry> GetCurrentLevel() = 0;
};
} // namespace Brenvik
