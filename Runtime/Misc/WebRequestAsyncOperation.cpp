/*
 * Ties a web request to the engine's async operation, so that the request's completion resumes the
 * script code waiting on it. The installed hooks let the request code create the operation first
 * and its script object second. The operation holds one reference on its request, given back on
 * completion or, if that never ran, on destruction.
 */
#include "Runtime/Misc/WebRequestAsyncOperation.h"

#include "Modules/QuarnWebRequest/WebRequestOperationHooks.h"
#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/Scripting/Backend/ScriptingObject.h"

#include <new>

QuarnWebRequestAsyncOperation* QuarnWebRequestAsyncOperation::Create(QuarnWebRequestProto& request)
{
    void* memory = AllocateWithLabel(sizeof(QuarnWebRequestAsyncOperation), kMemWebRequest,
                                     alignof(QuarnWebRequestAsyncOperation), __FILE__, __LINE__);
    return new (memory) QuarnWebRequestAsyncOperation(request);
}

QuarnWebRequestAsyncOperation::QuarnWebRequestAsyncOperation(QuarnWebRequestProto& request)
    : AsyncOperation(kMemWebRequest), m_Request(&request)
{
    request.AddReference();
}

QuarnWebRequestAsyncOperation::~QuarnWebRequestAsyncOperation()
{
    if (m_Request != nullptr)
        m_Request->Release();
}

bool QuarnWebRequestAsyncOperation::IsDone()
{
    // A null request means the completion has run, so it counts as done, with a progress of 1
    // below.
    return m_Request == nullptr || m_Request->IsDone();
}

float QuarnWebRequestAsyncOperation::GetProgress()
{
    return m_Request == nullptr ? 1.0f : m_Request->GetOperationProgress();
}

void QuarnWebRequestAsyncOperation::InvokeCoroutine()
{
    AsyncOperation::InvokeCoroutine();
    if (QuarnWebRequestProto* request = m_Request)
    {
        // Cleared before the release so that the destructor finds null and doesn't release a
        // second time.
        m_Request = nullptr;
        request->Release();
    }
}

namespace WebRequestAsyncOperationCpp
{
ScriptingObjectPtr NewScriptObject(WebRequestCompletion* completion, ScriptingClassPtr klass)
{
    // Valid only for completions made by newOperation below, which creates this very type.
    auto* operation = static_cast<QuarnWebRequestAsyncOperation*>(completion);
    ScriptingObjectPtr object = klass != nullptr ? ScriptingObjectNew(klass) : nullptr;
    if (object == nullptr)
    {
        // With no script object to hold it, the operation gives up the creator's reference here;
        // on success that reference stays.
        operation->Release();
        return nullptr;
    }
    // The script object reads its operation as the base every async operation's natives take.
    ScriptingObjectWithIntPtrField<AsyncOperation>(object).SetPtr(operation);
    operation->SetScriptObject(object);
    return object;
}

const WebRequestOperationHooks s_Hooks = []
{
    WebRequestOperationHooks hooks;
    hooks.newOperation = [](QuarnWebRequestProto& request) -> WebRequestCompletion*
    { return QuarnWebRequestAsyncOperation::Create(request); };
    hooks.newScriptObject = &NewScriptObject;
    return hooks;
}();
} // namespace WebRequestAsyncOperationCpp

void InstallWebRequestOperationHooks()
{
    SetWebRequestOperationHooks(&WebRequestAsyncOperationCpp::s_Hooks);
}
