// The engine's 2D queries over 1,000 static unit boxes (polygon colliders) in 34 rows of 30 on the
// default scene's ground body: 10,000 list-form ray casts along the rows (about 30 hits each, filter
// unused, the start-point phase off) through PhysicsQuery2D::RaycastList, against b2World::RayCast on the
// same world with a callback collecting the hits and a stable sort by fraction; and 10,000 point queries
// (FindCollidersAtPoint) against b2World::QueryAABB with b2Fixture::TestPoint collecting the fixtures.
// Goal: each within 1.2x of its peer.
// `--check-goals` times subject and peer interleaved (medians of 7) and exits 1 when a goal is missed;
// both that and the benchmark run first check that both sides find the same hit counts.
#include "Modules/Physics2D/PhysicsManager2D.h"
#include "Modules/Physics2D/PhysicsQuery2D.h"
#include "Modules/Physics2D/PhysicsScene2D.h"
#include "Modules/Physics2D/Public/PolygonCollider2D.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Startup/EngineStartup.h"
#include "Runtime/BaseClasses/Transform/Transform.h"
#include "bench/CheckResult.h"
#include "bench/InterleavedRepetitions.h"
#include "bench/MedianTime.h"
#include "bench/Physics2DBenchWorld.h"
#include "bench/PinToOneCore.h"

#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace Physics2DQueryBench
{
// Builds one Scene on first use and runs four passes over it, two through PhysicsQuery2D and two
// straight on the same b2World. Each pass walks the prepared ray origins or points and leaves its
// total in subjectHits or peerHits. The ray and point passes share those two totals, so one pair
// has to be compared before the next pair runs. main compares both pairs first, which also keeps
// scene setup out of the timings, and then CheckGoals or the registered benchmarks repeat the same
// passes.
constexpr int kBoxes = 1000;
constexpr int kColumns = 30;
// Rounds up: (1000 + 29) / 30 = 34, with only 1000 - 33 * 30 = 10 boxes in the last row.
constexpr int kRows = (kBoxes + kColumns - 1) / kColumns;
constexpr int kQueries = 10000;
constexpr float kSpacing = 2.0f;

struct Scene
{
    PhysicsScene2D* scene = nullptr;
    std::vector<Vector2f> rayOrigins;
    std::vector<Vector2f> points;
    // Kept here so that a pass reuses one output array for all its queries, as the peers reuse
    // their callback's vector.
    dynamic_array<RaycastHit2D> hits{kMemTempAlloc};
    dynamic_array<Collider2D*> found{kMemTempAlloc};
    size_t subjectHits = 0;
    size_t peerHits = 0;
};

// The first call starts the engine and builds the world; later calls return the same Scene, which
// is never freed. Startup has to come before the physics start, and that before the default scene
// is fetched.
Scene& GetScene()
{
    static Scene* s_Scene = nullptr;
    if (s_Scene != nullptr)
        return *s_Scene;
    RunStartup(StartupStage::ObjectModel);
    GetMessageHandler().ResolveCallbacks();
    StartPhysics2DForBench(-10.0f, 0.02f);
    s_Scene = new Scene();
    Scene& scene = *s_Scene;
    scene.scene = GetPhysicsManager2D()->GetDefaultScene();
    const Vector2f square[] = {{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}};
    const char* const components[] = {"Transform", nullptr};
    for (int i = 0; i < kBoxes; ++i)
    {
        GameObject& box = CreateGameObjectWithComponents("box", true, 0, components);
        // Integer division picks the row: box 31 sits at (2, 2) and box 999 at (18, 66). Unit
        // boxes spaced 2 apart leave gaps of 1, so a point lies in at most one box.
        box.QueryTransform()->SetPosition(Vector3f(kSpacing * (i % kColumns), kSpacing * (i / kColumns), 0.0f));
        auto& collider = *static_cast<PolygonCollider2D*>(AddComponent(box, PolygonCollider2D::GetTypeStatic()));
        collider.SetPoints(square, 4);
    }
    // A zero time step lets the world deal with the newly added fixtures without advancing the
    // simulation.
    scene.scene->GetWorld()->Step(0.0f, 0, 0);
    for (int q = 0; q < kQueries; ++q)
    {
        // Leaves out the short last row, so each ray runs along a full row of 30 boxes.
        const float row = kSpacing * static_cast<float>(q % (kRows - 1));
        // Runs from -0.4 (q % 17 == 0) to about 0.35 (q % 17 == 16), inside the half extent of
        // 0.5, so rays and points stay clear of the box edges.
        const float offset = 0.8f * (static_cast<float>(q % 17) / 17.0f - 0.5f);
        scene.rayOrigins.emplace_back(-2.0f, row + offset);
        // Points do use the last row, where columns 10 and up hold no box, so some queries find
        // nothing.
        scene.points.emplace_back(kSpacing * static_cast<float>(q % kColumns) + offset,
                                  kSpacing * static_cast<float>(q % kRows) - offset);
    }
    return scene;
}

// 2 * 30 + 4 = 64: from x = -2 a ray ends at 62, past the last box's far face at 58.5.
constexpr float kRayLength = kSpacing * kColumns + 4.0f;

void SubjectRays(Scene& scene)
{
    size_t total = 0;
    const int32_t handle = scene.scene->GetHandle();
    for (const Vector2f& origin : scene.rayOrigins)
        total += PhysicsQuery2D::RaycastList(handle, origin, Vector2f(1, 0), kRayLength, ContactFilter{}, scene.hits);
    scene.subjectHits = total;
}

struct PeerHit
{
    b2Vec2 point;
    b2Vec2 normal;
    float fraction;
    b2Fixture* fixture;
};

class CollectingRayCast final : public b2RayCastCallback
{
public:
    float ReportFixture(b2Fixture* fixture, const b2Vec2& point, const b2Vec2& normal, float fraction) override
    {
        hits.push_back(PeerHit{point, normal, fraction, fixture});
        // Returning 1 keeps the ray at full length so that further fixtures are reported;
        // returning the fraction would clip it to this hit.
        return 1.0f;
    }
    std::vector<PeerHit> hits;
};

void PeerRays(Scene& scene)
{
    size_t total = 0;
    CollectingRayCast callback;
    for (const Vector2f& origin : scene.rayOrigins)
    {
        // Clearing keeps the vector's capacity, so later rays seldom allocate.
        callback.hits.clear();
        scene.scene->GetWorld()->RayCast(&callback, b2Vec2(origin.x, origin.y), b2Vec2(origin.x + kRayLength, origin.y));
        // Box2D reports fixtures in no particular order along the ray, so the hits need sorting by
        // distance.
        std::stable_sort(callback.hits.begin(), callback.hits.end(),
                         [](const PeerHit& a, const PeerHit& b) { return a.fraction < b.fraction; });
        total += callback.hits.size();
    }
    scene.peerHits = total;
}

void SubjectPoints(Scene& scene)
{
    size_t total = 0;
    for (const Vector2f& point : scene.points)
        total += PhysicsQuery2D::FindCollidersAtPoint(*scene.scene, point, ContactFilter{}, nullptr, scene.found);
    scene.subjectHits = total;
}

class CollectingQuery final : public b2QueryCallback
{
public:
    bool ReportFixture(b2Fixture* fixture) override
    {
        // QueryAABB selects by the broad phase's enlarged boxes, so a reported fixture may not
        // contain the point; the exact test decides.
        if (fixture->TestPoint(point))
            fixtures.push_back(fixture);
        // Continues the query; false would end it at the first fixture.
        return true;
    }
    b2Vec2 point;
    std::vector<b2Fixture*> fixtures;
};

void PeerPoints(Scene& scene)
{
    size_t total = 0;
    CollectingQuery query;
    for (const Vector2f& point : scene.points)
    {
        query.fixtures.clear();
        query.point = b2Vec2(point.x, point.y);
        b2AABB box;
        // A box of zero size at the point, enough to overlap any broad-phase box that contains it.
        box.lowerBound = box.upperBound = query.point;
        scene.scene->GetWorld()->QueryAABB(&query, box);
        total += query.fixtures.size();
    }
    scene.peerHits = total;
}

bool SidesAgree(Scene& scene)
{
    SubjectRays(scene);
    PeerRays(scene);
    // Only totals are compared, not which fixtures were hit. The lower bound of 250,000 guards
    // against both sides missing alike; 30 hits on each ray would give 300,000.
    CheckResult(scene.subjectHits == scene.peerHits && scene.subjectHits > static_cast<size_t>(kQueries) * 25,
                "the ray casts found other hits than the peer");
    SubjectPoints(scene);
    PeerPoints(scene);
    CheckResult(scene.subjectHits == scene.peerHits && scene.subjectHits > 0,
                "the point queries found other colliders than the peer");
    return true;
}

// One iteration is a whole pass of 10,000 queries, so reported times are per batch. The scene is
// fetched before the loop to keep its setup untimed.
template <class Work> void Run(benchmark::State& state, Work work)
{
    Scene& scene = GetScene();
    for (auto _ : state)
        work(scene);
    CheckResult(scene.subjectHits > 0 || scene.peerHits > 0, "the queries found nothing");
}

void BM_RaycastList10000(benchmark::State& state)
{
    Run(state, &SubjectRays);
}
void BM_Box2DRayCastCollectAndSortPeer(benchmark::State& state)
{
    Run(state, &PeerRays);
}
void BM_FindCollidersAtPoint10000(benchmark::State& state)
{
    Run(state, &SubjectPoints);
}
void BM_Box2DQueryAABBTestPointPeer(benchmark::State& state)
{
    Run(state, &PeerPoints);
}

BENCHMARK(BM_RaycastList10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Box2DRayCastCollectAndSortPeer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindCollidersAtPoint10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Box2DQueryAABBTestPointPeer)->Unit(benchmark::kMillisecond);

int CheckGoals()
{
    Scene& scene = GetScene();
    // Both closures of an entry capture the same scene, so subject and peer work on identical
    // inputs.
    const bool met = MeetsRatioGoals(
        {{"10,000 list ray casts / the peer", 1.2, [&] { SubjectRays(scene); }, [&] { PeerRays(scene); }},
         {"10,000 point queries / the peer", 1.2, [&] { SubjectPoints(scene); }, [&] { PeerPoints(scene); }}},
        1, kMinimumPairs);
    return met ? 0 : kGoalMissedStatus;
}
} // namespace Physics2DQueryBench

int main(int argc, char** argv)
{
    PinToOneCore();
    if (!Physics2DQueryBench::SidesAgree(Physics2DQueryBench::GetScene()))
        return 1;
    // Goal checking needs the flag as the sole argument; any other command line goes on to the
    // benchmark runner.
    if (argc == 2 && std::strcmp(argv[1], "--check-goals") == 0)
        return Physics2DQueryBench::CheckGoals();
    return RunInterleavedRepetitions(argc, argv, 7);
}
