#pragma once
// A 2D physics service standing for the engine's in particle tests: a floor at y = 0 that every lane's
// circle crossing it hits (with a push along the motion when the settings give a force), and below
// which every particle is inside the listed trigger colliders. It records the lanes of every query
// and the forces it is handed; queries arrive one at a time (the particle system's physics lock).
#include "Runtime/BaseClasses/IPhysics2D.h"
#include "Runtime/Math/Vector3f.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace ParticlePhysicsTestSupport
{
constexpr int32_t kScene = 3;
constexpr int32_t kFloorID = 41;
constexpr int32_t kBodyID = 42;

// The lanes of every call, and a floor at y = 0: a lane whose circle's lowest point goes from at or
// above it to below it hits it, its centre at contact one radius above.
class FloorPhysics2D final : public IPhysics2D
{
public:
    struct Lane
    {
        int32_t index;
        Vector3f start;
        Vector3f end;
        float step;
    };

    void FixedUpdate() override {}
    void Update() override {}
    ScriptingObjectPtr GetCollision2D(const ContactPairRecord2D&) override { return ScriptingObjectPtr(); }
    GameObject* GetColliderGameObject(int32_t) override { return nullptr; }
    void ApplyForcesAtPositions(const Physics2DForceAtPosition* forces, size_t count) override
    {
        applied.insert(applied.end(), forces, forces + count);
    }
    Vector2f GetRigidbodyVelocity(const Quarn::Component&) override { return Vector2f(0.0f, 0.0f); }
    bool IsRigidbodyKinematic(const Quarn::Component&) override { return false; }
    bool RefusesRigidbody(const Quarn::Component&) override { return true; }
    void AutoSyncTransforms() override {}
    void SetAutoSyncTransforms(bool) override {}
    bool GetAutoSyncTransforms() override { return false; }
    int32_t CreatePhysicsScene() override { return kScene; }
    void DestroyPhysicsScene(int32_t) override {}
    bool IsDefaultPhysicsScene(int32_t handle) override { return handle == kScene; }
    int32_t GetDefaultPhysicsScene() override { return kScene; }
    int32_t GetPhysicsSceneHandle(GameObject&) override { return kScene; }
    bool TestRayIntersection(int32_t, const Vector3f&, const Vector3f&, float, int32_t) override { return false; }
    int32_t GetRayIntersectionCollider(int32_t, const Vector3f&, const Vector3f&, float, int32_t) override { return 0; }
    void FindParticleCollisions(int32_t sceneHandle, const float laneTimeSteps[4], const ParticleSegmentBlock* blocks,
                                size_t blockCount, int32_t particleCount, const ParticleCollisionSettings& settings,
                                dynamic_array<ParticleCollisionRecord>& collisions,
                                dynamic_array<ParticleForceRecord>& forces) override
    {
        EXPECT_EQ(sceneHandle, kScene);
        lastSettings = settings;
        ++calls;
        for (size_t b = 0; b < blockCount; ++b)
            for (int l = 0; l < 4; ++l)
            {
                const ParticleSegmentBlock& block = blocks[b];
                if (block.m_Index[l] >= particleCount)
                    continue;
                const Vector3f start(block.m_StartX[l], block.m_StartY[l], block.m_StartZ[l]);
                const Vector3f end(block.m_EndX[l], block.m_EndY[l], block.m_EndZ[l]);
                lanes.push_back(Lane{block.m_Index[l], start, end, laneTimeSteps[l]});
                const float r = block.m_Radius[l];
                if (!(start.y - r >= 0.0f && end.y - r < 0.0f))
                    continue;
                const float t = (start.y - r) / (start.y - end.y);
                ParticleCollisionRecord record;
                record.m_ParticleIndex = block.m_Index[l];
                record.m_Start = start;
                record.m_Direction = Normalize(end - start);
                record.m_Normal = Vector3f(0.0f, 1.0f, 0.0f);
                record.m_Position = start + (end - start) * t;
                record.m_Collider = kFloorID;
                record.m_BodyOrCollider = kBodyID;
                collisions.push_back(record);
                if (settings.m_ColliderForce > 0.0f)
                    forces.push_back(ParticleForceRecord{record.m_Direction * settings.m_ColliderForce,
                                                         record.m_Position, nullptr});
            }
    }
    void TestParticlesInColliders(ParticleTestBlock* blocks, size_t blockCount, Quarn::Component* const*,
                                  size_t colliderCount) override
    {
        testedColliders += static_cast<int>(colliderCount);
        for (size_t b = 0; b < blockCount; ++b)
            for (int l = 0; l < 4; ++l)
                if (blocks[b].m_Segments.m_EndY[l] < 0.0f)
                    blocks[b].m_Result[l] = 1;
    }

    std::vector<Lane> lanes;
    std::vector<Physics2DForceAtPosition> applied;
    ParticleCollisionSettings lastSettings;
    int calls = 0;
    int testedColliders = 0;
};

} // namespace ParticlePhysicsTestSupport
