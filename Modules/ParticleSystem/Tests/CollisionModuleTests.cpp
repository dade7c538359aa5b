// The collision module: its stored form and the older versions it converts, the plane test, and the
// response (push-out, reflection, lifetime loss, kill speeds, events).
#include "Modules/ParticleSystem/Modules/CollisionModule.h"

#include "Modules/ParticleSystem/Public/ParticleSystem.h"
#include "Modules/ParticleSystem/Tests/ParticleSystemObjectTestSupport.h"
#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/Transform/Transform.h"
#include "Runtime/BaseClasses/Serialize/Tests/SerializeTestSupport.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <new>
#include <vector>

namespace CollisionModuleTests
{
// Ages are percentages of the lifetime. This bit pattern is the next float above 100, so a killed
// particle is just past its end, and the value can be compared exactly.
const float kKilledAge = std::bit_cast<float>(0x42C80001u);

// Version 1 kept the response's three settings as plain floats (energy loss left out here).
struct VersionOneCollisionModule
{
    bool enabled = true;
    float dampen = 0.3f;
    float bounce = 0.7f;
    // The old layouts report the current class's name, so what is written looks like an earlier
    // version of the same type and the reader has only the version and the fields to tell them
    // apart.
    static const char* GetTypeString() { return "CollisionModule"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(1);
        transfer.Transfer(enabled, "enabled");
        // The bool takes one byte; aligning after it puts the following values back on a four-byte
        // boundary.
        transfer.Align();
        transfer.Transfer(dampen, "dampen");
        transfer.Transfer(bounce, "bounce");
    }
};

// Version 2 as far as the radius conversion needs it: the stored radius scale is kept or replaced
// depending on collisionMode, so both fields are written.
struct VersionTwoCollisionModule
{
    bool enabled = true;
    int32_t type = 1;
    int32_t collisionMode = 0;
    float radiusScale = 0.5f;
    static const char* GetTypeString() { return "CollisionModule"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        transfer.Transfer(enabled, "enabled");
        transfer.Align();
        transfer.Transfer(type, "type");
        transfer.Transfer(collisionMode, "collisionMode");
        transfer.Transfer(radiusScale, "radiusScale");
    }
};

// The layer mask's first version: the same 32 bits under the same type name, told from the current
// form by its version number.
struct VersionOneBitField
{
    uint32_t bits = 0;
    static const char* GetTypeString() { return "BitField"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(1);
        transfer.Transfer(bits, "m_Bits");
    }
};

// One system's update data with the given planes and no sub-emitters.
class PlaneScene
{
public:
    // The planes go straight into the scratch list that the module reads, so neither PreparePlanes
    // nor PlanesToSimulationSpace has to run and no system object is needed; the update data gets
    // a null system. An empty vector leaves the list unset, which is the case of no planes at all.
    explicit PlaneScene(std::vector<ParticleCollisionPlane> planes) : data(nullptr, &settings, &state, 0.02f, 0)
    {
        settings.moveWithTransform = static_cast<int32_t>(ParticleSystemSimulationSpace::World);
        if (planes.empty())
            return;
        void* memory = QUARN_MALLOC_ALIGNED(kMemTempJobAlloc, sizeof(ParticleCollisionPlane) * planes.size(), 16);
        auto* list = static_cast<ParticleCollisionPlane*>(memory);
        // The allocation is raw memory, so each plane is constructed in place before anything
        // reads it.
        for (size_t i = 0; i < planes.size(); ++i)
            new (&list[i]) ParticleCollisionPlane(planes[i]);
        data.collisionScratch = list;
        data.collisionScratchCount = planes.size();
    }

    // A particle of size 1 (radius 0.5 at radius scale 1), half way through a 1 s life.
    size_t Add(const Vector3f& position, const Vector3f& velocity, const Vector3f& animated = Vector3f(0, 0, 0))
    {
        // The count before the resize is the new particle's index. One granule of capacity is
        // reserved whatever the index, which is enough for the few particles of a test.
        const size_t i = particles.Count();
        particles.Reserve(ParticleSystemParticles::kCapacityGranule);
        particles.Resize(i + 1);
        for (int c = 0; c < 3; ++c)
        {
            particles.position[c][i] = position[c];
            particles.velocity[c][i] = velocity[c];
            particles.animatedVelocity[c][i] = animated[c];
        }
        particles.startSize[0][i] = 1.0f;
        particles.randomSeed[i] = static_cast<uint32_t>(i);
        // Age 50 with an inverse lifetime of 1 means 50% of a one-second life.
        particles.age[i] = 50.0f;
        particles.invStartLifetime[i] = 1.0f;
        return i;
    }

    Vector3f Position(size_t i) const
    {
        return Vector3f(particles.position[0][i], particles.position[1][i], particles.position[2][i]);
    }
    Vector3f Velocity(size_t i) const
    {
        return Vector3f(particles.velocity[0][i], particles.velocity[1][i], particles.velocity[2][i]);
    }

    // Runs the module over the whole particle range. The time steps are one per particle, padded
    // to a multiple of four so that a block of four particles finds a full set.
    void Step(CollisionModule& module, float dt = 0.02f)
    {
        std::vector<float> deltaTimes(RoundUpParticles(particles.Count(), 4), dt);
        module.Update(data, particles, 0, particles.Count(), deltaTimes.data());
    }

    // The update data holds the addresses of settings and state, so it is declared after them: it
    // is built later and destroyed sooner than what it points to.
    ParticleSystemReadOnlyState settings;
    ParticleSystemState state;
    ParticleSystemParticles particles;
    ParticleSystemUpdateData data;
};

// A plane is stored as a normal and a distance with dot(normal, p) + distance = 0 on its surface,
// so this one is y = 0 facing up. The ID is what hits and events report as the collider.
ParticleCollisionPlane Ground(int32_t id = 7)
{
    return ParticleCollisionPlane{Vector3f(0.0f, 1.0f, 0.0f), 0.0f, id};
}

// Energy loss and kill speeds keep their defaults; tests that depend on them set them afterwards.
CollisionModule MakeModule(float dampen, float bounce)
{
    CollisionModule module(kMemParticles);
    module.SetEnabled(true);
    module.dampen.Reset(MinMaxCurveState::Constant, dampen);
    module.bounce.Reset(MinMaxCurveState::Constant, bounce);
    return module;
}
} // namespace CollisionModuleTests

using namespace CollisionModuleTests;

TEST(CollisionModule, StoredValuesAreClampedAndOldVersionsConverted)
{
    // The values lie outside their ranges on both sides: type 3 becomes 1, quality 7 becomes 2,
    // the shape count -5 becomes 0, bounce 3 becomes 2, dampen -1 becomes 0, and a zero radius
    // scale is raised to 0.0001. The layer mask has no range and must come back unchanged.
    CollisionModule written(kMemParticles);
    written.type = 3;
    written.quality = 7;
    written.maxCollisionShapes = -5;
    written.bounce.Reset(MinMaxCurveState::Constant, 3.0f);
    written.dampen.Reset(MinMaxCurveState::Constant, -1.0f);
    written.radiusScale = 0.0f;
    written.collidesWith.bits = 0x1234u;
    ByteBuffer bytes(kMemTest);
    WriteValue(written, bytes);
    CollisionModule read(kMemParticles);
    ReadValue(read, bytes);
    EXPECT_EQ(read.type, 1);
    EXPECT_EQ(read.quality, 2);
    EXPECT_EQ(read.maxCollisionShapes, 0);
    EXPECT_EQ(read.bounce.GetScalar(), 2.0f);
    EXPECT_EQ(read.dampen.GetScalar(), 0.0f);
    EXPECT_EQ(read.radiusScale, 0.0001f);
    EXPECT_EQ(read.collidesWith.bits, 0x1234u);
    EXPECT_EQ(read.quality, written.quality) << "the written module keeps the clamped value too";

    VersionOneCollisionModule one;
    CollisionModule fromOne(kMemParticles);
    // The target starts with values that differ from the defaults, so the checks can tell what the
    // conversion touched. The old plain float replaces the curve's scalar only, and energy loss,
    // which the old layout does not write, keeps its 0.25.
    fromOne.bounce.Reset(MinMaxCurveState::TwoConstants, 1.0f);
    fromOne.energyLossOnCollision.Reset(MinMaxCurveState::Constant, 0.25f);
    ConvertThroughStoredLayout(one, fromOne);
    EXPECT_FLOAT_EQ(fromOne.dampen.GetScalar(), 0.3f);
    EXPECT_FLOAT_EQ(fromOne.bounce.GetScalar(), 0.7f);
    EXPECT_EQ(fromOne.bounce.GetState(), MinMaxCurveState::TwoConstants) << "the curve's mode stays";
    EXPECT_EQ(fromOne.energyLossOnCollision.GetScalar(), 0.25f) << "an absent field leaves its curve";

    // Both runs store a radius scale of 0.5. Mode 0 replaces it with 0.01 on conversion, mode 1
    // keeps the stored value.
    for (int32_t mode : {0, 1})
    {
        VersionTwoCollisionModule two;
        two.collisionMode = mode;
        CollisionModule fromTwo(kMemParticles);
        ConvertThroughStoredLayout(two, fromTwo);
        EXPECT_EQ(fromTwo.radiusScale, mode == 0 ? 0.01f : 0.5f) << mode;
    }

    // A version 1 mask with bit 0x20 set gains the upper sixteen bits, so 0x20 becomes 0xFFFF0020.
    // A mask of 0x10 lacks that bit and passes unchanged.
    for (auto [stored, expected] : {std::pair{0x20u, 0xFFFF0020u}, std::pair{0x10u, 0x10u}})
    {
        VersionOneBitField old{stored};
        BitField converted;
        ConvertThroughStoredLayout(old, converted);
        EXPECT_EQ(converted.bits, expected) << stored;
    }
}

TEST(CollisionModule, ThePlaneTestHitsTheFirstPlaneAParticleIsWithinItsRadiusOf)
{
    CollisionModule module = MakeModule(0.0f, 1.0f);
    {
        PlaneScene scene(std::vector<ParticleCollisionPlane>{});
        scene.Add(Vector3f(0, -1, 0), Vector3f(0, -1, 0));
        scene.Step(module);
        EXPECT_EQ(scene.Position(0).y, -1.0f) << "no plane, no collision";
    }
    {
        PlaneScene scene({Ground()});
        // At height 0.2 with radius 0.5 and moving down, this particle would hit in a normal step;
        // the tiny time step is the only reason it does not.
        scene.Add(Vector3f(0, 0.2f, 0), Vector3f(0, -1, 0));
        scene.Step(module, 0.0000005f);
        EXPECT_EQ(scene.Velocity(0).y, -1.0f) << "a step below 1e-6 is not tested";
    }
    {
        // Along the ground, inside its radius: the ground is skipped and the wall tried.
        PlaneScene scene({Ground(1), ParticleCollisionPlane{Vector3f(-1, 0, 0), 1.0f, 2}});
        // The wall is x = 1 facing back along x. At x = 0.8 the particle is -0.8 + 1 = 0.2 from
        // it, inside the radius of 0.5, and equally 0.2 above the ground. Its motion is parallel
        // to the ground, so that plane gives no hit and the search goes on. The contact is where
        // the centre is one radius from the wall: 1 - 0.5 = 0.5.
        scene.Add(Vector3f(0.8f, 0.2f, 0), Vector3f(1, 0, 0));
        dynamic_array<ParticleCollisionHit> hits(kMemTempJobAlloc);
        const float dt[4] = {0.02f, 0.02f, 0.02f, 0.02f};
        // Hits are collected without the response, so the particle is not moved and the contact
        // itself can be checked.
        module.CollectPlaneHits(scene.data, scene.particles, 0, 1, dt, hits);
        ASSERT_EQ(hits.size(), 1u);
        EXPECT_EQ(hits[0].colliderInstanceID, 2);
        EXPECT_NEAR(hits[0].contact.x, 0.5f, 1e-6f) << "the contact lies a radius before the wall";
    }
}

TEST(CollisionModule, TheResponseReflectsWithBounceAndDampen)
{
    struct Case
    {
        float dampen;
        float bounce;
        Vector3f velocity;
        Vector3f animated;
        Vector3f expectedTotal; // velocity + animated velocity after the hit
    };
    // Dampen scales both parts of the velocity by 1 - dampen, and bounce scales the reversed
    // normal part as well. In the last case the normal part is 4 * 0.5 * 0.5 = 1 and the tangent 2
    // * 0.5 = 1.
    const Case cases[] = {
        {0.0f, 1.0f, Vector3f(2, -3, 1), Vector3f(0, 0, 0), Vector3f(2, 3, 1)},       // normal part reversed
        {0.0f, 0.0f, Vector3f(2, -3, 1), Vector3f(0, 0, 0), Vector3f(2, 0, 1)},       // only the tangent kept
        {1.0f, 1.0f, Vector3f(2, -3, 1), Vector3f(0.5f, 0, 0), Vector3f(0, 0, 0)},    // stops
        {0.5f, 0.5f, Vector3f(0, -4, 2), Vector3f(0, 0, 0), Vector3f(0, 1.0f, 1.0f)}, // both factors
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.dampen << " " << c.bounce);
        CollisionModule module = MakeModule(c.dampen, c.bounce);
        PlaneScene scene({Ground()});
        // The case's velocity is the total motion, so the animated part is taken out of the stored
        // velocity. The response works on the sum but writes only the stored part: in the stopping
        // case it ends at -0.5 along x, which cancels the animated 0.5.
        scene.Add(Vector3f(0, 0.25f, 0), c.velocity - c.animated, c.animated);
        scene.Step(module);
        const Vector3f total = scene.Velocity(0) + c.animated;
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(total[k], c.expectedTotal[k], 1e-5f) << k;
        EXPECT_NEAR(scene.particles.animatedVelocity[0][0], c.animated.x, 0.0f) << "animated velocity stays";
        // With dampen 1 nothing of the movement after the contact is left, so the particle stays
        // at the contact point. In the other cases the rest of the movement carries it further.
        if (c.dampen == 1.0f)
        {
            // The contact point: a radius above the ground along the incoming path.
            EXPECT_NEAR(scene.Position(0).y, 0.5f, 1e-6f);
        }
    }
}

TEST(CollisionModule, AParticleBehindAPlaneMovingAwayIsPutInFront)
{
    for (auto [dampen, bounce] : {std::pair{0.0f, 1.0f}, std::pair{0.25f, 0.5f}, std::pair{0.5f, 2.0f}})
    {
        CollisionModule module = MakeModule(dampen, bounce);
        PlaneScene scene({Ground()});
        const float distance = -0.3f;
        // The particle is behind the plane but already moving out, so there is no incoming path to
        // follow back. It counts as hit because of where it is.
        scene.Add(Vector3f(1, distance, 0), Vector3f(0, 1, 0));
        scene.Step(module);
        const float radius = 0.5f;
        // The centre lies radius - distance = 0.5 + 0.3 = 0.8 too deep. That depth, scaled like a
        // reflected movement, is added above the surface: 0.5 + 0.8 * 1 * 1 = 1.3 for the first
        // pair, 0.5 + 0.8 * 0.75 * 0.5 = 0.8 for the second and 0.5 + 0.8 * 0.5 * 2 = 1.3 for the
        // third.
        EXPECT_NEAR(scene.Position(0).y, radius + (radius - distance) * (1.0f - dampen) * bounce, 1e-5f)
            << dampen << " " << bounce;
    }
}

TEST(CollisionModule, LifetimeLossAndKillSpeedsKillTheHitParticle)
{
    struct Case
    {
        float energyLoss;
        float minKill;
        float maxKill;
        float speed;
        bool dies;
    };
    // Energy loss is a fraction of the start lifetime added to the age: 5 + 100 = 105 passes the
    // end, 5 + 50 = 55 does not. The kill speeds act whatever the age, so the last two particles
    // die with no energy loss at all.
    const Case cases[] = {
        {1.0f, 0.0f, 10000.0f, 1.0f, true},    // the whole start lifetime taken at 5%
        {0.5f, 0.0f, 10000.0f, 1.0f, false},   // 5% + 50% lives on
        {0.0f, 0.0f, 10000.0f, 0.001f, false}, // min kill speed 0 never kills by slowness
        {0.0f, 2.0f, 10000.0f, 1.0f, true},    // slower than the minimum
        {0.0f, 0.0f, 2.0f, 3.0f, true},        // faster than the maximum
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.energyLoss << " " << c.minKill << " " << c.maxKill);
        CollisionModule module = MakeModule(0.0f, 1.0f);
        module.energyLossOnCollision.Reset(MinMaxCurveState::Constant, c.energyLoss);
        module.minKillSpeed = c.minKill;
        module.maxKillSpeed = c.maxKill;
        PlaneScene scene({Ground()});
        scene.Add(Vector3f(0, 0.1f, 0), Vector3f(0, -c.speed, 0));
        // Replaces the age of 50 that Add gives, at which a loss of 0.5 would land exactly on 100
        // instead of well inside the lifetime.
        scene.particles.age[0] = 5.0f;
        scene.Step(module);
        // A kill sets one fixed age. The first case must not be left at the 105 that its sum
        // gives.
        if (c.dies)
            EXPECT_EQ(scene.particles.age[0], kKilledAge);
        else
            EXPECT_LE(scene.particles.age[0], 100.0f);
    }
}

TEST(CollisionModule, EventsAreRecordedForLiveHitsOnNamedColliders)
{
    CollisionModule module = MakeModule(0.0f, 1.0f);
    module.collisionMessages = true;
    // A full loss makes the first hit handled fatal. That hit still records its event, because the
    // particle was alive when it came.
    module.energyLossOnCollision.Reset(MinMaxCurveState::Constant, 1.0f);
    PlaneScene scene({Ground(9)});
    scene.Add(Vector3f(0, 0.1f, 0), Vector3f(0, -1, 0));
    // The response is called here without Update, so the test turns recording on itself
    // beforehand.
    scene.particles.SetCollisionEventRecording(true);
    // The same particle hit twice in one response: the later hit is handled first and kills it.
    dynamic_array<ParticleCollisionHit> hits(kMemTempJobAlloc);
    const ParticleCollisionHit hit{0, scene.Position(0), Vector3f(0, -1, 0), Vector3f(0, 1, 0), Vector3f(0, 0.5f, 0), 9,
                                   9};
    hits.push_back(hit);
    hits.push_back(hit);
    module.ApplyResponse(scene.data, scene.particles, hits);
    ASSERT_EQ(scene.particles.collisionEvents.size(), 1u) << "a particle already dead records nothing more";
    const ParticleCollisionEvent& event = scene.particles.collisionEvents[0];
    EXPECT_EQ(event.colliderInstanceID, 9);
    EXPECT_EQ(event.secondInstanceID, 9);
    EXPECT_EQ(event.velocity.y, -1.0f) << "the velocity before the reflection";
    EXPECT_EQ(event.intersection.y, 0.5f);

    PlaneScene unnamed({Ground(0)});
    unnamed.Add(Vector3f(0, 0.1f, 0), Vector3f(0, -1, 0));
    // This particle also loses its whole lifetime in the hit. The reflected velocity is written
    // even so, which the last check on it relies on.
    unnamed.Step(module);
    EXPECT_TRUE(unnamed.particles.collisionEvents.empty()) << "collider ID 0 records no event";
    EXPECT_GT(unnamed.Velocity(0).y, 0.0f) << "but the particle still bounces";

    module.collisionMessages = false;
    // The particle of this scene is dead by now; the list is emptied all the same.
    scene.Step(module);
    EXPECT_TRUE(scene.particles.collisionEvents.empty()) << "events off empties the list at the next step";
}

// Adds nothing to its base; it gives these tests a suite name of their own.
class CollisionPlanesTest : public ParticleSystemObjectTest
{
};

TEST_F(CollisionPlanesTest, PlanesComeFromTheResolvingTransformsInSimulationSpace)
{
    const char* const components[] = {"Transform", nullptr};
    GameObject& ground = CreateActiveGameObjectWithComponents("Ground", components);
    // The ground is at height 2 and the system at 0.5. In world space the upward plane has
    // distance -2; seen from the system it is 2 - 0.5 = 1.5 up, so the distance is -1.5.
    ground.QueryTransform()->SetPosition(Vector3f(0.0f, 2.0f, 0.0f));
    m_Object->QueryTransform()->SetPosition(Vector3f(0.0f, 0.5f, 0.0f));
    CollisionModule& module = m_System->GetModules().collisionModule;
    module.planes[1] = ground.QueryTransform();
    for (auto space : {ParticleSystemSimulationSpace::World, ParticleSystemSimulationSpace::Local})
    {
        SCOPED_TRACE(static_cast<int>(space));
        m_System->EditSettings().moveWithTransform = static_cast<int32_t>(space);
        // The transform is updated after the space is changed and before the update data is built,
        // so that the data starts from the new setting.
        m_System->UpdateTransform();
        ParticleSystemUpdateData data(m_System, &m_System->GetSettings(), &m_System->GetState(), 0.02f, 0);
        // The order matters: the first call resolves the transforms into the scratch list, the
        // second brings the planes of that list into the simulation space.
        module.PreparePlanes(data);
        module.PlanesToSimulationSpace(data);
        ASSERT_EQ(data.collisionScratchCount, 1u) << "the unset plane0 is skipped";
        const auto& plane = *static_cast<const ParticleCollisionPlane*>(data.collisionScratch);
        EXPECT_NEAR(plane.normal.y, 1.0f, 1e-6f);
        EXPECT_NEAR(plane.distance, space == ParticleSystemSimulationSpace::World ? -2.0f : -1.5f, 1e-5f);
        EXPECT_EQ(plane.instanceID, ground.QueryTransform()->GetInstanceID());
    }
    // The ground is still assigned to its slot, so the empty list comes from the type alone.
    module.type = static_cast<int32_t>(ParticleCollisionType::World);
    ParticleSystemUpdateData world(m_System, &m_System->GetSettings(), &m_System->GetState(), 0.02f, 0);
    module.PreparePlanes(world);
    EXPECT_EQ(world.collisionScratchCount, 0u) << "world collision builds no planes";
    DestroyObjectHighLevel(&ground);
}
