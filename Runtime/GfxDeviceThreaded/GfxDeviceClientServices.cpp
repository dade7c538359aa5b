// The client's debug names of resources, GPU profile samples, its registered callbacks and the
// services it answers from its own side (the default vertex buffers, the default geometry-job sync
// point). A name or a sample goes to the worker in order with the commands around it; a name is
// one-shot work a display list must not replay.
#include "Runtime/GfxDeviceThreaded/GfxDeviceClient.h"

#include <cstring>

namespace GfxDeviceClientServicesCpp
{
// A name's length with its terminating zero; a null name has none (the worker passes null).
uint32_t TextLength(const char* name)
{
    return name != nullptr ? static_cast<uint32_t>(std::strlen(name)) + 1u : 0u;
}
} // namespace GfxDeviceClientServicesCpp

void GfxDeviceClient::SetTextureName(TextureID texture, const char* name)
{
    if (!m_Serialize)
        return m_RealDevice->SetTextureName(texture, name);
    const uint32_t length = GfxDeviceClientServicesCpp::TextLength(name);
    MarkRecordingOneShot();
    WriteCommand(GfxCommand::SetTextureName, GfxCmdSetTextureName{{texture.m_ID, length}});
    WriteArray(name, length, 1);
}

void GfxDeviceClient::SetRenderSurfaceName(RenderSurfaceBase* surface, const char* name)
{
    if (!m_Serialize)
        return m_RealDevice->SetRenderSurfaceName(RealSurfaceOf(surface), name);
    const uint32_t length = GfxDeviceClientServicesCpp::TextLength(name);
    MarkRecordingOneShot();
    WriteCommand(GfxCommand::SetRenderSurfaceName, GfxCmdSetObjectName{{reinterpret_cast<uintptr_t>(surface), length}});
    WriteArray(name, length, 1);
}

void GfxDeviceClient::SetBufferName(GfxBuffer* buffer, const char* name)
{
    if (!m_Serialize)
        return m_RealDevice->SetBufferName(buffer, name);
    const uint32_t length = GfxDeviceClientServicesCpp::TextLength(name);
    MarkRecordingOneShot();
    WriteCommand(GfxCommand::SetBufferName, GfxCmdSetObjectName{{reinterpret_cast<uintptr_t>(buffer), length}});
    WriteArray(name, length, 1);
}

void GfxDeviceClient::SetGpuProgramName(GpuProgram* program, const char* name)
{
    if (!m_Serialize)
        return m_RealDevice->SetGpuProgramName(program, name);
    const uint32_t length = GfxDeviceClientServicesCpp::TextLength(name);
    MarkRecordingOneShot();
    WriteCommand(GfxCommand::SetGpuProgramName, GfxCmdSetObjectName{{reinterpret_cast<uintptr_t>(program), length}});
    WriteArray(name, length, 1);
    SubmitCommands();
}

// Callers pass the marker that opened the sample to end it; markers live for the process.
void GfxDeviceClient::BeginGpuProfileSample(const ProfilerMarker* marker)
{
    if (!m_Serialize)
        return m_RealDevice->BeginGpuProfileSample(marker);
    WriteCommand(GfxCommand::BeginGpuProfileSample, GfxCmdAddress{marker});
}

void GfxDeviceClient::EndGpuProfileSample(const ProfilerMarker* marker)
{
    if (!m_Serialize)
        return m_RealDevice->EndGpuProfileSample(marker);
    WriteCommand(GfxCommand::EndGpuProfileSample, GfxCmdAddress{marker});
}

// The client's own registered callbacks: each runs here with false, then on the worker with true.
void GfxDeviceClient::FlushPendingCallbacks()
{
    if (!m_Serialize)
        return m_RealDevice->FlushPendingCallbacks();
    const dynamic_array<GfxRenderThreadCallback>& callbacks = GetPendingCallbacks();
    if (callbacks.empty())
        return;
    for (GfxRenderThreadCallback callback : callbacks)
        callback(*this, false);
    WriteCommand(GfxCommand::FlushPendingCallbacks, GfxCmdCallbackList{callbacks.size()});
    WriteArray(callbacks.data(), callbacks.size(), sizeof(GfxRenderThreadCallback), 8);
    SubmitCommands();
}

// The client's own two buffers: made on the real device directly, filled through the queue (or the
// real device's own, adopted at attachment, where the capabilities fix them).
GfxBuffer* GfxDeviceClient::GetDefaultVertexBuffer(int32_t kind, uint32_t vertexCount)
{
    return GfxDevice::GetDefaultVertexBuffer(kind, vertexCount);
}

GeometryJobSyncPoint GfxDeviceClient::GetDefaultGeometryJobSyncPoint() const
{
    return m_RealDevice != nullptr ? m_RealDevice->GetDefaultGeometryJobSyncPoint()
                                   : GfxDevice::GetDefaultGeometryJobSyncPoint();
}
