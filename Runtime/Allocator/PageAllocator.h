#pragma once
// Per-frame pages for render data: a PageAllocator hands out pages (32 KB each by default) under
// its memory label and frees them all at once; a PageAllocatedArray fills one page front to back.
// Not a BaseAllocator: its owner (the render node queue, the scriptable render context) keeps it.
//
// Threads: AllocatePage may run on several threads at once (each takes its own table slot
// atomically); FreeAllPages and destruction only while nobody allocates. A PageAllocatedArray
// belongs to one thread.
#include "Runtime/Allocator/MemLabelId.h"

#include <atomic>
#include <cstddef>
#include <cstdint>

class PageAllocator
{
public:
    static constexpr size_t kDefaultPageSize = 32768;
    // 256 MB in default pages; more is a runaway frame, reported as fatal.
    static constexpr int kMaxPages = 8192;
    static constexpr size_t kPageAlignment = 64;
    // FormatBytes of kMaxPages * kDefaultPageSize, spelled out here because the allocator sits
    // below the text utilities (a test keeps the two in step).
    static constexpr const char* kMaximumMemoryText = "256.0 MB";

    // name: a static text naming the owner in the out-of-pages report.
    PageAllocator(const char* name, MemLabelId label);
    ~PageAllocator() { FreeAllPages(); }
    PageAllocator(const PageAllocator&) = delete;
    PageAllocator& operator=(const PageAllocator&) = delete;

    // A page of size bytes, 64-byte aligned. The page after the last allowed one is a fatal error
    // ("<name> Page Allocator out of memory. ..."); should the log sink return, the result is null.
    void* AllocatePage(size_t size);
    // Frees every page handed out since the last call.
    void FreeAllPages();

    int GetPageCount() const;
    const char* GetName() const { return m_Name; }
    MemLabelId GetLabel() const { return m_Label; }

private:
    const char* m_Name;
    MemLabelId m_Label;
    std::atomic<int> m_PageCount{0}; // counts past kMaxPages on refused requests too
    void* m_Pages[kMaxPages];
    size_t m_PageSizes[kMaxPages]; // to unpoison whole pages before they are freed
};

// A run of bytes in one page. The bytes past the used size are poisoned under AddressSanitizer, so
// reading beyond what was appended is reported.
class PageAllocatedArray
{
public:
    PageAllocatedArray() = default;
    PageAllocatedArray(PageAllocator& allocator, size_t size = PageAllocator::kDefaultPageSize)
    {
        Begin(allocator, size);
    }

    // Starts over in a fresh page of the given size (the previous page stays the allocator's).
    void Begin(PageAllocator& allocator, size_t size = PageAllocator::kDefaultPageSize);
    // Room for size more bytes at the end, or null when the page is full (nothing changes then).
    void* Append(size_t size);

    void* GetData() const { return m_Data; }
    uint32_t GetSize() const { return m_Size; }
    uint32_t GetCapacity() const { return m_Capacity; }
    PageAllocator* GetAllocator() const { return m_Allocator; }

private:
    char* m_Data = nullptr;
    uint32_t m_Size = 0;
    uint32_t m_Capacity = 0;
    PageAllocator* m_Allocator = nullptr;
};
