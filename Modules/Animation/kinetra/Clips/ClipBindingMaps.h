#pragma once
// Where a clip's sampled curves land among an animation set's values: per value of each group the
// index of its first curve in the clip (-1 where the clip does not animate it), the rotation order of
// Euler curves, which ints are object references, and the clip's table of referenced objects. Built
// with the animation set on the main thread; read-only while animation jobs sample the clip.
#include <cstdint>

namespace kinetra
{
struct ClipBindingMaps
{
    int16_t* m_PositionMap = nullptr;
    int16_t* m_QuaternionMap = nullptr;
    int16_t* m_EulerMap = nullptr;
    int16_t* m_RotationOrder = nullptr;
    int16_t* m_ScaleMap = nullptr;
    int16_t* m_FloatMap = nullptr;
    int16_t* m_IntMap = nullptr; // integer and object-reference values
    int16_t* m_ReferenceFlags = nullptr;
    // 32-bit entries at (curve value) x stride bytes; the clip's, not owned. A curve value past
    // the count reads as no object.
    const void* m_ReferenceTable = nullptr;
    uint32_t m_ReferenceCount = 0;
};
} // namespace kinetra
