// The client's native-plugin events: each goes to the worker in order with the commands around it,
// so the plugin runs on the thread that owns the real device. Data given with its size is copied
// into the queue (the caller may reuse its buffer at once); data given without is passed by address
// and must live until the worker ran the event.
#include "Runtime/GfxDeviceThreaded/GfxDeviceClient.h"

#include "Runtime/GfxDeviceThreaded/ClientRenderSurface.h"
#include "Runtime/GfxDeviceThreaded/GfxDeviceWorker.h"

#include <cstring>

namespace GfxDeviceClientPluginEventsCpp
{
// A custom blit's description keeps its destination surface at this byte.
constexpr size_t kBlitDestinationOffset = 8;

// A plugin's description block copied whole into its command (zeros for none).
template <class Command> Command PluginBlock(GfxPluginEventFunc callback, const void* description)
{
    Command command;
    command.callback = callback;
    if (description != nullptr)
        std::memcpy(command.record.bytes, description, sizeof(command.record.bytes));
    return command;
}
} // namespace GfxDeviceClientPluginEventsCpp

void GfxDeviceClient::IssuePluginEventAndData(GfxPluginEventFunc callback, int32_t eventID, void* data, size_t size)
{
    if (!m_Serialize)
        return m_RealDevice->IssuePluginEventAndData(callback, eventID, data, 0);
    WriteCommand(GfxCommand::IssuePluginEventAndData, GfxCmdIssuePluginEventAndData{callback, eventID, size});
    if (size != 0)
        WriteArray(data, size, 1, 4);
    else
        WritePayload(GfxCmdAddress{data});
    SubmitCommands();
}

void GfxDeviceClient::IssuePluginCustomBlit(GfxPluginEventFunc callback, void* blitDescription)
{
    if (!m_Serialize)
        return m_RealDevice->IssuePluginCustomBlit(callback, blitDescription);
    WriteCommand(GfxCommand::IssuePluginCustomBlit, GfxDeviceClientPluginEventsCpp::PluginBlock<GfxCmdIssuePluginCustomBlit>(callback, blitDescription));
    SubmitCommands();
}

void GfxDeviceClient::IssuePluginCustomTextureUpdate(GfxPluginEventFunc callback, void* updateDescription)
{
    if (!m_Serialize)
        return m_RealDevice->IssuePluginCustomTextureUpdate(callback, updateDescription);
    WriteCommand(GfxCommand::IssuePluginCustomTextureUpdate);
    WritePayload(
        GfxDeviceClientPluginEventsCpp::PluginBlock<GfxCmdIssuePluginCustomTextureUpdate>(callback, updateDescription));
    SubmitCommands();
}

void GfxDeviceClient::ProcessUploadCommand(int32_t value)
{
    if (!m_Serialize)
        return m_RealDevice->ProcessUploadCommand(value);
    WriteCommand(GfxCommand::ProcessUploadCommand, GfxCmdInt{value});
    SubmitCommands();
}

void GfxDeviceClient::IssuePluginEvent(GfxPluginEventFunc callback, int32_t eventID)
{
    if (!m_Serialize)
        return m_RealDevice->IssuePluginEvent(callback, eventID);
    WriteCommand(GfxCommand::IssuePluginEvent, GfxCmdIssuePluginEvent{callback, eventID});
    SubmitCommands();
}

// The manager is the client's too (it reads the timings), and reaches the worker in order.
void GfxDeviceClient::SetFrameTimingManager(FrameTimingManager* manager)
{
    GfxDevice::SetFrameTimingManager(manager);
    if (!m_Serialize)
        return m_RealDevice->SetFrameTimingManager(manager);
    const uint64_t address = reinterpret_cast<uintptr_t>(manager);
    WriteCommand(GfxCommand::SetFrameTimingManager, GfxCmdSetFrameTimingManager{{static_cast<uint32_t>(address), static_cast<uint32_t>(address >> 32)}});
    SubmitCommands();
}

// The client asks nothing of the GPU: a fence it is given has passed as far as it can tell.
bool GfxDeviceClient::HasGPUFencePassed(uint64_t)
{
    return true;
}

bool GfxDeviceWorker::ExecutePluginBlitCommand(GfxCommand command, ThreadedStreamBuffer& queue)
{
    using namespace GfxDeviceClientPluginEventsCpp;
    if (command != GfxCommand::IssuePluginCustomBlit)
        return false;
    GfxCmdIssuePluginCustomBlit blit = GfxReadPayload<GfxCmdIssuePluginCustomBlit>(queue);
    RenderSurfaceBase* destination = nullptr;
    std::memcpy(&destination, blit.record.bytes + kBlitDestinationOffset, sizeof(destination));
    if (destination != nullptr)
    {
        destination = RealSurfaceOf(destination);
        std::memcpy(blit.record.bytes + kBlitDestinationOffset, &destination, sizeof(destination));
    }
    m_RealDevice->IssuePluginCustomBlit(blit.callback, blit.record.bytes);
    return true;
}
