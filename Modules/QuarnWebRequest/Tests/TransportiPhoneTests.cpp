/*
 * Runs real HTTP and HTTPS requests against loopback servers and compares what the caller, the
 * handler and the server each saw. A test describes its request in a plain struct; Fetch turns
 * that into a request with handlers, sends it, and pumps main-thread jobs until the completion
 * fires, then copies the results out before releasing the request. Handler callbacks run on the
 * session's thread while the test's thread pumps, so the download counters they share are atomic.
 * The progress tests drive the request themselves, because they must poll it between rounds. The
 * last test needs no server and checks the error table directly.
 */
#include "Modules/QuarnWebRequest/Tests/WebRequestTestSupport.h"

#include "Modules/QuarnWebRequest/TransportiPhone.h"
#include "Runtime/LogSink/LogCapture.h"
#include "Tests/Support/LoopbackServer.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <optional>

namespace TransportiPhoneTestsCpp
{
// Records what the transport hands over; onBlock runs inside ReceiveData (the session's thread).
class CountingDownloadHandler : public DownloadHandlerBuffer
{
public:
    size_t ReceiveData(const void* bytes, size_t length) override
    {
        // Incremented before the callback, so onBlock sees its own block counted: during the first
        // block the count is already 1.
        blocks.fetch_add(1);
        if (onBlock)
            onBlock();
        return DownloadHandlerBuffer::ReceiveData(bytes, length);
    }
    void ReceiveContentLengthHeader(uint64_t length) override
    {
        lastLength.store(length);
        DownloadHandlerBuffer::ReceiveContentLengthHeader(length);
    }
    std::atomic<int> blocks{0};
    std::atomic<uint64_t> lastLength{0};
    std::function<void()> onBlock;
};

class AnsweringCertificateHandler : public CertificateHandler
{
public:
    explicit AnsweringCertificateHandler(int answer) : m_Answer(answer) {}
    // Gives the same answer whatever the chain holds, and notes how many certificates it was
    // shown.
    int ValidateCertificate(const dynamic_array<dynamic_array<uint8_t>>& certificates) override
    {
        seen.store(static_cast<int>(certificates.size()));
        return m_Answer;
    }
    // Stays -1 until the handler is asked, which tells "not consulted" apart from "consulted with
    // an empty chain", which would be 0.
    std::atomic<int> seen{-1};

private:
    int m_Answer;
};

// A copy of the results that stays valid after the request and its handlers are released.
struct Outcome
{
    QuarnWebRequestError result = QuarnWebRequestError::OK;
    WebRequestState state = WebRequestState::Created;
    uint64_t responseCode = 0;
    std::string body;
    std::string lastHeader; // the value of the header asked for in the last response, if any
    uint32_t redirects = 0;
};

// Runs the main-thread jobs until done holds (a cap of rounds, no clock).
bool Pump(const std::function<bool()>& done)
{
    // The limit counts rounds, so a slow machine is not failed by a deadline, yet a request that
    // never completes still ends the loop with false. Jobs run before done is asked, so a
    // completion delivered in this round is noticed in the same round.
    for (long round = 0; round < 200000000L; ++round)
    {
        GetBackgroundJobQueue()->ExecuteMainThreadJobs();
        if (done())
            return true;
        std::this_thread::yield();
    }
    return false;
}

// Describes one request for Fetch. Req fills the common fields; readHeader, certificates and
// whileRunning are set afterwards by the tests that need them.
struct Send
{
    std::string url;
    uint32_t method = 0;
    // When not empty this takes the place of method, which is then ignored.
    std::string customMethod;
    // No value means no upload handler at all; an empty string would still install one, with zero
    // bytes.
    std::optional<std::string> upload;
    bool chunked = false;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string readHeader;
    // Borrowed: Fetch passes it to the request but does not release it, so the test keeps its own
    // reference and can read the handler afterwards.
    CertificateHandler* certificates = nullptr;
    // Called from within ReceiveData, once for each block, on the session's thread. It must not
    // touch test state that the main thread uses without synchronisation.
    std::function<void(QuarnWebRequest&, CountingDownloadHandler&)> whileRunning;
};

Send Req(std::string url, uint32_t method = 0, std::string customMethod = "",
         std::optional<std::string> upload = std::nullopt, bool chunked = false,
         std::vector<std::pair<std::string, std::string>> headers = {})
{
    Send send;
    send.url = std::move(url);
    send.method = method;
    send.customMethod = std::move(customMethod);
    send.upload = std::move(upload);
    send.chunked = chunked;
    send.headers = std::move(headers);
    return send;
}

// Performs the whole life of one request. Failures on the way are recorded as test failures
// without stopping, so an Outcome is returned either way. With kept, the handler survives the
// request and the caller must release it.
Outcome Fetch(const Send& send, CountingDownloadHandler** kept = nullptr)
{
    QuarnWebRequest* request = QuarnWebRequest::Create();
    request->SetUrl(core::string(send.url.c_str()));
    if (!send.customMethod.empty())
        request->SetCustomMethod(core::string(send.customMethod.c_str()));
    else
        request->SetMethod(send.method);
    request->SetChunked(send.chunked);
    for (const auto& [name, value] : send.headers)
        EXPECT_EQ(request->SetRequestHeader(core::string(name.c_str()), core::string(value.c_str())),
                  QuarnWebRequestError::OK);
    auto* handler = NewWebRequestObject<CountingDownloadHandler>();
    request->SetDownloadHandler(handler);
    if (send.upload)
    {
        auto* upload = NewWebRequestObject<UploadHandlerRaw>(send.upload->data(), send.upload->size());
        request->SetUploadHandler(upload);
        // The request holds the upload handler from here on, so the creation reference can go at
        // once. The download handler's is kept until the end, because its buffer is read after
        // completion.
        upload->Release();
    }
    if (send.certificates != nullptr)
        request->SetCertificateHandler(send.certificates);
    // The callback captures send by reference and the request as a bare pointer. Both are valid
    // while Pump runs below, and the callback is cleared before Fetch returns.
    if (send.whileRunning)
        handler->onBlock = [request, handler, &send] { send.whileRunning(*request, *handler); };
    CountingCompletion completion;
    // Attached before sending, so that even a request that finishes at once has a completion to
    // report to.
    request->SetAsyncOperation(&completion);
    EXPECT_EQ(request->SendRequest(), QuarnWebRequestError::OK);
    EXPECT_TRUE(Pump([&] { return completion.completions == 1; }));
    Outcome outcome;
    outcome.result = request->GetError();
    outcome.state = request->GetState();
    outcome.responseCode = request->GetResponseCode();
    outcome.body.assign(reinterpret_cast<const char*>(handler->GetData()), handler->GetDataLength());
    outcome.redirects = request->GetRedirectCount();
    // A followed redirect leaves more than one response, and the last is the target's. If there is
    // no response, as with a refused connection, or the header is absent, lastHeader stays empty,
    // which is what the tables expect for such cases.
    if (!send.readHeader.empty() && request->GetResponseCount() > 0)
        if (const core::string* value =
                request->GetResponse(request->GetResponseCount() - 1).GetHeaders().FindHeader(send.readHeader.c_str()))
            outcome.lastHeader = value->c_str();
    if (kept != nullptr)
    {
        handler->AddReference();
        *kept = handler;
    }
    // A kept handler lives on after this function, while the request and send that the callback
    // refers to do not.
    handler->onBlock = nullptr;
    handler->Release();
    request->Release();
    return outcome;
}

// The two sizes differ, so an upload echoed in place of a download, or the reverse, already shows
// in the length.
const std::string kLarge = Pattern(150000);
const std::string kUpload = Pattern(70000);

// The entries are filled by position. After the body come the switches for chunked, compressed and
// echoed answers, then the number of pieces, the pause between them and whether they are held
// back. Adding a field in the middle of LoopbackRoute would silently shift these values.
std::vector<LoopbackRoute> Routes()
{
    std::vector<LoopbackRoute> routes;
    auto add = [&](LoopbackRoute route) { routes.push_back(std::move(route)); };
    add({"/fixed", 200, {}, kLarge});
    add({"/chunked", 200, {}, kLarge, true, false, false, 4});
    add({"/echo", 200, {{"Content-Type", "application/octet-stream"}}, "", false, false, true});
    add({"/repeated", 200, {{"X-Repeated", "first"}, {"X-Repeated", "second"}}, "r"});
    add({"/target", 200, {}, "the target"});
    add({"/relative302", 302, {{"Location", "/target"}}, "REDIRECT BODY"});
    // The server's port is not known when this table is built, so {origin} stands in for its
    // address. The redirect tests then expect the same result as for the relative form.
    add({"/absolute302", 302, {{"Location", "{origin}/target"}}, "REDIRECT BODY"});
    add({"/redirect307", 307, {{"Location", "/echo"}}, "REDIRECT BODY"});
    add({"/missing", 404, {}, "missing body"});
    add({"/gzip", 200, {{"Content-Type", "text/plain"}}, kLarge, false, true});
    // 64 KiB in 64 pieces makes 1024 bytes a piece. The pause spreads them out, so that an abort
    // on the first block finds most of the body still to come.
    add({"/stream", 200, {}, Pattern(64 * 1024), false, false, false, 64, std::chrono::milliseconds(20)});
    // Held piece by piece: a PieceReleaser lets each go once the poll saw the last arrive.
    add({"/progress", 200, {}, Pattern(64 * 1024), false, false, false, 16, std::chrono::milliseconds(0), true});
    add({"/progressecho", 200, {}, "", false, false, true, 16, std::chrono::milliseconds(0), true});
    return routes;
}

// The test framework builds a new fixture for each test, so the server's request list starts empty
// and tests may index it from 0.
class TransportiPhoneFixture : public WebRequestFixture
{
protected:
    LoopbackServer server{Routes()};
};

} // namespace TransportiPhoneTestsCpp

using namespace TransportiPhoneTestsCpp;

TEST_F(TransportiPhoneFixture, RequestsReachTheServerAndItsAnswersTheHandlerWhenTheUrlIsHttp)
{
    const std::string upload = kUpload;
    struct Case
    {
        const char* name;
        Send send;
        QuarnWebRequestError result;
        WebRequestState state;
        uint64_t code;
        std::string body;
        std::string header = "";
        uint32_t redirects = 0;
    };
    // Nothing listens on this port, so the connection is refused before any response exists; the
    // expected code is therefore 0 and the body empty.
    const uint16_t closed = LoopbackServer::FindClosedPort();
    const std::vector<Case> cases = {
        {"GET with a length", Req(server.Url("/fixed")), QuarnWebRequestError::OK, WebRequestState::Done, 200, kLarge},
        {"GET chunked", Req(server.Url("/chunked")), QuarnWebRequestError::OK, WebRequestState::Done, 200, kLarge},
        {"POST echoed", Req(server.Url("/echo"), 1, "", upload), QuarnWebRequestError::OK, WebRequestState::Done, 200,
         upload, "POST"},
        {"POST chunked", Req(server.Url("/echo"), 1, "", upload, true), QuarnWebRequestError::OK, WebRequestState::Done,
         200, upload, "POST"},
        {"custom method", Req(server.Url("/echo"), 0, "PATCH", std::string("patched")), QuarnWebRequestError::OK,
         WebRequestState::Done, 200, "patched", "PATCH"},
        {"repeated header", Req(server.Url("/repeated")), QuarnWebRequestError::OK, WebRequestState::Done, 200, "r",
         "first,second"},
        {"302 relative", Req(server.Url("/relative302")), QuarnWebRequestError::OK, WebRequestState::Done, 200,
         "the target", "", 1},
        {"302 absolute", Req(server.Url("/absolute302")), QuarnWebRequestError::OK, WebRequestState::Done, 200,
         "the target", "", 1},
        {"307 POST", Req(server.Url("/redirect307"), 1, "", upload), QuarnWebRequestError::OK, WebRequestState::Done, 200,
         upload, "POST", 1},
        {"404 with a body", Req(server.Url("/missing")), QuarnWebRequestError::GenericHttpError,
         WebRequestState::DoneWithHttpError, 404, "missing body"},
        {"closed port", Req("http://127.0.0.1:" + std::to_string(closed) + "/"), QuarnWebRequestError::CannotConnectToHost,
         WebRequestState::DoneWithNetworkError, 0, ""},
        {"gzip", Req(server.Url("/gzip")), QuarnWebRequestError::OK, WebRequestState::Done, 200, kLarge},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        Send send = test.send;
        // Only the repeated header case looks at X-Repeated, whose two values must come back
        // joined in the order sent. The others ask for the echoed method, which is empty on routes
        // that do not echo.
        send.readHeader = test.header == "first,second" ? "X-Repeated" : "X-Echo-Method";
        const Outcome outcome = Fetch(send);
        EXPECT_EQ(outcome.result, test.result);
        EXPECT_EQ(outcome.state, test.state);
        EXPECT_EQ(outcome.responseCode, test.code);
        EXPECT_EQ(outcome.body.size(), test.body.size());
        // Compared as a plain truth value so that a mismatch does not print 150000 bytes; the size
        // check before it gives the useful figure.
        EXPECT_TRUE(outcome.body == test.body);
        EXPECT_EQ(outcome.lastHeader, test.header);
        EXPECT_EQ(outcome.redirects, test.redirects);
    }
}

TEST_F(TransportiPhoneFixture, RequestHeadersCarryTheBodyRuleAndTheCallersFieldsWhenSent)
{
    Fetch(Req(server.Url("/fixed"), 0, "", std::nullopt, false, {{"X-Caller", "caller value"}}));
    Fetch(Req(server.Url("/echo"), 1, "", kUpload));
    Fetch(Req(server.Url("/echo"), 1, "", kUpload, true));
    Fetch(Req(server.Url("/relative302")));
    const std::vector<LoopbackRequest> seen = server.GetRequests();
    // Four calls but five requests, since following the redirect adds one. The indexes below rely
    // on this exact order.
    ASSERT_EQ(seen.size(), 5u);

    const LoopbackRequest& get = seen[0];
    EXPECT_EQ(get.method, "GET");
    ASSERT_NE(get.FindHeader("X-Caller"), nullptr);
    EXPECT_EQ(*get.FindHeader("X-Caller"), "caller value");
    EXPECT_NE(get.FindHeader("X-Quarn-Version"), nullptr);
    // A GET without a body still states its length, as 0.
    ASSERT_NE(get.FindHeader("Content-Length"), nullptr);
    EXPECT_EQ(*get.FindHeader("Content-Length"), "0");

    const LoopbackRequest& post = seen[1];
    EXPECT_EQ(post.method, "POST");
    EXPECT_FALSE(post.chunked);
    ASSERT_NE(post.FindHeader("Content-Length"), nullptr);
    EXPECT_EQ(*post.FindHeader("Content-Length"), std::to_string(kUpload.size()));
    ASSERT_NE(post.FindHeader("Content-Type"), nullptr);
    // The test sets no content type itself, so this is the value supplied for a raw upload.
    EXPECT_EQ(*post.FindHeader("Content-Type"), "application/octet-stream");
    EXPECT_TRUE(post.body == kUpload);

    const LoopbackRequest& chunked = seen[2];
    EXPECT_TRUE(chunked.chunked);
    // A chunked body carries its own framing, so a stated length must be absent; the server's
    // joined body must still equal the upload.
    EXPECT_EQ(chunked.FindHeader("Content-Length"), nullptr);
    EXPECT_TRUE(chunked.body == kUpload);

    // The redirect's next hop is a GET of the resolved target.
    EXPECT_EQ(seen[3].path, "/relative302");
    EXPECT_EQ(seen[4].method, "GET");
    EXPECT_EQ(seen[4].path, "/target");
}

TEST_F(TransportiPhoneFixture, RedirectBodyNeverReachesTheHandlerWhenTheHopIsARedirect)
{
    CountingDownloadHandler* handler = nullptr;
    const Outcome outcome = Fetch(Req(server.Url("/relative302")), &handler);
    EXPECT_EQ(outcome.body, "the target");
    // The target's ten bytes arrive as one block. A second block would mean that the 302's own
    // body had been passed on too, even if the buffer was reset afterwards.
    EXPECT_EQ(handler->blocks.load(), 1);
    handler->Release();
}

TEST_F(TransportiPhoneFixture, AbortWhileTheBodyStreamsEndsTheRequestWithNoDataAfterIt)
{
    Send send = Req(server.Url("/stream"));
    send.whileRunning = [](QuarnWebRequest& request, CountingDownloadHandler& handler) {
        // Acts on the first block alone, so Abort is called once even if another block were
        // delivered by mistake; such a block would then show in the count.
        if (handler.blocks.load() == 1)
            request.Abort();
    };
    CountingDownloadHandler* handler = nullptr;
    const Outcome outcome = Fetch(send, &handler);
    EXPECT_EQ(outcome.result, QuarnWebRequestError::Aborted);
    EXPECT_EQ(outcome.state, WebRequestState::DoneWithNetworkError);
    // Read after completion, so it covers the whole request: the aborting block was the last one
    // the handler got.
    EXPECT_EQ(handler->blocks.load(), 1);
    handler->Release();
}

TEST_F(TransportiPhoneFixture, DownloadProgressRisesToOneWhenPolledOnceAFrame)
{
    QuarnWebRequest* request = QuarnWebRequest::Create();
    request->SetUrl(core::string(server.Url("/progress").c_str()));
    auto* handler = NewWebRequestObject<DownloadHandlerBuffer>();
    request->SetDownloadHandler(handler);
    handler->Release();
    CountingCompletion completion;
    request->SetAsyncOperation(&completion);
    ASSERT_EQ(request->SendRequest(), QuarnWebRequestError::OK);
    std::vector<float> seen;
    // The count must match the 16 pieces of the /progress route. Each piece is 4096 of 65536
    // bytes, so the first one moves the progress to 0.0625.
    PieceReleaser releaser(server, 16);
    ASSERT_TRUE(Pump([&] {
        seen.push_back(request->GetDownloadProgress());
        // Feeding back the polled value makes the server wait for the poller. Without this the
        // whole body could arrive between two polls and no value strictly between 0 and 1 would be
        // seen.
        releaser.OnPolled(seen.back());
        return completion.completions == 1;
    }));
    seen.push_back(request->GetDownloadProgress());
    // Equal neighbours are allowed, since many polls fall between two pieces; a value that drops
    // fails.
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    EXPECT_TRUE(std::any_of(seen.begin(), seen.end(), [](float p) { return p > 0.0f && p < 1.0f; }));
    EXPECT_EQ(seen.back(), 1.0f);
    EXPECT_EQ(request->GetDownloadedBytes(), 64u * 1024u);
    request->Release();
}

TEST_F(TransportiPhoneFixture, OperationProgressCountsTheUploadWhenAPostSendsABody)
{
    QuarnWebRequest* request = QuarnWebRequest::Create();
    request->SetUrl(core::string(server.Url("/progressecho").c_str()));
    request->SetMethod(static_cast<uint32_t>(WebRequestMethod::Post));
    const std::string body = Pattern(64 * 1024);
    auto* upload = NewWebRequestObject<UploadHandlerRaw>(body.data(), body.size());
    request->SetUploadHandler(upload);
    upload->Release();
    auto* handler = NewWebRequestObject<DownloadHandlerBuffer>();
    request->SetDownloadHandler(handler);
    handler->Release();
    CountingCompletion completion;
    request->SetAsyncOperation(&completion);
    ASSERT_EQ(request->SendRequest(), QuarnWebRequestError::OK);
    std::vector<float> operation;
    PieceReleaser releaser(server, 16);
    ASSERT_TRUE(Pump([&] {
        operation.push_back(request->GetOperationProgress());
        // The releaser follows the download progress, not the operation's, because the held pieces
        // belong to the response. With the upload done and 4 of 16 pieces back, equal halves give
        // 0.5 + 0.125 = 0.625 for the operation.
        releaser.OnPolled(request->GetDownloadProgress());
        return completion.completions == 1;
    }));
    // The body is all sent before the echo streams back: half the operation is the upload's.
    EXPECT_TRUE(std::any_of(operation.begin(), operation.end(), [](float p) { return p >= 0.5f && p < 1.0f; }));
    EXPECT_EQ(request->GetUploadedBytes(), body.size());
    EXPECT_EQ(request->GetOperationProgress(), 1.0f);
    request->Release();
}

TEST_F(WebRequestFixture, ServerTrustDecidesTheHandshakeWhenTheUrlIsHttps)
{
    const TestCertificateAuthority authority;
    // The identities are declared before the servers that receive their addresses, so they are
    // destroyed after them. Keep that order when adding one.
    const TestServerIdentity trusted = authority.Issue("localhost");
    const TestServerIdentity selfSigned = TestCertificateAuthority::SelfSigned("localhost");
    const TestServerIdentity otherName = authority.Issue("other.invalid");
    // Issued by the same authority for the right name, so the validity period is the one thing
    // that can make the handshake fail.
    const TestServerIdentity expired = authority.Issue("localhost", "20200101000000", "20210101000000");
    const std::vector<LoopbackRoute> routes = {{"/ok", 200, {}, "secret"}};
    LoopbackServer plain(routes);
    LoopbackServer trustedServer(routes, &trusted);
    LoopbackServer selfSignedServer(routes, &selfSigned);
    LoopbackServer otherNameServer(routes, &otherName);
    LoopbackServer expiredServer(routes, &expired);
    struct Case
    {
        const char* name;
        std::string url;
        bool systemStore;
        QuarnWebRequestError result;
    };
    // Built by hand, because the server without an identity would give an http URL. The client
    // starts a TLS handshake and gets no TLS answer, which must be told apart from a bad
    // certificate.
    const std::string plainAsHttps = "https://localhost:" + std::to_string(plain.GetPort()) + "/ok";
    const Case cases[] = {
        {"trusted chain", trustedServer.Url("/ok"), false, QuarnWebRequestError::OK},
        {"self-signed", selfSignedServer.Url("/ok"), false, QuarnWebRequestError::SSLCertificateError},
        {"another name", otherNameServer.Url("/ok"), false, QuarnWebRequestError::SSLCertificateError},
        {"expired", expiredServer.Url("/ok"), false, QuarnWebRequestError::SSLCertificateError},
        {"system store", trustedServer.Url("/ok"), true, QuarnWebRequestError::SSLCertificateError},
        {"plain port", plainAsHttps, false, QuarnWebRequestError::SSLCannotConnect},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        // The test authority is trusted while this object exists. Being created anew in each
        // round, it cannot carry over into the system store case, where the server accepted in the
        // first case must be refused.
        std::optional<TestTrustStore> bundle;
        if (!test.systemStore)
            bundle.emplace(authority.GetCertificatePem());
        const Outcome outcome = Fetch(Req(test.url));
        EXPECT_EQ(outcome.result, test.result);
        // A refused server must deliver no byte of its body, not merely an error beside it.
        EXPECT_EQ(outcome.body, test.result == QuarnWebRequestError::OK ? "secret" : "");
        EXPECT_EQ(outcome.state, test.result == QuarnWebRequestError::OK ? WebRequestState::Done
                                                                         : WebRequestState::DoneWithNetworkError);
    }
}

TEST_F(WebRequestFixture, CertificateHandlerAloneDecidesWhenTheChainIsOnlyRecoverablyUntrusted)
{
    const TestCertificateAuthority authority;
    const TestServerIdentity trusted = authority.Issue("localhost");
    const TestServerIdentity selfSigned = TestCertificateAuthority::SelfSigned("localhost");
    const std::vector<LoopbackRoute> routes = {{"/ok", 200, {}, "secret"}};
    LoopbackServer trustedServer(routes, &trusted);
    LoopbackServer selfSignedServer(routes, &selfSigned);
    TestTrustStore bundle(authority.GetCertificatePem());
    struct Case
    {
        const char* name;
        std::string url;
        // The handler's reply: 1 accepts the certificate and 0 refuses it.
        int answer;
        QuarnWebRequestError result;
    };
    // The handler overrides the trust check in both directions: 1 lets the self-signed server
    // through, and 0 stops the one whose authority is in the bundle. A refusal is reported as
    // Aborted, not as a certificate error.
    const Case cases[] = {
        {"accepted self-signed", selfSignedServer.Url("/ok"), 1, QuarnWebRequestError::OK},
        {"refused self-signed", selfSignedServer.Url("/ok"), 0, QuarnWebRequestError::Aborted},
        {"refused trusted", trustedServer.Url("/ok"), 0, QuarnWebRequestError::Aborted},
        {"accepted trusted", trustedServer.Url("/ok"), 1, QuarnWebRequestError::OK},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        auto* handler = NewWebRequestObject<AnsweringCertificateHandler>(test.answer);
        Send send = Req(test.url);
        send.certificates = handler;
        const Outcome outcome = Fetch(send);
        EXPECT_EQ(outcome.result, test.result);
        EXPECT_EQ(handler->seen.load(), 1); // the leaf, as one certificate
        handler->Release();
    }
}

TEST_F(WebRequestFixture, RedirectTargetGetsTheMethodAndBodyCurlWouldSendWhenOverHttpOrHttps)
{
    const TestCertificateAuthority authority;
    const TestServerIdentity identity = authority.Issue("localhost");
    TestTrustStore bundle(authority.GetCertificatePem());
    const int statuses[] = {301, 302, 303, 307, 308};
    // The landing route echoes method and body, so the hop after the redirect can be checked from
    // the client's side as well as from the server's list.
    std::vector<LoopbackRoute> routes = {{"/landing", 200, {}, "", false, false, true}};
    for (int status : statuses)
        routes.push_back({"/moved" + std::to_string(status), status, {{"Location", "/landing"}}, "REDIRECT BODY"});
    LoopbackServer plain(routes);
    LoopbackServer secure(routes, &identity);
    constexpr uint32_t kGet = 0, kPost = 1, kPut = 2;
    struct Case
    {
        int status;
        uint32_t method;
        const char* firstMethod;
        const char* targetMethod;
        bool targetGetsBody;
    };
    // curl's default rules: 301 and 302 turn only a POST into a GET, 303 everything but a HEAD; 307 and
    // 308 repeat the request whole.
    const Case cases[] = {
        {301, kPost, "POST", "GET", false}, {301, kPut, "PUT", "PUT", true},    {301, kGet, "GET", "GET", false},
        {302, kPost, "POST", "GET", false}, {302, kPut, "PUT", "PUT", true},    {302, kGet, "GET", "GET", false},
        {303, kPost, "POST", "GET", false}, {303, kPut, "PUT", "GET", false},   {303, kGet, "GET", "GET", false},
        {307, kPost, "POST", "POST", true}, {307, kPut, "PUT", "PUT", true},    {307, kGet, "GET", "GET", false},
        {308, kPost, "POST", "POST", true}, {308, kPut, "PUT", "PUT", true},    {308, kGet, "GET", "GET", false},
    };
    // The whole table runs over both servers, so plain and encrypted connections must follow
    // redirects alike.
    for (LoopbackServer* server : {&plain, &secure})
        for (const Case& test : cases)
        {
            SCOPED_TRACE(::testing::Message() << server->Url("") << " " << test.status << " " << test.firstMethod);
            const bool withBody = test.method != kGet;
            Send send = Req(server->Url("/moved" + std::to_string(test.status)), test.method, "",
                            withBody ? std::optional<std::string>(kUpload) : std::nullopt);
            send.readHeader = "X-Echo-Method";
            // The server's list grows over the cases, so positions are taken from its length
            // before this one: in the third case that is 4, and the hops are entries 4 and 5.
            const size_t before = server->GetRequests().size();
            const Outcome outcome = Fetch(send);
            const std::string expectedBody = test.targetGetsBody ? kUpload : "";
            EXPECT_EQ(outcome.result, QuarnWebRequestError::OK);
            EXPECT_EQ(outcome.state, WebRequestState::Done);
            EXPECT_EQ(outcome.responseCode, 200u);
            EXPECT_EQ(outcome.redirects, 1u);
            EXPECT_EQ(outcome.lastHeader, test.targetMethod);
            EXPECT_TRUE(outcome.body == expectedBody) << outcome.body.size() << " bytes echoed";

            const std::vector<LoopbackRequest> seen = server->GetRequests();
            // Exactly one redirect hop and one landing. The assertion also guards the two index
            // accesses below.
            ASSERT_EQ(seen.size(), before + 2);
            const LoopbackRequest& first = seen[before];
            EXPECT_EQ(first.method, test.firstMethod);
            // The first hop must carry the complete upload even when the redirect then drops it
            // for the target.
            EXPECT_TRUE(first.body == (withBody ? kUpload : "")) << first.body.size() << " bytes first";
            const LoopbackRequest& target = seen[before + 1];
            EXPECT_EQ(target.path, "/landing");
            EXPECT_EQ(target.method, test.targetMethod);
            EXPECT_EQ(target.body.size(), expectedBody.size());
            EXPECT_TRUE(target.body == expectedBody);
            ASSERT_NE(target.FindHeader("Content-Length"), nullptr);
            // A redirect that drops the body must also drop its length: the target sees "0" then,
            // and "70000" where the body is repeated.
            EXPECT_EQ(*target.FindHeader("Content-Length"), std::to_string(expectedBody.size()));
        }
}

TEST_F(WebRequestFixture, HostMatchesOnlyTheCertificateEntriesOfItsKindWhenTheUrlIsHttps)
{
    const TestCertificateAuthority authority;
    TestTrustStore bundle(authority.GetCertificatePem());
    const std::vector<LoopbackRoute> routes = {{"/ok", 200, {}, "secret"}};
    struct Case
    {
        const char* name;
        TestServerIdentity identity;
        const char* host;
        QuarnWebRequestError result;
    };
    // Used as the common name where it must match neither host, leaving the decision to the
    // entries alone.
    const char* const kServerName = "Quarn Test Server";
    const Case cases[] = {
        {"address entry", authority.Issue(kServerName, {{}, {"127.0.0.1"}}), "127.0.0.1", QuarnWebRequestError::OK},
        {"another address", authority.Issue(kServerName, {{}, {"127.0.0.2"}}), "127.0.0.1",
         QuarnWebRequestError::SSLCertificateError},
        {"address as a name entry", authority.Issue(kServerName, {{"127.0.0.1"}, {}}), "127.0.0.1",
         QuarnWebRequestError::SSLCertificateError},
        {"address as the common name", authority.Issue("127.0.0.1"), "127.0.0.1",
         QuarnWebRequestError::SSLCertificateError},
        {"name entry", authority.Issue(kServerName, {{"localhost"}, {}}), "localhost", QuarnWebRequestError::OK},
        {"name entry for an address", authority.Issue(kServerName, {{"localhost"}, {}}), "127.0.0.1",
         QuarnWebRequestError::SSLCertificateError},
        {"address entry for a name", authority.Issue(kServerName, {{}, {"127.0.0.1"}}), "localhost",
         QuarnWebRequestError::SSLCertificateError},
        {"common name beside another name entry", authority.Issue("localhost", {{"other.invalid"}, {}}), "localhost",
         QuarnWebRequestError::SSLCertificateError},
        {"both kinds, by address", authority.Issue(kServerName, {{"localhost"}, {"127.0.0.1"}}), "127.0.0.1",
         QuarnWebRequestError::OK},
        {"both kinds, by name", authority.Issue(kServerName, {{"localhost"}, {"127.0.0.1"}}), "localhost",
         QuarnWebRequestError::OK},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        // A new server for each case gives it its own identity and an empty request list.
        LoopbackServer server(routes, &test.identity);
        const Outcome outcome = Fetch(Req(server.Url("/ok", test.host)));
        EXPECT_EQ(outcome.result, test.result);
        EXPECT_EQ(outcome.body, test.result == QuarnWebRequestError::OK ? "secret" : "");
        // Zero requests shows that the client broke off during the handshake, before sending its
        // path and headers to a host it had not accepted.
        EXPECT_EQ(server.GetRequests().size(), test.result == QuarnWebRequestError::OK ? 1u : 0u);
    }
}

TEST_F(WebRequestFixture, TransferIsReportedCutWhenTheConnectionDropsInTheMiddleOfTheBody)
{
    const TestCertificateAuthority authority;
    const TestServerIdentity identity = authority.Issue("localhost");
    TestTrustStore bundle(authority.GetCertificatePem());
    const std::string body = Pattern(5000);
    // The head announces 6000 bytes; the server sends 5000 and closes.
    std::vector<LoopbackRoute> routes = {{"/cut", 200, {}, body}, {"/cutmissing", 404, {}, body}};
    // The missing bytes are added to the announced length only: 5000 sent and 1000 missing give
    // 6000.
    routes[0].missingBytes = 1000;
    routes[1].missingBytes = 1000;
    LoopbackServer plain(routes);
    LoopbackServer secure(routes, &identity);
    struct Case
    {
        const char* path;
        QuarnWebRequestError result;
        WebRequestState state;
        uint64_t code;
    };
    // The 200 case keeps its response code although the transfer failed, so a caller must look at
    // the result and not at the code alone. The 404 case loses its connection in the same way but
    // still reports the HTTP error.
    const Case cases[] = {
        {"/cut", QuarnWebRequestError::FailedToReceiveData, WebRequestState::DoneWithNetworkError, 200},
        // The answer's own failure stays the first one.
        {"/cutmissing", QuarnWebRequestError::GenericHttpError, WebRequestState::DoneWithHttpError, 404},
    };
    for (LoopbackServer* server : {&plain, &secure})
        for (const Case& test : cases)
        {
            const std::string url = server->Url(test.path);
            SCOPED_TRACE(url);
            // Created inside the loop before the request, so a message from an earlier case cannot
            // satisfy this one.
            LogCapture log;
            const Outcome outcome = Fetch(Req(url));
            EXPECT_EQ(outcome.result, test.result);
            // A connection that was made and then lost must not be reported as one that could not
            // be made.
            EXPECT_NE(outcome.result, QuarnWebRequestError::CannotConnectToHost);
            EXPECT_EQ(outcome.state, test.state);
            EXPECT_EQ(outcome.responseCode, test.code);
            const std::string cut = "The transfer of " + url +
                                    " was cut: the connection was lost after 5000 of 6000 bytes of the body";
            // Compares two truth values, so it demands the message for /cut and its absence for
            // /cutmissing.
            EXPECT_EQ(log.HasEntryContaining(cut.c_str()), test.result == QuarnWebRequestError::FailedToReceiveData)
                << log.GetConsoleText().c_str();
        }
}

TEST(TransportiPhone, MapPlatformErrorAnswersTheTableAndUnknownOtherwise)
{
    struct Case
    {
        int64_t code;
        QuarnWebRequestError result;
    };
    // The neighbours mark the edges of the certificate group: -1200 is a failed connection, -1201
    // and -1206 are certificate errors, and -1207 is Unknown again. A code of 0 also gives
    // Unknown, so the function must not be used to ask whether a request succeeded.
    const Case cases[] = {
        {-999, QuarnWebRequestError::Aborted},          {-1001, QuarnWebRequestError::Timeout},
        {-1002, QuarnWebRequestError::MalformattedUrl}, {-1003, QuarnWebRequestError::CannotResolveHost},
        {-1004, QuarnWebRequestError::CannotConnectToHost}, {-1005, QuarnWebRequestError::CannotConnectToHost},
        {-1006, QuarnWebRequestError::Unknown},          {-1007, QuarnWebRequestError::TooManyRedirects},
        {-1009, QuarnWebRequestError::NoInternetConnection}, {-1010, QuarnWebRequestError::InvalidRedirect},
        {-1015, QuarnWebRequestError::UnrecognizedContentEncoding},
        {-1016, QuarnWebRequestError::UnrecognizedContentEncoding}, {-1102, QuarnWebRequestError::ReadError},
        {-1200, QuarnWebRequestError::SSLCannotConnect}, {-1201, QuarnWebRequestError::SSLCertificateError},
        {-1206, QuarnWebRequestError::SSLCertificateError}, {-1207, QuarnWebRequestError::Unknown},
        {-3003, QuarnWebRequestError::WriteError},      {-72007, QuarnWebRequestError::Timeout},
        {122, QuarnWebRequestError::LoginFailed},       {300, QuarnWebRequestError::SSLNotSupported},
        {303, QuarnWebRequestError::HeaderNameContainsInvalidCharacters},
        {305, QuarnWebRequestError::MalformattedUrl},   {306, QuarnWebRequestError::CannotResolveProxy},
        {0, QuarnWebRequestError::Unknown},             {-1, QuarnWebRequestError::Unknown},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.code);
        EXPECT_EQ(MapPlatformError(test.code), test.result);
    }
}
