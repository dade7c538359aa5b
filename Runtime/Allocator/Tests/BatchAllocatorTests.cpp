/*
 * Declares several arrays one by one on a BatchAllocator and checks where a single Commit puts
 * them in one shared block. A declaration names the pointer to fill, either by its address or by
 * its offset inside a parent declared earlier, and adds to the running size and alignment. Commit
 * then allocates the block and writes the pointers, so no array can be used before it. The whole
 * block is released with one FreeWithLabel, under the label it was committed with.
 */
#include "Runtime/Allocator/BatchAllocator.h"

#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/LogSink/LogCapture.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>

namespace BatchAllocatorTestsLocal
{
// With 8-byte pointers a node takes 16 bytes: id at 0, four bytes of padding, weights at 8. The 48
// bytes expected for three nodes rest on this.
struct alignas(8) Node
{
    int32_t id;
    float* weights; // an inner array in the same block
};
} // namespace BatchAllocatorTestsLocal

TEST(BatchAllocator, PlacesInnerArraysInTheSameBlockWhenPointersLieInParents)
{
    using BatchAllocatorTestsLocal::Node;
    Node* nodes = nullptr;
    BatchAllocator batch;
    const int64_t root = batch.AllocateRoot(nodes, 3);
    // The nodes have no address yet, so each weights pointer is named by its byte offset in the
    // root array: 8, 24 and 40.
    for (size_t i = 0; i < 3; ++i)
        batch.AllocateChild<float>(root, i * sizeof(Node) + offsetof(Node, weights), i + 1);
    EXPECT_EQ(batch.GetEntryCount(), 4u);
    // 48 bytes of nodes, then 1, 2 and 3 floats.
    EXPECT_EQ(batch.GetTotalSize(), 48u + 24u);
    EXPECT_EQ(batch.GetLargestAlignment(), 8u);

    void* block = batch.Commit(kMemTempAlloc);
    ASSERT_EQ(static_cast<void*>(nodes), block);
    const char* begin = static_cast<const char*>(block);
    const char* end = begin + batch.GetTotalSize();
    for (size_t i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(testing::Message() << "node " << i);
        const char* weights = reinterpret_cast<const char*>(nodes[i].weights);
        EXPECT_GE(weights, begin + 48);
        EXPECT_LE(weights + (i + 1) * sizeof(float), end);
        for (size_t k = 0; k <= i; ++k)
            nodes[i].weights[k] = static_cast<float>(k);
    }
    // Children are packed in the order of their declaration: node 0 has one float, so node 1's
    // array starts 4 bytes later.
    EXPECT_EQ(reinterpret_cast<char*>(nodes[1].weights), reinterpret_cast<char*>(nodes[0].weights) + 4);
    FreeWithLabel(block, kMemTempAlloc);
}

TEST(BatchAllocator, CopiesOldContentsAndAlignsWhenAsked)
{
    const int32_t old[3] = {7, 8, 9};
    const int32_t* values = old;
    uint8_t* bytes = nullptr;
    double* wide = nullptr;
    BatchAllocator batch;
    // The last argument is the number of bytes Commit copies from where values points now, before
    // the pointer is redirected into the block. The three ints fill offsets 0 to 11, bytes takes
    // 12, the cache-line step rounds 13 up to 64, and wide adds 16 to make 80.
    batch.Allocate(reinterpret_cast<uintptr_t>(&values), BatchAllocator::kNoParent, sizeof(int32_t), 3, 4, sizeof(old));
    batch.AllocateRoot(bytes, 1);
    batch.AlignToCacheLine();
    EXPECT_EQ(batch.GetTotalSize(), 64u);
    EXPECT_EQ(batch.GetLargestAlignment(), 64u);
    batch.AllocateRoot(wide, 2);
    EXPECT_EQ(batch.GetTotalSize(), 80u);

    void* block = batch.Commit(kMemTempAlloc);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % 64, 0u);
    EXPECT_NE(values, old);
    EXPECT_EQ(values[0], 7);
    EXPECT_EQ(values[2], 9);
    EXPECT_EQ(reinterpret_cast<char*>(bytes), static_cast<char*>(block) + 12);
    EXPECT_EQ(reinterpret_cast<char*>(wide), static_cast<char*>(block) + 64);
    FreeWithLabel(block, kMemTempAlloc);
}

TEST(BatchAllocator, GrowsItsTableWhenManyArraysAreDeclared)
{
    int32_t* pointers[40] = {};
    BatchAllocator batch;
    // The batch is given the address of each array element, so pointers must stay in place until
    // Commit has written them.
    for (int32_t*& pointer : pointers)
        batch.AllocateRoot(pointer, 1);
    void* block = batch.Commit(kMemTempAlloc);
    for (int i = 0; i < 40; ++i)
        EXPECT_EQ(reinterpret_cast<char*>(pointers[i]), static_cast<char*>(block) + 4 * i);
    FreeWithLabel(block, kMemTempAlloc);
    // With nothing declared there is no block to make, and so none to free.
    BatchAllocator empty;
    EXPECT_EQ(empty.Commit(kMemTempAlloc), nullptr);
}

TEST(BatchAllocator, RefusesADeclarationWhenItCannotBeLaidOut)
{
    int32_t* kept = nullptr;
    int32_t* orphan = nullptr;
    BatchAllocator batch;
    LogCapture capture;
    EXPECT_EQ(batch.Allocate(reinterpret_cast<uintptr_t>(&orphan), BatchAllocator::kNoParent, 4, 1, 3),
              BatchAllocator::kRefused);                                        // alignment not a power of two
    EXPECT_EQ(batch.AllocateChild<int32_t>(0, 0, 1), BatchAllocator::kRefused); // no entry 0 made
    // Four times SIZE_MAX / 2 does not fit in a size_t, so the size has to be refused before it is
    // multiplied out and wraps.
    const int64_t refused =
        batch.Allocate(reinterpret_cast<uintptr_t>(&orphan), BatchAllocator::kNoParent, SIZE_MAX / 2, 4, 4);
    EXPECT_EQ(refused, BatchAllocator::kRefused);
    // A child of the refused array is refused too, rather than stored through offset 8 as an address.
    EXPECT_EQ(batch.AllocateChild<int32_t>(refused, 8, 1), BatchAllocator::kRefused);
    EXPECT_EQ(capture.GetEntries().size(), 4u);
    // Refusals take no entry: the first accepted array still gets index 0 and starts the block.
    EXPECT_EQ(batch.AllocateRoot(kept, 2), 0);
    void* block = batch.Commit(kMemTempAlloc);
    EXPECT_EQ(static_cast<void*>(kept), block);
    EXPECT_EQ(orphan, nullptr);
    FreeWithLabel(block, kMemTempAlloc);
}
