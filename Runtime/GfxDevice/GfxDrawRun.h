#pragma once
// A run of draws, each a world matrix and a draw of buffers with one range, that a device recording
// the frame's calls takes in one call (GfxDevice::GetDrawRun): the same calls as SetWorldMatrix and
// DrawBuffers made draw by draw, without a virtual call and a queue position read back for each. A
// render loop asks its device for it once a run and hands it the run's draws a block at a time; the
// pass sets the render states before the run, as no draw of a run changes them.
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

#include <cstdint>

class GfxBuffer;
class Matrix4x4f;
class VertexDeclaration;

class GfxDrawRun
{
public:
    // One draw: SetWorldMatrix(*worldMatrix), then DrawBuffers with these arguments and the one range.
    struct Draw
    {
        const Matrix4x4f* worldMatrix = nullptr;
        GfxBuffer* indexBuffer = nullptr;
        GfxPrimitiveType topology = GfxPrimitiveType::Triangles;
        GfxBuffer* const* vertexBuffers = nullptr;
        const uint32_t* strides = nullptr;
        int32_t streamCount = 0;
        const DrawBuffersRange* range = nullptr;
        VertexDeclaration* declaration = nullptr;
    };

    // The draws in order; the device's calls and the state it keeps as if each were made alone.
    virtual void RecordDraws(const Draw* draws, uint32_t count) = 0;

protected:
    ~GfxDrawRun() = default;
};
