// Light culling of 1,000 point and spot lights (seeded positions and ranges) for one camera, and the
// per-object light lists of 10,000 render nodes under the culled lights, on the engine's job queue,
// against plain single-threaded loops: one making the same sphere and plane tests, screen rects and
// light records in the same order (compared field by field once), one the same box tests and
// importance sorts over the same records, in the same process. Goals: with one job worker at most
// 1.5x the loop's wall time; with seven, faster than the loop. `--check-goals` times each pair in turn
// over 9 interleaved rounds (medians) per worker count and exits 1 when a goal is missed.
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/Transform/Transform.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/Culling/PerObjectLightCulling.h"
#include "Runtime/Camera/LightHooks.h"
#include "Runtime/Camera/RenderNode.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/LightData/ActiveLights.h"
#include "Runtime/LightData/Light.h"
#include "Runtime/LightData/LightCulling.h"
#include "Runtime/LightData/LightManager.h"
#include "Runtime/LightData/LightUtil.h"
#include "Startup/EngineStartup.h"
#include "bench/CheckResult.h"
#include "bench/InterleavedRepetitions.h"
#include "bench/MedianTime.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

namespace LightCullingBenchImpl
{
// Every third light, starting with the first, is a spot, so 1,000 lights give 334 spots and 666
// points.
constexpr int kLights = 1000;
constexpr int kNodes = 10000;

// A fixed 800 by 600 size for the camera, so the view does not depend on a window or display.
Vector2f BenchScreen()
{
    return Vector2f(800.0f, 600.0f);
}

// Holds the one input both sides read and the plain loops' output. The constructor makes the
// lights and nodes, then culls once with the jobs to fill `active`, which both per-object sides
// take as their light list. Loop rewrites `groups` and `records`, and ObjectLoop rewrites
// `entries` and `offsets`; the lights, nodes and culling parameters stay as built, so each call
// does the same work.
struct Scene
{
    Scene()
    {
        // Set before the camera is created and asked for its culling parameters, so that a screen
        // size read on the way is the fixed one.
        SetCameraScreenSizeSource(&BenchScreen);
        static const char* const cameraComponents[] = {"Transform", "Camera", nullptr};
        static const char* const lightComponents[] = {"Transform", "Light", nullptr};
        camera = CreateActiveGameObjectWithComponents("camera", cameraComponents).QueryComponent<Camera>();
        camera->GetCullingParameters(parameters);
        // A constant seed gives the same scene on every run of one build. The distributions' exact
        // values are left to the standard library, so another library may place the lights
        // differently and change the counts.
        std::mt19937 random(1234u);
        std::uniform_real_distribution<float> across(-60.0f, 60.0f), depth(-20.0f, 120.0f), reach(1.0f, 12.0f);
        for (int i = 0; i < kLights; ++i)
        {
            GameObject& object = CreateActiveGameObjectWithComponents("light", lightComponents);
            object.QueryTransform()->SetPosition(Vector3f(across(random), across(random) * 0.5f, depth(random)));
            Light& light = *object.QueryComponent<Light>();
            light.SetType(i % 3 == 0 ? LightType::kSpot : LightType::kPoint);
            light.SetRange(reach(random));
            // Comes after the position, type and range are set, because Loop reads the light's
            // shared data directly, including values derived from these such as the spot angle
            // terms.
            GetLightManagerPtr()->EnsureLightUpToDate(light);
            // Loop visits the lights in this order and RecordsAgree compares by index, so the
            // order of creation is part of what the two sides must agree on.
            lights.push_back(&light);
        }
        std::uniform_real_distribution<float> size(0.2f, 2.0f);
        for (int i = 0; i < kNodes; ++i)
        {
            RenderNode node{};
            const Vector3f centre(across(random), across(random) * 0.5f, depth(random));
            const float extent = size(random);
            // The local box is centred on zero and placed by this translation, so the world box
            // and the placed local box describe the same cube. `extent` is half an edge: 0.2 to
            // 2.0 gives cubes 0.4 to 4 wide.
            node.localToWorld.SetTranslate(centre);
            node.worldAABB = AABB(centre, Vector3f(extent, extent, extent));
            node.localAABB = AABB(Vector3f(0, 0, 0), Vector3f(extent, extent, extent));
            node.lightmapIndex = kNoLightmapIndex;
            node.realtimeLightmapIndex = kNoLightmapIndex;
            nodes.GetNodeArray().push_back(node);
        }
        CullResults results;
        results.parameters = parameters;
        LightHooks::CullLights(results);
        // The culling jobs write into `results`, so they must have finished before the copy. The
        // copy is needed because `results` ends with the constructor while `active` serves every
        // later call.
        SyncFence(results.activeLightsFence);
        active.CopyFrom(results.activeLights);
    }
    // The scene is a function-local static, so this runs at exit, after main has destroyed the job
    // queue.
    ~Scene() { nodes.GetNodeArray().clear(); }

    // The view's depth axis and its near and far distances along it, as records measure them.
    struct Depths
    {
        Vector3f forward;
        float offset = 0.0f;
        float nearDistance = 0.0f;
        float farDistance = 0.0f;
    };

    // Plane normals point into the view, so the near plane's normal is the view direction and the
    // far plane's is its opposite, which is why the two w terms have different signs. With the
    // camera at 5 along the axis and planes at 0.3 and 100 from it, near w is -5.3 and far w is
    // 105: 5.3 - 5 = 0.3 and 105 - 5 = 100. Adding `offset` to a point's dot product with
    // `forward` gives its depth from the camera.
    Depths ViewDepths() const
    {
        const Vector4f& nearPlane = parameters.cullingPlanes[LightCulling::kNearViewPlane];
        const Vector4f& farPlane = parameters.cullingPlanes[LightCulling::kFarViewPlane];
        Depths depths;
        depths.forward = Vector3f(nearPlane.x, nearPlane.y, nearPlane.z);
        const float cameraDepth = Dot(depths.forward, parameters.position);
        depths.offset = -cameraDepth;
        depths.nearDistance = -nearPlane.w - cameraDepth;
        depths.farDistance = farPlane.w - cameraDepth;
        return depths;
    }

    // The viewport rect of the points' projection, clamped to the view; false when it is empty.
    bool ProjectedRect(const Vector3f* points, int count, Rectf& rect) const
    {
        const Matrix4x4f& m = parameters.worldToClipMatrix;
        // Starting from the largest and the most negative float lets the first projected point set
        // all four limits.
        float minX = std::numeric_limits<float>::max(), maxX = -minX, minY = minX, maxY = -minX;
        for (int i = 0; i < count; ++i)
        {
            const Vector3f& q = points[i];
            const float w = m.Get(3, 0) * q.x + m.Get(3, 1) * q.y + m.Get(3, 2) * q.z + m.Get(3, 3);
            // A point at or behind the camera's plane has no usable projection: dividing by w
            // would blow up or mirror it. One such point makes the rect the whole view, which can
            // be too large but never cuts off a visible part.
            if (w <= 1e-5f)
            {
                rect = Rectf(0.0f, 0.0f, 1.0f, 1.0f);
                return true;
            }
            const float x = (m.Get(0, 0) * q.x + m.Get(0, 1) * q.y + m.Get(0, 2) * q.z + m.Get(0, 3)) / w;
            const float y = (m.Get(1, 0) * q.x + m.Get(1, 1) * q.y + m.Get(1, 2) * q.z + m.Get(1, 3)) / w;
            minX = std::min(minX, x), maxX = std::max(maxX, x), minY = std::min(minY, y), maxY = std::max(maxY, y);
        }
        // Clamping each side to its own limit turns a rect beyond the view inside out, which the
        // next test catches: x from 1.2 to 1.5 becomes 1.2 to 1.0 and is refused. On refusal
        // `rect` is left unwritten.
        minX = std::max(minX, -1.0f), minY = std::max(minY, -1.0f);
        maxX = std::min(maxX, 1.0f), maxY = std::min(maxY, 1.0f);
        if (minX >= maxX || minY >= maxY)
            return false;
        // Clip coordinates from -1 to 1 become viewport coordinates from 0 to 1, stored as corner
        // and size: x from -0.5 to 0.5 gives x 0.25 and width 0.5.
        rect = Rectf((minX + 1.0f) * 0.5f, (minY + 1.0f) * 0.5f, (maxX - minX) * 0.5f, (maxY - minY) * 0.5f);
        return true;
    }

    // The loop: each light's sphere against the planes; one that meets the view gets its screen rect
    // (a spot's pyramid or the sphere's box projected), one within twice its radius a fade; each
    // kept light's record (what the light's consumers read: its values, depth range, bounds), in
    // groups of on-screen spot, point and area lights, then per kind the near and the seen off-screen.
    void Loop()
    {
        // Clearing keeps each vector's capacity, so after the first call the loop mostly writes
        // into memory it already has.
        for (std::vector<ActiveLight>& group : groups)
            group.clear();
        const Depths depths = ViewDepths();
        for (Light* light : lights)
        {
            const SharedLightData& data = light->GetLightData();
            const Vector3f c = data.GetPosition();
            const bool spot = data.GetType() == LightType::kSpot;
            // A spot's sphere is centred on its tip and must reach the rim of the cone's far end,
            // which is farther than the range: a range of 10 with a half angle of 30 degrees gives
            // 10 / 0.866, about 11.5.
            const float r = spot ? data.m_Range * data.m_InvCosHalfSpotAngle : data.GetRange();
            // Ends as the greatest distance by which the centre lies behind a single plane, and
            // stays 0 when the centre is inside them all. It is compared with the radius below, so
            // the planes need unit normals.
            float outside = 0.0f;
            for (int p = 0; p < parameters.cullingPlaneCount; ++p)
            {
                const Vector4f& plane = parameters.cullingPlanes[p];
                const float d = plane.x * c.x + plane.y * c.y + plane.z * c.z + plane.w;
                outside = d < 0.0f ? std::max(outside, -d) : outside;
            }
            // With r = 4, a centre 3 outside still meets the view and has fade 1; at 6 the fade is
            // 1 - (6 - 4) / 4 = 0.5; at 8 it would reach 0, and the light is dropped here.
            if (outside >= 2.0f * r)
                continue;
            // A sphere's box fills all eight points; a spot fills only the first five, its tip and
            // the four far corners, and the code below reads no more than those.
            Vector3f points[8];
            if (spot)
            {
                const Matrix4x4f& m = data.m_LightToWorld;
                const Vector3f forward = m.GetAxis(2), right = m.GetAxis(0), up = m.GetAxis(1);
                // Dividing by the cotangent is multiplying by the tangent: half the side of the
                // square that encloses the cone's end. At a half angle of 45 degrees it equals the
                // range.
                const float h = data.m_Range / data.m_CotanHalfSpotAngle;
                const Vector3f far = c + forward * data.m_Range;
                points[0] = c;
                points[1] = far + right * h + up * h;
                points[2] = far - right * h + up * h;
                points[3] = far + right * h - up * h;
                points[4] = far - right * h - up * h;
            }
            else
                for (int corner = 0; corner < 8; ++corner)
                    points[corner] = Vector3f(c.x + ((corner & 1) ? r : -r), c.y + ((corner & 2) ? r : -r),
                                              c.z + ((corner & 4) ? r : -r));
            ActiveLight record;
            // Keeps the address of the light's shared data, not a copy; RecordsAgree matches
            // lights by this address.
            record.light = &data;
            record.bakingOutput = data.m_BakingOutput;
            record.bakeClass = LightCulling::GetBakeClass(data);
            record.cullingMask = data.m_CullingMask;
            record.hasCookie = data.m_HasCookie;
            record.cookie = data.m_CookieRecord;
            record.renderMode = data.m_RenderMode;
            record.type = data.GetType();
            record.position = c;
            record.range = data.GetRange();
            record.luminanceIntensity = LightCulling::LuminanceIntensity(data);
            record.boundingSphere = Vector4f(c.x, c.y, c.z, r);
            Rectf rect;
            // The sphere test runs first and skips the projection for lights outside the view.
            // `rect` is set only when both parts hold, so it is read further down only for
            // on-screen records. A light can meet the planes and still project to nothing; it is
            // then off-screen with a fade of 1.
            record.isOnScreen = outside < r && ProjectedRect(points, spot ? 5 : 8, rect);
            record.visibilityFade = outside < r ? 1.0f : 1.0f - (outside - r) / r;
            const float z = Dot(depths.forward, c) + depths.offset;
            if (spot)
            {
                float nearest = std::numeric_limits<float>::max(), farthest = -nearest;
                Vector3f low = points[0], high = points[0];
                for (int i = 0; i < 5; ++i)
                {
                    const float depth = Dot(depths.forward, points[i]) + depths.offset;
                    nearest = std::min(nearest, depth), farthest = std::max(farthest, depth);
                    low = Vector3f(std::min(low.x, points[i].x), std::min(low.y, points[i].y), std::min(low.z, points[i].z));
                    high = Vector3f(std::max(high.x, points[i].x), std::max(high.y, points[i].y),
                                    std::max(high.z, points[i].z));
                }
                // The margins make a light that comes just short of a plane count as crossing it:
                // a near distance of 0.3 is tested as 0.3003 and a far distance of 100 as 99.9.
                record.crossesNearPlane = depths.nearDistance * 1.001f >= nearest;
                record.crossesFarPlane = depths.farDistance * 0.999f <= farthest;
                // Takes a spot off-screen when its volume starts beyond the far plane though its
                // sphere still meets it. With the far plane at 100, a tip at depth 102 facing away
                // and r = 11, the sphere begins at 91 but the pyramid at 102. The larger of the
                // two depths is used because the pyramid's corners stick out of the sphere.
                record.isOnScreen = record.isOnScreen && !(depths.farDistance < std::max(nearest, z - r));
                record.bounds = AABB((low + high) * 0.5f, (high - low) * 0.5f);
                record.shadowDepth = std::max(nearest, z - r);
            }
            else
            {
                // The crossing tests use a span wider than the sphere, while `shadowDepth` uses
                // the plain radius: z = 10 and r = 2 test 7.46 to 12.54, but the shadow depth is
                // 8.
                record.crossesNearPlane = depths.nearDistance * 1.001f >= z - 1.27f * r;
                record.crossesFarPlane = depths.farDistance * 0.999f <= z + 1.27f * r;
                record.bounds = AABB(c, Vector3f(r, r, r));
                record.shadowDepth = z - r;
            }
            record.isOffScreen = !record.isOnScreen;
            record.screenRects[0] = record.isOnScreen ? rect : Rectf(0.0f, 0.0f, 0.0f, 0.0f);
            const int kind = spot ? 0 : 1;
            // On-screen spots go to group 0 and points to 1. Off-screen spots go to 3 when only
            // near the view and 4 when their sphere meets it, points to 5 and 6. A near point
            // light gives 3 + 2 * 1 + 0 = 5. Groups 2, 7 and 8 stay empty without area lights.
            groups[record.isOnScreen ? kind : 3 + 2 * kind + (outside < r ? 1 : 0)].push_back(record);
        }
        // Joining the groups by index, each still in the lights' order, gives the sequence the
        // jobs' records are compared with position by position.
        records.clear();
        for (const std::vector<ActiveLight>& group : groups)
            records.insert(records.end(), group.begin(), group.end());
        benchmark::DoNotOptimize(records.data());
    }

    // The jobs' records against the loop's, field by field.
    bool RecordsAgree(const ActiveLights& culled) const
    {
        if (culled.lights.size() != records.size())
            return false;
        for (size_t i = 0; i < records.size(); ++i)
        {
            const ActiveLight& a = culled.lights[i];
            const ActiveLight& b = records[i];
            // Floats are compared exactly, without a tolerance, so the arithmetic in Loop has to
            // keep its form and order: a regrouped sum can change the last bit and fail the check.
            if (a.light != b.light || a.isOnScreen != b.isOnScreen || a.isOffScreen != b.isOffScreen ||
                a.visibilityFade != b.visibilityFade || !(a.boundingSphere == b.boundingSphere) ||
                a.screenRects[0] != b.screenRects[0] || !(a.bounds.m_Center == b.bounds.m_Center) ||
                !(a.bounds.m_Extent == b.bounds.m_Extent) || a.crossesNearPlane != b.crossesNearPlane ||
                a.crossesFarPlane != b.crossesFarPlane || a.shadowDepth != b.shadowDepth ||
                a.luminanceIntensity != b.luminanceIntensity || a.range != b.range || a.bakeClass != b.bakeClass ||
                a.cullingMask != b.cullingMask || a.renderMode != b.renderMode || a.type != b.type)
                return false;
        }
        return true;
    }

    // Overwrites `records` with a fresh pass of the loop, so the comparison never uses an older
    // result. Its callers keep it outside the timed work.
    bool JobsAgree()
    {
        CullResults results;
        results.parameters = parameters;
        LightHooks::CullLights(results);
        SyncFence(results.activeLightsFence);
        Loop();
        return RecordsAgree(results.activeLights);
    }

    // The timed side of the culling pair. Waiting on the fence before returning puts the whole of
    // the jobs' work inside the measurement, along with making and destroying the results.
    size_t Jobs()
    {
        CullResults results;
        results.parameters = parameters;
        LightHooks::CullLights(results);
        SyncFence(results.activeLightsFence);
        return results.activeLights.lights.size();
    }

    // The per-object loop: each node against each culled light (its box against the light's sphere,
    // then the sphere against the node's placed box; spots through the same cone test as the jobs),
    // the importances, and each node's list sorted.
    size_t ObjectLoop()
    {
        entries.clear();
        offsets.clear();
        for (const RenderNode& node : nodes.GetNodeArray())
        {
            const size_t start = entries.size();
            // Node n's lights are the entries from offsets[n] up to offsets[n + 1]. Three lights
            // on the first node and none on the second give 0, 3, 3; the push after the loop
            // closes the last node's range.
            offsets.push_back(static_cast<int32_t>(start));
            const Vector3f& centre = node.worldAABB.m_Center;
            for (size_t i = 0; i < active.lights.size(); ++i)
            {
                const ActiveLight& light = active.lights[i];
                const Geometry::Sphere sphere{light.position, light.range};
                const bool reaches = light.type == LightType::kSpot
                                         ? PerObjectLightCulling::SpotLightAffects(light, 1u, false, node)
                                         : Geometry::IntersectAABBSphere(node.worldAABB, sphere) &&
                                               Geometry::IntersectSphereOrientedBox(sphere, node.localAABB,
                                                                                    node.localToWorld, 0);
                if (!reaches)
                    continue;
                // Both distance and range are passed squared, which avoids a square root for each
                // pair. The distance is taken from the centre of the node's world box.
                const float importance =
                    light.luminanceIntensity *
                    LightUtil::AttenuationImportance(SqrMagnitude(centre - light.position), light.range * light.range);
                entries.push_back({static_cast<int32_t>(i), importance});
            }
            // Sorts only the part added for this node, strongest first, leaving earlier nodes'
            // lists in place. Lights of equal importance may come out in any order.
            std::sort(entries.begin() + static_cast<std::ptrdiff_t>(start), entries.end(),
                      [](const LightEntry& a, const LightEntry& b) { return a.importance > b.importance; });
        }
        offsets.push_back(static_cast<int32_t>(entries.size()));
        benchmark::DoNotOptimize(entries.data());
        return entries.size();
    }

    // The lists are made anew for each call, and their size is read only after the fence, once the
    // jobs have filled them.
    size_t ObjectJobs()
    {
        PerObjectLightLists lists(kMemTempJobAlloc);
        JobFence fence;
        PerObjectLightCulling::Schedule(fence, 1, nodes, active, lists);
        SyncFence(fence);
        return lists.entries.size();
    }

    Camera* camera = nullptr;
    SceneCullingParameters parameters;
    std::vector<Light*> lights;
    // On-screen spot, point and area records, then per kind the near and the seen off-screen ones
    // (the scene has no area lights).
    std::vector<ActiveLight> groups[9];
    std::vector<ActiveLight> records;
    RenderNodeQueue nodes{kMemDefault};
    ActiveLights active{kMemDefault};
    std::vector<LightEntry> entries;
    std::vector<int32_t> offsets;
};

// The scene is built on the first call, and its constructor schedules culling jobs, so the engine
// startup and the job queue must come before it.
Scene& GetScene()
{
    static Scene scene;
    return scene;
}

// Gives the mean microseconds per call over one batch, which spreads the clock's own cost over
// `calls`; that count must be above zero. Both sides of a pair go through the same wrapper and
// carry the same overhead.
double TimeCalls(const std::function<void()>& call, int calls)
{
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < calls; ++i)
        call();
    return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count() / calls;
}

int CheckGoals()
{
    constexpr int kPairs = 9;
    constexpr int kCalls = 50;
    Scene& scene = GetScene();
    // Grows the loop's vectors once before anything is timed.
    scene.Loop();
    CheckResult(scene.JobsAgree(), "the jobs and the loop made different records");
    // Compares the total number of listed lights, not the lists themselves, so the order of equal
    // importances has no effect here.
    CheckResult(scene.ObjectJobs() == scene.ObjectLoop(), "the per-object jobs and the loop listed different lights");
    bool met = true;
    struct Run
    {
        int workers;
        double bound;
    };
    for (const Run run : {Run{1, 1.5}, Run{7, 1.0}})
    {
        // The queue can be replaced here because every job call above waits for its own fence, so
        // none of that work is still running. The scene does not depend on the worker count and is
        // kept.
        DestroyJobQueue();
        CreateJobQueue("Job", "Worker", run.workers);
        const std::string name = std::to_string(kLights) + " lights, " + std::to_string(run.workers) +
                                 (run.workers == 1 ? " worker" : " workers") + ": jobs / the loop";
        const std::string objects = std::to_string(kNodes) + " nodes' light lists, " + std::to_string(run.workers) +
                                    (run.workers == 1 ? " worker" : " workers") + ": jobs / the loop";
        // The call stands to the left of `&& met` so that it runs even after a missed goal; the
        // other way round, a miss with one worker would skip the timing with seven.
        met = MeetsPairGoals({{name, run.bound, [&] { return TimeCalls([&] { scene.Jobs(); }, kCalls); },
                               [&] { return TimeCalls([&] { scene.Loop(); }, kCalls); }},
                              {objects, run.bound, [&] { return TimeCalls([&] { scene.ObjectJobs(); }, 5); },
                               [&] { return TimeCalls([&] { scene.ObjectLoop(); }, 5); }}},
                             kPairs) &&
              met;
    }
    return met ? 0 : kGoalMissedStatus;
}
} // namespace LightCullingBenchImpl

using namespace LightCullingBenchImpl;

static void BM_LightCullingLoop(benchmark::State& state)
{
    Scene& scene = GetScene();
    for (auto _ : state)
        scene.Loop();
    CheckResult(!scene.records.empty(), "the loop kept no light");
}

static void BM_LightCullingJobs(benchmark::State& state)
{
    Scene& scene = GetScene();
    size_t kept = 0;
    for (auto _ : state)
        kept = scene.Jobs();
    // The agreement check runs both sides again after the timed loop. The count is tested too,
    // since two empty results would also agree.
    CheckResult(kept > 0 && scene.JobsAgree(), "the jobs made other records than the loop");
}

static void BM_PerObjectLightsLoop(benchmark::State& state)
{
    Scene& scene = GetScene();
    size_t listed = 0;
    for (auto _ : state)
        listed = scene.ObjectLoop();
    CheckResult(listed > 0, "the loop listed no light");
}

static void BM_PerObjectLightsJobs(benchmark::State& state)
{
    Scene& scene = GetScene();
    size_t listed = 0;
    for (auto _ : state)
        listed = scene.ObjectJobs();
    CheckResult(listed == scene.ObjectLoop(), "the per-object jobs listed other lights than the loop");
}

// Wall time is used because the jobs work on other threads, which the main thread's CPU time would
// leave out; the loops use it too so that the figures compare.
BENCHMARK(BM_LightCullingLoop)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PerObjectLightsLoop)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PerObjectLightsJobs)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LightCullingJobs)->UseRealTime()->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    RunStartup(StartupStage::ObjectModel);
    GetMessageHandler().ResolveCallbacks();
    CreateJobQueue("Job", "Worker", 7);
    // Builds the scene now, so that its cost does not fall into the first benchmark that asks for
    // it.
    GetScene();
    int result = 0;
    // The goal check runs only when the flag is the sole argument; any other command line goes to
    // the benchmark runner.
    if (argc == 2 && std::strcmp(argv[1], "--check-goals") == 0)
        result = CheckGoals();
    else
        result = RunInterleavedRepetitions(argc, argv, 5);
    // Also ends the queue CheckGoals leaves behind, which is the last one it created and not the
    // one made above.
    DestroyJobQueue();
    return result;
}
