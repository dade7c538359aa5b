#include "Runtime/Allocator/PagedBlocks.h"

#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/Allocator/AsanPoisoning.h"
#include "Runtime/ThreadPrimitives/Mutex.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>

namespace PagedBlocksCpp
{
constexpr int kClassCount = 24;
// 16-byte steps to 256, then four sizes a doubling up to kLargestPooled.
constexpr uint32_t kClassSizes[kClassCount] = {16,  32,  48,  64,  80,  96,  112, 128, 144, 160, 176, 192,
                                               208, 224, 240, 256, 320, 384, 448, 512, 640, 768, 896, 1024};
static_assert(kClassSizes[kClassCount - 1] == PagedBlocks::kLargestPooled);
// Labels with pages of their own; a further label's requests take engine blocks.
constexpr int kMaxLabels = 8;
// The page's record, then its blocks (aligned to kAlignment: the record's size and every class are
// multiples of it).
constexpr size_t kHeaderSize = 64;
// Page addresses in the pool's lists and table are kept with this added (no heap address comes near
// it, so nothing wraps and the table stays in address order), so that the leak check does not count a
// page as reachable through them: a page none of whose blocks anyone refers to is reported.
constexpr uintptr_t kDisguise = 0x5a5a000000000000ull;

struct LabelPages;

struct Page
{
    uintptr_t nextWithRoom = 0; // disguised: the label's pages of this size with room, in address order
    uintptr_t previousWithRoom = 0;
    void* freeBlocks = nullptr; // each free block's first word links the next
    LabelPages* owner = nullptr;
    uint32_t blockSize = 0;
    uint32_t capacity = 0;
    uint32_t used = 0;
    uint32_t carved = 0; // blocks ever taken from the untouched end of the page
    int32_t sizeClass = 0;
    bool hasRoom = false;
};
static_assert(sizeof(Page) <= kHeaderSize);

uintptr_t Disguise(const Page* page)
{
    return page == nullptr ? 0 : reinterpret_cast<uintptr_t>(page) + kDisguise;
}

Page* Reveal(uintptr_t disguised)
{
    return disguised == 0 ? nullptr : reinterpret_cast<Page*>(disguised - kDisguise);
}

struct LabelPages
{
    MemLabelId label{};
    uintptr_t withRoom[kClassCount] = {}; // disguised list heads
    size_t pageCount = 0;
};

// Guarded by mutex.
struct Pool
{
    Mutex mutex;
    LabelPages labels[kMaxLabels];
    int labelCount = 0;
    // Every page, disguised, in address order: finds the page of a block.
    uintptr_t* pages = nullptr;
    size_t pageCount = 0;
    size_t pageCapacity = 0;
};

// Never destroyed: blocks may come back from objects that outlive every static destructor.
Pool& GetPool()
{
    alignas(Pool) static unsigned char s_Storage[sizeof(Pool)];
    static Pool* s_Pool = new (s_Storage) Pool();
    return *s_Pool;
}

int SizeClassOf(size_t size)
{
    if (size <= 256)
        return size == 0 ? 0 : static_cast<int>((size - 1) / 16);
    int sizeClass = 16;
    while (kClassSizes[sizeClass] < size)
        ++sizeClass;
    return sizeClass;
}

LabelPages* FindLabel(Pool& pool, MemLabelId label, bool add)
{
    for (int i = 0; i < pool.labelCount; ++i)
        if (pool.labels[i].label.identifier == label.identifier)
            return &pool.labels[i];
    if (!add || pool.labelCount == kMaxLabels)
        return nullptr;
    LabelPages& added = pool.labels[pool.labelCount++];
    added.label = label;
    return &added;
}

// The page the block lies on, or null.
Page* FindPage(const Pool& pool, const void* block)
{
    const uintptr_t disguised = reinterpret_cast<uintptr_t>(block) + kDisguise;
    const uintptr_t* after = std::upper_bound(pool.pages, pool.pages + pool.pageCount, disguised);
    if (after == pool.pages)
        return nullptr;
    const uintptr_t start = *(after - 1);
    return disguised - start < PagedBlocks::kPageSize ? Reveal(start) : nullptr;
}

bool AddToTable(Pool& pool, const Page& page)
{
    if (pool.pageCount == pool.pageCapacity)
    {
        const size_t capacity = std::max<size_t>(64, pool.pageCapacity * 2);
        void* grown = AllocateWithLabel(capacity * sizeof(uintptr_t), kMemManager, alignof(uintptr_t), __FILE__, __LINE__);
        if (grown == nullptr)
            return false;
        if (pool.pageCount != 0)
            std::memcpy(grown, pool.pages, pool.pageCount * sizeof(uintptr_t));
        FreeWithLabel(pool.pages, kMemManager);
        pool.pages = static_cast<uintptr_t*>(grown);
        pool.pageCapacity = capacity;
    }
    const uintptr_t disguised = Disguise(&page);
    uintptr_t* at = std::lower_bound(pool.pages, pool.pages + pool.pageCount, disguised);
    std::memmove(at + 1, at, static_cast<size_t>(pool.pages + pool.pageCount - at) * sizeof(uintptr_t));
    *at = disguised;
    ++pool.pageCount;
    return true;
}

void RemoveFromTable(Pool& pool, const Page& page)
{
    uintptr_t* at = std::lower_bound(pool.pages, pool.pages + pool.pageCount, Disguise(&page));
    std::memmove(at, at + 1, static_cast<size_t>(pool.pages + pool.pageCount - at - 1) * sizeof(uintptr_t));
    if (--pool.pageCount == 0)
    {
        // The table goes with the last page, so that a label's blocks all given back leave nothing.
        FreeWithLabel(pool.pages, kMemManager);
        pool.pages = nullptr;
        pool.pageCapacity = 0;
    }
}

void AddWithRoom(LabelPages& owner, Page& page)
{
    Page* previous = nullptr;
    Page* next = Reveal(owner.withRoom[page.sizeClass]);
    while (next != nullptr && next < &page)
    {
        previous = next;
        next = Reveal(next->nextWithRoom);
    }
    page.previousWithRoom = Disguise(previous);
    page.nextWithRoom = Disguise(next);
    if (previous != nullptr)
        previous->nextWithRoom = Disguise(&page);
    else
        owner.withRoom[page.sizeClass] = Disguise(&page);
    if (next != nullptr)
        next->previousWithRoom = Disguise(&page);
    page.hasRoom = true;
}

void RemoveWithRoom(LabelPages& owner, Page& page)
{
    Page* previous = Reveal(page.previousWithRoom);
    Page* next = Reveal(page.nextWithRoom);
    if (previous != nullptr)
        previous->nextWithRoom = page.nextWithRoom;
    else
        owner.withRoom[page.sizeClass] = page.nextWithRoom;
    if (next != nullptr)
        next->previousWithRoom = page.previousWithRoom;
    page.nextWithRoom = 0;
    page.previousWithRoom = 0;
    page.hasRoom = false;
}

Page* AddPage(Pool& pool, LabelPages& owner, int sizeClass)
{
    void* memory = AllocateWithLabel(PagedBlocks::kPageSize, owner.label, PagedBlocks::kAlignment, __FILE__, __LINE__);
    if (memory == nullptr)
        return nullptr;
    Page* page = new (memory) Page();
    if (!AddToTable(pool, *page))
    {
        FreeWithLabel(memory, owner.label);
        return nullptr;
    }
    page->owner = &owner;
    page->sizeClass = sizeClass;
    page->blockSize = kClassSizes[sizeClass];
    page->capacity = static_cast<uint32_t>((PagedBlocks::kPageSize - kHeaderSize) / page->blockSize);
    PoisonAllocatorMemory(static_cast<char*>(memory) + kHeaderSize, PagedBlocks::kPageSize - kHeaderSize);
    ++owner.pageCount;
    AddWithRoom(owner, *page);
    return page;
}

void RemovePage(Pool& pool, Page& page)
{
    LabelPages& owner = *page.owner;
    if (page.hasRoom)
        RemoveWithRoom(owner, page);
    RemoveFromTable(pool, page);
    --owner.pageCount;
    UnpoisonAllocatorMemory(&page, PagedBlocks::kPageSize);
    FreeWithLabel(&page, owner.label);
}

void* TakeBlock(LabelPages& owner, Page& page)
{
    void* block;
    if (page.freeBlocks != nullptr)
    {
        block = page.freeBlocks;
        UnpoisonAllocatorMemory(block, sizeof(void*));
        page.freeBlocks = *static_cast<void**>(block);
    }
    else
        block = reinterpret_cast<char*>(&page) + kHeaderSize + static_cast<size_t>(page.carved++) * page.blockSize;
    if (++page.used == page.capacity)
        RemoveWithRoom(owner, page);
    return block;
}

void GiveBlock(Pool& pool, Page& page, void* block)
{
    if (--page.used == 0)
    {
        RemovePage(pool, page);
        return;
    }
    UnpoisonAllocatorMemory(block, sizeof(void*));
    *static_cast<void**>(block) = page.freeBlocks;
    page.freeBlocks = block;
    PoisonAllocatorMemory(block, page.blockSize);
    if (!page.hasRoom)
        AddWithRoom(*page.owner, page);
}
} // namespace PagedBlocksCpp

void* PagedBlocks::Allocate(size_t size, size_t alignment, MemLabelId label)
{
    using namespace PagedBlocksCpp;
    if (size <= kLargestPooled && alignment <= kAlignment)
    {
        Pool& pool = GetPool();
        Mutex::AutoLock lock(pool.mutex);
        if (LabelPages* owner = FindLabel(pool, label, true))
        {
            const int sizeClass = SizeClassOf(size);
            Page* page = Reveal(owner->withRoom[sizeClass]);
            if (page == nullptr)
                page = AddPage(pool, *owner, sizeClass);
            if (page == nullptr)
                return nullptr;
            void* block = TakeBlock(*owner, *page);
            UnpoisonAllocatorMemory(block, size);
            return block;
        }
    }
    return AllocateWithLabel(size, label, alignment, __FILE__, __LINE__);
}

void PagedBlocks::Deallocate(void* block, MemLabelId label)
{
    using namespace PagedBlocksCpp;
    if (block == nullptr)
        return;
    {
        Pool& pool = GetPool();
        Mutex::AutoLock lock(pool.mutex);
        if (Page* page = FindPage(pool, block))
        {
            GiveBlock(pool, *page, block);
            return;
        }
    }
    FreeWithLabel(block, label);
}

const void* PagedBlocks::PageOf(const void* block)
{
    using namespace PagedBlocksCpp;
    if (block == nullptr)
        return nullptr;
    Pool& pool = GetPool();
    Mutex::AutoLock lock(pool.mutex);
    return FindPage(pool, block);
}

size_t PagedBlocks::GetPageCount(MemLabelId label)
{
    using namespace PagedBlocksCpp;
    Pool& pool = GetPool();
    Mutex::AutoLock lock(pool.mutex);
    const LabelPages* owner = FindLabel(pool, label, false);
    return owner != nullptr ? owner->pageCount : 0;
}
