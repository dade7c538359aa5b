/*
 * Builds a packed descriptor for each format at compile time and finds it by format number.
 * Describe packs channel widths and positions into the flag words and derives the masks from the
 * same pairs, so the two agree; DescribeFloat reuses it with element indices as positions.
 * GetPixelFormatDesc scans the resulting records, while the index list and the float test are
 * separate lists that a new format may also have to join.
 */
#include "Runtime/Graphics/Image/BlitterFormats.h"

namespace BlitterFormatsDetail
{
// The values are the three low bits of flags0, so Describe can or them in unshifted.
enum class Kind : uint32_t
{
    None = 0,
    Integer = 1,
    Float = 2,
    Half = 4,
};

struct Channel
{
    uint32_t bits = 0;
    uint32_t shift = 0;
};

constexpr uint32_t MaskOf(Channel c)
{
    // The 64-bit one lets even a 32-bit count shift without overflow. Red of format 7, {5, 11},
    // gives 31 << 11 = 0xF800.
    return c.bits == 0 ? 0u : static_cast<uint32_t>(((uint64_t(1) << c.bits) - 1) << c.shift);
}

// Integer channels: bit count and shift in the pixel word.
constexpr PixelFormatDesc Describe(Kind kind, uint32_t bytes, Channel a, Channel r, Channel g, Channel b)
{
    PixelFormatDesc desc;
    // Bits 8-12, the luminance count, stay zero. Format 7 gives 1 | 2 << 3 | 5 << 18 | 6 << 23 =
    // 0x03140011.
    desc.flags0 = static_cast<uint32_t>(kind) | (bytes << 3) | (a.bits << 13) | (r.bits << 18) | (g.bits << 23);
    desc.flags1 = b.bits | (a.shift << 10) | (r.shift << 15) | (g.shift << 20) | (b.shift << 25);
    desc.alphaMask = MaskOf(a);
    desc.redMask = MaskOf(r);
    desc.greenMask = MaskOf(g);
    desc.blueMask = MaskOf(b);
    return desc;
}

// Float and half channels: element indices, -1 for an absent channel.
constexpr Channel Element(int index)
{
    // The count of 1 tells element 0 from an absent channel, as both have shift 0.
    return index < 0 ? Channel{} : Channel{1, static_cast<uint32_t>(index)};
}
constexpr PixelFormatDesc DescribeFloat(Kind kind, uint32_t bytes, int a, int r, int g, int b)
{
    return Describe(kind, bytes, Element(a), Element(r), Element(g), Element(b));
}

struct FormatRecord
{
    int32_t format;
    PixelFormatDesc desc;
};

constexpr Channel None{};
// Format 1 must stay first, because GetPixelFormatDesc falls back to element 0.
constexpr FormatRecord kRecords[] = {
    {1, Describe(Kind::Integer, 1, {8, 0}, None, None, None)},
    {63, Describe(Kind::Integer, 1, None, {8, 0}, None, None)},
    {62, Describe(Kind::Integer, 2, None, {8, 0}, {8, 8}, None)},
    {9, Describe(Kind::Integer, 2, None, {16, 0}, None, None)},
    {7, Describe(Kind::Integer, 2, None, {5, 11}, {6, 5}, {5, 0})},
    {1002, Describe(Kind::Integer, 2, {1, 15}, {5, 10}, {5, 5}, {5, 0})},
    {13, Describe(Kind::Integer, 2, {4, 0}, {4, 12}, {4, 8}, {4, 4})},
    {2, Describe(Kind::Integer, 2, {4, 12}, {4, 8}, {4, 4}, {4, 0})},
    {3, Describe(Kind::Integer, 3, None, {8, 0}, {8, 8}, {8, 16})},
    {8, Describe(Kind::Integer, 3, None, {8, 16}, {8, 8}, {8, 0})},
    {4, Describe(Kind::Integer, 4, {8, 24}, {8, 0}, {8, 8}, {8, 16})},
    {5, Describe(Kind::Integer, 4, {8, 0}, {8, 8}, {8, 16}, {8, 24})},
    {14, Describe(Kind::Integer, 4, {8, 24}, {8, 16}, {8, 8}, {8, 0})},
    {1000, Describe(Kind::Integer, 4, {8, 0}, {8, 24}, {8, 16}, {8, 8})},
    {15, DescribeFloat(Kind::Half, 2, -1, 0, -1, -1)},
    {16, DescribeFloat(Kind::Half, 4, -1, 0, 1, -1)},
    {17, DescribeFloat(Kind::Half, 8, 3, 0, 1, 2)},
    {18, DescribeFloat(Kind::Float, 4, -1, 0, -1, -1)},
    {19, DescribeFloat(Kind::Float, 8, -1, 0, 1, -1)},
    {23, DescribeFloat(Kind::Float, 12, -1, 0, 1, 2)},
    {20, DescribeFloat(Kind::Float, 16, 3, 0, 1, 2)},
    {6, DescribeFloat(Kind::Float, 16, 0, 1, 2, 3)},
    // Shared exponent: three 9-bit mantissas and no kind bit (neither plain float nor half).
    {22, Describe(Kind::None, 4, None, {9, 0}, {9, 9}, {9, 18})},
    // YUY2: a size and nothing the blitter can convert.
    {21, Describe(Kind::None, 2, None, None, None, None)},
};
} // namespace BlitterFormatsDetail

// Holds 1001, which has no record, and leaves out 21, which has one.
const int32_t kBlitterFormatIndexList[kBlitterFormatCount] = {5,  1001, 1,  7,  3,  1002, 2,  8,  1000, 13, 14, 4,
                                                              63, 62,   9,  18, 19, 23,   20, 6,  15,   16, 17, 22};

const PixelFormatDesc& GetPixelFormatDesc(int32_t format)
{
    using namespace BlitterFormatsDetail;
    for (const FormatRecord& record : kRecords)
    {
        if (record.format == format)
            return record.desc;
    }
    return kRecords[0].desc;
}

bool IsFloatPixelFormat(int32_t format)
{
    switch (format)
    {
    case 6:
    case 15:
    case 16:
    case 17:
    case 18:
    case 19:
    case 20:
    // True here although the descriptor of 22 answers false to both IsFloat and IsHalf.
    case 22:
    case 23:
        return true;
    default:
        return false;
    }
}
