// World collision through the frame: systems colliding with a stand-in 2D world on the job workers
// within BeginUpdateAll, the raycast budget shared out before their jobs, and the pushes on bodies
// applied on the main thread before BeginUpdateAll returns.
#include "Modules/ParticleSystem/Tests/FloorPhysics2D.h"
#include "Runtime/BaseClasses/IPhysics2D.h"
#include "ScriptAPI/ParticleSystem/Tests/ParticleSystemTestScene.h"

namespace ParticleWorldCollisionFrameTests
{
using namespace ParticlePhysicsTestSupport;
using ParticleTestScene::ParticleScene;

class ParticleWorldCollisionFrame : public ParticleScene
{
protected:
    void SetUp() override
    {
        ParticleScene::SetUp();
        // Remembered so that TearDown can put it back; the module pointer is global and would
        // otherwise still point at this fixture's member in later tests.
        m_Previous = GetPhysicsManager2DModule();
        SetPhysicsManager2DModule(&m_Physics);
    }
    void TearDown() override
    {
        ParticleScene::TearDown();
        SetPhysicsManager2DModule(m_Previous);
    }

    // A system in world space colliding with the 2D world, with `count` particles falling at 5 a
    // second from 0.55 + 10 k at x = k.
    ParticleSystem& MakeFalling(size_t count)
    {
        ParticleSystem& system = MakeSystem();
        system.EditSettings().moveWithTransform = static_cast<int32_t>(ParticleSystemSimulationSpace::World);
        // No emission here and no gravity below: only the particles placed by hand exist, and
        // their speed changes through collisions alone.
        system.GetEmission().rateOverTime.Reset(MinMaxCurveState::Constant, 0.0f);
        ParticleSystemModules& modules = system.GetModules();
        modules.initialModule.gravityModifier.Reset(MinMaxCurveState::Constant, 0.0f);
        CollisionModule& collision = modules.collisionModule;
        collision.SetEnabled(true);
        collision.type = static_cast<int32_t>(ParticleCollisionType::World);
        collision.collisionMode = static_cast<int32_t>(ParticleCollisionMode::Collision2D);
        // With the angle scaling off on the next line, the push has the full strength of 10 that
        // the first test expects.
        collision.colliderForce = 10.0f;
        collision.multiplyColliderForceByCollisionAngle = false;
        // The particles must exist before the loop writes to their arrays by index.
        AddLongLivedParticles(system, count);
        ParticleSystemParticles& particles = system.GetParticles();
        for (size_t i = 0; i < count; ++i)
        {
            particles.position[0][i] = static_cast<float>(i);
            // For a count of 3 the heights are 0.55, 10.55 and 20.55, so only the first particle
            // is close enough to reach the floor within a frame.
            particles.position[1][i] = 0.55f + 10.0f * static_cast<float>(i);
            particles.velocity[1][i] = -5.0f;
        }
        return system;
    }

    FloorPhysics2D m_Physics;
    IPhysics2D* m_Previous = nullptr;
};

TEST_F(ParticleWorldCollisionFrame, JobsQueryTheWorldAndTheirPushesAreAppliedBeforeTheFrameGoesOn)
{
    ParticleSystem& system = MakeFalling(3);
    RunFrame();
    EXPECT_EQ(m_Physics.lanes.size(), 3u) << "high quality queries every particle";
    ASSERT_EQ(m_Physics.applied.size(), 1u) << "the particle on the floor pushes once";
    EXPECT_NEAR(m_Physics.applied[0].force.y, -10.0f, 1e-4f);
    // Nothing may stay queued once the frame returns, or the same push could be applied again
    // later.
    EXPECT_TRUE(system.GetState().pendingColliderForces.empty());
    EXPECT_GT(system.GetParticles().velocity[1][0], 0.0f) << "bounced";
    EXPECT_EQ(system.GetCollisionQueryBudget(), 3) << "its own count at high quality";
}

TEST_F(ParticleWorldCollisionFrame, MediumQualitySystemsQueryNoMoreThanTheirShareOfTheBudget)
{
    ParticleSystem& first = MakeFalling(8);
    ParticleSystem& second = MakeFalling(8);
    for (ParticleSystem* system : {&first, &second})
        system->GetModules().collisionModule.quality = static_cast<int32_t>(ParticleCollisionQuality::Medium);
    RunFrame();
    EXPECT_EQ(first.GetCollisionQueryBudget(), 2) << "half the default level's 4 each";
    EXPECT_EQ(second.GetCollisionQueryBudget(), 2);
    // Each budget of 2 becomes one block of 4, so the two systems query 8 lanes together, although
    // they hold 16 particles.
    EXPECT_EQ(m_Physics.lanes.size(), 8u) << "each budget rounded up to a block of four";
}
} // namespace ParticleWorldCollisionFrameTests
