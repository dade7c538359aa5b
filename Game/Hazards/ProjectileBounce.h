#pragma once
// ProjectileBounce: a projectile's contacts. A level entity of a listed kind is destroyed once (reason 2)
// and passed through; anything else turns the projectile: three rays from its position (a little ahead,
// at it, a little behind) towards the contact point find the touched fixture's normals, and the velocity
// reflected about the normalised sum of the distinct ones becomes the direction of the next step. A
// contact with a fixture that no game collider owns is ignored (logged once). Runs inside the physics
// step. Main thread.
#include "Game/Hazards/Projectile.h"
#include "Game/PhysicsComponents/FarseerRigidbody.h"
#include "ScriptAPI/Core/MonoBehaviour.h"

#include <cstdint>

namespace Brenvik
{
class ProjectileBounce final : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(ProjectileBounce, QuarnEngine::MonoBehaviour)

public:
    static constexpr int32_t kHitReason = 2;
    SCRIPT_HIDDEN static constexpr const char* kBounceSound = "projectile_bounce";

    void Ctor();

    void Awake();
    void OnEnable();
    void OnDisable();
    void OnCollision(Ref<GamePhysics::Fixture> own, Ref<GamePhysics::Fixture> other, Ref<GamePhysics::Contact> contact,
                     bool& enabled);
    bool AcceptsFixture(Ref<GamePhysics::Fixture> fixture, Vector2 point, Vector2 normal);
    static bool ContainsNormal(Ref<System::Collections::Generic::List<Vector2>> list, Vector2 normal);

    Ref<System::Collections::Generic::List<int32_t>> targetKinds;
    Ref<FarseerRigidbody> rigidBody;
    Ref<Projectile> projectile;
    Ref<GamePhysics::Fixture> lastFixture;
    Ref<System::Collections::Generic::List<Vector2>> normals;

private:
    SCRIPT_HIDDEN void Bounce(Ref<GamePhysics::Fixture> other, Ref<GamePhysics::Contact> contact);

    Ref<System::Action<Ref<GamePhysics::Fixture>, Ref<GamePhysics::Fixture>, Ref<GamePhysics::Contact>, bool&>>
        m_OnCollision;
    bool m_ForeignLogged = false;
};
} // namespace Brenvik
