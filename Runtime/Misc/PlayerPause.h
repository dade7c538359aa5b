#pragma once
// The player's pause state: 0 running, 2 paused (the application lost the foreground or the game
// paused it). 1 is a third value a change request made while paused may not set.
//
// Threads: main thread.
#include <cstdint>

int32_t GetPlayerPauseState();

// Changes the state. Nothing happens when it is the current one, when 1 is asked for while paused,
// or before the build settings are loaded. Tells the playerPauseChanged listeners (paused or not)
// when notify is set and the new state is 0 or 2.
void SetPlayerPause(int32_t newState, bool notify);

// Sets the state without the rules or listeners (the player's own shut-down).
void ForcePlayerPauseState(int32_t state);
