#pragma once
// The draws' part of the threaded command stream's format (GfxCommands.h, which includes it, has the
// ids and the rest): the payload records of the buffer draws, the run of draws and the procedural
// draws, laid out as the records there are.
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDeviceThreaded/GfxCommandItems.h"

#include <cstdint>

// 10129 DrawBuffersBatched: rec8(80) vertex stream and batch setup.
using GfxCmdDrawBuffersBatched = GfxRecordPayload<GfxDrawBuffersBatchDesc>;

// 10131 DrawBuffers: rec8(24); then address[stream count] vertex buffers; with strides,
// uint32[stream count] strides; then DrawBuffersRange[draw count] (32 bytes each, 4-aligned).
struct GfxCmdDrawBuffersRec
{
    GfxBuffer* indexBuffer = nullptr;
    uint8_t topology = 0;
    uint8_t hasStrides = 0;
    uint16_t streamCount = 0;
    uint32_t drawCount = 0;
    VertexDeclaration* declaration = nullptr;
};
using GfxCmdDrawBuffers = GfxRecordPayload<GfxCmdDrawBuffersRec>;

// 10138 DrawRun: uint32 draw count, uint32 the bytes of the draws that follow (read in one piece: a
// run never wraps); then each draw: its world matrix (64 bytes, 4-aligned) and 10131's payload
// (rec8(24), the arrays).

// 10132 DrawBuffersIndirect: rec8(40); then address[stream count]; with strides, uint32[stream count].
// The device interface takes the arguments' offset and the vertex declaration after the arguments
// buffer: the offset at 24, the declaration at 32 (in the place of the three 32-bit values).
struct GfxCmdDrawBuffersIndirectRec
{
    GfxBuffer* indexBuffer = nullptr;
    uint8_t topology = 0;
    uint8_t hasStrides = 0;
    uint16_t streamCount = 0;
    GfxBuffer* argumentsBuffer = nullptr;
    uint32_t argumentsOffset = 0;
    VertexDeclaration* declaration = nullptr;
};
using GfxCmdDrawBuffersIndirect = GfxRecordPayload<GfxCmdDrawBuffersIndirectRec>;

// 10187 DrawProceduralNullGeometry: int32, int32, uint32.
struct GfxCmdDrawProceduralNullGeometry
{
    int32_t topology = 0;
    int32_t vertexCount = 0;
    uint32_t instanceCount = 0;
};

// 10188 DrawProceduralIndirect: int32, 4-byte value, int32.
struct GfxCmdDrawProceduralIndirect
{
    int32_t topology = 0;
    uint32_t arguments = 0;
    int32_t offset = 0;
};

// 10189 DrawProceduralIndexed: int32, address, int32, int32, uint32 (index count, instance count,
// and a third count that the interface's operation does not take: 0).
struct GfxCmdDrawProceduralIndexed
{
    int32_t topology = 0;
    GfxBuffer* indexBuffer = nullptr;
    int32_t a = 0;
    int32_t b = 0;
    uint32_t c = 0;
};

// 10190 DrawProceduralIndexedIndirect: int32, address, int32, uint32.
struct GfxCmdDrawProceduralIndexedIndirect
{
    int32_t topology = 0;
    GfxBuffer* indexBuffer = nullptr;
    int32_t arguments = 0;
    uint32_t offset = 0;
};
