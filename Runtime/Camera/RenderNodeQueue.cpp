#include "Runtime/Camera/RenderNodeQueue.h"

RenderNodeQueue::RenderNodeQueue(MemLabelId label) : m_Pages("RenderNodeQueue", label) {}

void* RenderNodeQueue::AllocateNodeData(size_t size)
{
    // Every piece keeps the page's 16-byte alignment for the next one.
    const size_t rounded = (size + kNodeDataAlignment - 1) & ~(kNodeDataAlignment - 1);
    if (void* data = m_Current.Append(rounded))
        return data;
    m_Current.Begin(m_Pages, rounded > PageAllocator::kDefaultPageSize ? rounded : PageAllocator::kDefaultPageSize);
    return m_Current.Append(rounded);
}

void RenderNodeQueue::Clear()
{
    m_Current = PageAllocatedArray();
    m_Pages.FreeAllPages();
}
