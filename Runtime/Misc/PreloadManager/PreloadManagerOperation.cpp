#include "Runtime/Misc/PreloadManager/PreloadManagerOperation.h"

void PreloadManagerOperation::SetStatus(Status status)
{
    std::atomic_thread_fence(std::memory_order_seq_cst);
    m_Status.store(status, std::memory_order_release);
}
