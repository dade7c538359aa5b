// The device fallback of vertex formats: each channel steps through wider formats until the device
// reads it; skinned meshes on devices that cannot keep packed positions get float geometry channels.
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Mesh/VertexData.h"

namespace VertexFormatFallbackCpp
{
// Bit d-1 of masks[format] stands for dimension d, so a mask of 0b1000 accepts four components and
// no other count.
bool IsSupported(const uint32_t (&masks)[kVertexFormatCodeCount], uint8_t format, uint8_t dimension)
{
    // Float32 never consults the table: it ends the widening chain, so one to four components
    // count as readable whatever the masks say.
    if (format == static_cast<uint8_t>(VertexFormat::Float32))
        return dimension >= 1 && dimension <= 4;
    // The order of the tests matters: the format is bounded before it indexes the table, and the
    // dimension before the shift, which for dimension 0 would be by -1.
    return format < kVertexFormatCodeCount && dimension >= 1 && dimension <= 16 &&
           (masks[format] & (1u << (dimension - 1))) != 0;
}
} // namespace VertexFormatFallbackCpp

void SelectSupportedVertexFormats(const uint32_t (&dimensionMasks)[kVertexFormatCodeCount], bool skinnedMayPack,
                                  const VertexLayout& layout, VertexChannelFormats& output, uint32_t& changedMask)
{
    using namespace VertexFormatFallbackCpp;
    changedMask = 0;
    for (int32_t c = 0; c < kVertexChannelCount; ++c)
    {
        const ChannelInfo& channel = layout.m_Channels[c];
        // Each output entry is written here, an absent channel as {0, 0}, so what the caller left
        // in output does not matter.
        output.channels[c] =
            channel.IsPresent() ? VertexChannelFormat{channel.format, channel.GetDimension()} : VertexChannelFormat{};
        if (!channel.IsPresent() || channel.format == static_cast<uint8_t>(VertexFormat::Float32))
            continue;
        uint8_t format = channel.format;
        uint8_t dimension = channel.GetDimension();
        // Each step widens the format or the dimension; eight steps reach Float32 from any start.
        for (int32_t step = 0; step < 8 && !IsSupported(dimensionMasks, format, dimension); ++step)
        {
            // One more component in the same format is tried before a wider format. On a device
            // whose UNorm8 mask has only the bit for four, UNorm8 x3 becomes UNorm8 x4, 4 bytes,
            // instead of Float16 x3, 6 bytes.
            if (dimension <= 3 && IsSupported(dimensionMasks, format, static_cast<uint8_t>(dimension + 1)))
            {
                ++dimension;
                break;
            }
            switch (static_cast<VertexFormat>(format))
            {
            case VertexFormat::UInt8:
                format = static_cast<uint8_t>(VertexFormat::UInt16);
                break;
            case VertexFormat::SInt8:
                format = static_cast<uint8_t>(VertexFormat::SInt16);
                break;
            case VertexFormat::UInt16:
                format = static_cast<uint8_t>(VertexFormat::UInt32);
                break;
            case VertexFormat::SInt16:
                format = static_cast<uint8_t>(VertexFormat::SInt32);
                break;
            case VertexFormat::UNorm8:
            case VertexFormat::SNorm8:
                format = static_cast<uint8_t>(VertexFormat::Float16);
                break;
            case VertexFormat::Float16:
            case VertexFormat::UNorm16:
            case VertexFormat::SNorm16:
                format = static_cast<uint8_t>(VertexFormat::Float32);
                // The high four bits of the dimension byte, when set, replace the component count
                // on the way to Float32: a byte of 0x34 is read as four components while packed
                // and becomes Float32 x3.
                if ((channel.dimension >> 4) != 0)
                    dimension = static_cast<uint8_t>(channel.dimension >> 4);
                break;
            default:
                // The break leaves only the switch, so setting step to 8 is what ends the loop.
                // The channel keeps the last format it reached.
                step = 8;
                break; // 32-bit integers have nowhere wider to go
            }
        }
        if (format != channel.format || dimension != channel.GetDimension())
        {
            output.channels[c] = VertexChannelFormat{format, dimension};
            changedMask |= 1u << c;
        }
    }
    // This runs after the loop so that it overrides whatever packed format was chosen there for
    // these three channels.
    if (layout.HasChannel(VertexAttribute::BlendIndices) && !skinnedMayPack)
    {
        constexpr uint8_t kFloat = static_cast<uint8_t>(VertexFormat::Float32);
        const VertexAttribute geometry[3] = {VertexAttribute::Position, VertexAttribute::Normal,
                                             VertexAttribute::Tangent};
        for (VertexAttribute attribute : geometry)
        {
            const int32_t c = static_cast<int32_t>(attribute);
            const VertexChannelFormat wanted{kFloat,
                                             static_cast<uint8_t>(attribute == VertexAttribute::Tangent ? 4 : 3)};
            // The comparison is with output, not the layout, so a channel already at the wanted
            // format gains no bit here and keeps one set earlier.
            if (layout.HasChannel(attribute) && !(output.channels[c] == wanted))
            {
                output.channels[c] = wanted;
                changedMask |= 1u << c;
            }
        }
    }
}

void SelectSupportedVertexFormats(const GraphicsCaps& caps, const VertexLayout& layout, VertexChannelFormats& output,
                                  uint32_t& changedMask)
{
    // The capability record has no packed-skinning flag: skinned meshes keep float geometry channels.
    SelectSupportedVertexFormats(caps.m_VertexFormatDimensions, false, layout, output, changedMask);
}
