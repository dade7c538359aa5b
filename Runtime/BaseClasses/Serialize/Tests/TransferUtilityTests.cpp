// Services on whole objects: type trees through the cache, tree comparison and dotted look-up,
// copying serialized state between objects, and collecting what references reach.
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/LogSink/LogCapture.h"
#include "Runtime/BaseClasses/Serialize/Tests/SerializeTestSupport.h"
#include "Runtime/BaseClasses/Serialize/Tests/SerializedFileTestSupport.h"
#include "Runtime/BaseClasses/Serialize/TransferUtility.h"
#include "Runtime/BaseClasses/Serialize/TypeTree.h"
#include "Runtime/BaseClasses/Serialize/TypeTreeCache.h"
#include "Runtime/BaseClasses/Serialize/TypeTreeIterator.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

TEST(TransferUtility, GeneratesTreeOnceAndSharesItFromTheCache)
{
    FileTestAsset* asset = CreateTestObject<FileTestAsset>();
    TypeTree first, second;
    EXPECT_TRUE(GenerateTypeTreeForObject(asset, 0, first));
    EXPECT_TRUE(GenerateTypeTreeForObject(asset, 0, second));
    // Compares addresses and not contents: the second call must hand out the tree that the first
    // one cached.
    EXPECT_EQ(&first.GetData(), &second.GetData());
    EXPECT_STREQ(first.Root().Type(), "FileTestAsset");
    // Generated again once the cache let go: the same bytes, as stored files and hashes need.
    TypeTreeCache::Clear();
    TypeTree again;
    EXPECT_TRUE(GenerateTypeTreeForObject(asset, 0, again));
    // first still holds the old tree, so its memory cannot have been reused and a different
    // address proves that a new tree was made.
    EXPECT_NE(&again.GetData(), &first.GetData());
    const TypeTreeData& a = first.GetData();
    const TypeTreeData& b = again.GetData();
    ASSERT_EQ(a.m_Nodes.size(), b.m_Nodes.size());
    // Compares raw bytes, so any field of a node that is not set the same way each time would fail
    // here, even if the trees mean the same.
    EXPECT_EQ(std::memcmp(a.m_Nodes.data(), b.m_Nodes.data(), a.m_Nodes.size() * sizeof(TypeTreeNode)), 0);
    EXPECT_EQ(std::string(a.m_Strings.begin(), a.m_Strings.end()), std::string(b.m_Strings.begin(), b.m_Strings.end()));
    TypeTree none;
    EXPECT_FALSE(GenerateTypeTreeForObject(nullptr, 0, none));
    DestroySingleObject(asset);
}

TEST(TransferUtility, ComparesTreesIgnoringIndicesAndMetaFlagsOtherThanAlign)
{
    FileTestAsset* asset = CreateTestObject<FileTestAsset>();
    TypeTree cached;
    GenerateTypeTreeForObject(asset, 0, cached);
    TypeTree copy(kMemTest);
    // The edits below go to a private copy, because the generated tree is shared with the cache
    // and a change there would reach its other users.
    copy.GetData().CopyFrom(cached.GetData());
    EXPECT_TRUE(TypeTreeEquals(cached.Root(), copy.Root()));
    copy.GetData().m_Nodes[1].m_Index = 77;
    copy.GetData().m_Nodes[1].m_MetaFlag |= kMetaHidden;
    EXPECT_TRUE(TypeTreeEquals(cached.Root(), copy.Root()));
    // XOR turns the align flag over, so applying it twice restores it. The byte size changed
    // afterwards is then the one difference that can make the trees unequal.
    copy.GetData().m_Nodes[1].m_MetaFlag ^= kMetaAlignAfter;
    EXPECT_FALSE(TypeTreeEquals(cached.Root(), copy.Root()));
    copy.GetData().m_Nodes[1].m_MetaFlag ^= kMetaAlignAfter;
    copy.GetData().m_Nodes[1].m_ByteSize = 8;
    EXPECT_FALSE(TypeTreeEquals(cached.Root(), copy.Root()));

    EXPECT_FALSE(FindTypeTreeNodeByPath(cached.Root(), "m_Reference.m_FileID").IsNull());
    EXPECT_TRUE(FindTypeTreeNodeByPath(cached.Root(), "m_Ref").IsNull()) << "a prefix of a name finds nothing";
    // The path goes on below m_Value, which has no child of that name; the result is a null
    // iterator and not the last node that matched.
    EXPECT_TRUE(FindTypeTreeNodeByPath(cached.Root(), "m_Value.x").IsNull());
    DestroySingleObject(asset);
}

// Children and siblings follow the levels: nodes no child or sibling step reaches do not count, a
// subtree ends before its next sibling, and names compare by text wherever they are stored.
TEST(TransferUtility, ComparesTreesByTheNodesTheirLevelsReach)
{
    struct Node
    {
        uint8_t level;
        const char* name;
    };
    // Fills a tree from a flat list in depth-first order, where a level one deeper than the node
    // before makes a child. The nodes a new tree starts with are dropped, so position 0 is the
    // first listed one.
    auto build = [](TypeTree& tree, std::initializer_list<Node> nodes) {
        TypeTreeData& data = tree.GetData();
        data.m_Nodes.clear();
        for (const Node& node : nodes)
        {
            // The reference must be used up before the next emplace_back, which may move the
            // nodes.
            TypeTreeNode& added = data.m_Nodes.emplace_back();
            added.m_Level = node.level;
            TypeTree_SetNodeName(data, added, node.name);
            TypeTree_SetNodeTypeName(data, added, "int");
        }
    };
    struct Case
    {
        std::initializer_list<Node> a;
        std::initializer_list<Node> b;
        uint32_t position; // of the compared subtree in both
        bool equal;
    };
    // The first four cases are an equal pair, another name, a missing sibling and another nesting.
    // In the fourth the names and their order agree, but m_B is a child of m_A on one side and its
    // sibling on the other.
    const Case cases[] = {
        {{{0, "m_Root"}, {1, "m_A"}, {1, "m_B"}}, {{0, "m_Root"}, {1, "m_A"}, {1, "m_B"}}, 0, true},
        {{{0, "m_Root"}, {1, "m_A"}, {1, "m_B"}}, {{0, "m_Root"}, {1, "m_A"}, {1, "m_C"}}, 0, false},
        {{{0, "m_Root"}, {1, "m_A"}, {1, "m_B"}}, {{0, "m_Root"}, {1, "m_A"}}, 0, false},
        {{{0, "m_Root"}, {1, "m_A"}, {2, "m_B"}}, {{0, "m_Root"}, {1, "m_A"}, {1, "m_B"}}, 0, false},
        // Below a child two levels down: unreachable, so unequal names there do not count.
        {{{0, "m_Root"}, {2, "m_X"}, {1, "m_A"}}, {{0, "m_Root"}, {2, "m_Y"}, {1, "m_A"}}, 0, true},
        {{{0, "m_Root"}, {2, "m_X"}}, {{0, "m_Root"}}, 0, true},
        // The subtree at 1 ends before its sibling.
        {{{0, "m_Root"}, {1, "m_A"}, {2, "m_In"}, {1, "m_B"}}, {{0, "m_Root"}, {1, "m_A"}, {2, "m_In"}, {1, "m_C"}}, 1,
         true},
        {{{0, "m_Root"}, {1, "m_A"}, {2, "m_In"}, {1, "m_B"}}, {{0, "m_Root"}, {1, "m_A"}, {2, "m_Out"}}, 1, false},
        // The same names at other offsets of the strings.
        {{{0, "m_Root"}, {1, "m_A"}, {1, "m_B"}}, {{0, "m_Root"}, {1, "m_Other"}, {1, "m_B"}}, 2, true},
    };
    for (const Case& c : cases)
    {
        TypeTree a(kMemTest), b(kMemTest);
        build(a, c.a);
        build(b, c.b);
        const TypeTreeIterator ia(&a.GetData(), c.position), ib(&b.GetData(), c.position);
        EXPECT_EQ(TypeTreeEquals(ia, ib), c.equal) << "case " << (&c - cases);
        // Compared both ways round, since a check that walks just one side would miss nodes that
        // the other has in addition.
        EXPECT_EQ(TypeTreeEquals(ib, ia), c.equal) << "case " << (&c - cases);
    }
    TypeTree a(kMemTest), b(kMemTest);
    build(a, {{0, "m_Root"}, {1, "m_A"}});
    // An extra node in front shifts everything by one, so the subtree at 1 must equal the one at
    // 0: positions in the array do not count, just what hangs below the start.
    build(b, {{0, "m_Other"}, {0, "m_Root"}, {1, "m_A"}});
    EXPECT_TRUE(TypeTreeEquals(TypeTreeIterator(&a.GetData(), 0), TypeTreeIterator(&b.GetData(), 1)));
}

TEST(TransferUtility, CopiesSerializedStateOnlyBetweenObjectsOfOneClass)
{
    FileTestAsset* source = CreateTestObject<FileTestAsset>();
    source->m_Value = 17;
    source->m_Text = "copied text that is longer than the inline buffer";
    FileTestAsset* destination = CreateTestObject<FileTestAsset>();
    CopySerialized(*source, *destination);
    EXPECT_EQ(destination->m_Value, 17);
    EXPECT_STREQ(destination->m_Text.c_str(), source->m_Text.c_str());

    LogCapture log;
    GameObject* other = CreateTestObject<GameObject>();
    // A mismatch of classes is reported through the log; the call returns nothing, so the message
    // is what a caller can notice.
    CopySerialized(*source, *other);
    EXPECT_TRUE(log.HasEntryContaining("Source and Destination Types do not match"));
    DestroySingleObject(other);

    dynamic_array<uint8_t> bytes(kMemTest);
    WriteObjectToVector(*source, bytes);
    // Cuts the last two bytes, so reading runs out of data near the end of the object and must
    // report it.
    bytes.resize(bytes.size() - 2);
    ReadObjectFromVector(*destination, bytes);
    EXPECT_TRUE(log.HasEntryContaining("Error while reading serialized data."));
    DestroySingleObject(source);
    DestroySingleObject(destination);
}

TEST(TransferUtility, CollectsGameObjectAndComponentsOnceThroughTheirCycle)
{
    GameObject* gameObject = CreateTestObject<GameObject>();
    TransferTestBehaviour* behaviour = CreateTestObject<TransferTestBehaviour>();
    // Links the two in both directions, which makes the cycle: the behaviour refers to its game
    // object and the game object lists the behaviour.
    gameObject->AddComponentNoAwake(behaviour);
    std::set<int32_t> ids;
    CollectReferencedObjects(*behaviour, ids);
    // The object the search starts from belongs to the result too. A walk that did not remember
    // visited objects would go round this cycle without end.
    EXPECT_EQ(ids, (std::set<int32_t>{gameObject->GetInstanceID(), behaviour->GetInstanceID()}));
    // Destroys the behaviour together with its game object, so it must not be destroyed
    // separately.
    DestroyGameObjectAndComponents(gameObject);
}
