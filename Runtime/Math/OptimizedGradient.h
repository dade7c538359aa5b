#pragma once
// A gradient flattened for per-particle lookups: at most 16 merged key times (colour and alpha
// keys together) with their colours precomputed, and the reciprocal of each interval so a lookup
// blends without dividing. Built by the particle colour modules from a Gradient.
#include "Runtime/Math/ColorRGBA32.h"

#include <cstdint>

class Gradient;

struct OptimizedGradient
{
    static constexpr int kMaxEntries = 16;

    ColorRGBA32 colors[kMaxEntries];
    float times[kMaxEntries];
    // invDeltas[0] = 0, invDeltas[i] = 1 / max(times[i] - times[i-1], 0.000001).
    float invDeltas[kMaxEntries];
    // Entries in use; the arrays are filled further, up to a multiple of four, with time 1.0 so
    // four-wide lookups never read unset entries.
    int32_t count;
};

void BuildOptimizedGradient(const Gradient& gradient, OptimizedGradient* out);
