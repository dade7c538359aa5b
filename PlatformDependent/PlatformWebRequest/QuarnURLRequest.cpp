#include "PlatformDependent/PlatformWebRequest/QuarnURLRequest.h"

#include <algorithm>
#include <vector>

namespace QuarnURLRequestCpp
{
std::mutex s_TableLock;
std::vector<QuarnURLRequest*>* s_TaskTable = nullptr; // guarded by s_TableLock; one reference each

// The request a thread is calling back into, and how deep: its own scopes are not waited for.
thread_local const QuarnURLRequest* t_CallbackRequest = nullptr;
thread_local int t_CallbackDepth = 0;
} // namespace QuarnURLRequestCpp

void QuarnURLRequest::Release()
{
    if (m_References.fetch_sub(1, std::memory_order_acq_rel) == 1)
        delete this;
}

void QuarnURLRequest::UpdateEstimatedContentLength(int64_t length)
{
    int64_t stored = m_EstimatedContentLength.load(std::memory_order_acquire);
    while (length > stored &&
           !m_EstimatedContentLength.compare_exchange_weak(stored, length, std::memory_order_acq_rel))
    {
    }
}

void QuarnURLRequest::StoreRequest(QuarnURLRequest* request, uint64_t taskIdentifier)
{
    using namespace QuarnURLRequestCpp;
    request->m_TaskIdentifier.store(taskIdentifier, std::memory_order_release);
    request->Retain();
    std::lock_guard<std::mutex> lock(s_TableLock);
    if (s_TaskTable == nullptr)
        s_TaskTable = new std::vector<QuarnURLRequest*>();
    s_TaskTable->push_back(request);
}

QuarnURLRequest* QuarnURLRequest::RequestForTask(uint64_t taskIdentifier)
{
    using namespace QuarnURLRequestCpp;
    std::lock_guard<std::mutex> lock(s_TableLock);
    if (s_TaskTable == nullptr)
        return nullptr;
    for (QuarnURLRequest* request : *s_TaskTable)
        if (request->GetTaskIdentifier() == taskIdentifier)
        {
            request->Retain();
            return request;
        }
    return nullptr;
}

void QuarnURLRequest::RemoveRequest(QuarnURLRequest* request)
{
    using namespace QuarnURLRequestCpp;
    bool stored = false;
    {
        std::lock_guard<std::mutex> lock(s_TableLock);
        if (s_TaskTable != nullptr)
        {
            auto found = std::find(s_TaskTable->begin(), s_TaskTable->end(), request);
            stored = found != s_TaskTable->end();
            if (stored)
                s_TaskTable->erase(found);
        }
    }
    {
        std::unique_lock<std::mutex> lock(request->m_CallbackMutex);
        request->m_Removed = true;
        const int own = t_CallbackRequest == request ? t_CallbackDepth : 0;
        request->m_CallbacksDone.wait(lock, [&] { return request->m_ActiveCallbacks <= own; });
    }
    if (stored)
        request->Release();
}

QuarnURLRequest::CallbackScope::CallbackScope(QuarnURLRequest& request) : m_Request(request)
{
    std::lock_guard<std::mutex> lock(request.m_CallbackMutex);
    m_Entered = !request.m_Removed;
    if (!m_Entered)
        return;
    ++request.m_ActiveCallbacks;
    QuarnURLRequestCpp::t_CallbackRequest = &request;
    ++QuarnURLRequestCpp::t_CallbackDepth;
}

QuarnURLRequest::CallbackScope::~CallbackScope()
{
    if (!m_Entered)
        return;
    if (--QuarnURLRequestCpp::t_CallbackDepth == 0)
        QuarnURLRequestCpp::t_CallbackRequest = nullptr;
    std::lock_guard<std::mutex> lock(m_Request.m_CallbackMutex);
    --m_Request.m_ActiveCallbacks;
    m_Request.m_CallbacksDone.notify_all();
}
