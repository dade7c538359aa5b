// The state and properties of a command buffer's stream: the pass context's global properties and
// keywords, the built-in vectors and matrices, the view and projection, and the device's render state.
#include "Runtime/Camera/CommandBufferExecution/RenderingCommandBufferExecuteInternal.h"

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Camera/CommandBufferExecution/RenderingCommandBufferState.h"
#include "Runtime/Camera/RenderStateUtility.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsFormat.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/TextureShaderFacts.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

namespace RenderingCommandBufferExecuteCpp
{
// The list texture has priority; the target reference is looked up only if the index gives
// nothing. With the active type and no list texture, nothing is counted.
void Executor::IncrementUpdateCount(const RenderingCommandPayload::IncrementUpdateCount& command)
{
    Texture* texture = m_State.GetTexture(command.target.index);
    if (texture == nullptr && command.target.type != CommandTargetType::kActive)
    {
        RenderTexture* resolved = nullptr;
        // The return value can be ignored: on each failing path `resolved` ends up null, and the
        // null test below then skips the count.
        m_State.GetAndCheckRT(command.target.type, command.target.nameID, "Blit source", resolved);
        texture = resolved;
    }
    if (texture != nullptr)
        texture->IncrementUpdateCount();
}

void Executor::SetShadowSamplingMode(const RenderingCommandPayload::SetShadowSamplingMode& command)
{
    // The list's render target is only a starting value. GetAndCheckRT replaces it for the active,
    // built-in and named temporary types, and leaves it alone for a temporary type whose name ID
    // is -1.
    RenderTexture* texture = m_State.GetRenderTarget(command.target.index);
    // Null has to be tested even after a successful check, since a null camera target or a missing
    // list entry also counts as success.
    if (!m_State.GetAndCheckRT(command.target.type, command.target.nameID, "Shadowmap", texture) || texture == nullptr ||
        !IsDepthFormat(texture->GetGraphicsFormat()))
        return;
    texture->SetShadowSamplingMode(command.mode);
    // Only the last shadow map is put back at the end, with the filter mode it had here first.
    if (changes.shadowMap != texture)
        changes.shadowMapFilterMode = texture->GetFilterMode();
    // Recorded after the comparison above and before the filter mode is forced to 0. A map with
    // filter mode 1 that gets mode 1 twice in a row is saved once, so PutBack gives it 1 again and
    // not the forced 0.
    changes.shadowMap = texture;
    if (command.mode == 1)
        texture->SetFilterMode(0);
}

void Executor::SetGlobalTexture(const RenderingCommandPayload::SetGlobalTexture& command)
{
    Texture* texture = m_State.GetTexture(command.textureIndex);
    // Type -1 means there is no target reference: the list texture is used as it is, null
    // included.
    if (command.referenceType != -1)
    {
        RenderTexture* resolved = dynamic_cast<RenderTexture*>(texture);
        // A failed lookup leaves the property as it was; it does not clear it.
        if (!m_State.GetAndCheckRT(command.referenceType, command.referenceNameID, "SetGlobalTexture", resolved))
            return;
        // A temporary's type with name ID -1 keeps the list's texture, whatever its kind.
        const bool listObject = (command.referenceType < CommandTargetType::kActive ||
                                 command.referenceType >= CommandTargetType::kBuiltinCount) &&
                                command.referenceNameID == -1;
        if (!listObject)
            texture = resolved;
    }
    ShaderTextureName name(command.nameID);
    // Facts can only be taken from an existing texture, so a null one, such as a null camera
    // target, is passed on as a null pointer.
    if (texture == nullptr)
    {
        m_Context.properties.SetTexture(name, nullptr);
        return;
    }
    const ShaderTextureFacts facts = GetShaderTextureFacts(*texture);
    m_Context.properties.SetTexture(name, &facts);
}

namespace
{
// The tag bits of a name ID say whether it names a built-in. The value -1 has every bit set, so
// without its own test it would match a tag made of all the tag bits.
bool IsBuiltinVector(int32_t nameID)
{
    const uint32_t id = static_cast<uint32_t>(nameID);
    return nameID != -1 && (id & FastPropertyName::kTagMask) == FastPropertyName::kBuiltinVectorTag;
}

bool IsBuiltinMatrix(int32_t nameID)
{
    const uint32_t id = static_cast<uint32_t>(nameID);
    return nameID != -1 && (id & FastPropertyName::kTagMask) == FastPropertyName::kBuiltinMatrixTag;
}
} // namespace

// Reads the payload as the struct that belongs to `kind`, so the two must come from the same
// command. The result only says whether the kind is handled here: a command without effect still
// returns true.
bool Executor::RunGlobalState(RenderingCommandType kind, const uint8_t* payload)
{
    switch (kind)
    {
    case RenderingCommandType::SetGlobalFloat:
    {
        const auto command = Read<RenderingCommandPayload::SetGlobalFloat>(payload);
        m_Context.properties.SetFloat(command.nameID, 0, command.value);
        break;
    }
    case RenderingCommandType::SetGlobalVector:
    {
        const auto command = Read<RenderingCommandPayload::SetGlobalVector>(payload);
        const Vector4f value(command.value[0], command.value[1], command.value[2], command.value[3]);
        // A built-in goes straight to the device, addressed by its index bits with the tag masked
        // off; other names go to the pass context's properties.
        if (IsBuiltinVector(command.nameID))
            m_Device.SetBuiltinParamVector(static_cast<int32_t>(command.nameID & FastPropertyName::kIndexMask), value);
        else
            m_Context.properties.SetVector(command.nameID, value, 0);
        break;
    }
    case RenderingCommandType::SetGlobalMatrix:
    {
        const auto command = Read<RenderingCommandPayload::SetGlobalMatrix>(payload);
        if (IsBuiltinMatrix(command.nameID))
            m_Device.SetBuiltinParamMatrix(static_cast<int32_t>(command.nameID & FastPropertyName::kIndexMask),
                                           command.value);
        else
            m_Context.properties.SetMatrix(command.nameID, command.value, 0);
        break;
    }
    case RenderingCommandType::SetGlobalTexture:
        SetGlobalTexture(Read<RenderingCommandPayload::SetGlobalTexture>(payload));
        break;
    case RenderingCommandType::SetGlobalBuffer:
    {
        const auto command = Read<RenderingCommandPayload::SetGlobalBuffer>(payload);
        m_Context.properties.SetBuffer(command.nameID, command.handle, 0);
        break;
    }
    case RenderingCommandType::SetGlobalFloatArray:
    case RenderingCommandType::SetGlobalVectorArray:
    case RenderingCommandType::SetGlobalMatrixArray:
    {
        // The three array kinds share one header, and the elements follow it directly in the
        // payload. `kind` alone gives the element type: a count of 3 with the vector kind hands on
        // three vectors from just behind the header.
        const auto head = Read<RenderingCommandPayload::SetGlobalArray>(payload);
        const ShaderPropertyKind propertyKind = kind == RenderingCommandType::SetGlobalFloatArray ? ShaderPropertyKind::Float
                                                : kind == RenderingCommandType::SetGlobalVectorArray
                                                    ? ShaderPropertyKind::Vector
                                                    : ShaderPropertyKind::Matrix;
        m_Context.properties.SetArrayProperty(head.nameID, propertyKind, payload + sizeof(head), head.count);
        break;
    }
    case RenderingCommandType::SetShaderKeyword:
    {
        const auto command = Read<RenderingCommandPayload::SetShaderKeyword>(payload);
        const int32_t index = command.keywordIndex;
        // Keywords are counted in words of 64: a word count of 2 would allow 0 to 127. An index
        // outside the range is skipped without a message.
        if (index >= 0 && index < kShaderKeywordWordCount * 64)
        {
            if (command.enable != 0)
                m_Context.keywords.Enable(index);
            else
                m_Context.keywords.Disable(index);
        }
        break;
    }
    case RenderingCommandType::SetViewProjectionMatrices:
    {
        const auto command = Read<RenderingCommandPayload::SetViewProjectionMatrices>(payload);
        // The projection is set before the view. If no view follows, the combined matrix is
        // updated explicitly; the paths that end in SetViewMatrix make no such call.
        if (command.setProjection != 0)
        {
            m_Device.SetProjectionMatrix(command.projection);
            if (command.setView != 0)
                m_Device.SetViewMatrix(command.view);
            else
                m_Device.UpdateViewProjectionMatrix();
        }
        else if (command.setView != 0)
            m_Device.SetViewMatrix(command.view);
        // Values derived from the camera matrices would be stale if these ran before the changes
        // above. They also run when neither flag is set.
        UpdateCameraDerivedBuiltins(m_Device);
        UpdateBillboardCameraParams(m_Device, m_Context);
        break;
    }
    case RenderingCommandType::SetGlobalDepthBias:
    {
        const auto command = Read<RenderingCommandPayload::SetGlobalDepthBias>(payload);
        m_Device.SetGlobalDepthBias(command.bias, command.slopeBias);
        break;
    }
    case RenderingCommandType::SetInvertCulling:
        m_Device.SetUserBackfaceMode(Read<RenderingCommandPayload::SetInvertCulling>(payload).invert != 0);
        break;
    case RenderingCommandType::SetShadowSamplingMode:
        SetShadowSamplingMode(Read<RenderingCommandPayload::SetShadowSamplingMode>(payload));
        break;
    case RenderingCommandType::ResolveAntiAliasedSurface:
    {
        const auto command = Read<RenderingCommandPayload::ResolveAntiAliasedSurface>(payload);
        RenderTexture* source = PPtr<RenderTexture>(command.source).Resolve();
        // Target ID 0 asks for a resolve within the source itself. A nonzero ID whose object is
        // gone does nothing; it does not fall back to that form.
        RenderTexture* target = command.target != 0 ? PPtr<RenderTexture>(command.target).Resolve() : nullptr;
        if (source != nullptr && target != nullptr)
            RenderTexture::ResolveAA(*source, *target);
        else if (source != nullptr && command.target == 0)
            source->ResolveAA();
        break;
    }
    case RenderingCommandType::SetGlobalConstantBuffer:
    {
        const auto command = Read<RenderingCommandPayload::SetGlobalConstantBuffer>(payload);
        m_Context.properties.SetConstantBuffer(command.nameID, command.buffer, command.offset, command.size, 0);
        break;
    }
    case RenderingCommandType::IncrementUpdateCount:
        IncrementUpdateCount(Read<RenderingCommandPayload::IncrementUpdateCount>(payload));
        break;
    case RenderingCommandType::GenerateMips:
        // The shared NameID payload carries a render texture's instance ID here, not a property
        // name.
        if (auto* texture = PPtr<RenderTexture>(Read<RenderingCommandPayload::NameID>(payload).nameID).Resolve())
            texture->GenerateMips();
        break;
    default:
        return false;
    }
    return true;
}
} // namespace RenderingCommandBufferExecuteCpp
