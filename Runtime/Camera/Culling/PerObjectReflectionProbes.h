#pragma once
// Per-object reflection-probe selection: after culling, job workers list each render node's
// candidate probes among the camera's visible probes (its anchor probe alone, or every probe whose
// box overlaps the node's sampling box), in blocks of about 2,000 node-probe pairs joined in block
// order so the lists do not depend on the worker count; when a node is drawn, its candidates are
// weighted by overlap, ordered, and reduced to two probe slots and a blend factor. Scheduled on the
// main thread; each job writes only its block's arrays; sampling reads the finished lists on the
// drawing thread.
#include "Runtime/Camera/RenderLoops/LightingStateCaches.h"
#include "Runtime/Jobs/JobFence.h"
#include "Runtime/Math/AABB.h"
#include "Runtime/ReflectionProbes/ReflectionProbeCulling.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstddef>
#include <cstdint>

class RenderNodeQueue;
struct RenderNode;

// Node k's candidates (indices into the visible probe list) run from offsets[k] to offsets[k + 1].
struct PerObjectReflectionProbeLists
{
    explicit PerObjectReflectionProbeLists(MemLabelId label) : indices(label), offsets(label) {}
    bool IsBuilt() const { return !offsets.empty(); }
    void Clear()
    {
        indices.clear();
        offsets.clear();
    }

    dynamic_array<int32_t> indices;
    dynamic_array<int32_t> offsets;
};

// The reflection-probe usage of a node (its renderer flags' two bits).
enum class ReflectionProbeUsage : uint32_t
{
    kOff = 0,
    kBlendProbes = 1,
    kBlendProbesAndSkybox = 2,
    kSimple = 3,
};

namespace PerObjectReflectionProbes
{
constexpr size_t kPairsPerBlock = 2000;
constexpr size_t kReservedEntriesPerNode = 2;
constexpr float kMinimumOverlap = 1e-5f;

ReflectionProbeUsage UsageOf(const RenderNode& node);
// The volume both boxes share; boxes touching at a face share kMinimumOverlap; -1 when apart.
float OverlapVolume(const AABB& a, const AABB& b);
// Appends the node's candidates to list.
void FindNodeCandidates(const dynamic_array<VisibleReflectionProbe>& visible, const RenderNode& node,
                        dynamic_array<int32_t>& list);
// Starts the block jobs and their combine job behind fence; nothing (the lists stay empty) without
// nodes or visible probes. The nodes and probes must outlive the fence.
void CullPerObjectReflectionProbes(JobFence& fence, const RenderNodeQueue& nodes,
                                   const dynamic_array<VisibleReflectionProbe>& visible,
                                   PerObjectReflectionProbeLists& out);
// The two slots and blend factor node nodeIndex draws with.
void SampleReflectionProbes(const ReflectionProbeRecord& defaultData,
                            const dynamic_array<VisibleReflectionProbe>& visible,
                            const PerObjectReflectionProbeLists& lists, const RenderNode& node, size_t nodeIndex,
                            ReflectionProbeRecord& out);
} // namespace PerObjectReflectionProbes
