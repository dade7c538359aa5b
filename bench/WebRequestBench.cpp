// A 16 MiB GET from the loopback server through the engine's web request (the URL session, the
// platform layer's transport and a DownloadHandlerBuffer, waited for on the main thread as a frame
// loop would) against curl_easy_perform with a write callback appending to a vector, the same server
// and body in the same process. Goal: the web request within 1.3x of the bare libcurl transfer.
#include "Modules/QuarnWebRequest/QuarnWebRequest.h"
#include "Modules/QuarnWebRequest/WebRequestHandlers.h"
#include "Modules/QuarnWebRequest/WebRequestMemory.h"
#include "Runtime/Jobs/BackgroundJobQueue.h"
#include "Startup/EngineStartup.h"
#include "Tests/Support/LoopbackServer.h"
#include "bench/CheckResult.h"
#include "bench/MedianTime.h"

#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <memory>
#include <thread>
#include <vector>

namespace WebRequestBench
{
constexpr size_t kBodySize = 16u << 20;
std::unique_ptr<LoopbackServer> s_Server;
std::string s_Url;

std::string Body()
{
    std::string body(kBodySize, '\0');
    for (size_t i = 0; i < body.size(); ++i)
        body[i] = static_cast<char>(i * 131 + (i >> 12));
    return body;
}

// The completion of the request's async operation, as the engine's operation is told.
class Completion final : public WebRequestCompletion
{
public:
    void Retain() override {}
    void Release() override {}
    void Complete() override { done = true; }
    bool done = false;
};

size_t AppendToVector(char* bytes, size_t size, size_t count, void* user)
{
    auto& out = *static_cast<std::vector<uint8_t>*>(user);
    out.insert(out.end(), bytes, bytes + size * count);
    return size * count;
}
} // namespace WebRequestBench

using namespace WebRequestBench;

static void BM_QuarnWebRequestGet(benchmark::State& state)
{
    uint64_t received = 0;
    for (auto _ : state)
    {
        QuarnWebRequest* request = QuarnWebRequest::Create();
        request->SetUrl(core::string(s_Url.c_str()));
        auto* handler = NewWebRequestObject<DownloadHandlerBuffer>();
        request->SetDownloadHandler(handler);
        Completion completion;
        request->SetAsyncOperation(&completion);
        request->SendRequest();
        while (!completion.done)
        {
            GetBackgroundJobQueue()->ExecuteMainThreadJobs();
            std::this_thread::yield();
        }
        received = handler->GetDataLength();
        CheckResult(request->GetError() == QuarnWebRequestError::OK, "the web request failed");
        benchmark::DoNotOptimize(handler->GetData());
        handler->Release();
        request->Release();
    }
    CheckResult(received == kBodySize, "the web request did not receive the whole body");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBodySize));
}

static void BM_CurlEasyGet(benchmark::State& state)
{
    CURL* easy = curl_easy_init();
    std::vector<uint8_t> out;
    curl_easy_setopt(easy, CURLOPT_URL, s_Url.c_str());
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &AppendToVector);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &out);
    long status = 0;
    for (auto _ : state)
    {
        out.clear();
        out.shrink_to_fit(); // each transfer grows its vector afresh, as the handler's buffer is new
        CheckResult(curl_easy_perform(easy) == CURLE_OK, "curl_easy_perform failed");
        curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
        benchmark::DoNotOptimize(out.data());
    }
    CheckResult(out.size() == kBodySize && status == 200, "curl did not receive the whole body");
    curl_easy_cleanup(easy);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBodySize));
}

BENCHMARK(BM_QuarnWebRequestGet)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CurlEasyGet)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv)
{
    RunStartup(StartupStage::Static);
    CreateBackgroundJobQueue();
    QuarnWebRequestManager::Get().Initialise();
    curl_global_init(CURL_GLOBAL_DEFAULT);
    s_Server = std::make_unique<LoopbackServer>(std::vector<LoopbackRoute>{{"/big", 200, {}, Body()}});
    s_Url = s_Server->Url("/big");
    const int result = RunBenchmarksOrGoals(argc, argv, {{"BM_QuarnWebRequestGet/real_time", "BM_CurlEasyGet/real_time", 1.3}}, 7);
    s_Server.reset();
    QuarnWebRequestManager::Get().Shutdown();
    return result;
}
