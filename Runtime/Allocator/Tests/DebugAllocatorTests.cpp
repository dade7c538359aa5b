/*
 * Exercises an allocator that gives a block its own memory mapping, with the block's end pushed
 * against a guard page so that running past it faults. The tests follow a block through its life:
 * placement and header, lookup by address, release into a quarantine that keeps the range
 * reserved, and return to the system. They also cover the fallback to unguarded blocks once the
 * mapping budget is spent, and a memory manager that sends its labels here. Page placement that
 * must not depend on the host comes from a mapping source of the tests' own, handed to the
 * allocator as a function pointer.
 */
#include "Runtime/Allocator/DebugAllocator.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Allocator/StackAllocator.h"
#include "Runtime/Allocator/TLSAllocator.h"
#include "Runtime/Allocator/Tests/MemoryManagerTestSupport.h"
#include "Tests/ChildSanitizerFaults.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <set>
#include <sys/mman.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace DebugAllocatorTestsLocal
{
// Stands in for a system that puts every mapping below the one before, as a top-down address
// space does (whatever address the allocator might wish for). The mappings come from a reservation of its own, so the
// placement is the same on every host and an address is never given twice.
class DescendingMappings
{
public:
    // 64 MiB of address space. Ranges are not reused, so this bounds the sum of all mappings one
    // test may request, released ones included.
    static constexpr size_t kReservation = size_t(64) << 20;

    DescendingMappings()
    {
        // PROT_NONE with MAP_NORESERVE claims addresses without committing memory; Map later
        // replaces parts of it with usable pages.
        void* reserved = mmap(nullptr, kReservation, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        s_Low = reserved != MAP_FAILED ? reinterpret_cast<uintptr_t>(reserved) : 0;
        s_Next = s_Low != 0 ? s_Low + kReservation : 0;
    }
    // Unmaps the whole reservation, including holes where the allocator has already unmapped a
    // range, which munmap accepts. An allocator using Map must be gone by then, so the tests
    // declare this object before the allocator.
    ~DescendingMappings()
    {
        if (s_Low != 0)
            munmap(reinterpret_cast<void*>(s_Low), kReservation);
        s_Low = s_Next = 0;
    }
    bool IsReady() const { return s_Low != 0; }
    bool Holds(const void* p) const
    {
        const uintptr_t address = reinterpret_cast<uintptr_t>(p);
        return address >= s_Low && address < s_Low + kReservation;
    }

    // Carves the next range off the top of what is left: with 4096-byte pages, a first request for
    // 8192 bytes gets the last two pages of the reservation and the next one ends where those
    // begin. The size must be a multiple of the page size, since MAP_FIXED needs a page-aligned
    // address. It takes no lock, so one thread at a time may call it.
    static void* Map(size_t size)
    {
        // Compared before subtracting, so s_Next cannot drop below s_Low. Without a reservation
        // both are 0 and any request for a byte or more gets null.
        if (s_Next - s_Low < size)
            return nullptr;
        s_Next -= size;
        void* mapped = mmap(reinterpret_cast<void*>(s_Next), size, PROT_READ | PROT_WRITE,
                            MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0);
        return mapped != MAP_FAILED ? mapped : nullptr;
    }

private:
    // Static because Map is passed as a plain function pointer and has no object to read from. Two
    // live instances would overwrite each other's range.
    static inline uintptr_t s_Low = 0;
    static inline uintptr_t s_Next = 0;
};

// Whether the page at start is mapped, with or without access (mincore fails on unmapped pages).
bool IsMapped(uintptr_t start)
{
    unsigned char residency = 0;
    // The result alone answers the question; the residency byte is just needed by the call. The
    // address must be the start of a page, or mincore fails for that reason instead.
    return mincore(reinterpret_cast<void*>(start), static_cast<size_t>(getpagesize()), &residency) == 0;
}
} // namespace DebugAllocatorTestsLocal

TEST(DebugAllocator, PlacesTheBlockEndAgainstTheGuardWhenAllocating)
{
    DebugAllocator allocator("TEST_DEBUG", DebugAllocator::kNoAccessGuard);
    const size_t page = allocator.GetPageSize();
    struct Case
    {
        size_t size;
        size_t alignment;
    };
    // The sizes lie around the page boundaries, and the last alignment is a whole page on common
    // systems, so the gap before the guard ranges from none to almost a page.
    const Case cases[] = {{1, 16}, {64, 16}, {page - 8, 16}, {page, 64}, {3 * page + 5, 32}, {100, 4096}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "size=" << c.size << " alignment=" << c.alignment);
        char* block = static_cast<char*>(allocator.Allocate(c.size, c.alignment));
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % c.alignment, 0u);
        uintptr_t start = 0;
        size_t size = 0;
        ASSERT_TRUE(allocator.GetMapping(block, start, size));
        // Room for the block, its alignment slack, the header and the guard, cut down to whole
        // pages. With 4096-byte pages, 1 byte at alignment 16 gives 8224, cut to 8192: one page
        // for header and block, one for the guard. A full page at alignment 64 gives 12367, cut to
        // 12288, or three pages.
        EXPECT_EQ(size, (c.size + c.alignment + 2 * page + 15) & ~(page - 1));
        const uintptr_t guard = start + size - page;
        const uintptr_t end = reinterpret_cast<uintptr_t>(block) + c.size;
        EXPECT_LE(end, guard);
        // The start is rounded down to the alignment, which can leave a gap: 1 byte at alignment
        // 16 starts 16 bytes before the guard and ends 15 before it. A size that is a multiple of
        // the alignment leaves none.
        EXPECT_LT(guard - end, c.alignment); // within the alignment slack of the guard
        EXPECT_GE(reinterpret_cast<uintptr_t>(block) - DebugAllocator::kHeaderSize, start);
        uint32_t marker = 0;
        // The marker is the last four bytes of the header, directly before the block, where a
        // write just below the block would hit it.
        memcpy(&marker, block - 4, sizeof(marker));
        EXPECT_EQ(marker, DebugAllocator::kMarker);
        EXPECT_EQ(allocator.GetPtrSize(block), c.size);
        memset(block, 0x5A, c.size); // the whole block is writable
        allocator.Deallocate(block);
    }
    EXPECT_EQ(allocator.GetAllocatedMemorySize(), 0u);
    EXPECT_EQ(allocator.GetNumberOfAllocations(), 0);
}

TEST(DebugAllocator, AnswersOwnershipFromItsRecordWhenAskedAboutAnyPointer)
{
    DebugAllocator allocator("TEST_DEBUG", DebugAllocator::kNoAccessGuard);
    char* block = static_cast<char*>(allocator.Allocate(32, 16));
    // A foreign pointer at the start of a page whose predecessor is unmapped would fault if its
    // preceding bytes were read.
    const size_t page = allocator.GetPageSize();
    char* lonely = static_cast<char*>(allocator.Allocate(page, 16));
    uintptr_t start = 0;
    size_t size = 0;
    ASSERT_TRUE(allocator.GetMapping(lonely, start, size));
    EXPECT_FALSE(allocator.Contains(reinterpret_cast<void*>(start)));
    int local = 0;
    EXPECT_FALSE(allocator.Contains(&local));
    EXPECT_FALSE(allocator.Contains(nullptr));
    // Only the exact address handed out counts as owned; a pointer into the middle of a live block
    // does not.
    EXPECT_FALSE(allocator.Contains(block + 16));
    EXPECT_TRUE(allocator.Contains(block));
    // A foreign pointer is turned down with false and left alone, so a caller can offer it to
    // another allocator.
    EXPECT_FALSE(allocator.TryDeallocate(&local));
    EXPECT_TRUE(allocator.TryDeallocate(block));
    EXPECT_FALSE(allocator.Contains(block));
    EXPECT_EQ(allocator.GetPtrSize(block), 0u);
    allocator.Deallocate(lonely);
}

TEST(DebugAllocator, NeverReturnsAReleasedAddressWhenAllocatingAgain)
{
    DebugAllocator allocator("TEST_DEBUG", DebugAllocator::kNoAccessGuard);
    std::set<uintptr_t> seen;
    for (int round = 0; round < 200; ++round)
    {
        // Sizes cycle through 16, 116, 216, 316 and 416. With 4096-byte pages each needs the same
        // two-page mapping, so the range released a round earlier would fit exactly if it were
        // reused.
        void* block = allocator.Allocate(static_cast<size_t>(16 + round % 5 * 100), 16);
        ASSERT_NE(block, nullptr);
        EXPECT_TRUE(seen.insert(reinterpret_cast<uintptr_t>(block)).second) << "round " << round;
        allocator.Deallocate(block);
    }
}

TEST(DebugAllocator, ServesEveryBlockWhenTheSystemPutsEachMappingBelowTheLast)
{
    DebugAllocatorTestsLocal::DescendingMappings system;
    ASSERT_TRUE(system.IsReady());
    DebugAllocator allocator("TEST_DEBUG", DebugAllocator::kNoAccessGuard, &DebugAllocatorTestsLocal::DescendingMappings::Map);
    std::set<uintptr_t> seen;
    void* blocks[64];
    for (int i = 0; i < 64; ++i)
    {
        SCOPED_TRACE(testing::Message() << "block " << i);
        const size_t size = static_cast<size_t>(16 + i * 97);
        blocks[i] = allocator.Allocate(size, 16);
        ASSERT_NE(blocks[i], nullptr);
        // A block from the unguarded heap fallback would also be non-null, so this shows that it
        // really came from the descending source.
        EXPECT_TRUE(system.Holds(blocks[i]));
        EXPECT_TRUE(seen.insert(reinterpret_cast<uintptr_t>(blocks[i])).second);
        memset(blocks[i], 0x3C, size);
        if (i % 2 == 1)
        {
            allocator.Deallocate(blocks[i - 1]); // released ranges between live ones
            blocks[i - 1] = nullptr;
        }
    }
    // Blocks released in the loop above were set to null, so none is released twice here; the 32
    // with odd indices are still live.
    for (void* block : blocks)
        allocator.Deallocate(block);
    EXPECT_EQ(allocator.GetNumberOfAllocations(), 0);
}

TEST(DebugAllocator, KeepsAReleasedRangeReservedUntilItLeavesTheQuarantine)
{
    using DebugAllocatorTestsLocal::IsMapped;
    // This source never hands out an address again, so no later block can land on the first one's
    // range and make it look mapped after its release.
    DebugAllocatorTestsLocal::DescendingMappings system;
    ASSERT_TRUE(system.IsReady());
    DebugAllocator allocator("TEST_DEBUG", DebugAllocator::kNoAccessGuard, &DebugAllocatorTestsLocal::DescendingMappings::Map);
    void* first = allocator.Allocate(100, 16);
    uintptr_t start = 0;
    size_t size = 0;
    ASSERT_TRUE(allocator.GetMapping(first, start, size));
    allocator.Deallocate(first);
    EXPECT_TRUE(IsMapped(start)) << "reserved while quarantined";
    // The first block is already in the quarantine. After kQuarantineRanges - 1 further releases
    // the quarantine is exactly full with that range as its oldest, and the last pass of the loop
    // pushes it out.
    for (size_t i = 1; i <= DebugAllocator::kQuarantineRanges; ++i)
    {
        void* block = allocator.Allocate(100, 16);
        ASSERT_NE(block, nullptr);
        allocator.Deallocate(block);
        if (i == DebugAllocator::kQuarantineRanges - 1)
        {
            EXPECT_TRUE(IsMapped(start)) << "the oldest of a full quarantine";
        }
    }
    EXPECT_FALSE(IsMapped(start)) << "pushed out by one release more: back to the system";
}

TEST(DebugAllocator, ServesBlocksWithoutAGuardOnceItsMappingBudgetIsUsedUp)
{
    // A guard splits a block's mapping in two entries; without one it takes one.
    struct Case
    {
        DebugAllocator::ProtectionMode mode;
        size_t guardedWithinTen;
    };
    // With a budget of 10 entries, guarded blocks cost two each and five fit; without a guard a
    // block costs one and ten fit.
    const Case cases[] = {{DebugAllocator::kNoAccessGuard, 5}, {DebugAllocator::kReadOnlyGuard, 5}, {DebugAllocator::kNoGuard, 10}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(static_cast<int>(c.mode));
        DebugAllocator allocator("TEST_DEBUG", c.mode, nullptr, 10);
        std::vector<char*> blocks;
        // The three blocks past the budget must still be served, so running out of it costs the
        // guard and not the allocation.
        for (size_t i = 0; i < c.guardedWithinTen + 3; ++i)
        {
            // Each block has its own size, so a size looked up for the wrong block would show. The
            // alignments alternate so that the unguarded blocks have to honour 64 as well as 16.
            const size_t size = 100 + i;
            const size_t alignment = i % 2 == 0 ? 16 : 64;
            char* block = static_cast<char*>(allocator.Allocate(size, alignment));
            ASSERT_NE(block, nullptr);
            EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % alignment, 0u);
            memset(block, 0x5A, size);
            EXPECT_TRUE(allocator.Contains(block));
            EXPECT_EQ(allocator.GetPtrSize(block), size);
            uintptr_t start = 0;
            size_t mapped = 0;
            // Unguarded blocks have no mapping of their own to report, which is how the test tells
            // the two kinds apart.
            EXPECT_EQ(allocator.GetMapping(block, start, mapped), i < c.guardedWithinTen) << "block " << i;
            blocks.push_back(block);
        }
        EXPECT_EQ(allocator.GetUnguardedBlockCount(), 3u);

        // A released heap block is forgotten; a released guarded one makes room again, its
        // quarantined range given back first.
        allocator.Deallocate(blocks.back());
        EXPECT_FALSE(allocator.Contains(blocks.back()));
        EXPECT_EQ(allocator.GetUnguardedBlockCount(), 2u);
        blocks.pop_back();
        // The front block is one of the guarded ones. In the guarded modes the four left hold 8 of
        // the 10 entries, so the next block needs the last two, and it can have them only if the
        // quarantined range gives up its share.
        allocator.Deallocate(blocks.front());
        // Dropped from the list so the clean-up loop does not release it a second time.
        blocks.erase(blocks.begin());
        void* again = allocator.Allocate(32, 16);
        uintptr_t start = 0;
        size_t mapped = 0;
        EXPECT_TRUE(allocator.GetMapping(again, start, mapped));
        EXPECT_EQ(allocator.GetUnguardedBlockCount(), 2u);
        allocator.Deallocate(again);
        for (char* block : blocks)
            allocator.Deallocate(block);
        EXPECT_EQ(allocator.GetUnguardedBlockCount(), 0u);
    }
}

TEST(DebugAllocator, BudgetsHalfTheSystemsMappingLimitWhenGivenNoBudget)
{
    DebugAllocator allocator("TEST_DEBUG", DebugAllocator::kNoAccessGuard);
    FILE* file = fopen("/proc/sys/vm/max_map_count", "r");
    // Linux's usual default, used when the file cannot be opened or read; the expected budget is
    // then 32765.
    size_t limit = 65530;
    if (file != nullptr)
    {
        unsigned long read = 0;
        if (fscanf(file, "%lu", &read) == 1)
            limit = read;
        fclose(file);
    }
    EXPECT_EQ(allocator.GetMappingBudget(), limit / 2);
}

TEST(DebugAllocator, KeepsTheOldBlockWhenReallocatingMovesIt)
{
    DebugAllocator allocator("TEST_DEBUG", DebugAllocator::kNoAccessGuard);
    char* block = static_cast<char*>(allocator.Allocate(10, 16));
    memcpy(block, "0123456789", 10);
    // Growing copies the 10 old bytes and shrinking copies the 4 that still fit, so the smaller of
    // the two sizes decides. The bytes past the old end are not checked, as nothing has written
    // them.
    char* grown = static_cast<char*>(allocator.Reallocate(block, 5000, 16));
    ASSERT_NE(grown, nullptr);
    EXPECT_EQ(memcmp(grown, "0123456789", 10), 0);
    EXPECT_FALSE(allocator.Contains(block));
    char* shrunk = static_cast<char*>(allocator.Reallocate(grown, 4, 16));
    EXPECT_EQ(memcmp(shrunk, "0123", 4), 0);
    EXPECT_EQ(allocator.GetPtrSize(shrunk), 4u);
    allocator.Deallocate(shrunk);
}

// Each thread holds all its blocks before it releases the first, so up to 2400 can be live at
// once. A thread looks up and releases its own blocks only, and the totals are read after the
// joins, when nobody changes them any more.
TEST(DebugAllocator, TracksManyBlocksWhenThreadsAllocateTogether)
{
    DebugAllocator allocator("TEST_DEBUG", DebugAllocator::kNoAccessGuard);
    constexpr int kThreads = 4;
    constexpr int kBlocks = 600; // past the first table's size, so it grows while others look up
    std::thread threads[kThreads];
    for (int t = 0; t < kThreads; ++t)
    {
        threads[t] = std::thread(
            [&allocator, t]
            {
                void* blocks[kBlocks];
                for (int i = 0; i < kBlocks; ++i)
                {
                    blocks[i] = allocator.Allocate(static_cast<size_t>(8 + t), 16);
                    memset(blocks[i], t, static_cast<size_t>(8 + t));
                }
                for (int i = 0; i < kBlocks; ++i)
                {
                    EXPECT_TRUE(allocator.Contains(blocks[i]));
                    allocator.Deallocate(blocks[i]);
                }
            });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(allocator.GetNumberOfAllocations(), 0);
    EXPECT_EQ(allocator.GetReservedMemorySize(), 0u);
}

TEST(DebugAllocator, ReadsTheProtectionModeWhenTheOptionHasAValue)
{
    struct Case
    {
        const char* value;
        DebugAllocator::ProtectionMode mode;
    };
    // Null, empty and unknown values all end in the strictest mode, so a mistyped option does not
    // switch the guard off. "10" gives the same mode as "1".
    const Case cases[] = {{nullptr, DebugAllocator::kNoAccessGuard}, {"", DebugAllocator::kNoAccessGuard},
                          {"0", DebugAllocator::kNoGuard},           {"1", DebugAllocator::kReadOnlyGuard},
                          {"10", DebugAllocator::kReadOnlyGuard},    {"2", DebugAllocator::kNoAccessGuard},
                          {"x", DebugAllocator::kNoAccessGuard}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "value=" << (c.value != nullptr ? c.value : "(none)"));
        EXPECT_EQ(DebugAllocator::ProtectionModeFromOption(c.value), c.mode);
    }
}

TEST(DebugAllocator, LetsReadsPassTheEndWhenTheGuardIsReadOnly)
{
    DebugAllocator allocator("TEST_DEBUG", DebugAllocator::kReadOnlyGuard);
    // 64 is a multiple of the alignment, so the block ends right at the guard and block[64] is the
    // guard's first byte. The volatile keeps the compiler from dropping the read.
    volatile char* block = static_cast<char*>(allocator.Allocate(64, 16));
    EXPECT_EQ(block[64], 0); // the guard page reads as zeros
    allocator.Deallocate(const_cast<char*>(block));
}

TEST(DebugAllocatorDeathTest, DiesWhenWritingIntoTheGuardPage)
{
    // Under AddressSanitizer the guard page's fault ends the child through its report.
    const ExpectedChildSanitizerFaults expected;
    struct Case
    {
        DebugAllocator::ProtectionMode mode;
        size_t size;
    };
    // Sizes that are multiples of the alignment end right at the guard.
    for (const Case c : {Case{DebugAllocator::kNoAccessGuard, 64}, Case{DebugAllocator::kNoAccessGuard, 4096},
                         Case{DebugAllocator::kReadOnlyGuard, 48}})
    {
        SCOPED_TRACE(testing::Message() << "mode=" << c.mode << " size=" << c.size);
        // The statement runs in a child process, so the allocator is built inside it and the fault
        // does not touch this one. The empty pattern accepts whatever the child prints.
        EXPECT_DEATH(
            {
                DebugAllocator allocator("TEST_DEBUG", c.mode);
                volatile char* block = static_cast<char*>(allocator.Allocate(c.size, 16));
                block[c.size - 1] = 1;
                block[c.size] = 1;
            },
            "");
    }
}

TEST(DebugAllocatorDeathTest, DiesWhenTouchingAReleasedBlock)
{
    // Under AddressSanitizer the guard page's fault ends the child through its report.
    const ExpectedChildSanitizerFaults expected;
    // The released range stays mapped in the quarantine but can no longer be written, so the
    // second write faults instead of reaching memory given to someone else. Without volatile the
    // compiler could drop either write.
    EXPECT_DEATH(
        {
            DebugAllocator allocator("TEST_DEBUG", DebugAllocator::kNoAccessGuard);
            volatile char* block = static_cast<char*>(allocator.Allocate(32, 16));
            block[0] = 1;
            allocator.Deallocate(const_cast<char*>(block));
            block[0] = 2;
        },
        "");
}

namespace DebugAllocatorTestsLocal
{
// The thread temporary allocators of all managers share one slot per thread. Under the debug
// allocator a private manager gives this thread no stack, so at its clean-up it would take the
// process manager's for its own: the slot is emptied for the test and put back afterwards.
class ThreadStackSlotAside
{
public:
    // The slot is saved before it is emptied; members are initialised ahead of the constructor's
    // body. As the slot belongs to the calling thread, the object must be destroyed on the thread
    // that made it.
    ThreadStackSlotAside() : m_Saved(TLSAllocatorSlot::Get()) { TLSAllocatorSlot::Set(nullptr); }
    ~ThreadStackSlotAside() { TLSAllocatorSlot::Set(m_Saved); }

private:
    void* m_Saved;
};
} // namespace DebugAllocatorTestsLocal

TEST(DebugAllocator, ServesEveryLabelWhenTheManagerIsAskedForIt)
{
    // Declared before the manager and so destroyed after it: the slot must stay empty until the
    // manager has finished its clean-up.
    DebugAllocatorTestsLocal::ThreadStackSlotAside slotAside;
    MemoryManagerTestSupport::PrivateMemoryManager manager;
    // The request comes before InitializeMainThread, so that the choice is known when the manager
    // sets itself up.
    manager->RequestDebugAllocator(DebugAllocator::kReadOnlyGuard);
    manager->InitializeMainThread();
    ASSERT_TRUE(manager->IsUsingDebugAllocator());
    // The global new and delete would otherwise serve blocks the debug allocator never sees.
    EXPECT_EQ(manager->GetNewDeleteSmallBlocks(), nullptr);
    // kMemTempAlloc is not in this list; it is tried below on a thread of its own.
    for (MemLabelId label : {kMemNewDelete, kMemBaseObject, kMemTexture, kMemDefault, kMemTempJob1Frame})
    {
        SCOPED_TRACE(testing::Message() << "label=" << label.identifier);
        BaseAllocator* allocator = manager->GetAllocator(label);
        ASSERT_NE(allocator, nullptr);
        EXPECT_STREQ(allocator->GetName(), "ALLOC_DEBUG");
        void* block = manager->Allocate(40, 16, label, 0, __FILE__, __LINE__);
        EXPECT_EQ(manager->GetAllocatorContaining(block), allocator);
        manager->Deallocate(block, label);
        EXPECT_EQ(manager->GetAllocatorContaining(block), nullptr);
    }
    // The cast is unchecked and relies on the assertion above that the debug allocator is in use.
    EXPECT_EQ(static_cast<DebugAllocator*>(manager->GetAllocator(kMemDefault))->GetProtectionMode(),
              DebugAllocator::kReadOnlyGuard);

    // A thread of its own has no stack allocator here, so TempAlloc lands in the debug allocator.
    std::thread thread(
        [&manager]
        {
            void* scratch = manager->Allocate(24, 16, kMemTempAlloc, 0, __FILE__, __LINE__);
            const BaseAllocator* owner = manager->GetAllocatorContaining(scratch);
            // Falls back to a text when no owner is found, so the test reports a mismatch instead
            // of calling through a null pointer.
            EXPECT_STREQ(owner != nullptr ? owner->GetName() : "(none)", "ALLOC_DEBUG");
            manager->Deallocate(scratch, kMemTempAlloc);
        });
    thread.join();
    // Read after the join, so it covers the other thread's block too.
    EXPECT_EQ(manager->GetAllocator(kMemDefault)->GetNumberOfAllocations(), 0);
}
