/*
 * Fills one destination row by walking a 16.16 position along the source and either copying the
 * pixel there or blending its neighbours. The three functions at the end map a format or layout to
 * a template instance and return it as an entry with only the scalar routine set. The integer
 * kernels get their pixel access and blend from a Layout struct and read yWeight; the float
 * kernels use a pixel struct with Load and Store and read yWeightFloat. The kernels take their
 * pixel size from the template, so the entry must match the format of the rows in the job.
 */
#include "Runtime/Graphics/Image/ImageScalingRows.h"

#include "Runtime/Graphics/Image/PixelCodecs.h"
#include "Runtime/Graphics/Image/TextureFormat.h"
#include "Runtime/Math/HalfFloat.h"

#include <cstring>

namespace ImageScalingRowsDetail
{
// The source pixel to the right of sx, or sx itself at the row's end: no kernel reads past the
// last source pixel, whatever the step.
inline uint32_t NextPixel(uint32_t sx, uint32_t srcWidth)
{
    // In a row of 4 pixels, 2 gives 3 and 3 gives 3. Only the neighbour is clamped: sx comes
    // straight from the job's x and xStep, which have to keep it inside the row.
    return sx + 1 < srcWidth ? sx + 1 : sx;
}

// The fraction is dropped, not rounded. Starting at 0x8000 with a step of 0x20000 the positions
// are 0.5, 2.5 and 4.5, which pick pixels 0, 2 and 4.
template <int Bytes> void NearestRow(const BlitterRowJob& job, const void*)
{
    uint8_t* dst = job.dst;
    uint32_t x = job.x;
    for (uint32_t i = 0; i < job.count; ++i, dst += Bytes, x += job.xStep)
        memcpy(dst, job.src0 + static_cast<size_t>(x >> 16) * Bytes, Bytes);
}

// One layout of the integer kernels: how a pixel is loaded and stored as an integer word, the
// weight precision, and how two words blend.
struct Layout8888
{
    using Word = uint32_t;
    static constexpr int kBytes = 4;
    // BilinearRow cuts its 16-bit weights down to this many bits before it calls Blend, so f runs
    // from 0 to 255 here.
    static constexpr int kWeightBits = 8;
    static Word Load(const uint8_t* p)
    {
        Word w;
        memcpy(&w, p, 4);
        return w;
    }
    static void Store(uint8_t* p, Word w) { memcpy(p, &w, 4); }
    // Two channels per multiply: 8-bit lanes 16 bits apart leave room for the 8-bit weight.
    static Word Blend(Word a, Word b, uint32_t f)
    {
        // The weights add up to 256, so a lane reaches at most 255 x 256 = 65280 and cannot carry
        // into the lane 16 bits above. With f at 0 the result is exactly a; b alone is never
        // reached, as f stops at 255.
        const uint32_t g = 256 - f;
        const uint32_t low = (((a & 0x00FF00FFu) * g + (b & 0x00FF00FFu) * f) >> 8) & 0x00FF00FFu;
        // These lanes were moved down 8 bits before the multiply, so the products already sit in
        // their final place and need only the mask. Channels 16 and 32 at f = 128 sum to 6144, or
        // 0x1800, whose upper byte is 24.
        const uint32_t high = ((((a >> 8) & 0x00FF00FFu) * g + ((b >> 8) & 0x00FF00FFu) * f)) & 0xFF00FF00u;
        return low | high;
    }
};

struct Layout8
{
    using Word = uint32_t;
    static constexpr int kBytes = 1;
    static constexpr int kWeightBits = 8;
    static Word Load(const uint8_t* p) { return p[0]; }
    static void Store(uint8_t* p, Word w) { p[0] = static_cast<uint8_t>(w); }
    // Truncates: 10 and 11 at f = 128 give 2688 >> 8 = 10.
    static Word Blend(Word a, Word b, uint32_t f) { return (a * (256 - f) + b * f) >> 8; }
};

struct Layout888
{
    using Word = uint32_t;
    static constexpr int kBytes = 3;
    static constexpr int kWeightBits = 8;
    // Read byte by byte, because a 4-byte load of the last pixel would run past the row.
    static Word Load(const uint8_t* p) { return p[0] | (p[1] << 8) | (uint32_t(p[2]) << 16); }
    static void Store(uint8_t* p, Word w)
    {
        p[0] = static_cast<uint8_t>(w);
        p[1] = static_cast<uint8_t>(w >> 8);
        p[2] = static_cast<uint8_t>(w >> 16);
    }
    // The fourth lane is zero in both words, so the shared blend works unchanged on three
    // channels.
    static Word Blend(Word a, Word b, uint32_t f) { return Layout8888::Blend(a, b, f) & 0x00FFFFFFu; }
};

struct Layout565
{
    using Word = uint32_t;
    static constexpr int kBytes = 2;
    // Five bits is what the gaps between the fields allow: blue times 32 stays within bits 0 to 9,
    // below red at bit 11.
    static constexpr int kWeightBits = 5;
    static Word Load(const uint8_t* p)
    {
        uint16_t v;
        memcpy(&v, p, 2);
        return v;
    }
    static void Store(uint8_t* p, Word w)
    {
        const uint16_t v = static_cast<uint16_t>(w);
        memcpy(p, &v, 2);
    }
    // Red and blue together (mask 0xF81F), green on its own with its 6 bits (mask 0x07E0).
    static Word Blend(Word a, Word b, uint32_t f)
    {
        const uint32_t g = 32 - f;
        const uint32_t redBlue = (((a & 0xF81Fu) * g + (b & 0xF81Fu) * f) >> 5) & 0xF81Fu;
        const uint32_t green = (((a & 0x07E0u) * g + (b & 0x07E0u) * f) >> 5) & 0x07E0u;
        return redBlue | green;
    }
};

struct Layout4444
{
    using Word = uint32_t;
    static constexpr int kBytes = 2;
    // Each nibble has 8 bits to itself once masked, and 15 x 16 = 240 fits there.
    static constexpr int kWeightBits = 4;
    static Word Load(const uint8_t* p)
    {
        uint16_t v;
        memcpy(&v, p, 2);
        return v;
    }
    static void Store(uint8_t* p, Word w)
    {
        const uint16_t v = static_cast<uint16_t>(w);
        memcpy(p, &v, 2);
    }
    static Word Blend(Word a, Word b, uint32_t f)
    {
        const uint32_t g = 16 - f;
        const uint32_t low = (((a & 0x0F0Fu) * g + (b & 0x0F0Fu) * f) >> 4) & 0x0F0Fu;
        // As in Layout8888, the products of the channels moved down land back in their own place
        // without a shift.
        const uint32_t high = ((((a >> 4) & 0x0F0Fu) * g + ((b >> 4) & 0x0F0Fu) * f)) & 0xF0F0u;
        return low | high;
    }
};

struct Layout88
{
    using Word = uint32_t;
    static constexpr int kBytes = 2;
    // Full 16-bit weights make a product of up to 24 bits, so two channels no longer fit one
    // 32-bit multiply and Blend treats them separately.
    static constexpr int kWeightBits = 16;
    static Word Load(const uint8_t* p) { return p[0] | (p[1] << 8); }
    static void Store(uint8_t* p, Word w)
    {
        p[0] = static_cast<uint8_t>(w);
        p[1] = static_cast<uint8_t>(w >> 8);
    }
    static Word Blend(Word a, Word b, uint32_t f)
    {
        const uint32_t g = 65536 - f;
        const uint32_t c0 = ((a & 0xFFu) * g + (b & 0xFFu) * f) >> 16;
        const uint32_t c1 = (((a >> 8) & 0xFFu) * g + ((b >> 8) & 0xFFu) * f) >> 16;
        return c0 | (c1 << 8);
    }
};

struct Layout16
{
    using Word = uint32_t;
    static constexpr int kBytes = 2;
    static constexpr int kWeightBits = 16;
    static Word Load(const uint8_t* p)
    {
        // Loaded in native byte order, because Blend needs the numeric value of the whole 16-bit
        // channel.
        uint16_t v;
        memcpy(&v, p, 2);
        return v;
    }
    static void Store(uint8_t* p, Word w)
    {
        const uint16_t v = static_cast<uint16_t>(w);
        memcpy(p, &v, 2);
    }
    static Word Blend(Word a, Word b, uint32_t f)
    {
        // A full-scale sum is 65535 x 65536, held in 64-bit products; the shift drops the
        // fraction.
        return static_cast<Word>((uint64_t(a) * (65536 - f) + uint64_t(b) * f) >> 16);
    }
};

template <class L> void BilinearRow(const BlitterRowJob& job, const void*)
{
    // Turns the job's 16-bit fractions into the layout's weight: 0x8000 becomes 128 with 8 weight
    // bits, 16 with 5, and stays whole with 16.
    constexpr int kDrop = 16 - L::kWeightBits;
    const uint32_t fy = job.yWeight >> kDrop;
    uint8_t* dst = job.dst;
    // There is no right-hand neighbour to blend with, so x and xStep are ignored.
    if (job.srcWidth < 2)
    {
        // One source column: vertical blending only.
        for (uint32_t i = 0; i < job.count; ++i, dst += L::kBytes)
        {
            const size_t sx = 0;
            L::Store(dst, L::Blend(L::Load(job.src0 + sx), L::Load(job.src1 + sx), fy));
        }
        return;
    }
    uint32_t x = job.x;
    for (uint32_t i = 0; i < job.count; ++i, dst += L::kBytes, x += job.xStep)
    {
        // For x = 0x18000 in a row of 4 pixels, sx is 1, sx1 is 2, and fx with 8 weight bits is
        // 128.
        const uint32_t sx = x >> 16;
        const uint32_t sx1 = NextPixel(sx, job.srcWidth);
        const uint32_t fx = (x & 0xFFFFu) >> kDrop;
        const size_t a = static_cast<size_t>(sx) * L::kBytes, b = static_cast<size_t>(sx1) * L::kBytes;
        // Across first, then down. Each of the three blends truncates, so swapping the order could
        // change the low bits of the result.
        const typename L::Word top = L::Blend(L::Load(job.src0 + a), L::Load(job.src0 + b), fx);
        const typename L::Word bottom = L::Blend(L::Load(job.src1 + a), L::Load(job.src1 + b), fx);
        L::Store(dst, L::Blend(top, bottom, fy));
    }
}

// Float kernels: channels of Channel type (float or half), blended in float.
template <int Channels, bool Half> struct FloatPixel
{
    static constexpr int kBytes = Channels * (Half ? 2 : 4);
    // Only the first Channels entries of out are set, so callers must not read beyond kChannels.
    static void Load(const uint8_t* p, float out[4])
    {
        for (int c = 0; c < Channels; ++c)
        {
            if (Half)
            {
                uint16_t h;
                memcpy(&h, p + 2 * c, 2);
                out[c] = HalfToFloat(h);
            }
            else
                memcpy(&out[c], p + 4 * c, 4);
        }
    }
    static void Store(uint8_t* p, const float in[4])
    {
        for (int c = 0; c < Channels; ++c)
        {
            if (Half)
            {
                const uint16_t h = FloatToHalf(in[c]);
                memcpy(p + 2 * c, &h, 2);
            }
            else
                memcpy(p + 4 * c, &in[c], 4);
        }
    }
    static constexpr int kChannels = Channels;
};

// The colours are unpacked before blending because the three mantissas of a packed word share one
// exponent and cannot be interpolated in place. With kChannels at 3, the alpha that Load fills in
// takes no part in the blend.
struct SharedExponentPixel
{
    static constexpr int kBytes = 4;
    static constexpr int kChannels = 3;
    static void Load(const uint8_t* p, float out[4])
    {
        uint32_t packed;
        memcpy(&packed, p, 4);
        UnpackRGB9e5(packed, out);
        out[3] = 1.0f;
    }
    static void Store(uint8_t* p, const float in[4])
    {
        const uint32_t packed = PackRGB9e5(in);
        memcpy(p, &packed, 4);
    }
};

// A weight of exactly 0 or 1 takes the one value: the blend formula would form infinity x 0 = NaN
// for an infinite value that has no weight.
inline float Lerp(float a, float b, float f)
{
    if (f == 0.0f)
        return a;
    if (f == 1.0f)
        return b;
    return a * (1.0f - f) + b * f;
}

template <class P> void FloatBilinearRow(const BlitterRowJob& job, const void*)
{
    const float fy = job.yWeightFloat;
    uint8_t* dst = job.dst;
    uint32_t x = job.x;
    const bool verticalOnly = job.srcWidth < 2;
    for (uint32_t i = 0; i < job.count; ++i, dst += P::kBytes, x += job.xStep)
    {
        const uint32_t sx = verticalOnly ? 0 : x >> 16;
        const uint32_t sx1 = verticalOnly ? 0 : NextPixel(sx, job.srcWidth);
        // At most 65535/65536, so only the vertical weight can reach exactly 1. A single-column
        // source gets 0, which makes Lerp return the left value untouched.
        const float fx = verticalOnly ? 0.0f : static_cast<float>(x & 0xFFFFu) * (1.0f / 65536.0f);
        float a[4], b[4], c[4], d[4], out[4];
        P::Load(job.src0 + static_cast<size_t>(sx) * P::kBytes, a);
        P::Load(job.src0 + static_cast<size_t>(sx1) * P::kBytes, b);
        P::Load(job.src1 + static_cast<size_t>(sx) * P::kBytes, c);
        P::Load(job.src1 + static_cast<size_t>(sx1) * P::kBytes, d);
        for (int ch = 0; ch < P::kChannels; ++ch)
            out[ch] = Lerp(Lerp(a[ch], b[ch], fx), Lerp(c[ch], d[ch], fx), fy);
        P::Store(dst, out);
    }
}

// Leaving vector null makes MakeBlitterRowConverter call the kernel directly, with the null data
// that the kernels ignore.
BlitterConverterEntry Scalar(BlitterRowRoutine kernel)
{
    BlitterConverterEntry function;
    function.scalar = kernel;
    return function;
}
} // namespace ImageScalingRowsDetail

BlitterConverterEntry NearestRowFunction(int32_t format)
{
    using namespace ImageScalingRowsDetail;
    // Only the pixel size matters, since whole pixels are copied unread. Other sizes give an entry
    // whose IsValid is false.
    switch (GetTextureFormatBytesPerPixel(format))
    {
    case 1:
        return Scalar(&NearestRow<1>);
    case 2:
        return Scalar(&NearestRow<2>);
    case 3:
        return Scalar(&NearestRow<3>);
    case 4:
        return Scalar(&NearestRow<4>);
    default:
        return BlitterConverterEntry();
    }
}

BlitterConverterEntry BilinearRowFunction(int32_t format)
{
    using namespace ImageScalingRowsDetail;
    // Formats that differ only in channel order share a kernel, because every channel is blended
    // the same way.
    switch (format)
    {
    case kTexFormatARGB32:
    case kTexFormatABGR32:
    case kTexFormatBGRA32:
    case kTexFormatRGBA32:
        return Scalar(&BilinearRow<Layout8888>);
    case kTexFormatL8:
    case kTexFormatAlpha8:
    case kTexFormatR8:
        return Scalar(&BilinearRow<Layout8>);
    case kTexFormatRGB565:
        return Scalar(&BilinearRow<Layout565>);
    case kTexFormatRGB24:
    case kTexFormatBGR24:
        return Scalar(&BilinearRow<Layout888>);
    case kTexFormatARGB4444:
    case kTexFormatRGBA4444:
        return Scalar(&BilinearRow<Layout4444>);
    // RG16 and R16 have the same size but can't share a kernel: blending 0x0000 and 0x0100 half
    // way as one number gives 0x0080, which would turn a change in the second channel into 128 in
    // the first.
    case kTexFormatRG16:
        return Scalar(&BilinearRow<Layout88>);
    case kTexFormatR16:
        return Scalar(&BilinearRow<Layout16>);
    default:
        return BlitterConverterEntry();
    }
}

BlitterConverterEntry FloatBilinearRowFunction(FloatBilinearLayout layout)
{
    using namespace ImageScalingRowsDetail;
    switch (layout)
    {
    case FloatBilinearLayout::Float1:
        return Scalar(&FloatBilinearRow<FloatPixel<1, false>>);
    case FloatBilinearLayout::Float2:
        return Scalar(&FloatBilinearRow<FloatPixel<2, false>>);
    case FloatBilinearLayout::Float3:
        return Scalar(&FloatBilinearRow<FloatPixel<3, false>>);
    case FloatBilinearLayout::Float4:
        return Scalar(&FloatBilinearRow<FloatPixel<4, false>>);
    case FloatBilinearLayout::Half1:
        return Scalar(&FloatBilinearRow<FloatPixel<1, true>>);
    case FloatBilinearLayout::Half2:
        return Scalar(&FloatBilinearRow<FloatPixel<2, true>>);
    case FloatBilinearLayout::Half4:
        return Scalar(&FloatBilinearRow<FloatPixel<4, true>>);
    case FloatBilinearLayout::RGB9e5:
        return Scalar(&FloatBilinearRow<SharedExponentPixel>);
    }
    // Reached only by a value outside the enumerators, as each of them returns above.
    return BlitterConverterEntry();
}
