// GenerateTypeTree: the tree a transfer function describes, node by node (names as common-string or
// own-string offsets, byte sizes, flags, indices), and the byte offsets of the fields.
#include "Runtime/BaseClasses/Serialize/Tests/SerializeTestSupport.h"
#include "Runtime/BaseClasses/Serialize/TypeTreeIterator.h"

#include <gtest/gtest.h>

#include <cstddef>

namespace GenerateTypeTreeTestsLocal
{
// The expected nodes, and the node numbers 2, 4, 5 and 12 that the tests use, follow from the
// order of the Transfer calls below, so a field added or moved here changes them.
struct DescribedRecord
{
    int32_t m_Count = 0;
    core::string m_Name;
    dynamic_array<float> m_Values;
    PPtr<GameObject> m_Owner;
    bool m_Enabled = false;

    static const char* GetTypeString() { return "DescribedRecord"; }
    template <class T> void Transfer(T& transfer)
    {
        transfer.Transfer(m_Count, "m_Count");
        transfer.Transfer(m_Name, "m_Name");
        transfer.Transfer(m_Values, "m_Values");
        transfer.Transfer(m_Owner, "m_Owner");
        transfer.Transfer(m_Enabled, "m_Enabled");
        // Marks the child described last, which is why the m_Enabled node is expected to carry
        // 0x4000.
        transfer.Align();
    }
};

constexpr uint32_t C(uint32_t offset)
{
    // The top bit tells the two string blocks apart: C(55) is 0x80000037, while a plain 16 is an
    // offset into the tree's own strings.
    return 0x80000000u | offset; // an offset into the common-string block
}

struct ExpectedNode
{
    uint8_t level;
    uint32_t typeOffset;
    uint32_t nameOffset;
    // This is -1 where the size depends on the data, as for strings, arrays and whatever contains
    // them. A node with fixed-size children has their sum, so the PPtr node has 4 + 8 = 12.
    int32_t byteSize;
    int32_t index;
    uint32_t metaFlags;
    uint8_t typeFlags;
};

struct ThreeFloats
{
    float a = 0, b = 0, c = 0;
    static const char* GetTypeString() { return "ThreeFloats"; }
    template <class T> void Transfer(T& transfer)
    {
        transfer.Transfer(a, "a");
        transfer.Transfer(b, "b");
        transfer.Transfer(c, "c");
    }
};

struct Empty
{
    static const char* GetTypeString() { return "Empty"; }
    // No field comes before the call, so there is no child for Align to mark.
    template <class T> void Transfer(T& transfer) { transfer.Align(); }
};

struct Excluded
{
    int32_t a = 0, b = 0, c = 0;
    static const char* GetTypeString() { return "Excluded"; }
    template <class T> void Transfer(T& transfer)
    {
        transfer.Transfer(a, "a");
        // Only b carries the flag, and c follows it, so the test can see whether the number of c
        // closes the gap.
        transfer.Transfer(b, "b", kMetaExcludeFromIndex);
        transfer.Transfer(c, "c");
    }
};

struct Holder
{
    ColorRGBAf m_Color;
    AnimationCurve m_Curve;
    static const char* GetTypeString() { return "Holder"; }
    template <class T> void Transfer(T& transfer)
    {
        transfer.Transfer(m_Color, "m_Color");
        transfer.Transfer(m_Curve, "m_Curve");
    }
};
} // namespace GenerateTypeTreeTestsLocal

TEST(GenerateTypeTree, MatchesHandWrittenTreeNodeByNodeWhenDescribingARecord)
{
    using namespace GenerateTypeTreeTestsLocal;
    // Own strings in order of first use: "DescribedRecord" 0, "m_Count" 16, "m_Values" 24,
    // "m_Owner" 33, "m_FileID" 41, "m_PathID" 50. Common: Base 55, int 222, string 840,
    // m_Name 427, Array 49, size 795, char 81, data 106, vector 981, float 161,
    // PPtr<GameObject> 564, SInt64 814, bool 76, m_Enabled 349.
    const ExpectedNode expected[] = {
        {0, 0, C(55), -1, 0, 0x8000, 0},
        {1, C(222), 16, 4, 1, 0, 0},
        {1, C(840), C(427), -1, 2, 0x8000, 0},
        {2, C(49), C(49), -1, 3, 0x4001, 1},
        {3, C(222), C(795), 4, 4, 0x1, 0},
        {3, C(81), C(106), 1, 5, 0x1, 0},
        {1, C(981), 24, -1, 6, 0x8000, 0},
        {2, C(49), C(49), -1, 7, 0x4000, 1},
        {3, C(222), C(795), 4, 8, 0, 0},
        {3, C(161), C(106), 4, 9, 0, 0},
        {1, C(564), 33, 12, 10, 0, 0},
        {2, C(222), 41, 4, 11, 0x800001, 0},
        {2, C(814), 50, 8, 12, 0x800001, 0},
        {1, C(76), C(349), 1, 13, 0x4000, 0},
    };
    DescribedRecord record;
    TypeTree tree;
    GenerateValueTree(record, tree);

    const TypeTreeData& data = tree.GetData();
    ASSERT_EQ(data.m_Nodes.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i)
    {
        SCOPED_TRACE(testing::Message() << "node " << i << " " << TypeTreeIterator(&data, i).Name());
        const TypeTreeNode& node = data.m_Nodes[i];
        // Parents come before their children in the array, so the levels in this order fix the
        // shape of the tree.
        EXPECT_EQ(node.m_Level, expected[i].level);
        EXPECT_EQ(node.m_TypeStrOffset, expected[i].typeOffset);
        EXPECT_EQ(node.m_NameStrOffset, expected[i].nameOffset);
        EXPECT_EQ(node.m_ByteSize, expected[i].byteSize);
        EXPECT_EQ(node.m_Index, expected[i].index);
        EXPECT_EQ(node.m_MetaFlag, expected[i].metaFlags);
        EXPECT_EQ(node.m_TypeFlags, expected[i].typeFlags);
        EXPECT_EQ(node.m_Version, 1);
    }
    // m_PathID starts at 50 and takes 8 characters and a terminator, so the block ends at 59.
    // Strings found in the common block must add nothing to it.
    EXPECT_EQ(data.m_Strings.size(), 59u);
    EXPECT_STREQ(TypeTreeIterator(&data, 12).Name(), "m_PathID");
}

TEST(GenerateTypeTree, SumsFixedSizesAndRecordsOffsetsWhenFieldsLieInTheObject)
{
    using namespace GenerateTypeTreeTestsLocal;
    ThreeFloats value;
    TypeTree tree;
    GenerateValueTree(value, tree);
    const TypeTreeIterator root = tree.Root();
    EXPECT_EQ(root.GetNode().m_ByteSize, 12);
    // offsetof gives the layout the compiler chose, so the recorded offsets are checked against
    // the object itself and not against a running sum of sizes.
    const size_t offsets[] = {offsetof(ThreeFloats, a), offsetof(ThreeFloats, b), offsetof(ThreeFloats, c)};
    size_t i = 0;
    for (TypeTreeIterator field = root.Children(); !field.IsNull(); field = field.Next(), ++i)
        EXPECT_EQ(field.GetByteOffset(), offsets[i]) << field.Name();
    // Without this count the loop would also pass on a root with no children.
    EXPECT_EQ(i, 3u);
}

TEST(GenerateTypeTree, RecordsNoOffsetWhenFieldIsALocalOfTheTransfer)
{
    using namespace GenerateTypeTreeTestsLocal;
    DescribedRecord record;
    TypeTree tree;
    GenerateValueTree(record, tree);
    const TypeTreeData& data = tree.GetData();
    // Node 2 is the string itself, a member of the record, so its offset is known even though its
    // size is not.
    EXPECT_EQ(TypeTreeIterator(&data, 2).GetByteOffset(), offsetof(DescribedRecord, m_Name));
    // The size and the element described inside an array are not members of the record, so their
    // addresses give no offset into it.
    EXPECT_EQ(TypeTreeIterator(&data, 4).GetByteOffset(), kNoByteOffset) << "an array's size node";
    EXPECT_EQ(TypeTreeIterator(&data, 5).GetByteOffset(), kNoByteOffset) << "the element described";
}

TEST(GenerateTypeTree, ChangesNothingWhenAligningWithoutAChild)
{
    GenerateTypeTreeTestsLocal::Empty value;
    TypeTree tree;
    GenerateValueTree(value, tree);
    ASSERT_EQ(tree.GetNodeCount(), 1u);
    EXPECT_EQ(tree.Root().GetNode().m_MetaFlag, 0u);
    // The sum over no children is 0; -1 would mean a size that varies with the data.
    EXPECT_EQ(tree.Root().GetNode().m_ByteSize, 0);
}

TEST(GenerateTypeTree, SkipsExcludedNodesInIndexNumberingOnlyWhenInstructionFlagIsSet)
{
    GenerateTypeTreeTestsLocal::Excluded value;
    struct Case
    {
        InstructionFlags flags;
        int32_t indices[4];
    };
    // The indices are those of the root, a, b and c. With the flag, b gets -1 and uses up no
    // number, so c gets 2 instead of 3.
    const Case cases[] = {{0, {0, 1, 2, 3}}, {kTransferIndexSkipsExcludedFields, {0, 1, -1, 2}}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "flags=" << c.flags);
        TypeTree tree;
        GenerateValueTree(value, tree, c.flags);
        ASSERT_EQ(tree.GetNodeCount(), 4u);
        for (size_t i = 0; i < 4; ++i)
            EXPECT_EQ(tree.GetData().m_Nodes[i].m_Index, c.indices[i]) << "node " << i;
        // The flags stay with the tree, so which numbering it uses can be told from the tree
        // alone.
        EXPECT_EQ(tree.GetData().m_GenerationFlags, c.flags);
    }
}

TEST(GenerateTypeTree, DescribesCompactValuesAndVersionsWhenDescribingMathAndCurves)
{
    GenerateTypeTreeTestsLocal::Holder value;
    TypeTree tree;
    GenerateValueTree(value, tree);
    // Holder describes the color first, so it is the first child of the root and the curve is its
    // next sibling.
    const TypeTreeIterator color = tree.Root().Children();
    EXPECT_STREQ(color.Type(), "ColorRGBA");
    EXPECT_EQ(color.GetNode().m_MetaFlag & kMetaCompactValue, kMetaCompactValue);
    EXPECT_EQ(color.GetNode().m_ByteSize, 16);
    EXPECT_EQ(color.Children().GetNode().m_MetaFlag, kMetaHidden | kMetaCompactValue) << "children start from the open node's flags";

    const TypeTreeIterator curve = color.Next();
    EXPECT_STREQ(curve.Type(), "AnimationCurve");
    EXPECT_EQ(curve.GetNode().m_Version, 2);
    // Steps down from the curve to its child m_Curve, then to Array, then to the first child of
    // Array, the size node, whose next sibling is the element.
    const TypeTreeIterator keyframe = curve.Children().Children().Children().Next(); // m_Curve/Array/data
    EXPECT_STREQ(keyframe.Type(), "Keyframe");
    EXPECT_EQ(keyframe.GetNode().m_Version, 3);
    EXPECT_EQ(keyframe.GetNode().m_ByteSize, 28);
}
