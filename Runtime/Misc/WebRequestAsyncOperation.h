#pragma once
// The async operation a web request completes: script code waits on it like any other operation.
// It holds one reference on its request until its completion, which the request's pipeline runs on
// the main thread ("ExecuteMainThreadJobs"): the base completion first (resuming a waiting coroutine
// and raising the script object's event), then the request is let go.
#include "Modules/QuarnWebRequest/QuarnWebRequest.h"
#include "Runtime/Misc/AsyncOperation.h"

class QuarnWebRequestAsyncOperation final : public AsyncOperation, public WebRequestCompletion
{
public:
    // With the creator's reference on the operation and one reference on the request.
    static QuarnWebRequestAsyncOperation* Create(QuarnWebRequestProto& request);

    void Retain() override { AsyncOperation::Retain(); }
    void Release() override { AsyncOperation::Release(); }
    void Complete() override { InvokeCoroutine(); }

    bool IsDone() override;
    float GetProgress() override;
    int32_t GetPriority() override { return 0; }
    void SetPriority(int32_t) override {}
    bool GetAllowSceneActivation() override { return true; }
    void SetAllowSceneActivation(bool) override {}
    void InvokeCoroutine() override;

    // Null once completed.
    QuarnWebRequestProto* GetRequest() const { return m_Request; }

private:
    explicit QuarnWebRequestAsyncOperation(QuarnWebRequestProto& request);
    ~QuarnWebRequestAsyncOperation() override;

    QuarnWebRequestProto* m_Request;
};

// Lets the request's BeginWebRequest binding make these operations and their script objects.
void InstallWebRequestOperationHooks();
