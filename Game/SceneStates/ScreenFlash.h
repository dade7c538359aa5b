#pragma once
// ScreenFlash: how scene-state components flash the screen through the full-screen fader, which lives in
// the menus area above this one and installs the hooks when the game module registers
// (Game/GameModule.cpp). Without hooks a flash logs one error and nothing fades. Main thread only.
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

namespace Brenvik::ScreenFlash
{
struct Hooks
{
    // Cover over cover seconds, hold, then reveal over reveal seconds.
    void (*fadeThrough)(float hold, float reveal, float cover);
    // The fader's own cover and reveal times around the hold.
    void (*fadeThroughDefault)(float hold);
};

// Null uninstalls.
void SetHooks(const Hooks* hooks);
void FadeThrough(float hold, float reveal, float cover);
void FadeThrough(float hold);
} // namespace Brenvik::ScreenFlash
