// Type trees: string interning against the common strings, handles that share data, navigation, and
// reading the stored layouts (blob and recursive), including the limits on damaged trees.
#include "Runtime/LogSink/LogCapture.h"
#include "Runtime/BaseClasses/Serialize/ByteSwap.h"
#include "Runtime/BaseClasses/Serialize/TypeTree.h"
#include "Runtime/BaseClasses/Serialize/TypeTreeIterator.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace TypeTreeTestsLocal
{
// A test-side writer of the stored layouts.
class LayoutWriter
{
public:
    // The byte order is fixed for the whole layout, so a test chooses it once here and must pass
    // the matching swap flag to ReadTree.
    explicit LayoutWriter(bool bigEndian = false) : m_BigEndian(bigEndian) {}
    // Appends the value's bytes in host order, or reversed for a big-endian writer, and returns
    // the writer so that fields can be chained. The argument's type sets the stored width, so a
    // field that is not an int needs a cast, as in Put(uint64_t(0)); a wrong width would shift the
    // fields after it.
    template <class T> LayoutWriter& Put(T value)
    {
        if (m_BigEndian)
            ByteSwapValue(value);
        const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&value);
        m_Bytes.insert(m_Bytes.end(), bytes, bytes + sizeof(T));
        return *this;
    }
    LayoutWriter& Text(const char* text)
    {
        // The + 1 copies the terminating NUL too; the reader finds the end of a string by it.
        m_Bytes.insert(m_Bytes.end(), text, text + std::strlen(text) + 1);
        return *this;
    }
    // One recursive-layout node of a format version (the fields each version stores).
    LayoutWriter& Node(int version, const char* type, const char* name, int32_t byteSize, int32_t index,
                       int32_t isArray, int32_t nodeVersion, uint32_t metaFlags, int32_t childCount)
    {
        // A version 9 node is its two strings and six 32-bit fields: "int" and "v" give 4 + 2 + 24
        // = 30 bytes. Version 2 has one more field after the byte size, and version 3 has neither
        // index nor meta flags.
        Text(type).Text(name).Put(byteSize);
        if (version == 2)
            Put(int32_t(0));
        if (version != 3)
            Put(index);
        Put(isArray).Put(nodeVersion);
        if (version != 3)
            Put(metaFlags);
        return Put(childCount);
    }
    // One blob node (24 bytes before version 18, 32 from it).
    LayoutWriter& BlobNode(bool large, int16_t version, uint8_t level, uint8_t typeFlags, uint32_t typeOffset,
                           uint32_t nameOffset, int32_t byteSize, int32_t index, uint32_t metaFlags)
    {
        // These widths add up to 2 + 1 + 1 + 5 * 4 = 24 bytes, and the large kind appends 8 more.
        // The parameter types decide the widths, so changing one changes the layout.
        Put(version).Put(level).Put(typeFlags).Put(typeOffset).Put(nameOffset).Put(byteSize).Put(index).Put(metaFlags);
        if (large)
            Put(uint64_t(0));
        return *this;
    }
    // Both pointers lead into the vector, so a later Put or Text can leave them dangling; take
    // them once the layout is complete.
    const uint8_t* Begin() const { return m_Bytes.data(); }
    const uint8_t* End() const { return m_Bytes.data() + m_Bytes.size(); }
    size_t Size() const { return m_Bytes.size(); }

    std::vector<uint8_t> m_Bytes;
    bool m_BigEndian;
};

bool ReadTree(TypeTree& tree, const LayoutWriter& layout, int32_t version, bool swap, size_t* consumed = nullptr)
{
    // The read advances this cursor, so its distance from the start is the number of bytes taken.
    // It is reported for a failed read as well.
    const uint8_t* cursor = layout.Begin();
    const bool ok = TypeTree_Read(tree, cursor, layout.End(), version, swap);
    if (consumed != nullptr)
        *consumed = static_cast<size_t>(cursor - layout.Begin());
    return ok;
}

// A recursive tree whose root has childCount children, or a chain of depth nodes.
LayoutWriter WideTree(int32_t childCount)
{
    LayoutWriter layout;
    // The root's child count must match the leaves written after it, since a recursive layout has
    // no total node count. WideTree(2) writes three nodes with the indices 0, 1 and 2.
    layout.Node(9, "Base", "Base", -1, 0, 0, 1, 0, childCount);
    for (int32_t i = 0; i < childCount; ++i)
        layout.Node(9, "int", "v", 4, i + 1, 0, 1, 0, 0);
    return layout;
}
LayoutWriter DeepTree(int32_t lastLevel)
{
    LayoutWriter layout;
    // The last level is included, so DeepTree(49) writes 50 nodes; each but the last announces one
    // child.
    for (int32_t level = 0; level <= lastLevel; ++level)
        layout.Node(9, "Holder", "h", -1, level, 0, 1, 0, level < lastLevel ? 1 : 0);
    return layout;
}
} // namespace TypeTreeTestsLocal

TEST(TypeTree, InternsCommonStringsByOffsetAndOwnStringsOnce)
{
    TypeTree tree;
    TypeTreeData& data = tree.GetData();
    // The top bit marks an offset into the common strings, and the lower bits say where the text
    // starts there. Such a text takes no room in the tree's own buffer, which the size check below
    // relies on.
    EXPECT_EQ(TypeTree_InternString(data, "m_Name"), 0x80000000u | 427u);
    const uint32_t first = TypeTree_InternString(data, "m_MyField");
    const uint32_t second = TypeTree_InternString(data, "m_MyField");
    EXPECT_EQ(first, second);
    // Nine characters and the NUL make 10 bytes: the repeated text was stored once, and the next
    // new text starts at offset 10.
    EXPECT_EQ(data.m_Strings.size(), std::strlen("m_MyField") + 1);
    EXPECT_EQ(TypeTree_InternString(data, "m_Other"), 10u);
    EXPECT_STREQ(TypeTree_GetString(data, 10), "m_Other");
}

// Offsets of own strings follow the bytes alone: the first entry equal to the text, or the end of
// the buffer, however the buffer came to be and however many strings it holds.
TEST(TypeTree, InternsOwnStringsAtTheirFirstEntryWhateverFilledTheBuffer)
{
    TypeTree tree;
    TypeTreeData& data = tree.GetData();
    std::string expected;
    std::vector<uint32_t> offsets;
    for (int i = 0; i < 300; ++i) // past several growths of any index
    {
        // 7919 leaves 919 modulo 1000, which shares no factor with 1000, so the 300 names all
        // differ. They start m_Field0, m_Field919, m_Field838, at the offsets 0, 9 and 20.
        const std::string name = "m_Field" + std::to_string(i * 7919 % 1000);
        offsets.push_back(static_cast<uint32_t>(expected.size()));
        expected.append(name).push_back('\0');
        EXPECT_EQ(TypeTree_InternString(data, name.c_str()), offsets.back()) << name;
    }
    // Looking the names up again, in reverse, must return the earlier offsets; the comparison of
    // the whole buffer afterwards shows that nothing was appended.
    for (int i = 299; i >= 0; --i)
        EXPECT_EQ(TypeTree_InternString(data, ("m_Field" + std::to_string(i * 7919 % 1000)).c_str()), offsets[i]);
    EXPECT_EQ(std::string(data.m_Strings.begin(), data.m_Strings.end()), expected);

    struct Case
    {
        const char* buffer;
        // The buffers contain NULs, so their length cannot be taken from the text and is given
        // here.
        size_t size;
        const char* text;
        uint32_t offset;
    };
    // In the third case offset 1 also reads as "a", but it is only the tail of "xa". An entry
    // starts at 0 or right after a NUL, hence 3. A missing text goes to the end of the buffer,
    // which is 0 when the buffer is empty.
    const Case cases[] = {
        {"a\0b\0a\0", 6, "a", 0},   // the first of equal entries
        {"a\0b\0a\0", 6, "b", 2},
        {"xa\0a\0", 5, "a", 3},      // inside an entry is no entry
        {"", 0, "m_Field7", 0},       // emptied after the strings above
        {"m_Field7\0", 9, "m_Field7", 0},
    };
    for (const Case& c : cases)
    {
        // Written over the strings above, then after a reset as a file read does.
        for (bool reset : {false, true})
        {
            // Without the reset, nothing tells the string index that the bytes under it were
            // replaced, yet the answer must still follow the new bytes.
            data.m_Strings.assign(c.buffer, c.buffer + c.size);
            if (reset)
                data.ResetStringIndex();
            EXPECT_EQ(TypeTree_InternString(data, c.text), c.offset) << c.text << " reset " << reset;
            // Asking twice covers the empty buffer: the first call appends the text, and the
            // second must find it instead of appending it again.
            EXPECT_EQ(TypeTree_InternString(data, c.text), c.offset) << c.text << " reset " << reset;
        }
    }

    // The last case leaves the source holding just "m_Field7" and its NUL, so offset 0 is expected
    // from the copy as well.
    TypeTree copy;
    copy.GetData().CopyFrom(data);
    EXPECT_EQ(TypeTree_InternString(copy.GetData(), "m_Field7"), 0u);
}

TEST(TypeTree, ReadsEmptyTextWhenOffsetLiesOutsideBothBuffers)
{
    TypeTree tree;
    TypeTreeData& data = tree.GetData();
    data.m_Strings = {'a', 'b'}; // no NUL: a string running off the end is no string
    // In the two-byte buffer, 2 is just past the end, 500 is far outside, and 0 is inside but has
    // no terminator. The last two carry the top bit and so address the common strings, at 1153 and
    // 0x7FFFFFFF.
    const uint32_t offsets[] = {2, 500, 0, 0x80000000u | 1153u, 0xFFFFFFFFu};
    for (uint32_t offset : offsets)
        EXPECT_STREQ(TypeTree_GetString(data, offset), "") << std::hex << offset;
    // A valid common offset still works, whatever state the tree's own buffer is in.
    EXPECT_STREQ(TypeTree_GetString(data, 0x80000000u | 55u), "Base");
}

TEST(TypeTree, SharesDataBetweenHandlesAndCopiesEmbeddedData)
{
    TypeTree shared(kMemTypeTree, true);
    TypeTree_AddChildNode(shared.GetData(), 0);
    {
        TypeTree other(kMemTypeTree);
        other = shared;
        // Assigning from a shared handle drops the data the handle had and takes a reference to
        // the same object, so a change through one handle shows in the other.
        EXPECT_EQ(&other.GetData(), &shared.GetData());
        EXPECT_EQ(shared.GetData().m_RefCount.load(), 2);
    }
    // Leaving the scope destroyed the second handle, which must give back its reference and leave
    // the data to the first.
    EXPECT_EQ(shared.GetData().m_RefCount.load(), 1);

    TypeTree embedded;
    TypeTree_AddChildNode(embedded.GetData(), 0);
    // Embedded data belongs to its handle, so a copy gets its own nodes: the root and the child
    // added above, two in all.
    TypeTree copy(embedded);
    EXPECT_FALSE(copy.IsShared());
    EXPECT_NE(&copy.GetData(), &embedded.GetData());
    EXPECT_EQ(copy.GetNodeCount(), 2u);
}

TEST(TypeTreeIterator, WalksChildrenSiblingsAndFathersOfTheFlatArray)
{
    TypeTree tree;
    TypeTreeData& data = tree.GetData();
    // The nodes lie father first, each subtree in one run: root, a, a1, a2, b, with the levels 0,
    // 1, 2, 2, 1. Navigation has only this order and the levels to go by.
    const size_t a = TypeTree_AddChildNode(data, 0);
    const size_t a1 = TypeTree_AddChildNode(data, a);
    const size_t a2 = TypeTree_AddChildNode(data, a);
    const size_t b = TypeTree_AddChildNode(data, 0);
    const TypeTreeIterator root = tree.Root();
    EXPECT_EQ(root.Children().GetPosition(), a);
    // Next from a must pass over a1 and a2, which lie deeper, to reach b on the same level.
    EXPECT_EQ(root.Children().Next().GetPosition(), b) << "the sibling after a whole subtree";
    EXPECT_TRUE(root.Children().Next().Next().IsNull());
    EXPECT_EQ(TypeTreeIterator(&data, a2).Father().GetPosition(), a);
    EXPECT_EQ(TypeTreeIterator(&data, a1).Next().GetPosition(), a2);
    EXPECT_TRUE(TypeTreeIterator(&data, a2).Next().IsNull()) << "a node one level up ends the siblings";
    EXPECT_EQ(root.LastChild().GetPosition(), b);
    EXPECT_TRUE(TypeTreeIterator(&data, b).Children().IsNull());
    EXPECT_TRUE(root.Father().IsNull());
}

TEST(TypeTree, ConsumesOnlyTheCountAndKeepsTheRootWhenBlobHasNoNodes)
{
    using namespace TypeTreeTestsLocal;
    LayoutWriter layout;
    layout.Put(uint32_t(0)).Put(uint32_t(0xDEADBEEF)); // the next field of the type record follows
    TypeTree tree;
    size_t consumed = 0;
    ASSERT_TRUE(ReadTree(tree, layout, 19, false, &consumed));
    // With a node count of 0 the string size is not stored either. Reading it would take 8 bytes,
    // swallow the following field and put the rest of the type record out of step.
    EXPECT_EQ(consumed, 4u);
    EXPECT_EQ(tree.GetNodeCount(), 1u);
}

TEST(TypeTree, NormalisesTypeFlagsOnlyWhenBlobNodesAreTheShortKind)
{
    using namespace TypeTreeTestsLocal;
    struct Case
    {
        int32_t version;
        uint8_t expectedFlags;
    };
    // The stored flags are 5, binary 101. The 24-byte nodes of version 17 come out as 1, while the
    // 32-byte nodes of version 18 keep 5.
    const Case cases[] = {{17, 1}, {18, 5}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "version " << c.version);
        const bool large = c.version >= 18;
        LayoutWriter layout;
        // One node and four string bytes, "Rec" with its NUL. The whole layout is 8 + 24 + 4 = 36
        // bytes for version 17 and 44 for version 18.
        layout.Put(uint32_t(1)).Put(uint32_t(4));
        // The type offset 0 points into the string bytes that follow the nodes, while the name has
        // the top bit set and comes from the common strings.
        layout.BlobNode(large, 1, 0, 5, 0, 0x80000000u | 55u, -1, 0, 0);
        layout.Text("Rec");
        TypeTree tree;
        size_t consumed = 0;
        ASSERT_TRUE(ReadTree(tree, layout, c.version, false, &consumed));
        EXPECT_EQ(consumed, layout.Size());
        EXPECT_EQ(tree.GetData().m_Nodes[0].m_TypeFlags, c.expectedFlags);
        EXPECT_STREQ(tree.Root().Type(), "Rec");
        EXPECT_STREQ(tree.Root().Name(), "Base");
    }
}

TEST(TypeTree, ConvertsFieldsWhenBlobIsBigEndian)
{
    using namespace TypeTreeTestsLocal;
    LayoutWriter layout(true);
    layout.Put(uint32_t(1)).Put(uint32_t(0));
    layout.BlobNode(false, 2, 0, 0, 0x80000000u | 222u, 0x80000000u | 55u, 4, 7, 0x4000);
    // The node starts at byte 8, after the two counts. Checking the bytes first makes sure the
    // writer really stored big-endian data before the reader is judged.
    ASSERT_EQ(layout.m_Bytes[8], 0x00);
    ASSERT_EQ(layout.m_Bytes[9], 0x02) << "the stored version bytes are 00 02";
    TypeTree tree;
    ASSERT_TRUE(ReadTree(tree, layout, 12, true));
    const TypeTreeNode& node = tree.GetData().m_Nodes[0];
    EXPECT_EQ(node.m_Version, 2);
    EXPECT_EQ(node.m_ByteSize, 4);
    EXPECT_EQ(node.m_Index, 7);
    EXPECT_EQ(node.m_MetaFlag, 0x4000u);
    // The string offsets need the swap too: read unswapped, 0x800000DE would become 0xDE000080 and
    // would not lead to "int".
    EXPECT_STREQ(tree.Root().Type(), "int");
}

TEST(TypeTree, FailsWithoutMessageWhenBlobReachesPastTheBlock)
{
    using namespace TypeTreeTestsLocal;
    struct Case
    {
        uint32_t nodeCount;
        uint32_t stringBytes;
    };
    // One node promised but not there; strings past the end; a count whose byte size overflows 32 bits.
    const Case cases[] = {{2, 0}, {1, 100}, {0x10000000u, 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.nodeCount << " nodes, " << c.stringBytes << " string bytes");
        LayoutWriter layout;
        layout.Put(c.nodeCount).Put(c.stringBytes);
        layout.BlobNode(true, 1, 0, 0, 0, 0, -1, 0, 0);
        LogCapture capture;
        TypeTree tree;
        EXPECT_FALSE(ReadTree(tree, layout, 19, false));
        // This failure is silent and reported by the return value alone, unlike the limits of the
        // recursive layout, which log a message.
        EXPECT_TRUE(capture.GetEntries().empty());
    }
}

TEST(TypeTree, ReadsRecursiveLayoutWithCurrentIntegerNames)
{
    using namespace TypeTreeTestsLocal;
    LayoutWriter layout;
    layout.Node(9, "Rec", "Base", -1, 0, 0, 3, 0x8000, 3);
    layout.Node(9, "SInt32", "m_A", 4, 1, 0, 1, 0, 0);
    layout.Node(9, "UInt32", "m_B", 4, 2, 0, 1, 0, 0);
    layout.Node(9, "SInt16", "m_C", 2, 3, 0, 1, 0x4000, 0);
    TypeTree tree;
    size_t consumed = 0;
    ASSERT_TRUE(ReadTree(tree, layout, 9, false, &consumed));
    EXPECT_EQ(consumed, layout.Size());
    ASSERT_EQ(tree.GetNodeCount(), 4u);
    const TypeTreeIterator a = tree.Root().Children();
    // The older names "SInt32" and "UInt32" are replaced while reading, so later comparisons of
    // types meet one spelling; "SInt16" stays as stored.
    EXPECT_STREQ(a.Type(), "int");
    EXPECT_STREQ(a.Next().Type(), "unsigned int");
    EXPECT_STREQ(a.Next().Next().Type(), "SInt16");
    EXPECT_EQ(a.Next().Next().GetNode().m_MetaFlag, 0x4000u);
    EXPECT_EQ(tree.Root().GetNode().m_Version, 3);
}

TEST(TypeTree, KeepsDefaultIndexAndFlagsWhenRecursiveLayoutIsVersion3)
{
    using namespace TypeTreeTestsLocal;
    LayoutWriter layout(true);
    // The two 99s are the index and the meta flags, which Node does not write for version 3. If
    // the reader expected them, it would take the following bytes instead.
    layout.Node(3, "Rec", "Base", -1, 99, 0, 1, 99, 1);
    layout.Node(3, "float", "m_F", 4, 99, 0, 1, 99, 0);
    TypeTree tree;
    ASSERT_TRUE(ReadTree(tree, layout, 3, true));
    for (const TypeTreeNode& node : tree.GetData().m_Nodes)
    {
        EXPECT_EQ(node.m_Index, -1);
        EXPECT_EQ(node.m_MetaFlag, 0u);
    }
    // A correct size in the second node shows that the first one was read at its proper length.
    EXPECT_EQ(tree.GetData().m_Nodes[1].m_ByteSize, 4);
}

TEST(TypeTree, RefusesRecursiveTreesPastTheChildAndDepthLimits)
{
    using namespace TypeTreeTestsLocal;
    struct Case
    {
        const char* what;
        LayoutWriter layout;
        bool valid;
    };
    // The pairs stand on either side of each limit and are otherwise well formed, so only the
    // limit can make the difference.
    Case cases[] = {{"5000 children", WideTree(5000), true},
                    {"5001 children", WideTree(5001), false},
                    {"a node at level 49", DeepTree(49), true},
                    {"a node at level 50", DeepTree(50), false}};
    for (Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        LogCapture capture;
        TypeTree tree;
        EXPECT_EQ(ReadTree(tree, c.layout, 9, false), c.valid);
        if (c.valid)
        {
            EXPECT_TRUE(capture.GetEntries().empty());
        }
        else
        {
            // Stops the test unless there is exactly one message, because the next line reads the
            // first entry.
            ASSERT_EQ(capture.GetEntries().size(), 1u);
            EXPECT_STREQ(capture.GetEntries()[0].message.c_str(), "Fatal error while reading file. Header is invalid!");
        }
    }
}

TEST(TypeTree, FailsWhenRecursiveStringHasNoTerminator)
{
    using namespace TypeTreeTestsLocal;
    LayoutWriter layout;
    layout.m_Bytes = {'R', 'e', 'c'};
    TypeTree tree;
    EXPECT_FALSE(ReadTree(tree, layout, 9, false));
    LayoutWriter cut = WideTree(2);
    // The last field is the 4-byte child count of the last leaf. Removing 3 bytes leaves one of
    // them, so the strings and the other fields are whole and only this field runs past the end.
    cut.m_Bytes.erase(cut.m_Bytes.end() - 3, cut.m_Bytes.end());
    EXPECT_FALSE(ReadTree(tree, cut, 9, false)) << "a node cut inside its fields";
}
