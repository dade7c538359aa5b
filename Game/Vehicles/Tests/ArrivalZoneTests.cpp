// Arrival zones in the level scene: a candidate counts once per level state, several arrivals in one step
// raise one event each and play one sound, the goal mode ends the vehicle with the arrival reason, a state
// event starts the count again; foreign fixtures and goal candidates without a vehicle are reported; the goal
// needs a requirement; the spawner owes one spawn per empty place.
#include "Game/Bridge/Tests/BridgeRunFixture.h"
#include "Game/LevelData/LevelNames.h"
#include "Game/PhysicsComponents/FarseerCollider.h"
#include "Game/PhysicsComponents/FarseerRigidbody.h"
#include "Game/Saves/ArrivalStatistics.h"
#include "Game/Saves/LossStatistics.h"
#include "Game/Tests/LogCounting.h"
#include "Game/Tests/TypedEnumChecks.h"
#include "Game/Vehicles/ArrivalCandidate.h"
#include "Game/Vehicles/ArrivalGoal.h"
#include "Game/Vehicles/ArrivalRequirement.h"
#include "Game/Vehicles/ArrivalSpawner.h"
#include "Game/Vehicles/ArrivalZone.h"
#include "Game/Vehicles/CargoHold.h"
#include "Game/Vehicles/Vehicle.h"
#include "Game/Vehicles/VehicleBodySet.h"
#include "Libraries/AudioToolkit/AudioController.h"
#include "StandIns/GamePhysics2D/Body.h"
#include "StandIns/GamePhysics2D/Shapes.h"

namespace GameTests
{
using Brenvik::ArrivalZone;
using Brenvik::DestroyInfo;
using Brenvik::Vehicle;

// The zone's mode is its enum: `mode = 2` does not compile, and the stored numbers stay 0 to 3.
static_assert(TypedEnum<Brenvik::ArrivalZoneMode>);
static_assert(std::is_same_v<decltype(ArrivalZone::mode), Brenvik::ArrivalZoneMode>);
static_assert(ArrivalZone::kGoalMode == 2 && static_cast<int32_t>(Brenvik::ArrivalZoneMode::ModeThree) == 3);

namespace
{
class ArrivalZoneTest : public BridgeRunFixture
{
public:
    // The level scene with count vehicles, its world running; the zone counts what the test reports.
    void Start(int32_t count)
    {
        Brenvik::LevelSceneLayout layout = Layout();
        layout.vehicleCount = count;
        BuildScene(layout);
        Simulate(1);
        m_Zone = m_Scene.zone;
        m_Zone->add_Arrived(System::Action<>::FromLambda([this] { ++m_Arrived; }));
    }

    // The vehicle's wheel touches the zone's trigger.
    void Enter(const Ref<Vehicle>& vehicle)
    {
        Ref<Brenvik::FarseerRigidbody> wheel = (*vehicle->get_bodies()->rigidbodies)[1];
        Ref<GamePhysics::Fixture> tyre = wheel->GetComponent<Brenvik::FarseerCollider>()->get_fixture();
        bool accept = true;
        m_Zone->OnTriggerEntered(m_Zone->trigger->get_fixture(), tyre, Ref<GamePhysics::Contact>(), accept);
    }

    static int32_t Sounds() { return OstrevanAudio::AudioController::get_PlayedItems()->Count(); }

    Ref<ArrivalZone> m_Zone;
    int32_t m_Arrived = 0;
};
} // namespace

TEST_F(ArrivalZoneTest, ACandidateCountsOncePerLevelStateHoweverOftenItEnters)
{
    Start(1);
    Enter(m_Scene.vehicles[0]);
    Enter(m_Scene.vehicles[0]);
    EXPECT_EQ(m_Zone->pending->Count(), 1);
    m_Zone->ProcessPending();
    Enter(m_Scene.vehicles[0]);
    m_Zone->ProcessPending();
    EXPECT_EQ(m_Zone->get_Count(), 1);
    EXPECT_EQ(m_Arrived, 1);
    EXPECT_EQ(Brenvik::ArrivalStatistics::get_Instance()->arrivals, 1);

    m_Scene.broadcaster->ChangeState(Brenvik::LevelState::kSimulation, true);
    EXPECT_EQ(m_Zone->get_Count(), 0) << "a state event starts the count again";
    EXPECT_FALSE(m_Scene.vehicles[0]->get_isDestroyed()) << "reset by the same event";
    Enter(m_Scene.vehicles[0]);
    m_Zone->ProcessPending();
    EXPECT_EQ(m_Zone->get_Count(), 1);
    EXPECT_EQ(m_Arrived, 2);
}

TEST_F(ArrivalZoneTest, ThreeArrivalsInOneStepRaiseThreeEventsAndPlayOneSound)
{
    Start(3);
    for (const Ref<Vehicle>& vehicle : m_Scene.vehicles)
        Enter(vehicle);
    OstrevanAudio::AudioController::ClearPlayed();
    m_Zone->ProcessPending();
    EXPECT_EQ(m_Arrived, 3);
    ASSERT_EQ(Sounds(), 1);
    EXPECT_EQ((*OstrevanAudio::AudioController::get_PlayedItems())[0]->ToUtf8(), Brenvik::LevelNames::kGoalSound);

    // Outside the goal mode an empty arrival sound plays nothing, and the change is still announced.
    m_Scene.broadcaster->ChangeState(Brenvik::LevelState::kSimulation, true);
    m_Zone->mode = Brenvik::ArrivalZoneMode::Counting;
    int32_t changes = 0;
    m_Zone->AddChangeListener(
        Ostrevan::ChangeCallback::FromLambda([&changes](Ostrevan::IChangeSource*) { ++changes; }));
    Enter(m_Scene.vehicles[0]);
    m_Zone->ProcessPending();
    EXPECT_EQ(Sounds(), 1);
    EXPECT_EQ(changes, 1);
}

TEST_F(ArrivalZoneTest, TheGoalModeEndsTheVehicleWithTheArrivalReasonAndNoLoss)
{
    Start(1);
    int32_t reason = -1;
    m_Scene.vehicles[0]->add_Destroyed(
        System::Action<DestroyInfo>::FromLambda([&reason](DestroyInfo info) { reason = info.kind; }));
    Enter(m_Scene.vehicles[0]);
    m_Zone->ProcessPending();
    EXPECT_EQ(reason, DestroyInfo::kArrived);
    EXPECT_TRUE(m_Scene.vehicles[0]->get_isDestroyed());
    EXPECT_EQ(Brenvik::LossStatistics::get_Instance()->vehiclesLost, 0);
    Enter(m_Scene.vehicles[0]);
    EXPECT_EQ(m_Zone->pending->Count(), 0) << "a destroyed vehicle is no candidate";
}

TEST_F(ArrivalZoneTest, BadArrivalsAreReportedAndTheOthersCountAtTheNextStep)
{
    Start(1);
    m_Log.Clear();
    // A fixture that no collider of the game made: reported, nothing pending.
    Ref<GamePhysics::Fixture> bare = m_Scene.vehicles[0]->GetMainBody()->get_body()->CreateFixture(
        ScriptRuntime::New<GamePhysics::CircleShape>(0.1f, 1.0f));
    bool accept = true;
    m_Zone->OnTriggerEntered(m_Zone->trigger->get_fixture(), bare, Ref<GamePhysics::Contact>(), accept);
    EXPECT_EQ(CountOf(m_Log, LogType::Error), 1);
    EXPECT_TRUE(accept) << "the handler leaves the overlap as it is";
    EXPECT_EQ(m_Zone->pending->Count(), 0);

    // In the goal mode a candidate without a vehicle to end is reported; the pending list stays, and the
    // candidates after it count at the next step while the reported one is skipped by its id.
    Ref<Brenvik::ArrivalCandidate> stray = Make("stray")->AddComponent<Brenvik::ArrivalCandidate>();
    stray->id = 50;
    m_Zone->pending->Add(stray);
    Enter(m_Scene.vehicles[0]);
    m_Zone->ProcessPending();
    EXPECT_EQ(CountOf(m_Log, LogType::Error), 2);
    EXPECT_EQ(m_Arrived, 1) << "the stray's arrival was raised before its vehicle was missed";
    EXPECT_EQ(m_Zone->pending->Count(), 2);
    EXPECT_FALSE(m_Scene.vehicles[0]->get_isDestroyed());
    EXPECT_EQ(Brenvik::ArrivalStatistics::get_Instance()->arrivals, 0);
    m_Zone->ProcessPending();
    EXPECT_EQ(m_Arrived, 2);
    EXPECT_TRUE(m_Scene.vehicles[0]->get_isDestroyed());
    EXPECT_EQ(Brenvik::ArrivalStatistics::get_Instance()->arrivals, 1);
    EXPECT_EQ(m_Zone->pending->Count(), 0);
    EXPECT_EQ(CountOf(m_Log, LogType::Error), 2);
    EXPECT_EQ(CountOf(m_Log, LogType::Exception), 0);
}

TEST_F(ArrivalZoneTest, TheGoalIsReachedOnlyWithARequirement)
{
    Start(1);
    Ref<Brenvik::ArrivalGoal> goal = Make("goal")->AddComponent<Brenvik::ArrivalGoal>();
    for (int frame = 0; frame < 3; ++frame)
        RunFrame(); // its initialisation finds the requirement and the zone
    EXPECT_EQ(goal->get_WatchedCount(), 1);
    Ref<Brenvik::ArrivalRequirement> requirement = Brenvik::ArrivalRequirement::get_Instance();
    Enter(m_Scene.vehicles[0]);
    m_Zone->ProcessPending();
    struct Case
    {
        int32_t entries, required;
        bool reached;
    };
    const Case cases[] = {{0, 0, false}, {0, 1, false}, {1, 1, true}, {1, 2, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.entries << " " << c.required);
        requirement->entryCount = c.entries;
        requirement->requiredCount = c.required;
        EXPECT_EQ(goal->IsReached(m_Zone), c.reached);
    }
}

TEST_F(ArrivalZoneTest, TheSpawnerSpawnsOneAtATimeForEveryEmptyPlace)
{
    Start(2);
    Ref<QuarnEngine::GameObject> prefab = Make("passenger");
    prefab->SetActive(false);
    Ref<QuarnEngine::GameObject> spawnerObject = Make("spawner", m_Zone->get_gameObject());
    Ref<Brenvik::ArrivalSpawner> spawner = spawnerObject->AddComponent<Brenvik::ArrivalSpawner>();
    spawner->prefab = prefab;
    const int32_t empty[2] = {3, 2};
    for (int32_t v = 0; v < 2; ++v)
    {
        Ref<Brenvik::CargoHold> hold = m_Scene.vehicles[v]->get_gameObject()->AddComponent<Brenvik::CargoHold>();
        hold->AddSlot(true);
        for (int32_t i = 0; i < empty[v]; ++i)
            hold->AddSlot(false);
        Enter(m_Scene.vehicles[v]);
    }
    m_Zone->ProcessPending();
    EXPECT_EQ(spawner->remaining, 5);
    int32_t mostAtOnce = 0;
    int32_t spawned = 0;
    for (int frame = 0; frame < 400; ++frame)
    {
        RunFrame();
        const int32_t now = spawner->holder->get_childCount();
        mostAtOnce = std::max(mostAtOnce, now - spawned);
        spawned = now;
    }
    EXPECT_EQ(spawned, 5);
    EXPECT_EQ(mostAtOnce, 1) << "one at a time";
    EXPECT_EQ(spawner->remaining, 0);
}
} // namespace GameTests
