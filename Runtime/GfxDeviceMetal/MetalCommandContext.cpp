/*
 * Opens Metal command buffers and encoders when they are first asked for and commits them in a
 * fixed order, the compute buffer ahead of the main one. A render pass starts in
 * BeginRenderEncoder, which takes over the descriptor, and finishes in EndRenderPass, which
 * settles late store actions, ends the encoder and then runs a commit put off while it was open.
 * SetRenderTargetSet decides whether surfaces live in heaps; from then until Commit, encoders
 * rotate a fence pair on opening and update its current fence on ending. A caller of Commit must
 * have ended the render encoder first.
 */
#include "Runtime/GfxDeviceMetal/MetalCommandContext.h"

#include "Runtime/GfxDeviceMetal/GraphicsCapsMetal.h"
#include "Runtime/GfxDeviceMetal/MetalConstantBufferState.h"
#include "Runtime/GfxDeviceMetal/MetalGlobals.h"
#include "Runtime/GfxDeviceMetal/MetalRenderPasses.h"
#include "Runtime/GfxDeviceMetal/RenderSurfaceMetal.h"
#include "StandIns/Metal/Metal.h"
#include "StandIns/Metal/MetalDisplay.h"

namespace MetalCommandContextCpp
{
// Fences exist from OS 10 on.
constexpr uint32_t kFenceOSVersion = 100000;
// Metal's render-stage bits: vertex is 1 and fragment is 2, so 3 names both.
constexpr uint32_t kVertexAndFragmentStages = 3;
constexpr uint32_t kVertexStage = 1;

// RotateFence tests hasFences on its own, so a fence can still be null after this returned true;
// callers check before they wait or update.
bool FencesAvailable()
{
    return GetGraphicsCapsMetal().osVersion >= kFenceOSVersion;
}

// An empty slot is fine: a null pointer stays null through the cast and gives false. Any other
// surface must really be a RenderSurfaceMetal, since the cast checks nothing.
bool OnHeap(const RenderSurfaceBase* surface)
{
    const auto* metal = static_cast<const RenderSurfaceMetal*>(surface);
    return metal != nullptr && metal->texture != nullptr && metal->texture->heap() != nullptr;
}

// To be called after commit(), as Metal's waits are for a buffer already handed to its queue. None
// returns at once.
void Wait(MTLCommandBuffer& buffer, MetalCommitWait wait)
{
    if (wait == MetalCommitWait::Scheduled)
        buffer.waitUntilScheduled();
    else if (wait == MetalCommitWait::Completed)
        buffer.waitUntilCompleted();
}
} // namespace MetalCommandContextCpp

MetalCommandContext::MetalCommandContext() = default;

MetalCommandContext::~MetalCommandContext()
{
    // The constant-buffer state was built with a pointer to this context, so it goes first, while
    // the other members still hold their values.
    m_Constants.reset();
    m_Owner = nullptr;
    MTLRelease(m_Queue);
    MTLRelease(m_CommandBuffer);
    MTLRelease(m_ComputeCommandBuffer);
    ReleaseFences(m_FencesA);
    ReleaseFences(m_FencesB);
    ReleaseFences(tessellationFence);
    MTLRelease(m_PassDescriptor);
}

void MetalCommandContext::CreateConstantBuffers(MetalScratchBuffer& ring)
{
    m_Constants = std::make_unique<MetalConstantBufferState>(ring, this);
}

void MetalCommandContext::DestroyConstantBuffers()
{
    m_Constants.reset();
}

// EndRenderPass makes the call last, when the descriptor, the encoder and the pending clear are
// already gone. A null callback turns it off.
void MetalCommandContext::SetEndOfPassCallback(EndOfPassCallback callback, void* userData)
{
    m_EndOfPass = callback;
    m_EndOfPassData = userData;
}

// --- command buffers ---

MTLCommandQueue* MetalCommandContext::SelectCommandQueue(bool)
{
    QuarnDisplaySurfaceMTL* surface = GetMainMetalDisplay().GetSurfaceMTL();
    MTLCommandQueue* candidate = surface != nullptr ? surface->commandQueue : nullptr;
    // A command buffer stays tied to the queue that made it, so work gathered for the old queue is
    // committed before the switch. A missing display surface counts as a change too. With a render
    // encoder open the buffer can't be committed yet; the request is kept and EndRenderEncoder
    // carries it out.
    if (m_CommandBuffer != nullptr && m_Queue != nullptr && candidate != m_Queue)
    {
        if (m_RenderEncoder != nullptr)
            m_CommitRequested = true;
        else
            Commit(MetalCommitWait::None);
    }
    MTLAssign(m_Queue, candidate);
    return m_Queue;
}

// Not a plain getter: even with create false, a changed display queue can commit the present
// buffer here. The result is null when there is no queue to make one from.
MTLCommandBuffer* MetalCommandContext::GetCommandBuffer(bool create)
{
    SelectCommandQueue(create);
    if (m_CommandBuffer == nullptr && create)
        CreateCommandBuffer();
    return m_CommandBuffer;
}

// The GPU-time handlers come with the frame timing code; the plain manager has none.
void MetalCommandContext::CreateCommandBuffer()
{
    if (m_Queue != nullptr)
        m_CommandBuffer = m_Queue->commandBuffer();
}

// The caller ends any render encoder beforehand; only compute and blit encoders are ended here.
// The wait applies to each buffer in turn, so Completed returns after both have finished on the
// GPU.
void MetalCommandContext::Commit(MetalCommitWait wait)
{
    using namespace MetalCommandContextCpp;
    EndComputeEncoder();
    // A blit encoder left open belongs to the buffer committed now: end it rather than keep it.
    EndBlitEncoder();
    if (m_ComputeCommandBuffer != nullptr)
    {
        m_ComputeCommandBuffer->commit();
        Wait(*m_ComputeCommandBuffer, wait);
        MTLRelease(m_ComputeCommandBuffer);
        // With the pair empty, the first encoder of the next buffer finds no previous fence and
        // waits on nothing.
        if (m_HeapTargets && FencesAvailable())
            ReleaseFences(m_FencesB);
    }
    if (m_Constants != nullptr)
        m_Constants->DropSlotBlocks();
    if (m_CommandBuffer != nullptr)
    {
        m_CommandBuffer->enqueue();
        m_CommandBuffer->commit();
        Wait(*m_CommandBuffer, wait);
        MTLRelease(m_CommandBuffer);
        if (m_HeapTargets && FencesAvailable())
            ReleaseFences(m_FencesA);
    }
    // Cleared last because both fence releases above test it. Fencing resumes when
    // SetRenderTargetSet next finds a surface on a heap.
    m_HeapTargets = false;
}

void MetalCommandContext::RequestCommit()
{
    if (m_RenderEncoder != nullptr)
        m_CommitRequested = true;
    else
        Commit(MetalCommitWait::None);
}

// --- fences ---

MTLFence* MetalCommandContext::RotateFence(MetalFencePair& pair)
{
    // Each call shifts the pair by one: {F1, null} becomes {F2, F1}, then {F3, F2} with F1
    // released. The new encoder waits on previous and updates current when it ends, which chains
    // the encoders in order. Without fences or a device the pair is left as it was.
    MTLDevice* device = GetMetalGlobals().device;
    if (!GetGraphicsCapsMetal().hasFences || device == nullptr)
        return nullptr;
    MTLRelease(pair.previous);
    pair.previous = pair.current;
    pair.current = device->newFence();
    ++m_FencesMade;
    return pair.current;
}

void MetalCommandContext::ReleaseFences(MetalFencePair& pair)
{
    MTLRelease(pair.current);
    MTLRelease(pair.previous);
}

// --- encoders ---

MTLCommandEncoder* MetalCommandContext::GetCurrentEncoder() const
{
    // A render encoder and a tessellation compute encoder can be open together; the render encoder
    // then wins.
    if (m_RenderEncoder != nullptr)
        return m_RenderEncoder;
    if (m_ComputeEncoder != nullptr)
        return m_ComputeEncoder;
    return m_BlitEncoder;
}

void MetalCommandContext::PushDebugGroupsOn(MTLCommandEncoder& encoder) const
{
    // Debug groups belong to one encoder, so the names still open are replayed on a new one,
    // outermost first to keep their nesting.
    for (const char* name : GetMetalGlobals().debugGroupNames)
        encoder.pushDebugGroup(name);
}

void MetalCommandContext::PopDebugGroupsFrom(MTLCommandEncoder& encoder) const
{
    // The list itself stays unchanged, so the next encoder can replay the same names.
    for (size_t i = 0; i < GetMetalGlobals().debugGroupNames.size(); ++i)
        encoder.popDebugGroup();
}

void MetalCommandContext::BeginRenderEncoder(MTLRenderPassDescriptor* descriptor)
{
    using namespace MetalCommandContextCpp;
    // Handing in the descriptor already held must not release it, as it is used again below.
    if (m_PassDescriptor != descriptor)
        MTLRelease(m_PassDescriptor);
    m_PassDescriptor = descriptor;
    MTLCommandBuffer* buffer = GetCommandBuffer(true);
    if (buffer == nullptr || descriptor == nullptr)
        return;
    m_RenderEncoder = buffer->renderCommandEncoderWithDescriptor(*descriptor);
    ++m_RenderEncoderSerial;
    if (m_HeapTargets && FencesAvailable())
    {
        RotateFence(m_FencesA);
        if (m_FencesA.previous != nullptr)
            m_RenderEncoder->waitForFenceBeforeStages(m_FencesA.previous, kVertexAndFragmentStages);
    }
    PushDebugGroupsOn(*m_RenderEncoder);
    if (m_Constants != nullptr)
        m_Constants->FlushStageBuffers(true, MetalStage::Vertex, MetalStage::Fragment);
}

// The order matters: store actions must be set while the encoder is open and are read from the
// descriptor, so the descriptor is released after that step and the encoder ended after it.
void MetalCommandContext::EndRenderPass()
{
    EndComputeEncoder();
    if (GetGraphicsCapsMetal().hasDeferredStoreActions && m_PassDescriptor != nullptr)
        ResolveDeferredStoreActions();
    MTLRelease(m_PassDescriptor);
    EndRenderEncoder();
    ResetPendingClear();
    if (m_EndOfPass != nullptr)
        m_EndOfPass(m_EndOfPassData);
}

void MetalCommandContext::EndRenderEncoder()
{
    using namespace MetalCommandContextCpp;
    if (m_RenderEncoder != nullptr)
    {
        if (m_HeapTargets && FencesAvailable())
        {
            if (m_FencesA.current != nullptr)
                m_RenderEncoder->updateFenceAfterStages(m_FencesA.current, kVertexAndFragmentStages);
        }
        else if (tessellationFence.current != nullptr)
        {
            // Signalled once the vertex stage is done, so a waiter isn't held up by this pass's
            // fragment work.
            m_RenderEncoder->updateFenceAfterStages(tessellationFence.current, kVertexStage);
            // Shifted by hand because RotateFence would make a new fence. Current stays null until
            // RotateTessellationFence is called, so later render encoders signal nothing in
            // between.
            MTLRelease(tessellationFence.previous);
            tessellationFence.previous = tessellationFence.current;
            tessellationFence.current = nullptr;
        }
        PopDebugGroupsFrom(*m_RenderEncoder); // before the end: an ended encoder takes no calls
        m_RenderEncoder->endEncoding();
        m_RenderEncoder = nullptr;
        EncoderEnded();
    }
    if (m_CommitRequested)
    {
        Commit(MetalCommitWait::None);
        m_CommitRequested = false;
    }
}

// Handles attachments whose store action was left Unknown at the start of the pass; Metal wants a
// real one before the encoder ends. The caller has checked that m_PassDescriptor is not null.
void MetalCommandContext::ResolveDeferredStoreActions()
{
    if (m_RenderEncoder == nullptr)
        return;
    const MTLRenderPassDescriptor& pass = *m_PassDescriptor;
    for (uint32_t i = 0; i < m_Targets.colorCount && i < kMaxSupportedRenderTargets; ++i)
    {
        const MTLPassAttachment& attachment = pass.colorAttachments[i];
        const auto* surface = static_cast<const RenderSurfaceMetal*>(m_Targets.color[i]);
        if (attachment.texture == nullptr || attachment.storeAction != MTLStoreAction::Unknown || surface == nullptr)
            continue;
        const MTLStoreAction action = ChooseStoreAction(m_Targets.colorStoreAction[i], surface->renderFlags,
                                                        attachment.texture->descriptor().storageMode,
                                                        attachment.resolveTexture != nullptr, m_ContentsNeeded[i]);
        m_RenderEncoder->setColorStoreAction(action, i);
    }
    const bool discardDepth = m_Targets.depthStoreAction == kStoreActionMemoryless;
    if (pass.depthAttachment.texture != nullptr && pass.depthAttachment.storeAction == MTLStoreAction::Unknown)
    {
        // A resolve texture comes before the memoryless test: the resolved depth is kept even when
        // the multisampled depth is to be discarded.
        const MTLStoreAction action = pass.depthAttachment.resolveTexture != nullptr
                                          ? MTLStoreAction::MultisampleResolve
                                      : discardDepth ? MTLStoreAction::DontCare
                                                     : MTLStoreAction::Store;
        m_RenderEncoder->setDepthStoreAction(action);
    }
    if (pass.stencilAttachment.texture != nullptr && pass.stencilAttachment.storeAction == MTLStoreAction::Unknown)
        m_RenderEncoder->setStencilStoreAction(discardDepth ? MTLStoreAction::DontCare : MTLStoreAction::Store);
}

MTLComputeCommandEncoder* MetalCommandContext::GetComputeEncoder()
{
    return BeginComputeEncoder(GetCommandBuffer(true));
}

MTLComputeCommandEncoder* MetalCommandContext::BeginComputeEncoder(MTLCommandBuffer* commandBuffer)
{
    using namespace MetalCommandContextCpp;
    // An open compute encoder is returned whichever command buffer it was opened on.
    if (m_ComputeEncoder != nullptr || commandBuffer == nullptr)
        return m_ComputeEncoder;
    m_ComputeEncoder = commandBuffer->computeCommandEncoder();
    if (m_HeapTargets && FencesAvailable())
    {
        MetalFencePair& pair = commandBuffer == m_ComputeCommandBuffer ? m_FencesB : m_FencesA;
        RotateFence(pair);
        if (pair.previous != nullptr)
            m_ComputeEncoder->waitForFence(pair.previous);
    }
    PushDebugGroupsOn(*m_ComputeEncoder);
    return m_ComputeEncoder;
}

MTLComputeCommandEncoder* MetalCommandContext::GetTessellationComputeEncoder()
{
    using namespace MetalCommandContextCpp;
    if (m_ComputeEncoder != nullptr)
        return m_ComputeEncoder;
    if (m_ComputeCommandBuffer == nullptr)
    {
        SelectCommandQueue(true);
        if (m_Queue == nullptr)
            return nullptr;
        m_ComputeCommandBuffer = m_Queue->commandBuffer();
        // Enqueuing reserves the place in the queue at once. The main buffer is enqueued only in
        // Commit, so this compute work runs ahead of it even if the main buffer was made earlier.
        m_ComputeCommandBuffer->enqueue();
    }
    m_ComputeEncoder = m_ComputeCommandBuffer->computeCommandEncoder();
    if (m_HeapTargets && FencesAvailable())
    {
        RotateFence(m_FencesB);
        if (m_FencesB.previous != nullptr)
            m_ComputeEncoder->waitForFence(m_FencesB.previous);
        if (m_FencesA.current != nullptr)
            m_ComputeEncoder->waitForFence(m_FencesA.current);
        // The render encoder already open waits for the fence that EndComputeEncoder updates.
        if (m_RenderEncoder != nullptr && m_FencesB.current != nullptr)
            m_RenderEncoder->waitForFenceBeforeStages(m_FencesB.current, kVertexAndFragmentStages);
    }
    return m_ComputeEncoder;
}

void MetalCommandContext::EncoderEnded()
{
    if (m_Constants == nullptr)
        return;
    // A new encoder starts without bindings, so what the last one was given can't count as bound.
    // Blit encoders take no stage buffers and skip this.
    m_Constants->ResetStageBuffers();
    m_Constants->MarkSlotsForRebind();
}

void MetalCommandContext::EndComputeEncoder()
{
    using namespace MetalCommandContextCpp;
    if (m_ComputeEncoder == nullptr)
        return;
    if (m_HeapTargets && FencesAvailable())
    {
        MTLFence* fence = m_ComputeCommandBuffer != nullptr ? m_FencesB.current : m_FencesA.current;
        if (fence != nullptr)
            m_ComputeEncoder->updateFence(fence);
    }
    else if (tessellationFence.current != nullptr)
    {
        // The fence stays current here; EndRenderEncoder is what moves it to previous.
        m_ComputeEncoder->updateFence(tessellationFence.current);
    }
    PopDebugGroupsFrom(*m_ComputeEncoder); // before the end: an ended encoder takes no calls
    m_ComputeEncoder->endEncoding();
    m_ComputeEncoder = nullptr;
    EncoderEnded();
}

MTLBlitCommandEncoder* MetalCommandContext::GetBlitEncoder()
{
    using namespace MetalCommandContextCpp;
    if (m_BlitEncoder != nullptr)
        return m_BlitEncoder;
    MTLCommandBuffer* buffer = GetCommandBuffer(true);
    if (buffer == nullptr)
        return nullptr;
    m_BlitEncoder = buffer->blitCommandEncoder();
    if (m_HeapTargets && FencesAvailable())
    {
        RotateFence(m_FencesA);
        if (m_FencesA.previous != nullptr)
            m_BlitEncoder->waitForFence(m_FencesA.previous);
    }
    PushDebugGroupsOn(*m_BlitEncoder);
    return m_BlitEncoder;
}

void MetalCommandContext::EndBlitEncoder()
{
    using namespace MetalCommandContextCpp;
    if (m_BlitEncoder == nullptr)
        return;
    if (m_HeapTargets && FencesAvailable() && m_FencesA.current != nullptr)
        m_BlitEncoder->updateFence(m_FencesA.current);
    PopDebugGroupsFrom(*m_BlitEncoder); // before the end: an ended encoder takes no calls
    m_BlitEncoder->endEncoding();
    m_BlitEncoder = nullptr;
}

// --- render targets ---

// The set's format-set index comes with the pipeline code's format sets.
void MetalCommandContext::SetRenderTargetSet(const RenderTargetSetup& set)
{
    using namespace MetalCommandContextCpp;
    m_Targets = set;
    // Once true, the flag holds until Commit: a later set without heap surfaces doesn't stop the
    // fencing halfway through a command buffer. Depth is looked at only when no colour surface is
    // on a heap.
    if (m_HeapTargets || !FencesAvailable())
        return;
    for (uint32_t i = 0; i < set.colorCount && i < kMaxSupportedRenderTargets; ++i)
    {
        if (OnHeap(set.color[i]))
        {
            m_HeapTargets = true;
            return;
        }
    }
    m_HeapTargets = OnHeap(set.depth);
}

void MetalCommandContext::SetPendingClear(uint32_t flags, const ColorRGBAf& color, float depth, uint32_t stencil)
{
    // The last call wins as a whole; flags are not merged. Flags 1 followed by flags 2 leaves only
    // the depth clear.
    m_PendingClear.flags = flags;
    m_PendingClear.color = color;
    m_PendingClear.depth = depth;
    m_PendingClear.stencil = stencil;
    m_PendingClear.pending = true;
}

void MetalCommandContext::SetAttachmentContentsNeeded(const RenderSurfaceBase* surface, bool needed)
{
    // Kept per slot, for ChooseStoreAction at the end of the pass. A surface in two slots marks
    // both, and one outside the current set changes nothing.
    for (uint32_t i = 0; i < m_Targets.colorCount && i < kMaxSupportedRenderTargets; ++i)
        if (m_Targets.color[i] == surface)
            m_ContentsNeeded[i] = needed;
}

MTLTexture* MetalCommandContext::GetResolveTexture(const RenderSurfaceBase* surface) const
{
    if (m_PassDescriptor == nullptr)
        return nullptr;
    // Relies on slot i of the target set being colour attachment i of the descriptor.
    for (uint32_t i = 0; i < m_Targets.colorCount && i < kMaxSupportedRenderTargets; ++i)
        if (m_Targets.color[i] == surface)
            return m_PassDescriptor->colorAttachments[i].resolveTexture;
    return nullptr;
}

// --- debug groups ---

void MetalCommandContext::PushDebugGroup(const char* name)
{
    // Recorded even with no encoder open, so that the next one opened gets the group.
    GetMetalGlobals().debugGroupNames.push_back(name);
    if (MTLCommandEncoder* encoder = GetCurrentEncoder())
        encoder->pushDebugGroup(name);
}

void MetalCommandContext::PopDebugGroup()
{
    std::vector<const char*>& names = GetMetalGlobals().debugGroupNames;
    // A pop without a matching push is ignored, on the encoder as well.
    if (names.empty())
        return;
    names.pop_back();
    if (MTLCommandEncoder* encoder = GetCurrentEncoder())
        encoder->popDebugGroup();
}
