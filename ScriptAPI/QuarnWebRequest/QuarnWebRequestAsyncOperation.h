#pragma once
// QuarnEngine.Networking.QuarnWebRequestAsyncOperation: the operation SendWebRequest returns; a
// coroutine that yields it resumes once the request is done. Made by the engine without a script
// constructor. Main thread, except the finaliser.
#include "ScriptAPI/Core/AsyncOperation.h"

namespace QuarnEngine::Networking
{
class QuarnWebRequest;

class QuarnWebRequestAsyncOperation final : public AsyncOperation
{
    SCRIPT_CLASS(QuarnWebRequestAsyncOperation, AsyncOperation)

public:
    ScriptRuntime::Ref<QuarnWebRequest> get_webRequest() { return webRequest; }

    // The request that started it.
    ScriptRuntime::Ref<QuarnWebRequest> webRequest;
};
} // namespace QuarnEngine::Networking
