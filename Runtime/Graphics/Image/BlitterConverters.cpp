#include "Runtime/Graphics/Image/BlitterConverters.h"

#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/Graphics/Image/BlitterFormats.h"
#include "Runtime/Graphics/Image/ImageScalingRows.h"
#include "Runtime/Graphics/Image/PixelCodecs.h"
#include "Runtime/Graphics/Image/PixelWords.h"
#include "Runtime/Graphics/Image/TextureFormat.h"
#include "Runtime/Logging/ErrorMacros.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/LogSink/Format.h"
#include "Runtime/Math/HalfFloat.h"

#include <algorithm>
#include <atomic>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <cstring>
#include <mutex>
#include <utility>

namespace BlitterConvertersDetail
{
constexpr int kMatrixSide = 25;
constexpr int kLowIndexCount = 72;  // format numbers 0 to 71
constexpr int32_t kHighIndexBase = 1000;
constexpr int kHighIndexCount = 3;   // 1000 to 1002
constexpr float kByteToUnit = 0.003921569f;

// Four 32-bit lanes as one value: the compilers' vector extension, element-wise operators.
typedef uint32_t WordLanes __attribute__((vector_size(16)));

BlitterConverterEntry s_Matrix[kMatrixSide * kMatrixSide];
uint8_t s_LowIndex[kLowIndexCount];
uint8_t s_HighIndex[kHighIndexCount];
uint8_t s_Luminance[256 * 3];
uint16_t s_ByteToHalf[256]; // FloatToHalf(v x kByteToUnit)
std::atomic<bool> s_TablesReady{false};
std::mutex s_InitMutex;

using PixelWords::Load32;
using PixelWords::Store32;
uint32_t Load16(const uint8_t* p)
{
    return PixelWords::Load16(p);
}
void Store16(uint8_t* p, uint32_t v)
{
    PixelWords::Store16(p, static_cast<uint16_t>(v));
}
float LoadF(const uint8_t* p, int i)
{
    return PixelWords::LoadFloat(p, i);
}
void StoreF(uint8_t* p, int i, float v)
{
    PixelWords::StoreFloat(p, i, v);
}
float LoadH(const uint8_t* p, int i)
{
    return HalfToFloat(static_cast<uint16_t>(Load16(p + 2 * i)));
}
void StoreH(uint8_t* p, int i, float v)
{
    Store16(p + 2 * i, FloatToHalf(v));
}
uint32_t Replicate5(uint32_t v)
{
    return (v << 3) | (v >> 2);
}
uint32_t Replicate6(uint32_t v)
{
    return (v << 2) | (v >> 4);
}
uint32_t ByteSwap(uint32_t w)
{
    return (w >> 24) | ((w >> 8) & 0xFF00u) | ((w << 8) & 0xFF0000u) | (w << 24);
}

// Float to byte: negative and NaN give 0, above 1 gives 255, else trunc(v x 255 + 0.5).
uint8_t UnitToByte(float v)
{
    if (!(v > 0.0f))
        return 0;
    if (v >= 1.0f)
        return 255;
    float scaled = v * 255.0f;
    scaled = scaled + 0.5f;
    return static_cast<uint8_t>(scaled);
}

uint8_t Intensity(uint32_t r, uint32_t g, uint32_t b)
{
    return static_cast<uint8_t>(s_Luminance[r * 3] + s_Luminance[g * 3 + 1] + s_Luminance[b * 3 + 2]);
}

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

struct ARGB8
{
    uint32_t a, r, g, b;
};

// An integer pixel as 8-bit channels: narrower fields replicated, absent alpha opaque.
template <int F> ARGB8 Decode8(const uint8_t* p)
{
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
        const uint32_t w = Load16(p);
        return {(w >> 15) != 0 ? 255u : 0u, Replicate5((w >> 10) & 31), Replicate5((w >> 5) & 31),
                Replicate5(w & 31)};
    }
    else if constexpr (F == 13)
    {
        const uint32_t w = Load16(p);
        return {(w & 15) * 17, (w >> 12) * 17, ((w >> 8) & 15) * 17, ((w >> 4) & 15) * 17};
    }
    else if constexpr (F == 2)
    {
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
        static_assert(F == 1000);
        Store32(p, c.a | (c.b << 8) | (c.g << 16) | (c.r << 24));
    }
}

struct RGBAF
{
    float r, g, b, a;
};

// A float, half or shared-exponent pixel: absent channels 1.0.
template <int F> RGBAF DecodeF(const uint8_t* p)
{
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
        float rgb[3];
        UnpackRGB9e5(Load32(p), rgb);
        return {rgb[0], rgb[1], rgb[2], 1.0f};
    }
}

template <int F> void EncodeF(const RGBAF& c, uint8_t* p)
{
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
        StoreF(p, 0, c.r);
        StoreF(p, 1, c.g);
        StoreF(p, 2, c.b);
        if constexpr (F == 20)
            StoreF(p, 3, c.a);
    }
    else if constexpr (F == 6)
    {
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
    const uint8_t* s = job.src0;
    uint8_t* d = job.dst;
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
    if constexpr (D == 17)
    {
        // Four pixels at a time. Every non-zero byte times 1/255 is a normal half, so the narrowing
        // is the exponent rebias with rounding on the first dropped bit; zero stays zero.
        const __m128i zero = _mm_setzero_si128();
        const __m128 scale = _mm_set1_ps(kByteToUnit);
        const __m128i round = _mm_set1_epi32(0x1000);
        const __m128i rebias = _mm_set1_epi32(112 << 10);
        auto narrow = [&](__m128i pixel) {
            // A, R, G, B lanes to R, G, B, A.
            const __m128i bytes = _mm_shuffle_epi32(pixel, _MM_SHUFFLE(0, 3, 2, 1));
            const __m128i bits = _mm_castps_si128(_mm_mul_ps(_mm_cvtepi32_ps(bytes), scale));
            const __m128i half = _mm_sub_epi32(_mm_srli_epi32(_mm_add_epi32(bits, round), 13), rebias);
            return _mm_andnot_si128(_mm_cmpeq_epi32(bytes, zero), half);
        };
        for (; i + 4 <= count; i += 4, s += 16, d += 32)
        {
            const __m128i argb = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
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
    for (; i < count; ++i, s += 4, d += BytesOf(D))
    {
        const ARGB8 c = Decode8<5>(s);
        if constexpr (D == 17)
        {
            const uint64_t halves = uint64_t(s_ByteToHalf[c.r]) | (uint64_t(s_ByteToHalf[c.g]) << 16) |
                                    (uint64_t(s_ByteToHalf[c.b]) << 32) | (uint64_t(s_ByteToHalf[c.a]) << 48);
            memcpy(d, &halves, 8);
            continue;
        }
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
        const RGBAF f = DecodeF<S>(s);
        Encode8<D>(ARGB8{UnitToByte(f.a), UnitToByte(f.r), UnitToByte(f.g), UnitToByte(f.b)}, d);
    }
}

template <int S, int D> void FloatToFloat(const BlitterRowJob& job, const void*)
{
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
        const float v = static_cast<float>(Load16(job.src0 + 2 * i)) / 65535.0f;
        for (int c = 0; c < 4; ++c)
            StoreF(job.dst + 16 * i, c, v);
    }
}

// 6 to 9: the first float (alpha) times 65535, truncated, its low 16 bits; no clamping. Values no
// integer holds (NaN, infinities, beyond 2^62) give 0 rather than an undefined conversion.
void ARGBFloatToR16(const BlitterRowJob& job, const void*)
{
    constexpr float kLimit = 4.6e18f;
    for (uint32_t i = 0; i < job.count; ++i)
    {
        const float v = LoadF(job.src0 + 16 * i, 0) * 65535.0f;
        const int64_t truncated = (v > -kLimit && v < kLimit) ? static_cast<int64_t>(v) : 0;
        Store16(job.dst + 2 * i, static_cast<uint32_t>(truncated) & 0xFFFFu);
    }
}

// The vector routines: 16-byte groups of lanes, whole blocks only (BlitterVectorRow).
struct Lanes
{
    uint32_t w[4];
};
Lanes LoadLanes(const uint8_t* p)
{
    Lanes l;
    memcpy(l.w, p, 16);
    return l;
}
void StoreLanes(uint8_t* p, const Lanes& l)
{
    memcpy(p, l.w, 16);
}

// 4-byte to 4-byte formats: one word operation per pixel, four pixels at a time.
template <WordLanes (*Op)(WordLanes)> void WordVector(const BlitterRowJob& job, const void*)
{
    // Locals: stores through byte pointers could otherwise alias the job.
    const uint8_t* src = job.src0;
    uint8_t* dst = job.dst;
    const uint32_t count = job.count;
    for (uint32_t i = 0; i < count; i += 4)
    {
        WordLanes w;
        memcpy(&w, src + 4 * i, 16);
        w = Op(w);
        memcpy(dst + 4 * i, &w, 16);
    }
}
WordLanes RotateLeft8(WordLanes w)
{
    return (w << 8) | (w >> 24);
}
WordLanes RotateRight8(WordLanes w)
{
    return (w >> 8) | (w << 24);
}
WordLanes SwapBytes13(WordLanes w)
{
    return (w & 0x00FF00FFu) | ((w >> 16) & 0xFF00u) | ((w & 0xFF00u) << 16);
}
WordLanes SwapBytes02(WordLanes w)
{
    return (w & 0xFF00FF00u) | ((w >> 16) & 0xFFu) | ((w & 0xFFu) << 16);
}
WordLanes ByteSwapLanes(WordLanes w)
{
    return (w >> 24) | ((w >> 8) & 0xFF00u) | ((w << 8) & 0xFF0000u) | (w << 24);
}

// 5 to 7: four pixels at a time through the lanes, the rest one by one (the same top bits).
void ARGBToRGB565(const BlitterRowJob& job, const void*)
{
    const uint8_t* src = job.src0;
    uint8_t* dst = job.dst;
    const uint32_t count = job.count;
    uint32_t i = 0;
    for (; i + 4 <= count; i += 4)
    {
        WordLanes w;
        memcpy(&w, src + 4 * i, 16);
        const WordLanes packed = ((w >> 8) & 0xF8u) << 8 | ((w >> 16) & 0xFCu) << 3 | (w >> 27);
        const uint16_t out[4] = {static_cast<uint16_t>(packed[0]), static_cast<uint16_t>(packed[1]),
                                 static_cast<uint16_t>(packed[2]), static_cast<uint16_t>(packed[3])};
        memcpy(dst + 2 * i, out, 8);
    }
    for (; i < count; ++i)
        Encode8<7>(Decode8<5>(src + 4 * i), dst + 2 * i);
}

// 5 to a one-byte format: byte Byte of each word.
template <int Byte> void ExtractByteVector(const BlitterRowJob& job, const void*)
{
    for (uint32_t i = 0; i < job.count; i += 4)
    {
        const Lanes l = LoadLanes(job.src0 + 4 * i);
        uint8_t out[4];
        for (int k = 0; k < 4; ++k)
            out[k] = static_cast<uint8_t>(l.w[k] >> (8 * Byte));
        memcpy(job.dst + i, out, 4);
    }
}

// A one-byte format to 5: the byte times Spread, or'ed with Fill.
template <uint32_t Spread, uint32_t Fill> void SpreadByteVector(const BlitterRowJob& job, const void*)
{
    for (uint32_t i = 0; i < job.count; i += 4)
    {
        Lanes l;
        for (int k = 0; k < 4; ++k)
            l.w[k] = job.src0[i + k] * Spread | Fill;
        StoreLanes(job.dst + 4 * i, l);
    }
}

// 1001 to 3: each intensity byte three times; four pixels write 16 bytes (4 of slack).
void IntensityToRGBVector(const BlitterRowJob& job, const void*)
{
    for (uint32_t i = 0; i < job.count; i += 4)
    {
        uint32_t p[4];
        for (int k = 0; k < 4; ++k)
            p[k] = job.src0[i + k] * 0x010101u;
        const Lanes l = {{p[0] | (p[1] << 24), (p[1] >> 8) | (p[2] << 16), (p[2] >> 16) | (p[3] << 8), 0}};
        StoreLanes(job.dst + 3 * i, l);
    }
}

// 3-byte to 5: four pixels read from 16 bytes (4 of slack). Swap: the bytes are B, G, R.
template <bool Swap> void ThreeToARGBVector(const BlitterRowJob& job, const void*)
{
    for (uint32_t i = 0; i < job.count; i += 4)
    {
        const Lanes in = LoadLanes(job.src0 + 3 * i);
        const uint32_t p[4] = {in.w[0] & 0xFFFFFFu, ((in.w[0] >> 24) | (in.w[1] << 8)) & 0xFFFFFFu,
                               ((in.w[1] >> 16) | (in.w[2] << 16)) & 0xFFFFFFu, in.w[2] >> 8};
        Lanes out;
        for (int k = 0; k < 4; ++k)
            out.w[k] = Swap ? (ByteSwap(p[k]) | 0xFFu) : ((p[k] << 8) | 0xFFu);
        StoreLanes(job.dst + 4 * i, out);
    }
}

// 5 to a 3-byte format: four pixels write 16 bytes (4 of slack). Swap: B, G, R.
template <bool Swap> void ARGBToThreeVector(const BlitterRowJob& job, const void*)
{
    for (uint32_t i = 0; i < job.count; i += 4)
    {
        const Lanes in = LoadLanes(job.src0 + 4 * i);
        uint32_t p[4];
        for (int k = 0; k < 4; ++k)
            p[k] = Swap ? (ByteSwap(in.w[k]) & 0xFFFFFFu) : (in.w[k] >> 8);
        const Lanes out = {{p[0] | (p[1] << 24), (p[1] >> 8) | (p[2] << 16), (p[2] >> 16) | (p[3] << 8), 0}};
        StoreLanes(job.dst + 3 * i, out);
    }
}

// 5 to four floats times 1/255; Order gives the float element of A, R, G, B.
template <int A, int R, int G, int B> void ARGBToFloat4Vector(const BlitterRowJob& job, const void*)
{
    for (uint32_t i = 0; i < job.count; ++i)
    {
        const uint8_t* s = job.src0 + 4 * i;
        float out[4];
        out[A] = static_cast<float>(s[0]) * kByteToUnit;
        out[R] = static_cast<float>(s[1]) * kByteToUnit;
        out[G] = static_cast<float>(s[2]) * kByteToUnit;
        out[B] = static_cast<float>(s[3]) * kByteToUnit;
        memcpy(job.dst + 16 * i, out, 16);
    }
}

// Bytes over 255 into floats, element for element (63 to 18, 62 to 19).
void BytesToUnitVector(const BlitterRowJob& job, uint32_t elements)
{
    const uint32_t n = job.count * elements;
    for (uint32_t i = 0; i < n; i += 4)
    {
        float out[4];
        for (uint32_t k = 0; k < 4; ++k)
            out[k] = static_cast<float>(job.src0[i + k]) / 255.0f;
        memcpy(job.dst + 4 * i, out, 16);
    }
}
void R8ToRFloatVector(const BlitterRowJob& job, const void*)
{
    BytesToUnitVector(job, 1);
}
void RG16ToRGFloatVector(const BlitterRowJob& job, const void*)
{
    BytesToUnitVector(job, 2);
}

// Clamp-and-round of four floats at once: max with 0 (NaN gives 0), min with 1, x 255 + 0.5.
void UnitToBytes4(const float in[4], uint32_t out[4])
{
    for (int k = 0; k < 4; ++k)
    {
        float v = in[k] > 0.0f ? in[k] : 0.0f;
        v = v < 1.0f ? v : 1.0f;
        float scaled = v * 255.0f;
        scaled = scaled + 0.5f;
        out[k] = static_cast<uint32_t>(static_cast<int32_t>(scaled));
    }
}

// Float formats of Channels elements (R first) to 5; absent channels 255.
template <int Channels> void FloatToARGBVector(const BlitterRowJob& job, const void*)
{
    for (uint32_t i = 0; i < job.count; i += 4)
    {
        float r[4], g[4], b[4], a[4];
        for (uint32_t k = 0; k < 4; ++k)
        {
            const uint8_t* s = job.src0 + static_cast<size_t>(4 * Channels) * (i + k);
            r[k] = LoadF(s, 0);
            g[k] = Channels > 1 ? LoadF(s, 1) : 1.0f;
            b[k] = Channels > 2 ? LoadF(s, 2) : 1.0f;
            a[k] = Channels > 3 ? LoadF(s, 3) : 1.0f;
        }
        uint32_t rb[4], gb[4], bb[4], ab[4];
        UnitToBytes4(r, rb);
        UnitToBytes4(g, gb);
        UnitToBytes4(b, bb);
        UnitToBytes4(a, ab);
        Lanes out;
        for (int k = 0; k < 4; ++k)
            out.w[k] = ab[k] | (rb[k] << 8) | (gb[k] << 16) | (bb[k] << 24);
        StoreLanes(job.dst + 4 * i, out);
    }
}

// 18 to 63: four floats at a time.
void RFloatToR8Vector(const BlitterRowJob& job, const void*)
{
    for (uint32_t i = 0; i < job.count; i += 4)
    {
        float in[4];
        memcpy(in, job.src0 + 4 * i, 16);
        uint32_t bytes[4];
        UnitToBytes4(in, bytes);
        for (int k = 0; k < 4; ++k)
            job.dst[i + k] = static_cast<uint8_t>(bytes[k]);
    }
}

struct Registration
{
    int32_t src;
    int32_t dst;
    BlitterRowRoutine scalar;
    BlitterRowRoutine vector;
    uint8_t block;
    uint8_t slack;
};

#define QUARN_II(S, D) {S, D, &IntToInt<S, D>, nullptr, 0, 0}
#define QUARN_II_V(S, D, V, BLOCK, SLACK) {S, D, &IntToInt<S, D>, V, BLOCK, SLACK}
#define QUARN_IF(S, D) {S, D, &IntToFloat<S, D, false>, nullptr, 0, 0}
#define QUARN_IF_DIV(S, D, V, BLOCK) {S, D, &IntToFloat<S, D, true>, V, BLOCK, 0}
#define QUARN_FI(S, D) {S, D, &FloatToInt<S, D>, nullptr, 0, 0}
#define QUARN_FI_V(S, D, V, BLOCK, SLACK) {S, D, &FloatToInt<S, D>, V, BLOCK, SLACK}
#define QUARN_FF(S, D) {S, D, &FloatToFloat<S, D>, nullptr, 0, 0}

const Registration kRegistrations[] = {
    // From 5.
    QUARN_II(5, 1001),
    QUARN_II_V(5, 1, &ExtractByteVector<0>, 4, 0),
    {5, 7, &ARGBToRGB565, nullptr, 0, 0},
    QUARN_II_V(5, 3, &ARGBToThreeVector<false>, 4, 4),
    QUARN_II(5, 1002),
    QUARN_II(5, 2),
    QUARN_II_V(5, 8, &ARGBToThreeVector<true>, 4, 4),
    QUARN_II_V(5, 1000, &WordVector<&SwapBytes13>, 4, 0),
    QUARN_II(5, 13),
    QUARN_II_V(5, 14, &WordVector<&ByteSwapLanes>, 4, 0),
    QUARN_II_V(5, 4, &WordVector<&RotateRight8>, 4, 0),
    QUARN_II_V(5, 63, &ExtractByteVector<1>, 4, 0),
    QUARN_II(5, 62),
    QUARN_II(5, 9),
    QUARN_IF(5, 18),
    QUARN_IF(5, 19),
    QUARN_IF(5, 23),
    {5, 20, &IntToFloat<5, 20, false>, &ARGBToFloat4Vector<3, 0, 1, 2>, 4, 0},
    {5, 6, &IntToFloat<5, 6, false>, &ARGBToFloat4Vector<0, 1, 2, 3>, 4, 0},
    {5, 15, &ARGBToHalf<15>, nullptr, 0, 0},
    {5, 16, &ARGBToHalf<16>, nullptr, 0, 0},
    {5, 17, &ARGBToHalf<17>, nullptr, 0, 0},
    {5, 22, &IntToFloat<5, 22, true>, nullptr, 0, 0},
    // From 1001.
    QUARN_II_V(1001, 5, (&SpreadByteVector<0x01010100u, 0xFFu>), 4, 0),
    QUARN_II(1001, 7),
    QUARN_II_V(1001, 3, &IntensityToRGBVector, 4, 4),
    QUARN_II(1001, 2),
    // From the other integer formats.
    QUARN_II(1, 5),
    QUARN_II(7, 5),
    QUARN_II(7, 1001),
    QUARN_II(7, 3),
    QUARN_II(7, 2),
    QUARN_II(7, 8),
    QUARN_II_V(3, 5, &ThreeToARGBVector<false>, 4, 4),
    QUARN_II(3, 1001),
    QUARN_II(3, 7),
    QUARN_II(3, 2),
    QUARN_II(1002, 5),
    QUARN_II(1002, 4),
    QUARN_II(2, 5),
    QUARN_II(2, 1001),
    QUARN_II(2, 7),
    QUARN_II(2, 3),
    QUARN_II(2, 1000),
    QUARN_II_V(8, 5, &ThreeToARGBVector<true>, 4, 4),
    QUARN_II_V(1000, 5, &WordVector<&SwapBytes13>, 4, 0),
    QUARN_II(13, 5),
    QUARN_II(13, 1000),
    QUARN_II_V(14, 5, &WordVector<&ByteSwapLanes>, 4, 0),
    QUARN_II_V(14, 1000, &WordVector<&RotateLeft8>, 4, 0),
    QUARN_II_V(14, 4, &WordVector<&SwapBytes02>, 4, 0),
    QUARN_II_V(4, 5, &WordVector<&RotateLeft8>, 4, 0),
    QUARN_II(4, 1002),
    QUARN_II_V(4, 1000, &WordVector<&ByteSwapLanes>, 4, 0),
    QUARN_II_V(63, 5, (&SpreadByteVector<0x100u, 0xFFFF00FFu>), 4, 0),
    QUARN_IF_DIV(63, 18, &R8ToRFloatVector, 16),
    QUARN_II(62, 5),
    QUARN_IF_DIV(62, 19, &RG16ToRGFloatVector, 8),
    QUARN_II(9, 5),
    {9, 6, &R16ToARGBFloat, nullptr, 0, 0},
    // From the float formats.
    QUARN_FI_V(18, 5, &FloatToARGBVector<1>, 4, 0),
    QUARN_FI_V(18, 63, &RFloatToR8Vector, 16, 0),
    QUARN_FF(18, 19),
    QUARN_FF(18, 23),
    QUARN_FF(18, 20),
    QUARN_FF(18, 6),
    QUARN_FF(18, 15),
    QUARN_FF(18, 16),
    QUARN_FF(18, 17),
    QUARN_FI_V(19, 5, &FloatToARGBVector<2>, 4, 8),
    QUARN_FF(19, 18),
    QUARN_FF(19, 23),
    QUARN_FF(19, 20),
    QUARN_FF(19, 6),
    QUARN_FF(19, 15),
    QUARN_FF(19, 16),
    QUARN_FF(19, 17),
    QUARN_FI_V(23, 5, &FloatToARGBVector<3>, 4, 4),
    QUARN_FF(23, 18),
    QUARN_FF(23, 19),
    QUARN_FF(23, 20),
    QUARN_FF(23, 6),
    QUARN_FF(23, 15),
    QUARN_FF(23, 16),
    QUARN_FF(23, 17),
    QUARN_FI_V(20, 5, &FloatToARGBVector<4>, 4, 0),
    QUARN_FF(20, 18),
    QUARN_FF(20, 19),
    QUARN_FF(20, 23),
    QUARN_FF(20, 6),
    QUARN_FF(20, 15),
    QUARN_FF(20, 16),
    QUARN_FF(20, 17),
    QUARN_FF(20, 22),
    QUARN_FI(6, 5),
    {6, 9, &ARGBFloatToR16, nullptr, 0, 0},
    QUARN_FF(6, 18),
    QUARN_FF(6, 19),
    QUARN_FF(6, 23),
    QUARN_FF(6, 20),
    QUARN_FF(6, 15),
    QUARN_FF(6, 16),
    QUARN_FF(6, 17),
    QUARN_FI(15, 5),
    QUARN_FF(15, 18),
    QUARN_FF(15, 19),
    QUARN_FF(15, 23),
    QUARN_FF(15, 20),
    QUARN_FF(15, 6),
    QUARN_FF(15, 16),
    QUARN_FF(15, 17),
    QUARN_FI(16, 5),
    QUARN_FF(16, 18),
    QUARN_FF(16, 19),
    QUARN_FF(16, 23),
    QUARN_FF(16, 20),
    QUARN_FF(16, 6),
    QUARN_FF(16, 15),
    QUARN_FF(16, 17),
    QUARN_FI(17, 5),
    QUARN_FF(17, 18),
    QUARN_FF(17, 19),
    QUARN_FF(17, 23),
    QUARN_FF(17, 20),
    QUARN_FF(17, 6),
    QUARN_FF(17, 15),
    QUARN_FF(17, 16),
    QUARN_FI(22, 5),
    QUARN_FF(22, 20),
};

#undef QUARN_II
#undef QUARN_II_V
#undef QUARN_IF
#undef QUARN_IF_DIV
#undef QUARN_FI
#undef QUARN_FI_V
#undef QUARN_FF

BlitterConverterEntry* Cell(int srcIndex, int dstIndex)
{
    return &s_Matrix[(srcIndex - 1) * kMatrixSide + (dstIndex - 1)];
}

BlitterRowConverter ConverterOf(const BlitterConverterEntry* entry)
{
    if (entry == nullptr || entry->scalar == nullptr)
        return BlitterRowConverter();
    return MakeBlitterRowConverter(*entry);
}
} // namespace BlitterConvertersDetail

const uint8_t* GetLuminanceWeightTable()
{
    BlitterEnsureTables();
    return BlitterConvertersDetail::s_Luminance;
}

int BlitterFormatIndex(int32_t format)
{
    using namespace BlitterConvertersDetail;
    if (format >= 0 && format < kLowIndexCount)
        return s_LowIndex[format];
    if (format >= kHighIndexBase && format < kHighIndexBase + kHighIndexCount)
        return s_HighIndex[format - kHighIndexBase];
    return 0;
}

void BlitterInitTables()
{
    using namespace BlitterConvertersDetail;
    for (int i = 0; i < kBlitterFormatCount; ++i)
    {
        const int32_t format = kBlitterFormatIndexList[i];
        if (format >= kHighIndexBase)
            s_HighIndex[format - kHighIndexBase] = static_cast<uint8_t>(i + 1);
        else
            s_LowIndex[format] = static_cast<uint8_t>(i + 1);
    }
    for (int v = 0; v < 256; ++v)
    {
        const float value = static_cast<float>(v);
        s_Luminance[v * 3] = static_cast<uint8_t>(value * 0.299f);
        s_Luminance[v * 3 + 1] = static_cast<uint8_t>(value * 0.587f);
        s_Luminance[v * 3 + 2] = static_cast<uint8_t>(value * 0.114f);
        s_ByteToHalf[v] = FloatToHalf(value * kByteToUnit);
    }
    for (const Registration& r : kRegistrations)
    {
        BlitterConverterEntry& entry = *Cell(BlitterFormatIndex(r.src), BlitterFormatIndex(r.dst));
        entry.scalar = r.scalar;
        entry.vector = r.vector;
        entry.block = r.block;
        entry.slack = r.slack;
        entry.data = nullptr;
    }
}

void BlitterResetTables()
{
    using namespace BlitterConvertersDetail;
    std::lock_guard<std::mutex> lock(s_InitMutex);
    for (BlitterConverterEntry& entry : s_Matrix)
        entry = BlitterConverterEntry();
    s_TablesReady.store(false, std::memory_order_release);
}

void BlitterEnsureTables()
{
    using namespace BlitterConvertersDetail;
    if (s_TablesReady.load(std::memory_order_acquire))
        return;
    // Only the first blits wait here; afterwards the flag alone is read.
    std::lock_guard<std::mutex> lock(s_InitMutex);
    if (s_TablesReady.load(std::memory_order_relaxed))
        return;
    BlitterInitTables();
    s_TablesReady.store(true, std::memory_order_release);
}

const BlitterConverterEntry* BlitterGetConverterEntry(int32_t srcFormat, int32_t dstFormat)
{
    BlitterEnsureTables();
    const int s = BlitterFormatIndex(srcFormat);
    const int d = BlitterFormatIndex(dstFormat);
    if (s == 0 || d == 0)
        return nullptr;
    return BlitterConvertersDetail::Cell(s, d);
}

BlitterRowConverter BlitterGetConverter(int32_t srcFormat, int32_t dstFormat)
{
    return BlitterConvertersDetail::ConverterOf(BlitterGetConverterEntry(srcFormat, dstFormat));
}

BlitterRowConverter BlitterGetRowKernel(int32_t formatA, int32_t formatB, BlitterKernelKind kind)
{
    switch (kind)
    {
    case BlitterKernelKind::Converter:
        return BlitterGetConverter(formatA, formatB);
    case BlitterKernelKind::Point:
    {
        const BlitterConverterEntry point = NearestRowFunction(formatA);
        return BlitterRowConverter{point.scalar, point.data};
    }
    case BlitterKernelKind::Bilinear:
    {
        const BlitterConverterEntry bilinear = BilinearRowFunction(formatA);
        return BlitterRowConverter{bilinear.scalar, bilinear.data};
    }
    }
    return BlitterRowConverter();
}

BlitterConversion::BlitterConversion(BlitterConversion&& other) noexcept
{
    *this = std::move(other);
}

BlitterConversion& BlitterConversion::operator=(BlitterConversion&& other) noexcept
{
    if (this != &other)
    {
        QUARN_FREE(kMemTempAlloc, tempRow);
        twoStep = other.twoStep;
        first = other.first;
        second = other.second;
        tempRow = std::exchange(other.tempRow, nullptr);
        tempCapacity = std::exchange(other.tempCapacity, 0u);
        intermediateBytesPerPixel = other.intermediateBytesPerPixel;
    }
    return *this;
}

BlitterConversion::~BlitterConversion()
{
    QUARN_FREE(kMemTempAlloc, tempRow);
}

BlitterConversion BlitterGetConversion(int32_t srcFormat, int32_t dstFormat)
{
    BlitterConversion conversion;
    conversion.first = BlitterGetConverter(srcFormat, dstFormat);
    if (conversion.first.IsValid())
        return conversion;
    const int32_t hub =
        IsFloatPixelFormat(srcFormat) && IsFloatPixelFormat(dstFormat) ? kTexFormatRGBAFloat : kTexFormatARGB32;
    conversion.twoStep = true;
    conversion.first = BlitterGetConverter(srcFormat, hub);
    conversion.second = BlitterGetConverter(hub, dstFormat);
    conversion.intermediateBytesPerPixel = GetPixelFormatDesc(hub).BytesPerPixel();
    return conversion;
}

void BlitterEnsureTempRow(BlitterConversion& conversion, uint32_t pixels)
{
    if (conversion.tempCapacity >= pixels)
        return;
    QUARN_FREE(kMemTempAlloc, conversion.tempRow);
    conversion.tempRow = static_cast<uint8_t*>(
        QUARN_MALLOC(kMemTempAlloc, static_cast<size_t>(pixels) * conversion.intermediateBytesPerPixel));
    conversion.tempCapacity = pixels;
}

void BlitterConvertRow(BlitterConversion& conversion, const BlitterRowJob& job)
{
    if (!conversion.twoStep)
    {
        conversion.first.Run(job);
        return;
    }
    BlitterEnsureTempRow(conversion, job.count);
    BlitterRowJob first = job;
    first.dst = conversion.tempRow;
    first.dstBytesPerPixel = static_cast<uint8_t>(conversion.intermediateBytesPerPixel);
    conversion.first.Run(first);
    BlitterRowJob second = job;
    second.src0 = conversion.tempRow;
    second.srcBytesPerPixel = static_cast<uint8_t>(conversion.intermediateBytesPerPixel);
    conversion.second.Run(second);
}

void BlitterRemap(const ImageReference& src, const ImageReference& dst)
{
    BlitterConversion conversion = BlitterGetConversion(src.format, dst.format);
    QUARN_LOG_RETURN_VOID_IF(!conversion.IsValid(), kModeError,
                             Format("Remapping between formats %d -> %d is not supported", src.format, dst.format)
                                 .c_str(),
                             "BlitterRemap", __LINE__);
    if (src.data == nullptr || dst.data == nullptr)
        return;
    const int32_t rows = std::min(src.height, dst.height);
    const int32_t width = std::min(src.width, dst.width);
    if (rows <= 0 || width <= 0)
        return;
    BlitterRowJob job;
    job.count = static_cast<uint32_t>(width);
    job.srcWidth = static_cast<uint32_t>(src.width);
    job.srcBytesPerPixel = static_cast<uint8_t>(GetPixelFormatDesc(src.format).BytesPerPixel());
    job.dstBytesPerPixel = static_cast<uint8_t>(GetPixelFormatDesc(dst.format).BytesPerPixel());
    for (int32_t row = 0; row < rows; ++row)
    {
        job.src0 = job.src1 = src.data + static_cast<ptrdiff_t>(row) * src.rowPitch;
        job.dst = dst.data + static_cast<ptrdiff_t>(row) * dst.rowPitch;
        BlitterConvertRow(conversion, job);
    }
}
