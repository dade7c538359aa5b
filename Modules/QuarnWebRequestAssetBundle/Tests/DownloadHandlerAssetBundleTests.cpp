// The asset-bundle download handler over the loopback server, with bundles written by the archive
// writer into the test's folder and a bundle cache under a temporary Library folder: a downloaded
// bundle streams into the cache and loads, a cached one answers the request with no transfer, an
// empty body and a corrupt one fail with their errors; and the handler's states on their own (the
// bundle asked for too early, an abort, the progress of a failure).
#include "Modules/AssetBundle/AssetBundleLoading.h"
#include "Modules/AssetBundle/Public/AssetBundle.h"
#include "Modules/AssetBundle/Public/AssetBundleSaveAndLoadHelper.h"
#include "Modules/AssetBundle/Tests/CrateCacheTestFixture.h"
#include "Modules/QuarnWebRequest/Tests/WebRequestTestSupport.h"
#include "Modules/QuarnWebRequestAssetBundle/DownloadHandlerAssetBundle.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Serialize/AwakeFromLoadQueue.h"
#include "Runtime/File/AsyncReadManagerThreaded.h"
#include "Runtime/FileUtilities/FileUtilities.h"
#include "Runtime/Misc/PreloadManager/ScriptLoadingHooks.h"
#include "Runtime/Utilities/Hash128.h"
#include "Startup/EngineStartup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <string>

namespace DownloadHandlerAssetBundleTests
{
// The engine's object model, and what the player's start-up sets up before it loads files.
class Environment : public testing::Environment
{
public:
    // The fatal assertion leaves SetUp at once when the object model fails to start, so the read
    // manager and the awake table are not set up on top of it.
    void SetUp() override
    {
        ASSERT_TRUE(RunStartup(StartupStage::ObjectModel, StartupOptions()));
        InitializeAsyncReadManager();
        SetupAwakeOrderTable();
    }
};
// Registered while statics are initialised, which is before the tests run, as GoogleTest requires.
// GoogleTest takes ownership of the object and deletes it, so nothing here may.
const testing::Environment* const s_Environment = testing::AddGlobalTestEnvironment(new Environment);

// Each test gets the base fixture's cache folder, bundle bytes and log, and adds the job queue and
// the request manager that a transfer needs. Tests that feed the handler by hand use no request at
// all.
class DownloadHandlerAssetBundleTest : public CrateCacheTestFixture
{
protected:
    void SetUp() override
    {
        // The base fixture comes up first and goes down last; TearDown undoes the steps in the
        // opposite order, so the manager is shut down while the job queue still exists.
        CrateCacheTestFixture::SetUp();
        InstallScriptLoadingHooks();
        CreateBackgroundJobQueue();
        QuarnWebRequestManager::Get().Initialise();
        // Every handler of a test asks for this one version, which is what lets a second request
        // find the entry the first one wrote.
        m_Version.bytes[0] = 7;
    }
    void TearDown() override
    {
        QuarnWebRequestManager::Get().Shutdown();
        DestroyBackgroundJobQueue();
        CrateCacheTestFixture::TearDown();
    }

    // No script object stands behind the handler. The test holds the reference it gets here and
    // has to call Release itself, also after handing the handler to a request.
    DownloadHandlerAssetBundle* NewHandler(const std::string& url)
    {
        return DownloadHandlerAssetBundle::Create(url.c_str(), "", m_Version, 0, nullptr);
    }

    // The request for the URL with the handler, sent and run to its end; null when it never ends.
    // Its completion lives as long as the test, which the request may outlive.
    QuarnWebRequest* Run(const std::string& url, DownloadHandlerAssetBundle* handler)
    {
        QuarnWebRequest* request = QuarnWebRequest::Create();
        request->SetUrl(core::string(url.c_str()));
        request->SetDownloadHandler(handler);
        CountingCompletion& completion = m_Completions.emplace_back();
        request->SetAsyncOperation(&completion);
        const bool sent = request->SendRequest() == QuarnWebRequestError::OK;
        // A request that could not be sent skips the wait and goes straight to the clean-up below.
        if (sent && RunMainThreadJobsUntil([&] { return completion.completions == 1; }))
            return request;
        request->Abort();
        request->Release();
        return nullptr;
    }

    // Counts log entries of every type. Giving rfind the position 0 lets it match at the start of
    // the message only, so a message with more text after the prefix still counts.
    int CountMessagesStartingWith(const char* prefix) const
    {
        int count = 0;
        for (const CapturedLogEntry& entry : m_Log.GetEntries())
            count += std::string(entry.message.c_str()).rfind(prefix, 0) == 0 ? 1 : 0;
        return count;
    }

    // A deque, because adding an element at its end leaves the others where they are. Requests
    // hold pointers to these completions, and a vector that grew would move them.
    std::deque<CountingCompletion> m_Completions;
    Hash128 m_Version;
};

// Two requests for one URL and version: the first fills the cache, the second must be answered
// from it. The server's request count tells the two apart, as it has to stay at 1.
TEST_F(DownloadHandlerAssetBundleTest, ADownloadedBundleStreamsIntoTheCacheAndLoadsAndTheNextRequestNeedsNoTransfer)
{
    LoopbackRoute route;
    route.path = "/bundles/crates.bundle";
    route.body.assign(m_Bytes.begin(), m_Bytes.end());
    route.blocks = 16;
    LoopbackServer server({route});
    const std::string url = server.Url(route.path);

    DownloadHandlerAssetBundle* handler = NewHandler(url);
    QuarnWebRequest* request = Run(url, handler);
    ASSERT_NE(request, nullptr);
    EXPECT_EQ(request->GetState(), WebRequestState::Done);
    EXPECT_EQ(request->GetError(), QuarnWebRequestError::OK);
    // Has to be read before the bundle is asked for, because GetAssetBundle moves the state on to
    // BundleTaken.
    EXPECT_EQ(handler->GetBundleState(), AssetBundleDownloadState::ContentComplete);
    EXPECT_EQ(handler->GetData(), nullptr) << "the body is never kept";
    EXPECT_EQ(handler->GetBytesReceived(), m_Bytes.size());
    AssetBundle* bundle = handler->GetAssetBundle();
    ASSERT_NE(bundle, nullptr) << m_Log.GetConsoleText().c_str();
    EXPECT_EQ(handler->GetBundleState(), AssetBundleDownloadState::BundleTaken);
    EXPECT_EQ(handler->GetAssetBundle(), bundle) << "the same bundle when asked again";
    EXPECT_NE(bundle->FindAsset("Crate", GameObject::GetTypeStatic()), nullptr);
    EXPECT_TRUE(bundle->IsBackingFileCached());
    // Copied into a string of its own, since the bundle is unloaded before the path is compared
    // with the second bundle's.
    const std::string entry = bundle->GetBackingFile().c_str();
    EXPECT_EQ(entry.rfind(m_Library + "/QuarnCache/", 0), 0u) << entry;
    EXPECT_TRUE(IsFileCreated((entry + "/__data").c_str())) << "converted into the cache as it arrived";
    UnloadAssetBundle(*bundle, true);
    handler->Release();
    request->Release();
    EXPECT_EQ(server.GetRequests().size(), 1u);

    DownloadHandlerAssetBundle* cached = NewHandler(url);
    // Probed on a handler of its own, so that the handler given to Run below has not begun
    // receiving yet.
    EXPECT_EQ(cached->BeginReceiving(), QuarnWebRequestError::OKCached) << "asked before any request";
    cached->Release();
    cached = NewHandler(url);
    request = Run(url, cached);
    ASSERT_NE(request, nullptr);
    EXPECT_EQ(server.GetRequests().size(), 1u) << "no hop was sent";
    EXPECT_EQ(request->GetState(), WebRequestState::Done);
    // A cache hit ends in the same Done state as a download; only the result code and the zero
    // byte count differ.
    EXPECT_EQ(request->GetError(), QuarnWebRequestError::OKCached);
    EXPECT_EQ(cached->GetBytesReceived(), 0u);
    bundle = cached->GetAssetBundle();
    ASSERT_NE(bundle, nullptr) << m_Log.GetConsoleText().c_str();
    EXPECT_EQ(cached->GetBundleState(), AssetBundleDownloadState::BundleTaken);
    // The same path as before shows that the bundle was loaded from the entry the download had
    // written.
    EXPECT_STREQ(bundle->GetBackingFile().c_str(), entry.c_str());
    UnloadAssetBundle(*bundle, true);
    cached->Release();
    request->Release();
    EXPECT_EQ(CountEntries(m_Log, LogType::Error), 0) << m_Log.GetConsoleText().c_str();
}

// The route is given no body, so the transfer itself succeeds and the failure comes from the
// handler having received nothing.
TEST_F(DownloadHandlerAssetBundleTest, AnEmptyBodyFailsOnceWithReceivedNoData)
{
    LoopbackRoute route;
    route.path = "/empty.bundle";
    LoopbackServer server({route});
    DownloadHandlerAssetBundle* handler = NewHandler(server.Url(route.path));
    QuarnWebRequest* request = Run(server.Url(route.path), handler);
    ASSERT_NE(request, nullptr);
    EXPECT_EQ(request->GetError(), QuarnWebRequestError::ReceivedNoData);
    EXPECT_EQ(request->GetState(), WebRequestState::DoneWithNetworkError);
    // One message with this prefix and one error in all: together they show that the failure is
    // not reported a second time under another text.
    EXPECT_EQ(CountMessagesStartingWith(DownloadHandlerAssetBundle::kNoDataError), 1);
    EXPECT_EQ(CountEntries(m_Log, LogType::Error), 1) << m_Log.GetConsoleText().c_str();
    EXPECT_EQ(handler->GetBundleState(), AssetBundleDownloadState::Failed);
    EXPECT_EQ(handler->GetProgress(), 1.0f);
    EXPECT_EQ(handler->GetAssetBundle(), nullptr);
    handler->Release();
    request->Release();
}

TEST_F(DownloadHandlerAssetBundleTest, ACorruptBodyLogsTheLoadersTextAndTakesNoFurtherBytes)
{
    // As long as the real bundle but filled with 'x'. The seven characters put at the front
    // replace seven, so the length does not change.
    std::string corrupt(m_Bytes.size(), 'x');
    corrupt.replace(0, 7, "NotABnd");
    // Used for both halves of the test, which is why the log is cleared between them. The loop
    // looks at every entry, not just the errors, so an unrelated message without the flag would
    // fail it too.
    auto checkOneError = [&] {
        EXPECT_EQ(CountEntries(m_Log, LogType::Error), 1) << m_Log.GetConsoleText().c_str();
        ASSERT_EQ(CountMessagesStartingWith(DownloadHandlerAssetBundle::kDownloadError), 1);
        for (const CapturedLogEntry& entry : m_Log.GetEntries())
        {
            EXPECT_GT(entry.message.size(), std::strlen(DownloadHandlerAssetBundle::kDownloadError)) << "the loader's text";
            EXPECT_NE(entry.mode & kLogNoStackTrace, 0);
        }
    };

    // Fed block by block as a transport would: the loader refuses a block or the end.
    DownloadHandlerAssetBundle* handler = NewHandler("http://localhost/none/corrupt.bundle");
    ASSERT_EQ(handler->BeginReceiving(), QuarnWebRequestError::OK);
    constexpr size_t kBlock = 256;
    size_t fed = 0;
    while (fed < corrupt.size())
    {
        // The last block may be shorter: 1000 bytes would go in as three blocks of 256 and one of
        // 232.
        const size_t length = std::min(kBlock, corrupt.size() - fed);
        const size_t taken = handler->ReceiveData(corrupt.data() + fed, length);
        if (taken != length)
            break;
        fed += taken;
    }
    // If every block was taken, the damage can only be found when the content is completed, so
    // that call has to produce the error. After a refused block the error is already logged.
    if (fed == corrupt.size())
        handler->CompleteContent();
    checkOneError();
    EXPECT_EQ(handler->GetBundleState(), AssetBundleDownloadState::Failed);
    EXPECT_EQ(handler->GetBytesReceived(), fed) << "a refused block is not counted";
    EXPECT_EQ(handler->GetProgress(), 1.0f);
    EXPECT_EQ(handler->ReceiveData(corrupt.data(), kBlock), 0u) << "no further bytes";
    EXPECT_FALSE(handler->HasOperation()) << "given up";
    EXPECT_EQ(handler->GetBytesReceived(), fed);
    EXPECT_EQ(handler->GetAssetBundle(), nullptr);
    // The final result depends on whether any bytes were taken, not on the state: a refusal of the
    // very first block leaves fed at 0 and gives ReceivedNoData, a later one gives OK although the
    // handler has failed.
    EXPECT_EQ(handler->GetFinalResult(), fed == 0 ? QuarnWebRequestError::ReceivedNoData : QuarnWebRequestError::OK);
    handler->Release();
    m_Log.Clear();

    // The same over the loopback server.
    LoopbackRoute route;
    route.path = "/corrupt.bundle";
    route.body = corrupt;
    route.blocks = 8;
    LoopbackServer server({route});
    handler = NewHandler(server.Url(route.path));
    QuarnWebRequest* request = Run(server.Url(route.path), handler);
    ASSERT_NE(request, nullptr);
    checkOneError();
    EXPECT_EQ(handler->GetBundleState(), AssetBundleDownloadState::Failed);
    EXPECT_EQ(handler->GetAssetBundle(), nullptr);
    handler->Release();
    request->Release();
}

// Walks one handler through Created, Streaming and the taken bundle, asking for the bundle at each
// stage. An early question must not disturb the load, which the successful end proves.
TEST_F(DownloadHandlerAssetBundleTest, TheBundleAskedForBeforeTheEndIsNullAndChangesNothing)
{
    DownloadHandlerAssetBundle* handler = NewHandler("http://localhost/none/crates.bundle");
    EXPECT_EQ(handler->GetAssetBundle(), nullptr);
    EXPECT_EQ(handler->GetBundleState(), AssetBundleDownloadState::Created);
    EXPECT_EQ(handler->BeginReceiving(), QuarnWebRequestError::OK) << "nothing cached";
    EXPECT_EQ(handler->GetBundleState(), AssetBundleDownloadState::Streaming);
    ASSERT_EQ(handler->ReceiveData(m_Bytes.data(), 100), 100u);
    EXPECT_EQ(handler->GetAssetBundle(), nullptr);
    EXPECT_EQ(handler->GetBundleState(), AssetBundleDownloadState::Streaming);
    EXPECT_FALSE(handler->IsContentComplete());
    EXPECT_LT(handler->GetProgress(), 1.0f);
    // The rest follows from offset 100, directly behind the first piece, so the loader sees the
    // whole bundle once and in order.
    ASSERT_EQ(handler->ReceiveData(m_Bytes.data() + 100, m_Bytes.size() - 100), m_Bytes.size() - 100);
    handler->CompleteContent();
    EXPECT_TRUE(handler->IsContentComplete());
    ASSERT_NE(handler->GetAssetBundle(), nullptr) << m_Log.GetConsoleText().c_str();
    // The inner call returns the bundle already taken by the line before, not a second one.
    UnloadAssetBundle(*handler->GetAssetBundle(), true);
    EXPECT_EQ(handler->GetAssetBundle(), nullptr) << "an unloaded bundle reads as none";
    EXPECT_EQ(handler->ReceiveData(m_Bytes.data(), 10), 0u) << "a taken bundle takes no more bytes";
    EXPECT_FALSE(handler->HasOperation());
    handler->Release();
}

// An abort works in two steps: NotifyAborted only marks the handler as failed, and the load
// operation lives on until the next block arrives and is refused.
TEST_F(DownloadHandlerAssetBundleTest, AnAbortFailsTheHandlerAndLaterBlocksGiveTheLoadUp)
{
    DownloadHandlerAssetBundle* handler = NewHandler("http://localhost/none/crates.bundle");
    ASSERT_EQ(handler->BeginReceiving(), QuarnWebRequestError::OK);
    ASSERT_EQ(handler->ReceiveData(m_Bytes.data(), 64), 64u);
    handler->NotifyAborted();
    EXPECT_EQ(handler->GetBundleState(), AssetBundleDownloadState::Failed);
    EXPECT_EQ(handler->GetProgress(), 1.0f);
    // Complete here means that no more content is expected. It is true for a failed handler too,
    // so it does not promise a bundle.
    EXPECT_TRUE(handler->IsContentComplete());
    EXPECT_EQ(handler->GetFinalResult(), QuarnWebRequestError::OK) << "bytes had been taken";
    EXPECT_TRUE(handler->HasOperation());
    EXPECT_EQ(handler->ReceiveData(m_Bytes.data() + 64, 64), 0u);
    EXPECT_FALSE(handler->HasOperation());
    // Still 0 although 64 bytes were accepted, as the handler does not keep the body.
    EXPECT_EQ(handler->GetDataLength(), 0u);
    handler->CompleteContent(); // nothing left to give up
    EXPECT_EQ(handler->GetAssetBundle(), nullptr);
    handler->Release();

    // The counterpart without any bytes: this handler never began receiving, so the same abort
    // ends in ReceivedNoData where the one above gave OK.
    DownloadHandlerAssetBundle* unsent = NewHandler("http://localhost/none/crates.bundle");
    unsent->NotifyAborted();
    EXPECT_EQ(unsent->GetFinalResult(), QuarnWebRequestError::ReceivedNoData);
    unsent->Release();
    // Unlike an empty or corrupt body, an abort is not logged as an error.
    EXPECT_EQ(CountEntries(m_Log, LogType::Error), 0) << m_Log.GetConsoleText().c_str();
}
} // namespace DownloadHandlerAssetBundleTests
