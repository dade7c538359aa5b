#include "PlatformDependent/PlatformWebRequest/WebRequestURLSession.h"

#include "PlatformDependent/PlatformWebRequest/QuarnURLRequest.h"
#include "Tests/Support/LoopbackServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

namespace WebRequestURLSessionTestsCpp
{
// Records every call as a line of text, and whether any came after the request was destroyed.
class RecordingTransport final : public URLSessionTransportCallbacks
{
public:
    void OnResponseStatus(uint64_t status) override { Record("status " + std::to_string(status)); }
    void OnResponseHeader(const char* name, const char* value) override
    {
        Record(std::string("header ") + name + ": " + value);
    }
    void OnResponse(int64_t expectedLength) override { Record("response " + std::to_string(expectedLength)); }
    void OnData(const uint8_t*, size_t length, int64_t expectedLength) override
    {
        Record("data " + std::to_string(expectedLength));
        std::lock_guard<std::mutex> lock(m_Mutex);
        bytes += length;
    }
    void OnError(int64_t platformCode) override { Record("error " + std::to_string(platformCode)); }
    void OnComplete() override { Record("complete"); }
    int OnServerCertificate(const uint8_t*, size_t) override { return 0; }
    const uint8_t* NextBodyChunk(size_t& length) override
    {
        length = 0;
        return nullptr;
    }
    void BodyChunkSent(size_t) override {}

    // Waits (without a clock of its own: a generous bound only) until a line starting with prefix arrived.
    bool WaitFor(const std::string& prefix)
    {
        std::unique_lock<std::mutex> lock(m_Mutex);
        return m_Changed.wait_for(lock, std::chrono::seconds(60), [&] {
            for (const std::string& line : lines)
                if (line.compare(0, prefix.size(), prefix) == 0)
                    return true;
            return false;
        });
    }
    std::vector<std::string> Lines()
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return lines;
    }
    void MarkDestroyed()
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        destroyed = true;
    }
    int LateCalls()
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return lateCalls;
    }

private:
    void Record(std::string line)
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        if (destroyed)
            ++lateCalls;
        lines.push_back(std::move(line));
        m_Changed.notify_all();
    }
    std::mutex m_Mutex;
    std::condition_variable m_Changed;
    std::vector<std::string> lines;
    size_t bytes = 0;
    bool destroyed = false;
    int lateCalls = 0;
};

QuarnURLRequest* Start(RecordingTransport& transport, const std::string& url)
{
    HTTPHeaderFields headers = NewHeaderDictionary(1);
    SetHeaderDictionaryEntry(headers, "Content-Length", "0");
    QuarnURLRequest* request = CreateURLRequest(&transport, "GET", headers, url.c_str());
    StartURLRequest(request, 0, 60, false);
    return request;
}

std::vector<LoopbackRoute> Routes()
{
    return {
        {"/fixed", 200, {{"X-One", "1"}, {"X-Two", "2"}}, std::string(4096, 'f'), false, false, false, 4},
        {"/chunked", 200, {}, std::string(4096, 'c'), true, false, false, 4},
        {"/moved", 302, {{"Location", "/fixed"}}, "redirect body"},
        {"/slow", 200, {}, std::string(16 * 1024, 's'), false, false, false, 16, std::chrono::milliseconds(10)},
    };
}

bool StartsWith(const std::string& line, const char* prefix)
{
    return line.rfind(prefix, 0) == 0;
}
} // namespace WebRequestURLSessionTestsCpp

using namespace WebRequestURLSessionTestsCpp;

TEST(WebRequestURLSession, CallsComeAsStatusHeadersResponseDataThenCompletionWhenARequestSucceeds)
{
    LoopbackServer server(Routes());
    struct Case
    {
        const char* path;
        const char* response; // the head's estimate: the length, or 0 when none is announced
        const char* data;
    };
    const Case cases[] = {{"/fixed", "response 4096", "data 4096"}, {"/chunked", "response 0", "data 0"}};
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.path);
        RecordingTransport transport;
        QuarnURLRequest* request = Start(transport, server.Url(test.path));
        ASSERT_TRUE(transport.WaitFor("complete"));
        const std::vector<std::string> lines = transport.Lines();
        ASSERT_GE(lines.size(), 4u);
        EXPECT_EQ(lines.front(), "status 200");
        size_t at = 1;
        while (at < lines.size() && StartsWith(lines[at], "header "))
            ++at;
        EXPECT_GE(at, 3u); // the route's headers at least
        ASSERT_LT(at, lines.size());
        EXPECT_EQ(lines[at++], test.response);
        size_t blocks = 0;
        for (; at < lines.size() && StartsWith(lines[at], "data "); ++at, ++blocks)
            EXPECT_EQ(lines[at], test.data);
        EXPECT_GE(blocks, 1u);
        ASSERT_EQ(at + 1, lines.size());
        EXPECT_EQ(lines.back(), "complete");
        EXPECT_TRUE(request->IsDone());
        DestroyURLRequest(request);
    }
}

TEST(WebRequestURLSession, RedirectIsReportedAndNeverFollowedOrCompletedWhenTheServerProposesOne)
{
    LoopbackServer server(Routes());
    RecordingTransport transport;
    QuarnURLRequest* request = Start(transport, server.Url("/moved"));
    ASSERT_TRUE(transport.WaitFor("response"));
    // The task's end (its cancel) is recorded as done but not reported.
    for (int round = 0; round < 100000000 && !request->IsDone(); ++round)
        std::this_thread::yield();
    ASSERT_TRUE(request->IsDone());
    EXPECT_TRUE(request->IsRedirecting());
    const std::vector<std::string> lines = transport.Lines();
    EXPECT_EQ(lines.front(), "status 302");
    EXPECT_TRUE(StartsWith(lines.back(), "response"));
    for (const std::string& line : lines)
    {
        EXPECT_FALSE(StartsWith(line, "data"));
        EXPECT_FALSE(StartsWith(line, "complete"));
        EXPECT_FALSE(StartsWith(line, "error"));
    }
    EXPECT_EQ(server.GetRequests().size(), 1u);
    DestroyURLRequest(request);
}

TEST(WebRequestURLSession, AbortIsReportedAsCancelledWhenTheBodyIsStillStreaming)
{
    LoopbackServer server(Routes());
    RecordingTransport transport;
    QuarnURLRequest* request = Start(transport, server.Url("/slow"));
    ASSERT_TRUE(transport.WaitFor("data"));
    AbortURLRequest(request);
    ASSERT_TRUE(transport.WaitFor("complete"));
    const std::vector<std::string> lines = transport.Lines();
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[lines.size() - 2], "error -999");
    EXPECT_EQ(lines.back(), "complete");
    DestroyURLRequest(request);
}

TEST(WebRequestURLSession, EventsAreDroppedWhenTheRequestWasDestroyed)
{
    LoopbackServer server(Routes());
    RecordingTransport first;
    QuarnURLRequest* request = Start(first, server.Url("/slow"));
    ASSERT_TRUE(first.WaitFor("data"));
    DestroyURLRequest(request);
    first.MarkDestroyed();
    // The first task streams on while a second one runs to its end on the same delegate thread.
    RecordingTransport second;
    QuarnURLRequest* next = Start(second, server.Url("/slow"));
    ASSERT_TRUE(second.WaitFor("complete"));
    DestroyURLRequest(next);
    EXPECT_EQ(first.LateCalls(), 0);
}

TEST(WebRequestURLSession, EstimatedLengthOnlyGrowsWhenUpdated)
{
    RecordingTransport transport;
    QuarnURLRequest* request = CreateURLRequest(&transport, "GET", NewHeaderDictionary(0), "http://localhost/");
    struct Step
    {
        int64_t offered;
        int64_t kept;
    };
    const Step steps[] = {{-1, 0}, {0, 0}, {100, 100}, {-1, 100}, {50, 100}, {101, 101}};
    for (const Step& step : steps)
    {
        request->UpdateEstimatedContentLength(step.offered);
        EXPECT_EQ(request->GetEstimatedContentLength(), step.kept);
    }
    DestroyURLRequest(request);
}
