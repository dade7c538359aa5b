/*
 * Runs web requests from creation to completion and checks the codes, states and reference counts
 * they end with. The lifecycle tests mostly use plain requests, while the pipeline tests mostly
 * use a ScriptedRequest, which is given its answers in advance and records in its sent list what
 * went out on each hop. The work ends on a background queue but the operation completes on the
 * main thread, so the tests have to wait for it with RunUntil or SendAndWait. Each test also gives
 * back the references it took.
 */
#include "Modules/QuarnWebRequest/Tests/WebRequestTestSupport.h"
#include "Tests/Support/LoopbackServer.h"
#include "Runtime/LogSink/LogCapture.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <unistd.h>

namespace
{
// Takes the location as the full target, so the tests of methods, bodies and limits do not depend
// on how relative references are resolved.
core::string Absolute(const core::string& current, const core::string& location)
{
    return location;
}

ScriptedHop Redirect(uint64_t status, const char* location)
{
    ScriptedHop hop;
    hop.status = status;
    // A null location leaves the header out altogether, which is how a test makes a redirect with
    // nowhere to go.
    if (location != nullptr)
        hop.headers.push_back({"Location", location});
    return hop;
}

ScriptedHop Answer(uint64_t status, const char* body)
{
    ScriptedHop hop;
    hop.status = status;
    hop.body = body;
    return hop;
}
} // namespace

using QuarnWebRequestLifecycle = WebRequestFixture;

TEST_F(QuarnWebRequestLifecycle, NewRequestIsCreatedWithoutResultWhenJustMade)
{
    QuarnWebRequest* request = QuarnWebRequest::Create();
    EXPECT_EQ(request->GetState(), WebRequestState::Created);
    // OK here means that nothing has failed yet. A fresh request and a successful one share this
    // code, so the state or IsDone has to tell them apart.
    EXPECT_EQ(request->GetError(), QuarnWebRequestError::OK);
    EXPECT_EQ(request->GetResponseCode(), 0u);
    EXPECT_EQ(request->GetDownloadProgress(), 0.0f);
    EXPECT_FALSE(request->IsDone());
    EXPECT_EQ(request->GetRedirectCount(), 0u);
    request->Release();
}

TEST_F(QuarnWebRequestLifecycle, SettersRefuseWithoutChangeWhenTheRequestIsNoLongerCreated)
{
    QuarnWebRequest* request = QuarnWebRequest::Create();
    // A path that does not exist: the request starts normally and fails later, in the pipeline.
    ASSERT_EQ(request->SetUrl("file:///nowhere/at/all"), QuarnWebRequestError::OK);
    CountingCompletion completion;
    request->SetAsyncOperation(&completion);
    // The code covers the start alone. The missing file shows up in the final state, after the
    // pipeline has run.
    ASSERT_EQ(request->SendRequest(), QuarnWebRequestError::OK);
    // Sending twice has a code of its own, while the setters share CannotModifyRequest. The worker
    // may be running or already finished at this point; the state has left Created either way, so
    // the answers do not depend on timing.
    EXPECT_EQ(request->SendRequest(), QuarnWebRequestError::AlreadySent);
    EXPECT_EQ(request->SetUrl("file:///other"), QuarnWebRequestError::CannotModifyRequest);
    EXPECT_EQ(request->SetMethod(1), QuarnWebRequestError::CannotModifyRequest);
    EXPECT_EQ(request->SetCustomMethod("PATCH"), QuarnWebRequestError::CannotModifyRequest);
    EXPECT_EQ(request->SetChunked(true), QuarnWebRequestError::CannotModifyRequest);
    EXPECT_EQ(request->SetDownloadHandler(nullptr), QuarnWebRequestError::CannotModifyRequest);
    EXPECT_EQ(request->SetRequestHeader("X-A", "1"), QuarnWebRequestError::CannotModifyRequest);
    EXPECT_STREQ(request->GetUrl().c_str(), "file:///nowhere/at/all");
    ASSERT_TRUE(RunUntil([&] { return completion.completions == 1; }));
    // A missing local file ends as an HTTP error, not as a network error.
    EXPECT_EQ(request->GetState(), WebRequestState::DoneWithHttpError);
    request->Release();
}

TEST_F(QuarnWebRequestLifecycle, SendRequestFinishesAtOnceWithoutStepsWhenAbortedBeforeSending)
{
    QuarnWebRequest* request = QuarnWebRequest::Create();
    CountingCompletion completion;
    request->SetAsyncOperation(&completion);
    // One reference is the test's own, the other was taken by SetAsyncOperation.
    EXPECT_EQ(completion.references, 2);
    request->Abort();
    // Abort stores its code while the request is still in Created, and SendRequest then finds it
    // and ends the request without queueing a step. BeginWebRequest relies on this answer to
    // return null.
    EXPECT_EQ(request->SendRequest(), QuarnWebRequestError::Aborted);
    EXPECT_EQ(request->GetState(), WebRequestState::DoneWithNetworkError);
    EXPECT_EQ(request->GetError(), QuarnWebRequestError::Aborted);
    EXPECT_EQ(completion.references, 1); // the request gave its reference back
    // The reference is given back without a completion call, so the caller must learn of the abort
    // from the answer of SendRequest.
    EXPECT_EQ(completion.completions, 0);
    EXPECT_EQ(request->GetRefCount(), 1); // no pipeline holds it
    request->Release();
}

TEST_F(QuarnWebRequestLifecycle, OneHandlerSetTwiceHoldsOneReferenceWhenReplacedOrCleared)
{
    QuarnWebRequest* request = QuarnWebRequest::Create();
    auto* download = NewWebRequestObject<DownloadHandlerBuffer>();
    auto* upload = NewWebRequestObject<UploadHandlerRaw>("abc", 3);
    request->SetDownloadHandler(download);
    // Setting the same handler again must neither add a reference nor drop the last one: the count
    // stays at 2, one for the creator and one for the request.
    request->SetDownloadHandler(download);
    request->SetUploadHandler(upload);
    request->SetUploadHandler(upload);
    EXPECT_EQ(download->GetRefCount(), 2);
    EXPECT_EQ(upload->GetRefCount(), 2);
    request->SetUploadHandler(nullptr);
    EXPECT_EQ(upload->GetRefCount(), 1);
    // Destroys the request, since the test held its last reference, and with it goes the request's
    // hold on the download handler.
    request->Release();
    EXPECT_EQ(download->GetRefCount(), 1);
    download->Release();
    upload->Release();
}

TEST_F(QuarnWebRequestLifecycle, ExecutingRequestOutlivesItsOwnerWhenReleasedMidPipeline)
{
    // Compared against a starting count and not against 0, so requests left alive elsewhere do not
    // matter.
    const size_t before = QuarnWebRequestManager::Get().GetLiveRequestCount();
    QuarnWebRequest* request = QuarnWebRequest::Create();
    EXPECT_EQ(QuarnWebRequestManager::Get().GetLiveRequestCount(), before + 1);
    request->SetUrl("file:///nowhere/at/all");
    request->SendRequest();
    // The pointer must not be used after this line, because the pipeline may drop the last
    // reference at any moment. The wait below therefore watches the manager's count and not the
    // request. No operation was attached either, so the pipeline also has to end without one.
    request->Release(); // the owner's: the pipeline still holds one
    ASSERT_TRUE(RunUntil([&] { return QuarnWebRequestManager::Get().GetLiveRequestCount() == before; }));
}

TEST_F(QuarnWebRequestLifecycle, FirstFailureStaysWhenThreadsRaceToStoreFailures)
{
    // A race shows itself only in some runs, so it is repeated with a new request each round.
    for (int round = 0; round < 50; ++round)
    {
        SCOPED_TRACE(round);
        QuarnWebRequest* request = QuarnWebRequest::Create();
        // Both threads count themselves in and spin until the other has arrived, which brings the
        // two MergeResult calls as close together as possible.
        std::atomic<int> ready{0};
        QuarnWebRequestError winners[2];
        const QuarnWebRequestError codes[2] = {QuarnWebRequestError::ReadError, QuarnWebRequestError::Timeout};
        std::thread threads[2];
        for (int i = 0; i < 2; ++i)
            threads[i] = std::thread([&, i] {
                ready.fetch_add(1);
                while (ready.load() < 2)
                    std::this_thread::yield();
                // MergeResult answers the code that is stored after the call, so the thread that
                // came second gets the winner's code and not its own.
                winners[i] = request->MergeResult(codes[i]);
            });
        for (std::thread& thread : threads)
            thread.join();
        const QuarnWebRequestError stored = request->GetError();
        EXPECT_TRUE(stored == codes[0] || stored == codes[1]);
        EXPECT_EQ(winners[0], stored);
        EXPECT_EQ(winners[1], stored);
        // A later success does not wipe out a stored failure.
        EXPECT_EQ(request->MergeResult(QuarnWebRequestError::OK), stored);
        request->Release();
    }
}

TEST_F(QuarnWebRequestLifecycle, RegisterRequestLogsAndSkipsTheListWhenTheManagerIsNotInitialised)
{
    QuarnWebRequestManager::Get().Shutdown();
    LogCapture log;
    // Counted after the shutdown, so the number reflects the state in which the request is then
    // created.
    const size_t before = QuarnWebRequestManager::Get().GetLiveRequestCount();
    QuarnWebRequest* request = QuarnWebRequest::Create();
    EXPECT_EQ(QuarnWebRequestManager::Get().GetLiveRequestCount(), before);
    EXPECT_TRUE(log.HasEntryContaining("Cannot create web request without initializing the system"));
    // The request is still made and can be used; it is merely missing from the manager's list.
    EXPECT_EQ(request->SetUrl("file:///x"), QuarnWebRequestError::OK);
    request->Release();
    // Undoes the Shutdown at the top, so the manager is running again for whatever follows.
    QuarnWebRequestManager::Get().Initialise();
}

TEST(QuarnWebRequestRedirects, SetRedirectLimitAnswersTheCodeWhenGivenEachLimit)
{
    struct Case
    {
        int32_t limit;
        QuarnWebRequestError code;
    };
    // 128 is the highest limit accepted and 129 the first refused; a negative limit passes too.
    const Case cases[] = {{0, QuarnWebRequestError::OK},
                          {32, QuarnWebRequestError::OK},
                          {128, QuarnWebRequestError::OK},
                          {129, QuarnWebRequestError::RedirectLimitInvalid},
                          {-1, QuarnWebRequestError::OK}};
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.limit);
        // This test does not use the fixture, so it makes its own job queue. The request is
        // released before the queue is destroyed, so it does not outlive the queue it was created
        // under.
        CreateBackgroundJobQueue();
        ScriptedRequest* request = ScriptedRequest::Create({}, false);
        EXPECT_EQ(request->SetRedirectLimit(test.limit), test.code);
        request->Release();
        DestroyBackgroundJobQueue();
    }
}

TEST(QuarnWebRequestStatus, GetHTTPStatusStringGivesTheTextWhenTheStatusHasOne)
{
    EXPECT_STREQ(GetHTTPStatusString(418), "I'm a teapot");
    // A status without a text of its own, such as 306 or 0, gives a fixed text and not null, so
    // the script binding can make a string from it directly.
    EXPECT_STREQ(GetHTTPStatusString(306), "Unknown HTTP status");
    EXPECT_STREQ(GetHTTPStatusString(200), "OK");
    EXPECT_STREQ(GetHTTPStatusString(511), "Network Authentication Required");
    EXPECT_STREQ(GetHTTPStatusString(0), "Unknown HTTP status");
}

// --- handlers ---

TEST(DownloadHandlerBuffer, ProgressFollowsTheReservedLengthWhenBlocksArrive)
{
    auto* unannounced = NewWebRequestObject<DownloadHandlerBuffer>();
    EXPECT_EQ(unannounced->GetProgress(), 0.0f);
    const char block[10] = {};
    // Three blocks of 10 bytes make the 30 expected below. ReceiveData answers the number of bytes
    // it took, so an answer equal to the block size means that nothing was dropped.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(unannounced->ReceiveData(block, sizeof(block)), sizeof(block));
    EXPECT_EQ(unannounced->GetDataLength(), 30u);
    EXPECT_EQ(unannounced->GetBytesReceived(), 30u);
    // Without an announced length there is nothing to measure against, so the end of the content
    // is what brings the progress to 1.
    unannounced->CompleteContent();
    EXPECT_EQ(unannounced->GetProgress(), 1.0f);
    unannounced->Release();

    auto* announced = NewWebRequestObject<DownloadHandlerBuffer>();
    // The announced length is reserved at once and serves as the measure: 500 bytes of 1000 give
    // 0.5.
    announced->ReceiveContentLengthHeader(1000);
    std::vector<char> half(500, 'x');
    announced->ReceiveData(half.data(), half.size());
    EXPECT_EQ(announced->GetReservedSize(), 1000u);
    EXPECT_FLOAT_EQ(announced->GetProgress(), 0.5f);
    announced->Release();
}

TEST(DownloadHandlerBuffer, ContentTypeFollowsTheLastResponseWhenHeadersArrive)
{
    auto* handler = NewWebRequestObject<DownloadHandlerBuffer>();
    HeaderHelper first, second, none;
    first.SetHeader("content-type", "text/plain", true);
    second.SetHeader("Content-Type", "image/png", true);
    handler->ReceiveResponseHeaders(first);
    // A response without a content type leaves the earlier one in place; only the next response
    // that has one replaces it.
    handler->ReceiveResponseHeaders(none);
    EXPECT_STREQ(handler->GetContentType().c_str(), "text/plain");
    handler->ReceiveResponseHeaders(second);
    EXPECT_STREQ(handler->GetContentType().c_str(), "image/png");
    handler->Release();
}

TEST(UploadHandlerRaw, ReadGivesWhatRemainsWhenTakenInSmallPieces)
{
    auto* empty = NewWebRequestObject<UploadHandlerRaw>(nullptr, 0);
    char buffer[8];
    // An upload with no bytes at all answers kReadNoData, which differs from the 0 that a fully
    // read upload answers further down.
    EXPECT_EQ(empty->Read(buffer, 1, 3), UploadHandler::kReadNoData);
    size_t length = 8;
    // The length is both input and output: 8 goes in, and it is overwritten with 0 because nothing
    // can be read.
    EXPECT_EQ(empty->GetDataPointer(length), nullptr);
    EXPECT_EQ(length, 0u);
    // Nothing to send counts as fully sent.
    EXPECT_EQ(empty->GetProgress(), 1.0f);
    EXPECT_EQ(empty->GetData(), nullptr);
    empty->Release();

    auto* five = NewWebRequestObject<UploadHandlerRaw>("abcde", 5);
    // Five bytes read in pieces of up to three: 3, then the remaining 2, then 0 at the end.
    const uint32_t expected[] = {3, 2, 0};
    for (uint32_t count : expected)
    {
        SCOPED_TRACE(count);
        EXPECT_EQ(five->Read(buffer, 1, 3), count);
    }
    EXPECT_EQ(five->GetBytesSent(), 5u);
    EXPECT_EQ(five->GetRemainingBytes(), 0u);
    EXPECT_EQ(five->GetProgress(), 1.0f);
    five->Rewind();
    // Asks for more than there is; the answer is cut to the 5 bytes that remain.
    length = 100;
    const uint8_t* data = five->GetDataPointer(length);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(length, 5u);
    // GetDataPointer alone consumes nothing. Advance moves the position, so 5 - 4 leaves 1.
    five->Advance(4);
    EXPECT_EQ(five->GetRemainingBytes(), 1u);
    five->Release();
}

// --- the pipeline ---

using QuarnWebRequestPipeline = WebRequestFixture;

namespace
{
// Indexed by the method's number, so the order has to match the values of WebRequestMethod: 1, for
// example, is POST.
const char* const kMethodTexts[] = {"GET", "POST", "PUT", "HEAD"};

// The method a request was set to, as text ("PATCH" is sent as a custom method).
std::string RequestMethodText(uint32_t method, const std::string& customMethod)
{
    // Custom is tested before the table is used, because its number is not an index into the four
    // texts.
    return method == static_cast<uint32_t>(WebRequestMethod::Custom) ? customMethod : kMethodTexts[method];
}

void SetMethodText(QuarnWebRequestProto& request, const std::string& method)
{
    // The four known texts go in by number; another one, such as PATCH, falls through to
    // SetCustomMethod.
    for (uint32_t m = 0; m < 4; ++m)
        if (method == kMethodTexts[m])
        {
            request.SetMethod(m);
            return;
        }
    request.SetCustomMethod(core::string(method.c_str()));
}

// An upload that cannot go back: it is read once, as a stream from a socket or a generator would be.
class ForwardOnlyUpload : public UploadHandlerRaw
{
public:
    ForwardOnlyUpload(const void* bytes, size_t length) : UploadHandlerRaw(bytes, length) {}
    // Leaves the read position where the first hop put it. After "body!" has been sent no bytes
    // remain, and the pipeline has to notice this before it sends the body again.
    void Rewind() override {}
};
} // namespace

TEST_F(QuarnWebRequestPipeline, RedirectsKeepOrChangeMethodAndBodyWhenTheStatusSaysSo)
{
    // As curl follows them by default: 307 and 308 repeat the request with its whole body; 301 and 302
    // turn a POST (only) into a GET without body; 303 turns everything but a HEAD into a GET.
    const char* const firstMethods[] = {"POST", "PUT", "PATCH", "GET", "HEAD"};
    struct Case
    {
        uint64_t status;
        const char* secondMethods[5]; // after each of firstMethods
    };
    // Each row gives the second method for POST, PUT, PATCH, GET and HEAD in that order. In the
    // row for 303, for example, everything turns into GET except the HEAD in the last place.
    const Case cases[] = {
        {301, {"GET", "PUT", "PATCH", "GET", "HEAD"}},   {302, {"GET", "PUT", "PATCH", "GET", "HEAD"}},
        {303, {"GET", "GET", "GET", "GET", "HEAD"}},     {307, {"POST", "PUT", "PATCH", "GET", "HEAD"}},
        {308, {"POST", "PUT", "PATCH", "GET", "HEAD"}},
    };
    SetWebRequestRedirectResolver(&Absolute);
    for (bool asynchronous : {false, true})
        for (const Case& test : cases)
            for (size_t m = 0; m < std::size(firstMethods); ++m)
                for (bool withDownloadHandler : {true, false})
                {
                    const std::string first = firstMethods[m];
                    const std::string second = test.secondMethods[m];
                    // Among the methods used here, GET and HEAD go out without a body; the others
                    // get the five bytes "body!".
                    const bool firstHasBody = first != "GET" && first != "HEAD";
                    SCOPED_TRACE(::testing::Message() << test.status << " " << first << (asynchronous ? " async" : " sync")
                                                      << (withDownloadHandler ? "" : " no handler"));
                    LogCapture log;
                    ScriptedRequest* request =
                        ScriptedRequest::Create({Redirect(test.status, "http://h/next"), Answer(200, "done")}, asynchronous);
                    request->SetUrl("http://h/first");
                    SetMethodText(*request, first);
                    if (firstHasBody)
                    {
                        auto* upload = NewWebRequestObject<UploadHandlerRaw>("body!", 5);
                        request->SetUploadHandler(upload);
                        // The request holds its own reference from here on, so the handler lives
                        // until the request lets go of it.
                        upload->Release();
                    }
                    DownloadHandlerBuffer* download = nullptr;
                    if (withDownloadHandler)
                    {
                        // This reference is kept until the end, because the received bytes are
                        // read from the handler after the request has finished.
                        download = NewWebRequestObject<DownloadHandlerBuffer>();
                        request->SetDownloadHandler(download);
                    }
                    CountingCompletion completion;
                    ASSERT_TRUE(SendAndWait(*request, completion));
                    EXPECT_EQ(request->GetState(), WebRequestState::Done);
                    EXPECT_EQ(request->GetError(), QuarnWebRequestError::OK);
                    EXPECT_EQ(request->GetResponseCode(), 200u);
                    ASSERT_EQ(request->sent.size(), 2u);
                    EXPECT_EQ(RequestMethodText(request->sent[0].method, request->sent[0].customMethod), first);
                    // The first hop must send the whole body whatever the redirect does later; the
                    // second is checked separately below.
                    EXPECT_EQ(request->sent[0].uploadBytes, firstHasBody ? "body!" : "");
                    EXPECT_EQ(request->sent[1].url, "http://h/next");
                    EXPECT_EQ(RequestMethodText(request->sent[1].method, request->sent[1].customMethod), second);
                    // A request that keeps its method keeps its whole body; one turned into a GET sends none.
                    const bool secondHasBody = firstHasBody && second == first;
                    EXPECT_EQ(request->sent[1].hasUpload, secondHasBody);
                    EXPECT_EQ(request->sent[1].uploadBytes, secondHasBody ? "body!" : "");
                    // Said for every GET a 302 or 303 sends on, and for a POST a 301 turns into one.
                    const bool expectsGet =
                        second == "GET" && (test.status == 302 || test.status == 303 || first != "GET");
                    // For example, a 301 answering a GET stays silent even without a handler,
                    // because the request was a GET all along, while a 302 answering the same GET
                    // is logged.
                    const bool warned =
                        log.HasEntryContaining("Redirect to http://h/next expects a GET, but DownloadHandler is not set");
                    EXPECT_EQ(warned, expectsGet && !withDownloadHandler);
                    if (firstHasBody)
                    {
                        // No content type was set, so this default was filled in for the body. It
                        // stays among the request headers even after a redirect has turned the
                        // request into a GET without a body.
                        EXPECT_EQ(request->GetRequestHeaders().FindHeader("Content-Type")->c_str(),
                                  std::string("application/octet-stream"));
                    }
                    EXPECT_NE(request->GetRequestHeaders().FindHeader("X-Quarn-Version"), nullptr);
                    if (download != nullptr)
                    {
                        // Built from pointer and length, since the received bytes need not end
                        // with a NUL.
                        EXPECT_EQ(std::string(reinterpret_cast<const char*>(download->GetData()), download->GetDataLength()),
                                  "done");
                        download->Release();
                    }
                    request->Release();
                }
}

TEST_F(QuarnWebRequestPipeline, RedirectThatMustResendTheBodyFailsTheRequestWhenTheUploadCannotRewind)
{
    struct Case
    {
        uint64_t status;
        const char* method;
        bool resends; // the redirect keeps the method, so the body must go again
    };
    // A 301 changes only a POST, so a PUT keeps its method and needs its body again. A 302 turns
    // the POST into a GET and a 303 does the same to the PUT; with no body to repeat, an upload
    // that cannot rewind does no harm there.
    const Case cases[] = {{307, "POST", true}, {308, "POST", true}, {301, "PUT", true},
                          {302, "POST", false}, {303, "PUT", false}};
    SetWebRequestRedirectResolver(&Absolute);
    for (bool asynchronous : {false, true})
        for (const Case& test : cases)
        {
            SCOPED_TRACE(::testing::Message() << test.status << " " << test.method << (asynchronous ? " async" : " sync"));
            LogCapture log;
            ScriptedRequest* request =
                ScriptedRequest::Create({Redirect(test.status, "http://h/next"), Answer(200, "done")}, asynchronous);
            request->SetUrl("http://h/first");
            SetMethodText(*request, test.method);
            auto* upload = NewWebRequestObject<ForwardOnlyUpload>("body!", 5);
            request->SetUploadHandler(upload);
            upload->Release();
            CountingCompletion completion;
            ASSERT_TRUE(SendAndWait(*request, completion));
            // Asserted first, because the next check reads sent[0] and the test would otherwise go
            // past the end of an empty list.
            ASSERT_GE(request->sent.size(), 1u);
            EXPECT_EQ(request->sent[0].uploadBytes, "body!");
            const bool refused = log.HasEntryContaining(
                "Redirect to http://h/next must send the request body again, but its upload handler cannot rewind");
            EXPECT_EQ(refused, test.resends);
            if (test.resends)
            {
                // Never sent on with a part of the body, or none.
                EXPECT_EQ(request->sent.size(), 1u);
                // The failure is found between the two hops, so it is stored as a sending error
                // although the first hop itself went through.
                EXPECT_EQ(request->GetError(), QuarnWebRequestError::FailedToSendData);
                EXPECT_EQ(request->GetState(), WebRequestState::DoneWithNetworkError);
            }
            else
            {
                ASSERT_EQ(request->sent.size(), 2u);
                EXPECT_FALSE(request->sent[1].hasUpload);
                EXPECT_EQ(request->GetError(), QuarnWebRequestError::OK);
            }
            request->Release();
        }
}

TEST_F(QuarnWebRequestPipeline, RedirectLimitEndsTheRequestWhenTheThirtyThirdRedirectArrives)
{
    SetWebRequestRedirectResolver(&Absolute);
    for (size_t redirects : {size_t(32), size_t(33)})
    {
        SCOPED_TRACE(redirects);
        // No limit is set on the request, so the default of 32 applies. The list holds the given
        // number of redirects and one final answer.
        std::vector<ScriptedHop> hops(redirects, Redirect(302, "http://h/again"));
        hops.push_back(Answer(200, ""));
        ScriptedRequest* request = ScriptedRequest::Create(hops, false);
        request->SetUrl("http://h/");
        CountingCompletion completion;
        ASSERT_TRUE(SendAndWait(*request, completion));
        if (redirects == 32)
        {
            EXPECT_EQ(request->GetError(), QuarnWebRequestError::OK);
            // The first request and 32 followed redirects make 33 sends.
            EXPECT_EQ(request->sent.size(), 33u);
        }
        else
        {
            EXPECT_EQ(request->GetError(), QuarnWebRequestError::TooManyRedirects);
            EXPECT_EQ(request->GetState(), WebRequestState::DoneWithNetworkError);
            // Also 33 sends: the 33rd one brings back the 33rd redirect, which is over the limit
            // and is not followed, so the final 200 is not reached.
            EXPECT_EQ(request->sent.size(), 33u);
        }
        request->Release();
    }
}

TEST_F(QuarnWebRequestPipeline, RedirectWithoutLocationEndsByStatusWhenNothingToFollow)
{
    struct Case
    {
        uint64_t status;
        QuarnWebRequestError result;
        WebRequestState state;
    };
    // Without a Location header a 300 is an ordinary successful answer, a 301 is a broken
    // redirect, and a 404 is judged as the HTTP error it is.
    const Case cases[] = {{300, QuarnWebRequestError::OK, WebRequestState::Done},
                          {301, QuarnWebRequestError::InvalidRedirect, WebRequestState::DoneWithNetworkError},
                          {404, QuarnWebRequestError::GenericHttpError, WebRequestState::DoneWithHttpError}};
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.status);
        ScriptedRequest* request = ScriptedRequest::Create({Redirect(test.status, nullptr)}, false);
        request->SetUrl("http://h/");
        CountingCompletion completion;
        ASSERT_TRUE(SendAndWait(*request, completion));
        EXPECT_EQ(request->GetError(), test.result);
        EXPECT_EQ(request->GetState(), test.state);
        // The status stays readable even when the request ends as a network error, as it does for
        // the 301.
        EXPECT_EQ(request->GetResponseCode(), test.status);
        request->Release();
    }
}

namespace
{
class CachedHandler : public DownloadHandlerBuffer
{
public:
    // Answers the request before a transfer starts. OKCached counts as a success, which is why the
    // request ends in Done.
    QuarnWebRequestError BeginReceiving() override { return QuarnWebRequestError::OKCached; }
};
} // namespace

TEST_F(QuarnWebRequestPipeline, NoTransportIsMadeWhenTheDownloadHandlerAnswersAtBeginReceiving)
{
    ScriptedRequest* request = ScriptedRequest::Create({Answer(200, "x")}, false);
    auto* handler = NewWebRequestObject<CachedHandler>();
    request->SetDownloadHandler(handler);
    handler->Release();
    CountingCompletion completion;
    ASSERT_TRUE(SendAndWait(*request, completion));
    // The scripted 200 is not used: with no transport made, no response arrives and the response
    // code stays 0.
    EXPECT_EQ(request->transport, nullptr);
    EXPECT_EQ(request->GetState(), WebRequestState::Done);
    EXPECT_EQ(request->GetError(), QuarnWebRequestError::OKCached);
    EXPECT_EQ(request->GetResponseCode(), 0u);
    request->Release();
}

TEST_F(QuarnWebRequestPipeline, AbortMidPipelineStopsFurtherHopsWhenRequested)
{
    SetWebRequestRedirectResolver(&Absolute);
    ScriptedRequest* request = ScriptedRequest::Create({Redirect(302, "http://h/b"), Answer(200, "")}, true);
    // Aborts while the first hop's answer is being delivered, at a moment when the pipeline
    // already has a redirect to follow.
    request->onDeliver = [request] { request->Abort(); };
    request->SetUrl("http://h/a");
    CountingCompletion completion;
    ASSERT_TRUE(SendAndWait(*request, completion));
    // The abort wins over the pending redirect, and the second hop is not sent.
    EXPECT_EQ(request->GetError(), QuarnWebRequestError::Aborted);
    EXPECT_EQ(request->GetState(), WebRequestState::DoneWithNetworkError);
    EXPECT_EQ(request->sent.size(), 1u);
    request->Release();
}

TEST_F(QuarnWebRequestPipeline, CompletionWaitsForTheMainThreadJobsWhenThePipelineHasEnded)
{
    QuarnWebRequest* request = QuarnWebRequest::Create();
    request->SetUrl("file:///nowhere/at/all");
    CountingCompletion completion;
    request->SetAsyncOperation(&completion);
    EXPECT_EQ(request->GetOperationProgress(), 0.0f);
    request->SendRequest();
    // Without ExecuteMainThreadJobs the pipeline ends (and drops its reference) but the operation
    // is not completed.
    for (int round = 0; round < 2000000 && request->GetRefCount() > 1; ++round)
        std::this_thread::yield();
    // The loop above gives up after a fixed number of rounds, so a pipeline that does not end
    // fails here and does not hang the test. A count of 1 means that the pipeline's reference is
    // gone and the test's own is left.
    ASSERT_EQ(request->GetRefCount(), 1);
    ASSERT_TRUE(request->IsDone());
    // IsDone and a progress of 1 therefore do not mean that the operation has completed; that
    // waits for the main thread.
    EXPECT_EQ(completion.completions, 0);
    EXPECT_EQ(request->GetOperationProgress(), 1.0f);
    GetBackgroundJobQueue()->ExecuteMainThreadJobs();
    EXPECT_EQ(completion.completions, 1);
    // Completing also gave back the request's reference to the operation, which leaves the test's
    // own.
    EXPECT_EQ(completion.references, 1);
    request->Release();
}

TEST_F(QuarnWebRequestPipeline, NetworkUrlGoesThroughTheUrlSessionWhenItIsNotALocalFile)
{
    QuarnWebRequest* request = QuarnWebRequest::Create();
    // Nothing listens on a closed loopback port, so the connection is refused on this machine and
    // the test needs no outside network. A plain QuarnWebRequest is used, so its real transport
    // has to report the error.
    request->SetUrl(core::string(("http://127.0.0.1:" + std::to_string(LoopbackServer::FindClosedPort()) + "/").c_str()));
    CountingCompletion completion;
    ASSERT_TRUE(SendAndWait(*request, completion));
    EXPECT_EQ(request->GetError(), QuarnWebRequestError::CannotConnectToHost);
    EXPECT_EQ(request->GetState(), WebRequestState::DoneWithNetworkError);
    request->Release();
}

namespace
{
core::string FailingResolver(const core::string&, const core::string&)
{
    return core::string(); // what the script side answers after logging a thrown exception
}
} // namespace

TEST_F(QuarnWebRequestPipeline, RedirectTargetResolvesAgainstTheCurrentUrlWhenTheLocationIsRelative)
{
    // This half installs no resolver of its own. From /x/y the base folder is /x/, and "../a"
    // climbs out of it to /a.
    ScriptedRequest* request = ScriptedRequest::Create({Redirect(302, "../a"), Answer(200, "")}, true);
    request->SetUrl("http://h/x/y");
    CountingCompletion completion;
    ASSERT_TRUE(SendAndWait(*request, completion));
    ASSERT_EQ(request->sent.size(), 2u);
    EXPECT_EQ(request->sent[1].url, "http://h/a");
    // The request's own URL follows the redirect, so after the end it names the last target and
    // not the address first set.
    EXPECT_STREQ(request->GetUrl().c_str(), "http://h/a");
    request->Release();

    SetWebRequestRedirectResolver(&FailingResolver);
    ScriptedRequest* failing = ScriptedRequest::Create({Redirect(302, "../a")}, false);
    failing->SetUrl("http://h/x/y");
    CountingCompletion failed;
    ASSERT_TRUE(SendAndWait(*failing, failed));
    // An empty target is not stopped at the redirect itself. It goes out as a second hop with an
    // empty URL, and that hop fails the request.
    ASSERT_EQ(failing->sent.size(), 2u);
    EXPECT_EQ(failing->sent[1].url, "");
    EXPECT_EQ(failing->GetState(), WebRequestState::DoneWithNetworkError);
    failing->Release();
}
