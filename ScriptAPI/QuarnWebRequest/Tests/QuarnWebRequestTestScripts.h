#pragma once
// The script component the web request script tests attach, written as game code writes it: from Start
// it runs a coroutine that sends a GET of its URL, yields the operation, then keeps what the request
// answered. The module "QuarnWebRequestTests.dll" is generated from this header
// (Tests/Generated/QuarnWebRequestTestScripts.cpp).
#include "ScriptAPI/Core/MonoBehaviour.h"
#include "ScriptAPI/QuarnWebRequest/DownloadHandler.h"
#include "ScriptAPI/QuarnWebRequest/QuarnWebRequest.h"
#include "ScriptAPI/QuarnWebRequest/QuarnWebRequestAsyncOperation.h"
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

// The module "QuarnWebRequestTests.dll", after the web request module; once.
void RegisterQuarnWebRequestTestScripts();
} // namespace QuarnWebRequestTestScripts
