#pragma once
// What the camera layer hangs on the render settings from the camera class's start to its clean-up:
// the reflection probes hear of the default reflection the current settings apply.
//
// Threads: main thread.
namespace RenderSettingsHooks
{
void Install();
void Uninstall();
} // namespace RenderSettingsHooks
