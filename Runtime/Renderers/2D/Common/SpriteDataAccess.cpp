/*
 * Copies a tightly packed array of per-vertex elements into one interleaved channel of a sprite
 * mesh. SetChannelData first makes sure the channel exists in the vertex layout, then steps
 * through source and destination with separate strides, taking the element size from
 * GetChannelElementSize.
 */
#include "Runtime/Renderers/2D/Common/SpriteDataAccess.h"

#include "Runtime/Graphics/Mesh/SharedMeshData.h"
#include "Runtime/Logging/ErrorMacros.h"

#include <cstring>

namespace SpriteDataAccess
{
// The sizes describe the caller's array, for example 12 bytes for a position and 8 for a texture
// coordinate.
uint32_t GetChannelElementSize(int32_t channel)
{
    switch (channel)
    {
    case static_cast<int32_t>(VertexAttribute::Position):
    case static_cast<int32_t>(VertexAttribute::Normal):
        return 3 * sizeof(float);
    case static_cast<int32_t>(VertexAttribute::Tangent):
        return 4 * sizeof(float);
    case static_cast<int32_t>(VertexAttribute::Color):
        return 4;
    case kSkinChannel:
        return sizeof(BoneWeights4);
    default:
        return channel >= static_cast<int32_t>(VertexAttribute::UV0) && channel <= static_cast<int32_t>(VertexAttribute::UV7)
                   ? 2 * sizeof(float)
                   : 0;
    }
}

void SetChannelData(SharedMeshData& mesh, int32_t channel, const void* elements)
{
    QUARN_FAIL_RETURN_VOID_IF(channel < kFirstChannel || channel > kSkinChannel,
                              "Trying to write to an invalid channel from Sprite");
    VertexData& vertices = mesh.m_VertexData;
    const uint32_t count = vertices.GetVertexCount();
    if (!vertices.m_Channels[channel].IsPresent())
    {
        // The skin's record spans both blend channels, so they come together, weights first.
        const uint32_t addMask = channel == kSkinChannel ? ChannelBit(VertexAttribute::BlendWeights) |
                                                               ChannelBit(VertexAttribute::BlendIndices)
                                                         : 1u << channel;
        // Starting from the current formats leaves the existing channels as they are; just the
        // added ones get the default format.
        VertexChannelFormats formats = vertices.GetChannelFormats();
        for (int32_t c = 0; c < kVertexChannelCount; ++c)
            if ((addMask & (1u << c)) != 0)
                formats.channels[c] = kDefaultChannelFormats.channels[c];
        vertices.Resize(count, addMask, 0, vertices.GetChannelOrder(), formats);
    }
    const uint32_t size = GetChannelElementSize(channel);
    const uint8_t* source = static_cast<const uint8_t*>(elements);
    // Offset and stride are read after the Resize above, which can move the data and change the
    // layout. With a 12-byte position in a 20-byte vertex, element 2 goes from source byte 24 to
    // byte 40 past the channel's offset.
    uint8_t* destination = vertices.GetData() + vertices.GetChannelOffset(channel);
    const uint32_t stride = vertices.GetChannelStride(channel);
    for (uint32_t i = 0; i < count; ++i)
        std::memcpy(destination + static_cast<size_t>(i) * stride, source + static_cast<size_t>(i) * size, size);
}
} // namespace SpriteDataAccess
