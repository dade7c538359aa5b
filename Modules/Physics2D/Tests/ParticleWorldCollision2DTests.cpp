// A particle system's world collision in 2D against real Box2D colliders, through the published 2D
// manager: a falling particle bouncing off a static box, and the push it gives a dynamic body; and the
// velocity of a 2D body carrying the emitter.
#include "Modules/ParticleSystem/Public/ParticleSystem.h"
#include "Modules/Physics2D/PhysicsManager2D.h"
#include "Modules/Physics2D/Public/Rigidbody2D.h"
#include "Modules/Physics2D/Tests/OutlineTestSupport.h"
#include "Modules/Physics2D/Tests/TestCollider2D.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/IPhysics2D.h"
#include "Runtime/BaseClasses/Transform/Transform.h"

#include <functional>
#include <optional>
#include <vector>

namespace Physics2DTests
{
// Checks a particle system's 2D world collision against the colliders of a live manager. SetUp
// prepares an emitter that emits nothing itself, Add places single particles by hand, and Step
// runs the collision module alone on them. The tests then read the results from the particle
// arrays and from the system's state, where pushes on bodies wait in pendingColliderForces. The
// later tests leave particles out and follow how the emitter finds the body that carries it.
class ParticleWorldCollision2DTest : public OutlineColliderTest
{
protected:
    void SetUp() override
    {
        OutlineColliderTest::SetUp();
        static const char* const kComponents[] = {"Transform", "ParticleSystem", nullptr};
        m_Particles = &CreateActiveGameObjectWithComponents("Particles", kComponents);
        m_System = m_Particles->QueryComponent<ParticleSystem>();
        // Emission is stopped and the particles cleared so that the arrays hold just what Add puts
        // there, and the first index it returns is 0.
        m_System->Stop(ParticleSystemStopBehavior::StopEmittingAndClear);
        // In world space the stored particle positions are world coordinates and can be compared
        // directly with where the boxes stand.
        m_System->EditSettings().moveWithTransform = static_cast<int32_t>(ParticleSystemSimulationSpace::World);
        CollisionModule& collision = m_System->GetModules().collisionModule;
        collision.SetEnabled(true);
        collision.type = static_cast<int32_t>(ParticleCollisionType::World);
        collision.collisionMode = static_cast<int32_t>(ParticleCollisionMode::Collision2D);
        // Full bounce and no dampening keep the speed through a hit: -5 comes back as about +5,
        // which the bounce test relies on.
        collision.bounce.Reset(MinMaxCurveState::Constant, 1.0f);
        collision.dampen.Reset(MinMaxCurveState::Constant, 0.0f);
    }
    void TearDown() override
    {
        // Undone in the reverse order of SetUp: the emitter goes first, while everything the base
        // fixture set up still exists.
        DestroyObjectHighLevel(m_Particles);
        OutlineColliderTest::TearDown();
    }

    // A particle of size 0.2 (radius 0.1).
    size_t Add(float x, float y, float vy)
    {
        // The particle is written straight into the per-component arrays, without emission, so its
        // position and velocity are exactly the arguments. The old count becomes the index of the
        // new particle.
        ParticleSystemParticles& particles = m_System->GetParticles();
        const size_t i = particles.Count();
        particles.Reserve(ParticleSystemParticles::kCapacityGranule);
        particles.Resize(i + 1);
        const float position[3] = {x, y, 0.0f};
        const float velocity[3] = {0.0f, vy, 0.0f};
        for (int c = 0; c < 3; ++c)
        {
            particles.position[c][i] = position[c];
            particles.velocity[c][i] = velocity[c];
            // With no animated part, the motion of the particle is its velocity alone.
            particles.animatedVelocity[c][i] = 0.0f;
        }
        particles.startSize[0][i] = 0.2f;
        particles.age[i] = 50.0f;
        particles.invStartLifetime[i] = 1.0f;
        return i;
    }

    // Nothing here moves the particles. The position given to Add is where the particle stands
    // after its move, and the path tested leads back from there: at y 0.55 with speed -5 and dt
    // 0.02 it began at 0.55 + 5 * 0.02 = 0.65.
    void Step(float dt = 0.02f)
    {
        ParticleSystemUpdateData data(m_System, &m_System->GetSettings(), &m_System->GetState(), dt, 0);
        CollisionModule& collision = m_System->GetModules().collisionModule;
        collision.PreparePlanes(data);
        ParticleSystemParticles& particles = m_System->GetParticles();
        // One delta per particle, with the count rounded up to a multiple of four, so two
        // particles get four entries and code working in groups of four can read a full group.
        std::vector<float> deltaTimes(RoundUpParticles(particles.Count(), 4), dt);
        collision.Update(data, particles, 0, particles.Count(), deltaTimes.data());
    }

    float Y(size_t i) const { return m_System->GetParticles().position[1][i]; }
    float VY(size_t i) const { return m_System->GetParticles().velocity[1][i]; }

    GameObject* m_Particles = nullptr;
    // A component of m_Particles, so it is gone once TearDown destroys that object.
    ParticleSystem* m_System = nullptr;
};

TEST_F(ParticleWorldCollision2DTest, AFallingParticleBouncesOffTheTopFaceOfAStaticBox)
{
    // The collision module reaches 2D physics through the published interface; if that were not
    // this fixture's manager, the box made below would not be found.
    ASSERT_EQ(GetPhysicsManager2DModule(), static_cast<IPhysics2D*>(&Manager()));
    MakeColliderObject("box", 0.0f, 0.0f, TestBox{});
    const size_t falling = Add(0.0f, 0.55f, -5.0f); // from 0.65: its centre meets the top 0.1 higher, at 0.6
    // The control: it moves the same way with no box under it, so its values must stay exactly as
    // written, hence the exact comparisons.
    const size_t beside = Add(3.0f, 0.55f, -5.0f);
    Step();
    EXPECT_GT(VY(falling), 4.9f);
    // The end point 0.55 lies 0.05 below the contact height 0.6, so the bounce puts it 0.05 above,
    // at 0.65.
    EXPECT_NEAR(Y(falling), 0.65f, 0.02f) << "as far above the contact as it went below";
    EXPECT_EQ(VY(beside), -5.0f);
    EXPECT_EQ(Y(beside), 0.55f);
    EXPECT_TRUE(m_System->GetState().pendingColliderForces.empty()) << "a static box is not pushed";
}

TEST_F(ParticleWorldCollision2DTest, ADynamicBodyHitWithForceTenGetsOnePushOfTenAlongTheMotion)
{
    MakeDynamicBox("crate", 0.0f, 0.0f);
    CollisionModule& collision = m_System->GetModules().collisionModule;
    collision.colliderForce = 10.0f;
    // Without scaling by angle, the push is the plain force times the direction of motion: 10 *
    // (0, -1) = (0, -10).
    collision.multiplyColliderForceByCollisionAngle = false;
    Add(0.0f, 0.55f, -5.0f);
    Step();
    // A reference into the state, so the last check sees the list emptied by
    // ApplyPendingColliderForces.
    const auto& forces = m_System->GetState().pendingColliderForces;
    ASSERT_EQ(forces.size(), 1u);
    EXPECT_NEAR(forces[0].m_Force.x, 0.0f, 1e-5f);
    EXPECT_NEAR(forces[0].m_Force.y, -10.0f, 1e-4f);
    m_System->ApplyPendingColliderForces();
    EXPECT_TRUE(forces.empty());
}
TEST_F(ParticleWorldCollision2DTest, AnEmitterOnAMoving2DBodyTakesTheBodysVelocity)
{
    GameObject& carrier = MakeDynamicBox("carrier", 4.0f, 1.0f);
    carrier.QueryComponent<Rigidbody2D>()->SetVelocity(Vector2f(2.0f, 1.0f));
    // The emitter has no body of its own; it must find the one on its parent.
    m_Particles->QueryTransform()->SetParent(carrier.QueryTransform());
    ParticleSystemUpdateData data(m_System, &m_System->GetSettings(), &m_System->GetState(), 0.02f, 0);
    m_System->UpdateRigidbodyVelocity();
    const ParticleSystemState& state = m_System->GetState();
    ASSERT_TRUE(state.hasRigidbodyVelocity) << "the body of a parent";
    // The 2D velocity (2, 1) is widened with a z of 0.
    EXPECT_EQ(state.rigidbodyVelocity, Vector3f(2.0f, 1.0f, 0.0f));
    EXPECT_EQ(state.rigidbodyPosition, carrier.QueryTransform()->GetPosition());
    EXPECT_EQ(state.rigidbodyPreviousPosition, state.rigidbodyPosition) << "no earlier position";
    // The full update carries the body's velocity over into emitterVelocity.
    ParticleSystem::RunUpdate(data);
    EXPECT_EQ(state.emitterVelocity, Vector3f(2.0f, 1.0f, 0.0f));

    // The component stays on the carrier, so the answer has to depend on whether the body is
    // simulated and not merely on its presence.
    carrier.QueryComponent<Rigidbody2D>()->SetSimulated(false, true);
    m_System->UpdateRigidbodyVelocity();
    EXPECT_FALSE(state.hasRigidbodyVelocity) << "a body out of the simulation is refused";
    carrier.QueryComponent<Rigidbody2D>()->SetSimulated(true, true);
    m_System->UpdateRigidbodyVelocity();
    EXPECT_TRUE(state.hasRigidbodyVelocity) << "and taken again once it is back";

    // The body is simulated again here, so the setting alone must turn the velocity off.
    m_System->EditSettings().useRigidbodyForVelocity = false;
    m_System->UpdateRigidbodyVelocity();
    EXPECT_FALSE(state.hasRigidbodyVelocity);
}
// The carrying body is looked up once; each change of the bodies or of the parents below must be seen
// at the next update.
TEST_F(ParticleWorldCollision2DTest, TheCarryingBodyFollowsAddedAndRemovedBodiesAndNewParents)
{
    static const char* const kTransformOnly[] = {"Transform", nullptr};
    GameObject& holder = CreateActiveGameObjectWithComponents("holder", kTransformOnly);
    GameObject& carrier = MakeDynamicBox("carrier", 4.0f, 1.0f);
    carrier.QueryComponent<Rigidbody2D>()->SetVelocity(Vector2f(2.0f, 1.0f));
    Transform& particles = *m_Particles->QueryTransform();
    struct Change
    {
        const char* what;
        std::function<void()> apply;
        std::optional<Vector3f> velocity; // none: no body carries the emitter
    };
    // The rows run in order on one hierarchy, each starting from what the row before left, so they
    // can't be reordered or run alone.
    const Change changes[] = {
        {"under a parent without a body", [&] { particles.SetParent(holder.QueryTransform()); }, std::nullopt},
        {"a body added to the parent",
         [&]
         {
             auto* body = static_cast<Rigidbody2D*>(AddComponentByName(holder, "Rigidbody2D"));
             ASSERT_NE(body, nullptr);
             // Differs from the carrier's (2, 1), so a velocity kept from the wrong body shows up.
             body->SetVelocity(Vector2f(-3.0f, 0.5f));
         },
         Vector3f(-3.0f, 0.5f, 0.0f)},
        {"the parent's body destroyed", [&] { DestroyObjectHighLevel(holder.QueryComponent<Rigidbody2D>()); },
         std::nullopt},
        {"moved under another body", [&] { particles.SetParent(carrier.QueryTransform()); },
         Vector3f(2.0f, 1.0f, 0.0f)},
        {"taken out of the hierarchy", [&] { particles.SetParent(nullptr); }, std::nullopt},
    };
    const ParticleSystemState& state = m_System->GetState();
    // Makes the lookup settle on "no body" before the first change, so later rows must overturn a
    // remembered answer.
    m_System->UpdateRigidbodyVelocity();
    EXPECT_FALSE(state.hasRigidbodyVelocity) << "no body at the start";
    for (const Change& change : changes)
    {
        change.apply();
        m_System->UpdateRigidbodyVelocity();
        ASSERT_EQ(state.hasRigidbodyVelocity, change.velocity.has_value()) << change.what;
        if (change.velocity)
            EXPECT_EQ(state.rigidbodyVelocity, *change.velocity) << change.what;
        // With nothing changed in between, the remembered answer must give the same result.
        m_System->UpdateRigidbodyVelocity();
        EXPECT_EQ(state.hasRigidbodyVelocity, change.velocity.has_value()) << change.what << ", a frame later";
    }
    // The last row took the emitter out of the hierarchy, so destroying the holder does not take
    // it along.
    DestroyObjectHighLevel(&holder);
}
} // namespace Physics2DTests
