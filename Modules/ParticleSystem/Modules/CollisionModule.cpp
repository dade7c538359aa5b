/*
 * Finds particles that touch collision planes or world geometry and bounces, slows, ages or kills
 * them. PreparePlanes builds the plane list in the update data's scratch block,
 * PlanesToSimulationSpace then rewrites it in place for systems not simulated in world space, and
 * Update reads it; ReleasePlanes frees it. Update works in two passes: it collects hits without
 * changing particle positions or velocities, then ApplyResponse moves the hit particles, triggers
 * sub-emitters and records events. World collisions have their own preparation and hit collection
 * but share the response.
 */
#include "Modules/ParticleSystem/Modules/CollisionModule.h"

#include "Modules/ParticleSystem/Modules/CollisionParticleValues.h"
#include "Modules/ParticleSystem/Public/ParticleSystem.h"
#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/BaseClasses/Transform/Transform.h"

#include <bit>
#include <cmath>
#include <new>

namespace CollisionModuleCpp
{
constexpr float kNormalEpsilon = 0.00001f;
constexpr float kMinStep = 0.000001f;
constexpr size_t kReservedHits = 32;
constexpr float kDeadAge = 100.0f;
const float kKilledAge = std::bit_cast<float>(0x42C80001u); // the float above 100: dead at the next check

// The unit normal and the inverse of the length it had; a too short normal keeps its value.
float NormalizeRobust(Vector3f& normal)
{
    // Callers scale the plane distance by the returned inverse so that it still fits the normal:
    // (0, 2, 0) with distance -6 becomes (0, 1, 0) with -3. A normal that is too short is left
    // alone, and the returned 1 leaves the distance alone too.
    const float length = Magnitude(normal);
    if (length <= kNormalEpsilon)
        return 1.0f;
    const float inverse = 1.0f / length;
    normal = normal * inverse;
    return inverse;
}

void ClampCurve(MinMaxCurve& curve, float lo, float hi)
{
    curve.SetScalar(std::clamp(curve.GetScalar(), lo, hi));
    curve.SetMinScalar(std::clamp(curve.GetMinScalar(), lo, hi));
}

using CollisionParticleValues::Channel;
using CollisionParticleValues::CollisionSize;
using CollisionParticleValues::SpeedModifier;

Vector3f Reflect(const Vector3f& x, const Vector3f& n)
{
    // Needs a unit n. With n = (0, 1, 0), x = (1, -2, 0) becomes (1, 2, 0).
    return x - n * (2.0f * Dot(x, n));
}
} // namespace CollisionModuleCpp

CollisionModule::CollisionModule(MemLabelId label) : dampen(label), bounce(label), energyLossOnCollision(label)
{
    m_Random.SetSeed(0);
    for (int lane = 0; lane < RandLanes::kLaneCount; ++lane)
        m_Random.SetLane(lane, Rand(0));
    Reset();
}

void CollisionModule::Reset()
{
    SetEnabled(false);
    type = static_cast<int32_t>(ParticleCollisionType::Planes);
    collisionMode = static_cast<int32_t>(ParticleCollisionMode::Collision3D);
    colliderForce = 0.0f;
    multiplyColliderForceByCollisionAngle = true;
    multiplyColliderForceByParticleSpeed = false;
    multiplyColliderForceByParticleSize = false;
    minKillSpeed = 0.0f;
    maxKillSpeed = 10000.0f;
    radiusScale = 1.0f;
    collidesWithDynamic = true;
    interiorCollisions = false;
    maxCollisionShapes = 256;
    voxelSize = 0.5f;
    collisionMessages = false;
    collidesWith.bits = 0xFFFFFFFFu;
    quality = static_cast<int32_t>(ParticleCollisionQuality::High);
    dampen.Reset(MinMaxCurveState::Constant, 0.0f);
    bounce.Reset(MinMaxCurveState::Constant, 1.0f);
    energyLossOnCollision.Reset(MinMaxCurveState::Constant, 0.0f);
}

void CollisionModule::ClampSettings()
{
    using namespace CollisionModuleCpp;
    // The enum settings are plain integers and may hold any value: 7 becomes 1 and -3 becomes 0.
    type = type > 0 ? 1 : 0;
    collisionMode = collisionMode > 0 ? 1 : 0;
    colliderForce = std::max(colliderForce, 0.0f);
    ClampCurve(dampen, 0.0f, 1.0f);
    ClampCurve(bounce, 0.0f, kMaxBounce);
    ClampCurve(energyLossOnCollision, 0.0f, 1.0f);
    minKillSpeed = std::max(minKillSpeed, 0.0f);
    maxKillSpeed = std::max(maxKillSpeed, 0.0f);
    radiusScale = std::max(radiusScale, kMinPositiveSetting);
    maxCollisionShapes = std::max(maxCollisionShapes, 0);
    quality = std::clamp(quality, 0, static_cast<int32_t>(ParticleCollisionQuality::Low));
    // The voxel size is the cell edge of the ray result cache and a divisor there, so it is held
    // to a minimum instead of being allowed to reach 0.
    voxelSize = std::max(voxelSize, kMinPositiveSetting);
}

void CollisionModule::PreparePlanes(ParticleSystemUpdateData& data)
{
    using namespace CollisionModuleCpp;
    // Frees the list of an earlier preparation and leaves the scratch null with count 0, so the
    // early return below means "no planes".
    ReleasePlanes(data);
    if (CollidesInWorld())
    {
        PrepareWorld(data);
        return;
    }
    // Empty plane slots are skipped and the rest packed together, which keeps the order of the
    // slots. That order later decides which plane a particle hits.
    Transform* transforms[kPlaneCount];
    size_t count = 0;
    for (const PPtr<Transform>& plane : planes)
        if (Transform* transform = plane)
            transforms[count++] = transform;
    if (count == 0)
        return;
    // The block now belongs to the update data and must be freed under the same label, as
    // ReleasePlanes does. It is raw memory, hence the placement new for each element.
    void* memory = QUARN_MALLOC_ALIGNED(kMemTempJobAlloc, sizeof(ParticleCollisionPlane) * count, 16);
    ParticleCollisionPlane* list = static_cast<ParticleCollisionPlane*>(memory);
    for (size_t i = 0; i < count; ++i)
    {
        ParticleCollisionPlane& plane = *new (&list[i]) ParticleCollisionPlane();
        const Vector3f position = transforms[i]->GetPosition();
        Vector3f normal = RotateVectorByQuaternion(transforms[i]->GetRotation(), Vector3f(0.0f, 1.0f, 0.0f));
        // A point x is on the plane when Dot(normal, x) + distance is 0. An unrotated transform at
        // (0, 3, 0) gives normal (0, 1, 0) and distance -3, so a point at y = 5 is 2 in front of
        // it.
        const float distance = -Dot(normal, position);
        plane.distance = distance * NormalizeRobust(normal);
        plane.normal = normal;
        plane.instanceID = transforms[i]->GetInstanceID();
    }
    data.collisionScratch = list;
    data.collisionScratchCount = count;
}

void CollisionModule::PlanesToSimulationSpace(ParticleSystemUpdateData& data) const
{
    using namespace CollisionModuleCpp;
    // The list is overwritten in place, so this may run only once after each PreparePlanes; a
    // second run would apply the matrix again.
    if (type != static_cast<int32_t>(ParticleCollisionType::Planes) || data.collisionScratchCount == 0 ||
        data.settings->moveWithTransform == static_cast<int32_t>(ParticleSystemSimulationSpace::World))
        return;
    const Matrix4x4f& toSimulation = data.state->worldToLocal;
    ParticleCollisionPlane* list = static_cast<ParticleCollisionPlane*>(data.collisionScratch);
    for (size_t i = 0; i < data.collisionScratchCount; ++i)
    {
        ParticleCollisionPlane& plane = list[i];
        // normal * -distance is the plane's point nearest the world origin, (0, 3, 0) for normal
        // (0, 1, 0) and distance -3. Point and normal are transformed separately and the distance
        // is rebuilt from them, because the matrix may move, rotate and scale.
        const Vector3f point = toSimulation.MultiplyPoint3(plane.normal * -plane.distance);
        Vector3f normal = toSimulation.MultiplyVector3(plane.normal);
        const float length = Magnitude(normal);
        // A transform that collapses the normal would otherwise lead to a division by a length
        // near zero.
        normal = length > kNormalEpsilon ? normal / length : Vector3f(0.0f, 0.0f, 1.0f);
        const float distance = -Dot(point, normal);
        plane.distance = distance * NormalizeRobust(normal);
        plane.normal = normal;
    }
}

void CollisionModule::ReleasePlanes(ParticleSystemUpdateData& data)
{
    if (data.collisionScratch != nullptr)
        QUARN_FREE(kMemTempJobAlloc, data.collisionScratch);
    // Clearing both fields makes a repeated release do nothing.
    data.collisionScratch = nullptr;
    data.collisionScratchCount = 0;
}

void CollisionModule::Update(ParticleSystemUpdateData& data, ParticleSystemParticles& particles, size_t fromIndex,
                             size_t toIndex, const float* deltaTimes)
{
    if (fromIndex >= toIndex)
        return;
    particles.SetCollisionEventRecording(collisionMessages);
    dynamic_array<ParticleCollisionHit> hits(kMemTempJobAlloc);
    // Room for at most 32 hits is taken up front; more hits make the array grow.
    hits.reserve(std::min(toIndex - fromIndex, CollisionModuleCpp::kReservedHits));
    if (CollidesInWorld())
        CollectWorldHits(data, particles, fromIndex, toIndex, deltaTimes, hits);
    else
        CollectPlaneHits(data, particles, fromIndex, toIndex, deltaTimes, hits);
    if (hits.empty())
        return;
    ApplyResponse(data, particles, hits);
    // The response appends events while it walks the hits backwards, so sorting has to wait until
    // it is done.
    if (particles.RecordsCollisionEvents())
        SortCollisionEvents(particles.collisionEvents);
}

void CollisionModule::CollectPlaneHits(const ParticleSystemUpdateData& data, const ParticleSystemParticles& particles,
                                       size_t fromIndex, size_t toIndex, const float* deltaTimes,
                                       dynamic_array<ParticleCollisionHit>& hits) const
{
    using namespace CollisionModuleCpp;
    const ParticleCollisionPlane* list = static_cast<const ParticleCollisionPlane*>(data.collisionScratch);
    const size_t planeCount = data.collisionScratchCount;
    if (planeCount == 0)
        return;
    // Particle size is a diameter; half of it times the scale is the collision radius.
    const float halfScale = radiusScale * 0.5f;
    for (size_t i = fromIndex; i < toIndex; ++i)
    {
        // Particles that hardly advance in this step are not tested.
        if (deltaTimes[i - fromIndex] < kMinStep)
            continue;
        const Vector3f p = Channel(particles.position, i);
        const Vector3f v =
            (Channel(particles.velocity, i) + Channel(particles.animatedVelocity, i)) * SpeedModifier(particles, i);
        const float radius = CollisionSize(particles, i) * halfScale;
        for (size_t k = 0; k < planeCount; ++k)
        {
            const ParticleCollisionPlane& plane = list[k];
            const float dist = Dot(plane.normal, p) + plane.distance;
            if (dist > radius)
                continue;
            const float vn = Dot(plane.normal, v);
            // Motion parallel to the plane has no time of contact, and the division below would be
            // by zero.
            if (vn == 0.0f)
                continue;
            // The time at which the particle's surface meets the plane, negative when that is in
            // the past. With dist 0.2, radius 0.5 and vn -3, t is -0.1: moving back 0.1 s restores
            // a distance of 0.5, and that position is the contact.
            const float t = -(dist - radius) / vn;
            hits.push_back(ParticleCollisionHit{static_cast<int32_t>(i), p, v, plane.normal, p + v * t,
                                                plane.instanceID, plane.instanceID});
            // The first touching plane in list order wins, so a particle has at most one hit per
            // update here.
            break;
        }
    }
}

void CollisionModule::ApplyResponse(ParticleSystemUpdateData& data, ParticleSystemParticles& particles,
                                    const dynamic_array<ParticleCollisionHit>& hits)
{
    using namespace CollisionModuleCpp;
    const size_t hitCount = hits.size();
    // Curves are evaluated four at a time, so 5 hits need room for 8 results. The loop writes
    // every padded entry, which is why the arrays can start uninitialized.
    const size_t padded = RoundUpParticles(hitCount, 4);
    dynamic_array<float> keepBounce(kMemTempJobAlloc);
    dynamic_array<float> lifetimeLoss(kMemTempJobAlloc);
    dynamic_array<float> keepDampen(kMemTempJobAlloc);
    keepBounce.resize_uninitialized(padded);
    lifetimeLoss.resize_uninitialized(padded);
    keepDampen.resize_uninitialized(padded);
    const float times[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    for (size_t g = 0; g < hitCount; g += 4)
    {
        float randoms[4];
        // Each curve gets its own four draws, so bounce, lifetime loss and dampen vary
        // independently. The generator is a member and carries on from one update to the next, so
        // the order of these calls affects the values that follow.
        m_Random.GetFloat(randoms);
        EvaluateMinMaxCurve4(bounce, times, randoms, &keepBounce[g], 4);
        m_Random.GetFloat(randoms);
        EvaluateMinMaxCurve4(energyLossOnCollision, times, randoms, &lifetimeLoss[g], 4);
        m_Random.GetFloat(randoms);
        EvaluateMinMaxCurve4(dampen, times, randoms, &keepDampen[g], 4);
        for (size_t l = g; l < g + 4; ++l)
        {
            // From here on keepBounce is the share of the normal component to take away (bounce 1
            // gives 0), and keepDampen is the factor that remains (dampen 0.25 gives 0.75).
            keepBounce[l] = 1.0f - keepBounce[l];
            keepDampen[l] = 1.0f - keepDampen[l];
        }
    }

    const float minSpeed2 = minKillSpeed * minKillSpeed;
    const float maxSpeed2 = maxKillSpeed * maxKillSpeed;
    const bool worldSpace =
        data.settings->moveWithTransform == static_cast<int32_t>(ParticleSystemSimulationSpace::World);
    // The test comes before the decrement, so the unsigned index ends after hit 0 without wrapping
    // inside the body.
    for (size_t h = hitCount; h-- > 0;)
    {
        const ParticleCollisionHit& hit = hits[h];
        const size_t i = static_cast<size_t>(hit.particleIndex);
        const Vector3f n = hit.normal;
        const Vector3f c = hit.contact;
        const float modifier = SpeedModifier(particles, i);
        const Vector3f p = Channel(particles.position, i);
        const Vector3f a = Channel(particles.animatedVelocity, i);
        const Vector3f v = (Channel(particles.velocity, i) + a) * modifier;

        const float oldAge = particles.age[i];
        // The loss is a fraction of the whole lifetime and age counts to 100: a loss of 0.25 takes
        // age 40 to 65.
        particles.age[i] = oldAge + lifetimeLoss[h] * 100.0f;
        const float speed2 = SqrMagnitude(v);
        // The kill limits are compared with the speed before the bounce, squared on both sides to
        // avoid a root. A speed exactly on a limit survives.
        if (particles.age[i] > kDeadAge || speed2 < minSpeed2 || speed2 > maxSpeed2)
            particles.age[i] = kKilledAge;

        const Vector3f rel = Reflect(p - c, n) * keepDampen[h];
        // The offset from the contact is mirrored to the other side of the surface and then loses
        // part of its normal component. With c = (0, 0, 0), n = (0, 1, 0), p = (1, -2, 0), dampen
        // 0 and bounce 0.5 the particle ends at (1, 1, 0).
        const Vector3f position = c + rel - n * (keepBounce[h] * Dot(n, rel));
        Vector3f w = Reflect(v, n) * keepDampen[h];
        // v = (3, -4, 0) with n = (0, 1, 0), dampen 0.25 and bounce 0.5 is mirrored and damped to
        // (2.25, 3, 0), then becomes (2.25, 1.5, 0).
        w = w - n * (keepBounce[h] * Dot(n, w));
        // v included the speed modifier, so it is divided out again before storing; subtracting
        // the animated velocity next avoids counting that twice in later sums.
        if (particles.usesVelocityScale)
            w = w / modifier;
        const Vector3f velocity = w - a;
        for (int k = 0; k < 3; ++k)
        {
            particles.position[k][i] = position[k];
            particles.velocity[k][i] = velocity[k];
        }
        // The age before this hit decides: a particle killed by this collision still triggers
        // sub-emitters and events, while one that was already dead does not.
        if (oldAge > kDeadAge)
            continue;

        ParticleSystem::SpawnEventSubEmitters(data, particles, ParticleSubEmitterType::Collision, i);

        if (!particles.RecordsCollisionEvents() || hit.colliderInstanceID == 0)
            continue;
        // The event carries the velocity before the bounce, with animated velocity and speed
        // modifier included.
        ParticleCollisionEvent event{c, n, v, hit.colliderInstanceID, hit.secondInstanceID};
        if (!worldSpace)
        {
            const Matrix4x4f& localToWorld = data.state->localToWorld;
            // Events are reported in world space, so hits from any other simulation space are
            // converted.
            event.intersection = localToWorld.MultiplyPoint3(c);
            event.normal = localToWorld.MultiplyVector3(n);
            event.velocity = localToWorld.MultiplyVector3(v);
        }
        particles.collisionEvents.push_back(event);
    }
}
