#pragma once
// A collision filter that passes a contact only while the other body's motion relative to the own one lies within an
// opening angle of a direction in the object's frame; else it ignores the contact or turns it into a trigger
// contact. Main thread.
#include "Game/PhysicsComponents/CollisionFilters/FarseerCollisionFilter.h"
#include "ScriptAPI/Core/MathValueTypes.h"
#include "ScriptAPI/Core/MonoBehaviour.h"
#include "StandIns/GamePhysics2D/Contact.h"
#include "StandIns/GamePhysics2D/Fixture.h"

#include <cstdint>

namespace Brenvik
{
using ScriptRuntime::Ref;

class VelocityDirectionFilter final : public FarseerCollisionFilter
{
    SCRIPT_CLASS(VelocityDirectionFilter, FarseerCollisionFilter)

public:
    // The other body's velocity relative to the own one, turned into the object's frame and by
    // -directionAngle, must lie within openingAngle / 2 of the local up axis; else kIgnore, or
    // kAsTrigger with turnIntoTrigger. No relative motion passes.
    int32_t Decide(Ref<GamePhysics::Fixture> own, Ref<GamePhysics::Fixture> other,
                   Ref<GamePhysics::Contact> contact) override;

    bool turnIntoTrigger = false;
    float openingAngle = 180.0f;
    float directionAngle = 0.0f;
};
} // namespace Brenvik
