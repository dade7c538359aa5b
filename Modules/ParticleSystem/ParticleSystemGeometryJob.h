#pragma once
// The particle geometry of one rendered view: every visible renderer gets one slice of a shared vertex
// buffer and, for meshes, of a shared index buffer; quads share one index list of at most 16384 quads.
// The plan fixes the slices on the main thread before the jobs run, so jobs of different renderers write
// disjoint bytes. A job reads its system through a reference-counted snapshot that outlives the system
// when the system is destroyed while the job runs.
#include "Runtime/Allocator/MemLabelId.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstddef>
#include <cstdint>

class ParticleSystem;
struct ParticleSystemModules;
struct ParticleSystemParticles;

// Quads per shared index list: a chunk's 65536 vertices stay addressable by 16-bit indices.
inline constexpr uint32_t kMaxSharedQuads = 16384;
inline constexpr uint32_t kQuadIndexBytes = 2;

// The particle arrays and module block a job reads, with the label they were made under. One reference
// per holder (the system and each job record); the last release frees both.
struct ParticleGeometrySnapshot
{
    ParticleSystemParticles* particles = nullptr;
    ParticleSystemModules* modules = nullptr;
    MemLabelId label = kMemParticles;

    bool IsEmpty() const { return particles == nullptr; }
    // One more reference on the system's arrays (an empty snapshot without a system).
    static ParticleGeometrySnapshot Acquire(ParticleSystem* system);
    // One more reference on the same arrays.
    ParticleGeometrySnapshot Share() const;
    // Drops this holder's reference (freeing at the last) and empties the snapshot; any thread.
    void Release();
};

// How a renderer's geometry is made this view.
enum class ParticleGeometryKind : int32_t
{
    None = 0,         // nothing drawn (render mode None, no particles, unusable meshes)
    Quads = 1,        // four vertices a particle, the shared quad indices
    Meshes = 2,       // the mesh table's vertices and indices
};

// What the plan needs of one renderer.
struct ParticleGeometryRequest
{
    ParticleGeometryKind kind = ParticleGeometryKind::None;
    uint32_t particleCount = 0;
    uint32_t vertexStride = 0;
    uint32_t meshVertexTotal = 0;
    uint32_t meshIndexTotal = 0;
    bool meshIndex32 = false;
};

// Where a renderer's slice lies (byte offsets), and which descriptor writes it (-1: none).
struct ParticleGeometrySlice
{
    int32_t descriptor = -1;
    uint32_t vertexOffset = 0;
    uint32_t indexOffset = 0;
    uint32_t indexSize = kQuadIndexBytes;
};

// The descriptors of one view's particle jobs in the device's format, the shared quad index descriptor
// last (when any renderer draws quads), and the buffer sizes they need.
struct ParticleGeometryPlan
{
    explicit ParticleGeometryPlan(MemLabelId label = kMemTempJobAlloc) : descriptors(label), slices(label) {}

    dynamic_array<DynamicVBOGeometryJobDescriptor> descriptors;
    dynamic_array<ParticleGeometrySlice> slices; // one per request
    int32_t sharedIndexDescriptor = -1;
    uint32_t vertexBytes = 0;
    uint32_t indexBytes = 0;
};

// Slices in request order: each vertex offset rounded up to the renderer's own stride, quads for their
// particle count rounded up to four, mesh index offsets rounded up to their index size; the quad
// renderers' index offset is that of the shared list, sized for the largest of them.
void PlanParticleGeometry(const ParticleGeometryRequest* requests, size_t count, ParticleGeometryPlan& plan);

// The shared quad list: quad q (base b = 4q) gets b, b+1, b+2, b, b+2, b+3.
void WriteSharedQuadIndices(uint16_t* indices, uint32_t quadCount);

class BaseRenderer;
struct ParticleGeometryJobData;
struct ParticleJobScratch;
struct RendererTypeVisibilityView;

// Stores the system's particle arrays (with one more reference), module block and memory label in the
// record, a null snapshot without a system, and mesh count 0.
void FillParticleGeometrySnapshot(ParticleGeometryJobData& record, ParticleSystem* system);

namespace ParticleSystemGeometryJob
{
// Renderer type 7's visibility callback: after culling, on the main thread, one slice and one job
// record per visible renderer, then one batch of jobs on the device's geometry-job queue.
void ScheduleGeometryJobs(BaseRenderer* const* renderers, size_t count, const RendererTypeVisibilityView& view);
// An instanced-mesh record in an allocation of its own ("TempJobAlloc"): a GeometryJobData header the
// device fills with the instance buffer's mapped bytes, then the record, taken over from job (which is
// left empty) without its mesh entries' vertex data references.
GeometryJobData* CreateInstanceRecord(ParticleGeometryJobData& job);
// Job body of an instanced record: its instance records into the mapped bytes, then the record freed.
void RunInstanceJob(GeometryJobData* data);
// Job body of descriptor index: the shared quad indices, or one renderer's vertices.
void RunParticleJob(DynamicVBOGeometryJobDescriptor* descriptors, uint32_t index);
// Completion: drops what records still hold and frees the block.
void FreeJobBlock(DynamicVBOGeometryJobDescriptor* descriptors);
// Preparation, then one quad writer into vertices.
void GenerateGeometry(ParticleGeometryJobData& job, uint8_t* vertices, uint16_t* indices);
// Camera velocity into view space, the draw order, colours and frame values, quad axes, normal blend.
void PrepareJob(ParticleGeometryJobData& job, ParticleJobScratch& scratch);
// Drops the record's snapshot reference (freeing at the last); any thread.
void ReleaseJobData(ParticleGeometryJobData& job);
// Registers ScheduleGeometryJobs for renderer type 7 (once), and removes it.
void RegisterCallbacks();
void UnregisterCallbacks();
} // namespace ParticleSystemGeometryJob
