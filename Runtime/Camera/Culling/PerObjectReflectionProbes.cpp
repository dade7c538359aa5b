/*
 * Finds the reflection probes that touch each render node and later turns them into the node's
 * probe record. CullPerObjectReflectionProbes splits the nodes into blocks; the block jobs gather
 * candidates with FindNodeCandidates into arrays of their own, and CombineJob joins these and
 * frees the job data. Once the fence has completed, SampleReflectionProbes reads a node's range,
 * picks up to two probes and sets their blend. The lists store indices into the visible probe
 * array, so sampling needs the same array, unchanged, that the culling was given.
 */
#include "Runtime/Camera/Culling/PerObjectReflectionProbes.h"

#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/Camera/RenderNode.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Jobs/BlockRange.h"
#include "Runtime/Jobs/Jobs.h"

#include <algorithm>
#include <new>

namespace PerObjectReflectionProbesCpp
{
struct BlockOutput
{
    explicit BlockOutput(MemLabelId label) : indices(label) {}
    dynamic_array<int32_t> indices;
};

// Shared by the block jobs and the combine job, which frees it. outputs points into the object's
// own storage, so the object must not be copied or moved.
struct CullJobData
{
    CullJobData(const RenderNodeQueue& n, const dynamic_array<VisibleReflectionProbe>& v,
                PerObjectReflectionProbeLists& o)
        : nodes(n), visible(v), out(o)
    {
    }
    ~CullJobData()
    {
        for (size_t b = 0; b < blockCount; ++b)
            outputs[b].~BlockOutput();
    }

    const RenderNodeQueue& nodes;
    const dynamic_array<VisibleReflectionProbe>& visible;
    PerObjectReflectionProbeLists& out;
    BlockRange blocks[kMaxBlockRanges];
    size_t blockCount = 0;
    alignas(BlockOutput) unsigned char outputStorage[kMaxBlockRanges * sizeof(BlockOutput)];
    BlockOutput* outputs = reinterpret_cast<BlockOutput*>(outputStorage);
};

void CullBlockJob(void* userData, unsigned block)
{
    CullJobData& data = *static_cast<CullJobData*>(userData);
    const BlockRange& range = data.blocks[block];
    dynamic_array<int32_t>& list = data.outputs[block].indices;
    list.reserve(range.m_RangeSize * PerObjectReflectionProbes::kReservedEntriesPerNode);
    int32_t* offsets = data.out.offsets.data() + range.m_StartIndex;
    for (size_t i = 0; i < range.m_RangeSize; ++i)
    {
        // The start is recorded before the search, so a node without candidates gets the same
        // start as the next node and an empty range.
        offsets[i] = static_cast<int32_t>(list.size());
        PerObjectReflectionProbes::FindNodeCandidates(data.visible, data.nodes.GetNode(range.m_StartIndex + i),
                                                      list);
    }
}

void CombineJob(void* userData)
{
    CullJobData* data = static_cast<CullJobData*>(userData);
    PerObjectReflectionProbeLists& out = data->out;
    size_t total = 0;
    for (size_t b = 0; b < data->blockCount; ++b)
        total += data->outputs[b].indices.size();
    out.indices.reserve(total);
    for (size_t b = 0; b < data->blockCount; ++b)
    {
        const BlockRange& range = data->blocks[b];
        const int32_t before = static_cast<int32_t>(out.indices.size());
        // Offsets counted from zero within a block move past the indices joined before it: with 4
        // already there, starts 0 and 2 become 4 and 6.
        for (size_t i = range.m_StartIndex; i < range.m_StartIndex + range.m_RangeSize; ++i)
            out.offsets[i] += before;
        const dynamic_array<int32_t>& indices = data->outputs[b].indices;
        out.indices.insert(out.indices.end(), indices.begin(), indices.end());
    }
    out.offsets.back() = static_cast<int32_t>(out.indices.size());
    QUARN_DELETE(data, kMemTempJobAlloc);
}

// One probe weighed for a node. weight is the overlap volume, or 1 for an anchor probe;
// centreDistance is a squared distance and serves only for comparison.
struct Candidate
{
    size_t visibleIndex = 0;
    float weight = 0.0f;
    int32_t importance = 0;
    float centreDistance = 0.0f;
};

// Higher importance first, then clearly larger overlap, then the probe box nearer the node.
bool GoesBefore(const Candidate& a, const Candidate& b)
{
    if (a.importance != b.importance)
        return a.importance > b.importance;
    // Weights within the tolerance count as equal, and the nearer centre decides. Such a
    // comparison is not transitive, so it suits the pairwise insertion below but not std::sort.
    const float difference = a.weight - b.weight;
    if (difference * difference > PerObjectReflectionProbes::kMinimumOverlap)
        return a.weight > b.weight;
    return a.centreDistance < b.centreDistance;
}

bool BoxInside(const AABB& inner, const AABB& outer)
{
    const Vector3f innerMin = inner.GetMin();
    const Vector3f innerMax = inner.GetMax();
    const Vector3f outerMin = outer.GetMin();
    const Vector3f outerMax = outer.GetMax();
    return innerMin.x >= outerMin.x && innerMin.y >= outerMin.y && innerMin.z >= outerMin.z &&
           innerMax.x <= outerMax.x && innerMax.y <= outerMax.y && innerMax.z <= outerMax.z;
}

float BoxVolume(const AABB& box)
{
    return (2.0f * box.m_Extent.x) * (2.0f * box.m_Extent.y) * (2.0f * box.m_Extent.z);
}

ReflectionProbeSample SlotOf(const VisibleReflectionProbe& probe)
{
    ReflectionProbeSample slot;
    slot.center = probe.bounds.m_Center;
    slot.extents = probe.bounds.m_Extent;
    slot.texture = TextureID(static_cast<uint32_t>(probe.data.textureID));
    slot.hdr = probe.data.hdr;
    const Vector3f position = probe.data.probeMatrix.GetPosition();
    slot.probePosition = Vector4f(position.x, position.y, position.z, probe.data.boxProjection != 0 ? 1.0f : 0.0f);
    return slot;
}

// A box-projected slot's box grows to hold the node's box.
void EncloseSamplingBox(ReflectionProbeSample& slot, const AABB& samplingBox)
{
    // Works on corners, then converts back: on one axis a slot from -1 to 1 and a node from 0 to 3
    // give -1 to 3, so centre 1 and extent 2.
    Vector3f low = slot.center - slot.extents;
    Vector3f high = slot.center + slot.extents;
    const Vector3f nodeLow = samplingBox.GetMin();
    const Vector3f nodeHigh = samplingBox.GetMax();
    low = Vector3f(std::min(low.x, nodeLow.x), std::min(low.y, nodeLow.y), std::min(low.z, nodeLow.z));
    high = Vector3f(std::max(high.x, nodeHigh.x), std::max(high.y, nodeHigh.y), std::max(high.z, nodeHigh.z));
    slot.center = (low + high) * 0.5f;
    slot.extents = (high - low) * 0.5f;
}

// Gives the weight of the first candidate against the second slot. It needs at least one
// candidate, and two must already be in GoesBefore order.
float BlendFactor(ReflectionProbeUsage usage, const AABB& samplingBox, const Candidate* candidates, size_t count,
                  const dynamic_array<VisibleReflectionProbe>& visible)
{
    if (usage == ReflectionProbeUsage::kSimple)
        return 1.0f;
    const float x = std::max(PerObjectReflectionProbes::kMinimumOverlap, BoxVolume(samplingBox));
    const float w1 = candidates[0].weight;
    const float w2 = count > 1 ? candidates[1].weight : 0.0f;
    if (w2 > 0.0f)
    {
        const int32_t i1 = candidates[0].importance;
        const int32_t i2 = candidates[1].importance;
        // The more important probe takes the part of the node it covers and leaves the rest: node
        // volume 8 and overlap 6 give 0.75.
        if (i1 > i2)
            return w1 / x;
        if (i2 > i1)
            return 1.0f - w2 / x;
        const AABB& box1 = visible[candidates[0].visibleIndex].bounds;
        const AABB& box2 = visible[candidates[1].visibleIndex].bounds;
        if (BoxInside(box1, box2))
            return w1 / x;
        // At equal importance a nested probe has priority over the one around it: an inner second
        // probe with overlap 2 in volume 8 takes 0.25, which leaves 0.75 for the first.
        if (BoxInside(box2, box1))
            return 1.0f - w2 / x;
        // Neither box holds the other, so the overlaps are weighed against each other and not
        // against the node: 6 and 2 give 0.75.
        return w1 / (w1 + w2);
    }
    // A lone probe fades with its coverage here, and the second slot still holds the default data
    // to blend with.
    if (usage == ReflectionProbeUsage::kBlendProbesAndSkybox)
        return std::clamp(w1 / x, 0.0f, 1.0f);
    return 1.0f;
}
} // namespace PerObjectReflectionProbesCpp

ReflectionProbeUsage PerObjectReflectionProbes::UsageOf(const RenderNode& node)
{
    return static_cast<ReflectionProbeUsage>((node.rendererFlags & RendererFlags::kReflectionProbeUsageMask) >>
                                             RendererFlags::kReflectionProbeUsageShift);
}

float PerObjectReflectionProbes::OverlapVolume(const AABB& a, const AABB& b)
{
    const Vector3f aMin = a.GetMin();
    const Vector3f aMax = a.GetMax();
    const Vector3f bMin = b.GetMin();
    const Vector3f bMax = b.GetMax();
    // Only boxes strictly apart give -1. Touching or flat boxes pass and get kMinimumOverlap in
    // place of 0. Boxes from 0 to 2 and 1 to 3 on every axis have dx, dy and dz of 1.
    if (aMin.x > bMax.x || bMin.x > aMax.x || aMin.y > bMax.y || bMin.y > aMax.y || aMin.z > bMax.z ||
        bMin.z > aMax.z)
        return -1.0f;
    const float dx = std::min(aMax.x, bMax.x) - std::max(aMin.x, bMin.x);
    const float dy = std::min(aMax.y, bMax.y) - std::max(aMin.y, bMin.y);
    const float dz = std::min(aMax.z, bMax.z) - std::max(aMin.z, bMin.z);
    return std::max(kMinimumOverlap, dx * dy * dz);
}

void PerObjectReflectionProbes::FindNodeCandidates(const dynamic_array<VisibleReflectionProbe>& visible,
                                                   const RenderNode& node, dynamic_array<int32_t>& list)
{
    if (UsageOf(node) == ReflectionProbeUsage::kOff || visible.empty())
        return;
    // A visible anchor probe becomes the sole candidate, even if its box does not touch the node.
    // An anchor that is not in the visible list falls through to the overlap search.
    if (node.probeAnchorIndex >= 0)
    {
        for (size_t j = 0; j < visible.size(); ++j)
        {
            if (visible[j].probeIndex == static_cast<uint64_t>(node.probeAnchorIndex))
            {
                list.push_back(static_cast<int32_t>(j));
                return;
            }
        }
    }
    for (size_t j = 0; j < visible.size(); ++j)
        if (OverlapVolume(node.probeAnchorBounds, visible[j].bounds) > 0.0f)
            list.push_back(static_cast<int32_t>(j));
}

void PerObjectReflectionProbes::CullPerObjectReflectionProbes(JobFence& fence, const RenderNodeQueue& nodes,
                                                              const dynamic_array<VisibleReflectionProbe>& visible,
                                                              PerObjectReflectionProbeLists& out)
{
    using namespace PerObjectReflectionProbesCpp;
    out.Clear();
    const size_t nodeCount = nodes.GetNodeCount();
    const size_t probeCount = visible.size();
    if (nodeCount == 0 || probeCount == 0)
        return;
    const size_t work = (nodeCount * probeCount + kPairsPerBlock - 1) / kPairsPerBlock;
    // More probes mean fewer nodes per block; the maximum keeps at least one node in each.
    const size_t perBlock = work == 0 ? 1 : std::max<size_t>(1, nodeCount / work);
    out.offsets.resize_initialized(nodeCount + 1, 0);
    CullJobData* data = QUARN_NEW_ARGS(CullJobData, kMemTempJobAlloc, nodes, visible, out);
    data->blockCount = SplitIntoBlockRangesForWorkers(data->blocks, nodeCount, perBlock);
    for (size_t b = 0; b < data->blockCount; ++b)
        new (&data->outputs[b]) BlockOutput(kMemTempJobAlloc);
    ScheduleJobForEach(fence, &CullBlockJob, data, static_cast<uint32_t>(data->blockCount), &CombineJob);
}

void PerObjectReflectionProbes::SampleReflectionProbes(const ReflectionProbeRecord& defaultData,
                                                       const dynamic_array<VisibleReflectionProbe>& visible,
                                                       const PerObjectReflectionProbeLists& lists,
                                                       const RenderNode& node, size_t nodeIndex,
                                                       ReflectionProbeRecord& out)
{
    using namespace PerObjectReflectionProbesCpp;
    // Copying the defaults first means that each early return below still leaves a complete
    // record.
    out = defaultData;
    ReflectionProbeUsage usage = UsageOf(node);
    if (usage == ReflectionProbeUsage::kOff || !lists.IsBuilt() || nodeIndex + 1 >= lists.offsets.size())
        return;
    const int32_t first = lists.offsets[nodeIndex];
    const int32_t end = lists.offsets[nodeIndex + 1];
    if (end <= first)
        return;
    const AABB& samplingBox = node.probeAnchorBounds;
    Candidate candidates[2];
    size_t kept = 0;
    const int32_t onlyIndex = lists.indices[static_cast<size_t>(first)];
    // Matches the single entry that FindNodeCandidates stores for an anchor. Its overlap is not
    // measured, since the boxes may be apart; kSimple makes BlendFactor return 1.
    if (end - first == 1 && node.probeAnchorIndex >= 0 &&
        visible[static_cast<size_t>(onlyIndex)].probeIndex == static_cast<uint64_t>(node.probeAnchorIndex))
    {
        candidates[0] = Candidate{static_cast<size_t>(onlyIndex), 1.0f, node.probeAnchorImportance, 0.0f};
        kept = 1;
        usage = ReflectionProbeUsage::kSimple;
    }
    else
    {
        // Only the best two are kept: an insertion pass through the list in order.
        for (int32_t k = first; k < end; ++k)
        {
            const size_t j = static_cast<size_t>(lists.indices[static_cast<size_t>(k)]);
            const VisibleReflectionProbe& probe = visible[j];
            const float weight = OverlapVolume(samplingBox, probe.bounds);
            if (weight <= 0.0f)
                continue;
            const Candidate candidate{j, weight, probe.data.importance,
                                      SqrMagnitude(probe.bounds.m_Center - samplingBox.m_Center)};
            // Importances 1, 3, 2 in list order: 1 is stored, 3 joins and is swapped to the front,
            // then 2 replaces 1 and stays second, which leaves 3 and 2.
            if (kept < 2)
                candidates[kept++] = candidate;
            else if (GoesBefore(candidate, candidates[1]))
                candidates[1] = candidate;
            if (kept == 2 && GoesBefore(candidates[1], candidates[0]))
                std::swap(candidates[0], candidates[1]);
        }
        if (kept == 0)
            return;
    }
    for (size_t slot = 0; slot < kept; ++slot)
        out.probes[slot] = SlotOf(visible[candidates[slot].visibleIndex]);
    out.blend = BlendFactor(usage, samplingBox, candidates, kept, visible);
    // BlendFactor takes its bounds from the visible list, so growing the slot boxes does not alter
    // the blend. Slots left at the default grow too if their w is set.
    for (ReflectionProbeSample& slot : out.probes)
        if (slot.probePosition.w > 0.0f)
            EncloseSamplingBox(slot, samplingBox);
}
