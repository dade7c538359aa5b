// A particle system's world collision in 3D against the physics module's colliders, through the
// published ray casts: a falling particle bouncing off the top of a box collider.
#include "Modules/ParticleSystem/Public/ParticleSystem.h"
#include "Modules/Physics/PhysicsModule.h"
#include "Modules/Physics/Public/BoxCollider.h"
#include "Modules/Physics/Tests/PhysicsTestSupport.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/IPhysics.h"
#include "Runtime/BaseClasses/IRaycast.h"

#include <vector>

namespace PhysicsTests
{
class ParticleWorldCollision3DTest : public PublishedModuleTest
{
protected:
    PhysicsModule m_Module;
};

TEST_F(ParticleWorldCollision3DTest, AFallingParticleBouncesOffTheTopOfABoxCollider)
{
    ASSERT_NE(GetPhysXRaycast(), nullptr);
    PublishModule(m_Module); // the scene lookup of the system's game object
    Add<BoxCollider>(MakeObject("Ground")); // a unit box at the origin, top at y = 0.5
    static const char* const kComponents[] = {"Transform", "ParticleSystem", nullptr};
    GameObject& effect = CreateActiveGameObjectWithComponents("Particles", kComponents);
    ParticleSystem& system = *effect.QueryComponent<ParticleSystem>();
    system.Stop(ParticleSystemStopBehavior::StopEmittingAndClear);
    system.EditSettings().moveWithTransform = static_cast<int32_t>(ParticleSystemSimulationSpace::World);
    CollisionModule& collision = system.GetModules().collisionModule;
    collision.SetEnabled(true);
    collision.type = static_cast<int32_t>(ParticleCollisionType::World);
    collision.bounce.Reset(MinMaxCurveState::Constant, 1.0f);
    collision.dampen.Reset(MinMaxCurveState::Constant, 0.0f);

    ParticleSystemParticles& particles = system.GetParticles();
    particles.Reserve(ParticleSystemParticles::kCapacityGranule);
    particles.Resize(2);
    const float xs[2] = {0.0f, 3.0f}; // onto the box, and beside it
    for (size_t i = 0; i < 2; ++i)
    {
        const float position[3] = {xs[i], 0.55f, 0.0f};
        for (int c = 0; c < 3; ++c)
        {
            particles.position[c][i] = position[c];
            particles.velocity[c][i] = c == 1 ? -5.0f : 0.0f;
            particles.animatedVelocity[c][i] = 0.0f;
        }
        particles.startSize[0][i] = 0.2f; // radius 0.1: its centre meets the top at 0.6
        particles.age[i] = 50.0f;
        particles.invStartLifetime[i] = 1.0f;
    }
    ParticleSystemUpdateData data(&system, &system.GetSettings(), &system.GetState(), 0.02f, 0);
    collision.PreparePlanes(data);
    EXPECT_EQ(data.collisionSceneHandle, m_Manager->GetDefaultPhysicsSceneHandle());
    const std::vector<float> deltaTimes(4, 0.02f);
    collision.Update(data, particles, 0, 2, deltaTimes.data());

    EXPECT_GT(particles.velocity[1][0], 4.9f);
    EXPECT_NEAR(particles.position[1][0], 0.65f, 0.02f);
    EXPECT_EQ(particles.velocity[1][1], -5.0f);
    EXPECT_EQ(particles.position[1][1], 0.55f);
    DestroyObjectHighLevel(&effect);
}
} // namespace PhysicsTests
