#pragma once
// What the camera layer hangs on lights from its class start to its clean-up: the light and shadow
// culling of every camera, the re-colouring of every loaded light when the graphics settings change
// their intensity rule, and the lights' animation binding. Lights themselves call none of it, so they
// need nothing of the camera's culling or settings to be made.
//
// Threads: main thread.
namespace LightHooks
{
void Install();
void Uninstall();
} // namespace LightHooks
