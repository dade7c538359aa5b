/*
 * Sweeps a body's shape along its displacement, hands the hits to one handler and turns the
 * answers into motion. FixedUpdate, Move and MoveTo choose the displacement and call Sweep, which
 * hides the object on the ignore layer, runs ProcessHits and then writes the end position back if
 * that was asked for. sweepPosition follows the swept body throughout: code-driven motion passes
 * it to the rigidbody in MoveBy, while a physics-driven sweep leaves the motion to the engine
 * unless positionWrittenBack is set. Awake has to run first, as the entry points use the body and
 * layer it looks up.
 */
#include "Libraries/StandardScripts/Physics/RaycastCollisionDetection.h"

#include "Libraries/StandardScripts/Utilities/ComponentExtensions.h"
#include "Libraries/StandardScripts/Utilities/VectorExtensions.h"
#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/MathValueTypes.h"
#include "ScriptAPI/Core/Time.h"
#include "ScriptAPI/Core/Transform.h"
#include "ScriptAPI/Physics/Physics.h"

#include <algorithm>
#include <limits>

namespace Ostrevan
{
using QuarnEngine::Vector3;
using ScriptRuntime::Ref;

namespace RaycastCollisionDetectionCpp
{
// The layer the object hides on during its own sweeps: the default query layers leave it out, and the
// sweep's mask drops its bit too.
constexpr const char* kIgnoreLayerName = "Ignore Raycast";

// The physics settings refuse a contact offset of zero, so the sweep sets the offset aside with the
// smallest one they take; without settings (an offset of 0) there is nothing to set aside.
constexpr float kSweepContactOffset = std::numeric_limits<float>::min();

constexpr Vector3 kStill{0.0f, 0.0f, 0.0f};

// The comparison is exact, so even a tiny displacement is still swept.
bool IsStill(Vector3 v)
{
    return v.x == 0.0f && v.y == 0.0f && v.z == 0.0f;
}

void AppendHits(std::vector<QuarnEngine::RaycastHit>& hits, const Ref<System::Array<QuarnEngine::RaycastHit>>& found)
{
    for (int32_t i = 0; i < found->Length(); ++i)
        hits.push_back((*found)[i]);
}
} // namespace RaycastCollisionDetectionCpp
using namespace RaycastCollisionDetectionCpp;

void RaycastCollisionDetection::Awake()
{
    body = GetComponent<QuarnEngine::Rigidbody>();
    // Read once: FixedUpdate goes by this value for good, whereas MoveBy asks the body afresh, so
    // a later change affects only how the body is moved.
    bodyIsKinematic = body->get_isKinematic();
    ignoreLayer = QuarnEngine::LayerMask::NameToLayer(System::String::FromUtf8(kIgnoreLayerName));
    positionWrittenBack = false;
    velocityZeroed = false;
    stopBodyRequested = false;
    lastResponse = 0;
}

void RaycastCollisionDetection::SetHitHandler(Ref<IRaycastCollisionHandler> handler)
{
    hitHandler = handler ? HitHandler::Bind<&IRaycastCollisionHandler::OnRaycastCollision>(handler.Get())
                         : Ref<HitHandler>();
    // Set for a null handler as well: Resolve then stops searching, and ProcessHits moves the body
    // without casting.
    handlerResolved = true;
}

void RaycastCollisionDetection::SetHitHandler(Ref<HitHandler> handler)
{
    hitHandler = handler;
    handlerResolved = true;
}

Vector3 RaycastCollisionDetection::GetDisplacement(float dt)
{
    return velocityProvider->Invoke() * dt;
}

Vector3 RaycastCollisionDetection::GetRigidbodyVelocity()
{
    return body->get_velocity();
}

bool RaycastCollisionDetection::Resolve()
{
    // The collider is looked up once, and one that is neither sphere nor capsule leaves both
    // references null, which makes Cast use a ray. The handler search below is repeated on each
    // call until exactly one is found, so a handler added later is still picked up.
    if (!collidersResolved)
    {
        const Ref<QuarnEngine::Collider> collider = GetComponent<QuarnEngine::Collider>();
        sphereCollider = ScriptRuntime::As<QuarnEngine::SphereCollider>(collider);
        capsuleCollider = ScriptRuntime::As<QuarnEngine::CapsuleCollider>(collider);
        if (ScriptRuntime::As<QuarnEngine::BoxCollider>(collider))
            QuarnEngine::Debug::Log(SCRIPT_STR("RaycastCollisionDetection: a box collider is swept as a ray"),
                                    get_gameObject());
        else if (ScriptRuntime::As<QuarnEngine::MeshCollider>(collider))
            QuarnEngine::Debug::Log(SCRIPT_STR("RaycastCollisionDetection: a mesh collider is swept as a ray"),
                                    get_gameObject());
        collidersResolved = true;
    }
    if (handlerResolved)
        return true;
    const Ref<System::Collections::Generic::List<IRaycastCollisionHandler>> handlers =
        ComponentExtensions::GetComponentsOfType<IRaycastCollisionHandler>(get_gameObject());
    if (handlers->Count() == 1)
    {
        SetHitHandler((*handlers)[0]);
        return true;
    }
    QuarnEngine::Debug::Log(handlers->Count() == 0
                                ? SCRIPT_STR("RaycastCollisionDetection: no hit handler on the object")
                                : SCRIPT_STR("RaycastCollisionDetection: more than one hit handler on the object"),
                            get_gameObject());
    return false;
}

void RaycastCollisionDetection::FixedUpdate()
{
    if (!Resolve() || bodyIsKinematic)
        return;
    if (stopBodyRequested)
    {
        ComponentExtensions::ResetBody(body, false);
        stopBodyRequested = false;
    }
    if (velocityZeroed)
    {
        // The saved velocity returns only if the body is still at rest; a velocity set since the
        // halt wins over it.
        if (IsStill(body->get_velocity()))
            body->set_velocity(savedVelocity);
        velocityZeroed = false;
    }
    // Bound again each step because Move stores its own provider in the same field.
    velocityProvider = VelocityProvider::Bind<&RaycastCollisionDetection::GetRigidbodyVelocity>(this);
    const float dt = QuarnEngine::Time::get_fixedDeltaTime();
    Sweep(false, false, body->get_position(), GetDisplacement(dt), QuarnEngine::Time::get_fixedTime(), dt);
}

void RaycastCollisionDetection::Move(Ref<VelocityProvider> provider, float dt)
{
    if (!Resolve())
        return;
    // Stored before the sweep because GetDisplacement reads it, both here and again for the rest
    // of a deflected step.
    velocityProvider = provider;
    Sweep(true, false, body->get_position(), GetDisplacement(dt), QuarnEngine::Time::get_fixedTime(), dt);
}

void RaycastCollisionDetection::MoveTo(Vector3 target, float dt)
{
    if (!Resolve())
        return;
    const Vector3 start = body->get_position();
    // With reportOnly the handler's answers are ignored, so no deflection asks for a velocity and
    // MoveTo needs no provider.
    Sweep(true, true, start, target - start, QuarnEngine::Time::get_fixedTime(), dt);
}

void RaycastCollisionDetection::EnterLayer(int32_t layer)
{
    // A negative ignoreLayer means the named layer was not found; the object then keeps its layer,
    // and the restoring calls do nothing either.
    if (ignoreLayer >= 0)
        get_gameObject()->set_layer(layer);
}

void RaycastCollisionDetection::Sweep(bool apply, bool reportOnly, Vector3 start, Vector3 displacement, float time,
                                      float dt)
{
    sweepPosition = body->get_position();
    sweepStart = start;
    sweepEnd = start + displacement;
    lastResponse = 0;
    // A sweep without motion ends before the write-back, so a requested one waits for the next
    // sweep that has a displacement.
    if (IsStill(displacement))
        return;
    savedLayer = get_gameObject()->get_layer();
    EnterLayer(ignoreLayer);
    ProcessHits(apply, maxDeflections, reportOnly, start, displacement, time, dt);
    EnterLayer(savedLayer);
    if (!positionWrittenBack)
        return;
    // The written position would be overrun if the body kept its velocity through the coming
    // physics step, so the velocity is parked in savedVelocity and FixedUpdate gives it back.
    if (haltOnWriteBack)
    {
        savedVelocity = body->get_velocity();
        body->set_velocity(kStill);
        velocityZeroed = true;
    }
    body->set_position(sweepPosition);
    positionWrittenBack = false;
}

void RaycastCollisionDetection::ProcessHits(bool apply, int32_t deflectionsLeft, bool reportOnly, Vector3 start,
                                            Vector3 displacement, float time, float dt)
{
    const float length = displacement.get_magnitude();
    // Guards the divisions by length here and in Cast.
    if (length == 0.0f)
        return;
    if (hitHandler && layerMask != 0)
    {
        for (const QuarnEngine::RaycastHit& hit : Cast(start, displacement))
        {
            // The fraction of the path covered at the touch, never negative. With length 10,
            // distance 4, time 1.0 and dt 0.02, w is 0.4, the touch is at 1.008 and the reported
            // position lies 4 along the path.
            const float w = std::max(hit.distance, 0.0f) / length;
            const float hitTime = time + w * dt;
            const Ref<RaycastCollisionHit> report = ScriptRuntime::New<RaycastCollisionHit>();
            report->collider = hit.get_collider();
            report->point = hit.point;
            report->normal = hit.normal;
            report->position = start + displacement * w;
            report->time = hitTime;
            // The handler sees the object on its own layer; the ignore layer returns right after,
            // ready for a further cast. A layer the handler sets is overwritten when Sweep
            // restores savedLayer.
            EnterLayer(savedLayer);
            lastResponse = hitHandler->Invoke(report);
            EnterLayer(ignoreLayer);
            if (reportOnly)
                continue;
            // Stopping and deflecting both return, so farther hits are not reported for this path.
            if (lastResponse == kStop)
            {
                MoveBy(apply, displacement * w);
                return;
            }
            if (lastResponse == kDeflect)
            {
                // With length 10, w 0.4 and a back-off of 0.01 the body moves 3.96, which leaves a
                // small gap before the surface.
                const Vector3 moved = displacement * w * (1.0f - deflectionBackOff);
                MoveBy(apply, moved);
                // With apply set, MoveBy has already placed the body, so only a physics-driven
                // sweep needs the write-back.
                if (!apply && writeBackOnDeflection)
                    positionWrittenBack = true;
                // The provider is asked again after the handler ran, so a velocity the handler
                // changed steers the rest. At w 0.4 that rest is 0.6 of the step, in distance and
                // in dt. A hit at w 0 is not followed up, and without deflections left the
                // remaining motion is dropped.
                if (deflectionsLeft > 0 && w > 0.0f)
                    ProcessHits(apply, deflectionsLeft - 1, false, start + moved, GetDisplacement(dt) * (1.0f - w),
                                hitTime, dt * (1.0f - w));
                return;
            }
        }
    }
    // Reached when nothing was cast, when no answer ended the path, or when hits were only
    // reported.
    MoveBy(apply, displacement);
}

void RaycastCollisionDetection::MoveBy(bool apply, Vector3 motion)
{
    // Summed here rather than read back from the body, because MovePosition on a kinematic body
    // takes effect only in the physics step.
    sweepPosition = sweepPosition + motion;
    if (!apply)
        return;
    if (body->get_isKinematic())
        body->MovePosition(sweepPosition);
    else
        body->set_position(sweepPosition);
}

std::vector<QuarnEngine::RaycastHit> RaycastCollisionDetection::Cast(Vector3 start, Vector3 displacement)
{
    const float length = displacement.get_magnitude();
    const Vector3 direction = displacement / length;
    // With layerMask -1 and ignoreLayer 2 the mask is -1 & ~4 = -5, which is all layers but that
    // one.
    const int32_t mask = ignoreLayer >= 0 ? (layerMask & ~(1 << ignoreLayer)) : layerMask;
    const float contactOffset = QuarnEngine::Physics::get_defaultContactOffset();
    if (contactOffset > 0.0f)
        QuarnEngine::Physics::set_defaultContactOffset(kSweepContactOffset);
    QuarnEngine::Debug::LogWarning(
        SCRIPT_STR("RaycastCollisionDetection: sweeping with the default contact offset set aside"), get_gameObject());
    std::vector<QuarnEngine::RaycastHit> hits;
    const Ref<QuarnEngine::Transform> transform = get_transform();
    if (sphereCollider)
    {
        const float scale = VectorExtensions::MaxComponent(transform->get_localScale());
        // The collider's centre is a local offset, so it is scaled and turned with the body before
        // it is added to the start.
        const Vector3 origin = start + body->get_rotation() * (sphereCollider->get_center() * scale);
        const float radius = scale * sphereCollider->get_radius() + extraRadius;
        AppendHits(hits, QuarnEngine::Physics::SphereCastAll(origin, radius, direction, length, mask,
                                                             QuarnEngine::QueryTriggerInteraction::UseGlobal));
    }
    else if (capsuleCollider)
    {
        const Vector3 scale = transform->get_localScale();
        Vector3 axis = kStill;
        float radiusScale = 0.0f;
        // The direction picks the local axis the capsule lies along; its radius takes the larger
        // scale of the other two axes.
        switch (capsuleCollider->get_direction())
        {
        case 0:
            axis.x = scale.x;
            radiusScale = std::max(scale.y, scale.z);
            break;
        case 1:
            axis.y = scale.y;
            radiusScale = std::max(scale.x, scale.z);
            break;
        default:
            axis.z = scale.z;
            radiusScale = std::max(scale.x, scale.y);
            break;
        }
        // Turns the axis into world space without scaling it again, as it already carries the
        // scale.
        axis = transform->TransformDirection(axis);
        const float radius = capsuleCollider->get_radius() * radiusScale;
        const float halfAxis = capsuleCollider->get_height() * 0.5f - radius;
        const Vector3 centre = start + capsuleCollider->get_center();
        AppendHits(hits, QuarnEngine::Physics::CapsuleCastAll(centre + axis * halfAxis, centre - axis * halfAxis,
                                                              radius + extraRadius, direction, length, mask));
    }
    else
    {
        AppendHits(hits, QuarnEngine::Physics::RaycastAll(start, direction, length, mask));
    }
    // The offset is a setting shared by all physics, so no path between the two set calls may
    // return early.
    if (contactOffset > 0.0f)
        QuarnEngine::Physics::set_defaultContactOffset(contactOffset);
    // ProcessHits lets the first stop or deflect end the path, so a nearer hit has to come first;
    // hits at equal distance keep the order the query gave them.
    std::stable_sort(hits.begin(), hits.end(), [](const QuarnEngine::RaycastHit& a, const QuarnEngine::RaycastHit& b) {
        return a.distance < b.distance;
    });
    return hits;
}
} // namespace Ostrevan
