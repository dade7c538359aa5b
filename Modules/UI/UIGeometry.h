#pragma once
// Plane geometry of the canvas hit tests: a point's distance to a segment, and its distance to a
// quadrilateral (0 inside it or on its border). Pure geometry, any thread.
#include "Runtime/Math/Vector2f.h"
#include "Runtime/Math/Vector3f.h"

namespace UIGeometry
{
// The distance from p to the nearest point of the segment a to b (a point when a equals b).
float DistanceToSegment(const Vector3f& p, const Vector3f& a, const Vector3f& b);
// 0 when the point is inside the quad (corners in order, either winding) by the even-odd rule, else
// its distance to the nearest edge (so a point on an edge gives 0 too).
float SignedDistanceToQuad(const Vector2f (&corners)[4], const Vector2f& point);
} // namespace UIGeometry
