// Instantiate-and-destroy cycles of a prefab of ten children with three behaviours each: through the object
// pool and the prefab instance pool (lifecycle replay on and off) against the engine's Object.Instantiate
// and Object.DestroyImmediate from script code. Goal: a pooled cycle at most a fifth of the engine's.
// Run with --benchmark_enable_random_interleaving=true --benchmark_repetitions=5 or more.
#include "Libraries/StandardScripts/Pooling/ObjectPoolController.h"
#include "Libraries/StandardScripts/Pooling/Poolable.h"
#include "Libraries/StandardScripts/Preferences/LibrarySettings.h"
#include "Runtime/Scripting/Backend/ScriptingGC.h"
#include "bench/CheckResult.h"
#include "bench/MedianTime.h"
#include "bench/PoolBenchScripts.h"
#include "bench/StandardScriptsBenchEngine.h"

#include <benchmark/benchmark.h>

namespace
{
using QuarnEngine::GameObject;
using ScriptRuntime::Ref;

// Each benchmark builds its own prefab, copies and destroys it once per iteration through a pool
// or the engine, and passes the number of copies made to a shared ending. That ending checks the
// count and destroys the prefab, so the pool benchmarks reset their pool first. Each pool
// benchmark is registered with lifecycle replay on and off, and the goals compare all four
// variants with the engine's cycle by benchmark name.
constexpr int64_t kCycles = 10000;

// Starts the engine before creating the first object, so a benchmark calls this ahead of any other
// engine or pool call. The result has ten children and thirty behaviours; the root has none until
// a pool benchmark adds its pooling component.
Ref<GameObject> MakePrefab(const char* name)
{
    StandardScriptsBenchEngine::Start("PoolBench.dll", &PoolBench::RegisterPoolBenchScripts);
    Ref<GameObject> prefab = ScriptRuntime::New<GameObject>(System::String::FromUtf8(name));
    for (int i = 0; i < 10; ++i)
    {
        Ref<GameObject> child = ScriptRuntime::New<GameObject>(System::String::FromUtf8("Child"));
        child->get_transform()->SetParent(prefab->get_transform());
        child->AddComponent<PoolBench::PartA>();
        child->AddComponent<PoolBench::PartB>();
        child->AddComponent<PoolBench::PartC>();
    }
    return prefab;
}

// `made`: the cycles whose instantiation gave a copy.
void Finish(benchmark::State& state, const Ref<GameObject>& prefab, int64_t made)
{
    // An empty copy adds nothing, so one failed instantiation in 10000 leaves 9999 and is caught
    // here, outside the timed loop.
    CheckResult(made == static_cast<int64_t>(state.iterations()), "a cycle's instantiation gave no copy");
    state.SetItemsProcessed(state.iterations());
    QuarnEngine::Object::DestroyImmediate(prefab);
    ScriptingReachSafePoint();
}

void BM_ObjectPoolCycle(benchmark::State& state)
{
    Ref<GameObject> prefab = MakePrefab("ObjectPoolPrefab");
    Ref<Ostrevan::PoolableObject> poolable = prefab->AddComponent<Ostrevan::PoolableObject>();
    // Set on the prefab before the first copy is made; argument 1 turns replay on, 0 turns it off.
    poolable->replayLifecycleMessages = state.range(0) != 0;
    int64_t made = 0;
    for (auto _ : state)
    {
        Ref<GameObject> copy = Ostrevan::ObjectPoolController::Instantiate(prefab, Ref<QuarnEngine::Transform>());
        made += copy ? 1 : 0;
        Ostrevan::ObjectPoolController::Destroy(copy);
    }
    // Runs untimed, and before Finish destroys the prefab the copies were made from.
    Ostrevan::ObjectPoolController::ResetForTests();
    Finish(state, prefab, made);
}

void BM_PrefabPoolCycle(benchmark::State& state)
{
    Ref<GameObject> prefab = MakePrefab("PrefabPoolPrefab"); // starts the engine first
    Ostrevan::LibrarySettings::set_PoolingEnabled(true);
    Ref<Ostrevan::Poolable> poolable = prefab->AddComponent<Ostrevan::Poolable>();
    poolable->replayLifecycleMessages = state.range(0) != 0;
    int64_t made = 0;
    for (auto _ : state)
    {
        Ref<GameObject> copy = Ostrevan::Poolable::Instantiate(prefab);
        made += copy ? 1 : 0;
        Ostrevan::Poolable::DestroyImmediate(copy);
    }
    Ostrevan::Poolable::ResetForTests();
    Finish(state, prefab, made);
}

void BM_EngineCycle(benchmark::State& state)
{
    Ref<GameObject> prefab = MakePrefab("EnginePrefab");
    int64_t made = 0;
    for (auto _ : state)
    {
        Ref<QuarnEngine::Object> copy = QuarnEngine::Object::Instantiate(prefab);
        made += copy ? 1 : 0;
        QuarnEngine::Object::DestroyImmediate(copy);
        // Inside the timed loop, so its cost counts towards the engine's cycle.
        ScriptingReachSafePoint();
    }
    Finish(state, prefab, made);
}
} // namespace

// A fixed count stops the library from searching for one with trial runs, and it becomes part of
// the benchmark's name.
BENCHMARK(BM_ObjectPoolCycle)->ArgName("replay")->Arg(1)->Arg(0)->Iterations(kCycles)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PrefabPoolCycle)->ArgName("replay")->Arg(1)->Arg(0)->Iterations(kCycles)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EngineCycle)->Iterations(kCycles)->Unit(benchmark::kMicrosecond);
int main(int argc, char** argv)
{
    // These names must equal the registered ones, so a change to kCycles or to the argument name
    // has to be repeated here. With the ratio 0.2, an engine cycle of 50 us allows a pooled one 10
    // us.
    return RunBenchmarksOrGoals(
        argc, argv,
        {{"BM_ObjectPoolCycle/replay:1/iterations:10000", "BM_EngineCycle/iterations:10000", 0.2},
         {"BM_ObjectPoolCycle/replay:0/iterations:10000", "BM_EngineCycle/iterations:10000", 0.2},
         {"BM_PrefabPoolCycle/replay:1/iterations:10000", "BM_EngineCycle/iterations:10000", 0.2},
         {"BM_PrefabPoolCycle/replay:0/iterations:10000", "BM_EngineCycle/iterations:10000", 0.2}});
}
