/*
 * Exercises the memory manager through the labelled allocation functions: which allocator a label
 * leads to, how the owner of a block is found when it is released or resized, and what happens on
 * zero, overflowing and failing requests. Tests on the process's active manager compare counts
 * with values taken beforehand and give back what they took, since later tests share that manager.
 * Tests that activate or shut down a manager use a private one in a child process, and tests that
 * end in a fatal report run as death tests. Byte patterns written into blocks show whether a move
 * kept the data.
 */
#include "Runtime/Allocator/MemoryManager.h"

#include "Runtime/Allocator/AllocationStatistics.h"
#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Allocator/IphoneNewLabelAllocator.h"
#include "Runtime/Allocator/LowLevelAllocator.h"
#include "Runtime/Allocator/QuarnDefaultAllocator.h"
#include "Runtime/Allocator/SmallBlockHeap.h"
#include "Runtime/Allocator/SystemBlockCache.h"
#include "Runtime/Allocator/Tests/MemoryManagerTestSupport.h"
#include "Runtime/LogSink/LogCapture.h"
#include "Runtime/Threads/Thread.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace MemoryManagerTests
{
using MemoryManagerTestSupport::PrivateMemoryManager;
using MemoryManagerTestSupport::RecordingAllocator;

// Looks the owner up by address and not by label, so it shows where a block really lives. A block
// without an owner gives a printable text instead of null, which keeps string comparisons and
// their messages usable.
const char* OwnerName(const void* ptr)
{
    BaseAllocator* owner = GetMemoryManager().GetAllocatorContaining(ptr);
    return owner != nullptr ? owner->GetName() : "(none)";
}

// Byte i becomes i * 13 + 5 modulo 256: 5, 18, 31 and so on, with byte 20 wrapping from 265 to 9.
// Since 13 is odd, 256 neighbouring bytes all differ, so data copied to a slightly wrong offset
// does not match.
void Fill(void* ptr, size_t size)
{
    for (size_t i = 0; i < size; ++i)
        static_cast<unsigned char*>(ptr)[i] = static_cast<unsigned char>(i * 13 + 5);
}

// The size is the number of bytes that must have survived, which after growing is the old size and
// not the new one. A zeroed block already fails at byte 0, where 5 is expected.
bool HasFill(const void* ptr, size_t size)
{
    for (size_t i = 0; i < size; ++i)
    {
        if (static_cast<const unsigned char*>(ptr)[i] != static_cast<unsigned char>(i * 13 + 5))
            return false;
    }
    return true;
}

// Binds a recording allocator to a fresh custom label for the length of a test.
class CustomLabel
{
public:
    // Takes a custom slot now and gives it back in the destructor. The manager keeps only a
    // pointer, so the allocator must be declared before this object in order to be destroyed after
    // it.
    explicit CustomLabel(RecordingAllocator& allocator) : m_Label(GetMemoryManager().AddCustomAllocator(&allocator)) {}
    ~CustomLabel() { GetMemoryManager().RemoveCustomAllocator(m_Label); }
    MemLabelId Get() const { return m_Label; }

private:
    MemLabelId m_Label;
};
} // namespace MemoryManagerTests

TEST(MemoryManager, RoutesEachLabelToItsBoundAllocatorWhenActive)
{
    using namespace MemoryManagerTests;
    MemoryManager& manager = GetMemoryManager();
    // Before activation labels lead to the bootstrap allocator, so the table below holds only for
    // an active manager.
    ASSERT_TRUE(manager.IsActive());
    struct Case
    {
        MemLabelId label;
        const char* allocator;
    };
    const Case cases[] = {
        {kMemDefault, "ALLOC_DEFAULT"},
        {kMemPhysics2D, "ALLOC_DEFAULT"},
        {kMemCachingManager, "ALLOC_DEFAULT"},
        {kMemBaseObject, "ALLOC_GAMEOBJECT"},
        {kMemTexture, "ALLOC_GFX"},
        {kMemVertexData, "ALLOC_GFX"},
        {kMemDynamicGeometry, "ALLOC_GFX"},
        {kMemImmediateGeometry, "ALLOC_GFX"},
        {kMemGeometry, "ALLOC_GFX"},
        {kMemBatchedGeometry, "ALLOC_GFX"},
        {kMemNewDelete, "IOS new_delete"},
        {kMemBootstrap, "IOS new_delete"},
        // The main thread has its temporary stack.
        {kMemTempAlloc, "ALLOC_TEMP_THREAD"},
        {kMemTempOverflow, "ALLOC_DEFAULT"},
        {kMemTempJob1Frame, "ALLOC_TEMP_JOB_1_FRAME"},
        {kMemTempJob2Frame, "ALLOC_TEMP_JOB_2_FRAMES"},
        {kMemTempJob4Frame, "ALLOC_TEMP_JOB_4_FRAMES"},
        {kMemTempJobAlloc, "ALLOC_TEMP_JOB_4_FRAMES"},
        {kMemTempJobAsync, "ALLOC_TEMP_JOB_ASYNC"},
        {kMemTempBackgroundJobAlloc, "ALLOC_TEMP_JOB_ASYNC"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(GetMemLabelName(c.label));
        void* ptr = AllocateWithLabel(48, c.label, 16, __FILE__, __LINE__);
        ASSERT_NE(ptr, nullptr);
        EXPECT_STREQ(OwnerName(ptr), c.allocator);
        // The search by address and the binding of the label are separate ways to the allocator,
        // and both have to arrive at the same one.
        EXPECT_TRUE(manager.GetAllocator(c.label)->Contains(ptr));
        FreeWithLabel(ptr, c.label);
        // Job memory stays inside its allocator's blocks after release; everything else is gone.
        const bool jobTemporary = IsTemporaryLabel(c.label) && c.label.identifier > kMemTempOverflowId;
        // Job memory is recognised by an identifier above that of kMemTempOverflow, so this check
        // depends on the order in which the labels are numbered. For those labels the address may
        // still be found after release, and nothing is demanded.
        if (!jobTemporary)
        {
            EXPECT_EQ(manager.GetAllocatorContaining(ptr), nullptr);
        }
    }
    // Two allocators share the name "IOS new_delete": NewDelete has its own, Bootstrap the bootstrap one.
    EXPECT_NE(manager.GetAllocator(kMemNewDelete), manager.GetBootstrapAllocator());
    EXPECT_EQ(manager.GetAllocator(kMemBootstrap), manager.GetBootstrapAllocator());
}

TEST(MemoryManager, ListsAllocatorsInCreationOrderWhenIndexed)
{
    MemoryManager& manager = GetMemoryManager();
    const char* expected[] = {
        "ALLOC_DEFAULT",        "ALLOC_TEMP_JOB_1_FRAME", "ALLOC_TEMP_JOB_2_FRAMES", "ALLOC_TEMP_JOB_4_FRAMES",
        "ALLOC_TEMP_JOB_ASYNC", "IOS new_delete",         "ALLOC_GAMEOBJECT",        "ALLOC_GFX",
        "ALLOC_TEMP_THREAD"};
    constexpr int kCount = static_cast<int>(std::size(expected));
    ASSERT_EQ(manager.GetRegisteredAllocatorCount(), kCount);
    for (int i = 0; i < kCount; ++i)
    {
        ASSERT_NE(manager.GetAllocatorByIndex(i), nullptr);
        EXPECT_STREQ(manager.GetAllocatorByIndex(i)->GetName(), expected[i]);
    }
    EXPECT_EQ(manager.GetAllocatorByIndex(-1), nullptr);
    // Custom slots follow the registered allocators in the index range, so this is the first index
    // past the last slot. An empty slot inside the range would also give null and prove less.
    EXPECT_EQ(manager.GetAllocatorByIndex(kCount + MemoryManager::kMaxCustomAllocators), nullptr);
}

TEST(MemoryManager, AlignsEveryBlockToAtLeast16WhenAskedForAnyAlignment)
{
    struct Case
    {
        size_t requested;
        size_t expected;
    };
    // 16 is the floor: 0, 1 and 8 are raised to it, and larger powers of two are kept as asked. An
    // alignment of 0 is therefore a valid request.
    const Case cases[] = {{0, 16}, {1, 16}, {8, 16}, {16, 16}, {32, 32}, {64, 64}, {256, 256}, {4096, 4096}};
    const MemLabelId labels[] = {kMemDefault,   kMemBaseObject,    kMemTexture,  kMemNewDelete,
                                 kMemTempAlloc, kMemTempJob4Frame, kMemBootstrap};
    for (MemLabelId label : labels)
    {
        for (const Case& c : cases)
        {
            SCOPED_TRACE(testing::Message() << GetMemLabelName(label) << " alignment " << c.requested);
            void* ptr = AllocateWithLabel(24, label, c.requested, __FILE__, __LINE__);
            ASSERT_NE(ptr, nullptr);
            EXPECT_EQ(reinterpret_cast<uintptr_t>(ptr) % c.expected, 0u);
            FreeWithLabel(ptr, label);
        }
    }
}

TEST(MemoryManager, HandsOutDistinctOneByteBlocksWhenSizeIsZero)
{
    MemoryManager& manager = GetMemoryManager();
    void* first = AllocateWithLabel(0, kMemDefault, 16, __FILE__, __LINE__);
    // Both blocks are live at the same time. Had the first been released already, the same address
    // could rightly come back and the comparison would prove nothing.
    void* second = AllocateWithLabel(0, kMemDefault, 16, __FILE__, __LINE__);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    // The request reaches the allocator as 1 byte, which is what gives each empty request an
    // address of its own.
    EXPECT_EQ(manager.GetAllocator(kMemDefault)->GetPtrSize(first), 1u);
    FreeWithLabel(first, kMemDefault);
    FreeWithLabel(second, kMemDefault);
}

TEST(MemoryManager, CountsBlocksInTheBoundAllocatorAndTotalsWhenAllocatingAndFreeing)
{
    MemoryManager& manager = GetMemoryManager();
    BaseAllocator* gameObjects = manager.GetAllocator(kMemBaseObject);
    // Blocks kept for reuse count as reserved; the block may come from them.
    auto* keeping = dynamic_cast<QuarnDefaultAllocator<LowLevelAllocator>*>(gameObjects);
    ASSERT_NE(keeping, nullptr);
    const size_t allocatedBefore = gameObjects->GetAllocatedMemorySize();
    const int countBefore = gameObjects->GetNumberOfAllocations();
    // The cached bytes are taken off on both sides of the comparison. Without that, a block served
    // from the kept ones would leave the reserved figure unchanged, and the result would depend on
    // what ran earlier.
    const size_t reservedBefore = gameObjects->GetReservedMemorySize() - keeping->GetCachedBytes();
    const uint64_t totalBefore = manager.GetTotalAllocatedMemory();

    void* ptr = AllocateWithLabel(1000, kMemBaseObject, 16, __FILE__, __LINE__);
    ASSERT_NE(ptr, nullptr);
    EXPECT_EQ(gameObjects->GetAllocatedMemorySize(), allocatedBefore + 1000);
    EXPECT_EQ(gameObjects->GetNumberOfAllocations(), countBefore + 1);
    // A request of 1000 bytes raises the reserved figure by 1023, while the allocated figure grows
    // by just the 1000 asked for.
    EXPECT_EQ(gameObjects->GetReservedMemorySize() - keeping->GetCachedBytes(), reservedBefore + 1000 + 23);
    // The peak is only bounded from below, because earlier work in the process may have pushed it
    // higher than this block does.
    EXPECT_GE(gameObjects->GetPeakAllocatedMemorySize(), allocatedBefore + 1000);
    EXPECT_EQ(manager.GetTotalAllocatedMemory(), totalBefore + 1000);
    EXPECT_GE(manager.GetTotalReservedMemory(), manager.GetTotalAllocatedMemory());

    FreeWithLabel(ptr, kMemBaseObject);
    EXPECT_EQ(gameObjects->GetAllocatedMemorySize(), allocatedBefore);
    EXPECT_EQ(gameObjects->GetNumberOfAllocations(), countBefore);
    EXPECT_EQ(manager.GetTotalAllocatedMemory(), totalBefore);
}

TEST(MemoryManager, ReleasesThroughTheRealOwnerWhenFreedUnderAnotherLabel)
{
    MemoryManager& manager = GetMemoryManager();
    BaseAllocator* gfx = manager.GetAllocator(kMemTexture);
    const int gfxBefore = gfx->GetNumberOfAllocations();
    void* ptr = AllocateWithLabel(64, kMemTexture, 16, __FILE__, __LINE__);
    ASSERT_NE(ptr, nullptr);
    // The label names the wrong allocator on purpose. The count of the graphics allocator has to
    // fall again, which shows that the release follows the address and that the label does not
    // decide.
    FreeWithLabel(ptr, kMemDefault);
    EXPECT_EQ(gfx->GetNumberOfAllocations(), gfxBefore);
    EXPECT_FALSE(gfx->Contains(ptr));
}

TEST(MemoryManager, ReleasesBlocksNoAllocatorOwnsToTheSystemHeapWhenActive)
{
    // The sanitizer's leak check at exit fails the run if this block is not released.
    void* foreign = malloc(40);
    ASSERT_NE(foreign, nullptr);
    EXPECT_EQ(GetMemoryManager().GetAllocatorContaining(foreign), nullptr);
    FreeWithLabel(foreign, kMemDefault);
    // Releasing null does nothing, under a regular label as under a temporary one, so callers need
    // no check of their own.
    FreeWithLabel(nullptr, kMemDefault);
    FreeWithLabelNoThrow(nullptr, kMemTempAlloc);
}

TEST(MemoryManager, FindsNoOwnerWhenAskedAboutStackOrForeignPointers)
{
    MemoryManager& manager = GetMemoryManager();
    int onStack = 0;
    void* foreign = malloc(64);
    char* own = static_cast<char*>(AllocateWithLabel(64, kMemDefault, 16, __FILE__, __LINE__));
    EXPECT_EQ(manager.GetAllocatorContaining(&onStack), nullptr);
    EXPECT_EQ(manager.GetAllocatorContaining(foreign), nullptr);
    // Ownership holds for the start of a block only; an address inside it finds no owner, even
    // though the block is live.
    EXPECT_EQ(manager.GetAllocatorContaining(own + 1), nullptr);
    EXPECT_EQ(manager.GetAllocatorContaining(nullptr), nullptr);
    EXPECT_EQ(manager.GetAllocatorContaining(own), manager.GetAllocator(kMemDefault));
    FreeWithLabel(own, kMemDefault);
    free(foreign);
}

TEST(MemoryManager, ReallocatesUnderTheLabelWhenGivenNullZeroOwnOrForeignBlocks)
{
    using namespace MemoryManagerTests;
    MemoryManager& manager = GetMemoryManager();

    // Null: a plain allocation.
    void* ptr = ReallocateWithLabel(nullptr, 64, 16, kMemDefault, 0, __FILE__, __LINE__);
    ASSERT_NE(ptr, nullptr);
    EXPECT_STREQ(OwnerName(ptr), "ALLOC_DEFAULT");
    Fill(ptr, 64);

    // Own block: resized by its allocator, data kept.
    ptr = ReallocateWithLabel(ptr, 5000, 16, kMemDefault, 0, __FILE__, __LINE__);
    ASSERT_NE(ptr, nullptr);
    EXPECT_TRUE(HasFill(ptr, 64));
    // The recorded size is the new 5000, while the check before it covers only the 64 bytes that
    // were written under the old size.
    EXPECT_EQ(manager.GetAllocator(kMemDefault)->GetPtrSize(ptr), 5000u);

    // A block of another allocator: moved into the label's allocator, the old one released.
    BaseAllocator* gfx = manager.GetAllocator(kMemTexture);
    const int gfxBefore = gfx->GetNumberOfAllocations();
    void* texture = AllocateWithLabel(32, kMemTexture, 16, __FILE__, __LINE__);
    Fill(texture, 32);
    void* moved = ReallocateWithLabel(texture, 4096, 16, kMemDefault, 0, __FILE__, __LINE__);
    ASSERT_NE(moved, nullptr);
    EXPECT_STREQ(OwnerName(moved), "ALLOC_DEFAULT");
    EXPECT_TRUE(HasFill(moved, 32));
    // The count is back where it was before the texture block was taken, so the move released the
    // source in its own allocator and did not merely copy from it.
    EXPECT_EQ(gfx->GetNumberOfAllocations(), gfxBefore);

    // A system-heap block no allocator owns: only its own bytes are copied (the sanitizer catches
    // a read past them), then it goes back to the system heap.
    void* foreign = malloc(8);
    Fill(foreign, 8);
    void* adopted = ReallocateWithLabel(foreign, 4096, 16, kMemDefault, 0, __FILE__, __LINE__);
    ASSERT_NE(adopted, nullptr);
    EXPECT_STREQ(OwnerName(adopted), "ALLOC_DEFAULT");
    EXPECT_TRUE(HasFill(adopted, 8));

    // Size 0: released, null returned.
    const int defaultCount = manager.GetAllocator(kMemDefault)->GetNumberOfAllocations();
    // The count was taken while three blocks of this test were live in the default allocator, so
    // exactly one may go. The pointer is dead from here on and is left out of the releases below.
    EXPECT_EQ(ReallocateWithLabel(ptr, 0, 16, kMemDefault, 0, __FILE__, __LINE__), nullptr);
    EXPECT_EQ(manager.GetAllocator(kMemDefault)->GetNumberOfAllocations(), defaultCount - 1);
    FreeWithLabel(moved, kMemDefault);
    FreeWithLabel(adopted, kMemDefault);
}

TEST(MemoryManager, ReallocatesTemporaryBlocksThroughTempOverflowWhenNoThreadStackExists)
{
    using namespace MemoryManagerTests;
    // A thread not started through the engine's thread class has no temporary stack.
    std::string owner;
    bool intact = false;
    // Results are carried out through captured variables and checked on the main thread. They are
    // read only after the join, which makes the writes of the thread visible.
    std::thread plain(
        [&]
        {
            // With no stack on this thread, the request falls through to what kMemTempOverflow is
            // bound to, which is why the owner reported below is ALLOC_DEFAULT.
            void* ptr = AllocateWithLabel(100, kMemTempAlloc, 16, __FILE__, __LINE__);
            Fill(ptr, 100);
            void* moved = ReallocateWithLabel(ptr, 10000, 16, kMemTempAlloc, 0, __FILE__, __LINE__);
            intact = moved != nullptr && HasFill(moved, 100);
            owner = OwnerName(moved);
            FreeWithLabel(moved, kMemTempAlloc);
        });
    plain.join();
    EXPECT_TRUE(intact);
    EXPECT_EQ(owner, "ALLOC_DEFAULT");

    // Other temporary labels reallocate through their own allocator.
    void* job = AllocateWithLabel(100, kMemTempJob2Frame, 16, __FILE__, __LINE__);
    ASSERT_NE(job, nullptr);
    Fill(job, 100);
    void* grown = ReallocateWithLabel(job, 5000, 16, kMemTempJob2Frame, 0, __FILE__, __LINE__);
    ASSERT_NE(grown, nullptr);
    EXPECT_TRUE(HasFill(grown, 100));
    EXPECT_STREQ(OwnerName(grown), "ALLOC_TEMP_JOB_2_FRAMES");
    FreeWithLabel(grown, kMemTempJob2Frame);
}

TEST(MemoryManager, KeepsOldBlockWhenMovingItFailsWithMayFail)
{
    using namespace MemoryManagerTests;
    RecordingAllocator failing("TEST_FAILING", true);
    CustomLabel label(failing);
    void* ptr = AllocateWithLabel(64, kMemDefault, 16, __FILE__, __LINE__);
    Fill(ptr, 64);
    // Capturing starts after the set-up, so an entry found here can only come from the two failing
    // calls.
    LogCapture capture;
    // The new block has to be obtained before the old one is given up. If the order were reversed,
    // a failure would lose the caller's data while null is returned.
    EXPECT_EQ(ReallocateWithLabel(ptr, 128, 16, label.Get(), kAllocateMayFail, __FILE__, __LINE__), nullptr);
    EXPECT_EQ(AllocateWithLabelAndOptions(128, 16, label.Get(), kAllocateMayFail, __FILE__, __LINE__), nullptr);
    EXPECT_TRUE(capture.GetEntries().empty()); // may-fail: nothing is logged
    EXPECT_TRUE(GetMemoryManager().GetAllocator(kMemDefault)->Contains(ptr));
    EXPECT_TRUE(HasFill(ptr, 64));
    // A null result leaves the caller as holder of the old block, so it still has to be released
    // here.
    FreeWithLabel(ptr, kMemDefault);
}

TEST(MemoryManager, LogsWarningAndReturnsNullWhenSizeOverflowsWithMayFail)
{
    struct Case
    {
        const char* what;
        int line;
    };
    // The line number serves twice: it is the position the log entry must carry, and 1404 also
    // selects the reallocation. The two entries with 1281 are told apart by their text.
    const Case cases[] = {{"allocate", 1281}, {"allocate zeroed", 1281}, {"reallocate", 1404}};
    void* block = AllocateWithLabel(16, kMemDefault, 16, __FILE__, __LINE__);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        LogCapture capture;
        void* result = nullptr;
        // In the zeroed case the product (2^63 - 1) * 4 does not fit in 64 bits and wraps to 2^64
        // - 4. The caller has to see the overflow warning for it, the same as for SIZE_MAX itself.
        if (c.line == 1404)
            result = ReallocateWithLabel(block, SIZE_MAX, 16, kMemDefault, kAllocateMayFail, __FILE__, __LINE__);
        else if (std::string(c.what) == "allocate")
            result = AllocateWithLabelAndOptions(SIZE_MAX, 16, kMemDefault, kAllocateMayFail, __FILE__, __LINE__);
        else
            result = AllocateZeroedWithLabel(SIZE_MAX / 2, 4, 16, kMemDefault, kAllocateMayFail, __FILE__, __LINE__);
        EXPECT_EQ(result, nullptr);
        const auto entries = capture.GetEntries();
        // Exactly one entry is allowed, so a failure must not be logged a second time on its way
        // out. The capture is new for each case and starts empty.
        ASSERT_EQ(entries.size(), 1u);
        EXPECT_STREQ(entries[0].message.c_str(), "Overflow in memory allocator.");
        EXPECT_STREQ(entries[0].file.c_str(), "Runtime/Allocator/MemoryManager");
        EXPECT_EQ(entries[0].line, c.line);
        EXPECT_EQ(entries[0].mode, kModeWarning);
    }
    // The failed reallocation left the block as it was.
    EXPECT_TRUE(GetMemoryManager().GetAllocator(kMemDefault)->Contains(block));
    FreeWithLabel(block, kMemDefault);
}

TEST(MemoryManager, PassesLargestSizeOnWhenItStillFitsBelowTheOverflowMargin)
{
    using namespace MemoryManagerTests;
    // The guard leaves 65537 bytes plus the alignment below 2^64; one byte more is an overflow.
    RecordingAllocator failing("TEST_FAILING", true);
    CustomLabel label(failing);
    struct Case
    {
        size_t alignment;
    };
    for (Case c : {Case{16}, Case{64}, Case{4096}})
    {
        SCOPED_TRACE(testing::Message() << "alignment " << c.alignment);
        // For alignment 16 this is the complement of 15 + 65537 = 65552, which is 2^64 - 65553.
        // For 4096 it is 2^64 - 69633, so the limit falls as the alignment grows.
        const size_t largest = ~static_cast<size_t>((c.alignment - 1) + 65537);
        LogCapture capture;
        EXPECT_EQ(AllocateWithLabelAndOptions(largest, c.alignment, label.Get(), kAllocateMayFail, "", 0), nullptr);
        // Null alone would not tell a refusal by the guard from one by the allocator. The size
        // recorded by the failing allocator shows that the request got past the guard unchanged.
        EXPECT_EQ(failing.GetLastSize(), largest);
        EXPECT_EQ(failing.GetLastAlignment(), c.alignment);
        EXPECT_TRUE(capture.GetEntries().empty());
        // One byte more also returns null, but now with the overflow message, so the guard stopped
        // it. The capture was empty just before, which ties the message to this call.
        EXPECT_EQ(AllocateWithLabelAndOptions(largest + 1, c.alignment, label.Get(), kAllocateMayFail, "", 0), nullptr);
        EXPECT_TRUE(capture.HasEntryContaining("Overflow in memory allocator."));
    }
}

TEST(MemoryManager, ZeroFillsWhenAllocatingZeroed)
{
    unsigned char* ptr =
        static_cast<unsigned char*>(AllocateZeroedWithLabel(100, 3, 16, kMemDefault, 0, __FILE__, __LINE__));
    ASSERT_NE(ptr, nullptr);
    // Count and element size are multiplied into one request: 100 * 3 = 300 bytes, and the whole
    // of it has to be zero.
    EXPECT_EQ(GetMemoryManager().GetAllocator(kMemDefault)->GetPtrSize(ptr), 300u);
    for (int i = 0; i < 300; ++i)
        ASSERT_EQ(ptr[i], 0) << i;
    FreeWithLabel(ptr, kMemDefault);
}

TEST(MemoryManager, MapsOnlyTempAllocToTempJobAllocWhenAskedForShareableLabel)
{
    MemoryManager& manager = GetMemoryManager();
    struct Case
    {
        MemLabelId label;
        int32_t expected;
    };
    // Only the first entry changes its label. The identifiers 200 and -3 come back as they went
    // in, so a result from this call is not proof that an allocator serves the label.
    const Case cases[] = {{kMemTempAlloc, kMemTempJobAllocId},
                          {kMemTempJobAlloc, kMemTempJobAllocId},
                          {kMemDefault, kMemDefaultId},
                          {kMemTexture, kMemTextureId},
                          {MemLabelId(200), 200},
                          {MemLabelId(-3), -3}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label.identifier);
        EXPECT_EQ(manager.GetShareableLabel(c.label).identifier, c.expected);
    }
}

TEST(MemoryManager, ServesCustomLabelsFromTheirSlotsWhenAllocatorsAreAdded)
{
    MemoryManager& manager = GetMemoryManager();
    MemoryManagerTestSupport::RecordingAllocator custom("TEST_CUSTOM");
    const MemLabelId label = manager.AddCustomAllocator(&custom);
    ASSERT_GE(label.identifier, kMemFirstCustomLabelId);
    EXPECT_STREQ(GetMemLabelName(label), "Custom");
    EXPECT_EQ(manager.GetAllocator(label), &custom);
    // The exact count holds only if no other custom allocator is bound at this point, so each test
    // has to remove the ones it adds.
    EXPECT_EQ(manager.GetCustomAllocatorCount(), 1);
    // The identifier minus kMemFirstCustomLabelId is the slot number, and the slot follows the
    // registered allocators: with 9 of those, slot 0 has index 9.
    EXPECT_EQ(manager.GetAllocatorByIndex(manager.GetRegisteredAllocatorCount() +
                                          (label.identifier - kMemFirstCustomLabelId)),
              &custom);

    void* ptr = AllocateWithLabel(32, label, 8, __FILE__, __LINE__);
    ASSERT_NE(ptr, nullptr);
    // The request named 8, but the manager raises the alignment before it calls the allocator, so
    // a custom allocator sees at least 16.
    EXPECT_EQ(custom.GetLastAlignment(), 16u);
    EXPECT_EQ(manager.GetAllocatorContaining(ptr), &custom);
    FreeWithLabel(ptr, label);
    EXPECT_FALSE(custom.Contains(ptr));

    // The block was released before the slot is given up. After removal the label leads nowhere,
    // and the address search could no longer reach this allocator.
    manager.RemoveCustomAllocator(label);
    EXPECT_EQ(manager.GetAllocator(label), nullptr);
    EXPECT_EQ(manager.GetCustomAllocatorCount(), 0);
    // Identifiers past the slots, and negative ones, resolve to no allocator.
    EXPECT_EQ(manager.GetAllocator(MemLabelId(kMemFirstCustomLabelId + MemoryManager::kMaxCustomAllocators)), nullptr);
    EXPECT_EQ(manager.GetAllocator(MemLabelId(-1)), nullptr);
    // The may-fail option is essential here: without it, a label that no allocator serves ends in
    // the out of memory report and stops the process.
    EXPECT_EQ(AllocateWithLabelAndOptions(16, 16, MemLabelId(200), kAllocateMayFail, __FILE__, __LINE__), nullptr);
}

TEST(MemoryManager, RefusesCustomAllocatorWhenEverySlotIsTaken)
{
    MemoryManager& manager = GetMemoryManager();
    MemoryManagerTestSupport::RecordingAllocator custom("TEST_CUSTOM");
    std::vector<MemLabelId> labels;
    for (int i = 0; i < MemoryManager::kMaxCustomAllocators; ++i)
    {
        // The same allocator is bound to every slot. Slots are not compared with each other, so
        // one object is enough to fill them all.
        labels.push_back(manager.AddCustomAllocator(&custom));
        ASSERT_GE(labels.back().identifier, kMemFirstCustomLabelId) << i;
    }
    // With the slots full, the refusal comes as the identifier -1. Callers have to check for it,
    // as GetAllocator gives null for that label.
    EXPECT_EQ(manager.AddCustomAllocator(&custom).identifier, -1);
    for (MemLabelId label : labels)
        manager.RemoveCustomAllocator(label);
    EXPECT_EQ(manager.GetCustomAllocatorCount(), 0);
    // A slot given back can be taken again, so the limit applies to allocators bound at one time
    // and not to the number ever added.
    const MemLabelId again = manager.AddCustomAllocator(&custom);
    EXPECT_GE(again.identifier, kMemFirstCustomLabelId);
    manager.RemoveCustomAllocator(again);
}

TEST(MemoryManagerDeathTest, StopsWithOverflowReportWhenSizeOverflowsWithoutMayFail)
{
    // The statement runs in a child process, so the stop does not end the test run. The pattern is
    // a regular expression matched against stderr, hence the escaped full stop and the redirection
    // of the console before the request.
    EXPECT_DEATH(
        {
            MemoryManagerTestSupport::SendConsoleToStderr();
            AllocateWithLabel(SIZE_MAX, kMemDefault, 16, __FILE__, __LINE__);
        },
        "Overflow in memory allocator\\.");
}

TEST(MemoryManagerDeathTest, ReportsOutOfMemoryWithOverviewWhenBoundAllocatorFails)
{
    // The request asks for alignment 8 and the report shows 16, the value after raising. The
    // allocator is static so that it stays valid for as long as the child's manager refers to it.
    // Being custom, it is listed last, after the registered allocators in their creation order.
    EXPECT_DEATH(
        {
            MemoryManagerTestSupport::SendConsoleToStderr();
            static MemoryManagerTestSupport::RecordingAllocator failing("TEST_FAILING", true);
            const MemLabelId label = GetMemoryManager().AddCustomAllocator(&failing);
            AllocateWithLabel(100, label, 8, "Somewhere/Caller.cpp", 42);
        },
        "Could not allocate memory: System out of memory!\n"
        "Trying to allocate: 100B with 16 alignment\\. MemoryLabel: Custom\n"
        "Allocation happened at: Line:42 in Somewhere/Caller\\.cpp\n"
        "Memory overview\n\n"
        "\\[ ALLOC_DEFAULT \\] used: [0-9]+B \\| peak: [0-9]+B \\| reserved: [0-9]+B \n"
        "\\[ ALLOC_TEMP_JOB_1_FRAME \\] .*\\[ ALLOC_TEMP_JOB_2_FRAMES \\] .*\\[ ALLOC_TEMP_JOB_4_FRAMES \\] .*"
        "\\[ ALLOC_TEMP_JOB_ASYNC \\] .*\\[ IOS new_delete \\] .*\\[ ALLOC_GAMEOBJECT \\] .*\\[ ALLOC_GFX \\] .*"
        "\\[ ALLOC_TEMP_THREAD \\] used: [0-9]+B \\| peak: 0B \\| reserved: [0-9]+B \n"
        "\\[ TEST_FAILING \\] used: 0B");
}

TEST(MemoryManagerDeathTest, NamesTheLabelWhenReportingOutOfMemory)
{
    struct Case
    {
        MemLabelId label;
        const char* name;
    };
    // Nothing is bound to identifier 200, yet it gets the name Custom. The name follows from the
    // identifier, so a report can be written even for a label without an allocator.
    const Case cases[] = {{kMemTexture, "Texture"}, {MemLabelId(200), "Custom"}, {kMemDefault, "Default"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The report is called directly, without a failed request before it, so the alignment of
        // 32 and the size appear just as they are passed in.
        EXPECT_DEATH(
            {
                MemoryManagerTestSupport::SendConsoleToStderr();
                GetMemoryManager().OutOfMemory(64, 32, c.label, 7, "Where.cpp");
            },
            std::string("Trying to allocate: 64B with 32 alignment\\. MemoryLabel: ") + c.name + "\n");
    }
    // A label no allocator serves ends in the same report.
    EXPECT_DEATH(
        {
            MemoryManagerTestSupport::SendConsoleToStderr();
            AllocateWithLabel(10, MemLabelId(200), 16, "Caller.cpp", 3);
        },
        "MemoryLabel: Custom\nAllocation happened at: Line:3 in Caller\\.cpp");
}

namespace MemoryManagerTests
{
// A private manager that activates on the main thread takes over the main thread's temporary
// slot, which is process-wide, so such tests run in a child process. The child's failures are
// printed to stderr and fail the exit code.
template <class Body> void RunInChildProcess(Body body)
{
    // The body has returned before exit is called, so a private manager that is local to it has
    // already been destroyed when the at-exit work of the child runs. The parent sees only the
    // exit code; failed expectations reach it as 1.
    EXPECT_EXIT(
        {
            MemoryManagerTestSupport::SendConsoleToStderr();
            body();
            exit(testing::Test::HasFailure() ? 1 : 0);
        },
        testing::ExitedWithCode(0), "");
}

void ReleaseEarlyBlocksAfterActivation()
{
    MemoryManagerTestSupport::PrivateMemoryManager manager;
    BaseAllocator* bootstrap = manager->GetBootstrapAllocator();
    EXPECT_FALSE(manager->IsActive());
    // Until activation the bootstrap allocator stands in for labels that will later have an
    // allocator of their own.
    EXPECT_EQ(manager->GetAllocator(kMemTexture), bootstrap);

    void* regular = manager->Allocate(64, 16, kMemDefault, 0, __FILE__, __LINE__);
    void* newDelete = manager->Allocate(8, 16, kMemNewDelete, 0, __FILE__, __LINE__);
    void* temp = manager->Allocate(32, 16, kMemTempAlloc, 0, __FILE__, __LINE__);
    void* jobTemp = manager->Allocate(32, 16, kMemTempJob1Frame, 0, __FILE__, __LINE__);
    for (void* ptr : {regular, newDelete, temp, jobTemp})
        EXPECT_EQ(manager->GetAllocatorContaining(ptr), bootstrap);
    // Of the four blocks only the two under temporary labels are counted, temp and jobTemp;
    // regular and newDelete are not.
    EXPECT_EQ(manager->GetPreActivationTempAllocationCount(), 2);
    Fill(temp, 32);

    manager->InitializeMainThread();
    ASSERT_TRUE(manager->IsActive());
    EXPECT_STREQ(manager->GetAllocator(kMemDefault)->GetName(), "ALLOC_DEFAULT");
    EXPECT_EQ(manager->GetRegisteredAllocatorCount(), 9);
    // The main thread's stack allocator record is the one block ALLOC_DEFAULT holds.
    const int defaultCount = manager->GetAllocator(kMemDefault)->GetNumberOfAllocations();

    // The ownership search finds the bootstrap allocator for blocks from before activation.
    manager->Deallocate(regular, kMemDefault);
    // By now this label has its own allocator, but the block came from the bootstrap one, so the
    // release depends on finding the owner by address.
    manager->Deallocate(newDelete, kMemNewDelete);
    manager->Deallocate(jobTemp, kMemTempJob1Frame);
    // The block moves from the bootstrap allocator to the main thread's new stack. The move also
    // has to count as the release of an early temporary block, or the counter checked below would
    // stop at 1.
    void* moved = manager->Reallocate(temp, 256, 16, kMemTempAlloc, 0, __FILE__, __LINE__);
    ASSERT_NE(moved, nullptr);
    EXPECT_TRUE(HasFill(moved, 32));
    EXPECT_EQ(manager->GetAllocatorContaining(moved), manager->GetAllocator(kMemTempAlloc));
    for (void* ptr : {regular, newDelete, temp, jobTemp})
        EXPECT_FALSE(bootstrap->Contains(ptr));
    EXPECT_EQ(manager->GetPreActivationTempAllocationCount(), 0);
    manager->Deallocate(moved, kMemTempAlloc);
    // The default allocator is back to the count taken right after activation, so neither the
    // early blocks nor the move left anything behind in it.
    EXPECT_EQ(manager->GetAllocator(kMemDefault)->GetNumberOfAllocations(), defaultCount);
    EXPECT_EQ(manager->GetAllocator(kMemTempAlloc)->GetAllocatedMemorySize(), 0u);
}

void ReturnToBootstrapAfterCleanup()
{
    MemoryManagerTestSupport::PrivateMemoryManager manager;
    manager->InitializeMainThread();
    BaseAllocator* bootstrap = manager->GetBootstrapAllocator();
    // A plain heap object that outlives the shutdown (a library's static object frees it at exit).
    void* late = manager->Allocate(24, 16, kMemNewDelete, 0, __FILE__, __LINE__);
    ASSERT_NE(late, nullptr);
    // A block of a general allocator that outlives it.
    void* lateRegular = manager->Allocate(24, 16, kMemTexture, 0, __FILE__, __LINE__);
    ASSERT_NE(lateRegular, nullptr);

    manager->FrameMaintenance(true);
    // On the main thread this call shuts the manager down, and not only the thread's own part. The
    // destructor of the private manager makes the call once more, so it also has to work on a
    // manager that is already inactive.
    manager->ThreadCleanup();
    EXPECT_FALSE(manager->IsActive());
    // The global delete must not hand a block to the destroyed allocator's heap.
    EXPECT_EQ(manager->GetNewDeleteSmallBlocks(), nullptr);
    EXPECT_EQ(manager->GetRegisteredAllocatorCount(), 0);
    EXPECT_EQ(manager->GetAllocator(kMemTexture), bootstrap);
    EXPECT_EQ(manager->GetAllocator(kMemNewDelete), bootstrap);
    EXPECT_EQ(manager->GetAllocator(kMemTempAlloc), bootstrap);

    // The NewDelete blocks were kept in the bootstrap allocator's record: it releases them, as the
    // system heap would (the leak check would report the block otherwise).
    EXPECT_EQ(manager->GetAllocatorContaining(late), bootstrap);
    manager->Deallocate(late, kMemNewDelete);
    EXPECT_FALSE(bootstrap->Contains(late));
    // Blocks of the destroyed general allocators are left alone (the sanitizer would catch a second
    // free below).
    EXPECT_EQ(manager->GetAllocatorContaining(lateRegular), nullptr);
    manager->Deallocate(lateRegular, kMemTexture);
    // The allocator object is gone, so the test returns the memory itself. A static function leads
    // from the pointer handed out to the system block, which is what has to be freed.
    LowLevelAllocator::Free(QuarnDefaultAllocator<LowLevelAllocator>::GetSystemBlock(lateRegular));

    // Allocation keeps working after shutdown, for regular and temporary labels alike, and is
    // served by the bootstrap allocator again.
    void* after = manager->Allocate(24, 16, kMemTexture, 0, __FILE__, __LINE__);
    EXPECT_EQ(manager->GetAllocatorContaining(after), bootstrap);
    void* temp = manager->Allocate(24, 16, kMemTempAlloc, 0, __FILE__, __LINE__);
    EXPECT_EQ(manager->GetAllocatorContaining(temp), bootstrap);
    // A repeated start has no effect, so code that runs after shutdown cannot bring the destroyed
    // allocators back by calling it.
    manager->InitializeMainThread();
    EXPECT_FALSE(manager->IsActive()); // activation happens once per manager
    manager->Deallocate(after, kMemTexture);
    manager->Deallocate(temp, kMemTempAlloc);
    EXPECT_FALSE(bootstrap->Contains(after));
    EXPECT_FALSE(bootstrap->Contains(temp));
}

void ServeNewDeleteSmallBlocksFromOneHeap()
{
    MemoryManagerTestSupport::PrivateMemoryManager manager;
    EXPECT_EQ(manager->GetNewDeleteSmallBlocks(), nullptr); // the bootstrap allocator serves them
    manager->InitializeMainThread();
    // The cast relies on activation having bound kMemNewDelete to this allocator type, so it must
    // not be moved above the initialisation.
    SmallBlockHeap& heap =
        static_cast<IphoneNewLabelAllocator*>(manager->GetAllocator(kMemNewDelete))->GetSmallBlocks();
    SmallBlockHeap* const expected = SmallBlockHeap::kUsedByAllocators ? &heap : nullptr;
    ASSERT_EQ(manager->GetNewDeleteSmallBlocks(), expected);
    // Where the build keeps allocators off the small block heap, the manager offers no heap, and
    // there is nothing further to measure.
    if (expected == nullptr)
        return;
    const size_t liveBefore = heap.GetLiveBytes();
    void* block = manager->Allocate(24, 16, kMemNewDelete, 0, __FILE__, __LINE__);
    ASSERT_TRUE(heap.Contains(block));
    // Live bytes are counted in whole size classes, so the 24 byte request adds the size of its
    // class and not necessarily 24.
    EXPECT_EQ(heap.GetLiveBytes(), liveBefore + SmallBlockHeap::GetClassSize(SmallBlockHeap::GetClass(24)));
    // Released under the label by the manager, as the global delete releases it: kept by the heap,
    // and a second release refused there rather than passed to the system heap.
    manager->Deallocate(block, kMemNewDelete);
    EXPECT_FALSE(heap.Contains(block));
    EXPECT_EQ(heap.GetLiveBytes(), liveBefore);
    const size_t cachedAfterOne = heap.GetCachedBytes();
    // The second release must leave both figures alone. If the block were kept twice, the heap
    // could later hand the same address to two callers.
    manager->Deallocate(block, kMemNewDelete);
    EXPECT_EQ(heap.GetLiveBytes(), liveBefore);
    EXPECT_EQ(heap.GetCachedBytes(), cachedAfterOne);
}
} // namespace MemoryManagerTests

TEST(MemoryManagerDeathTest, ReleasesEarlyBlocksThroughBootstrapWhenActivatedLater)
{
    MemoryManagerTests::RunInChildProcess(&MemoryManagerTests::ReleaseEarlyBlocksAfterActivation);
}

TEST(MemoryManagerDeathTest, ServesNewDeleteSmallBlocksFromOneHeapWhenRoutedDirectly)
{
    MemoryManagerTests::RunInChildProcess(&MemoryManagerTests::ServeNewDeleteSmallBlocksFromOneHeap);
}

TEST(MemoryManagerDeathTest, ReturnsToBootstrapForGoodWhenMainThreadCleansUp)
{
    MemoryManagerTests::RunInChildProcess(&MemoryManagerTests::ReturnToBootstrapAfterCleanup);
}

namespace MemoryManagerTests
{
// One worker of the concurrency test: a fixed sequence of allocations, reallocations and releases,
// some released under another label, on an engine thread.
struct ChurnWork
{
    unsigned seed;
    // Written by the worker as its last act and read by the main thread after waiting for it.
    bool intact;
};

void* ChurnBlocks(void* userData)
{
    ChurnWork& work = *static_cast<ChurnWork*>(userData);
    const unsigned seed = work.seed;
    const MemLabelId labels[] = {kMemDefault,   kMemBaseObject,    kMemTexture, kMemNewDelete,
                                 kMemTempAlloc, kMemTempJob1Frame, kMemPhysics};
    constexpr int kLabelCount = static_cast<int>(std::size(labels));
    struct Block
    {
        void* ptr;
        int label;
        size_t size;
    };
    // A null pointer marks a free slot. Each step picks one of the 64 at random and fills it if it
    // is free; otherwise it resizes or releases the block there.
    Block blocks[64] = {};
    unsigned state = seed;
    // The state wraps modulo 2^32, which is intended. Multiplier and increment are both odd, so
    // the lowest bit merely alternates; the uses below shift the low 8 bits away before taking a
    // remainder.
    auto next = [&state]() { return state = state * 1664525u + 1013904223u; };
    bool intact = true;
    for (int step = 0; step < 4000; ++step)
    {
        Block& block = blocks[(next() >> 8) % 64];
        if (block.ptr == nullptr)
        {
            block.label = static_cast<int>((next() >> 8) % kLabelCount);
            block.size = 1 + (next() >> 8) % 3000;
            block.ptr = AllocateWithLabel(block.size, labels[block.label], 16, __FILE__, __LINE__);
            // The whole block is filled with the worker's own byte. The seeds are 0x51, 0x73, 0x95
            // and 0xB7, all different and below 256, so a block shared by two workers would show a
            // foreign value.
            memset(block.ptr, static_cast<int>(seed), block.size);
        }
        else if ((next() >> 8) % 3 == 0)
        {
            const size_t size = 1 + (next() >> 8) % 3000;
            block.ptr = ReallocateWithLabel(block.ptr, size, 16, labels[block.label], 0, __FILE__, __LINE__);
            // The old size is still in the slot at this point and must be read before it is
            // overwritten: growing from 100 to 2000 checks 100 bytes, shrinking from 2000 to 100
            // also 100.
            const size_t kept = std::min(size, block.size);
            for (size_t i = 0; i < kept; ++i)
                intact = intact && static_cast<unsigned char*>(block.ptr)[i] == static_cast<unsigned char>(seed);
            // The part gained by growing has no defined content yet. Filling the whole block again
            // makes it valid for the check at the next resize.
            memset(block.ptr, static_cast<int>(seed), size);
            block.size = size;
        }
        else
        {
            // Every fourth release names a wrong regular label: the real owner must still take it.
            const bool wrongLabel = (next() >> 8) % 4 == 0 && block.label != 4 && block.label != 5;
            FreeWithLabel(block.ptr, wrongLabel ? kMemAudio : labels[block.label]);
            // Clearing the pointer frees the slot for a new block and keeps the final loop from
            // releasing this one again.
            block.ptr = nullptr;
        }
    }
    // Slots that are empty at the end pass null, which a release ignores, so no check is needed.
    for (Block& block : blocks)
        FreeWithLabel(block.ptr, labels[block.label]);
    work.intact = intact;
    return nullptr;
}
} // namespace MemoryManagerTests

TEST(MemoryManager, KeepsBlocksAndCountsIntactWhenThreadsAllocateConcurrently)
{
    MemoryManager& manager = GetMemoryManager();
    const int countsBefore[] = {manager.GetAllocator(kMemDefault)->GetNumberOfAllocations(),
                                manager.GetAllocator(kMemBaseObject)->GetNumberOfAllocations(),
                                manager.GetAllocator(kMemTexture)->GetNumberOfAllocations()};
    constexpr int kThreads = 4;
    Thread threads[kThreads];
    MemoryManagerTests::ChurnWork work[kThreads];
    for (int i = 0; i < kThreads; ++i)
    {
        // The record is complete before the thread starts, and both arrays stay in scope until the
        // threads have been waited for.
        work[i] = {0x51u + static_cast<unsigned>(i) * 0x22u, false};
        threads[i].Run(&MemoryManagerTests::ChurnBlocks, &work[i]);
    }
    for (Thread& thread : threads)
        thread.WaitForExit(false);
    for (int i = 0; i < kThreads; ++i)
        EXPECT_TRUE(work[i].intact) << "thread " << i;
    // Equal counts show that no release was lost or booked twice, including those made under a
    // wrong label, which had to be booked with the real owner.
    EXPECT_EQ(manager.GetAllocator(kMemDefault)->GetNumberOfAllocations(), countsBefore[0]);
    EXPECT_EQ(manager.GetAllocator(kMemBaseObject)->GetNumberOfAllocations(), countsBefore[1]);
    EXPECT_EQ(manager.GetAllocator(kMemTexture)->GetNumberOfAllocations(), countsBefore[2]);
}

namespace MemoryManagerTests
{
// Adapts a function object to the thread's entry signature. It receives only a pointer, so the
// object must stay alive until the thread has ended; the caller below waits for that.
void* RunFunction(void* userData)
{
    (*static_cast<std::function<void()>*>(userData))();
    return nullptr;
}
} // namespace MemoryManagerTests

TEST(MemoryManager, GivesAThreadsKeptBlocksBackWhenTheEngineThreadEnds)
{
    using namespace MemoryManagerTests;
    auto* defaultAllocator =
        dynamic_cast<QuarnDefaultAllocator<LowLevelAllocator>*>(GetMemoryManager().GetAllocator(kMemDefault));
    ASSERT_NE(defaultAllocator, nullptr);
    const int countBefore = defaultAllocator->GetNumberOfAllocations();
    // Measured on the thread's own slot: the allocator's total also counts other threads' blocks, and
    // the slot may hold blocks its last holder (a thread that ended without the engine's clean-up) left.
    int slot = AllocationStatistics::kThreadSlotCount;
    size_t keptAtStart = 0;
    size_t keptWhileRunning = 0;
    std::function<void()> body = [&]
    {
        // The slot belongs to the calling thread, so it has to be asked for inside the body; on
        // the main thread the answer would be another one.
        slot = AllocationStatistics::GetCallingThreadSlot();
        keptAtStart = defaultAllocator->GetCachedBytesOfSlot(slot);
        void* blocks[16];
        // All 16 blocks are live together before the first is released. Taking and releasing them
        // one at a time could reuse a single block and leave little in the cache.
        for (void*& block : blocks)
            block = AllocateWithLabel(1000, kMemDefault, 16, __FILE__, __LINE__);
        for (void* block : blocks)
            FreeWithLabel(block, kMemDefault);
        keptWhileRunning = defaultAllocator->GetCachedBytesOfSlot(slot);
    };
    Thread thread;
    thread.Run(&RunFunction, &body);
    thread.WaitForExit(false);

    // The variable starts at kThreadSlotCount, which is not a valid slot. The check therefore
    // fails both when the body never ran and when the thread was given no slot, before the number
    // is used below.
    ASSERT_LT(slot, AllocationStatistics::kThreadSlotCount) << "the thread got no slot of its own";
    if (SystemBlockCache::kUsedByAllocators)
    {
        EXPECT_GT(keptWhileRunning, keptAtStart);
    }
    // The slot has to be empty altogether and not merely back at its starting value, so blocks
    // left by an earlier holder must be given back too.
    EXPECT_EQ(defaultAllocator->GetCachedBytesOfSlot(slot), 0u) << "kept at start: " << keptAtStart;
    EXPECT_EQ(defaultAllocator->GetNumberOfAllocations(), countBefore);
}
