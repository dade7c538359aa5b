// A culling group of 100,000 spheres (seeded centres and radii) against one camera with four distance
// limits: the group's cull jobs on the engine's job queue against a plain single-threaded loop making
// the same plane and distance tests and writing the same state bytes, in the same process. Goals: with
// one job worker at most 1.5x the loop's wall time; with seven, faster than the loop. `--check-goals`
// times each pair in turn over 9 interleaved rounds (medians) per worker count and exits 1 when a goal
// is missed.
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CullingGroup.h"
#include "Runtime/Camera/SceneCulling.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Jobs/Jobs.h"
#include "Startup/EngineStartup.h"
#include "bench/CheckResult.h"
#include "bench/InterleavedRepetitions.h"
#include "bench/MedianTime.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace CullingGroupBenchImpl
{
constexpr int kSpheres = 100000;
constexpr int kLimits = 4;

Vector2f BenchScreen()
{
    return Vector2f(800.0f, 600.0f);
}

struct Scene
{
    Scene()
    {
        // The screen size source is installed before the camera is made and its culling parameters
        // are read.
        SetCameraScreenSizeSource(&BenchScreen);
        static const char* const cameraComponents[] = {"Transform", "Camera", nullptr};
        camera = CreateActiveGameObjectWithComponents("camera", cameraComponents).QueryComponent<Camera>();
        // Read once and kept: Loop and Jobs both test against this copy, so the two sides stay
        // comparable as long as the camera is not moved.
        camera->GetCullingParameters(parameters);
        std::mt19937 random(4321u);
        std::uniform_real_distribution<float> across(-80.0f, 80.0f), depth(-30.0f, 150.0f), size(0.1f, 3.0f);
        spheres.resize(kSpheres);
        // Braced initialisers run left to right, so the draws go to x, y, z and radius in that
        // order. The y draw is halved, giving -40 to 40.
        for (CullingBoundingSphere& s : spheres)
            s = CullingBoundingSphere{across(random), across(random) * 0.5f, depth(random), size(random)};
        // Squared distances in compare units: 10, 30, 60 and 100 units.
        for (int i = 0; i < kLimits; ++i)
            limits[i] = kDistances[i] * kDistances[i];
        group = std::make_unique<CullingGroup>();
        // The group is handed a raw pointer into the vector, so the vector must not be resized
        // from here on.
        group->SetBoundingSpheres(spheres.data());
        group->SetBoundingSphereCount(kSpheres);
        group->SetBoundingDistances(limits, kLimits);
        group->SetTargetCamera(camera->GetInstanceID());
        // The reference point is the origin, which lets Loop use a centre's coordinates directly
        // as its offset; another point would need subtracting there.
        group->SetReferencePoint(Vector3f(0.0f, 0.0f, 0.0f));
        manager.AddCullingGroup(*group);
        loopStates.resize(kSpheres);
    }
    // Runs before the members are destroyed, so the group leaves the manager's list while both
    // still exist.
    ~Scene() { manager.RemoveCullingGroup(*group); }

    // The loop: each sphere against the camera's planes and the four limits, the state byte written as
    // the jobs write it (the visibility bit cleared beyond the last limit).
    void Loop()
    {
        const Vector4f* planes = parameters.cullingPlanes;
        const int planeCount = parameters.cullingPlaneCount;
        for (int i = 0; i < kSpheres; ++i)
        {
            const CullingBoundingSphere& s = spheres[i];
            bool visible = true;
            // A sphere is rejected once its centre lies more than its radius behind a plane; the
            // first such plane ends the tests.
            for (int p = 0; p < planeCount && visible; ++p)
                visible = planes[p].x * s.x + planes[p].y * s.y + planes[p].z * s.z + planes[p].w >= -s.radius;
            // Comparing squares avoids a square root. A sphere at (0, 0, 31) with radius 2 gives
            // 961 - 4 = 957, which exceeds 100 and 900 but not 3600, so its band is 2.
            const float v = s.x * s.x + s.y * s.y + s.z * s.z - s.radius * s.radius;
            uint8_t band = 0;
            // Counting the exceeded limits gives the band's index because the limits ascend; 4
            // means beyond the last one.
            for (int l = 0; l < kLimits; ++l)
                band += v > limits[l] ? 1 : 0;
            loopStates[i] = visible && band < kLimits ? static_cast<uint8_t>(band | CullingGroupState::kVisible) : band;
        }
        benchmark::DoNotOptimize(loopStates.data());
    }

    void Jobs()
    {
        JobFence fence;
        ScheduleCullingGroupJobs(fence, parameters, camera->GetInstanceID(), 0, manager, JobFence());
        // The wait is part of the timed call, and the states may be read only after it.
        SyncFence(fence);
        benchmark::DoNotOptimize(group->GetStates());
    }

    // Meaningful only after both Loop and Jobs have run; whole bytes are compared, so band and
    // visibility must both agree.
    bool SameStates() const
    {
        for (int i = 0; i < kSpheres; ++i)
            if (group->GetState(i) != loopStates[i])
                return false;
        return true;
    }
    // Counts the loop's states, not the group's, so Loop must have run first.
    int VisibleCount() const
    {
        int count = 0;
        for (uint8_t state : loopStates)
            count += (state & CullingGroupState::kVisible) != 0 ? 1 : 0;
        return count;
    }

    static constexpr float kDistances[kLimits] = {10.0f, 30.0f, 60.0f, 100.0f};
    Camera* camera = nullptr;
    SceneCullingParameters parameters;
    std::vector<CullingBoundingSphere> spheres;
    float limits[kLimits] = {};
    CullingGroupManager manager;
    std::unique_ptr<CullingGroup> group;
    std::vector<uint8_t> loopStates;
};

Scene& GetScene()
{
    // Built on the first call, which main makes after engine startup and queue creation; later
    // callers share its state arrays.
    static Scene scene;
    return scene;
}

// Returns the mean microseconds per call; calls must be above zero. The std::function overhead
// falls once per call on both sides, not per sphere.
double TimeCalls(const std::function<void()>& call, int calls)
{
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < calls; ++i)
        call();
    return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count() / calls;
}

void CheckSameStates(Scene& scene)
{
    scene.Loop();
    scene.Jobs();
    CheckResult(scene.SameStates(), "the jobs and the loop wrote different sphere states");
    // A mixed result shows that the plane tests both accepted and rejected spheres; otherwise
    // equal states would prove little.
    CheckResult(scene.VisibleCount() > 0 && scene.VisibleCount() < kSpheres, "the camera saw all spheres or none");
}

int CheckGoals()
{
    constexpr int kPairs = 9;
    constexpr int kCalls = 20;
    Scene& scene = GetScene();
    bool met = true;
    struct Run
    {
        int workers;
        // The largest allowed ratio of the jobs' time to the loop's.
        double bound;
    };
    for (const Run run : {Run{1, 1.5}, Run{7, 1.0}})
    {
        // Replaces the queue that main or the previous round created. No culling job is pending
        // here, since Jobs waits for its fence.
        DestroyJobQueue();
        CreateJobQueue("Job", "Worker", run.workers);
        CheckSameStates(scene);
        const std::string name = std::to_string(kSpheres) + " spheres, " + std::to_string(run.workers) +
                                 (run.workers == 1 ? " worker" : " workers") + ": jobs / the loop";
        // The measurement stands left of && so that the second worker count still runs after the
        // first has missed its goal.
        met = MeetsPairGoals({{name, run.bound, [&] { return TimeCalls([&] { scene.Jobs(); }, kCalls); },
                               [&] { return TimeCalls([&] { scene.Loop(); }, kCalls); }}},
                             kPairs) &&
              met;
    }
    return met ? 0 : kGoalMissedStatus;
}
} // namespace CullingGroupBenchImpl

using namespace CullingGroupBenchImpl;

static void BM_CullingGroupLoop(benchmark::State& state)
{
    Scene& scene = GetScene();
    for (auto _ : state)
        scene.Loop();
    CheckResult(scene.VisibleCount() > 0, "the loop saw no sphere");
}

static void BM_CullingGroupJobs(benchmark::State& state)
{
    Scene& scene = GetScene();
    for (auto _ : state)
        scene.Jobs();
    // Refreshes the reference states outside the timing, since this benchmark may run without the
    // loop's.
    scene.Loop();
    CheckResult(scene.SameStates(), "the jobs wrote other sphere states than the loop");
}

BENCHMARK(BM_CullingGroupLoop)->UseRealTime()->Unit(benchmark::kMicrosecond);
// Wall time is what counts here: the work is spread over worker threads, which the main thread's
// CPU time would leave out.
BENCHMARK(BM_CullingGroupJobs)->UseRealTime()->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    RunStartup(StartupStage::ObjectModel);
    GetMessageHandler().ResolveCallbacks();
    CreateJobQueue("Job", "Worker", 7);
    // Builds the scene and compares both sides before anything is timed.
    CheckSameStates(GetScene());
    int result = 0;
    if (argc == 2 && std::strcmp(argv[1], "--check-goals") == 0)
        result = CheckGoals();
    else
        result = RunInterleavedRepetitions(argc, argv, 5);
    // Ends whichever queue is current: the one made above, or the last one CheckGoals created.
    DestroyJobQueue();
    return result;
}
