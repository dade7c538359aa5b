/*
 * Decodes 4x4 blocks of the ETC and EAC formats on the CPU and writes them as ordinary pixels.
 * DecodeETCImage walks the block grid, DecodeBlock expands one block into a BlockPixels of 8-bit
 * RGBA, and WritePixel packs each pixel that lies inside the destination. Each 8-byte half is
 * first read into a 64-bit word, and all bit positions below count from that word's lowest bit.
 * Colour blocks carry no explicit mode number for T, H and planar: DecodeColorBlock infers them
 * from base colours that overflow. The only shared data are constant tables.
 */
#include "Runtime/Graphics/Image/ETCDecoder.h"

#include "Runtime/Graphics/Image/TextureFormat.h"

#include <algorithm>
#include <cstring>

namespace ETCDecoderCpp
{
constexpr int32_t kBlockExtent = 4;
constexpr int32_t kBlockPixels = 16;

// Intensity modifiers of the individual and differential modes: pixel index 0 gives +a, 1 +b, 2 -a, 3 -b.
constexpr int32_t kIntensityTable[8][2] = {{2, 8},   {5, 17},  {9, 29},  {13, 42},
                                           {18, 60}, {24, 80}, {33, 106}, {47, 183}};
// Paint-colour distances of the T and H modes.
constexpr int32_t kDistanceTable[8] = {3, 6, 11, 16, 23, 32, 41, 64};
// Modifiers of the 8-bit alpha (and EAC channel) blocks, one row per table index.
constexpr int32_t kAlphaModifierTable[16][8] = {
    {-3, -6, -9, -15, 2, 5, 8, 14}, {-3, -7, -10, -13, 2, 6, 9, 12}, {-2, -5, -8, -13, 1, 4, 7, 12},
    {-2, -4, -6, -13, 1, 3, 5, 12}, {-3, -6, -8, -12, 2, 5, 7, 11},  {-3, -7, -9, -11, 2, 6, 8, 10},
    {-4, -7, -8, -11, 3, 6, 7, 10}, {-3, -5, -8, -11, 2, 4, 7, 10},  {-2, -6, -8, -10, 1, 5, 7, 9},
    {-2, -5, -8, -10, 1, 4, 7, 9},  {-2, -4, -8, -10, 1, 3, 7, 9},   {-2, -5, -7, -10, 1, 4, 6, 9},
    {-3, -4, -7, -10, 2, 3, 6, 9},  {-1, -2, -3, -10, 0, 1, 2, 9},   {-4, -6, -8, -9, 3, 5, 7, 8},
    {-3, -5, -7, -9, 2, 4, 6, 8}};

// Pixels of one decoded block in row order (index y * 4 + x), bytes R, G, B, A.
struct BlockPixels
{
    uint8_t rgba[kBlockPixels][4];
};

// Signed and wider than a byte because modifiers and paint distances can push a channel below 0 or
// above 255. SetPixel does the clamping, so intermediate values must stay unclamped until then.
struct Color
{
    int32_t r, g, b;
};

// The first byte ends up in bits 56 to 63. Assembling byte by byte gives the same word on any host
// byte order and needs no alignment of the source.
uint64_t ReadBigEndianWord(const uint8_t* bytes)
{
    uint64_t word = 0;
    for (int32_t i = 0; i < 8; ++i)
        word = (word << 8) | bytes[i];
    return word;
}

// Extracts count bits whose lowest is bit low. The result is 32 bits wide, so count must not
// exceed 32.
uint32_t Bits(uint64_t word, int32_t low, int32_t count)
{
    return static_cast<uint32_t>((word >> low) & ((uint64_t(1) << count) - 1));
}

uint8_t Clamp255(int32_t value)
{
    return static_cast<uint8_t>(std::clamp(value, 0, 255));
}

// The extend helpers widen a value to 8 bits by repeating its top bits in the freed low ones, so 0
// stays 0 and the maximum becomes 255. Here 10 becomes 170.
int32_t Extend4(uint32_t value)
{
    return static_cast<int32_t>((value << 4) | value);
}
// 17 gives 136 | 4 = 140, and 31 gives 248 | 7 = 255. The input must already be within 0 to 31.
int32_t Extend5(uint32_t value)
{
    return static_cast<int32_t>((value << 3) | (value >> 2));
}
int32_t Extend6(uint32_t value)
{
    return static_cast<int32_t>((value << 2) | (value >> 4));
}
int32_t Extend7(uint32_t value)
{
    return static_cast<int32_t>((value << 1) | (value >> 6));
}

// Sign-extends the 3-bit differences of the differential mode.
int32_t Delta3(uint32_t value)
{
    // Values 0 to 3 stay, 4 to 7 become -4 to -1; 5 gives -3.
    return value >= 4 ? static_cast<int32_t>(value) - 8 : static_cast<int32_t>(value);
}

// The 2-bit index of pixel (x, y): its high bit at 16 + i and its low bit at i, i = 4x + y.
int32_t PixelIndex(uint64_t word, int32_t x, int32_t y)
{
    // Pixels are numbered down the columns here, whereas BlockPixels is stored by rows. Pixel (2,
    // 1) has i = 9, so its index bits are 25 and 9.
    const int32_t i = x * 4 + y;
    return static_cast<int32_t>(((word >> (16 + i)) & 1) << 1 | ((word >> i) & 1));
}

void SetPixel(BlockPixels& block, int32_t x, int32_t y, Color c, uint8_t alpha)
{
    uint8_t* p = block.rgba[y * kBlockExtent + x];
    p[0] = Clamp255(c.r);
    p[1] = Clamp255(c.g);
    p[2] = Clamp255(c.b);
    p[3] = alpha;
}

// Individual and differential modes: two base colours, one per 2x4 or 4x2 sub-block.
void DecodeSubBlocks(uint64_t word, Color base1, Color base2, bool transparentAllowed, BlockPixels& out)
{
    // Set, the block is split into an upper and a lower 4x2 half; clear, into a left and a right
    // 2x4 half. Each half has its own base colour and its own row of the intensity table.
    const bool flip = Bits(word, 32, 1) != 0;
    const int32_t table1 = static_cast<int32_t>(Bits(word, 37, 3));
    const int32_t table2 = static_cast<int32_t>(Bits(word, 34, 3));
    for (int32_t y = 0; y < kBlockExtent; ++y)
    {
        for (int32_t x = 0; x < kBlockExtent; ++x)
        {
            const bool second = flip ? y >= 2 : x >= 2;
            const Color base = second ? base2 : base1;
            const int32_t* row = kIntensityTable[second ? table2 : table1];
            const int32_t index = PixelIndex(word, x, y);
            // Transparency must be settled before the modifier is worked out, since index 2 would
            // otherwise mean -a.
            if (transparentAllowed && index == 2)
            {
                SetPixel(out, x, y, Color{0, 0, 0}, 0);
                continue;
            }
            // The low index bit picks the larger modifier and the high bit negates it. With table
            // row 1, indices 0 to 3 give 5, 17, -5 and -17.
            int32_t modifier = (index & 1) != 0 ? row[1] : row[0];
            if ((index & 2) != 0)
                modifier = -modifier;
            if (transparentAllowed && index == 0)
                modifier = 0; // punch-through blocks with the opaque bit clear lose their small modifiers
            // One modifier goes to all three channels, so it shifts brightness: base (250, 100,
            // 10) with -17 gives (233, 83, 0) after clamping.
            SetPixel(out, x, y, Color{base.r + modifier, base.g + modifier, base.b + modifier}, 255);
        }
    }
}

// T and H modes: four paint colours chosen by each pixel's index.
void DecodePaints(uint64_t word, const Color paints[4], bool transparentAllowed, BlockPixels& out)
{
    // Unlike the sub-block modes, a pixel takes a finished colour with no modifier added, and any
    // pixel may use any of the four paints. Index 2 is still given up for transparency when that
    // is allowed, so paints[2] is then unused.
    for (int32_t y = 0; y < kBlockExtent; ++y)
    {
        for (int32_t x = 0; x < kBlockExtent; ++x)
        {
            const int32_t index = PixelIndex(word, x, y);
            if (transparentAllowed && index == 2)
                SetPixel(out, x, y, Color{0, 0, 0}, 0);
            else
                SetPixel(out, x, y, paints[index], 255);
        }
    }
}

void DecodeTMode(uint64_t word, bool transparentAllowed, BlockPixels& out)
{
    // The 4-bit red is stored in two pieces around bit 58. That gap, with bits 61 to 63, is free
    // for making the differential red sum overflow, which is how the block announces this mode.
    const Color c1{Extend4(Bits(word, 59, 2) << 2 | Bits(word, 56, 2)), Extend4(Bits(word, 52, 4)),
                   Extend4(Bits(word, 48, 4))};
    const Color c2{Extend4(Bits(word, 44, 4)), Extend4(Bits(word, 40, 4)), Extend4(Bits(word, 36, 4))};
    // Bit 33 is skipped because it holds the differential or opaque flag. Bits 35 and 34 equal to
    // binary 10 with bit 32 set make index 5, a distance of 32.
    const int32_t d = kDistanceTable[Bits(word, 34, 2) << 1 | Bits(word, 32, 1)];
    // The order is fixed by the pixel indices: 0 is the first colour alone, and 1, 2 and 3 are the
    // second colour raised, plain and lowered.
    const Color paints[4] = {c1, Color{c2.r + d, c2.g + d, c2.b + d}, c2, Color{c2.r - d, c2.g - d, c2.b - d}};
    DecodePaints(word, paints, transparentAllowed, out);
}

void DecodeHMode(uint64_t word, bool transparentAllowed, BlockPixels& out)
{
    // The fields lie around the bits that must make green overflow while red stays in range, which
    // is why green and blue of the first colour are each split in two.
    const uint32_t r1 = Bits(word, 59, 4);
    const uint32_t g1 = Bits(word, 56, 3) << 1 | Bits(word, 52, 1);
    const uint32_t b1 = Bits(word, 51, 1) << 3 | Bits(word, 47, 3);
    const uint32_t r2 = Bits(word, 43, 4), g2 = Bits(word, 39, 4), b2 = Bits(word, 35, 4);
    // The distance index's lowest bit is implied by the order of the two base colours.
    const uint32_t first = r1 << 8 | g1 << 4 | b1;
    // Both colours are packed as 12-bit numbers with red highest, so the comparison below depends
    // on red first, then green, then blue.
    const uint32_t second = r2 << 8 | g2 << 4 | b2;
    // With bit 34 set and bit 32 clear the index is 5 (distance 32) if the first colour is at
    // least the second, otherwise 4 (distance 23). Equal colours count as 1.
    const uint32_t distanceIndex = Bits(word, 34, 1) << 2 | Bits(word, 32, 1) << 1 | (first >= second ? 1u : 0u);
    const int32_t d = kDistanceTable[distanceIndex];
    const Color c1{Extend4(r1), Extend4(g1), Extend4(b1)};
    const Color c2{Extend4(r2), Extend4(g2), Extend4(b2)};
    const Color paints[4] = {Color{c1.r + d, c1.g + d, c1.b + d}, Color{c1.r - d, c1.g - d, c1.b - d},
                             Color{c2.r + d, c2.g + d, c2.b + d}, Color{c2.r - d, c2.g - d, c2.b - d}};
    DecodePaints(word, paints, transparentAllowed, out);
}

// Blends three colours into a gradient and uses no pixel indices, so the low 32 bits hold colour
// data instead. There is no transparent case: alpha is 255 for the whole block, even in
// punch-through data.
void DecodePlanar(uint64_t word, BlockPixels& out)
{
    // The colour at pixel (0, 0). Red and blue have 6 bits and green 7, with the pieces placed
    // around the bits that force the blue overflow.
    const Color o{Extend6(Bits(word, 57, 6)), Extend7(Bits(word, 56, 1) << 6 | Bits(word, 49, 6)),
                  Extend6(Bits(word, 48, 1) << 5 | Bits(word, 43, 2) << 3 | Bits(word, 39, 3))};
    // h and v are the colours at x = 4 and y = 4, one step outside the block, so the block itself
    // approaches them without reaching them.
    const Color h{Extend6(Bits(word, 34, 5) << 1 | Bits(word, 32, 1)), Extend7(Bits(word, 25, 7)),
                  Extend6(Bits(word, 19, 6))};
    const Color v{Extend6(Bits(word, 13, 6)), Extend7(Bits(word, 6, 7)), Extend6(Bits(word, 0, 6))};
    auto channel = [](int32_t origin, int32_t horizontal, int32_t vertical, int32_t x, int32_t y) {
        // The + 2 rounds the division by 4. From origin 0 towards horizontal 100, x = 3 and y = 0
        // give (300 + 2) >> 2 = 75. Steep gradients can leave 0 to 255, and SetPixel clamps them.
        return (x * (horizontal - origin) + y * (vertical - origin) + 4 * origin + 2) >> 2;
    };
    for (int32_t y = 0; y < kBlockExtent; ++y)
        for (int32_t x = 0; x < kBlockExtent; ++x)
            SetPixel(out, x, y,
                     Color{channel(o.r, h.r, v.r, x, y), channel(o.g, h.g, v.g, x, y), channel(o.b, h.b, v.b, x, y)},
                     255);
}

// An ETC1 or ETC2 colour block. With punchThrough (ETC2_RGBA1) the differential bit is the opaque
// bit, every block is differential, and a clear opaque bit makes index 2 transparent black.
void DecodeColorBlock(uint64_t word, bool punchThrough, BlockPixels& out)
{
    // In punch-through data bit 33 has another meaning, so it cannot select the individual mode
    // there.
    const bool differential = punchThrough || Bits(word, 33, 1) != 0;
    const bool transparentAllowed = punchThrough && Bits(word, 33, 1) == 0;
    if (!differential)
    {
        // Individual mode stores two independent 4-bit colours, the first in the high half of each
        // byte and the second in the low half.
        DecodeSubBlocks(word,
                        Color{Extend4(Bits(word, 60, 4)), Extend4(Bits(word, 52, 4)), Extend4(Bits(word, 44, 4))},
                        Color{Extend4(Bits(word, 56, 4)), Extend4(Bits(word, 48, 4)), Extend4(Bits(word, 40, 4))},
                        false, out);
        return;
    }
    const int32_t r = static_cast<int32_t>(Bits(word, 59, 5)), g = static_cast<int32_t>(Bits(word, 51, 5)),
                  b = static_cast<int32_t>(Bits(word, 43, 5));
    // The second base colour is the first plus a signed difference of -4 to 3, computed in 5 bits
    // before widening.
    const int32_t r2 = r + Delta3(Bits(word, 56, 3)), g2 = g + Delta3(Bits(word, 48, 3)),
                  b2 = b + Delta3(Bits(word, 40, 3));
    // The tests must run in the order red, green, blue: the first sum outside 0 to 31 decides the
    // mode, and later channels may then hold anything. Red 30 with difference 3 gives 33, so T
    // mode. ETC1 data, whose sums stay in range, falls through to the plain differential case, so
    // one routine serves both formats.
    if (r2 < 0 || r2 > 31)
        DecodeTMode(word, transparentAllowed, out);
    else if (g2 < 0 || g2 > 31)
        DecodeHMode(word, transparentAllowed, out);
    else if (b2 < 0 || b2 > 31)
        DecodePlanar(word, out);
    else
        DecodeSubBlocks(word,
                        Color{Extend5(static_cast<uint32_t>(r)), Extend5(static_cast<uint32_t>(g)),
                              Extend5(static_cast<uint32_t>(b))},
                        Color{Extend5(static_cast<uint32_t>(r2)), Extend5(static_cast<uint32_t>(g2)),
                              Extend5(static_cast<uint32_t>(b2))},
                        transparentAllowed, out);
}

// An 8-bit alpha block (also each EAC channel): base + multiplier x modifier, clamped; the 3-bit
// index of pixel (x, y) sits at bit 45 - 3 (4x + y).
void DecodeAlphaBlock(uint64_t word, int32_t channel, BlockPixels& out)
{
    // Writes just the given channel and leaves the other three as they were. With base 100,
    // multiplier 3 and table row 0, index 3 gives 100 + 3 * -15 = 55.
    const int32_t base = static_cast<int32_t>(Bits(word, 56, 8));
    const int32_t multiplier = static_cast<int32_t>(Bits(word, 52, 4));
    const int32_t* row = kAlphaModifierTable[Bits(word, 48, 4)];
    for (int32_t y = 0; y < kBlockExtent; ++y)
        for (int32_t x = 0; x < kBlockExtent; ++x)
            out.rgba[y * kBlockExtent + x][channel] =
                Clamp255(base + multiplier * row[Bits(word, 45 - 3 * (4 * x + y), 3)]);
}

void DecodeBlock(int32_t srcFormat, const uint8_t* src, BlockPixels& out)
{
    switch (srcFormat)
    {
        case kTexFormatETC_RGB4:
        case kTexFormatETC2_RGB:
            DecodeColorBlock(ReadBigEndianWord(src), false, out);
            break;
        case kTexFormatETC2_RGBA1:
            DecodeColorBlock(ReadBigEndianWord(src), true, out);
            break;
        case kTexFormatETC2_RGBA8:
        {
            // The alpha word comes first in the 16 bytes. It is decoded into a separate block
            // because DecodeColorBlock sets alpha to 255 on every pixel and would overwrite it;
            // the real alpha is copied in afterwards.
            BlockPixels alpha;
            DecodeAlphaBlock(ReadBigEndianWord(src), 3, alpha);
            DecodeColorBlock(ReadBigEndianWord(src + 8), false, out);
            for (int32_t i = 0; i < kBlockPixels; ++i)
                out.rgba[i][3] = alpha.rgba[i][3];
            break;
        }
        case kTexFormatEAC_R:
            // DecodeAlphaBlock fills one channel only, so the rest must be cleared first for green
            // and blue to come out as 0.
            memset(&out, 0, sizeof(out));
            DecodeAlphaBlock(ReadBigEndianWord(src), 0, out);
            for (int32_t i = 0; i < kBlockPixels; ++i)
                out.rgba[i][3] = 255;
            break;
        case kTexFormatEAC_RG:
            memset(&out, 0, sizeof(out));
            DecodeAlphaBlock(ReadBigEndianWord(src), 0, out);
            // The second word holds green and has the same layout as the first.
            DecodeAlphaBlock(ReadBigEndianWord(src + 8), 1, out);
            for (int32_t i = 0; i < kBlockPixels; ++i)
                out.rgba[i][3] = 255;
            break;
        default:
            memset(&out, 0, sizeof(out));
            break;
    }
}

// Must agree with the number of bytes WritePixel stores for the same format, since DecodeETCImage
// steps through a row by this amount.
int32_t DestinationBytesPerPixel(int32_t dstFormat)
{
    switch (dstFormat)
    {
        case kTexFormatRGB565:
        case kTexFormatRGBA4444:
        case kTexFormatRG16:
            return 2;
        case kTexFormatR8:
            return 1;
        default:
            return 4;
    }
}

void WritePixel(int32_t dstFormat, const uint8_t* rgba, uint8_t* into)
{
    switch (dstFormat)
    {
        case kTexFormatRGB565:
        {
            // Channels are cut to their top bits without rounding: (255, 128, 64) becomes 31, 32
            // and 8, packed as 0xFC08.
            const uint16_t value = static_cast<uint16_t>((rgba[0] >> 3) << 11 | (rgba[1] >> 2) << 5 | (rgba[2] >> 3));
            // The value is stored in the host's byte order, and memcpy lets the destination be
            // unaligned.
            memcpy(into, &value, sizeof(value));
            break;
        }
        case kTexFormatRGBA4444:
        {
            // Red takes the highest four bits and alpha the lowest: (255, 128, 64, 0) becomes
            // 0xF840.
            const uint16_t value =
                static_cast<uint16_t>((rgba[0] >> 4) << 12 | (rgba[1] >> 4) << 8 | (rgba[2] >> 4) << 4 | (rgba[3] >> 4));
            memcpy(into, &value, sizeof(value));
            break;
        }
        case kTexFormatR8:
            into[0] = rgba[0];
            break;
        case kTexFormatRG16:
            into[0] = rgba[0];
            into[1] = rgba[1];
            break;
        default:
            memcpy(into, rgba, 4);
            break;
    }
}
} // namespace ETCDecoderCpp

// DecodeETCImage relies on this check to keep out the pairs that DecodeBlock and WritePixel would
// only meet in their default cases, so a new format needs a case in all three.
bool CanDecodeETC(int32_t srcFormat, int32_t dstFormat)
{
    switch (srcFormat)
    {
        case kTexFormatETC_RGB4:
        case kTexFormatETC2_RGB:
            return dstFormat == kTexFormatRGB565 || dstFormat == kTexFormatRGBA32;
        case kTexFormatETC2_RGBA1:
        case kTexFormatETC2_RGBA8:
            return dstFormat == kTexFormatRGBA4444 || dstFormat == kTexFormatRGBA32;
        case kTexFormatEAC_R:
            return dstFormat == kTexFormatR8 || dstFormat == kTexFormatRGBA32;
        case kTexFormatEAC_RG:
            return dstFormat == kTexFormatRG16 || dstFormat == kTexFormatRGBA32;
        default:
            return false;
    }
}

bool DecodeETCImage(int32_t srcFormat, int32_t dstFormat, int32_t width, int32_t height, const uint8_t* src,
                    int32_t dstWidth, int32_t dstHeight, uint8_t* dst)
{
    using namespace ETCDecoderCpp;
    if (!CanDecodeETC(srcFormat, dstFormat) || src == nullptr || dst == nullptr || width <= 0 || height <= 0 ||
        dstWidth <= 0 || dstHeight <= 0)
        return false;
    const int32_t blockBytes = GetTextureFormatBlockBytes(srcFormat);
    const int32_t bytesPerPixel = DestinationBytesPerPixel(dstFormat);
    const size_t rowPitch = static_cast<size_t>(dstWidth) * bytesPerPixel;
    // The source grid follows width and height rounded up to whole blocks, independent of the
    // destination's size. src must hold blocksX * blocksY blocks, since its length is not passed
    // in.
    const int32_t blocksX = (width + kBlockExtent - 1) / kBlockExtent;
    const int32_t blocksY = (height + kBlockExtent - 1) / kBlockExtent;
    BlockPixels block;
    for (int32_t by = 0; by < blocksY; ++by)
    {
        for (int32_t bx = 0; bx < blocksX; ++bx)
        {
            DecodeBlock(srcFormat, src + (static_cast<size_t>(by) * blocksX + bx) * blockBytes, block);
            // Clips the block to the destination: with dstWidth 10, the block at bx = 2 writes 2
            // columns. For a block wholly outside, the count is zero or negative and the loops
            // below do not run.
            const int32_t columns = std::min(kBlockExtent, dstWidth - bx * kBlockExtent);
            const int32_t rows = std::min(kBlockExtent, dstHeight - by * kBlockExtent);
            for (int32_t j = 0; j < rows; ++j)
            {
                // Rows are packed with no padding between them, so dst must hold dstHeight *
                // rowPitch bytes.
                uint8_t* row = dst + static_cast<size_t>(by * kBlockExtent + j) * rowPitch;
                for (int32_t i = 0; i < columns; ++i)
                    WritePixel(dstFormat, block.rgba[j * kBlockExtent + i],
                               row + static_cast<size_t>(bx * kBlockExtent + i) * bytesPerPixel);
            }
        }
    }
    return true;
}
