#pragma once
// High-quality image resizing: the whole source resampled into the whole destination, first along
// rows, then along columns, each destination pixel a normalised weighted sum of the source pixels
// under a filter kernel centred on it (stretched by the reduction when the destination is smaller).
// Channels are filtered independently in linear space, colour taken as already premultiplied. Any
// thread; the scratch rows come from the given label and go before the call returns.
#include "Runtime/Allocator/MemLabelId.h"

#include <cstdint>

enum class ResizeDataType : int32_t
{
    UInt8 = 0,
    UInt16 = 1,
    UInt32 = 2,
    Float = 3,
};

enum class ResizeEdge : int32_t
{
    Clamp = 1,
    Reflect = 2,
    Wrap = 3,
    Zero = 4,
};

enum class ResizeFilter : int32_t
{
    Default = 0, // the cubic B-spline when enlarging, Mitchell when reducing
    Box = 1,
    Triangle = 2,
    CubicBSpline = 3,
    CatmullRom = 4,
    Mitchell = 5,            // B = C = 1/3
    NonNegativeMitchell = 6, // (Mitchell + 2/27) x 27/35 inside its support: never negative
};

// flags: kResizeColorPremultiplied (no alpha weighting; every caller sets it).
constexpr uint32_t kResizeColorPremultiplied = 1u;

struct ResizeImageArgs
{
    const void* src = nullptr;
    int32_t srcWidth = 0;
    int32_t srcHeight = 0;
    int32_t srcRowBytes = 0;
    void* dst = nullptr;
    int32_t dstWidth = 0;
    int32_t dstHeight = 0;
    int32_t dstRowBytes = 0;
    ResizeDataType type = ResizeDataType::UInt8;
    int32_t channels = 4;       // at most kMaxResizeChannels
    int32_t alphaChannel = -1;  // -1: none
    uint32_t flags = kResizeColorPremultiplied;
    ResizeEdge edgeX = ResizeEdge::Clamp;
    ResizeEdge edgeY = ResizeEdge::Clamp;
    ResizeFilter filterX = ResizeFilter::Default;
    ResizeFilter filterY = ResizeFilter::Default;
    MemLabelId scratchLabel = kMemTempAlloc;
};

constexpr int32_t kMaxResizeChannels = 64;

// False, writing nothing, for an alpha channel not below the channel count, a filter or edge outside
// its kind, a channel count outside 1 to 64, missing pixels or non-positive sizes. Integer results are
// rounded and clamped to their type's range.
bool ResizeImageSeparable(const ResizeImageArgs& args);

// The filter kernels themselves (for tests): weight at distance x, 0 beyond the support.
float EvaluateResizeFilter(ResizeFilter filter, float x);
