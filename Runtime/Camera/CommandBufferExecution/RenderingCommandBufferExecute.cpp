// The walk over a command buffer's stream: each command's kind read and its payload aligned, the kind
// run by its family (draws, compute, device requests, targets and clears, state and properties, each in
// a file of its own beside this one), then the device state put back.
#include "Runtime/Camera/CommandBufferExecution/RenderingCommandBufferExecute.h"

#include "Runtime/Camera/CommandBufferExecution/RenderingCommandBufferExecuteInternal.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GfxExecutionQueue.h"
#include "Runtime/LogSink/Format.h"
#include "Runtime/Logging/LogType.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Utilities/ReportLogEntryOnce.h"

#include <cstring>

namespace RenderingCommandBufferExecuteCpp
{
// Walks a buffer of packed commands, running them one after another on the graphics device.
// ExecuteCommands saves the device state, selects the queue, then reads a kind code and its
// aligned payload and passes both to an Executor. The Executor offers each command to its families
// in turn until one accepts it, and gathers in its changes member what the final put-back needs.
// Kind and payload sizes are the only guide to where the next command starts, so the walk ends at
// the first entry it can't measure or fit.
Executor::Executor(RenderingCommandBuffer& buffer, ShaderPassContext& passContext, RenderNodeQueue& queue,
                   RenderingCommandBufferState& state)
    : m_Buffer(buffer), m_Context(passContext), m_Queue(queue), m_State(state), m_Device(GetGfxDevice())
{
}

void Executor::Run(RenderingCommandType kind, const uint8_t* payload)
{
    // The occlusion mesh (no XR device here), the profiler samples and the kinds without a device
    // operation here are in no group and run as nothing.
    for (const auto group : {&Executor::RunDraw, &Executor::RunCompute, &Executor::RunDeviceRequest,
                             &Executor::RunTarget, &Executor::RunGlobalState})
    {
        // The order of the groups decides who sees a kind first; a draw is accepted by the first
        // group and the others aren't asked.
        if ((this->*group)(kind, payload))
            return;
    }
}
} // namespace RenderingCommandBufferExecuteCpp

void ExecuteCommands(RenderingCommandBuffer& buffer, ShaderPassContext& passContext, RenderNodeQueue& queue,
                     RenderingCommandBufferState& state, bool keepState, int32_t queueType)
{
    using namespace RenderingCommandBufferExecuteCpp;
    const GrowableBuffer& commands = buffer.GetCommands();
    const char* const name = buffer.GetName().c_str();
    const size_t used = commands.GetUsed();
    // An empty buffer returns before anything is saved or switched, so device and context stay as
    // they are.
    if (used == 0)
        return;
    GfxDevice& device = GetGfxDevice();
    SavedDeviceState saved;
    // Taken before the queue switch and the first command, so it describes the caller's state.
    saved.Save(device);
    const uint8_t savedExecuting = passContext.commandBufferExecuting;
    passContext.commandBufferExecuting = 1;
    SetExecutionQueue(device, queueType);
    const bool asyncQueue = queueType != kCommandBufferQueueGraphics;
    // Only reported; the buffer is still run on the chosen queue.
    if (asyncQueue && (buffer.GetExecutionFlags() & kCommandBufferExecutionAsyncCompute) == 0)
        ReportLogEntryOnce(Format("CommandBuffer '%s' is being executed on an async compute queue but does not have "
                                  "the CommandBufferExecutionFlag AsyncCompute. Use CommandBuffer.SetExecutionFlags() "
                                  "to fix this.",
                                  name),
                           kLogScriptingError);
    Executor executor(buffer, passContext, queue, state);
    const uint8_t* data = commands.GetData();
    int32_t previous = -1;
    size_t position = 0;
    while (position < used)
    {
        position = AlignUp(position, 4);
        // Fewer than 4 bytes left can't hold a kind code. With 18 bytes used and position 13,
        // aligning gives 16, and 16 + 4 passes the end.
        if (position + 4 > used)
            break;
        int32_t kindCode = 0;
        memcpy(&kindCode, data + position, sizeof(kindCode));
        position += 4;
        const bool unknown = kindCode < 0 || kindCode >= kRenderingCommandTypeCount;
        if (unknown)
        {
            ReportLogEntryOnce(Format("Unknown RenderingCommandBuffer command: %d (previous command: %s) in %s", kindCode,
                                      GetRenderingCommandName(previous), name),
                               kLogScriptingError);
        }
        else
        {
            const auto kind = static_cast<RenderingCommandType>(kindCode);
            // The payload has its own alignment, on top of the 4 bytes of the code: position 20
            // with an alignment of 8 moves to 24.
            position = AlignUp(position, RenderingCommandAlignment(kind));
            const uint8_t* payload = data + position;
            const size_t size = RenderingCommandPayloadSize(kind, payload);
            // A payload that would run past the used bytes isn't executed. The break still leads
            // to the queue switch and put-back below.
            if (position + size > used)
                break;
            executor.Run(kind, payload);
            position += size;
        }
        // Testing unknown first keeps an out-of-range code from reaching the capability lookup. A
        // known command has already run by now, so this only reports.
        if (asyncQueue && (unknown || !IsRenderingCommandAsyncCapable(static_cast<RenderingCommandType>(kindCode))))
            ReportLogEntryOnce(Format("Command buffer %s contains at least one command (command type: %s) that is not "
                                      "suitable to be executed in async compute: (previous command: %s)",
                                      name, GetRenderingCommandName(kindCode), GetRenderingCommandName(previous)),
                               kLogScriptingError);
        // An unknown kind has no payload size, so the next command can't be located.
        if (unknown)
            break;
        previous = kindCode;
    }
    // Done even when keepState is set, and before the put-back, which thus runs with the graphics
    // queue selected.
    if (asyncQueue)
        SetExecutionQueue(device, kCommandBufferQueueGraphics);
    if (keepState)
        return;
    saved.PutBack(device, executor.changes, passContext, savedExecuting);
}
