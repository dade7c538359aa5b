// One frame of the engine's 2D physics with 1,000 interpolated dynamic bodies (unit boxes falling apart
// from each other, so every body is awake and written every step): the manager's Simulate of the
// default scene and its Update (the pose blend and its transform writes), against a raw b2World of the
// same boxes stepped with the same iterations, plus the same transform writes and pose blends done
// directly over plain arrays. Goal: the manager within 1.2x of the peer. No job queue runs, so the
// manager's pose jobs run on the calling thread, as the peer's loops do.
// `--check-goals` times both sides interleaved (medians of 7) and exits 1 when the goal is missed;
// both that and the benchmark run first check that both sides leave the bodies in the same places, and
// after each side's timing the other side is brought to the same frame and the two compared again.
#include "Modules/Physics2D/PhysicsManager2D.h"
#include "Modules/Physics2D/PhysicsScene2D.h"
#include "Modules/Physics2D/Public/Physics2DSettings.h"
#include "Modules/Physics2D/Public/Rigidbody2D.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/Math/QuaternionRotation.h"
#include "Startup/EngineStartup.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/Transform/Transform.h"
#include "bench/CheckResult.h"
#include "bench/InterleavedRepetitions.h"
#include "bench/Physics2DBenchWorld.h"
#include "bench/MedianTime.h"
#include "bench/PinToOneCore.h"

#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace Physics2DFrameBench
{
constexpr int kBodyCount = 1000;
constexpr int kColumns = 40;
constexpr float kStep = 0.02f;
constexpr float kFraction = 0.0f; // where a frame right after its step blends: the manager's, with the clock held

float BoxX(int i)
{
    return static_cast<float>(i % kColumns) * 2.0f;
}

float BoxY(int i)
{
    return static_cast<float>(i / kColumns) * 2.0f;
}

using Pose = BodyPose2D;

Transform& MakeTransform(int i)
{
    const char* const components[] = {"Transform", nullptr};
    Transform& transform = *CreateGameObjectWithComponents("box", true, 0, components).QueryTransform();
    transform.SetPosition(Vector3f(BoxX(i), BoxY(i), 0.0f));
    return transform;
}

struct Scene
{
    PhysicsManager2D* manager = nullptr;
    std::vector<Rigidbody2D*> subject;
    std::unique_ptr<b2World> peerWorld;
    std::vector<b2Body*> peerBodies;
    std::vector<Transform*> peerTransforms;
    std::vector<Pose> previous, current;
    // Frames each side ran since both started together.
    int64_t subjectFrames = 0;
    int64_t peerFrames = 0;

    void Create()
    {
        RunStartup(StartupStage::ObjectModel, StartupOptions());
        GetMessageHandler().ResolveCallbacks();
        StartPhysics2DForBench(-10.0f, kStep);
        manager = GetPhysicsManager2D();
        ResetSubject();
        ResetPeer();
    }

    void ResetSubject()
    {
        for (Rigidbody2D* body : subject)
            DestroyObjectHighLevel(body->GetGameObjectPtr());
        subject.clear();
        for (int i = 0; i < kBodyCount; ++i)
        {
            GameObject& gameObject = MakeTransform(i).GetGameObject();
            gameObject.SetActive(false);
            Rigidbody2D& body = *static_cast<Rigidbody2D*>(AddComponent(gameObject, Rigidbody2D::GetTypeStatic()));
            body.SetInterpolation(RigidbodyInterpolation2D::Interpolate);
            gameObject.SetActive(true);
            b2PolygonShape box;
            box.SetAsBox(0.5f, 0.5f);
            body.GetBody()->CreateFixture(&box, 0.0f)->SetDensity(1.0f);
            body.RecalculateMassData();
            subject.push_back(&body);
        }
    }

    void ResetPeer()
    {
        for (Transform* transform : peerTransforms)
            DestroyObjectHighLevel(transform->GetGameObjectPtr());
        peerTransforms.clear();
        peerBodies.clear();
        peerWorld = std::make_unique<b2World>(b2Vec2(0.0f, -10.0f));
        b2PolygonShape box;
        box.SetAsBox(0.5f, 0.5f);
        for (int i = 0; i < kBodyCount; ++i)
        {
            b2BodyDef definition;
            definition.type = b2_dynamicBody;
            definition.position.Set(BoxX(i), BoxY(i));
            definition.angularDamping = 0.05f;
            b2Body* body = peerWorld->CreateBody(&definition);
            body->CreateFixture(&box, 1.0f);
            peerBodies.push_back(body);
            peerTransforms.push_back(&MakeTransform(i));
        }
        previous.assign(kBodyCount, Pose{});
        current.assign(kBodyCount, Pose{});
        for (int i = 0; i < kBodyCount; ++i)
            peerTransforms[i]->GetPositionAndRotation(current[i].position, current[i].rotation);
    }
};

Scene& GetScene()
{
    static Scene* const s_Scene = [] {
        Scene* scene = new Scene();
        scene->Create();
        return scene;
    }();
    return *s_Scene;
}

__attribute__((noinline)) void SubjectFrame(Scene& scene)
{
    scene.manager->Simulate(scene.manager->GetDefaultScene(), kStep);
    scene.manager->Update();
}

__attribute__((noinline)) void PeerFrame(Scene& scene)
{
    for (int i = 0; i < kBodyCount; ++i)
        scene.previous[i] = scene.current[i];
    scene.peerWorld->Step(kStep, 8, 3);
    for (int i = 0; i < kBodyCount; ++i)
    {
        const b2Body& body = *scene.peerBodies[i];
        scene.current[i] =
            WriteBodyPose(*scene.peerTransforms[i], body.GetPosition().x, body.GetPosition().y, body.GetAngle());
    }
    for (int i = 0; i < kBodyCount; ++i)
    {
        const Pose& from = scene.previous[i];
        const Pose& to = scene.current[i];
        Vector3f position = from.position + (to.position - from.position) * kFraction;
        position.z = from.position.z;
        scene.peerTransforms[i]->SetPositionAndRotation(position, Slerp(from.rotation, to.rotation, kFraction));
    }
}

// Both sides at the same frame: the bodies stand in the same places, and are awake.
void CheckSidesAgree(Scene& scene)
{
    float largest = 0.0f;
    for (int i = 0; i < kBodyCount; ++i)
    {
        const b2Vec2 a = scene.subject[i]->GetBody()->GetPosition();
        const b2Vec2 b = scene.peerBodies[i]->GetPosition();
        largest = std::max({largest, std::fabs(a.x - b.x), std::fabs(a.y - b.y)});
        const Vector3f written = scene.subject[i]->GetGameObject().QueryTransform()->GetPosition();
        const Vector3f peerWritten = scene.peerTransforms[i]->GetPosition();
        largest = std::max({largest, std::fabs(written.x - peerWritten.x), std::fabs(written.y - peerWritten.y)});
    }
    char what[96];
    std::snprintf(what, sizeof(what), "the two sides differ: largest position difference %g", largest);
    CheckResult(largest == 0.0f && scene.subject[0]->GetBody()->IsAwake(), what);
}

// Both sides from a fresh start, then 100 frames each: the bodies must stand in the same places.
void CheckSidesAgreeFromStart(Scene& scene)
{
    scene.ResetSubject();
    scene.ResetPeer();
    for (int frame = 0; frame < 100; ++frame)
    {
        SubjectFrame(scene);
        PeerFrame(scene);
    }
    scene.subjectFrames = scene.peerFrames = 100;
    CheckSidesAgree(scene);
}

// After a side's timed frames: the side behind runs up to the same frame, then both are compared.
void CatchUpAndCheck(Scene& scene)
{
    for (; scene.subjectFrames < scene.peerFrames; ++scene.subjectFrames)
        SubjectFrame(scene);
    for (; scene.peerFrames < scene.subjectFrames; ++scene.peerFrames)
        PeerFrame(scene);
    CheckSidesAgree(scene);
}

void BM_Physics2DManagerFrame(benchmark::State& state)
{
    Scene& scene = GetScene();
    for (auto _ : state)
        SubjectFrame(scene);
    scene.subjectFrames += state.iterations();
    CatchUpAndCheck(scene);
}

void BM_RawBox2DFramePeer(benchmark::State& state)
{
    Scene& scene = GetScene();
    for (auto _ : state)
        PeerFrame(scene);
    scene.peerFrames += state.iterations();
    CatchUpAndCheck(scene);
}

BENCHMARK(BM_Physics2DManagerFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RawBox2DFramePeer)->Unit(benchmark::kMicrosecond);

int CheckGoals()
{
    Scene& scene = GetScene();
    const bool met =
        MeetsRatioGoals({{"2D physics frame / the peer", 1.2, [&] { SubjectFrame(scene); }, [&] { PeerFrame(scene); }}},
                        50, kMinimumPairs);
    CatchUpAndCheck(scene); // both sides ran as many frames
    return met ? 0 : kGoalMissedStatus;
}
} // namespace Physics2DFrameBench

int main(int argc, char** argv)
{
    PinToOneCore();
    Physics2DFrameBench::CheckSidesAgreeFromStart(Physics2DFrameBench::GetScene());
    if (argc == 2 && std::strcmp(argv[1], "--check-goals") == 0)
        return Physics2DFrameBench::CheckGoals();
    return RunInterleavedRepetitions(argc, argv, 7);
}
