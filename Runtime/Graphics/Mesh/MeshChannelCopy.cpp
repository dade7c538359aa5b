// A mesh's channels read out whole (Mesh::CopyChannels): a saved mesh writes every channel, and a getter
// a channel would walk the interleaved block once for each; here a block of vertices small enough to
// stay in the first-level cache gives up each channel in turn, so the block is read from memory once.
#include "Runtime/Graphics/Mesh/Mesh.h"

#include "Runtime/Logging/ErrorMacros.h"
#include "Runtime/LogSink/Format.h"

#include <algorithm>
#include <cstring>

namespace MeshChannelCopyCpp
{
constexpr uint8_t kFloat32 = static_cast<uint8_t>(VertexFormat::Float32);
// 256 vertices of every channel are 22 KB of the block, within a first-level cache of 32 KB.
constexpr uint32_t kBlockVertices = 256;

// A channel stored as the floats asked for: where its first vertex lies, how far apart its vertices
// are, where its values go and their size a vertex.
struct StoredFloats
{
    const uint8_t* from;
    size_t stride;
    uint8_t* to;
    size_t size;
};

template <size_t Size> void CopyRun(const StoredFloats& channel, uint32_t first, uint32_t count)
{
    const uint8_t* from = channel.from + static_cast<size_t>(first) * channel.stride;
    uint8_t* to = channel.to + static_cast<size_t>(first) * Size;
    const size_t stride = channel.stride;
    for (uint32_t i = 0; i < count; ++i)
        std::memcpy(to + static_cast<size_t>(i) * Size, from + static_cast<size_t>(i) * stride, Size);
}

// A constant size a copy, so that each one is a move or two, not a call.
void CopyRun(const StoredFloats& channel, uint32_t first, uint32_t count)
{
    switch (channel.size)
    {
    case 4: CopyRun<4>(channel, first, count); break;
    case 8: CopyRun<8>(channel, first, count); break;
    case 12: CopyRun<12>(channel, first, count); break;
    default: CopyRun<16>(channel, first, count); break;
    }
}
} // namespace MeshChannelCopyCpp

bool Mesh::CopyChannels(const MeshChannelCopy& copy) const
{
    using namespace MeshChannelCopyCpp;
    QUARN_FAIL_RETURN_IF(copy.channelCount < 0 || copy.channelCount > MeshChannelCopy::kMaxChannels, false,
                         Format("Mesh '%s': %d channels cannot be copied at once", GetName(), copy.channelCount).c_str(),
                         GetInstanceID());
    // Normals asked for are made first, as their getter makes them: they may add the channel.
    for (int32_t k = 0; k < copy.channelCount; ++k)
        if (copy.channels[k].attribute == VertexAttribute::Normal)
            FinishPendingWork(MeshPendingWork::kNormals);
    const VertexData& vertices = m_SharedData->m_VertexData;
    for (int32_t k = 0; k < copy.channelCount; ++k)
    {
        const MeshChannelCopy::Channel& channel = copy.channels[k];
        const int32_t c = static_cast<int32_t>(channel.attribute);
        QUARN_FAIL_RETURN_IF(c < 0 || c >= kVertexChannelCount || !vertices.HasChannel(channel.attribute) ||
                                 channel.dimension < 1 || channel.dimension > 4 || channel.destination == nullptr,
                             false,
                             Format("Mesh '%s': channel %d cannot be copied as %d floats", GetName(), c,
                                    static_cast<int32_t>(channel.dimension))
                                 .c_str(),
                             GetInstanceID());
    }
    const uint32_t n = vertices.GetVertexCount();
    if (n == 0 || vertices.GetData() == nullptr)
        return true;

    StoredFloats stored[MeshChannelCopy::kMaxChannels];
    int32_t storedCount = 0;
    for (int32_t k = 0; k < copy.channelCount; ++k)
    {
        const MeshChannelCopy::Channel& channel = copy.channels[k];
        const int32_t c = static_cast<int32_t>(channel.attribute);
        const ChannelInfo& info = vertices.GetChannel(channel.attribute);
        if (info.format == kFloat32 && info.GetDimension() == channel.dimension)
            stored[storedCount++] = {vertices.GetData() + vertices.GetChannelOffset(c),
                                     static_cast<size_t>(vertices.GetChannelStride(c)), channel.destination,
                                     sizeof(float) * channel.dimension};
        else
        {
            // Another format or dimension: converted as the getter converts it, into floats of their own
            // alignment first (the conversion stores floats).
            dynamic_array<float> converted(static_cast<size_t>(n) * channel.dimension, kMemTempAlloc);
            GetChannel(channel.attribute, {kFloat32, channel.dimension}, converted.data());
            std::memcpy(channel.destination, converted.data(), converted.size() * sizeof(float));
        }
    }
    for (uint32_t first = 0; first < n; first += kBlockVertices)
    {
        const uint32_t count = std::min(kBlockVertices, n - first);
        for (int32_t k = 0; k < storedCount; ++k)
            CopyRun(stored[k], first, count);
    }
    return true;
}
