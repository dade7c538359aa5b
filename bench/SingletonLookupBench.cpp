// The singleton and component lookup costs against their engine peers, in one binary:
// - BM_SingletonInstance: Singleton<T>::get_Instance() once the manager woke, against BM_StaticRefNullTest:
//   a static Ref read with the engine null test (what the instance read does without the library). Goal:
//   within 1.5x.
// - BM_ResolveComponent: ExtendedBehaviour::ResolveComponent from a requester six objects deep whose
//   dependency is on the root, with 100 registered instances (of another type, so each lookup scans them all)
//   and three resolvers (the default one first, which finds it), against BM_GetComponentInParent on the
//   same hierarchy. BM_ResolveComponentByLastResolver: the same when only the third resolver answers
//   (the default one searched six objects in vain). Goal: under 2 us per lookup.
#include "Libraries/StandardScripts/Behaviours/ComponentLookup.h"
#include "Runtime/Scripting/Backend/ScriptingGC.h"
#include "ScriptAPI/Core/GameObject.h"
#include "bench/CheckResult.h"
#include "bench/MedianTime.h"
#include "bench/PinToOneCore.h"
#include "bench/StandardScriptsBenchEngine.h"
#include "bench/SingletonLookupBenchScripts.h"

#include <benchmark/benchmark.h>

namespace SingletonLookupBench
{
using ScriptRuntime::Ref;

namespace
{
constexpr int kRegisteredInstances = 100;
constexpr int kDepth = 6;

void StartEngine()
{
    StandardScriptsBenchEngine::Start("SingletonLookupBench.dll", &RegisterSingletonLookupBenchScripts);
}

Ref<QuarnEngine::GameObject> MakeObject(const char* name, const Ref<QuarnEngine::GameObject>& parent = {})
{
    Ref<QuarnEngine::GameObject> go = ScriptRuntime::New<QuarnEngine::GameObject>(System::String::FromUtf8(name));
    if (parent)
        go->get_transform()->SetParent(parent->get_transform());
    return go;
}

// The lookup scene, made once: the chain root .. leaf (the requester on the leaf, the dependency on the
// root unless asked otherwise), the registered instances and two resolvers after the default one.
struct LookupScene
{
    Ref<QuarnEngine::GameObject> root;
    Ref<Requester> requester;
    Ref<Dependency> dependency;
    Ref<HeldResolver> last;

    LookupScene()
    {
        Ref<QuarnEngine::GameObject> go = root = MakeObject("Root");
        dependency = root->AddComponent<Dependency>();
        for (int i = 1; i < kDepth; ++i)
            go = MakeObject("Link", go);
        requester = go->AddComponent<Requester>();
        Ref<QuarnEngine::GameObject> holder = MakeObject("Registered");
        for (int i = 0; i < kRegisteredInstances; ++i) // of one type: filled directly, the scan is what counts
            Ostrevan::ComponentRegistry::get_Instances()->Add(Ref<QuarnEngine::MonoBehaviour>(holder->AddComponent<Unrelated>()));
        Ostrevan::ComponentRegistry::AddResolver(Ref<Ostrevan::IComponentResolver>(ScriptRuntime::New<HeldResolver>()));
        last = ScriptRuntime::New<HeldResolver>();
        Ostrevan::ComponentRegistry::AddResolver(Ref<Ostrevan::IComponentResolver>(last));
    }
};

LookupScene& Scene()
{
    static LookupScene* s_Scene = new LookupScene(); // kept for the process: the benchmarks share it
    return *s_Scene;
}
} // namespace

namespace
{
Ref<BenchManager>& Manager()
{
    static Ref<BenchManager> s_Manager = MakeObject("Manager")->AddComponent<BenchManager>();
    return s_Manager;
}

Ref<BenchManager> s_StaticManager;

// What get_Instance does once the manager woke, written without the library: the engine null test of a
// static reference.
inline Ref<BenchManager> ReadStatic()
{
    if (s_StaticManager)
        return s_StaticManager;
    return Ref<BenchManager>();
}
} // namespace

void BM_SingletonInstance(benchmark::State& state)
{
    StartEngine();
    Manager();
    Ref<BenchManager> instance;
    for (auto _ : state)
    {
        instance = Ostrevan::Singleton<BenchManager>::get_Instance();
        benchmark::DoNotOptimize(instance.GetObject());
    }
    CheckResult(instance.GetObject() == Manager().GetObject(), "the singleton is not the scene's manager");
}
BENCHMARK(BM_SingletonInstance);

void BM_StaticRefNullTest(benchmark::State& state)
{
    StartEngine();
    s_StaticManager = Manager();
    Ref<BenchManager> instance;
    for (auto _ : state)
    {
        instance = ReadStatic();
        benchmark::DoNotOptimize(instance.GetObject());
    }
    CheckResult(instance.GetObject() == Manager().GetObject(), "the static reference is not the scene's manager");
}
BENCHMARK(BM_StaticRefNullTest);

void BM_ResolveComponent(benchmark::State& state)
{
    StartEngine();
    LookupScene& scene = Scene();
    scene.last->m_Answer = Ref<System::Object>();
    Ref<Dependency> field;
    for (auto _ : state)
    {
        Ref<Ostrevan::IAwaitable> wait = Ostrevan::ExtendedBehaviour::ResolveComponent<Dependency>(scene.requester.Get(), field);
        benchmark::DoNotOptimize(wait.GetObject());
        ScriptingReachSafePoint(); // the search's arrays go at the end of each call, as after a frame's step
    }
    CheckResult(field.GetObject() == scene.dependency.GetObject(), "the lookup did not find the dependency");
}
BENCHMARK(BM_ResolveComponent);

void BM_ResolveComponentByLastResolver(benchmark::State& state)
{
    StartEngine();
    LookupScene& scene = Scene();
    static Ref<Remote> s_Remote = MakeObject("Elsewhere")->AddComponent<Remote>();
    scene.last->m_Answer = Ref<System::Object>(s_Remote);
    Ref<Remote> field;
    for (auto _ : state)
    {
        Ref<Ostrevan::IAwaitable> wait = Ostrevan::ExtendedBehaviour::ResolveComponent<Remote>(scene.requester.Get(), field,
                                                                                                Ref<System::String>(), false, false);
        benchmark::DoNotOptimize(wait.GetObject());
        ScriptingReachSafePoint();
    }
    CheckResult(field.GetObject() == s_Remote.GetObject(), "the last resolver's answer was not taken");
    scene.last->m_Answer = Ref<System::Object>();
}
BENCHMARK(BM_ResolveComponentByLastResolver);

void BM_GetComponentInParent(benchmark::State& state)
{
    StartEngine();
    LookupScene& scene = Scene();
    Ref<Dependency> found;
    for (auto _ : state)
    {
        found = scene.requester->GetComponentInParent<Dependency>();
        benchmark::DoNotOptimize(found.GetObject());
        ScriptingReachSafePoint();
    }
    CheckResult(found.GetObject() == scene.dependency.GetObject(), "the search did not find the dependency");
}
BENCHMARK(BM_GetComponentInParent);
} // namespace SingletonLookupBench

int main(int argc, char** argv)
{
    PinToOneCore();
    return RunBenchmarksOrGoals(argc, argv,
                                {{"BM_SingletonInstance", "BM_StaticRefNullTest", 1.5},
                                 {"BM_ResolveComponent", "BM_GetComponentInParent", kNoBound, 2.0},
                                 {"BM_ResolveComponentByLastResolver", "BM_GetComponentInParent", kNoBound, 2.0}});
}
