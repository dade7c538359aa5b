#pragma once
// Whether a segment is one that a 2D physics library of Box2D 2.4's kind casts a ray along without
// asserting: its squared length, computed in float as the library computes it (the difference of the
// end points, then x * x + y * y), must be above 0. Points a float's square underflows between (a
// length below about 1e-23) have no length there, and a NaN fails the test. Pure geometry, any thread.
#include "Runtime/Math/Vector2f.h"

namespace Geometry
{
bool IsSegmentCastable(const Vector2f& from, const Vector2f& to);
} // namespace Geometry
