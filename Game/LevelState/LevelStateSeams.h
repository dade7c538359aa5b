#pragma once
// What the level state and the simulation need of the level selection and of the player's own levels,
// as two narrow views: the selected level, and a mark on the entries that are the player's own levels.
// Main thread.
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

namespace Brenvik
{
using ScriptRuntime::Ref;
class PlayableEntry;

class ISelectedLevelSource
{
    SCRIPT_INTERFACE(ISelectedLevelSource)

public:
    // The level being played, or null.
    virtual Ref<PlayableEntry> get_SelectedLevel() = 0;
};

class IPlayerOwnLevel
{
    SCRIPT_INTERFACE(IPlayerOwnLevel)

public:
    virtual bool get_IsPlayerOwnLevel() = 0;
};
} // namespace Brenvik
