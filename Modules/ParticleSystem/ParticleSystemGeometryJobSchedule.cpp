// One view's particle jobs: the renderers' snapshots and job set-up on the main thread, the shared
// buffers, and the job bodies that run on the job workers.
#include "Modules/ParticleSystem/ParticleSystemGeometryJob.h"

#include "Modules/ParticleSystem/ParticleSystemGeometryJob/ParticleGeometryJobData.h"
#include "Modules/ParticleSystem/ParticleSystemGeometryJob/ParticleMeshWriters.h"
#include "Modules/ParticleSystem/ParticleSystemGeometryJob/ParticleQuadWriters.h"
#include "Modules/ParticleSystem/ParticleSystemGeometryJob/ParticleSorting.h"
#include "Modules/ParticleSystem/ParticleSystemGeometryJob/ParticleTrailGeometry.h"
#include "Modules/ParticleSystem/ParticleSystemManager.h"
#include "Modules/ParticleSystem/ParticleSystemModules.h"
#include "Modules/ParticleSystem/ParticleSystemParticles.h"
#include "Modules/ParticleSystem/ParticleSystemRenderColors.h"
#include "Modules/ParticleSystem/Public/ParticleSystem.h"
#include "Modules/ParticleSystem/Public/ParticleSystemRenderer.h"
#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/GfxDevice/DynamicVBO.h"
#include "Runtime/GfxDevice/GeometryJob.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/Mesh/SharedMeshData.h"
#include "Runtime/Graphics/Mesh/TransientGeometryBuffers.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Logging/LogType.h"
#include "Runtime/Renderers/LineRenderer/LineBuilder.h"
#include "Runtime/Shaders/ComputeBuffer.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace ParticleSystemGeometryJobScheduleCpp
{
// Turns the particle systems one view sees into vertex and index data, on job workers, and waits
// for the result. ScheduleGeometryJobs drives it: it refreshes each renderer's render data,
// snapshots its system into a record, then runs trail jobs, instance jobs and finally one batch
// for the quads and ordinary meshes. That last batch shares one vertex and one index chunk,
// divided by PlanParticleGeometry. Job bodies get only a descriptor pointer and an index, and find
// their record through the block both lie in. A record holds its snapshot and mesh references
// until ReleaseJobData empties it.
constexpr size_t kAlign = 16;
constexpr const char* kLogSource = "Modules/ParticleSystem/ParticleSystemGeometryJob";
constexpr int32_t kScheduledOnWorker = 1;

// Adds 15 and clears the low four bits, which works because kAlign is a power of two: 0 stays 0, 1
// gives 16, 16 stays 16 and 17 gives 32.
size_t AlignTo16(size_t bytes)
{
    return (bytes + kAlign - 1) & ~(kAlign - 1);
}

// A per-view block: this header, the descriptors, then one record per descriptor (the particle
// records of the geometry jobs, or the trail records of the trail jobs).
template <class Record> struct alignas(16) JobBlock
{
    // Points just behind the header in the same allocation. BlockOfRecords relies on that fixed
    // distance to get from the descriptors back to the block.
    DynamicVBOGeometryJobDescriptor* descriptors = nullptr;
    Record* records = nullptr;
    // How many descriptors and records were constructed, not how many are in use. The free
    // functions walk this count.
    uint32_t capacity = 0;
};
using ParticleJobBlock = JobBlock<ParticleGeometryJobData>;
using ParticleTrailBlock = JobBlock<ParticleTrailJobData>;

// Makes one allocation with three parts: header, descriptors, records. The descriptor part is
// rounded up so that the records start on a 16-byte boundary: if a descriptor took 40 bytes, three
// of them would use 120 and the records would begin 128 bytes after the header.
template <class Record> JobBlock<Record>* AllocateBlock(uint32_t capacity)
{
    const size_t header = AlignTo16(sizeof(JobBlock<Record>));
    const size_t descriptorBytes = AlignTo16(sizeof(DynamicVBOGeometryJobDescriptor) * capacity);
    void* memory = QUARN_MALLOC_ALIGNED(kMemTempJobAlloc, header + descriptorBytes + sizeof(Record) * capacity, kAlign);
    auto* block = new (memory) JobBlock<Record>();
    auto* bytes = static_cast<uint8_t*>(memory);
    block->descriptors = reinterpret_cast<DynamicVBOGeometryJobDescriptor*>(bytes + header);
    block->records = reinterpret_cast<Record*>(bytes + header + descriptorBytes);
    block->capacity = capacity;
    // Constructs every slot, also those the caller may leave unfilled, so the free functions can
    // release and destroy up to capacity without knowing which ones were used.
    for (uint32_t i = 0; i < capacity; ++i)
    {
        new (&block->descriptors[i]) DynamicVBOGeometryJobDescriptor();
        new (&block->records[i]) Record();
    }
    return block;
}

ParticleJobBlock* AllocateJobBlock(uint32_t capacity)
{
    return AllocateBlock<ParticleGeometryJobData>(capacity);
}

// Steps back over the aligned header, the reverse of the layout in AllocateBlock. It holds only
// for the pointer to a block's first descriptor, and Record must be the type the block was
// allocated with; a pointer to descriptors[1] would give a wrong header.
template <class Record> JobBlock<Record>* BlockOfRecords(DynamicVBOGeometryJobDescriptor* descriptors)
{
    return reinterpret_cast<JobBlock<Record>*>(reinterpret_cast<uint8_t*>(descriptors) -
                                               AlignTo16(sizeof(JobBlock<Record>)));
}

ParticleJobBlock* BlockOf(DynamicVBOGeometryJobDescriptor* descriptors)
{
    return BlockOfRecords<ParticleGeometryJobData>(descriptors);
}

// Puts the snapshot back together from the three fields FillParticleGeometrySnapshot spread over
// the record, so that it can be released as a whole.
ParticleGeometrySnapshot SnapshotOf(const ParticleGeometryJobData& record)
{
    return ParticleGeometrySnapshot{record.particles, record.modules, MemLabelId{record.memLabel}};
}

// The view's jobs are done before the main thread goes on: they read the systems' arrays in place, which
// the next update changes, and a threaded device draws from its worker, which the main thread does not
// wait for. The fence also goes to the manager, which waits for its deferred fences before the systems
// change.
void FinishGeometryJobs(GeometryJobFence slot)
{
    const JobFence fence = GetGeometryJobTasks().GetSlot(slot).fence;
    // A slot without a job has nothing to defer or to wait for.
    if (!fence.HasJob())
        return;
    if (ParticleSystemManager* manager = GetParticleSystemManager())
        manager->DeferFence(fence);
    JobFence wait = fence;
    SyncFence(wait);
}

// One mapped geometry-job buffer of the target for the view (the pre-mapped pools' buffers are committed
// only at the device's frame maintenance, after the view has drawn from them).
DynamicVBOChunk RequestChunk(GfxDevice& device, bool vertices, uint32_t bytes)
{
    DynamicVBOChunk chunk;
    const TransientBufferRef buffer =
        GetGeometryJobBuffer(device, vertices ? kGfxBufferTargetVertex : kGfxBufferTargetIndex, bytes);
    // Callers take a null buffer as the sign that the request failed. The chunk's offset is not
    // set here, yet callers add it to their own offsets, since draws count from the start of the
    // buffer.
    chunk.buffer = buffer.buffer;
    chunk.size = buffer.size;
    chunk.kind = vertices ? kDynamicVBOChunkVertices : kDynamicVBOChunkIndices;
    chunk.mapped = buffer.mapped;
    return chunk;
}

// Mesh mode's table for a record the set-up filled: false (nothing drawn) when the meshes need 32-bit
// indices the platform lacks, which is reported once per view and renderer, or when there is nothing to
// write here. Instanced meshes draw from their instance buffer, which a job of its own fills.
bool PrepareMeshRecord(ParticleSystemRenderer& renderer, ParticleGeometryJobData& record)
{
    const bool supported = renderer.PrepareMeshJobData(record);
    ParticleRenderData& data = renderer.GetRenderData();
    if (!supported)
        LogWithMode(kModeError,
                    "Trying to render a mesh with 32 bit indices, but only 16 bit indices are supported on this platform.",
                    kLogSource, 0, renderer.GetInstanceID());
    const ParticleMeshTable& table = record.meshTable;
    // An instanced table passes even with a vertex total of 0, because its particles are written
    // to the instance buffer and the total is not used.
    if (!supported || (!table.instanced && table.vertexTotal == 0))
    {
        // Clears the count an earlier view may have left. meshCount is already 0 from the reset in
        // ScheduleGeometryJobs.
        data.meshIndexCount = 0;
        return false;
    }
    data.meshCount = table.meshCount;
    data.instanced = table.instanced;
    // Instanced renderers leave before the totals, so their meshVertexCount, meshIndexCount and
    // indexFormat are not updated for this view.
    if (table.instanced)
        return true;
    data.meshVertexCount = static_cast<int32_t>(table.vertexTotal);
    data.meshIndexCount = static_cast<int32_t>(table.indexTotal);
    data.indexFormat = table.indexFormat;
    return true;
}

// An instanced renderer's record moves to an allocation of its own, written by a job of its own into
// the renderer's instance buffer (nothing without a device buffer).
void ScheduleInstanceRecord(ParticleSystemRenderer& renderer, ParticleGeometryJobData& record,
                            dynamic_array<GeometryJobInstruction>& instances)
{
    using namespace ParticleSystemGeometryJob;
    const ComputeBuffer* buffer = renderer.GetInstanceBuffer();
    GfxBuffer* deviceBuffer = buffer != nullptr ? FindComputeDeviceBuffer(buffer->GetBufferID()) : nullptr;
    // The record is emptied here, and since the caller does not count it, the next renderer fills
    // the same slot. instanceJobSlot stays at kNoGeometryJob, so KeepsCountWithoutSlice later lets
    // the particle count drop to 0.
    if (deviceBuffer == nullptr)
    {
        ReleaseJobData(record);
        return;
    }
    GeometryJobInstruction instruction;
    instruction.fence = GetGeometryJobTasks().ReserveJobSlot();
    instruction.vertexBuffer = deviceBuffer;
    // One element of the buffer's stride per particle: 100 particles at a stride of 64 need 6400
    // bytes. This must come before CreateInstanceRecord, which sets record.particles to null.
    instruction.vertexBytes = static_cast<uint32_t>(record.particles->Count() * buffer->GetStride());
    instruction.data = CreateInstanceRecord(record);
    // The draw side finds the job by this slot, and KeepsCountWithoutSlice reads it to tell that
    // instances were scheduled.
    renderer.GetRenderData().instanceJobSlot = instruction.fence;
    instances.push_back(instruction);
}

// The finished vertices go to the device now, ahead of the draws that read them: a threaded device
// copies what the jobs wrote into its command stream (ending the write again later changes nothing).
void CommitChunk(GfxDevice& device, const DynamicVBOChunk& chunk, uint32_t bytes)
{
    if (chunk.buffer != nullptr && bytes != 0)
        device.EndBufferWrite(chunk.buffer, bytes);
}

ParticleTrailBlock* TrailBlockOf(DynamicVBOGeometryJobDescriptor* descriptors)
{
    return BlockOfRecords<ParticleTrailJobData>(descriptors);
}

// The job body of one trail descriptor. Descriptor k and record k are filled together in
// ScheduleTrailJobs, so one index serves both.
void RunTrailDescriptor(DynamicVBOGeometryJobDescriptor* descriptors, uint32_t index)
{
    ParticleSystemGeometryJob::RunTrailJob(TrailBlockOf(descriptors)->records[index],
                                           static_cast<uint8_t*>(descriptors[index].vertexData));
}

// Completion: a record whose job never ran still holds its snapshot.
void FreeTrailBlock(DynamicVBOGeometryJobDescriptor* descriptors)
{
    ParticleTrailBlock* block = TrailBlockOf(descriptors);
    for (uint32_t i = 0; i < block->capacity; ++i)
    {
        block->records[i].snapshot.Release();
        block->records[i].~ParticleTrailJobData();
    }
    // The header is the start of the single allocation, so this also gives back the descriptors
    // and the records.
    QUARN_FREE(kMemTempJobAlloc, block);
}

// Null when the renderer has no game object or no particle system sits beside it, so callers check
// before they use it.
ParticleSystem* SystemOf(ParticleSystemRenderer& renderer)
{
    return renderer.GetGameObjectPtr() != nullptr ? renderer.GetGameObject().QueryComponent<ParticleSystem>() : nullptr;
}

// Renderers that keep their particle count without a slice of the view's buffers: render mode None
// draws its trails alone, and instanced meshes draw from the instance buffer their own job wrote.
bool KeepsCountWithoutSlice(ParticleSystemRenderer& renderer)
{
    // Reads the trail count and the instance slot, so the answer is right only after
    // ScheduleTrailJobs and the instance set-up have run for this view.
    const ParticleRenderData& data = renderer.GetRenderData();
    if (renderer.GetRenderMode() == ParticleRenderMode::None)
        return data.trailVertexCount > 0;
    return data.instanced && data.instanceJobSlot != kNoGeometryJob;
}

// One trail record and descriptor per renderer whose system has trails and particles, all in one
// vertex buffer of the view, written by one batch of jobs.
void ScheduleTrailJobs(ParticleSystemRenderer* const* visible, size_t count, const RendererTypeVisibilityView& view)
{
    // Indices into visible. Record, descriptor and offset k all belong to visible[owners[k]], so
    // renderers without trails leave no gaps in the block.
    dynamic_array<size_t> owners(kMemTempAlloc);
    for (size_t i = 0; i < count; ++i)
    {
        // Relies on particleCount having been set for this view, which is why the caller's
        // renderer loop comes first.
        ParticleSystem* system = SystemOf(*visible[i]);
        if (system != nullptr && system->GetModules().trailModule.GetEnabled() &&
            visible[i]->GetRenderData().particleCount > 0)
            owners.push_back(i);
    }
    GfxDevice* device = GetUncheckedGfxDevice();
    // Leaving here keeps trailVertexCount at 0 and trailJobSlot at kNoGeometryJob, as the caller
    // reset them.
    if (owners.empty() || device == nullptr)
        return;
    ParticleTrailBlock* block = AllocateBlock<ParticleTrailJobData>(static_cast<uint32_t>(owners.size()));
    dynamic_array<uint64_t> offsets(kMemTempAlloc);
    // Summed in 64 bits so that many large trails cannot wrap around before the total is compared
    // with the limit.
    uint64_t bytes = 0;
    const bool shadowPass = view.fromLight != 0;
    for (size_t k = 0; k < owners.size(); ++k)
    {
        ParticleSystemRenderer& renderer = *visible[owners[k]];
        ParticleSystem& system = *SystemOf(renderer);
        // A temporary record: SetupJobParameters fills a particle record, and SetupTrailJob takes
        // the view parameters it needs from there. It is released within the same pass, while the
        // trail record keeps a snapshot of its own until FreeTrailBlock.
        ParticleGeometryJobData job;
        FillParticleGeometrySnapshot(job, &system);
        renderer.SetupJobParameters(system, view, *job.particles, job, shadowPass);
        ParticleTrailJobData& trail = block->records[k];
        ParticleSystemGeometryJob::SetupTrailJob(trail, &system, &renderer, job, shadowPass);
        ParticleSystemGeometryJob::ReleaseJobData(job);
        DynamicVBOGeometryJobDescriptor& descriptor = block->descriptors[k];
        descriptor.vertexStride = GetTrailVertexStride(system.GetModules().trailModule);
        descriptor.vertexCount = trail.vertexCount;
        descriptor.indexStride = 1;
        // The device lays the descriptors out the same way: each at a multiple of its stride.
        const uint64_t offset = (bytes + descriptor.vertexStride - 1) / descriptor.vertexStride * descriptor.vertexStride;
        // With 100 bytes used and a stride of 48, the trail starts at (100 + 47) / 48 * 48 = 144,
        // leaving 44 bytes unused. If this rounding differed from the device's, the draw would
        // read from another place than the job wrote to.
        offsets.push_back(offset);
        bytes = offset + uint64_t{trail.vertexCount} * descriptor.vertexStride;
    }
    DynamicVBOChunk vertices;
    // The limit is checked on the 64-bit total before it is narrowed for the request. A total of 0
    // asks for no buffer.
    if (bytes > 0 && bytes <= kMaxLineVertexBytes)
        vertices = RequestChunk(*device, true, static_cast<uint32_t>(bytes));
    // Reached with no vertices, too many bytes or no buffer. The block was not handed to the
    // device, so it is freed here, and no renderer has been given trail data yet.
    if (vertices.buffer == nullptr)
    {
        FreeTrailBlock(block->descriptors);
        return;
    }
    const GeometryJobFence slot = GetGeometryJobTasks().ReserveJobSlot();
    // The render data is filled before the jobs are scheduled, because the completion callback
    // frees the block and the trail records read here go with it.
    for (size_t k = 0; k < owners.size(); ++k)
    {
        ParticleRenderData& data = visible[owners[k]]->GetRenderData();
        const ParticleTrailJobData& trail = block->records[k];
        data.trailVertexCount = static_cast<int32_t>(trail.vertexCount);
        // Counts from the start of the buffer, so the chunk's own offset is added to the trail's
        // place within the chunk.
        data.trailByteOffset = static_cast<int32_t>(vertices.offset + offsets[k]);
        // The empty check comes first, since an empty snapshot has no modules to read.
        data.trailHasNormals = !trail.snapshot.IsEmpty() && trail.snapshot.modules->trailModule.generateLightingData;
        data.trailBuffer = vertices;
        data.trailJobSlot = slot;
    }
    const int32_t scheduled =
        device->ScheduleDynamicVBOGeometryJobs(slot, &RunTrailDescriptor, &FreeTrailBlock, block->descriptors,
                                               static_cast<uint32_t>(owners.size()), &vertices, nullptr);
    // When the schedule call was only queued for the graphics worker, the slot may not hold its
    // fence yet. Waiting until the worker has passed this point lets FinishGeometryJobs find the
    // job; otherwise it could return at once while the jobs are still to run.
    if ((scheduled & kScheduledOnWorker) != 0)
        device->WaitOnCPUFence(device->InsertCPUFence());
    // The wait must come before the commit, which hands the written bytes to the device.
    FinishGeometryJobs(slot);
    CommitChunk(*device, vertices, static_cast<uint32_t>(bytes));
}
} // namespace ParticleSystemGeometryJobScheduleCpp

void FillParticleGeometrySnapshot(ParticleGeometryJobData& record, ParticleSystem* system)
{
    // The acquired snapshot is spread over plain record fields, and ReleaseJobData gives it back.
    // Every filled record therefore needs a matching release.
    const ParticleGeometrySnapshot snapshot = ParticleGeometrySnapshot::Acquire(system);
    record.particles = snapshot.particles;
    record.modules = snapshot.modules;
    record.memLabel = static_cast<int32_t>(snapshot.label.identifier);
    // A mesh count of 0 marks the record as quads: GenerateGeometry chooses its path by it, and
    // only the mesh set-up raises it.
    record.meshTable.meshCount = 0;
}

// Gives up the mesh table and the snapshot, then nulls the pointers. A record often comes here
// twice, once from its job and again from FreeJobBlock, and the nulls make it count as empty the
// second time. The scheduler also uses this to clear a slot before another renderer fills it.
void ParticleSystemGeometryJob::ReleaseJobData(ParticleGeometryJobData& record)
{
    ReleaseParticleMeshTable(record.meshTable);
    ParticleGeometrySnapshot snapshot = ParticleSystemGeometryJobScheduleCpp::SnapshotOf(record);
    snapshot.Release();
    record.particles = nullptr;
    record.modules = nullptr;
}

// Completes the view parameters and fills the scratch arrays the writers read, so it must run
// before any writer. It runs on the worker, once per record.
void ParticleSystemGeometryJob::PrepareJob(ParticleGeometryJobData& job, ParticleJobScratch& scratch)
{
    const ParticleSystemParticles& particles = *job.particles;
    ParticleRenderParams& params = job.params;
    // Rotates the velocity in place; a second run on the same record would rotate it again.
    params.cameraVelocity = params.viewRotation.MultiplyVector3(params.cameraVelocity);
    // The sort works with the params as they are now, after the velocity was rotated and before
    // the quad axes are set.
    if (job.settings.sortMode != ParticleSortMode::None)
        SortParticles(params, particles, job.settings.sortMode, scratch);
    PrepareRenderColors(*job.modules, particles, scratch.colors, params.Has(ParticleRenderFlags::kLinearColors));
    PrepareRenderFrames(*job.modules, particles, scratch.frameValues, static_cast<uint32_t>(job.meshTable.meshCount));
    // The axes of every mode but VerticalBillboard, still to be turned by the view rotation below.
    Vector3f axisA(-1.0f, 0.0f, 0.0f);
    Vector3f axisB(0.0f, 0.0f, 1.0f);
    if (job.settings.renderMode == ParticleRenderMode::VerticalBillboard)
    {
        axisB = Vector3f(0.0f, 1.0f, 0.0f);
        // The rotated z axis is flattened to the ground plane and turned by a quarter: c = (0.6,
        // 0, 0.8) gives a = (0.8, 0, -0.6), which is at right angles to c and level.
        const Vector3f c = params.viewRotation.MultiplyVector3(Vector3f(0.0f, 0.0f, 1.0f));
        const Vector3f a(c.z, 0.0f, -c.x);
        // When c points straight up or down, a has almost no length, and dividing by it would give
        // infinite or NaN axes. Below the threshold axisA becomes zero instead. Otherwise a is
        // scaled to length 1.
        const float squared = a.x * a.x + a.z * a.z;
        axisA = squared > 1e-30f ? a * (1.0f / std::sqrt(squared)) : Vector3f(0.0f, 0.0f, 0.0f);
    }
    params.quadAxisA = params.viewRotation.MultiplyVector3(axisA);
    params.quadAxisB = params.viewRotation.MultiplyVector3(axisB);
    constexpr float kDegreesToRadians = 0.0174532924f;
    constexpr float kBillboardNormalWeight = 0.70710677f;
    // A normalDirection of 0 gives cos 0 = 1, and 1 gives cos 90 degrees, about 0. At 0.5 the
    // result is about 0.707, or about 0.5 for Billboard, where the extra weight applies.
    params.normalBlend = std::cos(job.settings.normalDirection * 90.0f * kDegreesToRadians) *
                         (job.settings.renderMode == ParticleRenderMode::Billboard ? kBillboardNormalWeight : 1.0f);
}

// Writes one record's particles to the given memory. job.particles and job.modules must be set, so
// callers check particles first. Instance jobs pass null for indices.
void ParticleSystemGeometryJob::GenerateGeometry(ParticleGeometryJobData& job, uint8_t* vertices, uint16_t* indices)
{
    const ParticleSystemParticles& particles = *job.particles;
    const ParticleSystemModules& modules = *job.modules;
    const UVModule& sheet = modules.uVModule;
    // The flags say whether texture-sheet frames and a sort order will be needed for this record.
    ParticleJobScratch scratch(particles.Count(), sheet.WantsFrameOutput(),
                               job.settings.sortMode != ParticleSortMode::None);
    PrepareJob(job, scratch);
    // Mesh records, instanced ones included, go to a mesh writer. The table decides this, not the
    // render mode setting.
    if (job.meshTable.meshCount > 0)
    {
        GetParticleMeshWriter(job)(job.meshTable, job, particles, scratch, vertices, reinterpret_cast<uint8_t*>(indices));
        return;
    }
    // The quad writer gets no index pointer: quads of all renderers use one index pattern, which
    // RunParticleJob writes for a descriptor of its own.
    const ParticleQuadWriter writer = GetParticleQuadWriter(ChooseParticleQuadWriter(job, particles));
    uint8_t* output = vertices;
    writer(output, job, modules, particles, scratch);
}

// Moves a record out of the block into an allocation that holds the GeometryJobData first and the
// record at the next 16-byte boundary. RunInstanceJob finds the record with the same sum, so the
// two must change together. The returned data owns everything and is freed by that job.
GeometryJobData* ParticleSystemGeometryJob::CreateInstanceRecord(ParticleGeometryJobData& job)
{
    using namespace ParticleSystemGeometryJobScheduleCpp;
    const size_t header = AlignTo16(sizeof(GeometryJobData));
    void* memory = QUARN_MALLOC_ALIGNED(kMemTempJobAlloc, header + sizeof(ParticleGeometryJobData), kAlign);
    auto* data = new (memory) GeometryJobData();
    // Copies the pointers of the job's record, so for a moment both records name the same snapshot
    // and meshes. The resets at the end leave the copy as the only owner.
    auto* record = new (static_cast<uint8_t*>(memory) + header) ParticleGeometryJobData(job);
    // The instance records need no vertex data: the mesh references go now, the counts stay.
    for (ParticleMeshEntry& entry : record->meshTable.meshes)
    {
        // Gives up the reference once and clears the pointer, so that the ReleaseJobData in
        // RunInstanceJob does not release it again.
        if (entry.sharedData != nullptr)
            entry.sharedData->Release();
        entry.sharedData = nullptr;
        entry.vertexData = nullptr;
        entry.indexData = nullptr;
    }
    // Overwritten rather than released: the references were already given up through the copy, and
    // the snapshot now belongs to it. A later ReleaseJobData on this block slot finds nothing to
    // give back.
    job.meshTable = ParticleMeshTable{};
    job.particles = nullptr;
    job.modules = nullptr;
    return data;
}

// Runs as a job or, when there is no device, directly from ScheduleGeometryJobs, where it serves
// to free the record. It must run exactly once per instruction, since it destroys its own data.
void ParticleSystemGeometryJob::RunInstanceJob(GeometryJobData* data)
{
    using namespace ParticleSystemGeometryJobScheduleCpp;
    auto* record = reinterpret_cast<ParticleGeometryJobData*>(reinterpret_cast<uint8_t*>(data) +
                                                              AlignTo16(sizeof(GeometryJobData)));
    // With no target memory nothing is written, but the clean-up below still happens.
    if (data->vertexData != nullptr && record->particles != nullptr)
        GenerateGeometry(*record, static_cast<uint8_t*>(data->vertexData), nullptr);
    // The references go first, then the two objects, then the one allocation they share, which
    // begins at data.
    ReleaseJobData(*record);
    record->~ParticleGeometryJobData();
    data->~GeometryJobData();
    QUARN_FREE(kMemTempJobAlloc, data);
}

// The job body for one descriptor of the shared batch. Descriptor and record are matched by index,
// which holds because records are filled without gaps in renderer order.
void ParticleSystemGeometryJob::RunParticleJob(DynamicVBOGeometryJobDescriptor* descriptors, uint32_t index)
{
    using namespace ParticleSystemGeometryJobScheduleCpp;
    ParticleJobBlock* block = BlockOf(descriptors);
    const DynamicVBOGeometryJobDescriptor& descriptor = descriptors[index];
    ParticleGeometryJobData& record = block->records[index];
    auto* vertices = static_cast<uint8_t*>(descriptor.vertexData);
    auto* indices = static_cast<uint16_t*>(descriptor.indexData);
    // A record without particles belongs to the descriptor of the shared quad indices. Six indices
    // make one quad, so an indexCount of 600 writes the pattern for 100 quads.
    if (record.particles == nullptr)
    {
        if (indices != nullptr)
            WriteSharedQuadIndices(indices, descriptor.indexCount / 6);
    }
    else if (vertices != nullptr)
        GenerateGeometry(record, vertices, indices);
    // Releases as soon as the data is written, or when there was no target. FreeJobBlock meets the
    // record again later and finds it empty.
    ReleaseJobData(record);
}

// Completion of the batch, also called directly when nothing was scheduled. It must be given the
// block's first descriptor.
void ParticleSystemGeometryJob::FreeJobBlock(DynamicVBOGeometryJobDescriptor* descriptors)
{
    using namespace ParticleSystemGeometryJobScheduleCpp;
    ParticleJobBlock* block = BlockOf(descriptors);
    // A record whose job never ran still holds its reference.
    for (uint32_t i = 0; i < block->capacity; ++i)
    {
        ReleaseJobData(block->records[i]);
        block->records[i].~ParticleGeometryJobData();
    }
    QUARN_FREE(kMemTempJobAlloc, block);
}

// Called for each view with its visible renderers. It returns only after the jobs it scheduled
// have finished, and leaves offsets, buffers and slots in each renderer's render data for the
// draws.
void ParticleSystemGeometryJob::ScheduleGeometryJobs(BaseRenderer* const* renderers, size_t count,
                                                     const RendererTypeVisibilityView& view)
{
    using namespace ParticleSystemGeometryJobScheduleCpp;
    if (count == 0)
        return;
    dynamic_array<ParticleSystemRenderer*> visible(kMemTempAlloc);
    visible.reserve(count);
    for (size_t i = 0; i < count; ++i)
        visible.push_back(static_cast<ParticleSystemRenderer*>(static_cast<Renderer*>(renderers[i])));
    // Invoked before anything is read from the renderers, so what a callback changes is still seen
    // by this view.
    GetParticleGeometryJobCallbacks().Invoke(visible.data(), visible.size());

    // One record per renderer at most, plus one that stays empty for the shared quad indices:
    // three quad renderers can need four descriptors.
    ParticleJobBlock* block = AllocateJobBlock(static_cast<uint32_t>(count + 1));
    dynamic_array<ParticleGeometryRequest> requests(kMemTempAlloc);
    // Indexed by renderer, unlike the records. A skipped renderer keeps its default request, so
    // plan.slices[i] still belongs to visible[i].
    requests.resize_initialized(count);
    bool updatePending = false;
    uint32_t records = 0;
    dynamic_array<GeometryJobInstruction> instances(kMemTempAlloc);
    for (size_t i = 0; i < count; ++i)
    {
        ParticleSystemRenderer& renderer = *visible[i];
        ParticleRenderData& data = renderer.GetRenderData();
        ParticleSystem* system = renderer.GetGameObjectPtr() != nullptr
                                     ? renderer.GetGameObject().QueryComponent<ParticleSystem>()
                                     : nullptr;
        size_t particleCount = 0;
        if (system != nullptr)
        {
            updatePending |= system->IsJobPending();
            // Finishes the system's own jobs first; the count and the snapshot below must not be
            // taken while they still write particles.
            system->SyncJobs(false);
            particleCount = system->GetParticleCount();
        }
        data.particleCount = static_cast<int32_t>(particleCount);
        // An empty system skips the layout update unless its renderer has no layout yet, which a
        // hash of 0 shows.
        if (particleCount > 0 || renderer.GetLayoutHash() == 0)
            renderer.UpdateVertexLayout(false);
        data.vertexStride = renderer.GetVertexStride();
        // These are results of the previous view. They are reset before any of the exits below, so
        // that a renderer that drops out does not draw with old slots or counts.
        data.meshCount = 0;
        data.trailVertexCount = 0;
        data.trailJobSlot = kNoGeometryJob;
        data.jobSlot = kNoGeometryJob;
        data.instanceJobSlot = kNoGeometryJob;
        data.instanced = false;
        renderer.ReleaseMeshDraws();
        if (system != nullptr)
        {
            ParticleSpriteTextureKey key;
            // Done before the snapshot is taken, and also for systems that are empty or draw only
            // trails, so the texture id is set for them too.
            system->GetModules().uVModule.PrepareSpriteFrames(key);
            data.texture = static_cast<int32_t>(key.textureId);
        }
        const ParticleRenderMode mode = renderer.GetRenderMode();
        // Mode None leaves with its particle count intact, because ScheduleTrailJobs needs it to
        // be above 0.
        if (particleCount == 0 || mode == ParticleRenderMode::None)
            continue;
        // Indexed by records, not by i. Renderers that leave below without raising the counter
        // hand their slot to the next one.
        ParticleGeometryJobData& record = block->records[records];
        FillParticleGeometrySnapshot(record, system);
        renderer.SetupJobParameters(*system, view, *record.particles, record, view.fromLight != 0);
        if (mode == ParticleRenderMode::Mesh)
        {
            if (!PrepareMeshRecord(renderer, record))
            {
                ReleaseJobData(record);
                continue;
            }
            if (record.meshTable.instanced)
            {
                // The instance job takes over the contents of the record, so it leaves no request
                // and no place in the shared buffers.
                ScheduleInstanceRecord(renderer, record, instances);
                continue;
            }
            const ParticleMeshTable& table = record.meshTable;
            requests[i] = {.kind = ParticleGeometryKind::Meshes, .particleCount = static_cast<uint32_t>(particleCount),
                           .vertexStride = renderer.GetVertexStride(), .meshVertexTotal = table.vertexTotal,
                           .meshIndexTotal = table.indexTotal, .meshIndex32 = table.indexFormat == 1};
        }
        else
            requests[i] = {.kind = ParticleGeometryKind::Quads, .particleCount = static_cast<uint32_t>(particleCount),
                           .vertexStride = renderer.GetVertexStride()};
        // Counts only records that have a request. If a renderer were counted without one, every
        // later job would pair its descriptor with the wrong record.
        ++records;
    }

    // Runs after the loop, when all particle counts are set, and before KeepsCountWithoutSlice
    // asks for the trail counts.
    ScheduleTrailJobs(visible.data(), visible.size(), view);

    if (!instances.empty())
    {
        if (GfxDevice* device = GetUncheckedGfxDevice())
        {
            device->ScheduleGeometryJobs(&RunInstanceJob, instances.data(), static_cast<uint32_t>(instances.size()));
            // Each instance job has a slot of its own, so each is waited for separately.
            for (const GeometryJobInstruction& instance : instances)
                FinishGeometryJobs(instance.fence);
        }
        else
            for (const GeometryJobInstruction& instance : instances)
                RunInstanceJob(instance.data);
    }

    ParticleGeometryPlan plan(kMemTempAlloc);
    PlanParticleGeometry(requests.data(), requests.size(), plan);
    GfxDevice* device = GetUncheckedGfxDevice();
    DynamicVBOChunk vertices;
    DynamicVBOChunk indices;
    // With no device or an empty plan both chunks keep their null buffers and the exit below is
    // taken.
    if (device != nullptr && !plan.descriptors.empty())
    {
        vertices = RequestChunk(*device, true, plan.vertexBytes);
        indices = RequestChunk(*device, false, plan.indexBytes);
    }
    // Vertices and indices are needed together, so one missing buffer drops the whole batch.
    // Counts go to 0 so that nothing is drawn from a slice that was not written, except for
    // renderers that draw from trail or instance buffers. The block was not scheduled and is freed
    // here.
    if (vertices.buffer == nullptr || indices.buffer == nullptr)
    {
        for (ParticleSystemRenderer* renderer : visible)
            if (!KeepsCountWithoutSlice(*renderer))
                renderer->GetRenderData().particleCount = 0;
        FreeJobBlock(block->descriptors);
        return;
    }
    // Copies the plan into the block, since the jobs reach their records only from descriptors
    // that lie there. The plan may hold at most count + 1 of them.
    for (size_t d = 0; d < plan.descriptors.size(); ++d)
        block->descriptors[d] = plan.descriptors[d];
    const GeometryJobFence slot = GetGeometryJobTasks().ReserveJobSlot();
    for (size_t i = 0; i < count; ++i)
    {
        const ParticleGeometrySlice& slice = plan.slices[i];
        ParticleRenderData& data = visible[i]->GetRenderData();
        // A negative descriptor means the plan gave this renderer no slice: it was skipped, or its
        // data lies in other buffers.
        if (slice.descriptor < 0)
        {
            if (!KeepsCountWithoutSlice(*visible[i]))
                data.particleCount = 0;
            continue;
        }
        // Offsets in the buffers the chunks lie in, which the draw ranges count from.
        data.vertexOffset = static_cast<int32_t>(vertices.offset + slice.vertexOffset);
        data.indexStart = static_cast<int32_t>(indices.offset + slice.indexOffset);
        data.jobSlot = slot;
        data.vertexBuffer = vertices;
        data.indexBuffer = indices;
    }
    // From here the block belongs to the batch, whose completion callback frees it, so it is not
    // touched again below.
    const int32_t scheduled = device->ScheduleDynamicVBOGeometryJobs(
        slot, &RunParticleJob, &FreeJobBlock, block->descriptors, static_cast<uint32_t>(plan.descriptors.size()),
        &vertices, &indices);
    // Deferred to the graphics worker (bit 0): the jobs start there, once it reaches the schedule.
    if ((scheduled & kScheduledOnWorker) != 0)
        device->WaitOnCPUFence(device->InsertCPUFence());
    // As with the trails, the jobs must be done before the commits, which pass on the bytes they
    // wrote.
    FinishGeometryJobs(slot);
    CommitChunk(*device, vertices, plan.vertexBytes);
    CommitChunk(*device, indices, plan.indexBytes);
    (void)updatePending;
}

// The check makes repeated calls harmless: a second registration would run the whole set-up twice
// per view.
void ParticleSystemGeometryJob::RegisterCallbacks()
{
    RendererTypeVisibilityCallbacks& callbacks = GetRendererTypeVisibilityCallbacks(RendererType::ParticleSystemRenderer);
    if (!callbacks.IsRegistered(&ScheduleGeometryJobs))
        callbacks.Register(&ScheduleGeometryJobs);
}

void ParticleSystemGeometryJob::UnregisterCallbacks()
{
    GetRendererTypeVisibilityCallbacks(RendererType::ParticleSystemRenderer).Unregister(&ScheduleGeometryJobs);
}
