// The Metal device's frames: the back buffer made the target once per frame index, the drawable
// presented on the frame's command buffer, frame submission under the frame semaphore, the
// per-frame resource update and resolves.
#include "Runtime/GfxDeviceMetal/GfxDeviceMetal.h"

#include "Runtime/GfxDeviceMetal/GraphicsCapsMetal.h"
#include "Runtime/GfxDeviceMetal/MetalConstantBufferState.h"
#include "Runtime/GfxDeviceMetal/MetalGlobals.h"
#include "Runtime/GfxDeviceMetal/MetalHeapAllocator.h"
#include "Runtime/GfxDeviceMetal/MetalScratchBuffer.h"
#include "StandIns/Metal/Metal.h"
#include "StandIns/Metal/MetalDisplay.h"

void GfxDeviceMetal::BeginFrame()
{
    SetInsideFrame(true);
    MarkStateChanged();
    const uint32_t frame = static_cast<uint32_t>(GetMetalFrameIndex().load(std::memory_order_acquire));
    // SubmitFrame advances the index, so a second BeginFrame before a submission stops here. Going
    // on would end the open pass and set the back buffer to clear again, losing what was already
    // drawn.
    if (frame == m_LastBegunFrame)
        return;
    m_LastBegunFrame = frame;
    SetBackBufferTargets(RenderSurfaceHandle(&m_BackBufferColorRecord), RenderSurfaceHandle(&m_BackBufferDepthRecord));
}

void GfxDeviceMetal::EndFrame()
{
    SetInsideFrame(false);
    MarkStateChanged();
}

// The platform's present path: the drawable this frame took goes out on the frame's command
// buffer; with frame timing on, the ticks around the submission become the frame's record.
void GfxDeviceMetal::PresentFrame()
{
    const uint64_t presentTicks = m_FrameTimingStats ? FrameTimingManagerMetal::NowTicks() : 0;
    // Ended before the drawable is read: a clear still pending becomes a pass here, and building
    // that pass may be what takes the drawable from the layer.
    EndCurrentRenderPass(false);
    MetalDisplay& display = GetMainMetalDisplay();
    QuarnDisplaySurfaceMTL* surface = display.GetSurfaceMTL();
    if (surface != nullptr && surface->drawable != nullptr)
    {
        // Metal wants the present registered before the buffer is committed, so this precedes
        // SubmitFrame.
        if (MTLCommandBuffer* buffer = m_Context.GetCommandBuffer(true))
            buffer->presentDrawable(surface->drawable);
    }
    SubmitFrame();
    display.EndFrame();
    if (m_FrameTimingStats)
        m_FrameTimingMetal.CaptureFrame(presentTicks, FrameTimingManagerMetal::NowTicks());
}

void GfxDeviceMetal::FinishRendering()
{
    Flush();
}

// The index still advances through SubmitFrame, so the next BeginFrame binds the back buffer anew.
void GfxDeviceMetal::FinishFrameWithoutPresent()
{
    EndCurrentRenderPass(false);
    SubmitFrame();
    UpdateFrameResources();
}

void GfxDeviceMetal::SubmitFrame()
{
    // Takes one slot of the frames in flight, blocking while none is free. Each wait is paired
    // with one Signal, from the completion handler or from the branch without a command buffer.
    m_FrameSemaphore.WaitForSignal();
    if (MTLCommandBuffer* buffer = m_Context.GetCommandBuffer(false))
    {
        // Copied into the handler by value, because the counter moves on below: the handler of
        // frame 7 must store 7 although the counter may read 8 by then.
        const int32_t frame = GetMetalFrameIndex().load(std::memory_order_acquire);
        CappedSemaphore* semaphore = &m_FrameSemaphore;
        buffer->addCompletedHandler(
            [frame, semaphore](MTLCommandBuffer&)
            {
                // Stored before the signal, so that a thread released by the semaphore already
                // sees this frame as completed. HasGPUFencePassed reads the value with the
                // matching acquire.
                GetMetalGlobals().completedFrameIndex.store(frame, std::memory_order_release);
                semaphore->Signal(1);
            });
        if (m_FrameTimingStats)
            m_FrameTimingMetal.AddMainGPUTimeHandler(*buffer, GetGraphicsCapsMetal().osVersion);
    }
    else
    {
        // No buffer means no handler will run, so the slot goes back at once; kept, it would block
        // a later frame for good.
        m_FrameSemaphore.Signal(1);
    }
    if (MTLCommandBuffer* compute = m_Context.GetComputeCommandBuffer(); compute != nullptr && m_FrameTimingStats)
        m_FrameTimingMetal.AddComputeGPUTimeHandler(*compute, GetGraphicsCapsMetal().osVersion);
    UpdateFrameResources();
    if (GetGraphicsCapsMetal().hasHeaps)
        m_HeapAllocator->MakePendingAliasable();
    m_Context.Commit(MetalCommitWait::None);
    // Moved last: the steps above still belong to the frame being submitted.
    GetMetalFrameIndex().fetch_add(1, std::memory_order_seq_cst);
}

void GfxDeviceMetal::UpdateFrameResources()
{
    for (const std::unique_ptr<MetalScratchBuffer>& scratch : m_ScratchBuffers)
        if (scratch != nullptr)
            scratch->FrameUpdate();
    if (GetGraphicsCapsMetal().hasHeaps)
        m_HeapAllocator->Trim(false);
    ReleaseDeferredScratchChunks(false);
    if (MetalConstantBufferState* constants = m_Context.GetConstantBuffers())
        constants->ResetForFrame();
}

// Resolve-target textures named by a surface come with the surface code.
void GfxDeviceMetal::ResolveColorSurface(RenderSurfaceHandle source, RenderSurfaceHandle destination)
{
    auto* from = static_cast<RenderSurfaceMetal*>(source.object);
    auto* to = static_cast<RenderSurfaceMetal*>(destination.object);
    if (from == nullptr || to == nullptr)
        return;
    MTLTexture* texture = from->resolvedTexture != nullptr ? from->resolvedTexture : from->texture;
    // A memoryless source has no stored pixels to copy, so the destination takes over the texture
    // itself and the open pass goes on.
    if ((from->flags & kSurfaceMemoryless) != 0)
    {
        MTLAssign(to->texture, texture);
        return;
    }
    // Marked while the pass is open, since a store action can't be changed once its encoder has
    // ended.
    m_Context.SetAttachmentContentsNeeded(from, true);
    EndCurrentRenderPass(true);
    // A first clear still owed to the destination runs before the copy; run afterwards, it would
    // wipe the copied pixels.
    PerformInitialClear(to);
    if (texture == nullptr || to->texture == nullptr)
        return;
    if (MTLBlitCommandEncoder* blit = m_Context.GetBlitEncoder())
        blit->copyFromTexture(texture, 0, 0, to->texture, 0, 0);
    m_Context.EndBlitEncoder();
}
