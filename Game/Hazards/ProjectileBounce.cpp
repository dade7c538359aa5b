/*
 * Decides what a projectile's contact does: destroy a target and pass through it, or turn the
 * flight. OnCollision makes that choice from the touched collider's vehicle, and Bounce handles
 * the turn by casting rays at the touched fixture and reflecting the velocity. The result is only
 * left with the Projectile as a pending direction, so the velocity itself does not change during
 * the contact. lastFixture and normals are working state that Bounce sets anew for each bounce.
 */
#include "Game/Hazards/ProjectileBounce.h"

#include "Game/PhysicsComponents/FarseerCollider.h"
#include "Game/PhysicsComponents/FarseerWorld.h"
#include "Game/Vehicles/Vehicle.h"
#include "Libraries/AudioToolkit/AudioController.h"
#include "Libraries/StandardScripts/Utilities/VectorExtensions.h"
#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/Core/GameObject.h"

namespace Brenvik
{
namespace
{
// How far ahead of and behind the body's position the two outer rays start.
constexpr float kRayShift = 0.005f;
// The rays run this far past the contact point, so that one does not stop just short of the
// surface.
constexpr float kRayOvershoot = 0.1f;
constexpr int32_t kEveryLayer = 0x7fffffff;
// Room for one normal from each of the three rays.
constexpr int32_t kNormalCapacity = 3;
using CollisionHandler =
    System::Action<Ref<GamePhysics::Fixture>, Ref<GamePhysics::Fixture>, Ref<GamePhysics::Contact>, bool&>;

Vector2 Along(Vector2 from, Vector2 direction, float distance)
{
    return Vector2{from.x + direction.x * distance, from.y + direction.y * distance};
}
} // namespace

void ProjectileBounce::Ctor()
{
    targetKinds = ScriptRuntime::New<System::Collections::Generic::List<int32_t>>();
    normals = ScriptRuntime::New<System::Collections::Generic::List<Vector2>>(kNormalCapacity);
    QuarnEngine::MonoBehaviour::Ctor();
}

void ProjectileBounce::Awake()
{
    rigidBody = GetComponent<FarseerRigidbody>();
    projectile = GetComponent<Projectile>();
}

void ProjectileBounce::OnEnable()
{
    if (!rigidBody)
        return;
    if (!m_OnCollision)
        m_OnCollision = CollisionHandler::Bind<&ProjectileBounce::OnCollision>(this);
    rigidBody->CollisionEnter += m_OnCollision;
}

void ProjectileBounce::OnDisable()
{
    if (rigidBody && m_OnCollision)
        rigidBody->CollisionEnter -= m_OnCollision;
}

void ProjectileBounce::OnCollision(Ref<GamePhysics::Fixture> own, Ref<GamePhysics::Fixture> other,
                                   Ref<GamePhysics::Contact> contact, bool& enabled)
{
    Ref<FarseerCollider> collider = FarseerCollider::OfFixture(other);
    if (!collider)
    {
        // Raising here would unwind through the physics step.
        if (!m_ForeignLogged)
            QuarnEngine::Debug::LogError(Ref<System::Object>(System::String::FromUtf8(
                                             "ProjectileBounce: a contact with a fixture no game collider owns is ignored")),
                                         Ref<QuarnEngine::Object>(get_gameObject()));
        m_ForeignLogged = true;
        return;
    }
    Ref<Vehicle> entity = collider->GetComponentInParent<Vehicle>();
    // With an empty list the projectile bounces off vehicles of every kind.
    if (entity && targetKinds->Count() > 0 && targetKinds->Contains(entity->get_kind()))
    {
        // A target that is already destroyed is not destroyed again, but its contact is still
        // disabled below, so it does not turn the projectile.
        if (!entity->get_isDestroyed())
        {
            DestroyInfo info = DestroyInfo::Of(kHitReason);
            info.point = contact->GetWorldPoint(0);
            info.impulse = rigidBody->get_velocity();
            entity->Destroy(info);
        }
        enabled = false;
        return;
    }
    Bounce(other, contact);
}

void ProjectileBounce::Bounce(Ref<GamePhysics::Fixture> other, Ref<GamePhysics::Contact> contact)
{
    const Vector2 position = rigidBody->get_position();
    const Vector2 point = contact->GetWorldPoint(0);
    const Vector2 velocity = rigidBody->get_velocity();
    const Vector2 heading = velocity.get_normalized();
    // Has to be set before the rays are cast: AcceptsFixture compares against it, which keeps
    // other fixtures on the way from supplying a normal.
    lastFixture = other;
    normals->Clear();
    Ref<FarseerWorld> world = FarseerWorld::get_Instance();
    Ref<FarseerWorld::FarseerRaycastFilter> filter =
        FarseerWorld::FarseerRaycastFilter::Bind<&ProjectileBounce::AcceptsFixture>(this);
    // The origins move along the heading, not sideways. Each ray therefore meets the contact point
    // at a slightly different angle, and near a corner the rays can find different edges.
    const float shifts[] = {kRayShift, 0.0f, -kRayShift};
    for (float shift : shifts)
    {
        const Vector2 origin = Along(position, heading, shift);
        const Vector2 toPoint{point.x - origin.x, point.y - origin.y};
        FarseerRaycastHit hit{};
        if (!world->RayCast(origin, toPoint.get_normalized(), toPoint.get_magnitude() + kRayOvershoot, kEveryLayer,
                            filter, ScriptRuntime::Out<FarseerRaycastHit>(hit)))
            continue;
        // Each distinct normal counts once. If two rays hit a floor (0, 1) and one a wall (1, 0),
        // adding all three would give (1, 2) and tilt the bounce towards the floor's normal;
        // without the repeat the sum is (1, 1).
        if (normals->Count() == 0 || !ContainsNormal(normals, hit.normal))
            normals->Add(hit.normal);
    }
    // When no ray hits, the projectile gets no new direction and no bounce sound is played.
    if (normals->Count() == 0)
        return;
    Vector2 sum{};
    for (int32_t i = 0; i < normals->Count(); ++i)
        sum = Vector2{sum.x + (*normals)[i].x, sum.y + (*normals)[i].y};
    const Vector2 normal = sum.get_normalized();
    // The part of the velocity along the normal is taken away twice, which reverses it. Velocity
    // (3, -4) on normal (0, 1) has along -4 and becomes (3, 4); in a corner with normals (1, 0)
    // and (0, 1), (-3, -4) becomes (4, 3).
    const float along = velocity.x * normal.x + velocity.y * normal.y;
    // Needs a Projectile on the same object. The vector's length does not matter, since
    // SetDirection normalises it and applies the projectile's own speed.
    projectile->SetPendingDirection(Vector2{velocity.x - 2.0f * along * normal.x, velocity.y - 2.0f * along * normal.y});
    OstrevanAudio::AudioController::PlayItem(System::String::FromUtf8(kBounceSound), Ref<QuarnEngine::Transform>(),
                                                   QuarnEngine::Vector3{point.x, point.y, 0.0f});
}

bool ProjectileBounce::AcceptsFixture(Ref<GamePhysics::Fixture> fixture, Vector2 point, Vector2 normal)
{
    return fixture == lastFixture;
}

bool ProjectileBounce::ContainsNormal(Ref<System::Collections::Generic::List<Vector2>> list, Vector2 normal)
{
    for (int32_t i = 0; i < list->Count(); ++i)
        if (Ostrevan::VectorExtensions::Approximately((*list)[i], normal))
            return true;
    return false;
}
} // namespace Brenvik
