/*
 * Turns a canvas's element list into sorted, batched draw data on job threads and hands the
 * buffers to a geometry job. The main thread waits out the previous build, settles the buffers and
 * gives each block its own stretch of one shared instruction array. The blocks fill their
 * stretches in parallel, then a single step closes the gaps, sorts and generates the batches.
 * BuildJobData is freed at the end of that step, while BatchBuildState goes on to the geometry
 * job. CanvasBatchData outlives the builds, so only one build at a time may work on it.
 */
#include "Modules/UI/CanvasBatchBuild.h"

#include "Modules/UI/CanvasBatchGeneration.h"
#include "Modules/UI/CanvasBatchSort.h"
#include "Modules/UI/CanvasGeometryFill.h"
#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GeometryJob.h"
#include "Runtime/Jobs/BlockRange.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/Math/ColorSpace.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace CanvasBatchBuildCpp
{
constexpr size_t kAlignment = 16;

// Returns raw memory: no constructor runs, so callers either placement-new the object or write the
// fields that are read later. A count of zero still asks for room for one element.
template <class T> T* AllocateTemp(size_t count)
{
    void* memory = QUARN_MALLOC_ALIGNED(kMemTempJobAlloc, sizeof(T) * std::max<size_t>(count, 1), kAlignment);
    return static_cast<T*>(memory);
}

struct BlockResult
{
    uint32_t instructionCount = 0;
    uint32_t vertexTotal = 0;
    uint32_t indexTotal = 0;
    MinMaxAABB bounds;
};

// Shared by the jobs of one build. Blocks read the common fields and write only their own entry of
// results and their own stretch of instructions and sortInputs, so they need no lock.
// CombineSortAndGenerateJob frees it, and nothing may use it afterwards.
struct BuildJobData
{
    BlockRange ranges[kMaxBlockRanges];
    // Where each block's instructions start: after the most the blocks before it can make.
    size_t firstInstruction[kMaxBlockRanges] = {};
    BlockResult results[kMaxBlockRanges];
    size_t blockCount = 0;
    bool screenSpace = true;
    BatchBuildState* state = nullptr;
    // Borrowed from the caller of ScheduleBatchBuild and read by the block jobs, so the array must
    // stay valid and unchanged until the batch fence is reached.
    const CanvasElement* elements = nullptr;
    RenderInstruction* instructions = nullptr; // room for each element's slots
    BatchSortInput* sortInputs = nullptr;      // beside each instruction
    // What the sort and the batch generation after the blocks take.
    float bucketSize = 0.0f;
    int32_t minCellSize = 1;
    CanvasBatchData* batchData = nullptr;
    bool linear = false;
    CanvasFillJobData* fill = nullptr; // the geometry job's, met when the batches are made
};

// The layout in ScheduleBatchBuild and the loop in BuildInstructionsJob both use this count; if
// they differed, a block could write into its neighbour's stretch. An element with subBatchCount 0
// still gets one slot, which a nested canvas needs for its placeholder.
int32_t SlotsOf(const CanvasElement& element)
{
    return std::clamp(element.subBatchCount, 1, static_cast<int32_t>(CanvasElement::kMaxSubBatches));
}

bool IsLoadedObject(int32_t instanceID)
{
    return FindObjectOrObjectBeingLoaded(instanceID, true) != nullptr;
}

// The materials one block found loaded: a canvas draws with few, and each look-up takes the object
// registry's lock, so each is looked up once a block.
class LoadedMaterials
{
public:
    // Only successes are remembered, so a material that is not loaded is looked up again for each
    // slot that names it.
    bool IsLoaded(int32_t instanceID)
    {
        // Only the first m_Count entries are compared, so the zeros the array starts with cannot
        // pass for a loaded ID 0.
        for (uint32_t i = 0; i < m_Count; ++i)
            if (m_IDs[i] == instanceID)
                return true;
        if (!IsLoadedObject(instanceID))
            return false;
        // The first eight IDs fill the array in order, then places are reused in turn: the ninth
        // ID replaces entry 0, the tenth entry 1, and m_Count stays at 8.
        m_IDs[m_Count < kKept ? m_Count++ : (m_Next++ % kKept)] = instanceID;
        return true;
    }

private:
    static constexpr uint32_t kKept = 8;
    int32_t m_IDs[kKept] = {};
    uint32_t m_Count = 0;
    uint32_t m_Next = 0;
};

struct LookUpEveryMaterial
{
    bool IsLoaded(int32_t instanceID) { return IsLoadedObject(instanceID); }
};

// Counterpart of TakeReferencesByRuns for a single instruction: the reference is held as soon as
// Take returns, with no destructor to wait for.
struct TakeEachReference
{
    void Take(SharedMeshData& meshData) { meshData.Acquire(); }
};

// A block's mesh references taken a run of equal meshes at a time: neighbouring elements often draw
// one mesh, and each count change is an atomic write other threads also make. The elements hold
// their own references until the build's fence, so taking them before the block ends is in time.
class TakeReferencesByRuns
{
public:
    TakeReferencesByRuns() = default;
    // A copy would carry the same pending count, and both destructors would then acquire it.
    TakeReferencesByRuns(const TakeReferencesByRuns&) = delete;
    TakeReferencesByRuns& operator=(const TakeReferencesByRuns&) = delete;
    // The last run has no following mesh to trigger its Flush, so its references are taken here.
    ~TakeReferencesByRuns() { Flush(); }
    // For meshes A, A, B, A this makes three calls: Acquire(2) on A when B arrives, Acquire(1) on
    // B when A returns, and Acquire(1) on A from the destructor.
    void Take(SharedMeshData& meshData)
    {
        if (&meshData != m_Run)
        {
            Flush();
            m_Run = &meshData;
        }
        ++m_Count;
    }

private:
    void Flush()
    {
        if (m_Run != nullptr && m_Count > 0)
            m_Run->Acquire(m_Count);
        // With the count back at zero a second Flush does nothing, even though m_Run still points
        // at the old mesh.
        m_Count = 0;
    }
    SharedMeshData* m_Run = nullptr;
    int32_t m_Count = 0;
};

// Fills out (raw memory for a used instruction that is not a placeholder: every field is written).
template <class Materials, class References>
void BuildInstruction(RenderInstruction& out, const CanvasElement& element, int32_t slot, bool screenSpace,
                      Materials& materials, References& references)
{
    out.nestedCanvas = element.nestedCanvas;
    // A nested canvas gets a placeholder that keeps its place in the order. It skips the tests
    // below and takes no mesh reference although it carries the mesh pointer, so nothing later may
    // release one for it; GenerateBatches gives it an empty draw item.
    if (element.nestedCanvas != 0)
    {
        new (&out) RenderInstruction();
        out.nestedCanvas = element.nestedCanvas;
        out.material = 0;
        out.subMesh = SubMesh();
        out.subMesh.indexCount = 0;
        out.subMesh.vertexCount = 0;
        out.meshData = element.meshData;
        out.transform = element.transform;
        out.canvasBounds = element.canvasBounds;
        std::copy(element.colour, element.colour + 4, out.colour);
        out.inheritedAlpha = element.inheritedAlpha;
        out.used = 1;
        return;
    }
    // Stays 0 on each early return below. The block job then reuses the record for its next slot,
    // so the other fields need no values.
    out.used = 0;
    if (element.cull != 0 || element.meshData == nullptr || slot >= element.subBatchCount)
        return;
    // The packed rectangle holds (min x, min y, -max x, -max y, ...).
    const float width = -element.packedRect[2] - element.packedRect[0];
    // With x from 10 to 30 the rectangle holds 10 and -30, so the width is 30 - 10 = 20; the
    // height works the same way.
    const float height = -element.packedRect[3] - element.packedRect[1];
    // Written as a negated test so that a NaN size is rejected too, as are NaN alphas below.
    // Outside screen space an element with an empty rectangle is kept.
    if (screenSpace && !(width > 0.0f && height > 0.0f))
        return;
    if (!(element.inheritedAlpha > 0.0f) || !(element.colour[3] > 0.0f))
        return;
    const SubMesh& subMesh = element.subMeshes[slot];
    if (subMesh.vertexCount == 0 || subMesh.indexCount == 0)
        return;
    // The costlier tests come last: this one may go to the object registry, and the transparency
    // test may walk the whole mesh.
    if (!materials.IsLoaded(element.materials[slot]))
        return;
    if (element.cullTransparentMesh != 0 && IsMeshFullyTransparent(*element.meshData))
        return;

    out.material = element.materials[slot];
    out.texture = element.texture;
    out.alphaTexture = element.alphaTexture;
    std::copy(element.textureInfo, element.textureInfo + 4, out.textureInfo);
    out.meshData = element.meshData;
    out.subMesh = subMesh;
    out.transform = element.transform;
    std::copy(element.packedRect, element.packedRect + 8, out.packedRect);
    out.canvasBounds = element.canvasBounds;
    std::copy(element.colour, element.colour + 4, out.colour);
    out.inheritedAlpha = element.inheritedAlpha;
    std::copy(element.clipRect, element.clipRect + 4, out.clipRect);
    out.alphaOnlyTexture = element.alphaOnlyTexture;
    out.rectClipping = element.rectClipping;
    out.flat = element.flat;
    // The real position is known only once the blocks are joined; CombineInstructions writes it.
    out.position = 0;
    // Taken after the last test, so a rejected slot never accounts for a reference.
    references.Take(*element.meshData);
    out.used = 1;
}

void BuildInstructionsJob(void* userData, unsigned block)
{
    BuildJobData& data = *static_cast<BuildJobData*>(userData);
    const BlockRange& range = data.ranges[block];
    BlockResult& result = data.results[block];
    // Kept instructions are packed from the block's reserved offset, so its unused room gathers at
    // the end of the stretch.
    RenderInstruction* next = data.instructions + data.firstInstruction[block];
    BatchSortInput* nextInput = data.sortInputs + data.firstInstruction[block];
    LoadedMaterials materials;
    TakeReferencesByRuns references;
    for (size_t i = range.m_StartIndex; i < range.m_StartIndex + range.m_RangeSize; ++i)
    {
        const CanvasElement& element = data.elements[i];
        const int32_t passes = SlotsOf(element);
        for (int32_t slot = 0; slot < passes; ++slot)
        {
            BuildInstruction(*next, element, slot, data.screenSpace, materials, references);
            if (next->used == 0)
                continue;
            ++result.instructionCount;
            result.vertexTotal += next->subMesh.vertexCount;
            result.indexTotal += next->subMesh.indexCount;
            MergeBounds(result.bounds, next->canvasBounds);
            // Both cursors move together, so a sort input and its instruction share one index. The
            // sorted order relies on this: it is made from the inputs and then used to index the
            // instructions.
            WriteBatchSortInput(*nextInput++, *next);
            ++next;
        }
    }
}

// Moves each block's kept instructions down, in block order, which preserves the element order. If
// block 0 reserved 3 slots but kept 2, block 1 moves from index 3 to index 2.
void CombineInstructions(BuildJobData& data)
{
    BatchBuildState& state = *data.state;
    RenderInstruction* out = data.instructions;
    BatchSortInput* outInput = data.sortInputs;
    for (size_t block = 0; block < data.blockCount; ++block)
    {
        const BlockResult& result = data.results[block];
        const RenderInstruction* first = data.instructions + data.firstInstruction[block];
        if (out != first && result.instructionCount > 0)
        {
            // Source and destination may overlap, hence memmove. No block keeps more than it
            // reserved, so the destination never lies past the block's own start and the blocks
            // not yet moved stay intact.
            memmove(static_cast<void*>(out), first, sizeof(RenderInstruction) * result.instructionCount);
            memmove(static_cast<void*>(outInput), data.sortInputs + data.firstInstruction[block],
                    sizeof(BatchSortInput) * result.instructionCount);
        }
        out += result.instructionCount;
        outInput += result.instructionCount;
        state.instructionCount += result.instructionCount;
        state.vertexTotal += result.vertexTotal;
        state.indexTotal += result.indexTotal;
        if (result.vertexTotal != 0)
            MergeBounds(state.bounds, result.bounds);
    }
    state.combined = data.instructions;
    state.sortInputs = data.sortInputs;
    for (uint32_t i = 0; i < state.instructionCount; ++i)
        state.combined[i].position = static_cast<int32_t>(i);
}

// The sort, or the kept order when the inputs are the last sort's: a canvas whose elements changed only
// their colours, meshes or transforms within their rectangles sorts as it did.
void SortInstructions(BatchBuildState& state, CanvasBatchData& batchData, float bucketSize, int32_t minCellSize)
{
    const uint32_t count = state.instructionCount;
    state.order = AllocateTemp<uint32_t>(count);
    // Depends on the count and bounds of the whole canvas, so the combine has to come first.
    const int32_t cellSize = GetBatchSortCellSize(count, state.bounds, bucketSize, minCellSize);
    // The sizes are compared before the bytes, so memcmp never reads past the kept array. The cell
    // size is part of the test because the sort takes it as an input beside the records.
    if (batchData.sortedCellSize == cellSize && batchData.sortedInputs.size() == count &&
        batchData.sortedOrder.size() == count &&
        memcmp(batchData.sortedInputs.data(), state.sortInputs, sizeof(BatchSortInput) * count) == 0)
    {
        memcpy(state.order, batchData.sortedOrder.data(), sizeof(uint32_t) * count);
        return;
    }
    SortForBatching(state.sortInputs, count, state.order, cellSize);
    // Copied into batchData because the arrays in state are freed once the batches are made, while
    // the next build needs these for its comparison.
    batchData.sortedInputs.assign(state.sortInputs, state.sortInputs + count);
    batchData.sortedOrder.assign(state.order, state.order + count);
    batchData.sortedCellSize = cellSize;
}

// The draw items stay in state for the geometry job. The other three arrays have no reader after
// GenerateBatches, so they are freed here.
void GenerateBatchesOf(BatchBuildState& state, CanvasBatchData& batchData, bool linear)
{
    state.drawItems = AllocateTemp<CanvasDrawItem>(state.instructionCount);
    GenerateBatches(batchData, state.combined, state.order, state.drawItems, state.instructionCount, linear);
    QUARN_FREE(kMemTempJobAlloc, state.order);
    state.order = nullptr;
    QUARN_FREE(kMemTempJobAlloc, state.combined);
    state.combined = nullptr;
    QUARN_FREE(kMemTempJobAlloc, state.sortInputs);
    state.sortInputs = nullptr;
}

// The blocks' instructions combined, sorted and batched in one job: the three steps are serial, and a
// job each only added two hand-offs between workers to the chain.
void CombineSortAndGenerateJob(void* userData)
{
    BuildJobData& data = *static_cast<BuildJobData*>(userData);
    CombineInstructions(data);
    SortInstructions(*data.state, *data.batchData, data.bucketSize, data.minCellSize);
    GenerateBatchesOf(*data.state, *data.batchData, data.linear);
    // Comes after the batches and draw items are finished, as the geometry job works from the same
    // state, and before data is freed, as the fill pointer is read from it.
    MeetCanvasGeometryJob(*data.fill);
    QUARN_FREE(kMemTempJobAlloc, &data);
}

// A canvas of one block: its instructions, the combine, the sort and the batches in one job, as every
// hand-off to another job costs a wake-up that is longer than the block's own work.
void BuildSortAndGenerateJob(void* userData)
{
    // Runs to its end on this thread, so the instructions are complete and the pending mesh
    // references taken before the combine starts.
    BuildInstructionsJob(userData, 0);
    CombineSortAndGenerateJob(userData);
}

GfxBuffer* MakeBuffer(uint32_t bytes, uint32_t stride, uint32_t target)
{
    GfxBufferDesc desc;
    // One of the two totals can be zero while the other is not; that buffer is then made with a
    // single byte.
    desc.size = std::max<uint32_t>(bytes, 1);
    desc.stride = stride;
    desc.target = target;
    desc.mode = kGfxBufferModeDynamic;
    GfxDevice& device = GetGfxDevice();
    GfxBuffer* buffer = device.CreateBuffer(desc);
    if (buffer != nullptr)
        device.SetBufferData(buffer, nullptr, desc.size);
    return buffer;
}
} // namespace CanvasBatchBuildCpp

using namespace CanvasBatchBuildCpp;

bool IsMeshFullyTransparent(const SharedMeshData& meshData)
{
    const VertexData& vertices = meshData.m_VertexData;
    const ChannelInfo& channel = vertices.GetChannel(VertexAttribute::Color);
    if (!channel.IsPresent() || channel.GetDimension() != 4)
        return false;
    const bool isFloat = channel.format == static_cast<uint8_t>(VertexFormat::Float32);
    const bool isBytes = channel.format == static_cast<uint8_t>(VertexFormat::UNorm8);
    if (!isFloat && !isBytes)
        return false;
    const int32_t index = static_cast<int32_t>(VertexAttribute::Color);
    const uint8_t* data = vertices.GetData() + vertices.GetChannelOffset(index);
    const uint32_t stride = vertices.GetChannelStride(index);
    for (uint32_t v = 0; v < vertices.GetVertexCount(); ++v, data += stride)
    {
        if (isFloat)
        {
            float alpha;
            // Alpha is the fourth float, 3 x 4 = 12 bytes in. The copy avoids reading a float
            // through a byte pointer that may not be aligned for it.
            memcpy(&alpha, data + 12, sizeof(alpha));
            // The limit agrees with the byte test: the smallest non-zero byte alpha, 1/255 or
            // about 0.0039, is above 0.001, so it counts as visible in either format.
            if (alpha > 0.001f)
                return false;
        }
        else if (data[3] != 0)
            return false;
    }
    return true;
}

void BuildRenderInstruction(RenderInstruction& out, const CanvasElement& element, int32_t slot, bool screenSpace)
{
    LookUpEveryMaterial materials;
    TakeEachReference references;
    BuildInstruction(out, element, slot, screenSpace, materials, references);
}

void PrepareGeometryBuffers(CanvasBatchData& batchData, uint32_t vertexTotal, uint32_t indexTotal,
                            int32_t additionalChannels)
{
    const uint32_t mask = GetCanvasVertexChannelMask(additionalChannels);
    // Stored even when the buffers are kept; ScheduleBatchBuild reads it back so that the fill job
    // uses the stride the buffers were sized with.
    batchData.vertexChannelMask = static_cast<int32_t>(mask);
    const uint32_t stride = GetCanvasVertexStride(mask);
    const uint32_t vertexBytes = vertexTotal * stride;
    const uint32_t indexBytes = indexTotal * 2;
    if (CanvasGeometry* geometry = batchData.geometry)
    {
        // Geometry with another holder must not be filled over, hence the count of 1. The size may
        // exceed the need but the stride must match: for 1000 vertices at stride 32, a 40000-byte
        // buffer of stride 32 fits and one of stride 36 does not.
        const bool fits = geometry->refCount == 1 && geometry->vertexBuffer != nullptr &&
                          geometry->indexBuffer != nullptr && geometry->vertexBuffer->GetSize() >= vertexBytes &&
                          geometry->vertexBuffer->GetDesc().stride == stride &&
                          geometry->indexBuffer->GetSize() >= indexBytes;
        if (fits)
            return;
        ReleaseCanvasGeometry(geometry);
        // Cleared so that the early return below leaves no released pointer behind.
        batchData.geometry = nullptr;
    }
    if (vertexBytes == 0 && indexBytes == 0)
        return;
    GfxBuffer* vertices = MakeBuffer(vertexBytes, stride, kGfxBufferTargetVertex);
    GfxBuffer* indices = MakeBuffer(indexBytes, 2, kGfxBufferTargetIndex);
    batchData.geometry = CreateCanvasGeometry(vertices, indices);
}

void WaitForBatchBuild(CanvasBatchData& batchData)
{
    SyncFence(batchData.batchFence);
    if (batchData.geometryJob != kNoGeometryJob && IsGfxDevice())
        GetGfxDevice().WaitGeometryJob(batchData.geometryJob);
}

void ScheduleBatchBuild(CanvasBatchData& batchData, uint32_t elementCount, const CanvasElement* elements,
                        uint32_t vertexTotal, uint32_t indexTotal, const CanvasBatchSettings& settings)
{
    // The previous build's jobs write the batch list and the kept sort arrays, so they must finish
    // before anything here is reset.
    SyncFence(batchData.batchFence);
    batchData.batches.clear();
    // Only the used count is reset. The sub-batch records and their sheets stay, so
    // GenerateBatches can reuse them.
    batchData.subBatchesUsed = 0;
    batchData.bounds = MinMaxAABB();
    // Without a device there are no buffers to fill and nothing draws.
    if (!IsGfxDevice())
        return;
    GfxDevice& device = GetGfxDevice();
    GetCanvasSubBatchPropertyNames(); // resolved here, on the main thread
    // The old geometry job may still be filling the buffers that PrepareGeometryBuffers is about
    // to keep or release.
    if (batchData.geometryJob != kNoGeometryJob)
        device.WaitGeometryJob(batchData.geometryJob);
    PrepareGeometryBuffers(batchData, vertexTotal, indexTotal, settings.additionalChannels);
    if (elementCount == 0 || vertexTotal == 0 || indexTotal == 0 || batchData.geometry == nullptr)
        return;

    BatchBuildState* state = new (AllocateTemp<BatchBuildState>(1)) BatchBuildState();
    BuildJobData* build = new (AllocateTemp<BuildJobData>(1)) BuildJobData();
    // Up to 1024 elements form one block. Above that a block has at least 256 elements, so 1025
    // elements make at most 4 blocks.
    build->blockCount =
        elementCount <= kCanvasBuildOneJobElements
            ? SplitIntoBlockRanges(build->ranges, elementCount, 1)
            : SplitIntoBlockRangesForWorkers(build->ranges, elementCount, kCanvasBuildMinElementsPerBlock);
    // Room is reserved for the most each element can yield, as culling happens only in the jobs.
    // If block 0 holds elements with subBatchCount 0, 1 and 1, it reserves 3 slots and block 1
    // starts at 3.
    size_t slots = 0;
    for (size_t block = 0; block < build->blockCount; ++block)
    {
        build->firstInstruction[block] = slots;
        const BlockRange& range = build->ranges[block];
        for (size_t i = range.m_StartIndex; i < range.m_StartIndex + range.m_RangeSize; ++i)
            slots += static_cast<size_t>(SlotsOf(elements[i]));
    }
    RenderInstruction* instructions = AllocateTemp<RenderInstruction>(slots);
    build->sortInputs = AllocateTemp<BatchSortInput>(slots);
    build->screenSpace = settings.screenSpace;
    build->state = state;
    build->elements = elements;
    build->instructions = instructions;

    const bool linear = GetActiveColorSpace() == 1;
    build->bucketSize = settings.bucketSize;
    build->minCellSize = settings.minCellSize;
    build->batchData = &batchData;
    build->linear = linear;
    const uint32_t mask = static_cast<uint32_t>(batchData.vertexChannelMask);
    const uint32_t stride = GetCanvasVertexStride(mask);
    CanvasFillJobData* fill = new (AllocateTemp<CanvasFillJobData>(1)) CanvasFillJobData();
    fill->state = state;
    fill->linear = linear;
    fill->channelMask = mask;
    fill->stride = stride;
    build->fill = fill;
    // Tests the block count and not the element count, since the split for workers may also give a
    // single block. The fields of build must be set by now: a job may start at once, and the last
    // one frees it.
    if (build->blockCount == 1)
        ScheduleJob(batchData.batchFence, &BuildSortAndGenerateJob, build);
    else
        ScheduleJobForEach(batchData.batchFence, &BuildInstructionsJob, build, static_cast<uint32_t>(build->blockCount),
                           &CombineSortAndGenerateJob);
    fill->dependency = batchData.batchFence;

    GeometryJobInstruction instruction;
    instruction.fence = GetGeometryJobTasks().ReserveJobSlot();
    instruction.data = &fill->head;
    instruction.vertexBuffer = batchData.geometry->vertexBuffer;
    // The byte ranges come from this build's totals and not from the buffer sizes, which may be
    // larger when the buffers were kept.
    instruction.vertexBytes = stride * vertexTotal;
    instruction.indexBuffer = batchData.geometry->indexBuffer;
    instruction.indexBytes = 2 * indexTotal;
    batchData.geometryJob = instruction.fence;
    device.ScheduleGeometryJobs(&FillGeometryJob, &instruction, 1);
}
