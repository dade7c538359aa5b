/*
 * Checks that web requests running at the same time keep their data apart, over file URLs, over
 * HTTP and across redirects that resend an upload. Each test builds requests whose bodies differ
 * in length and trailing index, attaches handlers and a completion counter, and passes them to
 * SendAllAndCheck, which sends, waits and compares. One index ties a request to its handler,
 * counter and expected body, so the parallel vectors must be filled in the same order.
 */
#include "Modules/QuarnWebRequest/Tests/WebRequestTestSupport.h"
#include "Tests/Support/LoopbackServer.h"

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace WebRequestThreadTestsCpp
{
// Sends every request at once, polls their progress as a script would while they run, waits until all are
// completed, and checks each one's body; releases them.
void SendAllAndCheck(const std::vector<QuarnWebRequest*>& requests, const std::vector<DownloadHandlerBuffer*>& handlers,
                     std::vector<CountingCompletion>& completions, const std::vector<std::string>& expected)
{
    // Every send comes before the first wait, so the requests overlap. A failed ASSERT_ returns
    // from this helper only, not from the test that called it.
    for (QuarnWebRequest* request : requests)
        ASSERT_EQ(request->SendRequest(), QuarnWebRequestError::OK);
    // Collected in a flag and checked once after the wait, as an expectation inside the polled
    // lambda could report the same failure on every pass.
    bool progressOutOfRange = false;
    ASSERT_TRUE(RunMainThreadJobsUntil([&] {
        for (size_t i = 0; i < requests.size(); ++i)
        {
            const float progress = requests[i]->GetDownloadProgress();
            progressOutOfRange = progressOutOfRange || progress < 0.0f || progress > 1.0f;
            (void)handlers[i]->GetBytesReceived();
        }
        // The count must be exactly 1: a request that completed twice keeps the condition false,
        // so the wait fails just as it does for one that never completes.
        for (const CountingCompletion& completion : completions)
            if (completion.completions != 1)
                return false;
        return true;
    }));
    EXPECT_FALSE(progressOutOfRange);
    for (size_t i = 0; i < requests.size(); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(requests[i]->GetError(), QuarnWebRequestError::OK);
        EXPECT_EQ(requests[i]->GetResponseCode(), 200u);
        EXPECT_EQ(requests[i]->GetDownloadProgress(), 1.0f);
        // Built from pointer and length, since the received bytes carry no terminator. The data
        // belongs to the handler, so the comparison has to come before the releases below.
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(handlers[i]->GetData()), handlers[i]->GetDataLength()),
                  expected[i]);
        requests[i]->Release();
        handlers[i]->Release();
    }
}
} // namespace WebRequestThreadTestsCpp
using namespace WebRequestThreadTestsCpp;

using WebRequestThreads = WebRequestFixture;

TEST_F(WebRequestThreads, SixtyFourFileRequestsEachGetTheirOwnBytesWhenInFlightAtOnce)
{
    constexpr int kRequests = 64;
    // The process id keeps test runs that share the temporary directory out of each other's files.
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("QuarnWebRequestThreads-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    // Taken before the first request is created, so the wait at the end can tell when all of this
    // test's requests are gone, whatever was alive before.
    const size_t liveBefore = QuarnWebRequestManager::Get().GetLiveRequestCount();

    std::vector<std::string> contents;
    std::vector<QuarnWebRequest*> requests;
    std::vector<DownloadHandlerBuffer*> handlers;
    // Sized up front because the requests are given the addresses of its elements; growing the
    // vector later would move them.
    std::vector<CountingCompletion> completions(kRequests);
    for (int i = 0; i < kRequests; ++i)
    {
        // Sizes around the block size, so some files take several blocks.
        std::string bytes(static_cast<size_t>(1000 + i * 997), static_cast<char>('A' + i % 26));
        // The index tells bodies apart beyond the fill letter, which repeats after 26: files 0 and
        // 26 both hold 'A'. File 0 has 1000 + 1 = 1001 bytes, file 63 has 63811 + 2 = 63813.
        bytes += std::to_string(i);
        const std::filesystem::path file = folder / ("f" + std::to_string(i));
        // The temporary stream closes at the end of the statement, so the file is complete on disk
        // before its request is sent.
        std::ofstream(file, std::ios::binary) << bytes;
        contents.push_back(bytes);

        QuarnWebRequest* request = QuarnWebRequest::Create();
        request->SetUrl(core::string(("file://" + file.string()).c_str()));
        auto* handler = NewWebRequestObject<DownloadHandlerBuffer>();
        request->SetDownloadHandler(handler);
        request->SetAsyncOperation(&completions[i]);
        requests.push_back(request);
        handlers.push_back(handler);
    }
    SendAllAndCheck(requests, handlers, completions, contents);
    // The pipelines drop their references on the workers: wait until the last is gone.
    EXPECT_TRUE(RunUntil([&] { return QuarnWebRequestManager::Get().GetLiveRequestCount() == liveBefore; }));
    // Only after the wait above, as a request still alive could have its file open.
    std::filesystem::remove_all(folder);
}

TEST_F(WebRequestThreads, SixteenHttpRequestsEachGetTheirOwnBodyWhenInFlightAtOnce)
{
    constexpr int kRequests = 16;
    std::vector<LoopbackRoute> routes;
    std::vector<std::string> bodies;
    for (int i = 0; i < kRequests; ++i)
    {
        std::string body(static_cast<size_t>(3000 + i * 4099), static_cast<char>('a' + i % 26));
        body += std::to_string(i);
        bodies.push_back(body);
        LoopbackRoute route;
        route.path = "/r" + std::to_string(i);
        route.body = body;
        // The index spreads the ways of answering: odd routes are chunked, blocks runs from 1 to
        // 4, and every fourth route echoes. Route 3, for example, is chunked, has 4 blocks and
        // echoes; route 4 is unchecked for both and has 1 block.
        route.chunked = i % 2 == 1;
        route.blocks = 1 + static_cast<size_t>(i % 4);
        route.echo = i % 4 == 3; // these POST their body and get it back
        routes.push_back(route);
    }
    LoopbackServer server(routes);
    std::vector<QuarnWebRequest*> requests;
    std::vector<DownloadHandlerBuffer*> handlers;
    std::vector<CountingCompletion> completions(kRequests);
    for (int i = 0; i < kRequests; ++i)
    {
        QuarnWebRequest* request = QuarnWebRequest::Create();
        request->SetUrl(core::string(server.Url("/r" + std::to_string(i)).c_str()));
        if (routes[i].echo)
        {
            request->SetMethod(static_cast<uint32_t>(WebRequestMethod::Post));
            auto* upload = NewWebRequestObject<UploadHandlerRaw>(bodies[i].data(), bodies[i].size());
            request->SetUploadHandler(upload);
            // Drops the creator's reference, leaving the handler to the request. The download
            // handler's is kept, because SendAllAndCheck still reads that handler and releases it.
            upload->Release();
        }
        auto* handler = NewWebRequestObject<DownloadHandlerBuffer>();
        request->SetDownloadHandler(handler);
        request->SetAsyncOperation(&completions[i]);
        requests.push_back(request);
        handlers.push_back(handler);
    }
    SendAllAndCheck(requests, handlers, completions, bodies);
    // One request each: none was sent twice or left out.
    EXPECT_EQ(server.GetRequests().size(), static_cast<size_t>(kRequests));
}

TEST_F(WebRequestThreads, SixteenRedirectedUploadsEachResendTheirOwnBodyWhenInFlightAtOnce)
{
    constexpr int kRequests = 16;
    // Each body spans several of the body writer's buffers, so a hop's writer may still be reading the
    // handler when the redirect that rewinds it arrives.
    std::vector<LoopbackRoute> routes = {{"/landing", 200, {}, "", false, false, true},
                                         {"/moved307", 307, {{"Location", "/landing"}}, "REDIRECT BODY"},
                                         {"/moved308", 308, {{"Location", "/landing"}}, "REDIRECT BODY"}};
    LoopbackServer server(routes);
    std::vector<std::string> bodies;
    std::vector<QuarnWebRequest*> requests;
    std::vector<DownloadHandlerBuffer*> handlers;
    std::vector<CountingCompletion> completions(kRequests);
    for (int i = 0; i < kRequests; ++i)
    {
        std::string body(static_cast<size_t>(2000 + i * 3001), static_cast<char>('a' + i % 26));
        body += std::to_string(i);
        bodies.push_back(body);
        QuarnWebRequest* request = QuarnWebRequest::Create();
        request->SetUrl(core::string(server.Url(i % 2 == 0 ? "/moved307" : "/moved308").c_str()));
        // With the path chosen by i % 2, this covers every pairing: 0 is POST to 307, 1 is POST to
        // 308, 2 is PUT to 307 and 3 is PUT to 308.
        request->SetMethod(static_cast<uint32_t>(i % 4 < 2 ? WebRequestMethod::Post : WebRequestMethod::Put));
        // The handler copies the bytes, so the loop's local body may go out of scope while the
        // upload is still to run.
        auto* upload = NewWebRequestObject<UploadHandlerRaw>(body.data(), body.size());
        request->SetUploadHandler(upload);
        upload->Release();
        auto* handler = NewWebRequestObject<DownloadHandlerBuffer>();
        request->SetDownloadHandler(handler);
        request->SetAsyncOperation(&completions[i]);
        requests.push_back(request);
        handlers.push_back(handler);
    }
    // The expected answer is the uploaded body itself. An answer of "REDIRECT BODY" would show
    // that a redirect's own body reached the handler.
    SendAllAndCheck(requests, handlers, completions, bodies);
    // Two hops for each upload, the redirect and the landing: 32 in all.
    EXPECT_EQ(server.GetRequests().size(), static_cast<size_t>(2 * kRequests));
}
