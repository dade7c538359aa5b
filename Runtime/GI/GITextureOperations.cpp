#include "Runtime/GI/GITextureOperations.h"

#include "Runtime/Math/HalfFloat.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstring>
#include <utility>

namespace
{
constexpr int32_t kChannels = 4;
constexpr int32_t kMaxNeighbours = 9;
constexpr float kByteScale = 255.0f;

// The neighbour offsets of a texel by its position class: row class (0 top, 1 inside, 2 bottom) times 3
// plus column class (0 left, 1 inside, 2 right). Each list is the part of the 3 x 3 block inside the
// image, in row order; the texel itself (0) is in every list, and being empty it adds nothing.
struct NeighbourLists
{
    int32_t offsets[9][kMaxNeighbours];
    int32_t counts[9];

    explicit NeighbourLists(int32_t rowLength)
    {
        for (int32_t rowClass = 0; rowClass < 3; ++rowClass)
            for (int32_t columnClass = 0; columnClass < 3; ++columnClass)
            {
                const int32_t list = rowClass * 3 + columnClass;
                counts[list] = 0;
                for (int32_t dy = -1; dy <= 1; ++dy)
                    for (int32_t dx = -1; dx <= 1; ++dx)
                    {
                        if ((rowClass == 0 && dy < 0) || (rowClass == 2 && dy > 0) || (columnClass == 0 && dx < 0) ||
                            (columnClass == 2 && dx > 0))
                            continue;
                        offsets[list][counts[list]++] = dy * rowLength + dx;
                    }
            }
    }
};

int32_t PositionClass(int32_t coordinate, int32_t size)
{
    return coordinate == 0 ? 0 : (coordinate == size - 1 ? 2 : 1);
}

// Texels are kChannels values of T; Average fills one empty texel from its neighbours.
template <class T, class Average, class MaskedAverage>
void DilatePass(T*& src, T*& dst, int32_t width, int32_t height, int32_t rowLength, const uint32_t* mask,
                Average average, MaskedAverage maskedAverage, bool (*covered)(const T* texel))
{
    const NeighbourLists lists(rowLength);
    for (int32_t y = 0; y < height; ++y)
    {
        const int32_t rowClass = PositionClass(y, height);
        for (int32_t x = 0; x < width; ++x)
        {
            const int32_t texel = y * rowLength + x;
            const T* from = src + static_cast<ptrdiff_t>(texel) * kChannels;
            T* to = dst + static_cast<ptrdiff_t>(texel) * kChannels;
            if (covered(from))
            {
                std::memcpy(to, from, sizeof(T) * kChannels);
                continue;
            }
            const int32_t list = rowClass * 3 + PositionClass(x, width);
            if (mask != nullptr)
                maskedAverage(from, to, lists.offsets[list], lists.counts[list], mask + texel);
            else
                average(from, to, lists.offsets[list], lists.counts[list]);
        }
    }
    std::swap(src, dst);
}

bool IsCoveredRGBA8(const uint8_t* texel)
{
    return texel[3] != 0;
}

// A half is zero when all bits but the sign are clear.
bool IsCoveredRGBAHalf(const uint16_t* texel)
{
    return (texel[3] & 0x7FFFu) != 0;
}

void AverageRGBA8(const uint8_t* src, uint8_t* dst, const int32_t* offsets, int32_t count, const uint32_t* mask)
{
    int32_t covered = 0;
    float total = 0.0f;
    float sums[3] = {0.0f, 0.0f, 0.0f};
    for (int32_t i = 0; i < count; ++i)
    {
        if (mask != nullptr && mask[offsets[i]] != *mask)
            continue;
        const uint8_t* texel = src + static_cast<ptrdiff_t>(offsets[i]) * kChannels;
        if (texel[3] == 0)
            continue;
        const float a = texel[3] / kByteScale;
        ++covered;
        total += a;
        for (int32_t c = 0; c < 3; ++c)
            sums[c] += a * (texel[c] / kByteScale);
    }
    if (covered == 0)
        return;
    for (int32_t c = 0; c < 3; ++c)
        dst[c] = static_cast<uint8_t>(static_cast<int32_t>(sums[c] / total * kByteScale));
    dst[3] = static_cast<uint8_t>(static_cast<int32_t>(total / static_cast<float>(covered) * kByteScale));
}

void AverageRGBAHalf(const uint16_t* src, uint16_t* dst, const int32_t* offsets, int32_t count, const uint32_t* mask)
{
    int32_t covered = 0;
    float total = 0.0f;
    float sums[3] = {0.0f, 0.0f, 0.0f};
    for (int32_t i = 0; i < count; ++i)
    {
        if (mask != nullptr && mask[offsets[i]] != *mask)
            continue;
        const uint16_t* texel = src + static_cast<ptrdiff_t>(offsets[i]) * kChannels;
        if (!IsCoveredRGBAHalf(texel))
            continue;
        const float a = HalfToFloat(texel[3]);
        ++covered;
        total += a;
        for (int32_t c = 0; c < 3; ++c)
            sums[c] += a * HalfToFloat(texel[c]);
    }
    if (covered == 0)
        return;
    for (int32_t c = 0; c < 3; ++c)
        dst[c] = FloatToHalf(sums[c] / total);
    dst[3] = FloatToHalf(total / static_cast<float>(covered));
}

template <class T, class Mean> void Downsample(T* image, int32_t width, int32_t height, int32_t rowLength, Mean mean)
{
    const int32_t outWidth = width / 2;
    const int32_t outHeight = height / 2;
    const int32_t outRow = rowLength / 2;
    // Each result texel lies at or before the first texel of the block it reads, so writing from the
    // start only overwrites blocks already read.
    for (int32_t y = 0; y < outHeight; ++y)
        for (int32_t x = 0; x < outWidth; ++x)
        {
            const T* top = image + (static_cast<ptrdiff_t>(y) * 2 * rowLength + x * 2) * kChannels;
            const T* bottom = top + static_cast<ptrdiff_t>(rowLength) * kChannels;
            T* out = image + (static_cast<ptrdiff_t>(y) * outRow + x) * kChannels;
            for (int32_t c = 0; c < kChannels; ++c)
                out[c] = mean(top[c], top[kChannels + c], bottom[c], bottom[kChannels + c]);
        }
}

template <class T, class Dilate, class Halve>
void DilateAndDownsample(const T* image, int32_t width, int32_t height, int32_t halvings, int32_t passes, T* output,
                         const uint32_t* chartValues, Dilate dilate, Halve halve)
{
    const size_t values = static_cast<size_t>(width) * static_cast<size_t>(height) * kChannels;
    dynamic_array<T> first(values, T(0), kMemTempAlloc);
    dynamic_array<T> second(values, T(0), kMemTempAlloc);
    std::memcpy(first.data(), image, values * sizeof(T));
    T* current = first.data();
    T* other = second.data();
    for (int32_t i = 0; i < passes; ++i)
        dilate(current, other, width, height, width, chartValues);
    for (int32_t i = 0; i < halvings; ++i)
    {
        halve(current, width, height, width);
        width /= 2;
        height /= 2;
    }
    std::memcpy(output, current, static_cast<size_t>(width) * static_cast<size_t>(height) * kChannels * sizeof(T));
}
} // namespace

void AverageCoveredRGBA8(const uint8_t* src, uint8_t* dst, const int32_t* offsets, int32_t count)
{
    AverageRGBA8(src, dst, offsets, count, nullptr);
}

void AverageCoveredMaskedRGBA8(const uint8_t* src, uint8_t* dst, const int32_t* offsets, int32_t count,
                               const uint32_t* mask)
{
    AverageRGBA8(src, dst, offsets, count, mask);
}

void AverageCoveredRGBAHalf(const uint16_t* src, uint16_t* dst, const int32_t* offsets, int32_t count)
{
    AverageRGBAHalf(src, dst, offsets, count, nullptr);
}

void AverageCoveredMaskedRGBAHalf(const uint16_t* src, uint16_t* dst, const int32_t* offsets, int32_t count,
                                  const uint32_t* mask)
{
    AverageRGBAHalf(src, dst, offsets, count, mask);
}

void DilateRGBA8(uint8_t*& src, uint8_t*& dst, int32_t width, int32_t height, int32_t rowLength, const uint32_t* mask)
{
    DilatePass<uint8_t>(src, dst, width, height, rowLength, mask, AverageCoveredRGBA8, AverageCoveredMaskedRGBA8,
                        IsCoveredRGBA8);
}

void DilateRGBAHalf(uint16_t*& src, uint16_t*& dst, int32_t width, int32_t height, int32_t rowLength,
                    const uint32_t* mask)
{
    DilatePass<uint16_t>(src, dst, width, height, rowLength, mask, AverageCoveredRGBAHalf, AverageCoveredMaskedRGBAHalf,
                         IsCoveredRGBAHalf);
}

void Downsample2xRGBA8(uint8_t* image, int32_t width, int32_t height, int32_t rowLength)
{
    Downsample(image, width, height, rowLength,
               [](uint8_t a, uint8_t b, uint8_t c, uint8_t d)
               { return static_cast<uint8_t>((static_cast<uint32_t>(a) + b + c + d) >> 2); });
}

void Downsample2xRGBAHalf(uint16_t* image, int32_t width, int32_t height, int32_t rowLength)
{
    Downsample(image, width, height, rowLength,
               [](uint16_t a, uint16_t b, uint16_t c, uint16_t d)
               { return FloatToHalf((HalfToFloat(a) + HalfToFloat(b) + HalfToFloat(c) + HalfToFloat(d)) * 0.25f); });
}

void ConvertARGBToRGBA(uint8_t* image, int32_t width, int32_t height)
{
    const size_t texels = static_cast<size_t>(width) * static_cast<size_t>(height);
    for (size_t i = 0; i < texels; ++i)
    {
        uint8_t* texel = image + i * kChannels;
        const uint8_t alpha = texel[0];
        texel[0] = texel[1];
        texel[1] = texel[2];
        texel[2] = texel[3];
        texel[3] = alpha;
    }
}

void DilateRGBA32(uint8_t*& src, uint8_t*& dst, int32_t width, int32_t height, const uint32_t* chartValues)
{
    DilateRGBA8(src, dst, width, height, width, chartValues);
}

void DownsampleRGBA32(uint8_t* pixels, int32_t width, int32_t height)
{
    Downsample2xRGBA8(pixels, width, height, width);
}

void DownsampleRGBAHalf(uint16_t* pixels, int32_t width, int32_t height)
{
    Downsample2xRGBAHalf(pixels, width, height, width);
}

void SwizzleARGBToRGBA(uint8_t* pixels, int32_t width, int32_t height)
{
    ConvertARGBToRGBA(pixels, width, height);
}

void DilateAndDownsampleRGBA32(const uint8_t* image, int32_t width, int32_t height, int32_t halvings,
                               int32_t dilationPasses, uint8_t* output, const uint32_t* chartValues)
{
    DilateAndDownsample(image, width, height, halvings, dilationPasses, output, chartValues, DilateRGBA8,
                        Downsample2xRGBA8);
}

void DilateAndDownsampleRGBAHalf(const uint16_t* image, int32_t width, int32_t height, int32_t halvings,
                                 int32_t dilationPasses, uint16_t* output, const uint32_t* chartValues)
{
    DilateAndDownsample(image, width, height, halvings, dilationPasses, output, chartValues, DilateRGBAHalf,
                        Downsample2xRGBAHalf);
}
