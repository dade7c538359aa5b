#pragma once
// Levels of a transform chain that change nothing: local position +0, rotation (+0, +0, +0, 1) and scale
// 1, bit for bit. Level objects sit in containers at the origin, so most world values of a level pass
// through two such levels. Going through one gives what the full formulas of TransformSpatial.cpp give,
// bit for bit, without computing them: those add and multiply exact zeros and ones, so every finite
// non-zero value comes out unchanged and only the sign of a zero follows from the signs of the zero terms
// (the rules below, checked against the formulas over every sign and class of value in the tests). A value
// with an infinity or a NaN takes the full formulas (a product of one with zero is NaN there). Threads: pure functions.
#include "Runtime/Math/Quaternionf.h"
#include "Runtime/Math/Vector3f.h"
#include "Runtime/BaseClasses/Transform/TransformHierarchy.h"

#include <cmath>
#include <cstring>

namespace TransformIdentityLevel
{
inline bool IsIdentity(const TransformTRS& level)
{
    // The fourth lanes of position and scale are always 0 (ToVector4).
    static constexpr TransformTRS kIdentity{Vector4f(0.0f, 0.0f, 0.0f, 0.0f), Quaternionf(0.0f, 0.0f, 0.0f, 1.0f),
                                            Vector4f(1.0f, 1.0f, 1.0f, 0.0f)};
    return std::memcmp(&level, &kIdentity, sizeof(TransformTRS)) == 0;
}

// True when `slot` (-1: none) and every ancestor are identity levels.
inline bool IsIdentityChain(const TransformHierarchy& hierarchy, int32_t slot)
{
    for (int32_t s = slot; s >= 0; s = hierarchy.parentSlot[s])
        if (!IsIdentity(hierarchy.localTRS[s]))
            return false;
    return true;
}

inline bool IsFinite(const Vector3f& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

inline bool IsFinite(const Quaternionf& q)
{
    return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}

// A finite point through the level, either way (position + rotation * scale * point, or its inverse): the
// final sum with the zero position (or the inverse's zero terms) turns -0 into +0, which adding +0 does.
inline Vector3f Point(const Vector3f& p)
{
    return Vector3f(p.x + 0.0f, p.y + 0.0f, p.z + 0.0f);
}

// A finite rotation through the level towards the world (identity * rotation, the Hamilton product): a
// zero component is -0 only when every term of its sum is -0.
inline Quaternionf WorldRotation(const Quaternionf& q)
{
    const bool sx = std::signbit(q.x), sy = std::signbit(q.y), sz = std::signbit(q.z), sw = std::signbit(q.w);
    auto zero = [](bool negative) { return negative ? -0.0f : 0.0f; };
    return Quaternionf(q.x != 0.0f ? q.x : zero(sx && sw && sz && !sy), q.y != 0.0f ? q.y : zero(sy && sw && sx && !sz),
                       q.z != 0.0f ? q.z : zero(sz && sw && sy && !sx), q.w != 0.0f ? q.w : zero(sw && !sx && !sy && !sz));
}
} // namespace TransformIdentityLevel
