// The client's immediate mode, readbacks and grabs, the contents tracking of its surfaces, the
// settings it mirrors (global depth bias, stereo render mode, draw buffers, discards, XR notices)
// and the frame statistics; and the worker's replay of their commands. Immediate mode is recorded
// call by call and replayed on the real device's own immediate state; a readback waits for the
// worker's answer; the statistics the main thread reads are the client's own, with the worker's
// numbers brought over by SynchronizeStats.
#include "Runtime/GfxDeviceThreaded/GfxDeviceClient.h"

#include "PlatformDependent/iPhonePlayer/PlatformClock.h"
#include "Runtime/GfxDeviceThreaded/GfxDeviceWorker.h"
#include "Runtime/Threads/ThreadedStreamBuffer.h"

namespace GfxDeviceClientImmediateCpp
{
// The per-frame values of the statistics (what BeginStats resets, SaveStats keeps): all but the
// running frame timer and the memory of the live render textures, which stay as the target has them.
void CopyFrameValues(GfxDeviceStats& target, const GfxDeviceStats& source)
{
    // The whole struct is assigned and three fields are put back, so a statistic added to
    // GfxDeviceStats is carried over without a change here, while one that must survive a reset
    // needs its own save and restore.
    const bool timingActive = target.timingActive;
    const double timingStart = target.timingStart;
    const int64_t renderTextureBytes = target.renderTextureBytes;
    target = source;
    target.timingActive = timingActive;
    target.timingStart = timingStart;
    target.renderTextureBytes = renderTextureBytes;
}

// The timebase ratio turns ticks into nanoseconds, then 1e9 turns those into seconds: 24,000,000
// ticks at 125/3 are 1,000,000,000 ns, so 1.0. The cast to double comes first, so the product
// cannot overflow as an integer would.
double TicksToSeconds(uint64_t ticks)
{
    uint32_t numerator = 1;
    uint32_t denominator = 1;
    GetTimebase(numerator, denominator);
    return static_cast<double>(ticks) * numerator / denominator / 1000000000.0;
}
} // namespace GfxDeviceClientImmediateCpp

// --- immediate mode: every vertex submits, so the worker draws a long primitive as it grows ---

void GfxDeviceClient::ImmediateVertex(float x, float y, float z)
{
    // Without serialization the call runs on the real device at once, on this thread, and nothing
    // enters the queue. The other immediate calls branch the same way.
    if (!m_Serialize)
        return m_RealDevice->ImmediateVertex(x, y, z);
    WriteCommand(GfxCommand::ImmediateVertex, GfxCmdVector3{{x, y, z}});
    SubmitCommands();
}

void GfxDeviceClient::ImmediateNormal(float x, float y, float z)
{
    if (!m_Serialize)
        return m_RealDevice->ImmediateNormal(x, y, z);
    // Not submitted here: a normal matters to the vertices after it, and the next ImmediateVertex
    // submits both, in recorded order. Colour and texture coordinates rely on the same.
    WriteCommand(GfxCommand::ImmediateNormal, GfxCmdVector3{{x, y, z}});
}

void GfxDeviceClient::ImmediateColor(float r, float g, float b, float a)
{
    if (!m_Serialize)
        return m_RealDevice->ImmediateColor(r, g, b, a);
    WriteCommand(GfxCommand::ImmediateColor, GfxCmdColor{ColorRGBAf(r, g, b, a)});
}

void GfxDeviceClient::ImmediateTexCoord(float x, float y, float z)
{
    if (!m_Serialize)
        return m_RealDevice->ImmediateTexCoord(x, y, z);
    WriteCommand(GfxCommand::ImmediateTexCoord, GfxCmdVector3{{x, y, z}});
}

void GfxDeviceClient::ImmediateTexCoordIndexed(int32_t unit, float x, float y, float z)
{
    if (!m_Serialize)
        return m_RealDevice->ImmediateTexCoordIndexed(unit, x, y, z);
    // The unit travels as an unsigned word and the worker casts it back, so the value arrives
    // unchanged, even a negative one.
    WriteCommand(GfxCommand::ImmediateTexCoordIndexed, GfxCmdTexCoordIndexed{{static_cast<uint32_t>(unit), x, y, z}});
}

void GfxDeviceClient::ImmediateBegin(GfxPrimitiveType type, uint32_t channelMask)
{
    if (!m_Serialize)
        return m_RealDevice->ImmediateBegin(type, channelMask);
    WriteCommand(GfxCommand::ImmediateBegin, GfxCmdTwoWords{{static_cast<uint32_t>(type), channelMask}});
    SubmitCommands();
}

void GfxDeviceClient::ImmediateEnd()
{
    // Runs ahead of the mode branch, so the active targets are marked as drawn to whether the
    // primitive is recorded or passed straight on. The marking happens here, at the end of the
    // primitive, not per vertex.
    BeforeDrawCall();
    if (!m_Serialize)
        return m_RealDevice->ImmediateEnd();
    WriteCommand(GfxCommand::ImmediateEnd);
    SubmitCommands();
}

// --- readbacks and grabs ---

bool GfxDeviceClient::ReadbackImage(int32_t x, int32_t y, int32_t width, int32_t height, ImageReference& image)
{
    if (!RecordsAndWaits())
        return m_RealDevice->ReadbackImage(x, y, width, height, image);
    // The worker writes the image and then this cell, before it signals.
    uint8_t result = 0;
    // The record points at the caller's image and at a local of this function, so this must not
    // return before the worker has written both. That is why the call waits instead of just
    // submitting.
    RecordAndWait(
        [&]
        {
            WriteCommand(GfxCommand::ReadbackImage);
            GfxCmdReadbackImage readback;
            readback.record = {{x, y, width, height}, &image, &result};
            WritePayload(readback);
        });
    return result != 0;
}

bool GfxDeviceClient::ReadPixels(ImageReference& image, int32_t x, int32_t y, int32_t width, int32_t height,
                                 int32_t destinationX, int32_t destinationY)
{
    if (!RecordsAndWaits())
        return m_RealDevice->ReadPixels(image, x, y, width, height, destinationX, destinationY);
    uint8_t result = 0;
    RecordAndWait(
        [&]
        {
            WriteCommand(GfxCommand::ReadPixels);
            GfxCmdReadPixels read;
            // The six values are the source rectangle followed by the destination position; the
            // replay reads them by index, 0 to 3 and 4 to 5, so both sides must keep this order.
            read.record = {&image, {x, y, width, height, destinationX, destinationY}, &result};
            WritePayload(read);
        });
    return result != 0;
}

// The grabbed surface's contents are worth loading when it is bound next.
void GfxDeviceClient::GrabIntoRenderTexture(RenderSurfaceHandle color, RenderSurfaceHandle secondary, int32_t x,
                                            int32_t y, int32_t width, int32_t height)
{
    if (!m_Serialize)
    {
        // The real device knows its own surfaces, not the client's, so the handles are translated
        // before the call.
        m_RealDevice->GrabIntoRenderTexture(RenderSurfaceHandle(RealSurfaceOf(color.object)),
                                            RenderSurfaceHandle(RealSurfaceOf(secondary.object)), x, y, width, height);
    }
    else
    {
        WriteCommand(GfxCommand::GrabIntoRenderTexture);
        GfxCmdGrabIntoRenderTexture grab;
        // The client's surfaces are recorded as they are; the worker looks up their real
        // counterparts at replay. Nothing waits here, so the surfaces must still exist when the
        // command is reached.
        grab.record = {static_cast<ClientRenderSurface*>(color.object),
                       static_cast<ClientRenderSurface*>(secondary.object),
                       {x, y, width, height}};
        WritePayload(grab);
        SubmitCommands();
    }
    // Set in both modes, on the client's surface and at recording time, so a later bind on this
    // thread sees it without waiting for the worker. The secondary surface keeps its load action.
    if (color.object != nullptr)
        color.object->loadAction = kLoadActionLoad;
}

// --- contents tracking: the client's own, never recorded ---

void GfxDeviceClient::SetContentsOfActiveTargets(SurfaceContentsState state, bool colors, bool depth)
{
    // Slots without a bound surface are null and are skipped.
    if (colors)
        for (ClientRenderSurface* surface : m_ActiveColorSurfaces)
            if (surface != nullptr)
                surface->contentsState = state;
    if (depth && m_ActiveDepthSurface != nullptr)
        m_ActiveDepthSurface->contentsState = state;
}

void GfxDeviceClient::BeforeDrawCall()
{
    // Outside tracking a draw leaves the states as they were. The two resets below do not ask and
    // take effect at any time.
    if (IsTrackingContents())
        SetContentsOfActiveTargets(SurfaceContentsState::Drawn, true, true);
}

void GfxDeviceClient::ResetRenderTargetClearState()
{
    SetContentsOfActiveTargets(SurfaceContentsState::Unknown, true, true);
}

void GfxDeviceClient::ResetRenderSurfaceClearState(RenderSurfaceHandle surface)
{
    if (surface.object != nullptr)
        static_cast<ClientRenderSurface*>(surface.object)->contentsState = SurfaceContentsState::Unknown;
}

void GfxDeviceClient::PrepareStereoDraw(const void*) {}

// --- mirrored settings ---

void GfxDeviceClient::SetGlobalDepthBias(float bias, float slopeBias)
{
    // The base class keeps the client's copy, set in both modes; GetGlobalDepthBias answers from
    // it.
    GfxDevice::SetGlobalDepthBias(bias, slopeBias);
    if (!m_Serialize)
        return m_RealDevice->SetGlobalDepthBias(bias, slopeBias);
    WriteCommand(GfxCommand::SetGlobalDepthBias, GfxCmdSetGlobalDepthBias{bias, slopeBias});
}

void GfxDeviceClient::GetGlobalDepthBias(float& bias, float& slopeBias) const
{
    // No wait and no command: the answer is the value last set on this client, even if the worker
    // has not yet replayed it.
    GfxDevice::GetGlobalDepthBias(bias, slopeBias);
}

void GfxDeviceClient::SetDrawBuffers(int32_t flag)
{
    if (!m_Serialize)
        return m_RealDevice->SetDrawBuffers(flag);
    WriteCommand(GfxCommand::SetDrawBuffers, GfxCmdInt{flag});
}

// The stream carries a value the device interface does not take: 0.
void GfxDeviceClient::DiscardRenderTargetContents()
{
    if (!m_Serialize)
        return m_RealDevice->DiscardRenderTargetContents();
    WriteCommand(GfxCommand::DiscardRenderTargetContents, GfxCmdInt{0});
}

void GfxDeviceClient::SetStereoRenderMode(int32_t mode)
{
    // Compared with the client's own mode, so a repeated value costs neither a command nor a call
    // on the real device.
    if (mode == GetStereoRenderMode())
        return;
    {
        // The inner block ends this scope before the mode is passed on; it covers the update of
        // the client's own copy and nothing else.
        const OwnCopyScope own(*this);
        GfxDevice::SetStereoRenderMode(mode);
    }
    if (!m_Serialize)
        return m_RealDevice->SetStereoRenderMode(mode);
    WriteCommand(GfxCommand::SetStereoRenderMode, GfxCmdInt{mode});
}

void GfxDeviceClient::NotifyXRDevice(uint32_t request, uint32_t argument)
{
    if (!m_Serialize)
        return m_RealDevice->NotifyXRDevice(request, argument);
    WriteCommand(GfxCommand::NotifyXRDevice, GfxCmdTwoWords{{request, argument}});
    SubmitCommands();
}

// --- statistics: the client's own for the main thread, the real device's on the worker ---

void GfxDeviceClient::BeginStats()
{
    // Assigning a default-constructed GfxDeviceStats is the reset; CopyFrameValues keeps a running
    // timer and the render texture memory out of it.
    GfxDeviceClientImmediateCpp::CopyFrameValues(GetStats(), GfxDeviceStats());
    if (!m_Serialize)
        return m_RealDevice->BeginStats();
    WriteCommand(GfxCommand::BeginStats);
}

// The timer's run is the tracking of the surfaces' contents: the back buffer starts unknown.
void GfxDeviceClient::BeginStatsTiming()
{
    m_BackBufferColor->contentsState = SurfaceContentsState::Unknown;
    m_BackBufferDepth->contentsState = SurfaceContentsState::Unknown;
    GfxDevice::BeginStatsTiming();
    if (!m_Serialize)
        return m_RealDevice->BeginStatsTiming();
    // Starts the count of blocked time afresh, so EndStatsTiming subtracts the waits of this run
    // and not those before it. The command below is written after the reset because a wait for
    // room there already falls inside the running timer.
    ResetWriterBlockedTicks();
    WriteCommand(GfxCommand::BeginStatsTiming);
}

// The time the main thread spent waiting for room in the queue is not its own frame time.
void GfxDeviceClient::EndStatsTiming()
{
    // The timer must be stopped before the correction below. With 16 ms measured and 4 ms of them
    // blocked on a full queue, the run adds 12 ms to timingTotal. A wait while writing the end
    // command comes after the timer and is not subtracted.
    GfxDevice::EndStatsTiming();
    if (!m_Serialize)
        return m_RealDevice->EndStatsTiming();
    GetStats().timingTotal -= GfxDeviceClientImmediateCpp::TicksToSeconds(GetWriterBlockedTicks());
    WriteCommand(GfxCommand::EndStatsTiming);
}

void GfxDeviceClient::SaveStats()
{
    // There is one saved set, so a second save replaces the first. The real device saves its own
    // numbers through the command or the direct call, and RestoreStats brings back both sides.
    GfxDeviceClientImmediateCpp::CopyFrameValues(m_SavedFrameStats, GetStats());
    if (!m_Serialize)
        return m_RealDevice->SaveStats();
    WriteCommand(GfxCommand::SaveStats);
}

void GfxDeviceClient::RestoreStats()
{
    GfxDeviceClientImmediateCpp::CopyFrameValues(GetStats(), m_SavedFrameStats);
    if (!m_Serialize)
        return m_RealDevice->RestoreStats();
    WriteCommand(GfxCommand::RestoreStats);
}

// The worker's numbers as of its last synchronisation (a call behind); without a worker, or while
// this thread holds the device, the real device's own.
void GfxDeviceClient::SynchronizeStats()
{
    GfxDeviceStats real;
    if (!m_Threaded || !m_Serialize)
    {
        // Overwrites the client's own counts, apart from the fields CopyFrameValues preserves.
        GfxDeviceClientImmediateCpp::CopyFrameValues(GetStats(), m_RealDevice->GetStats());
        return;
    }
    // The numbers are fetched before the next request is recorded, so nothing blocks: the third
    // call gets at best what the worker stored for the second call's command, and its own command
    // serves the fourth.
    m_DeviceWorker->GetLastFrameStats(real);
    GfxDeviceClientImmediateCpp::CopyFrameValues(GetStats(), real);
    WriteCommand(GfxCommand::SynchronizeStats);
}

// --- the worker's replay ---

bool GfxDeviceWorker::ExecuteImmediateCommand(GfxCommand command, ThreadedStreamBuffer& queue)
{
    // Returns true when the command was one of these. Each case with a payload must read exactly
    // the type the client wrote, as the next command starts right behind it; a size mismatch would
    // misread the rest of the stream.
    GfxDevice& device = *m_RealDevice;
    switch (command)
    {
    case GfxCommand::ImmediateVertex:
    {
        const GfxCmdVector3::Rec v = GfxReadPayload<GfxCmdVector3>(queue).record;
        device.ImmediateVertex(v.x, v.y, v.z);
        return true;
    }
    case GfxCommand::ImmediateNormal:
    {
        const GfxCmdVector3::Rec v = GfxReadPayload<GfxCmdVector3>(queue).record;
        device.ImmediateNormal(v.x, v.y, v.z);
        return true;
    }
    case GfxCommand::ImmediateColor:
    {
        const ColorRGBAf c = GfxReadPayload<GfxCmdColor>(queue).color;
        device.ImmediateColor(c.r, c.g, c.b, c.a);
        return true;
    }
    case GfxCommand::ImmediateTexCoord:
    {
        const GfxCmdVector3::Rec v = GfxReadPayload<GfxCmdVector3>(queue).record;
        device.ImmediateTexCoord(v.x, v.y, v.z);
        return true;
    }
    case GfxCommand::ImmediateTexCoordIndexed:
    {
        const GfxCmdTexCoordIndexed::Rec v = GfxReadPayload<GfxCmdTexCoordIndexed>(queue).record;
        device.ImmediateTexCoordIndexed(static_cast<int32_t>(v.unit), v.x, v.y, v.z);
        return true;
    }
    case GfxCommand::ImmediateBegin:
    {
        const GfxCmdTwoWords::Rec begin = GfxReadPayload<GfxCmdTwoWords>(queue).record;
        device.ImmediateBegin(static_cast<GfxPrimitiveType>(begin.first), begin.second);
        return true;
    }
    case GfxCommand::ImmediateEnd:
        device.ImmediateEnd();
        return true;
    case GfxCommand::ReadbackImage:
    {
        const GfxCmdReadbackImage::Rec readback = GfxReadPayload<GfxCmdReadbackImage>(queue).record;
        const int32_t* r = readback.rect;
        *readback.result = device.ReadbackImage(r[0], r[1], r[2], r[3], *readback.image) ? 1 : 0;
        // Signalled last: the waiting client may return at once, and the result cell on its stack
        // is then gone.
        m_SignalSemaphore.Signal();
        return true;
    }
    case GfxCommand::ReadPixels:
    {
        const GfxCmdReadPixels::Rec read = GfxReadPayload<GfxCmdReadPixels>(queue).record;
        const int32_t* v = read.values;
        *read.result = device.ReadPixels(*read.image, v[0], v[1], v[2], v[3], v[4], v[5]) ? 1 : 0;
        // As for ReadbackImage, the image and the result must be written before the client is
        // released.
        m_SignalSemaphore.Signal();
        return true;
    }
    case GfxCommand::GrabIntoRenderTexture:
    {
        const GfxCmdGrabIntoRenderTexture::Rec grab = GfxReadPayload<GfxCmdGrabIntoRenderTexture>(queue).record;
        const int32_t* r = grab.rect;
        // Translated here, when the command's turn comes, as the counterpart of the direct path in
        // the client.
        device.GrabIntoRenderTexture(RenderSurfaceHandle(RealSurfaceOf(grab.color)),
                                     RenderSurfaceHandle(RealSurfaceOf(grab.secondary)), r[0], r[1], r[2], r[3]);
        return true;
    }
    case GfxCommand::BeginStats:
        device.BeginStats();
        return true;
    case GfxCommand::BeginStatsTiming:
        // The timing commands and SynchronizeStats go to the worker's own methods, whereas reset,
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
        // No semaphore is signalled, because the client does not wait for this command; it picks
        // the numbers up in a later SynchronizeStats.
        SynchronizeStats();
        return true;
    case GfxCommand::SetGlobalDepthBias:
    {
        const GfxCmdSetGlobalDepthBias bias = GfxReadPayload<GfxCmdSetGlobalDepthBias>(queue);
        device.SetGlobalDepthBias(bias.bias, bias.slopeBias);
        return true;
    }
    case GfxCommand::SetDrawBuffers:
        device.SetDrawBuffers(GfxReadPayload<GfxCmdInt>(queue).value);
        return true;
    case GfxCommand::DiscardRenderTargetContents:
        // The value is not used, but it must be taken out of the queue, or the next command would
        // be read from this payload.
        GfxReadPayload<GfxCmdInt>(queue);
        device.DiscardRenderTargetContents();
        return true;
    case GfxCommand::SetStereoRenderMode:
        device.SetStereoRenderMode(GfxReadPayload<GfxCmdInt>(queue).value);
        return true;
    case GfxCommand::NotifyXRDevice:
    {
        const GfxCmdTwoWords::Rec words = GfxReadPayload<GfxCmdTwoWords>(queue).record;
        device.NotifyXRDevice(words.first, words.second);
        return true;
    }
    default:
        // Not one of these commands: no payload has been read, so the caller can still handle it
        // elsewhere.
        return false;
    }
}
