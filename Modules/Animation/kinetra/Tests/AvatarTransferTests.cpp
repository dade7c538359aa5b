// The avatar records in every transfer backend: streamed and converting round trips, the type tree
// node by node, older field names and versions, damaged streams, and the avatar memory's blob copy.
#include "Modules/Animation/kinetra/Avatar.h"
#include "Modules/Animation/kinetra/Tests/BlobTransferTestSupport.h"
#include "Modules/Animation/kinetra/memory/BlobTransfer.h"
#include "Runtime/BaseClasses/Serialize/Blobification/BlobWriter.h"
#include "Runtime/BaseClasses/Serialize/Tests/SerializeTestSupport.h"
#include "Runtime/BaseClasses/Serialize/TransferFunctions/TransferNameConversions.h"
#include "Runtime/BaseClasses/Serialize/TypeTree.h"
#include "Runtime/BaseClasses/Serialize/TypeTreeIterator.h"
#include "Tools/AnimationDataWriter/AnimationDataWriter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

using namespace kinetra;
using namespace BlobTransferTestSupport;

namespace AvatarTransferTestsDetail
{
// A humanoid avatar from the test writer with distinct values in every record, held in the
// writer's heap; the field aims at it.
class WrittenAvatar
{
public:
    // The steps depend on their order. AddDefaultAvatarTargets has to come before the edits, which
    // write through the hand pointers, and the size is measured last so that it counts the targets
    // added.
    WrittenAvatar() : m_Heap(kMemAnimation)
    {
        AnimationDataWriter::AvatarDescription description;
        description.nodeNames = {"Root", "Hips", "Spine", "Chest", "Neck", "Head"};
        description.rootMotionBone = 1;
        // Four human nodes, the third unmapped, so the stored index arrays contain a -1 as well as
        // real nodes.
        description.humanToAvatar = {1, 2, -1, 5};
        m_Avatar = AnimationDataWriter::WriteAvatar(description, m_Heap);
        AddDefaultAvatarTargets(*m_Avatar, m_Heap);
        Skeleton& skeleton = *m_Avatar->m_AvatarSkeleton;
        // The limit is stored as a float3, so the fourth component does not travel. It is set to
        // 1, the value a default limit has there, because DescribeAvatar prints it and a read-back
        // constant must give the same text.
        skeleton.m_AxesArray[0].m_Limit.m_Min = {-0.5f, -0.25f, -0.125f, 1};
        skeleton.m_AxesArray[0].m_PreQ = {0, 0.6f, 0, 0.8f};
        skeleton.m_AxesArray[0].m_Type = 7;
        // The translation also travels as three floats, so its fourth component is left at 0 and
        // that of the scale below at 1, the values expected after a read.
        m_Avatar->m_RootMotionBoneX.t = {3, 4, 5, 0};
        Human& human = *m_Avatar->m_Human;
        human.m_RootX.s = {2, 2, 2, 1};
        human.m_HumanBoneIndex[24] = 3;
        human.m_HumanBoneMass[5] = 0.75f;
        human.m_FeetSpacing = 0.125f;
        human.m_HasRightHand = true;
        // The right hand is changed in its last slot and the left hand in its first, so swapped
        // hands or an array cut short by one entry would show in the description.
        human.m_RightHand->m_HandBoneIndex[14] = 2;
        human.m_LeftHand->m_HandBoneIndex[0] = 1;
        field.m_Avatar = m_Avatar;
        // The tests compare this figure with the block the reader reserves and with the size of
        // the blob copy, so it has to be the exact size of the constant and its targets.
        field.m_AvatarSize = MeasureAvatarConstant(*m_Avatar);
    }
    // The field is declared first and so is destroyed last, after the heap. Clearing its pointer
    // keeps it from referring to a constant that is already gone.
    ~WrittenAvatar()
    {
        field.m_Avatar = nullptr;
        DestroyAvatarConstant(m_Avatar, m_Heap);
    }
    // Two copies would aim at one constant and both would destroy it.
    WrittenAvatar(const WrittenAvatar&) = delete;
    WrittenAvatar& operator=(const WrittenAvatar&) = delete;

    AvatarConstantField field;

private:
    memory::HeapAllocator m_Heap;
    AvatarConstant* m_Avatar = nullptr;
};

// Streams print floats with six significant digits by default, so equal descriptions mean equality
// to that precision. The byte comparisons in the round-trip test cover the remaining bits.
void Show(std::ostringstream& out, const float4& v)
{
    out << '(' << v.x << ' ' << v.y << ' ' << v.z << ' ' << v.w << ')';
}
void Show(std::ostringstream& out, const xform& x)
{
    Show(out, x.t);
    Show(out, x.q);
    Show(out, x.s);
}
// These declarations must precede ShowArray. Its call to Show depends on T, and at instantiation
// only the namespaces of the argument types are searched again, not this one, so overloads
// declared further down would not be found.
void Show(std::ostringstream& out, const Node& node);
void Show(std::ostringstream& out, const Axes& axes);
// The name and count are printed even for an empty array, so entries that move from one array to
// its neighbour change the text. With a count of 0 the pointer is not read and may be null.
template <class T> void ShowArray(std::ostringstream& out, const char* name, const T* values, uint32_t count)
{
    out << ' ' << name << '[' << count << "]:";
    for (uint32_t i = 0; i < count; ++i)
    {
        // The branch is chosen at compile time. Numbers go straight to the stream, while records
        // need a Show overload, which numbers do not have.
        if constexpr (std::is_arithmetic_v<T>)
            out << ' ' << values[i];
        else
            Show(out, values[i]);
    }
}
void Show(std::ostringstream& out, const Node& node)
{
    out << '{' << node.m_ParentId << ' ' << node.m_AxesId << '}';
}
void Show(std::ostringstream& out, const Axes& axes)
{
    Show(out, axes.m_PreQ);
    Show(out, axes.m_PostQ);
    Show(out, axes.m_Sgn);
    Show(out, axes.m_Limit.m_Min);
    Show(out, axes.m_Limit.m_Max);
    out << ' ' << axes.m_Length << ' ' << axes.m_Type;
}
// A null skeleton and an empty one give different text, " no skeleton" against " nodes[0]:" and so
// on, so a round trip that turned one into the other would be noticed. Nodes and ids share
// m_Count, while the axes have a count of their own.
void Show(std::ostringstream& out, const Skeleton* skeleton)
{
    if (skeleton == nullptr)
    {
        out << " no skeleton";
        return;
    }
    ShowArray(out, "nodes", skeleton->m_Node.Get(), skeleton->m_Count);
    ShowArray(out, "ids", skeleton->m_ID.Get(), skeleton->m_Count);
    ShowArray(out, "axes", skeleton->m_AxesArray.Get(), skeleton->m_AxesCount);
}
void Show(std::ostringstream& out, const SkeletonPose* pose)
{
    if (pose == nullptr)
        out << " no pose";
    else
        ShowArray(out, "pose", pose->m_X.Get(), pose->m_Count);
}
// A hand has a fixed capacity and no stored count, so its full array is printed, unmapped slots
// included.
void Show(std::ostringstream& out, const Hand* hand)
{
    if (hand == nullptr)
        out << " no hand";
    else
        ShowArray(out, "hand", hand->m_HandBoneIndex, kHandBoneCount);
}

// Every value the constant reaches, read through its offsets.
std::string DescribeAvatar(const AvatarConstant& avatar)
{
    // The text holds values and no addresses, which is why constants in a heap, in a reader's
    // block and in a blob can be compared with each other.
    std::ostringstream out;
    Show(out, avatar.m_AvatarSkeleton.Get());
    Show(out, avatar.m_AvatarSkeletonPose.Get());
    Show(out, avatar.m_DefaultPose.Get());
    ShowArray(out, "names", avatar.m_SkeletonNameIDArray.Get(), avatar.m_SkeletonNameIDCount);
    if (const Human* human = avatar.m_Human.Get())
    {
        Show(out, human->m_RootX);
        Show(out, human->m_Skeleton.Get());
        Show(out, human->m_SkeletonPose.Get());
        Show(out, human->m_LeftHand.Get());
        Show(out, human->m_RightHand.Get());
        ShowArray(out, "bones", human->m_HumanBoneIndex, kHumanBoneCount);
        ShowArray(out, "masses", human->m_HumanBoneMass, kHumanBoneCount);
        out << ' ' << human->m_Scale << ' ' << human->m_ArmTwist << ' ' << human->m_ForeArmTwist << ' '
            << human->m_UpperLegTwist << ' ' << human->m_LegTwist << ' ' << human->m_ArmStretch << ' '
            << human->m_LegStretch << ' ' << human->m_FeetSpacing << ' ' << human->m_HasLeftHand << ' '
            << human->m_HasRightHand << ' ' << human->m_HasTDoF;
    }
    else
        out << " no human";
    ShowArray(out, "human", avatar.m_HumanSkeletonIndexArray.Get(), avatar.m_HumanSkeletonIndexCount);
    ShowArray(out, "reverse", avatar.m_HumanSkeletonReverseIndexArray.Get(), avatar.m_HumanSkeletonReverseIndexCount);
    out << ' ' << avatar.m_RootMotionBoneIndex;
    Show(out, avatar.m_RootMotionBoneX);
    Show(out, avatar.m_RootMotionSkeleton.Get());
    Show(out, avatar.m_RootMotionSkeletonPose.Get());
    ShowArray(out, "root", avatar.m_RootMotionSkeletonIndexArray.Get(), avatar.m_RootMotionSkeletonIndexCount);
    return out.str();
}

// Every node below root, depth first, as "level type name byte-size".
void FlattenTree(const TypeTreeIterator& node, int level, std::vector<std::string>& out)
{
    // The node passed in is left out and its children get the given level. A parent is added
    // before its children, so the list follows the order of the stored fields. Nodes whose size
    // varies with their contents report a byte size of -1.
    for (TypeTreeIterator child = node.Children(); !child.IsNull(); child = child.Next())
    {
        out.push_back(std::to_string(level) + " " + child.Type() + " " + child.Name() + " " +
                      std::to_string(child.GetNode().m_ByteSize));
        FlattenTree(child, level + 1, out);
    }
}

// The records as versions up to 1 stored them: "m_Skeleton" and "m_SkeletonPose" for the avatar
// skeleton and its pose, no reverse index and no root-motion skeleton; a human of 24 bones; axes
// without a limit; hands of 20 entries.
struct OldAxes
{
    // Differs from the default length of 1, so a test can tell a stored length from one that was
    // never read.
    float m_Length = 3;
    // The old records give the type names of today's records, so a tree generated from them
    // differs from the current one only in fields and versions.
    static const char* GetTypeString() { return "Axes"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Length, "m_Length");
    }
};

struct OldSkeleton
{
    // The arrays carry separate counts here, whereas today's Skeleton has one m_Count for nodes
    // and ids. That is what allows a test to store arrays that disagree.
    dynamic_array<Node> m_Node{kMemTest};
    dynamic_array<uint32_t> m_ID{kMemTest};
    dynamic_array<OldAxes> m_AxesArray{kMemTest};
    static const char* GetTypeString() { return "Skeleton"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Node, "m_Node");
        transfer.Transfer(m_ID, "m_ID");
        transfer.Transfer(m_AxesArray, "m_AxesArray");
    }
};

struct OldPose
{
    dynamic_array<xform> m_X{kMemTest};
    static const char* GetTypeString() { return "SkeletonPose"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer) { transfer.Transfer(m_X, "m_X"); }
};

struct OldHand
{
    // A growable array, because the old hand holds 20 entries and today's fixed array has room for
    // 15.
    dynamic_array<int32_t> m_HandBoneIndex{kMemTest};
    static const char* GetTypeString() { return "Hand"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        // The explicit type string gives the tree the same "staticvector" node that the fixed
        // array produces today, instead of the one for an ordinary vector.
        transfer.TransferWithTypeString(m_HandBoneIndex, "m_HandBoneIndex", "staticvector");
    }
};

struct OldHuman
{
    OldPointer<OldSkeleton> m_Skeleton;
    OldPointer<OldHand> m_LeftHand;
    OldPointer<OldHand> m_RightHand;
    dynamic_array<int32_t> m_HumanBoneIndex{kMemTest};
    // Stored after both hands and the bone indices, so it reads back as 1.5 only if the reader
    // finds its place again behind arrays that are longer or shorter than today's.
    float m_Scale = 1.5f;
    static const char* GetTypeString() { return "Human"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        // The human is at version 1 whatever version the surrounding constant carries, so the move
        // past UpperChest applies in the version 2 cases too.
        transfer.SetVersion(1);
        transfer.Transfer(m_Skeleton, "m_Skeleton");
        transfer.Transfer(m_LeftHand, "m_LeftHand");
        transfer.Transfer(m_RightHand, "m_RightHand");
        transfer.TransferWithTypeString(m_HumanBoneIndex, "m_HumanBoneIndex", "staticvector");
        transfer.Transfer(m_Scale, "m_Scale");
    }
};

struct OldAvatarConstant
{
    OldPointer<OldSkeleton> m_Skeleton;
    OldPointer<OldPose> m_SkeletonPose;
    OldPointer<OldHuman> m_Human;
    dynamic_array<int32_t> m_HumanSkeletonIndexArray{kMemTest};
    int32_t m_RootMotionBoneIndex = -1;
    // Not stored as a field of its own. It only feeds SetVersion below, which lets one struct play
    // both version 1 and version 2.
    int16_t version = 1;
    static const char* GetTypeString() { return "AvatarConstant"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(version);
        transfer.Transfer(m_Skeleton, "m_Skeleton");
        transfer.Transfer(m_SkeletonPose, "m_SkeletonPose");
        transfer.Transfer(m_Human, "m_Human");
        transfer.Transfer(m_HumanSkeletonIndexArray, "m_HumanSkeletonIndexArray");
        transfer.Transfer(m_RootMotionBoneIndex, "m_RootMotionBoneIndex");
    }
};

struct OldAvatarField
{
    // Stays 0 in these tests, so the reader has to build the constant without a usable size to
    // reserve from.
    uint32_t m_AvatarSize = 0;
    OldAvatarConstant m_Avatar;
    static const char* GetTypeString() { return "OldAvatarField"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_AvatarSize, "m_AvatarSize");
        transfer.Transfer(m_Avatar, "m_Avatar");
    }
};

// An old avatar of nodeCount chained nodes; humanToAvatar non-empty makes it humanoid.
void FillOldAvatar(OldAvatarConstant& avatar, uint32_t nodeCount, const std::vector<int32_t>& humanToAvatar)
{
    // Node i hangs below node i - 1, and node 0 gets the parent -1. The id 100 + i and the x
    // position i both name the node, so a test can tell which entry it has read.
    for (uint32_t i = 0; i < nodeCount; ++i)
    {
        avatar.m_Skeleton.data.m_Node.push_back(Node{static_cast<int32_t>(i) - 1, 0});
        avatar.m_Skeleton.data.m_ID.push_back(100 + i);
        xform x;
        x.t = {float(i), 0, 0, 0};
        avatar.m_SkeletonPose.data.m_X.push_back(x);
    }
    // One axes entry is enough, since the avatar nodes above refer to index 0. The human nodes
    // below use -1 and have none.
    avatar.m_Skeleton.data.m_AxesArray.resize_initialized(1);
    // Human ids start at 200 so that they cannot be mistaken for avatar ids. With an empty list
    // the human skeleton and its index array stay empty, although the bones and hands below are
    // still filled.
    for (size_t i = 0; i < humanToAvatar.size(); ++i)
    {
        avatar.m_Human.data.m_Skeleton.data.m_Node.push_back(Node{static_cast<int32_t>(i) - 1, -1});
        avatar.m_Human.data.m_Skeleton.data.m_ID.push_back(200 + static_cast<uint32_t>(i));
        avatar.m_HumanSkeletonIndexArray.push_back(humanToAvatar[i]);
    }
    // Bones 0 to 11 hold their own position and the other twelve are unmapped. After the move past
    // UpperChest, position 12 should therefore hold 11.
    for (int32_t i = 0; i < 24; ++i)
        avatar.m_Human.data.m_HumanBoneIndex.push_back(i < 12 ? i : -1);
    // The left hand counts from 0 to 19 while the right hand holds only -1, so a positive number
    // in the right hand would have to come from the left hand's entries.
    for (int32_t i = 0; i < 20; ++i)
    {
        avatar.m_Human.data.m_LeftHand.data.m_HandBoneIndex.push_back(i);
        avatar.m_Human.data.m_RightHand.data.m_HandBoneIndex.push_back(-1);
    }
}

// The old field's bytes read through its type tree into today's records.
void ReadOldAvatar(OldAvatarField& old, AvatarConstantField& read)
{
    const StreamBytes bytes = WriteStream(old);
    // The tree is generated from the old field, not from the one being read, because it has to
    // describe the layout these bytes really have.
    TypeTree tree;
    GenerateValueTree(old, tree);
    EXPECT_LE(SafeReadStream(read, tree, bytes), bytes.size());
}

// A skeleton by itself, stored the old way and read today's way.
struct OldSkeletonRoot
{
    // Not owned: the skeleton must outlive this root. Both roots use the same type and field name,
    // so only the contents of the skeleton differ between storing and reading.
    OldSkeleton* skeleton;
    static const char* GetTypeString() { return "Root"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(*skeleton, "m_Skeleton");
    }
};
struct SkeletonRoot
{
    Skeleton skeleton;
    static const char* GetTypeString() { return "Root"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(skeleton, "m_Skeleton");
    }
};

// Treats a null array as an empty list, so cases that expect nothing can simply compare with {}.
std::vector<int32_t> IntList(const int32_t* values, uint32_t count)
{
    return values == nullptr ? std::vector<int32_t>{} : std::vector<int32_t>(values, values + count);
}
} // namespace AvatarTransferTestsDetail

using namespace AvatarTransferTestsDetail;

// Three checks back each other up for both readers: the number of bytes consumed, the description
// of the values, and the bytes written again from the constant that was read. Fields that were
// skipped on reading and on writing alike would still be missed by the last one, which is why the
// values are compared as well.
TEST(AvatarConstant, EqualsItsStreamedBytesWhenWrittenReadAndWrittenInEveryReader)
{
    WrittenAvatar source;
    const std::string described = DescribeAvatar(*source.field.m_Avatar);
    const StreamBytes first = WriteStream(source.field);

    AvatarConstantField streamed;
    // Consuming exactly the written size shows that the reader and writer agree on padding and on
    // the end of the last field.
    EXPECT_EQ(ReadStream(streamed, first), first.size());
    ASSERT_NE(streamed.m_Avatar, nullptr);
    EXPECT_EQ(DescribeAvatar(*streamed.m_Avatar), described);
    EXPECT_EQ(WriteStream(streamed), first) << "streamed read";

    // The converting reader finds its way by this tree. Here it matches the current layout, so
    // nothing should be converted and the result must equal the streamed one.
    TypeTree tree;
    GenerateValueTree(source.field, tree);
    AvatarConstantField safe;
    EXPECT_EQ(SafeReadStream(safe, tree, first), first.size());
    ASSERT_NE(safe.m_Avatar, nullptr);
    EXPECT_EQ(DescribeAvatar(*safe.m_Avatar), described);
    EXPECT_EQ(WriteStream(safe), first) << "converting reader";

    // The read constant lies in the one block its stored size reserved.
    EXPECT_EQ(streamed.m_AvatarSize, source.field.m_AvatarSize);
    // The stored size is used to reserve memory before the constant is read. A size that came out
    // too small would force a second block, so a single block shows that the measured size was
    // enough.
    const memory::ChainedAllocator::Block* head = streamed.m_Allocator.GetHead();
    ASSERT_NE(head, nullptr);
    EXPECT_EQ(head->next, nullptr) << "the constant lies in one block";
    EXPECT_EQ(head->payloadSize, source.field.m_AvatarSize);

    // A block copy of the read constant reads the same through its offsets.
    size_t size = 0;
    // The blob builder works out its size separately from MeasureAvatarConstant, and the two must
    // agree. Offsets are relative, so the copy can be read at its new address without any fixing
    // up.
    void* blob = BuildBlob(*streamed.m_Avatar, kMemTest, size);
    EXPECT_EQ(size, source.field.m_AvatarSize);
    EXPECT_EQ(DescribeAvatar(*static_cast<const AvatarConstant*>(blob)), described);
    FreeWithLabel(blob, kMemTest);
}

TEST(AvatarConstant, WritesEveryTargetWhenPointersAreNull)
{
    AvatarConstantField generic;
    memory::HeapAllocator heap(kMemTest);
    // Two nodes, no root-motion bone and no human mapping make a generic avatar, which leaves
    // several pointers null.
    AvatarConstant* avatar = AnimationDataWriter::WriteAvatar({{"Root", "Child"}, -1, {}}, heap);
    ASSERT_EQ(avatar->m_Human.Get(), nullptr);
    generic.m_Avatar = avatar;
    const StreamBytes bytes = WriteStream(generic);
    AvatarConstantField read;
    EXPECT_EQ(ReadStream(read, bytes), bytes.size());
    ASSERT_NE(read.m_Avatar, nullptr);
    const Human* human = read.m_Avatar->m_Human.Get();
    ASSERT_NE(human, nullptr) << "a generic avatar is stored with a default human";
    const Human defaults;
    EXPECT_EQ(IntList(human->m_HumanBoneIndex, kHumanBoneCount), IntList(defaults.m_HumanBoneIndex, kHumanBoneCount));
    ASSERT_NE(human->m_LeftHand.Get(), nullptr);
    EXPECT_EQ(human->m_LeftHand->m_HandBoneIndex[7], -1);
    // A null target is written as a default one, so it comes back as an empty skeleton with a
    // count of 0 and not as null. Code that asks whether root motion exists after reading has to
    // take this into account.
    ASSERT_NE(read.m_Avatar->m_RootMotionSkeleton.Get(), nullptr);
    EXPECT_EQ(read.m_Avatar->m_RootMotionSkeleton->m_Count, 0u);
    // The constant read back has real targets where the first one had null, yet it writes the same
    // bytes, so storing it again changes nothing.
    EXPECT_EQ(WriteStream(read), bytes);
    // Let go of the constant before it is destroyed. The field was declared before the heap and
    // therefore lives longer than both.
    generic.m_Avatar = nullptr;
    DestroyAvatarConstant(avatar, heap);

    // No constant at all is written and read as a default one.
    AvatarConstantField empty;
    const StreamBytes defaultsBytes = WriteStream(empty);
    AvatarConstantField readDefaults;
    EXPECT_EQ(ReadStream(readDefaults, defaultsBytes), defaultsBytes.size());
    ASSERT_NE(readDefaults.m_Avatar, nullptr);
    EXPECT_EQ(readDefaults.m_Avatar->m_RootMotionBoneIndex, -1);
    // Having no constant and having a default one are stored identically, so a reader cannot tell
    // them apart.
    EXPECT_EQ(WriteStream(readDefaults), defaultsBytes);
}

// The tree fixes the stored format: the order of these fields is the order of the bytes. A change
// to names, order, types or sizes here means that existing data needs a conversion and the
// constant a new version.
TEST(AvatarConstant, DescribesEveryStoredFieldWhenItsTypeTreeIsGenerated)
{
    // The field holds no constant, so the tree has to come from the types alone and not from
    // values that happen to be present.
    AvatarConstantField field;
    TypeTree tree;
    GenerateValueTree(field, tree);
    const TypeTreeIterator base = tree.Root();
    EXPECT_EQ(TypedChildren(base), (std::vector<std::string>{"unsigned int m_AvatarSize", "AvatarConstant m_Avatar"}));
    const TypeTreeIterator avatar = NamedChild(base, "m_Avatar");
    // Conversion looks at this number. Data stored as version 1 or 2 gets the missing parts built,
    // while version 3 is taken as complete.
    EXPECT_EQ(avatar.GetNode().m_Version, 3);
    EXPECT_NE(avatar.GetNode().m_MetaFlag & kMetaDescendantAligns, 0u);
    EXPECT_NE(NamedChild(avatar, "m_RootMotionSkeletonIndexArray").GetNode().m_MetaFlag & kMetaAlignAfter, 0u);
    EXPECT_EQ(TypedChildren(avatar),
              (std::vector<std::string>{
                  "OffsetPtr m_AvatarSkeleton", "OffsetPtr m_AvatarSkeletonPose", "OffsetPtr m_DefaultPose",
                  "vector m_SkeletonNameIDArray", "OffsetPtr m_Human", "vector m_HumanSkeletonIndexArray",
                  "vector m_HumanSkeletonReverseIndexArray", "int m_RootMotionBoneIndex", "xform m_RootMotionBoneX",
                  "OffsetPtr m_RootMotionSkeleton", "OffsetPtr m_RootMotionSkeletonPose",
                  "vector m_RootMotionSkeletonIndexArray"}));

    // The skeleton, node by node: the shared-count arrays, the axes with their limit.
    std::vector<std::string> skeleton;
    FlattenTree(NamedChild(avatar, "m_AvatarSkeleton"), 0, skeleton);
    // The sizes add up from the leaves: an Axes takes 16 + 16 + 12 + 24 + 4 + 4 = 76 bytes. The
    // sign and the two limits are float4 in memory but are stored as float3, which saves four
    // bytes each.
    const std::vector<std::string> expectedSkeleton = {
        "0 Skeleton data -1",       "1 vector m_Node -1",         "2 Array Array -1",
        "3 int size 4",             "3 Node data 8",              "4 int m_ParentId 4",
        "4 int m_AxesId 4",         "1 vector m_ID -1",           "2 Array Array -1",
        "3 int size 4",             "3 unsigned int data 4",      "1 vector m_AxesArray -1",
        "2 Array Array -1",         "3 int size 4",               "3 Axes data 76",
        "4 float4 m_PreQ 16",       "5 float x 4",                "5 float y 4",
        "5 float z 4",              "5 float w 4",                "4 float4 m_PostQ 16",
        "5 float x 4",              "5 float y 4",                "5 float z 4",
        "5 float w 4",              "4 float3 m_Sgn 12",          "5 float x 4",
        "5 float y 4",              "5 float z 4",                "4 Limit m_Limit 24",
        "5 float3 m_Min 12",        "6 float x 4",                "6 float y 4",
        "6 float z 4",              "5 float3 m_Max 12",          "6 float x 4",
        "6 float y 4",              "6 float z 4",                "4 float m_Length 4",
        "4 unsigned int m_Type 4"};
    EXPECT_EQ(skeleton, expectedSkeleton);

    std::vector<std::string> pose;
    FlattenTree(NamedChild(avatar, "m_DefaultPose"), 0, pose);
    // An xform takes 12 + 16 + 12 = 40 bytes, since translation and scale are stored without their
    // fourth component.
    const std::vector<std::string> expectedPose = {
        "0 SkeletonPose data -1", "1 vector m_X -1",  "2 Array Array -1", "3 int size 4",   "3 xform data 40",
        "4 float3 t 12",          "5 float x 4",      "5 float y 4",      "5 float z 4",    "4 float4 q 16",
        "5 float x 4",            "5 float y 4",      "5 float z 4",      "5 float w 4",    "4 float3 s 12",
        "5 float x 4",            "5 float y 4",      "5 float z 4"};
    EXPECT_EQ(pose, expectedPose);

    const TypeTreeIterator human = NamedChild(NamedChild(avatar, "m_Human"), "data");
    EXPECT_STREQ(human.Type(), "Human");
    EXPECT_EQ(human.GetNode().m_Version, 2);
    EXPECT_NE(human.GetNode().m_MetaFlag & kMetaDescendantAligns, 0u);
    // The three bools at the end take one byte each, so the stream is aligned again after the last
    // one before another field follows.
    EXPECT_NE(NamedChild(human, "m_HasTDoF").GetNode().m_MetaFlag & kMetaAlignAfter, 0u);
    EXPECT_EQ(TypedChildren(human),
              (std::vector<std::string>{"xform m_RootX", "OffsetPtr m_Skeleton", "OffsetPtr m_SkeletonPose",
                                        "OffsetPtr m_LeftHand", "OffsetPtr m_RightHand",
                                        "staticvector m_HumanBoneIndex", "staticvector m_HumanBoneMass",
                                        "float m_Scale", "float m_ArmTwist", "float m_ForeArmTwist",
                                        "float m_UpperLegTwist", "float m_LegTwist", "float m_ArmStretch",
                                        "float m_LegStretch", "float m_FeetSpacing", "bool m_HasLeftHand",
                                        "bool m_HasRightHand", "bool m_HasTDoF"}));
    std::vector<std::string> hand;
    FlattenTree(NamedChild(human, "m_LeftHand"), 0, hand);
    // Even a fixed array is stored with a size in front. This is how a reader learns that old data
    // holds 20 entries, or 24 bones, where today's array has a different capacity.
    EXPECT_EQ(hand, (std::vector<std::string>{"0 Hand data -1", "1 staticvector m_HandBoneIndex -1",
                                              "2 Array Array -1", "3 int size 4", "3 int data 4"}));
    EXPECT_EQ(NamedChild(human, "m_HasTDoF").GetNode().m_ByteSize, 1);

    // Every float3 and float4 node is compact.
    for (uint32_t i = 0; i < tree.GetData().m_Nodes.size(); ++i)
    {
        // Builds an iterator for the node at index i directly, so the whole node list is covered
        // without walking the hierarchy.
        const TypeTreeIterator node(&tree.GetData(), i);
        if (strcmp(node.Type(), "float3") == 0 || strcmp(node.Type(), "float4") == 0)
        {
            SCOPED_TRACE(node.Name());
            EXPECT_NE(node.GetNode().m_MetaFlag & kMetaCompactValue, 0u);
        }
    }
}

TEST(AvatarConstant, ReadsOldNamesAndConvertsWhenStoredByAnOlderVersion)
{
    TransferNameConversions* renames = TransferNameConversions::Get();
    ASSERT_NE(renames, nullptr);
    // Must happen before the first read. Without the renames, the stored m_Skeleton and
    // m_SkeletonPose would match no field of today's constant, and the avatar skeleton would stay
    // unread.
    RegisterAvatarNameConversions(*renames);
    struct Case
    {
        const char* name;
        int16_t version;
        int32_t rootMotionBone;
        uint32_t nodeCount;
        std::vector<int32_t> humanToAvatar;
        std::vector<int32_t> reverse;     // expected
        std::vector<int32_t> rootMotion;  // expected root-motion indices, empty for none
    };
    // In the last row, 2 is the only valid node of three: human node 0 goes to slot 2, while 9 is
    // past the end and -5 is negative, so the other slots keep -1. The version 1 row with
    // root-motion bone 2 expects all five nodes to be listed.
    const Case cases[] = {
        {"version 1 without a root-motion bone", 1, -1, 3, {}, {}, {}},
        {"version 1 with a root-motion bone", 1, 2, 5, {}, {}, {0, 1, 2, 3, 4}},
        {"version 2 humanoid", 2, -1, 8, {4, -1, 7}, {-1, -1, -1, -1, 0, -1, -1, 2}, {}},
        {"version 2 humanoid naming nodes that are not there", 2, -1, 3, {2, 9, -5}, {-1, -1, 0}, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        OldAvatarField old;
        old.m_Avatar.version = c.version;
        old.m_Avatar.m_RootMotionBoneIndex = c.rootMotionBone;
        FillOldAvatar(old.m_Avatar, c.nodeCount, c.humanToAvatar);
        AvatarConstantField read;
        // Reading also converts, so what is checked below is the finished constant and not the raw
        // stored one.
        ReadOldAvatar(old, read);
        ASSERT_NE(read.m_Avatar, nullptr);
        const AvatarConstant& avatar = *read.m_Avatar;
        // ReadStream under the old names.
        ASSERT_NE(avatar.m_AvatarSkeleton.Get(), nullptr);
        ASSERT_EQ(avatar.m_AvatarSkeleton->m_Count, c.nodeCount);
        // Looks at the last node, since an array that was cut short or shifted would go wrong
        // there first. With five nodes its id is 104 and its x position 4.
        EXPECT_EQ(avatar.m_AvatarSkeleton->m_ID[c.nodeCount - 1], 100 + c.nodeCount - 1);
        ASSERT_NE(avatar.m_AvatarSkeletonPose.Get(), nullptr);
        ASSERT_EQ(avatar.m_AvatarSkeletonPose->m_Count, c.nodeCount);
        EXPECT_EQ(avatar.m_AvatarSkeletonPose->m_X[c.nodeCount - 1].t.x, float(c.nodeCount - 1));
        // A stored axes without a limit keeps the default one.
        ASSERT_EQ(avatar.m_AvatarSkeleton->m_AxesCount, 1u);
        // The length comes from the stream while the limit comes from the defaults, so the axes
        // must be constructed before the stored fields are read over them.
        EXPECT_EQ(avatar.m_AvatarSkeleton->m_AxesArray[0].m_Length, 3.0f);
        EXPECT_EQ(avatar.m_AvatarSkeleton->m_AxesArray[0].m_Limit.m_Min, (float4{1, 1, 1, 1}));
        EXPECT_EQ(avatar.m_AvatarSkeleton->m_AxesArray[0].m_Limit.m_Max, (float4{-1, -1, -1, -1}));

        EXPECT_EQ(IntList(avatar.m_HumanSkeletonReverseIndexArray.Get(), avatar.m_HumanSkeletonReverseIndexCount),
                  c.reverse);
        EXPECT_EQ(IntList(avatar.m_RootMotionSkeletonIndexArray.Get(), avatar.m_RootMotionSkeletonIndexCount),
                  c.rootMotion);
        if (c.rootMotion.empty())
        {
            // Null and not an empty skeleton: the old layout has no such field, so nothing is read
            // for it, and conversion builds it only when version 1 names a root-motion bone.
            EXPECT_EQ(avatar.m_RootMotionSkeleton.Get(), nullptr);
        }
        else
        {
            ASSERT_NE(avatar.m_RootMotionSkeleton.Get(), nullptr);
            EXPECT_EQ(avatar.m_RootMotionSkeleton->m_Count, c.nodeCount);
            EXPECT_EQ(avatar.m_RootMotionSkeleton->m_ID[c.nodeCount - 1], 100 + c.nodeCount - 1);
            ASSERT_NE(avatar.m_RootMotionSkeletonPose.Get(), nullptr);
            // The pose has to be copied along with the skeleton, entry by entry, so node 4 of five
            // still stands at x = 4.
            EXPECT_EQ(avatar.m_RootMotionSkeletonPose->m_X[c.nodeCount - 1].t.x, float(c.nodeCount - 1));
        }

        // The human of 24 bones gains UpperChest; hands of 20 entries keep 15 and the right hand
        // still reads from its own bytes.
        const Human* human = avatar.m_Human.Get();
        ASSERT_NE(human, nullptr);
        // Stored bones 0 to 8 stay in place, position 9 is the new unmapped one, and the rest move
        // up by one, so stored bone 9 is found at 10 and stored bone 11 at 12.
        EXPECT_EQ(human->m_HumanBoneIndex[8], 8);
        EXPECT_EQ(human->m_HumanBoneIndex[9], -1);
        EXPECT_EQ(human->m_HumanBoneIndex[10], 9);
        EXPECT_EQ(human->m_HumanBoneIndex[12], 11);
        EXPECT_EQ(human->m_Scale, 1.5f);
        ASSERT_NE(human->m_LeftHand.Get(), nullptr);
        EXPECT_EQ(human->m_LeftHand->m_HandBoneIndex[14], 14);
        ASSERT_NE(human->m_RightHand.Get(), nullptr);
        EXPECT_EQ(human->m_RightHand->m_HandBoneIndex[0], -1);
    }
}

// Damaged input may give any values, or no constant at all. What is required is that both readers
// return, and that the number of bytes they report stays within the bytes they were given.
TEST(AvatarConstant, StaysInsideItsBytesWhenTheStreamIsDamaged)
{
    WrittenAvatar source;
    const StreamBytes bytes = WriteStream(source.field);
    TypeTree tree;
    GenerateValueTree(source.field, tree);
    // Every cut of the stream: the readers end inside what is left.
    for (size_t cut = 0; cut < bytes.size(); cut += 7)
    {
        SCOPED_TRACE(cut);
        const StreamBytes part(bytes.begin(), bytes.begin() + cut);
        AvatarConstantField streamed;
        EXPECT_LE(ReadStream(streamed, part), part.size());
        AvatarConstantField safe;
        // The tree still describes the complete stream, so the converting reader is promised more
        // data than there is.
        EXPECT_LE(SafeReadStream(safe, tree, part), part.size());
    }
    // Huge counts at each array of the skeleton (after the size and the node array's count).
    const uint32_t nodeCount = source.field.m_Avatar->m_AvatarSkeleton->m_Count;
    // The size field takes bytes 0 to 3, so the node count is at 4 and the nodes start at 8 with 8
    // bytes each. For the six nodes here, the count of the id array follows at 8 + 8 * 6 = 56.
    const size_t countsAt[] = {4, 8 + 8 * nodeCount};
    for (size_t at : countsAt)
    {
        SCOPED_TRACE(at);
        StreamBytes damaged = bytes;
        // As a count of 8-byte nodes this asks for about 16 GiB, which is far beyond the stream
        // and does not fit in 32 bits when multiplied out.
        const uint32_t huge = 0x7ffffff0u;
        memcpy(damaged.data() + at, &huge, sizeof(huge));
        AvatarConstantField streamed;
        EXPECT_LE(ReadStream(streamed, damaged), damaged.size());
        if (streamed.m_Avatar != nullptr && streamed.m_Avatar->m_AvatarSkeleton.Get() != nullptr)
        {
            // An id takes four bytes, so no stream can hold more ids than a quarter of its size. A
            // count above that would describe elements that were not read.
            EXPECT_LE(streamed.m_Avatar->m_AvatarSkeleton->m_Count, damaged.size() / 4);
        }
        AvatarConstantField safe;
        EXPECT_LE(SafeReadStream(safe, tree, damaged), damaged.size());
    }
}

// Code that walks a skeleton uses m_Count for both nodes and ids. With four nodes and two ids,
// only a count of 2 keeps both arrays within their stored entries.
TEST(Skeleton, KeepsTheShorterCountWhenItsStoredArraysDisagree)
{
    OldSkeleton stored;
    stored.m_Node.resize_initialized(4);
    stored.m_ID.resize_initialized(2);
    OldSkeletonRoot old{&stored};
    const StreamBytes bytes = WriteStream(old);
    // Declared outside the loop because the arrays of the skeletons read below are placed in it
    // and must not outlive it.
    memory::ChainedAllocator allocator(kMemTest);
    const ByteBuffer buffer = BufferOf(bytes);
    for (bool safe : {false, true})
    {
        SCOPED_TRACE(safe ? "converting reader" : "streamed reader");
        SkeletonRoot read;
        if (safe)
        {
            TypeTree tree;
            GenerateValueTree(old, tree);
            SafeBinaryRead transfer;
            // The reader is set up in a fixed order: first the tree and the range, then the source
            // of the bytes, then the allocator for the arrays, and only then the transfer. End
            // closes the read that InitRead began.
            CachedReader& reader = transfer.InitSafeRead(tree.Root(), 0, buffer.size(), 0, kMemTest);
            MemoryCacheReader source(buffer);
            reader.InitRead(source, 0, buffer.size());
            transfer.SetBlobAllocator(static_cast<RuntimeBaseAllocator*>(&allocator));
            transfer.Transfer(read, "Base");
            reader.End();
        }
        else
        {
            StreamedBinaryRead transfer(0, kMemTest);
            MemoryCacheReader source(buffer);
            transfer.GetCachedReader().InitRead(source, 0, buffer.size());
            // The skeleton is read here without an AvatarConstantField around it, so the test has
            // to supply the memory for its arrays.
            transfer.SetBlobAllocator(static_cast<RuntimeBaseAllocator*>(&allocator));
            transfer.Transfer(read, "Base");
            transfer.GetCachedReader().End();
        }
        EXPECT_EQ(read.skeleton.m_Count, 2u);
    }
}

TEST(AvatarMemory, StartsPendingAndCopiesAsOneBlockWhenCreated)
{
    memory::HeapAllocator heap(kMemTest);
    AvatarMemory* created = CreateAvatarMemory(heap);
    EXPECT_EQ(created->m_AvatarX.q, QuaternionIdentity());
    EXPECT_EQ(created->m_LeftFootX.s, (float4{1, 1, 1, 1}));
    EXPECT_EQ(created->m_Pivot, (float4{0, 0, 0, 0}));
    EXPECT_EQ(created->m_PivotWeight, 0.5f);
    EXPECT_TRUE(created->m_Pending);
    EXPECT_FALSE(created->m_Written);
    struct Step
    {
        float timeStep;
        bool pendingAfter;
    };
    // The steps run on one object, so their order matters. Both zeros leave it pending, including
    // negative zero, which compares equal to zero; 0.016 clears the flag, and the zero after that
    // must not set it again.
    for (const Step& step : {Step{0.0f, true}, Step{-0.0f, true}, Step{0.016f, false}, Step{0.0f, false}})
    {
        SCOPED_TRACE(step.timeStep);
        ClearAvatarMemoryPending(*created, step.timeStep);
        EXPECT_EQ(created->m_Pending, step.pendingAfter);
    }

    // These values differ from the defaults checked above, so a copy that was merely constructed
    // afresh would fail the comparisons.
    created->m_RightFootX.t = {1, 2, 3, 0};
    created->m_Pivot = {0.5f, 0, -0.5f, 0};
    created->m_PivotWeight = 0.25f;
    created->m_Written = true;
    AvatarMemory* copy = CopyAvatarMemory(*created, heap);
    ASSERT_NE(copy, nullptr);
    // Asks for 16-byte alignment of the copy, which has to hold for the block as a whole because
    // the records lie inside it.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(copy) % 16, 0u);
    EXPECT_EQ(copy->m_RightFootX.t, created->m_RightFootX.t);
    EXPECT_EQ(copy->m_AvatarX.q, created->m_AvatarX.q);
    EXPECT_EQ(copy->m_Pivot, created->m_Pivot);
    EXPECT_EQ(copy->m_PivotWeight, 0.25f);
    // Cleared by the 0.016 step above, whereas a new memory starts out pending, so false here must
    // have been copied.
    EXPECT_FALSE(copy->m_Pending);
    EXPECT_TRUE(copy->m_Written);
    // The copy is destroyed first and on its own, which works because it shares no memory with the
    // original.
    DestroyAvatarMemory(copy, heap);
    DestroyAvatarMemory(created, heap);
}
