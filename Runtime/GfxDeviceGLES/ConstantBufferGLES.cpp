/*
 * Keeps the contents of uniform blocks on the CPU and brings them to GL just before a draw.
 * FindOrCreate and Update change the CPU bytes and set the dirty flag, SetBinding picks the
 * binding point, and UploadAndBind walks the records to upload and bind. MarkRendered then stamps
 * the buffers with the frame, which the next upload reads to choose between overwriting and
 * swapping. The idle flag ties these together: whatever gives a record new work must clear it, or
 * the next walk is skipped.
 */
#include "Runtime/GfxDeviceGLES/ConstantBufferGLES.h"

#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/Utilities/ByteCopy.h"

#include <cstring>

namespace ConstantBufferGLESCpp
{
// A bound record counts even when clean, since each walk binds it again and MarkRendered has to
// reach it.
bool HasWork(const ConstantBufferGLES& record)
{
    return record.binding >= 0 || record.dirty != 0;
}
} // namespace ConstantBufferGLESCpp

// A linear search. The index found stays good until Clear, because records are only appended.
uint32_t ConstantBufferSetGLES::Find(uint64_t key) const
{
    for (size_t i = 0; i < m_Entries.size(); ++i)
    {
        if (m_Entries[i].key == key)
            return static_cast<uint32_t>(i);
    }
    return kNotFound;
}

uint32_t ConstantBufferSetGLES::FindOrCreate(uint64_t key, const void* data, size_t length)
{
    const uint32_t found = Find(key);
    if (found != kNotFound)
    {
        ConstantBufferGLES& record = *m_Entries[found].record;
        if (data != nullptr)
        {
            // Bytes beyond the record's size are dropped, and a shorter source leaves the tail as
            // it was. Unlike Update, this marks the record dirty without comparing.
            CopyBytes(record.data.data(), data, length < record.data.size() ? length : record.data.size());
            record.dirty = 1;
            m_Idle = false;
        }
        return found;
    }
    // The upper half of the key is the block size: MakeKey(256, 7) gives 0x10000000007, and
    // shifting that right by 32 gives 256.
    const size_t size = static_cast<size_t>(key >> 32);
    ConstantBufferGLES* record = QUARN_NEW(ConstantBufferGLES, kMemGfxDevice);
    record->data.resize(size, 0);
    if (data != nullptr)
        CopyBytes(record->data.data(), data, length < size ? length : size);
    record->dataBuffer = DataBufferPoolGLES::Get().Acquire(size, DataBufferUsageGLES::DynamicConstant, false);
    m_Entries.push_back({key, record});
    m_Idle = false;
    return static_cast<uint32_t>(m_Entries.size() - 1);
}

void ConstantBufferSetGLES::SetBinding(int32_t index, int32_t binding)
{
    if (index >= 0 && binding >= 0 && static_cast<size_t>(index) < m_Entries.size())
    {
        m_Entries[index].record->binding = static_cast<int16_t>(binding);
        m_Idle = false;
    }
}

void ConstantBufferSetGLES::Unbind(int32_t index)
{
    if (index >= 0 && static_cast<size_t>(index) < m_Entries.size())
        m_Entries[index].record->binding = -1;
}

void ConstantBufferSetGLES::UnbindAll()
{
    // An idle set has no binding left to clear.
    if (m_Idle)
        return;
    for (Entry& entry : m_Entries)
        entry.record->binding = -1;
}

void ConstantBufferSetGLES::Update(int32_t index, size_t offset, const void* data, size_t size)
{
    if (index < 0 || static_cast<size_t>(index) >= m_Entries.size())
        return;
    ConstantBufferGLES& record = *m_Entries[index].record;
    // A write that would run past the block is dropped whole, not clipped.
    if (offset + size > record.data.size())
        return;
    uint8_t* target = record.data.data() + offset;
    if (std::memcmp(target, data, size) == 0)
        return;
    std::memcpy(target, data, size);
    record.dirty = 1;
    m_Idle = false;
}

void ConstantBufferSetGLES::LinkStereo(uint32_t nameLeft, uint32_t nameRight, uint32_t nameCombined, uint32_t size)
{
    const uint32_t left = Find(MakeKey(size, nameLeft));
    const uint32_t right = Find(MakeKey(size, nameRight));
    const uint32_t combined = Find(MakeKey(size, nameCombined));
    if (left == kNotFound || right == kNotFound || combined == kNotFound)
        return;
    // The links point at the separately allocated records, not at entries, so they stay valid when
    // the entry array grows.
    m_Entries[combined].record->links[0] = m_Entries[left].record;
    m_Entries[combined].record->links[1] = m_Entries[right].record;
}

void ConstantBufferSetGLES::UploadAndBind(ApiGLES& api, Eye eye, bool stereoOnly)
{
    if (m_Idle)
        return;
    // A record cleared later in the walk, as another's eye source, keeps the set busy until the
    // next walk.
    bool busy = false;
    for (Entry& entry : m_Entries)
    {
        ConstantBufferGLES* record = entry.record;
        ConstantBufferGLES* source = record;
        if (eye != kEyeNone)
        {
            // Equal links, such as the two nulls of an unlinked record, mean there is no eye
            // variant to choose. The record is passed over, but its own work still keeps the set
            // from going idle.
            if (stereoOnly && record->links[0] == record->links[1])
            {
                busy = busy || ConstantBufferGLESCpp::HasWork(*record);
                continue;
            }
            if (record->links[eye] != nullptr)
                source = record->links[eye];
        }
        if (source->dirty != 0)
        {
            const size_t size = source->data.size();
            if (source->dataBuffer->IsInFlight())
            {
                // The fresh buffer needs nothing from the old one, since the whole CPU copy is
                // uploaded next.
                source->dataBuffer->Release();
                source->dataBuffer = DataBufferPoolGLES::Get().Acquire(size, DataBufferUsageGLES::DynamicConstant, false);
            }
            source->dataBuffer->Upload(0, size, source->data.data());
            source->dirty = 0;
        }
        // Binding follows the upload because a swap changes the GL name. An eye variant is bound
        // at the combined record's binding point.
        if (record->binding >= 0)
            api.BindUniformBuffer(static_cast<uint32_t>(record->binding), source->dataBuffer->GetName());
        busy = busy || ConstantBufferGLESCpp::HasWork(*record);
    }
    m_Idle = !busy;
}

// Belongs after UploadAndBind: a buffer swapped in later would not carry this frame's stamp.
void ConstantBufferSetGLES::MarkRendered()
{
    if (m_Idle)
        return;
    for (Entry& entry : m_Entries)
    {
        if (entry.record->dataBuffer != nullptr && entry.record->binding >= 0)
            entry.record->dataBuffer->RecordRender();
    }
}

void ConstantBufferSetGLES::Clear()
{
    // Links are not followed here: they point at records that have entries of their own, and
    // following them would delete those twice.
    for (Entry& entry : m_Entries)
    {
        if (entry.record->dataBuffer != nullptr)
            entry.record->dataBuffer->Release();
        QUARN_DELETE(entry.record, kMemGfxDevice);
    }
    m_Entries.clear_dealloc();
    m_Idle = false;
}
