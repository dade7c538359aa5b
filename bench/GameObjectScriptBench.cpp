// Script-side component access against the engine's own calls: 1,000,000 GetComponent<Transform>()
// calls from script code (the generic fast path through the GameObject binding) against the engine's
// component query on the same game object, and 1,000,000 script null tests of a component reference
// (the engine-null rule: reference set and native object alive) against the engine's tests of the same
// object (a plain pointer test, and resolving its instance ID). Goal: script side within 2x (the null
// test against the instance-ID test). One iteration is 1,000,000 calls, so its time in milliseconds is
// nanoseconds per call. `--check-goals` times each script side and its engine peer by turns and answers
// both goals as the exit status.
#include "Generated/ScriptBindingRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Startup/EngineStartup.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "Runtime/Scripting/Backend/ScriptingGC.h"
#include "Runtime/BaseClasses/Transform/Transform.h"
#include "ScriptAPI/Core/CoreModuleScripts.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/Transform.h"
#include "bench/CheckResult.h"
#include "bench/InterleavedRepetitions.h"
#include "bench/MedianTime.h"
#include "bench/PinToOneCore.h"
#include "bench/SceneBuiltOnce.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <thread>

namespace GameObjectScriptBench
{
constexpr int kCallsPerIteration = 1000000;
constexpr double kGoal = 2.0;

struct Scene
{
    ::GameObject* native = nullptr;
    ScriptRuntime::Ref<QuarnEngine::GameObject> gameObject;
    ScriptRuntime::Ref<QuarnEngine::Transform> transform;

    void Create()
    {
        RunStartup(StartupStage::ObjectModel, StartupOptions{});
        GetMessageHandler().ResolveCallbacks();
        ScriptRuntime::Initialize();
        ScriptRuntime::RegisterImage("QuarnEngine.dll");
        QuarnEngine::RegisterCoreModuleScripts();
        RegisterAllBindings();
        MonoManager* manager = Object::Produce<MonoManager>();
        manager->Reset();
        SetManagerInContext(kMonoManagerSlot, manager);
        dynamic_array<core::string> names;
        names.push_back(core::string("QuarnEngine.dll"));
        names.push_back(core::string("QuarnEngine.CoreModule.dll"));
        dynamic_array<int32_t> kinds;
        kinds.push_back(0);
        kinds.push_back(kScriptingAssemblyEngineModule);
        manager->SetAssemblyList(names, kinds);
        manager->AwakeFromLoad(AwakeFromLoadMode::Default);

        // A game object with a few components before the one asked for is typical; a transform is first.
        const char* const components[] = {"Transform", nullptr};
        native = &CreateGameObjectWithComponents("Bench", true, 0, components);
        gameObject = ScriptRuntime::Cast<QuarnEngine::GameObject>(GetOrCreateScriptingWrapper(native));
        transform = gameObject->GetComponent<QuarnEngine::Transform>();
        ScriptingReachSafePoint();
    }
};

Scene& GetScene()
{
    return SceneBuiltOnce<Scene>();
}

// A search's result: the game object's transform, by its script object.
void CheckFoundTransform(const System::Object* found)
{
    CheckResult(found != nullptr && found == GetScene().transform.GetObject(), "the search did not find the transform");
}

// calls script GetComponent<Transform>() calls, each result kept in a counted reference; the last result.
System::Object* ScriptGetComponents(QuarnEngine::GameObject* gameObject, int calls)
{
    System::Object* last = nullptr;
    for (int i = 0; i < calls; ++i)
    {
        ScriptRuntime::Ref<QuarnEngine::Transform> found = gameObject->GetComponent<QuarnEngine::Transform>();
        benchmark::DoNotOptimize(found.GetObject());
        last = found.GetObject();
    }
    return last;
}

void ScriptGetComponentTransform(benchmark::State& state)
{
    QuarnEngine::GameObject* gameObject = GetScene().gameObject.Get();
    System::Object* last = nullptr;
    for (auto _ : state)
        last = ScriptGetComponents(gameObject, kCallsPerIteration);
    CheckFoundTransform(last);
    state.SetItemsProcessed(state.iterations() * kCallsPerIteration);
}

// The same binding path without the counted reference script code keeps of the result: what the
// call costs apart from the runtime's reference counting.
void ScriptGetComponentTransformUncounted(benchmark::State& state)
{
    QuarnEngine::GameObject* gameObject = GetScene().gameObject.Get();
    System::Type* type = QuarnEngine::Detail::CachedTypeOf<QuarnEngine::Transform>();
    System::Object* last = nullptr;
    for (auto _ : state)
    {
        for (int i = 0; i < kCallsPerIteration; ++i)
        {
            System::Object* slots[2] = {nullptr, nullptr};
            gameObject->FastPath(type, &slots[1]);
            benchmark::DoNotOptimize(slots[0]);
            last = slots[0];
        }
    }
    CheckFoundTransform(last);
    state.SetItemsProcessed(state.iterations() * kCallsPerIteration);
}

// The count a script local takes and drops, alone: an object the main thread made (counted with plain
// stores) against one another thread made (counted with atomic read-modify-writes).
void HoldReference(benchmark::State& state, const ScriptRuntime::Ref<System::String>& held)
{
    System::Object* last = nullptr;
    for (auto _ : state)
    {
        for (int i = 0; i < kCallsPerIteration; ++i)
        {
            ScriptRuntime::Ref<System::String> copy = held;
            benchmark::DoNotOptimize(copy.GetObject());
            last = copy.GetObject();
        }
    }
    CheckResult(last != nullptr && last == held.GetObject() && held->GetLength() > 0,
                "the copies are not the string held");
    state.SetItemsProcessed(state.iterations() * kCallsPerIteration);
}

void ScriptHoldOwnerBiasedReference(benchmark::State& state)
{
    GetScene();
    static const ScriptRuntime::Ref<System::String> s_MadeHere = System::String::FromUtf8("made on the main thread");
    HoldReference(state, s_MadeHere);
}

void ScriptHoldAtomicReference(benchmark::State& state)
{
    GetScene();
    static const ScriptRuntime::Ref<System::String> s_MadeElsewhere = []
    {
        ScriptRuntime::Ref<System::String> made;
        std::thread worker(
            [&made]
            {
                ScriptRuntime::AttachCurrentThread();
                made = System::String::FromUtf8("made on another thread");
            });
        worker.join();
        return made;
    }();
    HoldReference(state, s_MadeElsewhere);
}

// calls engine component queries for the transform; the last result.
Transform* EngineGetComponents(::GameObject* native, int calls)
{
    Transform* last = nullptr;
    for (int i = 0; i < calls; ++i)
    {
        benchmark::DoNotOptimize(native);
        Transform* found = native->QueryComponent<Transform>();
        benchmark::DoNotOptimize(found);
        last = found;
    }
    return last;
}

void EngineGetComponentTransform(benchmark::State& state)
{
    ::GameObject* native = GetScene().native;
    Transform* last = nullptr;
    for (auto _ : state)
        last = EngineGetComponents(native, kCallsPerIteration);
    CheckResult(last != nullptr && last == native->QueryTransform(), "the search did not find the transform");
    state.SetItemsProcessed(state.iterations() * kCallsPerIteration);
}

// A null test's count of the last round: the transform lives, so every test said so.
void CheckAlive(int alive)
{
    CheckResult(alive == kCallsPerIteration, "a test called the living transform gone");
}

// calls script null tests of the transform's reference; how many said it lives.
int ScriptNullTests(const ScriptRuntime::Ref<QuarnEngine::Transform>& transform, int calls)
{
    int alive = 0;
    for (int i = 0; i < calls; ++i)
    {
        benchmark::DoNotOptimize(transform);
        alive += transform ? 1 : 0;
    }
    benchmark::DoNotOptimize(alive);
    return alive;
}

void ScriptNullTest(benchmark::State& state)
{
    const ScriptRuntime::Ref<QuarnEngine::Transform>& transform = GetScene().transform;
    int alive = 0;
    for (auto _ : state)
        alive = ScriptNullTests(transform, kCallsPerIteration);
    CheckAlive(alive);
    state.SetItemsProcessed(state.iterations() * kCallsPerIteration);
}

void EnginePointerNullTest(benchmark::State& state)
{
    Transform* transform = GetScene().native->QueryComponent<Transform>();
    int alive = 0;
    for (auto _ : state)
    {
        alive = 0;
        for (int i = 0; i < kCallsPerIteration; ++i)
        {
            benchmark::DoNotOptimize(transform);
            alive += transform != nullptr ? 1 : 0;
        }
        benchmark::DoNotOptimize(alive);
    }
    CheckAlive(alive);
    state.SetItemsProcessed(state.iterations() * kCallsPerIteration);
}

// What engine code does to learn whether an object it holds by instance ID still lives.
// calls live tests of the object by its instance ID; how many said it lives.
int EngineInstanceIDLiveTests(int32_t instanceID, int calls)
{
    int alive = 0;
    for (int i = 0; i < calls; ++i)
    {
        int32_t id = instanceID;
        benchmark::DoNotOptimize(id);
        alive += FindLiveObject(id) != nullptr ? 1 : 0;
    }
    benchmark::DoNotOptimize(alive);
    return alive;
}

void EngineInstanceIDLiveTest(benchmark::State& state)
{
    const int32_t instanceID = GetScene().native->QueryComponent<Transform>()->GetInstanceID();
    int alive = 0;
    for (auto _ : state)
        alive = EngineInstanceIDLiveTests(instanceID, kCallsPerIteration);
    CheckAlive(alive);
    state.SetItemsProcessed(state.iterations() * kCallsPerIteration);
}

// The goals: each script side against its engine peer, by turns, 7 repetitions of 9 rounds of 20 runs of
// 100,000 calls; the results checked once afterwards.
int CheckGoals()
{
    constexpr int kCalls = 100000;
    Scene& scene = GetScene();
    QuarnEngine::GameObject* gameObject = scene.gameObject.Get();
    const int32_t instanceID = scene.native->QueryComponent<Transform>()->GetInstanceID();
    System::Object* scriptFound = nullptr;
    Transform* engineFound = nullptr;
    int scriptAlive = 0;
    int engineAlive = 0;
    const std::string calls = " (" + std::to_string(kCalls) + " calls)";
    const bool met = MeetsRatioGoals({{"script GetComponent<Transform>() / the engine's query" + calls, kGoal,
                                       [&] { scriptFound = ScriptGetComponents(gameObject, kCalls); },
                                       [&] { engineFound = EngineGetComponents(scene.native, kCalls); }},
                                      {"script null test / the engine's instance-ID test" + calls, kGoal,
                                       [&] { scriptAlive = ScriptNullTests(scene.transform, kCalls); },
                                       [&] { engineAlive = EngineInstanceIDLiveTests(instanceID, kCalls); }}},
                                     20, kMinimumPairs);
    CheckFoundTransform(scriptFound);
    CheckResult(engineFound != nullptr && engineFound == scene.native->QueryTransform(),
                "the search did not find the transform");
    CheckResult(scriptAlive == kCalls && engineAlive == kCalls, "a test called the living transform gone");
    ScriptingReachSafePoint();
    return met ? 0 : kGoalMissedStatus;
}
} // namespace GameObjectScriptBench

BENCHMARK(GameObjectScriptBench::ScriptGetComponentTransform)->Unit(benchmark::kMillisecond);
BENCHMARK(GameObjectScriptBench::ScriptGetComponentTransformUncounted)->Unit(benchmark::kMillisecond);
BENCHMARK(GameObjectScriptBench::EngineGetComponentTransform)->Unit(benchmark::kMillisecond);
BENCHMARK(GameObjectScriptBench::ScriptHoldOwnerBiasedReference)->Unit(benchmark::kMillisecond);
BENCHMARK(GameObjectScriptBench::ScriptHoldAtomicReference)->Unit(benchmark::kMillisecond);
BENCHMARK(GameObjectScriptBench::ScriptNullTest)->Unit(benchmark::kMillisecond);
BENCHMARK(GameObjectScriptBench::EnginePointerNullTest)->Unit(benchmark::kMillisecond);
BENCHMARK(GameObjectScriptBench::EngineInstanceIDLiveTest)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    PinToOneCore();
    if (argc == 2 && std::strcmp(argv[1], "--check-goals") == 0)
        return GameObjectScriptBench::CheckGoals();
    return RunInterleavedRepetitions(argc, argv, 7);
}
