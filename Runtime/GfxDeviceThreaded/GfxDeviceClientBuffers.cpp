// The client's GPU buffers and the releases of shared records. Buffers are made directly on the real
// device; their data moves through the queue, staged in the client's own memory while a buffer is
// mapped (the worker's replay is in GfxDeviceWorkerProgramCommands.cpp).
#include "Runtime/GfxDeviceThreaded/GfxDeviceClient.h"

#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/GfxDevice/DynamicVBO.h"
#include "Runtime/GfxDevice/GfxThreadableDevice.h"
#include "Runtime/Threads/ThreadedStreamBuffer.h"

#include <cstring>

namespace GfxDeviceClientBuffersCpp
{
// mappedData while the real device maps the buffer directly.
void* const kMappedDirectly = reinterpret_cast<void*>(~uintptr_t{0});
// Region blocks up to this size are built on the stack.
constexpr size_t kRegionBlockOnStack = 1999;

void FreeStaging(GfxBufferClientRecord& record)
{
    if (record.mappedData != nullptr && record.mappedData != kMappedDirectly)
        QUARN_FREE(kMemGfxThread, record.mappedData);
    record.mappedData = nullptr;
    record.mappedOffset = 0;
    record.mappedSize = 0;
}
} // namespace GfxDeviceClientBuffersCpp

// The buffer's side record (its mapping) lives in the buffer, clear until it is mapped.
GfxBuffer* GfxDeviceClient::CreateBuffer(const GfxBufferDesc& desc)
{
    return m_RealDevice->CreateBuffer(desc);
}

void GfxDeviceClient::SetBufferData(GfxBuffer* buffer, const void* data, size_t size)
{
    if (!m_Serialize)
        return m_RealDevice->SetBufferData(buffer, data, size);
    const size_t bufferSize = buffer != nullptr ? buffer->GetSize() : 0;
    WriteCommand(GfxCommand::SetBufferData);
    GfxCmdSetBufferData set;
    set.buffer = buffer;
    set.hasData = data != nullptr ? 1 : 0;
    WritePayload(set);
    if (data == nullptr)
        return SubmitCommands();
    // The command carries the buffer's whole size: a shorter source is sent with a zero tail.
    if (size >= bufferSize)
        return WriteBufferData(data, bufferSize, false);
    dynamic_array<uint8_t> whole(kMemTempAlloc);
    whole.resize_initialized(bufferSize, 0);
    std::memcpy(whole.data(), data, size);
    WriteBufferData(whole.data(), bufferSize, false);
}

void GfxDeviceClient::UpdateBuffer(GfxBuffer* buffer, const void* data)
{
    if (!m_Serialize)
        return m_RealDevice->UpdateBuffer(buffer, data);
    WriteCommand(GfxCommand::UpdateBuffer);
    GfxCmdUpdateBuffer update;
    update.record = {buffer, 0, data != nullptr ? 1u : 0u};
    WritePayload(update);
    if (data == nullptr || buffer == nullptr)
        return SubmitCommands();
    WriteBufferData(data, buffer->GetSize(), false);
}

void GfxDeviceClient::UpdateBufferRegions(GfxBuffer* buffer, const GfxBufferRegion* regions, int32_t regionCount,
                                          size_t rangeStart, size_t rangeEnd)
{
    using namespace GfxDeviceClientBuffersCpp;
    if (!m_Serialize)
        return m_RealDevice->UpdateBufferRegions(buffer, regions, regionCount, rangeStart, rangeEnd);
    const uint32_t count = regionCount > 0 ? static_cast<uint32_t>(regionCount) : 0u;
    WriteCommand(GfxCommand::UpdateBufferRegions);
    GfxCmdUpdateBufferRegions head;
    head.record = {reinterpret_cast<uintptr_t>(buffer), 0, count, rangeStart, rangeEnd};
    WritePayload(head);
    if (count == 0)
        return SubmitCommands();
    // One block: the (offset, size) pairs, then the regions' bytes one after another.
    size_t total = static_cast<size_t>(count) * 8;
    for (uint32_t i = 0; i < count; ++i)
        total += regions[i].size;
    alignas(8) uint8_t onStack[kRegionBlockOnStack];
    uint8_t* block = total <= kRegionBlockOnStack ? onStack : static_cast<uint8_t*>(QUARN_MALLOC(kMemTempAlloc, total));
    uint8_t* bytes = block + static_cast<size_t>(count) * 8;
    for (uint32_t i = 0; i < count; ++i)
    {
        const uint32_t pair[2] = {regions[i].offset, regions[i].size};
        std::memcpy(block + static_cast<size_t>(i) * 8, pair, sizeof(pair));
        if (regions[i].size != 0)
            std::memcpy(bytes, regions[i].data, regions[i].size);
        bytes += regions[i].size;
    }
    WritePayload(GfxCmdUInt64{total});
    WriteBufferData(block, total, false);
    if (block != onStack)
        QUARN_FREE(kMemTempAlloc, block);
}

void* GfxDeviceClient::BeginBufferWrite(GfxBuffer* buffer, size_t offset, size_t size)
{
    using namespace GfxDeviceClientBuffersCpp;
    if (!m_Serialize)
        return m_RealDevice->BeginBufferWrite(buffer, offset, size);
    if (buffer == nullptr)
        return nullptr;
    GfxBufferClientRecord* record = &buffer->GetClientRecord();
    FreeStaging(*record);
    // A device that lets the main thread write its buffers while the worker owns it.
    if (m_RealDevice->IsThreadable())
    {
        if (void* direct = static_cast<GfxThreadableDevice*>(m_RealDevice)->MapBufferRangeDirect(buffer, offset, size))
        {
            record->mappedData = kMappedDirectly;
            return direct;
        }
    }
    if (offset == 0 && size == 0)
        size = buffer->GetSize();
    if (size == 0)
        return nullptr;
    record->mappedData = QUARN_MALLOC_ALIGNED(kMemGfxThread, size, 32);
    record->mappedOffset = offset;
    record->mappedSize = size;
    return record->mappedData;
}

void GfxDeviceClient::EndBufferWrite(GfxBuffer* buffer, size_t bytesWritten)
{
    using namespace GfxDeviceClientBuffersCpp;
    if (!m_Serialize)
        return m_RealDevice->EndBufferWrite(buffer, bytesWritten);
    GfxBufferClientRecord* record = buffer != nullptr ? &buffer->GetClientRecord() : nullptr;
    if (record == nullptr || record->mappedData == nullptr)
        return;
    if (record->mappedData == kMappedDirectly)
    {
        static_cast<GfxThreadableDevice*>(m_RealDevice)->UnmapBufferDirect(buffer, bytesWritten);
        record->mappedData = nullptr;
    }
    else
    {
        // Never more than was staged.
        const uint64_t written = std::min<uint64_t>(bytesWritten, record->mappedSize);
        if (written != 0)
        {
            WriteCommand(GfxCommand::EndBufferWrite);
            GfxCmdEndBufferWrite write;
            write.record = {buffer, record->mappedOffset, written};
            WritePayload(write);
            WriteBufferData(record->mappedData, static_cast<size_t>(written), false);
        }
        FreeStaging(*record);
    }
}

void GfxDeviceClient::ReleaseBuffer(GfxBuffer* buffer)
{
    using namespace GfxDeviceClientBuffersCpp;
    // The side record first: a mapping left open loses its staging memory with the buffer.
    if (buffer != nullptr)
        GfxDeviceClientBuffersCpp::FreeStaging(buffer->GetClientRecord());
    if (!m_Serialize)
        return m_RealDevice->ReleaseBuffer(buffer);
    WriteCommand(GfxCommand::ReleaseBuffer, GfxCmdAddress{buffer});
    SubmitCommands();
}

GfxBuffer* GfxDeviceClient::CreateDynamicGeometryBuffer(DynamicGeometryBufferCompanion** companion, size_t size,
                                                        uint32_t kind)
{
    return m_RealDevice->CreateDynamicGeometryBuffer(companion, size, kind);
}

void GfxDeviceClient::ReallocDynamicGeometryBuffer(DynamicGeometryBufferCompanion* companion, GfxBuffer* buffer,
                                                   size_t size)
{
    m_RealDevice->ReallocDynamicGeometryBuffer(companion, buffer, size);
}

void* GfxDeviceClient::MapDynamicGeometryBuffer(GfxBuffer* buffer)
{
    return m_RealDevice->MapDynamicGeometryBuffer(buffer);
}

VertexDeclaration* GfxDeviceClient::GetVertexDeclaration(const VertexChannelsInfo& channels)
{
    return m_RealDevice->GetVertexDeclaration(channels);
}

// The releases of shared records go after everything recorded before them, which may still read them.
void GfxDeviceClient::ReleaseSharedMeshData(SharedMeshData* data)
{
    if (!RecordsWorkerTimeline())
        return m_RealDevice->ReleaseSharedMeshData(data);
    MarkRecordingOneShot();
    WriteCommand(GfxCommand::ReleaseSharedMeshData, GfxCmdAddress{data});
}

void GfxDeviceClient::ReleaseSharedData(SharedGfxData* data)
{
    if (!RecordsWorkerTimeline())
        return m_RealDevice->ReleaseSharedData(data);
    MarkRecordingOneShot();
    WriteCommand(GfxCommand::ReleaseSharedData, GfxCmdAddress{data});
}

void GfxDeviceClient::ReleaseSharedPropertySheet(ShaderPropertySheet* sheet)
{
    if (!RecordsWorkerTimeline())
        return m_RealDevice->ReleaseSharedPropertySheet(sheet);
    MarkRecordingOneShot();
    WriteCommand(GfxCommand::ReleaseSharedPropertySheet, GfxCmdAddress{sheet});
}
