#pragma once
// The record of command 10133, a chunk of the threaded client's dynamic vertex buffer
// (ThreadedDynamicVBO): {vertex stride, index stride, vertex count, index count, render mode, how the
// bytes follow, data bytes, index offset}, rec4(32). In place: one 16-aligned item of data bytes, the
// vertices at its start and the indices at the index offset (the client writes the chunk there itself;
// one of vertex count 0 is read past). Streamed: vertex count x vertex stride bytes and, with indices,
// index count x index stride bytes, each streamed (a 32-bit length, then pieces of at most 4,096
// bytes, each 4-aligned). Threads: written by the client's thread, read by the worker's.
#include "Runtime/GfxDeviceThreaded/GfxCommandItems.h"

#include <cstdint>

struct GfxCmdDynamicVBOChunkRec
{
    enum class Bytes : uint32_t
    {
        InPlace = 0,
        Streamed = 1,
    };
    // The alignment of an in-place chunk's item, and the largest in-place item a reader takes
    // without first publishing what it read (a larger one, up to the queue's largest in-place write,
    // may need that room; the writer submits before it).
    static constexpr uint32_t kDataAlignment = 16;
    static constexpr uint32_t kBytesWithoutRelease = 64 * 1024;

    uint32_t vertexStride = 0;
    uint32_t indexStride = 0;
    uint32_t vertexCount = 0;
    uint32_t indexCount = 0;
    int32_t renderMode = -1;
    Bytes bytes = Bytes::InPlace;
    uint32_t dataBytes = 0;
    uint32_t indexOffset = 0;
};
using GfxCmdDynamicVBOChunk = GfxRecordPayload<GfxCmdDynamicVBOChunkRec>;
