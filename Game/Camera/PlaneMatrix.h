#pragma once
// PlaneMatrix: a 4 x 4 matrix in double precision for the camera's screen/world mapping. The engine's
// matrices are float; the plane's normalised depth lies close to 1, where a float inverse of projection
// times view loses a few thousandths of a pixel on a large screen, so the products and the inverse are
// taken in double. Not a script class: a helper of the mapping's code only.
#include "ScriptAPI/Core/Matrix4x4.h"

#include <array>

namespace Brenvik
{
using PlaneVector = std::array<double, 4>;

class PlaneMatrix
{
public:
    explicit PlaneMatrix(const QuarnEngine::Matrix4x4& m);
    PlaneMatrix Times(const PlaneMatrix& other) const;
    PlaneVector Times(const PlaneVector& v) const;
    // The inverse by elimination with partial pivoting; a singular matrix gives non-finite entries, as
    // the unguarded division of the mapping would.
    PlaneMatrix Inverse() const;

private:
    PlaneMatrix() = default;
    std::array<std::array<double, 4>, 4> m_Rows{};
};
} // namespace Brenvik
