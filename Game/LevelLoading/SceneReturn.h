#pragma once
// SceneReturn: how the level presentation leaves its scene for another (the level object loader goes back
// to the menu when it refuses a level). The scene loader that does it lives in the menus area, above this
// one, and installs the hook when the game module registers (Game/GameModule.cpp). Main thread only.
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

namespace Brenvik::SceneReturn
{
// Starts loading the named scene (asynchronously, after the loader's own delay).
using LoadHook = void (*)(ScriptRuntime::Ref<System::String> sceneName);

// Null uninstalls.
void SetHook(LoadHook load);
// Through the hook; without one, one error naming the scene and nothing loads.
void Load(ScriptRuntime::Ref<System::String> sceneName);
} // namespace Brenvik::SceneReturn
