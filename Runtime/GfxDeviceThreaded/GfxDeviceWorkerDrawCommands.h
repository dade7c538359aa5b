#pragma once
// The replay of the commands each draw of a frame makes: its world matrix, its three state objects and
// the buffer draw, one command each or a run of them in one command. Inline, so that the worker's
// command loop runs them without the family functions' call and second switch, which cost more than
// the device's own work for a command; the families run the same code for every other caller.
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDeviceThreaded/ClientDeviceStates.h"
#include "Runtime/GfxDeviceThreaded/GfxCommands.h"
#include "Runtime/GfxDeviceThreaded/GfxDeviceWorkerReads.h"
#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/Threads/ThreadedStreamBuffer.h"

namespace GfxDeviceWorkerDraws
{
// A matrix command's matrix, read in place: the device copies it before the queue's bytes are
// released, so the copy onto the stack is saved.
inline const Matrix4x4f& ReadMatrix(ThreadedStreamBuffer& queue)
{
    static_assert(alignof(Matrix4x4f) <= 4, "the matrix is read where the stream's 4-byte slot puts it");
    return *static_cast<const Matrix4x4f*>(
        queue.GetReadDataPointer(sizeof(Matrix4x4f), GfxItemSlot<Matrix4x4f>::kAlignment));
}

inline void SetWorldMatrix(GfxDevice& device, ThreadedStreamBuffer& queue)
{
    device.SetWorldMatrix(ReadMatrix(queue));
}

// A state command's client object, as the real device's object (null sets the default).
template <class Payload> auto* RealState(ThreadedStreamBuffer& queue)
{
    const auto* state = GfxDeviceWorkerReads::Read<Payload>(queue).state;
    return state != nullptr ? state->realState : nullptr;
}

inline void SetBlendState(GfxDevice& device, ThreadedStreamBuffer& queue)
{
    device.SetBlendState(RealState<GfxCmdBlendState>(queue));
}

inline void SetDepthState(GfxDevice& device, ThreadedStreamBuffer& queue)
{
    device.SetDepthState(RealState<GfxCmdDepthState>(queue));
}

inline void SetRasterState(GfxDevice& device, ThreadedStreamBuffer& queue)
{
    device.SetRasterState(RealState<GfxCmdRasterState>(queue));
}

inline void DrawBuffers(GfxDevice& device, ThreadedStreamBuffer& queue)
{
    using GfxDeviceWorkerReads::ReadArray;
    const GfxCmdDrawBuffers::Rec draw = GfxDeviceWorkerReads::Read<GfxCmdDrawBuffers>(queue).record;
    GfxBuffer* const* streams = ReadArray<GfxBuffer*>(queue, draw.streamCount);
    const uint32_t* strides = draw.hasStrides != 0 ? ReadArray<uint32_t>(queue, draw.streamCount) : nullptr;
    const DrawBuffersRange* ranges = ReadArray<DrawBuffersRange>(queue, draw.drawCount);
    device.DrawBuffers(draw.indexBuffer, static_cast<GfxPrimitiveType>(draw.topology), streams, strides,
                       draw.streamCount, ranges, static_cast<int32_t>(draw.drawCount), draw.declaration);
}
// The run's draws that set the states kStates names: the layout of each draw resolved once for the
// run, no id read and no dispatch between a draw's calls.
template <uint32_t kStates> void DrawRunOf(GfxDevice& device, ThreadedStreamBuffer& queue, uint32_t count)
{
    for (uint32_t i = 0; i < count; ++i)
    {
        SetWorldMatrix(device, queue);
        if constexpr ((kStates & GfxDrawRunStates::kBlend) != 0)
            SetBlendState(device, queue);
        if constexpr ((kStates & GfxDrawRunStates::kDepth) != 0)
            SetDepthState(device, queue);
        if constexpr ((kStates & GfxDrawRunStates::kRaster) != 0)
            SetRasterState(device, queue);
        DrawBuffers(device, queue);
    }
}

inline void DrawRun(GfxDevice& device, ThreadedStreamBuffer& queue)
{
    using Plan = void (*)(GfxDevice&, ThreadedStreamBuffer&, uint32_t);
    static constexpr Plan kPlans[GfxDrawRunStates::kCombinations] = {
        &DrawRunOf<0>, &DrawRunOf<1>, &DrawRunOf<2>, &DrawRunOf<3>,
        &DrawRunOf<4>, &DrawRunOf<5>, &DrawRunOf<6>, &DrawRunOf<7>};
    const uint32_t count = GfxReadItem<uint32_t>(queue, 4);
    const uint32_t states = GfxReadItem<uint32_t>(queue, 4);
    kPlans[states & (GfxDrawRunStates::kCombinations - 1u)](device, queue, count);
}
} // namespace GfxDeviceWorkerDraws
