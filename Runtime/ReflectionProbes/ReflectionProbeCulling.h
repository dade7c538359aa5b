#pragma once
// Per-camera reflection-probe culling: the probes of the camera's scenes are the candidates, their
// boxes (rotated with each probe) are tested against the culling planes on job workers, and the
// camera's visible probe list then holds every candidate, flagged when the frustum sees it. The
// camera layer runs these steps from each cull (Runtime/Camera/ReflectionProbeHooks.h).
//
// Threads: scheduled on the main thread; the jobs read the ReflectionProbes arrays with its mutex
// held and write only the lists of the one cull.
#include "Runtime/Jobs/JobFence.h"
#include "Runtime/Math/Vector4f.h"
#include "Runtime/ReflectionProbes/ReflectionProbeCullRecords.h"
#include "Runtime/ReflectionProbes/ReflectionProbes.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstddef>
#include <cstdint>

namespace ReflectionProbeCulling
{
constexpr size_t kMinimumProbesPerBlock = 16;
// The most culling planes a probe cull tests; a cull with more tests only the first ones.
constexpr int32_t kMaxPlanes = 10;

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
} // namespace ReflectionProbeCulling
