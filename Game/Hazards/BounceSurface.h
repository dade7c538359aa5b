#pragma once
// BounceSurface: throws an entity of an allowed kind that hits it back along the surface normal. The normal
// comes from a ray from the entity's main body to the contact point that only this surface can stop; the
// impact speed along it maps to the speed out (minSpeed to maxOutputSpeed over minSpeed to maxInputSpeed,
// clamped), added to every body after the part moving into the surface is taken away. An entity bounces at
// most once in 0.2 s of simulation time; cool-downs end with each main state. A contact with a fixture no
// game collider owns is ignored (logged once). Runs inside the physics step. Main thread.
#include "Game/LevelState/StateListenerBehaviour.h"
#include "Game/PhysicsComponents/FarseerRigidbody.h"
#include "Game/Vehicles/Vehicle.h"

#include <cstdint>

namespace Brenvik
{
class BounceSurface final : public StateListenerBehaviour
{
    SCRIPT_CLASS(BounceSurface, StateListenerBehaviour)

public:
    static constexpr float kCooldown = 0.2f;
    SCRIPT_HIDDEN static constexpr const char* kBounceSound = "surface_bounce";

    void Ctor();

    void Awake() override;
    void OnDestroy();
    void OnStateEvent1(LevelState previous, LevelState state) override;
    bool IsOwnFixture(Ref<GamePhysics::Fixture> fixture, Vector2 point, Vector2 normal);
    void OnContactBegin(Ref<GamePhysics::Fixture> own, Ref<GamePhysics::Fixture> other,
                        Ref<GamePhysics::Contact> contact, bool& enabled);
    // Steps 2 to 10 of a contact of the entity with the own fixture at the contact point; whether it bounced.
    bool TryBounce(Ref<Vehicle> entity, Ref<GamePhysics::Fixture> own, Vector2 contactPoint);
    // The speed out for an impact speed along the normal.
    float OutputSpeed(float impactSpeed);

    float minSpeed = 0.1f;
    float maxOutputSpeed = 50.0f;
    float maxInputSpeed = 50.0f;
    Ref<System::Collections::Generic::List<int32_t>> allowedKinds;
    // Keyed by the entity's instance number.
    Ref<System::Collections::Generic::Dictionary<int32_t, float>> lastBounce;
    Ref<FarseerRigidbody> body;
    Ref<GamePhysics::Fixture> ownFixture;

private:
    Ref<System::Action<Ref<GamePhysics::Fixture>, Ref<GamePhysics::Fixture>, Ref<GamePhysics::Contact>, bool&>>
        m_OnContactBegin;
    bool m_ForeignLogged = false;
};
} // namespace Brenvik
