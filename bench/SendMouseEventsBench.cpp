// The engine's per-frame mouse dispatch, SendMouseEvents.DoSendMouseEvents(1), with four cameras over a
// 2D scene of 500 static unit boxes (polygon colliders, 25 columns of 20 rows 2 units apart on the plane
// z = 0; no 3D physics module): each camera stands below a column, tilted 45 degrees up towards the
// field, and its ray through the mouse at the screen's centre meets the column's nearest box. The peer
// makes the same four ray casts directly on the Box2D world holding the same shapes: b2World::RayCast
// along each camera ray's projected segment collecting the fixtures it crosses, each one's depth read
// from the peer's own table of them (made once from the boxes' transforms), the nearest along the ray holding the ray's point on its plane being
// the hit (the question the engine's cast answers: a 2D shape is met where the ray crosses its plane,
// at its transform's z). Goal: within 1.5x of the peer (the dispatch runs every frame).
// `--check-goals` times subject and peer interleaved (medians of 7) and exits 1 when the goal is missed;
// both that and the benchmark run first check that both sides find each camera's box.
#include "Modules/Physics2D/Physics2DModule.h"
#include "Modules/Physics2D/PhysicsManager2D.h"
#include "Modules/Physics2D/PhysicsScene2D.h"
#include "Modules/Physics2D/Public/Physics2DManagerHooks.h"
#include "Modules/Physics2D/Public/Collider2D.h"
#include "Modules/Physics2D/Public/Physics2DSettings.h"
#include "Modules/Physics2D/Public/PolygonCollider2D.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/Transform/Transform.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Graphics/ScreenManagerIPhone.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "ScriptAPI/Core/Camera.h"
#include "ScriptAPI/InputLegacy/InputLegacyModuleScripts.h"
#include "ScriptAPI/InputLegacy/SendMouseEvents.h"
#include "ScriptAPI/Physics2D/Physics2DModuleScripts.h"
#include "bench/CheckResult.h"
#include "bench/InterleavedRepetitions.h"
#include "bench/MedianTime.h"
#include "bench/PinToOneCore.h"
#include "bench/StandardScriptsBenchEngine.h"

#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include <cmath>
#include <cstring>
#include <unordered_map>
#include <vector>

namespace SendMouseEventsBench
{
constexpr int kColumns = 25;
constexpr int kRows = 20;
constexpr float kSpacing = 2.0f;
constexpr int kCameras = 4;
constexpr float kScreenWidth = 800.0f;
constexpr float kScreenHeight = 600.0f;
constexpr int kFrames = 1000;

Vector2f BenchScreen()
{
    return Vector2f(kScreenWidth, kScreenHeight);
}

struct CameraRaySegment
{
    b2Vec2 start;
    b2Vec2 end;
    // The camera ray itself, for its point on each crossed shape's plane.
    Vector3f origin;
    Vector3f direction;
    float length;
};

struct Scene
{
    b2World* world = nullptr;
    std::vector<CameraRaySegment> segments;
    std::vector<ScriptRuntime::Ref<QuarnEngine::GameObject>> expected; // each camera's box
    std::vector<b2Fixture*> peerFound;
    int64_t peerSum = 0;
    // The peer's own record of each shape's depth, as a program using Box2D alone keeps it beside its
    // fixtures: made once from the boxes' transforms, never asked of the engine while timed.
    std::unordered_map<const b2Fixture*, float> depths;
};

void RegisterBenchScripts()
{
    QuarnEngine::RegisterPhysics2DModuleScripts();
    QuarnEngine::RegisterInputLegacyModuleScripts();
}

Scene& GetScene()
{
    static Scene* s_Scene = nullptr;
    if (s_Scene != nullptr)
        return *s_Scene;
    StandardScriptsBenchEngine::Start({"QuarnEngine.Physics2DModule.dll", "QuarnEngine.InputLegacyModule.dll"},
                                      &RegisterBenchScripts);
    StandardScriptsBenchEngine::MakeManager<Physics2DSettings>(kPhysics2DSettingsSlot);
    StartPhysics2DModule();
    InitializePhysics2DManager();
    InputManager& input = *StandardScriptsBenchEngine::MakeManager<InputManager>(kInputManagerSlot);
    SetCameraScreenSizeSource(&BenchScreen);
    CreateScreenManager();
    ReportResizeView(static_cast<uint32_t>(kScreenWidth), static_cast<uint32_t>(kScreenHeight), 3);
    SetCurrentResolution(static_cast<int32_t>(kScreenWidth), static_cast<int32_t>(kScreenHeight));
    input.SetMousePosition(Vector2f(kScreenWidth / 2, kScreenHeight / 2));

    s_Scene = new Scene();
    Scene& scene = *s_Scene;
    const Vector2f square[] = {{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}};
    const char* const components[] = {"Transform", nullptr};
    std::vector<GameObject*> boxes;
    for (int i = 0; i < kColumns * kRows; ++i)
    {
        GameObject& box = CreateGameObjectWithComponents("box", true, 0, components);
        box.QueryTransform()->SetPosition(Vector3f(kSpacing * (i % kColumns), kSpacing * (i / kColumns), 0.0f));
        static_cast<PolygonCollider2D*>(AddComponent(box, PolygonCollider2D::GetTypeStatic()))->SetPoints(square, 4);
        boxes.push_back(&box);
    }
    PhysicsScene2D& physics = *GetPhysicsManager2D()->GetDefaultScene();
    physics.GetWorld()->Step(0.0f, 0, 0);
    scene.world = physics.GetWorld();
    for (b2Body* body = scene.world->GetBodyList(); body != nullptr; body = body->GetNext())
        for (b2Fixture* fixture = body->GetFixtureList(); fixture != nullptr; fixture = fixture->GetNext())
        {
            const Collider2D& collider = *reinterpret_cast<const Collider2D*>(fixture->GetUserData().pointer);
            scene.depths[fixture] = collider.GetGameObject().QueryTransform()->GetPosition().z;
        }
    // Tilted 45 degrees up, a turn of -45 degrees about x: forward (0, 0.707, 0.707) meets z = 0 at
    // y = 0, the first row.
    const float halfTurn = -0.125f * static_cast<float>(M_PI);
    const Quaternionf tilt(std::sin(halfTurn), 0.0f, 0.0f, std::cos(halfTurn));
    for (int c = 0; c < kCameras; ++c)
    {
        const int column = 3 + 6 * c;
        GameObject& holder = CreateGameObjectWithComponents("camera", true, 0, components);
        holder.QueryTransform()->SetPosition(Vector3f(kSpacing * column, -10.0f, -10.0f));
        holder.QueryTransform()->SetRotation(tilt);
        Camera& camera = *static_cast<Camera*>(AddComponent(holder, Camera::GetTypeStatic()));
        camera.SetCullingMask(~0u);
        camera.SetEventMask(~0u);
        camera.SetDepth(static_cast<float>(c));
        const QuarnEngine::Ray ray = ScriptRuntime::As<QuarnEngine::Camera>(GetOrCreateScriptingWrapper(&camera))
                                         ->ScreenPointToRay(QuarnEngine::Vector3{kScreenWidth / 2, kScreenHeight / 2, 0});
        const float distance = std::fabs((camera.GetFar() - camera.GetNear()) / ray.m_Direction.z);
        const QuarnEngine::Vector3 end = ray.GetPoint(distance);
        scene.segments.push_back({b2Vec2(ray.m_Origin.x, ray.m_Origin.y), b2Vec2(end.x, end.y),
                                  Vector3f(ray.m_Origin.x, ray.m_Origin.y, ray.m_Origin.z),
                                  Vector3f(ray.m_Direction.x, ray.m_Direction.y, ray.m_Direction.z), distance});
        scene.expected.push_back(ScriptRuntime::As<QuarnEngine::GameObject>(GetOrCreateScriptingWrapper(boxes[column])));
    }
    return scene;
}

void Subject(Scene&)
{
    for (int f = 0; f < kFrames; ++f)
        QuarnEngine::SendMouseEvents::DoSendMouseEvents(1);
    benchmark::ClobberMemory();
}

// A camera ray meets a 2D shape where it crosses the shape's plane (at its transform's z): every fixture
// along the projected segment is a candidate, and those holding the ray's point on their plane are hit;
// the nearest of them along the ray, then along the segment, is the answer, as the engine's cast ranks
// its hits.
class CrossingRayCast final : public b2RayCastCallback
{
public:
    float ReportFixture(b2Fixture* fixture, const b2Vec2&, const b2Vec2&, float fraction) override
    {
        crossed.push_back({fixture, fraction});
        return 1.0f;
    }
    struct Crossing
    {
        b2Fixture* fixture;
        float fraction;
    };
    std::vector<Crossing> crossed;
};

void Peer(Scene& scene)
{
    int64_t sum = 0;
    CrossingRayCast callback;
    for (int f = 0; f < kFrames; ++f)
    {
        scene.peerFound.clear();
        for (const CameraRaySegment& segment : scene.segments)
        {
            callback.crossed.clear();
            scene.world->RayCast(&callback, segment.start, segment.end);
            b2Fixture* nearest = nullptr;
            float nearestAlong = segment.length;
            float nearestFraction = 2.0f;
            for (const CrossingRayCast::Crossing& crossing : callback.crossed)
            {
                const float depth = scene.depths.at(crossing.fixture);
                const float along = (depth - segment.origin.z) / segment.direction.z;
                if (along < 0.0f || along > nearestAlong || (along == nearestAlong && crossing.fraction >= nearestFraction))
                    continue;
                const b2Vec2 onPlane(segment.origin.x + segment.direction.x * along,
                                     segment.origin.y + segment.direction.y * along);
                if (!crossing.fixture->TestPoint(onPlane))
                    continue;
                nearest = crossing.fixture;
                nearestAlong = along;
                nearestFraction = crossing.fraction;
            }
            scene.peerFound.push_back(nearest);
            sum += nearest != nullptr ? 1 : 0;
        }
    }
    scene.peerSum = sum;
    benchmark::ClobberMemory();
}

bool SubjectFoundTheBox(const Scene& scene)
{
    const QuarnEngine::HitInfo hit =
        (*QuarnEngine::SendMouseEvents::currentHits)[QuarnEngine::SendMouseEvents::kPhysics2DHit];
    return hit.target.Get() == scene.expected.back().Get();
}

// The last camera's box is the dispatch's 2D hit; every camera's segment meets a box for the peer, the
// one of that camera's column.
bool SidesAgree(Scene& scene)
{
    QuarnEngine::SendMouseEvents::DoSendMouseEvents(1);
    CheckResult(SubjectFoundTheBox(scene), "the dispatch's 2D hit is not the last camera's box");
    Peer(scene);
    CheckResult(scene.peerSum == static_cast<int64_t>(kFrames) * kCameras, "a peer ray cast found no box");
    for (int c = 0; c < kCameras; ++c)
    {
        GameObject* owner = scene.peerFound[c] != nullptr
                                ? &reinterpret_cast<Collider2D*>(scene.peerFound[c]->GetUserData().pointer)->GetGameObject()
                                : nullptr;
        CheckResult(owner != nullptr && GetOrCreateScriptingWrapper(owner) == scene.expected[c].Get(),
                    "a peer ray cast found another box than the camera's");
    }
    return true;
}

void BM_DoSendMouseEventsFourCameras1000Frames(benchmark::State& state)
{
    Scene& scene = GetScene();
    for (auto _ : state)
        Subject(scene);
    CheckResult(SubjectFoundTheBox(scene), "the dispatch's 2D hit is not the last camera's box");
}
void BM_Box2DRayCastFourRays1000FramesPeer(benchmark::State& state)
{
    Scene& scene = GetScene();
    for (auto _ : state)
        Peer(scene);
    CheckResult(scene.peerSum == static_cast<int64_t>(kFrames) * kCameras, "a peer ray cast found no box");
}

BENCHMARK(BM_DoSendMouseEventsFourCameras1000Frames)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Box2DRayCastFourRays1000FramesPeer)->Unit(benchmark::kMillisecond);

int CheckGoals()
{
    Scene& scene = GetScene();
    const bool met = MeetsRatioGoals(
        {{"1,000 dispatches of four cameras / four Box2D ray casts each", 1.5, [&] { Subject(scene); },
          [&] { Peer(scene); }}},
        1, kMinimumPairs);
    return met ? 0 : kGoalMissedStatus;
}
} // namespace SendMouseEventsBench

int main(int argc, char** argv)
{
    PinToOneCore();
    if (!SendMouseEventsBench::SidesAgree(SendMouseEventsBench::GetScene()))
        return 1;
    if (argc == 2 && std::strcmp(argv[1], "--check-goals") == 0)
        return SendMouseEventsBench::CheckGoals();
    return RunInterleavedRepetitions(argc, argv, 7);
}
