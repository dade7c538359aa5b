/*
 * Hands out whole pages from a labelled heap, records them in a fixed table and releases them
 * together, while an array bumps an offset through one page. Arrays never free their page, so
 * their pointers die with FreeAllPages. Poisoning follows the same path: Begin poisons the page,
 * Append opens the bytes it returns, and FreeAllPages opens the rest.
 */
#include "Runtime/Allocator/PageAllocator.h"

#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/Allocator/AsanPoisoning.h"
#include "Runtime/Logging/LogAssert.h"

#include <cstdio>

namespace PageAllocatorCpp
{
// Reports name this file, whatever the build's source path.
constexpr const char* kSourceFile = "Runtime/Allocator/PageAllocator";
} // namespace PageAllocatorCpp

PageAllocator::PageAllocator(const char* name, MemLabelId label) : m_Name(name), m_Label(label) {}

void* PageAllocator::AllocatePage(size_t size)
{
    using namespace PageAllocatorCpp;
    // The atomic increment gives each thread its own slot, so the table writes below need no lock.
    // Index 8191 is the last one served.
    const int index = m_PageCount.fetch_add(1, std::memory_order_relaxed);
    if (index >= kMaxPages)
    {
        char message[256];
        snprintf(message, sizeof(message), "%s Page Allocator out of memory. Maximum allowed memory: %s", m_Name,
                 kMaximumMemoryText);
        LogWithMode(kModeFatalError, message, kSourceFile, 30);
        return nullptr;
    }
    void* page = AllocateWithLabel(size, m_Label, kPageAlignment, kSourceFile, 36);
    m_Pages[index] = page;
    m_PageSizes[index] = size;
    return page;
}

void PageAllocator::FreeAllPages()
{
    const int count = GetPageCount();
    for (int i = 0; i < count; ++i)
    {
        // Arrays poison the unused end of their page; the memory goes back clean, since the
        // allocator under the label may reuse it without unpoisoning.
        UnpoisonAllocatorMemory(m_Pages[i], m_PageSizes[i]);
        FreeWithLabel(m_Pages[i], m_Label);
        m_Pages[i] = nullptr;
    }
    // With the count back at zero, a second call, such as the destructor's, frees nothing.
    m_PageCount.store(0, std::memory_order_relaxed);
}

int PageAllocator::GetPageCount() const
{
    const int count = m_PageCount.load(std::memory_order_relaxed);
    return count < kMaxPages ? count : kMaxPages;
}

void PageAllocatedArray::Begin(PageAllocator& allocator, size_t size)
{
    m_Allocator = &allocator;
    m_Size = 0;
    m_Data = static_cast<char*>(allocator.AllocatePage(size));
    // A null page gets capacity 0, so Append then refuses any nonzero size.
    m_Capacity = m_Data != nullptr ? static_cast<uint32_t>(size < UINT32_MAX ? size : UINT32_MAX) : 0;
    // Unpoisoned again by FreeAllPages.
    PoisonAllocatorMemory(m_Data, m_Capacity);
}

void* PageAllocatedArray::Append(size_t size)
{
    // Subtracting can't wrap because m_Size never exceeds m_Capacity, whereas adding a huge size
    // could. With 32760 of 32768 bytes used, 8 fit and 9 are refused.
    if (size > m_Capacity - m_Size)
        return nullptr;
    char* start = m_Data + m_Size;
    UnpoisonAllocatorMemory(start, size);
    m_Size += static_cast<uint32_t>(size);
    return start;
}
