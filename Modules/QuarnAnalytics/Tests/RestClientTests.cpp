// The REST client over web requests against the loopback server: headers kept across sends with
// replaced values, the response header found whatever its letter case, the response code of the
// last hop, and the upload handler's answers for an empty body.
#include "Modules/QuarnAnalytics/Dispatcher/RestClient.h"
#include "Modules/QuarnWebRequest/QuarnWebRequest.h"
#include "Modules/QuarnWebRequest/WebRequestMemory.h"
#include "Runtime/Jobs/BackgroundJobQueue.h"
#include "Tests/Support/LoopbackServer.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

namespace RestClientTests
{
namespace
{
using namespace QuarnEngine::Analytics;

// Counts finished downloads so that the test thread can sleep until a send is complete. The tests
// send through a WebRequestRestClient to a loopback server, wait here, and then check the client's
// answer and the requests the server recorded; the upload handler is tested directly, without a
// server.
class DoneListener final : public IRestDownloaderListener
{
public:
    void OnRestDownloaderDone(RestDownloader&) override
    {
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            ++m_Done;
        }
        // Notified after the lock is released, so the woken thread does not run straight into a
        // held mutex.
        m_Changed.notify_all();
    }
    // A safety bound only: the wait ends when the count is reached.
    bool WaitFor(int count)
    {
        std::unique_lock<std::mutex> lock(m_Mutex);
        // The count is a running total, so a download that finished before the wait began is not
        // missed. The second send therefore waits for 2, and false means the time ran out.
        return m_Changed.wait_for(lock, std::chrono::seconds(60), [&] { return m_Done >= count; });
    }

private:
    std::mutex m_Mutex;
    std::condition_variable m_Changed;
    int m_Done = 0;
};

class RestClientTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The job queue is created before the web request manager is initialised, and anew for
        // each test.
        CreateBackgroundJobQueue();
        QuarnWebRequestManager::Get().Initialise();
    }
    void TearDown() override { DestroyBackgroundJobQueue(); }
};

TEST_F(RestClientTest, HeadersStayForLaterSendsAndResponseHeadersIgnoreLetterCase)
{
    LoopbackRoute route;
    route.path = "/r";
    route.status = 202;
    route.headers = {{"etag", "\"v1\""}};
    route.body = "ignored";
    LoopbackServer server({route});
    // The listener and downloader are declared outside the block, so they outlive the client that
    // reports to them.
    DoneListener listener;
    RestDownloader downloader;
    downloader.SetListener(&listener);
    {
        WebRequestRestClient client;
        client.SetUrl(server.Url("/r").c_str());
        client.SetDownloadTarget(&downloader);
        client.SetRequestHeader("Content-Type", "application/json");
        client.SetRequestHeader("event_count", "1");
        const std::string body = "{\"a\":1}";
        client.SetPostData(body.data(), body.size());
        // 0 means only that the send was started; the response may be read after the wait.
        ASSERT_EQ(client.SendPost(), 0);
        ASSERT_TRUE(listener.WaitFor(1));
        EXPECT_EQ(client.GetResponseCode(), 202u);
        const std::optional<core::string> eTag = client.GetResponseHeader("ETag");
        ASSERT_TRUE(eTag.has_value());
        EXPECT_EQ(*eTag, core::string("\"v1\""));
        EXPECT_FALSE(client.GetResponseHeader("X-Absent").has_value());
        EXPECT_FALSE(downloader.IsFailed());

        // Replaces the earlier value instead of adding a second header. Content-Type and the body
        // are not set again, yet the second request must carry both.
        client.SetRequestHeader("event_count", "2");
        ASSERT_EQ(client.SendPost(), 0);
        ASSERT_TRUE(listener.WaitFor(2));
    }
    const std::vector<LoopbackRequest> requests = server.GetRequests();
    ASSERT_EQ(requests.size(), 2u);
    for (size_t i = 0; i < 2; ++i)
    {
        ASSERT_NE(requests[i].FindHeader("Content-Type"), nullptr);
        EXPECT_EQ(*requests[i].FindHeader("Content-Type"), "application/json");
        EXPECT_EQ(requests[i].method, "POST");
        EXPECT_EQ(requests[i].body, "{\"a\":1}");
    }
    EXPECT_EQ(*requests[0].FindHeader("event_count"), "1");
    EXPECT_EQ(*requests[1].FindHeader("event_count"), "2");
}

TEST_F(RestClientTest, AnUploadHandlerWithoutDataAnswersNoDataAndFullProgress)
{
    WebRequestUploadHandler* empty = NewWebRequestObject<WebRequestUploadHandler>(nullptr, 0);
    char buffer[8];
    EXPECT_EQ(empty->Read(buffer, 1, sizeof(buffer)), UploadHandler::kReadNoData);
    EXPECT_EQ(empty->GetProgress(), 1.0f);
    // Starts at a wrong value so that the 0 below proves the call wrote it; the 100 further down
    // serves the same purpose.
    size_t length = 8;
    EXPECT_EQ(empty->GetDataPointer(length), nullptr);
    EXPECT_EQ(length, 0u);
    empty->Release();

    WebRequestUploadHandler* body = NewWebRequestObject<WebRequestUploadHandler>("abcdef", 6);
    // Read takes an item size and a count and returns bytes: 2 times 2 takes "abcd" and leaves 2.
    // Asking for 8 then gives the remaining 2, and the next call gives 0.
    EXPECT_EQ(body->Read(buffer, 2, 2), 4u);
    EXPECT_EQ(body->GetRemainingBytes(), 2u);
    EXPECT_EQ(body->Read(buffer, 1, 8), 2u);
    EXPECT_EQ(body->Read(buffer, 1, 8), 0u);
    EXPECT_EQ(body->GetProgress(), 1.0f);
    body->Rewind();
    length = 100;
    ASSERT_NE(body->GetDataPointer(length), nullptr);
    EXPECT_EQ(length, 6u);
    body->Release();
}
} // namespace
} // namespace RestClientTests
