#pragma once
// The cascade masks one map gave its casters, kept for the next map of the same light: the values the
// masks were made from besides each caster's bounds (the cascades' spheres and planes, the light's
// direction and matrix, the view's planes) and each caster's bounds and mask in list order. A caster
// whose bounds equal those at its place in the kept list, under the same values, takes the kept mask
// (a mask is a function of these alone); any other caster's mask is made anew. Owned by one map's
// fitting job at a time.
#include "Runtime/Allocator/MemLabelId.h"
#include "Runtime/Math/AABB.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class KeptCasterMasks
{
public:
    KeptCasterMasks() : m_Inputs(kMemShadow), m_Bounds(kMemShadow), m_Masks(kMemShadow) {}

    // The bits of the values other than the bounds, word by word (floats compared by their bits).
    dynamic_array<uint32_t> m_Inputs;
    dynamic_array<AABB> m_Bounds;
    dynamic_array<uint8_t> m_Masks;
};
