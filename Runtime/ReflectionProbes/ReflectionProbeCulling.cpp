/*
 * Finds which probes of one camera lie inside its culling planes. SelectCandidates fills the
 * candidate indices, CullReflectionProbes splits them into blocks for jobs, and a combine job
 * packs the survivors into out.culled. BuildVisibleProbeList then copies a record for each
 * candidate still in range and flags the survivors. The steps must run in that order, the last one
 * behind the fence, and they share the one results record, which has to stay alive and untouched
 * by others until the jobs finish.
 */
#include "Runtime/ReflectionProbes/ReflectionProbeCulling.h"

#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/Jobs/BlockRange.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/Math/Vector3f.h"

#include <cmath>

namespace ReflectionProbeCullingCpp
{
// Everything the jobs of one cull share. It is allocated per cull and freed by CombineJob, so
// nothing may use it after that job.
struct CullJobData
{
    Vector4f planes[ReflectionProbeCulling::kMaxPlanes];
    int32_t planeCount = 0;
    ReflectionProbes* probes = nullptr;
    ReflectionProbeCullResults* out = nullptr;
    BlockRange blocks[kMaxBlockRanges];
    size_t blockCount = 0;
    // Each block job writes its own element only, so the counts need no lock.
    size_t blockOutputCount[kMaxBlockRanges] = {};
    // One slot per candidate: each block writes from its own start.
    uint64_t* scratch = nullptr;
};

// Tests one block of candidates, holding the probe mutex throughout so that the records and bounds
// cannot be rebuilt halfway.
void CullBlockJob(void* userData, unsigned block)
{
    CullJobData& data = *static_cast<CullJobData*>(userData);
    const BlockRange& range = data.blocks[block];
    Mutex::AutoLock lock(data.probes->GetMutex());
    const dynamic_array<ReflectionProbeData>& records = data.probes->GetData();
    const dynamic_array<ReflectionProbeBounds>& bounds = data.probes->GetBounds();
    size_t written = 0;
    for (size_t i = range.m_StartIndex; i < range.m_StartIndex + range.m_RangeSize; ++i)
    {
        const uint64_t index = data.out->candidates[i];
        if (index >= records.size())
            continue;
        // Survivors are packed from the block's own start: a block starting at 16 that keeps two
        // probes writes slots 16 and 17. It can't reach the next block, as it never keeps more
        // than it tests.
        if (ReflectionProbeCulling::IsProbeVisible(data.planes, data.planeCount, records[index].probeMatrix,
                                                   bounds[index]))
            data.scratch[range.m_StartIndex + written++] = index;
    }
    data.blockOutputCount[block] = written;
}

// Runs after all blocks and closes the gaps between them. With blocks starting at 0 and 16 that
// kept 3 and 2, scratch slots 0 to 2 and 16 to 17 become culled 0 to 4.
void CombineJob(void* userData)
{
    CullJobData* data = static_cast<CullJobData*>(userData);
    ReflectionProbeCullResults& out = *data->out;
    size_t total = 0;
    for (size_t b = 0; b < data->blockCount; ++b)
    {
        const uint64_t* from = data->scratch + data->blocks[b].m_StartIndex;
        for (size_t i = 0; i < data->blockOutputCount[b]; ++i)
            out.culled[total++] = from[i];
    }
    // out.culled keeps its full size; entries from this count on are uninitialised.
    out.culledCount = total;
    FreeWithLabel(data->scratch, kMemTempJobAlloc);
    QUARN_DELETE(data, kMemTempJobAlloc);
}

} // namespace ReflectionProbeCullingCpp

// Instead of rotating the box, turns each plane into the box's frame and tests the corner farthest
// along the normal. With plane normal (1, 0, 0), w 0 and no rotation, a box centred at x = -3 with
// extent 2 gives -3 + 2 = -1 and is rejected, while extent 3 gives 0 and is kept. No planes means
// visible.
bool ReflectionProbeCulling::IsProbeVisible(const Vector4f* planes, int32_t planeCount, const Matrix4x4f& probeMatrix,
                                            const ReflectionProbeBounds& bounds)
{
    const Vector3f axisX = probeMatrix.GetAxis(0);
    const Vector3f axisY = probeMatrix.GetAxis(1);
    const Vector3f axisZ = probeMatrix.GetAxis(2);
    const Vector3f translation = probeMatrix.GetPosition();
    for (int32_t p = 0; p < planeCount; ++p)
    {
        const Vector3f normal(planes[p].x, planes[p].y, planes[p].z);
        // The plane in the probe's frame: the box turns with the probe around its position.
        Vector3f turned(Dot(normal, axisX), Dot(normal, axisY), Dot(normal, axisZ));
        float distance = planes[p].w + Dot(normal, translation) - Dot(turned, translation);
        const float length = Magnitude(turned);
        // A zero normal would divide by zero; it is left as it is, and distance alone decides.
        if (length > 0.0f)
        {
            turned = turned / length;
            distance /= length;
        }
        if (Dot(turned, bounds.m_Center) + distance + Dot(Abs(turned), bounds.m_Extent) < 0.0f)
            return false;
    }
    return true;
}

void ReflectionProbeCulling::SelectCandidates(const ReflectionProbes& probes, uint64_t sceneCullingMask,
                                              dynamic_array<uint64_t>& out)
{
    out.clear();
    const dynamic_array<ReflectionProbeData>& records = probes.GetData();
    for (size_t i = 0; i < records.size(); ++i)
        if ((records[i].sceneCullingMask & sceneCullingMask) != 0)
            out.push_back(i);
}

void ReflectionProbeCulling::CullReflectionProbes(JobFence& fence, const Vector4f* planes, int32_t planeCount,
                                                  ReflectionProbes& probes, ReflectionProbeCullResults& out)
{
    using namespace ReflectionProbeCullingCpp;
    const size_t count = out.candidates.size();
    // Reset before the early return, so a reused record does not report the survivors of an
    // earlier cull.
    out.culledCount = 0;
    if (count == 0)
        return;
    // Sized for the case that every candidate survives, because CombineJob writes by index and
    // does not grow the array.
    out.culled.resize_uninitialized(count);
    CullJobData* data = QUARN_NEW(CullJobData, kMemTempJobAlloc);
    // Extra planes are dropped: 12 become 10. Testing fewer planes can only keep more probes,
    // never lose a visible one. The planes are copied, so the caller's array may go once this
    // returns.
    data->planeCount = planeCount < kMaxPlanes ? planeCount : kMaxPlanes;
    for (int32_t p = 0; p < data->planeCount; ++p)
        data->planes[p] = planes[p];
    data->probes = &probes;
    data->out = &out;
    data->scratch = static_cast<uint64_t*>(
        AllocateWithLabel(sizeof(uint64_t) * count, kMemTempJobAlloc, alignof(uint64_t), __FILE__, __LINE__));
    data->blockCount = SplitIntoBlockRangesForWorkers(data->blocks, count, kMinimumProbesPerBlock);
    ScheduleJobForEach(fence, &CullBlockJob, data, static_cast<uint32_t>(data->blockCount), &CombineJob);
}

void ReflectionProbeCulling::BuildVisibleProbeList(ReflectionProbes& probes, ReflectionProbeCullResults& out)
{
    Mutex::AutoLock lock(probes.GetMutex());
    const dynamic_array<ReflectionProbeData>& records = probes.GetData();
    const dynamic_array<ReflectionProbeBounds>& bounds = probes.GetBounds();
    // One flag per probe index, so each candidate is looked up directly. Candidates 0, 2 and 5
    // with only 2 culled-in give three records flagged 0, 1 and 0.
    dynamic_array<uint8_t> seen(kMemTempJobAlloc);
    seen.resize_initialized(records.size(), 0);
    for (size_t i = 0; i < out.culledCount; ++i)
        if (out.culled[i] < seen.size())
            seen[out.culled[i]] = 1;
    out.visible.clear();
    out.visible.reserve(out.candidates.size());
    for (uint64_t index : out.candidates)
    {
        if (index >= records.size())
            continue;
        VisibleReflectionProbe& record = out.visible.emplace_back();
        record.data = records[index];
        record.bounds = bounds[index];
        record.probeIndex = index;
        record.frustumVisible = seen[index];
    }
}
