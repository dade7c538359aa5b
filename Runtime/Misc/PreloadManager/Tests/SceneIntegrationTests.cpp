// What a scene load tells the rest of the engine while it activates its scene: the integration
// lists before and after the objects wake, the first scene's initialize-on-load methods, the
// script-facing scene notifications, what the bundle interface adds (preload entries of the
// bundles a scene depends on, scenes inside loaded bundles), and the first scene held behind the
// splash screen.
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/LogSink/LogCapture.h"
#include "Runtime/Misc/AsyncOperation.h"
#include "Runtime/Misc/PlayerFirstScene.h"
#include "Runtime/Settings/RuntimeInitializeOnLoadManager.h"
#include "Runtime/Misc/PreloadManager/LoadSceneOperation.h"
#include "Runtime/Misc/PreloadManager/PreloadManager.h"
#include "Runtime/Misc/PreloadManager/SceneLoading.h"
#include "Runtime/Misc/PreloadManager/Tests/SceneLoadTestScripts.h"
#include "Runtime/Misc/PreloadManager/Tests/SceneLoadTestSupport.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/BaseClasses/SceneManager/QuarnScene.h"
#include "Runtime/BaseClasses/SceneManager/SceneManager.h"
#include "Runtime/BaseClasses/Serialize/AwakeFromLoadQueue.h"
#include "Runtime/BaseClasses/Serialize/PersistentManager.h"
#include "Runtime/VirtualFileSystem/AssetBundleFileSystem/IAssetBundle.h"
#include "StandIns/ScriptRuntime/Image.h"

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace SceneIntegrationTestsLocal
{
// The recorders below are plain functions with no context argument, so they share this list. SetUp
// empties it, and the tests that load several times empty it again before each load, so an
// expected list covers one load alone.
std::vector<std::string> g_Events;

// The scene the load is activating: the top of the integrating stack, or the active one after it.
QuarnScene* SceneInFocus()
{
    // Both probe calls go through here. During BeforeSceneLoad the scene is still being loaded; by
    // AfterSceneLoad it is expected to be the active scene, and the fallback finds it there.
    RuntimeSceneManager* scenes = GetSceneManager();
    QuarnScene* loading = scenes->GetSceneBeingLoaded();
    return loading != nullptr ? loading : scenes->GetActiveScene();
}

// A null scene yields "roots=99 loaded=0", so a wrong handle shows up as a text mismatch in the
// expected list instead of a crash.
std::string Describe(const char* what, QuarnScene* scene)
{
    return std::string(what) + " roots=" + std::to_string(scene != nullptr ? scene->GetRootCount() : 99) +
           " loaded=" + std::to_string(scene != nullptr && scene->IsLoaded() ? 1 : 0);
}

// The queue is looked at while the objects still wait in it: "queued=1" together with "roots=0"
// shows that the list runs after the objects are loaded and before they wake.
void RecordWill(int32_t handle, AwakeFromLoadQueue& queue, int32_t mode)
{
    QuarnScene* scene = GetSceneManager()->GetSceneByHandle(handle);
    g_Events.push_back(Describe("will", scene) + " mode=" + std::to_string(mode) +
                       " queued=" + std::to_string(queue.IsEmpty() ? 0 : 1));
}

// Leaves the queue's state out of its entry; the proof that waking has happened is the root count,
// which goes from 0 in the "will" entry to 1 here.
void RecordDid(int32_t handle, AwakeFromLoadQueue& queue, int32_t mode)
{
    QuarnScene* scene = GetSceneManager()->GetSceneByHandle(handle);
    g_Events.push_back(Describe("did", scene) + " mode=" + std::to_string(mode));
}

void RecordProbe(const char* name)
{
    g_Events.push_back(Describe(name, SceneInFocus()));
}

// A stand-in for the bundle module: answers for one bundled scene and records the dependency names
// a scene's preload data passes on.
class FakeBundles : public IAssetBundle
{
public:
    const char* GetArchivePrefix() const override { return "archive:/"; }
    bool GetSceneFilePaths(const char* sceneName, core::string& scenePath, core::string& levelFile,
                           core::string& sharedAssetsFile) override
    {
        // Other names are refused with the output strings untouched, so a build scene such as
        // "Main" gets no answer from the bundle side.
        if (std::string(sceneName) != "Harbour")
            return false;
        scenePath = "Assets/Bundled/Harbour.quarn";
        // These two names must match the ones the bundle test opens as external streams, because
        // that test expects the scene to resolve only once both are open.
        levelFile = "archive:/CAB-harbour/level";
        sharedAssetsFile = "archive:/CAB-harbour/level.sharedAssets";
        return true;
    }
    // Appends to the caller's list without clearing it, so the scene's own preload entries stay.
    // The call count is kept apart from the names, which tells "not called" from "called with
    // nothing".
    void CollectPreloadDependencies(const dynamic_array<core::string>& dependencyNames,
                                    dynamic_array<int32_t>& instanceIDs) override
    {
        ++m_Calls;
        for (const core::string& name : dependencyNames)
            m_Names.push_back(name.c_str());
        for (int32_t id : m_Adds)
            instanceIDs.push_back(id);
    }

    int m_Calls = 0;
    std::vector<std::string> m_Names;
    // Instance IDs the test wants preloaded on behalf of the bundles; they are handed over on each
    // call, whatever dependency names came in.
    std::vector<int32_t> m_Adds;
};

// Installs a bundle interface for the test and puts back whatever was there.
class ScopedBundles
{
public:
    // The initializer reads the current interface before the body replaces it. Declare this object
    // after the bundles it installs: locals are destroyed in reverse order, so the previous
    // interface is back before the fake goes away.
    explicit ScopedBundles(IAssetBundle* bundles) : m_Previous(GetIAssetBundle()) { SetIAssetBundle(bundles); }
    ~ScopedBundles() { SetIAssetBundle(m_Previous); }

private:
    IAssetBundle* m_Previous;
};

class SceneIntegrationTest : public SceneLoadTest
{
protected:
    void SetUp() override
    {
        SceneLoadTest::SetUp();
        g_Events.clear();
    }
    // Runs for tests that registered neither recorder as well as after a failed assertion. The
    // recorders leave the global lists before the base class tears the scenes and objects down.
    void TearDown() override
    {
        GlobalCallbacks& callbacks = GetGlobalCallbacks();
        callbacks.willIntegrateLoadedScene.Unregister(&RecordWill);
        callbacks.didIntegrateLoadedScene.Unregister(&RecordDid);
        SceneLoadTest::TearDown();
    }
};
} // namespace SceneIntegrationTestsLocal

using namespace SceneIntegrationTestsLocal;

TEST_F(SceneIntegrationTest, IntegrationListsRunJustBeforeAndAfterTheScenesObjectsWakeInEveryMode)
{
    SetBuildScenes({"Main"});
    WriteScene(0, {"Bridge"});
    GetGlobalCallbacks().willIntegrateLoadedScene.Register(&RecordWill);
    GetGlobalCallbacks().didIntegrateLoadedScene.Register(&RecordDid);
    // The same files are loaded once per mode, and the expected entries differ only in the mode
    // number, which shows that the callbacks receive the mode the load was given.
    for (int32_t mode : {LoadSceneOperation::kSingle, LoadSceneOperation::kAdditive, LoadSceneOperation::kFirstScene})
    {
        SCOPED_TRACE(testing::Message() << "mode " << mode);
        g_Events.clear();
        QuarnScene* scene = LoadSceneBlocking("Assets/Scenes/Main.quarn", "level0", "sharedassets0.assets", 0, mode, 0);
        ASSERT_NE(scene, nullptr);
        const std::string m = std::to_string(mode);
        // Roots join their scene as they wake; the scene is marked loaded only after both lists.
        EXPECT_EQ(g_Events, (std::vector<std::string>{"will roots=0 loaded=0 mode=" + m + " queued=1",
                                                      "did roots=1 loaded=0 mode=" + m}));
        EXPECT_TRUE(scene->IsLoaded());
    }
}

TEST_F(SceneIntegrationTest, OnlyThePlayersFirstSceneRunsInitializeOnLoadMethodsAroundItsWake)
{
    // The image outlives a single test, so the scripts are registered only when no earlier test in
    // the process has done it.
    if (ScriptRuntime::FindImage("SceneLoadTests.dll") == nullptr)
        SceneLoadTestScripts::RegisterTestScripts();
    // Methods are found through the scripting manager's loaded assemblies: one that knows the probe's.
    ASSERT_EQ(GetScriptingManagerPtr(), nullptr);
    SceneLoadTestScriptingManager* scripting = Object::Produce<SceneLoadTestScriptingManager>();
    SetManagerInContext(kMonoManagerSlot, scripting);
    {
        // Names and kinds are parallel lists, one kind per name, and both must be set before
        // LoadAssemblies. The class lookup below confirms that the probe can be found; without it
        // the empty call lists expected further down would prove nothing.
        dynamic_array<core::string> names;
        names.push_back(core::string("SceneLoadTests.dll"));
        dynamic_array<int32_t> kinds;
        kinds.push_back(kScriptingAssemblyUserModule);
        scripting->SetAssemblies(names, kinds);
        scripting->LoadAssemblies();
    }
    ASSERT_NE(FindScriptingClassInAssembly("SceneLoadTests.dll", "SceneLoadTestScripts", "LoadMomentProbe"), nullptr);
    // The probe's static methods do nothing while this hook is null, so it has to be set before
    // the first load.
    SceneLoadTestScripts::LoadMomentProbe::s_OnCall = &RecordProbe;
    RuntimeInitializeOnLoadManager* manager = Object::Produce<RuntimeInitializeOnLoadManager>();
    RuntimeInitializeOnLoadMethods& methods = manager->GetMethods();
    methods.m_AssemblyNames.push_back(core::string("SceneLoadTests.dll"));
    methods.m_NamespaceNames.push_back(core::string("SceneLoadTestScripts"));
    RuntimeInitializeClassInfo probe;
    probe.m_ClassName = "LoadMomentProbe";
    // Must agree with the two method entries pushed below for this class.
    probe.m_NumOfMethods = 2;
    methods.m_ClassInfos.push_back(probe);
    methods.m_ClassMethodInfos.push_back(RuntimeInitializeMethodInfo{0, core::string("BeforeSceneLoad"), 0});
    methods.m_ClassMethodInfos.push_back(RuntimeInitializeMethodInfo{0, core::string("AfterSceneLoad"), 0});
    // The two order lists hold positions in the method list: 0 is BeforeSceneLoad and 1 is
    // AfterSceneLoad. Swapping them would run each method at the other moment.
    methods.m_BeforeMethodExecutionOrders.push_back(0);
    methods.m_AfterMethodExecutionOrders.push_back(1);
    SetManagerInContext(kRuntimeInitializeOnLoadManagerSlot, manager);

    SetBuildScenes({"Main"});
    WriteScene(0, {"Bridge"});
    // The manager holds the test's assembly alone: the scene's activation looks the core module's
    // classes up in it and reports each miss, which the test expects; any other report fails it.
    LogCapture log;
    // One load mode and the exact calls expected from it, in order; an empty list means that the
    // load must run neither method.
    struct Case
    {
        int32_t mode;
        std::vector<std::string> calls;
    };
    const Case cases[] = {
        // Before: the objects are loaded but not awake; after: awake and the scene loaded.
        {LoadSceneOperation::kFirstScene, {"BeforeSceneLoad roots=0 loaded=0", "AfterSceneLoad roots=1 loaded=1"}},
        {LoadSceneOperation::kSingle, {}},
        {LoadSceneOperation::kAdditive, {}},
    };
    // The manager and its method table stay installed for all three loads, so the silence of the
    // single and additive modes comes from the mode and not from missing data.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode);
        g_Events.clear();
        ASSERT_NE(LoadSceneBlocking("Assets/Scenes/Main.quarn", "level0", "sharedassets0.assets", 0, c.mode, 0),
                  nullptr);
        EXPECT_EQ(g_Events, c.calls);
    }
    // Passes with no entries at all; what it rejects is an entry that doesn't mention the core
    // module.
    for (const CapturedLogEntry& entry : log.GetEntries())
        EXPECT_NE(std::string(entry.message.c_str()).find(" [QuarnEngine.CoreModule.dll]"), std::string::npos)
            << entry.message.c_str();
    // The hook is cleared first, then each context slot is emptied before its manager is
    // destroyed, so the context doesn't hold a pointer to a destroyed object.
    SceneLoadTestScripts::LoadMomentProbe::s_OnCall = nullptr;
    SetManagerInContext(kRuntimeInitializeOnLoadManagerSlot, nullptr);
    DestroySingleObject(manager);
    SetManagerInContext(kMonoManagerSlot, nullptr);
    DestroySingleObject(scripting);
}

TEST_F(SceneIntegrationTest, ScriptSceneCallbacksHearLoadsActivationsAndUnloadsWithHandles)
{
    // Static so that the lambdas below can use it without a capture, which keeps them convertible
    // to plain function pointers. It survives the test, hence the clear.
    static std::vector<std::string> s_Heard;
    s_Heard.clear();
    SceneScriptCallbacks& script = GetSceneScriptCallbacks();
    // The lambdas are kept in named variables because the same ones are handed to Unregister at
    // the end.
    auto loaded = [](int32_t handle, int32_t mode) {
        s_Heard.push_back("loaded " + std::to_string(handle) + " " + std::to_string(mode));
    };
    auto unloaded = [](int32_t handle) { s_Heard.push_back("unloaded " + std::to_string(handle)); };
    auto active = [](int32_t previous, int32_t next) {
        s_Heard.push_back("active " + std::to_string(previous) + " " + std::to_string(next));
    };
    script.sceneLoaded.Register(loaded);
    script.sceneUnloaded.Register(unloaded);
    script.activeSceneChanged.Register(active);

    SetBuildScenes({"Main", "Extra"});
    WriteScene(1, {"Boat"});
    // Read now, because the scene is gone by the time the expected text is built.
    const int32_t player = m_PlayerScene->GetHandle();
    LoadSceneOperation* operation = LoadSceneAsyncNameIndex("Extra", -1, 1, 0, false);
    ASSERT_NE(operation, nullptr);
    RunLoadUntilDone(*operation);
    // The scene pointer is taken from the operation before the test gives up its reference.
    QuarnScene* extra = operation->GetScene();
    const int32_t extraHandle = extra->GetHandle();
    operation->Release();
    // Activation moves to the new scene before the old one is unloaded, which puts the "active"
    // entry ahead of the "unloaded" one.
    ASSERT_TRUE(GetSceneManager()->SetActiveScene(extra));
    ASSERT_TRUE(GetSceneManager()->UnloadScene(m_PlayerScene, true));
    // The fixture's pointer would dangle after the unload. TearDown reaches the scenes through the
    // scene manager, so null is fine there.
    m_PlayerScene = nullptr;

    // Unregistered before the test ends, so the scene removals in TearDown don't reach these
    // lambdas.
    script.sceneLoaded.Unregister(loaded);
    script.sceneUnloaded.Unregister(unloaded);
    script.activeSceneChanged.Unregister(active);
    // With handles 3 for the player's scene and 5 for the new one, the list reads "loaded 5 1",
    // "active 3 5", "unloaded 3".
    const std::string p = std::to_string(player);
    const std::string e = std::to_string(extraHandle);
    EXPECT_EQ(s_Heard, (std::vector<std::string>{"loaded " + e + " 1", "active " + p + " " + e, "unloaded " + p}));
}

TEST_F(SceneIntegrationTest, BundlesNamedByThePreloadDataAddTheirEntriesWhenTheBundleInterfaceIsThere)
{
    // Five names make the indices 1 to 4 used below valid. No files are written for scene 0, and
    // scene 1 is written only for its shared asset.
    SetBuildScenes({"Zero", "Other", "Two", "Three", "Four"});
    WriteScene(1, {"Boat"}); // its shared-assets file holds "Shared1", which a bundle preloads here
    struct Case
    {
        int32_t index; // each case its own scene, so no preload data of an earlier case is reused
        std::vector<std::string> dependencies;
        bool interface;
        int calls;
        bool sharedLoaded;
    };
    // Dependencies with an interface give one call for both names together; an interface without
    // dependencies gives none; dependencies without an interface are passed over, and the scene
    // still loads.
    const Case cases[] = {
        {2, {"bundle-a", "bundle-b"}, true, 1, true},
        {3, {}, true, 0, false},
        {4, {"bundle-a"}, false, 0, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "scene " << c.index);
        WriteScene(c.index, {"Bridge"}, c.dependencies);
        // A new fake per case, so the call count and the recorded names start empty.
        FakeBundles bundles;
        // The ID is worked out from file name and file ID while the asset isn't loaded; the load
        // is what brings the object in.
        bundles.m_Adds.push_back(GetPersistentManager().GetInstanceIDFromPathAndFileID("sharedassets1.assets", 2));
        ScopedBundles installed(c.interface ? &bundles : nullptr);
        const std::string index = std::to_string(c.index);
        ASSERT_NE(LoadSceneBlocking(("Assets/Scenes/S" + index + ".quarn").c_str(), ("level" + index).c_str(),
                                    ("sharedassets" + index + ".assets").c_str(), c.index,
                                    LoadSceneOperation::kAdditive, 0), // no unused-asset unload follows
                  nullptr);
        EXPECT_EQ(bundles.m_Calls, c.calls);
        if (c.calls != 0)
        {
            EXPECT_EQ(bundles.m_Names, c.dependencies);
        }
        EXPECT_EQ(FindNamed("Shared1") != nullptr, c.sharedLoaded);
        EXPECT_NE(FindNamed(("Shared" + index).c_str()), nullptr) << "the scene's own preload entries load";
        // Shared1 has to go before the next case: scene 2 loads it, and scene 3 would find the
        // leftover where it expects none.
        if (Object* shared = FindNamed("Shared1"))
            DestroySingleObject(shared);
    }
}

TEST_F(SceneIntegrationTest, SceneInsideALoadedBundleResolvesByNameOnlyWhileItsFilesAreOpen)
{
    // Neither "Harbour" nor index 1 is in the build list, so the name can be answered only by the
    // bundle interface. The files written for index 1 serve as the bundle's contents.
    SetBuildScenes({"Main"});
    WriteScene(1, {"Boat"});
    FakeBundles bundles;
    ScopedBundles installed(&bundles);
    {
        LogCapture log;
        EXPECT_EQ(LoadSceneAsyncNameIndex("Harbour", -1, 1, 0, false), nullptr) << "the bundle's files are not open";
        EXPECT_TRUE(log.HasEntryContaining("Scene 'Harbour' couldn't be loaded"));
    }
    PersistentManager& files = GetPersistentManager();
    // Opens the generated files under the archive names the fake returns, standing in for a
    // mounted bundle.
    ASSERT_TRUE(files.LoadExternalStream("archive:/CAB-harbour/level", PathOf("level1").c_str(), 0));
    ASSERT_TRUE(files.LoadExternalStream("archive:/CAB-harbour/level.sharedAssets", PathOf("sharedassets1.assets").c_str(), 0));
    ResolvedSceneFiles resolved;
    ASSERT_TRUE(ResolveSceneFiles("Harbour", -1, resolved));
    // -1 marks a scene outside the build list; the loaded scene reports the same value below.
    EXPECT_EQ(resolved.buildIndex, -1);
    EXPECT_EQ(resolved.levelFile, "archive:/CAB-harbour/level");

    LoadSceneOperation* operation = LoadSceneAsyncNameIndex("Harbour", -1, 1, 0, false);
    ASSERT_NE(operation, nullptr);
    RunLoadUntilDone(*operation);
    // RunLoadUntilDone also returns when it reaches its frame limit, so completion is checked
    // before the scene is used.
    ASSERT_TRUE(operation->IsDone());
    QuarnScene* harbour = operation->GetScene();
    operation->Release();
    EXPECT_STREQ(harbour->GetName(), "Harbour");
    EXPECT_EQ(harbour->GetBuildIndex(), -1);
    // "Boat" is the root written to level1, so the contents came through the archive name.
    EXPECT_EQ(RootNames(*harbour), (std::vector<std::string>{"Boat"}));
    EXPECT_TRUE(files.IsStreamLoaded("archive:/CAB-harbour/level")) << "the bundle owns its files";
    EXPECT_TRUE(files.IsStreamLoaded("archive:/CAB-harbour/level.sharedAssets"));
}

TEST_F(SceneIntegrationTest, FirstSceneBehindTheSplashLoadsButWakesOnlyOnceTheSplashIsDone)
{
    SetBuildScenes({"Main"});
    WriteScene(0, {"Bridge", "Camera"});
    AsyncOperation* operation = PlayerStartFirstSceneBehindSplash();
    ASSERT_NE(operation, nullptr);
    AsyncOperation* watched = operation;
    watched->Retain(); // to read its state after the poll released the caller's reference
    // Splash frames until the loading thread finished the scene, then a few more.
    const PreloadManagerOperation& load = *static_cast<PreloadManagerOperation*>(watched);
    // The limit keeps a stuck load from hanging the test: 5000 polls with 1 ms sleeps are at least
    // five seconds. The assertion after the loop tells a finished load from a spent limit.
    for (int frames = 0; frames < 5000 && load.GetStatus() != PreloadManagerOperation::kThreadWorkDone; ++frames)
    {
        EXPECT_FALSE(PlayerPollFirstSceneBehindSplash(operation, false));
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_EQ(load.GetStatus(), PreloadManagerOperation::kThreadWorkDone);
    // The loading thread has nothing left to do here, so the false flag is the only thing these
    // polls can be waiting on.
    for (int i = 0; i < 5; ++i)
        EXPECT_FALSE(PlayerPollFirstSceneBehindSplash(operation, false)) << "held while the splash shows";
    // Loading alone takes the progress to 0.9; the rest comes with the activation, which is still
    // held.
    EXPECT_FLOAT_EQ(watched->GetProgress(), 0.9f);
    EXPECT_EQ(FindNamed("Bridge"), nullptr) << "nothing of the scene is awake or registered yet";
    QuarnScene* active = GetSceneManager()->GetActiveScene();
    ASSERT_NE(active, nullptr);
    EXPECT_EQ(active->GetBuildIndex(), -1) << "the empty scene stands in while the splash shows";

    bool done = false;
    // Takes the operation by reference and sets it to null on completion, which is why the state
    // is read through the extra reference afterwards.
    for (int i = 0; i < 3 && !done; ++i)
        done = PlayerPollFirstSceneBehindSplash(operation, true);
    ASSERT_TRUE(done) << "completes within a few frames once the splash is done";
    EXPECT_EQ(operation, nullptr) << "released by the poll that saw it complete";
    EXPECT_TRUE(watched->IsDone());
    // Gives back the reference taken by Retain; neither watched nor load may be used after this.
    watched->Release();
    active = GetSceneManager()->GetActiveScene();
    ASSERT_NE(active, nullptr);
    EXPECT_EQ(active->GetBuildIndex(), 0);
    EXPECT_EQ(RootNames(*active), (std::vector<std::string>{"Bridge", "Camera"}));
    // The operation is null by now, and polling null counts as done, so a caller may go on polling
    // after completion.
    EXPECT_TRUE(PlayerPollFirstSceneBehindSplash(operation, true)) << "nothing left to poll";
}
