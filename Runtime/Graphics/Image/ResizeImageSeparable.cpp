/*
 * Resizes in two passes over floats: BuildAxis turns each axis into lists of source indices and
 * weights, the first pass filters the source rows across into a scratch image dstWidth wide and
 * srcHeight high, and the second sums those rows down into destination rows. Filter choice, edge
 * handling and normalising are settled in BuildAxis, so the passes just multiply and add. Load and
 * Store hide the element type from them.
 */
#include "Runtime/Graphics/Image/ResizeImageSeparable.h"

#include "Runtime/Utilities/dynamic_array.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace ResizeImageSeparableCpp
{
// Two cubic pieces, for distances below 1 and from 1 to 2, shaped by b and c. With b = 1 and c = 0
// the weights at distances 0 and 1 are 4/6 and 1/6.
float Mitchell(float x, float b, float c)
{
    x = std::fabs(x);
    if (x < 1.0f)
        return ((12.0f - 9.0f * b - 6.0f * c) * x * x * x + (-18.0f + 12.0f * b + 6.0f * c) * x * x + (6.0f - 2.0f * b)) /
               6.0f;
    if (x < 2.0f)
        return ((-b - 6.0f * c) * x * x * x + (6.0f * b + 30.0f * c) * x * x + (-12.0f * b - 48.0f * c) * x +
                (8.0f * b + 24.0f * c)) /
               6.0f;
    return 0.0f;
}

// Radius beyond which the kernel is 0, before any stretch. A filter with a wider kernel needs its
// own case, or BuildAxis would cut off its tails.
float Support(ResizeFilter filter)
{
    switch (filter)
    {
    case ResizeFilter::Box:
        return 0.5f;
    case ResizeFilter::Triangle:
        return 1.0f;
    default:
        return 2.0f;
    }
}

// The source index an edge mode gives a position outside [0, size); -1 for none (a zero edge).
int32_t EdgeIndex(int32_t index, int32_t size, ResizeEdge edge)
{
    if (index >= 0 && index < size)
        return index;
    switch (edge)
    {
    case ResizeEdge::Clamp:
        return std::clamp(index, 0, size - 1);
    case ResizeEdge::Reflect:
    {
        // The edge pixel is repeated: with size 4, index -1 becomes 7 and then 0, and index 4
        // becomes 3. The remainder takes the sign of the index, hence the correction.
        const int32_t period = 2 * size;
        int32_t m = index % period;
        if (m < 0)
            m += period;
        return m < size ? m : period - 1 - m;
    }
    case ResizeEdge::Wrap:
    {
        int32_t m = index % size;
        return m < 0 ? m + size : m;
    }
    case ResizeEdge::Zero:
        return -1;
    }
    return -1;
}

struct Tap
{
    int32_t index;
    float weight;
};

// Per destination pixel of one axis: its run of taps in `taps`, normalised to sum to 1.
struct AxisTaps
{
    explicit AxisTaps(MemLabelId label) : taps(label), first(label) {}
    dynamic_array<Tap> taps;
    // Pixel i owns taps first[i] up to, but not including, first[i + 1]; the extra entry closes
    // the last run, and equal neighbours mean an empty one.
    dynamic_array<uint32_t> first; // size + 1 entries
};

void BuildAxis(int32_t srcSize, int32_t dstSize, ResizeFilter filter, ResizeEdge edge, AxisTaps& out)
{
    const float scale = static_cast<float>(dstSize) / static_cast<float>(srcSize);
    // Decided per axis, so an image made wider but shorter uses the B-spline across and Mitchell
    // down.
    if (filter == ResizeFilter::Default)
        filter = scale >= 1.0f ? ResizeFilter::CubicBSpline : ResizeFilter::Mitchell;
    const float stretch = std::min(scale, 1.0f); // a reduction widens the kernel over the source
    const float support = Support(filter) / stretch;
    out.first.resize_uninitialized(static_cast<size_t>(dstSize) + 1);
    for (int32_t i = 0; i < dstSize; ++i)
    {
        out.first[i] = static_cast<uint32_t>(out.taps.size());
        // Pixel centres lie at half positions. Halving 4 pixels with Box gives scale 0.5, support
        // 1 and, for i = 0, centre 0.5: source pixels 0 and 1 both weigh 1 and normalise to 0.5.
        const float centre = (static_cast<float>(i) + 0.5f) / scale - 0.5f;
        const int32_t lo = static_cast<int32_t>(std::ceil(centre - support));
        const int32_t hi = static_cast<int32_t>(std::floor(centre + support));
        float sum = 0.0f;
        for (int32_t j = lo; j <= hi; ++j)
        {
            const float weight = EvaluateResizeFilter(filter, (static_cast<float>(j) - centre) * stretch);
            const int32_t index = EdgeIndex(j, srcSize, edge);
            sum += weight; // a zero edge still counts, so the border darkens towards 0
            // Clamped positions may add several taps with the same index; the passes simply add
            // them up.
            if (weight != 0.0f && index >= 0)
                out.taps.push_back(Tap{index, weight});
        }
        // The divisor includes the weights a zero edge dropped. Enlarging 2 pixels to 4 with
        // Triangle, pixel 0 has weight 0.25 outside and 0.75 inside, so a zero edge leaves it at
        // 0.75 of source pixel 0.
        if (sum != 0.0f)
            for (size_t t = out.first[i]; t < out.taps.size(); ++t)
                out.taps[t].weight /= sum;
    }
    out.first[dstSize] = static_cast<uint32_t>(out.taps.size());
}

// memcpy reads the wider types because row pitches need not keep them aligned. 32-bit integers
// above 2^24 can lose low bits as floats.
float Load(const uint8_t* p, ResizeDataType type)
{
    switch (type)
    {
    case ResizeDataType::UInt8:
        return *p;
    case ResizeDataType::UInt16:
    {
        uint16_t v;
        memcpy(&v, p, 2);
        return v;
    }
    case ResizeDataType::UInt32:
    {
        uint32_t v;
        memcpy(&v, p, 4);
        return static_cast<float>(v);
    }
    case ResizeDataType::Float:
    {
        float v;
        memcpy(&v, p, 4);
        return v;
    }
    }
    return 0.0f;
}

template <class T> void StoreRounded(uint8_t* p, float v, double max)
{
    // Kernels with negative lobes can overshoot the range at sharp edges, so the clamp precedes
    // the cast. It works in double because a float cannot hold 4294967295: it would become 2^32
    // and overflow uint32_t.
    const double rounded = std::floor(std::clamp(static_cast<double>(v), 0.0, max) + 0.5);
    const T stored = static_cast<T>(std::min(rounded, max));
    memcpy(p, &stored, sizeof(T));
}

void Store(uint8_t* p, float v, ResizeDataType type)
{
    switch (type)
    {
    case ResizeDataType::UInt8:
        StoreRounded<uint8_t>(p, v, 255.0);
        return;
    case ResizeDataType::UInt16:
        StoreRounded<uint16_t>(p, v, 65535.0);
        return;
    case ResizeDataType::UInt32:
        StoreRounded<uint32_t>(p, v, 4294967295.0);
        return;
    case ResizeDataType::Float:
        memcpy(p, &v, 4);
        return;
    }
}

int32_t ElementBytes(ResizeDataType type)
{
    switch (type)
    {
    case ResizeDataType::UInt8:
        return 1;
    case ResizeDataType::UInt16:
        return 2;
    default:
        return 4;
    }
}

bool ValidFilter(ResizeFilter filter)
{
    // The enum can carry any integer cast into it; these bounds follow the enumerator values and
    // must grow with them.
    return static_cast<int32_t>(filter) >= 0 && static_cast<int32_t>(filter) <= 6;
}

bool ValidEdge(ResizeEdge edge)
{
    return static_cast<int32_t>(edge) >= 1 && static_cast<int32_t>(edge) <= 4;
}

bool ValidType(ResizeDataType type)
{
    return static_cast<int32_t>(type) >= 0 && static_cast<int32_t>(type) <= 3;
}
} // namespace ResizeImageSeparableCpp

float EvaluateResizeFilter(ResizeFilter filter, float x)
{
    using namespace ResizeImageSeparableCpp;
    const float ax = std::fabs(x);
    switch (filter)
    {
    case ResizeFilter::Box:
        // The bound is inclusive, so a source pixel exactly halfway between two destination pixels
        // counts for both instead of neither.
        return ax <= 0.5f ? 1.0f : 0.0f;
    case ResizeFilter::Triangle:
        return ax < 1.0f ? 1.0f - ax : 0.0f;
    case ResizeFilter::Default:
    case ResizeFilter::CubicBSpline:
        return Mitchell(x, 1.0f, 0.0f);
    case ResizeFilter::CatmullRom:
        return Mitchell(x, 0.0f, 0.5f);
    case ResizeFilter::Mitchell:
        return Mitchell(x, 1.0f / 3.0f, 1.0f / 3.0f);
    case ResizeFilter::NonNegativeMitchell:
        // The lift of 2/27 across a kernel 4 wide adds 8/27 to an area of 1, and 27/35 brings it
        // back to 1. Without the test on ax the lift would also apply outside the support.
        return ax < 2.0f ? (Mitchell(x, 1.0f / 3.0f, 1.0f / 3.0f) + 2.0f / 27.0f) * 27.0f / 35.0f : 0.0f;
    }
    return 0.0f;
}

bool ResizeImageSeparable(const ResizeImageArgs& a)
{
    using namespace ResizeImageSeparableCpp;
    if (a.channels < 1 || a.channels > kMaxResizeChannels || a.alphaChannel >= a.channels ||
        !ValidFilter(a.filterX) || !ValidFilter(a.filterY) || !ValidEdge(a.edgeX) || !ValidEdge(a.edgeY) ||
        !ValidType(a.type) || a.src == nullptr || a.dst == nullptr || a.srcWidth <= 0 || a.srcHeight <= 0 ||
        a.dstWidth <= 0 || a.dstHeight <= 0)
        return false;
    AxisTaps across(a.scratchLabel);
    AxisTaps down(a.scratchLabel);
    BuildAxis(a.srcWidth, a.dstWidth, a.filterX, a.edgeX, across);
    BuildAxis(a.srcHeight, a.dstHeight, a.filterY, a.edgeY, down);

    const int32_t element = ElementBytes(a.type);
    const int32_t pixel = element * a.channels;
    const size_t rowFloats = static_cast<size_t>(a.dstWidth) * a.channels;
    // Each source row filtered across, then each destination row summed down those rows.
    dynamic_array<float> rows(a.scratchLabel);
    // Zeroed because the first pass adds into it. It holds a row of floats per source row, so its
    // memory grows with source height and destination width.
    rows.resize_initialized(rowFloats * a.srcHeight, 0.0f);
    const uint8_t* src = static_cast<const uint8_t*>(a.src);
    for (int32_t y = 0; y < a.srcHeight; ++y)
    {
        const uint8_t* srcRow = src + static_cast<ptrdiff_t>(y) * a.srcRowBytes;
        float* out = rows.data() + rowFloats * y;
        for (int32_t x = 0; x < a.dstWidth; ++x)
            for (uint32_t t = across.first[x]; t < across.first[x + 1]; ++t)
            {
                const Tap tap = across.taps[t];
                const uint8_t* p = srcRow + static_cast<ptrdiff_t>(tap.index) * pixel;
                for (int32_t c = 0; c < a.channels; ++c)
                    out[x * a.channels + c] += Load(p + c * element, a.type) * tap.weight;
            }
    }
    dynamic_array<float> sum(a.scratchLabel);
    sum.resize_uninitialized(rowFloats);
    uint8_t* dst = static_cast<uint8_t*>(a.dst);
    // The destination is first written in this loop, after the last read of the source.
    for (int32_t y = 0; y < a.dstHeight; ++y)
    {
        std::fill(sum.begin(), sum.end(), 0.0f);
        for (uint32_t t = down.first[y]; t < down.first[y + 1]; ++t)
        {
            const Tap tap = down.taps[t];
            const float* row = rows.data() + rowFloats * tap.index;
            for (size_t i = 0; i < rowFloats; ++i)
                sum[i] += row[i] * tap.weight;
        }
        uint8_t* dstRow = dst + static_cast<ptrdiff_t>(y) * a.dstRowBytes;
        for (size_t i = 0; i < rowFloats; ++i)
            Store(dstRow + i * element, sum[i], a.type);
    }
    return true;
}
