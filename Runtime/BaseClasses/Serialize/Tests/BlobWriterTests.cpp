/*
 * Tests that a tree of structures is written as one relocatable block whose pointers are offsets
 * from their own position, with 0 for null. Some tests transfer a whole root and read the bytes
 * back as the same types; others drive the writer by hand to check sizes and offsets. By hand the
 * order matters: WriteOffsetPointer fills a record, PushSection and PopSection enclose the
 * pointee, and FoldDuplicate then uses the record to drop a repeated copy.
 */
#include "Runtime/BaseClasses/Serialize/Blobification/BlobWriter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace BlobWriterTestsDetail
{
// Serves both in line, as Root::local, and behind a pointer, as Root::single, so both paths write
// the same type.
struct Inner
{
    int32_t id = 0;
    float weight = 0;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(id, "id");
        transfer.Transfer(weight, "weight");
    }
};

// Two pointed-to arrays, a single pointed-to structure, a nested structure and scalars of three widths.
struct Root
{
    // One byte ahead of a double leaves a gap in memory, which the writer must reproduce because
    // the block is read back by casting it to Root.
    uint8_t flag = 0;
    double scale = 0;
    Inner local;
    OffsetPtr<Inner> single;
    uint32_t firstCount = 0;
    OffsetPtr<int32_t> first;
    uint32_t secondCount = 0;
    OffsetPtr<int32_t> second;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(flag, "flag");
        transfer.Transfer(scale, "scale");
        transfer.Transfer(local, "local");
        transfer.Transfer(single, "single");
        // The count is stored beside the pointer because the array in the block carries no length
        // that the reader here could use.
        transfer.Transfer(firstCount, "firstCount");
        transfer.TransferBlobArray(first, firstCount, "first");
        transfer.Transfer(secondCount, "secondCount");
        transfer.TransferBlobArray(second, secondCount, "second");
    }
};

// A source tree in ordinary memory.
struct Source
{
    Root root;
    Inner single{7, 0.25f};
    std::vector<int32_t> first{1, 2, 3};
    // Equal to first on purpose, so that the folding tests have a duplicate to find.
    std::vector<int32_t> second{1, 2, 3};
    Source()
    {
        root.flag = 9;
        root.scale = 1.5;
        root.local = Inner{4, 2.0f};
        // The pointers lead to this object's own members and arrays, so a Source is used in place:
        // a copy's pointers would not lead to the copy's own data.
        root.single.Set(&single);
        root.firstCount = 3;
        root.first.Set(first.data());
        root.secondCount = 3;
        root.second.Set(second.data());
    }
};

dynamic_array<uint8_t> WriteBlob(Root& root, bool reduceCopy)
{
    dynamic_array<uint8_t> blob(kMemTest);
    BlobWriter writer(blob, 0, kBlobRunningPlatform);
    // Must be set before the transfer, since folding happens while the pointees are written.
    writer.SetReduceCopy(reduceCopy);
    writer.TransferRoot(root);
    return blob;
}

// An ASSERT here leaves only this helper, not the calling test. The null and count checks come
// ahead of the accesses that rely on them.
void ExpectRootReads(const Root& root)
{
    EXPECT_EQ(root.flag, 9);
    EXPECT_EQ(root.scale, 1.5);
    EXPECT_EQ(root.local.id, 4);
    ASSERT_FALSE(root.single.IsNull());
    EXPECT_EQ(root.single->id, 7);
    EXPECT_EQ(root.single->weight, 0.25f);
    ASSERT_EQ(root.firstCount, 3u);
    ASSERT_EQ(root.secondCount, 3u);
    for (uint32_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(root.first[i], int32_t(i + 1));
        EXPECT_EQ(root.second[i], int32_t(i + 1));
    }
}
} // namespace BlobWriterTestsDetail

using namespace BlobWriterTestsDetail;

TEST(BlobWriter, BlockReadsTheSameWhenMovedToAnotherAddress)
{
    Source source;
    size_t size = 0;
    void* block = BuildBlob(source.root, kMemTest, size);
    ASSERT_GE(size, sizeof(Root));
    ExpectRootReads(*static_cast<Root*>(block));

    // Moved as whole bytes, to an address with a different distance to everything else.
    std::vector<uint8_t> moved(size + 16 + 8);
    // Rounds up to a 16-byte boundary and adds 8. If the data starts 4 past a boundary, the step
    // is 12 + 8 = 20, which lands 8 past the next one. The step is at most 15 + 8 = 23, within the
    // 24 spare bytes.
    uint8_t* at = moved.data() + (16 - reinterpret_cast<uintptr_t>(moved.data()) % 16) % 16 + 8;
    memcpy(at, block, size);
    // Any pointer that still led into the old block would now read 0xCD bytes instead of the
    // expected values.
    memset(block, 0xCD, size); // the original is gone
    ExpectRootReads(*reinterpret_cast<Root*>(at));
    QUARN_FREE(kMemTest, block);
}

// Checks that the stored pointer is 4 or 8 bytes wide according to the platform passed to the
// writer, while the recorded positions stay the same.
TEST(BlobWriter, PointerWidthFollowsTheTargetPlatform)
{
    struct Case
    {
        int32_t platform;
        size_t width;
    };
    const Case cases[] = {{kBlobRunningPlatform, 8}, {19, 8}, {24, 8}, {13, 4}, {0, 4}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.platform);
        dynamic_array<uint8_t> blob(kMemTest);
        BlobWriter writer(blob, 0, c.platform);
        EXPECT_EQ(writer.GetPointerSize(), c.width);
        writer.PushSection(16, nullptr, 16);
        OffsetPointerRecord record;
        // The pointee does not exist yet, so its place is predicted: the current size, 16, rounded
        // up to the alignment of 8. The pointer sits at 0, which makes the stored offset 16 - 0 =
        // 16.
        writer.WriteOffsetPointer(true, &record, 8);
        EXPECT_EQ(record.pointerAt, 0u);
        EXPECT_EQ(record.target, 16u);
        EXPECT_EQ(record.sizeBefore, 16u);
        if (c.width == 8)
        {
            int64_t offset;
            memcpy(&offset, blob.data(), 8);
            EXPECT_EQ(offset, 16);
        }
        else
        {
            int32_t offset;
            memcpy(&offset, blob.data(), 4);
            EXPECT_EQ(offset, 16);
            EXPECT_EQ(blob[4], 0); // nothing past the 4-byte pointer
        }
    }
}

TEST(BlobWriter, NullPointerWritesZeroAndFoldsNothing)
{
    dynamic_array<uint8_t> blob(kMemTest);
    BlobWriter writer(blob, 0, kBlobRunningPlatform);
    writer.SetReduceCopy(true);
    writer.PushSection(8, nullptr, 8);
    // PushSection has zero-filled these bytes, so they are dirtied first; otherwise the zero read
    // below would not show that the null pointer was written.
    memset(blob.data(), 0xAA, 8);
    OffsetPointerRecord record;
    writer.WriteOffsetPointer(false, &record, 8);
    EXPECT_EQ(record.pointerAt, kNullOffsetPointer);
    EXPECT_EQ(record.target, kNullOffsetPointer);
    EXPECT_EQ(record.sizeBefore, kNullOffsetPointer);
    int64_t offset;
    memcpy(&offset, blob.data(), 8);
    EXPECT_EQ(offset, 0);
    // The null markers in the record make this a no-op, even with folding switched on.
    writer.FoldDuplicate(record, 8);
    EXPECT_EQ(blob.size(), 8u);
}

TEST(BlobWriter, PushSectionRoundsTheStartUpAndZeroFillsTheGrowth)
{
    dynamic_array<uint8_t> blob(13, uint8_t(0xFF), kMemTest);
    BlobWriter writer(blob, 0, kBlobRunningPlatform);
    // The start moves from 13 up to 16 and the section adds 10 bytes, giving 26. Bytes 13 to 15
    // are padding and 16 to 25 are the section; both must be zero.
    writer.PushSection(10, nullptr, 8);
    ASSERT_EQ(blob.size(), 26u);
    for (size_t i = 13; i < 26; ++i)
        EXPECT_EQ(blob[i], 0) << i;
}

TEST(BlobWriter, FoldsAnEqualArrayOnlyWhenReduceCopyIsSet)
{
    Source source;
    const dynamic_array<uint8_t> kept = WriteBlob(source.root, false);
    const dynamic_array<uint8_t> folded = WriteBlob(source.root, true);
    EXPECT_EQ(kept.size() - folded.size(), 16u); // the second copy of three int32, padded to 8
    const Root& root = *reinterpret_cast<const Root*>(folded.data());
    ExpectRootReads(root);
    // Equal addresses show that both pointers lead to the one array that was kept.
    EXPECT_EQ(root.second.Get(), root.first.Get());

    Source different;
    // Changed in place, so the pointer set by the constructor stays valid. One differing element
    // is enough to keep both arrays, hence the same size as without folding.
    different.second[2] = 4;
    const dynamic_array<uint8_t> unequal = WriteBlob(different.root, true);
    EXPECT_EQ(unequal.size(), kept.size());
}

// With the pattern at 0, the copy at 16 is dropped and the pointer at 8 stores 0 - 8 = -8. With
// the pattern at 4, which is not a multiple of 8, the copy stays: the size is 16 + 4 = 20 and the
// offset 16 - 8 = 8.
TEST(BlobWriter, FoldsAPointeeOnlyOntoEqualBytesThatStartOnTheAlignment)
{
    // Section: two uint32 (the pattern in one of them), then the pointer; then the pointee section
    // holding the pattern.
    const uint32_t pattern = 0x04030201;
    struct Case
    {
        bool patternFirst;
        bool folds;
    };
    for (const Case& c : {Case{true, true}, Case{false, false}})
    {
        SCOPED_TRACE(c.patternFirst);
        dynamic_array<uint8_t> blob(kMemTest);
        BlobWriter writer(blob, 0, kBlobRunningPlatform);
        writer.SetReduceCopy(true);
        writer.PushSection(16, nullptr, 8);
        uint32_t first = c.patternFirst ? pattern : 0, second = c.patternFirst ? 0 : pattern;
        writer.Transfer(first, "first");   // at 0
        writer.Transfer(second, "second"); // at 4
        writer.Align(8);
        OffsetPointerRecord record;
        writer.WriteOffsetPointer(true, &record, 8);
        writer.PushSection(4, nullptr, 8);
        uint32_t copy = pattern;
        writer.Transfer(copy, "copy");
        writer.PopSection();
        // Folding comes after PopSection, when the pointee is complete, and while the section that
        // holds the pointer is still open.
        writer.FoldDuplicate(record, 8);
        writer.PopSection();
        EXPECT_EQ(blob.size(), c.folds ? 16u : 20u);
        int64_t offset;
        memcpy(&offset, blob.data() + 8, 8);
        EXPECT_EQ(offset, c.folds ? -8 : 8);
    }
}

TEST(BlobWriter, KeepsACopyWhenOnlyAnOverlapWithItselfOrItsPaddingWouldMatch)
{
    // A block of zeros: every earlier run "matches", but runs reaching past sizeBefore would be
    // dropped with the copy, and a run holding the pointer would change when it is rewritten.
    dynamic_array<uint8_t> blob(kMemTest);
    BlobWriter writer(blob, 0, kBlobRunningPlatform);
    writer.SetReduceCopy(true);
    writer.PushSection(8, nullptr, 8);
    OffsetPointerRecord record;
    writer.WriteOffsetPointer(true, &record, 8);
    // Nothing is transferred into this section; the zero fill alone supplies the pointee's 16
    // bytes at 8 to 23. Only 8 bytes lie before it, so no full match fits there.
    writer.PushSection(16, nullptr, 8);
    writer.PopSection();
    writer.FoldDuplicate(record, 8);
    EXPECT_EQ(blob.size(), 24u);
    int64_t offset;
    memcpy(&offset, blob.data(), 8);
    EXPECT_EQ(offset, 8);
}

namespace BlobWriterTestsDetail
{
// A pointee that holds a pointer itself, which gives the nested case below.
struct Link
{
    uint32_t count = 0;
    OffsetPtr<int32_t> values;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(count, "count");
        transfer.TransferBlobArray(values, count, "values");
    }
};

struct Pair
{
    uint32_t count = 0;
    OffsetPtr<int32_t> values;
    OffsetPtr<Link> link;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(count, "count");
        // Written ahead of link, so this array is already in the block when the link's equal array
        // is compared with it.
        transfer.TransferBlobArray(values, count, "values");
        transfer.Transfer(link, "link");
    }
};
} // namespace BlobWriterTestsDetail

TEST(BlobWriter, ReadsNestedPointersWhenAnInnerArrayWasFolded)
{
    // The link's array equals the pair's own array and folds onto it.
    std::vector<int32_t> values{5, 6};
    Link link;
    link.count = 2;
    link.values.Set(values.data());
    Pair pair;
    pair.count = 2;
    pair.values.Set(values.data());
    pair.link.Set(&link);

    dynamic_array<uint8_t> blob(kMemTest);
    BlobWriter writer(blob, 0, kBlobRunningPlatform);
    writer.SetReduceCopy(true);
    writer.TransferRoot(pair);
    // Reading from a copy shows that the offsets hold away from the writer's buffer, including the
    // one rewritten by the fold.
    std::vector<uint8_t> moved(blob.begin(), blob.end());
    const Pair& read = *reinterpret_cast<const Pair*>(moved.data());
    ASSERT_FALSE(read.link.IsNull());
    ASSERT_EQ(read.link->count, 2u);
    EXPECT_EQ(read.link->values[0], 5);
    EXPECT_EQ(read.link->values[1], 6);
    EXPECT_EQ(read.link->values.Get(), read.values.Get()); // the inner array was folded
}

TEST(BlobWriter, KeepsACopyWhenItHoldsAPointerLeadingOutsideIt)
{
    // Root [0, 32): P0 at 0, the value V at 8, the bytes of -24 at 16. P0's pointee A at 32 holds
    // PA, whose pointee (a copy of V) folds onto 8, so PA leads out of A (offset -24). A's bytes
    // then equal the run at 16, but from 16 the offset -24 would lead before the block.
    const int64_t value = 0x1122334455667788;
    const int64_t outward = -24;
    dynamic_array<uint8_t> blob(kMemTest);
    BlobWriter writer(blob, 0, kBlobRunningPlatform);
    writer.SetReduceCopy(true);
    writer.PushSection(32, nullptr, 8);
    // Written straight into the zero-filled section, at the positions the layout above gives them.
    memcpy(blob.data() + 8, &value, 8);
    memcpy(blob.data() + 16, &outward, 8);
    OffsetPointerRecord p0;
    writer.WriteOffsetPointer(true, &p0, 8);
    writer.PushSection(8, nullptr, 8);
    OffsetPointerRecord pa;
    // PA sits at 32 and first leads to 40. Once V's copy is folded, it stores 8 - 32 = -24 and the
    // block shrinks from 48 to 40 bytes.
    writer.WriteOffsetPointer(true, &pa, 8);
    writer.PushSection(8, nullptr, 8);
    int64_t copy = value;
    writer.Transfer(copy, "value");
    writer.PopSection();
    writer.FoldDuplicate(pa, 8);
    ASSERT_EQ(blob.size(), 40u); // V's copy was folded onto 8
    writer.PopSection();
    // The inner fold has to come first, because it gives A the bytes that match the run at 16.
    // Equal bytes are not enough here, so A must survive this call.
    writer.FoldDuplicate(p0, 8);
    writer.PopSection();
    ASSERT_EQ(blob.size(), 40u); // A was kept
    const OffsetPtr<OffsetPtr<int64_t>>& root = *reinterpret_cast<const OffsetPtr<OffsetPtr<int64_t>>*>(blob.data());
    // Follows 0 to 32 and then 32 to 8, where the original V lies.
    EXPECT_EQ(**root, value);
}

TEST(BlobWriter, ReportsNoPointerDebugWord)
{
    EXPECT_FALSE(BlobWriter::HasPointerDebugWord());
}

namespace BlobWriterTestsDetail
{
// The declared alignment equals the size of the four floats, so array elements follow each other
// without gaps.
struct alignas(16) Lanes
{
    float x = 0, y = 0, z = 0, w = 0;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(x, "x");
        transfer.Transfer(y, "y");
        transfer.Transfer(z, "z");
        transfer.Transfer(w, "w");
    }
};

// A 4-byte array ahead of a 16-aligned one: the second pointee would start 8 past a 16 boundary.
struct MixedRoot
{
    uint32_t intCount = 0;
    OffsetPtr<int32_t> ints;
    uint32_t laneCount = 0;
    OffsetPtr<Lanes> lanes;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(intCount, "intCount");
        transfer.TransferBlobArray(ints, intCount, "ints");
        transfer.Transfer(laneCount, "laneCount");
        transfer.TransferBlobArray(lanes, laneCount, "lanes");
    }
};
} // namespace BlobWriterTestsDetail

// With 8-byte pointers the root takes 32 bytes and the single int ends at 36. Rounding to 8 would
// put the lanes at 40, but their own alignment of 16 requires 48.
TEST(BlobWriter, PlacesPointeesAtTheirOwnAlignmentWhenItExceedsEight)
{
    int32_t ints[] = {5};
    Lanes lanes[2] = {{1, 2, 3, 4}, {5, 6, 7, 8}};
    MixedRoot root;
    root.intCount = 1;
    root.ints.Set(ints);
    root.laneCount = 2;
    root.lanes.Set(lanes);
    size_t size = 0;
    void* block = BuildBlob(root, kMemTest, size);
    const MixedRoot& read = *static_cast<MixedRoot*>(block);
    EXPECT_EQ(read.ints[0], 5);
    ASSERT_NE(read.lanes.Get(), nullptr);
    // Tests the real address, so the block itself must start on a 16-byte boundary as well as the
    // offset within it.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(read.lanes.Get()) % 16, 0u);
    EXPECT_EQ(read.lanes[1].x, 5.0f);
    EXPECT_EQ(read.lanes[1].w, 8.0f);
    // The end of the second element must not pass the reported size, which guards against a size
    // that leaves out the alignment padding.
    EXPECT_LE(reinterpret_cast<const uint8_t*>(read.lanes.Get() + 2), static_cast<uint8_t*>(block) + size);
    QUARN_FREE(kMemTest, block);
}

namespace BlobWriterTestsDetail
{
// A four-lane vector in line after a 4-byte field: in memory it starts at 16, not at 4.
struct InlineLanesRoot
{
    uint32_t count = 0;
    Lanes lanes;
    uint32_t after = 0;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(count, "count");
        transfer.Transfer(lanes, "lanes");
        transfer.Transfer(after, "after");
    }
};
} // namespace BlobWriterTestsDetail

TEST(BlobWriter, KeepsAStructuresDeclaredAlignmentWhenItIsInLine)
{
    InlineLanesRoot root;
    root.count = 3;
    root.lanes = {1, 2, 3, 4};
    root.after = 9;
    size_t size = 0;
    void* block = BuildBlob(root, kMemTest, size);
    // The fields end at 36: count at 0, lanes from 16 to 32, after at 32. The structure's
    // alignment of 16 rounds that up to 48, and the block must include this tail.
    EXPECT_EQ(size, sizeof(InlineLanesRoot));
    // The cast reads the right values only if the writer left the same 12-byte gap after count as
    // the compiler does.
    const InlineLanesRoot& read = *static_cast<const InlineLanesRoot*>(block);
    EXPECT_EQ(read.count, 3u);
    EXPECT_EQ(read.lanes.x, 1.0f);
    EXPECT_EQ(read.lanes.w, 4.0f);
    EXPECT_EQ(read.after, 9u);
    QUARN_FREE(kMemTest, block);
}
