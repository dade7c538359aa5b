#pragma once
// What the web request tests share: the background job queue and an initialised manager, a wait
// that runs the main-thread jobs until a condition holds, patterned bodies, the release of a gated
// loopback route's pieces, and a transport answering hops from a table (at once, or from a background
// job as a network transport would).
#include "Modules/QuarnWebRequest/QuarnWebRequest.h"
#include "Modules/QuarnWebRequest/WebRequestHandlers.h"
#include "Runtime/Jobs/BackgroundJobQueue.h"
#include "Tests/Support/LoopbackServer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// A completion that counts what the pipeline does with it.
class CountingCompletion final : public WebRequestCompletion
{
public:
    void Retain() override { ++references; }
    void Release() override { --references; }
    void Complete() override { ++completions; }
    std::atomic<int> references{1};
    std::atomic<int> completions{0};
};

// Runs the main-thread jobs until done holds; false when it never does (no clock involved: a bounded
// number of rounds, each yielding to the workers).
inline bool RunMainThreadJobsUntil(const std::function<bool()>& done)
{
    for (int round = 0; round < 2000000; ++round)
    {
        GetBackgroundJobQueue()->ExecuteMainThreadJobs();
        if (done())
            return true;
        std::this_thread::yield();
    }
    return false;
}

// Bytes of the size in a pattern that shifts every 251 bytes, so a lost, repeated or reordered block shows.
inline std::string Pattern(size_t size)
{
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>('a' + (i * 7 + i / 251) % 26);
    return bytes;
}

// Lets the held pieces of a gated loopback route go one at a time, each once a poll saw the download
// progress rise past its value at the last release, so the poll sees every piece arrive whatever the
// timing of the frames or the network.
class PieceReleaser
{
public:
    PieceReleaser(LoopbackServer& server, size_t pieces) : m_Server(server), m_Pieces(pieces) {}

    void OnPolled(float downloadProgress)
    {
        if (m_Released + 1 >= m_Pieces || downloadProgress <= m_SeenAtRelease)
            return;
        m_SeenAtRelease = downloadProgress;
        ++m_Released;
        m_Server.ReleaseBlock();
    }

private:
    LoopbackServer& m_Server;
    size_t m_Pieces;
    float m_SeenAtRelease = 0.0f;
    size_t m_Released = 0;
};

class WebRequestFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CreateBackgroundJobQueue();
        QuarnWebRequestManager::Get().Initialise();
    }
    void TearDown() override
    {
        DestroyBackgroundJobQueue();
        SetWebRequestRedirectResolver(nullptr);
    }

    // Sends the request with the completion attached and runs the main-thread jobs until it is
    // completed; false when sending is refused or it never completes.
    static bool SendAndWait(QuarnWebRequestProto& request, CountingCompletion& completion)
    {
        request.SetAsyncOperation(&completion);
        if (request.SendRequest() != QuarnWebRequestError::OK)
            return false;
        return RunUntil([&] { return completion.completions == 1; });
    }

    static bool RunUntil(const std::function<bool()>& done) { return RunMainThreadJobsUntil(done); }
};

struct ScriptedHop
{
    uint64_t status = 200;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
};

// One hop as the transport saw it.
struct SentHop
{
    std::string url;
    uint32_t method = 0;
    std::string customMethod;
    bool hasUpload = false;
    std::string uploadBytes;
};

class ScriptedTransport : public QuarnWebRequestTransport
{
public:
    ScriptedTransport(std::vector<ScriptedHop> hops, bool asynchronous, std::vector<SentHop>* sent)
        : m_Hops(std::move(hops)), m_Asynchronous(asynchronous), m_Sent(sent)
    {
    }

    void Abort() override { m_Aborted = true; }
    void ReleaseNative() override {}
    void CancelNative() override {}
    QuarnWebRequestError GetTransportResult() override
    {
        return m_Aborted ? QuarnWebRequestError::Aborted : QuarnWebRequestError::OK;
    }
    QuarnWebRequestError Send(const TransportRequest& request) override
    {
        SentHop hop;
        hop.url = request.url.c_str();
        hop.method = request.method;
        hop.customMethod = request.customMethod.c_str();
        hop.hasUpload = request.uploadHandler != nullptr;
        if (request.uploadHandler != nullptr)
        {
            char buffer[256];
            uint32_t n = 0;
            while ((n = request.uploadHandler->Read(buffer, 1, sizeof(buffer))) != 0 && n != UploadHandler::kReadNoData)
                hop.uploadBytes.append(buffer, n);
        }
        m_Sent->push_back(hop);
        if (m_Aborted)
            return QuarnWebRequestError::Aborted;
        if (m_Next >= m_Hops.size())
            return QuarnWebRequestError::Unknown;
        m_Current = m_Hops[m_Next++];
        m_Request = request;
        if (!m_Asynchronous)
            return Deliver();
        GetBackgroundJobQueue()->ScheduleJob(
            [](void* self)
            {
                auto* transport = static_cast<ScriptedTransport*>(self);
                transport->m_Request.request->TransportFinished(transport->Deliver());
            },
            this);
        return QuarnWebRequestError::OK;
    }
    QuarnWebRequestError GetFinalError() override { return QuarnWebRequestError::OK; }
    uint64_t GetResponseCode() override { return m_Current.status; }
    bool IsSynchronous() override { return !m_Asynchronous; }

    // Set by the test to run while the next hop is delivered (an abort mid-pipeline).
    std::function<void()> onDeliver;

private:
    QuarnWebRequestError Deliver()
    {
        for (const auto& [name, value] : m_Current.headers)
            m_Request.response->GetHeaders().SetHeader(core::string(name.c_str()), core::string(value.c_str()), false);
        if (m_Request.downloadHandler != nullptr)
        {
            m_Request.downloadHandler->ReceiveResponseHeaders(m_Request.response->GetHeaders());
            m_Request.downloadHandler->ReceiveData(m_Current.body.data(), m_Current.body.size());
        }
        if (onDeliver)
            onDeliver();
        return m_Current.status >= 400 ? QuarnWebRequestError::GenericHttpError : QuarnWebRequestError::OK;
    }

    std::vector<ScriptedHop> m_Hops;
    size_t m_Next = 0;
    ScriptedHop m_Current;
    bool m_Asynchronous;
    std::vector<SentHop>* m_Sent;
    std::atomic<bool> m_Aborted{false};
    TransportRequest m_Request;
};

// A registered request whose hops come from the table.
class ScriptedRequest : public QuarnWebRequestProto
{
public:
    static ScriptedRequest* Create(std::vector<ScriptedHop> hops, bool asynchronous)
    {
        return NewWebRequestObject<ScriptedRequest>(std::move(hops), asynchronous);
    }
    ScriptedRequest(std::vector<ScriptedHop> hops, bool asynchronous)
        : m_Hops(std::move(hops)), m_Asynchronous(asynchronous)
    {
        QuarnWebRequestManager::Get().RegisterRequest(this);
    }

    std::vector<SentHop> sent;
    ScriptedTransport* transport = nullptr;
    std::function<void()> onDeliver;

protected:
    ~ScriptedRequest() override { QuarnWebRequestManager::Get().UnregisterRequest(this); }
    QuarnWebRequestTransport* CreateTransport() override
    {
        transport = NewWebRequestObject<ScriptedTransport>(m_Hops, m_Asynchronous, &sent);
        transport->onDeliver = onDeliver;
        return transport;
    }

private:
    std::vector<ScriptedHop> m_Hops;
    bool m_Asynchronous;
};
