#pragma once
// The box of a mesh's points as its bounds are taken: the lowest and highest corner of the points it
// was extended by; empty (lo above hi) until the first.
#include "Runtime/Math/AABB.h"
#include "Runtime/Math/MinMaxAABB.h"
#include "Runtime/Math/Vector3f.h"

#include <algorithm>

struct PointBox
{
    Vector3f lo{MinMaxAABB::kInfinity, MinMaxAABB::kInfinity, MinMaxAABB::kInfinity};
    Vector3f hi{-MinMaxAABB::kInfinity, -MinMaxAABB::kInfinity, -MinMaxAABB::kInfinity};
    void Extend(const Vector3f& p)
    {
        lo = Vector3f(std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z));
        hi = Vector3f(std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z));
    }
    bool IsEmpty() const { return !(lo.x <= hi.x); }
    // An empty box gives the default bounds.
    AABB ToAABB() const { return IsEmpty() ? AABB() : AABB((lo + hi) * 0.5f, (hi - lo) * 0.5f); }
};
