// The Metal device's buffer operations over BufferMetal.
#include "Runtime/GfxDeviceMetal/GfxDeviceMetal.h"

#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/GfxDevice/GfxBufferUploads.h"
#include "Runtime/GfxDeviceMetal/BufferMetal.h"
#include "Runtime/GfxDeviceMetal/MetalDynamicVBOScratchMemory.h"

#include "StandIns/Metal/Metal.h"

#include <algorithm>
#include <cstring>

// Carries buffer operations down to BufferMetal, whose storage is a block reached by the CPU
// through Map and Unmap and by the GPU through blits. CreateBuffer makes only the object;
// SetBufferData allocates its storage and enters registered buffers in m_ComputeBuffers, where the
// compute calls look them up by ID until ReleaseBuffer removes them. Each blit records its command
// buffer as the destination's last GPU writer. The compute calls that read or write contents from
// the CPU first pass through WaitForGPUWrites, which settles that writer.
GfxBuffer* GfxDeviceMetal::CreateBuffer(const GfxBufferDesc& desc)
{
    return QUARN_NEW_ARGS(BufferMetal, GetMemoryLabel(), desc);
}

// The size argument is not used: Allocate gets only the pointer, and the statistics count the
// buffer's own size. Null data still allocates storage but counts no upload.
void GfxDeviceMetal::SetBufferData(GfxBuffer* buffer, const void* data, size_t)
{
    if (buffer == nullptr)
        return;
    auto* metal = static_cast<BufferMetal*>(buffer);
    metal->Allocate(data);
    if (data != nullptr)
        CountGfxBufferUpload(GetStats(), *buffer, buffer->GetSize());
    // Registration comes before the IsRegistered test so that the test sees its outcome. A later
    // buffer with the same bufferID takes over the map entry.
    RegisterBuffer(buffer);
    if (metal->IsRegistered())
        m_ComputeBuffers[buffer->GetDesc().bufferID] = metal;
}

void GfxDeviceMetal::ReleaseBuffer(GfxBuffer* buffer)
{
    if (buffer == nullptr)
        return;
    auto found = m_ComputeBuffers.find(buffer->GetDesc().bufferID);
    // The entry goes only if it still points at this buffer. If a newer buffer has taken over ID
    // 7, releasing the older one must leave the newer one findable. This has to precede the
    // delete, which ends the life of the descriptor read here.
    if (found != m_ComputeBuffers.end() && found->second == buffer)
        m_ComputeBuffers.erase(found);
    UnregisterBuffer(buffer);
    QUARN_DELETE(static_cast<BufferMetal*>(buffer), GetMemoryLabel());
}

void GfxDeviceMetal::UpdateBuffer(GfxBuffer* buffer, const void* data)
{
    if (buffer == nullptr || data == nullptr)
        return;
    BufferMetal& target = *static_cast<BufferMetal*>(buffer);
    if (void* bytes = target.Map(target.GetDataOffset(), buffer->GetSize()))
    {
        memcpy(bytes, data, buffer->GetSize());
        target.Unmap(buffer->GetSize());
        CountGfxBufferUpload(GetStats(), *buffer, buffer->GetSize());
    }
}

// Null for a range outside the buffer: nothing is written past its block.
void* GfxDeviceMetal::BeginBufferWrite(GfxBuffer* buffer, size_t offset, size_t size)
{
    // Testing the offset first keeps the unsigned subtraction from wrapping. With a 256-byte
    // buffer and offset 64, a size of 200 exceeds the remaining 192 and is refused.
    if (buffer == nullptr || offset > buffer->GetSize() || size > buffer->GetSize() - offset)
        return nullptr;
    BufferMetal& target = *static_cast<BufferMetal*>(buffer);
    // Size 0 means the rest of the buffer: offset 64 of 256 bytes gives a length of 192.
    const uint32_t length = static_cast<uint32_t>(size != 0 ? size : buffer->GetSize() - offset);
    return target.Map(target.GetDataOffset() + static_cast<uint32_t>(offset), length);
}

// Closes the write opened by BeginBufferWrite. The statistics count the bytes reported here, not
// the length mapped: 100 written out of 192 mapped counts as 100.
void GfxDeviceMetal::EndBufferWrite(GfxBuffer* buffer, size_t bytesWritten)
{
    if (buffer == nullptr)
        return;
    static_cast<BufferMetal*>(buffer)->Unmap(static_cast<uint32_t>(bytesWritten));
    CountGfxBufferUpload(GetStats(), *buffer, bytesWritten);
}

GfxBuffer* GfxDeviceMetal::CreateTransientBuffer(uint64_t, uint32_t target, DynamicVBOScratchMemory** scratch)
{
    GfxBufferDesc desc;
    desc.target = target;
    desc.mode = kGfxBufferModeDynamic;
    auto* buffer = QUARN_NEW_ARGS(BufferMetal, GetMemoryLabel(), desc);
    auto* memory = QUARN_NEW_ARGS(MetalDynamicVBOScratchMemory, GetMemoryLabel(), GetScratchBuffer(0));
    // The buffer adopts the scratch memory's block instead of calling Allocate. This must happen
    // before the memory object is handed over or deleted below.
    buffer->AdoptBlock(memory->GetBlock());
    // A caller that passes scratch receives the memory object and becomes responsible for it;
    // otherwise it is deleted here. The buffer goes to the caller either way.
    if (scratch != nullptr)
        *scratch = memory;
    else
        QUARN_DELETE(memory, GetMemoryLabel());
    return buffer;
}

void* GfxDeviceMetal::MapBufferRangeDirect(GfxBuffer* buffer, size_t offset, size_t size)
{
    if (buffer == nullptr || buffer->GetDesc().mode != kGfxBufferModeDirect)
        return nullptr;
    // The data offset is read after the wait: the device thread sets it with the storage.
    return static_cast<BufferMetal*>(buffer)->MapDirect(static_cast<uint32_t>(offset), static_cast<uint32_t>(size));
}

// The upload statistics stay the device thread's: this runs on the main thread.
void GfxDeviceMetal::UnmapBufferDirect(GfxBuffer* buffer, size_t bytesWritten)
{
    if (buffer != nullptr)
        static_cast<BufferMetal*>(buffer)->Unmap(static_cast<uint32_t>(bytesWritten));
}

// Gives null for an ID with no entry, which the compute calls treat as nothing to do.
BufferMetal* GfxDeviceMetal::FindComputeBuffer(uint32_t id) const
{
    auto found = m_ComputeBuffers.find(id);
    return found != m_ComputeBuffers.end() ? found->second : nullptr;
}

void GfxDeviceMetal::WaitForGPUWrites(BufferMetal& buffer)
{
    MTLCommandBuffer* writer = buffer.TakeLastGPUWriter();
    if (writer == nullptr)
        return;
    // Metal can wait only on a command buffer that has been committed, and an open encoder must
    // end before the commit, hence the render pass is closed first.
    if (writer->status() < MTLCommandBufferStatus::Committed)
    {
        EndCurrentRenderPass(true);
        m_Context.Commit(MetalCommitWait::None);
    }
    // The status is read afresh after the possible commit. Committed and Scheduled work is waited
    // for; Completed or Error needs no wait.
    if (writer->status() <= MTLCommandBufferStatus::Scheduled)
        writer->waitUntilCompleted();
    MTLRelease(writer);
}

void GfxDeviceMetal::SetComputeBufferData(ComputeBufferID* id, const void* data, size_t size, size_t offset)
{
    BufferMetal* buffer = FindComputeBuffer(GetComputeBufferIDValue(id));
    if (buffer == nullptr || data == nullptr || offset > buffer->GetSize() || size > buffer->GetSize() - offset)
        return;
    // Waiting before the copy lets GPU writes already recorded for this buffer land first, so they
    // cannot overwrite the new bytes.
    WaitForGPUWrites(*buffer);
    const uint32_t length = static_cast<uint32_t>(size != 0 ? size : buffer->GetSize() - offset);
    if (void* bytes = buffer->Map(buffer->GetDataOffset() + static_cast<uint32_t>(offset), length))
    {
        memcpy(bytes, data, length);
        buffer->Unmap(length);
    }
}

void GfxDeviceMetal::GetComputeBufferData(ComputeBufferID* id, void* destination, size_t size, size_t offset)
{
    BufferMetal* buffer = FindComputeBuffer(GetComputeBufferIDValue(id));
    if (buffer == nullptr || destination == nullptr)
        return;
    WaitForGPUWrites(*buffer);
    const MetalScratchAllocation& block = buffer->GetAllocation();
    // The readable length is what the block holds after the data offset. With a block length of
    // 272 and a data offset of 16 it is 256, so reading 100 bytes at offset 200 copies 56. Unlike
    // in SetComputeBufferData, a long range is shortened rather than refused, and size 0 copies
    // nothing.
    const size_t data = buffer->GetBlockLength() - buffer->GetDataOffset();
    if (block.contents == nullptr || offset >= data)
        return;
    const size_t copied = std::min(size, data - offset);
    memcpy(destination, static_cast<const uint8_t*>(block.contents) + block.offset + buffer->GetDataOffset() + offset,
           copied);
}

void GfxDeviceMetal::SetComputeBufferCounterValue(ComputeBufferID* id, uint32_t value)
{
    BufferMetal* buffer = FindComputeBuffer(GetComputeBufferIDValue(id));
    if (buffer == nullptr || !buffer->HasCounter())
        return;
    WaitForGPUWrites(*buffer);
    // The counter sits at the very start of the block, so it is mapped at 0 and not at the data
    // offset.
    if (void* counter = buffer->Map(0, BufferMetal::kCounterBytes))
    {
        memcpy(counter, &value, sizeof(value));
        buffer->Unmap(BufferMetal::kCounterBytes);
    }
}

void GfxDeviceMetal::CopyComputeBufferCount(ComputeBufferID* sourceID, ComputeBufferID* destinationID,
                                            uint32_t destinationOffset)
{
    BufferMetal* source = FindComputeBuffer(GetComputeBufferIDValue(sourceID));
    BufferMetal* destination = FindComputeBuffer(GetComputeBufferIDValue(destinationID));
    if (source == nullptr || destination == nullptr || source->GetAllocation().buffer == nullptr ||
        destination->GetAllocation().buffer == nullptr)
        return;
    // A command buffer takes one open encoder at a time, so the render pass has to end before the
    // blit encoder starts.
    EndCurrentRenderPass(true);
    // The source is read at its block's start, where the counter lies, while destinationOffset is
    // measured from the destination's data. A block offset of 512, a data offset of 16 and a
    // destinationOffset of 8 write at 536.
    if (MTLBlitCommandEncoder* blit = m_Context.GetBlitEncoder())
        blit->copyFromBuffer(source->GetAllocation().buffer, source->GetAllocation().offset,
                             destination->GetAllocation().buffer,
                             destination->GetAllocation().offset + destinationOffset + destination->GetDataOffset(),
                             BufferMetal::kCounterBytes);
    m_Context.EndBlitEncoder();
    destination->SetLastGPUWriter(m_Context.GetCommandBuffer(false));
}

void GfxDeviceMetal::CopyBuffer(GfxBuffer* sourceBuffer, GfxBuffer* destinationBuffer)
{
    auto* source = static_cast<BufferMetal*>(sourceBuffer);
    auto* destination = static_cast<BufferMetal*>(destinationBuffer);
    if (source == nullptr || destination == nullptr || source->GetAllocation().buffer == nullptr ||
        destination->GetAllocation().buffer == nullptr)
        return;
    EndCurrentRenderPass(true);
    // The smaller size bounds the copy on both sides: 256 bytes into a 100-byte buffer copies 100.
    // Both data offsets are added below, so a counter ahead of the data is not copied.
    const uint32_t size = std::min(source->GetSize(), destination->GetSize());
    if (MTLBlitCommandEncoder* blit = m_Context.GetBlitEncoder())
        blit->copyFromBuffer(source->GetAllocation().buffer, source->GetAllocation().offset + source->GetDataOffset(),
                             destination->GetAllocation().buffer,
                             destination->GetAllocation().offset + destination->GetDataOffset(), size);
    m_Context.EndBlitEncoder();
    // Only the destination is marked, since the blit merely reads the source. Later compute calls
    // from the CPU wait on this command buffer.
    destination->SetLastGPUWriter(m_Context.GetCommandBuffer(false));
}

VertexDeclaration* GfxDeviceMetal::GetVertexDeclaration(const VertexChannelsInfo& channels)
{
    return m_VertexDeclarations.GetVertexDeclaration(channels);
}
