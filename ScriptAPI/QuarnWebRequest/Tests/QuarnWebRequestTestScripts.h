#pragma once
// The script components the web request script tests attach, written as game code writes them: from
// Start each runs a coroutine that sends a request of its URL and keeps what the request answered, one
// yielding the operation, the other polling the progress once a frame until done. The module "QuarnWebRequestTests.dll" is generated from this header
// (Tests/Generated/QuarnWebRequestTestScripts.cpp).
#include "ScriptAPI/Core/MonoBehaviour.h"
#include "ScriptAPI/QuarnWebRequest/DownloadHandler.h"
#include "ScriptAPI/QuarnWebRequest/QuarnWebRequest.h"
#include "ScriptAPI/QuarnWebRequest/QuarnWebRequestAsyncOperation.h"
#include "ScriptAPI/QuarnWebRequest/UploadHandler.h"
#include "ScriptAPI/QuarnWebRequest/WWW.h"
#include "StandIns/ScriptRuntime/List.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <cstdint>

namespace QuarnWebRequestTestScripts
{
class FileFetcher : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(FileFetcher, QuarnEngine::MonoBehaviour)

public:
    void Start() { StartCoroutine(Fetch()); }

    ScriptRuntime::Ref<System::Collections::IEnumerator> Fetch()
    {
        ScriptRuntime::Ref<QuarnEngine::Networking::QuarnWebRequest> request =
            QuarnEngine::Networking::QuarnWebRequest::Get(url);
        ScriptRuntime::Ref<QuarnEngine::Networking::QuarnWebRequestAsyncOperation> operation =
            request->SendWebRequest();
        m_Sent = true;
        co_yield operation;
        m_DoneWhenResumed = request->get_isDone() && operation->get_isDone();
        m_ResponseCode = request->get_responseCode();
        m_Text = request->get_downloadHandler()->get_text();
        request->Dispose();
        m_Finished = true;
    }

    ScriptRuntime::Ref<System::String> url;
    bool m_Sent = false;
    bool m_Finished = false;
    bool m_DoneWhenResumed = false;
    int64_t m_ResponseCode = 0;
    ScriptRuntime::Ref<System::String> m_Text;
};

// Sends a GET of its URL, or a POST of upload when that is set, then records the request's
// downloadProgress and the operation's progress once a frame until the request is done; once the
// operation completed it keeps the body.
class ProgressWatcher : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(ProgressWatcher, QuarnEngine::MonoBehaviour)

public:
    void Start() { StartCoroutine(Watch()); }

    ScriptRuntime::Ref<System::Collections::IEnumerator> Watch()
    {
        namespace Networking = QuarnEngine::Networking;
        ScriptRuntime::Ref<Networking::QuarnWebRequest> request =
            upload.IsNull() ? Networking::QuarnWebRequest::Get(url)
                            : ScriptRuntime::New<Networking::QuarnWebRequest>(
                                  url, System::String::FromUtf8("POST"),
                                  ScriptRuntime::New<Networking::DownloadHandlerBuffer>(),
                                  ScriptRuntime::New<Networking::UploadHandlerRaw>(upload));
        downloadProgress = ScriptRuntime::New<System::Collections::Generic::List<float>>();
        progress = ScriptRuntime::New<System::Collections::Generic::List<float>>();
        downloadProgressAfter = ScriptRuntime::New<System::Collections::Generic::List<float>>();
        ScriptRuntime::Ref<Networking::QuarnWebRequestAsyncOperation> operation = request->SendWebRequest();
        do
        {
            co_yield nullptr;
            // The transfer runs on its own thread: the download progress read again after the
            // operation's tells whether the two reads saw the same moment.
            downloadProgress->Add(request->get_downloadProgress());
            progress->Add(operation->get_progress());
            downloadProgressAfter->Add(request->get_downloadProgress());
        } while (!request->get_isDone());
        co_yield operation;
        m_ResponseCode = request->get_responseCode();
        m_Data = request->get_downloadHandler()->get_data();
        request->Dispose();
        m_Finished = true;
    }

    ScriptRuntime::Ref<System::String> url;
    ScriptRuntime::Ref<System::Array<uint8_t>> upload;
    ScriptRuntime::Ref<System::Collections::Generic::List<float>> downloadProgress;
    ScriptRuntime::Ref<System::Collections::Generic::List<float>> progress;
    ScriptRuntime::Ref<System::Collections::Generic::List<float>> downloadProgressAfter;
    bool m_Finished = false;
    int64_t m_ResponseCode = 0;
    ScriptRuntime::Ref<System::Array<uint8_t>> m_Data;
};

// Yields a WWW of its URL, then keeps its text, whether it was done when resumed and its progress.
class WwwFetcher : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(WwwFetcher, QuarnEngine::MonoBehaviour)

public:
    void Start() { StartCoroutine(Fetch()); }

    ScriptRuntime::Ref<System::Collections::IEnumerator> Fetch()
    {
        ScriptRuntime::Ref<QuarnEngine::WWW> www = ScriptRuntime::New<QuarnEngine::WWW>(url);
        co_yield www;
        m_DoneWhenResumed = www->get_isDone();
        m_Progress = www->get_progress();
        m_Text = www->get_text();
        www->Dispose();
        m_Finished = true;
    }

    ScriptRuntime::Ref<System::String> url;
    bool m_Finished = false;
    bool m_DoneWhenResumed = false;
    float m_Progress = -1.0f;
    ScriptRuntime::Ref<System::String> m_Text;
};

// The module "QuarnWebRequestTests.dll", after the web request module; once.
void RegisterQuarnWebRequestTestScripts();
} // namespace QuarnWebRequestTestScripts
