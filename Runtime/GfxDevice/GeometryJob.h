#pragma once
// The engine's one geometry-job queue. Producers (sprites, lines, trails, dynamic batches) reserve a
// slot index while they prepare a draw, have the device schedule a job into the slot that writes its
// vertices and indices on a job worker straight into device buffers (or into temporary memory that
// is uploaded when the job ends), and draw after the device waited for the slot. The device ends
// every slot handed out in a frame at its geometry-job sync point; numbering then starts again at 0,
// and the first reservation on the main thread waits for the fence put after that flush, so no index
// is reused before the device ended the previous frame's slots. Jobs run on job workers.
#include "Runtime/Allocator/MemLabelId.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Jobs/JobFence.h"
#include "Runtime/ThreadPrimitives/SpinLock.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <atomic>
#include <cstdint>

class GfxDevice;
struct DynamicVBOChunk;

// What a slot's memory is and what ending the slot does with it.
enum class GeometryJobSlotKind : uint32_t
{
    MappedBuffers = 0,   // device buffers written in place: ending unmaps them
    TemporaryMemory = 1, // job memory: ending uploads it into a compute buffer and frees it
};

// One slot of the queue. A new slot is all zero: mapped buffers, no fence, inactive, no memory.
struct GeometryJobSlot
{
    GeometryJobSlotKind kind = GeometryJobSlotKind::MappedBuffers;
    JobFence fence;
    bool active = false;
    void* firstBuffer = nullptr; // the mapped vertex GfxBuffer, or the destination compute buffer
    void* secondBuffer = nullptr; // the mapped index GfxBuffer, or the temporary memory
    uint32_t firstSize = 0;  // bytes to commit to the vertex buffer, or of temporary memory
    uint32_t secondSize = 0; // bytes to commit to the index buffer
    // What the scheduled job runs with: the job finds them through its slot.
    GeometryJobFunc function = nullptr;
    GeometryJobData* data = nullptr;
    CPUGeometryJobFunc cpuFunction = nullptr;
    void* cpuData = nullptr;
    DynamicVBOGeometryJobFunc descriptorFunction = nullptr;
    DynamicVBOGeometryJobCompletion completion = nullptr;
    DynamicVBOGeometryJobDescriptor* descriptors = nullptr;
};

class GeometryJobTasks
{
public:
    static constexpr uint32_t kSlotGrowth = 128;
    static constexpr int kJobsPerBatch = 64;

    explicit GeometryJobTasks(MemLabelId label = kMemGfxDevice);
    ~GeometryJobTasks();
    GeometryJobTasks(const GeometryJobTasks&) = delete;
    GeometryJobTasks& operator=(const GeometryJobTasks&) = delete;

    // The next index; on the main thread, after waiting for the last flush's fence (only the main
    // thread waits for it). Any thread.
    GeometryJobFence ReserveJobSlot();
    // Slots for indices below count, in steps of kSlotGrowth; no lock when there are enough.
    void EnsureCapacity(uint32_t count);

    // Maps each instruction's ranges, writes the pointers into its GeometryJobData and runs the job
    // (on a worker with async, else at once and ended at once).
    // The schedule, end and flush members run on the thread that drives the device.
    void ScheduleGeometryJobs(GfxDevice& device, GeometryJobFunc function, const GeometryJobInstruction* instructions,
                              uint32_t count, bool async);
    void ScheduleCPUGeometryJobs(GfxDevice& device, CPUGeometryJobFunc function, GeometryJobFenceCallback fenceCallback,
                                 const CPUGeometryJobInstruction* instructions, uint32_t count, bool async);
    // One vertex and one index range for all the descriptors, each descriptor's sub-range aligned to
    // its strides (every stride must be non-zero); the slot stays active until it is ended.
    void ScheduleDynamicVBOGeometryJobs(GfxDevice& device, GeometryJobFence slot, DynamicVBOGeometryJobFunc function,
                                        DynamicVBOGeometryJobCompletion completion,
                                        GeometryJobFenceCallback fenceCallback,
                                        DynamicVBOGeometryJobDescriptor* descriptors, uint32_t count,
                                        const DynamicVBOChunk* vertexChunk, const DynamicVBOChunk* indexChunk,
                                        bool async);
    // Waits for the slot's job and finishes its memory, once however often it is asked.
    void EndGeometryJob(GfxDevice& device, GeometryJobFence slot);
    void EndGeometryJobs(GfxDevice& device, uint32_t count);
    // Takes the reserved count (numbering starts again at 0) and has the device end that many.
    void KickPendingJobs(GfxDevice& device);
    void PutFrameFence(GfxDevice& device);
    // Waits (once) for the fence the last flush put: past it the device's thread has ended that flush's
    // slots, their jobs done and their frame-temporary memory freed. Main thread.
    void WaitForLastFlush(GfxDevice& device);

    uint32_t GetSlotCapacity() const { return m_Capacity.load(std::memory_order_acquire); }
    uint32_t GetReservedCount() const { return m_Reserved.load(std::memory_order_relaxed); }
    uint32_t GetFlushFence() const { return m_FlushFence.load(std::memory_order_acquire); }
    // A copy of the slot (tests); an all-zero slot beyond the capacity.
    GeometryJobSlot GetSlot(GeometryJobFence slot);

private:
    // The slot of the index; the caller holds m_SlotsLock shared and the index is below capacity.
    GeometryJobSlot& SlotAt(uint32_t index) { return m_Blocks[index / kSlotGrowth][index % kSlotGrowth]; }
    // The slot marked active for a job of the kind, its memory cleared; m_SlotsLock held shared.
    GeometryJobSlot& StartSlot(uint32_t index, GeometryJobSlotKind kind);
    // Waits for the slot's job, then under m_EndLock unmaps or uploads once; m_SlotsLock held shared.
    void EndSlot(GfxDevice& device, GeometryJobSlot& slot);

    MemLabelId m_Label;
    // Blocks of kSlotGrowth slots that never move once made, so a running job reaches its slot while
    // the block list grows. m_SlotsLock: shared to read or write a slot, exclusive to add blocks.
    dynamic_array<GeometryJobSlot*> m_Blocks;
    std::atomic<uint32_t> m_Capacity{0};
    std::atomic<uint32_t> m_Reserved{0};
    std::atomic<uint32_t> m_FlushFence{0}; // 0: none
    SpinLock m_SlotsLock;
    // Serialises ending, so a draw's wait and the flush end a slot once; the slot's active flag and
    // fence are read and cleared under it.
    SpinLock m_EndLock;
};

// The process's queue, made on first use; ReleaseGeometryJobTasks frees it after the device went.
GeometryJobTasks& GetGeometryJobTasks();
void ReleaseGeometryJobTasks();
