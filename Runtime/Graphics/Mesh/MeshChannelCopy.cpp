// A mesh's channels read out whole (Mesh::CopyChannels): a saved mesh writes every channel, and a getter
// a channel would walk the interleaved block once for each; here a block of vertices small enough to
// stay in the first-level cache gives up each channel in turn, so the block is read from memory once.
#include "Runtime/Graphics/Mesh/Mesh.h"

#include "Runtime/Graphics/Mesh/StridedChannelCopy.h"
#include "Runtime/Logging/ErrorMacros.h"
#include "Runtime/LogSink/Format.h"

#include <cstring>

namespace MeshChannelCopyCpp
{
constexpr uint8_t kFloat32 = static_cast<uint8_t>(VertexFormat::Float32);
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

    StridedChannelCopy stored[MeshChannelCopy::kMaxChannels];
    int32_t storedCount = 0;
    for (int32_t k = 0; k < copy.channelCount; ++k)
    {
        const MeshChannelCopy::Channel& channel = copy.channels[k];
        const int32_t c = static_cast<int32_t>(channel.attribute);
        const ChannelInfo& info = vertices.GetChannel(channel.attribute);
        if (info.format == kFloat32 && info.GetDimension() == channel.dimension)
        {
            const size_t size = sizeof(float) * channel.dimension;
            stored[storedCount++] = {vertices.GetData() + vertices.GetChannelOffset(c),
                                     static_cast<size_t>(vertices.GetChannelStride(c)), channel.destination, size, size};
        }
        else
        {
            // Another format or dimension: converted as the getter converts it, into floats of their own
            // alignment first (the conversion stores floats).
            dynamic_array<float> converted(static_cast<size_t>(n) * channel.dimension, kMemTempAlloc);
            GetChannel(channel.attribute, {kFloat32, channel.dimension}, converted.data());
            std::memcpy(channel.destination, converted.data(), converted.size() * sizeof(float));
        }
    }
    CopyStridedChannels(stored, storedCount, n);
    return true;
}
