#include "Runtime/Geometry/SegmentCheck.h"

namespace Geometry
{
bool IsSegmentCastable(const Vector2f& from, const Vector2f& to)
{
    const float dx = to.x - from.x;
    const float dy = to.y - from.y;
    // Written out rather than through Dot: the sum must be the float sum the library tests.
    const float squared = dx * dx + dy * dy;
    return squared > 0.0f;
}
} // namespace Geometry
