#pragma once
// CollisionModule: particles collide with up to six planes (each the up axis of a transform) or with
// the physics world. A hit pushes the particle back in front of the surface, reflects its velocity
// with bounce and dampen, takes a share of its lifetime, may kill it by speed, starts the collision
// sub-emitters and records an event for scripts. One instance in every system's module block; the
// planes are built on the main thread before the update job, which then reads the settings while
// no transfer or script writes them.
#include "Modules/ParticleSystem/CollisionResultCache.h"
#include "Modules/ParticleSystem/Modules/ParticleSystemModule.h"
#include "Runtime/Allocator/MemLabelId.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/BaseClasses/ParticleCollisionRecords.h"
#include "Runtime/Math/Random/RandLanes.h"
#include "Runtime/Math/Vector3f.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <optional>

class Transform;
struct ParticleSystemParticles;
struct ParticleSystemUpdateData;

enum class ParticleCollisionType : int32_t
{
    Planes = 0,
    World = 1,
};

enum class ParticleCollisionMode : int32_t
{
    Collision3D = 0,
    Collision2D = 1,
};

enum class ParticleCollisionQuality : int32_t
{
    High = 0,
    Medium = 1,
    Low = 2,
};

// A 32-bit mask stored as "m_Bits" (version 2). Version 1 knew only the low 16 layers: a stored mask
// with bit 5 set meant "everything from there up" and reads back with bits 16 to 31 set too.
struct BitField
{
    static constexpr uint32_t kOldWideBit = 1u << 5;
    static constexpr uint32_t kHighLayers = 0xFFFF0000u;

    uint32_t bits = 0xFFFFFFFFu;

    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        transfer.Transfer(bits, "m_Bits");
        if constexpr (TransferFunction::IsSafeReading())
            if (transfer.IsVersionAtMost(1) && (bits & kOldWideBit) != 0)
                bits |= kHighLayers;
    }
    static const char* GetTypeString() { return "BitField"; }
};

// One collision plane in simulation space: normal . p + distance = 0 on it, positive in front.
struct ParticleCollisionPlane
{
    Vector3f normal{0.0f, 1.0f, 0.0f};
    float distance = 0.0f;
    int32_t instanceID = 0;
};

// What the hit collection hands to the response.
struct ParticleCollisionHit
{
    int32_t particleIndex = 0;
    Vector3f position{0.0f, 0.0f, 0.0f};
    Vector3f velocity{0.0f, 0.0f, 0.0f};
    Vector3f normal{0.0f, 1.0f, 0.0f};
    Vector3f contact{0.0f, 0.0f, 0.0f};
    int32_t colliderInstanceID = 0;
    int32_t secondInstanceID = 0; // the hit collider's rigid body when it has one, else the collider
};

class CollisionModule final : public ParticleSystemModule
{
public:
    static constexpr int kPlaneCount = 6;
    static constexpr float kMaxBounce = 2.0f;
    static constexpr float kWorldRadiusScale = 0.01f; // what world collision in 3D had before version 3

    explicit CollisionModule(MemLabelId label);

    // Disabled, planes, bounce 1, no dampen or lifetime loss, kill speeds 0 and 10000, radius scale 1,
    // every layer, high quality; the plane references stay.
    void Reset() override;

    // Version 3; every value clamped after each transfer. Version 1 kept dampen, bounce and lifetime
    // loss as plain floats; up to version 2 world collision in 3D used radius scale 0.01.
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
    static const char* GetTypeString() { return "CollisionModule"; }

    // The response's generator from the system's random seed, lane k from seed + 367 k.
    void ReseedRandom(uint32_t randomSeed) { m_Random.SetSeed(static_cast<int32_t>(randomSeed)); }

    // Main thread, before the update job: the plane list of the resolving plane references in world
    // space into the update data (none without planes), then brought into simulation space. With the
    // world instead: the physics scene of the system's game object, and the result cache of the
    // budgeted qualities on first use; a 3D world without its physics service warns once per process.
    void PreparePlanes(ParticleSystemUpdateData& data);
    void PlanesToSimulationSpace(ParticleSystemUpdateData& data) const;
    static void ReleasePlanes(ParticleSystemUpdateData& data);

    // The collision step of [fromIndex, toIndex); deltaTimes[k] is particle fromIndex + k's step.
    void Update(ParticleSystemUpdateData& data, ParticleSystemParticles& particles, size_t fromIndex, size_t toIndex,
                const float* deltaTimes);

    // The hits of [fromIndex, toIndex) against the planes: the first plane each particle is within its
    // radius of (or behind), whichever way it moves, unless it moves along the plane.
    void CollectPlaneHits(const ParticleSystemUpdateData& data, const ParticleSystemParticles& particles,
                          size_t fromIndex, size_t toIndex, const float* deltaTimes,
                          dynamic_array<ParticleCollisionHit>& hits) const;
    // The hits of [fromIndex, toIndex) against the physics world: every particle along its real step at
    // high quality; else a window of the state's query budget, from its query start, along segments
    // of a fixed length (their results cached) and the rest from the cache, each hit kept only when
    // the particle crosses its surface in this step. Hits in simulation space; pushes on rigid bodies
    // go to the state's pending forces.
    void CollectWorldHits(ParticleSystemUpdateData& data, const ParticleSystemParticles& particles, size_t fromIndex,
                          size_t toIndex, const float* deltaTimes, dynamic_array<ParticleCollisionHit>& hits);
    // The cached hits of [start, end); deltaTimes[k] is particle base + k's step.
    void CollectCachedHits(const ParticleSystemUpdateData& data, const ParticleSystemParticles& particles, size_t start,
                           size_t end, size_t base, const float* deltaTimes,
                           dynamic_array<ParticleCollisionHit>& hits) const;
    // Null until a budgeted quality met the world.
    const CollisionResultCache* GetResultCache() const { return m_Cache ? &*m_Cache : nullptr; }
    bool CollidesInWorld() const { return type == static_cast<int32_t>(ParticleCollisionType::World); }
    bool CollidesIn2D() const { return collisionMode == static_cast<int32_t>(ParticleCollisionMode::Collision2D); }
    // The warning of a 3D world without its service is given again by the next such system.
    static void ResetMissingWorldWarning();

    // Moves, reflects, ages and kills the hit particles, starts the collision sub-emitters and records
    // the events; the hits are handled from the last to the first.
    void ApplyResponse(ParticleSystemUpdateData& data, ParticleSystemParticles& particles,
                       const dynamic_array<ParticleCollisionHit>& hits);

    int32_t type = static_cast<int32_t>(ParticleCollisionType::Planes);
    int32_t collisionMode = static_cast<int32_t>(ParticleCollisionMode::Collision3D);
    float colliderForce = 0.0f;
    bool multiplyColliderForceByCollisionAngle = true;
    bool multiplyColliderForceByParticleSpeed = false;
    bool multiplyColliderForceByParticleSize = false;
    MinMaxCurve dampen;
    MinMaxCurve bounce;
    MinMaxCurve energyLossOnCollision;
    float minKillSpeed = 0.0f;
    float maxKillSpeed = 10000.0f;
    float radiusScale = 1.0f;
    bool collidesWithDynamic = true;
    int32_t maxCollisionShapes = 256;
    bool interiorCollisions = false;
    BitField collidesWith;
    int32_t quality = static_cast<int32_t>(ParticleCollisionQuality::High);
    float voxelSize = 0.5f;
    bool collisionMessages = false;
    PPtr<Transform> planes[kPlaneCount];

private:
    // The clamps of every transfer.
    void ClampSettings();
    template <class TransferFunction> void ReadOldCurveScalars(TransferFunction& transfer);

    // PreparePlanes' part for the world.
    void PrepareWorld(ParticleSystemUpdateData& data);
    // The world's query settings of this module.
    ParticleCollisionSettings QuerySettings() const;
    // Drops the hits whose surface the particle does not cross, against it, in this step.
    void KeepCrossingHits(const ParticleSystemParticles& particles, size_t fromIndex, const float* deltaTimes,
                          dynamic_array<ParticleCollisionHit>& hits) const;

    RandLanes m_Random;
    std::optional<CollisionResultCache> m_Cache;
};

template <class TransferFunction> void CollisionModule::Transfer(TransferFunction& transfer)
{
    static constexpr const char* kPlaneNames[kPlaneCount] = {"plane0", "plane1", "plane2",
                                                             "plane3", "plane4", "plane5"};
    transfer.SetVersion(3);
    TransferEnabled(transfer);
    transfer.Transfer(type, "type");
    transfer.Transfer(collisionMode, "collisionMode");
    transfer.Transfer(colliderForce, "colliderForce");
    transfer.Transfer(multiplyColliderForceByParticleSize, "multiplyColliderForceByParticleSize");
    transfer.Transfer(multiplyColliderForceByParticleSpeed, "multiplyColliderForceByParticleSpeed");
    transfer.Transfer(multiplyColliderForceByCollisionAngle, "multiplyColliderForceByCollisionAngle");
    transfer.Align();
    for (int i = 0; i < kPlaneCount; ++i)
        transfer.Transfer(planes[i], kPlaneNames[i]);
    transfer.Transfer(dampen, "m_Dampen");
    transfer.Transfer(bounce, "m_Bounce");
    transfer.Transfer(energyLossOnCollision, "m_EnergyLossOnCollision");
    transfer.Transfer(minKillSpeed, "minKillSpeed");
    transfer.Transfer(maxKillSpeed, "maxKillSpeed");
    transfer.Transfer(radiusScale, "radiusScale");
    transfer.Transfer(collidesWith, "collidesWith");
    transfer.Transfer(maxCollisionShapes, "maxCollisionShapes");
    transfer.Transfer(quality, "quality");
    transfer.Transfer(voxelSize, "voxelSize");
    transfer.Transfer(collisionMessages, "collisionMessages");
    transfer.Transfer(collidesWithDynamic, "collidesWithDynamic");
    transfer.Transfer(interiorCollisions, "interiorCollisions");
    transfer.Align();
    ClampSettings();
    if constexpr (TransferFunction::IsSafeReading())
    {
        if (transfer.IsVersionAtMost(1))
            ReadOldCurveScalars(transfer);
        if (transfer.IsVersionAtMost(2) && type == static_cast<int32_t>(ParticleCollisionType::World) &&
            collisionMode == static_cast<int32_t>(ParticleCollisionMode::Collision3D))
            radiusScale = kWorldRadiusScale;
    }
}

template <class TransferFunction> void CollisionModule::ReadOldCurveScalars(TransferFunction& transfer)
{
    MinMaxCurve* const curves[] = {&dampen, &bounce, &energyLossOnCollision};
    static constexpr const char* kOldNames[] = {"dampen", "bounce", "energyLossOnCollision"};
    for (size_t i = 0; i < std::size(kOldNames); ++i)
    {
        float value = curves[i]->GetScalar();
        transfer.Transfer(value, kOldNames[i]);
        if (!transfer.DidReadLastField())
            continue;
        curves[i]->SetScalar(value);
        curves[i]->SetPolynomialValid(curves[i]->RebuildOptimizedCurves());
    }
}
