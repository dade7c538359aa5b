// A system emitting downwards above a ground plane, bouncing off it, with a collision sub-emitter that
// spawns a burst at every hit and birth and death sub-emitters beside it: updated frame by frame on 1
// and 7 job workers.
#include "Runtime/BaseClasses/Transform/Transform.h"
#include "Runtime/Jobs/JobSystem.h"
#include "ScriptAPI/ParticleSystem/Tests/ParticleSystemTestScene.h"

#include <cmath>
#include <vector>

namespace ParticleCollisionSceneTests
{
using ParticleTestScene::ParticleScene;

constexpr int kFrames = 300;
// Half the particle size; the ground check allows a particle's centre this far below the plane.
constexpr float kRadius = 0.5f; // size 1 at radius scale 1

// Builds the scene for the test. MakeScene needs a job queue in place, and its objects last until
// DestroyMade, so each run makes its own.
class ParticleCollisionScene : public ParticleScene
{
protected:
    // The pointers do not own the systems and are invalid after DestroyMade.
    struct Scene
    {
        ParticleSystem* parent;
        ParticleSystem* child; // the collision child
        ParticleSystem* birth; // emits along every parent particle's path
        ParticleSystem* death; // a burst where each parent particle dies
    };

    // A fixed seed, so that runs on different worker counts draw the same numbers.
    static void Restart(ParticleSystem& system, uint32_t seed)
    {
        // The seed is set before the system is cleared and played again, so the run starts empty
        // and draws from that seed.
        system.EditSettings().autoRandomSeed = false;
        system.EditSettings().randomSeed = seed;
        system.Stop(ParticleSystemStopBehavior::StopEmittingAndClear);
        system.Play();
    }

    Scene MakeScene()
    {
        static const char* const kPlaneComponents[] = {"Transform", nullptr};
        GameObject& plane = CreateActiveGameObjectWithComponents("Ground", kPlaneComponents);
        // The plane is not made through MakeSystem, so it is entered by hand in the fixture's
        // records of made objects.
        m_Made.push_back(&plane);
        m_MadeIDs[&plane] = plane.GetInstanceID();

        ParticleSystem& parent = MakeSystem();
        Transform* transform = parent.GetGameObject().QueryTransform();
        // The emitter's forward axis turned to point down, 5 m above the ground.
        const float half = std::sqrt(0.5f);
        // A quarter turn about the x axis: the sine and cosine of 45 degrees are both sqrt(0.5),
        // and forward (0, 0, 1) becomes (0, -1, 0).
        transform->SetPositionAndRotation(Vector3f(0.0f, 5.0f, 0.0f), Quaternionf(half, 0.0f, 0.0f, half));
        // In world space the position channels can be compared directly with the ground's height
        // and the hit points.
        parent.EditSettings().moveWithTransform = static_cast<int32_t>(ParticleSystemSimulationSpace::World);
        ParticleSystemModules& modules = parent.GetModules();
        modules.initialModule.startSpeed.Reset(MinMaxCurveState::TwoConstants, 6.0f);
        // Follows Reset, which writes the min scalar as well. Speeds then lie between 2 and 6;
        // with no gravity, even the slowest particle covers 2 * 3 = 6 m in its lifetime, enough
        // for a straight drop of 5 m.
        modules.initialModule.startSpeed.SetMinScalar(2.0f);
        modules.initialModule.startLifetime.Reset(MinMaxCurveState::Constant, 3.0f);
        modules.initialModule.gravityModifier.Reset(MinMaxCurveState::Constant, 0.0f);
        parent.GetEmission().rateOverTime.Reset(MinMaxCurveState::Constant, 20.0f);
        CollisionModule& collision = modules.collisionModule;
        collision.SetEnabled(true);
        collision.planes[0] = plane.QueryTransform();
        collision.bounce.Reset(MinMaxCurveState::Constant, 0.5f);
        collision.collisionMessages = true;

        // The burst of 2 is the factor the test uses to turn hits into expected child particles;
        // change both together.
        ParticleSystem& child = MakeChild(parent, ParticleSubEmitterType::Collision, 0.0f, 2);
        ParticleSystem& birth = MakeChild(parent, ParticleSubEmitterType::Birth, 10.0f, 0);
        ParticleSystem& death = MakeChild(parent, ParticleSubEmitterType::Death, 0.0f, 3);
        // The birth child's particles fly off with a random speed.
        birth.GetModules().initialModule.startSpeed.Reset(MinMaxCurveState::TwoConstants, 1.0f);
        // Replaces the 100 s that MakeChild sets, so it has to come after that call.
        birth.GetModules().initialModule.startLifetime.Reset(MinMaxCurveState::Constant, 0.5f);
        // Restarting comes last, once all modules and sub-emitter links are set, so every system
        // begins its run with the finished setup.
        Restart(parent, 1234u);
        Restart(child, 99u);
        Restart(birth, 98u);
        Restart(death, 97u);
        return Scene{&parent, &child, &birth, &death};
    }

    // A sub-emitter of `parent` in world space whose particles stay where they are born, for 100 s.
    ParticleSystem& MakeChild(ParticleSystem& parent, ParticleSubEmitterType type, float rate, int burst)
    {
        ParticleSystem& child = MakeSystem();
        child.EditSettings().moveWithTransform = static_cast<int32_t>(ParticleSystemSimulationSpace::World);
        ParticleSystemModules& childModules = child.GetModules();
        // Without a shape, and with speed and gravity at zero, a particle stays at the point where
        // it was emitted, which lets the test match it to a hit.
        childModules.shapeModule.SetEnabled(false);
        childModules.initialModule.startSpeed.Reset(MinMaxCurveState::Constant, 0.0f);
        // Long enough that no particle of the collision child expires during the run; its count is
        // therefore a running total.
        childModules.initialModule.startLifetime.Reset(MinMaxCurveState::Constant, 100.0f);
        childModules.initialModule.gravityModifier.Reset(MinMaxCurveState::Constant, 0.0f);
        // Far above what the run emits, since reaching the limit would break the exact count.
        childModules.initialModule.maxNumParticles = 100000;
        ParticleSystemEmissionData& emission = child.GetEmission();
        emission.rateOverTime.Reset(MinMaxCurveState::Constant, rate);
        // With a burst of 0 the entry below is still written, but the count of 0 keeps it out of
        // use.
        emission.burstCount = burst > 0 ? 1 : 0;
        emission.bursts[0].time = 0.0f;
        emission.bursts[0].countCurve.Reset(MinMaxCurveState::Constant, static_cast<float>(burst));
        AddSubEmitter(parent, child);
        // AddSubEmitter appends its entry, so back() is the link just made; the type must be set
        // before another is added.
        parent.GetModules().subModule.subEmitters.back().type = static_cast<int32_t>(type);
        return child;
    }
};

TEST_F(ParticleCollisionScene, ParticlesStayAboveTheGroundAndEveryHitSpawnsItsBurstThere)
{
    std::vector<uint64_t> hashes;
    for (int workers : {1, 7})
    {
        SCOPED_TRACE(workers);
        // The queue is created before the scene and destroyed after it, so no system outlives the
        // workers.
        CreateJobQueue("Job", "Worker", workers);
        const Scene scene = MakeScene();
        size_t hits = 0;
        for (int frame = 0; frame < kFrames; ++frame)
        {
            ParticleSystem::BeginUpdateAll();
            // Particle arrays may be read once their system's jobs are synced, so all four systems
            // are synced before the checks.
            scene.parent->SyncJobs(false);
            for (ParticleSystem* child : {scene.child, scene.birth, scene.death})
                child->SyncJobs(false);
            const ParticleSystemParticles& parent = scene.parent->GetParticles();
            // The lowest centre allowed is one radius below the plane at height 0, with 1e-4 for
            // rounding.
            for (size_t i = 0; i < parent.Count(); ++i)
                ASSERT_GE(parent.position[1][i], -kRadius - 1e-4f) << "frame " << frame;
            const ParticleSystemParticles& child = scene.child->GetParticles();
            // New child particles are appended, so the old total marks the first of them. After 3
            // earlier hits and 1 in this frame, before is 6, the count must be 8, and particles 6
            // and 7 are checked.
            const size_t before = 2 * hits;
            hits += parent.collisionEvents.size();
            ASSERT_EQ(child.Count(), 2 * hits) << "frame " << frame;
            for (size_t k = before; k < child.Count(); ++k)
            {
                bool nearHit = false;
                // Any hit of this frame will do, because the order of the child's particles need
                // not follow that of the events.
                for (const ParticleCollisionEvent& event : parent.collisionEvents)
                    nearHit |= std::fabs(child.position[0][k] - event.intersection.x) < 0.3f &&
                               std::fabs(child.position[2][k] - event.intersection.z) < 0.3f &&
                               std::fabs(child.position[1][k] - event.intersection.y) < 0.4f;
                EXPECT_TRUE(nearHit) << "frame " << frame << " child particle " << k;
            }
            ParticleSystem::EndUpdateAll();
        }
        EXPECT_GT(hits, 50u) << "the particles reach the ground";
        EXPECT_GT(scene.birth->GetParticleCount(), 0u);
        EXPECT_GT(scene.death->GetParticleCount(), 0u);
        // One hash runs through all four systems in a fixed order, so a difference in any of them
        // changes the final number.
        uint64_t hash = ParticleSystemParticles::kHashBasis;
        for (ParticleSystem* system : {scene.parent, scene.child, scene.birth, scene.death})
            hash = system->GetParticles().HashChannels(hash);
        hashes.push_back(hash);
        // Clears the scene before the next worker count, which must start from the same state for
        // the hashes to be comparable.
        DestroyMade();
        DestroyJobQueue();
    }
    EXPECT_EQ(hashes[0], hashes[1]) << "the same particles whatever the number of workers";
}
} // namespace ParticleCollisionSceneTests
