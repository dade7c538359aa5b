// Bundles of the streaming-assets folder as tasks over the asset-bundle module, each frame finishing
// the bundle opens and queued loads first: two requests in one frame share one bundle load and get the
// one asset, cached assets load once and a missing one gives null with its error logged, a bundle that
// does not load is kept as a LoadedBundle without a bundle (its warning logged, no exception) whose
// asset requests fault; and WebUtility.CreateWww reading a file URI written without its authority.
#include "Libraries/StandardScripts/Bundles/StreamingAssetBundles.h"
#include "Libraries/StandardScripts/Tests/StandardScriptsFixture.h"
#include "Libraries/StandardScripts/Utilities/WebUtility.h"
#include "Modules/AssetBundle/AssetBundleInterfaceImpl.h"
#include "Modules/QuarnWebRequest/Tests/WebRequestTestSupport.h"
#include "PlatformDependent/iPhonePlayer/ApplicationFolders.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/Serialize/AwakeFromLoadQueue.h"
#include "Runtime/BaseClasses/Serialize/PersistentManager.h"
#include "Runtime/BaseClasses/Transform/Transform.h"
#include "Runtime/File/AsyncReadManagerThreaded.h"
#include "Runtime/FileUtilities/FileUtilities.h"
#include "Runtime/Misc/PreloadManager/AssetBundleLoadFromStreamAsyncOperation.h"
#include "Runtime/Misc/PreloadManager/PreloadManager.h"
#include "Runtime/Misc/PreloadManager/ScriptLoadingHooks.h"
#include "Runtime/VirtualFileSystem/AssetBundleFileSystem/IAssetBundle.h"
#include "Runtime/VirtualFileSystem/Tests/FileSystemTestSupport.h"
#include "Tools/AssetBundleWriter/AssetBundleWriter.h"

#include <gtest/gtest.h>

#include <string>

namespace StandardScriptsTests
{
namespace
{
using Ostrevan::LoadedBundle;
using Ostrevan::StreamingAssetBundles;
using System::Threading::Tasks::Task;

// At file scope because SetIAssetBundle is given its address, which has to stay valid for all
// tests of the process.
AssetBundleInterfaceImpl s_Interface;

Ref<System::String> Text(const std::string& text)
{
    return System::String::FromUtf8(text);
}

// Gives every test a real bundle file in an application folder of its own, and frames that finish
// pending loads before the tasks go on. Tests start a request, drive frames with RunUntilDone and
// then look at the task, the table of bundle tasks and the log.
class StreamingAssetBundlesTest : public StandardScriptsFixture
{
protected:
    StreamingAssetBundlesTest()
        : StandardScriptsFixture({"QuarnEngine.AssetBundleModule.dll", "QuarnEngine.QuarnWebRequestModule.dll"})
    {
    }

    void SetUp() override
    {
        StandardScriptsFixture::SetUp();
        // The player's start-up work the bundle loads read, once per process.
        static const bool s_Started = []
        {
            InitializeAsyncReadManager();
            SetupAwakeOrderTable();
            return true;
        }();
        (void)s_Started;
        // Set up again for each test, unlike the once-only work above, because TearDown cleans the
        // persistent manager up.
        InitPathNamePersistentManager();
        InstallScriptLoadingHooks();
        // Registers the interface only where none is present, so the second and later tests keep
        // the one already in place.
        if (GetIAssetBundle() == nullptr)
            SetIAssetBundle(&s_Interface);
        const std::string application = m_Folder / "Application";
        ApplicationFolderPaths folders;
        folders.bundlePath = application.c_str();
        // Has to happen before a test asks for the base path, which is derived from this folder as
        // Data/Raw below it.
        SetApplicationFolders(folders);
        const std::string bundles = application + "/Data/Raw";
        ASSERT_TRUE(CreateDirectoryRecursive(bundles.c_str()));
        // A bundle "props" holding a crate prefab, in the streaming-assets folder.
        ::GameObject* crate = &MakeGameObject("Crate");
        AssetBundleDescription description;
        description.name = "props";
        // Only the crate can be requested by name. The transform is listed among the objects below
        // so that it is written too, but it gets no name of its own.
        description.assets = {{"Crate", crate}};
        description.objects = {crate, crate->QueryTransform()};
        std::string error;
        ASSERT_TRUE(WriteAssetBundle(bundles + "/props", description, &error)) << error;
        // The original goes away once it is written, so a Crate that turns up in a test can only
        // have come out of the bundle.
        DestroyObjectHighLevel(crate);
        // Drops what the set-up logged, so that the tests count their own messages from zero.
        m_Log.Clear();
    }
    void TearDown() override
    {
        // The table is static and would otherwise hand this test's tasks to the next one, whose
        // application folder is a different one.
        StreamingAssetBundles::BundleTasks = nullptr;
        ReleasePreloadManager();
        StandardScriptsFixture::TearDown();
        CleanupPersistentManager();
        ResetApplicationFolders();
    }

    // A frame whose loading finished first: the bundle files' background opens, the queued loads, the
    // preloading step; then the player loop, which runs the tasks' continuations.
    void LoadingFrame()
    {
        // Blocking here, instead of polling over frames, keeps the number of frames a task needs
        // independent of the disk's speed. RunFrame comes last so that the continuations find the
        // loads already finished in the same frame.
        AssetBundleLoadFromFileAsyncOperation::WaitForBackgroundWork();
        GetPreloadManager().WaitForAllAsyncOperationsToComplete();
        GetPreloadManager().UpdatePreloading();
        RunFrame();
    }
    // Tells only whether the task ended, and a faulted task has ended too, so callers check
    // get_IsFaulted on their own. A task that is complete already runs no frame.
    template <class T> bool RunUntilDone(const Ref<Task<T>>& task)
    {
        // Bounds the loop so that a task that never completes fails its test instead of hanging
        // it.
        constexpr int kFrameLimit = 200;
        for (int frame = 0; frame < kFrameLimit && !task->get_IsCompleted(); ++frame)
            LoadingFrame();
        return task->get_IsCompleted();
    }
    // Goes through the shared table: if the bundle was requested before, this waits for that same
    // task and loads nothing again. Running out of frames gives a null reference, which the
    // callers have to test for.
    Ref<LoadedBundle> LoadedProps()
    {
        Ref<Task<LoadedBundle>> task = StreamingAssetBundles::BundleTask(Text("props"));
        return RunUntilDone(task) ? task->get_Result() : Ref<LoadedBundle>();
    }

    // Created and removed with the fixture object, so the bundle file is still there while
    // TearDown releases the loading managers.
    FileSystemTestSupport::TemporaryFolder m_Folder;
};

TEST_F(StreamingAssetBundlesTest, TwoRequestsInOneFrameShareOneBundleLoadAndGetTheOneAsset)
{
    EXPECT_EQ(StreamingAssetBundles::get_BasePath()->ToUtf8(), (m_Folder / "Application") + "/Data/Raw/");
    Ref<Task<QuarnEngine::GameObject>> first =
        StreamingAssetBundles::LoadAssetAsync<QuarnEngine::GameObject>(Text("props"), Text("Crate"));
    // Requested before any frame has run, so the bundle is still on its way and this request has
    // to join the load the first one began.
    Ref<Task<QuarnEngine::GameObject>> second =
        StreamingAssetBundles::LoadAssetAsync<QuarnEngine::GameObject>(Text("props"), Text("Crate"));
    EXPECT_FALSE(first->get_IsCompleted()) << "the bundle loads over frames";
    ASSERT_TRUE(RunUntilDone(first));
    ASSERT_TRUE(RunUntilDone(second));
    ASSERT_FALSE(first->get_IsFaulted());
    ASSERT_FALSE(second->get_IsFaulted());
    Ref<QuarnEngine::GameObject> crate = first->get_Result();
    ASSERT_TRUE(crate);
    EXPECT_EQ(crate->get_name()->ToUtf8(), "Crate");
    // Compares the pointers: both requests must get the same object, not two copies of the prefab.
    EXPECT_EQ(second->get_Result().Get(), crate.Get());
    // One entry for the bundle's name, although two requests went through the table.
    EXPECT_EQ(StreamingAssetBundles::BundleTasks->get_Count(), 1);
    EXPECT_EQ(CountLogged("Loading the asset bundle props"), 1);
    EXPECT_EQ(CountLogged("Loaded the asset bundle props"), 1);

    // A later request reuses the loaded bundle: no second load.
    Ref<Task<QuarnEngine::GameObject>> later =
        StreamingAssetBundles::LoadAssetAsync<QuarnEngine::GameObject>(Text("props"), Text("Crate"));
    ASSERT_TRUE(RunUntilDone(later));
    EXPECT_EQ(CountLogged("Loading the asset bundle props"), 1);
    EXPECT_TRUE(later->get_Result());

    // The bundle task completed long ago, so this returns its kept result without running a frame.
    Ref<LoadedBundle> loaded = LoadedProps();
    ASSERT_FALSE(loaded.IsNull());
    loaded->get_Bundle()->Unload(true);
    // The reference itself is still set. Its conversion to bool asks whether the engine object is
    // alive, so it turns false on destruction, where IsNull would not.
    EXPECT_FALSE(crate) << "unloading with true destroys what the bundle loaded";
}

TEST_F(StreamingAssetBundlesTest, CachedAssetsAreSharedAndAMissingOneGivesNullWithItsErrorLogged)
{
    Ref<LoadedBundle> loaded = LoadedProps();
    ASSERT_FALSE(loaded.IsNull());
    ASSERT_TRUE(loaded->get_Bundle());
    // Switched on before the first request, because a request enters its asset in the table as
    // soon as it is made, as the checks before the first frame show.
    loaded->set_CacheAssets(true);
    Ref<Task<QuarnEngine::GameObject>> first = loaded->LoadAssetAsync<QuarnEngine::GameObject>(Text("Crate"));
    // Finds the entry of the first request without an asset in it and waits for that load instead
    // of starting another.
    Ref<Task<QuarnEngine::GameObject>> second = loaded->LoadAssetAsync<QuarnEngine::GameObject>(Text("Crate"));
    EXPECT_TRUE(loaded->Assets->ContainsKey(Text("Crate")));
    EXPECT_TRUE(loaded->Assets->get_Item(Text("Crate")).IsNull()) << "marked as under way";
    ASSERT_TRUE(RunUntilDone(first));
    ASSERT_TRUE(RunUntilDone(second));
    ASSERT_TRUE(first->get_Result());
    EXPECT_EQ(second->get_Result().Get(), first->get_Result().Get());
    // The table holds plain System::Object references, so the game object is converted to that
    // base before the pointers are compared.
    EXPECT_EQ(loaded->Assets->get_Item(Text("Crate")).Get(), static_cast<System::Object*>(first->get_Result().Get()));
    EXPECT_EQ(loaded->Assets->get_Count(), 1);

    m_Log.Clear();
    // The bundle holds nothing named Barrel. The second request starts while the first is under
    // way, which covers a waiter whose load never delivers an asset.
    Ref<Task<QuarnEngine::GameObject>> missing = loaded->LoadAssetAsync<QuarnEngine::GameObject>(Text("Barrel"));
    Ref<Task<QuarnEngine::GameObject>> again = loaded->LoadAssetAsync<QuarnEngine::GameObject>(Text("Barrel"));
    ASSERT_TRUE(RunUntilDone(missing));
    ASSERT_TRUE(RunUntilDone(again)) << "a wait for a failed load ends";
    EXPECT_FALSE(missing->get_IsFaulted());
    EXPECT_TRUE(missing->get_Result().IsNull());
    EXPECT_TRUE(again->get_Result().IsNull());
    // Two messages for two requests: each one reports the missing asset, also the one that waited.
    EXPECT_EQ(CountLogged("has no asset Barrel"), 2);
    m_Log.Clear();
    // Destroys the bundle's loaded objects along with it, so none of them is left over for the
    // next test.
    loaded->get_Bundle()->Unload(true);
}

TEST_F(StreamingAssetBundlesTest, ABundleThatFailsToLoadIsKeptWithoutABundleAndItsAssetRequestsFault)
{
    // No file of this name was written. The failure arrives as an ordinary result, a LoadedBundle
    // whose Bundle is null, so callers have to look at the bundle and not at the task's state.
    Ref<Task<LoadedBundle>> task = StreamingAssetBundles::BundleTask(Text("absent"));
    ASSERT_TRUE(RunUntilDone(task));
    ASSERT_FALSE(task->get_IsFaulted());
    Ref<LoadedBundle> loaded = task->get_Result();
    ASSERT_FALSE(loaded.IsNull());
    EXPECT_TRUE(loaded->get_Bundle().IsNull());
    EXPECT_EQ(CountLogged("The asset bundle absent did not load"), 1);
    // The same task object comes back, so asking again does not try the file a second time while
    // the table holds the entry.
    EXPECT_EQ(StreamingAssetBundles::BundleTask(Text("absent")).Get(), task.Get()) << "the failed load is kept";

    // The call itself returns normally even though there is no bundle. The null reference surfaces
    // inside the task and is read from get_Exception.
    Ref<Task<QuarnEngine::GameObject>> asset =
        StreamingAssetBundles::LoadAssetAsync<QuarnEngine::GameObject>(Text("absent"), Text("Crate"));
    ASSERT_TRUE(RunUntilDone(asset));
    ASSERT_TRUE(asset->get_IsFaulted());
    EXPECT_TRUE(asset->get_Exception()->GetClass() == ScriptRuntime::ClassOf<System::NullReferenceException>());
    m_Log.Clear();
}

TEST_F(StreamingAssetBundlesTest, CreateWwwReadsAFileUriWrittenWithoutItsAuthority)
{
    // The web requests need the job queue and their manager, which the fixture does not set up, so
    // this test creates the queue here and destroys it at its end.
    CreateBackgroundJobQueue();
    QuarnWebRequestManager::Get().Initialise();
    const std::string path = m_Folder / "note.txt";
    ASSERT_TRUE(FileSystemTestSupport::WriteWholeFile(path, "girder"));
    Ref<QuarnEngine::WWW> www = Ostrevan::WebUtility::CreateWww(Text("file:" + path));
    EXPECT_EQ(www->get_url()->ToUtf8(), "file://" + path);
    EXPECT_EQ(www->get_text()->ToUtf8(), "girder") << "a file URL is waited for";
    Ref<QuarnEngine::WWW> written = Ostrevan::WebUtility::CreateWww(Text("file://" + path));
    EXPECT_EQ(written->get_url()->ToUtf8(), "file://" + path) << "a URI with its authority stays as it is";
    EXPECT_EQ(written->get_text()->ToUtf8(), "girder");
    www->Dispose();
    written->Dispose();
    // Disposing does not end the requests at once. Collecting garbage and draining the deferred
    // releases is repeated, with main-thread jobs running in between, until no request is live;
    // only then may the job queue go.
    EXPECT_TRUE(RunMainThreadJobsUntil(
        []
        {
            ScriptRuntime::CollectGarbage();
            ScriptRuntime::DrainDeferredReleases();
            return QuarnWebRequestManager::Get().GetLiveRequestCount() == 0;
        }));
    DestroyBackgroundJobQueue();
    EXPECT_TRUE(m_Log.GetEntries().empty()) << m_Log.GetConsoleText().c_str();
}
} // namespace
} // namespace StandardScriptsTests
