// 10,000 script behaviours with an empty Update on 10,000 active game objects: one walk of the frame
// behaviour manager (the "ScriptRunBehaviourUpdate" step: each started behaviour's Update called from
// its manager record, with the call's frame, root and exception handling), in microseconds per frame,
// against calling the same C++ virtual Update directly on the same script objects. Goal: the walk
// within 3x of the direct calls.
#include "Runtime/BaseClasses/BehaviourManager.h"
#include "Runtime/BaseClasses/BehaviourManagers.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Startup/EngineStartup.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Scripting/Backend/ScriptingGC.h"
#include "Runtime/BaseClasses/Transform/Transform.h"
#include "ScriptAPI/Core/CoreModuleScripts.h"
#include "bench/BehaviourUpdateBenchScripts.h"
#include "bench/CheckResult.h"
#include "bench/MedianTime.h"
#include "bench/PinToOneCore.h"
#include "bench/SceneBuiltOnce.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace BehaviourUpdateBench
{
constexpr size_t kBehaviourCount = 10000;

struct Scene
{
    std::vector<EmptyUpdater*> scripts;

    void Create()
    {
        RunStartup(StartupStage::ObjectModel, StartupOptions{});
        GetMessageHandler().ResolveCallbacks();
        ScriptRuntime::Initialize();
        ScriptRuntime::RegisterImage("QuarnEngine.dll");
        QuarnEngine::RegisterCoreModuleScripts();
        RegisterBehaviourBenchScripts();
        MonoManager* manager = Object::Produce<MonoManager>();
        manager->Reset();
        SetManagerInContext(kMonoManagerSlot, manager);
        dynamic_array<core::string> names;
        names.push_back(core::string("QuarnEngine.dll"));
        names.push_back(core::string("QuarnEngine.CoreModule.dll"));
        names.push_back(core::string("BehaviourBench.dll"));
        dynamic_array<int32_t> kinds;
        kinds.push_back(0);
        kinds.push_back(kScriptingAssemblyEngineModule);
        kinds.push_back(kScriptingAssemblyUserModule);
        manager->SetAssemblyList(names, kinds);
        manager->AwakeFromLoad(AwakeFromLoadMode::Default);

        scripts.reserve(kBehaviourCount);
        for (size_t i = 0; i < kBehaviourCount; ++i)
        {
            GameObject* gameObject = Object::Produce<GameObject>();
            gameObject->Reset();
            gameObject->AwakeFromLoad(AwakeFromLoadMode::InstantiateOrCreateFromCode);
            AddComponent(*gameObject, Transform::GetTypeStatic());
            gameObject->Activate();
            Component* component = AddComponent(*gameObject, ::MonoBehaviour::GetTypeStatic(), EmptyUpdater::StaticClass());
            auto* behaviour = static_cast<::MonoBehaviour*>(component);
            scripts.push_back(static_cast<EmptyUpdater*>(behaviour->GetInstance()));
        }
        // The first walk merges the pending lists and runs each Start-less behaviour's first update.
        GetBehaviourManager()->Update();
        ScriptingReachSafePoint();
    }
};

Scene& GetScene()
{
    return SceneBuiltOnce<Scene>();
}

// Update is empty, so what the walks leave to check is that every behaviour is still there to be updated:
// alive, active and enabled.
void CheckEveryBehaviourUpdatable(const Scene& scene)
{
    for (EmptyUpdater* script : scene.scripts)
    {
        const auto* behaviour = static_cast<const ::MonoBehaviour*>(script->GetCachedPtr());
        CheckResult(behaviour != nullptr && behaviour->GetEnabled() && behaviour->IsActive(),
                    "a behaviour is gone or no longer active and enabled");
    }
}

void BM_BehaviourManagerUpdate(benchmark::State& state)
{
    GetScene();
    BehaviourManager* manager = GetBehaviourManager();
    for (auto _ : state)
    {
        manager->Update();
        ScriptingReachSafePoint(); // the frame's end
    }
    CheckEveryBehaviourUpdatable(GetScene());
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(kBehaviourCount));
}
BENCHMARK(BM_BehaviourManagerUpdate)->Unit(benchmark::kMicrosecond);

void BM_DirectVirtualUpdate(benchmark::State& state)
{
    Scene& scene = GetScene();
    for (auto _ : state)
    {
        for (EmptyUpdater* script : scene.scripts)
        {
            benchmark::DoNotOptimize(script);
            script->Update();
        }
        benchmark::ClobberMemory();
    }
    CheckEveryBehaviourUpdatable(scene);
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(kBehaviourCount));
}
BENCHMARK(BM_DirectVirtualUpdate)->Unit(benchmark::kMicrosecond);

// The same calls made through the vtable each time, as a call site must when it cannot guess the class:
// g++ compiles the loop above to a comparison of the vtable slot with EmptyUpdater::Update and, the
// body being empty, no call at all. The member pointer is read back from memory, so nothing names the
// function at compile time. For reference beside the goal's peer.
void BM_VirtualCallUpdate(benchmark::State& state)
{
    Scene& scene = GetScene();
    void (EmptyUpdater::*update)() = &EmptyUpdater::Update;
    benchmark::DoNotOptimize(update);
    for (auto _ : state)
    {
        for (EmptyUpdater* script : scene.scripts)
        {
            benchmark::DoNotOptimize(script);
            (script->*update)();
        }
        benchmark::ClobberMemory();
    }
    CheckEveryBehaviourUpdatable(scene);
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(kBehaviourCount));
}
BENCHMARK(BM_VirtualCallUpdate)->Unit(benchmark::kMicrosecond);
} // namespace BehaviourUpdateBench

int main(int argc, char** argv)
{
    PinToOneCore();
    return RunBenchmarksOrGoals(argc, argv, {{"BM_BehaviourManagerUpdate", "BM_DirectVirtualUpdate", 3.0}});
}
