#pragma once
// Whether a point list makes a chain that a 2D physics library of Box2D 2.4's kind builds without
// asserting: at least 2 points (3 for a loop, which also closes last to first), finite, each farther than
// the 0.005 linear slop from its neighbour. Also the circle's radius rule. Pure geometry, any thread.
#include "Runtime/Math/Vector2f.h"

#include <cstddef>

namespace Geometry
{
enum class ChainProblem
{
    kNone,
    kPointCount,   // fewer than 2 points (3 for a loop)
    kNotFinite,    // a NaN or infinite coordinate
    kPointsTooClose, // two neighbours no farther apart than the linear slop
};

constexpr float kLinearSlop = 0.005f;

ChainProblem CheckChain(const Vector2f* points, size_t count, bool loop);
const char* DescribeChainProblem(ChainProblem problem);
// The ghost vertices of an open chain of at least 2 points: each end segment continued straight on
// by its own length, so the chain's ends collide as its end segments do.
void OpenChainGhostVertices(const Vector2f* points, size_t count, Vector2f& previous, Vector2f& next);
// A circle radius the library takes: finite and above zero.
bool IsRadiusBuildable(float radius);
} // namespace Geometry
