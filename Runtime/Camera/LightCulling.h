#pragma once
// Light culling: which lights can affect one camera's picture, as ActiveLight records in the camera's
// cull results (Runtime/LightData/ActiveLights.h), in the order directional (the main light first),
// on-screen spot, point and area lights, then off-screen spot, point and area lights that still reach
// the view with a fade weight. The positional lights are tested against the culling planes on job
// workers, in blocks of at least 16 lights whose results are joined in block order, so the records do
// not depend on the worker count. Threads: gathering on the culling thread with the lights quiescent;
// the jobs read only the records they reference, and the follow-up job writes the results before
// their fence completes.
#include "Runtime/LightData/ActiveLights.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstddef>

class CullResults;
struct SceneCullingParameters;

namespace LightCulling
{
// Spheres, rects and near lights per light; blocks hold at least this many lights.
constexpr size_t kMinimumLightsPerBlock = 16;

// Gathers the manager's lights and those of the extra sources for the cull and schedules their
// culling into the results' ActiveLights behind results.activeLightsFence. Main thread.
void CullLights(CullResults& results);

// Lights that are no scene components (the lights particles carry), offered to every cull after the
// manager's: a source appends records for the cull's parameters to out, one reference taken on each,
// which the cull then owns. The cull tests them as it tests the manager's. Main thread.
using ExtraLightSource = void (*)(const SceneCullingParameters& parameters, dynamic_array<const SharedLightData*>& out);
inline constexpr size_t kMaxExtraLightSources = 8;
// False when the source is listed already or the list is full.
bool AddExtraLightSource(ExtraLightSource source);
void RemoveExtraLightSource(ExtraLightSource source);
bool HasExtraLightSource(ExtraLightSource source);
// Installs the culling hook (the camera class does at start-up, LightHooks.h).
void InstallCullingHook();
void UninstallCullingHook();
} // namespace LightCulling
