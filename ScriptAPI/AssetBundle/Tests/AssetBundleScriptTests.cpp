// The asset-bundle script API over the module's natives and the preload manager, one preloading step
// standing for a frame: an open completes in the next step (the bundle a class of the asset-bundle
// image), an asset load once its work is integrated (its asset, read before, waits for that), matched
// by the loaded objects' script classes (behaviours under one name told apart by class and interface),
// a bundle loaded from memory at once, Unload(true) takes the loaded objects with it, a missing file completes with no bundle and its reason
// logged, the argument checks of LoadAssetAsync, a destroyed bundle raising, and the cached request
// over a "file://" address (progress, bundle, error) and over any other address; the module's class
// table and the operations the natives make of its classes.
#include "Generated/AssetBundleScriptingClassRows.h"
#include "Generated/ScriptBindingRegistration.h"
#include "Modules/AssetBundle/Generated/AssetBundleScriptingClasses.h"
#include "Modules/AssetBundle/AssetBundleInterfaceImpl.h"
#include "Modules/AssetBundle/AssetBundleLoading.h"
#include "Modules/AssetBundle/AssetBundleOperationHooks.h"
#include "Modules/AssetBundle/Public/AssetBundle.h"
#include "PlatformDependent/iPhonePlayer/ApplicationFolders.h"
#include "Runtime/Export/AsyncOperationHooks.h"
#include "Runtime/FileUtilities/FileUtilities.h"
#include "Runtime/Misc/CachingManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Export/Tests/ScriptAPIFixture.h"
#include "Runtime/File/AsyncReadManagerThreaded.h"
#include "Startup/EngineStartup.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/Misc/PreloadManager/AssetBundleLoadFromStreamAsyncOperation.h"
#include "Runtime/Misc/PreloadManager/PreloadManager.h"
#include "Runtime/Misc/PreloadManager/ScriptLoadingHooks.h"
#include "Runtime/BaseClasses/Serialize/AwakeFromLoadQueue.h"
#include "Runtime/BaseClasses/Serialize/PersistentManager.h"
#include "Runtime/BaseClasses/Transform/Transform.h"
#include "Runtime/Export/Tests/GameObjectTestScripts.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/VirtualFileSystem/AssetBundleFileSystem/IAssetBundle.h"
#include "Runtime/VirtualFileSystem/Tests/FileSystemTestSupport.h"
#include "ScriptAPI/AssetBundle/AssetBundle.h"
#include "ScriptAPI/AssetBundle/AssetBundleCreateRequest.h"
#include "ScriptAPI/AssetBundle/AssetBundleModuleScripts.h"
#include "ScriptAPI/AssetBundle/AssetBundleRequest.h"
#include "ScriptAPI/AssetBundle/CachedBundleRequest.h"
#include "ScriptAPI/Core/CoreModuleScripts.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/Transform.h"
#include "StandIns/ScriptRuntime/Image.h"
#include "Tools/AssetBundleWriter/AssetBundleWriter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace AssetBundleScriptTests
{
using QuarnEngine::AssetBundleCreateRequest;
using QuarnEngine::AssetBundleRequest;
using QuarnEngine::CachedBundleRequest;
using ScriptAPIFixtures::RaisedBy;
using ScriptRuntime::Ref;
using ScriptBundle = QuarnEngine::AssetBundle;

// Lives as long as the program, because the engine is given its address and the fixture never
// takes it back.
AssetBundleInterfaceImpl s_Interface;

// Runs once before the first test. The steps build on each other, from the object model through
// the script runtime and its classes to the bindings, and a failed startup leaves SetUp at once.
class Environment : public testing::Environment
{
public:
    void SetUp() override
    {
        ASSERT_TRUE(RunStartup(StartupStage::ObjectModel, StartupOptions()));
        ScriptRuntime::Initialize();
        ScriptRuntime::RegisterImage("QuarnEngine.dll");
        // The core module has to come before the asset-bundle module, whose bundle class derives
        // from the core Object and whose two requests derive from AsyncOperation.
        QuarnEngine::RegisterCoreModuleScripts();
        QuarnEngine::RegisterAssetBundleModuleScripts();
        GameObjectTestScripts::RegisterGameObjectTestScripts();
        RegisterAllBindings();
        InitializeAsyncReadManager();
        SetupAwakeOrderTable();
    }
};
const testing::Environment* const s_Environment = testing::AddGlobalTestEnvironment(new Environment);

// Each test gets its own temporary folder, a freshly written "props" bundle and its own persistent
// manager, so no test depends on files or loads left by another.
class AssetBundleScriptTest : public ScriptAPIFixtures::ScriptAPIFixture
{
protected:
    AssetBundleScriptTest() : ScriptAPIFixture({"QuarnEngine.AssetBundleModule.dll", "GameObjectTests.dll"}) {}

    void SetUp() override
    {
        ScriptAPIFixture::SetUp();
        InitPathNamePersistentManager();
        InstallScriptLoadingHooks();
        // Only the first test installs the interface; later ones find it in place.
        if (GetIAssetBundle() == nullptr)
            SetIAssetBundle(&s_Interface);
        // A bundle "props" holding a crate prefab.
        GameObject* crate = &MakeGameObject("Crate");
        AssetBundleDescription description;
        description.name = "props";
        // The asset list holds the names a load can ask for, while the object list holds what is
        // written to the file. The transform therefore appears only in the second list, yet it can
        // still be loaded under "Crate" by asking for its type.
        description.assets = {{"Crate", crate}};
        description.objects = {crate, crate->QueryTransform()};
        std::string error;
        m_Path = m_Folder / "props";
        ASSERT_TRUE(WriteAssetBundle(m_Path, description, &error)) << error;
        // With the source object gone, a crate found later can only have come out of the file. The
        // log is cleared so that tests expecting an empty log judge their own entries alone.
        DestroyObjectHighLevel(crate);
        m_Log.Clear();
    }
    void TearDown() override
    {
        // The preload manager goes first, while the objects and the persistent manager that its
        // remaining loads work with still exist.
        ReleasePreloadManager();
        ScriptAPIFixture::TearDown();
        CleanupPersistentManager();
    }

    // One stepped frame's loading: what the player's stepped frame finishes first (the bundle files'
    // background opens, then the queued loads), then the preloading step.
    static void Step()
    {
        // The two waits make a step repeatable: without them the update could run before the
        // background work has finished and integrate nothing, and a test would pass or fail by
        // timing.
        AssetBundleLoadFromFileAsyncOperation::WaitForBackgroundWork();
        GetPreloadManager().WaitForAllAsyncOperationsToComplete();
        GetPreloadManager().UpdatePreloading();
    }
    static Ref<System::String> Text(const std::string& text) { return System::String::FromUtf8(text); }
    // Opens whatever file m_Path names, so a test with its own bundle sets m_Path first. A failed
    // open comes back as a null reference without an assertion, which is why callers assert the
    // result.
    Ref<ScriptBundle> Open()
    {
        Ref<AssetBundleCreateRequest> request = ScriptBundle::LoadFromFileAsync(Text(m_Path));
        Step();
        return request->get_assetBundle();
    }

    // Counts entries of type Error alone, for tests that can tolerate other messages in the log.
    int CountErrors() const
    {
        int count = 0;
        for (const CapturedLogEntry& entry : m_Log.GetEntries())
            count += entry.type == LogType::Error ? 1 : 0;
        return count;
    }

    FileSystemTestSupport::TemporaryFolder m_Folder;
    std::string m_Path;
};

// Follows one bundle from opening to unloading. The crate's load is completed by reading its asset
// and the missing one by stepping until done, so both ways of finishing a load are covered.
TEST_F(AssetBundleScriptTest, AnOpenCompletesInTheNextStepAndAnAssetLoadOnceIntegrated)
{
    Ref<AssetBundleCreateRequest> request = ScriptBundle::LoadFromFileAsync(Text(m_Path));
    ASSERT_FALSE(request.IsNull());
    Step();
    // Has to be tested before the bundle is read: the getter waits for an unfinished open and
    // would hide a step that failed to complete it.
    ASSERT_TRUE(request->get_isDone());
    EXPECT_EQ(request->get_progress(), 1.0f);
    Ref<ScriptBundle> bundle = request->get_assetBundle();
    ASSERT_TRUE(bundle);
    EXPECT_STREQ(bundle.Get()->GetClass()->GetImage()->GetFileName(), "QuarnEngine.AssetBundleModule.dll");
    EXPECT_EQ(bundle->get_name()->ToUtf8(), "props");

    Ref<AssetBundleRequest> load = bundle->LoadAssetAsync(Text("Crate"), ScriptRuntime::TypeOf<QuarnEngine::GameObject>());
    // Not a race with the loading thread: that thread may have finished reading, but the operation
    // counts as done only after integration on this thread, and nothing has integrated it yet.
    EXPECT_FALSE(load->get_isDone()) << "integrated on the main thread only";
    // The getter returns a plain Object. As gives null for another class, leaving the assertion
    // below to report it.
    Ref<QuarnEngine::GameObject> crate = ScriptRuntime::As<QuarnEngine::GameObject>(load->get_asset().Get());
    EXPECT_TRUE(load->get_isDone()) << "the asset waited for it";
    ASSERT_TRUE(crate);
    EXPECT_EQ(crate->get_name()->ToUtf8(), "Crate");
    Ref<AssetBundleRequest> transform = bundle->LoadAssetAsync(Text("Crate"), ScriptRuntime::TypeOf<QuarnEngine::Transform>());
    Ref<AssetBundleRequest> anyObject = bundle->LoadAssetAsync(Text("Crate"), ScriptRuntime::TypeOf<QuarnEngine::Object>());
    Ref<AssetBundleRequest> missing = bundle->LoadAssetAsync(Text("Barrel"), ScriptRuntime::TypeOf<QuarnEngine::GameObject>());
    // Polled as scripts poll it, a step at a time until done: how many steps is the loading thread's affair.
    while (!missing->get_isDone())
        Step();
    // Script objects are compared by address: loading from a prefab that is already in memory must
    // hand back the existing objects, not second copies.
    EXPECT_EQ(transform->get_asset().Get(), crate->get_transform().Get()) << "a component type gives the prefab's component";
    EXPECT_EQ(anyObject->get_asset().Get(), crate.Get());
    EXPECT_TRUE(missing->get_asset().IsNull());

    bundle->Unload(true);
    // The Ref still holds its script object, as the calls further down show, but it tests false
    // once the engine object behind it is destroyed.
    EXPECT_FALSE(bundle) << "the bundle is gone";
    EXPECT_FALSE(crate) << "and with true what it loaded";
    // Checked before the calls on the destroyed bundle, so it covers the normal course alone,
    // including the search for "Barrel", which finds nothing and logs nothing.
    EXPECT_TRUE(m_Log.GetEntries().empty()) << m_Log.GetConsoleText().c_str();
    // A destroyed bundle raises ArgumentNullException naming the hidden self parameter, unlike the
    // null arguments of LoadAssetAsync, which raise NullReferenceException.
    EXPECT_EQ(RaisedBy([&] { bundle->Unload(true); }).className, "ArgumentNullException");
    EXPECT_EQ(RaisedBy([&] { bundle->LoadAssetAsync(Text("Crate"), ScriptRuntime::TypeOf<QuarnEngine::GameObject>()); }).paramName,
              "_quarn_self");
}

TEST_F(AssetBundleScriptTest, BehavioursUnderOneNameAreToldApartByTheirScriptClassesOnceLoaded)
{
    // A keeper holding a Health and then a Mover, both named "Behaviour" in the bundle.
    GameObject& keeper = MakeGameObject("Keeper");
    // The behaviours are added through the script wrapper, which ties each engine MonoBehaviour to
    // its script class; the native pointers are then fetched because the bundle writer takes
    // engine objects.
    Ref<QuarnEngine::GameObject> scripted = WrapperOf<QuarnEngine::GameObject>(&keeper);
    Ref<GameObjectTestScripts::Health> health = scripted->AddComponent<GameObjectTestScripts::Health>();
    Ref<GameObjectTestScripts::Mover> mover = scripted->AddComponent<GameObjectTestScripts::Mover>();
    ASSERT_TRUE(health);
    ASSERT_TRUE(mover);
    auto* nativeHealth = static_cast<::MonoBehaviour*>(health->GetCachedPtr());
    auto* nativeMover = static_cast<::MonoBehaviour*>(mover->GetCachedPtr());
    AssetBundleDescription description;
    description.name = "behaviours";
    // Two entries share one name and their order matters: a type that fits both, such as the
    // engine's MonoBehaviour, is expected to give Health, the first.
    description.assets = {{"Behaviour", nativeHealth}, {"Behaviour", nativeMover}};
    description.objects = {&keeper, keeper.QueryTransform(), nativeHealth, nativeMover};
    std::string error;
    m_Path = m_Folder / "behaviours";
    ASSERT_TRUE(WriteAssetBundle(m_Path, description, &error)) << error;
    DestroyObjectHighLevel(&keeper);
    Ref<ScriptBundle> bundle = Open();
    ASSERT_TRUE(bundle) << m_Log.GetConsoleText().c_str();

    struct Case
    {
        const char* what;
        Ref<System::Type> type;
        const char* className; // null for none
    };
    // A match needs the object's class to be the requested type, derive from it or implement it.
    // Health is thus found through IHealth and MonoBehaviour, while asking for BossHealth finds
    // nothing, because a Health is not a BossHealth.
    const Case cases[] = {
        {"the second behaviour's class: the first skipped once loaded", ScriptRuntime::TypeOf<GameObjectTestScripts::Mover>(), "Mover"},
        {"the first behaviour's class", ScriptRuntime::TypeOf<GameObjectTestScripts::Health>(), "Health"},
        {"an interface the first implements", ScriptRuntime::TypeOf<GameObjectTestScripts::IHealth>(), "Health"},
        {"a class derived from the first's", ScriptRuntime::TypeOf<GameObjectTestScripts::BossHealth>(), nullptr},
        {"the engine's behaviour class", ScriptRuntime::TypeOf<QuarnEngine::MonoBehaviour>(), "Health"},
        {"a native class neither is", ScriptRuntime::TypeOf<QuarnEngine::Transform>(), nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Ref<AssetBundleRequest> load = bundle->LoadAssetAsync(Text("Behaviour"), c.type);
        // Reading the asset finishes the load, so the loop needs no Step and the done test after
        // it must hold even when nothing matched.
        Ref<QuarnEngine::Object> asset = load->get_asset();
        EXPECT_TRUE(load->get_isDone());
        if (c.className == nullptr)
            EXPECT_TRUE(asset.IsNull());
        else
        {
            ASSERT_TRUE(asset);
            EXPECT_STREQ(asset.Get()->GetClass()->GetName(), c.className);
        }
    }
    // The two types without a match must end as a null asset, not as a logged error.
    EXPECT_EQ(CountErrors(), 0) << m_Log.GetConsoleText().c_str();
    bundle->Unload(true);
}

TEST_F(AssetBundleScriptTest, LoadFromMemoryGivesTheBundleOfTheBytesAtOnce)
{
    std::ifstream in(m_Path, std::ios::binary);
    // The empty braces are the end-of-stream iterator. Stream buffer iterators copy every byte,
    // whereas reading with >> would skip those that look like white space and spoil the archive.
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
    Ref<System::Array<uint8_t>> binary = System::Array<uint8_t>::New(static_cast<int32_t>(bytes.size()));
    std::memcpy(binary->Data(), bytes.data(), bytes.size());
    // No Step follows: the bundle must be usable as soon as the call returns.
    Ref<ScriptBundle> bundle = ScriptBundle::LoadFromMemory(binary, 0);
    ASSERT_TRUE(bundle) << m_Log.GetConsoleText().c_str();
    EXPECT_EQ(bundle->get_name()->ToUtf8(), "props");
    Ref<AssetBundleRequest> load = bundle->LoadAssetAsync(Text("Crate"), ScriptRuntime::TypeOf<QuarnEngine::GameObject>());
    EXPECT_TRUE(load->get_asset()) << "its assets load as any bundle's";
    bundle->Unload(true);
    // An empty array is not treated as a damaged bundle: the result is null and the log stays
    // empty, which the last line checks for the whole test.
    EXPECT_TRUE(ScriptBundle::LoadFromMemory(System::Array<uint8_t>::New(0), 0).IsNull()) << "no bytes, no bundle";
    EXPECT_TRUE(m_Log.GetEntries().empty()) << m_Log.GetConsoleText().c_str();
}

TEST_F(AssetBundleScriptTest, ASceneBundleRefusesAssetLoads)
{
    AssetBundleDescription description;
    description.name = "levels";
    description.sceneBundle = true;
    // A scene is listed by its path with no object behind it. Such a bundle opens like another
    // one; the refusal comes only when an asset is asked for.
    description.assets = {{"assets/scenes/harbour.quarn", nullptr}};
    std::string error;
    m_Path = m_Folder / "levels";
    ASSERT_TRUE(WriteAssetBundle(m_Path, description, &error)) << error;
    Ref<ScriptBundle> bundle = Open();
    ASSERT_TRUE(bundle) << m_Log.GetConsoleText().c_str();
    // The exception comes out of LoadAssetAsync itself, so there is no request that would later
    // complete with a null asset.
    const auto raised = RaisedBy([&] { bundle->LoadAssetAsync(Text("harbour"), ScriptRuntime::TypeOf<QuarnEngine::GameObject>()); });
    EXPECT_EQ(raised.className, "InvalidOperationException");
    bundle->Unload(true);
}

TEST_F(AssetBundleScriptTest, AMissingFileCompletesWithoutABundleAndTheReadersError)
{
    Ref<AssetBundleCreateRequest> request = ScriptBundle::LoadFromFileAsync(Text(m_Folder / "nowhere"));
    // The bundle is read first and without a Step, so the getter itself has to finish the open.
    // The done test must stay after it.
    EXPECT_TRUE(request->get_assetBundle().IsNull());
    EXPECT_TRUE(request->get_isDone()) << "the getter waits for the load";
    EXPECT_TRUE(m_Log.HasEntryContaining("Unable to open archive file")) << m_Log.GetConsoleText().c_str();
}

TEST_F(AssetBundleScriptTest, LoadAssetAsyncChecksItsArgumentsInOrderBeforeAnyNativeCall)
{
    Ref<ScriptBundle> bundle = Open();
    ASSERT_TRUE(bundle);
    struct Case
    {
        const char* what;
        Ref<System::String> name;
        Ref<System::Type> type;
        const char* raised;
    };
    // The middle row has two bad arguments on purpose: ArgumentException shows that the name was
    // judged before the type, whose null would have raised NullReferenceException.
    const Case cases[] = {
        {"a null name", nullptr, ScriptRuntime::TypeOf<QuarnEngine::GameObject>(), "NullReferenceException"},
        {"an empty name, even with a null type", Text(""), nullptr, "ArgumentException"},
        {"a null type", Text("Crate"), nullptr, "NullReferenceException"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(RaisedBy([&] { bundle->LoadAssetAsync(c.name, c.type); }).className, c.raised);
    }
    bundle->Unload(true);
}

TEST_F(AssetBundleScriptTest, ACachedRequestOpensAFileAddressAndFailsAnyOtherNamingIt)
{
    // New runs Ctor with these arguments, so the open has already started when it returns. Until
    // the Step below it reports not done, progress 0, no error and no bundle.
    Ref<CachedBundleRequest> download = ScriptRuntime::New<CachedBundleRequest>(Text("file://" + m_Path), 3);
    EXPECT_FALSE(download->get_isDone());
    EXPECT_EQ(download->get_progress(), 0.0f);
    EXPECT_TRUE(download->get_error().IsNull()) << "no error while it runs";
    EXPECT_TRUE(download->get_assetBundle().IsNull());
    Step();
    EXPECT_TRUE(download->get_isDone());
    EXPECT_EQ(download->get_progress(), 1.0f);
    EXPECT_TRUE(download->get_error().IsNull());
    Ref<ScriptBundle> bundle = download->get_assetBundle();
    ASSERT_TRUE(bundle);
    EXPECT_EQ(download->get_version(), 3);
    bundle->Unload(true);

    Ref<CachedBundleRequest> missing = ScriptRuntime::New<CachedBundleRequest>(Text("file://" + (m_Folder / "nowhere")), 0);
    Step();
    EXPECT_TRUE(missing->get_isDone());
    ASSERT_FALSE(missing->get_error().IsNull());
    EXPECT_EQ(missing->get_error()->ToUtf8(), "Cannot read the asset bundle file " + (m_Folder / "nowhere"));
    EXPECT_TRUE(missing->get_assetBundle().IsNull());

    // No Step is needed, because an address with another scheme is failed inside Ctor. The
    // .invalid domain is reserved and never resolves.
    Ref<CachedBundleRequest> remote = ScriptRuntime::New<CachedBundleRequest>(Text("https://example.invalid/props"), 1);
    EXPECT_TRUE(remote->get_isDone()) << "fails at once";
    ASSERT_FALSE(remote->get_error().IsNull());
    EXPECT_EQ(remote->get_error()->ToUtf8(),
              "Cannot download https://example.invalid/props: this build has no web requests, only file:// addresses are read");
    EXPECT_TRUE(remote->get_assetBundle().IsNull());
    EXPECT_EQ(RaisedBy([] { ScriptRuntime::New<CachedBundleRequest>(Ref<System::String>(), 0); }).className,
              "ArgumentNullException");
}

// What the web request module's bundle download reaches through the hooks: a feed into the cache that
// the next request's cache lookup serves without data, bytes that are no bundle failing with the text
// logged, and a cancelled feed refusing the rest without a message.
TEST_F(AssetBundleScriptTest, ADownloadFedThroughTheHooksIsCachedThenServedFromTheCache)
{
    // Points the application's library folder, and with it the bundle cache, into the test's
    // temporary folder. The last two lines of the test undo this, so that later tests don't keep
    // using a cache in a deleted folder.
    const std::string library = m_Folder / "Library";
    ASSERT_TRUE(CreateDirectoryRecursive(library.c_str()));
    ApplicationFolderPaths folders;
    folders.libraryPath = library.c_str();
    SetApplicationFolders(folders);
    std::ifstream in(m_Path, std::ios::binary);
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
    const AssetBundleOperationHooks& hooks = *GetAssetBundleOperationHooks();
    const AsyncOperationHooks& operations = *GetAsyncOperationHooks();
    // Feeds the data in pieces of 4096 bytes and stops at the first refusal: 10000 bytes go in as
    // 4096, 4096 and 1808. The result is false if a piece was refused.
    const auto feed = [&](void* load, size_t size) {
        bool fed = true;
        for (size_t at = 0; fed && at < size; at += 4096)
            fed = hooks.feedDownload(load, bytes.data() + at, std::min<size_t>(4096, size - at));
        return fed;
    };
    Hash128 version;
    version.bytes[0] = 4;
    // The entry is expected under "props" and the version's hash as text; neither the ".bundle"
    // ending nor the "?v=4" query of the address appears in it.
    const std::string entry = library + "/QuarnCache/Shared/props/" + Hash128ToString(version).c_str();
    // The first pass misses the cache and downloads, the second is served from the entry the first
    // one left. Everything after the feeding is the same for both, including the end of a feed
    // that never received data.
    for (const bool cachedAlready : {false, true})
    {
        SCOPED_TRACE(cachedAlready);
        void* load = hooks.createDownloadLoad("https://host/bundles/props.bundle?v=4", "", &version, 0);
        EXPECT_EQ(hooks.tryLoadFromCache(load), cachedAlready);
        if (!cachedAlready)
        {
            EXPECT_TRUE(feed(load, bytes.size()));
            EXPECT_TRUE(hooks.finishDownloadData(load));
        }
        hooks.endDownloadFeed(load);
        auto* bundle = static_cast<AssetBundle*>(hooks.downloadedBundle(load));
        ASSERT_NE(bundle, nullptr) << m_Log.GetConsoleText().c_str();
        EXPECT_TRUE(hooks.bundleLoadError(load).empty());
        EXPECT_EQ(operations.getProgress(load), 1.0f);
        // Even the freshly downloaded bundle reads from the cache entry's file, so both passes
        // expect the same path.
        EXPECT_STREQ(bundle->GetBackingFile().c_str(), entry.c_str());
        // Unloaded before the next pass, so that the second bundle cannot be the first one still
        // in memory.
        UnloadAssetBundle(*bundle, true);
        // The load is a raw pointer with a counted reference: each createDownloadLoad needs one
        // release, after the last hook call that uses it.
        operations.releaseReference(load);
    }

    void* damaged = hooks.createDownloadLoad("https://host/bundles/junk", "", nullptr, 0);
    EXPECT_FALSE(hooks.tryLoadFromCache(damaged)) << "no cache without a version";
    // The bytes after the text are zero, as the rest of a partly initialised array is.
    const uint8_t junk[64] = {'n', 'o', 't', ' ', 'a', ' ', 'b', 'u', 'n', 'd', 'l', 'e'};
    hooks.feedDownload(damaged, junk, sizeof(junk)); // refused now or at the finish, as the converter's thread goes
    EXPECT_FALSE(hooks.finishDownloadData(damaged));
    hooks.endDownloadFeed(damaged);
    EXPECT_EQ(hooks.downloadedBundle(damaged), nullptr);
    const std::string failure = hooks.bundleLoadError(damaged).c_str();
    EXPECT_FALSE(failure.empty());
    EXPECT_TRUE(m_Log.HasEntryContaining(failure.c_str())) << m_Log.GetConsoleText().c_str();
    operations.releaseReference(damaged);

    // The junk download has just logged its failure, and the error count at the end must cover the
    // cancelled load alone.
    m_Log.Clear();
    Hash128 other;
    // A version other than the one cached above, so the lookup must miss although the address ends
    // in the same bundle name.
    other.bytes[0] = 5;
    void* cancelled = hooks.createDownloadLoad("https://host/bundles/props.bundle", "", &other, 0);
    EXPECT_FALSE(hooks.tryLoadFromCache(cancelled));
    // Only half the data goes in, so the archive is still incomplete when the cancel arrives.
    EXPECT_TRUE(feed(cancelled, bytes.size() / 2));
    hooks.setBundleLoadPriority(cancelled, 4);
    hooks.cancelBundleLoad(cancelled);
    EXPECT_FALSE(hooks.feedDownload(cancelled, bytes.data(), 16));
    EXPECT_EQ(hooks.downloadArchiveSize(cancelled), 0u) << "no converter left";
    hooks.endDownloadFeed(cancelled); // dropped by the cancel already: nothing more
    EXPECT_EQ(hooks.downloadedBundle(cancelled), nullptr);
    // The cancel leaves its text on the load for whoever asks, but the log stays free of errors,
    // as the count below checks.
    EXPECT_EQ(std::string(hooks.bundleLoadError(cancelled).c_str()), "Cancelled loading AssetBundle 'props.bundle'.");
    operations.releaseReference(cancelled);
    EXPECT_EQ(CountErrors(), 0) << m_Log.GetConsoleText().c_str();
    // A cancelled download must not leave a cache directory that a later lookup could take for a
    // complete entry.
    EXPECT_FALSE(IsDirectoryCreated((library + "/QuarnCache/Shared/props/" + Hash128ToString(other).c_str()).c_str()));
    CleanupCachingManager();
    ResetApplicationFolders();
}

TEST_F(AssetBundleScriptTest, ClassTableFindsEveryRowWithoutLoggingAndTheNativesMakeItsOperations)
{
    InitAssetBundleScriptingClasses();
    const AssetBundleScriptingClasses* table = GetAssetBundleScriptingClasses();
    for (const AssetBundleScriptingClassRow& row : kAssetBundleScriptingClassRows)
    {
        SCOPED_TRACE(row.slotName);
        void* slot = nullptr;
        // A row knows its slot only by byte offset into the table. Copying the pointer's bytes out
        // avoids reading the slot through a pointer of the wrong type, and looping over the rows
        // covers each slot listed there.
        std::memcpy(&slot, reinterpret_cast<const char*>(table) + row.offset, sizeof(slot));
        EXPECT_NE(slot, nullptr);
    }
    EXPECT_TRUE(m_Log.GetEntries().empty()) << m_Log.GetConsoleText().c_str();
    Ref<AssetBundleCreateRequest> request = ScriptBundle::LoadFromFileAsync(Text(m_Path));
    ASSERT_FALSE(request.IsNull());
    // Classes are compared by pointer, so the operation must be made from the very class the table
    // holds, not merely one of the same name.
    EXPECT_EQ(request.Get()->GetClass(), table->assetBundleCreateRequest);
    Step();
    Ref<ScriptBundle> bundle = request->get_assetBundle();
    ASSERT_TRUE(bundle);
    Ref<AssetBundleRequest> load = bundle->LoadAssetAsync(Text("Crate"), ScriptRuntime::TypeOf<QuarnEngine::GameObject>());
    EXPECT_EQ(load.Get()->GetClass(), table->assetBundleRequest);
    EXPECT_TRUE(load->get_asset());
    bundle->Unload(true);
}
} // namespace AssetBundleScriptTests
