// The Metal device's render passes: the render-target set and the pending clear kept in the command
// context become a render pass only when the first draw, clear or state application needs one; its
// descriptor takes textures, slices, clear values and load and store actions from the set. Target
// changes, flushes and presents end it; viewport and scissor reach every new encoder.
#include "Runtime/GfxDeviceMetal/GfxDeviceMetal.h"

#include "Runtime/GfxDevice/extensions/StereoSupportExt.h"
#include "Runtime/GfxDeviceMetal/GraphicsCapsMetal.h"
#include "Runtime/GfxDeviceMetal/MetalConstantBufferState.h"
#include "Runtime/GfxDeviceMetal/MetalGlobals.h"
#include "Runtime/GfxDeviceMetal/MetalRenderPasses.h"
#include "Runtime/Graphics/GPUFenceManager.h"
#include "StandIns/Metal/Metal.h"
#include "StandIns/Metal/MetalDisplay.h"

#include <cstring>

namespace GfxDeviceMetalPassesCpp
{
// Bits of the pending clear's flags; 5, for example, clears color and stencil and leaves depth to
// the set's own load action.
constexpr uint32_t kClearColorBit = 1, kClearDepthBit = 2, kClearStencilBit = 4;
// The set's first eleven 64-bit words: the surfaces, the count with the mip level, the face with
// the depth slice. Equal words: the same targets, whatever the actions.
constexpr size_t kTargetIdentityBytes = offsetof(RenderTargetSetup, flags);
// SetRenderTargetsImpl compares these bytes with memcmp. A field added ahead of the flags would
// change what counts as the same targets, and this stops the build when it does.
static_assert(kTargetIdentityBytes == 11 * sizeof(uint64_t), "the target identity is eleven words");
// Eight entries of four bits fill the 32-bit map.
constexpr int32_t kMapEntries = 8;
constexpr int32_t kDepthInputEntry = 7;

RenderSurfaceMetal* AsMetal(RenderSurfaceBase* surface)
{
    return static_cast<RenderSurfaceMetal*>(surface);
}

MTLLoadAction LoadAction(uint8_t engineAction)
{
    switch (engineAction)
    {
    case kLoadActionClear:
        return MTLLoadAction::Clear;
    case kLoadActionDontCare:
        return MTLLoadAction::DontCare;
    // Any other value loads, the choice that keeps the existing pixels.
    default:
        return MTLLoadAction::Load;
    }
}

// A rescaled surface starts cleared where its pass would neither load nor clear it.
MTLLoadAction AfterRescale(MTLLoadAction action, uint8_t& hadTexture)
{
    if (hadTexture == 0)
        return action;
    // Spent on the first pass that uses the surface; later passes get their own action back. An
    // action of Load stays Load even on that first pass.
    hadTexture = 0;
    return action == MTLLoadAction::DontCare ? MTLLoadAction::Clear : action;
}

MTLRenderPassDescriptor* NewPassDescriptor()
{
    const MTLClass* type = GetMetalClass(MetalClass::RenderPassDescriptor);
    // Falls back to a plain object when no Metal class is registered, so callers use the result
    // without a null check.
    return type != nullptr ? static_cast<MTLRenderPassDescriptor*>(type->alloc_init()) : new MTLRenderPassDescriptor();
}

RectInt WholeSurface(const RenderSurfaceBase* surface, int32_t mip)
{
    if (surface == nullptr)
        return RectInt();
    // The scaled size counts only when both sides are set; otherwise the full size is used for
    // both.
    const bool scaled = surface->scaledWidth != 0 && surface->scaledHeight != 0;
    const int32_t width = scaled ? surface->scaledWidth : surface->width;
    const int32_t height = scaled ? surface->scaledHeight : surface->height;
    // Each mip level halves the size: 1920 by 1080 at level 2 gives 480 by 270.
    return RectInt{0, 0, width >> mip, height >> mip};
}

// Sub-pass maps hold entry i in the nibble at bits 28 - 4i, so that the identity map reads
// 0x01234567, the value every reader takes for "no remapping".
uint32_t PackEntry(uint32_t map, int32_t entry, uint32_t value)
{
    // Entry 0 lands at bit 28 and entry 7 at bit 0. Writing 0 to entry 1 of 0x01234567 clears the
    // nibble at bit 24 and gives 0x00234567.
    const int32_t shift = 28 - 4 * entry;
    return (map & ~(0xFu << shift)) | ((value & 0xFu) << shift);
}
} // namespace GfxDeviceMetalPassesCpp

// --- targets ---

RenderSurfaceHandle GfxDeviceMetalBase::GetActiveRenderColorSurface(int32_t index) const
{
    const RenderTargetSetup& set = m_Context.GetRenderTargetSet();
    // A set with neither color nor depth stands for the back buffer, which has a single color
    // surface at index 0. The const_cast is there because the back buffer getters aren't const.
    if (set.colorCount == 0 && set.depth == nullptr)
        return index == 0 ? const_cast<GfxDeviceMetalBase*>(this)->GetBackBufferColorSurface() : RenderSurfaceHandle();
    // The sign is tested before the cast, which would turn -1 into a large index.
    return index >= 0 && static_cast<uint32_t>(index) < set.colorCount ? RenderSurfaceHandle(set.color[index])
                                                                       : RenderSurfaceHandle();
}

RenderSurfaceHandle GfxDeviceMetalBase::GetActiveRenderDepthSurface() const
{
    const RenderTargetSetup& set = m_Context.GetRenderTargetSet();
    if (set.colorCount == 0 && set.depth == nullptr)
        return const_cast<GfxDeviceMetalBase*>(this)->GetBackBufferDepthSurface();
    // A set with color but no depth answers with an empty handle, not with the back buffer's
    // depth.
    return RenderSurfaceHandle(set.depth);
}

int32_t GfxDeviceMetalBase::GetActiveRenderTargetCount() const
{
    const RenderTargetSetup& set = m_Context.GetRenderTargetSet();
    // A set with depth alone counts 0 color targets, while the empty set counts the back buffer as
    // 1.
    return set.colorCount == 0 && set.depth == nullptr ? 1 : static_cast<int32_t>(set.colorCount);
}

size_t GfxDeviceMetalBase::GetRenderSurfaceSize(bool, RenderSurfaceBase*) const
{
    // The same size for color and depth: AsMetal casts any surface of this device to
    // RenderSurfaceMetal, so a smaller allocation would be read past its end.
    return sizeof(RenderSurfaceMetal);
}

void GfxDeviceMetalBase::CopyRenderSurfaceDesc(RenderSurfaceBase* destination, const RenderSurfaceBase* source)
{
    // Copying a surface onto itself has to stop here, or its textures would be released before
    // they are retained again.
    if (destination == nullptr || source == nullptr || destination == source)
        return;
    // Released before the base copy overwrites the pointers, which would otherwise leak what the
    // destination held.
    ReleaseSurfaceTextures(*GfxDeviceMetalPassesCpp::AsMetal(destination));
    ReleaseSurfaceHeaps(*GfxDeviceMetalPassesCpp::AsMetal(destination));
    GfxStateKeepingDevice::CopyRenderSurfaceDesc(destination, source);
    // Both surfaces now name the same textures, so the destination takes its own references;
    // without them the first release would pull the textures from under the other surface.
    RetainSurfaceTextures(*GfxDeviceMetalPassesCpp::AsMetal(destination));
}

void GfxDeviceMetalBase::SetBackBufferSurfaces(RenderSurfaceHandle color, RenderSurfaceHandle depth)
{
    // The new surfaces go in first, because ending an open pass below puts the current back buffer
    // into the target set.
    GfxStateKeepingDevice::SetBackBufferSurfaces(color, depth);
    EndCurrentRenderPass(false);
}

void GfxDeviceMetalBase::SetRenderTargetsImpl(const RenderTargetSetup& setup)
{
    using namespace GfxDeviceMetalPassesCpp;
    if (memcmp(&setup, &m_Context.GetRenderTargetSet(), kTargetIdentityBytes) != 0)
    {
        ++m_RenderTargetChanges;
        SwitchRenderTargets(setup, nullptr, 0, nullptr);
        CommitIfSplittingCommandBuffers();
        return;
    }
    // The targets stay but their actions are about to change. A waiting clear is turned into a
    // pass first, so that it is built with the actions it was requested under.
    if (m_Context.GetPendingClear().pending)
        EnsureRenderPass();
    // Reached for equal targets, so an open pass goes on; the new actions count when the next
    // descriptor is built.
    m_Context.SetRenderTargetSet(setup);
}

void GfxDeviceMetalBase::SwitchRenderTargets(const RenderTargetSetup& set, const ColorRGBAf* clearColors,
                                             uint32_t clearColorCount, const RenderPassClearValue* depthClear)
{
    // A resolve done by hand reads the flags at the pass's end: the set leaving is reset only now.
    if (GetGraphicsCapsMetal().needsManualMSAAResolve)
        ResetSurfaceRenderFlags(m_Context.GetRenderTargetSet(), set, false);
    // Has to come before the new set is stored: a pending clear and the mip generation both read
    // their surfaces from the set that is leaving. The targets are kept because the next line
    // replaces them anyway.
    EndCurrentRenderPass(true);
    m_Context.SetRenderTargetSet(set);
    // Follows the new set, whose mip level gives the rectangle its size. A set without a first
    // color surface is measured by its depth.
    ResetViewportAndScissor(set.color[0] != nullptr ? set.color[0] : set.depth);
    // All slots are written, not just those with a color given, so that no clear color of an
    // earlier pass survives; the rest get transparent black.
    for (uint32_t i = 0; i < kMaxSupportedRenderTargets; ++i)
        m_Context.defaultClearColors[i] =
            clearColors != nullptr && i < clearColorCount ? clearColors[i] : ColorRGBAf(0, 0, 0, 0);
    m_Context.defaultClearDepth = depthClear != nullptr ? depthClear->GetDepth() : 0.0f;
    m_Context.defaultClearStencil = depthClear != nullptr ? depthClear->GetStencil() : 0;
}

void GfxDeviceMetalBase::SetBackBufferTargets(RenderSurfaceHandle color, RenderSurfaceHandle depth)
{
    // Also ends the open pass. The same back buffer may come back frame after frame, and then only
    // a newly built pass picks up the clear set below.
    SetBackBufferSurfaces(color, depth);
    RenderSurfaceBase* backColor = GetBackBufferColorSurface().object;
    RenderSurfaceBase* backDepth = GetBackBufferDepthSurface().object;
    for (RenderSurfaceBase* surface : {backColor, backDepth})
    {
        if (surface == nullptr)
            continue;
        // The back buffer starts each frame cleared; the set below copies this action.
        surface->loadAction = kLoadActionClear;
        if (GetGraphicsCapsMetal().hasDepthResolve)
            GfxDeviceMetalPassesCpp::AsMetal(surface)->renderFlags = 0;
    }
    RenderTargetSetup setup;
    setup.color[0] = backColor;
    setup.colorCount = backColor != nullptr ? 1 : 0;
    setup.depth = backDepth;
    setup.mipLevel = 0;
    setup.cubemapFace = -1;
    setup.depthSlice = 0;
    // A missing surface gets Load, which no attachment will use.
    setup.colorLoadAction[0] = backColor != nullptr ? backColor->loadAction : static_cast<uint8_t>(kLoadActionLoad);
    setup.depthLoadAction = backDepth != nullptr ? backDepth->loadAction : static_cast<uint8_t>(kLoadActionLoad);
    SetRenderTargets(setup);
}

void GfxDeviceMetalBase::MarkAttachmentsDontCare(const RenderSurfaceBase* surface)
{
    RenderTargetSetup& set = m_Context.GetRenderTargetSet();
    // Goes through all slots, since a surface may be bound more than once.
    for (uint32_t i = 0; i < set.colorCount && i < kMaxSupportedRenderTargets; ++i)
        if (set.color[i] == surface)
            set.colorStoreAction[i] = kStoreActionMemoryless;
    // AddDepthAttachments turns this action into DontCare, so the depth isn't written back at the
    // end of a pass built from the set.
    if (set.depth == surface)
        set.depthStoreAction = kStoreActionMemoryless;
}

void GfxDeviceMetalBase::DiscardRenderSurfaceContents(RenderSurfaceBase* surface)
{
    if (surface == nullptr)
        return;
    // Drops the contents at both ends: the load action is kept on the surface, the store action on
    // the current target set if the surface is part of it.
    surface->loadAction = kLoadActionDontCare;
    MarkAttachmentsDontCare(surface);
}

// --- passes ---

void GfxDeviceMetalBase::EndCurrentRenderPass(bool keepTargets)
{
    if (m_Context.GetRenderEncoder() == nullptr)
    {
        // A clear with no draw after it: a pass whose load actions perform it, ended at once.
        if (m_Context.GetPendingClear().pending)
        {
            m_Context.BeginRenderEncoder(BuildRenderPassDescriptor());
            m_Context.EndRenderPass();
        }
        // With no encoder open the target set stays as it is, even when the caller didn't ask to
        // keep it.
        return;
    }
    m_Context.EndRenderPass();
    // Between the two steps for a reason: a blit encoder can't open while the render encoder is,
    // and the set naming the surfaces may be replaced just below.
    GenerateTargetMips();
    if (keepTargets)
        return;
    // A copy of the old set, so the mip level, face, slice and actions carry over; only the
    // surfaces and their count change to the back buffer's.
    RenderTargetSetup set = m_Context.GetRenderTargetSet();
    set.color[0] = GetBackBufferColorSurface().object;
    for (uint32_t i = 1; i < kMaxSupportedRenderTargets; ++i)
        set.color[i] = nullptr;
    set.colorCount = 1;
    set.depth = GetBackBufferDepthSurface().object;
    ResetViewportAndScissor(set.color[0]);
    m_Context.SetRenderTargetSet(set);
}

void GfxDeviceMetalBase::GenerateTargetMips()
{
    const RenderTargetSetup& set = m_Context.GetRenderTargetSet();
    for (uint32_t i = 0; i < set.colorCount && i < kMaxSupportedRenderTargets; ++i)
    {
        RenderSurfaceMetal* surface = GfxDeviceMetalPassesCpp::AsMetal(set.color[i]);
        const uint32_t both = kSurfaceMipMapped | kMetalSurfaceAutoGenerateMips;
        // Both bits are required: a surface with mips but without automatic generation keeps the
        // levels it has.
        if (surface == nullptr || surface->texture == nullptr || (surface->flags & both) != both)
            continue;
        if (MTLBlitCommandEncoder* blit = m_Context.GetBlitEncoder())
            blit->generateMipmapsForTexture(surface->texture);
        m_Context.EndBlitEncoder();
    }
}

void GfxDeviceMetalBase::EnsureRenderPass()
{
    // An open encoder is used as it is, so calling this before each draw costs next to nothing.
    if (m_Context.GetRenderEncoder() == nullptr)
        BeginRenderPassWithDescriptor(BuildRenderPassDescriptor());
}

// Stage buffers, texture bindings and the render state's re-application come with the draw code;
// a new encoder gets the viewport and scissor here.
void GfxDeviceMetalBase::BeginRenderPassWithDescriptor(MTLRenderPassDescriptor* descriptor)
{
    // Without a descriptor no encoder is begun, and the steps below resend the state to the one
    // already open, if there is one.
    if (descriptor != nullptr)
    {
        // Metal allows one open encoder per command buffer, so compute work has to end before the
        // render encoder begins.
        m_Context.EndComputeEncoder();
        m_Context.BeginRenderEncoder(descriptor);
    }
    // A new encoder knows none of the state set on the one before it, so everything has to count
    // as changed.
    MarkStateChanged();
    ApplyViewport();
    ApplyScissor();
}

// Building uses up the pending clear and may take the display's drawable, so a descriptor made
// here must also be begun; dropping it would lose the clear.
MTLRenderPassDescriptor* GfxDeviceMetalBase::BuildRenderPassDescriptor()
{
    MTLRenderPassDescriptor* pass = GfxDeviceMetalPassesCpp::NewPassDescriptor();
    // Reset for all slots, because AddColorAttachment leaves early for a slot without a surface
    // and would keep the last pass's answer there.
    for (bool& assigned : m_Context.resolveAssigned)
        assigned = false;
    const RenderTargetSetup& set = m_Context.GetRenderTargetSet();
    for (uint32_t i = 0; i < set.colorCount && i < kMaxSupportedRenderTargets; ++i)
        AddColorAttachment(*pass, i);
    AddDepthAttachments(*pass);
    // Dropped only after all attachments have read it, or those added later would load instead of
    // clearing.
    m_Context.GetPendingClear().pending = false;
    return pass;
}

// The surface's own textures serve; the texture registered under its ID is the texture code's.
void GfxDeviceMetalBase::AddColorAttachment(MTLRenderPassDescriptor& pass, uint32_t index)
{
    using namespace GfxDeviceMetalPassesCpp;
    const GraphicsCapsMetal& caps = GetGraphicsCapsMetal();
    const RenderTargetSetup& set = m_Context.GetRenderTargetSet();
    const MetalPendingClear& clear = m_Context.GetPendingClear();
    RenderSurfaceMetal* surface = AsMetal(set.color[index]);
    if (surface == nullptr)
        return;
    // The surface is still waiting for its drawable, which is taken when a pass first needs it.
    const bool fromDisplay = surface->displaySurface != nullptr && !GetMetalGlobals().suppressDrawable;
    if (surface->texture == nullptr && !fromDisplay)
        return;
    MTLTexture* main = surface->texture;
    MTLTexture* resolve = nullptr;
    // A resolve needs at least two samples and a surface that doesn't refuse it; otherwise the
    // main texture is the whole result.
    if (surface->samples >= 2 && (surface->flags & kMetalSurfaceNoMultisampleResolve) == 0)
        resolve = surface->resolvedTexture;
    if ((surface->renderFlags & kRenderFlagSingleSampledMain) != 0 && !caps.hasStoreAndResolve)
    {
        // The contents now live in the single-sampled texture, so the pass draws straight into it
        // and has nothing left to resolve.
        main = resolve;
        resolve = nullptr;
    }
    if (fromDisplay)
    {
        QuarnDisplaySurfaceMTL& display = *surface->displaySurface;
        // Taken as late as possible, since nextDrawable can block until the display gives one
        // back. PresentFrame presents the drawable kept here.
        display.drawable = display.layer != nullptr ? display.layer->nextDrawable() : nullptr;
        MTLTexture* drawn = display.drawable != nullptr ? display.drawable->texture() : nullptr;
        if (surface->resolvedTexture != nullptr)
        {
            // A surface with a resolve texture is multisampled, so the drawable receives the
            // resolved image; otherwise it is drawn into directly.
            MTLAssign(surface->resolvedTexture, drawn);
            resolve = drawn;
        }
        else
        {
            MTLAssign(surface->texture, drawn);
            main = drawn;
        }
        // Cleared so that further passes reuse the texture just assigned; left set, each of them
        // would take another drawable.
        surface->displaySurface = nullptr;
    }
    // Also covers a layer that had no drawable to give: the slot stays empty.
    if (main == nullptr)
        return;
    MTLPassAttachment& attachment = pass.colorAttachments[index];
    SetAttachmentSlice(attachment, *surface, set.mipLevel, set.cubemapFace, set.depthSlice, main);
    // A pending clear goes before the set's own load action and brings its own color. Without one,
    // the pass's default color serves if the set itself asks to clear.
    const bool cleared = clear.pending && (clear.flags & kClearColorBit) != 0;
    const ColorRGBAf color = cleared ? clear.color : m_Context.defaultClearColors[index];
    attachment.clearValue[0] = color.r;
    attachment.clearValue[1] = color.g;
    attachment.clearValue[2] = color.b;
    attachment.clearValue[3] = color.a;
    attachment.loadAction =
        AfterRescale(cleared ? MTLLoadAction::Clear : LoadAction(set.colorLoadAction[index]), surface->hadTexture);
    if (caps.hasDeferredStoreActions)
    {
        // The store action is left open until the pass ends, when it is known whether the contents
        // are needed. Metal requires it to be settled before the encoder ends.
        attachment.storeAction = MTLStoreAction::Unknown;
        // The surface's resolve texture is attached even when no resolve is planned, as it can't
        // be added once the pass has begun; resolveAssigned remembers which case it was.
        attachment.resolveTexture = resolve != nullptr ? resolve : surface->resolvedTexture;
        m_Context.resolveAssigned[index] = resolve != nullptr;
    }
    else
    {
        // Without deferred store actions the choice is final here, so it has to be made from the
        // set's action, the surface's flags and the texture's storage.
        attachment.storeAction = ChooseStoreAction(set.colorStoreAction[index], surface->renderFlags,
                                                   main->descriptor().storageMode, resolve != nullptr, false);
        attachment.resolveTexture = resolve;
    }
}

// The depth resolve fallback of a single-sampled main texture is the surface code's to make.
void GfxDeviceMetalBase::AddDepthAttachments(MTLRenderPassDescriptor& pass)
{
    using namespace GfxDeviceMetalPassesCpp;
    const GraphicsCapsMetal& caps = GetGraphicsCapsMetal();
    const RenderTargetSetup& set = m_Context.GetRenderTargetSet();
    const MetalPendingClear& clear = m_Context.GetPendingClear();
    RenderSurfaceMetal* depth = AsMetal(set.depth);
    if (depth == nullptr)
        return;
    const bool single = (depth->renderFlags & kRenderFlagSingleSampledMain) != 0 && !caps.hasStoreAndResolve;
    // Any store action other than memoryless keeps the contents.
    const MTLStoreAction stored =
        set.depthStoreAction == kStoreActionMemoryless ? MTLStoreAction::DontCare : MTLStoreAction::Store;
    // Depth and stencil are decided apart. With a pending clear of depth alone and a set that
    // loads, depth gets Clear and stencil gets Load.
    auto load = [&](uint32_t bit)
    {
        if ((clear.pending && (clear.flags & bit) != 0) || set.depthLoadAction == kLoadActionClear)
            return MTLLoadAction::Clear;
        return set.depthLoadAction == kLoadActionDontCare ? MTLLoadAction::DontCare : MTLLoadAction::Load;
    };
    if (depth->texture != nullptr)
    {
        MTLPassAttachment& attachment = pass.depthAttachment;
        SetAttachmentSlice(attachment, *depth, set.mipLevel, set.cubemapFace, set.depthSlice,
                           single ? depth->resolvedTexture : depth->texture);
        const bool cleared = clear.pending && (clear.flags & kClearDepthBit) != 0;
        // The device renders with a reversed depth range: far (1) is cleared as 0.
        attachment.clearValue[0] = 1.0 - (cleared ? clear.depth : m_Context.defaultClearDepth);
        attachment.loadAction = AfterRescale(load(kClearDepthBit), depth->hadTexture);
        attachment.storeAction = stored;
        if (depth->resolvedTexture != nullptr && (depth->renderFlags & kRenderFlagSingleSampledMain) == 0 &&
            caps.hasDepthResolve && !caps.hasStoreAndResolve)
        {
            // Where the device can't store and resolve in one pass, the resolve is chosen; the
            // multisampled contents aren't kept.
            attachment.storeAction = MTLStoreAction::MultisampleResolve;
            attachment.resolveTexture = depth->resolvedTexture;
        }
        // Comes last because it overrides both choices above, while the resolve texture, if one
        // was set, stays attached.
        if (caps.hasDeferredStoreActions)
            attachment.storeAction = MTLStoreAction::Unknown;
    }
    if (depth->stencilTexture != nullptr)
    {
        MTLPassAttachment& attachment = pass.stencilAttachment;
        SetAttachmentSlice(attachment, *depth, set.mipLevel, set.cubemapFace, set.depthSlice,
                           single ? depth->stencilResolvedTexture : depth->stencilTexture);
        const bool cleared = clear.pending && (clear.flags & kClearStencilBit) != 0;
        // The stencil value goes in element 1; element 0 is the depth attachment's.
        attachment.clearValue[1] = cleared ? clear.stencil : m_Context.defaultClearStencil;
        attachment.loadAction = AfterRescale(load(kClearStencilBit), depth->hadStencilTexture);
        attachment.storeAction = stored;
        if (depth->stencilResolvedTexture != nullptr && (depth->renderFlags & kRenderFlagSingleSampledMain) != 0 &&
            caps.hasDepthResolve && !caps.hasStoreAndResolve)
            attachment.loadAction = MTLLoadAction::Clear;
        if (caps.hasDeferredStoreActions)
            attachment.storeAction = MTLStoreAction::Unknown;
    }
}

void GfxDeviceMetalBase::PerformInitialClear(RenderSurfaceMetal* surface)
{
    // Only a surface with the flag still set is cleared, so calling this again does nothing. The
    // caller must have ended the open pass, since an encoder is begun directly below.
    if (surface == nullptr || surface->hadTexture == 0)
        return;
    surface->hadTexture = 0;
    MTLRenderPassDescriptor* pass = GfxDeviceMetalPassesCpp::NewPassDescriptor();
    auto fill = [](MTLPassAttachment& attachment, MTLTexture* texture, MTLTexture* resolved)
    {
        attachment.texture = texture;
        attachment.resolveTexture = resolved;
        attachment.loadAction = MTLLoadAction::Clear;
        // With a resolve texture the cleared value reaches it through the resolve; without one it
        // is stored in the texture itself.
        attachment.storeAction = resolved != nullptr ? MTLStoreAction::MultisampleResolve : MTLStoreAction::Store;
    };
    if (surface->colorSurface != 0)
    {
        fill(pass->colorAttachments[0], surface->texture, surface->resolvedTexture);
        pass->colorAttachments[0].clearValue[0] = pass->colorAttachments[0].clearValue[1] = 0;
        pass->colorAttachments[0].clearValue[2] = 0;
        // Color starts as opaque black, unlike the transparent black SwitchRenderTargets uses as
        // its default.
        pass->colorAttachments[0].clearValue[3] = 1;
    }
    else
    {
        fill(pass->depthAttachment, surface->texture, surface->resolvedTexture);
        pass->depthAttachment.clearValue[0] = 0;
        // Stencil has a flag of its own, so one already cleared by an earlier pass keeps its
        // contents.
        if (surface->stencilTexture != nullptr && surface->hadStencilTexture != 0)
        {
            fill(pass->stencilAttachment, surface->stencilTexture, surface->stencilResolvedTexture);
            pass->stencilAttachment.clearValue[1] = 0;
            surface->hadStencilTexture = 0;
        }
    }
    // The pass has no draws: its load actions do the clearing and its store actions write the
    // result. It doesn't go through the target set, so the current targets and a pending clear
    // stay untouched.
    m_Context.BeginRenderEncoder(pass);
    m_Context.EndRenderPass();
}

void GfxDeviceMetalBase::BeforeDrawCall()
{
    // First, because the constants below are bound on the encoder this opens.
    EnsureRenderPass();
    // The draw's constants at the programs' buffer indices: changed slots, the per-draw slot, then
    // one flush of what changed in the vertex and fragment stages.
    if (MetalConstantBufferState* constants = m_Context.GetConstantBuffers())
    {
        constants->CommitSlots();
        constants->CommitDrawSlot();
        constants->FlushStageBuffers(false, MetalStage::Vertex, MetalStage::Fragment);
    }
}

// --- viewport and scissor ---

void GfxDeviceMetalBase::ResetViewportAndScissor(const RenderSurfaceBase* surface)
{
    // Takes the mip level from the current set, so a caller changing targets has to store the new
    // set first.
    const RectInt whole = GfxDeviceMetalPassesCpp::WholeSurface(surface, m_Context.GetRenderTargetSet().mipLevel);
    m_Context.viewport = whole;
    m_Context.scissor = whole;
    // Calls the base version by name: the override would also send the viewport to the open
    // encoder and skip the update in stereo.
    GfxStateKeepingDevice::SetViewport(whole);
}

void GfxDeviceMetalBase::ApplyViewport()
{
    // Without an encoder the rectangle just stays in the context, and
    // BeginRenderPassWithDescriptor sends it when a pass begins.
    if (MTLRenderCommandEncoder* encoder = m_Context.GetRenderEncoder())
    {
        const RectInt& v = m_Context.viewport;
        encoder->setViewport(v.x, v.y, v.width, v.height, 0.0, 1.0);
    }
}

void GfxDeviceMetalBase::ApplyScissor()
{
    MTLRenderCommandEncoder* encoder = m_Context.GetRenderEncoder();
    // Nothing is sent while the scissor is off: a new Metal encoder starts with the whole target
    // as its scissor.
    if (encoder == nullptr || !IsScissorEnabled())
        return;
    const RectInt& s = m_Context.scissor;
    // The casts expect a rectangle that isn't negative, and Metal wants it inside the render
    // target.
    encoder->setScissorRect(static_cast<uint32_t>(s.x), static_cast<uint32_t>(s.y), static_cast<uint32_t>(s.width),
                            static_cast<uint32_t>(s.height));
}

// In one-eye-at-a-time stereo the rectangle is only kept: the stereo support gives each eye's pass
// its own viewport, which this one must not overwrite on the open encoder.
void GfxDeviceMetalBase::SetViewport(const RectInt& rect)
{
    GfxStateKeepingDevice::SetViewport(rect);
    if (GetStereoRenderMode() == kStereoRenderModeDoubleWide)
        return;
    m_Context.viewport = rect;
    ApplyViewport();
}

void GfxDeviceMetalBase::SetScissorRect(const RectInt& rect)
{
    // The base call comes first, since ApplyScissor then asks whether the scissor is enabled.
    GfxStateKeepingDevice::SetScissorRect(rect);
    m_Context.scissor = rect;
    ApplyScissor();
}

// The open encoder keeps its last scissor: disabling sends the whole target, or the rectangle of
// the scissor just disabled would go on clipping.
void GfxDeviceMetalBase::DisableScissor()
{
    const RenderTargetSetup& set = m_Context.GetRenderTargetSet();
    m_Context.scissor =
        GfxDeviceMetalPassesCpp::WholeSurface(set.color[0] != nullptr ? set.color[0] : set.depth, set.mipLevel);
    GfxStateKeepingDevice::DisableScissor();
    // Sent directly, because ApplyScissor would return without sending now that the scissor is
    // disabled.
    if (MTLRenderCommandEncoder* encoder = m_Context.GetRenderEncoder())
    {
        const RectInt& s = m_Context.scissor;
        encoder->setScissorRect(static_cast<uint32_t>(s.x), static_cast<uint32_t>(s.y), static_cast<uint32_t>(s.width),
                                static_cast<uint32_t>(s.height));
    }
}

// --- native render passes ---

void GfxDeviceMetalBase::BeginRenderPassImpl(const RenderPassSetup& setup)
{
    RenderTargetSetup set;
    ColorRGBAf colors[kMaxSupportedRenderTargets];
    RenderPassClearValue depthClear;
    // Stays -1 for a pass without depth, which NextSubPassImpl reads as no shift of the color
    // indices.
    m_Context.depthAttachmentIndex = -1;
    for (uint32_t k = 0; k < setup.attachmentCount; ++k)
    {
        const RenderPassAttachment& attachment = setup.attachments[k];
        // Depth leaves the list and the colors close up behind it. With depth as attachment 1 of
        // 3, attachments 0 and 2 become colors 0 and 1.
        if (static_cast<int32_t>(k) == setup.depthAttachment)
        {
            set.depth = attachment.surface;
            set.depthLoadAction = static_cast<uint8_t>(attachment.loadAction);
            set.depthStoreAction = static_cast<uint8_t>(attachment.storeAction);
            depthClear = attachment.clearValue;
            m_Context.depthAttachmentIndex = static_cast<int32_t>(k);
        }
        else if (set.colorCount < kMaxSupportedRenderTargets)
        {
            const uint32_t i = set.colorCount++;
            set.color[i] = attachment.surface;
            set.colorLoadAction[i] = static_cast<uint8_t>(attachment.loadAction);
            set.colorStoreAction[i] = static_cast<uint8_t>(attachment.storeAction);
            colors[i] = attachment.clearValue.GetColor();
        }
    }
    if (setup.attachmentCount > 0)
    {
        // The first attachment's level, face and slice apply to the whole set, so all attachments
        // must agree on them.
        const uint32_t packed = setup.attachments[0].packedTarget;
        set.mipLevel = UnpackRenderPassMipLevel(packed);
        set.cubemapFace = UnpackRenderPassCubemapFace(packed);
        set.depthSlice = UnpackRenderPassDepthSlice(packed);
    }
    ++m_RenderTargetChanges;
    // Switches without comparing targets, unlike SetRenderTargetsImpl: even on the same surfaces a
    // native pass must start with its own load actions and clear values.
    SwitchRenderTargets(set, colors, set.colorCount, &depthClear);
    CommitIfSplittingCommandBuffers();
    // Sets the maps for the pass's first sub-pass, as no separate call does it.
    NextSubPassImpl();
}

void GfxDeviceMetalBase::NextSubPassImpl()
{
    using namespace GfxDeviceMetalPassesCpp;
    const RenderPassSetup pass = GetCurrentRenderPassSetup();
    const int32_t current = GetCurrentSubPass();
    // Without a valid sub-pass the maps stay as they were.
    if (pass.subPasses == nullptr || current < 0 || static_cast<uint32_t>(current) >= pass.subPassCount)
        return;
    const RenderPassSubPass& subPass = pass.subPasses[current];
    const int32_t depth = m_Context.depthAttachmentIndex;
    // Turns an attachment index into a color index, following BeginRenderPassImpl's closing up:
    // with depth at 1, attachment 2 becomes 1 and 0 stays 0.
    auto lowered = [depth](int32_t index) { return depth >= 0 && index > depth ? index - 1 : index; };
    uint32_t outputs = kMetalNoSubPassRemap;
    uint32_t inputs = kMetalNoSubPassRemap;
    for (int32_t i = 0; i < kMapEntries; ++i)
    {
        // Slots past the sub-pass's list keep their identity entry. With depth at 1, colors 2 and
        // 0 are lowered to 1 and 0, and the map becomes 0x10234567.
        if (static_cast<uint32_t>(i) < subPass.colors.size())
            outputs = PackEntry(outputs, i, static_cast<uint32_t>(lowered(subPass.colors[i])));
        if (static_cast<uint32_t>(i) < subPass.inputs.size())
        {
            const int32_t input = subPass.inputs[i] == depth ? kDepthInputEntry : subPass.inputs[i];
            inputs = PackEntry(inputs, i, static_cast<uint32_t>(lowered(input)));
        }
    }
    m_Context.subPassOutputMap = outputs;
    m_Context.subPassInputMap = inputs;
}

void GfxDeviceMetalBase::EndRenderPassImpl()
{
    // Just the maps go back to identity. The encoder stays open until a target change, flush or
    // present ends it.
    m_Context.subPassInputMap = kMetalNoSubPassRemap;
    m_Context.subPassOutputMap = kMetalNoSubPassRemap;
}

// --- flushes, fences, splitting ---

void GfxDeviceMetalBase::Flush()
{
    FlushAndWait(MetalCommitWait::None);
}

void GfxDeviceMetalBase::FlushAndWait(MetalCommitWait wait)
{
    // A command buffer can't be committed with an encoder open. The targets are kept, so the next
    // draw opens a new pass on the same set.
    EndCurrentRenderPass(true);
    m_Context.Commit(wait);
}

void GfxDeviceMetalBase::CommitIfSplittingCommandBuffers()
{
    // Leaves the commit to the context, as the callers have only just changed the targets.
    if (GetGraphicsCapsMetal().splitCommandBufferCommits)
        m_Context.RequestCommit();
}

void GfxDeviceMetalBase::CreateGPUFence(GPUFence* fence)
{
    if (fence == nullptr)
        return;
    const int64_t frame = GetMetalFrameIndex().load(std::memory_order_acquire);
    const int64_t completed = GetMetalGlobals().completedFrameIndex.load(std::memory_order_acquire);
    // The fence gets the frame being recorded, or one past the completed index if that has caught
    // up, so a new fence never counts as passed already. Frame 8 with 6 completed gives 8; frame 5
    // with 5 completed gives 6.
    fence->deviceFence.store(static_cast<uint64_t>(frame > completed ? frame : completed + 1),
                             std::memory_order_release);
}

bool GfxDeviceMetalBase::HasGPUFencePassed(uint64_t fence)
{
    const int64_t completed = GetMetalGlobals().completedFrameIndex.load(std::memory_order_acquire);
    // Works by whole frames: fence 8 passes once the handler SubmitFrame added for frame 8, or for
    // a later one, has run. A Flush within the frame doesn't bring that forward.
    return completed >= static_cast<int64_t>(fence);
}
