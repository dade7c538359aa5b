// Vertex blocks: stream layout and sizes, conversion between component formats, resizing that keeps
// data, the converting reader's older channel tables, and the device fallback of formats.
#include "Runtime/Graphics/Mesh/VertexData.h"
#include "Runtime/Graphics/Tests/MeshTestSupport.h"
#include "Runtime/LogSink/LogCapture.h"
#include "Runtime/Math/HalfFloat.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace VertexDataTestsCpp
{

// Converts count components of one channel from a source format to a destination format and dimension.
std::vector<uint8_t> Convert(int32_t channel, VertexChannelFormat from, const void* data, VertexChannelFormat to,
                             uint32_t vertices = 1)
{
    // The two blocks supply only the layouts here; the bytes come from the caller's data and go to
    // the vector below.
    VertexData source;
    source.SetSingleChannel(vertices, channel, from);
    VertexData destination;
    destination.SetSingleChannel(vertices, channel, to);
    // The fill makes destination bytes that the conversion leaves alone recognisable; the
    // unsupported pair test relies on it.
    std::vector<uint8_t> out(static_cast<size_t>(destination.GetDataSize()), 0xCD);
    ConvertVertexChannels(vertices, 1u << channel, source, static_cast<const uint8_t*>(data), destination, out.data());
    return out;
}

// Reads the element at an index counted in units of T, not in bytes. The copy avoids reading a
// byte vector through a pointer of another type.
template <class T> T At(const std::vector<uint8_t>& bytes, size_t index)
{
    T value;
    std::memcpy(&value, bytes.data() + index * sizeof(T), sizeof(T));
    return value;
}
} // namespace VertexDataTestsCpp
using namespace VertexDataTestsCpp;

TEST(VertexData, EmptyBlockHasNoBufferAndTheStandardLayout)
{
    VertexData data;
    EXPECT_EQ(data.GetDataSize(), 0u);
    EXPECT_EQ(data.GetData(), nullptr);
    EXPECT_TRUE(data.m_IsStandardLayout);
    data.UpdateStreams();
    EXPECT_TRUE(data.m_IsStandardLayout);
}

TEST(VertexData, StreamsStartAtSixteenByteBoundariesWhenChannelsAreSplit)
{
    struct Case
    {
        const char* name;
        uint8_t colorStream;
        uint32_t stride0, stride1, offset1, dataSize;
    };
    // In one stream a vertex takes 12 + 4 = 16 bytes, so ten take 160. Split, the positions take
    // 120 bytes, stream 1 starts at the next multiple of 16, 128, and ten 4-byte colours end the
    // data at 168.
    const Case cases[] = {{"one stream", 0, 16, 0, 0, 160}, {"colour in stream 1", 1, 12, 4, 128, 168}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        VertexData data;
        VertexChannelOrder order = kDefaultChannelOrder;
        // The stream number goes in the upper four bits of the entry, so colour in stream 1 is
        // 0x13.
        order.entries[3] = static_cast<uint8_t>((c.colorStream << 4) | 3);
        data.Resize(10, ChannelBit(VertexAttribute::Position) | ChannelBit(VertexAttribute::Color), 0, order,
                    kDefaultChannelFormats);
        EXPECT_EQ(data.m_Streams[0].stride, c.stride0);
        EXPECT_EQ(data.m_Streams[1].stride, c.stride1);
        EXPECT_EQ(data.m_Streams[1].offset, c.offset1);
        EXPECT_EQ(data.GetDataSize(), c.dataSize);
        ASSERT_NE(data.GetData(), nullptr);
        EXPECT_EQ(data.GetChannelOrder(), order) << "the order reproduces the placement";
    }
}

TEST(VertexData, FloatConvertsToNormalisedBytesByTheRoundingRules)
{
    const float values[4] = {1.0f, -1.0f, 0.5f, -0.5f};
    const std::vector<uint8_t> snorm = Convert(1, {kF32, 4}, values, {kS8, 4});
    // Values scale by 127 and halves round upwards: 63.5 gives 64 but -63.5 gives -63. Minus one
    // maps to -127, so -128 isn't produced here.
    EXPECT_EQ(std::vector<int8_t>(snorm.begin(), snorm.end()), (std::vector<int8_t>{127, -127, 64, -63}));
    // Negative values clamp to 0, and 0.5 x 255 = 127.5 rounds up to 128.
    const std::vector<uint8_t> unorm = Convert(3, {kF32, 4}, values, {kU8, 4});
    EXPECT_EQ(unorm, (std::vector<uint8_t>{255, 0, 128, 0}));
}

TEST(VertexData, MissingComponentsAreZeroOrOneForThePositionsFourth)
{
    const float uv[2] = {0.25f, 0.75f};
    struct Case
    {
        const char* name;
        int32_t channel;
        uint8_t format;
        float third, fourth;
    };
    // The source has two components and the destination four, so the third and fourth must be
    // filled in. Only the converted position gets 1 as its fourth; the plain copy and the other
    // channel get zeros.
    const Case cases[] = {
        {"same format", 4, kF32, 0, 0}, {"half, position", 0, kF16, 0, 1}, {"half, other channel", 4, kF16, 0, 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::vector<uint8_t> out = Convert(c.channel, {kF32, 2}, uv, {c.format, 4});
        if (c.format == kF32)
        {
            EXPECT_EQ(At<float>(out, 1), 0.75f);
            EXPECT_EQ(At<float>(out, 2), c.third);
            EXPECT_EQ(At<float>(out, 3), c.fourth);
        }
        else
        {
            EXPECT_EQ(At<uint16_t>(out, 0), FloatToHalf(0.25f));
            EXPECT_EQ(At<uint16_t>(out, 2), FloatToHalf(c.third));
            // 0x3C00 is 1.0 as a half float.
            EXPECT_EQ(At<uint16_t>(out, 3), c.fourth == 1 ? 0x3C00 : 0);
        }
    }
}

TEST(VertexData, SignedByteMinusOneTwentyEightExpandsPastMinusOne)
{
    const int8_t value = -128;
    // The byte is divided by 127 without clamping: -128 / 127 = -1.0078740.
    EXPECT_FLOAT_EQ(At<float>(Convert(1, {kS8, 1}, &value, {kF32, 1}), 0), -1.0078740f);
    // Halves just above 1 are 1/1024 apart, so the nearest one is -(1 + 8/1024), which is 0xBC08.
    EXPECT_EQ(At<uint16_t>(Convert(1, {kS8, 1}, &value, {kF16, 1}), 0), 0xBC08);
}

TEST(VertexData, HalfConversionRoundsOverflowsAndUnderflowsAtItsLimits)
{
    // 65520 lies midway between the largest half, 65504, and 65536, and rounds up to infinity.
    EXPECT_EQ(FloatToHalf(65520.0f), 0x7C00);
    // Half of the smallest half float, 2^-24. This tie rounds up to that smallest value rather
    // than to the even zero, while a quarter of it below gives zero.
    EXPECT_EQ(FloatToHalf(std::ldexp(1.0f, -25)), 0x0001);
    EXPECT_EQ(FloatToHalf(std::ldexp(1.0f, -26)), 0x0000);
}

TEST(VertexData, UnsupportedPairIsLoggedWithItsFourNumbersAndLeavesTheDestination)
{
    const uint16_t values[2] = {100, 200};
    // Must exist before the conversion runs, so that it captures the message.
    LogCapture log;
    const std::vector<uint8_t> out = Convert(4, {kU16, 2}, values, {kF32, 2});
    EXPECT_TRUE(log.HasEntryContaining("Unsupported conversion of vertex data (format 4 to 0, dimensions 2 to 2)"));
    // Two floats make 8 bytes, and all of them still hold the fill from Convert.
    EXPECT_EQ(out, std::vector<uint8_t>(8, 0xCD));
}

TEST(VertexData, IntegersWidenBySignAndNarrowToTheirLowBits)
{
    const int8_t signedBytes[2] = {-2, 5};
    const std::vector<uint8_t> widened = Convert(13, {static_cast<uint8_t>(VertexFormat::SInt8), 2}, signedBytes,
                                                 {static_cast<uint8_t>(VertexFormat::SInt32), 2});
    EXPECT_EQ(At<int32_t>(widened, 0), -2);
    // Narrowing keeps the low 16 bits, 0x2345, and doesn't clamp to 65535.
    const uint32_t words[1] = {0x12345};
    const std::vector<uint8_t> narrowed = Convert(13, {static_cast<uint8_t>(VertexFormat::UInt32), 1}, words,
                                                  {static_cast<uint8_t>(VertexFormat::UInt16), 1});
    EXPECT_EQ(At<uint16_t>(narrowed, 0), 0x2345);
}

TEST(VertexData, ResizeKeepsTheDataOfKeptChannelsAndZeroesNewOnes)
{
    VertexData data;
    data.Resize(3, ChannelBit(VertexAttribute::Position), 0, kDefaultChannelOrder, kDefaultChannelFormats);
    const float positions[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    std::memcpy(data.GetData(), positions, sizeof(positions));
    // The second argument adds channels to those already present: position isn't named yet stays,
    // which gives the stride 12 + 8 = 20 checked below.
    data.Resize(4, ChannelBit(VertexAttribute::UV0), 0, kDefaultChannelOrder, kDefaultChannelFormats);
    ASSERT_EQ(data.m_Streams[0].stride, 20u);
    float vertex[5];
    // Vertex 2 was the last of the old three and held 7, 8, 9 at byte 24. Its position must now be
    // at byte 40, so the data has been spread out to the new stride and not just copied as a
    // block.
    std::memcpy(vertex, data.GetData() + 20 * 2, sizeof(vertex));
    EXPECT_EQ(vertex[0], 7.0f);
    EXPECT_EQ(vertex[2], 9.0f);
    EXPECT_EQ(vertex[3], 0.0f) << "new channel zero";
    std::memcpy(vertex, data.GetData() + 20 * 3, sizeof(vertex));
    EXPECT_EQ(vertex[0], 0.0f) << "new vertex zero";
}

// A block laid out for a caller that writes only some of its channels (the overwritten ones) reads zero
// everywhere else once they are written: the other channels, new or not, the gap before a second
// stream and the pad, whether the buffer is refilled in place, is an earlier re-layout's, or is fresh;
// each buffer is dirty before (a fresh one by the allocator under the sanitizer build, in its first 4 KB).
TEST(VertexData, BytesOutsideTheOverwrittenChannelsReadZero)
{
    const uint32_t position = ChannelBit(VertexAttribute::Position);
    const uint32_t normal = ChannelBit(VertexAttribute::Normal);
    const uint32_t color = ChannelBit(VertexAttribute::Color);
    const uint32_t uv0 = ChannelBit(VertexAttribute::UV0);
    const uint32_t tangent = ChannelBit(VertexAttribute::Tangent);
    VertexChannelOrder split = kDefaultChannelOrder;
    split.entries[3] = static_cast<uint8_t>((1 << 4) | 3); // colour in stream 1
    split.entries[4] = static_cast<uint8_t>((1 << 4) | 4); // and the first UV set
    const uint32_t layout = position | normal | color | uv0 | tangent;
    // The channels the caller promises to write. The remaining three of the layout are the ones
    // that must read zero.
    const uint32_t overwritten = position | uv0;
    // Enough vertices for a block past the size zeroed whole, an odd count for a gap before stream 1.
    constexpr uint32_t kVertices = 101;
    enum class Start
    {
        RefilledInPlace,
        EarlierLayoutsBuffer,
        Fresh
    };
    struct Case
    {
        const char* name;
        Start start;
    };
    const Case cases[] = {{"refilled in place", Start::RefilledInPlace},
                          {"an earlier layout's buffer", Start::EarlierLayoutsBuffer},
                          {"fresh", Start::Fresh}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        VertexData data;
        if (c.start == Start::RefilledInPlace)
        {
            // Twenty vertices more than the final layout needs, so the later Resize finds a buffer
            // that is big enough.
            data.Resize(kVertices + 20, layout, 0, split, kDefaultChannelFormats);
            // The 16 bytes past the data size are the buffer's pad. They are dirtied too, because
            // the check at the end covers them.
            std::memset(data.GetData(), 0xAB, static_cast<size_t>(data.GetDataSize()) + 16);
            // Going to zero vertices leaves no vertex data to carry over into the next layout.
            data.Resize(0, 0, 0, split, kDefaultChannelFormats);
        }
        else if (c.start == Start::EarlierLayoutsBuffer)
        {
            // The first block's buffer is left over when the second takes a new one, and the laid-out
            // block (too large for the second's) takes it; the kept positions are overwritten.
            data.Resize(4 * kVertices, position | normal, 0, kDefaultChannelOrder, kDefaultChannelFormats);
            std::memset(data.GetData(), 0xAB, static_cast<size_t>(data.GetDataSize()) + 16);
            // The third argument removes channels: normals go and two vertices of position remain.
            data.Resize(2, 0, normal, kDefaultChannelOrder, kDefaultChannelFormats);
        }
        // The last argument names the channels whose contents may be left undefined, so the caller
        // has to write them for every vertex before reading the block. Bytes outside them must be
        // zero already.
        data.Resize(kVertices, layout, 0, split, kDefaultChannelFormats, overwritten);
        ASSERT_EQ(data.GetChannelMask(), layout);
        ASSERT_NE(data.m_Streams[1].offset, data.m_Streams[0].stride * kVertices) << "a gap before stream 1";
        uint8_t* bytes = data.GetData();
        ASSERT_NE(bytes, nullptr);
        // One flag for each byte of the data and the 16-byte pad, set where the loop below writes.
        // The addresses come from the channel's offset and stride, so this works in either stream.
        std::vector<bool> written(static_cast<size_t>(data.GetDataSize()) + 16, false);
        for (int32_t channel : {0, static_cast<int32_t>(VertexAttribute::UV0)})
            for (uint32_t v = 0; v < kVertices; ++v)
            {
                const size_t at = data.GetChannelOffset(channel) + v * data.GetChannelStride(channel);
                std::memset(bytes + at, 0xEE, data.m_Channels[channel].GetSize());
                for (size_t b = 0; b < data.m_Channels[channel].GetSize(); ++b)
                    written[at + b] = true;
            }
        // Counted and checked once, so a layout left dirty gives one failure for the case instead
        // of thousands.
        size_t nonZero = 0;
        for (size_t b = 0; b < written.size(); ++b)
            if (!written[b] && bytes[b] != 0)
                ++nonZero;
        EXPECT_EQ(nonZero, 0u);
    }
}

// A channel copied in its own format reaches every vertex of an interleaved block and no other channel's
// bytes, for each copy size (the fixed sizes and one of another size) and into a packed block alike.
TEST(VertexData, ChannelInItsOwnFormatIsCopiedToEveryVertexAndNothingElse)
{
    // The channel sizes are 4, 8, 12, 16, 4 and 6 bytes; the three halves are the odd size out.
    const VertexChannelFormat formats[] = {{kF32, 1}, {kF32, 2}, {kF32, 3}, {kF32, 4}, {kU8, 4}, {kF16, 3}};
    constexpr uint32_t kVertices = 5;
    const int32_t uv = static_cast<int32_t>(VertexAttribute::UV0);
    for (const VertexChannelFormat& format : formats)
    {
        SCOPED_TRACE(testing::Message() << "format " << int(format.format) << " x" << int(format.dimension));
        VertexData source;
        source.SetSingleChannel(kVertices, uv, format);
        std::vector<uint8_t> bytes(static_cast<size_t>(source.GetDataSize()));
        // Because 7 is odd, the pattern repeats only after 256 bytes. The largest source is 5 x 16
        // = 80 bytes, so each byte in it is distinct and a copy from the wrong vertex or component
        // can't match by chance.
        for (size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = static_cast<uint8_t>(i * 7 + 1);
        VertexChannelFormats withUv = kDefaultChannelFormats;
        withUv.channels[uv] = format;
        VertexData block;
        block.Resize(kVertices, ChannelBit(VertexAttribute::Position) | ChannelBit(VertexAttribute::UV0), 0,
                     kDefaultChannelOrder, withUv);
        // Every byte the conversion may not touch, the positions included, must still hold this
        // value afterwards.
        std::memset(block.GetData(), 0xCD, static_cast<size_t>(block.GetDataSize()));
        ConvertVertexChannels(kVertices, 1u << uv, source, bytes.data(), block, block.GetData());
        const ChannelInfo& channel = block.m_Channels[uv];
        const uint32_t stride = block.m_Streams[channel.stream].stride;
        const size_t size = channel.GetSize();
        // Makes sure the block really is interleaved; with a stride equal to the size there would
        // be no neighbouring bytes to check.
        ASSERT_GT(stride, size);
        for (uint32_t v = 0; v < kVertices; ++v)
        {
            const uint8_t* vertex = block.GetData() + block.m_Streams[channel.stream].offset + v * stride;
            EXPECT_EQ(std::memcmp(vertex + channel.offset, bytes.data() + v * size, size), 0) << "vertex " << v;
            for (uint32_t b = 0; b < stride; ++b)
                if (b < channel.offset || b >= channel.offset + size)
                    EXPECT_EQ(vertex[b], 0xCD) << "vertex " << v << " byte " << b;
        }
        // Here both sides hold just this channel, so the whole result must equal the input byte
        // for byte.
        EXPECT_EQ(Convert(uv, format, bytes.data(), format, kVertices), bytes) << "packed into packed";
    }
}

TEST(VertexData, LayoutFaultsAreFound)
{
    struct Case
    {
        const char* name;
        // The four numbers are stream, offset in the stream, format and dimension.
        ChannelInfo position;
        bool faulty;
    };
    const Case cases[] = {{"float3", {0, 0, kF32, 3}, false},
                          {"dimension 5", {0, 0, kF32, 5}, true},
                          {"unknown format", {0, 0, 12, 3}, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        VertexData data;
        data.m_Channels[0] = c.position;
        data.m_VertexCount = 2;
        // The streams are derived from the channels and the vertex count, and the buffer is sized
        // from the streams, so the calls have to come in this order after the fields are set.
        data.UpdateStreams();
        data.AllocateBuffer();
        // A null result means that no fault was found.
        EXPECT_EQ(data.FindLayoutFault() != nullptr, c.faulty);
    }
    VertexData past;
    past.m_Channels[0] = {0, 0, kF32, 3};
    past.m_Channels[1] = {0, 12, kF32, 3};
    past.m_VertexCount = 1;
    past.UpdateStreams();
    // Moved only after UpdateStreams, so the stride stays at the 24 bytes of two float3 channels.
    // The channel now ends at 20 + 12 = 32.
    past.m_Channels[1].offset = 20; // past the 24-byte stream
    past.AllocateBuffer();
    EXPECT_NE(past.FindLayoutFault(), nullptr);
}

TEST(VertexData, LayoutFaultIsFoundWhenNoChannelHoldsTheClaimedVertices)
{
    // A vertex count that no byte backs: callers size position arrays from it.
    struct Case
    {
        const char* name;
        bool position;
        uint32_t vertexCount;
        // Passed to FindLayoutFault to say that the vertex bytes live outside this block. The same
        // count that is a fault without a channel is then accepted.
        bool storedElsewhere;
        bool faulty;
    };
    const Case cases[] = {{"no channel, no vertex", false, 0, false, false},
                          {"no channel, one vertex", false, 1, false, true},
                          {"no channel, 1750295662 vertices", false, 1750295662u, false, true},
                          {"no channel, bytes stored elsewhere", false, 1750295662u, true, true},
                          {"a position channel, two vertices", true, 2, false, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        VertexData data;
        if (c.position)
            data.m_Channels[0] = {0, 0, kF32, 3};
        data.m_VertexCount = c.vertexCount;
        data.UpdateStreams();
        data.AllocateBuffer();
        EXPECT_EQ(data.FindLayoutFault(c.storedElsewhere) != nullptr, c.faulty);
    }
}

TEST(VertexData, DeviceFallbackWidensUntilTheDeviceReadsTheChannel)
{
    struct Case
    {
        const char* name;
        int32_t channel;
        ChannelInfo info;
        // Bit d - 1 stands for dimension d: 0x8 means that only four components can be read, 0xF
        // that one to four can, and 0 that the format can't be used.
        uint32_t unorm8, snorm8, half; // dimension masks
        VertexChannelFormat want;
    };
    // The dimension widens first if the same format allows it, so three colour bytes become four.
    // With no usable dimension the format changes and the dimension stays: signed bytes go to
    // half, or to float when half is missing as well.
    const Case cases[] = {
        {"colour three to four", 3, {0, 0, kU8, 3}, 0x8, 0, 0xF, {kU8, 4}},
        {"normals to half", 1, {0, 0, kS8, 3}, 0, 0, 0xF, {kF16, 3}},
        {"normals to float", 1, {0, 0, kS8, 3}, 0, 0, 0, {kF32, 3}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        VertexLayout layout;
        layout.m_Channels[c.channel] = c.info;
        layout.UpdateStreams();
        // Sets only the entry for code 0, the 32-bit float, so float works in every dimension. The
        // other entries start at zero, and a format not assigned below counts as unreadable.
        uint32_t masks[kVertexFormatCodeCount] = {0xF};
        masks[kU8] = c.unorm8;
        masks[kS8] = c.snorm8;
        masks[kF16] = c.half;
        VertexChannelFormats out{};
        uint32_t changed = 0;
        SelectSupportedVertexFormats(masks, true, layout, out, changed);
        EXPECT_EQ(out.channels[c.channel], c.want);
        // Exactly the converted channel's bit is set; channels absent from the layout aren't
        // reported as changed.
        EXPECT_EQ(changed, 1u << c.channel);
    }
}
