// One simulation step of a level with 10 turrets among 20 vehicles, 20 bouncing projectiles (flying
// about a walled arena of their own) and 5 speed zones (at BM_LevelObjectsStep), against the physics step alone of the same scene (FarseerWorld.Step, at
// BM_PhysicsStepAlone); and one rebuild of a turret's view cone (90 degrees, a ray a degree, 8 bisection
// steps, a wall across part of the fan: BM_ViewConeRebuild) against the same rays cast directly on the
// game's physics layer (GamePhysics.World.RayCast with a closest-hit receiver: BM_DirectRayCasts). Goals:
// the level objects cost under 0.5 ms a step beyond the physics step, and a cone rebuild takes under 1 ms;
// `--check-goals` times each pair interleaved and exits 1 when a goal is missed or a result is wrong.
#include "Game/Hazards/AimPoint.h"
#include "Game/Hazards/EntitySpawner.h"
#include "Game/Hazards/HitPoints.h"
#include "Game/Hazards/SpeedZone.h"
#include "Game/Hazards/Tests/BouncingProjectile.h"
#include "Game/Hazards/Turret.h"
#include "Game/Hazards/TurretViewCone.h"
#include "Game/Hazards/ZoneMarker.h"
#include "Game/LevelScene/LevelSceneBuilder.h"
#include "Game/LevelState/StateBroadcaster.h"
#include "Game/PhysicsComponents/FarseerBoxCollider.h"
#include "Game/PhysicsComponents/FarseerRigidbody.h"
#include "Game/PhysicsComponents/FarseerWorld.h"
#include "Game/Simulation/SimulationStepper.h"
#include "Game/Vehicles/Vehicle.h"
#include "Game/Vehicles/VehicleBodySet.h"
#include "Modules/Physics2D/Public/Physics2DSettings.h"
#include "Modules/Physics2D/Public/PhysicsMaterial2D.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "ScriptAPI/ParticleSystem/ParticleSystem.h"
#include "StandIns/GamePhysics2D/RayReceiver.h"
#include "StandIns/GamePhysics2D/World.h"
#include "bench/CheckResult.h"
#include "bench/GameBenchEngine.h"
#include "bench/MedianTime.h"
#include "bench/PinToOneCore.h"
#include "bench/SceneBuiltOnce.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

namespace LevelObjectStepBench
{
using GameBenchEngine::MakeObject;
using QuarnEngine::Vector2;
using QuarnEngine::Vector3;
using ScriptRuntime::Ref;

constexpr float kStep = 0.02f;
constexpr int kVehicles = 30; // every third a turret's carrier
constexpr float kSpacing = 8.0f;
constexpr float kFirstX = -400.0f;
constexpr int kZones = 5;
constexpr int kSettleSteps = 20;
constexpr float kConeAngle = 90.0f;
constexpr int kProjectiles = 20;
// The projectiles' arena: its centre and half sizes, above and apart from the vehicles.
constexpr float kArenaX = -250.0f;
constexpr float kArenaY = 60.0f;
constexpr float kArenaHalfWidth = 20.0f;
constexpr float kArenaHalfHeight = 10.0f;
constexpr float kProjectileSpeed = 8.0f;

Ref<QuarnEngine::GameObject> Slab(const char* name, float x, float y, Vector2 size, bool trigger)
{
    Ref<QuarnEngine::GameObject> made = MakeObject(name);
    made->SetActive(false);
    made->get_transform()->set_position(Vector3{x, y, 0.0f});
    made->AddComponent<Brenvik::FarseerRigidbody>()->bodyType = 0;
    Ref<Brenvik::FarseerBoxCollider> box = made->AddComponent<Brenvik::FarseerBoxCollider>();
    box->size = size;
    box->isTrigger = trigger;
    return made;
}

// The closest hit of a ray, as FarseerWorld's own cast keeps it.
class ClosestHit final : public GamePhysics::RayReceiver
{
public:
    float ReportFixture(GamePhysics::Fixture& fixture, Vector2 point, Vector2, float fraction) override
    {
        hit = &fixture;
        at = point;
        return fraction;
    }
    GamePhysics::Fixture* hit = nullptr;
    Vector2 at{};
};

struct Scene
{
    Brenvik::LevelScene level;
    std::vector<Ref<Brenvik::Turret>> turrets;
    std::vector<Ref<Brenvik::Projectile>> projectiles;
    Ref<Brenvik::TurretViewCone> cone;
    std::vector<float> coneAngles; // every angle the cone's last rebuild cast at

    void Create()
    {
        GameBenchEngine::Start();
        StandardScriptsBenchEngine::MakeManager<Physics2DSettings>(kPhysics2DSettingsSlot);
        GetTimeManager().SetFixedDeltaTime(kStep);
        Brenvik::LevelSceneLayout layout;
        layout.vehicleCount = 0;
        layout.vehicleSpeed = 0.0f;
        Brenvik::LevelSceneBuilder builder(layout);
        level = builder.Build();
        for (int frame = 0; frame < 3; ++frame)
            PlayerLoop();
        level.broadcaster->ChangeState(Brenvik::LevelState::kBuilding, true);
        const float floorLength = kSpacing * (kVehicles + 2);
        Slab("Floor", kFirstX + floorLength / 2.0f - kSpacing, -0.1f, Vector2{floorLength, 0.2f}, false)->SetActive(true);
        Ref<Brenvik::EntitySpawner> spawner = MakeObject("Spawner")->AddComponent<Brenvik::EntitySpawner>();
        for (int i = 0; i < kVehicles; ++i)
        {
            const float x = kFirstX + kSpacing * static_cast<float>(i);
            Ref<Brenvik::Vehicle> vehicle = builder.MakeVehicle(x, builder.RideHeight() + 0.05f, 100 + i);
            level.vehicles.push_back(vehicle);
            Ref<QuarnEngine::GameObject> root = vehicle->get_gameObject();
            if (i % 3 == 0)
            {
                vehicle->kind = 2;
                Ref<Brenvik::Turret> turret = root->AddComponent<Brenvik::Turret>();
                turret->eyeOffset = Vector2{0.0f, 1.5f};
                for (Ref<QuarnEngine::ParticleSystem>* slot : {&turret->primaryParticles, &turret->secondaryParticles})
                {
                    Ref<QuarnEngine::GameObject> effect = MakeObject("Effect");
                    effect->get_transform()->SetParent(vehicle->get_transform());
                    *slot = effect->AddComponent<QuarnEngine::ParticleSystem>();
                }
                turrets.push_back(turret);
                continue;
            }
            (*vehicle->get_bodies()->rigidbodies)[0]->get_gameObject()->AddComponent<Brenvik::AimPoint>();
            root->AddComponent<Brenvik::HitPoints>()->points = 1 << 30;
            for (int32_t wheel = 1; wheel <= 2; ++wheel)
                (*vehicle->get_bodies()->rigidbodies)[wheel]->get_gameObject()->AddComponent<Brenvik::ZoneMarker>();
            root->AddComponent<Brenvik::Driving::DrivingVehicle>();
            Ref<Ostrevan::PoolableReference<QuarnEngine::Component>> reference =
                ScriptRuntime::New<Ostrevan::PoolableReference<QuarnEngine::Component>>();
            reference->Set(vehicle, true);
            spawner->spawnedEntities->Add(reference);
        }
        for (int z = 0; z < kZones; ++z)
        {
            Ref<QuarnEngine::GameObject> zone =
                Slab("Zone", kFirstX + kSpacing * static_cast<float>(6 * z + 1), 1.0f, Vector2{4.0f, 2.0f}, true);
            zone->AddComponent<Brenvik::SpeedZone>();
            zone->SetActive(true);
        }
        // The cone's turret stands apart, a wall across the lower half of its fan (its corner between two rays).
        Ref<QuarnEngine::GameObject> coneHolder = MakeObject("Cone Turret");
        coneHolder->SetActive(false);
        coneHolder->get_transform()->set_position(Vector3{-100.0f, 30.0f, 0.0f});
        Ref<Brenvik::Turret> coneTurret = coneHolder->AddComponent<Brenvik::Turret>();
        coneTurret->viewAngle = kConeAngle;
        cone = coneHolder->AddComponent<Brenvik::TurretViewCone>();
        cone->meshResolution = 1.0f;
        cone->edgeResolveIterations = 8;
        coneHolder->SetActive(true);
        Slab("Wall", -95.0f, 25.9f, Vector2{0.2f, 8.0f}, false)->SetActive(true);
        // The arena's four walls, and the projectiles on a grid inside it, each set off at its own slant.
        const float wall = 0.4f;
        Slab("Arena Floor", kArenaX, kArenaY - kArenaHalfHeight, Vector2{2.0f * kArenaHalfWidth, wall}, false)->SetActive(true);
        Slab("Arena Roof", kArenaX, kArenaY + kArenaHalfHeight, Vector2{2.0f * kArenaHalfWidth, wall}, false)->SetActive(true);
        Slab("Arena Left", kArenaX - kArenaHalfWidth, kArenaY, Vector2{wall, 2.0f * kArenaHalfHeight}, false)->SetActive(true);
        Slab("Arena Right", kArenaX + kArenaHalfWidth, kArenaY, Vector2{wall, 2.0f * kArenaHalfHeight}, false)->SetActive(true);
        // Elastic and smooth, so that the physics step alone (the peer's) reflects them as a bounce does
        // and the arena keeps its flights through every repetition.
        ::PhysicsMaterial2D* elastic = ::Object::Produce<::PhysicsMaterial2D>();
        elastic->SetFriction(0.0f);
        elastic->SetBounciness(1.0f);
        GameTests::BouncingProjectileLook look;
        look.speed = kProjectileSpeed;
        look.material = ScriptRuntime::Cast<QuarnEngine::PhysicsMaterial2D>(GetOrCreateScriptingWrapper(elastic));
        for (int i = 0; i < kProjectiles; ++i)
        {
            const float x = kArenaX - kArenaHalfWidth + 4.0f * static_cast<float>(i % 10) + 2.0f;
            const float y = kArenaY - kArenaHalfHeight / 2.0f + kArenaHalfHeight * static_cast<float>(i / 10);
            Ref<QuarnEngine::GameObject> shot = GameTests::MakeBouncingProjectile(Vector3{x, y, 0.0f}, look);
            shot->SetActive(true);
            projectiles.push_back(shot->GetComponent<Brenvik::Projectile>());
        }
        for (int frame = 0; frame < 3; ++frame)
            PlayerLoop();
        level.broadcaster->ChangeState(Brenvik::LevelState::kSimulation, true);
        level.world->ProcessChanges();
        for (int i = 0; i < kProjectiles; ++i)
        {
            const float angle = 0.3f + 0.27f * static_cast<float>(i);
            projectiles[static_cast<size_t>(i)]->SetPendingDirection(Vector2{std::cos(angle), std::sin(angle)});
        }
        for (int i = 0; i < kSettleSteps; ++i)
            level.stepper->Step();
    }
};

Scene& GetScene()
{
    return SceneBuiltOnce<Scene>();
}

__attribute__((noinline)) void SubjectStep(Scene& scene)
{
    scene.level.stepper->Step();
}

__attribute__((noinline)) void PeerStep(Scene& scene)
{
    scene.level.world->Step(kStep);
}

__attribute__((noinline)) void ConeRebuild(Scene& scene)
{
    scene.cone->BuildMesh();
}

// The cone's rays (its fan's and its edges' angles, recorded once) cast straight on the physics layer.
__attribute__((noinline)) int DirectCasts(Scene& scene, const std::vector<float>& angles)
{
    Ref<GamePhysics::World> world = scene.level.world->get_World();
    const Vector2 eye = scene.cone->turret->EyePosition();
    const float range = scene.cone->turret->range;
    int hits = 0;
    for (const float angle : angles)
    {
        const float radians = angle * 0.017453292f;
        ClosestHit closest;
        world->RayCast(closest, eye, Vector2{eye.x + std::cos(radians) * range, eye.y - std::sin(radians) * range});
        hits += closest.hit != nullptr ? 1 : 0;
    }
    return hits;
}

// The angles a rebuild casts at: the fan's rays and, for the one wall edge, the bisection's.
std::vector<float> ConeAngles(Scene& scene)
{
    std::vector<float> angles;
    for (int i = 0; i <= static_cast<int>(kConeAngle); ++i)
        angles.push_back(-kConeAngle / 2.0f + static_cast<float>(i));
    for (int i = 0; i < scene.cone->edgeResolveIterations; ++i)
        angles.push_back(1.0f + static_cast<float>(i) / static_cast<float>(scene.cone->edgeResolveIterations));
    return angles;
}

void CheckScene(Scene& scene)
{
    int shots = 0;
    for (const Ref<Brenvik::Turret>& turret : scene.turrets)
        shots += turret->shotsFired;
    CheckResult(shots > 0, "no turret fired");
    const int32_t points = scene.cone->viewPoints->Count();
    CheckResult(points >= static_cast<int32_t>(kConeAngle) + 1 + 2, "the cone found no edge at its wall");
    // The projectiles fly on inside their arena: the bounces set each back to its speed, and between them
    // (in the physics step alone) elastic contacts keep the flights' energy.
    float squares = 0.0f;
    for (const Ref<Brenvik::Projectile>& projectile : scene.projectiles)
    {
        const Vector3 at = projectile->get_transform()->get_position();
        const Vector2 velocity = projectile->Velocity();
        CheckResult(std::fabs(at.x - kArenaX) < kArenaHalfWidth && std::fabs(at.y - kArenaY) < kArenaHalfHeight,
                    "a projectile left its arena");
        squares += velocity.x * velocity.x + velocity.y * velocity.y;
    }
    const float rootMeanSquare = std::sqrt(squares / static_cast<float>(kProjectiles));
    CheckResult(std::fabs(rootMeanSquare - kProjectileSpeed) < 1.0f, "the projectiles lost their speed");
}

void BM_LevelObjectsStep(benchmark::State& state)
{
    Scene& scene = GetScene();
    for (auto _ : state)
        SubjectStep(scene);
    CheckScene(scene);
}

void BM_PhysicsStepAlone(benchmark::State& state)
{
    Scene& scene = GetScene();
    for (auto _ : state)
        PeerStep(scene);
    CheckResult(scene.level.world->get_World()->get_BodyList()->Count() > 3 * kVehicles, "the world lost bodies");
}

void BM_ViewConeRebuild(benchmark::State& state)
{
    Scene& scene = GetScene();
    for (auto _ : state)
        ConeRebuild(scene);
    CheckScene(scene);
}

void BM_DirectRayCasts(benchmark::State& state)
{
    Scene& scene = GetScene();
    const std::vector<float> angles = ConeAngles(scene);
    for (auto _ : state)
        benchmark::DoNotOptimize(DirectCasts(scene, angles));
    CheckResult(DirectCasts(scene, angles) > 0, "the direct rays hit nothing");
}

BENCHMARK(BM_LevelObjectsStep)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PhysicsStepAlone)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ViewConeRebuild)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DirectRayCasts)->Unit(benchmark::kMicrosecond);

// The goals as an exit status, each pair interleaved over 7 repetitions, medians.
int CheckGoals()
{
    Scene& scene = GetScene();
    const std::vector<float> angles = ConeAngles(scene);
    const auto physicsStep = [&] { return MedianMicroseconds([&] { PeerStep(scene); }, 50); };
    // The level objects' share of a step: the step's time less the physics step's, both in the same turn.
    const auto beyondPhysics = [&] { return MedianMicroseconds([&] { SubjectStep(scene); }, 50) - physicsStep(); };
    const bool met = MeetsPairGoals(
        {{"level objects a step beyond the physics step / the physics step", kNoBound, beyondPhysics, physicsStep,
          500.0},
         {"cone rebuild / direct rays", kNoBound, [&] { return MedianMicroseconds([&] { ConeRebuild(scene); }, 20); },
          [&] { return MedianMicroseconds([&] { benchmark::DoNotOptimize(DirectCasts(scene, angles)); }, 20); },
          1000.0}},
        kMinimumPairs);
    CheckScene(scene);
    CheckResult(DirectCasts(scene, angles) > 0, "the direct rays hit nothing");
    return met ? 0 : kGoalMissedStatus;
}
} // namespace LevelObjectStepBench

int main(int argc, char** argv)
{
    PinToOneCore();
    if (argc == 2 && std::strcmp(argv[1], "--check-goals") == 0)
        return LevelObjectStepBench::CheckGoals();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
