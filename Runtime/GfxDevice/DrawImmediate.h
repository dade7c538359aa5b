#pragma once
// Immediate-mode drawing: a device's state for primitives given vertex by vertex (the scripts' GL
// calls, engine lines and quads). Vertices of 88 bytes are written straight into a chunk of 768
// vertices of the device's dynamic vertex buffer and drawn when the primitive ends or the chunk
// fills; a triangle strip goes on in the next chunk from its last two vertices. One per device,
// made by the device's constructor; used by the thread that drives the device.
#include "Runtime/GfxDevice/DynamicVBO.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/VertexDeclaration.h"

#include <cstdint>

class GfxDevice;

// The vertex as the chunk holds it.
struct ImmediateVertexRecord
{
    float position[3];
    float normal[3];
    float color[4];
    float texCoords[4][3];
};
static_assert(sizeof(ImmediateVertexRecord) == 88, "the chunk's vertex stride");

class ImmediateModeState
{
public:
    static constexpr uint32_t kChunkVertices = 0x300;
    static constexpr uint32_t kVertexStride = sizeof(ImmediateVertexRecord);
    static constexpr uint32_t kTexCoordUnits = 4;

    explicit ImmediateModeState(GfxDevice& device);

    // Ignored while a primitive is open. A chunk the dynamic buffer refuses drops the primitive.
    void Begin(GfxPrimitiveType type, uint32_t channelMask);
    // Sets the position and emits the current vertex.
    void Vertex(float x, float y, float z);
    void Normal(float x, float y, float z);
    void Color(float r, float g, float b, float a);
    // All four units.
    void TexCoord(float x, float y, float z);
    // A unit above 3 is ignored.
    void TexCoordIndexed(uint32_t unit, float x, float y, float z);
    // Draws and closes the open primitive; nothing when none is open.
    void End();
    // Position and normal 0, colour white, coordinates 0; an open primitive stays open.
    void ResetCurrentVertex();

    bool IsOpen() const { return m_WritePointer != nullptr; }
    const ImmediateVertexRecord& GetCurrentVertex() const { return m_Current; }
    GfxPrimitiveType GetPrimitiveType() const { return m_PrimitiveType; }
    uint32_t GetChannelMask() const { return m_Channels; }
    uint32_t GetVertexCount() const { return m_VertexCount; }
    // The fixed 14-channel layout of the record.
    const VertexChannelsInfo& GetVertexChannels() const { return m_VertexChannels; }
    // Primitives of a type drawn from n vertices; 0 for a type outside the six.
    static uint32_t CountPrimitives(GfxPrimitiveType type, uint32_t vertexCount);

private:
    bool AcquireChunk();
    // The device's declaration (one per layout) for the record with the channels outside the mask
    // cleared.
    VertexDeclaration* GetDeclaration(uint32_t channelMask);

    GfxDevice& m_Device;
    uint32_t m_Channels = 0;
    VertexChannelsInfo m_VertexChannels;
    uint8_t* m_WritePointer = nullptr; // null: no primitive open
    DynamicVBOChunkMemory m_Chunk;
    ImmediateVertexRecord m_Current;
    ImmediateVertexRecord m_SavedVertex; // the strip's 767th vertex, first in the next chunk
    GfxPrimitiveType m_PrimitiveType = GfxPrimitiveType::Triangles;
    uint32_t m_VertexCount = 0;
};
