#pragma once
// The four-wide form of a 3x3 matrix: three columns of four floats, the fourth lane ignored.
// Used where matrices travel through four-wide math (particles, line and trail geometry).
#include "Runtime/Math/Vector4f.h"

struct float3x3
{
    Vector4f c0;
    Vector4f c1;
    Vector4f c2;

    constexpr float Get(int row, int column) const { return Column(column)[row]; }
    constexpr float& Get(int row, int column) { return Column(column)[row]; }
    constexpr const Vector4f& Column(int column) const { return column == 0 ? c0 : (column == 1 ? c1 : c2); }
    constexpr Vector4f& Column(int column) { return column == 0 ? c0 : (column == 1 ? c1 : c2); }
};
