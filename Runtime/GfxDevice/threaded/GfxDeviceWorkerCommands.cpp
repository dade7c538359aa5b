// The worker's replay of each command: read the payload as GfxCommands.h lays it out, call the real device, then
// release, answer or end the run as the command asks. The render-state and transform family and the programs, buffers
// and draws family replay beside their recording (GfxDeviceClientState.cpp, GfxDeviceClientPrograms.cpp), display lists
// in ThreadedDisplayList.cpp. A command whose replay needs a client-side object of a family the client does not record
// (client render surfaces, compute programs, readback requests, the dynamic vertex buffer's chunks, GPU fences), an
// argument record the device interface leaves opaque (render-target and render-pass setups) or arguments that the
// interface's operation does not take as the stream carries them has no handler: it is reported as not handled.
#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"

#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/threaded/GfxCommands.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Threads/Primitives/CurrentThread.h"
#include "Runtime/Threads/ThreadedStreamBuffer.h"

#include <cstring>

namespace GfxDeviceWorkerCommandsCpp
{
// Takes the fixed part of a command off the stream. The stream is sequential, so a handler has to
// read its parts in the order they were recorded and with the same payload type.
template <class Payload> Payload Read(ThreadedStreamBuffer& queue)
{
    return GfxReadPayload<Payload>(queue);
}

// Reads the variable part that follows a payload: `count` elements, not bytes. The alignment is
// rounded to one of two steps, 8 for types that need 8 or more and 4 for everything else, so a
// uint32_t array is looked up at a multiple of 4 and an array of 64-bit pointers at a multiple of
// 8. The recording side has to align the same way, or the read starts at the wrong byte.
template <class T> const T* ReadArray(ThreadedStreamBuffer& queue, size_t count)
{
    constexpr uint32_t alignment = alignof(T) >= 8 ? 8u : 4u;
    return static_cast<const T*>(GfxReadArray(queue, count, sizeof(T), alignment));
}

// Reads `length` bytes of text at 4-byte alignment. Nothing here adds a terminator, so the text
// ends in one only if the recorded bytes include it.
const char* ReadText(ThreadedStreamBuffer& queue, uint32_t length)
{
    return static_cast<const char*>(GfxReadArray(queue, length, 1, 4));
}

// Rebuilds a 64-bit value that was recorded as two 32-bit words, low word first: low 0x10 and high
// 0x1 give 0x100000010. The high word is widened before the shift, because shifting a 32-bit value
// by 32 is undefined.
uint64_t JoinWords(uint32_t low, uint32_t high)
{
    return static_cast<uint64_t>(low) | (static_cast<uint64_t>(high) << 32);
}

// Turns a recorded 64-bit value back into a pointer. Going through uintptr_t makes the narrowing
// explicit where pointers have 32 bits.
template <class T> T* PointerFrom(uint64_t value)
{
    return reinterpret_cast<T*>(static_cast<uintptr_t>(value));
}
} // namespace GfxDeviceWorkerCommandsCpp

// Replays a recorded list of callbacks: the count comes first, then that many function pointers,
// which run in recorded order against the real device. A count of zero calls nothing.
void GfxDeviceWorker::RunCallbackList(ThreadedStreamBuffer& queue)
{
    using namespace GfxDeviceWorkerCommandsCpp;
    const uint64_t count = Read<GfxCmdCallbackList>(queue).value;
    const GfxRenderThreadCallback* callbacks = ReadArray<GfxRenderThreadCallback>(queue, count);
    for (uint64_t i = 0; i < count; ++i)
        callbacks[i](*m_RealDevice, true);
}

// Replays one command whose id the caller has already taken off the stream. It returns true when a
// handler was found and false when none was. `result` is written only by Quit and DisplayListEnd,
// which set it to 1 to end the caller's run; other commands leave it untouched, so the caller must
// initialise it.
bool GfxDeviceWorker::ExecuteCommand(uint32_t commandId, ThreadedStreamBuffer& queue, int& result)
{
    using namespace GfxDeviceWorkerCommandsCpp;
    GfxDevice& device = *m_RealDevice;
    // Each case must consume all that its command recorded, neither more nor less, because the
    // next command begins where reading stops.
    switch (static_cast<GfxCommand>(commandId))
    {
    // --- render state ---
    case GfxCommand::SetGlobalDepthBias:
    {
        const GfxCmdSetGlobalDepthBias bias = Read<GfxCmdSetGlobalDepthBias>(queue);
        device.SetGlobalDepthBias(bias.bias, bias.slopeBias);
        return true;
    }
    case GfxCommand::SetGpuProgramName:
    {
        // The record is read in a statement of its own, since its length is needed to read the
        // text behind it and C++ leaves the evaluation order of call arguments open.
        const GfxCmdSetObjectName::Rec name = Read<GfxCmdSetObjectName>(queue).record;
        device.SetGpuProgramName(PointerFrom<GpuProgram>(name.object), ReadText(queue, name.length));
        return true;
    }

    // --- buffers and drawing ---
    case GfxCommand::SetBufferName:
    {
        // Same layout as SetGpuProgramName: an object record followed by its text. Only the type
        // the object value is turned into differs.
        const GfxCmdSetObjectName::Rec name = Read<GfxCmdSetObjectName>(queue).record;
        device.SetBufferName(PointerFrom<GfxBuffer>(name.object), ReadText(queue, name.length));
        return true;
    }
    case GfxCommand::DrawProceduralNullGeometry:
    {
        const GfxCmdDrawProceduralNullGeometry draw = Read<GfxCmdDrawProceduralNullGeometry>(queue);
        device.DrawProceduralNullGeometry(static_cast<GfxPrimitiveType>(draw.topology), draw.vertexCount,
                                          draw.instanceCount);
        return true;
    }
    case GfxCommand::SetDrawBuffers:
        device.SetDrawBuffers(Read<GfxCmdInt>(queue).value);
        return true;
    case GfxCommand::SetStereoRenderMode:
        device.SetStereoRenderMode(Read<GfxCmdInt>(queue).value);
        return true;
    case GfxCommand::NotifyXRDevice:
    {
        // Both words are passed on as they were recorded, with no conversion to an enum or an id.
        const GfxCmdTwoWords::Rec words = Read<GfxCmdTwoWords>(queue).record;
        device.NotifyXRDevice(words.first, words.second);
        return true;
    }

    // --- render surfaces ---
    case GfxCommand::SetBackBufferScale:
        // The payload holds an address, not the scale itself. The object is dereferenced on this
        // thread at replay, so it has to stay alive until then, and the read is released only
        // after the device has used it.
        device.SetBackBufferScale(*static_cast<const GfxBackBufferScale*>(Read<GfxCmdAddress>(queue).address));
        queue.ReleaseRead();
        return true;

    // --- textures ---
    case GfxCommand::UnregisterNativeTexture:
        device.UnregisterNativeTexture(TextureID(Read<GfxCmdUInt>(queue).value));
        return true;
    case GfxCommand::UploadTexture2D:
    {
        const auto words = Read<GfxCmdUploadTexture2D>(queue).record;
        const uint32_t* w = words.w;
        // w[2] is the size of the data. The kGfxDataByAddress bit in w[7] selects how
        // ReadDataBlock obtains it: through a recorded address when set, from the stream when
        // clear.
        const void* data = ReadDataBlock(queue, w[2], (w[7] & kGfxDataByAddress) != 0);
        // The 64-bit value of w6 and w7 carries the mip count (w6) and the upload flags (w7), which the
        // device takes as two arguments.
        device.UploadTexture2D(TextureID(w[0]), static_cast<int32_t>(w[1]), data, w[2], static_cast<int32_t>(w[3]),
                               static_cast<int32_t>(w[4]), static_cast<int32_t>(w[5]), static_cast<int32_t>(w[6]), w[7],
                               static_cast<int32_t>(w[8]));
        // Pairs with ReadDataBlock and has to come after the device call, which still uses `data`.
        ReleaseDataBlock(queue);
        return true;
    }
    case GfxCommand::UploadTextureCube:
    {
        const auto words = Read<GfxCmdUploadTextureCube>(queue).record;
        const uint32_t* w = words.w;
        // The words sit differently from the 2D upload: the size is w[1] and the flags are w[6].
        const void* data = ReadDataBlock(queue, w[1], (w[6] & kGfxDataByAddress) != 0);
        device.UploadTextureCube(TextureID(w[0]), data, w[1], w[2], static_cast<int32_t>(w[3]),
                                 static_cast<int32_t>(w[4]), static_cast<int32_t>(w[5]), w[6]);
        ReleaseDataBlock(queue);
        return true;
    }
    case GfxCommand::UploadTexture3D:
    {
        const auto words = Read<GfxCmdUploadTexture3D>(queue).record;
        const uint32_t* w = words.w;
        const void* data = ReadDataBlock(queue, w[1], (w[7] & kGfxDataByAddress) != 0);
        // Here the device takes w[6] and w[7] as one 64-bit value, with the flag word as its upper
        // half: w[6] = 5 and w[7] = 1 arrive as 0x100000005. The by-address test above therefore
        // looks at w[7] alone.
        device.UploadTexture3D(TextureID(w[0]), data, w[1], static_cast<int32_t>(w[2]), static_cast<int32_t>(w[3]),
                               static_cast<int32_t>(w[4]), static_cast<int32_t>(w[5]), JoinWords(w[6], w[7]));
        ReleaseDataBlock(queue);
        return true;
    }
    case GfxCommand::UploadTexture2DArray:
    {
        const GfxCmdUploadTexture2DArray::Rec upload = Read<GfxCmdUploadTexture2DArray>(queue).record;
        // The block holds all slices back to back, so its size is the slice size times the slice
        // count: 4 slices of 1024 bytes make 4096. The device is given the size of a single slice.
        const void* data =
            ReadDataBlock(queue, upload.sliceSize * upload.sliceCount, (upload.flags & kGfxDataByAddress) != 0);
        device.UploadTexture2DArray(TextureID(upload.texture), data, upload.sliceSize,
                                    static_cast<int32_t>(upload.width), static_cast<int32_t>(upload.height),
                                    static_cast<int32_t>(upload.sliceCount), static_cast<int32_t>(upload.format),
                                    static_cast<int32_t>(upload.mipCount), upload.flags);
        ReleaseDataBlock(queue);
        return true;
    }
    case GfxCommand::UploadTextureCubeArray:
    {
        const GfxCmdUploadTextureCubeArray::Rec upload = Read<GfxCmdUploadTextureCubeArray>(queue).record;
        // Each cube has six faces, so 2 cubes with faces of 256 bytes make a block of 256 * 2 * 6
        // = 3072 bytes. The device is given the size of a single face.
        const void* data =
            ReadDataBlock(queue, upload.faceSize * upload.cubeCount * 6, (upload.flags & kGfxDataByAddress) != 0);
        device.UploadTextureCubeArray(TextureID(upload.texture), data, upload.faceSize,
                                      static_cast<int32_t>(upload.size), static_cast<int32_t>(upload.cubeCount),
                                      static_cast<int32_t>(upload.format), static_cast<int32_t>(upload.mipCount),
                                      upload.flags);
        ReleaseDataBlock(queue);
        return true;
    }
    case GfxCommand::DeleteTexture:
        device.DeleteTexture(TextureID(Read<GfxCmdUInt>(queue).value));
        return true;
    case GfxCommand::CreateSparseTexture:
    {
        const GfxCmdCreateSparseTexture::Rec sparse = Read<GfxCmdCreateSparseTexture>(queue).record;
        const uint32_t* v = sparse.values;
        device.CreateSparseTexture(TextureID(v[0]), static_cast<int32_t>(v[1]), static_cast<int32_t>(v[2]),
                                   static_cast<int32_t>(v[3]), static_cast<int32_t>(v[4]), sparse.result[0],
                                   sparse.result[1]);
        // Answers the recording side. The signal follows the device call so that a thread woken by
        // it finds both results already filled in.
        m_SignalSemaphore.Signal();
        return true;
    }
    case GfxCommand::UploadSparseTextureTile:
    {
        const auto words = Read<GfxCmdUploadSparseTextureTile>(queue).record;
        const uint32_t* w = words.w;
        // A size of zero means that no data block was recorded, so none may be read and the device
        // gets a null pointer. When there is data it is never passed by address, hence the fixed
        // false.
        const void* data = w[4] > 0 ? ReadDataBlock(queue, w[4], false) : nullptr;
        device.UploadSparseTextureTile(TextureID(w[0]), static_cast<int32_t>(w[1]), static_cast<int32_t>(w[2]),
                                       static_cast<int32_t>(w[3]), data, static_cast<int32_t>(w[4]),
                                       static_cast<int32_t>(w[5]));
        // Repeats the condition of the read above, so that a block is released only if one was
        // taken.
        if (w[4] > 0)
            ReleaseDataBlock(queue);
        return true;
    }
    case GfxCommand::CopyTexture:
    {
        const auto words = Read<GfxCmdCopyTexture>(queue).record;
        const uint32_t* w = words.w;
        device.CopyTexture(TextureID(w[0]), TextureID(w[1]));
        return true;
    }
    case GfxCommand::SetTextureName:
    {
        // The first word is the texture's id, not an object pointer as in the other naming
        // commands, and the second is the length of the text that follows.
        const GfxCmdTwoWords::Rec name = Read<GfxCmdSetTextureName>(queue).record;
        device.SetTextureName(TextureID(name.first), ReadText(queue, name.second));
        return true;
    }
    case GfxCommand::ProcessUploadCommand:
        device.ProcessUploadCommand(Read<GfxCmdInt>(queue).value);
        return true;
    case GfxCommand::IssuePluginCustomTextureUpdate:
    {
        GfxCmdIssuePluginCustomTextureUpdate update = Read<GfxCmdIssuePluginCustomTextureUpdate>(queue);
        // The plug-in's callback is handed on to the device, which is given the recorded bytes
        // together with it; nothing is called from here directly.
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
        // Both commands record the same layout, a count and its callbacks, so they share one
        // replay.
        RunCallbackList(queue);
        return true;
    case GfxCommand::PresentFrame:
    {
        const GfxCmdPresentFrame::Rec present = Read<GfxCmdPresentFrame>(queue).record;
        // -1 marks a present without a parameter. Any other value, 0 included, is passed on as the
        // parameter.
        if (present.argument == -1)
            device.PresentFrame();
        else
            device.PresentFrameWithParam(present.argument);
        // Presentation is answered only if the command asks for it, and on a semaphore of its own,
        // so that a thread waiting for a present is not woken by the answer to some other command.
        if (present.signal != 0)
            m_PresentSemaphore.Signal();
        queue.ReleaseRead();
        return true;
    }
    case GfxCommand::Flush:
        // The recording side gets no answer here, unlike FinishRendering below, which signals once
        // the device call has returned.
        device.Flush();
        queue.ReleaseRead();
        return true;
    case GfxCommand::FinishRendering:
        device.FinishRendering();
        queue.ReleaseRead();
        // Signalled last, so a waiting thread resumes only after the device has finished rendering
        // and the read has been released.
        m_SignalSemaphore.Signal();
        return true;
    case GfxCommand::InsertCPUFence:
        // Handled by the worker itself; this case makes no direct call to the device.
        PassCPUFence();
        return true;
    case GfxCommand::ReleaseThreadOwnership:
        // The command is named from the client's side: what the client releases, the worker
        // acquires. The signal comes last, so that the client continues only once the device, the
        // ownership flag and the registered thread id all point to this thread.
        device.AcquireThreadOwnership();
        m_OwnsDevice = true;
        SetRealGfxDeviceThread(CurrentThread::GetID());
        m_SignalSemaphore.Signal();
        return true;
    case GfxCommand::AcquireThreadOwnership:
        // The mirror case: the worker gives the device up so that the client can take it. The
        // signal must not come earlier, or the client could go on while this thread still holds
        // the device.
        device.ReleaseThreadOwnership();
        m_OwnsDevice = false;
        m_SignalSemaphore.Signal();
        return true;
    case GfxCommand::SetFrameTimingManager:
    {
        const GfxCmdTwoWords::Rec words = Read<GfxCmdSetFrameTimingManager>(queue).record;
        // The pointer is recorded as two 32-bit words, low word first, and joined again here.
        device.SetFrameTimingManager(PointerFrom<FrameTimingManager>(JoinWords(words.first, words.second)));
        queue.ReleaseRead();
        return true;
    }
    case GfxCommand::BeginGpuProfileSample:
        // The marker travels by address, so it has to remain valid until the worker reaches this
        // command.
        device.BeginGpuProfileSample(static_cast<const ProfilerMarker*>(Read<GfxCmdAddress>(queue).address));
        return true;
    case GfxCommand::EndGpuProfileSample:
        device.EndGpuProfileSample(static_cast<const ProfilerMarker*>(Read<GfxCmdAddress>(queue).address));
        return true;
    case GfxCommand::Quit:
        // Quit makes no device call. It answers the waiting side and then ends the run through
        // `result`.
        m_SignalSemaphore.Signal();
        result = 1;
        return true;

    // --- immediate mode ---
    case GfxCommand::ImmediateVertex:
    {
        const GfxCmdVector3::Rec v = Read<GfxCmdVector3>(queue).record;
        device.ImmediateVertex(v.x, v.y, v.z);
        return true;
    }
    case GfxCommand::ImmediateNormal:
    {
        const GfxCmdVector3::Rec v = Read<GfxCmdVector3>(queue).record;
        device.ImmediateNormal(v.x, v.y, v.z);
        return true;
    }
    case GfxCommand::ImmediateColor:
    {
        const ColorRGBAf c = Read<GfxCmdColor>(queue).color;
        device.ImmediateColor(c.r, c.g, c.b, c.a);
        return true;
    }
    case GfxCommand::ImmediateTexCoord:
    {
        const GfxCmdVector3::Rec v = Read<GfxCmdVector3>(queue).record;
        device.ImmediateTexCoord(v.x, v.y, v.z);
        return true;
    }
    case GfxCommand::ImmediateTexCoordIndexed:
    {
        // The texture unit is recorded ahead of the three coordinates, which is why this command
        // has a record of its own instead of the plain vector one.
        const GfxCmdTexCoordIndexed::Rec v = Read<GfxCmdTexCoordIndexed>(queue).record;
        device.ImmediateTexCoordIndexed(static_cast<int32_t>(v.unit), v.x, v.y, v.z);
        return true;
    }
    case GfxCommand::ImmediateBegin:
    {
        // The first word is the primitive type; the second is passed on unchanged.
        const GfxCmdTwoWords::Rec begin = Read<GfxCmdTwoWords>(queue).record;
        device.ImmediateBegin(static_cast<GfxPrimitiveType>(begin.first), begin.second);
        return true;
    }
    case GfxCommand::ImmediateEnd:
        device.ImmediateEnd();
        return true;

    // --- readback and statistics ---
    case GfxCommand::ReadbackImage:
    {
        // The record carries pointers to the image and to the result. Both are used on this
        // thread, so they have to stay valid until the signal, and the outcome is stored as 1 or 0
        // before it is given.
        const GfxCmdReadbackImage::Rec readback = Read<GfxCmdReadbackImage>(queue).record;
        const int32_t* r = readback.rect;
        *readback.result = device.ReadbackImage(r[0], r[1], r[2], r[3], *readback.image) ? 1 : 0;
        m_SignalSemaphore.Signal();
        return true;
    }
    case GfxCommand::ReadPixels:
    {
        // Works like ReadbackImage, with the outcome stored ahead of the signal, but takes six
        // values, and the device expects the image as its first argument.
        const GfxCmdReadPixels::Rec read = Read<GfxCmdReadPixels>(queue).record;
        const int32_t* v = read.values;
        *read.result = device.ReadPixels(*read.image, v[0], v[1], v[2], v[3], v[4], v[5]) ? 1 : 0;
        m_SignalSemaphore.Signal();
        return true;
    }
    case GfxCommand::BeginStats:
        device.BeginStats();
        return true;
    case GfxCommand::BeginStatsTiming:
        // The timing commands and SynchronizeStats go to the worker's own methods, while begin,
        // save and restore go straight to the device.
        BeginStatsTiming();
        return true;
    case GfxCommand::EndStatsTiming:
        EndStatsTiming();
        return true;
    case GfxCommand::SaveStats:
        device.SaveStats();
        return true;
    case GfxCommand::RestoreStats:
        device.RestoreStats();
        return true;
    case GfxCommand::SynchronizeStats:
        SynchronizeStats();
        return true;

    // --- compute buffers and plug-in events ---
    case GfxCommand::IssuePluginEventAndData:
    {
        const GfxCmdIssuePluginEventAndData event = Read<GfxCmdIssuePluginEventAndData>(queue);
        // A size above zero means the data itself follows in the stream; zero means an address
        // payload follows instead. Size 16 reads 16 bytes, size 0 reads one GfxCmdAddress. The
        // conditional runs only one of the two reads, which keeps the stream in step. The cast is
        // there because the device takes a pointer to non-const data.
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
        // The data is never passed by address for this command, so no flag is consulted. The block
        // is held until the device call has returned.
        const void* data = ReadDataBlock(queue, set.size, false);
        device.SetComputeBufferData(set.buffer, data, set.size, static_cast<uint32_t>(set.offset));
        ReleaseDataBlock(queue);
        return true;
    }
    case GfxCommand::GetComputeBufferData:
    {
        const GfxCmdGetComputeBufferData get = Read<GfxCmdGetComputeBufferData>(queue);
        // The device writes straight into the destination recorded with the command, so that
        // memory has to stay valid until the signal below tells the waiting thread that the data
        // is there.
        device.GetComputeBufferData(get.buffer, get.destination, get.size, static_cast<uint32_t>(get.offset));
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
        // The slot index is passed as recorded, while the target is wrapped as a texture id.
        device.SetRandomWriteTargetTexture(target.index, TextureID(target.target));
        return true;
    }
    case GfxCommand::ClearRandomWriteTargets:
        device.ClearRandomWriteTargets();
        return true;

    // --- display lists ---
    case GfxCommand::DisplayListCall:
        // The queue is handed over with the command's payload still unread; CallDisplayList has to
        // consume it.
        CallDisplayList(queue);
        return true;
    case GfxCommand::DisplayListEnd:
        // Ends the run with the same result as Quit, but signals no semaphore, as no answer is
        // given at the end of a list.
        queue.ReleaseRead();
        result = 1;
        return true;

    default:
        // Commands not listed above are offered to the state family first and to the program
        // family only if that one declines. A family must therefore decline without reading from
        // the queue, or the next would start in the middle of the payload. If both decline, the
        // command is reported as not handled.
        return ExecuteStateCommand(static_cast<GfxCommand>(commandId), queue) ||
               ExecuteProgramCommand(static_cast<GfxCommand>(commandId), queue);
    }
}
