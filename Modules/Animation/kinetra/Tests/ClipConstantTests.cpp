// Blobs and their fields in every backend, the identifiers, the humanoid curve names and the clip
// constant: defaults, queries, stored forms, older versions and damaged streams.
#include "Modules/Animation/kinetra/Clips/ClipConstant.h"
#include "Modules/Animation/kinetra/Controller.h"
#include "Modules/Animation/kinetra/Hash.h"
#include "Modules/Animation/kinetra/Human/HumanoidCurveNames.h"
#include "Modules/Animation/kinetra/ValueArray.h"
#include "Modules/Animation/kinetra/memory/Allocators.h"
#include "Modules/Animation/kinetra/memory/BlobTransfer.h"
#include "Runtime/BaseClasses/Serialize/Blobification/BlobWriter.h"
#include "Runtime/BaseClasses/Serialize/SerializationCaching/MemoryCacheReader.h"
#include "Runtime/BaseClasses/Serialize/SerializationCaching/MemoryCacheWriter.h"
#include "Runtime/BaseClasses/Serialize/TransferFunctions/GenerateTypeTree.h"
#include "Runtime/BaseClasses/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Runtime/BaseClasses/Serialize/TransferFunctions/StreamedBinaryRead.h"
#include "Runtime/BaseClasses/Serialize/TransferFunctions/StreamedBinaryWrite.h"
#include "Runtime/BaseClasses/Serialize/TypeTree.h"
#include "Runtime/BaseClasses/Serialize/TypeTreeIterator.h"
#include "Runtime/Utilities/CRC32.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

using namespace kinetra;
using kinetra::memory::ChainedAllocator;

using ByteBuffer = dynamic_array<uint8_t>;

namespace ClipConstantTestsDetail
{
// The constant as an asset holds it: the size field and the root in the asset's allocator.
struct BlobOwner
{
    // Points into memory of the allocator below, so it is not freed on its own and ends with the
    // owner. Null stands for a missing constant, which can still be written.
    ClipMuscleConstant* root = nullptr;
    uint32_t size = 0;
    // Holds the root, the clip and the arrays they point to. The blocks go when the owner does, so
    // nothing read from an owner may be kept past it.
    ChainedAllocator allocator{kMemTest};

    static const char* GetTypeString() { return "BlobOwner"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        // The size is stored ahead of the constant, so a reader knows how much to reserve before
        // it makes the first record. The root and the size are passed together because a read
        // fills both.
        TransferBlobField(transfer, root, size, allocator, "m_MuscleClip", "m_MuscleClipSize");
    }
};

// Runs the plain streamed writer over a growing byte buffer. The bytes are copied out only after
// CompleteWriting, and the result is a std::vector so that two writes can be compared with
// EXPECT_EQ.
std::vector<uint8_t> Write(BlobOwner& owner)
{
    ByteBuffer bytes(kMemTest);
    StreamedBinaryWrite write;
    MemoryCacheWriter sink(bytes);
    write.GetCachedWriter().InitWrite(sink);
    write.Transfer(owner, "Base");
    write.GetCachedWriter().CompleteWriting();
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

// The cache reader works on a ByteBuffer while the tests keep their streams in std::vector, so
// each read begins with this copy.
ByteBuffer ToBuffer(const std::vector<uint8_t>& bytes)
{
    ByteBuffer buffer(kMemTest);
    buffer.assign(bytes.begin(), bytes.end());
    return buffer;
}

// Gives the position where reading ended, which equals the stream's size when every byte was used.
// Memory for the constant comes from the owner's allocator, so the owner should be fresh when
// block layout is checked.
size_t Read(BlobOwner& owner, const std::vector<uint8_t>& bytes)
{
    // Declared before the readers, so it is destroyed after them and the bytes stay in place for
    // the whole read.
    const ByteBuffer buffer = ToBuffer(bytes);
    StreamedBinaryRead read(0, kMemTest);
    MemoryCacheReader source(buffer);
    read.GetCachedReader().InitRead(source, 0, buffer.size());
    read.Transfer(owner, "Base");
    return read.GetCachedReader().End();
}

// Runs the same Transfer as reading and writing, but records the fields as nodes. An owner with a
// null root will do, as the type tree test uses one.
void Tree(BlobOwner& owner, TypeTree& tree)
{
    GenerateTypeTree generate(tree, 0, &owner, sizeof(owner));
    generate.Transfer(owner, "Base");
}

// Reads by matching the fields of the tree with those of the code, so the tree must describe the
// layout that the bytes were written in. The end position is dropped; callers judge by the values.
void SafeRead(BlobOwner& owner, const TypeTree& tree, const std::vector<uint8_t>& bytes)
{
    const ByteBuffer buffer = ToBuffer(bytes);
    SafeBinaryRead read;
    CachedReader& reader = read.InitSafeRead(tree.Root(), 0, buffer.size(), 0, kMemTest);
    MemoryCacheReader source(buffer);
    reader.InitRead(source, 0, buffer.size());
    read.Transfer(owner, "Base");
    reader.End();
}

// Copies the values into allocator memory by plain assignment, without constructing or later
// destroying elements, so T has to be a simple value type. The caller sets the matching count
// itself.
template <class T> T* Array(ChainedAllocator& allocator, std::initializer_list<T> values)
{
    T* array = static_cast<T*>(allocator.Allocate(sizeof(T) * values.size(), alignof(T)));
    std::copy(values.begin(), values.end(), array);
    return array;
}

// A constant with every part filled with distinct values.
void Fill(BlobOwner& owner)
{
    ChainedAllocator& allocator = owner.allocator;
    // Placement new gives every field its default first, so the lines below need only name what
    // differs. The destructor is not run; the memory goes with the allocator.
    ClipMuscleConstant* constant = new (allocator.Allocate(sizeof(ClipMuscleConstant), 16)) ClipMuscleConstant;
    owner.root = constant;
    constant->m_DeltaPose.m_RootX.t = {1, 2, 3, 0};
    constant->m_DeltaPose.m_GoalArray[2].m_WeightR = 0.5f;
    constant->m_DeltaPose.m_GoalArray[3].m_HintT = {4, 5, 6, 0};
    constant->m_DeltaPose.m_LeftHandPose.m_DoFArray[19] = 0.25f;
    constant->m_DeltaPose.m_RightHandPose.m_Grab = 0.75f;
    constant->m_DeltaPose.m_DoFArray[54] = -0.5f;
    constant->m_DeltaPose.m_TDoFArray[20] = {7, 8, 9, 0};
    constant->m_StopX.q = {0, 0.6f, 0, 0.8f};
    constant->m_RightFootStartX.s = {2, 2, 2, 0};
    constant->m_AverageSpeed = {0.5f, 0, 1.5f, 0};
    Clip* clip = new (allocator.Allocate(sizeof(Clip), 8)) Clip;
    constant->m_Clip.Set(clip);
    // Each key names its curve and carries four numbers. The first frame holds the keys of curves
    // 0 and 1, the second reuses only the key of curve 1 through keys + 1.
    const StreamedKey keys[2] = {{0, {1, 2, 3, 4}}, {1, {5, 6, 7, 8}}};
    const StreamedFrame frames[2] = {{kStreamedClipFirstTime, keys, 2}, {0.5f, keys + 1, 1}};
    // The keys and frames are locals that end with this function. The clip gets its own words in
    // the allocator, encoded from them, so nothing in the constant points back to the stack.
    SetStreamedClipFrames(clip->m_StreamedClip, frames, 2, 2, allocator);
    clip->m_DenseClip.m_FrameCount = 2;
    clip->m_DenseClip.m_CurveCount = 1;
    clip->m_DenseClip.m_SampleRate = 30;
    clip->m_DenseClip.m_BeginTime = 0.25f;
    // Samples are counted over frames and curves together: two frames of one curve make two.
    clip->m_DenseClip.m_SampleCount = 2;
    clip->m_DenseClip.m_SampleArray.Set(Array(allocator, {10.0f, 11.0f}));
    clip->m_ConstantClip.m_DataCount = 3;
    clip->m_ConstantClip.data.Set(Array(allocator, {1.5f, 2.5f, 3.5f}));
    constant->m_StopTime = 2;
    constant->m_CycleOffset = 0.125f;
    // Entries left alone stay at -1, meaning no curve. Zero is a real index, so entry 3 counts as
    // set.
    constant->m_IndexArray[3] = 0;
    constant->m_IndexArray[199] = 5;
    constant->m_ValueArrayDeltaCount = 2;
    constant->m_ValueArrayDelta.Set(Array(allocator, {ValueDelta{1, 2}, ValueDelta{3, 4}}));
    constant->m_ValueArrayReferencePoseCount = 1;
    constant->m_ValueArrayReferencePose.Set(Array(allocator, {9.0f}));
    constant->m_LoopTime = true;
    constant->m_HeightFromFeet = true;
    // Measured last, once every pointer and count is in place, because the arrays are part of the
    // size. A field filled after this line could leave the stored size too small for the blob.
    owner.size = MeasureClipMuscleConstant(*constant);
}

// Checks a sample from each part, not every field; tests that need full equality compare written
// bytes as well. A failed ASSERT leaves only this helper, and the calling test goes on.
void ExpectFilled(const ClipMuscleConstant& constant)
{
    EXPECT_EQ(constant.m_DeltaPose.m_RootX.t, (float4{1, 2, 3, 0}));
    EXPECT_EQ(constant.m_DeltaPose.m_GoalArray[2].m_WeightR, 0.5f);
    EXPECT_EQ(constant.m_DeltaPose.m_TDoFArray[20].z, 9);
    EXPECT_EQ(constant.m_StopX.q, (float4{0, 0.6f, 0, 0.8f}));
    ASSERT_NE(constant.m_Clip.Get(), nullptr);
    const Clip& clip = *constant.m_Clip;
    EXPECT_TRUE(IsStreamedClipWellFormed(clip.m_StreamedClip));
    // A frame takes two words, its time and key count, and a key takes five, its curve and four
    // numbers. So the first frame is 2 + 10, the second 2 + 5 and the closing one 2, 21 in all.
    EXPECT_EQ(clip.m_StreamedClip.m_DataCount, 2u + 10 + 2 + 5 + 2);
    ASSERT_EQ(clip.m_DenseClip.m_SampleCount, 2u);
    EXPECT_EQ(clip.m_DenseClip.m_SampleArray[1], 11.0f);
    ASSERT_EQ(clip.m_ConstantClip.m_DataCount, 3u);
    EXPECT_EQ(clip.m_ConstantClip.data[2], 3.5f);
    EXPECT_EQ(constant.m_StopTime, 2);
    EXPECT_EQ(constant.m_IndexArray[199], 5);
    ASSERT_EQ(constant.m_ValueArrayDeltaCount, 2u);
    EXPECT_EQ(constant.m_ValueArrayDelta[1].m_Stop, 4);
    ASSERT_EQ(constant.m_ValueArrayReferencePoseCount, 1u);
    EXPECT_TRUE(constant.m_LoopTime);
    EXPECT_TRUE(constant.m_HeightFromFeet);
    // Fill does not touch this one: it shows that a default of true survives storing and reading.
    EXPECT_TRUE(constant.m_KeepOriginalPositionY);
}

// Copies the raw bytes instead of going through Get, which would give the resolved address. The
// pointer's eight bytes are taken as one signed distance.
int64_t StoredOffset(const void* pointer)
{
    int64_t offset;
    memcpy(&offset, pointer, sizeof(offset));
    return offset;
}

// Null when no child has the name, so callers assert before using the node. The node belongs to
// the tree and must not be used after it.
const TypeTreeNode* FindChild(const TypeTreeIterator& parent, const char* name)
{
    for (TypeTreeIterator child = parent.Children(); !child.IsNull(); child = child.Next())
    {
        if (std::string(child.Name()) == name)
            return &child.GetNode();
    }
    return nullptr;
}

// Like FindChild, but gives an iterator, so calls can be nested to walk down several levels. A
// missing name gives a null iterator.
TypeTreeIterator Child(const TypeTreeIterator& parent, const char* name)
{
    for (TypeTreeIterator child = parent.Children(); !child.IsNull(); child = child.Next())
    {
        if (std::string(child.Name()) == name)
            return child;
    }
    return TypeTreeIterator();
}

// Keeps the stored order, so comparing the result with a list checks the order of the fields and
// finds extra ones, not just missing ones.
std::vector<std::string> ChildNames(const TypeTreeIterator& parent)
{
    std::vector<std::string> names;
    for (TypeTreeIterator child = parent.Children(); !child.IsNull(); child = child.Next())
        names.push_back(child.Name());
    return names;
}
// The stored form of a longer fixed array, and the record that reads it.
struct Longer
{
    // A growable array, so the test can store more entries than the fixed record has room for.
    dynamic_array<int32_t> entries{kMemTest};
    float after = 0;
    // The same type name as the record that reads it, and the same field names below, so the
    // converting reader sees one record whose array length alone differs.
    static const char* GetTypeString() { return "Fixed"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        // Gives the growable array the type name of a fixed one; without it the tree would not
        // describe it as a staticvector.
        transfer.TransferWithTypeString(entries, "m_IndexArray", "staticvector");
        transfer.Transfer(after, "after");
    }
};
struct Fixed
{
    int32_t entries[kHumanoidCurveCount];
    // Stands right behind the array in the stream, so it reads wrongly if the reader stops at the
    // capacity without passing over the remaining entries.
    float after = 0;
    static const char* GetTypeString() { return "Fixed"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        TransferStaticVector(transfer, entries, "m_IndexArray");
        transfer.Transfer(after, "after");
    }
};
} // namespace ClipConstantTestsDetail
using namespace ClipConstantTestsDetail;

TEST(OffsetPtr, StoresTheDistanceToItsTargetWhenSet)
{
    struct Pair
    {
        // First in the struct and eight bytes wide, so the target begins at offset 8 and the
        // expected distance is known.
        OffsetPtr<int64_t> pointer;
        int64_t target = 42;
    } pair;
    pair.pointer.Set(nullptr);
    // A distance of zero is kept for null, so an offset pointer cannot lead to itself.
    EXPECT_EQ(StoredOffset(&pair.pointer), 0);
    EXPECT_TRUE(pair.pointer.IsNull());
    pair.pointer.Set(&pair.target);
    // The distance counts from the pointer's own address and not from a base, which is why a blob
    // can be copied as a whole without patching its pointers.
    EXPECT_EQ(StoredOffset(&pair.pointer), 8);
    EXPECT_EQ(*pair.pointer, 42);
}

TEST(ChainedAllocator, FollowsTheBlockRulesWhenAllocatingOrReserving)
{
    {
        SCOPED_TRACE("Allocate(0, 16) on a fresh chain");
        ChainedAllocator allocator(kMemTest, 4096);
        // A request for no bytes still opens a block of the default size and gives a usable,
        // aligned address.
        void* p = allocator.Allocate(0, 16);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 16, 0u);
        ASSERT_NE(allocator.GetHead(), nullptr);
        EXPECT_EQ(allocator.GetHead()->next, nullptr);
        EXPECT_EQ(allocator.GetHead()->payloadSize, 4096u);
    }
    {
        SCOPED_TRACE("a request above the block size");
        ChainedAllocator allocator(kMemTest, 4096);
        ASSERT_NE(allocator.Allocate(5000, 16), nullptr);
        // The block size is a minimum for blocks made by Allocate: a larger request gets a block
        // of just its own size, here 5000 instead of 4096.
        EXPECT_EQ(allocator.GetHead()->payloadSize, 5000u);
    }
    {
        SCOPED_TRACE("Reserve(0)");
        ChainedAllocator allocator(kMemTest, 4096);
        // Nothing to reserve counts as success and opens no block, unlike an allocation of zero
        // bytes.
        EXPECT_TRUE(allocator.Reserve(0));
        EXPECT_EQ(allocator.GetHead(), nullptr);
    }
    {
        SCOPED_TRACE("Reserve(n), then n aligned bytes");
        ChainedAllocator allocator(kMemTest, 4096);
        ASSERT_NE(allocator.Allocate(8, 8), nullptr); // an earlier block stays first
        // The first block still has room for 64 bytes, yet a new one is made. Reserved bytes have
        // to lie in one block of their own, and that block becomes the current one.
        ASSERT_TRUE(allocator.Reserve(64));
        const ChainedAllocator::Block* reserved = allocator.GetCurrent();
        EXPECT_EQ(allocator.GetHead()->next, reserved);
        EXPECT_EQ(reserved->payloadSize, 64u);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(reserved->payloadBegin) % 16, 0u);
        // Offsets in the reserved block: 20 bytes at 0, then 12 at 20, already a multiple of 4,
        // then 24 at 32, a multiple of 8. They end at 56, which is where the cursor is checked.
        uint8_t* first = static_cast<uint8_t*>(allocator.Allocate(20, 16));
        uint8_t* second = static_cast<uint8_t*>(allocator.Allocate(12, 4));
        uint8_t* third = static_cast<uint8_t*>(allocator.Allocate(24, 8));
        EXPECT_EQ(first, reserved->payloadBegin);
        EXPECT_EQ(second, first + 20);
        EXPECT_EQ(third, first + 32);
        EXPECT_EQ(allocator.GetCurrent(), reserved) << "everything in the one reserved block";
        EXPECT_EQ(allocator.GetCursor(), reserved->payloadBegin + 56);
        // The cursor at 56 rounds up to 64 for this alignment, and 16 more bytes would end at 80,
        // past the 64 reserved.
        EXPECT_NE(allocator.Allocate(16, 16), reserved->payloadBegin + 64) << "past it: a new block";
        EXPECT_NE(allocator.GetCurrent(), reserved);
    }
}

TEST(ClipMuscleConstant, ReadsIntoTheReservedBlockWhenTheStoredSizeIsTheMeasuredOne)
{
    BlobOwner source;
    Fill(source);
    const std::vector<uint8_t> bytes = Write(source);

    BlobOwner read;
    // Ending at the last byte shows that the reader takes exactly the fields that the writer put
    // out.
    EXPECT_EQ(Read(read, bytes), bytes.size());
    ASSERT_NE(read.root, nullptr);
    ExpectFilled(*read.root);
    EXPECT_EQ(read.size, source.size);
    const ChainedAllocator::Block* head = read.allocator.GetHead();
    ASSERT_NE(head, nullptr);
    // Had the measured size been too small, for instance by leaving out padding between arrays,
    // the last allocations would have spilled into a second block.
    EXPECT_EQ(head->next, nullptr) << "the blob lies in one block";
    EXPECT_EQ(head->payloadSize, source.size);
    // The cursor may stop short of the end but not beyond it.
    EXPECT_LE(read.allocator.GetCursor(), head->payloadBegin + head->payloadSize);
}

TEST(ClipMuscleConstant, ReadsTheSameValuesWhenItsBlobIsCopiedElsewhere)
{
    BlobOwner source;
    Fill(source);
    size_t size = 0;
    void* blob = BuildBlob(*source.root, kMemTest, size);
    // The blob writer and the measuring function have to agree to the byte, because the measured
    // size is what gets stored and reserved.
    EXPECT_EQ(size, source.size);
    void* copy = AllocateWithLabel(size, kMemTest, 16, __FILE__, __LINE__);
    memcpy(copy, blob, size);
    // The original is freed before the copy is looked at, so a pointer that still led to the old
    // place would not find its data there by right.
    FreeWithLabel(blob, kMemTest);
    // The bytes are used in place, with no reading step or constructor. That works only while the
    // blob has the same layout as the record in memory and keeps its 16-byte alignment.
    const ClipMuscleConstant& moved = *static_cast<const ClipMuscleConstant*>(copy);
    ExpectFilled(moved);
    // Every pointer leads inside the copy.
    const uint8_t* begin = static_cast<const uint8_t*>(copy);
    // Reached through two offset pointers, from the constant to its clip and from there to the
    // samples, so both must have moved along with the copy.
    const uint8_t* samples = reinterpret_cast<const uint8_t*>(moved.m_Clip->m_DenseClip.m_SampleArray.Get());
    EXPECT_GE(samples, begin);
    EXPECT_LT(samples, begin + size);
    FreeWithLabel(copy, kMemTest);
}

TEST(ClipMuscleConstant, EqualsItsStreamedBytesWhenWrittenReadAndWrittenInEveryReader)
{
    BlobOwner source;
    Fill(source);
    const std::vector<uint8_t> first = Write(source);

    BlobOwner streamed;
    Read(streamed, first);
    // Comparing whole streams also covers the fields that ExpectFilled leaves out.
    EXPECT_EQ(Write(streamed), first) << "streamed read";

    TypeTree tree;
    // Made from the same owner that wrote the bytes, so no field needs converting and the result
    // must match the streamed read.
    Tree(source, tree);
    BlobOwner safe;
    SafeRead(safe, tree, first);
    ASSERT_NE(safe.root, nullptr);
    ExpectFilled(*safe.root);
    EXPECT_EQ(Write(safe), first) << "converting reader";

    // Its root is null and its size zero.
    BlobOwner empty;
    const std::vector<uint8_t> defaults = Write(empty);
    BlobOwner readDefaults;
    Read(readDefaults, defaults);
    EXPECT_EQ(Write(readDefaults), defaults) << "a missing constant is written and read as a default one";
}

TEST(ClipMuscleConstant, DescribesEveryStoredFieldWhenItsTypeTreeIsGenerated)
{
    BlobOwner owner;
    TypeTree tree;
    // The owner is empty, so the tree has to come from the types alone: the clip and the arrays
    // appear in it although there is no data for them.
    Tree(owner, tree);
    const TypeTreeIterator base = tree.Root();
    // The order matters here too: the size comes before the constant it is used to make room for.
    EXPECT_EQ(ChildNames(base), (std::vector<std::string>{"m_MuscleClipSize", "m_MuscleClip"}));
    const TypeTreeNode* size = FindChild(base, "m_MuscleClipSize");
    ASSERT_NE(size, nullptr);
    EXPECT_EQ(size->m_ByteSize, 4);
    const TypeTreeIterator constant = Child(base, "m_MuscleClip");
    ASSERT_FALSE(constant.IsNull());
    EXPECT_STREQ(constant.Type(), "ClipMuscleConstant");
    EXPECT_EQ(constant.GetNode().m_Version, 3);
    // The counts of the two value arrays are absent because each array is stored with its own
    // size. Adding, removing or moving a stored field changes this list, and the version above
    // tells the converting reader which layout rules apply.
    EXPECT_EQ(ChildNames(constant),
              (std::vector<std::string>{"m_DeltaPose", "m_StartX", "m_StopX", "m_LeftFootStartX", "m_RightFootStartX",
                                        "m_AverageSpeed", "m_Clip", "m_StartTime", "m_StopTime",
                                        "m_OrientationOffsetY", "m_Level", "m_CycleOffset", "m_AverageAngularSpeed",
                                        "m_IndexArray", "m_ValueArrayDelta", "m_ValueArrayReferencePose", "m_Mirror",
                                        "m_LoopTime", "m_LoopBlend", "m_LoopBlendOrientation", "m_LoopBlendPositionY",
                                        "m_LoopBlendPositionXZ", "m_StartAtOrigin", "m_KeepOriginalOrientation",
                                        "m_KeepOriginalPositionY", "m_KeepOriginalPositionXZ", "m_HeightFromFeet"}));
    const TypeTreeIterator pose = Child(constant, "m_DeltaPose");
    EXPECT_STREQ(pose.Type(), "HumanPose");
    EXPECT_EQ(pose.GetNode().m_Version, 2);
    EXPECT_EQ(ChildNames(pose), (std::vector<std::string>{"m_RootX", "m_LookAtPosition", "m_LookAtWeight",
                                                          "m_GoalArray", "m_LeftHandPose", "m_RightHandPose",
                                                          "m_DoFArray", "m_TDoFArray"}));
    EXPECT_STREQ(Child(pose, "m_GoalArray").Type(), "staticvector");
    EXPECT_STREQ(Child(Child(Child(pose, "m_GoalArray"), "Array"), "data").Type(), "HumanGoal");
    // These vectors have four components in memory, but three are stored; Fill leaves the fourth
    // at zero so that nothing is lost on the way.
    EXPECT_STREQ(Child(Child(Child(pose, "m_TDoFArray"), "Array"), "data").Type(), "float3");
    EXPECT_EQ(ChildNames(Child(pose, "m_LeftHandPose")),
              (std::vector<std::string>{"m_GrabX", "m_DoFArray", "m_Override", "m_CloseOpen", "m_InOut", "m_Grab"}));

    const TypeTreeIterator startX = Child(constant, "m_StartX");
    EXPECT_STREQ(startX.Type(), "xform");
    // Ten floats, 3 + 4 + 3, with no padding. Three full four-component vectors would take 48
    // bytes.
    EXPECT_EQ(startX.GetNode().m_ByteSize, 40);
    const TypeTreeIterator t = Child(startX, "t");
    EXPECT_STREQ(t.Type(), "float3");
    EXPECT_STREQ(Child(startX, "q").Type(), "float4");
    // Masking with the flag and comparing with the flag leaves other bits of the field free to
    // differ. The flag must be on the vector and on its components, while a plain time, checked
    // last, has none.
    EXPECT_EQ(t.GetNode().m_MetaFlag & kMetaCompactValue, kMetaCompactValue);
    EXPECT_EQ(Child(t, "x").GetNode().m_MetaFlag & kMetaCompactValue, kMetaCompactValue);
    EXPECT_EQ(Child(constant, "m_StartTime").GetNode().m_MetaFlag & kMetaCompactValue, 0u);

    const TypeTreeIterator clipPointer = Child(constant, "m_Clip");
    EXPECT_STREQ(clipPointer.Type(), "OffsetPtr");
    // A pointer is stored as a node of its own with the target nested inside as one child, so the
    // distance itself never appears in the tree.
    const TypeTreeIterator clip = Child(clipPointer, "data");
    EXPECT_STREQ(clip.Type(), "Clip");
    EXPECT_EQ(ChildNames(clip), (std::vector<std::string>{"m_StreamedClip", "m_DenseClip", "m_ConstantClip"}));
    // The number of words is not a field here: the vector's own size carries it. The number of
    // curves cannot be told from the words, so it is stored.
    EXPECT_EQ(ChildNames(Child(clip, "m_StreamedClip")), (std::vector<std::string>{"data", "curveCount"}));
    EXPECT_STREQ(Child(Child(clip, "m_StreamedClip"), "data").Type(), "vector");
    // The sample count is left out in the same way, since the sample array brings its size.
    EXPECT_EQ(ChildNames(Child(clip, "m_DenseClip")),
              (std::vector<std::string>{"m_FrameCount", "m_CurveCount", "m_SampleRate", "m_BeginTime",
                                        "m_SampleArray"}));
    const TypeTreeIterator indexArray = Child(constant, "m_IndexArray");
    EXPECT_STREQ(indexArray.Type(), "staticvector");
    const TypeTreeIterator array = Child(indexArray, "Array");
    EXPECT_EQ(ChildNames(array), (std::vector<std::string>{"size", "data"}));
    EXPECT_STREQ(Child(array, "data").Type(), "int");
    EXPECT_STREQ(Child(Child(Child(constant, "m_ValueArrayDelta"), "Array"), "data").Type(), "ValueDelta");
}

TEST(ClipMuscleConstant, AnswersItsDefaultsAndQueriesWhenEntriesAreSet)
{
    const ClipMuscleConstant defaults;
    EXPECT_EQ(defaults.m_StopTime, 1);
    EXPECT_TRUE(defaults.m_StartAtOrigin);
    EXPECT_TRUE(defaults.m_KeepOriginalPositionY);
    EXPECT_FALSE(defaults.m_LoopTime);
    EXPECT_TRUE(defaults.m_Clip.IsNull());
    EXPECT_EQ(defaults.m_StartX.q, QuaternionIdentity());
    for (int32_t index : defaults.m_IndexArray)
        EXPECT_EQ(index, -1);

    struct Case
    {
        int32_t entry; // -1: none
        bool motion, root, humanoid;
    };
    // The entries sit at the edges of the groups: 6 is the last motion entry and 7 the first root
    // one, 13 the last root entry and 14 the first humanoid one. A limit that is off by one fails
    // at least one case.
    const Case cases[] = {{-1, false, false, false}, {3, true, false, false}, {6, true, false, false},
                          {7, false, true, false},   {13, false, true, false}, {14, false, false, true},
                          {20, false, false, true},  {199, false, false, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.entry);
        ClipMuscleConstant constant;
        // Zero is the smallest real curve index, so a query that tests for a value above zero
        // would miss it.
        if (c.entry >= 0)
            constant.m_IndexArray[c.entry] = 0;
        EXPECT_EQ(HasMotionCurves(constant), c.motion);
        EXPECT_EQ(HasRootCurves(constant), c.root);
        EXPECT_EQ(HasHumanCurves(constant), c.humanoid);
    }
}

TEST(ClipMuscleConstant, ConvertsOlderVersionsWhenReadByTheConvertingReader)
{
    BlobOwner source;
    Fill(source);
    // The two loop flags are set apart on purpose: the result then shows which of them the loop
    // time was taken from. Version 1 gives the blend flag's true, later versions the stored false.
    source.root->m_LoopBlend = true;
    source.root->m_LoopTime = false;
    // In versions before 3 the entries from 48 on also belong three places higher: 48 goes to 51,
    // 50 to 53 and 196 to 199. Distinct values make each move visible.
    source.root->m_IndexArray[48] = 5;
    source.root->m_IndexArray[49] = 6;
    source.root->m_IndexArray[50] = 7;
    source.root->m_IndexArray[196] = 8;
    const std::vector<uint8_t> bytes = Write(source);

    struct Case
    {
        int16_t version;
        bool loopTime;
        bool shifted;
    };
    for (const Case& c : {Case{1, true, true}, Case{2, false, true}, Case{3, false, false}})
    {
        SCOPED_TRACE(c.version);
        TypeTree tree;
        Tree(source, tree);
        // Only the version number in the tree changes; the bytes and the field layout stay those
        // of the current code. So any difference in the result comes from the version rules and
        // not from field matching.
        for (TypeTreeNode& node : tree.GetData().m_Nodes)
        {
            if (std::string(TypeTree_GetString(tree.GetData(), node.m_TypeStrOffset)) == "ClipMuscleConstant")
                node.m_Version = c.version;
        }
        BlobOwner read;
        SafeRead(read, tree, bytes);
        ASSERT_NE(read.root, nullptr);
        EXPECT_EQ(read.root->m_LoopTime, c.loopTime);
        EXPECT_EQ(read.root->m_IndexArray[48], 5) << "entries up to 50 keep theirs";
        EXPECT_EQ(read.root->m_IndexArray[50], 7);
        // Entry 51 was never filled, so without the shift it still has its default of -1.
        EXPECT_EQ(read.root->m_IndexArray[51], c.shifted ? 5 : -1);
        EXPECT_EQ(read.root->m_IndexArray[53], c.shifted ? 7 : -1);
        // With the shift, the 8 from entry 196 lands here and replaces the 5 that Fill stored;
        // without it the 5 stays.
        EXPECT_EQ(read.root->m_IndexArray[199], c.shifted ? 8 : 5);
    }
}

TEST(ClipMuscleConstant, KeepsTheCapacityWhenAStoredFixedArrayIsLonger)
{
    Longer longer;
    // Each entry holds its own position, so entry 199 reading 199 shows that nothing slipped.
    for (int32_t i = 0; i < 250; ++i)
        longer.entries.push_back(i);
    longer.after = 2.5f;
    ByteBuffer bytes(kMemTest);
    {
        StreamedBinaryWrite write;
        MemoryCacheWriter sink(bytes);
        write.GetCachedWriter().InitWrite(sink);
        write.Transfer(longer, "Base");
        write.GetCachedWriter().CompleteWriting();
    }
    {
        SCOPED_TRACE("streamed");
        Fixed fixed;
        StreamedBinaryRead read(0, kMemTest);
        MemoryCacheReader source(bytes);
        read.GetCachedReader().InitRead(source, 0, bytes.size());
        read.Transfer(fixed, "Base");
        // The reader has to finish at the end of the stream, not where the fixed array became
        // full.
        EXPECT_EQ(read.GetCachedReader().End(), bytes.size());
        EXPECT_EQ(fixed.entries[199], 199);
        EXPECT_EQ(fixed.after, 2.5f) << "the entries past the capacity are stepped over";
    }
    {
        SCOPED_TRACE("converting");
        TypeTree tree;
        GenerateTypeTree generate(tree, 0);
        // The tree is made from the longer record, since it must describe the bytes; the fixed
        // record is only what they are read into.
        generate.Transfer(longer, "Base");
        Fixed fixed;
        SafeBinaryRead read;
        CachedReader& reader = read.InitSafeRead(tree.Root(), 0, bytes.size(), 0, kMemTest);
        MemoryCacheReader source(bytes);
        reader.InitRead(source, 0, bytes.size());
        read.Transfer(fixed, "Base");
        reader.End();
        EXPECT_EQ(fixed.entries[0], 0);
        EXPECT_EQ(fixed.entries[199], 199);
        EXPECT_EQ(fixed.after, 2.5f);
    }
}

TEST(ClipMuscleConstant, ReadsWithinItsBytesWhenTheStreamIsCutOrItsCountsAreTooLarge)
{
    BlobOwner source;
    Fill(source);
    const std::vector<uint8_t> bytes = Write(source);
    // The cuts leave nothing at all, part of the four-byte size field, two places within the
    // constant, and everything but the last byte.
    for (size_t cut : {size_t(0), size_t(3), size_t(100), bytes.size() / 2, bytes.size() - 1})
    {
        SCOPED_TRACE(cut);
        BlobOwner read;
        Read(read, std::vector<uint8_t>(bytes.begin(), bytes.begin() + cut));
        // Even with no bytes the read must leave a constant behind, so code that follows the root
        // after a read has something to look at.
        ASSERT_NE(read.root, nullptr);
    }
    // Every word in turn set to a huge count: no array larger than the data is made.
    for (size_t at = 0; at + 4 <= bytes.size(); at += 4)
    {
        std::vector<uint8_t> damaged = bytes;
        // Large enough that its size in bytes no longer fits 32 bits: times 4 it is 0x1FFFFFFC0. A
        // size computed in 32 bits would wrap and lose the upper part.
        const uint32_t huge = 0x7FFFFFF0u;
        memcpy(damaged.data() + at, &huge, 4);
        BlobOwner read;
        // The first word is the blob's stored size, so this loop also covers a reservation that is
        // far too big, besides counts, times and flags.
        Read(read, damaged);
        ASSERT_NE(read.root, nullptr);
        // The clip is tested for null because damage may leave the constant without one.
        if (const Clip* clip = read.root->m_Clip.Get())
        {
            // Widened to 64 bits before multiplying, so that a huge count cannot wrap and pass the
            // check. A word takes 4 bytes, and a value delta in the check below takes 8.
            EXPECT_LE(uint64_t(clip->m_StreamedClip.m_DataCount) * 4, damaged.size());
        }
        EXPECT_LE(uint64_t(read.root->m_ValueArrayDeltaCount) * 8, damaged.size());
    }
}

TEST(ClipMuscleConstant, IsNotWellFormedWhenDenseCurvesHaveNoFrame)
{
    // Sampling reads a frame of every dense clip with curves: stored data without one is refused.
    Clip clip;
    ClipMuscleConstant constant;
    constant.m_Clip.Set(&clip);
    float samples[2] = {};
    ValueDelta deltas[2];
    // As many deltas as the clip has curves, so the missing frame is the only thing left for the
    // check to refuse.
    constant.m_ValueArrayDeltaCount = 2;
    constant.m_ValueArrayDelta.Set(deltas);
    clip.m_DenseClip.m_CurveCount = 2;
    // No frames of two curves come to zero samples, which agrees with the empty sample array.
    // Comparing the counts alone would accept this clip, so it takes a rule of its own.
    clip.m_DenseClip.m_FrameCount = 0;
    EXPECT_FALSE(IsClipMuscleConstantWellFormed(constant));
    clip.m_DenseClip.m_FrameCount = 1;
    // One frame of two curves needs two samples, the length of the local array.
    clip.m_DenseClip.m_SampleCount = 2;
    clip.m_DenseClip.m_SampleArray.Set(samples);
    EXPECT_TRUE(IsClipMuscleConstantWellFormed(constant));
}

TEST(ClipMuscleConstant, IsNotWellFormedWhenStreamedCurvesHaveNoStream)
{
    // Sampling walks the stream of every clip with streamed curves, up to its closing frame.
    struct Case
    {
        const char* name;
        uint32_t curveCount;
        bool built;
        bool wellFormed;
    };
    // A clip without streamed curves may lack a stream altogether. This is looser than
    // IsStreamedClipWellFormed, which refuses a stream with no words.
    const Case cases[] = {{"no curves, no stream", 0, false, true},
                          {"curves, no stream", 2, false, false},
                          {"curves, a stream of their keys", 2, true, true}};
    // The key belongs to curve 1, the highest one allowed when there are two curves.
    const StreamedKey key{1, {0, 0, 0, 1}};
    const StreamedFrame frame{0, &key, 1};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ChainedAllocator allocator(kMemTest);
        Clip clip;
        ClipMuscleConstant constant;
        constant.m_Clip.Set(&clip);
        ValueDelta deltas[2];
        // Follows the curve count in each case, so the number of deltas cannot be what decides the
        // result.
        constant.m_ValueArrayDeltaCount = c.curveCount;
        constant.m_ValueArrayDelta.Set(deltas);
        // Set even when no stream is built, which gives the case of curves without words.
        clip.m_StreamedClip.curveCount = c.curveCount;
        if (c.built)
            SetStreamedClipFrames(clip.m_StreamedClip, &frame, 1, c.curveCount, allocator);
        EXPECT_EQ(IsClipMuscleConstantWellFormed(constant), c.wellFormed);
    }
}

TEST(StreamedClip, EndsWithTheInfinityFrameWhenBuiltAndIsCheckedWhenRead)
{
    ChainedAllocator allocator(kMemTest);
    StreamedClip empty;
    // With no frames given, only the closing frame is written: its time and a key count of zero.
    SetStreamedClipFrames(empty, nullptr, 0, 0, allocator);
    ASSERT_EQ(empty.m_DataCount, 2u);
    float time;
    // The words are stored as unsigned integers, so the time is read back by copying its bits, not
    // by converting the number.
    memcpy(&time, &empty.data[0], 4);
    EXPECT_TRUE(std::isinf(time) && time > 0);
    EXPECT_EQ(empty.data[1], 0u);
    EXPECT_TRUE(IsStreamedClipWellFormed(empty));

    const StreamedKey key{1, {0, 0, 0, 1}};
    // These give 16 words: time, key count and a five-word key at 0 to 6, the same for the second
    // frame at 7 to 13, and the closing frame at 14 and 15. The word numbers in the cases below
    // follow from this.
    const StreamedFrame frames[2] = {{0, &key, 1}, {1, &key, 1}};
    struct Case
    {
        const char* name;
        uint32_t word;
        uint32_t value;
        bool wellFormed;
    };
    // The infinity is turned into its bit pattern because the cases overwrite raw words.
    const float one = 1, infinity = std::numeric_limits<float>::infinity();
    uint32_t oneWord, infinityWord;
    memcpy(&oneWord, &one, 4);
    memcpy(&infinityWord, &infinity, 4);
    // Each case breaks one rule. Word 2 is the first key's curve, and curve 2 is past a count of
    // two; word 0 set to 2.0 puts the first frame after the second, which is at 1.
    const Case cases[] = {
        {"as built", 0, 0, true},
        {"a key of a curve past the count", 2, 2, false},
        {"a key count past the words", 1, 1000, false},
        {"frames out of order", 0, 0x40000000u /* 2.0 */, false},
        {"the closing frame holds a key", 15, 1, false},
        {"a closing frame too early", 7, infinityWord, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        StreamedClip clip;
        // Built anew for each case, so damage from one does not carry over to the next.
        SetStreamedClipFrames(clip, frames, 2, 2, allocator);
        ASSERT_EQ(clip.m_DataCount, 16u);
        // A case with word and value both zero means no change, so the table cannot ask for a zero
        // at word 0.
        if (c.word != 0 || c.value != 0)
            clip.data[c.word] = c.value;
        EXPECT_EQ(IsStreamedClipWellFormed(clip), c.wellFormed);
    }
    StreamedClip noWords;
    EXPECT_FALSE(IsStreamedClipWellFormed(noWords)) << "no closing frame";
    (void)oneWord;
}

TEST(NameHash, FollowsTheCrcOfTheNameWhenHashingNamesAndPaths)
{
    EXPECT_EQ(NameHash(""), 0u);
    // A null name hashes like an empty one, so callers need not tell them apart.
    EXPECT_EQ(NameHash(nullptr), 0u);
    EXPECT_EQ(NameHash("A"), ComputeCRC32("A", 1));
    PathHash root;
    EXPECT_EQ(root.Get(), 0u) << "the root itself";
    PathHash a;
    // The first step down from the root adds the name alone; later steps put a slash before it.
    // The hash is carried on from step to step, so the full path is not hashed again.
    a.Descend("A");
    EXPECT_EQ(a.Get(), ComputeCRC32("A", 1));
    a.Descend("B");
    EXPECT_EQ(a.Get(), ComputeCRC32("A/B", 3)) << "one slash, none leading";
    a.Descend("Hand");
    EXPECT_EQ(a.Get(), NameHash("A/B/Hand"));
}

TEST(HumanoidCurveNames, FindsEachNamesIndexWhenLookedUpByItsHash)
{
    // Done before the first lookup, since both lookups below work from these names.
    InitializeHumanoidCurveNames();
    struct Case
    {
        const char* name;
        int32_t index;
    };
    // Most indices stand on either side of a border between groups, such as 13 and 14, 41 and 42,
    // 96 and 97, or 136 and 137, so one name too many or too few in a group shifts a case. The
    // last three show that a lookup needs the exact name, with its case and punctuation.
    const Case cases[] = {
        {"MotionT.x", 0},
        {"RootQ.w", 13},
        {"LeftFootT.x", 14},
        {"Spine Front-Back", 42},
        {"LeftHand.Thumb.1 Stretched", 97},
        {"RightHand.Little.3 Stretched", 136},
        {"SpineTDOF.x", 137},
        {"RightHandTDOF.z", 199},
        {"RightHandQ.w", 41},
        {"Right Hand In-Out", 96},
        {"motiont.x", -1},
        {"Spine FrontBack", -1},
        {"", -1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(GetHumanoidCurveIndex(NameHash(c.name)), c.index);
        if (c.index >= 0)
        {
            ASSERT_NE(GetHumanoidCurveName(c.index), nullptr);
            EXPECT_STREQ(GetHumanoidCurveName(c.index)->c_str(), c.name);
        }
    }
    // Goes over the whole table: if two names were equal or shared a hash, at least one of them
    // would come back with the wrong index.
    for (uint32_t i = 0; i < kHumanoidCurveCount; ++i)
        EXPECT_EQ(GetHumanoidCurveIndex(NameHash(GetHumanoidCurveName(i)->c_str())), int32_t(i));
    // The count itself is the first index out of range and gives null instead of a name.
    EXPECT_EQ(GetHumanoidCurveName(kHumanoidCurveCount), nullptr);
}

namespace ClipConstantTestsDetail
{
// The value sets and masks of a layer, as a controller's blob holds them.
struct MaskHolder
{
    // Must be set before a transfer in either direction, as must the skeleton: Transfer follows
    // both without a check.
    ValueArrayConstant* values = nullptr;
    HumanPoseMask bodyMask;
    SkeletonMask* skeleton = nullptr;

    static const char* GetTypeString() { return "MaskHolder"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        // Passed as the record and not as a pointer, so it is stored in place with no pointer node
        // around it. The reader therefore fills records that the caller already owns.
        transfer.Transfer(*values, "m_Values");
        transfer.Transfer(bodyMask, "m_BodyMask");
        transfer.Transfer(*skeleton, "m_SkeletonMask");
    }
};

// The same steps as Write, for any record with a Transfer method.
template <class T> std::vector<uint8_t> WriteStored(T& value)
{
    ByteBuffer bytes(kMemTest);
    StreamedBinaryWrite write;
    MemoryCacheWriter sink(bytes);
    write.GetCachedWriter().InitWrite(sink);
    write.Transfer(value, "Base");
    write.GetCachedWriter().CompleteWriting();
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

// The allocator supplies the arrays that the reader makes, so it has to outlive the value read.
template <class T> void ReadStored(T& value, const std::vector<uint8_t>& bytes, RuntimeBaseAllocator& allocator)
{
    const ByteBuffer buffer = ToBuffer(bytes);
    StreamedBinaryRead read(0, kMemTest);
    // Has to come before the transfer. A BlobOwner hands its allocator over with the blob field,
    // but the records here have no such field, so the reader is given one directly.
    read.SetBlobAllocator(&allocator);
    MemoryCacheReader source(buffer);
    read.GetCachedReader().InitRead(source, 0, buffer.size());
    read.Transfer(value, "Base");
    read.GetCachedReader().End();
}
} // namespace ClipConstantTestsDetail

TEST(HumanPoseMask, SetsTheBitOfItsWordWhenABitIsSet)
{
    struct Case
    {
        uint32_t bit;
        uint32_t word0, word1, word2;
    };
    // Bit n belongs to word n / 32 at position n % 32: bit 95 is the top bit of word2. Bit 96 lies
    // past the three words, so setting it changes nothing and reading it gives false.
    for (const Case& c : {Case{0, 1, 0, 0}, Case{31, 0x80000000u, 0, 0}, Case{32, 0, 1, 0}, Case{95, 0, 0, 0x80000000u},
                          Case{96, 0, 0, 0}})
    {
        SCOPED_TRACE(c.bit);
        HumanPoseMask mask;
        mask.Set(c.bit, true);
        EXPECT_EQ(mask.word0, c.word0);
        EXPECT_EQ(mask.word1, c.word1);
        EXPECT_EQ(mask.word2, c.word2);
        EXPECT_EQ(mask.Get(c.bit), c.bit < 96);
        mask.Set(c.bit, false);
        EXPECT_FALSE(mask.Get(c.bit));
    }
}

TEST(ValueArrayConstant, ReadsBackItsValuesAndMasksWhenStoredInTheirStreamedForm)
{
    ChainedAllocator allocator(kMemTest);
    ValueArrayConstant values;
    values.m_Count = 2;
    values.m_ValueArray.Set(Array(allocator, {ValueConstant{NameHash("Speed"), 1, 0}, ValueConstant{7, 9, 1}}));
    SkeletonMask skeleton;
    PathHash path;
    path.Descend("Hips");
    skeleton.m_Count = 1;
    // The element is keyed by the hash of its path; for a single name below the root that equals
    // the hash of the name, which the check after reading relies on.
    skeleton.m_Data.Set(Array(allocator, {SkeletonMaskElement{path.Get(), 0.5f}}));
    // Filled in order of declaration, so moving the members of MaskHolder would break this line
    // and the one for reading.
    MaskHolder source{&values, {}, &skeleton};
    source.bodyMask.Set(40, true);
    const std::vector<uint8_t> bytes = WriteStored(source);
    // Each array is led by a four-byte count, and the entries follow without padding: 4 + 2 * 12,
    // then 3 * 4 for the mask, then 4 + 8, which makes 52.
    EXPECT_EQ(bytes.size(), 4u + 24 + 12 + 4 + 8) << "two value entries, three mask words, one skeleton element";

    ValueArrayConstant readValues;
    SkeletonMask readSkeleton;
    MaskHolder read{&readValues, {}, &readSkeleton};
    // The arrays read are new allocations beside those of the source, so the checks below do not
    // look at the source's memory.
    ReadStored(read, bytes, allocator);
    ASSERT_EQ(readValues.m_Count, 2u);
    EXPECT_EQ(readValues.m_ValueArray[0].m_ID, NameHash("Speed"));
    EXPECT_EQ(readValues.m_ValueArray[1].m_Type, 9u);
    EXPECT_TRUE(read.bodyMask.Get(40));
    // Bit 40 is bit 8 of the second word, as 40 - 32 = 8.
    EXPECT_EQ(read.bodyMask.word1, 1u << 8);
    ASSERT_EQ(readSkeleton.m_Count, 1u);
    EXPECT_EQ(readSkeleton.m_Data[0].m_PathHash, NameHash("Hips"));
    EXPECT_EQ(readSkeleton.m_Data[0].m_Weight, 0.5f);

    TypeTree tree;
    GenerateTypeTree generate(tree, 0);
    generate.Transfer(source, "Base");
    const TypeTreeIterator valueArray = Child(Child(tree.Root(), "m_Values"), "m_ValueArray");
    EXPECT_STREQ(valueArray.Type(), "vector");
    EXPECT_STREQ(Child(Child(valueArray, "Array"), "data").Type(), "ValueConstant");
    EXPECT_EQ(ChildNames(Child(tree.Root(), "m_BodyMask")), (std::vector<std::string>{"word0", "word1", "word2"}));
    EXPECT_STREQ(Child(Child(Child(Child(tree.Root(), "m_SkeletonMask"), "m_Data"), "Array"), "data").Type(),
                 "SkeletonMaskElement");
}
