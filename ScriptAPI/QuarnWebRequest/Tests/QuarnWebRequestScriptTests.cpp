// The web request script API over the module's natives: a local file fetched from script code
// completing (its operation linked to its script object until then) only when the main-thread jobs run, a
// script component's coroutine resuming with the file once the player loop completed the request, a
// coroutine's once-a-frame poll of the progress of a download and of a POST from the loopback server, a missing
// file as an HTTP error, the exceptions of sending and of the setters, the method names, Dispose, the
// natives' receiver checks and refused setters, and redirects resolved by the script side's
// WebRequestUtils.RedirectTo on the pipeline's worker, its failure logged; the URL rules and percent
// decoding as tables, the content type's character set, and WWW over files and the loopback server
// (text, bytes, form posts, errors, redirects, progress, reads of unfinished or failed downloads).
#include "Generated/QuarnWebRequestScriptingClassRows.h"
#include "Generated/ScriptBindingRegistration.h"
#include "Modules/QuarnWebRequest/ScriptBindings/WebRequestScriptRedirect.h"
#include "Modules/QuarnWebRequest/Tests/WebRequestTestSupport.h"
#include "Runtime/Export/Tests/ScriptAPIFixture.h"
#include "Runtime/Export/Tests/ScriptTestRuntime.h"
#include "Runtime/Misc/AsyncOperationCoroutineHooks.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Misc/PreloadManager/ScriptLoadingHooks.h"
#include "Runtime/Misc/Tests/FakeLoopClock.h"
#include "Runtime/Misc/Tests/LoopTestManagers.h"
#include "Runtime/Misc/WebRequestAsyncOperation.h"
#include "Runtime/ScriptingTypes/Generated/ScriptBindingSignatures.h"
#include "Runtime/VirtualFileSystem/Tests/FileSystemTestSupport.h"
#include "ScriptAPI/Core/GameObject.h"
#include "Modules/QuarnWebRequestAssetBundle/DownloadHandlerAssetBundle.h"
#include "ScriptAPI/QuarnWebRequest/DownloadHandlerAssetBundle.h"
#include "ScriptAPI/QuarnWebRequest/QuarnWebRequest.h"
#include "ScriptAPI/QuarnWebRequest/QuarnWebRequestAsyncOperation.h"
#include "ScriptAPI/QuarnWebRequest/QuarnWebRequestModuleScripts.h"
#include "ScriptAPI/QuarnWebRequest/Tests/QuarnWebRequestTestScripts.h"
#include "ScriptAPI/QuarnWebRequest/UrlTranscoder.h"
#include "ScriptAPI/QuarnWebRequest/WWW.h"
#include "ScriptAPI/QuarnWebRequest/WebRequestUtils.h"
#include "StandIns/ScriptRuntime/Image.h"
#include "Tests/Support/LoopbackServer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace QuarnWebRequestScriptTests
{
using QuarnEngine::Networking::CertificateHandler;
using QuarnEngine::Networking::DownloadHandler;
using QuarnEngine::Networking::DownloadHandlerBuffer;
using QuarnEngine::Networking::QuarnWebRequestAsyncOperation;
using QuarnEngine::Networking::UploadHandler;
using QuarnEngine::Networking::UploadHandlerRaw;
using QuarnEngineInternal::WebRequestUtils;
using QuarnWebRequestTestScripts::FileFetcher;
using QuarnWebRequestTestScripts::ProgressWatcher;
using ScriptAPIFixtures::Raised;
using ScriptAPIFixtures::RaisedBy;
using ScriptRuntime::Ref;
using ScriptRequest = QuarnEngine::Networking::QuarnWebRequest;
namespace Types = ScriptBindingTypes;

// Google Test runs this set-up once, before the first test, so the script runtime and the classes
// it registers are shared by the tests of the program; what a single test needs is built by the
// fixtures below.
class Environment : public testing::Environment
{
public:
    // A fatal failure here makes Google Test skip the tests, so none of them runs against a
    // runtime that did not start. The assertion also returns at once, which leaves the coroutine
    // hooks uninstalled in that case.
    void SetUp() override
    {
        ASSERT_TRUE(StartScriptTestRuntime({&QuarnEngine::RegisterQuarnWebRequestModuleScripts,
                                            &QuarnWebRequestTestScripts::RegisterQuarnWebRequestTestScripts}));
        // As the player's start-up: a coroutine yielding an operation resumes through its completion.
        InstallAsyncOperationCoroutineHooks();
    }
};
// Initialising this constant is what registers the environment, before main runs the tests. Google
// Test takes ownership of the pointer and deletes it, so nothing here may delete it; the constant
// itself is not read.
const testing::Environment* const s_Environment = testing::AddGlobalTestEnvironment(new Environment);

// The exact message expected both from a second send and from sending again after an abort.
constexpr const char* kAlreadySent = "QuarnWebRequest has already been sent; cannot begin sending the request again";

// Makes a script string from UTF-8 bytes. It cannot give a null string, so the cases that need a
// null argument build an empty Ref<System::String>() instead.
Ref<System::String> Text(const std::string& text)
{
    return System::String::FromUtf8(text);
}

// A null script string becomes a visible marker, so a comparison tells null from empty: an
// expected "" fails with "<null>" when the script side gave no string at all.
std::string Utf8(const Ref<System::String>& text)
{
    return text.IsNull() ? std::string("<null>") : text->ToUtf8();
}

// Copies a script byte array by its length, so zero bytes inside it survive and the result
// compares directly with a std::string. A null array gives the marker text and not an empty
// string.
std::string Bytes(const Ref<System::Array<uint8_t>>& bytes)
{
    if (bytes.IsNull())
        return "<null>";
    return std::string(reinterpret_cast<const char*>(bytes->Data()), static_cast<size_t>(bytes->Length()));
}

// Copies the bytes into a new script array of exactly that size. Empty input gives an array of
// length 0, not null, and the two differ for an upload: UploadHandlerRaw refuses the empty array
// and accepts null.
Ref<System::Array<uint8_t>> ByteArray(const std::string& bytes)
{
    Ref<System::Array<uint8_t>> array = System::Array<uint8_t>::New(static_cast<int32_t>(bytes.size()));
    // With no bytes there is nothing to copy, and skipping the call avoids handing memcpy the data
    // pointer of an empty array, which need not be valid.
    if (!bytes.empty())
        std::memcpy(array->Data(), bytes.data(), bytes.size());
    return array;
}

// Reaches the native request through the script object's untyped handle. Dispose sets that handle
// to null, so call this before it. The reference returned is not counted: a test that looks at the
// native object after Dispose must add a reference of its own first.
QuarnWebRequestProto& NativeOf(const Ref<ScriptRequest>& request)
{
    return *static_cast<QuarnWebRequestProto*>(request->nativeHandle);
}

// Gives each test its own background job queue, an initialised request manager, script-side
// redirects and a temporary folder, and checks at the end that no request is still alive.
class QuarnWebRequestScriptTest : public ScriptAPIFixtures::ScriptAPIFixture
{
protected:
    // The first name is the image file that the class of a sent operation reports, which the file
    // request test checks.
    QuarnWebRequestScriptTest()
        : ScriptAPIFixture({"QuarnEngine.QuarnWebRequestModule.dll", "QuarnWebRequestTests.dll"})
    {
    }

    // The base fixture comes first and the redirect resolver last, so the queue and the manager
    // are in place before a test can send anything. TearDown takes the resolver, the queue and the
    // base down in the opposite order.
    void SetUp() override
    {
        ScriptAPIFixture::SetUp();
        CreateBackgroundJobQueue();
        QuarnWebRequestManager::Get().Initialise();
        InstallScriptLoadingHooks();
        // The pipeline calls this function on a worker when an answer redirects, and the function
        // hands the work to the script method WebRequestUtils.RedirectTo.
        SetWebRequestRedirectResolver(&ResolveWebRequestRedirectThroughScript);
    }
    // The order matters: first the requests have to end, then the resolver and the job queue they
    // use may go, and the script fixture goes last.
    void TearDown() override
    {
        // A finished request lives until its completion job ran and its script objects are gone.
        ScriptRuntime::CollectGarbage();
        // An expectation and not an assertion, so the rest of the tear-down still runs when a
        // request is left over and the next test starts from a clean state.
        EXPECT_TRUE(RunUntil(
            []
            {
                // Releases asked for by collected script objects may be put off, so they are
                // carried out in each round before counting; otherwise a request could stay in the
                // count with nobody holding it.
                ScriptRuntime::DrainDeferredReleases();
                return QuarnWebRequestManager::Get().GetLiveRequestCount() == 0;
            }))
            << "a request outlived its script object";
        // Cleared after the wait above, as a worker following a redirect may call the resolver for
        // as long as a request is alive.
        SetWebRequestRedirectResolver(nullptr);
        DestroyBackgroundJobQueue();
        ScriptAPIFixture::TearDown();
    }

    // Runs the jobs that workers queue for the main thread until the condition holds. The result
    // is false when it never came to hold, so callers assert on it before they read a request's
    // outcome.
    static bool RunUntil(const std::function<bool()>& done) { return RunMainThreadJobsUntil(done); }

    std::string FileUrl(const char* name) const { return "file://" + (m_Folder / name); }

    // Google Test constructs a new fixture object for each test, so the files a test writes are
    // not carried into the next one through this member.
    FileSystemTestSupport::TemporaryFolder m_Folder;
};

TEST_F(QuarnWebRequestScriptTest, FileRequestCompletesWithTheFileBytesWhenSentFromScriptCode)
{
    // A two-byte UTF-8 character and two control bytes, which must come back unchanged both as
    // bytes and as text. The space after \xa9 is needed: a hex escape takes in all the hex digits
    // that follow it.
    const std::string contents = "caf\xc3\xa9 \x01\x02 bridge";
    ASSERT_TRUE(FileSystemTestSupport::WriteWholeFile(m_Folder / "data.txt", contents));
    Ref<ScriptRequest> request = ScriptRequest::Get(Text(FileUrl("data.txt")));
    EXPECT_EQ(Utf8(request->get_url()), FileUrl("data.txt"));
    EXPECT_EQ(request->get_downloadProgress(), -1.0f) << "neither running nor done";
    EXPECT_TRUE(request->get_isModifiable());

    Ref<QuarnWebRequestAsyncOperation> operation = request->SendWebRequest();
    ASSERT_FALSE(operation.IsNull());
    EXPECT_STREQ(operation.Get()->GetClass()->GetImage()->GetFileName(), "QuarnEngine.QuarnWebRequestModule.dll");
    EXPECT_EQ(operation->get_webRequest().Get(), request.Get());
    EXPECT_FALSE(request->get_isModifiable());
    // The script object reaches the native operation (the async operations' base) through its field;
    // the operation holds the request and the script object until its completion.
    auto* native = static_cast<::QuarnWebRequestAsyncOperation*>(static_cast<::AsyncOperation*>(operation->m_Ptr));
    // The native operation must point at the very request that the script object wraps, not at
    // another one with the same URL.
    EXPECT_EQ(native->GetRequest(), &NativeOf(request));
    EXPECT_TRUE(native->HasScriptObject());
    // The workers finish the read; the main thread runs none of its jobs meanwhile.
    bool done = false;
    // Asks for the state without running main-thread jobs, which shows that the workers alone
    // bring the request to done. The cap turns a stuck worker into a failed assertion in place of
    // an endless loop.
    for (int round = 0; round < 2000000 && !done; ++round)
    {
        done = request->get_isDone();
        std::this_thread::yield();
    }
    ASSERT_TRUE(done);
    // Being done and being completed are two steps. The request already reports done here, while
    // the operation still holds it, because the completion job has not run.
    EXPECT_NE(native->GetRequest(), nullptr) << "the completion waits for the main-thread jobs";
    EXPECT_TRUE(native->HasScriptObject());
    // The completion clears the operation's request, so a null request is the sign that the job
    // has run.
    ASSERT_TRUE(RunUntil([&] { return native->GetRequest() == nullptr; }));
    EXPECT_FALSE(native->HasScriptObject()) << "the completion lets the script object go";
    // The counter starts at 0 and no jobs run between adding the handler and the check, so the 1
    // can only come from a call made inside add_completed itself.
    int completions = 0;
    operation->add_completed(System::Action<Ref<QuarnEngine::AsyncOperation>>::FromLambda(
        [&completions](Ref<QuarnEngine::AsyncOperation>) { ++completions; }));
    EXPECT_EQ(completions, 1) << "a handler added once done runs at once";

    EXPECT_TRUE(operation->get_isDone());
    EXPECT_EQ(operation->get_progress(), 1.0f);
    // A local file answers with HTTP status codes too: 200 for a file that was read, 404 for a
    // missing one.
    EXPECT_EQ(request->get_responseCode(), 200);
    EXPECT_EQ(request->get_downloadProgress(), 1.0f);
    EXPECT_FALSE(request->get_isHttpError());
    EXPECT_FALSE(request->get_isNetworkError());
    // Success is a null error, not an empty text.
    EXPECT_TRUE(request->get_error().IsNull());
    EXPECT_EQ(Bytes(request->get_downloadHandler()->get_data()), contents);
    EXPECT_EQ(Utf8(request->get_downloadHandler()->get_text()), contents);
    request->Dispose();
    EXPECT_TRUE(m_Log.GetEntries().empty()) << m_Log.GetConsoleText().c_str();
}

// Whole player-loop frames under a clock the test moves, with the managers a frame needs.
class QuarnWebRequestCoroutineTest : public QuarnWebRequestScriptTest
{
protected:
    // Thirty frames a second of pretend time. The workers run in real time, so the number of
    // frames a request takes says nothing about its speed.
    static constexpr double kFramePeriod = 1.0 / 30.0;

    // The loop managers are built on top of the request set-up. The first frame runs here so that
    // whatever it logs can be cleared; the tests then assert an empty log for their own frames
    // alone.
    void SetUp() override
    {
        QuarnWebRequestScriptTest::SetUp();
        m_LoopManagers.Create(kFramePeriod);
        RunFrame(); // the clock starts
        m_Log.Clear();
    }
    // The loop managers go before the base class waits for the last requests; that wait runs
    // main-thread jobs and no longer needs whole frames.
    void TearDown() override
    {
        m_LoopManagers.Destroy();
        QuarnWebRequestScriptTest::TearDown();
    }

    // The clock moves before the loop runs, so each frame sees one frame period of 1/30 s go by,
    // however long the test really takes.
    void RunFrame()
    {
        m_Clock.Advance(kFramePeriod);
        PlayerLoop();
    }

    // Declared before the managers, so it is constructed earlier and destroyed later than they
    // are.
    FakeLoopClock m_Clock;
    LoopTestManagers m_LoopManagers;
};

TEST_F(QuarnWebRequestCoroutineTest, CoroutineResumesWithTheFileWhenItYieldsTheSentRequest)
{
    // The first line takes 13 bytes, as the accented letter needs two, so the file has 40013
    // bytes. That is enough for more than one read.
    const std::string contents = "deck \xc3\xa9 span\n" + std::string(40000, 'g');
    ASSERT_TRUE(FileSystemTestSupport::WriteWholeFile(m_Folder / "page.txt", contents));
    GameObject& gameObject = MakeGameObject("Fetcher");
    Ref<FileFetcher> fetcher = WrapperOf<QuarnEngine::GameObject>(&gameObject)->AddComponent<FileFetcher>();
    ASSERT_FALSE(fetcher.IsNull());
    // Has to be set before the first frame, since the component's Start reads it to build the
    // request.
    fetcher->url = Text(FileUrl("page.txt"));

    RunFrame(); // Start sends the request and yields its operation
    ASSERT_TRUE(fetcher->m_Sent);
    EXPECT_FALSE(fetcher->m_Finished) << "the completion runs in a later frame's main-thread jobs";
    // The workers read the file (two blocks) meanwhile; each frame runs the main-thread jobs they queued.
    constexpr int kFrameLimit = 200000;
    // Yielding gives the workers time between frames. The cap bounds the wait, and the assertion
    // after the loop reports a coroutine that never resumed.
    for (int frame = 0; frame < kFrameLimit && !fetcher->m_Finished; ++frame)
    {
        std::this_thread::yield();
        RunFrame();
    }
    ASSERT_TRUE(fetcher->m_Finished) << "not resumed within " << kFrameLimit << " frames";
    EXPECT_TRUE(fetcher->m_DoneWhenResumed) << "resumed before the request was done";
    EXPECT_EQ(fetcher->m_ResponseCode, 200);
    const std::string text = Utf8(fetcher->m_Text);
    // The size is compared separately and the contents through a plain truth value, so a mismatch
    // reports a length and a short message in place of printing 40000 characters twice.
    EXPECT_EQ(text.size(), contents.size());
    EXPECT_TRUE(text == contents) << "the text differs from the file's bytes";
    EXPECT_TRUE(m_Log.GetEntries().empty()) << m_Log.GetConsoleText().c_str();
}

// The same path as the test above, with the WWW object itself as the thing yielded: the coroutine
// may go on only once its request is done, with the text and a progress of 1 ready to read.
TEST_F(QuarnWebRequestCoroutineTest, CoroutineYieldingAWWWResumesOnceItIsDone)
{
    ASSERT_TRUE(FileSystemTestSupport::WriteWholeFile(m_Folder / "deck.txt", "truss"));
    GameObject& gameObject = MakeGameObject("WwwFetcher");
    Ref<QuarnWebRequestTestScripts::WwwFetcher> fetcher =
        WrapperOf<QuarnEngine::GameObject>(&gameObject)->AddComponent<QuarnWebRequestTestScripts::WwwFetcher>();
    ASSERT_FALSE(fetcher.IsNull());
    fetcher->url = Text(FileUrl("deck.txt"));
    constexpr int kFrameLimit = 200000;
    // The first frame runs inside this loop as well, so the URL set above is in place when the
    // component starts.
    for (int frame = 0; frame < kFrameLimit && !fetcher->m_Finished; ++frame)
    {
        std::this_thread::yield();
        RunFrame();
    }
    ASSERT_TRUE(fetcher->m_Finished);
    EXPECT_TRUE(fetcher->m_DoneWhenResumed);
    EXPECT_EQ(fetcher->m_Progress, 1.0f);
    EXPECT_EQ(Utf8(fetcher->m_Text), "truss");
    EXPECT_TRUE(m_Log.GetEntries().empty()) << m_Log.GetConsoleText().c_str();
}

// The loopback server sends each body in kPieces pieces, holding every piece after the first until the
// test releases it, one each time the script's poll saw the download progress rise.
class QuarnWebRequestProgressTest : public QuarnWebRequestCoroutineTest
{
protected:
    // Sixteen pieces give fifteen states in which the download has begun but is not complete.
    // Split evenly, the 65536 bytes make pieces of 4096 bytes, each worth 1/16 = 0.0625 of the
    // progress.
    static constexpr size_t kPieces = 16;
    static constexpr size_t kBodySize = 64 * 1024;

    // Static because it supplies the initial value of the server member, while the fixture is
    // still being constructed.
    static std::vector<LoopbackRoute> Routes()
    {
        // This route always sends the same body, whereas the one below sends back what it was
        // sent, as its last flag asks.
        LoopbackRoute download{"/pieces", 200, {}, Pattern(kBodySize)};
        LoopbackRoute echo{"/echo", 200, {}, "", false, false, true};
        // Goes over pointers so that the two local routes themselves change; they are copied into
        // the result only afterwards.
        for (LoopbackRoute* route : {&download, &echo})
        {
            route->blocks = kPieces;
            route->gated = true;
        }
        return {download, echo};
    }

    // The component does nothing until a frame runs, so a test may still set more fields, such as
    // the upload, after this returns. A component that could not be added comes back as a null
    // reference for the caller to assert on.
    Ref<ProgressWatcher> AddWatcher(const std::string& path)
    {
        GameObject& gameObject = MakeGameObject("Watcher");
        Ref<ProgressWatcher> watcher = WrapperOf<QuarnEngine::GameObject>(&gameObject)->AddComponent<ProgressWatcher>();
        if (!watcher.IsNull())
            watcher->url = Text(m_Server.Url(path));
        return watcher;
    }

    // Runs frames until the watcher finished; false when it does not within a cap of frames.
    bool RunUntilFinished(ProgressWatcher& watcher)
    {
        constexpr int kFrameLimit = 4000000;
        // Lives for one run and releases the pieces the server holds back. Without it the download
        // would stop after the first piece and the loop would end at its cap.
        PieceReleaser releaser(m_Server, kPieces);
        for (int frame = 0; frame < kFrameLimit && !watcher.m_Finished; ++frame)
        {
            std::this_thread::yield();
            RunFrame();
            // Fetched anew each frame, as the list can still be null before the script has made
            // it. Only the newest value goes to the releaser, so the next piece is let go after
            // the script has really seen the previous one.
            const Ref<System::Collections::Generic::List<float>>& seen = watcher.downloadProgress;
            if (!seen.IsNull() && seen->Count() > 0)
                releaser.OnPolled((*seen)[seen->Count() - 1]);
        }
        return watcher.m_Finished;
    }

    // Copies a script list into a vector for the standard algorithms. A null list gives an empty
    // vector, so a watcher that recorded nothing fails an assertion in the test and is not
    // dereferenced here.
    static std::vector<float> Values(const Ref<System::Collections::Generic::List<float>>& list)
    {
        std::vector<float> values;
        for (int32_t i = 0; !list.IsNull() && i < list->Count(); ++i)
            values.push_back((*list)[i]);
        return values;
    }

    // As a member of the derived fixture it is destroyed after TearDown has run, so the server is
    // still there while the last requests finish.
    LoopbackServer m_Server{Routes()};
};

TEST_F(QuarnWebRequestProgressTest, DownloadProgressRisesThroughEveryPieceToOneWhenPolledOnceAFrame)
{
    Ref<ProgressWatcher> watcher = AddWatcher("/pieces");
    ASSERT_FALSE(watcher.IsNull());
    ASSERT_TRUE(RunUntilFinished(*watcher));

    const std::vector<float> seen = Values(watcher->downloadProgress);
    ASSERT_FALSE(seen.empty());
    // Equal neighbours are allowed, since several frames can pass between two pieces; only a fall
    // makes this fail.
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end())) << "the download progress fell";
    std::vector<float> between;
    // Keeps the values of a download under way and leaves out the 0 before it and the 1 after it.
    // The next step drops repeats, and as std::unique removes only neighbouring ones, it relies on
    // the order checked above.
    std::copy_if(seen.begin(), seen.end(), std::back_inserter(between), [](float p) { return p > 0.0f && p < 1.0f; });
    between.erase(std::unique(between.begin(), between.end()), between.end());
    // After pieces 1 to 15 the progress lies between 0 and 1, and after piece 16 it is 1, so at
    // least 15 different values must have been seen.
    EXPECT_GE(between.size(), kPieces - 1) << "each held piece shows as a value strictly between 0 and 1";
    EXPECT_EQ(seen.back(), 1.0f);
    EXPECT_EQ(watcher->m_ResponseCode, 200);
    EXPECT_TRUE(Bytes(watcher->m_Data) == Pattern(kBodySize)) << "the body differs from the server's";
    EXPECT_TRUE(m_Log.GetEntries().empty()) << m_Log.GetConsoleText().c_str();
}

// Upload and download count as one half each of the operation's progress. With the upload complete
// and a quarter of the echo received, the operation stands at 0.5 + 0.125 = 0.625 while the
// download alone reads 0.25.
TEST_F(QuarnWebRequestProgressTest, OperationProgressCountsTheUploadWhenAPostIsPolledOnceAFrame)
{
    const std::string body = Pattern(kBodySize);
    Ref<ProgressWatcher> watcher = AddWatcher("/echo");
    ASSERT_FALSE(watcher.IsNull());
    // Setting the upload is what makes the watcher send a POST with this body; it must happen
    // before the first frame.
    watcher->upload = ByteArray(body);
    ASSERT_TRUE(RunUntilFinished(*watcher));

    const std::vector<float> download = Values(watcher->downloadProgress);
    const std::vector<float> operation = Values(watcher->progress);
    const std::vector<float> downloadAfter = Values(watcher->downloadProgressAfter);
    // The script adds one value to each list per poll, so equal lengths mean that index i belongs
    // to the same frame in all three.
    ASSERT_EQ(download.size(), operation.size());
    ASSERT_EQ(download.size(), downloadAfter.size());
    ASSERT_FALSE(operation.empty());
    EXPECT_TRUE(std::is_sorted(operation.begin(), operation.end())) << "the operation's progress fell";
    // The server reads the whole body before it echoes it: while the echo arrives, the upload's half of
    // the operation is complete.
    size_t whileEchoing = 0;
    // Looks only at frames in which the echo was partly received. Frames before it, with the
    // download at 0, and the last one, at 1, say nothing about the upload's share.
    for (size_t i = 0; i < download.size(); ++i)
        if (download[i] > 0.0f && download[i] < 1.0f)
        {
            // Counted before the check below can skip the frame, so a piece that arrives in the
            // middle of a poll still counts towards the fifteen expected at the end.
            ++whileEchoing;
            // A piece that arrived between the frame's reads says nothing about their agreement.
            if (downloadAfter[i] != download[i])
                continue;
            EXPECT_GT(operation[i], 0.5f) << "frame " << i << ": download " << download[i];
            EXPECT_LT(operation[i], 1.0f) << "frame " << i;
        }
    EXPECT_GE(whileEchoing, kPieces - 1);
    EXPECT_EQ(operation.back(), 1.0f);
    EXPECT_EQ(watcher->m_ResponseCode, 200);
    EXPECT_TRUE(Bytes(watcher->m_Data) == body) << "the echo differs from the upload";
    EXPECT_TRUE(m_Log.GetEntries().empty()) << m_Log.GetConsoleText().c_str();
}

// A missing file is an answer with an error status, not a failure to connect, so isHttpError is
// set and isNetworkError is not.
TEST_F(QuarnWebRequestScriptTest, MissingFileGivesTheFormattedHttpErrorWhenDone)
{
    Ref<ScriptRequest> request = ScriptRequest::Get(Text(FileUrl("absent.txt")));
    Ref<QuarnWebRequestAsyncOperation> operation = request->SendWebRequest();
    ASSERT_FALSE(operation.IsNull());
    ASSERT_TRUE(RunUntil([&] { return request->get_isDone(); }));
    EXPECT_TRUE(request->get_isHttpError());
    EXPECT_FALSE(request->get_isNetworkError());
    EXPECT_EQ(request->get_responseCode(), 404);
    // The request's own error carries the protocol in front of the status; WWW gives the same
    // error as "404 Not Found".
    EXPECT_EQ(Utf8(request->get_error()), "HTTP/1.1 404 Not Found");
    // The download handler is still usable after the error and gives an empty text, not null.
    EXPECT_EQ(Utf8(request->get_downloadHandler()->get_text()), "");
    request->Dispose();
}

TEST_F(QuarnWebRequestScriptTest, SendingAndSettingRaiseWhenTheRequestCannotTakeThem)
{
    ASSERT_TRUE(FileSystemTestSupport::WriteWholeFile(m_Folder / "a.txt", "a"));
    const std::string url = FileUrl("a.txt");

    // Aborted before sending: no operation and no exception, a network error with the abort's text.
    Ref<ScriptRequest> aborted = ScriptRequest::Get(Text(url));
    // The abort marks the request before it has ever run. The first send then returns a null
    // operation and leaves the request done with a network error, and a further send raises, as
    // the table below expects.
    aborted->Abort();
    Ref<QuarnWebRequestAsyncOperation> none;
    EXPECT_EQ(RaisedBy([&] { none = aborted->SendWebRequest(); }).className, "");
    EXPECT_TRUE(none.IsNull());
    EXPECT_TRUE(aborted->get_isNetworkError());
    EXPECT_TRUE(aborted->get_isDone());
    EXPECT_EQ(Utf8(aborted->get_error()), "Request aborted");

    Ref<ScriptRequest> sent = ScriptRequest::Get(Text(url));
    // Kept to show later that the refused setter did not replace it.
    Ref<DownloadHandler> handler = sent->get_downloadHandler();
    // From here on the request counts as sent, so the setters in the table are refused whether or
    // not the read has finished by then.
    ASSERT_FALSE(sent->SendWebRequest().IsNull());
    struct Case
    {
        const char* what;
        std::function<void()> call;
        const char* exception;
        const char* message; // null: any
    };
    // The first seven rows act on requests that were already sent or aborted, so they raise
    // InvalidOperationException. The last three fail in a constructor because of the argument
    // alone and raise ArgumentException.
    const Case cases[] = {
        {"a second send", [&] { sent->SendWebRequest(); }, "InvalidOperationException", kAlreadySent},
        {"a send after an abort", [&] { aborted->SendWebRequest(); }, "InvalidOperationException", kAlreadySent},
        {"url", [&] { sent->set_url(Text("file:///elsewhere")); }, "InvalidOperationException", nullptr},
        {"method", [&] { sent->set_method(Text("POST")); }, "InvalidOperationException", nullptr},
        {"downloadHandler", [&] { sent->set_downloadHandler(ScriptRuntime::New<DownloadHandlerBuffer>()); },
         "InvalidOperationException", nullptr},
        {"uploadHandler", [&] { sent->set_uploadHandler(ScriptRuntime::New<UploadHandlerRaw>(ByteArray("x"))); },
         "InvalidOperationException", nullptr},
        {"chunkedTransfer", [&] { sent->set_chunkedTransfer(true); }, "InvalidOperationException", nullptr},
        {"a null method", [&] { ScriptRuntime::New<ScriptRequest>(Text(url), Ref<System::String>()); },
         "ArgumentException", nullptr},
        {"an empty method", [&] { ScriptRuntime::New<ScriptRequest>(Text(url), Text("")); }, "ArgumentException",
         nullptr},
        {"an empty upload", [&] { ScriptRuntime::New<UploadHandlerRaw>(ByteArray("")); }, "ArgumentException", nullptr},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.what);
        const Raised raised = RaisedBy(test.call);
        EXPECT_EQ(raised.className, test.exception);
        // Only the two sending rows fix the wording; for the others the exception's class is
        // enough.
        if (test.message != nullptr)
        {
            EXPECT_EQ(raised.message, test.message);
        }
    }
    EXPECT_EQ(Utf8(sent->get_url()), url) << "a refused setter changes nothing";
    EXPECT_EQ(sent->get_downloadHandler().Get(), handler.Get());
    EXPECT_TRUE(sent->get_uploadHandler().IsNull());
    ASSERT_TRUE(RunUntil([&] { return sent->get_isDone(); }));
    sent->Dispose();
    aborted->Dispose();
    // A null upload is a request without a body; a handler takes its content type.
    Ref<UploadHandlerRaw> empty = ScriptRuntime::New<UploadHandlerRaw>(Ref<System::Array<uint8_t>>());
    empty->set_contentType(Text("application/octet-stream"));
    EXPECT_STREQ(static_cast<::UploadHandler*>(empty->nativeHandle)->GetContentType().c_str(),
                 "application/octet-stream");
    // No bytes to send, yet the native handler exists: it took the content type set above.
    EXPECT_EQ(static_cast<::UploadHandler*>(empty->nativeHandle)->GetRemainingBytes(), 0u);
    empty->Dispose();
}

// Names are matched without regard to case. Four of them select a number and leave the custom name
// empty; others are sent as custom methods in upper case, so "patch" becomes "PATCH", and DELETE
// is custom as well.
TEST_F(QuarnWebRequestScriptTest, MethodSelectsTheNumberedMethodOrSendsTheUpperCasedNameWhenSet)
{
    struct Case
    {
        const char* name;
        WebRequestMethod method;
        const char* custom;
    };
    const Case cases[] = {
        {"get", WebRequestMethod::Get, ""},           {"Post", WebRequestMethod::Post, ""},
        {"PUT", WebRequestMethod::Put, ""},           {"head", WebRequestMethod::Head, ""},
        {"patch", WebRequestMethod::Custom, "PATCH"}, {"Delete", WebRequestMethod::Custom, "DELETE"},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        // The request is never sent, so no such file has to exist.
        Ref<ScriptRequest> request = ScriptRuntime::New<ScriptRequest>(Text("file:///x"), Text(test.name));
        EXPECT_EQ(NativeOf(request).GetMethod(), static_cast<uint32_t>(test.method));
        EXPECT_STREQ(NativeOf(request).GetCustomMethod().c_str(), test.custom);
        request->Dispose();
    }
}

TEST_F(QuarnWebRequestScriptTest, DisposeAbortsReleasesAndZeroesTheHandlesWhenTheRequestRuns)
{
    ASSERT_TRUE(FileSystemTestSupport::WriteWholeFile(m_Folder / "big.bin", std::string(200000, 'b')));
    Ref<ScriptRequest> request = ScriptRequest::Get(Text(FileUrl("big.bin")));
    Ref<DownloadHandler> download = request->get_downloadHandler();
    Ref<UploadHandler> kept = ScriptRuntime::New<UploadHandlerRaw>(ByteArray("body"));
    request->set_uploadHandler(kept);
    // By default the request disposes its handlers along with itself; this flag takes the upload
    // handler out of that, while the download handler keeps the default.
    request->set_disposeUploadHandlerOnDispose(false);
    // Taken while the script object still has its handle; after Dispose there is no way from the
    // script side to the native request.
    QuarnWebRequestProto& native = NativeOf(request);
    native.AddReference(); // to watch it after the script side lets go
    ASSERT_FALSE(request->SendWebRequest().IsNull());
    request->Dispose();
    EXPECT_EQ(request->nativeHandle, nullptr);
    EXPECT_EQ(download->nativeHandle, nullptr) << "disposed with the request";
    EXPECT_NE(kept->nativeHandle, nullptr) << "its flag kept it";
    // Dispose returns without waiting for the worker. The request ends later and reports the
    // abort, which can be read here only because of the reference added above.
    ASSERT_TRUE(RunUntil([&] { return native.IsDone(); }));
    EXPECT_EQ(native.GetError(), QuarnWebRequestError::Aborted);
    request->Dispose(); // a second time finds nothing to release
    // Gives back the test's own reference. Without this the request would stay alive and the wait
    // in TearDown would fail.
    native.Release();
    kept->Dispose();
    EXPECT_EQ(kept->nativeHandle, nullptr);
}

// One script object of each class whose native object is gone.
struct Released
{
    Ref<ScriptRequest> request;
    Ref<DownloadHandlerBuffer> download;
    Ref<UploadHandlerRaw> upload;
    Ref<CertificateHandler> certificate;
};

TEST_F(QuarnWebRequestScriptTest, InstanceNativesRaiseArgumentNullWhenTheNativeObjectIsGone)
{
    // Three of the objects lose their native side through Dispose. The certificate handler is not
    // disposed, because it is expected to have no native object from construction on. The struct
    // keeps the script objects themselves alive for the calls below.
    Released gone;
    gone.request = ScriptRuntime::New<ScriptRequest>(Text("file:///x"), Text("GET"));
    gone.request->Dispose();
    gone.download = ScriptRuntime::New<DownloadHandlerBuffer>();
    gone.download->Dispose();
    gone.upload = ScriptRuntime::New<UploadHandlerRaw>(ByteArray("x"));
    gone.upload->Dispose();
    gone.certificate = ScriptRuntime::New<CertificateHandler>();
    System::Object* request = gone.request.Get();

// Declares a call straight to a native. For the class QuarnWebRequest and the method Abort with
// "()" it makes s_QuarnWebRequestAbort, with the type
// QuarnEngine_Networking_QuarnWebRequest__Abort, bound to
// "QuarnEngine.Networking.QuarnWebRequest::Abort()". The signature text has to name the parameter
// types in full, with a slash before a nested type.
#define QUARN_NATIVE(Class, Method, Signature)                                                                         \
    static ScriptRuntime::InternalCall<Types::QuarnEngine_Networking_##Class##__##Method> s_##Class##Method(           \
        "QuarnEngine.Networking." #Class "::" #Method Signature)
    QUARN_NATIVE(QuarnWebRequest, Release, "()");
    QUARN_NATIVE(QuarnWebRequest, BeginWebRequest, "()");
    QUARN_NATIVE(QuarnWebRequest, Abort, "()");
    QUARN_NATIVE(QuarnWebRequest, SetMethod, "(QuarnEngine.Networking.QuarnWebRequest/QuarnWebRequestMethod)");
    QUARN_NATIVE(QuarnWebRequest, SetCustomMethod, "(System.String)");
    QUARN_NATIVE(QuarnWebRequest, GetError, "()");
    QUARN_NATIVE(QuarnWebRequest, GetUrl, "()");
    QUARN_NATIVE(QuarnWebRequest, SetUrl, "(System.String)");
    QUARN_NATIVE(QuarnWebRequest, get_responseCode, "()");
    QUARN_NATIVE(QuarnWebRequest, IsExecuting, "()");
    QUARN_NATIVE(QuarnWebRequest, get_isModifiable, "()");
    QUARN_NATIVE(QuarnWebRequest, get_isDone, "()");
    QUARN_NATIVE(QuarnWebRequest, get_isNetworkError, "()");
    QUARN_NATIVE(QuarnWebRequest, get_isHttpError, "()");
    QUARN_NATIVE(QuarnWebRequest, GetDownloadProgress, "()");
    QUARN_NATIVE(QuarnWebRequest, SetChunked, "(System.Boolean)");
    QUARN_NATIVE(QuarnWebRequest, SetUploadHandler, "(QuarnEngine.Networking.UploadHandler)");
    QUARN_NATIVE(QuarnWebRequest, SetDownloadHandler, "(QuarnEngine.Networking.DownloadHandler)");
    QUARN_NATIVE(DownloadHandler, Release, "()");
    QUARN_NATIVE(DownloadHandler, GetContentType, "()");
    QUARN_NATIVE(DownloadHandler, InternalGetByteArray, "(QuarnEngine.Networking.DownloadHandler)");
    QUARN_NATIVE(UploadHandler, Release, "()");
    QUARN_NATIVE(UploadHandlerRaw, InternalSetContentType, "(System.String)");
    QUARN_NATIVE(CertificateHandler, Release, "()");
#undef QUARN_NATIVE

    struct Case
    {
        const char* binding;
        std::function<void()> call;
    };
    // Each call passes a living script object with no native object behind it. The two rows with a
    // null handler also show that the receiver is checked first, as the error names the receiver
    // and not the argument.
    const Case cases[] = {
        {"QuarnWebRequest::Release", [&] { s_QuarnWebRequestRelease(request); }},
        {"QuarnWebRequest::BeginWebRequest", [&] { s_QuarnWebRequestBeginWebRequest(request); }},
        {"QuarnWebRequest::Abort", [&] { s_QuarnWebRequestAbort(request); }},
        {"QuarnWebRequest::SetMethod", [&] { s_QuarnWebRequestSetMethod(request, 1); }},
        {"QuarnWebRequest::SetCustomMethod", [&] { s_QuarnWebRequestSetCustomMethod(request, Text("X").Get()); }},
        {"QuarnWebRequest::GetError", [&] { s_QuarnWebRequestGetError(request); }},
        {"QuarnWebRequest::GetUrl", [&] { s_QuarnWebRequestGetUrl(request); }},
        {"QuarnWebRequest::SetUrl", [&] { s_QuarnWebRequestSetUrl(request, Text("file:///y").Get()); }},
        {"QuarnWebRequest::get_responseCode", [&] { s_QuarnWebRequestget_responseCode(request); }},
        {"QuarnWebRequest::IsExecuting", [&] { s_QuarnWebRequestIsExecuting(request); }},
        {"QuarnWebRequest::get_isModifiable", [&] { s_QuarnWebRequestget_isModifiable(request); }},
        {"QuarnWebRequest::get_isDone", [&] { s_QuarnWebRequestget_isDone(request); }},
        {"QuarnWebRequest::get_isNetworkError", [&] { s_QuarnWebRequestget_isNetworkError(request); }},
        {"QuarnWebRequest::get_isHttpError", [&] { s_QuarnWebRequestget_isHttpError(request); }},
        {"QuarnWebRequest::GetDownloadProgress", [&] { s_QuarnWebRequestGetDownloadProgress(request); }},
        {"QuarnWebRequest::SetChunked", [&] { s_QuarnWebRequestSetChunked(request, true); }},
        {"QuarnWebRequest::SetUploadHandler", [&] { s_QuarnWebRequestSetUploadHandler(request, nullptr); }},
        {"QuarnWebRequest::SetDownloadHandler", [&] { s_QuarnWebRequestSetDownloadHandler(request, nullptr); }},
        {"DownloadHandler::Release", [&] { s_DownloadHandlerRelease(gone.download.Get()); }},
        {"DownloadHandler::GetContentType", [&] { s_DownloadHandlerGetContentType(gone.download.Get()); }},
        {"UploadHandler::Release", [&] { s_UploadHandlerRelease(gone.upload.Get()); }},
        {"UploadHandlerRaw::InternalSetContentType",
         [&] { s_UploadHandlerRawInternalSetContentType(gone.upload.Get(), Text("text/plain").Get()); }},
        {"CertificateHandler::Release", [&] { s_CertificateHandlerRelease(gone.certificate.Get()); }},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.binding);
        const Raised raised = RaisedBy(test.call);
        EXPECT_EQ(raised.className, "ArgumentNullException");
        // The parameter name is that of the hidden receiver argument, which tells this error from
        // one about an ordinary null argument.
        EXPECT_EQ(raised.paramName, "_quarn_self");
    }
    // Stands apart from the table because this native takes the handler as an ordinary parameter,
    // as its signature shows, and raises a different exception with a text of its own.
    const Raised raised = RaisedBy([&] { s_DownloadHandlerInternalGetByteArray(gone.download.Get()); });
    EXPECT_EQ(raised.className, "NullReferenceException");
    EXPECT_EQ(raised.message, "DownloadHandler has already been destroyed");
}

// The natives report a refusal through their result, and the script setters turn that into
// InvalidOperationException. Calling the natives directly shows the code before it becomes an
// exception.
TEST_F(QuarnWebRequestScriptTest, SettersAnswerCannotModifyWithoutRaisingWhenTheRequestWasSent)
{
    static ScriptRuntime::InternalCall<Types::QuarnEngine_Networking_QuarnWebRequest__SetUrl> s_SetUrl(
        "QuarnEngine.Networking.QuarnWebRequest::SetUrl(System.String)");
    static ScriptRuntime::InternalCall<Types::QuarnEngine_Networking_QuarnWebRequest__SetMethod> s_SetMethod(
        "QuarnEngine.Networking.QuarnWebRequest::SetMethod(QuarnEngine.Networking.QuarnWebRequest/"
        "QuarnWebRequestMethod)");
    static ScriptRuntime::InternalCall<Types::QuarnEngine_Networking_QuarnWebRequest__SetCustomMethod> s_SetCustom(
        "QuarnEngine.Networking.QuarnWebRequest::SetCustomMethod(System.String)");
    static ScriptRuntime::InternalCall<Types::QuarnEngine_Networking_QuarnWebRequest__SetChunked> s_SetChunked(
        "QuarnEngine.Networking.QuarnWebRequest::SetChunked(System.Boolean)");
    static ScriptRuntime::InternalCall<Types::QuarnEngine_Networking_QuarnWebRequest__SetUploadHandler> s_SetUpload(
        "QuarnEngine.Networking.QuarnWebRequest::SetUploadHandler(QuarnEngine.Networking.UploadHandler)");
    static ScriptRuntime::InternalCall<Types::QuarnEngine_Networking_QuarnWebRequest__SetDownloadHandler> s_SetDownload(
        "QuarnEngine.Networking.QuarnWebRequest::SetDownloadHandler(QuarnEngine.Networking.DownloadHandler)");
    static ScriptRuntime::InternalCall<Types::QuarnEngine_Networking_QuarnWebRequest__GetWebErrorString> s_ErrorText(
        "QuarnEngine.Networking.QuarnWebRequest::GetWebErrorString(QuarnEngine.Networking.QuarnWebRequest/"
        "QuarnWebRequestError)");
    static ScriptRuntime::InternalCall<Types::QuarnEngine_Networking_QuarnWebRequest__GetHTTPStatusString> s_StatusText(
        "QuarnEngine.Networking.QuarnWebRequest::GetHTTPStatusString(System.Int64)");

    // Before sending, a null upload handler detaches the one set, releasing the request's reference.
    Ref<ScriptRequest> request = ScriptRuntime::New<ScriptRequest>(Text("file:///x"), Text("POST"));
    Ref<UploadHandlerRaw> upload = ScriptRuntime::New<UploadHandlerRaw>(ByteArray("body"));
    request->set_uploadHandler(upload);
    auto* nativeUpload = static_cast<::UploadHandler*>(upload->nativeHandle);
    // One reference belongs to the script object and one to the request. Detaching drops the
    // request's, which leaves 1 and keeps the handler usable.
    EXPECT_EQ(nativeUpload->GetRefCount(), 2);
    EXPECT_EQ(s_SetUpload(request.Get(), nullptr), 0);
    EXPECT_EQ(NativeOf(request).GetUploadHandler(), nullptr);
    EXPECT_EQ(nativeUpload->GetRefCount(), 1);

    // An aborted request counts as sent after the send that returned null, so it refuses changes
    // without any transfer having to run.
    request->Abort();
    EXPECT_TRUE(request->SendWebRequest().IsNull());
    Ref<DownloadHandlerBuffer> download = ScriptRuntime::New<DownloadHandlerBuffer>();
    struct Case
    {
        const char* setter;
        std::function<int32_t()> call;
    };
    // Apart from the refusal these arguments are fit to be taken, so the result can be put down to
    // the request's state and not to a bad value.
    const Case cases[] = {
        {"SetUrl", [&] { return s_SetUrl(request.Get(), Text("file:///y").Get()); }},
        {"SetMethod", [&] { return s_SetMethod(request.Get(), 0); }},
        {"SetCustomMethod", [&] { return s_SetCustom(request.Get(), Text("PATCH").Get()); }},
        {"SetChunked", [&] { return s_SetChunked(request.Get(), true); }},
        {"SetUploadHandler", [&] { return s_SetUpload(request.Get(), upload.Get()); }},
        {"SetDownloadHandler", [&] { return s_SetDownload(request.Get(), download.Get()); }},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.setter);
        // Starts at a value that is not the expected code, so a call that raised before returning
        // fails the second check as well.
        int32_t code = -1;
        EXPECT_EQ(RaisedBy([&] { code = test.call(); }).className, "");
        EXPECT_EQ(code, static_cast<int32_t>(QuarnWebRequestError::CannotModifyRequest));
    }
    EXPECT_STREQ(NativeOf(request).GetUrl().c_str(), "file:///x");
    EXPECT_EQ(NativeOf(request).GetMethod(), static_cast<uint32_t>(WebRequestMethod::Post));
    // The refused SetUploadHandler must not have taken a reference; a count of 2 here would mean a
    // handler that is never freed.
    EXPECT_EQ(nativeUpload->GetRefCount(), 1);
    EXPECT_TRUE(ScriptRuntime::Ref<System::String>(s_ErrorText(0)).IsNull());
    EXPECT_EQ(Utf8(s_ErrorText(31)), "Cannot modify request at this time");
    EXPECT_EQ(Utf8(s_StatusText(404)), "Not Found");
    // A status without a text of its own gets a general one, not null.
    EXPECT_EQ(Utf8(s_StatusText(799)), "Unknown HTTP status");
    request->Dispose();
    upload->Dispose();
    download->Dispose();
}

// The base matters only for a relative target. An absolute target works even with a null base,
// while a relative one needs a base that is itself absolute.
TEST_F(QuarnWebRequestScriptTest, RedirectToGivesTheAbsoluteTargetOrRaisesWhenGivenEachPair)
{
    struct Case
    {
        const char* base; // null: a null argument
        const char* redirect;
        const char* target; // null: raises
        const char* exception;
    };
    // Following the first row: the base path /x/y loses its last part, giving /x/, and ".." goes
    // up one level, so "../a" ends at /a. "//other/p" takes only the scheme from the base, and an
    // absolute target still has its "." and ".." parts removed, so /p/./q/../r becomes /p/r.
    const Case cases[] = {
        {"http://h/x/y", "../a", "http://h/a", ""},          {"http://h/x/y", "/root?q=1", "http://h/root?q=1", ""},
        {"http://h/x/y", "//other/p", "http://other/p", ""}, {"https://h/x", "http://o/p/./q/../r", "http://o/p/r", ""},
        {nullptr, "http://o/p", "http://o/p", ""},           {"not/absolute", "../a", nullptr, "FormatException"},
        {nullptr, "../a", nullptr, "ArgumentNullException"}, {"http://h/x", nullptr, nullptr, "ArgumentNullException"},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(::testing::Message()
                     << (test.base ? test.base : "<null>") << " + " << (test.redirect ? test.redirect : "<null>"));
        Ref<System::String> base = test.base != nullptr ? Text(test.base) : Ref<System::String>();
        Ref<System::String> redirect = test.redirect != nullptr ? Text(test.redirect) : Ref<System::String>();
        Ref<System::String> target;
        EXPECT_EQ(RaisedBy([&] { target = WebRequestUtils::RedirectTo(base, redirect); }).className, test.exception);
        if (test.target != nullptr)
        {
            EXPECT_EQ(Utf8(target), test.target);
        }
    }
}

TEST_F(QuarnWebRequestScriptTest, PipelineFollowsTheScriptResolverOrLogsItsFailureWhenRedirected)
{
    // The first hop answers with a redirect to a relative address. The second is left at its
    // defaults, which give status 200.
    ScriptedHop redirect;
    redirect.status = 307;
    redirect.headers = {{"Location", "../a"}};
    ScriptedHop answer;

    // Resolved by the script method on the worker, the next hop goes to its target.
    ScriptedRequest* request = ScriptedRequest::Create({redirect, answer}, true);
    request->SetUrl("http://h/x/y");
    // Lives on the stack while the request points at it, so the test must wait for the completion
    // before the scope ends.
    CountingCompletion completion;
    request->SetAsyncOperation(&completion);
    ASSERT_EQ(request->SendRequest(), QuarnWebRequestError::OK);
    ASSERT_TRUE(RunUntil([&] { return completion.completions == 1; }));
    // The first entry is the request as made and the second is the hop after the redirect.
    ASSERT_EQ(request->sent.size(), 2u);
    EXPECT_EQ(request->sent[1].url, "http://h/a");
    EXPECT_EQ(request->GetResponseCode(), 200u);
    request->Release();
    EXPECT_TRUE(m_Log.GetEntries().empty()) << m_Log.GetConsoleText().c_str();

    // A base the script side cannot resolve against: its exception is logged with the prefix, and the
    // next hop, sent to an empty URL, fails the request.
    ScriptedRequest* failing = ScriptedRequest::Create({redirect}, true);
    failing->SetUrl("relative/x/y");
    CountingCompletion failed;
    failing->SetAsyncOperation(&failed);
    ASSERT_EQ(failing->SendRequest(), QuarnWebRequestError::OK);
    ASSERT_TRUE(RunUntil([&] { return failed.completions == 1; }));
    // The failed resolution does not stop the pipeline before the next hop: that hop is still
    // sent, and its empty URL is what ends the request with a network error.
    ASSERT_EQ(failing->sent.size(), 2u);
    EXPECT_EQ(failing->sent[1].url, "");
    EXPECT_EQ(failing->GetState(), WebRequestState::DoneWithNetworkError);
    failing->Release();
    const std::string log = m_Log.GetConsoleText().c_str();
    // Looks for the prefix and the exception's class only, so the rest of the logged text may
    // change freely.
    EXPECT_NE(log.find("QuarnWebRequest redirect failed: "), std::string::npos) << log;
    EXPECT_NE(log.find("FormatException"), std::string::npos) << log;
    m_Log.Clear();
}

TEST_F(QuarnWebRequestScriptTest, ClassTableFindsEveryRowButThePendingOnesWithoutLogging)
{
    InitQuarnWebRequestScriptingClasses();
    const QuarnWebRequestScriptingClasses* table = GetQuarnWebRequestScriptingClasses();
    // The rows describe the table's slots by name and byte offset, so each slot can be checked
    // without naming its member here.
    for (const QuarnWebRequestScriptingClassRow& row : kQuarnWebRequestScriptingClassRows)
    {
        SCOPED_TRACE(row.slotName);
        void* slot = nullptr;
        // Reads the slot as a plain pointer at its offset; memcpy does this without treating the
        // table as another type. It relies on each slot having the size of a pointer.
        std::memcpy(&slot, reinterpret_cast<const char*>(table) + row.offset, sizeof(slot));
        // Works in both directions: a missing class fails, and so does a pending row whose class
        // is now found, so the mark has to be removed when the class is added.
        EXPECT_EQ(slot != nullptr, !row.pending);
    }
    EXPECT_TRUE(m_Log.GetEntries().empty()) << m_Log.GetConsoleText().c_str();
}
// The request is built but not sent, so no server needs to answer at its address.
TEST_F(QuarnWebRequestScriptTest, AssetBundleRequestIsAGetWhoseHandlerKeepsNoBytesAndHasNoBundleBeforeItIsDone)
{
    QuarnEngine::CachedAssetBundle cached{};
    cached.m_Name = Text("crates");
    cached.m_Hash.u64_0 = 7;
    Ref<ScriptRequest> request = QuarnEngine::Networking::QuarnWebRequestAssetBundle::GetAssetBundle(
        Text("http://localhost/none/crates.bundle"), cached, 0);
    ASSERT_FALSE(request.IsNull());
    EXPECT_EQ(NativeOf(request).GetMethod(), static_cast<uint32_t>(ScriptRequest::kMethodGet));
    EXPECT_TRUE(request->get_uploadHandler().IsNull());
    Ref<DownloadHandler> handler = request->get_downloadHandler();
    ASSERT_FALSE(handler.IsNull());
    // An unchecked cast that relies on GetAssetBundle having attached an asset bundle handler.
    auto* bundleHandler = static_cast<QuarnEngine::Networking::DownloadHandlerAssetBundle*>(handler.Get());
    ASSERT_NE(handler->nativeHandle, nullptr);
    // The untyped handle is read as the base handler type first and only then cast down, because
    // that is the type the pointer was stored as; going straight to the derived type would skip
    // any adjustment between the two.
    auto* native = static_cast<::DownloadHandlerAssetBundle*>(static_cast<::DownloadHandler*>(handler->nativeHandle));
    EXPECT_EQ(NativeOf(request).GetDownloadHandler(), static_cast<::DownloadHandler*>(handler->nativeHandle));
    // The data goes to the bundle and not into a buffer, so the handler has no bytes or text to
    // give and both reads raise.
    for (const auto& call : {std::function<void()>([&] { handler->get_data(); }),
                             std::function<void()>([&] { handler->get_text(); })})
        EXPECT_EQ(RaisedBy(call).className, "NotSupportedException");
    EXPECT_TRUE(bundleHandler->get_assetBundle().IsNull());
    EXPECT_EQ(native->GetBundleState(), AssetBundleDownloadState::Created) << "asking early changes nothing";
    request->Dispose();
    // The handler was disposed with its request, so its handle is null. Asking for the bundle now
    // raises, where the same question before Dispose gave null.
    ScriptRuntime::Ref<QuarnEngine::Networking::DownloadHandlerAssetBundle> disposed(bundleHandler);
    EXPECT_EQ(disposed->nativeHandle, nullptr);
    EXPECT_EQ(RaisedBy([&] { disposed->get_assetBundle(); }).className, "ArgumentNullException");
}

// Checks the script class's own method constants against the numbers the native request holds,
// then the handler field after a refused setter.
TEST_F(QuarnWebRequestScriptTest, MethodNamesSelectTheirNumbersOrACustomNameWhenSet)
{
    struct Case
    {
        const char* name;
        int32_t number; // -1: a custom method
        const char* custom;
    };
    const Case cases[] = {
        {"get", ScriptRequest::kMethodGet, ""},   {"Post", ScriptRequest::kMethodPost, ""},
        {"put", ScriptRequest::kMethodPut, ""},   {"HEAD", ScriptRequest::kMethodHead, ""},
        {"patch", -1, "PATCH"},                   {"Delete", -1, "DELETE"},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        Ref<ScriptRequest> request = ScriptRuntime::New<ScriptRequest>(Text("file:///x"), Text(test.name));
        if (test.number >= 0)
        {
            EXPECT_EQ(NativeOf(request).GetMethod(), static_cast<uint32_t>(test.number));
        }
        else
        {
            EXPECT_STREQ(NativeOf(request).GetCustomMethod().c_str(), test.custom);
        }
        // A progress of -1 means that the request has neither started nor finished.
        EXPECT_EQ(request->get_downloadProgress(), -1.0f);
        request->Dispose();
    }

    // A refused setter leaves the handler field as it was.
    Ref<ScriptRequest> sent = ScriptRequest::Get(Text("file:///nothing-here"));
    Ref<DownloadHandler> before = sent->get_downloadHandler();
    ASSERT_FALSE(sent->SendWebRequest().IsNull());
    Ref<DownloadHandlerBuffer> other = ScriptRuntime::New<DownloadHandlerBuffer>();
    EXPECT_EQ(RaisedBy([&] { sent->set_downloadHandler(other); }).className, "InvalidOperationException");
    EXPECT_EQ(sent->get_downloadHandler().Get(), before.Get());
    ASSERT_TRUE(RunUntil([&] { return sent->get_isDone(); }));
    sent->Dispose();
    // The refused handler never became part of the request, so disposing the request does not
    // dispose it and the test has to.
    other->Dispose();
}

TEST_F(QuarnWebRequestScriptTest, InitialUrlFollowsTheUrlRulesWhenMadeFromEachText)
{
    struct Case
    {
        const char* target; // null: a null text
        const char* url;    // null: raises FormatException
    };
    const Case cases[] = {
        {nullptr, ""},
        {"", ""},
        {"/data/level.json", "http://localhost/data/level.json"},
        {"/a/../b?q=1", "http://localhost/b?q=1"},
        {"example.org/path", "http://example.org/path"},
        {"cdn.example.org:8080", "http://cdn.example.org:8080/"},
        {"http://h/a%20b/c%2Fd", "http://h/a%20b/c%2Fd"},
        {"HTTP://Example.ORG:80/a/./b/../c d", "http://example.org/a/c%20d"},
        {"https://h:443/x#frag", "https://h/x#frag"},
        {"http://h:8080", "http://h:8080/"},
        {"file:///tmp/a%20b.txt", "file:///tmp/a b.txt"},
        {"file://localhost/tmp/x.txt", "file:///tmp/x.txt"},
        {"file://server/share/x.txt", "file://server/share/x.txt"},
        {"jar:file:///game.apk!/assets/x", "jar:file:///game.apk!/assets/x"},
        {"mailto:someone@example.org", "mailto:someone@example.org"},
        {"relative/page.html", "http://localhost/relative/page.html"},
        {"./here", "http://localhost/here"},
        {"x:/\\A", "x:/.//A"}, // the backslash's slash would begin an authority when made again
        {"x:/.//A", "x:/.//A"},
        {"x://A", "x://a/"},
        {"http://", nullptr},
        {"http://h:99999/", nullptr},
        {"http://bad host/", nullptr},
        {"https://h:port/", nullptr},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.target != nullptr ? test.target : "<null>");
        Ref<System::String> target = test.target != nullptr ? Text(test.target) : Ref<System::String>();
        Ref<System::String> url;
        const Raised raised = RaisedBy([&] { url = WebRequestUtils::MakeInitialUrl(target, Text(WebRequestUtils::kLocalBase)); });
        if (test.url == nullptr)
        {
            EXPECT_EQ(raised.className, "FormatException");
            // Searching backwards from position 0 tests for a prefix, so the message must begin
            // with this text; what follows it is left open.
            EXPECT_EQ(raised.message.rfind("Invalid URI: ", 0), 0u) << raised.message;
            continue;
        }
        ASSERT_EQ(raised.className, "") << raised.message;
        EXPECT_EQ(Utf8(url), test.url);
        // Made again, a made URL stays as it is (escapes and file paths aside: decoding may form
        // new delimiters).
        const std::string made = Utf8(url);
        // The empty result is tested first for a reason: the null target gives an empty URL, so
        // the condition stops there and never builds a std::string from a null pointer.
        if (!made.empty() && made.find('%') == std::string::npos && made.rfind("file:", 0) != 0 &&
            std::string(test.target).find('%') == std::string::npos)
        {
            Ref<System::String> again;
            const Raised raisedAgain =
                RaisedBy([&] { again = WebRequestUtils::MakeInitialUrl(url, Text(WebRequestUtils::kLocalBase)); });
            ASSERT_EQ(raisedAgain.className, "") << raisedAgain.message;
            // Making the URL twice must not change it, or a URL read from one request and given to
            // another would drift.
            EXPECT_EQ(Utf8(again), made);
        }
    }

    // A request takes the made URL; a text that makes none raises before the native request changes.
    Ref<ScriptRequest> request = ScriptRuntime::New<ScriptRequest>(Text("/levels/1"), Text("GET"));
    EXPECT_EQ(Utf8(request->get_url()), "http://localhost/levels/1");
    // The refused text leaves the earlier URL in place, as the next check shows.
    EXPECT_EQ(RaisedBy([&] { request->set_url(Text("http://")); }).className, "FormatException");
    EXPECT_EQ(Utf8(request->get_url()), "http://localhost/levels/1");
    request->Dispose();
}

TEST_F(QuarnWebRequestScriptTest, PercentDecodingFollowsTheEscapeRulesWhenGivenEachText)
{
    struct Case
    {
        const char* text;
        const char* decoded;
    };
    // An escape takes the percent sign and the two characters after it, whatever they are. In
    // "%%41" the first percent sign takes "%4", which is not a hex number and gives "?", and the
    // "1" is left over. In "%201" the escape is "%20", so a space and "1" remain. An escape cut
    // short by the end of the text stays as written, and "+" becomes a space.
    const Case cases[] = {
        {"a+b", "a b"},           {"%41%62c", "Abc"},   {"%4G", "?"},           {"%G4", "?"},
        {"%4a%4A", "JJ"},         {"abc%4", "abc%4"},   {"%", "%"},             {"x%2", "x%2"},
        {"%e2%82%ac", "\xe2\x82\xac"}, {"%%41", "?1"},  {"", ""},               {"%201", " 1"},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.text);
        EXPECT_EQ(Utf8(QuarnEngine::UrlTranscoder::URLDecode(Text(test.text))), test.decoded);
        // The overload for bytes must give the same result, including the three escapes that
        // together form one UTF-8 character.
        EXPECT_EQ(Bytes(QuarnEngine::UrlTranscoder::URLDecode(ByteArray(test.text))), test.decoded);
    }
    EXPECT_EQ(RaisedBy([] { QuarnEngine::UrlTranscoder::URLDecode(Ref<System::String>()); }).className,
              "ArgumentNullException");
    Ref<System::Text::Encoding> ascii = QuarnEngine::UrlTranscoder::get_defaultEncoding();
    EXPECT_EQ(Utf8(ascii->get_WebName()), "us-ascii");
    // The encoding does not decode escapes, so "%e9" stays as it is, while the single byte E9 lies
    // outside ASCII and becomes "?".
    EXPECT_EQ(Utf8(ascii->GetString(ByteArray("%e9\xe9"))), "%e9?");
}

TEST_F(QuarnWebRequestScriptTest, CharsetIsTakenFromTheContentTypeWhenQuotedOrFollowedByParameters)
{
    struct Case
    {
        const char* contentType;
        const char* charset;
    };
    // The name is matched without regard to case, spaces and either kind of quote around the value
    // are removed, and the value ends at the next semicolon but keeps its own case. A type with no
    // charset, or with the word but no value, gives an empty text.
    const Case cases[] = {
        {"text/plain; charset='utf-32'; format=flowed", "utf-32"},
        {"text/html; CHARSET = \"UTF-8\" ; q=1", "UTF-8"},
        {"text/plain;charset=koi8-r", "koi8-r"},
        {"text/plain", ""},
        {"text/plain; charset", ""},
        {"", ""},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.contentType);
        EXPECT_EQ(DownloadHandler::CharsetOf(test.contentType), test.charset);
    }
}

// WWW over local files and the loopback server: each WWW is sent at construction and read once done.
class WWWScriptTest : public QuarnWebRequestScriptTest
{
protected:
    // Writes each character as four bytes, lowest first and with no byte order mark: U+00E9
    // becomes E9 00 00 00, and U+1F309 becomes 09 F3 01 00.
    static std::string Utf32(const std::u32string& text)
    {
        std::string bytes;
        for (char32_t c : text)
            for (int shift = 0; shift < 32; shift += 8)
                bytes += static_cast<char>((c >> shift) & 0xff);
        return bytes;
    }

    static std::vector<LoopbackRoute> Routes()
    {
        LoopbackRoute utf32{"/utf32", 200, {{"Content-Type", "text/plain; charset=\"utf-32\"; format=fixed"}},
                            Utf32(U"p\u00e9ont \U0001F309")};
        LoopbackRoute unknown{"/koi8", 200, {{"Content-Type", "text/plain; charset=koi8-r"}}, "caf\xc3\xa9"};
        LoopbackRoute missing{"/missing", 404, {}, "no such page"};
        // From /old/page the relative location leads up to the root and down again, to
        // /new/page?x=1. The server answers that with the route below, whose path has no query.
        LoopbackRoute moved{"/old/page", 302, {{"Location", "../new/page?x=1"}}, ""};
        LoopbackRoute target{"/new/page", 200, {}, "moved here"};
        LoopbackRoute echo{"/echo", 200, {}, "", false, false, true};
        LoopbackRoute held{"/held", 200, {}, Pattern(4096)};
        // Of the two blocks the second waits until the test releases it, which keeps this download
        // unfinished for as long as a test needs.
        held.blocks = 2;
        held.gated = true;
        return {utf32, unknown, missing, moved, target, echo, held};
    }

    // Waits by running main-thread jobs without blocking on the WWW itself. False means that it
    // never finished, so callers assert on it before they read the results.
    bool Finish(const Ref<QuarnEngine::WWW>& www)
    {
        return RunUntil([&] { return www->get_isDone(); });
    }

    LoopbackServer m_Server{Routes()};
};

TEST_F(WWWScriptTest, FileUrlGivesItsTextAndBytesWithoutYieldingWhileMissingFilesGiveTheStatusError)
{
    const std::string contents = "span \xc3\xa9 deck\n\x01";
    ASSERT_TRUE(FileSystemTestSupport::WriteWholeFile(m_Folder / "level.txt", contents));
    Ref<QuarnEngine::WWW> www = ScriptRuntime::New<QuarnEngine::WWW>(Text(FileUrl("level.txt")));
    // WWW does not pass on the -1 that a request not yet under way gives; its progress starts at
    // 0.
    EXPECT_GE(www->get_progress(), 0.0f);
    // Read at once: a file URL is waited for instead of logged.
    EXPECT_EQ(Utf8(www->get_text()), contents);
    EXPECT_TRUE(www->get_isDone());
    EXPECT_FALSE(www->get_keepWaiting());
    EXPECT_EQ(Bytes(www->get_bytes()), contents);
    EXPECT_TRUE(www->get_error().IsNull());
    EXPECT_EQ(www->get_progress(), 1.0f);
    EXPECT_EQ(Utf8(www->get_url()), FileUrl("level.txt"));
    www->Dispose();
    // Dispose drops the request as well. A disposed WWW must also stop asking a coroutine to wait,
    // since nothing would ever finish it.
    EXPECT_TRUE(www->request.IsNull());
    EXPECT_FALSE(www->get_keepWaiting());

    Ref<QuarnEngine::WWW> missing = ScriptRuntime::New<QuarnEngine::WWW>(Text(FileUrl("absent.txt")));
    ASSERT_TRUE(Finish(missing));
    // WWW leaves out the protocol that the request's own error begins with.
    EXPECT_EQ(Utf8(missing->get_error()), "404 Not Found");
    EXPECT_TRUE(missing->request->get_isHttpError());
    EXPECT_EQ(Utf8(missing->get_text()), "");
    missing->Dispose();
    EXPECT_TRUE(m_Log.GetEntries().empty()) << m_Log.GetConsoleText().c_str();
}

TEST_F(WWWScriptTest, HttpAnswersGiveTheirStatusErrorsRedirectsAndDecodedTextWhenDone)
{
    Ref<QuarnEngine::WWW> missing = ScriptRuntime::New<QuarnEngine::WWW>(Text(m_Server.Url("/missing")));
    ASSERT_TRUE(Finish(missing));
    EXPECT_TRUE(missing->request->get_isHttpError());
    EXPECT_EQ(missing->request->get_responseCode(), 404);
    EXPECT_EQ(Utf8(missing->get_error()), "404 Not Found");
    EXPECT_EQ(Utf8(missing->request->get_error()), "HTTP/1.1 404 Not Found");
    EXPECT_EQ(Utf8(missing->get_text()), "no such page") << "an error status still has its body";

    // The relative location resolves against the request's URL through the script side.
    Ref<QuarnEngine::WWW> moved = ScriptRuntime::New<QuarnEngine::WWW>(Text(m_Server.Url("/old/page")));
    ASSERT_TRUE(Finish(moved));
    EXPECT_TRUE(moved->get_error().IsNull());
    EXPECT_EQ(Utf8(moved->get_text()), "moved here");
    const std::vector<LoopbackRequest> requests = m_Server.GetRequests();
    // One request for the missing page and two for the moved one, before and after its redirect,
    // so the target's path is at index 2.
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[2].path, "/new/page?x=1");

    Ref<QuarnEngine::WWW> utf32 = ScriptRuntime::New<QuarnEngine::WWW>(Text(m_Server.Url("/utf32")));
    ASSERT_TRUE(Finish(utf32));
    EXPECT_EQ(Utf8(utf32->get_text()), "p\xc3\xa9ont \xf0\x9f\x8c\x89");
    // Checked before the next download, which is expected to log.
    EXPECT_TRUE(m_Log.GetEntries().empty()) << m_Log.GetConsoleText().c_str();

    Ref<QuarnEngine::WWW> unknown = ScriptRuntime::New<QuarnEngine::WWW>(Text(m_Server.Url("/koi8")));
    ASSERT_TRUE(Finish(unknown));
    // A character set the script side does not know falls back to UTF-8, so the two bytes C3 A9
    // still come out as one accented letter, and the log names the set.
    EXPECT_EQ(Utf8(unknown->get_text()), "caf\xc3\xa9");
    const std::string log = m_Log.GetConsoleText().c_str();
    EXPECT_NE(log.find("Unsupported encoding 'koi8-r'"), std::string::npos) << log;
    m_Log.Clear();
    for (const Ref<QuarnEngine::WWW>& www : {missing, moved, utf32, unknown})
        www->Dispose();
}

TEST_F(WWWScriptTest, FormPostSendsTheBytesAsUrlEncodedFormDataWhenMadeWithPostData)
{
    const std::string form = "name=deck&span=12";
    // Passing bytes is what turns the request into a POST; the content type is filled in without
    // the caller setting one.
    Ref<QuarnEngine::WWW> www = ScriptRuntime::New<QuarnEngine::WWW>(Text(m_Server.Url("/echo")), ByteArray(form));
    ASSERT_TRUE(Finish(www));
    EXPECT_TRUE(www->get_error().IsNull());
    EXPECT_EQ(Utf8(www->get_text()), form);
    const std::vector<LoopbackRequest> requests = m_Server.GetRequests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].body, form);
    EXPECT_FALSE(requests[0].chunked);
    const std::string* type = requests[0].FindHeader("Content-Type");
    // An assertion, because the pointer is read right after it and a missing header gives null.
    ASSERT_NE(type, nullptr);
    EXPECT_EQ(*type, "application/x-www-form-urlencoded");
    www->Dispose();
}

TEST_F(WWWScriptTest, ReadsOfAnUnfinishedOrFailedDownloadLogAndGiveEmptyResultsWithoutRaising)
{
    // The server holds back the second half of the body, so this download cannot finish while the
    // early reads below are made.
    Ref<QuarnEngine::WWW> held = ScriptRuntime::New<QuarnEngine::WWW>(Text(m_Server.Url("/held")));
    EXPECT_GE(held->get_progress(), 0.0f);
    EXPECT_TRUE(held->get_keepWaiting());
    EXPECT_TRUE(held->get_error().IsNull()) << "no error while it runs";
    struct Read
    {
        const char* what;
        std::function<bool()> empty;
    };
    // Each read must give its own empty value: an empty text, an array of length 0 that is not
    // null, and a null bundle. Unlike a file URL, an http one is not waited for.
    const Read reads[] = {
        {"text", [&] { return Utf8(held->get_text()).empty(); }},
        {"bytes", [&] { return held->get_bytes()->Length() == 0; }},
        {"assetBundle", [&] { return held->get_assetBundle().IsNull(); }},
    };
    for (const Read& read : reads)
    {
        SCOPED_TRACE(read.what);
        bool empty = false;
        EXPECT_EQ(RaisedBy([&] { empty = read.empty(); }).className, "");
        EXPECT_TRUE(empty);
        EXPECT_EQ(m_Log.GetEntries().size(), 1u) << "each early read logs once";
        EXPECT_NE(std::string(m_Log.GetConsoleText().c_str()).find("has not finished"), std::string::npos);
        // Emptied after each read, so the count of one entry holds for each read on its own.
        m_Log.Clear();
    }
    // The progress polled while the held piece waits never drops below 0.
    EXPECT_GE(held->get_progress(), 0.0f);
    // One release is enough: of the two blocks only the second was held.
    m_Server.ReleaseBlock();
    ASSERT_TRUE(Finish(held));
    EXPECT_EQ(Bytes(held->get_bytes()), Pattern(4096));
    held->Dispose();

    // A transport failure: its error text, and empty reads that log nothing.
    const std::string closed = "http://127.0.0.1:" + std::to_string(LoopbackServer::FindClosedPort()) + "/x";
    Ref<QuarnEngine::WWW> failed = ScriptRuntime::New<QuarnEngine::WWW>(Text(closed));
    ASSERT_TRUE(Finish(failed));
    EXPECT_TRUE(failed->request->get_isNetworkError());
    EXPECT_FALSE(Utf8(failed->get_error()).empty());
    // The WWW is done by now, so these reads give empty results for a finished failure and, unlike
    // the early ones above, write nothing to the log.
    EXPECT_EQ(Utf8(failed->get_text()), "");
    EXPECT_EQ(failed->get_bytes()->Length(), 0);
    EXPECT_TRUE(failed->get_assetBundle().IsNull());
    EXPECT_EQ(failed->get_progress() >= 0.0f, true);
    EXPECT_TRUE(m_Log.GetEntries().empty()) << m_Log.GetConsoleText().c_str();
    failed->Dispose();
}
} // namespace QuarnWebRequestScriptTests
