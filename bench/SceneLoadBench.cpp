// Loading a generated scene of 10,000 game objects, each with a transform and two small components
// (40,000 objects in the file), three ways in the same process, interleaved (each at its function):
// the persistent manager's plain read (the peer), the player's blocking scene load and the same load
// driven one preloading update at a time. Every iteration's objects are destroyed (and the scene
// unloaded) outside the timing.
#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/File/AsyncReadManagerThreaded.h"
#include "Startup/EngineStartup.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/Misc/PreloadManager/LoadSceneOperation.h"
#include "Runtime/Misc/PreloadManager/PreloadManager.h"
#include "Runtime/Misc/PreloadManager/SceneLoading.h"
#include "Runtime/BaseClasses/SceneManager/QuarnScene.h"
#include "Runtime/BaseClasses/SceneManager/SceneManager.h"
#include "Runtime/BaseClasses/Serialize/AwakeFromLoadQueue.h"
#include "Runtime/BaseClasses/Serialize/ObjectTransferEntriesImpl.h"
#include "Runtime/BaseClasses/Serialize/PersistentManager.h"
#include "Runtime/BaseClasses/Transform/Transform.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"
#include "Tools/SerializedFileWriter/ObjectFileBuilder.h"
#include "bench/CheckResult.h"
#include "bench/MedianTime.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

// Two plain components: a few fields each, as a game's small behaviours carry.
class BenchMover : public Quarn::Component
{
    QUARN_DECLARE_OBJECT(BenchMover, Quarn::Component)
    QUARN_DECLARE_TRANSFER_ENTRIES
public:
    BenchMover(MemLabelId label, ObjectCreationMode mode) : Component(label, mode) {}
    float m_Speed = 1.0f;
    int32_t m_Lane = 0;

protected:
    ~BenchMover() override = default;
};
template <class TransferFunction> void BenchMover::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Speed, "m_Speed");
    transfer.Transfer(m_Lane, "m_Lane");
}
QUARN_IMPLEMENT_TRANSFER_ENTRIES(BenchMover)
QUARN_IMPLEMENT_OBJECT(BenchMover, 31911, "", TypeFlags::None)

class BenchLink : public Quarn::Component
{
    QUARN_DECLARE_OBJECT(BenchLink, Quarn::Component)
    QUARN_DECLARE_TRANSFER_ENTRIES
public:
    BenchLink(MemLabelId label, ObjectCreationMode mode) : Component(label, mode) {}
    PPtr<Object> m_Target;
    float m_Strength = 0.5f;

protected:
    ~BenchLink() override = default;
};
template <class TransferFunction> void BenchLink::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Target, "m_Target");
    transfer.Transfer(m_Strength, "m_Strength");
}
QUARN_IMPLEMENT_TRANSFER_ENTRIES(BenchLink)
QUARN_IMPLEMENT_OBJECT(BenchLink, 31912, "", TypeFlags::None)

namespace SceneLoadBench
{
constexpr int kGameObjectCount = 10000;
constexpr int kRootCount = 100; // 100 roots of 99 children each
std::string s_Folder;
std::string s_Path;
QuarnScene* s_Keeper = nullptr; // stays loaded so that the measured scene may be unloaded

bool WriteScene()
{
    ObjectFileBuilder file;
    dynamic_array<GameObject*> made(kMemTempAlloc);
    Transform* root = nullptr;
    for (int i = 0; i < kGameObjectCount; ++i)
    {
        GameObject* gameObject = Object::Produce<GameObject>();
        gameObject->Reset();
        gameObject->SetName("Link");
        gameObject->AwakeFromLoad(AwakeFromLoadMode::InstantiateOrCreateFromCode);
        Transform* transform = static_cast<Transform*>(AddComponent(*gameObject, Transform::GetTypeStatic()));
        auto* mover = static_cast<BenchMover*>(AddComponent(*gameObject, BenchMover::GetTypeStatic()));
        auto* link = static_cast<BenchLink*>(AddComponent(*gameObject, BenchLink::GetTypeStatic()));
        mover->m_Lane = i;
        link->m_Target = PPtr<Object>(mover);
        gameObject->Activate();
        if (i % (kGameObjectCount / kRootCount) == 0)
        {
            root = transform;
            made.push_back(gameObject);
        }
        else
        {
            transform->SetParent(root, Transform::SetParentMode::LocalValuesStay);
        }
    }
    for (GameObject* gameObject : made)
        file.AddHierarchy(*gameObject);
    const bool written = file.WriteTo(s_Path);
    for (GameObject* gameObject : made)
        DestroyObjectHighLevel(gameObject);
    return written && file.GetObjectCount() == size_t(kGameObjectCount) * 4;
}

void DestroyLoadedObjects()
{
    dynamic_array<Object*> objects(kMemTempAlloc);
    FindObjectsOfType(GameObject::GetTypeStatic(), objects);
    for (Object* object : objects)
    {
        GameObject* gameObject = static_cast<GameObject*>(object);
        if (FindLiveObject(object->GetInstanceID()) == object && gameObject->QueryTransform() != nullptr &&
            gameObject->QueryTransform()->GetParent() == nullptr)
            DestroyObjectHighLevel(gameObject);
    }
}

// Every game object of the scene file is loaded, and (when a scene was made) it holds every root.
bool LoadedWhole(const QuarnScene* scene)
{
    dynamic_array<Object*> objects(kMemTempAlloc);
    FindObjectsOfType(GameObject::GetTypeStatic(), objects);
    return objects.size() == size_t(kGameObjectCount) &&
           (scene == nullptr || scene->GetRootCount() == size_t(kRootCount));
}

void UnloadAll()
{
    RuntimeSceneManager& scenes = *GetSceneManager();
    for (size_t i = scenes.GetSceneCount(); i-- > 0;)
    {
        QuarnScene* scene = scenes.GetSceneAt(i);
        if (scene != s_Keeper)
            scenes.UnloadScene(scene, true);
    }
    DestroyLoadedObjects();
    CleanupPersistentManager();
    InitPathNamePersistentManager();
}

void Finish(benchmark::State& state)
{
    state.counters["objects/s"] =
        benchmark::Counter(double(kGameObjectCount) * 4, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["gameobjects/s"] =
        benchmark::Counter(double(kGameObjectCount), benchmark::Counter::kIsIterationInvariantRate);
}
} // namespace SceneLoadBench

using namespace SceneLoadBench;

// The persistent manager reads the level file on the main thread and wakes every object in class
// order; no scene record, no loading thread. The peer.
static void BM_LoadFileCompletely(benchmark::State& state)
{
    bool whole = true;
    for (auto _ : state)
    {
        GetPersistentManager().LoadFileCompletely(s_Path.c_str());
        state.PauseTiming();
        whole = whole && LoadedWhole(nullptr);
        UnloadAll();
        state.ResumeTiming();
    }
    CheckResult(whole, "the file did not load whole");
    Finish(state);
}

// The scene path the player takes for its first scene: a scene record and a scene load operation,
// the file read on the preload manager's loading thread, the objects woken together at activation on
// the main thread, waited for.
static void BM_LoadSceneBlocking(benchmark::State& state)
{
    bool whole = true;
    for (auto _ : state)
    {
        QuarnScene* scene = LoadSceneBlocking("Assets/Bench.quarn", s_Path.c_str(), "", -1, 1, 0);
        state.PauseTiming();
        whole = whole && scene != nullptr && LoadedWhole(scene);
        UnloadAll();
        state.ResumeTiming();
    }
    CheckResult(whole, "the scene did not load whole");
    Finish(state);
}

// The same operation driven one player-loop preloading update at a time (4 ms budget each, a 1 ms
// pause between updates standing for the rest of a frame); counts frames.
static void BM_LoadSceneAsync(benchmark::State& state)
{
    int64_t frames = 0;
    bool whole = true;
    for (auto _ : state)
    {
        LoadSceneOperation* operation =
            CreateSceneAndLoadAsync("Assets/Bench.quarn", s_Path.c_str(), "", -1, 1, 0, false);
        while (!operation->IsDone())
        {
            GetPreloadManager().UpdatePreloading();
            ++frames;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        operation->Release();
        state.PauseTiming();
        const RuntimeSceneManager& scenes = *GetSceneManager();
        const QuarnScene* loaded = scenes.GetSceneCount() > 0 ? scenes.GetSceneAt(scenes.GetSceneCount() - 1) : nullptr;
        whole = whole && loaded != nullptr && loaded != s_Keeper && LoadedWhole(loaded);
        UnloadAll();
        state.ResumeTiming();
    }
    CheckResult(whole, "the scene did not load whole");
    state.counters["frames"] = benchmark::Counter(double(frames), benchmark::Counter::kAvgIterations);
    Finish(state);
}

BENCHMARK(BM_LoadFileCompletely)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LoadSceneBlocking)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LoadSceneAsync)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv)
{
    StartupOptions options;
    options.registerExtraClasses = [] {
        BenchMover::RegisterClass("Bench");
        BenchLink::RegisterClass("Bench");
    };
    if (!RunStartup(StartupStage::ObjectModel, options))
        return 1;
    if (!ScriptRuntime::IsInitialized())
        ScriptRuntime::Initialize();
    InitializeAsyncReadManager();
    SetupAwakeOrderTable();
    InitPathNamePersistentManager();
    char pattern[] = "/tmp/quarn-scenebench-XXXXXX";
    if (mkdtemp(pattern) == nullptr)
        return 1;
    s_Folder = pattern;
    s_Path = s_Folder + "/level0";
    if (!WriteScene())
    {
        fprintf(stderr, "SceneLoadBench: cannot write %s\n", s_Path.c_str());
        return 1;
    }
    s_Keeper = GetSceneManager()->CreateAndActivateEmptyScene();
    const int result = RunBenchmarksOrGoals(argc, argv,
                                            {{"BM_LoadSceneBlocking/real_time", "BM_LoadFileCompletely/real_time"},
                                             {"BM_LoadSceneAsync/real_time", "BM_LoadFileCompletely/real_time"}});
    ReleasePreloadManager();
    CleanupPersistentManager();
    CleanupAsyncReadManager();
    unlink(s_Path.c_str());
    rmdir(s_Folder.c_str());
    return result;
}
