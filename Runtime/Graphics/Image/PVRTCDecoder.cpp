/*
 * Decodes a 2 or 4 bit per pixel PVRTC image into rows of 4-byte R G B A pixels. DecodePVRTCImage
 * first tabulates where each block lies in the twiddled data, then StoredWeights expands the
 * blocks' modulation bits into one weight per pixel, and for 2 bpp InterpolatedWeights fills the
 * gaps. Only then is each pixel coloured: the A and B colours of the four nearest blocks are
 * upscaled separately and mixed by the weight. Block and pixel neighbours wrap round at the image
 * edges.
 */
#include "Runtime/Graphics/Image/PVRTCDecoder.h"

#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/Graphics/Image/PixelWords.h"

#include <algorithm>
#include <cstring>

namespace PVRTCDecoderCpp
{
constexpr int32_t kBlockHeight = 4;
// Real weights run from 0 to 8, so the marker cannot be mistaken for one.
constexpr uint8_t kPunchThrough = 0xFF; // a weight marking a transparent black pixel

// A block colour: red, green and blue in 5 bits, alpha in 4.
struct Colour
{
    int32_t r, g, b, a;
};

int32_t Widen4To5(int32_t v)
{
    // Repeats the top bit at the bottom so that the range is filled: 15 becomes 31, 8 becomes 17
    // and 0 stays 0.
    return (v << 1) | (v >> 3);
}

Colour ColourA(uint32_t word)
{
    // Bit 15 marks an opaque colour. Blue has one bit less than in ColourB, because bit 0 of the
    // word is the block's mode flag.
    if ((word & 0x8000u) != 0)
        return {static_cast<int32_t>((word >> 10) & 31), static_cast<int32_t>((word >> 5) & 31),
                Widen4To5(static_cast<int32_t>((word >> 1) & 15)), 15};
    // Translucent form: three bits of blue are widened by repetition, 7 to 31 and 4 to 18. The
    // three alpha bits are only doubled, so alpha stops at 14 and never reaches the opaque 15.
    const int32_t b3 = static_cast<int32_t>((word >> 1) & 7);
    return {Widen4To5(static_cast<int32_t>((word >> 8) & 15)), Widen4To5(static_cast<int32_t>((word >> 4) & 15)),
            (b3 << 2) | (b3 >> 1), static_cast<int32_t>((word >> 12) & 7) << 1};
}

Colour ColourB(uint32_t word)
{
    // Colour B has its own opaque flag in bit 31, so one block can pair an opaque colour with a
    // translucent one.
    if ((word & 0x80000000u) != 0)
        return {static_cast<int32_t>((word >> 26) & 31), static_cast<int32_t>((word >> 21) & 31),
                static_cast<int32_t>((word >> 16) & 31), 15};
    return {Widen4To5(static_cast<int32_t>((word >> 24) & 15)), Widen4To5(static_cast<int32_t>((word >> 20) & 15)),
            Widen4To5(static_cast<int32_t>((word >> 16) & 15)), static_cast<int32_t>((word >> 28) & 7) << 1};
}

using PixelWords::Load32;

// Modulation values in eighths of colour B.
constexpr uint8_t kStandardWeights[4] = {0, 3, 5, 8};
// The entry for 2 goes unused, since StoredWeights writes kPunchThrough for that value.
constexpr uint8_t kPunchWeights[4] = {0, 4, 4, 8};

struct Layout
{
    bool twoBpp;
    // The full sizes are whole blocks: a 5 x 5 image at 4 bpp has 2 x 2 blocks and is 8 x 8 here.
    int32_t blockWidth, blocksX, blocksY, fullWidth, fullHeight;
    const uint8_t* src;
    const uint32_t* places; // each block's twiddled index, row by row: every pixel reads four blocks

    const uint8_t* Block(int32_t bx, int32_t by) const
    {
        // A block is 8 bytes: the modulation word, then the word with both colours.
        return src + static_cast<size_t>(places[static_cast<size_t>(by) * blocksX + bx]) * 8;
    }
};

// The cells of a square of side `side` at (x, y) that lie inside width x height.
uint32_t CellsInside(uint32_t x, uint32_t y, uint32_t side, uint32_t width, uint32_t height)
{
    // The test comes first because width - x is unsigned and would wrap for a square that starts
    // outside.
    const uint32_t w = x < width ? std::min(side, width - x) : 0;
    const uint32_t h = y < height ? std::min(side, height - y) : 0;
    return w * h;
}

// Pass one: every stored weight; odd pixels of interpolating 2 bpp blocks stay for pass two.
void StoredWeights(const Layout& l, uint8_t* weights, uint8_t* interpolation)
{
    for (int32_t by = 0; by < l.blocksY; ++by)
    {
        for (int32_t bx = 0; bx < l.blocksX; ++bx)
        {
            const uint8_t* block = l.Block(bx, by);
            const uint32_t modulation = Load32(block);
            // The flag shares the colour word with colour A, which leaves its bit 0 out.
            const bool mode = (Load32(block + 4) & 1u) != 0;
            uint8_t* origin = weights + static_cast<size_t>(by) * kBlockHeight * l.fullWidth + bx * l.blockWidth;
            if (!l.twoBpp)
            {
                // Two bits per pixel in row order from the low end: i = 6 is bits 12 and 13, at
                // row 1, column 2.
                for (int32_t i = 0; i < 16; ++i)
                {
                    const uint32_t v = (modulation >> (2 * i)) & 3u;
                    origin[(i / 4) * l.fullWidth + i % 4] = mode && v == 2 ? kPunchThrough
                                                            : mode          ? kPunchWeights[v]
                                                                            : kStandardWeights[v];
                }
                continue;
            }
            if (!mode)
            {
                // One bit per pixel, choosing pure colour B or pure colour A.
                for (int32_t i = 0; i < 32; ++i)
                    origin[(i / 8) * l.fullWidth + i % 8] = ((modulation >> i) & 1u) != 0 ? 8 : 0;
                continue;
            }
            // Values for the pixels with x + y even, two bits each in row order; the low bits of the
            // first and the eleventh value choose how the other pixels are filled in.
            const bool perNeighbourPair = (modulation & 1u) != 0;
            // 1 averages all four neighbours, 2 the vertical pair and 3 the horizontal pair; 0 in
            // the interpolation map means the weight was stored.
            const uint8_t fill = !perNeighbourPair ? 1 : ((modulation >> 20) & 1u) != 0 ? 2 : 3;
            int32_t stored = 0;
            for (int32_t y = 0; y < kBlockHeight; ++y)
            {
                for (int32_t x = 0; x < 8; ++x)
                {
                    uint8_t* pixel = origin + y * l.fullWidth + x;
                    if (((x + y) & 1) != 0)
                    {
                        interpolation[pixel - weights] = fill;
                        continue;
                    }
                    uint32_t v = (modulation >> (2 * stored)) & 3u;
                    // Where the low bit was borrowed as a flag, the high bit is copied over it, so
                    // the value can only be 0 or 3, giving weight 0 or 8. The eleventh value keeps
                    // both bits when all four neighbours are averaged.
                    if (stored == 0 || (stored == 10 && perNeighbourPair))
                        v = (v & 2u) | (v >> 1);
                    *pixel = kStandardWeights[v];
                    ++stored;
                }
            }
        }
    }
}

// Pass two: the missing weights from their four, vertical or horizontal neighbours.
void InterpolatedWeights(const Layout& l, uint8_t* weights, const uint8_t* interpolation)
{
    // Covers the full block area, as a visible pixel at the edge may wrap to it. Missing pixels
    // have x + y odd and their neighbours x + y even, even across the wrap because both sizes are
    // even; so no filled weight feeds another and writing in place is independent of order.
    for (int32_t y = 0; y < l.fullHeight; ++y)
    {
        for (int32_t x = 0; x < l.fullWidth; ++x)
        {
            const uint8_t fill = interpolation[static_cast<size_t>(y) * l.fullWidth + x];
            if (fill == 0)
                continue;
            auto at = [&](int32_t px, int32_t py) {
                // Adding the size first keeps the remainder from going negative: -1 in a width of
                // 16 becomes 15.
                px = (px + l.fullWidth) % l.fullWidth;
                py = (py + l.fullHeight) % l.fullHeight;
                return static_cast<int32_t>(weights[static_cast<size_t>(py) * l.fullWidth + px]);
            };
            const int32_t vertical = at(x, y - 1) + at(x, y + 1);
            const int32_t horizontal = at(x - 1, y) + at(x + 1, y);
            int32_t value = 0;
            if (fill == 1)
                value = (vertical + horizontal + 2) / 4;
            else if (fill == 2)
                value = (vertical + 1) / 2;
            else
                value = (horizontal + 1) / 2;
            weights[static_cast<size_t>(y) * l.fullWidth + x] = static_cast<uint8_t>(value);
        }
    }
}

// The bilinear weights of the block whose colour sits at the top-left of the 2 x 2 window.
void Upscale(const Colour& p, const Colour& q, const Colour& r, const Colour& s, int32_t fx, int32_t fy,
             int32_t blockWidth, int32_t out[4])
{
    // The four weights add up to scale. For 4 x 4 blocks with fx = 1 and fy = 2 they are 6, 2, 6
    // and 2, or 16 in all.
    const int32_t wp = (blockWidth - fx) * (kBlockHeight - fy), wq = fx * (kBlockHeight - fy);
    const int32_t wr = (blockWidth - fx) * fy, ws = fx * fy;
    const int32_t scale = blockWidth * kBlockHeight;
    // Blending and widening to 8 bits share one division, so the value is truncated once; 31 in
    // all four blocks gives exactly 255.
    out[0] = (p.r * wp + q.r * wq + r.r * wr + s.r * ws) * 255 / (31 * scale);
    out[1] = (p.g * wp + q.g * wq + r.g * wr + s.g * ws) * 255 / (31 * scale);
    out[2] = (p.b * wp + q.b * wq + r.b * wr + s.b * ws) * 255 / (31 * scale);
    out[3] = (p.a * wp + q.a * wq + r.a * wr + s.a * ws) * 255 / (15 * scale);
}
} // namespace PVRTCDecoderCpp

void GetPVRTCBlockCounts(bool twoBitsPerPixel, int32_t width, int32_t height, int32_t& blocksX, int32_t& blocksY)
{
    const int32_t blockWidth = twoBitsPerPixel ? 8 : 4;
    // Rounded up, and never below 2, so the two blocks blended along an axis are always different
    // ones. Even a 1 x 1 image therefore needs 2 x 2 blocks, 32 bytes of source.
    blocksX = std::max(2, (width + blockWidth - 1) / blockWidth);
    blocksY = std::max(2, (height + PVRTCDecoderCpp::kBlockHeight - 1) / PVRTCDecoderCpp::kBlockHeight);
}

uint32_t GetPVRTCTwiddledIndex(uint32_t x, uint32_t y, uint32_t blocksX, uint32_t blocksY)
{
    using PVRTCDecoderCpp::CellsInside;
    // Squares of `side` blocks (the smaller count rounded up to a power of two) follow one another
    // along the longer side; every one before the block's is whole.
    const uint32_t smaller = std::min(blocksX, blocksY);
    uint32_t side = 1;
    while (side < smaller)
        side <<= 1;
    const bool alongX = blocksX > blocksY;
    // With 6 x 3 blocks, side is 4. Block (5, 2) lies in square 1, after 4 x 3 = 12 blocks; the
    // quarters before it add 4 and then 1, giving 17, the last of the 18 indices.
    const uint32_t square = (alongX ? x : y) / side;
    uint32_t index = square * side * smaller;
    // Inside the square, quarter by quarter: the blocks of the quarters before the block's (in the
    // order y low, x high) that lie in the layout.
    const uint32_t originX = alongX ? square * side : 0, originY = alongX ? 0 : square * side;
    const uint32_t width = blocksX - originX, height = blocksY - originY;
    uint32_t qx = 0, qy = 0;
    for (uint32_t half = side / 2; half > 0; half /= 2)
    {
        const uint32_t right = ((x - originX) & half) != 0 ? 1u : 0u;
        const uint32_t below = ((y - originY) & half) != 0 ? 1u : 0u;
        // Bit 1 of quarter is the right half and bit 0 the lower half. Quarters outside the layout
        // add nothing, which keeps the indices without gaps.
        for (uint32_t quarter = 0; quarter < right * 2 + below; ++quarter)
            index += CellsInside(qx + (quarter >> 1) * half, qy + (quarter & 1u) * half, half, width, height);
        qx += right * half;
        qy += below * half;
    }
    return index;
}

bool DecodePVRTCImage(bool twoBitsPerPixel, int32_t width, int32_t height, const uint8_t* src, int32_t dstWidth,
                      uint8_t* dst)
{
    using namespace PVRTCDecoderCpp;
    // Checked before anything is allocated or written. dstWidth is the row length of dst in
    // pixels; those past width are left as they were.
    if (src == nullptr || dst == nullptr || width <= 0 || height <= 0 || dstWidth < width)
        return false;
    Layout l;
    l.twoBpp = twoBitsPerPixel;
    l.blockWidth = twoBitsPerPixel ? 8 : 4;
    GetPVRTCBlockCounts(twoBitsPerPixel, width, height, l.blocksX, l.blocksY);
    l.fullWidth = l.blocksX * l.blockWidth;
    l.fullHeight = l.blocksY * kBlockHeight;
    l.src = src;
    const size_t pixels = static_cast<size_t>(l.fullWidth) * l.fullHeight;
    const size_t blocks = static_cast<size_t>(l.blocksX) * l.blocksY;
    // One allocation holds three arrays, the 32-bit table first so that it is aligned, then two
    // byte maps. Freeing places releases them all.
    uint32_t* places = static_cast<uint32_t*>(QUARN_MALLOC(kMemTempAlloc, blocks * sizeof(uint32_t) + pixels * 2));
    for (int32_t by = 0; by < l.blocksY; ++by)
        for (int32_t bx = 0; bx < l.blocksX; ++bx)
            places[static_cast<size_t>(by) * l.blocksX + bx] =
                GetPVRTCTwiddledIndex(static_cast<uint32_t>(bx), static_cast<uint32_t>(by),
                                      static_cast<uint32_t>(l.blocksX), static_cast<uint32_t>(l.blocksY));
    l.places = places;
    uint8_t* weights = reinterpret_cast<uint8_t*>(places + blocks);
    uint8_t* interpolation = weights + pixels;
    // Only this map needs clearing: every weight is written by one of the two passes.
    memset(interpolation, 0, pixels);
    StoredWeights(l, weights, interpolation);
    if (twoBitsPerPixel)
        InterpolatedWeights(l, weights, interpolation);

    for (int32_t y = 0; y < height; ++y)
    {
        // The window's top-left block is the one whose centre is at or above and left of the pixel.
        const int32_t gy = (y - kBlockHeight / 2 + l.fullHeight) % l.fullHeight;
        // At 4 bpp with 8 rows, y = 0 gives gy = 6: by0 = 1, fy = 2 and by1 = 0, so the top edge
        // blends with the bottom blocks. At y = 2, fy is 0 and block row 0 counts alone.
        const int32_t by0 = gy / kBlockHeight, fy = gy % kBlockHeight, by1 = (by0 + 1) % l.blocksY;
        uint8_t* out = dst + static_cast<size_t>(y) * dstWidth * 4;
        for (int32_t x = 0; x < width; ++x, out += 4)
        {
            const uint8_t weight = weights[static_cast<size_t>(y) * l.fullWidth + x];
            if (weight == kPunchThrough)
            {
                memset(out, 0, 4);
                continue;
            }
            const int32_t gx = (x - l.blockWidth / 2 + l.fullWidth) % l.fullWidth;
            const int32_t bx0 = gx / l.blockWidth, fx = gx % l.blockWidth, bx1 = (bx0 + 1) % l.blocksX;
            // The order, top left, top right, bottom left, bottom right, must match the parameters
            // of Upscale.
            const uint32_t words[4] = {Load32(l.Block(bx0, by0) + 4), Load32(l.Block(bx1, by0) + 4),
                                       Load32(l.Block(bx0, by1) + 4), Load32(l.Block(bx1, by1) + 4)};
            int32_t a[4], b[4];
            Upscale(ColourA(words[0]), ColourA(words[1]), ColourA(words[2]), ColourA(words[3]), fx, fy, l.blockWidth,
                    a);
            Upscale(ColourB(words[0]), ColourB(words[1]), ColourB(words[2]), ColourB(words[3]), fx, fy, l.blockWidth,
                    b);
            // Mixes in eighths, rounding to nearest: 100 and 200 at weight 3 give (500 + 600 + 4)
            // >> 3 = 138.
            for (int c = 0; c < 4; ++c)
                out[c] = static_cast<uint8_t>((a[c] * (8 - weight) + b[c] * weight + 4) >> 3);
        }
    }
    QUARN_FREE(kMemTempAlloc, places);
    return true;
}
