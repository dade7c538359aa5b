#include "Runtime/Misc/WebRequestAsyncOperation.h"

#include "Runtime/Allocator/AllocationFunctions.h"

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
        m_Request = nullptr;
        request->Release();
    }
}
