#include "Game/PhysicsComponents/TransformPositionComparer.h"

#include "ScriptAPI/Core/Transform.h"

#include <cmath>

namespace Brenvik
{
namespace TransformPositionComparerDetail
{
// -1, 0 or 1 by the total order of floats in which a NaN is below every number and equal to a NaN.
int32_t CompareFloats(float a, float b)
{
    const bool aNaN = std::isnan(a);
    const bool bNaN = std::isnan(b);
    if (aNaN || bNaN)
        return aNaN == bNaN ? 0 : (aNaN ? -1 : 1);
    return a < b ? -1 : (a > b ? 1 : 0);
}
} // namespace TransformPositionComparerDetail

int32_t TransformPositionComparer::Compare(ScriptRuntime::Ref<QuarnEngine::Component> a,
                                           ScriptRuntime::Ref<QuarnEngine::Component> b)
{
    using TransformPositionComparerDetail::CompareFloats;
    const QuarnEngine::Vector3 pa = a->get_transform()->get_position();
    const QuarnEngine::Vector3 pb = b->get_transform()->get_position();
    const int32_t byX = CompareFloats(pa.x, pb.x);
    return byX != 0 ? byX : CompareFloats(pa.y, pb.y);
}
} // namespace Brenvik
