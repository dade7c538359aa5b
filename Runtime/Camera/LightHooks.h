#pragma once
// What the camera layer hangs on lights from its class start to its clean-up: the light and shadow
// culling of every camera, the graphics settings' intensity rule and the re-colouring of every loaded
// light when they change it, and the lights' animation binding. The light class's own start and clean-up
// call none of it, so they need nothing of the camera's culling.
//
// Threads: main thread.
class CullResults;

namespace LightHooks
{
void Install();
void Uninstall();
// One cull's light culling as the culling hook runs it: the cull results' parameters, active lights
// and fences handed to LightCulling::CullLights. Main thread.
void CullLights(CullResults& results);
} // namespace LightHooks
