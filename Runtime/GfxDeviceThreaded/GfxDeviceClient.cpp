#include "Runtime/GfxDeviceThreaded/GfxDeviceClient.h"

#include "PlatformDependent/iPhonePlayer/PlatformClock.h"
#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDeviceThreaded/GfxDeviceWorker.h"
#include "Runtime/GfxDeviceThreaded/ThreadedDynamicVBO.h"
#include "Runtime/Logging/ConsolePrint.h"
#include "Runtime/Logging/ErrorMacros.h"
#include "Runtime/ThreadPrimitives/CurrentThread.h"
#include "Runtime/Threads/ThreadedStreamBuffer.h"

#include <atomic>
#include <new>

namespace GfxDeviceClientCpp
{
// The main thread's time blocked on a full command queue: the queue calls the hook on the writing
// thread before it sleeps for space (true) and after it wakes (false). Process-wide, as the stream's
// hook takes no user data.
constexpr int64_t kNotBlocked = -2;
std::atomic<uint64_t> s_BlockedTicks{0};
std::atomic<uint64_t> s_BlockCount{0};
std::atomic<int64_t> s_BlockStart{kNotBlocked};
std::atomic<GfxDeviceClient::TickSource> s_TickSource{nullptr};

void WriterBlockedHook(bool blocked)
{
    const GfxDeviceClient::TickSource source = s_TickSource.load(std::memory_order_acquire);
    const uint64_t now = source != nullptr ? source() : GetPlatformTicks();
    if (blocked)
    {
        s_BlockStart.store(static_cast<int64_t>(now), std::memory_order_relaxed);
        s_BlockCount.fetch_add(1, std::memory_order_relaxed);
        return;
    }
    const int64_t start = s_BlockStart.exchange(kNotBlocked, std::memory_order_relaxed);
    if (start != kNotBlocked)
        s_BlockedTicks.fetch_add(now - static_cast<uint64_t>(start), std::memory_order_relaxed);
}

DynamicVBO* MakeThreadedDynamicVBO(GfxDevice& device)
{
    return QUARN_NEW_ARGS(ThreadedDynamicVBO, device.GetMemoryLabel(), static_cast<GfxDeviceClient&>(device));
}
} // namespace GfxDeviceClientCpp

GfxDeviceClient::GfxDeviceClient(MemLabelId label, uint32_t, uint32_t queueSize) : GfxDevice(label)
{
    m_Threaded = GetGfxThreadingMode() != GfxThreadingMode::SingleThreaded;
    m_Serialize = m_Threaded;
    // A block takes at most a quarter of the ring, so that a small ring never fills before its block
    // is handed over (the writer would then wait for a worker that had nothing to read).
    m_SubmissionBlockBytes = std::min(kSubmissionBlockBytes, queueSize / 4);
    if (m_Threaded)
    {
        m_RecordingContexts[0].queue = QUARN_NEW_ARGS(ThreadedStreamBuffer, kMemGfxThread,
                                                      ThreadedStreamBuffer::Mode::Circular, queueSize, kMemGfxThread);
        m_RecordingContexts[0].queue->SetWriterWaitNotifyHook(&GfxDeviceClientCpp::WriterBlockedHook);
    }
    m_RecordingContexts[1].queue =
        QUARN_NEW_ARGS(ThreadedStreamBuffer, kMemGfxThread, ThreadedStreamBuffer::Mode::Growable, 0u, kMemGfxThread);
    m_CurrentContext = &m_RecordingContexts[0];
    m_CurrentQueue = m_RecordingContexts[0].queue;
    CreateStateCaches();
    m_DeviceWorker = QUARN_NEW_ARGS(GfxDeviceWorker, label, m_RecordingContexts[0].queue);
    CreateBackBufferWrappers();
    SetDynamicVBOFactory(&GfxDeviceClientCpp::MakeThreadedDynamicVBO);
    GetDynamicVBO();
    AttachRealDevice(nullptr);
}

GfxDeviceClient::~GfxDeviceClient()
{
    // Owners of objects made through the client release them while the worker and the real device run.
    NotifyShutdown();
    // The client's own default vertex buffers and quad index buffers were made on the real device,
    // which frees only the buffers it made for itself: they go through the queue before the quit.
    // Adopted ones are the real device's.
    if (m_AdoptedDefaultVertexBuffers)
        AdoptDefaultVertexBuffers(nullptr, nullptr);
    if (m_RealDevice != nullptr)
        ReleaseDeviceResources();
    if (m_Threaded && m_RealDevice != nullptr)
        WriteQueueCommandAndWait(GfxCommand::Quit);
    // The worker thread ended with the quit command; it is joined before its queue goes.
    m_DeviceWorker->StopThread();
    for (ClientRecordingContext& context : m_RecordingContexts)
    {
        QUARN_DELETE(context.queue, kMemGfxThread);
        context.queue = nullptr;
    }
    m_CurrentQueue = nullptr;
    QUARN_DELETE(m_DeviceWorker, GetMemoryLabel());
    m_DeviceWorker = nullptr;
    m_RealDevice = nullptr;
    FreeClientSurface(m_BackBufferColor, kMemGfxThread);
    FreeClientSurface(m_BackBufferDepth, kMemGfxThread);
    m_BackBufferColor = nullptr;
    m_BackBufferDepth = nullptr;
    DestroyStateCaches();
}

void GfxDeviceClient::AttachRealDevice(GfxDevice* device)
{
    m_RealDevice = device;
    PointBackBufferWrappersAtRealDevice();
    if (device == nullptr)
    {
        SetRenderer(kGfxRendererNull);
        GfxDevice::SetMaxBufferedFrames(1);
        return;
    }
    SetRenderer(device->GetRenderer());
    GfxDevice::SetMaxBufferedFrames(device->GetMaxBufferedFrames());
    // Asked once here: afterwards the client answers it without the worker.
    m_RenderTargetCacheKey = device->GetRenderTargetCacheKey();
    // The wrappers start with the real back buffer's sizes; presents that rebuild it pass on the
    // later ones.
    const RenderSurfaceBase* color = device->GetBackBufferColorSurface().object;
    const RenderSurfaceBase* depth = device->GetBackBufferDepthSurface().object;
    if (color != nullptr && depth != nullptr)
        TakeBackBufferSizes(*color, *depth);
    // Buffers that keep their size are the real device's, handed out as they are.
    m_AdoptedDefaultVertexBuffers = GetGraphicsCaps().m_HasFixedDefaultVertexBuffers;
    if (m_AdoptedDefaultVertexBuffers)
        AdoptDefaultVertexBuffers(device->GetDefaultVertexBuffer(0, 0), device->GetDefaultVertexBuffer(1, 0));
}

void GfxDeviceClient::StartWithRealDevice(GfxDevice* device)
{
    m_DeviceWorker->SetRealDevice(device);
    AttachRealDevice(device);
    SetRealGfxDevice(device);
    if (m_Threaded)
        m_DeviceWorker->StartThread();
    // In the threaded modes an exchange with the worker: it returns once the worker runs and owns
    // the real device.
    AcquireThreadOwnership();
    ReleaseThreadOwnership();
}

void GfxDeviceClient::StopWorkerThread()
{
    if (!m_Threaded || m_RealDevice == nullptr)
        return;
    WriteQueueCommandAndWait(GfxCommand::AcquireThreadOwnership);
    WriteQueueCommandAndWait(GfxCommand::Quit);
    m_DeviceWorker->StopThread();
    m_RealDevice->AcquireThreadOwnership();
    SetRealGfxDevice(m_RealDevice);
    SetRealGfxDeviceThread(CurrentThread::GetID());
    m_Threaded = false;
    m_Serialize = false;
    m_ThreadOwnershipCount = 0;
}

// --- recording ---

void GfxDeviceClient::SetCurrentRecordingContext(int index)
{
    QUARN_ASSERT(index == 0 || index == 1);
    m_RecordingDepth = index;
    m_CurrentContext = &m_RecordingContexts[index];
    m_CurrentQueue = m_CurrentContext->queue;
    // Back in context 0 a client whose main thread holds the device keeps forwarding.
    m_Serialize = m_RecordingDepth != 0 || (m_Threaded && m_ThreadOwnershipCount <= 0);
}

void GfxDeviceClient::ResetHandOverCounts()
{
    for (uint64_t& count : m_HandOvers)
        count = 0;
}

void GfxDeviceClient::WriteBufferData(const void* data, size_t size, bool byAddress)
{
    ThreadedStreamBuffer& queue = *m_CurrentQueue;
    if (byAddress)
    {
        GfxWriteItem(queue, data, 8);
        queue.SubmitWrite();
        return;
    }
    // The reader decides the same way from the size alone (GfxDeviceWorker::ReadDataBlock).
    if (size > static_cast<size_t>(queue.GetMaxInPlaceSize()))
    {
        queue.WriteChunked(data, static_cast<uint32_t>(size), 4, ThreadedStreamBuffer::kDefaultChunkSize);
        return;
    }
    // WriteData submits what came before, so that the worker can make the room the block needs.
    queue.WriteData(data, static_cast<uint32_t>(size));
    queue.SubmitWrite();
}

void GfxDeviceClient::WaitForWorkerSignal()
{
    m_DeviceWorker->WaitForSignal();
}

void GfxDeviceClient::WriteQueueCommandAndWait(GfxCommand command)
{
    ThreadedStreamBuffer& queue = *m_RecordingContexts[0].queue;
    GfxWriteItem(queue, static_cast<uint32_t>(command), 4);
    queue.SubmitWrite();
    m_DeviceWorker->WaitForSignal();
    // The worker ran every present recorded before the command.
    FollowPresentedBackBuffer();
}

uint64_t GfxDeviceClient::GetWriterBlockedTicks()
{
    return GfxDeviceClientCpp::s_BlockedTicks.load(std::memory_order_relaxed);
}

uint64_t GfxDeviceClient::GetWriterBlockCount()
{
    return GfxDeviceClientCpp::s_BlockCount.load(std::memory_order_relaxed);
}

void GfxDeviceClient::ResetWriterBlockedTicks()
{
    GfxDeviceClientCpp::s_BlockedTicks.store(0, std::memory_order_relaxed);
}

void GfxDeviceClient::SetWriterBlockedTickSource(TickSource source)
{
    GfxDeviceClientCpp::s_TickSource.store(source, std::memory_order_release);
}

// --- thread ownership: a rendezvous, so that exactly one thread drives the real device ---

void GfxDeviceClient::AcquireThreadOwnership()
{
    if (!m_Threaded)
        return;
    if (m_ThreadOwnershipCount++ > 0)
        return;
    // The worker lets go of the device and signals; only then does this thread take it.
    WriteQueueCommandAndWait(GfxCommand::AcquireThreadOwnership);
    m_RealDevice->AcquireThreadOwnership();
    SetRealGfxDeviceThread(CurrentThread::GetID());
    m_Serialize = false;
}

void GfxDeviceClient::ReleaseThreadOwnership()
{
    if (!m_Threaded)
        return;
    // A release without its acquire would hand the worker a device it already owns.
    QUARN_FAIL_RETURN_VOID_IF(m_ThreadOwnershipCount <= 0, "ReleaseThreadOwnership without AcquireThreadOwnership");
    if (--m_ThreadOwnershipCount > 0)
        return;
    m_RealDevice->ReleaseThreadOwnership();
    m_Serialize = true;
    WriteQueueCommandAndWait(GfxCommand::ReleaseThreadOwnership);
}

// --- creation ---

GfxDevice* CreateClientGfxDevice(int32_t renderer, uint32_t flags)
{
    const GfxThreadingMode mode = GetGfxThreadingMode();
    if (mode == GfxThreadingMode::Direct || mode == GfxThreadingMode::DirectNativeJobs)
    {
        GfxDevice* device = CreateRealGfxDevice(renderer);
        if (device == nullptr)
            return nullptr;
        SetRealGfxDevice(device);
        SetRealGfxDeviceThread(CurrentThread::GetID());
        return device;
    }
    PrintConsoleMessage("GfxDevice: creating device client; threaded=%i\n", IsThreadedGfxMode(mode) ? 1 : 0);
    void* memory = AllocateWithLabel(sizeof(GfxDeviceClient), kMemGfxDevice, 32, __FILE__, __LINE__);
    GfxDeviceClient* client = new (memory) GfxDeviceClient(kMemGfxDevice, flags, GfxDeviceClient::kCommandQueueSize);
    GfxDevice* real = CreateRealGfxDevice(renderer);
    if (real == nullptr)
    {
        QUARN_DELETE(client, kMemGfxDevice);
        return nullptr;
    }
    client->StartWithRealDevice(real);
    return client;
}

void StopGfxDeviceClientWorker()
{
    GfxDevice* device = GetUncheckedGfxDevice();
    if (device == nullptr || device == GetUncheckedRealGfxDevice())
        return;
    static_cast<GfxDeviceClient*>(device)->StopWorkerThread();
}
