/*
 * Checks the vertex layout helpers (format sizes, stream mask, default layout) from tables of
 * cases, and then the four-slot most-recently-used cache of declarations. The cache tests run
 * against a null device that counts its lookups, so the count tells a hit from a miss. Their
 * layouts differ only in one offset, which is also the key by which that device keeps its
 * declarations.
 */
#include "Runtime/GfxDevice/VertexDeclaration.h"

#include "Runtime/GfxDeviceNull/GfxDeviceNull.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>

namespace VertexDeclarationTests
{
constexpr uint8_t kFloat = static_cast<uint8_t>(VertexFormat::Float32);
constexpr uint8_t kHalf = static_cast<uint8_t>(VertexFormat::Float16);
constexpr uint8_t kUNorm8 = static_cast<uint8_t>(VertexFormat::UNorm8);

struct Channel
{
    ShaderChannel channel;
    ChannelInfo info;
};

VertexChannelsInfo Layout(std::initializer_list<Channel> channels)
{
    // Channels not listed stay all zero, which counts as absent; for a channel listed twice the
    // last entry wins.
    VertexChannelsInfo layout = {};
    for (const Channel& c : channels)
        layout.channels[static_cast<int32_t>(c.channel)] = c.info;
    return layout;
}

TEST(VertexDeclaration, FormatSizesFollowTheTwelveCodes)
{
    // Bytes per component, indexed by format code; codes past 11 give 0 instead of reading past
    // the table.
    const uint8_t expected[] = {4, 2, 1, 1, 2, 2, 1, 1, 2, 2, 4, 4};
    for (uint8_t format = 0; format < 12; ++format)
        EXPECT_EQ(GetVertexFormatSize(format), expected[format]) << int(format);
    EXPECT_EQ(GetVertexFormatSize(12), 0);
    EXPECT_EQ(GetVertexFormatSize(255), 0);
    const ChannelInfo colour{0, 0, kUNorm8, 0x34}; // flags in the high bits do not count
    EXPECT_EQ(colour.GetDimension(), 4);
    EXPECT_EQ(colour.GetSize(), 4);
}

TEST(VertexDeclaration, StreamMaskHasABitPerStreamOfASetChannel)
{
    struct Case
    {
        const char* what;
        VertexChannelsInfo layout;
        uint32_t mask;
    };
    // Stream numbers wrap at 32: 33 % 32 is 1, so bit 1 gives 0x2. Streams 0 and 3 give 0x1 | 0x8
    // = 0x9. A dimension other than zero is enough for a channel to be set, even with format code
    // 0.
    const Case cases[] = {
        {"an all-zero key", Layout({}), 0},
        {"stream 0", Layout({{ShaderChannel::Vertex, {0, 0, kFloat, 3}}}), 0x1},
        {"a channel set by its dimension alone", Layout({{ShaderChannel::Color, {0, 0, 0, 4}}}), 0x1},
        {"stream 33 is stream 1", Layout({{ShaderChannel::Normal, {33, 0, kFloat, 3}}}), 0x2},
        {"streams 0 and 3",
         Layout({{ShaderChannel::Vertex, {0, 0, kFloat, 3}}, {ShaderChannel::TexCoord0, {3, 0, kFloat, 2}}}), 0x9},
        {"stream 31", Layout({{ShaderChannel::BlendIndices, {31, 0, 10, 4}}}), 0x80000000u},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(VertexDeclaration(c.layout).GetStreamMask(), c.mask);
    }
}

TEST(VertexDeclaration, DefaultLayoutIsThePackedInterleavedOne)
{
    // Each offset is the sum of the sizes before it: 12 bytes of position, 12 of normal, then 8
    // for the first texture coordinate.
    const Channel position{ShaderChannel::Vertex, {0, 0, kFloat, 3}};
    const Channel normal{ShaderChannel::Normal, {0, 12, kFloat, 3}};
    const Channel uv0{ShaderChannel::TexCoord0, {0, 24, kFloat, 2}};
    const Channel uv1{ShaderChannel::TexCoord1, {0, 32, kFloat, 2}};
    struct Case
    {
        const char* what;
        VertexChannelsInfo layout;
        uint32_t mask;
        bool expected;
    };
    // Position, normal and tangent must be packed from offset 0; colour and texture coordinates
    // may start anywhere but must follow on from each other. So uv0 at 24 may leave a hole after
    // position, and the gap case fails only because TexCoord1 is at 36, not 24 + 8 = 32. With the
    // float pair, 12 + 3 = 15 is contiguous, but the sizes add up to 3 + 8 = 11, which is no
    // multiple of 4.
    const Case cases[] = {
        {"position, normal and two texture coordinates", Layout({position, normal, uv0, uv1}), 0xFFFF, true},
        {"the normal in stream 1", Layout({position, {ShaderChannel::Normal, {1, 12, kFloat, 3}}, uv0, uv1}), 0xFFFF,
         false},
        {"a lone colour of four bytes at offset 40", Layout({{ShaderChannel::Color, {0, 40, kUNorm8, 4}}}), 0xFFFF,
         true},
        {"nothing at all", Layout({}), 0xFFFF, true},
        {"position at offset 4", Layout({{ShaderChannel::Vertex, {0, 4, kFloat, 3}}}), 0xFFFF, false},
        {"position of four floats", Layout({{ShaderChannel::Vertex, {0, 0, kFloat, 4}}}), 0xFFFF, false},
        {"a half normal", Layout({position, {ShaderChannel::Normal, {0, 12, kHalf, 3}}}), 0xFFFF, false},
        {"tangent after the normal", Layout({position, normal, {ShaderChannel::Tangent, {0, 24, kFloat, 4}}}), 0xFFFF,
         true},
        {"tangent without normal comes right after position",
         Layout({position, {ShaderChannel::Tangent, {0, 12, kFloat, 4}}}), 0xFFFF, true},
        {"a gap between texture coordinates", Layout({position, uv0, {ShaderChannel::TexCoord1, {0, 36, kFloat, 2}}}),
         0xFFFF, false},
        {"texture coordinates in stream 1", Layout({position, {ShaderChannel::TexCoord0, {1, 12, kFloat, 2}}}), 0xFFFF,
         false},
        {"three colour bytes", Layout({{ShaderChannel::Color, {0, 12, kUNorm8, 3}}}), 0xFFFF, false},
        {"three colour bytes and a float pair",
         Layout({{ShaderChannel::Color, {0, 12, kUNorm8, 3}}, {ShaderChannel::TexCoord0, {0, 15, kFloat, 2}}}), 0xFFFF,
         false},
        {"a bad channel the mask leaves out", Layout({position, {ShaderChannel::Normal, {1, 50, kHalf, 1}}}), 0x1,
         true},
        {"blend weights are not looked at", Layout({position, {ShaderChannel::BlendWeights, {2, 7, kHalf, 3}}}), 0xFFFF,
         true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(HasDefaultVertexLayout(c.layout, c.mask), c.expected);
    }
}

// Hands out one declaration per distinct layout and counts how often it was asked.
class CountingDevice : public GfxDeviceNull
{
public:
    VertexDeclaration* GetVertexDeclaration(const VertexChannelsInfo& channels) override
    {
        ++asked;
        // Keyed by the offset of channel 0 alone, so layouts that differ elsewhere would share a
        // declaration.
        std::unique_ptr<VertexDeclaration>& made = m_Made[channels.channels[0].offset];
        if (made == nullptr)
            made = std::make_unique<VertexDeclaration>(channels);
        return made.get();
    }
    int asked = 0;

private:
    // Owns the declarations, so the pointers held by a cache stay valid as long as the device
    // lives.
    std::map<uint8_t, std::unique_ptr<VertexDeclaration>> m_Made; // layouts differ in one offset here
};

VertexChannelsInfo LayoutNumber(uint8_t n)
{
    return Layout({{ShaderChannel::Vertex, {0, n, kFloat, 3}}});
}

TEST(VertexDeclarationMRUCache, DeviceCachesAskTheDeviceOnlyOnMisses)
{
    struct Step
    {
        uint8_t layout;
        int asked; // device lookups after this step
    };
    // The same requests as below: the first four fill the cache, hits cost nothing, the fifth
    // evicts layout 1, which must be asked for again.
    const Step steps[] = {{1, 1}, {2, 2}, {1, 2}, {3, 3}, {4, 4}, {2, 4}, {3, 4}, {5, 5}, {1, 6}};
    CountingDevice device;
    std::map<uint8_t, VertexDeclaration*> seen;
    int stepIndex = 0;
    for (const Step& step : steps)
    {
        SCOPED_TRACE(testing::Message() << "step " << stepIndex++ << " layout " << int(step.layout));
        VertexDeclaration* declaration = device.GetCachedVertexDeclaration(LayoutNumber(step.layout), 2);
        ASSERT_NE(declaration, nullptr);
        // Holds after an eviction too, because the device returns the declaration it already has
        // for that layout.
        if (seen.count(step.layout) != 0)
            EXPECT_EQ(declaration, seen[step.layout]);
        seen[step.layout] = declaration;
        EXPECT_EQ(device.asked, step.asked);
    }
    // The device's other caches are their own: cache 0 asks the device for layout 1 again.
    device.GetCachedVertexDeclaration(LayoutNumber(1), 0);
    EXPECT_EQ(device.asked, 7);
}

TEST(VertexDeclarationMRUCache, OrderAndSlotsFollowEachRequest)
{
    const uint8_t requests[] = {1, 2, 1, 3, 4, 2, 3, 5, 1};
    // Slot numbers, most recently used first; 0xFF marks an unfilled place. Before layout 5 is
    // requested the order is 2, 1, 3, 0: slot 0 is last, so layout 5 goes into it and the order
    // becomes 0, 2, 1, 3.
    const uint8_t orders[][4] = {{0, 0xFF, 0xFF, 0xFF}, {1, 0, 0xFF, 0xFF}, {0, 1, 0xFF, 0xFF},
                                 {2, 0, 1, 0xFF},       {3, 2, 0, 1},       {1, 3, 2, 0},
                                 {2, 1, 3, 0},          {0, 2, 1, 3},       {3, 0, 2, 1}};
    CountingDevice device;
    VertexDeclarationMRUCache cache;
    for (size_t i = 0; i < sizeof(requests); ++i)
    {
        SCOPED_TRACE(testing::Message() << "request " << i);
        VertexDeclaration* declaration = cache.Get(device, LayoutNumber(requests[i]));
        const uint8_t front = cache.GetOrder()[0];
        EXPECT_EQ(cache.GetValue(front), declaration);
        EXPECT_TRUE(cache.GetKey(front) == LayoutNumber(requests[i]));
        for (int p = 0; p < 4; ++p)
            EXPECT_EQ(cache.GetOrder()[p], orders[i][p]) << "position " << p;
    }
}
} // namespace VertexDeclarationTests
