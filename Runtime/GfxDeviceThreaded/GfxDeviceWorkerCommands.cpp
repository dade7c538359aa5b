// The worker's replay of each command: read the payload as GfxCommands.h lays it out, call the real device, then
// release, answer or end the run as the command asks. Here: frames, presents and synchronisation, debug names and
// profile samples, plug-in events, upload requests, GPU fences (the reference their recording took dropped once the
// real device ran them) and the compute commands that need no client-side object. The families the client records
// replay beside their recording (GfxDeviceClientState.cpp, ...Surfaces, ...Textures, ...Immediate, ...Compute,
// ThreadedDynamicVBO.cpp; the programs, buffers and draws in GfxDeviceWorkerProgramCommands.cpp), display lists in
// ThreadedDisplayList.cpp. A command whose arguments the interface's operation does not take as the stream carries
// them has no handler: it is reported as not handled.
#include "Runtime/GfxDeviceThreaded/GfxDeviceWorker.h"

#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/GfxDevice/AsyncUploadHooks.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDeviceThreaded/ClientRenderSurface.h"
#include "Runtime/GfxDeviceThreaded/GfxCommands.h"
#include "Runtime/GfxDeviceThreaded/GfxDeviceWorkerReads.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/ThreadPrimitives/CurrentThread.h"
#include "Runtime/Threads/ThreadedStreamBuffer.h"

#include <cstring>

namespace GfxDeviceWorkerCommandsCpp
{
using namespace GfxDeviceWorkerReads;

// Takes length bytes of text that follow the record just read, so the record has to be read first.
// The pointer is handed on at once and not kept after the command.
const char* ReadText(ThreadedStreamBuffer& queue, uint32_t length)
{
    return static_cast<const char*>(GfxReadArray(queue, length, 1, 4));
}

// Rebuilds the settings struct from the raw bytes a command carries. Copying the bytes avoids
// reading them through a pointer of another type, which the language does not allow in general.
template <class Bytes> AsyncUploadSettings SettingsFrom(const Bytes& bytes)
{
    // The sizes must match exactly: a field added to the settings without widening the command's
    // bytes fails to compile here, instead of copying too few or too many bytes.
    static_assert(sizeof(Bytes) == sizeof(AsyncUploadSettings), "the upload settings travel as 8 bytes");
    AsyncUploadSettings settings;
    std::memcpy(static_cast<void*>(&settings), static_cast<const void*>(&bytes), sizeof(settings));
    return settings;
}

// Goes through a service hook, so without a registered hook nothing happens. Call it after the
// device used the fence, since the fence may not outlive the reference dropped here.
void ReleaseFenceReference(GPUFence* fence, GfxDevice& device)
{
    if (void (*hook)(GPUFence*, GfxDevice&) = GetGfxDeviceServiceHooks().releaseGPUFenceReference)
        hook(fence, device);
}
} // namespace GfxDeviceWorkerCommandsCpp

// Shared by RunOnRenderThread and FlushPendingCallbacks, whose payloads have the same shape: a
// count, then that many function pointers. The callbacks run on the thread replaying the stream
// and receive the real device, not the client.
void GfxDeviceWorker::RunCallbackList(ThreadedStreamBuffer& queue)
{
    using namespace GfxDeviceWorkerCommandsCpp;
    const uint64_t count = Read<GfxCmdCallbackList>(queue).value;
    const GfxRenderThreadCallback* callbacks = ReadArray<GfxRenderThreadCallback>(queue, count);
    // Runs in stream order: a count of 3 calls entries 0, 1 and 2, and a count of 0 calls nothing.
    for (uint64_t i = 0; i < count; ++i)
        callbacks[i](*m_RealDevice, true);
}

// Each case stores the fixed record in a local before it reads the text. Both reads advance the
// same stream, and C++ does not fix the order in which call arguments are evaluated, so nesting
// them in one call could swap them. An id of another family returns false with nothing read from
// the queue.
bool GfxDeviceWorker::ExecuteNameCommand(GfxCommand command, ThreadedStreamBuffer& queue)
{
    using namespace GfxDeviceWorkerCommandsCpp;
    GfxDevice& device = *m_RealDevice;
    switch (command)
    {
    case GfxCommand::SetGpuProgramName:
    {
        const GfxCmdSetObjectName::Rec name = Read<GfxCmdSetObjectName>(queue).record;
        device.SetGpuProgramName(PointerFrom<GpuProgram>(name.object), ReadText(queue, name.length));
        return true;
    }
    case GfxCommand::SetBufferName:
    {
        const GfxCmdSetObjectName::Rec name = Read<GfxCmdSetObjectName>(queue).record;
        device.SetBufferName(PointerFrom<GfxBuffer>(name.object), ReadText(queue, name.length));
        return true;
    }
    case GfxCommand::SetRenderSurfaceName:
    {
        const GfxCmdSetObjectName::Rec name = Read<GfxCmdSetObjectName>(queue).record;
        // The stream carries the surface the client knows, so it is translated to the real
        // device's surface before the call.
        device.SetRenderSurfaceName(RealSurfaceOf(PointerFrom<RenderSurfaceBase>(name.object)),
                                    ReadText(queue, name.length));
        return true;
    }
    case GfxCommand::SetTextureName:
    {
        // Textures are named by id instead of by pointer, so this record is two plain words: the
        // first is the texture id, the second the text length.
        const GfxCmdTwoWords::Rec name = Read<GfxCmdSetTextureName>(queue).record;
        device.SetTextureName(TextureID(name.first), ReadText(queue, name.second));
        return true;
    }
    default:
        return false;
    }
}

// The id was already taken from the queue, so each case starts at its payload and must consume
// exactly that, or the next id is read from the wrong place. The return value says whether the id
// has a handler; result is a separate answer, set to 1 by Quit and DisplayListEnd and otherwise
// left as the caller passed it.
bool GfxDeviceWorker::ExecuteCommand(uint32_t commandId, ThreadedStreamBuffer& queue, int& result)
{
    using namespace GfxDeviceWorkerCommandsCpp;
    GfxDevice& device = *m_RealDevice;
    switch (static_cast<GfxCommand>(commandId))
    {
    // --- procedural draws, uploads and plug-in updates ---
    case GfxCommand::DrawProceduralNullGeometry:
    {
        const GfxCmdDrawProceduralNullGeometry draw = Read<GfxCmdDrawProceduralNullGeometry>(queue);
        device.DrawProceduralNullGeometry(static_cast<GfxPrimitiveType>(draw.topology), draw.vertexCount,
                                          draw.instanceCount);
        return true;
    }
    case GfxCommand::ProcessUploadCommand:
        device.ProcessUploadCommand(Read<GfxCmdInt>(queue).value);
        return true;
    case GfxCommand::ProcessAsyncUploads:
    {
        const GfxCmdProcessAsyncUploads uploads = Read<GfxCmdProcessAsyncUploads>(queue);
        device.ProcessAsyncUploads(uploads.timeSlice, SettingsFrom(uploads.settings));
        return true;
    }
    case GfxCommand::WaitForAsyncUpload:
    {
        const GfxCmdWaitForAsyncUpload wait = Read<GfxCmdWaitForAsyncUpload>(queue);
        device.WaitForAsyncUpload(wait.record.first, reinterpret_cast<uintptr_t>(wait.record.second),
                                  SettingsFrom(wait.settings));
        // Signalled after the device call returns, so a thread blocked in WaitForSignal resumes
        // once the upload wait is over.
        m_SignalSemaphore.Signal();
        return true;
    }
    case GfxCommand::IssuePluginCustomTextureUpdate:
    {
        GfxCmdIssuePluginCustomTextureUpdate update = Read<GfxCmdIssuePluginCustomTextureUpdate>(queue);
        device.IssuePluginCustomTextureUpdate(update.callback, update.record.bytes);
        return true;
    }

    // --- frames, presentation, synchronisation ---
    case GfxCommand::SubmitCommandBuffer:
        device.SubmitCommandBuffer();
        return true;
    case GfxCommand::BeginFrame:
        device.BeginFrame();
        return true;
    case GfxCommand::EndFrame:
        device.EndFrame();
        return true;
    case GfxCommand::RunOnRenderThread:
    case GfxCommand::FlushPendingCallbacks:
        RunCallbackList(queue);
        return true;
    case GfxCommand::PresentFrame:
    {
        const GfxCmdPresentFrame::Rec present = Read<GfxCmdPresentFrame>(queue).record;
        // Taken before the present so that KeepBackBufferAfterPresent can tell whether this
        // present rebuilt the back buffer. Read afterwards, the count would already include the
        // change.
        const uint32_t backBufferChanges = device.GetBackBufferChangeCount();
        // The value -1 selects the present without a parameter; any other value, 0 included, is
        // passed on as the parameter.
        if (present.argument == -1)
            device.PresentFrame();
        else
            device.PresentFrameWithParam(present.argument);
        // Before the signal: a client woken by it finds the rebuilt back buffer.
        KeepBackBufferAfterPresent(backBufferChanges);
        // The signal is sent on request. A recorded present that asks for it needs a matching
        // WaitForPresent, because an unconsumed signal would let a later wait return early.
        if (present.signal != 0)
            m_PresentSemaphore.Signal();
        queue.ReleaseRead();
        return true;
    }
    case GfxCommand::Flush:
        device.Flush();
        queue.ReleaseRead();
        return true;
    case GfxCommand::FinishRendering:
        device.FinishRendering();
        // Publishes the read position before the signal, so the thread that wakes up already sees
        // the stream space up to this command as free.
        queue.ReleaseRead();
        m_SignalSemaphore.Signal();
        return true;
    case GfxCommand::InsertCPUFence:
        PassCPUFence();
        return true;
    case GfxCommand::InsertGPUFence:
    {
        const GfxCmdInsertGPUFence insert = Read<GfxCmdInsertGPUFence>(queue);
        device.InsertGPUFence(insert.fence, insert.a, insert.b);
        // The fence is still needed by the call above, so its reference goes last; WaitOnGPUFence
        // keeps the same order.
        ReleaseFenceReference(insert.fence, device);
        return true;
    }
    case GfxCommand::WaitOnGPUFence:
    {
        const GfxCmdWaitOnGPUFence wait = Read<GfxCmdWaitOnGPUFence>(queue);
        device.WaitOnGPUFence(wait.fence, wait.stage);
        ReleaseFenceReference(wait.fence, device);
        return true;
    }
    // The command is named from the client's side: the client gives the device up, so the worker
    // takes it. The ownership flag and the recorded device thread are both updated before the
    // signal, so the waiting client resumes with the handover complete.
    case GfxCommand::ReleaseThreadOwnership:
        device.AcquireThreadOwnership();
        m_OwnsDevice = true;
        SetRealGfxDeviceThread(CurrentThread::GetID());
        m_SignalSemaphore.Signal();
        return true;
    // The mirror case: the worker lets go of the device first and signals last. Signalling earlier
    // could let the client take the device while this thread still holds it.
    case GfxCommand::AcquireThreadOwnership:
        device.ReleaseThreadOwnership();
        m_OwnsDevice = false;
        m_SignalSemaphore.Signal();
        return true;
    case GfxCommand::SetFrameTimingManager:
    {
        const GfxCmdTwoWords::Rec words = Read<GfxCmdSetFrameTimingManager>(queue).record;
        // The pointer travels as two 32-bit words and is joined again here.
        device.SetFrameTimingManager(PointerFrom<FrameTimingManager>(JoinWords(words.first, words.second)));
        queue.ReleaseRead();
        return true;
    }
    case GfxCommand::BeginGpuProfileSample:
        device.BeginGpuProfileSample(static_cast<const ProfilerMarker*>(Read<GfxCmdAddress>(queue).address));
        return true;
    case GfxCommand::EndGpuProfileSample:
        device.EndGpuProfileSample(static_cast<const ProfilerMarker*>(Read<GfxCmdAddress>(queue).address));
        return true;
    case GfxCommand::Quit:
        // Tells the waiting thread that the quit command was reached, not that the thread has
        // ended. The loop still has to return after result becomes 1, which is why StopThread
        // joins.
        m_SignalSemaphore.Signal();
        result = 1;
        return true;

    // --- compute buffers and plug-in events ---
    case GfxCommand::IssuePluginEventAndData:
    {
        const GfxCmdIssuePluginEventAndData event = Read<GfxCmdIssuePluginEventAndData>(queue);
        // The size decides what follows in the stream. With size 12, the next 12 bytes are the
        // data itself and the plug-in gets a pointer to them; with size 0, an address follows and
        // is passed on unchanged.
        void* data = event.size > 0 ? const_cast<void*>(GfxReadArray(queue, event.size, 1, 4))
                                    : const_cast<void*>(Read<GfxCmdAddress>(queue).address);
        device.IssuePluginEventAndData(event.callback, event.eventID, data, 0);
        return true;
    }
    case GfxCommand::IssuePluginEvent:
    {
        const GfxCmdIssuePluginEvent event = Read<GfxCmdIssuePluginEvent>(queue);
        device.IssuePluginEvent(event.callback, event.eventID);
        return true;
    }
    case GfxCommand::SetComputeBufferData:
    {
        const GfxCmdComputeBufferData set = Read<GfxCmdComputeBufferData>(queue);
        // Passing false means the bytes come through the stream and not by pointer. They may lie
        // in the queue or in the staging memory, so data must not be used after ReleaseDataBlock
        // below.
        const void* data = ReadDataBlock(queue, set.size, false);
        device.SetComputeBufferData(set.buffer, data, set.size, static_cast<uint32_t>(set.offset));
        ReleaseDataBlock(queue);
        return true;
    }
    case GfxCommand::GetComputeBufferData:
    {
        const GfxCmdGetComputeBufferData get = Read<GfxCmdGetComputeBufferData>(queue);
        device.GetComputeBufferData(get.buffer, get.destination, get.size, static_cast<uint32_t>(get.offset));
        // The device writes straight to the destination named in the command, so the signal has to
        // follow the call: the waiting thread reads that memory once it wakes.
        m_SignalSemaphore.Signal();
        return true;
    }
    case GfxCommand::SetComputeBufferCounterValue:
    {
        const GfxCmdSetComputeBufferCounterValue set = Read<GfxCmdSetComputeBufferCounterValue>(queue);
        device.SetComputeBufferCounterValue(set.buffer, static_cast<uint32_t>(set.value));
        return true;
    }
    case GfxCommand::CopyComputeBufferCount:
    {
        const GfxCmdCopyComputeBufferCount copy = Read<GfxCmdCopyComputeBufferCount>(queue);
        device.CopyComputeBufferCount(copy.source, copy.destination, static_cast<uint32_t>(copy.offset));
        return true;
    }
    case GfxCommand::CopyBuffer:
    {
        const GfxCmdCopyBuffer copy = Read<GfxCmdCopyBuffer>(queue);
        device.CopyBuffer(copy.source, copy.destination);
        return true;
    }
    case GfxCommand::SetRandomWriteTargetTexture:
    {
        const GfxCmdSetRandomWriteTarget target = Read<GfxCmdSetRandomWriteTarget>(queue);
        device.SetRandomWriteTargetTexture(target.index, TextureID(target.target));
        return true;
    }
    case GfxCommand::ClearRandomWriteTargets:
        device.ClearRandomWriteTargets();
        return true;

    // --- display lists ---
    case GfxCommand::DisplayListCall:
        // The list's own end command finishes only the nested replay. Since result is not touched
        // here, the run that contains this call goes on with the command after it.
        CallDisplayList(queue);
        return true;
    case GfxCommand::DisplayListEnd:
        queue.ReleaseRead();
        result = 1;
        return true;

    // Ids without a case above go to the family handlers; if those refuse too, the false return
    // marks the command as not handled.
    default:
        return ExecuteFamilyCommand(static_cast<GfxCommand>(commandId), queue);
    }
}

// The chain stops at the first family that returns true. A family that refuses must leave the
// queue where it was, because the next one starts reading at the same payload. If all of them
// refuse, the result is false and the payload is still unread.
bool GfxDeviceWorker::ExecuteFamilyCommand(GfxCommand command, ThreadedStreamBuffer& queue)
{
    return ExecuteNameCommand(command, queue) || ExecuteStateCommand(command, queue) ||
           ExecuteProgramCommand(command, queue) || ExecuteSurfaceCommand(command, queue) ||
           ExecuteTextureCommand(command, queue) || ExecuteImmediateCommand(command, queue) ||
           ExecuteDynamicVBOCommand(command, queue) || ExecuteComputeCommand(command, queue) ||
           ExecutePluginBlitCommand(command, queue);
}
