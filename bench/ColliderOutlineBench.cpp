// Rebuilding the engine's outline colliders from script-set points: a 64-point star-shaped polygon
// outline (PolygonCollider2D::SetPoints: tessellation, convex merging, the shape checks, fixtures) and a
// 1,000-point wavy edge (EdgeCollider2D::SetPoints: mapping, welding, the chain check, two chains),
// against the raw libraries doing the same work: the GLU tessellator run over the same outline with the
// collider's pieces made as fixtures straight on a Box2D body, and the two chains made straight with
// CreateChain. Goal: each subject within 1.5x of its peer.
// `--check-goals` times subject and peer interleaved (medians of 7) and exits 1 when a goal is missed;
// both that and the benchmark run first check that subject and peer make the same fixtures.
#include "Modules/Physics2D/PhysicsManager2D.h"
#include "Modules/Physics2D/PhysicsScene2D.h"
#include "Modules/Physics2D/Public/EdgeCollider2D.h"
#include "Modules/Physics2D/Public/PolygonCollider2D.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Startup/EngineStartup.h"
#include "bench/CheckResult.h"
#include "bench/InterleavedRepetitions.h"
#include "bench/MedianTime.h"
#include "bench/Physics2DBenchWorld.h"
#include "bench/PinToOneCore.h"

#include <GL/glu.h>
#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

namespace ColliderOutlineBench
{
constexpr int kPolygonPoints = 64;
constexpr int kEdgePoints = 1000;
// Calls between two flushes of the worlds: one, as a game steps its world every fixed update (an
// unflushed buffer makes every destroyed fixture's look-up longer, on both sides alike).
constexpr int kPolygonCallsBetweenFlushes = 1;
constexpr int kEdgeCallsBetweenFlushes = 1;

std::vector<Vector2f> StarOutline()
{
    std::vector<Vector2f> points;
    for (int i = 0; i < kPolygonPoints; ++i)
    {
        const float angle = 6.2831855f * static_cast<float>(i) / kPolygonPoints;
        const float radius = (i % 2) == 0 ? 2.0f : 1.6f;
        points.emplace_back(radius * std::cos(angle), radius * std::sin(angle));
    }
    return points;
}

std::vector<Vector2f> WavyEdge()
{
    std::vector<Vector2f> points;
    for (int i = 0; i < kEdgePoints; ++i)
        points.emplace_back(0.05f * static_cast<float>(i) - 25.0f, 0.3f * std::sin(0.1f * static_cast<float>(i)));
    return points;
}

// The GLU tessellator over one contour into triangles, as a plain caller uses it.
class GluTriangles
{
public:
    GluTriangles() : m_Tess(gluNewTess())
    {
        using Callback = void (*)();
        gluTessCallback(m_Tess, GLU_TESS_VERTEX_DATA, reinterpret_cast<Callback>(&OnVertex));
        gluTessCallback(m_Tess, GLU_TESS_EDGE_FLAG_DATA, reinterpret_cast<Callback>(&OnEdgeFlag));
        gluTessCallback(m_Tess, GLU_TESS_COMBINE_DATA, reinterpret_cast<Callback>(&OnCombine));
        gluTessProperty(m_Tess, GLU_TESS_WINDING_RULE, GLU_TESS_WINDING_ODD);
        gluTessNormal(m_Tess, 0.0, 0.0, 1.0);
    }
    ~GluTriangles() { gluDeleteTess(m_Tess); }

    size_t Run(const std::vector<Vector2f>& points)
    {
        m_Coordinates.clear();
        for (const Vector2f& point : points)
            m_Coordinates.insert(m_Coordinates.end(), {double(point.x), double(point.y), 0.0});
        m_Corners.clear();
        gluTessBeginPolygon(m_Tess, this);
        gluTessBeginContour(m_Tess);
        for (size_t i = 0; i < points.size(); ++i)
            gluTessVertex(m_Tess, &m_Coordinates[3 * i], reinterpret_cast<void*>(i + 1));
        gluTessEndContour(m_Tess);
        gluTessEndPolygon(m_Tess);
        return m_Corners.size() / 3;
    }

private:
    static void OnVertex(void* vertex, void* self)
    {
        static_cast<GluTriangles*>(self)->m_Corners.push_back(reinterpret_cast<uintptr_t>(vertex));
    }
    static void OnEdgeFlag(GLboolean, void*) {}
    static void OnCombine(GLdouble[3], void*[4], GLfloat[4], void** out, void*) { *out = nullptr; }

    GLUtesselator* m_Tess;
    std::vector<double> m_Coordinates;
    std::vector<uintptr_t> m_Corners;
};

struct Scene
{
    std::vector<Vector2f> star = StarOutline();
    std::vector<Vector2f> wave = WavyEdge();
    PolygonCollider2D* polygon = nullptr;
    EdgeCollider2D* edge = nullptr;
    // The peer's world and the collider's pieces, as the peer makes them.
    b2World world{b2Vec2(0.0f, -10.0f)};
    b2Body* body = nullptr;
    std::vector<b2PolygonShape> pieces;
    std::vector<b2Fixture*> peerFixtures;
    GluTriangles glu;
    size_t triangles = 0;
};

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
    const char* const components[] = {"Transform", nullptr};
    GameObject& polygonObject = CreateGameObjectWithComponents("polygon", true, 0, components);
    scene.polygon = static_cast<PolygonCollider2D*>(AddComponent(polygonObject, PolygonCollider2D::GetTypeStatic()));
    GameObject& edgeObject = CreateGameObjectWithComponents("edge", true, 0, components);
    scene.edge = static_cast<EdgeCollider2D*>(AddComponent(edgeObject, EdgeCollider2D::GetTypeStatic()));
    scene.polygon->SetPoints(scene.star.data(), scene.star.size());
    for (const b2Fixture* fixture : scene.polygon->GetFixtures())
        scene.pieces.push_back(*static_cast<const b2PolygonShape*>(fixture->GetShape()));
    b2BodyDef definition;
    scene.body = scene.world.CreateBody(&definition);
    return scene;
}

void PeerPolygon(Scene& scene)
{
    for (b2Fixture* fixture : scene.peerFixtures)
        scene.body->DestroyFixture(fixture);
    scene.peerFixtures.clear();
    scene.triangles = scene.glu.Run(scene.star);
    for (const b2PolygonShape& piece : scene.pieces)
    {
        b2PolygonShape shape;
        shape.Set(piece.m_vertices, piece.m_count);
        b2FixtureDef fixture;
        fixture.shape = &shape;
        scene.peerFixtures.push_back(scene.body->CreateFixture(&fixture));
    }
}

void PeerEdge(Scene& scene)
{
    for (b2Fixture* fixture : scene.peerFixtures)
        scene.body->DestroyFixture(fixture);
    scene.peerFixtures.clear();
    std::vector<b2Vec2> forward;
    forward.reserve(scene.wave.size());
    for (const Vector2f& point : scene.wave)
        forward.emplace_back(point.x, point.y);
    std::vector<b2Vec2> backward(forward.rbegin(), forward.rend());
    for (const std::vector<b2Vec2>* points : {&forward, &backward})
    {
        const std::vector<b2Vec2>& p = *points;
        b2ChainShape chain;
        chain.CreateChain(p.data(), static_cast<int32>(p.size()), 2.0f * p[0] - p[1],
                          2.0f * p[p.size() - 1] - p[p.size() - 2]);
        b2FixtureDef fixture;
        fixture.shape = &chain;
        scene.peerFixtures.push_back(scene.body->CreateFixture(&fixture));
    }
}

// Box2D keeps every new proxy in its move buffer until the world next steps, and a destroyed fixture's
// proxy is looked up there: both worlds are stepped by zero time between calls, outside the timing.
void FlushWorlds(Scene& scene)
{
    scene.world.Step(0.0f, 0, 0);
    GetPhysicsManager2D()->GetDefaultScene()->GetWorld()->Step(0.0f, 0, 0);
}

template <class Work> void RunFlushed(benchmark::State& state, Scene& scene, Work work, int callsBetweenFlushes)
{
    int sinceFlush = 0;
    for (auto _ : state)
    {
        work(scene);
        if (++sinceFlush == callsBetweenFlushes)
        {
            state.PauseTiming();
            FlushWorlds(scene);
            state.ResumeTiming();
            sinceFlush = 0;
        }
    }
    FlushWorlds(scene);
}

void SubjectPolygon(Scene& scene)
{
    scene.polygon->SetPoints(scene.star.data(), scene.star.size());
}

void SubjectEdge(Scene& scene)
{
    scene.edge->SetPoints(scene.wave.data(), scene.wave.size());
}

bool SidesAgree(Scene& scene)
{
    SubjectPolygon(scene);
    PeerPolygon(scene);
    CheckResult(scene.polygon->GetFixtures().size() == scene.peerFixtures.size() && scene.peerFixtures.size() >= 2,
                "the polygon collider and its peer made different pieces");
    CheckResult(scene.triangles == kPolygonPoints - 2, "the peer's tessellation is not the outline's triangles");
    SubjectEdge(scene);
    PeerEdge(scene);
    const b2ChainShape& chain = *static_cast<const b2ChainShape*>(scene.edge->GetFixtures()[0]->GetShape());
    CheckResult(scene.edge->GetFixtures().size() == 2 && chain.m_count == kEdgePoints,
                "the edge collider did not make two chains of every point");
    FlushWorlds(scene);
    return true;
}

void BM_PolygonCollider2DSetPoints(benchmark::State& state)
{
    RunFlushed(state, GetScene(), &SubjectPolygon, kPolygonCallsBetweenFlushes);
    CheckResult(GetScene().polygon->GetFixtures().size() == GetScene().pieces.size(), "the polygon lost pieces");
}

void BM_GluTessellationAndFixturesPeer(benchmark::State& state)
{
    RunFlushed(state, GetScene(), &PeerPolygon, kPolygonCallsBetweenFlushes);
    CheckResult(GetScene().peerFixtures.size() == GetScene().pieces.size() && GetScene().triangles == kPolygonPoints - 2,
                "the peer made other pieces");
}

void BM_EdgeCollider2DSetPoints(benchmark::State& state)
{
    RunFlushed(state, GetScene(), &SubjectEdge, kEdgeCallsBetweenFlushes);
    CheckResult(GetScene().edge->GetFixtures().size() == 2, "the edge lost its chains");
}

void BM_Box2DChainsPeer(benchmark::State& state)
{
    RunFlushed(state, GetScene(), &PeerEdge, kEdgeCallsBetweenFlushes);
    CheckResult(GetScene().peerFixtures.size() == 2, "the peer made other chains");
}

BENCHMARK(BM_PolygonCollider2DSetPoints)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GluTessellationAndFixturesPeer)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EdgeCollider2DSetPoints)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Box2DChainsPeer)->Unit(benchmark::kMicrosecond);

// One goal: subject and peer by turns, each turn 9 rounds of calls, each round followed by the flush.
template <class Subject, class Peer>
PairGoal FlushedByTurns(const char* name, Scene& scene, Subject subject, Peer peer, int callsBetweenFlushes)
{
    const auto flush = [&scene] { FlushWorlds(scene); };
    return {name, 1.5, [=] { return MedianMicroseconds(subject, callsBetweenFlushes, flush); },
            [=] { return MedianMicroseconds(peer, callsBetweenFlushes, flush); }};
}

int CheckGoals()
{
    Scene& scene = GetScene();
    const bool met =
        MeetsPairGoals({FlushedByTurns(
                            "64-point polygon outline rebuilt / the peer", scene, [&] { SubjectPolygon(scene); },
                            [&] { PeerPolygon(scene); }, kPolygonCallsBetweenFlushes),
                        FlushedByTurns(
                            "1,000-point edge rebuilt / the peer", scene, [&] { SubjectEdge(scene); },
                            [&] { PeerEdge(scene); }, kEdgeCallsBetweenFlushes)},
                       kMinimumPairs);
    return met ? 0 : kGoalMissedStatus;
}
} // namespace ColliderOutlineBench

int main(int argc, char** argv)
{
    PinToOneCore();
    if (!ColliderOutlineBench::SidesAgree(ColliderOutlineBench::GetScene()))
        return 1;
    if (argc == 2 && std::strcmp(argv[1], "--check-goals") == 0)
        return ColliderOutlineBench::CheckGoals();
    return RunInterleavedRepetitions(argc, argv, 7);
}
