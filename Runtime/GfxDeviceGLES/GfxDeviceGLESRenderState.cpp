// The GLES device's render state: one state object per distinct description (so a pointer compare
// tells sameness), applied with only the GL calls whose inputs changed from the current object;
// ApiGLES filters repeated enables below that. A blend state's GL factors and whether it blends are
// worked out when it is made. Culling, front-face winding, the sRGB-write switch, viewport and
// scissor.
#include "Runtime/GfxDeviceGLES/GfxDeviceGLES.h"

#include "Runtime/GfxDevice/DeviceStateObjectList.h"
#include "Runtime/GfxDeviceGLES/GraphicsCapsGLES.h"
#include "Runtime/GfxDeviceGLES/RenderSurfaceGLES.h"

#include <GLES3/gl32.h>

#include <algorithm>
#include <cmath>

namespace GfxDeviceGLESRenderStateCpp
{
// Indexed by the description's factor number, so the order is part of the data format.
// BlendingEnabled relies on entries 0 and 1 being zero and one.
const uint32_t kBlendFactors[11] = {GL_ZERO,
                                    GL_ONE,
                                    GL_DST_COLOR,
                                    GL_SRC_COLOR,
                                    GL_ONE_MINUS_DST_COLOR,
                                    GL_SRC_ALPHA,
                                    GL_ONE_MINUS_SRC_COLOR,
                                    GL_DST_ALPHA,
                                    GL_ONE_MINUS_DST_ALPHA,
                                    GL_SRC_ALPHA_SATURATE,
                                    GL_ONE_MINUS_SRC_ALPHA};

// Operations 0 to 4, then the advanced equations of operations 21 to 35; 5 to 20 are logic
// operations, which OpenGL ES does not blend with.
const uint32_t kBlendEquations[5] = {GL_FUNC_ADD, GL_FUNC_SUBTRACT, GL_FUNC_REVERSE_SUBTRACT, GL_MIN, GL_MAX};
const uint32_t kAdvancedEquations[15] = {
    GL_MULTIPLY,   GL_SCREEN,     GL_OVERLAY,    GL_DARKEN,         GL_LIGHTEN,
    GL_COLORDODGE, GL_COLORBURN,  GL_HARDLIGHT,  GL_SOFTLIGHT,      GL_DIFFERENCE,
    GL_EXCLUSION,  GL_HSL_HUE,    GL_HSL_SATURATION, GL_HSL_COLOR, GL_HSL_LUMINOSITY};
constexpr uint8_t kFirstLogicOperation = 5;
constexpr uint8_t kFirstAdvancedOperation = 21;
constexpr uint8_t kLastAdvancedOperation = 35;

// A number past the table becomes GL_ONE, so the lookup never reads outside the eleven entries.
uint32_t BlendFactor(uint8_t factor)
{
    return factor < 11 ? kBlendFactors[factor] : GL_ONE;
}

// Operations 3 and 4 are the GL_MIN and GL_MAX entries of kBlendEquations; the two must be changed
// together.
bool IsMinMax(uint8_t operation)
{
    return operation == 3 || operation == 4;
}

bool IsAdvanced(uint8_t operation)
{
    return operation >= kFirstAdvancedOperation && operation <= kLastAdvancedOperation;
}

// Source one, destination zero and operation 0 (add) on every target just replace what is there,
// so blending can stay off. One differing value on one target turns it on.
bool BlendingEnabled(const BlendStateDesc& desc)
{
    // The unblended path of SetBlendState sends target 0's write mask for all targets. A
    // description with separate targets must therefore take the blending path, even with neutral
    // factors, to get its own masks to GL.
    if (desc.separateMRTBlend)
        return true;
    for (const RenderTargetBlendDesc& target : desc.renderTargets)
    {
        if (target.srcBlend != 1 || target.dstBlend != 0 || target.srcBlendAlpha != 1 || target.dstBlendAlpha != 0 ||
            target.blendOp != 0 || target.blendOpAlpha != 0)
            return true;
    }
    return false;
}

// Red is the highest of the four bits and alpha the lowest: mask 12 (binary 1100) writes red and
// green, and mask 9 (1001) writes red and alpha.
void ColorMask(ApiGLES& api, int32_t target, bool indexed, uint8_t mask)
{
    const uint8_t r = (mask >> 3) & 1;
    const uint8_t g = (mask >> 2) & 1;
    const uint8_t b = (mask >> 1) & 1;
    const uint8_t a = mask & 1;
    if (indexed)
        api.glColorMaski(static_cast<uint32_t>(target), r, g, b, a);
    else
        api.glColorMask(r, g, b, a);
}

// The equation rule: advanced equations only with their extension, min and max only with theirs,
// logic operations never.
void BlendEquation(ApiGLES& api, int32_t target, bool indexed, const RenderTargetBlendDesc& desc)
{
    const GraphicsCapsGLES& caps = api.GetCaps();
    if (IsAdvanced(desc.blendOp) || IsAdvanced(desc.blendOpAlpha))
    {
        // An advanced equation covers colour and alpha together, so the colour operation chooses
        // it. If only the alpha operation is advanced there is nothing to choose from, and no call
        // is made.
        if (!caps.hasBlendAdvanced || !IsAdvanced(desc.blendOp))
            return;
        // Operation 21 maps to entry 0, 24 to entry 3 (GL_DARKEN) and 35 to entry 14, the last
        // one.
        const uint32_t equation = kAdvancedEquations[desc.blendOp - kFirstAdvancedOperation];
        if (indexed)
            api.glBlendEquationi(static_cast<uint32_t>(target), equation);
        else
            api.glBlendEquation(equation);
        return;
    }
    // Besides the logic operations this turns away numbers above 35, which IsAdvanced does not
    // accept. What passes is 0 to 4, so the two lookups below stay inside the five-entry table.
    if (desc.blendOp >= kFirstLogicOperation || desc.blendOpAlpha >= kFirstLogicOperation)
        return;
    if ((IsMinMax(desc.blendOp) || IsMinMax(desc.blendOpAlpha)) && !caps.hasBlendMinMax)
        return;
    const uint32_t colour = kBlendEquations[desc.blendOp];
    const uint32_t alpha = kBlendEquations[desc.blendOpAlpha];
    if (indexed)
        api.glBlendEquationSeparatei(static_cast<uint32_t>(target), colour, alpha);
    else
        api.glBlendEquationSeparate(colour, alpha);
}

// This compares the description's numbers, not the GL factors. Operations and write masks are left
// out because BlendTarget checks and sends them separately.
bool SameFactors(const RenderTargetBlendDesc& a, const RenderTargetBlendDesc& b)
{
    return a.srcBlend == b.srcBlend && a.dstBlend == b.dstBlend && a.srcBlendAlpha == b.srcBlendAlpha &&
           a.dstBlendAlpha == b.dstBlendAlpha;
}

// The cast holds only for objects that really are BlendStateGLES, as those from CreateBlendState
// are. A plain DeviceBlendState must not be passed.
const BlendStateGLES& Resolved(const DeviceBlendState& state)
{
    return static_cast<const BlendStateGLES&>(state);
}

// Write mask, factors and equation are each sent only when they differ. The mask has its own
// condition because it is kept up to date while blending is off, whereas factors and equation are
// not; force covers those two.
void BlendTarget(ApiGLES& api, int32_t target, bool indexed, bool force, const BlendStateGLES& state,
                 const BlendStateGLES* oldState, bool masksDiffer)
{
    const RenderTargetBlendDesc& desc = state.sourceState.renderTargets[target];
    const RenderTargetBlendDesc* old = oldState != nullptr ? &oldState->sourceState.renderTargets[target] : nullptr;
    if (old == nullptr || masksDiffer || old->writeMask != desc.writeMask)
        ColorMask(api, target, indexed, desc.writeMask);
    // Without force a comparison with an unblended old state could mislead, since its factors
    // never reached GL. Going from an opaque one/zero state to one/zero with operation 4 finds
    // equal factors, yet GL still has those of an earlier blended state.
    if (force || old == nullptr || !SameFactors(desc, *old))
    {
        const uint32_t s = state.factors[target][0];
        const uint32_t d = state.factors[target][1];
        const uint32_t sa = state.factors[target][2];
        const uint32_t da = state.factors[target][3];
        if (indexed)
            api.glBlendFuncSeparatei(static_cast<uint32_t>(target), s, d, sa, da);
        else
            api.glBlendFuncSeparate(s, d, sa, da);
    }
    if (force || old == nullptr || old->blendOp != desc.blendOp || old->blendOpAlpha != desc.blendOpAlpha)
        BlendEquation(api, target, indexed, desc);
}
} // namespace GfxDeviceGLESRenderStateCpp

DeviceBlendState* GfxDeviceGLES::CreateBlendState(const BlendStateDesc& desc)
{
    using namespace GfxDeviceGLESRenderStateCpp;
    BlendStateGLES* state = FindOrMakeDeviceState(m_BlendStatesGLES, desc, GetMemoryLabel());
    // Equal descriptions share one object, so its factors are worked out on the first request only
    // and later requests return it as it is.
    if (!state->resolved)
    {
        state->blends = BlendingEnabled(state->sourceState);
        for (int32_t i = 0; i < kMaxSupportedRenderTargets; ++i)
        {
            const RenderTargetBlendDesc& target = state->sourceState.renderTargets[i];
            state->factors[i][0] = BlendFactor(target.srcBlend);
            state->factors[i][1] = BlendFactor(target.dstBlend);
            state->factors[i][2] = BlendFactor(target.srcBlendAlpha);
            state->factors[i][3] = BlendFactor(target.dstBlendAlpha);
        }
        state->resolved = true;
    }
    return state;
}

// Blend states live in this device's own list, so they are added to the count the common layer
// gives.
size_t GfxDeviceGLES::GetStateObjectCount() const
{
    return GfxThreadableDevice::GetStateObjectCount() + m_BlendStatesGLES.size();
}

void GfxDeviceGLES::SetBlendState(const DeviceBlendState* state)
{
    using namespace GfxDeviceGLESRenderStateCpp;
    // Null means the current state is chosen again, which lets it be judged anew against the
    // active target. With no current state there is nothing to do.
    const DeviceBlendState* chosen = state != nullptr ? state : m_State.blendState;
    if (chosen == nullptr)
        return;
    const RenderTargetSetup& active = m_Framebuffers.GetCurrentState().GetActiveSet();
    if (IsPlaceholderSurface(active.color[0]))
    {
        // Nothing may reach a surface without storage.
        BlendStateDesc silent = chosen->sourceState;
        for (RenderTargetBlendDesc& target : silent.renderTargets)
            target.writeMask = 0;
        // A description that already writes nothing is used as it stands. Otherwise the silenced
        // copy goes through CreateBlendState, so repeated calls get the same pointer and stop at
        // the comparison below.
        if (!(silent == chosen->sourceState))
            chosen = CreateBlendState(silent);
    }
    else if (chosen->sourceState.renderTargets[0].writeMask == 0)
    {
        chosen = m_DefaultBlendState;
    }
    if (chosen == m_State.blendState)
        return;
    // The old state must be taken before the member is overwritten, as the rest of the method
    // sends only the differences between the two.
    const BlendStateGLES* old = m_State.blendState != nullptr ? &Resolved(*m_State.blendState) : nullptr;
    const BlendStateGLES& resolved = Resolved(*chosen);
    m_State.blendState = chosen;
    const BlendStateDesc& desc = resolved.sourceState;
    const BlendStateDesc* before = old != nullptr ? &old->sourceState : nullptr;
    const bool wasEnabled = old != nullptr && old->blends;
    // Switching between one blend for all targets and one per target changes which GL calls are
    // used, so values sent in the other form cannot be relied on. A missing old state counts as
    // changed too.
    const bool separateChanged = before == nullptr || before->separateMRTBlend != desc.separateMRTBlend;
    const bool force = separateChanged || !wasEnabled;
    if (!resolved.blends)
    {
        if (before == nullptr || wasEnabled)
            m_Api.Disable(CapabilityGLES::Blend);
        // The order of the test matters: with no old state separateChanged is true, so the null
        // pointer is never followed.
        if (separateChanged || before->renderTargets[0].writeMask != desc.renderTargets[0].writeMask)
            ColorMask(m_Api, 0, false, desc.renderTargets[0].writeMask);
    }
    else
    {
        if (!wasEnabled)
            m_Api.Enable(CapabilityGLES::Blend);
        if (!desc.separateMRTBlend)
        {
            // Without separate blending target 0 speaks for all, and the calls without an index
            // set every draw buffer at once.
            BlendTarget(m_Api, 0, false, force, resolved, old, separateChanged);
        }
        else
        {
            // The count is held to the size of the description's target array, and targets that
            // are not active get no calls.
            const int32_t targets = std::min(GetActiveRenderTargetCount(), kMaxSupportedRenderTargets);
            for (int32_t i = 0; i < targets; ++i)
                BlendTarget(m_Api, i, true, force, resolved, old, separateChanged);
        }
    }
    if (desc.alphaToMask)
        m_Api.Enable(CapabilityGLES::SampleAlphaToCoverage);
    else
        m_Api.Disable(CapabilityGLES::SampleAlphaToCoverage);
}

void GfxDeviceGLES::SetDepthState(const DeviceDepthState* state)
{
    const RenderTargetSetup& active = m_Framebuffers.GetCurrentState().GetActiveSet();
    // A depth surface without storage gets the default state whatever the caller asked for, and so
    // does a null state. The state recorded below is then the default, not the caller's.
    if (IsPlaceholderSurface(active.depth) || state == nullptr)
        state = m_DefaultDepthState;
    if (state == m_State.depthState || state == nullptr)
        return;
    const DeviceDepthState* old = m_State.depthState;
    m_State.depthState = state;
    const DepthStateDesc& desc = state->sourceState;
    // The depth test stays on: a disabled compare compares always.
    if (old == nullptr)
        m_Api.Enable(CapabilityGLES::DepthTest);
    if (old == nullptr || old->sourceState.depthFunc != desc.depthFunc)
        m_Api.glDepthFunc(GetCompareFunctionGLES(desc.depthFunc));
    if (old == nullptr || old->sourceState.depthWrite != desc.depthWrite)
        m_Api.glDepthMask(desc.depthWrite ? 1 : 0);
}

void GfxDeviceGLES::SetStencilState(const DeviceStencilState* state, int32_t stencilRef)
{
    // The reference is compared and stored as unsigned, so a negative one is kept by its bits: -1
    // becomes 4294967295.
    const uint32_t reference = static_cast<uint32_t>(stencilRef);
    // State and reference must both match to skip the call, as the two are sent to GL together. A
    // null state is a valid value here and is passed on as null.
    if (state == m_State.stencilState && reference == m_State.stencilReference)
        return;
    m_State.stencilState = state;
    m_State.stencilReference = reference;
    m_Api.SetStencilState(state != nullptr ? &state->sourceState : nullptr, reference);
}

void GfxDeviceGLES::SetStencilReference(int32_t stencilRef)
{
    SetStencilState(m_State.stencilState, stencilRef);
}

void GfxDeviceGLES::SetRasterState(const DeviceRasterState* state)
{
    // The caller's object is kept apart from the biased or forced one GL has, so that lifting the
    // forced mode brings the caller's cull mode back.
    if (state != nullptr)
        m_RequestedRasterState = state;
    // With null the caller's last object is taken again, or the one GL has if there was none.
    // SetForceCullMode uses this to have the state worked out anew.
    const DeviceRasterState* chosen = m_RequestedRasterState != nullptr ? m_RequestedRasterState : m_State.rasterState;
    if (chosen == nullptr)
        return;
    float bias = 0.0f;
    float slopeBias = 0.0f;
    GetGlobalDepthBias(bias, slopeBias);
    // The bias is added to the requested state and never to the one GL has, so repeated calls do
    // not pile it up. A requested bias of 1 with a global 2.5 gives 3.5, cut to 3; the slope bias
    // keeps its fraction.
    if (bias != 0.0f || slopeBias != 0.0f)
    {
        RasterStateDesc biased = chosen->sourceState;
        biased.depthBias = std::trunc(chosen->sourceState.depthBias + bias);
        biased.slopeScaledDepthBias = chosen->sourceState.slopeScaledDepthBias + slopeBias;
        chosen = CreateRasterState(biased);
    }
    // This copies from the state chosen above, which may already be biased, so a forced cull mode
    // and a global bias hold together.
    if (GetForcedCullMode() != CullMode::Unknown)
    {
        RasterStateDesc forced = chosen->sourceState;
        forced.cullMode = GetForcedCullMode();
        chosen = CreateRasterState(forced);
    }
    // Biased and forced variants come from CreateRasterState, which gives equal descriptions one
    // object; without that, this comparison would miss and every call would go on to the checks
    // below.
    if (chosen == m_State.rasterState)
        return;
    const DeviceRasterState* old = m_State.rasterState;
    m_State.rasterState = chosen;
    const RasterStateDesc& desc = chosen->sourceState;
    const RasterStateDesc* before = old != nullptr ? &old->sourceState : nullptr;
    // A mode still unknown at this point is sent as no culling, because GL has no setting for it.
    if (before == nullptr || before->cullMode != desc.cullMode)
        m_Api.SetCullMode(static_cast<CullModeGLES>(desc.cullMode == CullMode::Unknown ? CullMode::Off : desc.cullMode));
    // The two are opposites: clipping to the depth range is on when the clamp is off. Without the
    // capability the field has no effect.
    if (m_Api.GetCaps().hasDepthClamp && (before == nullptr || before->depthClip != desc.depthClip))
    {
        if (desc.depthClip)
            m_Api.Disable(CapabilityGLES::DepthClamp);
        else
            m_Api.Enable(CapabilityGLES::DepthClamp);
    }
    if (before == nullptr || before->depthBias != desc.depthBias ||
        before->slopeScaledDepthBias != desc.slopeScaledDepthBias)
    {
        // glPolygonOffset takes the slope factor first and the constant units second. The
        // capability is on only while one of them is non-zero.
        m_Api.glPolygonOffset(desc.slopeScaledDepthBias, desc.depthBias);
        if (desc.depthBias != 0.0f || desc.slopeScaledDepthBias != 0.0f)
            m_Api.Enable(CapabilityGLES::PolygonOffsetFill);
        else
            m_Api.Disable(CapabilityGLES::PolygonOffsetFill);
    }
}

void GfxDeviceGLES::SetSRGBWrite(bool enable)
{
    // The request is kept even before the device is initialized, when no GL call may be made.
    // GetSRGBWrite returns it as it is until then.
    m_SRGBWrite = enable;
    if (!m_Initialized)
        return;
    const GraphicsCapsGLES& caps = m_Api.GetCaps();
    if (!caps.hasSRGBTextures)
        return;
    const uint32_t wanted = enable ? 1u : 0u;
    // This compares with what was last applied, not with the request, so a request recorded before
    // initialization does not stop the first real change.
    if (m_State.sRGBWrite[0] == wanted)
        return;
    // Without write control an sRGB target always encodes: the state is only recorded.
    if (caps.hasSRGBWriteControl)
    {
        if (enable)
            m_Api.Enable(CapabilityGLES::FramebufferSRGB);
        else
            m_Api.Disable(CapabilityGLES::FramebufferSRGB);
    }
    m_State.sRGBWrite[0] = wanted;
}

bool GfxDeviceGLES::GetSRGBWrite()
{
    if (!m_Initialized)
        return m_SRGBWrite;
    const GraphicsCapsGLES& caps = m_Api.GetCaps();
    // Once initialized the answer is true only if the switch can be controlled, so it can be false
    // right after SetSRGBWrite(true).
    return caps.hasSRGBTextures && caps.hasSRGBWriteControl && m_SRGBWrite;
}

void GfxDeviceGLES::SetUserBackfaceMode(bool enable)
{
    if (GetUserBackfaceFlag() == enable)
        return;
    // The flag is stored before ApplyFrontFace, which takes no argument and so has to work from
    // stored state.
    SetUserBackfaceFlag(enable);
    MarkStateChanged();
    ApplyFrontFace();
}

void GfxDeviceGLES::SetForceCullMode(CullMode mode)
{
    if (GetForcedCullMode() == mode)
        return;
    // The mode must be stored first because SetRasterState reads it back. Setting
    // CullMode::Unknown lifts the force, and the null call then restores the caller's own cull
    // mode.
    SetForcedCullModeValue(mode);
    MarkStateChanged();
    SetRasterState(nullptr);
}

// OpenGL ES has no polygon mode to draw lines with, so the request is dropped and GetWireframe
// answers false.
void GfxDeviceGLES::SetWireframe(bool) {}

bool GfxDeviceGLES::GetWireframe() const
{
    return false;
}

void GfxDeviceGLES::SetNegativeScaleFlip(bool enable)
{
    // The flag is turned into 0 or 1 so that it compares directly with the stored byte, and an
    // unchanged flip costs no GL call.
    const uint8_t flip = enable ? 1 : 0;
    if (m_State.frontFaceFlip == flip)
        return;
    m_State.frontFaceFlip = flip;
    ApplyFrontFace();
}

void GfxDeviceGLES::SetViewport(const RectInt& rect)
{
    // The rectangle is recorded before the stereo check, so GetViewport returns the caller's
    // viewport even when nothing is sent.
    m_State.viewport = rect;
    // Double-wide stereo applies each eye's viewport itself.
    if (GetStereoRenderMode() == kStereoRenderModeDoubleWide)
        return;
    const int32_t requested[4] = {rect.x, rect.y, rect.width, rect.height};
    m_Framebuffers.GetCurrentState().SetViewport(requested);
}

RectInt GfxDeviceGLES::GetViewport() const
{
    return m_State.viewport;
}

void GfxDeviceGLES::SetScissorRect(const RectInt& rect)
{
    // The test is switched on with the first rectangle, so callers need no separate enable. The
    // rectangle itself is sent on every call, changed or not.
    if (m_State.scissorEnabled == 0)
    {
        m_Api.Enable(CapabilityGLES::ScissorTest);
        m_State.scissorEnabled = 1;
    }
    m_State.scissor = rect;
    const int32_t requested[4] = {rect.x, rect.y, rect.width, rect.height};
    m_Framebuffers.GetCurrentState().SetScissor(requested);
}

void GfxDeviceGLES::DisableScissor()
{
    // Only the test is switched off. The stored rectangle stays, so GetScissorRect still returns
    // the last one set.
    if (m_State.scissorEnabled == 0)
        return;
    m_Api.Disable(CapabilityGLES::ScissorTest);
    m_State.scissorEnabled = 0;
}

bool GfxDeviceGLES::IsScissorEnabled() const
{
    return m_State.scissorEnabled != 0;
}

RectInt GfxDeviceGLES::GetScissorRect() const
{
    return m_State.scissor;
}

// --- single-pass stereo: issued for the eye, not recorded ---

void GfxDeviceGLES::ApplyViewport(const RectInt& rect)
{
    // Unlike SetViewport this has no stereo check, so it also reaches the framebuffer state in
    // double-wide mode. GetViewport goes on returning the caller's rectangle.
    const int32_t requested[4] = {rect.x, rect.y, rect.width, rect.height};
    m_Framebuffers.GetCurrentState().SetViewport(requested);
}

void GfxDeviceGLES::EnableScissor()
{
    // The enabled flag is updated here, unlike the rectangles, because DisableScissor and
    // SetScissorRect rely on it matching GL; without it a later DisableScissor would return early
    // and leave the test on.
    if (m_State.scissorEnabled != 0)
        return;
    m_Api.Enable(CapabilityGLES::ScissorTest);
    m_State.scissorEnabled = 1;
}

void GfxDeviceGLES::ApplyScissorRect(const RectInt& rect)
{
    // The eye's rectangle does not replace the stored one, so GetScissorRect still gives what
    // SetScissorRect was last passed. The test is not switched on here; EnableScissor does that.
    const int32_t requested[4] = {rect.x, rect.y, rect.width, rect.height};
    m_Framebuffers.GetCurrentState().SetScissor(requested);
}
