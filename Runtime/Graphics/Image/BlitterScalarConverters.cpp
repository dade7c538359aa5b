// The blitter's scalar converters, one a pair of formats: each pixel decoded to 8-bit or float channels
// and encoded in the destination format, and the rows of every pair the matrix converts directly.
#include "Runtime/Graphics/Image/BlitterConvertersInternal.h"

#include "Runtime/Graphics/Image/PixelCodecs.h"
#include "Runtime/Graphics/Image/PixelWords.h"
#include "Runtime/Math/HalfFloat.h"

#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace BlitterConvertersDetail
{
using PixelWords::Load32;
using PixelWords::Store32;
uint32_t Load16(const uint8_t* p)
{
    // The decoders rely on the upper 16 bits being zero: they take a top field as w >> 12 without
    // a mask.
    return PixelWords::Load16(p);
}
// Only the low 16 bits are kept, so the packers can pass a 32-bit expression as it is.
void Store16(uint8_t* p, uint32_t v)
{
    PixelWords::Store16(p, static_cast<uint16_t>(v));
}
void StoreF(uint8_t* p, int i, float v)
{
    PixelWords::StoreFloat(p, i, v);
}
// The index counts halves, not bytes, hence the doubling.
float LoadH(const uint8_t* p, int i)
{
    return HalfToFloat(static_cast<uint16_t>(Load16(p + 2 * i)));
}
void StoreH(uint8_t* p, int i, float v)
{
    Store16(p + 2 * i, FloatToHalf(v));
}
// Takes 0 to 31 and repeats the top bits in the gap below, so 0 stays 0, 16 gives 128 | 4 = 132
// and 31 gives 248 | 7 = 255. Shifting the result right by 3 gives v back, so a 5-bit field
// survives the trip through 8 bits unchanged.
uint32_t Replicate5(uint32_t v)
{
    return (v << 3) | (v >> 2);
}
// The same for 0 to 63: 32 gives 128 | 2 = 130 and 63 gives 252 | 3 = 255.
uint32_t Replicate6(uint32_t v)
{
    return (v << 2) | (v >> 4);
}

// Float to byte: negative and NaN give 0, above 1 gives 255, else trunc(v x 255 + 0.5).
uint8_t UnitToByte(float v)
{
    // A negated test, because NaN fails v > 0 and has to take this branch.
    if (!(v > 0.0f))
        return 0;
    // Catches infinity too, which has no defined conversion to an integer.
    if (v >= 1.0f)
        return 255;
    // From here v lies between 0 and 1, so the sum stays below 256 and fits a byte: 0.5 gives
    // 127.5 + 0.5 = 128.
    float scaled = v * 255.0f;
    scaled = scaled + 0.5f;
    return static_cast<uint8_t>(scaled);
}

// The table interleaves three entries per byte value, for red, green and blue, so each channel
// must be at most 255 (last index 255 x 3 + 2 = 767). The sum is narrowed to a byte and would wrap
// past 255. The table must have been filled first.
uint8_t Intensity(uint32_t r, uint32_t g, uint32_t b)
{
    return static_cast<uint8_t>(s_Luminance[r * 3] + s_Luminance[g * 3 + 1] + s_Luminance[b * 3 + 2]);
}

// The row loops step their pointers by this. A format missing from the cases gets a 4-byte stride
// with no error, so a new format of another size needs its own case.
constexpr int BytesOf(int format)
{
    switch (format)
    {
    case 1:
    case 63:
    case 1001:
        return 1;
    case 2:
    case 7:
    case 9:
    case 13:
    case 15:
    case 62:
    case 1002:
        return 2;
    case 3:
    case 8:
        return 3;
    case 17:
    case 19:
        return 8;
    case 23:
        return 12;
    case 6:
    case 20:
        return 16;
    default:
        return 4; // 4, 5, 14, 16, 18, 22, 1000
    }
}

// Channels are 0 to 255, held in 32 bits so that the packers can shift them without casts. Alpha
// comes first here but last in RGBAF, which matters to the brace lists that fill the two.
struct ARGB8
{
    uint32_t a, r, g, b;
};

// An integer pixel as 8-bit channels: narrower fields replicated, absent alpha opaque.
template <int F> ARGB8 Decode8(const uint8_t* p)
{
    // Alpha alone leaves the colour at 0, while 63 and 62 below fill their missing green or blue
    // with 255.
    if constexpr (F == 1)
        return {p[0], 0, 0, 0};
    else if constexpr (F == 1001)
        return {255, p[0], p[0], p[0]};
    else if constexpr (F == 63)
        return {255, p[0], 255, 255};
    else if constexpr (F == 62)
        return {255, p[0], p[1], 255};
    else if constexpr (F == 9)
    {
        // Keeps the high byte without rounding, so 0x12FF gives 0x12, and repeats it as grey.
        const uint32_t high = Load16(p) >> 8;
        return {255, high, high, high};
    }
    else if constexpr (F == 7)
    {
        const uint32_t w = Load16(p);
        return {255, Replicate5(w >> 11), Replicate6((w >> 5) & 63), Replicate5(w & 31)};
    }
    else if constexpr (F == 1002)
    {
        // The single alpha bit becomes 0 or 255; the three colours have five bits each, unlike
        // format 7 with its 6-bit green.
        const uint32_t w = Load16(p);
        return {(w >> 15) != 0 ? 255u : 0u, Replicate5((w >> 10) & 31), Replicate5((w >> 5) & 31),
                Replicate5(w & 31)};
    }
    else if constexpr (F == 13)
    {
        // Times 17 repeats four bits in both halves of a byte: 0xA x 17 = 0xAA. The word 0x1234
        // gives r 17, g 34, b 51, a 68.
        const uint32_t w = Load16(p);
        return {(w & 15) * 17, (w >> 12) * 17, ((w >> 8) & 15) * 17, ((w >> 4) & 15) * 17};
    }
    else if constexpr (F == 2)
    {
        // Alpha sits in the top four bits here, so 0x1234 gives a 17, r 34, g 51, b 68.
        const uint32_t w = Load16(p);
        return {(w >> 12) * 17, ((w >> 8) & 15) * 17, ((w >> 4) & 15) * 17, (w & 15) * 17};
    }
    else if constexpr (F == 3)
        return {255, p[0], p[1], p[2]};
    else if constexpr (F == 8)
        return {255, p[2], p[1], p[0]};
    else
    {
        // The 4-byte orders: one word, byte k at bits 8k.
        static_assert(F == 4 || F == 5 || F == 14 || F == 1000);
        const uint32_t w = Load32(p);
        const uint32_t b0 = w & 0xFFu, b1 = (w >> 8) & 0xFFu, b2 = (w >> 16) & 0xFFu, b3 = w >> 24;
        // The braces list a, r, g, b, so each pick order tells the memory layout: format 14 holds
        // B, G, R, A and the last case A, B, G, R.
        if constexpr (F == 4)
            return {b3, b0, b1, b2};
        else if constexpr (F == 5)
            return {b0, b1, b2, b3};
        else if constexpr (F == 14)
            return {b3, b2, b1, b0};
        else
            return {b0, b3, b2, b1};
    }
}

// 8-bit channels into an integer pixel: the top bits of each channel.
template <int F> void Encode8(const ARGB8& c, uint8_t* p)
{
    // The packed cases or the channels together unmasked, so a value above 255 would spill into
    // the next field. For format 7, r 255, g 128, b 8 give 31 << 11 | 32 << 5 | 1 = 0xFC01. Format
    // 9 multiplies by 257 to repeat the byte, so 255 reaches 65535.
    if constexpr (F == 1)
        p[0] = static_cast<uint8_t>(c.a);
    else if constexpr (F == 1001)
        p[0] = Intensity(c.r, c.g, c.b);
    else if constexpr (F == 63)
        p[0] = static_cast<uint8_t>(c.r);
    else if constexpr (F == 62)
    {
        p[0] = static_cast<uint8_t>(c.r);
        p[1] = static_cast<uint8_t>(c.g);
    }
    else if constexpr (F == 9)
        Store16(p, c.r * 257);
    else if constexpr (F == 7)
        Store16(p, ((c.r >> 3) << 11) | ((c.g >> 2) << 5) | (c.b >> 3));
    else if constexpr (F == 1002)
        Store16(p, ((c.a >> 7) << 15) | ((c.r >> 3) << 10) | ((c.g >> 3) << 5) | (c.b >> 3));
    else if constexpr (F == 13)
        Store16(p, ((c.r >> 4) << 12) | ((c.g >> 4) << 8) | ((c.b >> 4) << 4) | (c.a >> 4));
    else if constexpr (F == 2)
        Store16(p, ((c.a >> 4) << 12) | ((c.r >> 4) << 8) | ((c.g >> 4) << 4) | (c.b >> 4));
    else if constexpr (F == 3 || F == 8)
    {
        // Red and blue trade places between the two formats. Single-byte stores keep the write
        // inside the three bytes; a word store would run over the next pixel or the row's end.
        p[F == 3 ? 0 : 2] = static_cast<uint8_t>(c.r);
        p[1] = static_cast<uint8_t>(c.g);
        p[F == 3 ? 2 : 0] = static_cast<uint8_t>(c.b);
    }
    else if constexpr (F == 4)
        Store32(p, c.r | (c.g << 8) | (c.b << 16) | (c.a << 24));
    else if constexpr (F == 5)
        Store32(p, c.a | (c.r << 8) | (c.g << 16) | (c.b << 24));
    else if constexpr (F == 14)
        Store32(p, c.b | (c.g << 8) | (c.r << 16) | (c.a << 24));
    else
    {
        // Depends on F, so it fires only when a format without a branch above is instantiated;
        // this and its like in the other codecs turn a wrong format number into a compile error.
        static_assert(F == 1000);
        Store32(p, c.a | (c.b << 8) | (c.g << 16) | (c.r << 24));
    }
}

// Not limited to 0 to 1: float sources pass through unclamped, and only UnitToByte brings them
// into range.
struct RGBAF
{
    float r, g, b, a;
};

// A float, half or shared-exponent pixel: absent channels 1.0.
template <int F> RGBAF DecodeF(const uint8_t* p)
{
    // The braces are in r, g, b, a order. Format 6 keeps alpha in element 0, so its indices run 1,
    // 2, 3, 0.
    if constexpr (F == 15)
        return {LoadH(p, 0), 1.0f, 1.0f, 1.0f};
    else if constexpr (F == 16)
        return {LoadH(p, 0), LoadH(p, 1), 1.0f, 1.0f};
    else if constexpr (F == 17)
        return {LoadH(p, 0), LoadH(p, 1), LoadH(p, 2), LoadH(p, 3)};
    else if constexpr (F == 18)
        return {LoadF(p, 0), 1.0f, 1.0f, 1.0f};
    else if constexpr (F == 19)
        return {LoadF(p, 0), LoadF(p, 1), 1.0f, 1.0f};
    else if constexpr (F == 23)
        return {LoadF(p, 0), LoadF(p, 1), LoadF(p, 2), 1.0f};
    else if constexpr (F == 20)
        return {LoadF(p, 0), LoadF(p, 1), LoadF(p, 2), LoadF(p, 3)};
    else if constexpr (F == 6)
        return {LoadF(p, 1), LoadF(p, 2), LoadF(p, 3), LoadF(p, 0)};
    else
    {
        static_assert(F == 22);
        // The shared-exponent word has three channels and no alpha, so alpha is filled with 1.0.
        float rgb[3];
        UnpackRGB9e5(Load32(p), rgb);
        return {rgb[0], rgb[1], rgb[2], 1.0f};
    }
}

template <int F> void EncodeF(const RGBAF& c, uint8_t* p)
{
    // Channels the destination lacks are dropped. Those the source lacked arrive as 1.0 from
    // DecodeF and are written as such, so 18 to 19 stores green 1.0.
    if constexpr (F == 15)
        StoreH(p, 0, c.r);
    else if constexpr (F == 16)
    {
        StoreH(p, 0, c.r);
        StoreH(p, 1, c.g);
    }
    else if constexpr (F == 17)
    {
        StoreH(p, 0, c.r);
        StoreH(p, 1, c.g);
        StoreH(p, 2, c.b);
        StoreH(p, 3, c.a);
    }
    else if constexpr (F == 18)
        StoreF(p, 0, c.r);
    else if constexpr (F == 19)
    {
        StoreF(p, 0, c.r);
        StoreF(p, 1, c.g);
    }
    else if constexpr (F == 23 || F == 20)
    {
        // The two formats share their first 12 bytes; only 20 may write the fourth float, which in
        // 23 would land on the next pixel.
        StoreF(p, 0, c.r);
        StoreF(p, 1, c.g);
        StoreF(p, 2, c.b);
        if constexpr (F == 20)
            StoreF(p, 3, c.a);
    }
    else if constexpr (F == 6)
    {
        // Alpha first, the mirror of the index order in DecodeF.
        StoreF(p, 0, c.a);
        StoreF(p, 1, c.r);
        StoreF(p, 2, c.g);
        StoreF(p, 3, c.b);
    }
    else
    {
        static_assert(F == 22);
        const float rgb[3] = {c.r, c.g, c.b};
        Store32(p, PackRGB9e5(rgb));
    }
}

// The scalar routines, one pixel at a time.
template <int S, int D> void IntToInt(const BlitterRowJob& job, const void*)
{
    // Both formats are template arguments, so decode, encode and strides are fixed at compile time
    // and the job supplies just pointers and a count. A count of 0 writes nothing.
    const uint8_t* s = job.src0;
    uint8_t* d = job.dst;
    // Held in a local because stores through a byte pointer may alias the job, which would make
    // the compiler read the count again for each pixel.
    const uint32_t count = job.count;
    for (uint32_t i = 0; i < count; ++i, s += BytesOf(S), d += BytesOf(D))
        Encode8<D>(Decode8<S>(s), d);
}

// 8-bit to float: times the constant 1/255 from format 5, divided by 255 from 63 and 62 and into 22.
template <int S, int D, bool Divide> void IntToFloat(const BlitterRowJob& job, const void*)
{
    const uint8_t* s = job.src0;
    uint8_t* d = job.dst;
    for (uint32_t i = 0; i < job.count; ++i, s += BytesOf(S), d += BytesOf(D))
    {
        // Multiplying by the constant and dividing by 255 can differ in the last bit. Divide has
        // to match the pair's vector routine (63 to 18 and 62 to 19 divide, 5 to 20 and 5 to 6
        // multiply), or the leftover pixels of a row would differ from its blocks.
        const ARGB8 c = Decode8<S>(s);
        RGBAF f;
        if constexpr (Divide)
            f = {c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f};
        else
            f = {c.r * kByteToUnit, c.g * kByteToUnit, c.b * kByteToUnit, c.a * kByteToUnit};
        EncodeF<D>(f, d);
    }
}

// 5 to the half formats: rule 5 then the half narrowing, looked up for each of the 256 bytes.
template <int D> void ARGBToHalf(const BlitterRowJob& job, const void*)
{
    const uint8_t* s = job.src0;
    uint8_t* d = job.dst;
    const uint32_t count = job.count;
    uint32_t i = 0;
#if defined(__SSE2__)
    // Only the four-channel case has this path; 15 and 16 go wholly through the lookup loop below.
    // Both paths must give equal halves, or a pixel's value would depend on its place in the row.
    if constexpr (D == 17)
    {
        // Four pixels at a time. Every non-zero byte times 1/255 is a normal half, so the narrowing
        // is the exponent rebias with rounding on the first dropped bit; zero stays zero.
        const __m128i zero = _mm_setzero_si128();
        const __m128 scale = _mm_set1_ps(kByteToUnit);
        // Half of the lowest bit kept: the shift by 13 cuts the float's 23 mantissa bits to the
        // half's 10.
        const __m128i round = _mm_set1_epi32(0x1000);
        // The float exponent bias is 127 and the half's is 15, a difference of 112. It is placed
        // at bit 10 because it is subtracted after the shift.
        const __m128i rebias = _mm_set1_epi32(112 << 10);
        // Takes one pixel widened to four 32-bit lanes and returns four halves, each in the low 16
        // bits of its lane.
        auto narrow = [&](__m128i pixel) {
            // A, R, G, B lanes to R, G, B, A.
            const __m128i bytes = _mm_shuffle_epi32(pixel, _MM_SHUFFLE(0, 3, 2, 1));
            const __m128i bits = _mm_castps_si128(_mm_mul_ps(_mm_cvtepi32_ps(bytes), scale));
            // Byte 255 scales to 1.0, bits 0x3F800000; the shift gives 0x1FC00, and less 0x1C000
            // that is 0x3C00, the half 1.0. A rounding carry out of the mantissa correctly raises
            // the exponent. A zero byte would go negative in the subtraction, so the mask on the
            // next line forces it back to 0.
            const __m128i half = _mm_sub_epi32(_mm_srli_epi32(_mm_add_epi32(bits, round), 13), rebias);
            return _mm_andnot_si128(_mm_cmpeq_epi32(bytes, zero), half);
        };
        // Runs only while four whole pixels remain, so it neither reads nor writes past the row.
        // The pointers advance with i, and the loop after it continues from there.
        for (; i + 4 <= count; i += 4, s += 16, d += 32)
        {
            // Unaligned loads and stores, so rows may start at any address.
            const __m128i argb = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
            // Interleaving with zero widens the bytes to 16 bits: low holds pixels 0 and 1, high
            // holds 2 and 3. A second interleave below widens them to 32.
            const __m128i low = _mm_unpacklo_epi8(argb, zero), high = _mm_unpackhi_epi8(argb, zero);
            // Halves are below 0x8000, so the signed pack keeps them.
            const __m128i first = _mm_packs_epi32(narrow(_mm_unpacklo_epi16(low, zero)),
                                                  narrow(_mm_unpackhi_epi16(low, zero)));
            const __m128i second = _mm_packs_epi32(narrow(_mm_unpacklo_epi16(high, zero)),
                                                   narrow(_mm_unpackhi_epi16(high, zero)));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d), first);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 16), second);
        }
    }
#endif
    // Takes the up to three pixels left over for 17, or the whole row for 15 and 16 and for builds
    // without SSE2.
    for (; i < count; ++i, s += 4, d += BytesOf(D))
    {
        const ARGB8 c = Decode8<5>(s);
        if constexpr (D == 17)
        {
            // Red in the low 16 bits comes first in memory on a little-endian machine, giving the
            // R, G, B, A order of format 17 in a single 8-byte store.
            const uint64_t halves = uint64_t(s_ByteToHalf[c.r]) | (uint64_t(s_ByteToHalf[c.g]) << 16) |
                                    (uint64_t(s_ByteToHalf[c.b]) << 32) | (uint64_t(s_ByteToHalf[c.a]) << 48);
            memcpy(d, &halves, 8);
            continue;
        }
        // Format 15 keeps red alone; 16 adds green in the next two bytes. Blue and alpha are
        // dropped.
        Store16(d, s_ByteToHalf[c.r]);
        if constexpr (D == 16)
            Store16(d + 2, s_ByteToHalf[c.g]);
    }
}

template <int S, int D> void FloatToInt(const BlitterRowJob& job, const void*)
{
    const uint8_t* s = job.src0;
    uint8_t* d = job.dst;
    for (uint32_t i = 0; i < job.count; ++i, s += BytesOf(S), d += BytesOf(D))
    {
        // Absent channels decode as 1.0 and so become 255: a format 18 pixel of 0.5 converted to 5
        // gives A 255, R 128, G 255, B 255.
        const RGBAF f = DecodeF<S>(s);
        Encode8<D>(ARGB8{UnitToByte(f.a), UnitToByte(f.r), UnitToByte(f.g), UnitToByte(f.b)}, d);
    }
}

template <int S, int D> void FloatToFloat(const BlitterRowJob& job, const void*)
{
    // No range step lies between decode and encode, so negative values and values above 1 reach
    // the encoder as they are. Half to half also goes through float.
    const uint8_t* s = job.src0;
    uint8_t* d = job.dst;
    for (uint32_t i = 0; i < job.count; ++i, s += BytesOf(S), d += BytesOf(D))
        EncodeF<D>(DecodeF<S>(s), d);
}

// 9 to 6: the 16-bit value over 65535 in all four floats.
void R16ToARGBFloat(const BlitterRowJob& job, const void*)
{
    for (uint32_t i = 0; i < job.count; ++i)
    {
        // Uses all 16 bits, where Decode8 would keep the top 8, and the value goes into alpha as
        // well as colour: 65535 gives 1.0 four times.
        const float v = static_cast<float>(Load16(job.src0 + 2 * i)) / 65535.0f;
        for (int c = 0; c < 4; ++c)
            StoreF(job.dst + 16 * i, c, v);
    }
}

// 6 to 9: the first float (alpha) times 65535, truncated, its low 16 bits; no clamping. Values no
// integer holds (NaN, infinities, beyond 2^62) give 0 rather than an undefined conversion.
void ARGBFloatToR16(const BlitterRowJob& job, const void*)
{
    // Just under 2^62, well inside the range of int64_t, so the cast below is defined. NaN fails
    // both comparisons and takes the 0.
    constexpr float kLimit = 4.6e18f;
    for (uint32_t i = 0; i < job.count; ++i)
    {
        // Element 0 of format 6 is alpha, so the colours have no effect on the result.
        const float v = LoadF(job.src0 + 16 * i, 0) * 65535.0f;
        const int64_t truncated = (v > -kLimit && v < kLimit) ? static_cast<int64_t>(v) : 0;
        // Out-of-range values wrap: 1.0 gives 65535, 2.0 gives 131070 and stores 65534, and -1.0
        // gives -65535 and stores 1. In range the fraction is cut, so 0.5 gives 32767.
        Store16(job.dst + 2 * i, static_cast<uint32_t>(truncated) & 0xFFFFu);
    }
}

// 5 to 7: four pixels at a time through the lanes, the rest one by one (the same top bits).
void ARGBToRGB565(const BlitterRowJob& job, const void*)
{
    // Groups pixels and finishes the remainder itself, so it takes any count and the pair needs no
    // row in the vector table.
    const uint8_t* src = job.src0;
    uint8_t* dst = job.dst;
    const uint32_t count = job.count;
    uint32_t i = 0;
    for (; i + 4 <= count; i += 4)
    {
        WordLanes w;
        memcpy(&w, src + 4 * i, 16);
        // In each little-endian word red is at bits 8-15, green at 16-23 and blue at 24-31. Blue
        // needs no mask, as nothing lies above it. For A 255, R 255, G 128, B 8 the word is
        // 0x0880FFFF, giving 0xF800 | 0x400 | 1 = 0xFC01, the same as Encode8.
        const WordLanes packed = ((w >> 8) & 0xF8u) << 8 | ((w >> 16) & 0xFCu) << 3 | (w >> 27);
        // Each lane is at most 0xFFFF by now, so the narrowing loses nothing.
        const uint16_t out[4] = {static_cast<uint16_t>(packed[0]), static_cast<uint16_t>(packed[1]),
                                 static_cast<uint16_t>(packed[2]), static_cast<uint16_t>(packed[3])};
        memcpy(dst + 2 * i, out, 8);
    }
    // Both paths truncate, so a pixel converts alike in a group or in the remainder.
    for (; i < count; ++i)
        Encode8<7>(Decode8<5>(src + 4 * i), dst + 2 * i);
}

// The numbers in a row and the template arguments beside them must agree: nothing checks it, and a
// mismatch compiles but reads or writes with the wrong layout and stride. A pair in the vector
// table needs its row here too, since the scalar routine converts what is left after the whole
// blocks.
const ScalarRegistration kScalarRegistrations[] = {
    // From 5.
    {5, 1001, &IntToInt<5, 1001>},
    {5, 1, &IntToInt<5, 1>},
    {5, 7, &ARGBToRGB565},
    {5, 3, &IntToInt<5, 3>},
    {5, 1002, &IntToInt<5, 1002>},
    {5, 2, &IntToInt<5, 2>},
    {5, 8, &IntToInt<5, 8>},
    {5, 1000, &IntToInt<5, 1000>},
    {5, 13, &IntToInt<5, 13>},
    {5, 14, &IntToInt<5, 14>},
    {5, 4, &IntToInt<5, 4>},
    {5, 63, &IntToInt<5, 63>},
    {5, 62, &IntToInt<5, 62>},
    {5, 9, &IntToInt<5, 9>},
    {5, 18, &IntToFloat<5, 18, false>},
    {5, 19, &IntToFloat<5, 19, false>},
    {5, 23, &IntToFloat<5, 23, false>},
    {5, 20, &IntToFloat<5, 20, false>},
    {5, 6, &IntToFloat<5, 6, false>},
    {5, 15, &ARGBToHalf<15>},
    {5, 16, &ARGBToHalf<16>},
    {5, 17, &ARGBToHalf<17>},
    {5, 22, &IntToFloat<5, 22, true>},
    // From 1001.
    {1001, 5, &IntToInt<1001, 5>},
    {1001, 7, &IntToInt<1001, 7>},
    {1001, 3, &IntToInt<1001, 3>},
    {1001, 2, &IntToInt<1001, 2>},
    // From the other integer formats.
    {1, 5, &IntToInt<1, 5>},
    {7, 5, &IntToInt<7, 5>},
    {7, 1001, &IntToInt<7, 1001>},
    {7, 3, &IntToInt<7, 3>},
    {7, 2, &IntToInt<7, 2>},
    {7, 8, &IntToInt<7, 8>},
    {3, 5, &IntToInt<3, 5>},
    {3, 1001, &IntToInt<3, 1001>},
    {3, 7, &IntToInt<3, 7>},
    {3, 2, &IntToInt<3, 2>},
    {1002, 5, &IntToInt<1002, 5>},
    {1002, 4, &IntToInt<1002, 4>},
    {2, 5, &IntToInt<2, 5>},
    {2, 1001, &IntToInt<2, 1001>},
    {2, 7, &IntToInt<2, 7>},
    {2, 3, &IntToInt<2, 3>},
    {2, 1000, &IntToInt<2, 1000>},
    {8, 5, &IntToInt<8, 5>},
    {1000, 5, &IntToInt<1000, 5>},
    {13, 5, &IntToInt<13, 5>},
    {13, 1000, &IntToInt<13, 1000>},
    {14, 5, &IntToInt<14, 5>},
    {14, 1000, &IntToInt<14, 1000>},
    {14, 4, &IntToInt<14, 4>},
    {4, 5, &IntToInt<4, 5>},
    {4, 1002, &IntToInt<4, 1002>},
    {4, 1000, &IntToInt<4, 1000>},
    {4, 3, &IntToInt<4, 3>},
    {63, 5, &IntToInt<63, 5>},
    {63, 18, &IntToFloat<63, 18, true>},
    {62, 5, &IntToInt<62, 5>},
    {62, 19, &IntToFloat<62, 19, true>},
    {9, 5, &IntToInt<9, 5>},
    {9, 6, &R16ToARGBFloat},
    // From the float formats.
    {18, 5, &FloatToInt<18, 5>},
    {18, 63, &FloatToInt<18, 63>},
    {18, 19, &FloatToFloat<18, 19>},
    {18, 23, &FloatToFloat<18, 23>},
    {18, 20, &FloatToFloat<18, 20>},
    {18, 6, &FloatToFloat<18, 6>},
    {18, 15, &FloatToFloat<18, 15>},
    {18, 16, &FloatToFloat<18, 16>},
    {18, 17, &FloatToFloat<18, 17>},
    {19, 5, &FloatToInt<19, 5>},
    {19, 18, &FloatToFloat<19, 18>},
    {19, 23, &FloatToFloat<19, 23>},
    {19, 20, &FloatToFloat<19, 20>},
    {19, 6, &FloatToFloat<19, 6>},
    {19, 15, &FloatToFloat<19, 15>},
    {19, 16, &FloatToFloat<19, 16>},
    {19, 17, &FloatToFloat<19, 17>},
    {23, 5, &FloatToInt<23, 5>},
    {23, 18, &FloatToFloat<23, 18>},
    {23, 19, &FloatToFloat<23, 19>},
    {23, 20, &FloatToFloat<23, 20>},
    {23, 6, &FloatToFloat<23, 6>},
    {23, 15, &FloatToFloat<23, 15>},
    {23, 16, &FloatToFloat<23, 16>},
    {23, 17, &FloatToFloat<23, 17>},
    {20, 5, &FloatToInt<20, 5>},
    {20, 18, &FloatToFloat<20, 18>},
    {20, 19, &FloatToFloat<20, 19>},
    {20, 23, &FloatToFloat<20, 23>},
    {20, 6, &FloatToFloat<20, 6>},
    {20, 15, &FloatToFloat<20, 15>},
    {20, 16, &FloatToFloat<20, 16>},
    {20, 17, &FloatToFloat<20, 17>},
    {20, 22, &FloatToFloat<20, 22>},
    {6, 5, &FloatToInt<6, 5>},
    {6, 9, &ARGBFloatToR16},
    {6, 18, &FloatToFloat<6, 18>},
    {6, 19, &FloatToFloat<6, 19>},
    {6, 23, &FloatToFloat<6, 23>},
    {6, 20, &FloatToFloat<6, 20>},
    {6, 15, &FloatToFloat<6, 15>},
    {6, 16, &FloatToFloat<6, 16>},
    {6, 17, &FloatToFloat<6, 17>},
    {15, 5, &FloatToInt<15, 5>},
    {15, 18, &FloatToFloat<15, 18>},
    {15, 19, &FloatToFloat<15, 19>},
    {15, 23, &FloatToFloat<15, 23>},
    {15, 20, &FloatToFloat<15, 20>},
    {15, 6, &FloatToFloat<15, 6>},
    {15, 16, &FloatToFloat<15, 16>},
    {15, 17, &FloatToFloat<15, 17>},
    {16, 5, &FloatToInt<16, 5>},
    {16, 18, &FloatToFloat<16, 18>},
    {16, 19, &FloatToFloat<16, 19>},
    {16, 23, &FloatToFloat<16, 23>},
    {16, 20, &FloatToFloat<16, 20>},
    {16, 6, &FloatToFloat<16, 6>},
    {16, 15, &FloatToFloat<16, 15>},
    {16, 17, &FloatToFloat<16, 17>},
    {17, 5, &FloatToInt<17, 5>},
    {17, 18, &FloatToFloat<17, 18>},
    {17, 19, &FloatToFloat<17, 19>},
    {17, 23, &FloatToFloat<17, 23>},
    {17, 20, &FloatToFloat<17, 20>},
    {17, 6, &FloatToFloat<17, 6>},
    {17, 15, &FloatToFloat<17, 15>},
    {17, 16, &FloatToFloat<17, 16>},
    {22, 5, &FloatToInt<22, 5>},
    {22, 20, &FloatToFloat<22, 20>},
};
} // namespace BlitterConvertersDetail

BlitterConvertersDetail::RegistrationRows<BlitterConvertersDetail::ScalarRegistration>
BlitterConvertersDetail::GetScalarRegistrations()
{
    // The count follows the array, so a new row needs no other change here. The view points at
    // static data and stays valid for the whole run.
    return {kScalarRegistrations, sizeof(kScalarRegistrations) / sizeof(kScalarRegistrations[0])};
}
