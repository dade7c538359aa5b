// The level validator's run as a test run starts: LevelValidator.Validate of a level with 200 placed
// objects of nine kinds (anchors, standing, hanging, edge and box objects, blocks and cells of both
// grids), 20 paths over static surfaces and a 1,000-link truss both stored with the level and built in
// the scene (at BM_Validate), against the same ray casts and point tests made directly on the game's
// physics layer (at BM_PhysicsCastsPeer): each link's two level rays of both bridges, and each path's
// start point, segment rays and surface rays, listed from the scene as the validator casts them. Goal:
// Validate under 30 ms. Checked once, outside the timing: the state and the level's bits, every path
// unsupported exactly where the peer's surface rays missed, both bridges valid. `--check-goals`
// reports the ratio and the bridge walk's share and answers the goal as the exit status.
#include "Game/Bridge/BridgeController.h"
#include "Game/Bridge/Store/NamedBridgeStore.h"
#include "Game/EditorTerrain/LevelArea.h"
#include "Game/EditorTerrain/Tests/TerrainSceneFixture.h"
#include "Game/LevelData/ModelUnits.h"
#include "Game/LevelData/PolylinePath.h"
#include "Game/LevelEditor/EditorObjectRegistry.h"
#include "Game/LevelEditor/LevelEditor.h"
#include "Game/LevelEditor/LevelEditorObject.h"
#include "Game/PhysicsComponents/FarseerBoxCollider.h"
#include "Game/PhysicsComponents/FarseerRigidbody.h"
#include "Game/Validation/IssueText.h"
#include "Game/Validation/LevelValidator.h"
#include "Game/Validation/ValidationOverlay.h"
#include "Libraries/LevelModel/Messages/BridgeMessages.h"
#include "Libraries/LevelModel/Messages/PackedSegment.h"
#include "Libraries/StandardScripts/Pooling/ObjectPool.h"
#include "Runtime/LogSink/LogCapture.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/Quaternion.h"
#include "ScriptAPI/Core/Transform.h"
#include "StandIns/GamePhysics2D/Body.h"
#include "StandIns/GamePhysics2D/Fixture.h"
#include "StandIns/GamePhysics2D/RayReceiver.h"
#include "StandIns/GamePhysics2D/World.h"
#include "StandIns/ScriptRuntime/Heap.h"
#include "bench/CheckResult.h"
#include "bench/InterleavedRepetitions.h"
#include "bench/MedianTime.h"
#include "bench/PinToOneCore.h"
#include "bench/SceneBuiltOnce.h"
#include "bench/TrussBridgeLevel.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <vector>

namespace LevelValidatorBench
{
using Brenvik::LevelArea;
using Brenvik::LevelEditorObject;
using KolvaneProtocolBuffersModel::BridgeModelMessage;
using QuarnEngine::Vector2;
using QuarnEngine::Vector3;
using ScriptRuntime::Ref;

constexpr int32_t kPlacedObjects = 200;
constexpr int32_t kPaths = 20;
// More than a validation of this level places.
constexpr int32_t kMarkerCapacity = 1024;
constexpr int32_t kBays = 250; // 4 links a bay, less the last diagonal, plus the closing post: 1,000 links
constexpr int32_t kLinks = 1000;
constexpr int32_t kPathSegments = 5;
constexpr float kSegmentLength = 4.0f;
constexpr int32_t kEveryLayer = 2147483647;
constexpr int32_t kNoThreshold = 4; // above every state: the run never ends the editing
constexpr double kGoalMilliseconds = 30.0;
// The validator's surface samples (LevelValidator.cpp): one a unit from half a unit on, none within the
// margin of a segment's end, each a ray of the probe's length to the path's right.
constexpr float kSurfaceSampleMargin = 0.001f;
constexpr float kSurfaceProbeLength = 0.01f;
// The kinds placed by turns: each tested by its cell pattern (kind 3 the bridges' anchors among them).
constexpr int32_t kKinds[] = {3, 9, 11, 13, 15, 17, 18, 19, 20};
const std::vector<GameTests::PieceGroupSpec> kRock = {{"Rock", {{1.0f, 1.0f}}}};

// The scene's objects as the terrain fixture makes them: active, named, under the parent when given.
class BenchSceneBase
{
public:
    Ref<QuarnEngine::GameObject> Make(const char* name, Ref<QuarnEngine::GameObject> parent = {})
    {
        Ref<QuarnEngine::GameObject> go = GameBenchEngine::MakeObject(name);
        if (parent)
            go->get_transform()->SetParent(parent->get_transform());
        return go;
    }
    void RunFrame() { PlayerLoop(); }
};

// A ray as the validator casts it, from the start to the end, and whether it asks for every fixture
// crossed (the bridge's level rays) or the nearest in the mask (the paths' rays).
struct Ray
{
    Vector2 from;
    Vector2 to;
    bool all;
};

// The nearest fixture sharing a category with the mask, clipping the ray as FarseerWorld's cast does.
class NearestReceiver final : public GamePhysics::RayReceiver
{
public:
    float ReportFixture(GamePhysics::Fixture& fixture, Vector2, Vector2, float fraction) override
    {
        if ((fixture.get_CollisionCategories() & kEveryLayer) == 0)
            return -1.0f;
        hit = true;
        return fraction;
    }
    bool hit = false;
};

// Every fixture crossed, never clipped, as the bridge's level test collects them.
class EveryReceiver final : public GamePhysics::RayReceiver
{
public:
    float ReportFixture(GamePhysics::Fixture&, Vector2, Vector2, float) override
    {
        ++crossed;
        return 1.0f;
    }
    int32_t crossed = 0;
};

struct Scene : GameTests::TerrainScene<BenchSceneBase>
{
    TrussBridgeLevel::Level level;
    Ref<Brenvik::TerrainGrid> ground;
    Ref<Brenvik::TerrainGrid> background;
    Ref<Brenvik::EditorObjectRegistry> registry;
    Ref<Brenvik::LevelValidator> validator;
    Ref<QuarnEngine::Transform> markers; // the overlay's markers' parent
    Ref<Brenvik::NamedBridgeStore> store;
    std::vector<Ref<LevelEditorObject>> paths;
    std::vector<Ray> rays;
    std::vector<Vector2> pointTests;
    // Per path, the surface rays of its own in the ray list: [first, first + count).
    std::vector<std::pair<size_t, size_t>> pathSurfaceRays;
    size_t bridgeRays = 0;

    Ref<LevelEditorObject> Place(int32_t kind, Vector3 at)
    {
        Ref<QuarnEngine::GameObject> go = Make("object");
        go->SetActive(false);
        go->get_transform()->set_position(at);
        go->get_transform()->set_rotation(QuarnEngine::Quaternion::Euler(Vector3{0.0f, 0.0f, 0.0f}));
        Ref<LevelEditorObject> object = go->AddComponent<LevelEditorObject>();
        object->kind = Brenvik::EditorObjectKinds::FromNumber(kind);
        object->snapAnchor = ScriptRuntime::New<Brenvik::SnapAnchor>();
        object->snapAnchor->pivot = go->get_transform();
        // Tested by their cells only, not as objects that must stand on terrain.
        object->snapAnchor->keepOnSurface = false;
        go->SetActive(true);
        return object;
    }

    // A static box of that size centred on (x, y).
    void Box(float x, float y, float width, float height)
    {
        Ref<QuarnEngine::GameObject> go = Make("surface");
        go->SetActive(false);
        go->get_transform()->set_position(Vector3{x, y, 0.0f});
        Ref<Brenvik::FarseerRigidbody> body = go->AddComponent<Brenvik::FarseerRigidbody>();
        body->bodyType = 0;
        go->AddComponent<Brenvik::FarseerBoxCollider>()->size = Vector2{width, height};
        go->SetActive(true);
    }

    // A path of five 4-unit segments travelling right at height y from x0, a box under it whose top lies
    // just below the path; an odd path's box stops under its third segment.
    Ref<LevelEditorObject> Path(int32_t index)
    {
        const float x0 = -100.0f;
        const float y = -50.0f + 2.0f * static_cast<float>(index);
        const float covered = index % 2 == 0 ? kPathSegments * kSegmentLength : 3.0f * kSegmentLength - 1.0f;
        Box(x0 + covered / 2.0f, y - 0.504f, covered, 1.0f);
        Ref<QuarnEngine::GameObject> go = Make("path");
        go->SetActive(false);
        Ref<Brenvik::PolylinePath> path = go->AddComponent<Brenvik::PolylinePath>();
        Ref<LevelEditorObject> object = go->AddComponent<LevelEditorObject>();
        object->kind = Brenvik::EditorObjectKindId::Path;
        go->SetActive(true);
        auto list = ScriptRuntime::New<System::Collections::Generic::List<Brenvik::PathPoint>>();
        for (int32_t i = 0; i <= kPathSegments; ++i)
        {
            Brenvik::PathPoint point;
            point.Ctor(x0 + kSegmentLength * static_cast<float>(i), y, 0.0f);
            list->Add(point);
        }
        path->SetPoints(list, false);
        return object;
    }

    static Ref<BridgeModelMessage> MakeTruss()
    {
        Ref<BridgeModelMessage> model = ScriptRuntime::New<BridgeModelMessage>();
        model->Shift = KolvaneProtocolBuffersModel::ShiftState::Shifted;
        const float bottom = 10.0f;
        const float top = 12.0f;
        for (int32_t i = 0; i < kBays; ++i)
        {
            const float x = 2.0f * static_cast<float>(i);
            TrussBridgeLevel::AddSegment(*model, Vector2{x, bottom}, Vector2{x + 2, bottom});
            TrussBridgeLevel::AddSegment(*model, Vector2{x, top}, Vector2{x + 2, top});
            TrussBridgeLevel::AddSegment(*model, Vector2{x, bottom}, Vector2{x, top});
            if (i + 1 < kBays)
                TrussBridgeLevel::AddSegment(*model, Vector2{x, bottom}, Vector2{x + 2, top});
        }
        TrussBridgeLevel::AddSegment(*model, Vector2{2.0f * kBays, bottom}, Vector2{2.0f * kBays, top});
        return model;
    }

    void Create()
    {
        level.Create();
        for (Ref<QuarnEngine::GameObject> prefab :
             {level.controller->jointPrefab, Ref<QuarnEngine::GameObject>(level.controller->linkPrefabs->Data()[0])})
            prefab->GetComponent<Ostrevan::PoolableObject>()->capacity = 2 * kLinks;
        level.controller->LoadBridge(MakeTruss());
        Ref<BridgeModelMessage> built = level.controller->GetBridgeModel();

        ground = MakeGrid(LevelArea::kTerrainGridName, kRock, {{1, "Rock"}, {1, "Rock"}}, false);
        background =
            MakeGrid(LevelArea::kBackgroundGridName, kRock, {{1, "Rock"}, {1, "Rock"}}, false);
        Paint(ground, 0, 0, LevelArea::kColumns, 6, 1);
        Paint(background, 0, 0, LevelArea::kColumns, LevelArea::kRows, 1);

        Ref<QuarnEngine::GameObject> tools = Make("Validation");
        tools->SetActive(false);
        Ref<Brenvik::LevelEditor> editor = tools->AddComponent<Brenvik::LevelEditor>();
        registry = tools->AddComponent<Brenvik::EditorObjectRegistry>();
        Ref<Brenvik::ValidationOverlay> overlay = tools->AddComponent<Brenvik::ValidationOverlay>();
        // Pooled, as the editor's marker is (the overlay makes one before the first validation): each run's
        // clear hands the last run's markers back to the pool.
        overlay->markerPrefab = Make("marker prefab");
        overlay->markerPrefab->AddComponent<Ostrevan::PoolableObject>()->capacity = kMarkerCapacity;
        markers = Make("markers")->get_transform();
        overlay->markerParent = markers;
        validator = tools->AddComponent<Brenvik::LevelValidator>();
        validator->levelEditor = editor;
        validator->objectRegistry = registry;
        validator->currentBridgeSource = level.controller;
        validator->pathObstacleLayers.set_value(kEveryLayer);
        validator->pathSurfaceLayers.set_value(kEveryLayer);
        tools->SetActive(true);

        Ref<QuarnEngine::GameObject> owner = Make("bridges");
        owner->SetActive(false);
        store = owner->AddComponent<Brenvik::NamedBridgeStore>();
        store->SetBridgeAccess(Brenvik::BridgeDataSource::FromLambda([built] { return built; }),
                               Brenvik::BridgeDataSink::FromLambda([](Ref<BridgeModelMessage>) {}));
        owner->SetActive(true);
        validator->bridgeStore = store;
        for (int frame = 0; frame < 3; ++frame)
            RunFrame();
        store->StoreBridge(Brenvik::NamedBridgeStore::get_CurrentBridgeKey());

        // The anchors on the truss's two lower ends, then the other kinds by turns on the ground's top row.
        const Vector2 first = (*built->Segments)[0]->GetStart();
        Place(3, Vector3{first.x * 2.0f, first.y * 2.0f, 0.0f});
        Place(3, Vector3{(first.x + 2.0f * kBays) * 2.0f, first.y * 2.0f, 0.0f});
        for (int32_t i = 2; i < kPlacedObjects; ++i)
        {
            const int32_t column = i % LevelArea::kColumns;
            const int32_t row = 6 + (i / LevelArea::kColumns) * 4;
            Place(kKinds[i % std::size(kKinds)],
                  Vector3{LevelArea::kMinX + 3.0f * static_cast<float>(column) + 1.5f,
                          LevelArea::kMinY + 3.0f * static_cast<float>(row), 0.0f});
        }
        for (int32_t i = 0; i < kPaths; ++i)
            paths.push_back(Path(i));
        for (int frame = 0; frame < 3; ++frame)
            RunFrame();
        ListCasts(*built);
    }

    // The validator's casts for this scene: both bridges' links, each both ways, then per path its start
    // point, each segment's ray and its surface rays.
    void ListCasts(BridgeModelMessage& bridge)
    {
        for (int pass = 0; pass < 2; ++pass)
            for (int32_t i = 0; i < bridge.Segments->Count(); ++i)
            {
                const Vector2 a = Brenvik::ModelUnits::ToScene((*bridge.Segments)[i]->GetStart());
                const Vector2 b = Brenvik::ModelUnits::ToScene((*bridge.Segments)[i]->GetEnd());
                rays.push_back(Ray{a, b, true});
                rays.push_back(Ray{b, a, true});
            }
        bridgeRays = rays.size();
        for (const Ref<LevelEditorObject>& object : paths)
        {
            Ref<Brenvik::PolylinePath> path = object->GetComponent<Brenvik::PolylinePath>();
            pointTests.push_back(path->GetPoint(0));
            std::pair<size_t, size_t> own{rays.size(), 0};
            for (int32_t i = 0; i + 1 < path->get_Count(); ++i)
            {
                const Vector2 from = path->GetPoint(i);
                const Vector2 to = path->GetPoint(i + 1);
                rays.push_back(Ray{from, to, false});
                const Vector2 d = to - from;
                const float length = d.get_magnitude();
                const Vector2 dir = d.get_normalized();
                const Vector2 side{dir.y, -dir.x};
                for (float t = 0.5f; t <= length - kSurfaceSampleMargin; t += 1.0f)
                {
                    const Vector2 q = from + dir * t;
                    rays.push_back(Ray{q, q + side * kSurfaceProbeLength, false});
                }
            }
            own.second = rays.size() - own.first;
            pathSurfaceRays.push_back(own);
        }
    }

    void Validate() { validator->Validate(kNoThreshold); }

    // The bridge walk alone: what Validate's bridge share does, both bridges against the anchors.
    bool WalkBridges()
    {
        std::vector<Vector2> anchors;
        for (int32_t i = 0; i < registry->objects->Count(); ++i)
        {
            Ref<LevelEditorObject> object = (*registry->objects)[i];
            if (object && object->kind == Brenvik::EditorObjectKindId::BridgeAnchor)
            {
                const Vector3 at = object->get_transform()->get_position();
                anchors.push_back(Vector2{at.x * 0.5f, at.y * 0.5f});
            }
        }
        const bool stored =
            validator->CheckBridge(Brenvik::NamedBridgeStore::DeserializeEntry(store->GetCurrentEntry()), anchors);
        return validator->CheckBridge(level.controller->GetBridgeModel(), anchors) && stored;
    }

    // The peer: every listed cast and point test on the physics layer; how many found something.
    int32_t CastDirectly(std::vector<bool>* nearestHits = nullptr)
    {
        GamePhysics::World& world = *level.owner->get_World();
        int32_t found = 0;
        Ref<System::Collections::Generic::List<GamePhysics::Body>> bodies = world.get_BodyList();
        for (const Vector2& point : pointTests)
        {
            bool inside = false;
            for (int32_t b = 0; b < bodies->Count() && !inside; ++b)
            {
                Ref<System::Collections::Generic::List<GamePhysics::Fixture>> fixtures = (*bodies)[b]->get_FixtureList();
                for (int32_t f = 0; f < fixtures->Count() && !inside; ++f)
                    inside = (*fixtures)[f]->TestPoint(point);
            }
            found += inside ? 1 : 0;
        }
        if (nearestHits)
            nearestHits->assign(rays.size(), false);
        for (size_t i = 0; i < rays.size(); ++i)
        {
            const Ray& ray = rays[i];
            if (ray.all)
            {
                EveryReceiver every;
                world.RayCast(every, ray.from, ray.to);
                found += every.crossed > 0 ? 1 : 0;
                continue;
            }
            NearestReceiver nearest;
            world.RayCast(nearest, ray.from, ray.to);
            found += nearest.hit ? 1 : 0;
            if (nearestHits)
                (*nearestHits)[i] = nearest.hit;
        }
        return found;
    }

    int32_t Bits(const Ref<LevelEditorObject>& object)
    {
        int32_t bits = 0;
        for (int32_t issue : *validator->GetIssueList(object))
            bits |= issue;
        return bits;
    }

    // The check outside the timing: an empty string when both sides did their work.
    const char* Check()
    {
        if (level.controller->links->Count() != kLinks)
            return "the built bridge does not hold 1,000 links";
        if (registry->objects->Count() != kPlacedObjects + kPaths)
            return "not every placed object and path is registered";
        LogCapture log;
        Validate();
        if (!log.GetEntries().empty())
        {
            std::fprintf(stderr, "logged: %s\n", log.GetEntries().front().message.c_str());
            return "the validation logged";
        }
        if ((validator->get_Issues() & 3) != 0)
            return "a bridge failed its checks";
        if (!WalkBridges())
            return "the bridge walk failed";
        std::vector<bool> hits;
        CastDirectly(&hits);
        for (size_t p = 0; p < paths.size(); ++p)
        {
            bool missed = false;
            const auto [first, count] = pathSurfaceRays[p];
            for (size_t i = first; i < first + count; ++i)
                missed = missed || (!hits[i] && rays[i].to.y < rays[i].from.y);
            const bool unsupported = validator->HasIssues(paths[p], static_cast<int32_t>(Brenvik::ValidationIssue::PathUnsupported));
            if (unsupported != missed || missed != (p % 2 == 1))
            {
                std::fprintf(stderr, "path %zu: unsupported %d, the peer's rays missed %d, bits %d\n", p,
                             unsupported ? 1 : 0, missed ? 1 : 0, Bits(paths[p]));
                return "a path's support differs from the peer's surface rays";
            }
        }
        if (validator->get_State() != Brenvik::ValidationStates::kErrors)
            return "the unsupported paths did not raise the state to errors";
        std::fprintf(stderr, "check: state %d, level bits %d, %zu rays and %zu point tests a validation, %d markers\n",
                     validator->get_State(), validator->get_Issues(), rays.size(), pointTests.size(),
                     markers->get_childCount());
        return "";
    }
};

Scene& GetScene()
{
    return SceneBuiltOnce<Scene>();
}

void CheckOnce()
{
    static const char* const s_Problem = GetScene().Check();
    CheckResult(*s_Problem == '\0', s_Problem);
}

void BM_Validate(benchmark::State& state)
{
    CheckOnce();
    Scene& scene = GetScene();
    for (auto _ : state)
    {
        scene.Validate();
        benchmark::DoNotOptimize(scene.validator->get_State());
    }
    ScriptRuntime::DrainDeferredReleases();
}
BENCHMARK(BM_Validate)->Unit(benchmark::kMillisecond);

void BM_PhysicsCastsPeer(benchmark::State& state)
{
    CheckOnce();
    Scene& scene = GetScene();
    for (auto _ : state)
        benchmark::DoNotOptimize(scene.CastDirectly());
}
BENCHMARK(BM_PhysicsCastsPeer)->Unit(benchmark::kMillisecond);

void BM_BridgeWalk(benchmark::State& state)
{
    CheckOnce();
    Scene& scene = GetScene();
    for (auto _ : state)
        benchmark::DoNotOptimize(scene.WalkBridges());
    ScriptRuntime::DrainDeferredReleases();
}
BENCHMARK(BM_BridgeWalk)->Unit(benchmark::kMillisecond);

int CheckGoals()
{
    CheckOnce();
    Scene& scene = GetScene();
    const auto drain = [] { ScriptRuntime::DrainDeferredReleases(); };
    const bool met =
        MeetsRatioGoals({{"Validate / the same casts on the physics layer", kNoBound, [&] { scene.Validate(); },
                          [&] { scene.CastDirectly(); }, nullptr, kGoalMilliseconds * 1000.0, drain},
                         {"the bridge walk / Validate", kNoBound, [&] { scene.WalkBridges(); },
                          [&] { scene.Validate(); }, nullptr, kNoBound, drain}},
                        3, kMinimumPairs);
    return met ? 0 : kGoalMissedStatus;
}
} // namespace LevelValidatorBench

int main(int argc, char** argv)
{
    PinToOneCore();
    if (argc == 2 && std::strcmp(argv[1], "--check-goals") == 0)
        return LevelValidatorBench::CheckGoals();
    return RunInterleavedRepetitions(argc, argv, 7);
}
