/*
 * Hands out memory by adding to one 64-bit pair per block, so that reserving bytes and counting
 * the allocation are a single step without a lock. A caller that finds its block full takes the
 * mutex, undoes its reservation and lets AcquireBlock pick, create or enlarge another block; if
 * that fails, the overflow hooks serve the request. Deallocate tells block from overflow by the
 * header word alone and lowers the live count, and only a live count of zero lets a block be
 * emptied. Allocating threads reach a block through m_CurrentBlock, so it is stored after
 * everything else about the block.
 */
#include "Runtime/Allocator/ThreadsafeLinearAllocator.h"

#include "Runtime/Allocator/AsanPoisoning.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Logging/LogAssert.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

namespace ThreadsafeLinearAllocatorFile
{
constexpr const char* kReportFile = "Runtime/Allocator/ThreadsafeLinearAllocator";
constexpr const char kDebugHint[] =
    "To Debug, enable the define: TLA_DEBUG_STACK_LEAK in ThreadsafeLinearAllocator.cpp. "
    "This will output the callstacks of the leaked allocations";

constexpr uint64_t kLiveMarker = 0xD06F0D;
constexpr uint64_t kReleasedMarker = 0xCDCDCD;
constexpr uint64_t kMarkerMask = 0xFFFFFFull << 32;
constexpr uint64_t kOverflowFlag = 1ull << 8;
// Masks the distance before it is shifted up and after it is shifted down, so it can spill neither
// into the overflow flag nor into the marker.
constexpr uint64_t kDistanceMask = 0x7FFFFF; // 23 bits from bit 9
constexpr size_t kHeaderSize = 16;

// The live count sits in the high half of a block's (used, live) pair.
constexpr uint64_t kLiveUnit = 1ull << 32;
constexpr uint64_t kUsedMask = 0xFFFFFFFFull;
// Added to a block's used offset while its memory is replaced: every allocation that reaches the
// block meanwhile sees it full (no block is anywhere near 1 GB) and takes its reservation back.
constexpr uint64_t kParkedUsed = 1ull << 30;
// The header keeps the block index in 8 bits.
constexpr int32_t kMaxIndexableBlocks = 256;

inline uint32_t LiveOf(uint64_t pair)
{
    return static_cast<uint32_t>(pair >> 32);
}

// The header is copied bytewise because it may be unaligned: with an alignment of 1, a pointer is
// simply 16 bytes past wherever the previous reservation ended.
inline uint64_t ReadWord(const char* at)
{
    uint64_t value;
    memcpy(&value, at, sizeof(value));
    return value;
}

inline void WriteWord(char* at, uint64_t value)
{
    memcpy(at, &value, sizeof(value));
}

// The line is a constant chosen by each caller, not the position of the call in this source.
void Report(const char* message, int line, int32_t mode)
{
    LogWithMode(mode, message, kReportFile, line);
}
} // namespace ThreadsafeLinearAllocatorFile

ThreadsafeLinearAllocator::ThreadsafeLinearAllocator(const char* name, int32_t blockSize, int32_t maxBlockCount,
                                                     int32_t lifetime, bool checkLifetimes)
    : BaseAllocator(name), m_BlockSize(blockSize), m_MaxAllocation(blockSize * kMaxAllocationBlocks),
      m_MaxBlockCount(std::min(maxBlockCount, ThreadsafeLinearAllocatorFile::kMaxIndexableBlocks)),
      m_Lifetime(lifetime), m_CheckLifetimes(checkLifetimes)
{
    // The table is sized once and never grows or moves, so other threads can index it and keep a
    // Block reference without the mutex.
    m_Blocks = static_cast<Block*>(malloc(sizeof(Block) * static_cast<size_t>(m_MaxBlockCount)));
    if (m_Blocks == nullptr)
        m_MaxBlockCount = 0; // every request overflows, which still serves it
    for (int32_t i = 0; i < m_MaxBlockCount; ++i)
        new (&m_Blocks[i]) Block();
    Mutex::AutoLock lock(m_BlockMutex);
    // The result can be ignored: on failure m_CurrentBlock stays -1 and requests go to overflow. A
    // need of 0 yields a block of the standard size.
    AcquireBlock(0);
}

ThreadsafeLinearAllocator::~ThreadsafeLinearAllocator()
{
    Mutex::AutoLock lock(m_BlockMutex);
    const int64_t count = m_BlockCount.load(std::memory_order_acquire);
    // Only the first count entries own memory, while all m_MaxBlockCount entries were constructed;
    // hence the two separate loops. Memory is unpoisoned before it goes back to the system heap.
    for (int64_t i = 0; i < count; ++i)
    {
        char* memory = m_Blocks[i].memory.load(std::memory_order_relaxed);
        UnpoisonAllocatorMemory(memory, static_cast<size_t>(m_Blocks[i].size.load(std::memory_order_relaxed)));
        free(memory);
    }
    for (int32_t i = 0; i < m_MaxBlockCount; ++i)
        m_Blocks[i].~Block();
    m_BlockCount.store(0, std::memory_order_release);
    m_CurrentBlock.store(-1, std::memory_order_release);
    free(m_Blocks);
    m_Blocks = nullptr;
}

void* ThreadsafeLinearAllocator::AllocateOverflow(size_t size)
{
    // Alignment 16 is enough for any request, because the size passed in already includes the
    // padding with which Allocate aligns the pointer itself.
    return GetMemoryManager().Allocate(size, 16, kMemTempOverflow, kAllocateOptionNone,
                                       ThreadsafeLinearAllocatorFile::kReportFile, 405);
}

void ThreadsafeLinearAllocator::DeallocateOverflow(void* ptr)
{
    GetMemoryManager().Deallocate(ptr, kMemTempOverflow);
}

bool ThreadsafeLinearAllocator::OverflowContains(const void* ptr) const
{
    const BaseAllocator* overflow = GetMemoryManager().GetAllocator(kMemTempOverflow);
    return overflow != nullptr && overflow->Contains(ptr);
}

// Must be a compare-and-swap, not a plain store: an allocation landing between the check and the
// store would lose its count and its bytes would be handed out twice. A failed exchange reloads
// pair, so such an allocation shows up as a live count and ends the loop.
bool ThreadsafeLinearAllocator::ResetBlock(Block& block)
{
    uint64_t pair = block.usedAndLive.load(std::memory_order_acquire);
    do
    {
        if (ThreadsafeLinearAllocatorFile::LiveOf(pair) != 0)
            return false;
    } while (!block.usedAndLive.compare_exchange_weak(pair, 0, std::memory_order_acq_rel));
    // Only reservations taken back under the block mutex (held here) touch the wasted count.
    block.wasted.store(0, std::memory_order_relaxed);
    return true;
}

// Works like ResetBlock, but leaves the block looking full instead of empty. Each successful call
// must be followed by UnparkBlock under the same hold of the mutex.
bool ThreadsafeLinearAllocator::ParkBlock(Block& block)
{
    uint64_t pair = block.usedAndLive.load(std::memory_order_acquire);
    do
    {
        if (ThreadsafeLinearAllocatorFile::LiveOf(pair) != 0)
            return false;
    } while (!block.usedAndLive.compare_exchange_weak(pair, ThreadsafeLinearAllocatorFile::kParkedUsed,
                                                      std::memory_order_acq_rel));
    return true;
}

void ThreadsafeLinearAllocator::UnparkBlock(Block& block)
{
    // Whatever reached the parked block stays counted; those callers take it back themselves.
    block.usedAndLive.fetch_sub(ThreadsafeLinearAllocatorFile::kParkedUsed, std::memory_order_acq_rel);
}

// Free blocks are tried in table order and the first that is large enough wins. The current block
// is skipped, since the caller has just found it too full.
bool ThreadsafeLinearAllocator::AcquireBlock(uint64_t need)
{
    const int64_t count = m_BlockCount.load(std::memory_order_relaxed);
    const int64_t current = m_CurrentBlock.load(std::memory_order_relaxed);
    // Remembers the smallest free block in case none fits and the table is full: that is the one
    // to be given bigger memory.
    int64_t smallest = -1;
    for (int64_t i = 0; i < count; ++i)
    {
        Block& block = m_Blocks[i];
        if (i == current ||
            ThreadsafeLinearAllocatorFile::LiveOf(block.usedAndLive.load(std::memory_order_acquire)) != 0)
            continue;
        const int32_t size = block.size.load(std::memory_order_relaxed);
        if (smallest < 0 || size < m_Blocks[smallest].size.load(std::memory_order_relaxed))
            smallest = i;
        if (static_cast<uint64_t>(size) >= need && ResetBlock(block))
        {
            m_CurrentBlock.store(i, std::memory_order_release);
            return true;
        }
    }

    const uint64_t blockSize = static_cast<uint64_t>(m_BlockSize);
    // Rounds up to whole blocks: with a block size of 1024, a need of 2500 gives (2500 + 1023) /
    // 1024 = 3 blocks, 3072 bytes. Allocate caps need at m_MaxAllocation, so the result stays
    // within eight blocks.
    const uint64_t newSize = need > blockSize ? (need + blockSize - 1) / blockSize * blockSize : blockSize;
    if (count < m_MaxBlockCount)
    {
        char* memory = static_cast<char*>(malloc(newSize));
        if (memory == nullptr)
            return false;
        PoisonAllocatorMemory(memory, newSize);
        // The entry is filled before the count and the index are published with release stores, so
        // a thread that acquires either sees valid memory and size.
        Block& block = m_Blocks[count];
        block.memory.store(memory, std::memory_order_relaxed);
        block.size.store(static_cast<int32_t>(newSize), std::memory_order_relaxed);
        block.wasted.store(0, std::memory_order_relaxed);
        block.usedAndLive.store(0, std::memory_order_release);
        m_BlockCount.store(count + 1, std::memory_order_release);
        m_ReservedBytes.fetch_add(static_cast<int64_t>(newSize), std::memory_order_relaxed);
        m_CurrentBlock.store(count, std::memory_order_release);
        return true;
    }

    // A block of the maximum size already fits every request that gets here, so replacing it would
    // gain nothing.
    if (smallest < 0 || m_Blocks[smallest].size.load(std::memory_order_relaxed) >= m_MaxAllocation)
        return false;
    // Obtained before the block is parked, so running out of memory leaves the old block as it
    // was.
    char* memory = static_cast<char*>(malloc(newSize));
    if (memory == nullptr)
        return false;
    Block& block = m_Blocks[smallest];
    if (!ParkBlock(block))
    {
        free(memory); // an allocation reached the block since it was looked at
        return false;
    }
    char* oldMemory = block.memory.load(std::memory_order_relaxed);
    const int32_t oldSize = block.size.load(std::memory_order_relaxed);
    // With no live allocation left and the offset parked, nobody can obtain an address in the old
    // memory, so it can be freed now. Memory and size must both be in place before UnparkBlock
    // makes reservations succeed again.
    UnpoisonAllocatorMemory(oldMemory, static_cast<size_t>(oldSize));
    free(oldMemory);
    PoisonAllocatorMemory(memory, newSize);
    block.memory.store(memory, std::memory_order_relaxed);
    block.size.store(static_cast<int32_t>(newSize), std::memory_order_relaxed);
    block.wasted.store(0, std::memory_order_relaxed);
    UnparkBlock(block);
    m_ReservedBytes.fetch_add(static_cast<int64_t>(newSize) - oldSize, std::memory_order_relaxed);
    m_CurrentBlock.store(smallest, std::memory_order_release);
    return true;
}

void* ThreadsafeLinearAllocator::Allocate(size_t size, size_t alignment)
{
    using namespace ThreadsafeLinearAllocatorFile;
    const uint64_t maxAllocation = static_cast<uint64_t>(m_MaxAllocation);
    // Room for the block, its alignment and the 16-byte header in front of it.
    const uint64_t need = size + alignment + 15;
    char* region = nullptr;
    int64_t blockIndex = 0;
    // Size and alignment are bounded first: once both pass, their sum cannot have wrapped and the
    // test on need can be relied on.
    if (size <= maxAllocation && alignment <= maxAllocation && need <= maxAllocation)
    {
        // Each round reserves space, retries on a block that became current meanwhile, or leaves
        // for overflow.
        for (;;)
        {
            const int64_t index = m_CurrentBlock.load(std::memory_order_acquire);
            if (index < 0)
                break;
            Block& block = m_Blocks[index];
            // For a need of 131 this adds 131 to the used half and 1 to the live half. From then
            // on the block cannot be reset or parked until the live count is given back.
            const uint64_t add = need | kLiveUnit;
            const uint64_t after = block.usedAndLive.fetch_add(add, std::memory_order_acq_rel) + add;
            const uint64_t end = after & kUsedMask;
            if (end <= static_cast<uint64_t>(block.size.load(std::memory_order_relaxed)))
            {
                // The reservation starts where the used offset stood before the add, which is end
                // - need.
                region = block.memory.load(std::memory_order_relaxed) + (end - need);
                blockIndex = index;
                break;
            }

            // Taking back happens under the mutex so that ResetBlock and block replacement cannot
            // clear the wasted count between the two steps below.
            Mutex::AutoLock lock(m_BlockMutex);
            uint64_t expected = after;
            // Succeeds only while the pair is exactly as this call left it. It also fails when the
            // block was unparked in between, as that lowers the used half.
            if (!block.usedAndLive.compare_exchange_strong(expected, after - add, std::memory_order_acq_rel))
            {
                // Others reserved behind this call: its bytes cannot be handed back, only written off.
                block.usedAndLive.fetch_sub(kLiveUnit, std::memory_order_acq_rel);
                block.wasted.fetch_add(static_cast<int32_t>(need), std::memory_order_relaxed);
            }
            if (m_CurrentBlock.load(std::memory_order_relaxed) != index)
                continue; // another thread switched blocks already
            // Going round again is needed even after success: other threads may fill the new block
            // before this one reserves from it.
            if (AcquireBlock(need))
                continue;
            // From here on requests skip the blocks and go straight to overflow, until Deallocate
            // empties a block and makes it current.
            m_CurrentBlock.store(-1, std::memory_order_release);
            break;
        }
    }

    bool overflow = false;
    if (region == nullptr)
    {
        // Counted first, so that a release racing with this allocation still finds it owned.
        m_OverflowCount.fetch_add(1, std::memory_order_relaxed);
        region = static_cast<char*>(AllocateOverflow(need));
        if (region == nullptr)
        {
            m_OverflowCount.fetch_sub(1, std::memory_order_relaxed);
            return nullptr;
        }
        overflow = true;
    }

    // Alignment must be a power of two. The result lies 16 to alignment + 15 bytes past region,
    // which leaves room for the header in front and for size bytes behind. With alignment 16 and a
    // region at address 131: 131 + 31 = 162, rounded down to 160, distance 29.
    char* ptr = reinterpret_cast<char*>((reinterpret_cast<uintptr_t>(region) + alignment + 15) &
                                        ~static_cast<uintptr_t>(alignment - 1));
    const uint64_t distance = static_cast<uint64_t>(ptr - region);
    // Just the header and the requested bytes are opened; the padding in the block stays poisoned.
    // Overflow memory does not come from the poisoned blocks.
    if (!overflow)
        UnpoisonAllocatorMemory(ptr - kHeaderSize, kHeaderSize + size);
    const uint32_t birthFrame = m_FrameCounter.load(std::memory_order_relaxed) % kFrameSlots;
    // Block 3, distance 16, birth frame 5 and lifetime 4 give 0x45D06F0D00002003: the low half is
    // 3 plus 16 << 9.
    const uint64_t word = (overflow ? kOverflowFlag : static_cast<uint64_t>(blockIndex)) |
                          ((distance & kDistanceMask) << 9) | (kLiveMarker << 32) |
                          (static_cast<uint64_t>(birthFrame) << 56) | (static_cast<uint64_t>(m_Lifetime & 0xF) << 60);
    WriteWord(ptr - kHeaderSize, static_cast<uint64_t>(size));
    WriteWord(ptr - 8, word);
    m_LivePerFrame[birthFrame].fetch_add(1, std::memory_order_relaxed);
    return ptr;
}

// Only warns; Deallocate goes on to release the allocation.
void ThreadsafeLinearAllocator::ReportLifetimeExceeded(int age) const
{
    char message[160];
    snprintf(message, sizeof(message),
             "Internal: deleting an allocation that is older than its permitted lifetime of %d frames (age = %d)",
             m_Lifetime, age);
    ThreadsafeLinearAllocatorFile::Report(message, 313, kModeWarning);
}

void ThreadsafeLinearAllocator::Deallocate(void* ptr)
{
    using namespace ThreadsafeLinearAllocatorFile;
    if (ptr == nullptr)
        return;
    char* p = static_cast<char*>(ptr);
    uint64_t word = ReadWord(p - 8);
    if (((word & kMarkerMask) >> 32) != kLiveMarker)
    {
        Report("Invalid memory pointer was detected in ThreadsafeLinearAllocator::Deallocate!", 293, kModeError);
        return;
    }
    const uint32_t birthFrame = static_cast<uint32_t>(word >> 56) & 0xF;
    if (m_CheckLifetimes)
    {
        uint32_t now = m_FrameCounter.load(std::memory_order_relaxed) % kFrameSlots;
        // Undoes the wrap of the frame slots: born in slot 14 with now at 3, now becomes 19 and
        // the age is 5. With a lifetime of 4 the limit is 18, so this is reported; at slot 2 it
        // would not be.
        if (now < birthFrame)
            now += kFrameSlots;
        if (now > birthFrame + static_cast<uint32_t>(m_Lifetime))
            ReportLifetimeExceeded(static_cast<int>(now - birthFrame));
    }
    // Changing the marker is what lets a second release of the same pointer be recognised. The
    // header is left unpoisoned below, so it can still be read then.
    WriteWord(p - 8, (word & ~kMarkerMask) | (kReleasedMarker << 32));
    m_LivePerFrame[birthFrame].fetch_sub(1, std::memory_order_relaxed);

    const uint64_t distance = (word >> 9) & kDistanceMask;
    if ((word & kOverflowFlag) != 0)
    {
        // Stepping back by the distance recovers the address AllocateOverflow returned. The count
        // drops only afterwards, so Contains keeps asking the overflow allocator until the memory
        // is gone.
        DeallocateOverflow(p - distance);
        m_OverflowCount.fetch_sub(1, std::memory_order_relaxed);
        return;
    }

    const int64_t index = static_cast<int64_t>(word & 0xFF);
    Block& block = m_Blocks[index];
    // Before the count drops: from then on the block may be reset and handed out again.
    PoisonAllocatorMemory(p, static_cast<size_t>(ReadWord(p - kHeaderSize)));
    const uint64_t after = block.usedAndLive.fetch_sub(kLiveUnit, std::memory_order_acq_rel) - kLiveUnit;
    // While some block is current, an emptied one is left as it is; AcquireBlock resets it when it
    // is next needed.
    if (LiveOf(after) != 0 || m_CurrentBlock.load(std::memory_order_acquire) != -1)
        return;
    // Every block was exhausted: the one that just emptied serves again.
    Mutex::AutoLock lock(m_BlockMutex);
    // Checked again under the mutex, as another release may have made a block current first.
    // ResetBlock can still refuse if a thread holding an older index has just reserved here.
    if (m_CurrentBlock.load(std::memory_order_relaxed) == -1 && ResetBlock(block))
        m_CurrentBlock.store(index, std::memory_order_release);
}

bool ThreadsafeLinearAllocator::TryDeallocate(void* ptr)
{
    Deallocate(ptr);
    return true;
}

void* ThreadsafeLinearAllocator::Reallocate(void* ptr, size_t size, size_t alignment)
{
    if (ptr == nullptr)
        return Allocate(size, alignment);
    const size_t oldSize = GetPtrSize(ptr);
    // The header is not rewritten when the block is kept: after shrinking from 100 to 40 bytes,
    // GetPtrSize still answers 100 and the birth frame stays. A moved allocation gets the current
    // frame instead.
    if (oldSize >= size && (reinterpret_cast<uintptr_t>(ptr) & (alignment - 1)) == 0)
        return ptr;
    void* moved = Allocate(size, alignment);
    if (moved == nullptr)
        return nullptr;
    memcpy(moved, ptr, std::min(oldSize, size));
    Deallocate(ptr);
    return moved;
}

bool ThreadsafeLinearAllocator::Contains(const void* ptr) const
{
    // Tests addresses only, so headers, padding and released bytes inside a block count as
    // contained too.
    const char* p = static_cast<const char*>(ptr);
    const int64_t count = m_BlockCount.load(std::memory_order_acquire);
    for (int64_t i = 0; i < count; ++i)
    {
        const char* memory = m_Blocks[i].memory.load(std::memory_order_relaxed);
        const int32_t size = m_Blocks[i].size.load(std::memory_order_relaxed);
        if (p >= memory && p < memory + size)
            return true;
    }
    return m_OverflowCount.load(std::memory_order_relaxed) >= 1 && OverflowContains(ptr);
}

size_t ThreadsafeLinearAllocator::GetPtrSize(const void* ptr) const
{
    // Reads the header without checking the marker, so the pointer must be one that Allocate
    // returned.
    return static_cast<size_t>(ThreadsafeLinearAllocatorFile::ReadWord(static_cast<const char*>(ptr) -
                                                                       ThreadsafeLinearAllocatorFile::kHeaderSize));
}

int32_t ThreadsafeLinearAllocator::GetBlockLiveCount(int64_t blockIndex) const
{
    if (blockIndex < 0 || blockIndex >= GetBlockCount())
        return 0;
    // May briefly include a reservation that did not fit and has not been taken back yet.
    return static_cast<int32_t>(
        ThreadsafeLinearAllocatorFile::LiveOf(m_Blocks[blockIndex].usedAndLive.load(std::memory_order_acquire)));
}

// Sums reserved bytes, headers and padding included, and also bytes already released in blocks
// that still have live allocations. Overflow allocations are not part of it.
size_t ThreadsafeLinearAllocator::GetAllocatedMemorySize() const
{
    using namespace ThreadsafeLinearAllocatorFile;
    size_t total = 0;
    const int64_t count = m_BlockCount.load(std::memory_order_acquire);
    for (int64_t i = 0; i < count; ++i)
    {
        const uint64_t pair = m_Blocks[i].usedAndLive.load(std::memory_order_acquire);
        const uint64_t used = pair & kUsedMask;
        // A parked block is being given new memory; its offset means nothing until then.
        if (LiveOf(pair) == 0 || used >= kParkedUsed)
            continue;
        const int64_t wasted = m_Blocks[i].wasted.load(std::memory_order_relaxed);
        // The pair and the wasted count are read separately and may not match, so the difference
        // is held at 0 rather than allowed to wrap.
        total += used > static_cast<uint64_t>(wasted) ? used - static_cast<uint64_t>(wasted) : 0;
    }
    return total;
}

size_t ThreadsafeLinearAllocator::GetReservedMemorySize() const
{
    return static_cast<size_t>(m_ReservedBytes.load(std::memory_order_relaxed));
}

void ThreadsafeLinearAllocator::FrameMaintenance(bool cleanup)
{
    using namespace ThreadsafeLinearAllocatorFile;
    const uint32_t frame = m_FrameCounter.load(std::memory_order_relaxed);
    // Runs before the counter advances: with lifetime 4 at frame 10 it looks at slot 6, whose
    // allocations reach age 5 on the next frame. The first test keeps the subtraction from going
    // below zero in the early frames. A leak left in slot 6 is reported again at frame 26.
    if (m_CheckLifetimes && frame >= static_cast<uint32_t>(m_Lifetime) &&
        m_LivePerFrame[(frame - static_cast<uint32_t>(m_Lifetime)) % kFrameSlots].load(std::memory_order_relaxed) != 0)
    {
        // The text names 4 frames whatever the lifetime: tools match it as it stands.
        Report(
            "Internal: JobTempAlloc has allocations that are more than 4 frames old - this is not allowed and likely "
            "a leak",
            539, kModeWarningNoStackTrace);
        Report(kDebugHint, 541, kModeWarningNoStackTrace);
    }
    m_FrameCounter.store(frame + 1, std::memory_order_relaxed);

    if (!cleanup)
        return;
    const int64_t count = m_BlockCount.load(std::memory_order_acquire);
    for (int64_t i = 0; i < count; ++i)
    {
        if (LiveOf(m_Blocks[i].usedAndLive.load(std::memory_order_acquire)) == 0)
            continue;
        Report("Internal: There are remaining Allocations on the JobTempAlloc. This is a leak, and will impact "
               "performance",
               555, kModeWarningNoStackTrace);
        Report(kDebugHint, 557, kModeWarningNoStackTrace);
        // One report covers all blocks, so the scan ends at the first that has live allocations.
        return;
    }
}
