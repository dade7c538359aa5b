// The targets and clears of a command buffer's stream: render targets with their load and store
// actions, viewport and scissor, blits, clears and temporary targets.
#include "Runtime/Camera/CommandBufferExecution/RenderingCommandBufferExecuteInternal.h"

#include "Runtime/Camera/CommandBufferExecution/RenderingCommandBufferState.h"
#include "Runtime/Camera/ImageFilters.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/RenderTargets.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Math/Vector2f.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderPassContext.h"

#include <algorithm>

namespace RenderingCommandBufferExecuteCpp
{
namespace
{
// Only a DontCare value is carried over; for any other value the slot keeps the action that
// MakeRenderTargetSetup gave it. With colorLoads of {DontCare, something else} only slot 0
// changes. Both arrays must hold at least colorCount entries.
void ApplyActions(RenderTargetSetup& setup, int32_t colorCount, const uint8_t* colorLoads, const uint8_t* colorStores,
                  uint8_t depthLoad, uint8_t depthStore)
{
    for (int32_t i = 0; i < colorCount; ++i)
    {
        if (colorLoads[i] == kCommandLoadActionDontCare)
            setup.colorLoadAction[i] = kCommandLoadActionDontCare;
        if (colorStores[i] == kCommandStoreActionDontCare)
            setup.colorStoreAction[i] = kCommandStoreActionDontCare;
    }
    if (depthLoad == kCommandLoadActionDontCare)
        setup.depthLoadAction = kCommandLoadActionDontCare;
    if (depthStore == kCommandStoreActionDontCare)
        setup.depthStoreAction = kCommandStoreActionDontCare;
}

// Null goes in and comes out as null, which leaves the meaning to the caller: SetRenderTarget
// passes it on in the setup, while SetRTBuffers puts the back buffer's surface in its place.
RenderSurfaceBase* ColorSurfaceOf(RenderTexture* texture)
{
    if (texture == nullptr)
        return nullptr;
    // Create runs before the surface is read, so the pointer handed out is the one the texture has
    // once it is created.
    texture->Create();
    return texture->GetColorSurface().object;
}

RenderSurfaceBase* DepthSurfaceOf(RenderTexture* texture)
{
    if (texture == nullptr)
        return nullptr;
    texture->Create();
    return texture->GetDepthSurface().object;
}
} // namespace

// Colour and depth both come from the one texture. The setup is built first and the command's
// actions are laid over it, so ApplyActions has to run between MakeRenderTargetSetup and
// ApplyRenderTargetSetup.
void Executor::SetRenderTarget(const RenderingCommandPayload::SetRenderTarget& command)
{
    RenderTexture* texture = m_State.GetRenderTarget(command.target.index);
    // The index lookup above gives the starting value, and this check may replace it through the
    // reference. On failure the current target stays bound and no target change is recorded.
    if (!m_State.GetAndCheckRT(command.target.type, command.target.nameID, "SetRenderTarget", texture))
        return;
    RenderSurfaceBase* color = ColorSurfaceOf(texture);
    RenderSurfaceBase* depth = DepthSurfaceOf(texture);
    RenderTargetSetup setup =
        MakeRenderTargetSetup(1, &color, depth, command.mipLevel, command.cubeFace, command.depthSlice, 0);
    ApplyActions(setup, 1, &command.colorLoad, &command.colorStore, command.depthLoad, command.depthStore);
    ApplyRenderTargetSetup(setup, texture, 0);
    changes.renderTargets = true;
}

// Every colour target and the depth target are resolved before anything is applied, so one that
// fails its check leaves the whole previous binding in place rather than half of a new one.
void Executor::SetRTBuffers(const RenderingCommandPayload::SetRTBuffers& command)
{
    RenderSurfaceBase* colors[kMaxColorTargets] = {};
    // Keeps the writes to colors inside the array: a count of -1 becomes 0, and one above
    // kMaxColorTargets is cut to it. At 0 the loop is skipped and first stays null.
    const int32_t count = std::clamp(command.colorCount, 0, kMaxColorTargets);
    RenderTexture* first = nullptr;
    for (int32_t i = 0; i < count; ++i)
    {
        RenderTexture* texture = m_State.GetRenderTarget(command.colorIndices[i]);
        if (!m_State.GetAndCheckRT(command.colorTypes[i], command.colorNameIDs[i], "SetRenderTarget color buffer",
                                   texture))
            return;
        // A null texture that passed the check stands for the back buffer, whose surface belongs
        // to the device.
        colors[i] = texture != nullptr ? ColorSurfaceOf(texture) : m_Device.GetBackBufferColorSurface().object;
        if (i == 0)
            first = texture;
    }
    RenderTexture* depthTexture = m_State.GetRenderTarget(command.depth.index);
    if (!m_State.GetAndCheckRT(command.depth.type, command.depth.nameID, "SetRenderTarget depth buffer", depthTexture))
        return;
    RenderSurfaceBase* depth =
        depthTexture != nullptr ? DepthSurfaceOf(depthTexture) : m_Device.GetBackBufferDepthSurface().object;
    RenderTargetSetup setup = MakeRenderTargetSetup(static_cast<uint32_t>(count), colors, depth, command.mipLevel,
                                                    command.cubeFace, command.depthSlice, 0);
    ApplyActions(setup, count, command.colorLoads, command.colorStores, command.depthLoad, command.depthStore);
    ApplyRenderTargetSetup(setup, first, 0);
    changes.renderTargets = true;
}

// The source is looked up by texture index, then by type and name, and last as the active target.
// With material data and a shader the material draws the blit; otherwise the source is copied with
// the command's scale and offset.
void Executor::Blit(const RenderingCommandPayload::Blit& command)
{
    static const int32_t mainTex = FastPropertyName::ToID("_MainTex");
    Texture* source = m_State.GetTexture(command.source.index);
    if (source == nullptr && command.source.type != CommandTargetType::kActive)
    {
        RenderTexture* resolved = nullptr;
        m_State.GetAndCheckRT(command.source.type, command.source.nameID, "Blit source", resolved);
        source = resolved;
    }
    const SharedMaterialData* data = m_State.GetSharedMaterialData(command.materialIndex);
    Shader* shader = m_State.GetShader(command.materialIndex);
    uint32_t flags = command.destination.type != CommandTargetType::kActive ? BlitFlags::kBindDestination : 0u;
    // An active source without a texture index is still null here, so it does not get
    // kSetMainTexture from this test. Moving the lookup of the active target above this line would
    // change the flags of such blits.
    if (data != nullptr && source != nullptr && data->properties.HasProperty(mainTex))
        flags |= BlitFlags::kSetMainTexture;
    if (source == nullptr && command.source.type == CommandTargetType::kActive)
    {
        RenderTexture* active = nullptr;
        if (!m_State.GetAndCheckRT(CommandTargetType::kActive, command.source.nameID, "Blit source", active))
            return;
        source = active;
    }
    RenderTexture* destination = m_State.GetRenderTarget(command.destination.index);
    if (!m_State.GetAndCheckRT(command.destination.type, command.destination.nameID, "Blit destination", destination))
        return;
    int32_t destinationSlice = command.destinationDepthSlice;
    // An active destination keeps the slice the device is drawing to, whatever the command says.
    // Otherwise -1 replaces the command's slice only if both textures are 2D arrays with stereo
    // usage 2; one mismatch, such as a source with usage 1, leaves the slice as recorded.
    if (command.destination.type == CommandTargetType::kActive)
        destinationSlice = m_Device.GetCurrentDepthSlice();
    else if (auto* sourceTarget = dynamic_cast<RenderTexture*>(source);
             sourceTarget != nullptr && destination != nullptr && sourceTarget->GetDimension() == kTexDim2DArray &&
             destination->GetDimension() == kTexDim2DArray && sourceTarget->GetStereoUsage() == 2 &&
             destination->GetStereoUsage() == 2)
        destinationSlice = -1;
    if (data != nullptr && shader != nullptr)
    {
        // The material path uses unit scale and zero offset; the command's own values are read
        // only in the other branch.
        ImageFilters::DoBlit(m_Context, source, destination, destinationSlice, *data, "(Unknown material)", *shader,
                             command.shaderPass, flags, -1, Vector2f(1.0f, 1.0f), Vector2f(0.0f, 0.0f));
    }
    else
    {
        const Vector2f scale(command.scale[0], command.scale[1]);
        const Vector2f offset(command.offset[0], command.offset[1]);
        // The cast of a null source is null too, so a null source goes to BlitTexture along with
        // render textures. Only a texture that exists and is no RenderTexture takes the copy
        // material.
        auto* sourceTarget = dynamic_cast<RenderTexture*>(source);
        if (source != nullptr && sourceTarget == nullptr)
        {
            // A plain texture has no render-texture copy path: the copy material draws it.
            if (Material* copy = GetBlitMaterial(BlitMaterialKind::Copy))
                ImageFilters::Blit(m_Context, source, destination, destinationSlice, *copy, -1,
                                   flags | BlitFlags::kSetMainTexture, -1, scale, offset);
        }
        else
            ImageFilters::BlitTexture(m_Context, sourceTarget, destination, command.sourceDepthSlice, destinationSlice,
                                      scale, offset, flags | BlitFlags::kSetMainTexture);
    }
    // A destination that resolved to null has no texture whose count could be raised.
    if (destination != nullptr)
        destination->IncrementUpdateCount();
    changes.renderTargets = true;
}

// The kind alone decides which struct the payload bytes are read as, so the two must belong
// together. The result tells the caller whether the kind was one of these.
bool Executor::RunTarget(RenderingCommandType kind, const uint8_t* payload)
{
    switch (kind)
    {
    case RenderingCommandType::SetRenderTarget:
        SetRenderTarget(Read<RenderingCommandPayload::SetRenderTarget>(payload));
        break;
    case RenderingCommandType::SetRTBuffers:
        SetRTBuffers(Read<RenderingCommandPayload::SetRTBuffers>(payload));
        break;
    case RenderingCommandType::ClearRandomWriteTargets:
        m_Device.ClearRandomWriteTargets();
        break;
    // Unlike the two scissor cases, this one sets no flag in changes.
    case RenderingCommandType::SetViewport:
    {
        const auto rect = Read<RenderingCommandPayload::Rect>(payload);
        m_Device.SetViewport(RectInt{rect.x, rect.y, rect.width, rect.height});
        break;
    }
    case RenderingCommandType::EnableScissor:
    {
        const auto rect = Read<RenderingCommandPayload::Rect>(payload);
        m_Device.SetScissorRect(RectInt{rect.x, rect.y, rect.width, rect.height});
        changes.scissor = true;
        break;
    }
    case RenderingCommandType::DisableScissor:
        m_Device.DisableScissor();
        changes.scissor = true;
        break;
    case RenderingCommandType::Blit:
        Blit(Read<RenderingCommandPayload::Blit>(payload));
        break;
    case RenderingCommandType::ClearRenderTarget:
    {
        const auto command = Read<RenderingCommandPayload::ClearRenderTarget>(payload);
        // The clear has no target of its own and acts on the current one, so its place in the
        // stream matters. The casts keep the bits: a stencil of -1 arrives as 0xFFFFFFFF.
        BlitToCurrentTarget(static_cast<uint32_t>(command.clearFlags),
                            ColorRGBAf(command.color[0], command.color[1], command.color[2], command.color[3]),
                            static_cast<uint32_t>(command.stencil), command.depth);
        break;
    }
    case RenderingCommandType::GetTemporaryRT:
        m_State.GetTemporaryRT(Read<RenderingCommandPayload::GetTemporaryRT>(payload), m_Context);
        break;
    case RenderingCommandType::ReleaseTemporaryRT:
        m_State.ReleaseTemporaryRT(Read<RenderingCommandPayload::NameID>(payload).nameID);
        break;
    case RenderingCommandType::SetSinglePassStereo:
        // The NameID payload serves as a plain integer here: its field holds the stereo mode, not
        // a property name.
        m_Device.SetSinglePassStereo(Read<RenderingCommandPayload::NameID>(payload).nameID);
        break;
    default:
        return false;
    }
    return true;
}
} // namespace RenderingCommandBufferExecuteCpp
