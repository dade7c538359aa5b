// Water: bodies that enter splash once and are listed once however many fixtures they have; after each step
// a fast sinking body is damped and every listed body is lifted, by its multiplier; vehicles of kind 1 pass
// without floating; a body that leaves through its listed fixture, or is destroyed, is dropped.
#include "Game/Hazards/BuoyancyMultiplier.h"
#include "Game/Hazards/Tests/HazardSceneFixture.h"
#include "Game/Hazards/Water.h"
#include "Game/LevelState/StateBroadcaster.h"
#include "Game/PhysicsComponents/FarseerRigidbody.h"
#include "Game/Simulation/SimulationStepper.h"
#include "Game/Vehicles/Vehicle.h"
#include "Game/Vehicles/VehicleBodySet.h"
#include "Libraries/AudioToolkit/AudioController.h"
#include "ScriptAPI/Core/GameObject.h"

namespace GameTests
{
using Brenvik::FarseerRigidbody;
using Brenvik::Water;
using QuarnEngine::Vector2;

namespace
{
// Under the gap, clear of the ground blocks and the vehicles.
constexpr float kWaterX = 6.0f;
constexpr float kWaterY = -20.0f;

class WaterTest : public HazardSceneFixture
{
public:
    void SetUp() override
    {
        HazardSceneFixture::SetUp();
        Brenvik::LevelSceneLayout layout = Layout();
        BuildScene(layout);
        Simulate(1);
        m_Water = MakeWater(kWaterX, kWaterY, 6.0f, 4.0f);
    }
    // A floater inside the water, listed after one step.
    Ref<FarseerRigidbody> Floater(bool two = false)
    {
        Ref<FarseerRigidbody> body = MakeFloater(kWaterX, kWaterY, two);
        RunFrame();
        return body;
    }

    Ref<Water> m_Water;
};
} // namespace

TEST_F(WaterTest, AFastSinkingBodyIsDampedInOneStepASlowOrRisingOneIsNot)
{
    Ref<FarseerRigidbody> body = Floater();
    ASSERT_EQ(m_Water->floatingBodies->Count(), 1);
    struct Case
    {
        Vector2 velocity;
        Vector2 after;
    };
    const Case cases[] = {
        {{0.0f, -4.0f}, {0.0f, -3.2f}},
        {{0.0f, -2.0f}, {0.0f, -2.0f}},
        {{0.0f, 4.0f}, {0.0f, 4.0f}},
        {{3.0f, -3.0f}, {2.4f, -2.4f}}, // the speed counts, not its downward share
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.velocity.x << ", " << c.velocity.y);
        body->set_velocity(c.velocity);
        m_Water->OnSimulationStep();
        EXPECT_NEAR(body->get_velocity().x, c.after.x, 1e-5f);
        EXPECT_NEAR(body->get_velocity().y, c.after.y, 1e-5f);
    }
}

TEST_F(WaterTest, TheUpwardForceIsTheBuoyancyTimesTheBodysMultiplier)
{
    for (const float multiplier : {1.0f, 0.5f})
    {
        SCOPED_TRACE(multiplier);
        Ref<FarseerRigidbody> body = MakeFloater(kWaterX, kWaterY);
        if (multiplier != 1.0f)
            body->get_gameObject()->AddComponent<Brenvik::BuoyancyMultiplier>()->multiplier = multiplier;
        RunFrame(); // listed, and the first force added after the step
        RunFrame();
        const float before = body->get_velocity().y;
        RunFrame();
        const float step = Brenvik::SimulationStepper::GetFixedDeltaTime();
        // Mass 1: the velocity gained in one step is the force times the step.
        EXPECT_NEAR((body->get_velocity().y - before) / step, 3.0f * multiplier, 1e-3f);
        QuarnEngine::Object::DestroyImmediate(body->get_gameObject());
        RunFrame();
    }
}

TEST_F(WaterTest, ABodyWithTwoFixturesIsCountedOnceAndLeavesAtTheExitOfItsListedFixture)
{
    OstrevanAudio::AudioController::ClearPlayed();
    Ref<FarseerRigidbody> body = Floater(true);
    EXPECT_EQ(m_Water->floatingBodies->Count(), 1);
    EXPECT_EQ(m_Water->fixtureIds->Count(), 1);
    EXPECT_EQ(Played(Water::kSplashSound), 1) << "one splash";
    const int32_t listed = m_Water->fixtureIds->Contains(FixtureOf(body, 0)->get_FixtureId()) ? 0 : 1;
    m_Water->OnTriggerExited(FixtureOf(m_Water->body), FixtureOf(body, 1 - listed));
    EXPECT_EQ(m_Water->floatingBodies->Count(), 1) << "the fixture that was not counted leaves nothing";
    m_Water->OnTriggerExited(FixtureOf(m_Water->body), FixtureOf(body, listed));
    EXPECT_EQ(m_Water->floatingBodies->Count(), 0);
    EXPECT_EQ(m_Water->fixtureIds->Count(), 0);
}

TEST_F(WaterTest, AVehicleOfKindOnePassesWithoutSplashOrBuoyancyOthersFloat)
{
    for (const int32_t kind : {1, 0})
    {
        SCOPED_TRACE(kind);
        Ref<Brenvik::Vehicle> vehicle = m_Scene.vehicles[0];
        vehicle->kind = kind;
        OstrevanAudio::AudioController::ClearPlayed();
        // Water around the waiting vehicle.
        Ref<Water> water = MakeWater(vehicle->GetCenterOfMass().x, vehicle->GetCenterOfMass().y, 4.0f, 3.0f);
        RunFrame();
        const int32_t bodies = vehicle->get_bodies()->rigidbodies->Count();
        EXPECT_EQ(water->floatingBodies->Count(), kind == 1 ? 0 : bodies);
        EXPECT_EQ(Played(Water::kSplashSound), kind == 1 ? 0 : bodies);
        QuarnEngine::Object::DestroyImmediate(water->get_gameObject());
    }
}

TEST_F(WaterTest, ABodyDestroyedWhileFloatingIsDroppedAtTheNextStepWithoutAnError)
{
    Ref<FarseerRigidbody> body = Floater();
    ASSERT_EQ(m_Water->floatingBodies->Count(), 1);
    const int errorsBefore = CountLogged("rror");
    QuarnEngine::Object::DestroyImmediate(body->get_gameObject());
    RunFrame();
    EXPECT_EQ(m_Water->floatingBodies->Count(), 0);
    EXPECT_EQ(CountLogged("rror"), errorsBefore);
}

TEST_F(WaterTest, AStateEventForgetsTheFloatingBodies)
{
    Floater();
    m_Scene.broadcaster->ChangeState(Brenvik::LevelState::kBuilding, true);
    EXPECT_EQ(m_Water->floatingBodies->Count(), 0);
    EXPECT_EQ(m_Water->fixtureIds->Count(), 0);
}
} // namespace GameTests
