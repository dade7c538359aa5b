// The device requests of a command buffer's stream: texture copies and conversions, plug-in events,
// blits and texture updates, GPU fences and asynchronous readbacks.
#include "Runtime/Camera/CommandBufferExecution/RenderingCommandBufferExecuteInternal.h"

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Camera/CommandBufferExecution/RenderingCommandBufferState.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsFormat.h"
#include "Runtime/Graphics/AsyncGPUReadbackManaged.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/TextureCopy.h"
#include "Runtime/Shaders/ComputeBuffer.h"

#include <type_traits>

namespace RenderingCommandBufferExecuteCpp
{
// Carries out stream commands that end in a request to the device, the texture copy functions or
// the readback manager. RunDeviceRequest selects by kind and reads the payload; the longer kinds
// go to their own methods, which turn texture references into objects through m_State or an
// instance ID. Plug-in blits and texture updates are packed into fixed structures whose layout the
// callback reads, so their fields must not move. Both readback kinds end in RequestReadback, which
// either attaches the callback to a pending request or calls it at once.
static_assert(std::is_same_v<CommandPluginCallback, GfxPluginEventFunc>, "plug-in commands call the device's type");

// A copy's texture: the list's object when there is one, else the reference by the type rules.
Texture* Executor::CopyTextureOf(const CommandTargetRef& ref, const char* label, bool create)
{
    // The list's object wins and is returned as it is; type and name ID count only when the index
    // yields nothing.
    if (Texture* texture = m_State.GetTexture(ref.index))
        return texture;
    RenderTexture* resolved = nullptr;
    // The lookup can succeed and still give no texture, so both results are tested.
    if (!m_State.GetAndCheckRT(ref.type, ref.nameID, label, resolved) || resolved == nullptr)
        return nullptr;
    // Only the destination is asked to be created, as it is about to be written; a source is taken
    // in whatever state it has.
    if (create)
        resolved->Create();
    return resolved;
}

void Executor::CopyTexture(const RenderingCommandPayload::CopyTexture& command)
{
    using RenderingCommandPayload::CommandCopyMode;
    Texture* source = CopyTextureOf(command.source, "Copy source", false);
    // The destination is looked up only once a source is found, so a copy with no source does not
    // create its destination for nothing.
    Texture* destination = source != nullptr ? CopyTextureOf(command.destination, "Copy destination", true) : nullptr;
    if (source == nullptr || destination == nullptr)
        return;
    // The modes differ in how much of the payload counts: Whole uses no element or mip, Element
    // adds the elements, ElementAndMip the mips, and Region also a source rectangle and the
    // destination's corner. Fields a mode does not use are ignored.
    switch (static_cast<CommandCopyMode>(command.mode))
    {
    case CommandCopyMode::Whole:
        ::CopyTexture(source, destination);
        break;
    case CommandCopyMode::Element:
        ::CopyTexture(source, command.sourceElement, destination, command.destinationElement);
        break;
    case CommandCopyMode::ElementAndMip:
        ::CopyTexture(source, command.sourceElement, command.sourceMip, destination, command.destinationElement,
                      command.destinationMip);
        break;
    case CommandCopyMode::Region:
        ::CopyTexture(source, command.sourceElement, command.sourceMip, command.sourceX, command.sourceY, command.width,
                      command.height, destination, command.destinationElement, command.destinationMip,
                      command.destinationX, command.destinationY);
        break;
    }
    // Written contents count as an update of the destination, and the early return above leaves
    // the count unchanged when nothing was copied.
    destination->IncrementUpdateCount();
}

// The plug-in blit's description: the source texture's ID, the destination surface (its depth surface
// for a depth format), then the command's values.
struct PluginBlitDescription
{
    uint32_t sourceTexture;
    // Keeps the 8-byte pointer at offset 8: 4 + 4 + 8 + four 4-byte fields gives the 32 bytes
    // checked below.
    uint32_t padding;
    RenderSurfaceBase* destination;
    uint32_t command;
    uint32_t argument;
    uint32_t flags;
    uint32_t padding2;
};
static_assert(sizeof(PluginBlitDescription) == 32, "the device hands plug-ins 32 bytes");

// The plug-in texture update's description.
struct PluginTextureUpdateDescription
{
    uint8_t selector;
    // Puts the 64-bit value at offset 8, after the one-byte selector; secondValue then sits at 16.
    uint8_t padding[7];
    uint64_t firstValue; // a 64-bit value with the selector, else a texture ID
    uint32_t secondValue;
    uint32_t padding2;
};

// Unlike CopyTextureOf, this starts from an instance ID, not a list index. An ID that no longer
// resolves is not an error by itself: the type and name ID are tried next. The result may be null,
// and nothing is created here.
Texture* Executor::PluginTextureOf(const RenderingCommandPayload::PluginBlitTarget& target, const char* label)
{
    if (target.instanceID != 0)
        if (Texture* texture = PPtr<Texture>(target.instanceID).Resolve())
            return texture;
    RenderTexture* resolved = nullptr;
    return m_State.GetAndCheckRT(target.type, target.nameID, label, resolved) ? resolved : nullptr;
}

void Executor::IssuePluginCustomBlit(const RenderingCommandPayload::IssuePluginCustomBlit& command)
{
    Texture* source = PluginTextureOf(command.source, "Plugin Custom Blit Source");
    Texture* destination = PluginTextureOf(command.destination, "Plugin Custom Blit Destination");
    // Zeroed first, so the padding and a destination that is not found reach the plug-in as 0 and
    // null.
    PluginBlitDescription description{};
    description.sourceTexture = source != nullptr ? source->GetTextureID().m_ID : 0u;
    // The cast gives null for a missing texture and for one that is not a render texture; the
    // callback is then still issued, with a null destination.
    if (auto* target = dynamic_cast<RenderTexture*>(destination))
    {
        // Create must run before the surface pointers are read, since they are taken from the
        // target right after.
        target->Create();
        description.destination = IsDepthFormat(target->GetGraphicsFormat()) ? target->GetDepthSurface().object
                                                                              : target->GetColorSurface().object;
    }
    description.command = command.command;
    description.argument = command.argument;
    description.flags = command.flags;
    // The description is a local, so its address is valid only until this method returns.
    m_Device.IssuePluginCustomBlit(command.callback, &description);
}

// Both readback kinds pass through here after making their request. Without a manager neither a
// request nor a callback happens.
void Executor::RequestReadback(const ScriptingGCHandle& callback, AsyncGPUReadbackHandle request)
{
    AsyncGPUReadbackManager* manager = GetAsyncGPUReadbackManager();
    if (manager == nullptr)
        return;
    // A strong handle already holds its object; any other kind has to be resolved through the
    // handle value.
    ScriptingObjectPtr target = callback.GetKind() == ScriptingGCHandleKind::Strong
                                    ? callback.GetCachedObject()
                                    : ScriptingGCHandle::ResolveTarget(callback.GetHandle());
    if (AsyncGPUReadbackManager::IsValid(request))
    {
        // The request gets a strong handle of its own, because it may finish after this command
        // has run and must not depend on the command's handle.
        ScriptingGCHandle own;
        own.AcquireStrong(target);
        manager->SetCallback(request, own);
    }
    else
        manager->InvokeCallbackNow(request, target);
}

// Returns false only for kinds not handled here. True means the kind was recognised, not that the
// copy or request succeeded.
bool Executor::RunDeviceRequest(RenderingCommandType kind, const uint8_t* payload)
{
    switch (kind)
    {
    case RenderingCommandType::CopyTexture:
        CopyTexture(Read<RenderingCommandPayload::CopyTexture>(payload));
        break;
    case RenderingCommandType::ConvertTexture:
    {
        // Both ends come from the list by index; there is no fallback to a type and name ID as in
        // a copy.
        const auto command = Read<RenderingCommandPayload::ConvertTexture>(payload);
        ::ConvertTexture(m_State.GetTexture(command.sourceIndex), command.sourceElement,
                         m_State.GetTexture(command.destinationIndex), command.destinationElement);
        break;
    }
    case RenderingCommandType::IssuePluginEvent:
    {
        const auto command = Read<RenderingCommandPayload::IssuePluginEvent>(payload);
        m_Device.IssuePluginEvent(command.callback, command.eventID);
        break;
    }
    case RenderingCommandType::IssuePluginEventAndData:
    {
        const auto command = Read<RenderingCommandPayload::IssuePluginEventAndData>(payload);
        m_Device.IssuePluginEventAndData(command.callback, command.eventID, command.data, 0);
        break;
    }
    case RenderingCommandType::IssuePluginCustomBlit:
        IssuePluginCustomBlit(Read<RenderingCommandPayload::IssuePluginCustomBlit>(payload));
        break;
    case RenderingCommandType::IssuePluginTextureUpdate:
    {
        const auto command = Read<RenderingCommandPayload::IssuePluginTextureUpdate>(payload);
        PluginTextureUpdateDescription description{};
        description.selector = command.selector;
        // With a selector the two 32-bit halves form one value: first 5 and second 1 give
        // 0x100000005. The cast must come before the shift, as shifting a 32-bit value by 32 is
        // undefined.
        description.firstValue = command.selector != 0
                                     ? (static_cast<uint64_t>(command.secondValue) << 32) | command.firstValue
                                     : command.firstValue;
        description.secondValue = command.secondValue;
        m_Device.IssuePluginCustomTextureUpdate(command.callback, &description);
        break;
    }
    case RenderingCommandType::CreateGPUFence:
    {
        const auto command = Read<RenderingCommandPayload::GPUFenceCommand>(payload);
        m_Device.InsertGPUFence(command.fence, command.first, static_cast<uint32_t>(command.second));
        break;
    }
    case RenderingCommandType::WaitOnGPUFence:
    {
        const auto command = Read<RenderingCommandPayload::GPUFenceCommand>(payload);
        // The wait shares the payload layout of the creation but does not use its first value.
        m_Device.WaitOnGPUFence(command.fence, static_cast<uint32_t>(command.second));
        break;
    }
    case RenderingCommandType::RequestBufferAsyncReadback:
    {
        const auto command = Read<RenderingCommandPayload::RequestBufferAsyncReadback>(payload);
        // Stays in its default state when there is no manager; RequestReadback then returns early
        // as well.
        AsyncGPUReadbackHandle request;
        if (AsyncGPUReadbackManager* manager = GetAsyncGPUReadbackManager())
        {
            AsyncGPUReadbackBufferSource source;
            // The source covers the whole buffer, so 100 elements of 16 bytes give 1600; the
            // command's size and offset pick the part to read. Without a buffer the manager gets a
            // null source.
            if (command.buffer != nullptr)
                source = {command.buffer->GetBufferHandle(),
                          static_cast<uint32_t>(command.buffer->GetCount() * command.buffer->GetStride())};
            request = manager->RequestBuffer(command.buffer != nullptr ? &source : nullptr,
                                             static_cast<uint32_t>(command.size), static_cast<uint32_t>(command.offset));
        }
        RequestReadback(command.callback, request);
        break;
    }
    case RenderingCommandType::RequestTextureAsyncReadback:
    {
        const auto command = Read<RenderingCommandPayload::RequestTextureAsyncReadback>(payload);
        AsyncGPUReadbackHandle request;
        if (AsyncGPUReadbackManager* manager = GetAsyncGPUReadbackManager())
            request = manager->RequestTexture(command.texture, command.mip, command.x, command.width, command.y,
                                              command.height, command.z, command.depth, command.graphicsFormat);
        RequestReadback(command.callback, request);
        break;
    }
    default:
        return false;
    }
    return true;
}
} // namespace RenderingCommandBufferExecuteCpp
