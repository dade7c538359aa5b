// The modules a moving emitter drives, through the frame: the velocity particles inherit from it at
// birth and over their life in each simulation space, and the speed limit applied on top of it.
#include "Runtime/BaseClasses/Transform/Transform.h"
#include "ScriptAPI/ParticleSystem/Tests/ParticleSimulationFixture.h"

#include <cmath>

namespace ParticleEmitterMotionTests
{
using namespace ParticleSimulation;

class ParticleEmitterMotion : public ParticleSimulationTest
{
protected:
    // A system emitting 25 particles a second of speed 2 along z, moving along x at speed units a second
    // (one frame at rest first, so the velocity is measured from the second frame on).
    ParticleSystem& MakeMoving(ParticleSystemSimulationSpace space)
    {
        SystemSettings row;
        row.rate = 25.0f;
        row.speed = 2.0f;
        row.space = space;
        return MakeConfigured(row);
    }
    void Move(ParticleSystem& system, int frames, float speed)
    {
        Transform& transform = *system.GetGameObject().QueryTransform();
        for (int frame = 0; frame < frames; ++frame)
        {
            m_X += speed * kFrameTime;
            transform.SetPosition(Vector3f(m_X, 0.0f, 0.0f));
            RunFrame();
        }
        system.SyncJobs(false);
    }
    static constexpr float kFrameTime = 0.02f;
    float m_X = 0.0f;
};

TEST_F(ParticleEmitterMotion, TheCurrentVelocityMovesParticlesWithTheEmitter)
{
    ParticleSystem& system = MakeMoving(ParticleSystemSimulationSpace::World);
    InheritVelocityModule& inherit = system.GetModules().inheritVelocityModule;
    inherit.SetEnabled(true);
    inherit.mode = InheritVelocityMode::Current;
    inherit.curve.Reset(MinMaxCurveState::Constant, 1.0f);
    Move(system, 1, 0.0f);
    Move(system, 30, 3.0f);
    EXPECT_NEAR(system.GetState().emitterVelocity.x, 3.0f, 1e-3f);
    const ParticleSystemParticles& particles = system.GetParticles();
    ASSERT_GT(system.GetParticleCount(), 10u);
    for (size_t i = 0; i < system.GetParticleCount(); ++i)
    {
        // x velocity less the emitter's is the particle's own, which is 0 across the emitter's path.
        const float total = particles.velocity[0][i] + particles.animatedVelocity[0][i];
        EXPECT_NEAR(total - 3.0f, particles.velocity[0][i], 1e-3f) << i;
        EXPECT_NEAR(particles.velocity[0][i], 0.0f, 1e-4f) << i;
    }

    // With the limit on the magnitude at 1 and dampen 1, no particle moves faster than 1 after a step.
    ClampVelocityModule& limit = system.GetModules().clampVelocityModule;
    limit.SetEnabled(true);
    limit.dampen = 1.0f;
    limit.magnitude.Reset(MinMaxCurveState::Constant, 1.0f);
    Move(system, 1, 3.0f);
    ASSERT_GT(system.GetParticleCount(), 10u);
    for (size_t i = 0; i < system.GetParticleCount(); ++i)
    {
        float squared = 0.0f;
        for (int c = 0; c < 3; ++c)
        {
            const float v = particles.velocity[c][i] + particles.animatedVelocity[c][i];
            squared += v * v;
        }
        EXPECT_LE(std::sqrt(squared), 1.0f + 1e-5f) << i;
    }
}

TEST_F(ParticleEmitterMotion, TheBirthShareIsAppliedOnceInWorldAndCustomSpaceOnly)
{
    struct Case
    {
        const char* name;
        ParticleSystemSimulationSpace space;
        float expectedX; // half the emitter's 2 units a second, or nothing
    };
    const Case cases[] = {
        {"world", ParticleSystemSimulationSpace::World, 1.0f},
        {"custom", ParticleSystemSimulationSpace::Custom, 1.0f},
        {"local", ParticleSystemSimulationSpace::Local, 0.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_X = 0.0f;
        ParticleSystem& anchorSystem = MakeSystem();
        ParticleSystem& system = MakeMoving(c.space);
        system.EditSettings().moveWithCustomTransform = anchorSystem.GetGameObject().QueryTransform();
        InheritVelocityModule& inherit = system.GetModules().inheritVelocityModule;
        inherit.SetEnabled(true);
        inherit.curve.Reset(MinMaxCurveState::Constant, 0.5f);
        Move(system, 1, 0.0f);
        Move(system, 20, 2.0f);
        const size_t born = system.GetParticleCount();
        ASSERT_GT(born, 5u);
        // The emitter stops: what the particles took at birth stays, and nothing more reaches them.
        Move(system, 5, 0.0f);
        const ParticleSystemParticles& particles = system.GetParticles();
        for (size_t i = 0; i < born; ++i)
        {
            EXPECT_NEAR(particles.velocity[0][i], c.expectedX, 1e-3f) << i;
            EXPECT_EQ(particles.animatedVelocity[0][i], 0.0f) << i;
        }
        system.EditSettings().moveWithCustomTransform = PPtr<Transform>();
    }
}

TEST_F(ParticleEmitterMotion, AShareCurveFollowsEachParticlesCurrentAge)
{
    for (ParticleSystemSimulationSpace space : {ParticleSystemSimulationSpace::World, ParticleSystemSimulationSpace::Custom})
    {
        SCOPED_TRACE(static_cast<int>(space));
        m_X = 0.0f;
        ParticleSystem& anchorSystem = MakeSystem();
        ParticleSystem& system = MakeMoving(space);
        system.EditSettings().moveWithCustomTransform = anchorSystem.GetGameObject().QueryTransform();
        InheritVelocityModule& inherit = system.GetModules().inheritVelocityModule;
        inherit.SetEnabled(true);
        // A share falling from 1 at birth to 0 at the end of life.
        inherit.curve.Reset(MinMaxCurveState::Curve, 1.0f);
        Keyframe keys[2] = {Keyframe(0.0f, 1.0f), Keyframe(1.0f, 0.0f)};
        for (Keyframe& key : keys)
            key.inSlope = key.outSlope = -1.0f;
        inherit.curve.EditMaxCurve().Assign(keys, 2);
        inherit.curve.SetPolynomialValid(inherit.curve.RebuildOptimizedCurves());
        Move(system, 1, 0.0f);
        Move(system, 45, 2.0f);
        const ParticleSystemParticles& particles = system.GetParticles();
        ASSERT_GT(system.GetParticleCount(), 10u);
        const bool world = space == ParticleSystemSimulationSpace::World;
        float lowest = 2.0f;
        for (size_t i = 0; i < system.GetParticleCount(); ++i)
        {
            // The share was taken at the age before this step's ageing (2 % of the life a frame).
            const float t = std::max(particles.age[i] - 2.0f, 0.0f) * 0.01f;
            EXPECT_EQ(particles.velocity[0][i], 0.0f) << i;
            EXPECT_NEAR(particles.animatedVelocity[0][i], world ? 2.0f * (1.0f - t) : 0.0f, 0.05f) << i;
            lowest = std::min(lowest, particles.animatedVelocity[0][i]);
        }
        if (world)
            EXPECT_LT(lowest, 1.5f); // the older particles hold less of it
        system.EditSettings().moveWithCustomTransform = PPtr<Transform>();
    }
}
} // namespace ParticleEmitterMotionTests
