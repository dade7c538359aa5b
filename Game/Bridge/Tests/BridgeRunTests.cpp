// The first bridge run: a bridge from a level model carries vehicles across the gap, or breaks (a pit under
// the gap then ends the fallen vehicle), or is not there; the outcome is the same on every run, in one
// process and in another; damaged bridge files and damaged vehicles are reported once and the run goes on.
#include "Game/Bridge/BridgeController.h"
#include "Game/Bridge/Tests/BridgeRunFixture.h"
#include "Game/Hazards/DeathSequence.h"
#include "Game/Hazards/KillZone.h"
#include "Game/Tests/LogCounting.h"
#include "Game/Vehicles/ArrivalZone.h"
#include "Game/Vehicles/Vehicle.h"
#include "Game/Vehicles/VehicleBodySet.h"
#include "Modules/Physics2D/Physics2DModule.h"
#include "Modules/Physics2D/PhysicsContacts2D.h"
#include "Modules/Physics2D/PhysicsManager2D.h"
#include "Modules/Physics2D/PhysicsScene2D.h"
#include "Modules/Physics2D/Public/EdgeCollider2D.h"
#include "Modules/Physics2D/Public/Physics2DManagerHooks.h"
#include "Modules/Physics2D/Public/PolygonCollider2D.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "ScriptAPI/Physics2D/Collider2D.h"
#include "ScriptAPI/Physics2D/Physics2D.h"
#include "Tests/TestFolders.h"

#include <box2d/b2_world.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace GameTests
{
namespace
{
using BridgeRunTest = BridgeRunFixture;
using Damage = BridgeRunFixture::Damage;

// The child process of the determinism test writes its hash here.
constexpr const char* kHashFileVariable = "QUARN_BRIDGE_RUN_HASH_FILE";
// Below the road: the main body sank this far under the road's height (world units).
constexpr float kBelowRoad = -1.0f;
// A vehicle heavy enough to break a long road of the scene's links; its wheels a quarter of it each.
constexpr float kHeavyChassis = 60.0f;

// Four light vehicles on the truss bridge: the run whose hash is compared.
RunOutcome RunFourOverTheTruss(BridgeRunFixture& fixture)
{
    Brenvik::LevelSceneLayout layout = fixture.Layout();
    layout.vehicleCount = 4;
    return fixture.Run(layout, BridgeRunFixture::TrussBridge(6.0f, 3, 1.5f));
}

// The run, with the reasons the vehicles were destroyed for, in order.
RunOutcome RunRecordingDestruction(BridgeRunFixture& fixture, const Brenvik::LevelSceneLayout& layout,
                                   const std::vector<ModelLink>& links, std::vector<int32_t>& reasons)
{
    fixture.BuildScene(layout);
    for (const Ref<Brenvik::Vehicle>& vehicle : fixture.m_Scene.vehicles)
        vehicle->add_Destroyed(System::Action<Brenvik::DestroyInfo>::FromLambda(
            [&reasons](Brenvik::DestroyInfo info) { reasons.push_back(info.kind); }));
    if (!links.empty())
        fixture.LoadThroughFile(links);
    fixture.Simulate(BridgeRunFixture::kRunSteps);
    return fixture.Outcome();
}
} // namespace

TEST_F(BridgeRunTest, VehiclesArriveOverASoundBridgeAndFallOrBreakTheRoadOtherwise)
{
    struct Case
    {
        const char* name;
        std::vector<ModelLink> bridge;
        int32_t vehicles;
        bool heavy;
        float gap; // world units
        int32_t arrivals;
        bool linkBroken;
        bool below; // every vehicle ended below the road
        bool pit;   // a kill zone under the gap ends the fallen vehicle
    };
    const Case cases[] = {
        {"truss, one vehicle", TrussBridge(6.0f, 3, 1.5f), 1, false, 12.0f, 1, false, false, false},
        {"truss, four vehicles", TrussBridge(6.0f, 3, 1.5f), 4, false, 12.0f, 4, false, false, false},
        {"long road, heavy vehicle", Road(8.0f, 2), 1, true, 16.0f, 0, true, true, true},
        {"no bridge", {}, 1, false, 12.0f, 0, false, true, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Brenvik::LevelSceneLayout layout = Layout();
        layout.vehicleCount = c.vehicles;
        layout.gapWidth = c.gap;
        if (c.heavy)
        {
            layout.chassisMass = kHeavyChassis;
            layout.wheelMass = kHeavyChassis / 4.0f;
        }
        layout.killZone = c.pit;
        std::vector<int32_t> reasons;
        const RunOutcome outcome = RunRecordingDestruction(*this, layout, c.bridge, reasons);
        EXPECT_EQ(outcome.steps, kRunSteps) << "one fixed step a frame, 30 s of simulation";
        EXPECT_EQ(outcome.links, static_cast<int32_t>(c.bridge.size())) << "every link was built";
        EXPECT_EQ(outcome.arrivals, c.arrivals);
        EXPECT_EQ(outcome.arrivalStatistic, c.arrivals) << "each arrival in the goal zone is counted once";
        EXPECT_EQ(outcome.brokenLinks > 0, c.linkBroken) << outcome.brokenLinks;
        // A vehicle the pit deactivated is back at its start pose; its destruction by the zone tells it fell.
        if (!c.pit)
            for (const float height : outcome.vehicleHeights)
                EXPECT_EQ(height < kBelowRoad, c.below) << height;
        std::printf("[ outcome  ] %s: %d arrivals, %d of %d links broken, hash %016llx\n", c.name, outcome.arrivals,
                    outcome.brokenLinks, outcome.links, static_cast<unsigned long long>(outcome.hash));
        if (c.pit)
        {
            const Ref<Brenvik::Vehicle>& vehicle = m_Scene.vehicles[0];
            EXPECT_EQ(reasons, std::vector<int32_t>{Brenvik::KillZone::kFallReason}) << "destroyed by the pit";
            EXPECT_TRUE(vehicle->get_isDestroyed());
            EXPECT_FALSE(vehicle->get_bodies()->get_gameObject()->get_activeSelf()) << "deactivated after its fade";
            EXPECT_FLOAT_EQ(vehicle->GetComponent<Brenvik::DeathSequence>()->get_progress(), 1.0f);
            TearDownScene();
            std::vector<int32_t> again;
            const RunOutcome second = RunRecordingDestruction(*this, layout, c.bridge, again);
            EXPECT_EQ(second.hash, outcome.hash) << "the same in a second run";
            EXPECT_EQ(again, reasons);
        }
        else
            EXPECT_EQ(static_cast<int32_t>(reasons.size()), c.arrivals) << "without a pit only arrivals end vehicles";
        TearDownScene();
    }
}

TEST_F(BridgeRunTest, TheSameRunGivesTheSameHashAfterTheSceneIsBuiltAgainAndInAnotherProcess)
{
    const RunOutcome first = RunFourOverTheTruss(*this);
    if (const char* hashFile = std::getenv(kHashFileVariable))
    {
        std::ofstream(hashFile) << first.hash;
        return; // the child's share
    }
    TearDownScene();
    const RunOutcome second = RunFourOverTheTruss(*this);
    EXPECT_EQ(second.hash, first.hash) << "torn down and built again in one process";
    EXPECT_EQ(second.arrivals, 4);

    const ScopedTestFolder folder("bridge-run-hash");
    const std::string hashFile = folder / "hash.txt";
    const std::string command = std::string(kHashFileVariable) + "=" + hashFile + " " +
                                std::filesystem::read_symlink("/proc/self/exe").string() +
                                " --gtest_filter=BridgeRunTest." +
                                testing::UnitTest::GetInstance()->current_test_info()->name() + " >/dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    uint64_t childHash = 0;
    std::ifstream(hashFile) >> childHash;
    EXPECT_EQ(childHash, first.hash) << "the same run in a child process";
    std::printf("[ hash     ] %016llx\n", static_cast<unsigned long long>(first.hash));
}

// The engine's 2D physics module started for one test, as the player starts it.
struct EnginePhysics2DStarted
{
    EnginePhysics2DStarted()
    {
        StartPhysics2DModule();
        InitializePhysics2DManager();
    }
    ~EnginePhysics2DStarted()
    {
        CleanupPhysics2DManager();
        StopPhysics2DModule();
    }
};

TEST_F(BridgeRunTest, TheEnginesPhysicsModuleBesideTheRunKeepsItsWorldBareAndUnsteppedAndTheHashAsItWas)
{
    const RunOutcome without = RunFourOverTheTruss(*this);
    TearDownScene();
    EnginePhysics2DStarted started;
    PhysicsManager2D& physics = *GetPhysicsManager2D();
    const RunOutcome with = RunFourOverTheTruss(*this);
    const PhysicsScene2D& scene = *physics.GetDefaultScene();
    EXPECT_EQ(scene.GetWorld()->GetBodyCount(), 1) << "the default world holds its ground body alone";
    EXPECT_TRUE(scene.IsWorldEmpty());
    EXPECT_EQ(scene.GetContacts()->GetStepCount(), 0u) << "and is never stepped";
    EXPECT_EQ(physics.GetCollectedTransformCount(), 0u) << "no transform of the game's is reported to it";
    EXPECT_EQ(with.steps, kRunSteps);
    EXPECT_EQ(with.arrivals, 4);
    EXPECT_EQ(with.hash, without.hash) << "the game's physics is unaffected";
}

// Engine colliders shaped from script across the gap, as the game mirrors its shapes for queries and
// the UI: rays find them, they never meet the game's bodies (another world), and the run is the same.
TEST_F(BridgeRunTest, EngineCollidersShapedFromScriptBesideTheRunAreHitByRaysAndLeaveTheHashAsItWas)
{
    const RunOutcome without = RunFourOverTheTruss(*this);
    TearDownScene();
    EnginePhysics2DStarted started;
    const char* const components[] = {"Transform", nullptr};
    GameObject& edgeObject = CreateGameObjectWithComponents("mirrored road", true, 0, components);
    auto& edge = *static_cast<EdgeCollider2D*>(AddComponent(edgeObject, EdgeCollider2D::GetTypeStatic()));
    GameObject& polygonObject = CreateGameObjectWithComponents("mirrored pier", true, 0, components);
    auto& polygon = *static_cast<PolygonCollider2D*>(AddComponent(polygonObject, PolygonCollider2D::GetTypeStatic()));
    using QuarnEngine::Vector2;
    Ref<System::Array<Vector2>> road = System::Array<Vector2>::New(2);
    (*road)[0] = Vector2{-20, 0.1f};
    (*road)[1] = Vector2{20, 0.1f};
    WrapperOf<QuarnEngine::EdgeCollider2D>(&edge)->set_points(road);
    Ref<System::Array<Vector2>> pier = System::Array<Vector2>::New(4);
    (*pier)[0] = Vector2{2, -3};
    (*pier)[1] = Vector2{3, -3};
    (*pier)[2] = Vector2{3, -1};
    (*pier)[3] = Vector2{2, -1};
    WrapperOf<QuarnEngine::PolygonCollider2D>(&polygon)->set_points(pier);
    WrapperOf<QuarnEngine::Collider2D>(&polygon)->set_isTrigger(true);

    const RunOutcome with = RunFourOverTheTruss(*this);
    EXPECT_EQ(with.arrivals, 4);
    EXPECT_EQ(with.hash, without.hash) << "the game's bodies never met the engine's colliders";
    const PhysicsScene2D& scene = *GetPhysicsManager2D()->GetDefaultScene();
    EXPECT_EQ(scene.GetWorld()->GetContactCount(), 0) << "nothing of the game's is in the engine's world";
    using QuarnEngine::Physics2D;
    EXPECT_EQ(Physics2D::Raycast(Vector2{0, 5}, Vector2{0, -1}).collider, edge.GetInstanceID());
    EXPECT_EQ(Physics2D::Raycast(Vector2{2.5f, -10}, Vector2{0, 1}, 20.0f).collider,
              Physics2D::get_queriesHitTriggers() ? polygon.GetInstanceID() : edge.GetInstanceID());
    // Before the module stops.
    DestroyObjectHighLevel(&edgeObject);
    DestroyObjectHighLevel(&polygonObject);
}

TEST_F(BridgeRunTest, ADamagedBridgeFileBuildsNoBridgeWithOneErrorAndTheRunGoesOn)
{
    for (const Damage damage : {Damage::Truncated, Damage::Corrupted})
    {
        SCOPED_TRACE(static_cast<int>(damage));
        BuildScene(Layout());
        m_Log.Clear();
        EXPECT_FALSE(LoadThroughFile(TrussBridge(6.0f, 3, 1.5f), damage));
        EXPECT_EQ(CountOf(m_Log, LogType::Error), 1);
        EXPECT_EQ(m_Scene.controller->Structure().LinkCount(), 0);
        Simulate(kRunSteps);
        const RunOutcome outcome = Outcome();
        EXPECT_EQ(outcome.arrivals, 0);
        EXPECT_LT(outcome.vehicleHeights[0], kBelowRoad) << "the vehicle drove on and fell into the gap";
        EXPECT_EQ(CountOf(m_Log, LogType::Error), 1) << "nothing else went wrong";
        EXPECT_EQ(CountOf(m_Log, LogType::Exception), 0);
        TearDownScene();
    }
}

TEST_F(BridgeRunTest, AVehicleWithoutABodySetIsReportedOnceAndStaysOutOfTheRun)
{
    BuildScene(Layout());
    m_Log.Clear();
    Ref<QuarnEngine::GameObject> bare = Make("bare vehicle");
    Ref<Brenvik::Vehicle> vehicle = bare->AddComponent<Brenvik::Vehicle>();
    EXPECT_EQ(CountOf(m_Log, LogType::Error), 1);
    EXPECT_FALSE(vehicle->IsValid());
    EXPECT_FALSE(vehicle->get_enabled());
    EXPECT_FALSE(vehicle->GetMainBody());
    EXPECT_EQ(vehicle->GetMass(), 0.0f);
    EXPECT_EQ(vehicle->GetVelocity(), (QuarnEngine::Vector2{}));
    ASSERT_TRUE(LoadThroughFile(TrussBridge(6.0f, 3, 1.5f)));
    Simulate(kRunSteps);
    EXPECT_EQ(Outcome().arrivals, 1) << "the scene's own vehicle still crosses";
    EXPECT_EQ(CountOf(m_Log, LogType::Error), 1);
    EXPECT_EQ(CountOf(m_Log, LogType::Exception), 0);
}
} // namespace GameTests
