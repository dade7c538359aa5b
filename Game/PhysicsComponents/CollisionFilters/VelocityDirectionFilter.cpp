/*
 * Judges a contact by the direction in which the other body moves relative to the own one,
 * measured as an angle from the object's up axis.
 */
#include "Game/PhysicsComponents/CollisionFilters/VelocityDirectionFilter.h"

#include "Game/PhysicsComponents/FarseerCollider.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/Quaternion.h"
#include "ScriptAPI/Core/Transform.h"
#include "StandIns/GamePhysics2D/Body.h"

#include <cmath>

namespace Brenvik
{
using QuarnEngine::Vector2;
using QuarnEngine::Vector3;

namespace CollisionFilterDetail
{
constexpr float kRadiansToDegrees = 57.29578f;

// A missing fixture or body counts as standing still, so only the other side's motion matters
// then.
Vector2 VelocityOf(const Ref<GamePhysics::Fixture>& fixture)
{
    Ref<GamePhysics::Body> body = fixture ? fixture->get_Body() : Ref<GamePhysics::Body>();
    return body ? body->get_LinearVelocity() : Vector2{};
}
} // namespace CollisionFilterDetail
using namespace CollisionFilterDetail;

int32_t VelocityDirectionFilter::Decide(Ref<GamePhysics::Fixture> own, Ref<GamePhysics::Fixture> other,
                                        Ref<GamePhysics::Contact>)
{
    const Vector2 relative = VelocityOf(other) - VelocityOf(own);
    Vector3 local = get_transform()->InverseTransformDirection(Vector3{relative.x, relative.y, 0.0f});
    // Turning by the negative angle brings the wanted direction onto the up axis, so the test
    // below needs only one reference.
    local = QuarnEngine::Quaternion::Euler(0.0f, 0.0f, -directionAngle) * local;
    // atan2 of the cross and dot products with (0, 1); a zero vector gives 0 and passes.
    const float cross = local.x * 1.0f - local.y * 0.0f;
    const float dot = local.x * 0.0f + local.y * 1.0f;
    // Local motion (1, 1) gives 45 degrees and passes an opening of 180, whose half is 90; (0, -1)
    // gives 180 and does not.
    const float angle = std::atan2(cross, dot) * kRadiansToDegrees;
    if (std::fabs(angle) <= openingAngle * 0.5f)
        return kPass;
    return turnIntoTrigger ? kAsTrigger : kIgnore;
}
} // namespace Brenvik
