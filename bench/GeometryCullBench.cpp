// 100,000 boxes against a camera's six frustum planes: the packed four-planes-a-step test against a
// plain loop testing each box's eight corners against each plane (a box is out when all its corners
// lie behind one plane), the test a culling pass makes without the projected-radius form.
#include "Runtime/Geometry/BoundingUtils.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Math/Matrix4x4f.h"
#include "bench/CheckResult.h"
#include "bench/MedianTime.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

namespace
{
constexpr int kBoxes = 100000;

struct Scene
{
    std::vector<AABB> boxes;
    Geometry::Plane planes[6];

    Scene()
    {
        // A 60-degree frustum from z = -1 to -100 (the camera looks down -z): inside when n.p + d >= 0.
        const float s = 0.5f, c = 0.8660254f;
        planes[0] = Geometry::Plane(c, 0, -s, 0);
        planes[1] = Geometry::Plane(-c, 0, -s, 0);
        planes[2] = Geometry::Plane(0, c, -s, 0);
        planes[3] = Geometry::Plane(0, -c, -s, 0);
        planes[4] = Geometry::Plane(0, 0, -1, -1);
        planes[5] = Geometry::Plane(0, 0, 1, 100);
        std::mt19937 random(7);
        std::uniform_real_distribution<float> spread(-120.0f, 120.0f), depth(-150.0f, 20.0f), size(0.1f, 3.0f);
        boxes.reserve(kBoxes);
        for (int i = 0; i < kBoxes; ++i)
            boxes.emplace_back(Vector3f(spread(random), spread(random), depth(random)),
                               Vector3f(size(random), size(random), size(random)));
    }
};

const Scene& GetScene()
{
    static const Scene scene;
    return scene;
}

int CountPacked(const Scene& scene)
{
    Geometry::PlaneBlock blocks[2];
    const int packed = Geometry::PackPlanesForSimd(scene.planes, 6, blocks);
    int visible = 0;
    for (const AABB& box : scene.boxes)
        visible += Geometry::IntersectAABBPlanesSoA(box, blocks, packed) ? 1 : 0;
    return visible;
}

int CountByCorners(const Scene& scene)
{
    int visible = 0;
    Vector3f corners[8];
    for (const AABB& box : scene.boxes)
    {
        Geometry::GetAABBCorners(box, corners);
        bool inside = true;
        for (const Geometry::Plane& plane : scene.planes)
        {
            bool anyInFront = false;
            for (const Vector3f& corner : corners)
                anyInFront |= Geometry::SignedDistance(plane, corner) >= 0.0f;
            if (!anyInFront)
            {
                inside = false;
                break;
            }
        }
        visible += inside ? 1 : 0;
    }
    return visible;
}

void CheckCount(int visible)
{
    // The corner test and the projected-radius test agree on axis-aligned boxes against any plane, but
    // for a box whose nearest corner lies within rounding of a plane.
    static const int expected = CountByCorners(GetScene());
    const int difference = visible > expected ? visible - expected : expected - visible;
    CheckResult(difference <= 3 && visible > kBoxes / 20 && visible < kBoxes, "the two tests kept different boxes");
}
} // namespace

static void BM_GeometryCullPacked(benchmark::State& state)
{
    const Scene& scene = GetScene();
    int visible = 0;
    for (auto _ : state)
    {
        visible = CountPacked(scene);
        benchmark::DoNotOptimize(visible);
    }
    CheckCount(visible);
    state.SetItemsProcessed(state.iterations() * kBoxes);
}
BENCHMARK(BM_GeometryCullPacked)->Unit(benchmark::kMicrosecond);

static void BM_GeometryCullCornersLoop(benchmark::State& state)
{
    const Scene& scene = GetScene();
    int visible = 0;
    for (auto _ : state)
    {
        visible = CountByCorners(scene);
        benchmark::DoNotOptimize(visible);
    }
    CheckCount(visible);
    state.SetItemsProcessed(state.iterations() * kBoxes);
}
BENCHMARK(BM_GeometryCullCornersLoop)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    return RunBenchmarksOrGoals(argc, argv, {{"BM_GeometryCullPacked", "BM_GeometryCullCornersLoop", 0.5}}, 5);
}
