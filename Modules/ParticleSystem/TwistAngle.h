#pragma once
// The angle by which a rotation turns about its own Z axis, once the swing that carries Z to its
// rotated direction is taken out: the particle renderer uses it to turn view- and local-aligned
// particles with their system. Pure function, any thread.
#include "Runtime/Math/Quaternionf.h"
#include "Runtime/Math/Vector4f.h"

// The angle in radians in [-pi, pi], in all four lanes; NaN when q turns Z into -Z (no shortest
// arc exists). q must be a unit quaternion.
Vector4f TwistAngleAboutZ(const Quaternionf& q);

// acos(k) for k in [-1, 1] from the polynomial arctangent the four-wide math uses.
float PolynomialArcCos(float k);
