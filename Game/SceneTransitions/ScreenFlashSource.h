#pragma once
// Installs the scene-state screen flash over the scene's screen fader (Game/SceneStates/ScreenFlash.h).
namespace Brenvik
{
void InstallScreenFlash();
} // namespace Brenvik
