#include "Modules/QuarnAnalytics/Dispatcher/DispatcherService.h"

#include "Runtime/Allocator/AllocationFunctions.h"

namespace QuarnEngine::Analytics
{
DispatchEventData* DispatchEventData::Create()
{
    return QUARN_NEW(DispatchEventData, kMemCloudService);
}

void DispatchEventData::Release()
{
    if (m_RefCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
    {
        DispatchEventData* self = this;
        QUARN_DELETE(self, kMemCloudService);
    }
}

DispatcherService::~DispatcherService()
{
    ReleaseQueued();
}

bool DispatcherService::Initialize(const core::string& appId, uint32_t folderFlags)
{
    if (m_Initialized)
        return false;
    m_AppId = appId;
    m_FolderFlags = folderFlags;
    m_Initialized = true;
    return true;
}

int32_t DispatcherService::QueueEvent(DispatchEventData* record)
{
    record->Retain();
    std::lock_guard<std::mutex> lock(m_QueueMutex);
    m_Queued.push_back(record);
    return 1;
}

void DispatcherService::Shutdown()
{
    m_ProducerRunning = false;
    m_DispatcherRunning = false;
    m_Listener = nullptr;
    m_Initialized = false;
    ReleaseQueued();
}

std::vector<DispatcherService::QueuedEvent> DispatcherService::GetQueuedEvents() const
{
    std::lock_guard<std::mutex> lock(m_QueueMutex);
    std::vector<QueuedEvent> events;
    for (const DispatchEventData* record : m_Queued)
        events.push_back({record->m_Name, record->m_Json, record->m_Flags, record->m_DispatchGroup});
    return events;
}

void DispatcherService::ReleaseQueued()
{
    std::lock_guard<std::mutex> lock(m_QueueMutex);
    for (DispatchEventData* record : m_Queued)
        record->Release();
    m_Queued.clear();
}
} // namespace QuarnEngine::Analytics
