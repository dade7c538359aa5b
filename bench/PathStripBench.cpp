// The level's path presentation, each beside its peer in one binary. BM_StripBuild builds the band of an
// open 5,000-point path (a gentle wave); its peer computes the same vertex, index and UV arrays in a plain
// C++ loop and sets them on a new mesh with the same bounds, normals and tangents. BM_DecoratePlaceAll
// lays 2,001 pieces along a 2,000-unit path; its peer instantiates the same prefab with Object.Instantiate
// at the same places under a container. Goals: the build under 3 ms (the editor rebuilds at every edit
// while stopped), the placement at most 1.5 times its peer. `--check-goals` times the sides interleaved,
// prints the figures and the ratios and exits 1 when a goal is missed.
#include "Game/Decoration/Catalogue/DecorationCatalogue.h"
#include "Game/Decoration/Catalogue/DecorationEntry.h"
#include "Game/Decoration/Catalogue/DecorationGroup.h"
#include "Game/Decoration/Catalogue/DecorationSettings.h"
#include "Game/Decoration/Palettes/SpriteVisualLink.h"
#include "Game/Decoration/PathDecorator.h"
#include "Game/Decoration/PathStripMesh.h"
#include "Game/LevelData/PathSegment.h"
#include "Game/LevelData/PathSegments.h"
#include "Game/LevelData/PolylinePath.h"
#include "Game/LevelLoading/SceneStartSequencer.h"
#include "Runtime/Scripting/Backend/ScriptingGC.h"
#include "ScriptAPI/Core/MeshFilter.h"
#include "ScriptAPI/Core/Quaternion.h"
#include "ScriptAPI/Core/Transform.h"
#include "bench/CheckResult.h"
#include "bench/GameBenchEngine.h"
#include "bench/InterleavedRepetitions.h"
#include "bench/MedianTime.h"
#include "bench/PinToOneCore.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

namespace PathStripBench
{
using GameBenchEngine::MakeObject;
using QuarnEngine::Vector2;
using QuarnEngine::Vector3;
using ScriptRuntime::Ref;

constexpr int32_t kPathPoints = 5000;
constexpr float kPathLength = 2000.0f;
// The count both checks in CheckDecor expect. It goes with kPathLength and the density and scale
// of 1 set in DecorScene::Create: 2,000 units at one piece a unit, with a piece at both ends, make
// 2,001. Change one and the others must follow.
constexpr int32_t kPieces = 2001;

// Both sides of the strip comparison work on this one object and write to the same mesh filter, so
// each reads its result from the filter before the other side runs.
struct StripScene
{
    Ref<Brenvik::PolylinePath> path;
    Ref<QuarnEngine::MeshFilter> filter;
    Ref<Brenvik::PathStripMesh> strip;
    // world and distances run in parallel, one element for each path point, filled once in Create.
    // BuildByLoop reads these plain vectors and makes no call on the path while it is timed.
    std::vector<Vector2> world;
    std::vector<float> distances;

    void Create()
    {
        // Inactive: the strip is built by hand here, without a level state to wait for.
        Ref<QuarnEngine::GameObject> go = MakeObject("strip");
        go->SetActive(false);
        path = go->AddComponent<Brenvik::PolylinePath>();
        filter = go->AddComponent<QuarnEngine::MeshFilter>();
        strip = go->AddComponent<Brenvik::PathStripMesh>();
        strip->path = path;
        // Without caps the band has exactly two vertices a point, which is what BuildByLoop
        // produces and what CheckStrip demands of both meshes.
        strip->startCapFactor = 0;
        strip->endCapFactor = 0;
        Ref<System::Collections::Generic::List<Brenvik::PathPoint>> points =
            ScriptRuntime::New<System::Collections::Generic::List<Brenvik::PathPoint>>();
        for (int32_t i = 0; i < kPathPoints; ++i)
        {
            Brenvik::PathPoint p;
            // x grows by 0.1 at each point, so no two neighbours coincide and BuildByLoop can
            // divide by the segment length. The sine repeats about every 126 points, which keeps
            // the turn at each point small.
            p.Ctor(0.1f * static_cast<float>(i), std::sin(0.05f * static_cast<float>(i)), 0.0f);
            points->Add(p);
        }
        path->SetPoints(points, false);
        for (int32_t i = 0; i < kPathPoints; ++i)
        {
            world.push_back(path->GetPoint(i));
            distances.push_back((*path->points)[i].distance);
        }
    }
    // The band's arrays from a plain loop over the points (no caps, no extensions), set on a new mesh.
    void BuildByLoop()
    {
        // Needs at least two points: with one, the last-point case below would step back before
        // the start, and with none the index count would wrap. For 5,000 points it makes 10,000
        // vertices and 4,999 quads, or 19,996 indices.
        const size_t n = world.size();
        const float h = strip->width * 0.5f;
        Ref<System::Array<Vector3>> positions = System::Array<Vector3>::New(static_cast<int32_t>(2 * n));
        Ref<System::Array<Vector2>> uv0 = System::Array<Vector2>::New(static_cast<int32_t>(2 * n));
        Ref<System::Array<int32_t>> indices = System::Array<int32_t>::New(static_cast<int32_t>(4 * (n - 1)));
        Vector3* p = positions->Data();
        Vector2* uv = uv0->Data();
        int32_t* q = indices->Data();
        // The normal of the segment before, kept as it was before averaging, so that each joint
        // blends just its two own segments.
        float px = 0, py = 0;
        for (size_t i = 0; i < n; ++i)
        {
            // The last point has no segment ahead and takes the one behind it: i = 4999 gives a =
            // 4998. Its two normals are then equal and the average changes nothing.
            const size_t a = i + 1 < n ? i : i - 1;
            float dx = world[a + 1].x - world[a].x, dy = world[a + 1].y - world[a].y;
            const float length = std::sqrt(dx * dx + dy * dy);
            dx /= length;
            dy /= length;
            // The direction turned a quarter to the left: a path running along (1, 0) gets the
            // normal (0, 1).
            float nx = -dy, ny = dx;
            if (i > 0)
            {
                // The joint's normal is the sum of both segment normals brought back to length 1.
                // Normals (0, 1) and (-1, 0) give about (-0.71, 0.71). The offset stays h at a
                // bend and is not lengthened for the corner. A path that turned straight back
                // would make the sum zero, which this wave never does.
                const float jx = nx + px, jy = ny + py, jl = std::sqrt(jx * jx + jy * jy);
                // Saved before nx and ny are overwritten, or the next joint would blend with an
                // average instead of the segment's own normal.
                px = nx;
                py = ny;
                nx = jx / jl;
                ny = jy / jl;
            }
            else
            {
                px = nx;
                py = ny;
            }
            // Even vertices lie on the left edge and odd ones on the right. The UVs and the
            // indices below rely on this order.
            p[2 * i] = Vector3{world[i].x + nx * h, world[i].y + ny * h, 0.0f};
            p[2 * i + 1] = Vector3{world[i].x - nx * h, world[i].y - ny * h, 0.0f};
            // u follows the distance along the path, so the texture does not stretch where points
            // lie further apart; v is 1 on the left edge and 0 on the right.
            uv[2 * i] = Vector2{distances[i] * strip->uvScale, 1.0f};
            uv[2 * i + 1] = Vector2{distances[i] * strip->uvScale, 0.0f};
            if (i + 1 < n)
            {
                const int32_t k = static_cast<int32_t>(i);
                // Each quad goes left start, left end, right end, right start. Point 0 gives 0, 2,
                // 3, 1 and point 1 gives 2, 4, 5, 3, so neighbours share the edge 2-3 and keep the
                // same winding.
                q[4 * i] = 2 * k;
                q[4 * i + 1] = 2 * k + 2;
                q[4 * i + 2] = 2 * k + 3;
                q[4 * i + 3] = 2 * k + 1;
            }
        }
        // The mesh dropped here may be one that Build left on the shared filter. Without this,
        // repeated calls would pile up meshes.
        if (Ref<QuarnEngine::Mesh> old = filter->get_sharedMesh())
            QuarnEngine::Object::DestroyImmediate(Ref<QuarnEngine::Object>(old));
        Ref<QuarnEngine::Mesh> mesh = ScriptRuntime::New<QuarnEngine::Mesh>();
        mesh->set_vertices(positions);
        mesh->SetIndices(indices, QuarnEngine::MeshTopology::Quads, 0);
        mesh->set_uv(uv0);
        mesh->set_uv2(System::Array<Vector2>::New(0));
        // Bounds and normals are worked out from the positions and quads, so these calls come
        // after the setters.
        mesh->RecalculateBounds();
        mesh->RecalculateNormals();
        Brenvik::PathStripMesh::CalculateTangents(mesh);
        filter->set_sharedMesh(mesh);
    }
};

// Made on first use and kept until the process ends, so both strip benchmarks and CheckGoals share
// one scene. The engine must be started before Create makes its objects.
StripScene& Strip()
{
    static StripScene* s_Scene = nullptr;
    if (s_Scene == nullptr)
    {
        GameBenchEngine::Start();
        s_Scene = new StripScene();
        s_Scene->Create();
    }
    return *s_Scene;
}

void CheckStrip(StripScene& scene)
{
    scene.strip->Build();
    // Read before BuildByLoop runs, since that destroys the mesh on the filter and sets its own.
    Ref<System::Array<Vector3>> built = scene.filter->get_sharedMesh()->get_vertices();
    scene.BuildByLoop();
    Ref<System::Array<Vector3>> looped = scene.filter->get_sharedMesh()->get_vertices();
    CheckResult(built->Length() == 2 * kPathPoints && looped->Length() == built->Length(), "two vertices a point");
    // The step is odd, so the samples alternate between the left and right edges: 0, 499, 998 and
    // on to 9980, 21 vertices in all.
    for (int32_t i = 0; i < built->Length(); i += 499)
        CheckResult(Vector3::Distance((*built)[i], (*looped)[i]) < 1e-4f, "the loop places the same vertices");
}

struct DecorScene
{
    Ref<Brenvik::PathDecorator> decorator;
    Ref<QuarnEngine::GameObject> prefab;
    std::vector<Vector3> places;
    std::vector<QuarnEngine::Quaternion> turns;

    void Create()
    {
        MakeObject("sequencer")->AddComponent<Brenvik::SceneStartSequencer>();
        Ref<Brenvik::DecorationCatalogue> catalogue = MakeObject("catalogue")->AddComponent<Brenvik::DecorationCatalogue>();
        prefab = MakeObject("piece");
        prefab->AddComponent<Brenvik::SpriteVisualLink>()->visual = MakeObject("visual");
        prefab->SetActive(false);
        Ref<Brenvik::DecorationGroup> group = ScriptRuntime::New<Brenvik::DecorationGroup>();
        // The entry below finds its group and settings through these names, so "g" and "s" must be
        // the same in both places. The entry's kind likewise repeats the segment's 1.
        group->name = System::String::FromUtf8("g");
        group->prefabs->Add(prefab);
        catalogue->groups->Add(group);
        Ref<Brenvik::DecorationSettings> settings = ScriptRuntime::New<Brenvik::DecorationSettings>();
        settings->name = System::String::FromUtf8("s");
        settings->density = 1;
        settings->scale = 1;
        catalogue->settings->Add(settings);

        Ref<QuarnEngine::GameObject> go = MakeObject("decorated");
        Ref<Brenvik::PolylinePath> path = go->AddComponent<Brenvik::PolylinePath>();
        Ref<System::Collections::Generic::List<Brenvik::PathPoint>> points =
            ScriptRuntime::New<System::Collections::Generic::List<Brenvik::PathPoint>>();
        for (float x : {0.0f, kPathLength})
        {
            Brenvik::PathPoint p;
            p.Ctor(x, 0.0f, 0.0f);
            points->Add(p);
        }
        path->SetPoints(points, false);
        Ref<Brenvik::PathSegments> segments = go->AddComponent<Brenvik::PathSegments>();
        Ref<Brenvik::PathSegment> segment = ScriptRuntime::New<Brenvik::PathSegment>();
        segment->end = kPathLength;
        segment->kind = 1;
        segments->items->Add(segment);
        decorator = go->AddComponent<Brenvik::PathDecorator>();
        decorator->path = path;
        decorator->pathSegments = segments;
        Ref<Brenvik::DecorationEntry> entry = ScriptRuntime::New<Brenvik::DecorationEntry>();
        entry->kind = 1;
        entry->groupName = System::String::FromUtf8("g");
        entry->settingsName = System::String::FromUtf8("s");
        decorator->entries->Add(entry);
        // The peer's places: the decorator's own, read back once.
        decorator->PlaceAll();
        // The poses are read in world space and the pieces then cleared, so the peer repeats the
        // same placement and timing starts with nothing placed.
        Ref<QuarnEngine::Transform> container = Container();
        for (int32_t i = 0; i < container->get_childCount(); ++i)
        {
            places.push_back(container->GetChild(i)->get_position());
            turns.push_back(container->GetChild(i)->get_rotation());
        }
        Clear();
    }
    // Takes the decorator's last child as the container of the latest placement, and gives a null
    // reference when there is no child.
    Ref<QuarnEngine::Transform> Container()
    {
        Ref<QuarnEngine::Transform> self = decorator->get_transform();
        return self->get_childCount() > 0 ? self->GetChild(self->get_childCount() - 1) : Ref<QuarnEngine::Transform>();
    }
    void Clear()
    {
        // Removes every child of the decorator, so nothing else may be parented to it. The
        // destruction has to be immediate: the loop ends only once the child count has fallen to
        // zero.
        while (Ref<QuarnEngine::Transform> container = Container())
            QuarnEngine::Object::DestroyImmediate(Ref<QuarnEngine::Object>(container->get_gameObject()));
    }
    // Each side ends as a frame does, at a safe point: the script objects the work dropped are freed
    // there, so a run of calls does not pile them up (a placement drops some 32,000, its peer some 20,000).
    void Place()
    {
        decorator->PlaceAll();
        Clear();
        ScriptingReachSafePoint();
    }
    // Making and destroying the container is part of the timed work, as it is in Place. Destroying
    // it takes the instantiated pieces with it.
    void PlaceByInstantiate()
    {
        Ref<QuarnEngine::GameObject> container = MakeObject("peer container");
        Ref<QuarnEngine::Transform> parent = container->get_transform();
        for (size_t i = 0; i < places.size(); ++i)
            QuarnEngine::Object::Instantiate(Ref<QuarnEngine::Object>(prefab), places[i], turns[i], parent);
        QuarnEngine::Object::DestroyImmediate(Ref<QuarnEngine::Object>(container));
        ScriptingReachSafePoint();
    }
};

// Calls Start as Strip does, because either scene may be the first one made. CheckGoals makes
// both, so Start has to bear a second call.
DecorScene& Decor()
{
    static DecorScene* s_Scene = nullptr;
    if (s_Scene == nullptr)
    {
        GameBenchEngine::Start();
        s_Scene = new DecorScene();
        s_Scene->Create();
    }
    return *s_Scene;
}

// The first check covers the places recorded for the peer, the second a fresh placement. The
// closing Clear leaves no pieces behind for the timed calls.
void CheckDecor(DecorScene& scene)
{
    CheckResult(scene.places.size() == static_cast<size_t>(kPieces), "2,001 pieces along the path");
    scene.decorator->PlaceAll();
    CheckResult(scene.Container()->get_childCount() == kPieces, "every placement lays them all");
    scene.Clear();
}

void BM_StripBuild(benchmark::State& state)
{
    StripScene& scene = Strip();
    CheckStrip(scene);
    // The check above stays outside this loop and is not timed.
    for (auto _ : state)
        scene.strip->Build();
}
BENCHMARK(BM_StripBuild)->Unit(benchmark::kMillisecond);

void BM_StripBuildPlainLoopPeer(benchmark::State& state)
{
    StripScene& scene = Strip();
    CheckStrip(scene);
    for (auto _ : state)
        scene.BuildByLoop();
}
BENCHMARK(BM_StripBuildPlainLoopPeer)->Unit(benchmark::kMillisecond);

void BM_DecoratePlaceAll(benchmark::State& state)
{
    DecorScene& scene = Decor();
    CheckDecor(scene);
    for (auto _ : state)
        scene.Place();
}
BENCHMARK(BM_DecoratePlaceAll)->Unit(benchmark::kMillisecond);

void BM_DecorateInstantiatePeer(benchmark::State& state)
{
    DecorScene& scene = Decor();
    CheckDecor(scene);
    for (auto _ : state)
        scene.PlaceByInstantiate();
}
BENCHMARK(BM_DecorateInstantiatePeer)->Unit(benchmark::kMillisecond);

int CheckGoals()
{
    StripScene& strip = Strip();
    CheckStrip(strip);
    // The ratio to the peer has no bound here; the limit is the 3000.0, the 3 ms goal in
    // microseconds. The result is stored instead of returned, so the placement is measured and
    // printed even when this goal is missed.
    const bool built = MeetsRatioGoals({{"5,000-point strip build / its plain-loop peer", kNoBound,
                                         [&] { strip.strip->Build(); }, [&] { strip.BuildByLoop(); }, nullptr, 3000.0}},
                                       5, kMinimumPairs);
    DecorScene& decor = Decor();
    CheckDecor(decor);
    const bool placed = MeetsRatioGoals({{"placing 2,001 pieces / Object.Instantiate at the same places", 1.5,
                                          [&] { decor.Place(); }, [&] { decor.PlaceByInstantiate(); }}},
                                        3, kMinimumPairs);
    return built && placed ? 0 : kGoalMissedStatus;
}
} // namespace PathStripBench

int main(int argc, char** argv)
{
    PinToOneCore();
    // The flag counts only as the sole argument; any other command line goes to the benchmark run.
    if (argc == 2 && std::strcmp(argv[1], "--check-goals") == 0)
        return PathStripBench::CheckGoals();
    return RunInterleavedRepetitions(argc, argv, 5);
}
