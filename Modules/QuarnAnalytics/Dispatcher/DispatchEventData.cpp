/*
 * Allocates event records under the cloud service's memory label and frees them under the same
 * label when the last reference is released.
 */
#include "Modules/QuarnAnalytics/Dispatcher/DispatchEventData.h"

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
} // namespace QuarnEngine::Analytics
