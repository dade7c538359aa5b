/*
 * Checks that global new and delete, in builds that define QUARN_OVERRIDE_NEW_DELETE, draw their
 * blocks from the allocator behind kMemNewDelete. The tests fetch that allocator from the memory
 * manager, allocate through new expressions or direct operator calls, and ask it about the
 * resulting pointers. Release is shown by asking Contains again, with addresses saved as integers
 * before the delete. Without the define the tests compile to nothing.
 */
#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Allocator/MemoryManager.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <memory>
#include <new>
#include <string>

#if defined(QUARN_OVERRIDE_NEW_DELETE)

namespace NewDeleteTests
{
// The alignment is above what plain new guarantees, so new Wide selects the std::align_val_t
// operators. sizeof rounds the 200 bytes up to 256, the next multiple of 128, which keeps each
// element of an array aligned.
struct alignas(128) Wide
{
    char bytes[200];
};

BaseAllocator* NewDeleteAllocator()
{
    return GetMemoryManager().GetAllocator(kMemNewDelete);
}
} // namespace NewDeleteTests

TEST(NewDelete, UsesNewDeleteAllocatorWhenAnyFormOfNewIsCalled)
{
    using namespace NewDeleteTests;
    BaseAllocator* allocator = NewDeleteAllocator();
    ASSERT_NE(allocator, nullptr);
    // Rules out that the label merely resolves to the bootstrap allocator, in which case Contains
    // would tell nothing about a separate one.
    ASSERT_NE(allocator, GetMemoryManager().GetBootstrapAllocator());

    int* single = new int(7);
    int* array = new int[33];
    Wide* wide = new Wide;
    Wide* wideArray = new Wide[3];
    int* noThrow = new (std::nothrow) int(3);
    int* noThrowArray = new (std::nothrow) int[5];
    // A direct operator call builds no object, so the matching aligned operator delete must
    // release it, not a delete expression.
    void* alignedNoThrow = ::operator new(64, std::align_val_t(256), std::nothrow);
    // 100 characters are too many for the usual in-object string buffers, so data() points to a
    // heap block of its own.
    auto shared = std::make_shared<std::string>(100, 'x'); // library code goes the same way

    struct Case
    {
        const char* what;
        const void* ptr;
        size_t alignment;
    };
    const Case cases[] = {
        {"new", single, 16},
        {"new[]", array, 16},
        {"aligned new", wide, 128},
        {"aligned new[]", wideArray, 128},
        {"nothrow new", noThrow, 16},
        {"nothrow new[]", noThrowArray, 16},
        {"aligned nothrow new", alignedNoThrow, 256},
        {"library string", shared->data(), 16},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_TRUE(allocator->Contains(c.ptr));
        EXPECT_EQ(reinterpret_cast<uintptr_t>(c.ptr) % c.alignment, 0u);
    }

    // Addresses are kept as numbers: the blocks are asked about after they are gone.
    uintptr_t addresses[std::size(cases)];
    for (size_t i = 0; i < std::size(cases); ++i)
        addresses[i] = reinterpret_cast<uintptr_t>(cases[i].ptr);
    delete single;
    delete[] array;
    delete wide;
    delete[] wideArray;
    delete noThrow;
    delete[] noThrowArray;
    ::operator delete(alignedNoThrow, std::align_val_t(256), std::nothrow);
    // The bound stops one short: of the eight cases, indexes 0 to 6 were deleted, while the last
    // belongs to the string that shared still keeps alive.
    for (size_t i = 0; i + 1 < std::size(cases); ++i)
        EXPECT_FALSE(allocator->Contains(reinterpret_cast<const void*>(addresses[i]))) << cases[i].what;
}

TEST(NewDelete, GivesDistinctBlocksWhenSizeIsZero)
{
    using namespace NewDeleteTests;
    BaseAllocator* allocator = NewDeleteAllocator();
    void* plain = ::operator new(0);
    void* arrayForm = ::operator new[](0);
    void* noThrow = ::operator new(0, std::nothrow);
    for (void* ptr : {plain, arrayForm, noThrow})
    {
        ASSERT_NE(ptr, nullptr);
        EXPECT_TRUE(allocator->Contains(ptr));
    }
    // All three blocks are live here, so equal pointers would mean one block was handed out twice.
    EXPECT_NE(plain, arrayForm);
    EXPECT_NE(plain, noThrow);
    // The throwing forms ask for 4 bytes, the nothrow form for 1 (the manager's minimum).
    EXPECT_GE(allocator->GetPtrSize(plain), 4u);
    EXPECT_GE(allocator->GetPtrSize(noThrow), 1u);
    ::operator delete(plain);
    ::operator delete[](arrayForm);
    ::operator delete(noThrow, std::nothrow);
}

TEST(NewDelete, ReleasesBlockWhenAnyDeleteFormIsCalled)
{
    using namespace NewDeleteTests;
    BaseAllocator* allocator = NewDeleteAllocator();
    void* sized = ::operator new(48);
    void* sizedArray = ::operator new[](48);
    void* aligned = ::operator new(48, std::align_val_t(64));
    void* alignedArray = ::operator new[](48, std::align_val_t(64));
    void* sizedAligned = ::operator new(48, std::align_val_t(64));
    void* sizedAlignedArray = ::operator new[](48, std::align_val_t(64));
    uintptr_t addresses[6];
    void* blocks[6] = {sized, sizedArray, aligned, alignedArray, sizedAligned, sizedAlignedArray};
    // Saved before the deletes, because a pointer's value may not be used once its block is gone.
    for (int i = 0; i < 6; ++i)
        addresses[i] = reinterpret_cast<uintptr_t>(blocks[i]);
    ::operator delete(sized, 48);
    ::operator delete[](sizedArray, 48);
    ::operator delete(aligned, std::align_val_t(64));
    ::operator delete[](alignedArray, std::align_val_t(64));
    ::operator delete(sizedAligned, 48, std::align_val_t(64));
    ::operator delete[](sizedAlignedArray, 48, std::align_val_t(64));
    // The null deletes after this loop must do nothing, as the language requires.
    for (uintptr_t address : addresses)
        EXPECT_FALSE(allocator->Contains(reinterpret_cast<const void*>(address)));
    ::operator delete(nullptr);
    ::operator delete[](nullptr, std::nothrow);
}

#endif
