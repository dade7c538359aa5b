#include "Runtime/Misc/PreloadManager/PreloadManagerOperation.h"

void PreloadManagerOperation::SetStatus(Status status)
{
    // A sequentially consistent exchange is the full barrier: nothing before it moves after it, nothing
    // after it moves before it, and ThreadSanitizer sees it (it sees no fence).
    m_Status.exchange(status, std::memory_order_seq_cst);
}
