// The GLES device's compute buffers (shader-storage buffers with an optional hidden counter and an
// optional buffer-texture view), images bound for shader writes and the random-write targets of
// draws. While bound, counters live in one shared 1 KB block so that a dispatch binds a single
// atomic-counter buffer and counter values move on the GPU instead of being read back.
#include "Runtime/GfxDeviceGLES/GfxDeviceGLES.h"

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDeviceGLES/BufferGLES.h"
#include "Runtime/GfxDeviceGLES/FormatTablesGLES.h"
#include "Runtime/GfxDeviceGLES/GraphicsCapsGLES.h"
#include "Runtime/Logging/ErrorMacros.h"

#include <GLES3/gl32.h>

#include <algorithm>
#include <cstring>

namespace GfxDeviceGLESComputeCpp
{
// These values equal the glMemoryBarrier bits of the same purpose, so the tracker can pass an
// accumulated mask straight to GL.
constexpr uint32_t kBarrierTextureFetch = 0x8;
constexpr uint32_t kBarrierImageAccess = 0x20;
constexpr uint32_t kBarrierCommand = 0x40;
constexpr uint32_t kBarrierBufferUpdate = 0x200;
constexpr uint32_t kBarrierAtomicCounter = 0x1000;
constexpr uint32_t kBarrierShaderStorage = 0x2000;
// One block holds 1024 / 4 = 256 counters; a counter's slot is its byte offset divided by
// kCounterSize.
constexpr size_t kCounterBlockSize = 1024;
constexpr size_t kCounterSize = 4;
// Buffer textures view their buffer as R32F.
constexpr int32_t kBufferTextureFormat = 49;
// A bind code carries flags above the unit number; this keeps the low 30 bits as the image unit,
// while the sampled path keeps the low 16.
constexpr uint32_t kImageUnitMask = 0x3FFFFFFF;
constexpr uint32_t kSampledUnitMask = 0xFFFF;
} // namespace GfxDeviceGLESComputeCpp

BufferGLES* GfxDeviceGLES::FindComputeBuffer(uint32_t bufferID) const
{
    // ID 0 stands for no buffer and resolves to null without a search, so callers can pass on the
    // value of an unset slot.
    if (bufferID == 0)
        return nullptr;
    const auto it = m_ComputeBuffers.find(bufferID);
    return it != m_ComputeBuffers.end() ? it->second : nullptr;
}

// Buffers without a compute record or with ID 0 stay out of the map. Registering a second buffer
// under a taken ID replaces the first entry.
void GfxDeviceGLES::RegisterComputeBuffer(BufferGLES& buffer)
{
    const uint32_t id = buffer.GetDesc().bufferID;
    if (buffer.GetComputeRecord() != nullptr && id != 0)
        m_ComputeBuffers[id] = &buffer;
}

void GfxDeviceGLES::UnregisterComputeBuffer(BufferGLES& buffer)
{
    const auto it = m_ComputeBuffers.find(buffer.GetDesc().bufferID);
    // The pointer is compared as well as the ID, so that a buffer whose ID has since been
    // registered for another one does not remove the newer entry.
    if (it != m_ComputeBuffers.end() && it->second == &buffer)
        m_ComputeBuffers.erase(it);
    ComputeRecordGLES* record = buffer.GetComputeRecord();
    if (record == nullptr)
        return;
    // The slot table holds raw pointers, and MoveCounterIntoBlock dereferences the occupant of a
    // slot to send its counter home. A buffer left in the table after its destruction would be
    // followed there.
    if (record->counterSlot >= 0 && m_ComputeBufferSlots[record->counterSlot] == &buffer)
        m_ComputeBufferSlots[record->counterSlot] = nullptr;
    if (record->viewTexture != 0)
        DeleteTexture(TextureID(record->viewTexture));
    // Zeroing the ID keeps a second call from deleting the view twice and lets BindComputeBuffer
    // make a new one if the buffer is bound again.
    record->viewTexture = 0;
}

// Binds a texture for shader writes and stamps it as written. Textures that are unknown, or that
// cannot be bound as images, are skipped without an error, leaving the unit's earlier binding in
// place.
void GfxDeviceGLES::BindImageTexture(TextureID texture, int32_t unit, int32_t level)
{
    using namespace GfxDeviceGLESComputeCpp;
    if (texture.m_ID == 0)
        return;
    TextureRecordGLES* record = TextureIdMapGLES::Find(texture);
    if (record == nullptr)
        return;
    uint32_t format = record->internalFormat;
    uint32_t name = record->name;
    // A texture only uploaded has no image format: GL would refuse the bind.
    if (format == 0)
        return;
    if (format == GL_SRGB8_ALPHA8 || format == GL_SRGB8)
    {
        // Images cannot be sRGB: the shader writes the texture through a linear view of it.
        format = format == GL_SRGB8_ALPHA8 ? GL_RGBA8 : GL_RGB8;
        if (record->viewName == 0)
        {
            // The linear view needs texture-view support; without it an sRGB texture stays
            // unbound, because GL has no sRGB image format to fall back on.
            if (!m_Api.GetCaps().hasTextureViews || m_Api.glTextureView == nullptr)
                return;
            record->viewName = m_Api.GenTexture();
            m_Api.glTextureView(record->viewName, record->target, record->name, format, static_cast<uint32_t>(level),
                                1, 0, static_cast<uint32_t>(record->depth));
        }
        name = record->viewName;
    }
    MemoryBarrierTrackerGLES& barriers = m_State.GetBarriers();
    // The use is noted against the serial of the previous write, and then the serial is replaced.
    // In the opposite order the earlier write would be forgotten and nothing would wait for it.
    barriers.NoteUse(kBarrierImageAccess, record->writeSerial);
    record->writeSerial = barriers.GetWriteSerial();
    // GL_TRUE binds the level as layered, so a shader reaches the whole of an array, cube or 3D
    // texture through one unit. The entry point can be null, and then the bind is left out.
    if (m_Api.glBindImageTexture != nullptr)
        m_Api.glBindImageTexture(static_cast<uint32_t>(unit), name, level, GL_TRUE, 0, GL_WRITE_ONLY, format);
}

// The code picks one of three binds: a sampled buffer texture, an image over the same view, or a
// plain shader-storage binding whose index is the code itself. Afterwards the shared steps note
// barriers, stamp the write and bring the counter into the block.
void GfxDeviceGLES::BindComputeBuffer(uint32_t bufferID, uint32_t code, int32_t counterBinding, int32_t counterOffset,
                                      bool markRendered, bool markWritten)
{
    using namespace GfxDeviceGLESComputeCpp;
    BufferGLES* buffer = FindComputeBuffer(bufferID);
    ComputeRecordGLES* record = buffer != nullptr ? buffer->GetComputeRecord() : nullptr;
    if (record == nullptr || buffer->GetDataBuffer() == nullptr)
        return;
    DataBufferGLES& data = *buffer->GetDataBuffer();
    MemoryBarrierTrackerGLES& barriers = m_State.GetBarriers();
    // Nothing is bound for this code, yet the steps below still run, so a buffer can have its use
    // noted and its counter moved without taking a binding.
    if (code == kComputeBindNothing)
    {
    }
    else if ((code & (kComputeBindSampledBit | kComputeBindImageBit)) != 0)
    {
        if (m_Api.GetCaps().hasTextureBuffer)
        {
            // The view is made on first use and kept in the record until UnregisterComputeBuffer
            // deletes it, so later sampled and image binds share one texture.
            if (record->viewTexture == 0)
            {
                const TextureID view = CreateOwnedTextureID();
                TextureRecordGLES* viewRecord = TextureIdMapGLES::GetOrCreate(m_Api, GL_TEXTURE_BUFFER, view);
                // A buffer texture is attached to the buffer's data store, so the store has to
                // exist before SetTextureBuffer runs. The null pointer allocates it without
                // filling it.
                if (!data.IsAllocated())
                    data.AllocateStorage(data.GetSize(), nullptr);
                m_Api.SetTextureBuffer(viewRecord->name, kBufferTextureFormat, data.GetName());
                // BindImageTexture refuses a record whose internalFormat is 0, so the image path
                // depends on this line.
                viewRecord->internalFormat = GetTextureFormat(m_Api.GetFormatTables(), kBufferTextureFormat).internalFormat;
                record->viewTexture = view.m_ID;
            }
            if ((code & kComputeBindSampledBit) != 0)
            {
                const TextureRecordGLES* viewRecord = TextureIdMapGLES::Find(TextureID(record->viewTexture));
                if (viewRecord != nullptr)
                {
                    // Shaders write to the buffer, not to the view, so the fetch is checked
                    // against the buffer's own write serial.
                    barriers.NoteUse(kBarrierTextureFetch, record->writeSerial);
                    m_State.BindTexture(viewRecord->name, GL_TEXTURE_BUFFER, code & kSampledUnitMask, 0xFFFFFFFFu);
                }
            }
            else
            {
                BindImageTexture(TextureID(record->viewTexture), static_cast<int32_t>(code & kImageUnitMask), 0);
            }
        }
    }
    else
    {
        // A buffer that has not been filled yet gets storage of its full size here, since the
        // shader may be the first to write it.
        if (!data.IsAllocated())
            data.AllocateStorage(data.GetSize(), nullptr);
        m_Api.BindShaderStorageBuffer(code, data.GetName());
    }
    if (markRendered)
        data.RecordRender();
    barriers.NoteUse(kBarrierShaderStorage, record->writeSerial);
    // A buffer that can supply indirect arguments may have been written by a shader just before.
    // Noting the command use makes those writes visible when GL reads the group or vertex counts.
    if ((buffer->GetDesc().target & kBufferTargetIndirectGLES) != 0)
        barriers.NoteUse(kBarrierCommand, record->writeSerial);
    if (markWritten)
    {
        // The stamp follows the NoteUse calls above, which must still see the serial of the
        // earlier write.
        record->writeSerial = barriers.GetWriteSerial();
        data.RecordUpload();
    }
    // A negative binding or offset means the shader uses no counter of this buffer; the block and
    // its slots are then left alone.
    if (counterBinding >= 0 && counterOffset >= 0)
        MoveCounterIntoBlock(*buffer, *record, counterBinding, counterOffset);
}

// Makes this buffer the owner of the slot at the given offset. The value comes from one of three
// places: already in the slot, in another slot of the block, or in the buffer's own counter
// buffer. The caller has ruled out negative offsets.
void GfxDeviceGLES::MoveCounterIntoBlock(BufferGLES& buffer, ComputeRecordGLES& record, int32_t binding,
                                         int32_t offset)
{
    using namespace GfxDeviceGLESComputeCpp;
    // Offset 20 gives slot 20 / 4 = 5, and the slot table records which buffer's counter lives
    // there.
    const int32_t slot = offset / static_cast<int32_t>(kCounterSize);
    QUARN_FAIL_RETURN_VOID_IF(slot >= static_cast<int32_t>(std::size(m_ComputeBufferSlots)),
                              "BindComputeBuffer: the counter offset lies outside the counter block");
    // Both values are kept for CopyComputeBufferCount, which reads the counter from the block at
    // counterOffset.
    record.counterBinding = binding;
    record.counterOffset = offset;
    // The block is acquired when the first counter is bound and then shared by later ones, so a
    // null m_CounterBuffer means no counter has been placed yet.
    if (m_CounterBuffer == nullptr)
        m_CounterBuffer = DataBufferPoolGLES::Get().Acquire(kCounterBlockSize, DataBufferUsageGLES::ComputeCounters, true);
    if (!m_CounterBuffer->IsAllocated())
        m_CounterBuffer->AllocateStorage(m_CounterBuffer->GetSize(), nullptr);
    MemoryBarrierTrackerGLES& barriers = m_State.GetBarriers();
    void (*issue)(uint32_t) = GetMemoryBarrierCall();
    const size_t at = static_cast<size_t>(offset);
    BufferGLES* other = m_ComputeBufferSlots[slot];
    if (other != nullptr && other != &buffer)
    {
        // The other buffer's counter goes home before this one takes its place.
        ComputeRecordGLES& otherRecord = *other->GetComputeRecord();
        // Shaders may have changed the counter since it was bound, so the barrier must come before
        // the copy, or a stale value would be saved.
        barriers.IssueBarrierIfNeeded(otherRecord.counterSerial, kBarrierAtomicCounter, issue);
        if (other->GetCounterBuffer() != nullptr)
            other->GetCounterBuffer()->CopyFrom(*m_CounterBuffer, at, 0, kCounterSize);
        // The evicted record keeps its old counterSlot. Residency is therefore tested by asking
        // whether the table entry still points to the buffer, never by counterSlot alone.
        m_ComputeBufferSlots[slot] = nullptr;
    }
    // The value is already in place, so no copy is needed; noting the use lets increments of
    // earlier dispatches be seen by the next.
    if (m_ComputeBufferSlots[slot] == &buffer)
    {
        barriers.NoteUse(kBarrierAtomicCounter, record.counterSerial);
    }
    else
    {
        barriers.IssueBarrierIfNeeded(record.counterSerial, kBarrierAtomicCounter, issue);
        // The live value may sit in another slot, and the buffer's own copy is then out of date.
        // Moving from slot 2 to slot 5 copies four bytes from byte 8 to byte 20 inside the block.
        if (record.counterSlot >= 0 && m_ComputeBufferSlots[record.counterSlot] == &buffer)
            m_CounterBuffer->CopyFrom(*m_CounterBuffer, kCounterSize * static_cast<size_t>(record.counterSlot), at,
                                      kCounterSize);
        else if (buffer.GetCounterBuffer() != nullptr)
            m_CounterBuffer->CopyFrom(*buffer.GetCounterBuffer(), 0, at, kCounterSize);
    }
    record.counterSerial = barriers.GetCounter();
    // The old slot is freed after its value has been copied out and before counterSlot is
    // overwritten, so a buffer never owns two slots.
    if (record.counterSlot >= 0 && record.counterSlot != slot && m_ComputeBufferSlots[record.counterSlot] == &buffer)
        m_ComputeBufferSlots[record.counterSlot] = nullptr;
    m_ComputeBufferSlots[slot] = &buffer;
    record.counterSlot = slot;
    // The whole block is bound, and the shader finds its counter through the offset declared in
    // its layout.
    m_Api.BindAtomicCounterBuffer(static_cast<uint32_t>(binding), m_CounterBuffer->GetName());
}

void GfxDeviceGLES::SetComputeBufferData(ComputeBufferID* buffer, const void* data, size_t size, size_t offset)
{
    using namespace GfxDeviceGLESComputeCpp;
    BufferGLES* target = FindComputeBuffer(GetComputeBufferIDValue(buffer));
    ComputeRecordGLES* record = target != nullptr ? target->GetComputeRecord() : nullptr;
    if (record == nullptr)
        return;
    const size_t full = target->GetSize();
    // Size 0 means the full buffer. It fits only offset 0: with 64 bytes and offset 16, bytes is
    // 64 while 48 remain, and the call is rejected.
    const size_t bytes = size == 0 ? full : size;
    // Testing offset first keeps full - offset from wrapping below zero; adding offset and bytes
    // instead could overflow.
    QUARN_FAIL_RETURN_VOID_IF(offset > full || bytes > full - offset,
                              "SetComputeBufferData: the range lies outside the buffer");
    MemoryBarrierTrackerGLES& barriers = m_State.GetBarriers();
    // Earlier shader writes must land before the upload, or they could overwrite the new data.
    barriers.IssueBarrierIfNeeded(record->writeSerial, kBarrierBufferUpdate, GetMemoryBarrierCall());
    // This makes sure a data buffer exists, which the next line dereferences without a check.
    target->EnsureDataBuffer(target->DataBufferSlot(), full, target->GetUsage());
    target->GetDataBuffer()->Upload(offset, bytes, data);
    record->writeSerial = barriers.GetCounter();
    barriers.NoteUse(kBarrierBufferUpdate, record->writeSerial);
}

void GfxDeviceGLES::GetComputeBufferData(ComputeBufferID* buffer, void* destination, size_t size, size_t offset)
{
    using namespace GfxDeviceGLESComputeCpp;
    BufferGLES* source = FindComputeBuffer(GetComputeBufferIDValue(buffer));
    ComputeRecordGLES* record = source != nullptr ? source->GetComputeRecord() : nullptr;
    // Here size 0 reads nothing, unlike SetComputeBufferData, where it means the whole buffer.
    if (record == nullptr || destination == nullptr || size == 0)
        return;
    const size_t full = source->GetSize();
    QUARN_FAIL_RETURN_VOID_IF(offset > full || size > full - offset,
                              "GetComputeBufferData: the range lies outside the buffer");
    m_State.GetBarriers().IssueBarrierIfNeeded(record->writeSerial, kBarrierBufferUpdate, GetMemoryBarrierCall());
    source->EnsureDataBuffer(source->DataBufferSlot(), full, source->GetUsage());
    DataBufferGLES& data = *source->GetDataBuffer();
    const void* mapped = data.Map(offset, size, GL_MAP_READ_BIT);
    // If mapping fails, the destination keeps its earlier contents.
    if (mapped == nullptr)
        return;
    std::memcpy(destination, mapped, size);
    data.Unmap();
}

void GfxDeviceGLES::SetComputeBufferCounterValue(ComputeBufferID* buffer, uint32_t value)
{
    using namespace GfxDeviceGLESComputeCpp;
    BufferGLES* target = FindComputeBuffer(GetComputeBufferIDValue(buffer));
    ComputeRecordGLES* record = target != nullptr ? target->GetComputeRecord() : nullptr;
    if (record == nullptr)
        return;
    // The value goes to both homes of the counter. With only this copy updated, a resident counter
    // would keep its old value in the block and carry it back here on eviction.
    if (target->GetCounterBuffer() != nullptr)
        target->GetCounterBuffer()->Upload(0, kCounterSize, &value);
    if (record->counterSlot >= 0 && m_ComputeBufferSlots[record->counterSlot] == target && m_CounterBuffer != nullptr)
        m_CounterBuffer->Upload(kCounterSize * static_cast<size_t>(record->counterSlot), kCounterSize, &value);
}

void GfxDeviceGLES::CopyComputeBufferCount(ComputeBufferID* source, ComputeBufferID* destination,
                                           uint32_t destinationOffset)
{
    using namespace GfxDeviceGLESComputeCpp;
    BufferGLES* from = FindComputeBuffer(GetComputeBufferIDValue(source));
    BufferGLES* to = FindComputeBuffer(GetComputeBufferIDValue(destination));
    ComputeRecordGLES* fromRecord = from != nullptr ? from->GetComputeRecord() : nullptr;
    ComputeRecordGLES* toRecord = to != nullptr ? to->GetComputeRecord() : nullptr;
    if (fromRecord == nullptr || toRecord == nullptr || fromRecord->counterBinding < 0 || m_CounterBuffer == nullptr)
        return;
    // Four bytes must fit after the offset: a 12-byte argument buffer accepts offsets up to 8.
    QUARN_FAIL_RETURN_VOID_IF(destinationOffset > to->GetSize() || to->GetSize() - destinationOffset < kCounterSize,
                              "CopyComputeBufferCount: the destination offset lies outside the buffer");
    MemoryBarrierTrackerGLES& barriers = m_State.GetBarriers();
    void (*issue)(uint32_t) = GetMemoryBarrierCall();
    barriers.IssueBarrierIfNeeded(fromRecord->writeSerial, kBarrierBufferUpdate, issue);
    barriers.IssueBarrierIfNeeded(fromRecord->writeSerial, kBarrierAtomicCounter, issue);
    barriers.IssueBarrierIfNeeded(toRecord->writeSerial, kBarrierBufferUpdate, issue);
    to->EnsureDataBuffer(to->DataBufferSlot(), to->GetSize(), to->GetUsage());
    DataBufferGLES& target = *to->GetDataBuffer();
    // While the counter is resident the block holds the current value and the buffer's own copy
    // may be old, so this decides which one is read.
    const bool resident =
        fromRecord->counterSlot >= 0 && m_ComputeBufferSlots[fromRecord->counterSlot] == from;
    if (resident)
        target.CopyFrom(*m_CounterBuffer, static_cast<size_t>(fromRecord->counterOffset), destinationOffset,
                        kCounterSize);
    else if (from->GetCounterBuffer() != nullptr)
        target.CopyFrom(*from->GetCounterBuffer(), 0, destinationOffset, kCounterSize);
}

void GfxDeviceGLES::CopyBuffer(GfxBuffer* source, GfxBuffer* destination)
{
    if (source == nullptr || destination == nullptr)
        return;
    BufferGLES& from = *static_cast<BufferGLES*>(source);
    BufferGLES& to = *static_cast<BufferGLES*>(destination);
    // The copy covers the full length, so buffers of different sizes are left untouched rather
    // than copied in part.
    if (from.GetDataBuffer() == nullptr || to.GetDataBuffer() == nullptr || from.GetSize() != to.GetSize())
        return;
    to.GetDataBuffer()->CopyFrom(*from.GetDataBuffer(), 0, 0, from.GetSize());
}

void GfxDeviceGLES::SetRandomWriteTargetTexture(int32_t index, TextureID texture)
{
    // The cast turns a negative index into a large one, -1 into 4294967295, so a single comparison
    // covers both ends of the range.
    QUARN_WARN_RETURN_VOID_IF(static_cast<uint32_t>(index) >= kRandomWriteTargetCount,
                              "Random write target index out of bounds");
    m_RandomWriteMaxIndex = std::max(m_RandomWriteMaxIndex, index);
    m_RandomWriteTextures[index] = texture.m_ID;
    // A slot holds a texture or a buffer, not both. Without this reset BindRandomWriteTargets,
    // which looks at textures first, could pick a stale entry.
    m_RandomWriteBuffers[index] = 0;
}

void GfxDeviceGLES::SetRandomWriteTargetBuffer(int32_t index, ComputeBufferID* buffer)
{
    QUARN_WARN_RETURN_VOID_IF(static_cast<uint32_t>(index) >= kRandomWriteTargetCount,
                              "Random write target index out of bounds");
    m_RandomWriteMaxIndex = std::max(m_RandomWriteMaxIndex, index);
    m_RandomWriteBuffers[index] = GetComputeBufferIDValue(buffer);
    m_RandomWriteTextures[index] = 0;
}

void GfxDeviceGLES::ClearRandomWriteTargets()
{
    // The highest index ever set bounds the loop; with none set it is -1 and the body does not
    // run.
    for (int32_t i = 0; i <= m_RandomWriteMaxIndex; ++i)
    {
        m_RandomWriteTextures[i] = 0;
        m_RandomWriteBuffers[i] = 0;
    }
    m_RandomWriteMaxIndex = -1;
}

bool GfxDeviceGLES::HasRandomWriteTargets() const
{
    // A slot set to texture 0 or to no buffer still counts, because the index is raised whatever
    // the ID is.
    return m_RandomWriteMaxIndex != -1;
}

void GfxDeviceGLES::BindRandomWriteTargets()
{
    // Without program parameters the count is 0, so textures are still bound but buffers are not.
    const int32_t bufferParams =
        m_ProgramParams != nullptr ? static_cast<int32_t>(m_ProgramParams->GetBufferParams().size()) : 0;
    for (int32_t i = 0; i <= m_RandomWriteMaxIndex; ++i)
    {
        if (m_RandomWriteTextures[i] != 0)
        {
            BindImageTexture(TextureID(m_RandomWriteTextures[i]), i, 0);
        }
        else if (m_RandomWriteBuffers[i] != 0 && i < bufferParams)
        {
            // The reflection knows a counter's binding but not its offset: counters start the block.
            const int32_t counterBinding = m_ProgramParams->GetBufferParams()[i].value;
            // Slot i doubles as the storage binding. The flags mark the buffer as written but not
            // as rendered, and offset -1 keeps MoveCounterIntoBlock from running when there is no
            // counter.
            BindComputeBuffer(m_RandomWriteBuffers[i], static_cast<uint32_t>(i), counterBinding,
                              counterBinding >= 0 ? 0 : -1, false, true);
        }
    }
}
