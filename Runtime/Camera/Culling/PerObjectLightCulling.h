#pragma once
// Per-object light culling: each visible render node's own list of the camera's active lights that
// can light it, highest importance first, built on job workers in blocks of about 500 node-light pairs
// right after the renderer-scene snapshot, the blocks joined in block order so the lists do not depend
// on the worker count.
//
// Threads: scheduled on the main thread; the jobs read the snapshot's nodes and active lights (both
// complete by then) and write only their block's arrays, which the combine job joins.
#include "Runtime/Jobs/JobFence.h"
#include "Runtime/LightData/LightCulling.h"
#include "Runtime/Math/AABB.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstddef>
#include <cstdint>

class RenderNodeQueue;
struct RenderNode;

// One light of a node's list: its index in the ActiveLights and its importance.
struct LightEntry
{
    int32_t index = 0;
    float importance = 0.0f;
};

// Bit of a node's offset word: its list holds off-screen lights.
constexpr uint32_t kPerObjectListHasOffScreenLights = 0x80000000u;

// The lists of all nodes: node i's entries run from its offset word to the next one (bit 31 masked
// off); the last word is the total entry count.
struct PerObjectLightLists
{
    explicit PerObjectLightLists(MemLabelId label) : entries(label), offsets(label) {}

    size_t NodeCount() const { return offsets.empty() ? 0 : offsets.size() - 1; }
    const LightEntry* Begin(size_t node) const { return entries.data() + Start(node); }
    size_t Count(size_t node) const { return Start(node + 1) - Start(node); }
    bool HasOffScreenLights(size_t node) const
    {
        return (static_cast<uint32_t>(offsets[node]) & kPerObjectListHasOffScreenLights) != 0;
    }
    void Clear()
    {
        entries.clear();
        offsets.clear();
    }

    dynamic_array<LightEntry> entries;
    dynamic_array<int32_t> offsets;

private:
    size_t Start(size_t node) const
    {
        return static_cast<uint32_t>(offsets[node]) & ~kPerObjectListHasOffScreenLights;
    }
};

namespace PerObjectLightCulling
{
constexpr size_t kPairsPerBlock = 500;
constexpr size_t kReservedEntriesPerNode = 5;
// Render queues above this draw forward on every path.
constexpr int32_t kLastDeferredQueue = 2500;
// The cull parameters' rendering path (RenderLoop.h's RenderingPath): the paths below this one draw
// every object forward.
constexpr int32_t kFirstDeferredRenderingPath = 2;

// 0 for automatic lights, +1000 for lights always per pixel, -1000 for lights never per pixel.
float RenderModeBonus(int32_t renderMode);
// The light's importance for an object centred at centre: its luminance intensity (16 times over
// for a shadowed directional light), positional lights attenuated by 1 / (1 + 25 d^2 / r^2); plus the
// render-mode bonus.
float Importance(const ActiveLight& light, const Vector3f& centre);
void AddLight(const ActiveLights& lights, const Vector3f& centre, int32_t index, dynamic_array<LightEntry>& list);
// False when the spot light cannot light the node: lightmapped with a light that is not realtime,
// outside the light's culling mask, outside its bounds, or outside its frustum.
bool SpotLightAffects(const ActiveLight& light, uint32_t layerBit, bool lightmapped, const RenderNode& node);
// Whether the node takes per-object lights on the rendering path (forward paths: always).
bool NodeNeedsLights(int32_t renderingPath, const RenderNode& node, const ActiveLights& lights);
// Appends the node's lights, sorted by importance; true when off-screen lights were added.
bool CullNodeLights(const ActiveLights& lights, const RenderNode& node, dynamic_array<LightEntry>& list);
// Starts the block jobs and their combine job behind fence; the lists are ready once it completes.
// Nothing runs (and the lists stay empty) without nodes or lights. The nodes and lights must outlive
// the fence.
void Schedule(JobFence& fence, int32_t renderingPath, const RenderNodeQueue& nodes, const ActiveLights& lights,
              PerObjectLightLists& out);
} // namespace PerObjectLightCulling
