#pragma once
// The scene loader as the level presentation's way back to another scene
// (Game/LevelLoading/SceneReturn.h): installs the hook. Called once when the game module registers.
// Main thread.

namespace Brenvik
{
void InstallSceneReturn();
} // namespace Brenvik
