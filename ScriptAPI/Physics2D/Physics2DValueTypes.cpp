/*
 * Gives the scene handle its boxed comparison and text form, and keeps a contact filter's ranges
 * usable. SetDepth stores its bounds and ends in MakeConsistent, which repairs the values before
 * it orders each pair; SetLayerMask changes no range and skips it.
 */
#include "ScriptAPI/Physics2D/Physics2DValueTypes.h"

#include "ScriptAPI/Core/ValueTypeSupport.h"

#include <cmath>
#include <limits>
#include <utility>

namespace QuarnEngine
{
namespace Physics2DValueTypesCpp
{
// Just under a full turn, so that 360 degrees never reads as a second 0.
constexpr float kMaxNormalAngle = 359.9999f;

float ClampAngle(float angle, float whenNaN)
{
    // NaN fails both comparisons below and would come back unchanged, hence the test first. An
    // angle of 360 gives 359.9999, and -10 gives 0.
    if (std::isnan(angle))
        return whenNaN;
    return angle < 0.0f ? 0.0f : angle > kMaxNormalAngle ? kMaxNormalAngle : angle;
}
} // namespace Physics2DValueTypesCpp

bool PhysicsScene2D::Equals(ScriptRuntime::Ref<System::Object> other) const
{
    const PhysicsScene2D* scene = AsBoxed<PhysicsScene2D>(other);
    return scene != nullptr && scene->m_Handle == m_Handle;
}

ScriptRuntime::Ref<System::String> PhysicsScene2D::ToString() const
{
    ScriptRuntime::Ref<System::Array<System::Object>> args = System::Array<System::Object>::New(1);
    (*args)[0] = ScriptRuntime::Box(m_Handle);
    return ScriptRuntime::FormatComposite(SCRIPT_STR("({0})").Get(), args.Get());
}

void ContactFilter2D::MakeConsistent()
{
    using Physics2DValueTypesCpp::ClampAngle;
    using Physics2DValueTypesCpp::kMaxNormalAngle;
    // The repair must precede the ordering, since a comparison with NaN is false and would skip
    // the swap. Depths (NaN, 3) become the lowest float to 3; (2, -3) becomes -3 to 2.
    if (!std::isfinite(m_MinDepth))
        m_MinDepth = std::numeric_limits<float>::lowest();
    if (!std::isfinite(m_MaxDepth))
        m_MaxDepth = std::numeric_limits<float>::max();
    if (m_MinDepth > m_MaxDepth)
        std::swap(m_MinDepth, m_MaxDepth);
    m_MinNormalAngle = ClampAngle(m_MinNormalAngle, 0.0f);
    m_MaxNormalAngle = ClampAngle(m_MaxNormalAngle, kMaxNormalAngle);
    if (m_MinNormalAngle > m_MaxNormalAngle)
        std::swap(m_MinNormalAngle, m_MaxNormalAngle);
}

void ContactFilter2D::SetLayerMask(LayerMask layerMask)
{
    m_LayerMask = layerMask;
    m_UseLayerMask = true;
}

void ContactFilter2D::SetDepth(float minDepth, float maxDepth)
{
    m_MinDepth = minDepth;
    m_MaxDepth = maxDepth;
    m_UseDepth = true;
    MakeConsistent();
}
} // namespace QuarnEngine
