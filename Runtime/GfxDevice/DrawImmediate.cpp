/*
 * Gathers vertices given one at a time into a chunk of the device's dynamic vertex buffer and
 * draws them. Begin takes the chunk, the attribute setters change a current vertex, Vertex copies
 * that vertex whole into the chunk, and End releases and draws it. While the write pointer is null
 * no primitive is open, and Vertex and End do nothing. When a chunk fills, Vertex itself calls End
 * and takes another chunk with the same type and channel mask.
 */
#include "Runtime/GfxDevice/DrawImmediate.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Logging/LogAssert.h"

#include <cstddef>
#include <cstring>

namespace DrawImmediateCpp
{
constexpr uint8_t kFloat = static_cast<uint8_t>(VertexFormat::Float32);

ChannelInfo Channel(size_t offset, uint8_t dimension)
{
    return ChannelInfo{0, static_cast<uint8_t>(offset), kFloat, dimension};
}
} // namespace DrawImmediateCpp

ImmediateModeState::ImmediateModeState(GfxDevice& device) : m_Device(device)
{
    using DrawImmediateCpp::Channel;
    m_VertexChannels = VertexChannelsInfo{};
    m_VertexChannels.channels[static_cast<int>(ShaderChannel::Vertex)] =
        Channel(offsetof(ImmediateVertexRecord, position), 3);
    m_VertexChannels.channels[static_cast<int>(ShaderChannel::Normal)] =
        Channel(offsetof(ImmediateVertexRecord, normal), 3);
    m_VertexChannels.channels[static_cast<int>(ShaderChannel::Color)] =
        Channel(offsetof(ImmediateVertexRecord, color), 4);
    // Three floats a unit: the coordinates start at byte 40, so the units lie at 40, 52, 64 and
    // 76.
    for (uint32_t unit = 0; unit < kTexCoordUnits; ++unit)
        m_VertexChannels.channels[static_cast<int>(ShaderChannel::TexCoord0) + unit] =
            Channel(offsetof(ImmediateVertexRecord, texCoords) + unit * sizeof(float) * 3, 3);
    ResetCurrentVertex();
    m_SavedVertex = m_Current;
}

void ImmediateModeState::ResetCurrentVertex()
{
    m_Current = ImmediateVertexRecord{{0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 1.0f, 1.0f}, {}};
}

// Both callers come here with a null write pointer, so a refused chunk leaves the primitive
// closed.
bool ImmediateModeState::AcquireChunk()
{
    DynamicVBO* vbo = m_Device.GetDynamicVBO();
    DynamicVBOChunkMemory memory;
    if (vbo == nullptr || !vbo->AcquireChunk(kVertexStride, kChunkVertices, 0, 0, m_PrimitiveType, memory))
        return false;
    m_Chunk = memory;
    m_WritePointer = static_cast<uint8_t*>(memory.vertices);
    return m_WritePointer != nullptr;
}

void ImmediateModeState::Begin(GfxPrimitiveType type, uint32_t channelMask)
{
    if (m_WritePointer != nullptr)
        return;
    m_Channels = channelMask;
    m_PrimitiveType = type;
    AcquireChunk();
    // Attributes set before Begin do not carry into the primitive.
    ResetCurrentVertex();
}

void ImmediateModeState::Vertex(float x, float y, float z)
{
    if (m_WritePointer == nullptr)
        return;
    m_Current.position[0] = x;
    m_Current.position[1] = y;
    m_Current.position[2] = z;
    memcpy(m_WritePointer, &m_Current, kVertexStride);
    m_WritePointer += kVertexStride;
    ++m_VertexCount;
    const bool strip = m_PrimitiveType == GfxPrimitiveType::TriangleStrip;
    // The count already includes this vertex, so this is the 767th; the 768th is still in
    // m_Current when the strip goes on.
    if (m_VertexCount == kChunkVertices - 1 && strip)
        m_SavedVertex = m_Current;
    if (m_VertexCount < kChunkVertices)
        return;
    // End leaves m_Current, the type and the mask alone, and the next chunk relies on them. A full
    // chunk holds 256 whole triangles, 192 quads or 384 lines. A strip draws 766 triangles from
    // it, an even number, so the winding carries on unchanged in the next chunk.
    End();
    // A strip goes on from its last two vertices; other primitives start afresh.
    if (AcquireChunk() && strip)
    {
        memcpy(m_WritePointer, &m_SavedVertex, kVertexStride);
        memcpy(m_WritePointer + kVertexStride, &m_Current, kVertexStride);
        m_WritePointer += 2 * kVertexStride;
        m_VertexCount = 2;
    }
}

void ImmediateModeState::Normal(float x, float y, float z)
{
    m_Current.normal[0] = x;
    m_Current.normal[1] = y;
    m_Current.normal[2] = z;
}

void ImmediateModeState::Color(float r, float g, float b, float a)
{
    m_Current.color[0] = r;
    m_Current.color[1] = g;
    m_Current.color[2] = b;
    m_Current.color[3] = a;
}

void ImmediateModeState::TexCoord(float x, float y, float z)
{
    for (uint32_t unit = 0; unit < kTexCoordUnits; ++unit)
        TexCoordIndexed(unit, x, y, z);
}

void ImmediateModeState::TexCoordIndexed(uint32_t unit, float x, float y, float z)
{
    if (unit >= kTexCoordUnits)
        return;
    m_Current.texCoords[unit][0] = x;
    m_Current.texCoords[unit][1] = y;
    m_Current.texCoords[unit][2] = z;
}

// Incomplete primitives are not counted: 7 vertices make 2 triangles. The strip cases test n first
// because the unsigned subtraction would wrap for a smaller count.
uint32_t ImmediateModeState::CountPrimitives(GfxPrimitiveType type, uint32_t n)
{
    switch (type)
    {
    case GfxPrimitiveType::Triangles:
        return n / 3;
    case GfxPrimitiveType::TriangleStrip:
        return n > 1 ? n - 2 : 0;
    case GfxPrimitiveType::Quads:
        return n / 4;
    case GfxPrimitiveType::Lines:
        return n / 2;
    case GfxPrimitiveType::LineStrip:
        return n > 0 ? n - 1 : 0;
    case GfxPrimitiveType::Points:
        return n;
    }
    return 0;
}

VertexDeclaration* ImmediateModeState::GetDeclaration(uint32_t channelMask)
{
    // A copy, so the full layout stays for the next mask. Bit n of the mask keeps channel n, and
    // kept channels hold their offsets in the 88-byte record, since Vertex writes every field
    // whatever the mask.
    VertexChannelsInfo channels = m_VertexChannels;
    for (int channel = 0; channel < kShaderChannelCount; ++channel)
        if ((channelMask & (1u << channel)) == 0)
            channels.channels[channel] = ChannelInfo{};
    return m_Device.GetVertexDeclaration(channels);
}

void ImmediateModeState::End()
{
    if (m_WritePointer == nullptr)
        return;
    const uint32_t primitives = CountPrimitives(m_PrimitiveType, m_VertexCount);
    bool draw = true;
    if (!m_Device.HasActiveProgramStage(ShaderStage::Fragment))
    {
        ErrorString("GL.End requires material.SetPass before!");
        draw = false;
    }
    VertexDeclaration* declaration = GetDeclaration(m_Channels);
    DynamicVBO* vbo = m_Device.GetDynamicVBO();
    // Released even when nothing is drawn, so that a chunk taken is given back.
    vbo->ReleaseChunk(m_VertexCount, 0);
    if (primitives != 0 && draw)
        vbo->DrawChunk(declaration);
    m_Chunk = DynamicVBOChunkMemory();
    m_WritePointer = nullptr;
    m_VertexCount = 0;
}
