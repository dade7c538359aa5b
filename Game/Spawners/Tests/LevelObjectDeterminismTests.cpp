// A level with a bounce surface a vehicle falls onto, a turret shooting a vehicle of three hit points, a
// speed zone a marked vehicle rests in, a launcher whose bouncing projectile flies to and fro between two
// walls and a second projectile bouncing about a walled box: the bodies' states and what each object did
// are the same run to run and in another process.
#include "Game/Hazards/AimPoint.h"
#include "Game/Hazards/BounceSurface.h"
#include "Game/Hazards/EntitySpawner.h"
#include "Game/Hazards/HitPoints.h"
#include "Game/Hazards/SpeedZone.h"
#include "Game/Hazards/Tests/BouncingProjectile.h"
#include "Game/Hazards/Turret.h"
#include "Game/Hazards/ZoneMarker.h"
#include "Game/Spawners/ProjectileLauncher.h"
#include "Game/Switches/Tests/SwitchSceneFixture.h"
#include "Game/Tests/LevelObjectTestScripts.h"
#include "Libraries/StandardScripts/Pooling/ObjectPool.h"
#include "Tests/TestFolders.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace GameTests
{
using Brenvik::Vehicle;
using QuarnEngine::GameObject;
using QuarnEngine::Vector2;
using QuarnEngine::Vector3;

namespace
{
// The child process writes its outcome here.
constexpr const char* kRunFileVariable = "QUARN_LEVEL_OBJECT_RUN_FILE";

// What one run leaves behind. The defaulted comparison covers every field, so two runs match only
// if launchedX is equal too, with no tolerance.
struct ObjectRun
{
    uint64_t hash = 0;
    int32_t shots = 0;
    int32_t bounces = 0;
    int32_t zoneCount = 0;
    // Counts both projectiles together, since it is taken from the number of bounce sounds played.
    int32_t projectileBounces = 0;
    float launchedX = 0.0f; // where the launcher's projectile is at the end
    bool targetDestroyed = false;
    bool operator==(const ObjectRun&) const = default;
};

class LevelObjectDeterminismTest : public SwitchSceneFixture
{
public:
    // Counted from after the three steps that Run makes first.
    static constexpr int32_t kSteps = 240;

    // Builds the whole scene, simulates it, reads the results and tears it down again, so that one
    // test can call it repeatedly and compare the results.
    ObjectRun Run()
    {
        ObjectRun run;
        BuildSwitchScene();
        Ref<GameObject> spawnerHolder = ScriptRuntime::New<GameObject>(System::String::FromUtf8("Spawner"));
        m_Scene.roots.push_back(spawnerHolder);
        Ref<Brenvik::EntitySpawner> spawner = spawnerHolder->AddComponent<Brenvik::EntitySpawner>();

        // A vehicle falling onto a bounce surface.
        Ref<GameObject> surface = Slab("Bounce", -70.0f, 3.9f, Vector2{8.0f, 0.2f});
        Ref<Brenvik::BounceSurface> bounce = surface->AddComponent<Brenvik::BounceSurface>();
        bounce->allowedKinds->Add(0);
        // Activated only once the surface has its component and its allowed kind.
        surface->SetActive(true);
        DropVehicle(-70.0f, 4.0f, 0, 1.0f);

        // A turret and its target.
        Ref<Vehicle> carrier = DropVehicle(-40.0f, 0.0f, 2);
        Ref<Brenvik::Turret> turret = carrier->get_gameObject()->AddComponent<Brenvik::Turret>();
        turret->eyeOffset = Vector2{0.0f, 1.5f};
        // Fills both particle slots of the turret through their addresses, each with a system on a
        // child object of its own below the carrier.
        for (Ref<QuarnEngine::ParticleSystem>* slot : {&turret->primaryParticles, &turret->secondaryParticles})
        {
            Ref<GameObject> effect = ScriptRuntime::New<GameObject>(System::String::FromUtf8("Effect"));
            effect->get_transform()->SetParent(carrier->get_transform());
            *slot = effect->AddComponent<QuarnEngine::ParticleSystem>();
        }
        Ref<Vehicle> target = DropVehicle(-34.0f, 0.0f, 0);
        (*target->get_bodies()->rigidbodies)[0]->get_gameObject()->AddComponent<Brenvik::AimPoint>();
        // Three points go with the test's expectation of at least three shots and a destroyed
        // target.
        target->get_gameObject()->AddComponent<Brenvik::HitPoints>()->points = 3;
        Ref<Ostrevan::PoolableReference<QuarnEngine::Component>> reference =
            ScriptRuntime::New<Ostrevan::PoolableReference<QuarnEngine::Component>>();
        // The scene makes the target itself, so it is entered in the spawner's list by hand.
        reference->Set(target, true);
        spawner->spawnedEntities->Add(reference);

        // A marked vehicle resting in a speed zone, on a floor of its own.
        Slab("Floor", -55.0f, -0.1f, Vector2{8.0f, 0.2f})->SetActive(true);
        Ref<GameObject> zoneSlab = Slab("Zone", -55.0f, 1.0f, Vector2{6.0f, 2.0f}, true);
        zoneSlab->AddComponent<Brenvik::SpeedZone>();
        zoneSlab->SetActive(true);
        Ref<Vehicle> visitor = DropVehicle(-55.0f, 0.0f, 1);
        // Two bodies of the same vehicle carry a marker, yet the test expects a zoneCount of 1:
        // the vehicle is to count once, not once per marker.
        for (int32_t wheel = 1; wheel <= 2; ++wheel)
            (*visitor->get_bodies()->rigidbodies)[wheel]->get_gameObject()->AddComponent<Brenvik::ZoneMarker>();
        Ref<Brenvik::Driving::DrivingVehicle> driving = visitor->get_gameObject()->AddComponent<Brenvik::Driving::DrivingVehicle>();

        // A launcher firing along +x between two walls, its switch on.
        Slab("Left Wall", -94.0f, 20.0f, Vector2{0.4f, 6.0f})->SetActive(true);
        Slab("Right Wall", -86.0f, 20.0f, Vector2{0.4f, 6.0f})->SetActive(true);
        Ref<GameObject> prefab = MakeBouncingProjectile(Vector3{});
        prefab->AddComponent<Ostrevan::PoolableObject>();
        Ref<GameObject> launcherHolder = ScriptRuntime::New<GameObject>(System::String::FromUtf8("Launcher"));
        m_Scene.roots.push_back(launcherHolder);
        // Stays inactive until the switch state, the launcher and its prefab are set, so the
        // launcher does not wake half configured.
        launcherHolder->SetActive(false);
        // Midway between the walls at x = -94 and x = -86, the same bounds that the test later
        // checks launchedX against.
        launcherHolder->get_transform()->set_position(Vector3{-90.0f, 20.0f, 0.0f});
        launcherHolder->AddComponent<ManualSwitchState>()->SetOn(true);
        Ref<Brenvik::ProjectileLauncher> launcher = launcherHolder->AddComponent<Brenvik::ProjectileLauncher>();
        launcher->prefab = prefab;
        launcherHolder->SetActive(true);

        // A projectile flying at a slant in a walled box: corners and two faces.
        Slab("Box Floor", -110.0f, 14.0f, Vector2{6.0f, 0.4f})->SetActive(true);
        Slab("Box Roof", -110.0f, 20.0f, Vector2{6.0f, 0.4f})->SetActive(true);
        Slab("Box Left", -113.0f, 17.0f, Vector2{0.4f, 6.0f})->SetActive(true);
        Slab("Box Right", -107.0f, 17.0f, Vector2{0.4f, 6.0f})->SetActive(true);
        // Placed in the scene directly, with no launcher, so its direction has to be set below.
        Ref<GameObject> boxed = MakeBouncingProjectile(Vector3{-110.0f, 17.0f, 0.0f});
        m_Scene.roots.push_back(boxed);
        boxed->SetActive(true);

        Steps(3);
        // A vector of length 1, as 0.36 + 0.64 = 1. The slant takes the projectile towards the
        // sides of the box as well as its floor and roof.
        boxed->GetComponent<Brenvik::Projectile>()->SetPendingDirection(Vector2{0.6f, 0.8f});
        // Taken before the measured steps and subtracted afterwards, so that bounces from the
        // first three steps or from an earlier run are left out.
        const int32_t bouncesBefore = Played(Brenvik::ProjectileBounce::kBounceSound);
        Simulate(kSteps);
        // The results are copied out before the teardown, since the objects they are read from
        // belong to the scene.
        run.hash = Outcome().hash;
        run.shots = turret->shotsFired;
        run.bounces = bounce->lastBounce->Count();
        run.zoneCount = driving->zoneCount;
        run.targetDestroyed = target->get_isDestroyed();
        run.projectileBounces = Played(Brenvik::ProjectileBounce::kBounceSound) - bouncesBefore;
        // With no projectile left, launchedX keeps its 0, which lies above -86 and so fails the
        // check that the projectile is between its walls.
        if (launcher->spawned)
            run.launchedX = launcher->spawned->get_transform()->get_position().x;
        // Done here so that a second Run in the same test starts from a fresh scene.
        TearDownScene();
        return run;
    }
};
} // namespace

// Runs the level twice in this process and once in a child process started from the same binary,
// and expects equal results.
TEST_F(LevelObjectDeterminismTest, BouncesTurretsZonesAndProjectilesRunAlikeInEveryRunAndProcess)
{
    const ObjectRun first = Run();
    // The variable is set only for the child. Returning inside this branch also keeps the child
    // from starting a child of its own.
    if (const char* file = std::getenv(kRunFileVariable))
    {
        // The order of the three values must match the reading further down. The temporary stream
        // closes at the end of the statement, so the file is complete before the process ends.
        std::ofstream(file) << first.hash << ' ' << first.shots << ' ' << first.projectileBounces;
        return; // the child's share
    }
    EXPECT_GE(first.shots, 3) << "three hits exhaust the target";
    EXPECT_TRUE(first.targetDestroyed);
    EXPECT_EQ(first.bounces, 1);
    EXPECT_EQ(first.zoneCount, 1);
    EXPECT_GE(first.projectileBounces, 6) << "both projectiles bounce off their walls again and again";
    EXPECT_GT(first.launchedX, -94.0f) << "the launched projectile stays between its walls";
    EXPECT_LT(first.launchedX, -86.0f);
    // A second run in the same process would show state that the first one left behind.
    EXPECT_EQ(Run(), first);

    const ScopedTestFolder folder("level-object-run");
    const std::string file = folder / "run.txt";
    // The assignment in front of the command sets the variable for the child alone. The link under
    // /proc names the running test binary, which ties this test to Linux, and the filter limits
    // the child to this one test.
    const std::string command = std::string(kRunFileVariable) + "=" + file + " " +
                                std::filesystem::read_symlink("/proc/self/exe").string() +
                                " --gtest_filter=LevelObjectDeterminismTest." +
                                testing::UnitTest::GetInstance()->current_test_info()->name() + " >/dev/null 2>&1";
    // std::system waits for the child, so the file can be read afterwards; a failing child ends
    // the test here.
    ASSERT_EQ(std::system(command.c_str()), 0);
    // If the file cannot be opened these stay 0, and the comparison of the shots then fails, since
    // the first run is expected to have at least three.
    uint64_t childHash = 0;
    int32_t childShots = 0;
    int32_t childBounces = 0;
    std::ifstream(file) >> childHash >> childShots >> childBounces;
    EXPECT_EQ(childHash, first.hash) << "the same run in a child process";
    EXPECT_EQ(childShots, first.shots);
    EXPECT_EQ(childBounces, first.projectileBounces);
    // The cast matches the format, because the type behind uint64_t differs between platforms; the
    // hash prints as 16 hex digits with leading zeros.
    std::printf("[ hash     ] %016llx\n", static_cast<unsigned long long>(first.hash));
}
} // namespace GameTests
