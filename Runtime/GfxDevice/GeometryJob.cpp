/*
 * Runs jobs that fill vertex, index or compute buffers and finishes the buffer writes once the
 * jobs are done. A caller reserves a slot index, schedules work into that slot through one of
 * three schedulers, and the slot is later ended, which waits for its job and then unmaps or
 * uploads the memory. Slots live in blocks that stay in place, so running jobs can point at them.
 * Growing the block list takes the slot lock exclusively, using slots takes it shared, and a
 * second lock guards the ending of a slot. KickPendingJobs hands the number of reserved slots to
 * the device and restarts the numbering.
 */
#include "Runtime/GfxDevice/GeometryJob.h"

#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/GfxDevice/DynamicVBO.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Jobs/JobBatchDispatcher.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/ThreadPrimitives/CurrentThread.h"

#include <new>

namespace GeometryJobCpp
{
// Published with release and read with acquire, so a thread that sees the pointer also sees the
// constructed object.
std::atomic<GeometryJobTasks*> s_Tasks{nullptr};
SpinLock s_TasksLock;

// Job entries: each job reaches its function and data through its slot, which does not move.
void RunGeometryJob(void* userData)
{
    GeometryJobSlot& slot = *static_cast<GeometryJobSlot*>(userData);
    slot.function(slot.data);
}

void RunCPUGeometryJob(void* userData)
{
    GeometryJobSlot& slot = *static_cast<GeometryJobSlot*>(userData);
    slot.cpuFunction(slot.cpuData);
}

// Called once for each descriptor index, possibly on several threads, all sharing one slot that
// they only read.
void RunDescriptorJob(void* userData, unsigned index)
{
    GeometryJobSlot& slot = *static_cast<GeometryJobSlot*>(userData);
    if (slot.descriptorFunction != nullptr)
        slot.descriptorFunction(slot.descriptors, index);
}

void RunDescriptorCompletion(void* userData)
{
    GeometryJobSlot& slot = *static_cast<GeometryJobSlot*>(userData);
    if (slot.completion != nullptr)
        slot.completion(slot.descriptors);
}

// The highest reserved slot index of the instructions (0 when none).
template <class Instruction>
uint32_t HighestSlot(const Instruction* instructions, uint32_t count, GeometryJobFence Instruction::*slot)
{
    // Unreserved entries are skipped so that their marker value cannot drive the capacity.
    uint32_t highest = 0;
    for (uint32_t i = 0; i < count; ++i)
        if (instructions[i].*slot != kNoGeometryJob && instructions[i].*slot > highest)
            highest = instructions[i].*slot;
    return highest;
}

// A zero stride (which callers must not give) aligns nothing rather than dividing by zero.
uint64_t AlignUp(uint64_t offset, uint32_t stride)
{
    // The stride need not be a power of two: offset 100 with stride 12 gives 111 / 12 = 9, so 108.
    return stride == 0 ? offset : (offset + stride - 1) / stride * stride;
}

// The chunk's memory for total bytes: its mapped pointer, else a write begun on its buffer.
uint8_t* MapChunk(GfxDevice& device, const DynamicVBOChunk* chunk, uint64_t total)
{
    if (chunk == nullptr)
        return nullptr;
    // Memory that is already mapped is used as it stands; the chunk's offset is not added to it.
    if (chunk->mapped != nullptr)
        return static_cast<uint8_t*>(chunk->mapped);
    // A write of 0 bytes would stand for "to the end of the buffer" on some devices.
    if (chunk->buffer == nullptr || total == 0 || total > 0xFFFFFFFFu)
        return nullptr;
    return static_cast<uint8_t*>(device.BeginBufferWrite(chunk->buffer, chunk->offset, static_cast<size_t>(total)));
}
} // namespace GeometryJobCpp

GeometryJobTasks::GeometryJobTasks(MemLabelId label) : m_Label(label), m_Blocks(label) {}

GeometryJobTasks::~GeometryJobTasks()
{
    // A job still running writes into its slot's block.
    for (GeometryJobSlot* block : m_Blocks)
    {
        for (uint32_t i = 0; i < kSlotGrowth; ++i)
        {
            // The wait must come before the slot is destroyed and its block freed, as the job
            // reads its function and data from the slot.
            if (block[i].fence.HasJob())
                SyncFence(block[i].fence);
            block[i].~GeometryJobSlot();
        }
        QUARN_FREE(m_Label, block);
    }
    m_Blocks.clear_dealloc();
}

// Indices start again at 0 after each KickPendingJobs, so a new reservation can name a slot of the
// previous batch. The main thread therefore first waits for the fence stored by PutFrameFence.
// Without a device there is nothing to wait on and the fence is just dropped.
GeometryJobFence GeometryJobTasks::ReserveJobSlot()
{
    if (CurrentThread::IsMainThread())
    {
        if (IsGfxDevice())
            WaitForLastFlush(GetGfxDevice());
        else
            m_FlushFence.store(0, std::memory_order_release);
    }
    // Relaxed order is enough, since the counter only has to give each caller a different number.
    return m_Reserved.fetch_add(1, std::memory_order_relaxed);
}

void GeometryJobTasks::WaitForLastFlush(GfxDevice& device)
{
    const uint32_t fence = m_FlushFence.load(std::memory_order_acquire);
    if (fence == 0)
        return;
    device.WaitOnCPUFence(fence);
    // A stored 0 means no fence is pending, so further reservations skip the wait until the next
    // PutFrameFence.
    m_FlushFence.store(0, std::memory_order_release);
}

// Makes slots 0 to count - 1 usable, rounded up to whole blocks. It may take the slot lock
// exclusively, so it must be called before the shared lock is taken; the schedulers do it in that
// order.
void GeometryJobTasks::EnsureCapacity(uint32_t count)
{
    const uint64_t target = GeometryJobCpp::AlignUp(count, kSlotGrowth);
    if (m_Capacity.load(std::memory_order_acquire) >= target)
        return;
    SpinLock::AutoLock lock(m_SlotsLock);
    // The capacity is read again under the lock because another thread may have grown it since the
    // first test.
    while (m_Capacity.load(std::memory_order_relaxed) < target)
    {
        void* memory = QUARN_MALLOC_ALIGNED(m_Label, sizeof(GeometryJobSlot) * kSlotGrowth, alignof(GeometryJobSlot));
        GeometryJobSlot* block = static_cast<GeometryJobSlot*>(memory);
        for (uint32_t i = 0; i < kSlotGrowth; ++i)
            new (&block[i]) GeometryJobSlot();
        m_Blocks.push_back(block);
        // Stored after the block is in the list, so a thread that reads the new capacity finds the
        // slots behind it.
        m_Capacity.store(m_Capacity.load(std::memory_order_relaxed) + kSlotGrowth, std::memory_order_release);
    }
}

// Prepares a slot for new work but leaves its fence, functions and data as they were; the
// scheduler sets those it needs. The slot must have been ended before, because the buffers
// recorded in it are overwritten here and could no longer be unmapped or freed.
GeometryJobSlot& GeometryJobTasks::StartSlot(uint32_t index, GeometryJobSlotKind kind)
{
    GeometryJobSlot& slot = SlotAt(index);
    slot.kind = kind;
    slot.active = true;
    slot.firstBuffer = slot.secondBuffer = nullptr;
    slot.firstSize = slot.secondSize = 0;
    return slot;
}

// Maps each instruction's buffers on the calling thread, hands the pointers to the job through its
// data, and records in the slot what has to be unmapped.
void GeometryJobTasks::ScheduleGeometryJobs(GfxDevice& device, GeometryJobFunc function,
                                            const GeometryJobInstruction* instructions, uint32_t count, bool async)
{
    if (function == nullptr || instructions == nullptr || count == 0)
        return;
    EnsureCapacity(GeometryJobCpp::HighestSlot(instructions, count, &GeometryJobInstruction::fence) + 1);
    JobBatchDispatcher dispatcher(JobBatchDispatcher::kNoDefaultDependency, kJobsPerBatch);
    SpinLock::AutoLockShared lock(m_SlotsLock);
    for (uint32_t i = 0; i < count; ++i)
    {
        const GeometryJobInstruction& instruction = instructions[i];
        // An index nobody reserved has no slot to end the job's writes.
        if (instruction.fence == kNoGeometryJob)
            continue;
        GeometryJobSlot& slot = StartSlot(instruction.fence, GeometryJobSlotKind::MappedBuffers);
        void* vertices = nullptr;
        if (instruction.vertexBuffer != nullptr)
        {
            vertices = device.BeginBufferWrite(instruction.vertexBuffer, instruction.vertexOffset,
                                               instruction.vertexBytes);
            // A buffer is recorded only when its mapping succeeded, so EndSlot never ends a write
            // that was not begun.
            if (vertices != nullptr)
            {
                slot.firstBuffer = instruction.vertexBuffer;
                slot.firstSize = instruction.vertexBytes;
            }
        }
        void* indices = nullptr;
        if (instruction.indexBuffer != nullptr)
        {
            indices = device.BeginBufferWrite(instruction.indexBuffer, instruction.indexOffset, instruction.indexBytes);
            if (indices != nullptr)
            {
                slot.secondBuffer = instruction.indexBuffer;
                slot.secondSize = instruction.indexBytes;
            }
        }
        if (instruction.data != nullptr)
        {
            // Either pointer is null when there was no buffer or the mapping failed, while the
            // byte counts are passed on regardless; the function has to test the pointers.
            instruction.data->vertexData = vertices;
            instruction.data->indexData = indices;
            instruction.data->vertexBytes = instruction.vertexBytes;
            instruction.data->indexBytes = instruction.indexBytes;
        }
        slot.function = function;
        slot.data = instruction.data;
        if (async)
        {
            // The empty dependency lets the job start at once, so the slot is completely filled in
            // before this call.
            dispatcher.ScheduleJobDepends(slot.fence, &GeometryJobCpp::RunGeometryJob, &slot, JobFence());
        }
        else
        {
            function(instruction.data);
            // The synchronous path ends its slot immediately; a later EndGeometryJob finds it
            // inactive and does nothing.
            EndSlot(device, slot);
        }
    }
}

// Like ScheduleGeometryJobs, but each job writes temporary memory that EndSlot uploads to the
// compute buffer and frees. The slot keeps a pointer to the destination and reads its device
// buffer only at the end, so the destination must live until then.
void GeometryJobTasks::ScheduleCPUGeometryJobs(GfxDevice& device, CPUGeometryJobFunc function,
                                               GeometryJobFenceCallback fenceCallback,
                                               const CPUGeometryJobInstruction* instructions, uint32_t count,
                                               bool async)
{
    if (function == nullptr || instructions == nullptr || count == 0)
        return;
    EnsureCapacity(GeometryJobCpp::HighestSlot(instructions, count, &CPUGeometryJobInstruction::slot) + 1);
    JobBatchDispatcher dispatcher(JobBatchDispatcher::kNoDefaultDependency, kJobsPerBatch);
    SpinLock::AutoLockShared lock(m_SlotsLock);
    for (uint32_t i = 0; i < count; ++i)
    {
        const CPUGeometryJobInstruction& instruction = instructions[i];
        if (instruction.slot == kNoGeometryJob)
            continue;
        GeometryJobSlot& slot = StartSlot(instruction.slot, GeometryJobSlotKind::TemporaryMemory);
        void* memory = nullptr;
        if (instruction.destination != nullptr)
        {
            memory = QUARN_MALLOC_ALIGNED(kMemTempJobAlloc, instruction.byteCount, 16);
            if (memory != nullptr)
            {
                slot.firstBuffer = instruction.destination;
                slot.secondBuffer = memory;
                slot.firstSize = instruction.byteCount;
            }
        }
        // The job's data must begin with a pointer, which receives the memory; it is null when
        // there is no destination or the allocation failed.
        if (instruction.data != nullptr)
            *static_cast<void**>(instruction.data) = memory;
        slot.cpuFunction = function;
        slot.cpuData = instruction.data;
        if (async)
        {
            dispatcher.ScheduleJobDepends(slot.fence, &GeometryJobCpp::RunCPUGeometryJob, &slot, JobFence());
            // The callback runs while the shared slot lock is held, so it must not schedule
            // geometry jobs that would need new slots.
            if (fenceCallback != nullptr)
                fenceCallback(slot.fence);
        }
        else
        {
            if (fenceCallback != nullptr)
                fenceCallback(JobFence());
            function(instruction.data);
            EndSlot(device, slot);
        }
    }
}

// Places the output of all descriptors one after another in a shared vertex chunk and a shared
// index chunk, then runs one job per descriptor under a single slot. The descriptors are written
// here and read by the jobs, so the array must stay in place until the jobs are done.
void GeometryJobTasks::ScheduleDynamicVBOGeometryJobs(GfxDevice& device, GeometryJobFence slotIndex,
                                                      DynamicVBOGeometryJobFunc function,
                                                      DynamicVBOGeometryJobCompletion completion,
                                                      GeometryJobFenceCallback fenceCallback,
                                                      DynamicVBOGeometryJobDescriptor* descriptors, uint32_t count,
                                                      const DynamicVBOChunk* vertexChunk,
                                                      const DynamicVBOChunk* indexChunk, bool async)
{
    using GeometryJobCpp::AlignUp;
    if (slotIndex == kNoGeometryJob || (count > 0 && descriptors == nullptr))
        return;
    // The first pass only measures. Three vertices of stride 12 take 36 bytes; two of stride 16
    // then start at 48, for a total of 80. The sums are 64-bit so that MapChunk can see and refuse
    // a write too large for 32 bits.
    uint64_t vertexTotal = 0;
    uint64_t indexTotal = 0;
    for (uint32_t i = 0; i < count; ++i)
    {
        const DynamicVBOGeometryJobDescriptor& d = descriptors[i];
        vertexTotal = AlignUp(vertexTotal, d.vertexStride) + uint64_t{d.vertexCount} * d.vertexStride;
        indexTotal = AlignUp(indexTotal, d.indexStride) + uint64_t{d.indexCount} * d.indexStride;
    }
    uint8_t* vertexBase = GeometryJobCpp::MapChunk(device, vertexChunk, vertexTotal);
    uint8_t* indexBase = GeometryJobCpp::MapChunk(device, indexChunk, indexTotal);
    uint64_t vertexOffset = 0;
    uint64_t indexOffset = 0;
    // The second pass repeats the same alignment but skips descriptors with a count of 0, so its
    // offsets never pass the measured totals. Pointers are cleared first, so a skipped or unmapped
    // range reads as null.
    for (uint32_t i = 0; i < count; ++i)
    {
        DynamicVBOGeometryJobDescriptor& d = descriptors[i];
        d.vertexData = nullptr;
        d.indexData = nullptr;
        if (vertexBase != nullptr && d.vertexCount != 0)
        {
            vertexOffset = AlignUp(vertexOffset, d.vertexStride);
            d.vertexData = vertexBase + vertexOffset;
            vertexOffset += uint64_t{d.vertexCount} * d.vertexStride;
        }
        if (indexBase != nullptr && d.indexCount != 0)
        {
            indexOffset = AlignUp(indexOffset, d.indexStride);
            d.indexData = indexBase + indexOffset;
            indexOffset += uint64_t{d.indexCount} * d.indexStride;
        }
    }

    EnsureCapacity(slotIndex + 1);
    JobBatchDispatcher dispatcher(JobBatchDispatcher::kNoDefaultDependency, kJobsPerBatch);
    SpinLock::AutoLockShared lock(m_SlotsLock);
    GeometryJobSlot& slot = StartSlot(slotIndex, GeometryJobSlotKind::MappedBuffers);
    // An already-mapped chunk is recorded too: ending the job unmaps it.
    slot.firstBuffer = vertexBase != nullptr ? vertexChunk->buffer : nullptr;
    slot.secondBuffer = indexBase != nullptr ? indexChunk->buffer : nullptr;
    // These are the bytes handed out to descriptors, and they stay 0 for a chunk that could not be
    // mapped.
    slot.firstSize = static_cast<uint32_t>(vertexOffset);
    slot.secondSize = static_cast<uint32_t>(indexOffset);
    slot.descriptorFunction = function;
    slot.completion = completion;
    slot.descriptors = descriptors;
    // With no descriptors there is no job to schedule, so the synchronous path is taken and the
    // completion still runs.
    if (async && count > 0)
    {
        dispatcher.ScheduleJobForEach(slot.fence, &GeometryJobCpp::RunDescriptorJob, &slot, count,
                                      &GeometryJobCpp::RunDescriptorCompletion, JobFence());
        if (fenceCallback != nullptr)
            fenceCallback(slot.fence);
        return;
    }
    if (fenceCallback != nullptr)
        fenceCallback(slot.fence);
    for (uint32_t i = 0; i < count; ++i)
        GeometryJobCpp::RunDescriptorJob(&slot, i);
    // Unlike in the other two schedulers, the slot stays active after a synchronous run; the
    // buffer writes end when the slot is ended through EndGeometryJob or EndGeometryJobs.
    GeometryJobCpp::RunDescriptorCompletion(&slot);
}

void GeometryJobTasks::EndGeometryJob(GfxDevice& device, GeometryJobFence slotIndex)
{
    SpinLock::AutoLockShared lock(m_SlotsLock);
    // A slot beyond the capacity was never scheduled, so it has nothing to end.
    if (slotIndex >= m_Capacity.load(std::memory_order_acquire))
        return;
    EndSlot(device, SlotAt(slotIndex));
}

// Reserved indices count up from 0, so the first count slots cover a whole batch. Those that were
// reserved but never scheduled are inactive and are passed over.
void GeometryJobTasks::EndGeometryJobs(GfxDevice& device, uint32_t count)
{
    SpinLock::AutoLockShared lock(m_SlotsLock);
    const uint32_t capacity = m_Capacity.load(std::memory_order_acquire);
    for (uint32_t i = 0; i < count && i < capacity; ++i)
        EndSlot(device, SlotAt(i));
}

// Ends a slot at most once per scheduling, even when several threads try: the fence is copied
// under the end lock, waited for without it, and the active flag is tested again afterwards.
void GeometryJobTasks::EndSlot(GfxDevice& device, GeometryJobSlot& slot)
{
    JobFence fence;
    {
        SpinLock::AutoLock end(m_EndLock);
        if (!slot.active)
            return;
        fence = slot.fence;
    }
    // Waiting helps: this thread runs queued jobs meanwhile, so no lock is held but the shared one.
    if (fence.HasJob())
        SyncFence(fence);
    SpinLock::AutoLock end(m_EndLock);
    // Another thread may have ended the slot during the wait; going on would unmap or free its
    // memory a second time.
    if (!slot.active)
        return;
    slot.fence.Clear();
    if (slot.kind == GeometryJobSlotKind::MappedBuffers)
    {
        if (slot.firstBuffer != nullptr)
            device.EndBufferWrite(static_cast<GfxBuffer*>(slot.firstBuffer), slot.firstSize);
        if (slot.secondBuffer != nullptr)
            device.EndBufferWrite(static_cast<GfxBuffer*>(slot.secondBuffer), slot.secondSize);
    }
    else if (slot.kind == GeometryJobSlotKind::TemporaryMemory)
    {
        const GeometryJobComputeBuffer* destination = static_cast<const GeometryJobComputeBuffer*>(slot.firstBuffer);
        // The upload needs a device buffer and a size above 0, but the temporary memory is freed
        // below in either case.
        if (destination != nullptr && slot.secondBuffer != nullptr && slot.firstSize != 0 &&
            destination->deviceBuffer != nullptr)
            device.SetComputeBufferData(destination->deviceBuffer, slot.secondBuffer, slot.firstSize, 0);
        if (slot.secondBuffer != nullptr)
            QUARN_FREE(kMemTempJobAlloc, slot.secondBuffer);
    }
    slot.firstBuffer = slot.secondBuffer = nullptr;
    slot.active = false;
}

void GeometryJobTasks::KickPendingJobs(GfxDevice& device)
{
    // Reading and resetting in one atomic step means a concurrent reservation falls either into
    // this batch or into the next, never between them.
    const uint32_t count = m_Reserved.exchange(0, std::memory_order_acq_rel);
    device.ExecuteGeometryJobs(count);
}

void GeometryJobTasks::PutFrameFence(GfxDevice& device)
{
    m_FlushFence.store(device.InsertCPUFence(), std::memory_order_release);
}

// Returns a copy, taken under the end lock so that EndSlot cannot change the slot halfway through;
// an index beyond the capacity gives a default slot.
GeometryJobSlot GeometryJobTasks::GetSlot(GeometryJobFence slotIndex)
{
    SpinLock::AutoLockShared lock(m_SlotsLock);
    if (slotIndex >= m_Capacity.load(std::memory_order_acquire))
        return GeometryJobSlot();
    SpinLock::AutoLock end(m_EndLock);
    return SlotAt(slotIndex);
}

GeometryJobTasks& GetGeometryJobTasks()
{
    using namespace GeometryJobCpp;
    GeometryJobTasks* tasks = s_Tasks.load(std::memory_order_acquire);
    if (tasks != nullptr)
        return *tasks;
    SpinLock::AutoLock lock(s_TasksLock);
    // Tested again under the lock, since another thread may have created the object after the
    // first look.
    tasks = s_Tasks.load(std::memory_order_relaxed);
    if (tasks == nullptr)
    {
        tasks = QUARN_NEW_ARGS(GeometryJobTasks, kMemGfxDevice, kMemGfxDevice);
        s_Tasks.store(tasks, std::memory_order_release);
    }
    return *tasks;
}

// The exchange lets one caller alone destroy the object. References obtained earlier become
// invalid, and a later GetGeometryJobTasks creates a new object.
void ReleaseGeometryJobTasks()
{
    GeometryJobTasks* tasks = GeometryJobCpp::s_Tasks.exchange(nullptr, std::memory_order_acq_rel);
    if (tasks != nullptr)
        QUARN_DELETE(tasks, kMemGfxDevice);
}
