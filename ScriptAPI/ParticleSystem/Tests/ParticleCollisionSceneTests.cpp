// A system emitting downwards above a ground plane, bouncing off it, with a collision sub-emitter that
// spawns a burst at every hit: updated frame by frame on 1 and 7 job workers.
#include "Runtime/BaseClasses/Transform/Transform.h"
#include "Runtime/Jobs/JobSystem.h"
#include "ScriptAPI/ParticleSystem/Tests/ParticleSystemTestScene.h"

#include <cmath>
#include <vector>

namespace ParticleCollisionSceneTests
{
using ParticleTestScene::ParticleScene;

constexpr int kFrames = 300;
constexpr float kRadius = 0.5f; // size 1 at radius scale 1

class ParticleCollisionScene : public ParticleScene
{
protected:
    struct Scene
    {
        ParticleSystem* parent;
        ParticleSystem* child;
    };

    // A fixed seed, so that runs on different worker counts draw the same numbers.
    static void Restart(ParticleSystem& system, uint32_t seed)
    {
        system.EditSettings().autoRandomSeed = false;
        system.EditSettings().randomSeed = seed;
        system.Stop(ParticleSystemStopBehavior::StopEmittingAndClear);
        system.Play();
    }

    Scene MakeScene()
    {
        static const char* const kPlaneComponents[] = {"Transform", nullptr};
        GameObject& plane = CreateActiveGameObjectWithComponents("Ground", kPlaneComponents);
        m_Made.push_back(&plane);
        m_MadeIDs[&plane] = plane.GetInstanceID();

        ParticleSystem& parent = MakeSystem();
        Transform* transform = parent.GetGameObject().QueryTransform();
        // The emitter's forward axis turned to point down, 5 m above the ground.
        const float half = std::sqrt(0.5f);
        transform->SetPositionAndRotation(Vector3f(0.0f, 5.0f, 0.0f), Quaternionf(half, 0.0f, 0.0f, half));
        parent.EditSettings().moveWithTransform = static_cast<int32_t>(ParticleSystemSimulationSpace::World);
        ParticleSystemModules& modules = parent.GetModules();
        modules.initialModule.startSpeed.Reset(MinMaxCurveState::TwoConstants, 6.0f);
        modules.initialModule.startSpeed.SetMinScalar(2.0f);
        modules.initialModule.startLifetime.Reset(MinMaxCurveState::Constant, 3.0f);
        modules.initialModule.gravityModifier.Reset(MinMaxCurveState::Constant, 0.0f);
        parent.GetEmission().rateOverTime.Reset(MinMaxCurveState::Constant, 20.0f);
        CollisionModule& collision = modules.collisionModule;
        collision.SetEnabled(true);
        collision.planes[0] = plane.QueryTransform();
        collision.bounce.Reset(MinMaxCurveState::Constant, 0.5f);
        collision.collisionMessages = true;

        ParticleSystem& child = MakeSystem();
        child.EditSettings().moveWithTransform = static_cast<int32_t>(ParticleSystemSimulationSpace::World);
        ParticleSystemModules& childModules = child.GetModules();
        childModules.shapeModule.SetEnabled(false);
        childModules.initialModule.startSpeed.Reset(MinMaxCurveState::Constant, 0.0f);
        childModules.initialModule.startLifetime.Reset(MinMaxCurveState::Constant, 100.0f);
        childModules.initialModule.gravityModifier.Reset(MinMaxCurveState::Constant, 0.0f);
        childModules.initialModule.maxNumParticles = 100000;
        ParticleSystemEmissionData& emission = child.GetEmission();
        emission.rateOverTime.Reset(MinMaxCurveState::Constant, 0.0f);
        emission.burstCount = 1;
        emission.bursts[0].time = 0.0f;
        emission.bursts[0].countCurve.Reset(MinMaxCurveState::Constant, 2.0f);
        AddSubEmitter(parent, child);
        parent.GetModules().subModule.subEmitters[0].type = static_cast<int32_t>(ParticleSubEmitterType::Collision);
        Restart(parent, 1234u);
        Restart(child, 99u);
        return Scene{&parent, &child};
    }
};

TEST_F(ParticleCollisionScene, ParticlesStayAboveTheGroundAndEveryHitSpawnsItsBurstThere)
{
    std::vector<uint64_t> hashes;
    for (int workers : {1, 7})
    {
        SCOPED_TRACE(workers);
        CreateJobQueue("Job", "Worker", workers);
        const Scene scene = MakeScene();
        size_t hits = 0;
        for (int frame = 0; frame < kFrames; ++frame)
        {
            ParticleSystem::BeginUpdateAll();
            scene.parent->SyncJobs(false);
            scene.child->SyncJobs(false);
            const ParticleSystemParticles& parent = scene.parent->GetParticles();
            for (size_t i = 0; i < parent.Count(); ++i)
                ASSERT_GE(parent.position[1][i], -kRadius - 1e-4f) << "frame " << frame;
            const ParticleSystemParticles& child = scene.child->GetParticles();
            const size_t before = 2 * hits;
            hits += parent.collisionEvents.size();
            ASSERT_EQ(child.Count(), 2 * hits) << "frame " << frame;
            for (size_t k = before; k < child.Count(); ++k)
            {
                bool nearHit = false;
                for (const ParticleCollisionEvent& event : parent.collisionEvents)
                    nearHit |= std::fabs(child.position[0][k] - event.intersection.x) < 0.3f &&
                               std::fabs(child.position[2][k] - event.intersection.z) < 0.3f &&
                               std::fabs(child.position[1][k] - event.intersection.y) < 0.4f;
                EXPECT_TRUE(nearHit) << "frame " << frame << " child particle " << k;
            }
            ParticleSystem::EndUpdateAll();
        }
        EXPECT_GT(hits, 50u) << "the particles reach the ground";
        hashes.push_back(scene.child->GetParticles().HashChannels(scene.parent->GetParticles().HashChannels()));
        DestroyMade();
        DestroyJobQueue();
    }
    EXPECT_EQ(hashes[0], hashes[1]) << "the same particles whatever the number of workers";
}
} // namespace ParticleCollisionSceneTests
