#pragma once
// What the camera layer does with reflection probes, hung on them from the camera class's start to
// its clean-up: each camera's probe cull into its cull results, the renderer-scene snapshot's copies
// of the probes, and a realtime probe's render (its faces drawn by the hidden probe camera, the cube
// processing's convolution and copy, the render settings' bounces: ReflectionProbeRenderHooks.h).
// The probes' own culling steps (ReflectionProbeCulling.h) and render queue need nothing of the
// camera.
//
// Threads: main thread.
class Camera;
class CullResults;
class SharedRendererScene;

namespace ReflectionProbeHooks
{
// The whole probe cull of one camera: the arrays rebuilt, the anchors refreshed, the candidates
// chosen, the culling jobs and the list job behind the cull results' two probe fences.
void CullCameraProbes(CullResults& results);
// The snapshot's probe copies (arrays, default reflection, visible list) once the cull's probe jobs
// are done, then the per-object candidate jobs when the cull asks for per-object lists. Main thread.
void CopyReflectionProbes(CullResults& results, SharedRendererScene& scene);

// The hidden camera probes render with, made on first use (null without the probe manager).
Camera* GetProbeCamera();

void Install();
void Uninstall();
} // namespace ReflectionProbeHooks
