#pragma once
// Per-camera reflection-probe culling: the probes of the camera's scenes are the candidates, their
// boxes (rotated with each probe) are tested against the culling planes on job workers, and the
// camera's visible probe list then holds every candidate, flagged when the frustum sees it. Runs
// from CullScene's probe hook.
//
// Threads: scheduled on the main thread; the jobs read the ReflectionProbes arrays with its mutex
// held and write only the lists of the one cull.
#include "Runtime/Camera/ReflectionProbeCullRecords.h"
#include "Runtime/Camera/ReflectionProbes.h"
#include "Runtime/Jobs/JobFence.h"
#include "Runtime/Math/Vector4f.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstddef>
#include <cstdint>

class CullResults;
class SharedRendererScene;

namespace ReflectionProbeCulling
{
constexpr size_t kMinimumProbesPerBlock = 16;

// The box (rotated with the probe matrix around its translation) is not behind any plane.
bool IsProbeVisible(const Vector4f* planes, int32_t planeCount, const Matrix4x4f& probeMatrix,
                    const ReflectionProbeBounds& bounds);
// The probes whose scene shares a bit with the camera's scene culling mask, in array order.
// With the manager's mutex held.
void SelectCandidates(const ReflectionProbes& probes, uint64_t sceneCullingMask, dynamic_array<uint64_t>& out);
// The block jobs and their combine job behind fence; out.culled holds out.culledCount indices once
// it completes. Nothing for no candidates.
void CullReflectionProbes(JobFence& fence, const Vector4f* planes, int32_t planeCount, ReflectionProbes& probes,
                          ReflectionProbeCullResults& out);
// The visible list from the candidates and the culled indices, with the mutex held: run behind the
// culling fence.
void BuildVisibleProbeList(ReflectionProbes& probes, ReflectionProbeCullResults& out);
// The whole probe cull of one camera: the arrays rebuilt, the anchors refreshed, the candidates
// chosen, the culling jobs and the list job behind the cull results' two probe fences.
void CullCameraProbes(CullResults& results);
// The snapshot's probe copies (arrays, default reflection, visible list) once the cull's probe jobs
// are done, then the per-object candidate jobs when the cull asks for per-object lists. Main thread.
void CopyReflectionProbes(CullResults& results, SharedRendererScene& scene);

void InstallCullingHook();
void UninstallCullingHook();
} // namespace ReflectionProbeCulling
