#pragma once
// The slots of the player's work per level in the level progress store: the autosave slot, written before
// every scene change and the save store's pause and quit saves, and one slot for each game mode (1 or 2),
// written on entering kOverlayOne. Main thread.
#include "StandIns/ScriptRuntime/ScriptEvent.h"

namespace Brenvik
{
class LevelProgressSlots final : public System::Object
{
    SCRIPT_CLASS(LevelProgressSlots, System::Object)

public:
    SCRIPT_HIDDEN static constexpr const char* kAutosave = "autosave";
    SCRIPT_HIDDEN static constexpr const char* kModeOne = "finished-mode-1";
    SCRIPT_HIDDEN static constexpr const char* kModeTwo = "finished-mode-2";
};
} // namespace Brenvik
