#pragma once
// Light culling: which lights can affect one camera's picture, as ActiveLight records in the camera's
// cull results, in the order directional (the main light first), on-screen spot, point and area
// lights, then off-screen spot, point and area lights that still reach the view with a fade weight.
// Positional lights are tested against the planes as they are gathered; those near the view get their
// rects and records on job workers, placed in gathered order whatever the worker count. The camera
// layer hands each cull over as a CullView filled from its cull results (Runtime/Camera/LightHooks.h).
// Threads: gathering on the culling thread with the lights quiescent; the block jobs read only the
// records they reference, and the last of them places the results before their fence completes.
#include "Runtime/LightData/ActiveLights.h"
#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/Math/Vector3f.h"
#include "Runtime/Math/Vector4f.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstddef>
#include <cstdint>

struct JobFence;

namespace LightCulling
{
// Rects and records per light; blocks hold at least this many lights.
constexpr size_t kMinimumLightsPerBlock = 16;
// The most culling planes a view has, and where a camera's near and far planes sit among them (the
// scene culling's layout, which the camera layer checks against its own).
constexpr int32_t kMaxViewPlanes = 10;
constexpr int32_t kNearViewPlane = 4;
constexpr int32_t kFarViewPlane = 5;

// One cull as the light culling reads it: the view's culling planes (inside when n.p + d >= 0), its
// layer and scene masks, world-to-clip matrix and position, and where the records go with the fence
// that completes once they are placed.
struct CullView
{
    const Vector4f* planes = nullptr;
    int32_t planeCount = 0;
    uint32_t cullingMask = 0;
    uint64_t sceneCullingMask = 0;
    Matrix4x4f worldToClip;
    Vector3f position;
    ActiveLights* records = nullptr;
    JobFence* recordsFence = nullptr;
};

// Gathers the manager's lights and those of the extra sources for the cull and schedules their
// culling into the view's records behind its records fence. A view of more than kMaxViewPlanes planes
// is refused with an error and culls no light. Main thread.
void CullLights(const CullView& view);

// Lights that are no scene components (the lights particles carry), offered to every cull after the
// manager's: a source appends records for the cull's view to out, one reference taken on each, which
// the cull then owns. The cull tests them as it tests the manager's. Main thread.
using ExtraLightSource = void (*)(const CullView& view, dynamic_array<const SharedLightData*>& out);
inline constexpr size_t kMaxExtraLightSources = 8;
// False when the source is listed already or the list is full.
bool AddExtraLightSource(ExtraLightSource source);
void RemoveExtraLightSource(ExtraLightSource source);
bool HasExtraLightSource(ExtraLightSource source);
} // namespace LightCulling
