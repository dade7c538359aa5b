// The blitter's vector converters: 16-byte groups of lanes, whole blocks of pixels only
// (BlitterVectorRow runs the scalar routine on the rest), and the rows of the pairs that have one.
#include "Runtime/Graphics/Image/BlitterConvertersInternal.h"

#include <cstring>

namespace BlitterConvertersDetail
{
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

// A 4-byte format to a 3-byte one: Pick gives each word's three bytes in the low 24 bits; four
// pixels write 16 bytes (4 of slack).
template <uint32_t (*Pick)(uint32_t)> void FourToThreeVector(const BlitterRowJob& job, const void*)
{
    for (uint32_t i = 0; i < job.count; i += 4)
    {
        const Lanes in = LoadLanes(job.src0 + 4 * i);
        uint32_t p[4];
        for (int k = 0; k < 4; ++k)
            p[k] = Pick(in.w[k]);
        const Lanes out = {{p[0] | (p[1] << 24), (p[1] >> 8) | (p[2] << 16), (p[2] >> 16) | (p[3] << 8), 0}};
        StoreLanes(job.dst + 3 * i, out);
    }
}
// 5 to 3: A, R, G, B to R, G, B.
uint32_t ARGBToRGBWord(uint32_t w)
{
    return w >> 8;
}
// 5 to 8: A, R, G, B to B, G, R.
uint32_t ARGBToBGRWord(uint32_t w)
{
    return ByteSwap(w) & 0xFFFFFFu;
}
// 4 to 3: R, G, B, A to R, G, B.
uint32_t RGBAToRGBWord(uint32_t w)
{
    return w & 0xFFFFFFu;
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

const VectorRegistration kVectorRegistrations[] = {
    {5, 1, &ExtractByteVector<0>, 4, 0},
    {5, 3, &FourToThreeVector<&ARGBToRGBWord>, 4, 4},
    {5, 8, &FourToThreeVector<&ARGBToBGRWord>, 4, 4},
    {5, 1000, &WordVector<&SwapBytes13>, 4, 0},
    {5, 14, &WordVector<&ByteSwapLanes>, 4, 0},
    {5, 4, &WordVector<&RotateRight8>, 4, 0},
    {5, 63, &ExtractByteVector<1>, 4, 0},
    {5, 20, &ARGBToFloat4Vector<3, 0, 1, 2>, 4, 0},
    {5, 6, &ARGBToFloat4Vector<0, 1, 2, 3>, 4, 0},
    {1001, 5, (&SpreadByteVector<0x01010100u, 0xFFu>), 4, 0},
    {1001, 3, &IntensityToRGBVector, 4, 4},
    {3, 5, &ThreeToARGBVector<false>, 4, 4},
    {8, 5, &ThreeToARGBVector<true>, 4, 4},
    {1000, 5, &WordVector<&SwapBytes13>, 4, 0},
    {14, 5, &WordVector<&ByteSwapLanes>, 4, 0},
    {14, 1000, &WordVector<&RotateLeft8>, 4, 0},
    {14, 4, &WordVector<&SwapBytes02>, 4, 0},
    {4, 5, &WordVector<&RotateLeft8>, 4, 0},
    {4, 1000, &WordVector<&ByteSwapLanes>, 4, 0},
    {4, 3, &FourToThreeVector<&RGBAToRGBWord>, 4, 4},
    {63, 5, (&SpreadByteVector<0x100u, 0xFFFF00FFu>), 4, 0},
    {63, 18, &R8ToRFloatVector, 16, 0},
    {62, 19, &RG16ToRGFloatVector, 8, 0},
    {18, 5, &FloatToARGBVector<1>, 4, 0},
    {18, 63, &RFloatToR8Vector, 16, 0},
    {19, 5, &FloatToARGBVector<2>, 4, 8},
    {23, 5, &FloatToARGBVector<3>, 4, 4},
    {20, 5, &FloatToARGBVector<4>, 4, 0},
};
} // namespace BlitterConvertersDetail

BlitterConvertersDetail::RegistrationRows<BlitterConvertersDetail::VectorRegistration>
BlitterConvertersDetail::GetVectorRegistrations()
{
    return {kVectorRegistrations, sizeof(kVectorRegistrations) / sizeof(kVectorRegistrations[0])};
}
