// The ribbon mesh beside its peer in one binary. BM_RibbonBuildRounded is RibbonMesh.BuildMesh of a
// 200-point path with rounded corners (a staircase of 3-unit legs in the ground plane, 198 right-angle
// turns, each an arc of six 15-degree segments; width 1, double-sided), the build the grid planner's route
// preview makes at every hover change; its mesh goes to the object's MeshFilter. Its peer computes the
// same arcs, vertices, UVs and indices in a plain C++ loop into plain arrays, and the normals and box the
// ribbon asks its mesh for. Goal: the build at most twice its peer. The build is timed with the normals and
// bounds its frame's draw works out first (the mesh leaves them to the first read, once however many set
// calls asked). `--check-goals` times the sides interleaved, prints the figures and the ratio and exits 1
// when the goal is missed.
#include "Libraries/Plugins/Geometry/RibbonMesh.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Scripting/ScriptBindingObjects.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/MeshFilter.h"
#include "bench/CheckResult.h"
#include "bench/GameBenchEngine.h"
#include "bench/InterleavedRepetitions.h"
#include "bench/MedianTime.h"
#include "bench/PinToOneCore.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace RibbonMeshBench
{
using ScriptRuntime::Ref;

// Builds the same rounded ribbon twice, once with the RibbonMesh component and once with
// PlainRibbon, from path points that Scene::Create gives to both. PlainRibbon works in passes,
// each reading what the one before wrote: path to rounded points, those to edge points and
// lengths, those to vertices, UVs and indices, and the vertices to normals and a box. TheScene
// starts the engine on first use and hands every caller the same scene. CheckSides compares the
// two results before any timing, so a ratio is only taken between equal meshes.
constexpr int32_t kPathPoints = 200;
// With a radius of 1, a right-angle arc starts 1 unit from its corner, below half a leg (1.5), so
// arcs at the two ends of a leg never meet and the radius is not reduced.
constexpr float kLeg = 3.0f;
constexpr float kWidth = 1.0f;
constexpr float kRadius = 1.0f;
constexpr float kDegreesPerSegment = 15.0f;
constexpr int32_t kCornersPerQuad = 12; // two faces of two triangles

// The peer's own vector arithmetic on plain floats.
struct V3
{
    float x, y, z;
};
V3 operator+(V3 a, V3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
V3 operator-(V3 a, V3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
V3 operator-(V3 a) { return {-a.x, -a.y, -a.z}; }
V3 operator*(V3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
float Dot(V3 a, V3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
V3 Cross(V3 a, V3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
float Length(V3 a) { return std::sqrt(Dot(a, a)); }
// A vector of 1e-5 or shorter gives zero instead of a division by almost nothing; Edges tests for
// that zero.
V3 Unit(V3 a)
{
    const float l = Length(a);
    return l > 1e-5f ? a * (1.0f / l) : V3{0.0f, 0.0f, 0.0f};
}
// The angle between two vectors, 0 when either is practically zero. The clamp stops a cosine
// rounded to just over 1 from making acos return NaN.
float Degrees(V3 a, V3 b)
{
    const float d = std::sqrt(Dot(a, a) * Dot(b, b));
    return d < 1e-15f ? 0.0f : std::acos(std::clamp(Dot(a, b) / d, -1.0f, 1.0f)) * 57.29578f;
}
// r turned by angle (radians) about the unit axis k (Rodrigues).
V3 Turn(V3 r, V3 k, float angle)
{
    const float c = std::cos(angle), s = std::sin(angle);
    return r * c + Cross(k, r) * s + k * (Dot(k, r) * (1.0f - c));
}

// The vectors live on between builds, and clear and resize keep their capacity, so repeated builds
// of the same path reuse the memory of the first. The path must hold at least two distinct points.
struct PlainRibbon
{
    std::vector<V3> path, rounded, edges;
    std::vector<float> lengths;
    std::vector<V3> vertices;
    std::vector<float> uvs; // u, v pairs
    std::vector<int32_t> indices;
    std::vector<V3> normals;
    V3 boxMin{}, boxMax{};

    // Replaces each inner path point by an arc from a point on the incoming leg to one on the
    // outgoing leg. The first and last path points are added unchanged.
    void RoundCorners()
    {
        constexpr float kRadians = 3.1415927f / 180.0f;
        const V3 up{0.0f, 1.0f, 0.0f};
        rounded.clear();
        rounded.push_back(path[0]);
        V3 prevDir = Unit(path[1] - path[0]);
        V3 side = Unit(Cross(prevDir, up));
        for (size_t i = 1; i + 1 < path.size(); ++i)
        {
            const V3 p = path[i], raw = path[i + 1] - p;
            V3 newSide = side;
            // The side is kept when the turn's axis is within a degree of horizontal, that is,
            // when the path only pitches up or down; a leg going straight up would have no side of
            // its own. This path turns about the vertical, an angle of 0 or 180, so its side is
            // worked out anew at every corner.
            if (std::fabs(Degrees(Cross(prevDir, raw), up) - 90.0f) >= 1.0f)
                newSide = Unit(Cross(raw, up));
            const V3 nextDir = Unit(raw);
            // A bend under one degree gets no arc; its point stays as it is.
            if (Degrees(nextDir, prevDir) < 1.0f)
                rounded.push_back(p);
            else
            {
                // An arc may use at most half of the shorter leg, so two corners sharing a leg
                // cannot overlap.
                const float halfShort = std::min(Length(p - path[i - 1]), Length(raw)) * 0.5f;
                V3 bis = Unit(-prevDir + nextDir);
                // Legs with the same side turn within a vertical plane; the bisector then comes
                // from the ribbon's surface normals along the two legs.
                if (Length(bis) < 1e-4f || Length(side - newSide) < 1e-4f)
                    bis = Unit(-Cross(prevDir, side) - Cross(nextDir, newSide));
                // For a right angle the bisector lies at 135 degrees to the incoming direction, so
                // d = 1 / sin 135 = 1.414, the distance from corner to arc centre, and t = sqrt(2
                // - 1) = 1, the distance from corner to where the arc starts.
                const float theta = Degrees(prevDir, bis) * kRadians;
                float d = kRadius / std::sin(theta);
                float t = std::sqrt(d * d - kRadius * kRadius);
                if (t > halfShort)
                {
                    t = halfShort;
                    // theta is over 90 degrees when the bisector points into the turn, so the
                    // cosine and this d are negative, and the arc centre is then found in outer
                    // instead of inner.
                    d = t / std::cos(theta);
                }
                const V3 inner = p + bis * d, outer = p - bis * d;
                const V3 a = p - prevDir * t, b = p + nextDir * t;
                // The true centre is the one whose radius to a stands at right angles to the
                // incoming leg. Testing for that covers both signs of d.
                const V3 centre = std::fabs(Dot(a - inner, prevDir)) < 1e-4f ? inner : outer;
                const V3 axis = Unit(Cross(prevDir, nextDir));
                const float arc = Degrees(a - centre, b - centre);
                // Rounds to the nearest whole segment: 90 / 15 + 0.5 = 6.5 gives 6.
                const int32_t k = static_cast<int32_t>(arc / kDegreesPerSegment + 0.5f);
                rounded.push_back(a);
                V3 r = a - centre;
                // Adds the k - 1 points between the ends, here 5, by turning r a step at a time.
                // The ends a and b are pushed as computed, so rounding from the repeated turns
                // does not reach them, and a right angle yields 7 points. With k at 0 or 1 the
                // body does not run, so there is no division by zero.
                for (int32_t j = 0; j + 1 < k; ++j)
                {
                    r = Turn(r, axis, arc / static_cast<float>(k) * kRadians);
                    rounded.push_back(centre + r);
                }
                rounded.push_back(b);
            }
            side = newSide;
            prevDir = nextDir;
        }
        rounded.push_back(path.back());
        // Compacts in place: a point is kept only if it lies at least 0.001 from the last one
        // kept. Arcs cut to half a leg can end where the next begins, and such a pair would give
        // Edges a segment without direction.
        size_t kept = 1;
        for (size_t i = 1; i < rounded.size(); ++i)
            if (Length(rounded[i] - rounded[kept - 1]) >= 0.001f)
                rounded[kept++] = rounded[i];
        rounded.resize(kept);
    }

    // The two edge points of every rounded point and the length along the ribbon there.
    void Edges()
    {
        // The ribbon's up direction; it changes sign when the path folds over, and stays so until
        // the next fold.
        V3 n{0.0f, 1.0f, 0.0f};
        const size_t count = rounded.size();
        const std::vector<V3>& p = rounded;
        // Point i owns entries 2i (left) and 2i + 1 (right), the layout Triangles counts on.
        edges.resize(2 * count);
        lengths.resize(count);
        V3 prevDir = Unit(p[1] - p[0]);
        V3 side = Unit(Cross(prevDir, n));
        edges[0] = p[0] - side * (kWidth * 0.5f);
        edges[1] = p[0] + side * (kWidth * 0.5f);
        lengths[0] = 0.0f;
        float v = 0.0f;
        for (size_t i = 1; i + 1 < count; ++i)
        {
            const V3 nextDir = Unit(p[i + 1] - p[i]);
            V3 newSide = Unit(Cross(nextDir, n));
            // Either the segment runs along n and has no side, or its side has flipped to the
            // opposite. Keeping the old side and turning n over saves the ribbon from a half twist
            // at this point.
            if (Length(newSide) == 0.0f || Length(newSide + side) < 1e-4f)
            {
                n = -n;
                newSide = side;
            }
            const V3 b = Unit(side + newSide);
            // Widens the joint so that the ribbon keeps its width on both sides of the bend. At a
            // 15-degree joint inside an arc the angle is 82.5 or 97.5 degrees, and m = 1 / 0.9914
            // = 1.0086.
            const float m = kWidth / std::sin(Degrees(prevDir, b) * (3.1415927f / 180.0f));
            const V3 left = p[i] - b * (m * 0.5f), right = p[i] + b * (m * 0.5f);
            // The length grows by the mean of the left and right edge, since in a bend the outer
            // edge is longer than the inner.
            v += (Length(left - edges[2 * i - 2]) + Length(right - edges[2 * i - 1])) * 0.5f;
            edges[2 * i] = left;
            edges[2 * i + 1] = right;
            lengths[i] = v;
            side = newSide;
            prevDir = nextDir;
        }
        // The end is cut square with the last segment's side, and its length is added along the
        // centre line.
        edges[2 * count - 2] = p[count - 1] - side * (kWidth * 0.5f);
        edges[2 * count - 1] = p[count - 1] + side * (kWidth * 0.5f);
        lengths[count - 1] = v + Length(p[count - 1] - p[count - 2]);
    }

    // Two faces of two triangles a quad, every corner its own vertex, u 1 on edge A and 0 on edge B
    // (mirrored on the back face).
    void Triangles()
    {
        // For this path 1388 rounded points make 1387 quads and 16644 corners. There must be at
        // least one rounded point, or the unsigned subtraction wraps round.
        const size_t quads = rounded.size() - 1, total = quads * kCornersPerQuad;
        vertices.resize(total);
        uvs.resize(2 * total);
        indices.resize(total);
        size_t out = 0;
        // Appends one corner. Corners are not shared between triangles, so each index equals its
        // own position.
        auto corner = [&](size_t vertex, float u, float v)
        {
            vertices[out] = edges[vertex];
            uvs[2 * out] = u;
            uvs[2 * out + 1] = v;
            indices[out] = static_cast<int32_t>(out);
            ++out;
        };
        for (size_t q = 0; q < quads; ++q)
        {
            // a and b are the left and right edge at the quad's start, c and d those at its end.
            const size_t a = 2 * q, b = a + 1, c = a + 2, d = a + 3;
            const float v0 = lengths[q], v1 = lengths[q + 1];
            // The comma operator runs these calls from left to right, and that order sets the
            // winding. The last two lines hold the same triangles with two corners swapped, so
            // their normals point the other way.
            corner(a, 1, v0), corner(b, 0, v0), corner(c, 1, v1);
            corner(c, 1, v1), corner(b, 0, v0), corner(d, 0, v1);
            corner(b, 1, v0), corner(a, 0, v0), corner(c, 0, v1);
            corner(b, 1, v0), corner(c, 0, v1), corner(d, 1, v1);
        }
    }

    // What the ribbon asks of its mesh: each vertex's normal (its triangle's: every corner is a vertex of
    // its own, and the indices run 0, 1, 2...) and the box of the vertices.
    void NormalsAndBox()
    {
        const size_t count = vertices.size();
        normals.resize(count);
        const V3* v = vertices.data();
        V3* out = normals.data();
        for (size_t t = 0; t + 2 < count; t += 3)
        {
            const V3 face = Cross(v[t + 1] - v[t], v[t + 2] - v[t]);
            const float length = Length(face);
            // A triangle without area keeps its zero vector as the normal instead of dividing by
            // zero.
            const V3 n = length != 0.0f ? face * (1.0f / length) : face;
            out[t] = n;
            out[t + 1] = n;
            out[t + 2] = n;
        }
        // Starting from the first vertex needs at least one to exist, which one quad guarantees.
        V3 low = v[0], high = v[0];
        for (size_t i = 1; i < count; ++i)
        {
            low = {std::min(low.x, v[i].x), std::min(low.y, v[i].y), std::min(low.z, v[i].z)};
            high = {std::max(high.x, v[i].x), std::max(high.y, v[i].y), std::max(high.z, v[i].z)};
        }
        boxMin = low;
        boxMax = high;
    }

    void Build()
    {
        RoundCorners();
        Edges();
        Triangles();
        NormalsAndBox();
    }
};

struct Scene
{
    Ref<OstrevanPlugins::RibbonMesh> ribbon;
    Ref<QuarnEngine::MeshFilter> filter;
    PlainRibbon peer;

    void Create()
    {
        Ref<QuarnEngine::GameObject> go = GameBenchEngine::MakeObject("route preview");
        filter = go->AddComponent<QuarnEngine::MeshFilter>();
        ribbon = go->AddComponent<OstrevanPlugins::RibbonMesh>();
        ribbon->cornerStyle = OstrevanPlugins::RibbonCornerStyle::Rounded;
        ribbon->width = kWidth;
        ribbon->cornerRadius = kRadius;
        ribbon->degreesPerSegment = kDegreesPerSegment;
        ribbon->doubleSided = true;
        // Only the points added below may count, or the two sides would build different paths.
        ribbon->points->Clear();
        for (int32_t i = 0; i < kPathPoints; ++i)
        {
            // Integer division makes x and z step by turns: (0, 0), (3, 0), (3, 3), (6, 3) and so
            // on, up to (300, 297).
            const QuarnEngine::Vector3 p{kLeg * static_cast<float>((i + 1) / 2), 0.0f, kLeg * static_cast<float>(i / 2)};
            ribbon->points->Add(p);
            peer.path.push_back(V3{p.x, p.y, p.z});
        }
    }
};

// Callers fetch the scene before their timed loop, so starting the engine is not measured. The
// scene is never deleted and so outlives every reference to it.
Scene& TheScene()
{
    static Scene* s_Scene = nullptr;
    if (s_Scene == nullptr)
    {
        GameBenchEngine::Start();
        s_Scene = new Scene();
        s_Scene->Create();
    }
    return *s_Scene;
}

// One build and what its draw works out first.
void BuildForFrame(Scene& scene)
{
    scene.ribbon->BuildMesh();
    // Without this the normals and bounds would stay pending and fall outside the ribbon's time,
    // while the peer works out its own in every build.
    GetNativeOfScriptObject<::Mesh>(scene.ribbon->mesh.Get()).FinishPendingWork();
}

// The tolerance is absolute up to a magnitude of 1 and scales with b above it: 1e-4 allows 0.03 at
// a coordinate of 300.
bool Near(float a, float b, float tolerance) { return std::fabs(a - b) <= tolerance * std::max(1.0f, std::fabs(b)); }

// Both sides built once and compared corner by corner.
void CheckSides(Scene& scene)
{
    scene.ribbon->BuildMesh();
    scene.peer.Build();
    const PlainRibbon& peer = scene.peer;
    // 2 ends and 198 corners of 7 points make 1388. The count also shows that no point was dropped
    // as a near duplicate.
    CheckResult(peer.rounded.size() == static_cast<size_t>(2 + (kPathPoints - 2) * 7), "an arc of seven points a corner");
    Ref<QuarnEngine::Mesh> mesh = scene.filter->get_sharedMesh();
    CheckResult(mesh && mesh == scene.ribbon->mesh, "the ribbon's mesh is on the filter");
    Ref<System::Array<QuarnEngine::Vector3>> vertices = mesh->get_vertices();
    Ref<System::Array<QuarnEngine::Vector2>> uvs = mesh->get_uv();
    Ref<System::Array<int32_t>> indices = mesh->get_triangles();
    Ref<System::Array<QuarnEngine::Vector3>> normals = mesh->get_normals();
    const size_t total = peer.vertices.size();
    // Lengths first, because the loop below indexes every array up to the peer's total.
    CheckResult(static_cast<size_t>(vertices->Length()) == total && static_cast<size_t>(uvs->Length()) == total &&
                    static_cast<size_t>(indices->Length()) == total && static_cast<size_t>(normals->Length()) == total,
                "as many vertices, UVs and indices as the peer");
    const AABB& box = GetNativeOfScriptObject<::Mesh>(mesh.Get()).GetBounds();
    const Vector3f low = box.GetMin(), high = box.GetMax();
    CheckResult(Near(low.x, peer.boxMin.x, 1e-4f) && Near(low.y, peer.boxMin.y, 1e-4f) &&
                    Near(low.z, peer.boxMin.z, 1e-4f) && Near(high.x, peer.boxMax.x, 1e-4f) &&
                    Near(high.y, peer.boxMax.y, 1e-4f) && Near(high.z, peer.boxMax.z, 1e-4f),
                "the peer's box is the mesh's bounds");
    for (size_t i = 0; i < total; ++i)
    {
        const QuarnEngine::Vector3 v = (*vertices)[static_cast<int32_t>(i)];
        const QuarnEngine::Vector2 uv = (*uvs)[static_cast<int32_t>(i)];
        CheckResult(Near(v.x, peer.vertices[i].x, 1e-4f) && Near(v.y, peer.vertices[i].y, 1e-4f) &&
                        Near(v.z, peer.vertices[i].z, 1e-4f),
                    "the peer's vertices are the ribbon's");
        CheckResult(Near(uv.x, peer.uvs[2 * i], 1e-4f) && Near(uv.y, peer.uvs[2 * i + 1], 1e-4f),
                    "the peer's UVs are the ribbon's");
        // Indices must match exactly; only the computed floats get a tolerance.
        CheckResult((*indices)[static_cast<int32_t>(i)] == peer.indices[i], "the peer's indices are the ribbon's");
        const QuarnEngine::Vector3 n = (*normals)[static_cast<int32_t>(i)];
        CheckResult(Near(n.x, peer.normals[i].x, 1e-4f) && Near(n.y, peer.normals[i].y, 1e-4f) &&
                        Near(n.z, peer.normals[i].z, 1e-4f),
                    "the peer's normals are the ribbon's");
    }
}

void BM_RibbonBuildRounded(benchmark::State& state)
{
    Scene& scene = TheScene();
    // Besides comparing, this builds each side once, so the first timed build is not the one that
    // first fills the buffers.
    CheckSides(scene);
    for (auto _ : state)
        BuildForFrame(scene);
}
BENCHMARK(BM_RibbonBuildRounded)->Unit(benchmark::kMicrosecond);

void BM_RibbonPlainLoopPeer(benchmark::State& state)
{
    Scene& scene = TheScene();
    CheckSides(scene);
    for (auto _ : state)
    {
        scene.peer.Build();
        // The results are not read again in the loop; handing the pointers over keeps the compiler
        // from dropping the work that fills the arrays.
        benchmark::DoNotOptimize(scene.peer.vertices.data());
        benchmark::DoNotOptimize(scene.peer.uvs.data());
        benchmark::DoNotOptimize(scene.peer.indices.data());
    }
}
BENCHMARK(BM_RibbonPlainLoopPeer)->Unit(benchmark::kMicrosecond);

int CheckGoals()
{
    Scene& scene = TheScene();
    CheckSides(scene);
    // The ribbon comes first and the peer second, so the ratio is ribbon time over peer time and
    // 2.0 is its upper limit.
    const bool met = MeetsRatioGoals({{"200-point rounded ribbon build / its plain-loop peer", 2.0,
                                       [&] { BuildForFrame(scene); },
                                       [&]
                                       {
                                           scene.peer.Build();
                                           benchmark::DoNotOptimize(scene.peer.vertices.data());
                                       }}},
                                     20, kMinimumPairs);
    return met ? 0 : kGoalMissedStatus;
}
} // namespace RibbonMeshBench

int main(int argc, char** argv)
{
    // Comes before the first TheScene call, so the engine too is started with the pinning already
    // in place.
    PinToOneCore();
    if (argc == 2 && std::strcmp(argv[1], "--check-goals") == 0)
        return RibbonMeshBench::CheckGoals();
    return RunInterleavedRepetitions(argc, argv, 5);
}
