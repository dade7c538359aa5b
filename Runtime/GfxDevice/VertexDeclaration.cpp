/*
 * Judges vertex layouts by the stream, offset, format and dimension of their channels, and keeps a
 * small most-recently-used cache of the declarations a device returns for them. The cache compares
 * whole layouts in order of last use and goes to the device only when none matches.
 */
#include "Runtime/GfxDevice/VertexDeclaration.h"

#include "Runtime/GfxDevice/GfxDevice.h"

namespace VertexDeclarationCpp
{
constexpr uint8_t kVertexFormatSizes[kVertexFormatCodeCount] = {4, 2, 1, 1, 2, 2, 1, 1, 2, 2, 4, 4};

// Position, normal and tangent: float3, float3, float4.
constexpr uint8_t kLeadingDimensions[3] = {3, 3, 4};
constexpr int32_t kFirstPackedChannel = static_cast<int32_t>(ShaderChannel::Color);
constexpr int32_t kLastPackedChannel = static_cast<int32_t>(ShaderChannel::TexCoord7);

bool IsPresent(const VertexChannelsInfo& channels, uint32_t channelMask, int32_t channel)
{
    return (channelMask & (1u << channel)) != 0 && channels.channels[channel].IsPresent();
}
} // namespace VertexDeclarationCpp

uint8_t GetVertexFormatSize(uint8_t format)
{
    return format < kVertexFormatCodeCount ? VertexDeclarationCpp::kVertexFormatSizes[format] : 0;
}

bool HasDefaultVertexLayout(const VertexChannelsInfo& channels, uint32_t channelMask)
{
    using namespace VertexDeclarationCpp;
    int32_t offset = 0;
    for (int32_t channel = 0; channel < 3; ++channel)
    {
        // An absent channel adds nothing to the offset, so a tangent is expected at 24 after a
        // normal but at 12 without one.
        if (!IsPresent(channels, channelMask, channel))
            continue;
        const ChannelInfo& info = channels.channels[channel];
        if (info.stream != 0 || info.format != static_cast<uint8_t>(VertexFormat::Float32) ||
            info.GetDimension() != kLeadingDimensions[channel] || info.offset != offset)
            return false;
        offset += 4 * kLeadingDimensions[channel];
    }

    // The rest run on from the first of them, wherever it starts.
    const ChannelInfo* previous = nullptr;
    int32_t sizeSum = 0;
    for (int32_t channel = kFirstPackedChannel; channel <= kLastPackedChannel; ++channel)
    {
        if (!IsPresent(channels, channelMask, channel))
            continue;
        const ChannelInfo& info = channels.channels[channel];
        if (info.stream != 0)
            return false;
        if (previous != nullptr && info.offset != previous->offset + previous->GetSize())
            return false;
        sizeSum += info.GetSize();
        previous = &info;
    }
    // Three colour bytes and a float pair sum to 11 and fail; with no such channel the sum is 0
    // and passes.
    return sizeSum % 4 == 0;
}

VertexDeclaration::VertexDeclaration(const VertexChannelsInfo& channels)
{
    for (const ChannelInfo& channel : channels.channels)
    {
        // Streams 32 apart share a bit; the remainder also keeps the shift below 32.
        if (channel.IsPresent())
            m_StreamMask |= 1u << (channel.stream % 32);
    }
}

VertexDeclaration::~VertexDeclaration() = default;

VertexDeclaration* VertexDeclarationMRUCache::Get(GfxDevice& device, const VertexChannelsInfo& channels)
{
    int32_t position = 0;
    for (; position < kSlotCount; ++position)
    {
        const uint8_t slot = m_Order[position];
        // Unfilled places are all at the back, so the first one ends the search.
        if (slot == kUnfilled)
            break;
        if (m_Keys[slot] == channels)
        {
            // A hit: the slots in front of it move back one place.
            for (int32_t p = position; p > 0; --p)
                m_Order[p] = m_Order[p - 1];
            m_Order[0] = slot;
            return m_Values[slot];
        }
    }
    // Exactly `position` slots are in use when an unfilled position stopped the walk; otherwise the
    // least recently used slot makes room.
    const uint8_t slot = position < kSlotCount ? static_cast<uint8_t>(position) : m_Order[kSlotCount - 1];
    m_Keys[slot] = channels;
    // The pointer is kept as the device gave it, a null too, and later hits return it without
    // asking again, so the declaration must outlive its stay in the slot.
    m_Values[slot] = device.GetVertexDeclaration(channels);
    // The place dropped at the back is either unfilled or that of the slot just reused, so no slot
    // is listed twice: 3, 2, 0, 1 becomes 1, 3, 2, 0.
    for (int32_t p = kSlotCount - 1; p > 0; --p)
        m_Order[p] = m_Order[p - 1];
    m_Order[0] = slot;
    return m_Values[slot];
}
