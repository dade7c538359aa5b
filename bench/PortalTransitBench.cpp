// One vehicle in a portal passage, per step: the transit's own work after the physics step (each of the
// three bodies' pose and velocity carried to the clone through the pair's mappings, the centre of mass
// and the crossing test), Box2D not stepped, against the same sync and mapping written as plain C++ over
// the engine's native transforms. Goal: under 10 us per step.
#include "Game/Portals/Portal.h"
#include "Game/Vehicles/Vehicle.h"
#include "Game/Vehicles/VehicleBodySet.h"
#include "Game/PhysicsComponents/FarseerRigidbody.h"
#include "Game/PhysicsComponents/FarseerWorld.h"
#include "Modules/Physics2D/Public/Physics2DSettings.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/Transform/Transform.h"
#include "ScriptAPI/Core/Quaternion.h"
#include "ScriptAPI/Core/Transform.h"
#include "StandIns/GamePhysics2D/Body.h"
#include "StandIns/GamePhysics2D/Shapes.h"
#include "bench/CheckResult.h"
#include "bench/GameBenchEngine.h"
#include "bench/InterleavedRepetitions.h"
#include "bench/MedianTime.h"
#include "bench/PinToOneCore.h"
#include "bench/SceneBuiltOnce.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cmath>

namespace PortalTransitBench
{
using GameBenchEngine::MakeObject;
using QuarnEngine::Vector2;
using QuarnEngine::Vector3;
using ScriptRuntime::Ref;

// One scene holds the same portal passage twice: as script objects stepped by the vehicle, and as
// bare native transforms stepped by a hand-written loop. main builds it before any timing, and
// both benchmarks reuse it. The peer's step maps three poses and velocities from the entry to the
// exit, averages the active positions and tests whether that centre has passed the entry. After
// its loop each benchmark checks that the clone stands where the pair maps it and that no swap
// took place.
constexpr int kBodies = 3;
constexpr float kShift = 10.0f; // the exit's distance from the entry
// Degrees in one radian: dividing by it gives radians, multiplying by it gives degrees.
constexpr float kDegrees = 57.29578f;
const Vector3 kBodyPlaces[kBodies] = {{-2.0f, 1.0f, 0.0f}, {-2.6f, 0.6f, 0.0f}, {-1.4f, 0.6f, 0.0f}};

// The native peer's pose arithmetic: a z turn in degrees and the mirror sign of a rotation.
Quaternionf TurnZ(float degrees)
{
    // A quaternion stores half the angle: 90 degrees gives 0.785 radians here and the rotation (0,
    // 0, 0.707, 0.707).
    const float half = degrees / kDegrees * 0.5f;
    return Quaternionf(0.0f, 0.0f, std::sin(half), std::cos(half));
}

// Inverts TurnZ for a pure z turn. The exit's half turn about y has z and w both zero, where atan2
// gives 0, so its z turn reads as 0 degrees.
float TurnOf(const Quaternionf& q)
{
    return 2.0f * std::atan2(q.z, q.w) * kDegrees;
}

// The tested value is the z component of the rotated z axis. It is 1 for the identity and -1 for
// (0, 1, 0, 0), a half turn about y, which makes the exit the mirrored side; exactly zero counts
// as unmirrored.
float MirrorSignOf(const Quaternionf& q)
{
    return 1.0f - 2.0f * (q.x * q.x + q.y * q.y) < 0.0f ? -1.0f : 1.0f;
}

struct Scene
{
    Ref<Brenvik::Vehicle> vehicle;
    Ref<Brenvik::Portal> entry;

    // The peer: the entry and exit transforms, the active and clone bodies' transforms and velocities.
    ::Transform* peerEntry = nullptr;
    ::Transform* peerExit = nullptr;
    std::array<::Transform*, kBodies> peerActive{};
    std::array<::Transform*, kBodies> peerClone{};
    std::array<Vector3f, kBodies> peerVelocity{};
    // Written by PeerStep and not read back; storing it in the scene keeps the velocity mapping
    // from being optimised away.
    std::array<Vector3f, kBodies> peerCloneVelocity{};
    // Counts the steps whose crossing test passed; it is never reset, so one pass in any
    // repetition fails CheckPeer.
    int peerSwaps = 0;

    // Both portals get the same pair number. The caller drops the exit's reference, so the portal
    // list is how the exit is reached afterwards.
    static Ref<Brenvik::Portal> MakePortal(float x, float turnY)
    {
        Ref<QuarnEngine::GameObject> object = MakeObject("portal");
        object->SetActive(false); // no start-up routine: listed by hand
        object->get_transform()->set_position(Vector3{x, 0.0f, 0.0f});
        object->get_transform()->set_rotation(QuarnEngine::Quaternion::Euler(0.0f, turnY, 0.0f));
        Ref<Brenvik::Portal> portal = object->AddComponent<Brenvik::Portal>();
        portal->pairNumber = 1;
        Brenvik::Portal::get_portals()->Add(portal);
        return portal;
    }

    // Builds the active bodies with shift 0 and the clone's with kShift. Everything is parented
    // below the inactive vehicle before its components are added, so Create has to call EnsureBody
    // for each body itself.
    static Ref<Brenvik::VehicleBodySet> MakeSet(const Ref<QuarnEngine::GameObject>& root, float shift)
    {
        Ref<QuarnEngine::GameObject> object = MakeObject("bodies");
        object->get_transform()->SetParent(root->get_transform());
        Ref<Brenvik::VehicleBodySet> set = object->AddComponent<Brenvik::VehicleBodySet>();
        for (int i = 0; i < kBodies; ++i)
        {
            Ref<QuarnEngine::GameObject> part = MakeObject("part");
            part->get_transform()->SetParent(object->get_transform());
            part->get_transform()->set_position(kBodyPlaces[i] + Vector3{shift, 0.0f, 0.0f});
            Ref<Brenvik::FarseerRigidbody> body = part->AddComponent<Brenvik::FarseerRigidbody>();
            body->bodyType = 2;
            set->rigidbodies->Add(body);
        }
        return set;
    }

    static ::Transform* NativeObject(const Vector3f& position, const Quaternionf& rotation)
    {
        // The null entry ends the component list.
        const char* const components[] = {"Transform", nullptr};
        ::Transform* transform = CreateGameObjectWithComponents("peer", true, 0, components).QueryTransform();
        transform->SetPositionAndRotation(position, rotation);
        return transform;
    }

    // The order matters: engine, physics settings and world come first, then the portals, then the
    // vehicle that refers to the entry, and the bodies are made last.
    void Create()
    {
        GameBenchEngine::Start();
        StandardScriptsBenchEngine::MakeManager<Physics2DSettings>(kPhysics2DSettingsSlot);
        MakeObject("world")->AddComponent<Brenvik::FarseerWorld>()->CreateWorld(false);
        entry = MakePortal(0.0f, 0.0f);
        MakePortal(kShift, 180.0f);
        // The vehicle stays inactive: no level state wakes it, and the passage is set by hand.
        Ref<QuarnEngine::GameObject> root = MakeObject("vehicle");
        root->SetActive(false);
        vehicle = root->AddComponent<Brenvik::Vehicle>();
        vehicle->bodies = MakeSet(root, 0.0f);
        vehicle->clone = MakeSet(root, kShift);
        vehicle->portal = entry;
        for (int i = 0; i < kBodies; ++i)
        {
            Ref<Brenvik::FarseerRigidbody> body = (*vehicle->bodies->rigidbodies)[i];
            body->EnsureBody();
            // All three active bodies get the same circle, so a centre weighted by mass equals the
            // plain mean the peer computes. The clone's bodies get no fixture here.
            body->get_body()->CreateFixture(ScriptRuntime::New<GamePhysics::CircleShape>(0.3f, 1.0f));
            body->set_velocity(Vector2{1.5f, 0.1f * static_cast<float>(i)});
            (*vehicle->clone->rigidbodies)[i]->EnsureBody();
        }

        peerEntry = NativeObject(Vector3f(0.0f, 0.0f, 0.0f), Quaternionf::Identity());
        // The same half turn about y as the Euler angle of 180 degrees given to the script exit.
        peerExit = NativeObject(Vector3f(kShift, 0.0f, 0.0f), Quaternionf(0.0f, 1.0f, 0.0f, 0.0f));
        for (int i = 0; i < kBodies; ++i)
        {
            const Vector3f place(kBodyPlaces[i].x, kBodyPlaces[i].y, 0.0f);
            // The 5 degree turn gives the peer's angle mapping a nonzero input.
            peerActive[static_cast<size_t>(i)] = NativeObject(place, TurnZ(5.0f));
            // Starts on top of the active body, not one shift away, so CheckPeer can pass only
            // after PeerStep has placed it.
            peerClone[static_cast<size_t>(i)] = NativeObject(place, Quaternionf::Identity());
            peerVelocity[static_cast<size_t>(i)] = Vector3f(1.5f, 0.1f * static_cast<float>(i), 0.0f);
        }
    }
};

Scene& GetScene()
{
    return SceneBuiltOnce<Scene>();
}

// Kept out of line, like PeerStep, so both loops pay for one call and the work stays inside it.
__attribute__((noinline)) void SubjectStep(Scene& scene)
{
    scene.vehicle->OnSimulationStep();
}

// The same mappings as the portal's: into the entry's frame, the local x negated, out of the exit's.
__attribute__((noinline)) void PeerStep(Scene& scene)
{
    const Quaternionf entryRotation = scene.peerEntry->GetRotation();
    const Quaternionf exitRotation = scene.peerExit->GetRotation();
    const float a = MirrorSignOf(entryRotation);
    const float b = MirrorSignOf(exitRotation);
    const float e = TurnOf(entryRotation);
    const float f = TurnOf(exitRotation);
    Vector3f centre(0.0f, 0.0f, 0.0f);
    for (size_t i = 0; i < kBodies; ++i)
    {
        ::Transform& active = *scene.peerActive[i];
        float angle = TurnOf(active.GetRotation()) - a * e;
        if (a < 0.0f)
            angle = 180.0f - angle;
        // With the unmirrored entry and mirrored exit of this scene, a is 1, b is -1, and e and f
        // are 0. An active turn of 5 degrees becomes 180 - 5 = 175 here, and the mirrored exit
        // below turns that back into 180 - 175 = 5, so the clone keeps the active body's turn.
        float mapped = (a * b < 0.0f ? 180.0f - angle : -angle) + f;
        if (b < 0.0f)
            mapped = 180.0f - mapped;
        const Vector3f position = active.GetPosition();
        Vector3f local = scene.peerEntry->InverseTransformPoint(position);
        // The body at (-2, 1) becomes (2, 1) in the entry's frame; the exit's half turn flips x
        // again and its position adds 10, which puts the clone at (8, 1).
        local.x = -local.x;
        local.z = 0.0f;
        const Vector3f place = scene.peerExit->TransformPoint(local);
        Vector3f direction = scene.peerEntry->InverseTransformDirection(scene.peerVelocity[i]);
        direction.x = -direction.x;
        direction.z = 0.0f;
        // A direction ignores the portals' positions: (1.5, 0) is negated to (-1.5, 0) and turned
        // back to (1.5, 0) by the exit.
        scene.peerCloneVelocity[i] = scene.peerExit->TransformDirection(direction);
        scene.peerClone[i]->SetPositionAndRotation(Vector3f(place.x, place.y, 0.0f), TurnZ(mapped));
        // Sums the active positions, not the mapped ones, because the crossing test is made at the
        // entry.
        centre += position;
    }
    centre *= 1.0f / static_cast<float>(kBodies);
    const Vector3f mouth = scene.peerEntry->GetPosition();
    const Vector3f right = scene.peerEntry->TransformDirection(Vector3f(1.0f, 0.0f, 0.0f));
    const float dx = centre.x - mouth.x;
    const float dy = centre.y - mouth.y;
    const float length = std::sqrt(dx * dx + dy * dy);
    // The signed angle between the entry's right axis and the line from the entry to the centre,
    // from their cross and dot products. The centre here is (-2, 0.733), about 160 degrees away
    // from the axis. Below 90 degrees it would lie on the right-hand side and count as a swap.
    const float crossing = std::atan2(dx / length * right.y - dy / length * right.x,
                                      dx / length * right.x + dy / length * right.y) * kDegrees;
    if (std::fabs(crossing) < 90.0f)
        ++scene.peerSwaps;
}

// Each side's clone stands one shift to the right of its active bodies, and nothing swapped.
void CheckSubject(Scene& scene)
{
    for (int i = 0; i < kBodies; ++i)
    {
        const Vector2 active = (*scene.vehicle->get_bodies()->rigidbodies)[i]->get_position();
        const Vector2 clone = (*scene.vehicle->clone->rigidbodies)[i]->get_position();
        CheckResult(std::fabs(clone.x - active.x - kShift) < 1e-3f && std::fabs(clone.y - active.y) < 1e-3f,
                    "the clone does not stand where the pair maps the active bodies");
    }
    // Compares object identity: the vehicle must still hold the very entry portal it was given in
    // Create.
    CheckResult(scene.vehicle->portal.Get() == scene.entry.Get(),
                "the vehicle swapped though its centre of mass has not crossed");
}

void CheckPeer(Scene& scene)
{
    for (size_t i = 0; i < kBodies; ++i)
    {
        const Vector3f active = scene.peerActive[i]->GetPosition();
        const Vector3f clone = scene.peerClone[i]->GetPosition();
        // For the first body this is 8 - (-2) - 10 = 0; the tolerance of a thousandth absorbs
        // float rounding in the mappings.
        CheckResult(std::fabs(clone.x - active.x - kShift) < 1e-3f && std::fabs(clone.y - active.y) < 1e-3f,
                    "the peer's clone does not stand where the pair maps the active bodies");
    }
    CheckResult(scene.peerSwaps == 0, "the peer swapped though its centre of mass has not crossed");
}

void BM_VehicleTransitStep(benchmark::State& state)
{
    Scene& scene = GetScene();
    for (auto _ : state)
        SubjectStep(scene);
    CheckSubject(scene);
}

void BM_PlainTransformTransitStep(benchmark::State& state)
{
    Scene& scene = GetScene();
    for (auto _ : state)
        PeerStep(scene);
    CheckPeer(scene);
}

BENCHMARK(BM_VehicleTransitStep)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainTransformTransitStep)->Unit(benchmark::kMicrosecond);
} // namespace PortalTransitBench

int main(int argc, char** argv)
{
    // Pinning comes before the scene is built, and the scene before the runner starts, so neither
    // benchmark's first iteration pays for the setup.
    PinToOneCore();
    PortalTransitBench::GetScene();
    // No bound is set on the ratio to the peer, which serves as a reference; only the limit of 10
    // us applies, in the unit both benchmarks are registered with.
    return RunBenchmarksOrGoals(argc, argv, {{"BM_VehicleTransitStep", "BM_PlainTransformTransitStep", kNoBound, 10.0}},
                                5);
}
