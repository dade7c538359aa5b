// The client's buffer draw: its command, record and arrays written in one go where the queue has the
// room, item by item where it wraps (the worker's replay is in GfxDeviceClientPrograms.cpp).
#include "Runtime/GfxDeviceThreaded/GfxDeviceClient.h"

#include "Runtime/Threads/ThreadedStreamBuffer.h"

#include <cstring>

void GfxDeviceClient::DrawBuffers(GfxBuffer* indexBuffer, GfxPrimitiveType topology, GfxBuffer* const* vertexBuffers,
                                  const uint32_t* strides, int32_t streamCount, const DrawBuffersRange* ranges,
                                  int32_t rangeCount, VertexDeclaration* declaration)
{
    if (!RecordsWorkerTimeline())
        return m_RealDevice->DrawBuffers(indexBuffer, topology, vertexBuffers, strides, streamCount, ranges, rangeCount,
                                         declaration);
    const uint32_t streams = streamCount > 0 ? static_cast<uint32_t>(streamCount) : 0u;
    const uint32_t draws = rangeCount > 0 ? static_cast<uint32_t>(rangeCount) : 0u;
    const uint32_t bufferBytes = streams * static_cast<uint32_t>(sizeof(GfxBuffer*));
    const uint32_t strideBytes = strides != nullptr ? streams * static_cast<uint32_t>(sizeof(uint32_t)) : 0u;
    const uint32_t rangeBytes = draws * static_cast<uint32_t>(sizeof(DrawBuffersRange));
    // The id, the record and the arrays, written through reserve(size, alignment).
    const auto write = [&](auto&& reserve)
    {
        const uint32_t id = static_cast<uint32_t>(GfxCommand::DrawBuffers);
        std::memcpy(reserve(4u, 4u), &id, 4);
        // Filled in place: a record assembled on the stack from its byte fields would be read back
        // whole before those stores reach it.
        auto* draw = static_cast<GfxCmdDrawBuffers::Rec*>(
            reserve(sizeof(GfxCmdDrawBuffers::Rec), alignof(GfxCmdDrawBuffers::Rec)));
        draw->indexBuffer = indexBuffer;
        draw->topology = static_cast<uint8_t>(topology);
        draw->hasStrides = static_cast<uint8_t>(strides != nullptr);
        draw->streamCount = static_cast<uint16_t>(streams);
        draw->drawCount = draws;
        draw->declaration = declaration;
        // An empty array is no item: not even its alignment.
        if (bufferBytes != 0)
            std::memcpy(reserve(bufferBytes, 8u), vertexBuffers, bufferBytes);
        if (strideBytes != 0)
            std::memcpy(reserve(strideBytes, 4u), strides, strideBytes);
        if (rangeBytes != 0)
            std::memcpy(reserve(rangeBytes, 4u), ranges, rangeBytes);
    };
    ThreadedStreamBuffer& queue = *m_CurrentQueue;
    // With the padding before the record and before the buffers.
    const uint32_t mostBytes =
        4u + 4u + static_cast<uint32_t>(sizeof(GfxCmdDrawBuffers::Rec)) + 4u + bufferBytes + strideBytes + rangeBytes;
    if (queue.GetWritePosition() + mostBytes <= queue.GetWritableEnd())
    {
        GfxPlacedWriter placed{queue.GetWriteBuffer(), queue.GetWritePosition()};
        write([&](uint32_t size, uint32_t alignment) { return placed.Reserve(size, alignment); });
        queue.SetWritePosition(placed.position);
    }
    else
    {
        write([&](uint32_t size, uint32_t alignment) { return queue.GetWriteDataPointer(size, alignment); });
    }
    SubmitDraw();
}
