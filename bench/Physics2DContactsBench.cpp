// The engine's 2D contact reports: 1,000 unit boxes stacked 100 wide and 10 high on a ground (about
// 3,140 touching pairs), all kept awake. One Simulate of the default scene with colliders and their contact
// records, the callbacks built and sent to game objects that have no receiver, against a raw b2World
// of the same boxes stepped with an empty contact listener plus the same transform writes. Goal: the
// Simulate within 1.1x of the peer. Then with a script receiver on every box (OnCollisionStay2D), once
// with "m_ReuseCollisionCallbacks" and once without: the figure is the cost of a message above the run
// without receivers. No job queue runs.
// `--check-goals` times subject and peer interleaved (medians of 7) and exits 1 when the goal is missed;
// both that and the benchmark run first check that both sides leave the boxes in the same places.
#include "Modules/Physics2D/PhysicsContacts2D.h"
#include "Modules/Physics2D/PhysicsManager2D.h"
#include "Modules/Physics2D/PhysicsScene2D.h"
#include "Modules/Physics2D/Public/Collider2D.h"
#include "Modules/Physics2D/Public/Physics2DSettings.h"
#include "Modules/Physics2D/Public/Rigidbody2D.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Startup/EngineStartup.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Scripting/Backend/ScriptingGC.h"
#include "Runtime/BaseClasses/Transform/Transform.h"
#include "ScriptAPI/Core/CoreModuleScripts.h"
#include "ScriptAPI/Physics2D/Physics2DModuleScripts.h"
#include "bench/CheckResult.h"
#include "bench/InterleavedRepetitions.h"
#include "bench/Physics2DBenchWorld.h"
#include "bench/MedianTime.h"
#include "bench/Physics2DContactsBenchScripts.h"
#include "bench/PinToOneCore.h"

#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace Physics2DContactsBench
{
constexpr int kColumns = 100;
constexpr int kRows = 10;
constexpr int kBoxCount = kColumns * kRows;
constexpr float kStep = 0.02f;
constexpr float kGroundHalfWidth = 52.0f;
constexpr float kFriction = 0.4f; // the built-in material's, which the colliders resolve to

// A box collider of the benchmark's own: half (0.5, 0.5) scaled and moved by the shape transform (the
// boxes are never turned when built), so that both sides build the same Box2D polygon.
class BenchBoxCollider2D final : public Collider2D
{
    QUARN_DECLARE_OBJECT(BenchBoxCollider2D, Collider2D)
public:
    BenchBoxCollider2D(MemLabelId label, ObjectCreationMode mode) : Collider2D(label, mode) {}
    CompositeMode2D GetCompositeMode() const override { return CompositeMode2D::None; }
    bool BuildShapes(ShapeList& shapes, const Matrix4x4f& transform) override
    {
        b2PolygonShape* shape = NewShape<b2PolygonShape>();
        shape->SetAsBox(m_HalfWidth * transform.Get(0, 0), 0.5f * transform.Get(1, 1),
                        b2Vec2(transform.Get(0, 3), transform.Get(1, 3)), 0.0f);
        shapes.push_back(shape);
        return true;
    }
    float m_HalfWidth = 0.5f;

protected:
    ~BenchBoxCollider2D() override = default;
};

QUARN_IMPLEMENT_OBJECT(BenchBoxCollider2D, 930501, "", TypeFlags::None)

float BoxX(int i)
{
    return static_cast<float>(i % kColumns);
}

float BoxY(int i)
{
    return 0.5f + static_cast<float>(i / kColumns);
}

float GroundX()
{
    return 0.5f * static_cast<float>(kColumns - 1);
}

GameObject& MakeObject(float x, float y)
{
    const char* const components[] = {"Transform", nullptr};
    GameObject& gameObject = CreateGameObjectWithComponents("box", true, 0, components);
    gameObject.QueryTransform()->SetPosition(Vector3f(x, y, 0.0f));
    return gameObject;
}

// Does nothing: the peer's listener, as Box2D calls one.
class EmptyListener final : public b2ContactListener
{
};

struct Scene
{
    PhysicsManager2D* manager = nullptr;
    Physics2DSettings* settings = nullptr;
    std::vector<GameObject*> subject;
    GameObject* ground = nullptr;
    bool receivers = false;
    std::unique_ptr<b2World> peerWorld;
    EmptyListener peerListener;
    std::vector<b2Body*> peerBodies;
    b2Body* peerGround = nullptr;
    std::vector<Transform*> peerTransforms;

    void Create()
    {
        StartupOptions options;
        options.registerExtraClasses = [] { BenchBoxCollider2D::RegisterClass("Physics2D"); };
        RunStartup(StartupStage::ObjectModel, options);
        GetMessageHandler().ResolveCallbacks();
        ScriptRuntime::Initialize();
        ScriptRuntime::RegisterImage("QuarnEngine.dll");
        QuarnEngine::RegisterCoreModuleScripts();
        QuarnEngine::RegisterPhysics2DModuleScripts();
        RegisterPhysics2DContactsBenchScripts();
        MonoManager* scripts = Object::Produce<MonoManager>();
        scripts->Reset();
        SetManagerInContext(kMonoManagerSlot, scripts);
        dynamic_array<core::string> names;
        dynamic_array<int32_t> kinds;
        for (const char* image : {"QuarnEngine.dll", "QuarnEngine.CoreModule.dll", "QuarnEngine.Physics2DModule.dll",
                                  "Physics2DContactsBench.dll"})
        {
            names.push_back(core::string(image));
            kinds.push_back(names.size() == 1  ? 0
                            : names.size() < 4 ? kScriptingAssemblyEngineModule
                                               : kScriptingAssemblyUserModule);
        }
        scripts->SetAssemblyList(names, kinds);
        scripts->AwakeFromLoad(AwakeFromLoadMode::Default);

        settings = &StartPhysics2DForBench(-10.0f, kStep);
        manager = GetPhysicsManager2D();
    }

    void ResetSubject(bool withReceivers)
    {
        for (GameObject* gameObject : subject)
            DestroyObjectHighLevel(gameObject);
        if (ground != nullptr)
            DestroyObjectHighLevel(ground);
        subject.clear();
        ScriptingReachSafePoint();
        receivers = withReceivers;
        ground = &MakeObject(GroundX(), -0.5f);
        ground->SetActive(false);
        static_cast<BenchBoxCollider2D*>(AddComponent(*ground, BenchBoxCollider2D::GetTypeStatic()))->m_HalfWidth =
            kGroundHalfWidth;
        ground->SetActive(true);
        for (int i = 0; i < kBoxCount; ++i)
        {
            GameObject& gameObject = MakeObject(BoxX(i), BoxY(i));
            gameObject.SetActive(false);
            Rigidbody2D& body = *static_cast<Rigidbody2D*>(AddComponent(gameObject, Rigidbody2D::GetTypeStatic()));
            body.SetSleepMode(RigidbodySleepMode2D::NeverSleep);
            AddComponent(gameObject, BenchBoxCollider2D::GetTypeStatic());
            gameObject.SetActive(true);
            if (withReceivers)
                AddComponent(gameObject, ::MonoBehaviour::GetTypeStatic(), ContactReceiver::StaticClass());
            subject.push_back(&gameObject);
        }
        ScriptingReachSafePoint();
    }

    // The peer keeps its world from one build to the next, as the subject's scene keeps its own: bodies
    // made again in a world that held others step slower than in a new world (raw Box2D alone: 16 to
    // 28% on this scene, as the allocators' blocks and the broad phase's nodes come back in another
    // order), so both sides carry the same history. The transforms the peer writes stay: each frame sets
    // every one.
    void ResetPeer()
    {
        const bool makeTransforms = peerTransforms.empty();
        if (peerWorld == nullptr)
        {
            peerWorld = std::make_unique<b2World>(b2Vec2(0.0f, -10.0f));
            peerWorld->SetContactListener(&peerListener);
        }
        for (b2Body* body : peerBodies)
            peerWorld->DestroyBody(body);
        peerBodies.clear();
        if (peerGround != nullptr)
            peerWorld->DestroyBody(peerGround);
        b2BodyDef groundDefinition;
        b2Body* groundBody = peerWorld->CreateBody(&groundDefinition);
        peerGround = groundBody;
        b2PolygonShape groundBox;
        groundBox.SetAsBox(kGroundHalfWidth, 0.5f, b2Vec2(GroundX(), -0.5f), 0.0f);
        b2FixtureDef groundFixture;
        groundFixture.shape = &groundBox;
        groundFixture.friction = kFriction;
        groundBody->CreateFixture(&groundFixture);
        b2PolygonShape box;
        box.SetAsBox(0.5f, 0.5f, b2Vec2(0.0f, 0.0f), 0.0f);
        for (int i = 0; i < kBoxCount; ++i)
        {
            b2BodyDef definition;
            definition.type = b2_dynamicBody;
            definition.position.Set(BoxX(i), BoxY(i));
            definition.angularDamping = 0.05f;
            definition.allowSleep = false;
            b2Body* body = peerWorld->CreateBody(&definition);
            b2FixtureDef fixture;
            fixture.shape = &box;
            fixture.density = 1.0f;
            fixture.friction = kFriction;
            body->CreateFixture(&fixture);
            peerBodies.push_back(body);
            if (makeTransforms)
                peerTransforms.push_back(MakeObject(BoxX(i), BoxY(i)).QueryTransform());
        }
    }
};

Scene& GetScene()
{
    static Scene* const s_Scene = []
    {
        Scene* scene = new Scene();
        scene->Create();
        return scene;
    }();
    return *s_Scene;
}

__attribute__((noinline)) void SubjectFrame(Scene& scene)
{
    scene.manager->Simulate(scene.manager->GetDefaultScene(), kStep);
    ScriptingReachSafePoint();
}

__attribute__((noinline)) void PeerFrame(Scene& scene)
{
    scene.peerWorld->Step(kStep, 8, 3);
    for (int i = 0; i < kBoxCount; ++i)
    {
        const b2Body& body = *scene.peerBodies[i];
        WriteBodyPose(*scene.peerTransforms[i], body.GetPosition().x, body.GetPosition().y, body.GetAngle());
    }
}

// Both sides from a fresh start, then 100 frames each: the boxes must stand in the same places.
bool SidesAgree(Scene& scene)
{
    scene.ResetSubject(false);
    scene.ResetPeer();
    for (int frame = 0; frame < 100; ++frame)
    {
        SubjectFrame(scene);
        PeerFrame(scene);
    }
    float largest = 0.0f;
    for (int i = 0; i < kBoxCount; ++i)
    {
        const b2Vec2 a = scene.subject[i]->QueryComponent<Rigidbody2D>()->GetBody()->GetPosition();
        const b2Vec2 b = scene.peerBodies[i]->GetPosition();
        largest = std::max({largest, std::fabs(a.x - b.x), std::fabs(a.y - b.y)});
    }
    const size_t records = scene.manager->GetDefaultScene()->GetContacts()->GetRecordCount();
    if (largest != 0.0f || records < 1000)
    {
        std::fprintf(stderr, "the two sides differ: largest position difference %g, %zu touching pairs\n", largest,
                     records);
        return false;
    }
    std::fprintf(stderr, "%zu touching pairs, %d contacts in the peer's world\n", records,
                 scene.peerWorld->GetContactCount());
    return true;
}

// The script messages one subject frame sends to receivers.
int64_t CountMessages(Scene& scene)
{
    int64_t messages = 0;
    for (GameObject* gameObject : scene.subject)
        if (auto* behaviour = gameObject->QueryComponent<::MonoBehaviour>())
            messages += static_cast<ContactReceiver*>(behaviour->GetInstance())->m_Messages;
    return messages;
}

// A subject made again starts with every pair new and the stack settling: its first frames run
// outside the timing, so that it is timed at rest as the peer is.
constexpr int kWarmUpFrames = 20;

void Prepare(Scene& scene, bool receivers, bool reuse)
{
    scene.settings->SetReuseCollisionCallbacks(reuse);
    if (scene.receivers == receivers && !scene.subject.empty())
        return;
    scene.ResetSubject(receivers);
    scene.ResetPeer();
    for (int frame = 0; frame < kWarmUpFrames; ++frame)
    {
        SubjectFrame(scene);
        PeerFrame(scene);
    }
}

// The boxes still rest on one another after the timed frames: the contact reports hold their pairs.
void CheckSubjectTouches(Scene& scene)
{
    CheckResult(scene.manager->GetDefaultScene()->GetContacts()->GetRecordCount() >= 1000,
                "the subject's boxes no longer touch: fewer than 1,000 contact records");
}

void BM_Physics2DSimulateWithContacts(benchmark::State& state)
{
    Scene& scene = GetScene();
    Prepare(scene, false, false);
    for (auto _ : state)
        SubjectFrame(scene);
    CheckSubjectTouches(scene);
}

void BM_RawBox2DStepWithEmptyListenerPeer(benchmark::State& state)
{
    Scene& scene = GetScene();
    for (auto _ : state)
        PeerFrame(scene);
    CheckResult(scene.peerWorld->GetContactCount() >= 1000,
                "the peer's boxes no longer touch: fewer than 1,000 contacts");
}

void BM_Physics2DSimulateWithScriptReceivers(benchmark::State& state)
{
    Scene& scene = GetScene();
    Prepare(scene, true, state.range(0) != 0);
    const int64_t before = CountMessages(scene);
    for (auto _ : state)
        SubjectFrame(scene);
    const int64_t messages = CountMessages(scene) - before;
    CheckSubjectTouches(scene);
    CheckResult(messages > 0, "the receivers on the boxes got no collision message");
    state.counters["messages_per_frame"] = static_cast<double>(messages) / static_cast<double>(state.iterations());
}

BENCHMARK(BM_Physics2DSimulateWithContacts)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RawBox2DStepWithEmptyListenerPeer)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Physics2DSimulateWithScriptReceivers)->ArgName("reuse")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// Microseconds a frame over frames 20 to 220 after a fresh start of the subject, and the script
// callbacks of one frame: the median of three starts.
double FramesFromAFreshStart(Scene& scene, bool receivers, bool reuse, double& callbacks)
{
    std::vector<double> frames;
    for (int start = 0; start < 3; ++start)
    {
        scene.settings->SetReuseCollisionCallbacks(reuse);
        scene.ResetSubject(receivers);
        for (int frame = 0; frame < kWarmUpFrames; ++frame)
            SubjectFrame(scene);
        const int64_t before = CountMessages(scene);
        frames.push_back(MedianMicroseconds([&] { SubjectFrame(scene); }, 20));
        callbacks = static_cast<double>(CountMessages(scene) - before) / (9.0 * 20.0);
    }
    std::sort(frames.begin(), frames.end());
    return frames[1];
}

int CheckGoals()
{
    Scene& scene = GetScene();
    const bool met = MeetsRatioGoals({{"2D physics step with contact reports / the peer", 1.1,
                                       [&] { SubjectFrame(scene); }, [&] { PeerFrame(scene); }}},
                                     20, kMinimumPairs);
    double none = 0.0;
    const double without = FramesFromAFreshStart(scene, false, false, none);
    for (bool reuse : {true, false})
    {
        double callbacks = 0.0;
        const double frame = FramesFromAFreshStart(scene, true, reuse, callbacks);
        std::fprintf(stderr,
                     "with a receiver on every box, reuse %s: %.1f us a frame (%.1f without receivers), %.0f script "
                     "callbacks, %.3f us a callback\n",
                     reuse ? "on" : "off", frame, without, callbacks, (frame - without) / callbacks);
    }
    return met ? 0 : kGoalMissedStatus;
}
} // namespace Physics2DContactsBench

int main(int argc, char** argv)
{
    PinToOneCore();
    if (!Physics2DContactsBench::SidesAgree(Physics2DContactsBench::GetScene()))
        return 1;
    if (argc == 2 && std::strcmp(argv[1], "--check-goals") == 0)
        return Physics2DContactsBench::CheckGoals();
    return RunInterleavedRepetitions(argc, argv, 7);
}
