#pragma once
// The replay of the commands each draw of a frame makes: its world matrix, its state objects and the
// buffer draw, one command each, or a run of matrices and draws in one command. Inline, so that the
// worker's command loop runs them without the family functions' call and second switch, which cost
// more than the device's own work for a command; the families run the same code for every other caller.
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDeviceThreaded/ClientDeviceStates.h"
#include "Runtime/GfxDeviceThreaded/GfxCommands.h"
#include "Runtime/GfxDeviceThreaded/GfxDeviceWorkerReads.h"
#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/Threads/ThreadedStreamBuffer.h"

#include <cstdint>
#include <cstring>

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
// A run's bytes, taken from the ring in one piece, read with a cursor of their own by the rule of the
// stream's reads: an item at its alignment (8 or 4), its size rounded up to 4.
struct RunCursor
{
    const char* at;

    const void* Take(uint32_t size, uint32_t alignment)
    {
        const uintptr_t place = (reinterpret_cast<uintptr_t>(at) + (alignment - 1u)) & ~uintptr_t{alignment - 1u};
        at = reinterpret_cast<const char*>(place) + ((size + 3u) & ~3u);
        return reinterpret_cast<const void*>(place);
    }
    template <class T> T TakeValue()
    {
        T value;
        std::memcpy(&value, Take(sizeof(T), alignof(T) >= 8 ? 8u : 4u), sizeof(T));
        return value;
    }
    template <class T> const T* TakeArray(uint32_t count)
    {
        return count == 0 ? nullptr : static_cast<const T*>(Take(count * sizeof(T), alignof(T) >= 8 ? 8u : 4u));
    }
};

// The run's draws: no id read, no dispatch and no queue position between a draw's calls.
inline void DrawRun(GfxDevice& device, ThreadedStreamBuffer& queue)
{
    const uint32_t count = GfxReadItem<uint32_t>(queue, 4);
    const uint32_t bytes = GfxReadItem<uint32_t>(queue, 4);
    RunCursor cursor{static_cast<const char*>(queue.GetReadDataPointer(bytes, 4))};
    for (uint32_t i = 0; i < count; ++i)
    {
        device.SetWorldMatrix(*static_cast<const Matrix4x4f*>(cursor.Take(sizeof(Matrix4x4f), 4u)));
        const GfxCmdDrawBuffers::Rec draw = cursor.TakeValue<GfxCmdDrawBuffers::Rec>();
        GfxBuffer* const* streams = cursor.TakeArray<GfxBuffer*>(draw.streamCount);
        const uint32_t* strides = draw.hasStrides != 0 ? cursor.TakeArray<uint32_t>(draw.streamCount) : nullptr;
        const DrawBuffersRange* ranges = cursor.TakeArray<DrawBuffersRange>(draw.drawCount);
        device.DrawBuffers(draw.indexBuffer, static_cast<GfxPrimitiveType>(draw.topology), streams, strides,
                           draw.streamCount, ranges, static_cast<int32_t>(draw.drawCount), draw.declaration);
    }
}
} // namespace GfxDeviceWorkerDraws
