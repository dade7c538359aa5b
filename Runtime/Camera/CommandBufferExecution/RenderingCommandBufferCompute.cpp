// The compute kinds of a command buffer's stream: a compute shader's parameters and dispatches, the
// buffers' counters and the random-write targets.
#include "Runtime/Camera/CommandBufferExecution/RenderingCommandBufferExecuteInternal.h"

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Camera/CommandBufferExecution/RenderingCommandBufferState.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/BuiltinTextures.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/LogSink/Format.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Logging/LogType.h"
#include "Runtime/Shaders/ComputeBuffer.h"
#include "Runtime/Shaders/ComputeShader.h"
#include "Runtime/Utilities/ReportLogEntryOnce.h"

#include <algorithm>

namespace RenderingCommandBufferExecuteCpp
{
// Executes one compute command at a time: RunCompute picks the branch by kind, reads the payload
// in that kind's layout, and either does the work in place or hands it to one of the three methods
// before it. Compute shaders are looked up when the command runs, and one that no longer resolves
// makes its command do nothing. Render target references go through m_State, and random-write
// bindings go to m_Device. Parameters are set on the shader object itself, so in the stream they
// must come before the dispatch that relies on them.
void Executor::SetComputeTextureParam(const RenderingCommandPayload::SetComputeTextureParam& command)
{
    ComputeShader* shader = PPtr<ComputeShader>(command.computeShader).Resolve();
    if (shader == nullptr)
        return;
    // An instance ID of 0, or one that no longer resolves, falls back to the reference type and
    // name ID.
    Texture* texture = command.textureInstanceID != 0 ? PPtr<Texture>(command.textureInstanceID).Resolve() : nullptr;
    if (texture == nullptr)
    {
        RenderTexture* resolved = nullptr;
        if (m_State.GetAndCheckRT(command.referenceType, command.referenceNameID, "SetComputeTextureParam", resolved) &&
            resolved != nullptr)
        {
            // Create must come before the texture's ID, mip count and dimension are read below.
            resolved->Create();
            texture = resolved;
        }
    }
    // A failed lookup still binds something: the black texture replaces whatever an earlier
    // command left in this parameter.
    if (texture == nullptr)
        texture = GetBlackTexture();
    if (texture == nullptr)
        return;
    int32_t mip = command.mipLevel;
    // A texture with 3 mips accepts 0 to 2; asking for 3 or -1 logs the error and binds mip 0
    // instead of dropping the command.
    if (mip < 0 || mip >= texture->GetMipmapCount())
    {
        ErrorString(Format("Attempting to bind MIP %d of Texture ID %d as an UAV, but the texture only has %d MIP levels!",
                           mip, static_cast<int32_t>(texture->GetTextureID().m_ID), texture->GetMipmapCount())
                        .c_str());
        mip = 0;
    }
    const auto* target = dynamic_cast<const RenderTexture*>(texture);
    // The last argument is true for anything but a render texture with random write enabled.
    shader->SetTextureParam(command.kernel, command.nameID, texture->GetTextureID().m_ID,
                            static_cast<int32_t>(texture->GetDimension()), mip, false,
                            target == nullptr || !target->IsRandomWrite());
}

// A nonzero argument buffer selects the indirect form, which ignores the three group counts in the
// payload.
void Executor::DispatchCompute(const RenderingCommandPayload::DispatchCompute& command)
{
    ComputeShader* shader = PPtr<ComputeShader>(command.computeShader).Resolve();
    if (shader == nullptr)
        return;
    if (command.argumentBuffer != 0)
        DispatchComputeShaderIndirect(*shader, command.kernel, MakeComputeBufferID(command.argumentBuffer),
                                      static_cast<uint32_t>(command.argumentOffset), &m_Context);
    else
        DispatchComputeShader(*shader, command.kernel, command.groupsX, command.groupsY, command.groupsZ, &m_Context);
}

// The list's object at the index is the starting value, and GetAndCheckRT may replace it by type
// and name ID. If that check fails, the slot keeps its earlier binding.
void Executor::SetRandomWriteTargetTexture(const RenderingCommandPayload::SetRandomWriteTargetTexture& command)
{
    RenderTexture* texture = m_State.GetRenderTarget(command.target.index);
    if (!m_State.GetAndCheckRT(command.target.type, command.target.nameID, "SetRWTexture target", texture))
        return;
    TextureID bound;
    // A target without random write is reported and leaves the ID at its default, yet the device
    // call below still runs, so the slot does not keep its previous texture.
    if (texture != nullptr && !texture->IsRandomWrite())
        ReportLogEntryOnce(Format("CommandBuffer: RenderTexture '%s' cannot be used with SetRandomWriteTarget because "
                                  "it does not have random write enabled",
                                  texture->GetName()),
                           kLogScriptingError, texture->GetInstanceID());
    else if (texture != nullptr)
    {
        texture->Create();
        bound = texture->GetTextureID();
    }
    m_Device.SetRandomWriteTargetTexture(command.slot, bound);
}

// Returns false only for a kind not handled here, so the caller can tell it apart; a command that
// found no shader still returns true.
bool Executor::RunCompute(RenderingCommandType kind, const uint8_t* payload)
{
    switch (kind)
    {
    case RenderingCommandType::SetComputeParams:
    {
        const auto head = Read<RenderingCommandPayload::SetComputeParams>(payload);
        // The value's bytes follow the head directly in the stream. A negative count is raised to
        // 0 first, since -1 cast to size_t would become the largest possible size.
        if (ComputeShader* shader = PPtr<ComputeShader>(head.computeShader).Resolve())
            shader->SetValueParam(head.nameID, static_cast<size_t>(std::max(head.byteCount, 0)), payload + sizeof(head),
                                  false);
        break;
    }
    case RenderingCommandType::SetComputeTextureParam:
        SetComputeTextureParam(Read<RenderingCommandPayload::SetComputeTextureParam>(payload));
        break;
    case RenderingCommandType::SetComputeBufferParam:
    {
        const auto command = Read<RenderingCommandPayload::SetComputeBufferParam>(payload);
        if (ComputeShader* shader = PPtr<ComputeShader>(command.computeShader).Resolve())
            shader->SetBufferParam(command.kernel, command.nameID, MakeComputeBufferID(command.buffer), false);
        break;
    }
    case RenderingCommandType::DispatchCompute:
        DispatchCompute(Read<RenderingCommandPayload::DispatchCompute>(payload));
        break;
    case RenderingCommandType::CopyCounterValue:
    {
        const auto command = Read<RenderingCommandPayload::CopyCounterValue>(payload);
        ComputeBuffer::CopyCount(command.source, command.destination, command.destinationOffset);
        break;
    }
    case RenderingCommandType::SetRandomWriteTargetTexture:
        SetRandomWriteTargetTexture(Read<RenderingCommandPayload::SetRandomWriteTargetTexture>(payload));
        break;
    case RenderingCommandType::SetRandomWriteTargetBuffer:
    {
        const auto command = Read<RenderingCommandPayload::SetRandomWriteTargetBuffer>(payload);
        // The counter is reset before the buffer is bound, unless the command asks to keep it. A
        // null buffer skips this and passes a null handle for the slot.
        if (command.buffer != nullptr && command.keepCounter == 0)
            command.buffer->SetCounterValue(0);
        m_Device.SetRandomWriteTargetBuffer(command.slot,
                                            command.buffer != nullptr ? command.buffer->GetBufferHandle() : nullptr);
        break;
    }
    default:
        return false;
    }
    return true;
}
} // namespace RenderingCommandBufferExecuteCpp
