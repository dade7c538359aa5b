/*
 * Binds render targets and plays render passes on top of that binding. BeginRenderPass validates
 * the setup, copies it into m_RenderPass and works out a load and store plan for each subpass.
 * Each subpass then becomes an ordinary SetRenderTargets call, one clear if its plan asks for it,
 * and the binding of its input textures. m_CurrentSubPass tracks the position and is -1 outside a
 * pass, which NextSubPass and EndRenderPass check. Resolves wait until EndRenderPass.
 */
#include "Runtime/GfxDevice/GfxDevice.h"

#include "Runtime/GfxDevice/GfxGlobalTextureHook.h"
#include "Runtime/GfxDevice/GfxPropertyNameResolver.h"
#include "Runtime/Logging/ErrorMacros.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/LogSink/Format.h"

#include <algorithm>

namespace GfxDeviceRenderPassesCpp
{
// The global texture properties a subpass's input attachments are bound to, in input order.
const char* const kInputAttachmentNames[kMaxRenderPassIndices] = {
    "_QuarnFBInput0", "_QuarnFBInput1", "_QuarnFBInput2", "_QuarnFBInput3",
    "_QuarnFBInput4", "_QuarnFBInput5", "_QuarnFBInput6", "_QuarnFBInput7",
};

// Where a pass uses an attachment: the first and last subpass rendering into it (the depth
// attachment: the whole pass) and whether any subpass reads it as an input.
struct AttachmentUse
{
    // Starts above any real subpass index, so that taking the minimum yields the first subpass
    // that renders into the attachment.
    int32_t firstUse = 0x7FFFFFF;
    int32_t lastUse = 0;
    bool readAsInput = false;
};

bool IsResolveAction(int32_t storeAction)
{
    return storeAction == kStoreActionResolve || storeAction == kStoreActionStoreAndResolve;
}

// A clear (1) or don't-care (2) load applies in the first subpass using the attachment; later
// subpasses load what the earlier ones rendered.
uint8_t EffectiveLoad(int32_t loadAction, const AttachmentUse& use, int32_t subPass)
{
    // For a cleared attachment rendered in subpasses 1 and 3, firstUse is 1: subpass 1 keeps the
    // clear, while subpass 3 gets a load, as 1 < 3. Clearing again there would erase what subpass
    // 1 drew.
    if ((loadAction == kLoadActionClear || loadAction == kLoadActionDontCare) && use.firstUse < subPass)
        return kLoadActionLoad;
    return static_cast<uint8_t>(loadAction);
}

// Resolves happen at the pass's end, so each subpass stores. Contents not kept (3) are dropped only
// after the last subpass rendering into the attachment, and never when a subpass reads them.
uint8_t EffectiveStore(int32_t storeAction, const AttachmentUse& use, int32_t subPass)
{
    // The samples have to survive until EndRenderPassImpl resolves them, so even a plain resolve
    // action becomes a store here.
    if (IsResolveAction(storeAction))
        return kStoreActionStore;
    // With a last use in subpass 2, subpasses 0 and 1 store, so that the next one can load, and
    // only subpass 2 drops the contents. If any subpass reads the attachment as an input, subpass
    // 2 stores as well.
    if (storeAction == kStoreActionMemoryless)
        return use.lastUse <= subPass && !use.readAsInput ? kStoreActionMemoryless : kStoreActionStore;
    return static_cast<uint8_t>(storeAction);
}

bool IsValidIndex(int32_t index, uint32_t count)
{
    // The sign is tested before the cast, which would turn a negative index into a large positive
    // one.
    return index >= 0 && static_cast<uint32_t>(index) < count;
}

// A bound surface is rendered into with the setup's own actions: what was pending for its next
// activation (a new surface's "don't care") no longer applies, or that activation would discard the
// texels a direct bind drew. Memoryless surfaces keep theirs.
void TakePendingActions(RenderSurfaceBase* surface)
{
    // Empty slots are legal in a setup, so null is accepted here.
    if (surface == nullptr || (surface->flags & kSurfaceMemoryless) != 0)
        return;
    surface->loadAction = kLoadActionLoad;
    surface->storeAction = kStoreActionStore;
}
} // namespace GfxDeviceRenderPassesCpp

// The memory label is set before any pass fills the arrays. The property names are resolved once
// here, so that a subpass only has to look up an ID by input position.
void GfxDevice::InitRenderPasses()
{
    m_RenderPass.SetMemoryLabel(m_MemoryLabel);
    for (int32_t i = 0; i < kMaxRenderPassIndices; ++i)
        m_InputAttachmentPropertyIDs[i] = ResolveGfxPropertyName(GfxDeviceRenderPassesCpp::kInputAttachmentNames[i]);
}

// All checks come before the first write, so a rejected setup leaves the current face, mip, slice
// and the surfaces' pending actions as they were. Null colour and depth entries are accepted.
void GfxDevice::SetRenderTargets(const RenderTargetSetup& setup)
{
    QUARN_FAIL_RETURN_VOID_IF(setup.colorCount > static_cast<uint32_t>(kMaxSupportedRenderTargets),
                              Format("SetRenderTargets: Too many color render targets (%u, at most %d)",
                                     setup.colorCount, kMaxSupportedRenderTargets)
                                  .c_str());
    for (uint32_t i = 0; i < setup.colorCount; ++i)
    {
        QUARN_FAIL_RETURN_VOID_IF(setup.color[i] != nullptr && setup.color[i]->colorSurface == 0,
                                  "SetRenderTargets: Cannot set a depth surface as a color render target");
    }
    QUARN_FAIL_RETURN_VOID_IF(setup.depth != nullptr && setup.depth->colorSurface != 0,
                              "SetRenderTargets: Cannot set a color surface as a depth render target");
    m_CurrentCubeFace = setup.cubemapFace;
    m_CurrentMipLevel = setup.mipLevel;
    m_CurrentDepthSlice = setup.depthSlice;
    m_StateChanged = true;
    // Only the first colorCount entries are touched; slots beyond that are not part of the setup.
    for (uint32_t i = 0; i < setup.colorCount; ++i)
        GfxDeviceRenderPassesCpp::TakePendingActions(setup.color[i]);
    GfxDeviceRenderPassesCpp::TakePendingActions(setup.depth);
    SetRenderTargetsImpl(setup);
}

// Changes nothing, so a failed pass leaves the stored one intact. The order of the checks matters:
// the attachment loop rules out null surfaces, which the depth and subpass checks then dereference
// without testing again.
bool GfxDevice::ValidateRenderPass(const RenderPassSetup& setup) const
{
    using GfxDeviceRenderPassesCpp::IsValidIndex;
    // A null array counts as empty whatever its count says, so it is reported below instead of
    // being read.
    const uint32_t attachmentCount = setup.attachments != nullptr ? setup.attachmentCount : 0;
    const uint32_t subPassCount = setup.subPasses != nullptr ? setup.subPassCount : 0;
    QUARN_FAIL_RETURN_IF(attachmentCount == 0, false, "BeginRenderPass: No attachments specified");
    QUARN_FAIL_RETURN_IF(subPassCount == 0, false, "BeginRenderPass: No subpasses specified");

    // The first attachment with a size sets the size and sample count every later one must have;
    // attachments without a size (0 wide or high) are not compared.
    int32_t width = 0;
    int32_t height = 0;
    int32_t samples = 0;
    for (uint32_t i = 0; i < attachmentCount; ++i)
    {
        const RenderSurfaceBase* surface = setup.attachments[i].surface;
        QUARN_FAIL_RETURN_IF(surface == nullptr, false, "BeginRenderPass: Attachment surface == NULL");
        if (surface->width == 0 || surface->height == 0)
            continue;
        // Still zero until an attachment with a size has been seen. With sizes 0x0, 512x512 and
        // 256x256, the first is skipped, the second becomes the reference and the third fails
        // against it.
        if (width == 0 || height == 0)
        {
            width = surface->width;
            height = surface->height;
            samples = surface->samples;
            continue;
        }
        QUARN_FAIL_RETURN_IF(surface->width != width || surface->height != height, false,
                             Format("BeginRenderPass: Attachment resolutions must match: (%dx%d) vs (%dx%d) in "
                                    "attachment %d",
                                    width, height, surface->width, surface->height, static_cast<int32_t>(i))
                                 .c_str());
        QUARN_FAIL_RETURN_IF(surface->samples != samples, false,
                             "BeginRenderPass: Attachment AA sample counts must match");
    }

    // A negative index means that the pass has no depth attachment, which is valid.
    if (setup.depthAttachment >= 0)
    {
        QUARN_FAIL_RETURN_IF(!IsValidIndex(setup.depthAttachment, attachmentCount), false,
                             Format("BeginRenderPass: Depth attachment index %d out of range", setup.depthAttachment)
                                 .c_str());
        QUARN_FAIL_RETURN_IF(setup.attachments[setup.depthAttachment].surface->colorSurface != 0, false,
                             "BeginRenderPass: Cannot use color surface as depth attachment");
    }

    for (uint32_t s = 0; s < subPassCount; ++s)
    {
        const RenderPassSubPass& subPass = setup.subPasses[s];
        // The range check has to come first, as the index is then used to reach the surface.
        for (int32_t index : subPass.colors)
        {
            QUARN_FAIL_RETURN_IF(!IsValidIndex(index, attachmentCount), false,
                                 Format("BeginRenderPass: Attachment index %d out of range in subpass %u", index, s)
                                     .c_str());
            QUARN_FAIL_RETURN_IF(setup.attachments[index].surface->colorSurface == 0, false,
                                 "BeginRenderPass: Cannot use depth surface as color attachment");
        }
        // Inputs are checked for range only: a subpass may read a colour or a depth attachment.
        for (int32_t index : subPass.inputs)
        {
            QUARN_FAIL_RETURN_IF(!IsValidIndex(index, attachmentCount), false,
                                 Format("BeginRenderPass: Attachment index %d out of range in subpass %u", index, s)
                                     .c_str());
        }
    }
    return true;
}

bool GfxDevice::BeginRenderPass(const RenderPassSetup& setup)
{
    if (!ValidateRenderPass(setup))
    {
        // Marks the device as outside a pass, so later NextSubPass and EndRenderPass calls are
        // refused instead of acting on an older pass.
        m_CurrentSubPass = -1;
        return false;
    }
    // The threaded worker begins the pass over the device's own copies.
    if (setup.subPasses != m_RenderPass.subPasses.data())
        m_RenderPass.subPasses.assign(setup.subPasses, setup.subPasses + setup.subPassCount);
    // When the setup already points at this array, assigning it would copy the array onto itself,
    // so the copy is skipped. This is what lets the result of GetCurrentRenderPassSetup be passed
    // back in.
    if (setup.attachments != m_RenderPass.attachments.data())
        m_RenderPass.attachments.assign(setup.attachments, setup.attachments + setup.attachmentCount);
    // Any negative index is stored as -1.
    m_RenderPass.depthAttachment = setup.depthAttachment < 0 ? -1 : setup.depthAttachment;
    // Set before the call below, because the first subpass is bound from inside it and reads this
    // index.
    m_CurrentSubPass = 0;
    BeginRenderPassImpl(setup);
    return true;
}

void GfxDevice::NextSubPass()
{
    QUARN_FAIL_RETURN_VOID_IF(m_CurrentSubPass < 0, "NextSubPass: Not inside a renderpass");
    ++m_CurrentSubPass;
    QUARN_FAIL_RETURN_VOID_IF(static_cast<size_t>(m_CurrentSubPass) >= m_RenderPass.subPasses.size(),
                              "NextSubPass: Already at the last subpass");
    NextSubPassImpl();
}

void GfxDevice::EndRenderPass()
{
    // Only being inside a pass is required; a pass may end before its last subpass was reached.
    QUARN_FAIL_RETURN_VOID_IF(m_CurrentSubPass < 0, "EndRenderPass: Not inside a renderpass");
    EndRenderPassImpl();
    // Cleared last, so the pass still counts as active while its attachments are resolved.
    m_CurrentSubPass = -1;
}

// The setup points into the device's own arrays and owns nothing. It stays usable only until
// another BeginRenderPass replaces their contents.
RenderPassSetup GfxDevice::GetCurrentRenderPassSetup() const
{
    RenderPassSetup setup;
    setup.subPasses = m_RenderPass.subPasses.data();
    setup.subPassCount = static_cast<uint32_t>(m_RenderPass.subPasses.size());
    setup.attachments = m_RenderPass.attachments.data();
    setup.attachmentCount = static_cast<uint32_t>(m_RenderPass.attachments.size());
    setup.depthAttachment = m_RenderPass.depthAttachment;
    return setup;
}

// Works from the stored copy in m_RenderPass, not from the parameter. A first walk over the
// subpasses records how each attachment is used, and a second turns that into plans; they can't be
// merged, as a store action depends on later subpasses.
void GfxDevice::BeginRenderPassImpl(const RenderPassSetup&)
{
    using namespace GfxDeviceRenderPassesCpp;
    RenderPassState& pass = m_RenderPass;
    const int32_t subPassCount = static_cast<int32_t>(pass.subPasses.size());
    dynamic_array<AttachmentUse> uses(pass.attachments.size(), AttachmentUse(), kMemTempAlloc);
    const bool hasDepth = pass.depthAttachment >= 0;
    if (hasDepth)
    {
        // Depth is bound in every subpass, so its use spans the whole pass. In a pass of three
        // subpasses that is 0 to 2: a clear happens in subpass 0, and contents that are not kept
        // are dropped in subpass 2.
        uses[pass.depthAttachment].firstUse = 0;
        uses[pass.depthAttachment].lastUse = subPassCount - 1;
    }
    for (int32_t i = 0; i < subPassCount; ++i)
    {
        const RenderPassSubPass& subPass = pass.subPasses[i];
        for (int32_t index : subPass.inputs)
            uses[index].readAsInput = true;
        for (int32_t index : subPass.colors)
        {
            uses[index].firstUse = std::min(uses[index].firstUse, i);
            uses[index].lastUse = std::max(uses[index].lastUse, i);
        }
    }

    pass.plans.resize_initialized(subPassCount);
    for (int32_t i = 0; i < subPassCount; ++i)
    {
        const RenderPassSubPass& subPass = pass.subPasses[i];
        RenderPassPlan& plan = pass.plans[i];
        // The plans array is reused between passes, so entries of an earlier pass are reset before
        // the slots in use are filled.
        plan = RenderPassPlan();
        for (uint32_t k = 0; k < subPass.colors.size(); ++k)
        {
            const int32_t index = subPass.colors[k];
            const RenderPassAttachment& attachment = pass.attachments[index];
            // Plans are indexed by colour slot k, usage by attachment index. One attachment can
            // sit in different slots in different subpasses and still share a single usage record.
            plan.colorLoadAction[k] = EffectiveLoad(attachment.loadAction, uses[index], i);
            plan.colorStoreAction[k] = EffectiveStore(attachment.storeAction, uses[index], i);
        }
        if (hasDepth)
        {
            const RenderPassAttachment& depth = pass.attachments[pass.depthAttachment];
            plan.depthLoadAction = EffectiveLoad(depth.loadAction, uses[pass.depthAttachment], i);
            plan.depthStoreAction = EffectiveStore(depth.storeAction, uses[pass.depthAttachment], i);
        }
    }
    // Binds subpass 0; from then on NextSubPass does the same for each following one.
    NextSubPassImpl();
}

// Binds the subpass that m_CurrentSubPass names, so the caller must have set the index and the
// plans must exist. The steps run in order: targets, clear, then input textures.
void GfxDevice::NextSubPassImpl()
{
    const RenderPassState& pass = m_RenderPass;
    const RenderPassSubPass& subPass = pass.subPasses[m_CurrentSubPass];
    const RenderPassPlan& plan = pass.plans[m_CurrentSubPass];
    const RenderPassAttachment* depth = pass.depthAttachment >= 0 ? &pass.attachments[pass.depthAttachment] : nullptr;

    RenderTargetSetup setup;
    setup.colorCount = subPass.colors.size();
    for (uint32_t k = 0; k < subPass.colors.size(); ++k)
    {
        setup.color[k] = pass.attachments[subPass.colors[k]].surface;
        setup.colorLoadAction[k] = plan.colorLoadAction[k];
        setup.colorStoreAction[k] = plan.colorStoreAction[k];
    }
    // The target's mip, face and slice come from the first colour attachment (the depth attachment's
    // in a depth-only subpass).
    const RenderPassAttachment* target = !subPass.colors.empty() ? &pass.attachments[subPass.colors[0]] : depth;
    // Null only when the subpass has neither colours nor depth; the setup then keeps its default
    // mip, face and slice.
    if (target != nullptr)
    {
        setup.mipLevel = UnpackRenderPassMipLevel(target->packedTarget);
        setup.cubemapFace = UnpackRenderPassCubemapFace(target->packedTarget);
        setup.depthSlice = UnpackRenderPassDepthSlice(target->packedTarget);
    }
    setup.flags = kRenderTargetFromRenderPass;
    if (depth != nullptr)
    {
        // The depth surface is bound in each subpass of the pass, even one that only reads it; the
        // flag below tells the two apart.
        setup.depth = depth->surface;
        setup.depthLoadAction = plan.depthLoadAction;
        setup.depthStoreAction = plan.depthStoreAction;
        if (subPass.readOnlyDepth != 0)
            setup.flags |= kRenderTargetReadOnlyDepth;
    }
    // Must come before the clear, which acts on the targets bound at that moment. It also updates
    // the current mip, face and slice of the device.
    SetRenderTargets(setup);

    // One clear for the subpass: the colour of the last colour attachment that clears, the depth
    // attachment's depth and stencil.
    uint32_t clearFlags = 0;
    ColorRGBAf clearColor(0.0f, 0.0f, 0.0f, 0.0f);
    float clearDepth = 0.0f;
    uint32_t clearStencil = 0;
    for (uint32_t k = 0; k < subPass.colors.size(); ++k)
    {
        // The plan is tested, not the attachment's own action: that one still says clear in later
        // subpasses, where the plan has turned it into a load.
        if (plan.colorLoadAction[k] == kLoadActionClear)
        {
            clearFlags |= kGfxClearColor;
            clearColor = pass.attachments[subPass.colors[k]].clearValue.GetColor();
        }
    }
    if (depth != nullptr && plan.depthLoadAction == kLoadActionClear)
    {
        // Depth and stencil are cleared together, as they share one load action.
        clearFlags |= kGfxClearDepth | kGfxClearStencil;
        clearDepth = depth->clearValue.GetDepth();
        clearStencil = depth->clearValue.GetStencil();
    }
    if (clearFlags != 0)
        Clear(clearFlags, clearColor, clearDepth, clearStencil);

    for (uint32_t i = 0; i < subPass.inputs.size(); ++i)
    {
        // The position in the list picks the property, not the attachment index. With inputs {3,
        // 1}, attachment 3 goes to _QuarnFBInput0 and attachment 1 to _QuarnFBInput1.
        const RenderSurfaceBase* surface = pass.attachments[subPass.inputs[i]].surface;
        // A negative ID has no property to bind to, so that input is skipped while the others keep
        // their positions.
        if (m_InputAttachmentPropertyIDs[i] >= 0)
            SetGfxGlobalTexture(m_InputAttachmentPropertyIDs[i], surface->textureID,
                                static_cast<TextureDimension>(surface->dim));
    }
}

// Runs once per pass, over all attachments rather than those of the last subpass. A faulty
// attachment is reported and skipped, so the remaining ones are still resolved.
void GfxDevice::EndRenderPassImpl()
{
    for (const RenderPassAttachment& attachment : m_RenderPass.attachments)
    {
        if (!GfxDeviceRenderPassesCpp::IsResolveAction(attachment.storeAction))
            continue;
        RenderSurfaceBase* surface = attachment.surface;
        if (surface == nullptr || surface->resolveSurface == nullptr)
        {
            ErrorString("Error: Attempting to resolve render surface with no resolve target specified.");
            continue;
        }
        // One sample per pixel leaves nothing to combine; with 4 samples the resolve goes ahead.
        if (surface->samples <= 1)
        {
            ErrorString("Error: Attempting to resolve a render surface that isn't antialiased.");
            continue;
        }
        // The kind of surface picks the resolve call, as colour and depth are resolved by
        // different device methods.
        if (surface->colorSurface != 0)
            ResolveColorSurface(RenderSurfaceHandle(surface), RenderSurfaceHandle(surface->resolveSurface));
        else
            ResolveDepthSurface(RenderSurfaceHandle(surface), RenderSurfaceHandle(surface->resolveSurface));
    }
}
