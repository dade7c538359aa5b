// The particle systems' physics hooks of the frame: the share-out of the world collision queries
// among the live systems before their update jobs, the velocity of a rigid body carrying the emitter,
// and the collision and trigger messages after the jobs.
#include "Modules/ParticleSystem/Public/ParticleSystem.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/IPhysics.h"
#include "Runtime/BaseClasses/IPhysics2D.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageData.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/BaseClasses/Transform/Transform.h"
#include "Runtime/BaseClasses/TypeManager.h"
#include "Runtime/Graphics/QualitySettings.h"

#include <algorithm>
#include <bit>

namespace ParticleSystemPhysicsHooksCpp
{
constexpr int32_t kLowQualityInterval = 4; // Low quality queries in every fifth frame
// Scripts run by the messages may not destroy objects immediately.
constexpr int32_t kDisallowImmediateDestroy = 1;
// The highest age a script's trigger callback may leave: the float just above 100, dead at the next check.
const float kMaxAgeAfterScripts = std::bit_cast<float>(0x42C80001u);

// The first component of the type on the game object or, failing that, on its nearest parent.
Quarn::Component* FindInParents(GameObject& gameObject, const TypeRecord* type)
{
    // With a null type the search ends before any component is queried, so the caller simply gets
    // no body.
    if (type == nullptr)
        return nullptr;
    // The walk starts at the game object's own transform, so a body on the emitter itself wins
    // over one on a parent, and a nearer parent wins over a farther one.
    for (Transform* transform = gameObject.QueryTransform(); transform != nullptr; transform = transform->GetParent())
        if (transform->GetGameObjectPtr() != nullptr)
            if (Quarn::Component* found = transform->GetGameObject().QueryComponentByType(type))
                return found;
    // Without a transform the loop above never ran, so the game object has not been asked yet.
    if (gameObject.QueryTransform() == nullptr)
        return gameObject.QueryComponentByType(type);
    return nullptr;
}

void SendWithObject(GameObject& receiver, const MessageIdentifier& message, GameObject& argument)
{
    MessageData data;
    data.SetData(&argument, GameObject::GetTypeStatic());
    receiver.SendMessageAny(message, data);
}
} // namespace ParticleSystemPhysicsHooksCpp

void ParticleSystem::UpdateCollisionBudget(const dynamic_array<ParticleSystem*>& systems)
{
    // Without the quality settings manager, a level's default budget.
    static const int32_t s_DefaultBudget = QualitySetting().particleRaycastBudget;
    // Read anew on each call, so a change of quality level takes effect with the next share-out.
    const QualitySettings* quality = GetQualitySettingsPtr();
    ShareCollisionBudget(systems, quality != nullptr ? quality->GetCurrent().particleRaycastBudget : s_DefaultBudget);
}

// Sets every listed system's query budget for the frame in two passes: an equal share first, then
// what is left over in list order. With a budget of 100 and three systems of 10, 50 and 200
// particles the share is 33, the first pass grants 10, 33 and 33, and the remaining 24 go as 0, 17
// and 7, which ends at 10, 50 and 40.
void ParticleSystem::ShareCollisionBudget(const dynamic_array<ParticleSystem*>& systems, int32_t levelBudget)
{
    using namespace ParticleSystemPhysicsHooksCpp;
    dynamic_array<ParticleSystem*> limited(kMemTempAlloc);
    for (ParticleSystem* system : systems)
    {
        const CollisionModule& collision = system->m_Modules->collisionModule;
        const int32_t quality = collision.quality;
        // A changed quality restarts the countdown, so a system leaving Low does not sit out the
        // rest of its old interval.
        if (quality != system->m_CollisionQualitySeen)
        {
            system->m_CollisionQualitySeen = quality;
            system->m_CollisionQueryInterval =
                quality == static_cast<int32_t>(ParticleCollisionQuality::Low) ? kLowQualityInterval : 0;
            // Starting at the full interval puts the first Low query on the fifth call: the
            // countdown is seen as 4, 3, 2, 1 and then 0.
            system->m_CollisionCountdown = system->m_CollisionQueryInterval;
        }
        // Cleared for every system first, so one that is not due this frame cannot spend the
        // budget of an earlier frame.
        system->m_CollisionQueryBudget = 0;
        const bool due = collision.GetEnabled() && collision.CollidesInWorld() && system->m_CollisionCountdown == 0 &&
                         system->GetGameObjectPtr() != nullptr && system->GetGameObject().IsActive();
        // High quality gets one query per particle and stays outside the level budget; the other
        // qualities share that budget.
        if (due && quality == static_cast<int32_t>(ParticleCollisionQuality::High))
            system->m_CollisionQueryBudget = static_cast<int32_t>(system->m_Particles->Count());
        else if (due)
            limited.push_back(system);
        // Must follow the test above, which needs the value before this step. It also runs for
        // inactive or disabled systems, and an interval of 0 keeps the countdown at 0, so those
        // qualities are due on every call.
        system->m_CollisionCountdown =
            system->m_CollisionCountdown > 0 ? system->m_CollisionCountdown - 1 : system->m_CollisionQueryInterval;
    }
    // Also keeps the division below from dividing by zero.
    if (limited.empty())
        return;
    // The division rounds down: a budget of 2 for three systems gives a share of 0, and the second
    // pass then hands out the 2 queries. A negative budget counts as 0.
    const int32_t share = std::max(levelBudget / static_cast<int32_t>(limited.size()), 0);
    int32_t remainder = std::max(levelBudget, 0);
    for (ParticleSystem* system : limited)
    {
        system->m_CollisionQueryBudget = std::min(share, static_cast<int32_t>(system->m_Particles->Count()));
        remainder = std::max(remainder - system->m_CollisionQueryBudget, 0);
    }
    for (ParticleSystem* system : limited)
    {
        // Never negative, since the first pass granted no more than the particle count.
        const int32_t more =
            std::min(static_cast<int32_t>(system->m_Particles->Count()) - system->m_CollisionQueryBudget, remainder);
        system->m_CollisionQueryBudget += more;
        remainder -= more;
    }
}

// Keeps the found bodies until a component list or a child list changes anywhere. The counters
// guard the raw pointers, and a search that found nothing is remembered as well.
const ParticleSystem::CarryingBodies& ParticleSystem::FindCarryingBodies(GameObject& gameObject)
{
    using namespace ParticleSystemPhysicsHooksCpp;
    CarryingBodies& bodies = m_CarryingBodies;
    const uint64_t componentLists = GameObject::GetComponentListChangeCount();
    const uint64_t childLists = Transform::GetChildListChangeCount();
    if (bodies.componentLists == componentLists && bodies.childLists == childLists)
        return bodies;
    const TypeManager& types = GetTypeManager();
    bodies.body = FindInParents(gameObject, types.FindTypeByName("Rigidbody"));
    // The 2D body is looked for only when there is no 3D one, so at most one of the two is set.
    bodies.body2D = bodies.body != nullptr ? nullptr : FindInParents(gameObject, types.FindTypeByName("Rigidbody2D"));
    bodies.componentLists = componentLists;
    bodies.childLists = childLists;
    return bodies;
}

void ParticleSystem::UpdateRigidbodyVelocity()
{
    using namespace ParticleSystemPhysicsHooksCpp;
    ParticleSystemState& state = m_State;
    // Read before the flag is cleared. Each early return below then leaves the velocity marked as
    // not valid, and the next successful update knows that the stored position is stale.
    const bool wasValid = state.hasRigidbodyVelocity;
    state.hasRigidbodyVelocity = false;
    GameObject* gameObject = GetGameObjectPtr();
    if (!::IsPlaying() || !m_Settings.useRigidbodyForVelocity || gameObject == nullptr)
        return;
    Vector3f velocity(0.0f, 0.0f, 0.0f);
    const CarryingBodies& bodies = FindCarryingBodies(*gameObject);
    Quarn::Component* body = bodies.body;
    if (body != nullptr)
    {
        IPhysics* physics = GetPhysicsModule();
        if (physics == nullptr)
            return;
        velocity = physics->GetRigidbodyVelocity(body);
    }
    else
    {
        body = bodies.body2D;
        IPhysics2D* physics = GetPhysicsManager2DModule();
        if (body == nullptr || physics == nullptr || physics->RefusesRigidbody(*body))
            return;
        const Vector2f planar = physics->GetRigidbodyVelocity(*body);
        velocity = Vector3f(planar.x, planar.y, 0.0f);
    }
    // The positions followed are those of the body's own transform, which may belong to a parent
    // of the emitter.
    Transform* transform = body->GetGameObjectPtr() != nullptr ? body->GetGameObject().QueryTransform() : nullptr;
    if (transform == nullptr)
        return;
    const Vector3f position = transform->GetPosition();
    // Without a valid earlier position the current one stands in, so no jump appears. A body first
    // seen at x = 2 gets 2 and 2; moved to 2.5 by the next update, it gets 2 as previous and 2.5
    // as current.
    state.rigidbodyPreviousPosition = state.firstUpdate || !wasValid ? position : state.rigidbodyPosition;
    state.rigidbodyPosition = position;
    state.rigidbodyVelocity = velocity;
    state.hasRigidbodyVelocity = true;
}

void ParticleSystem::ProcessCollisionAndTriggerMessages()
{
    using namespace ParticleSystemPhysicsHooksCpp;
    GameObject* self = GetGameObjectPtr();
    if (self == nullptr || self->IsDestroying())
        return;
    // From here on the method has no early return, so the previous flags are put back at the end.
    const int32_t previousFlags = SetDisallowedCallFlags(kDisallowImmediateDestroy);
    ParticleSystemParticles& particles = *m_Particles;
    const CollisionModule& collision = m_Modules->collisionModule;
    if (collision.GetEnabled() && collision.collisionMessages)
    {
        const auto& events = particles.collisionEvents;
        for (size_t run = 0; run < events.size();)
        {
            // One pair of messages goes out per run of neighbouring events with the same ID: 7, 7,
            // 9, 7 makes three runs. The index moves past the run before any check can skip it, so
            // the loop always advances.
            const int32_t id = events[run].secondInstanceID;
            while (run < events.size() && events[run].secondInstanceID == id)
                ++run;
            // Looked up by ID because a handler called for an earlier run may have destroyed the
            // object.
            Object* object = FindLiveObject(id);
            Quarn::Component* hit = object != nullptr && object->Is<Quarn::Component>()
                                        ? static_cast<Quarn::Component*>(object)
                                        : nullptr;
            if (hit == nullptr || hit->GetGameObjectPtr() == nullptr)
                continue;
            // A script may destroy either object in its handler.
            const int32_t hitObjectID = hit->GetGameObject().GetInstanceID();
            SendWithObject(*self, kOnParticleCollision, hit->GetGameObject());
            Object* hitObject = FindLiveObject(hitObjectID);
            if (hitObject != nullptr && hitObject->Is<GameObject>())
                SendWithObject(*static_cast<GameObject*>(hitObject), kOnParticleCollision, *self);
        }
    }
    if (m_Modules->triggerModule.GetEnabled())
    {
        MessageData none;
        self->SendMessageAny(kOnParticleTrigger, none);
        // Runs after the callback, whose script may have written any age.
        for (size_t i = 0; i < particles.Count(); ++i)
            particles.age[i] = std::min(particles.age[i], kMaxAgeAfterScripts);
    }
    // Emptied only after the callback, and also while the trigger module is off, so entries do not
    // pile up into the next frame.
    for (dynamic_array<uint32_t>& list : particles.triggerEvents)
        list.clear();
    SetDisallowedCallFlags(previousFlags);
}
