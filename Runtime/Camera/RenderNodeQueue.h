#pragma once
// The per-frame store of render-node data: renderers prepared for drawing write their node
// records here, in 32 KB pages taken from a PageAllocator named "RenderNodeQueue" under the queue's
// memory label; at the end of the frame every page goes back at once. The node records and their
// draw callbacks are not here: only the memory they live in.
//
// Threads: one preparing thread per queue (pages may be taken from several threads, but the
// current page belongs to the thread that fills it).
#include "Runtime/Allocator/MemLabelId.h"
#include "Runtime/Allocator/PageAllocator.h"

#include <cstddef>

class RenderNodeQueue
{
public:
    static constexpr size_t kNodeDataAlignment = 16;

    explicit RenderNodeQueue(MemLabelId label);

    // size bytes, 16-byte aligned, alive until Clear. A request larger than a page gets a page of
    // its own size.
    void* AllocateNodeData(size_t size);
    // The frame is over: every page is freed.
    void Clear();

    int GetPageCount() const { return m_Pages.GetPageCount(); }

private:
    PageAllocator m_Pages;
    PageAllocatedArray m_Current;
};
