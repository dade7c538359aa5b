// The command cache and the type-tree commands: lists are built once per class and shared between
// threads that build and read at once (attached workers drain their own deferred releases, retired
// tables go at the end of the next frame); the generated type tree matches a hand-written one.
#include "Runtime/MonoSerialization/SerializationCache.h"
#include "Runtime/MonoSerialization/SerializationCommandBuilder.h"
#include "Runtime/MonoSerialization/TransferScriptingTraits.h"
#include "Runtime/MonoSerialization/Tests/DirectMemoryTestSupport.h"
#include "Runtime/Scripting/Backend/ScriptingDomain.h"
#include "Runtime/Scripting/Backend/ScriptingGC.h"
#include "Runtime/BaseClasses/Serialize/EndOfFrameRetirement.h"
#include "StandIns/ScriptRuntime/Heap.h"

#include <atomic>
#include <thread>
#include <vector>

namespace DirectMemoryTests
{
using SerializationCacheTests = DirectMemoryFixture;

TEST_F(SerializationCacheTests, BuildsEveryBuiltinListOnceWhenAClassIsFirstTransferred)
{
    SerializationCache::Clear();
    SerializationCache::CacheEntry* entry = SerializationCache::GetOrCreateEntry(Wide::StaticClass());
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->usedSlots, 6);
    const CommandListKey keys[] = {{1, 0}, {3, 0}, {6, 0}, {7, 1}, {7, 0}, {5, 0}};
    for (CommandListKey key : keys)
        EXPECT_NE(entry->FindCommands(key), nullptr);
    EXPECT_EQ(entry->FindCommands({1, 0})->commands.size(), 20u);
    EXPECT_TRUE(entry->FindCommands({7, 1})->commands.empty()) << "no field of Wide can hold a reference";
    EXPECT_EQ(SerializationCache::GetOrCreateEntry(Wide::StaticClass()), entry);
}

TEST_F(SerializationCacheTests, SharesOneEntryWhenSeveralThreadsBuildAndReadAtOnce)
{
    SerializationCache::Clear();
    Wide* source = Make<Wide>();
    source->m_A3 = 33;
    source->m_E1 = {1, 2, 3};
    ByteBuffer bytes(kMemTest);
    WriteScriptObject(source, bytes);

    constexpr int kThreads = 6;
    std::atomic<int> ready{0};
    std::vector<SerializationCache::CacheEntry*> seen(kThreads, nullptr);
    std::vector<int32_t> values(kThreads, 0);
    std::vector<size_t> leftOver(kThreads, 1);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
    {
        threads.emplace_back(
            [&, t]
            {
                ScriptingThreadAttachScope attach(ScriptingGetRootDomain());
                ++ready;
                while (ready.load() < kThreads)
                {
                }
                seen[t] = SerializationCache::GetOrCreateEntry(Holder::StaticClass());
                {
                    Ref<Wide> object = ScriptRuntime::New<Wide>();
                    ReadScriptObject(object.Get(), bytes);
                    values[t] = object->m_A3;
                }
                ScriptRuntime::DrainDeferredReleases();
                leftOver[t] = ScriptRuntime::GetDeferredReleaseCount();
            });
    }
    for (std::thread& thread : threads)
        thread.join();
    for (int t = 0; t < kThreads; ++t)
    {
        EXPECT_EQ(seen[t], seen[0]);
        EXPECT_EQ(values[t], 33);
        EXPECT_EQ(leftOver[t], 0u);
    }
    EXPECT_EQ(SerializationCache::GetOrCreateEntry(Holder::StaticClass()), seen[0]);
}

namespace
{
dynamic_array<std::pair<RetireFunction, void*>> g_Retired(kMemTest);
bool QueueRetirement(RetireFunction run, void* userData)
{
    g_Retired.push_back({run, userData});
    return true;
}
} // namespace

TEST_F(SerializationCacheTests, FreesRetiredTablesWhenTheEndOfFrameQueueRuns)
{
    RetirementHook previous = GetEndOfFrameRetirementHook();
    SetEndOfFrameRetirementHook(&QueueRetirement);
    SerializationCache::Clear();
    // Seventeen classes outgrow the first 32-bucket table.
    ScriptingClassPtr classes[] = {Holder::StaticClass(), HolderV1::StaticClass(), Wide::StaticClass(),
                                   Receiver::StaticClass(), Inner::StaticClass(), Loose::StaticClass(),
                                   Base::StaticClass(), Chain::StaticClass(), Point::StaticClass(),
                                   QuarnEngine::AnimationCurve::StaticClass(), QuarnEngine::Gradient::StaticClass(),
                                   QuarnEngine::RectOffset::StaticClass(), QuarnEngine::Vector3::StaticClass(),
                                   QuarnEngine::Vector2::StaticClass(), QuarnEngine::Color::StaticClass(),
                                   QuarnEngine::Rect::StaticClass(), QuarnEngine::Bounds::StaticClass()};
    SerializationCache::CacheEntry* first = SerializationCache::GetOrCreateEntry(classes[0]);
    for (ScriptingClassPtr klass : classes)
        SerializationCache::GetOrCreateEntry(klass);
    EXPECT_EQ(SerializationCache::GetBucketCount(), 64u);
    EXPECT_EQ(SerializationCache::GetOrCreateEntry(classes[0]), first);
    EXPECT_FALSE(g_Retired.empty());
    for (auto& retired : g_Retired) // the end of the next frame
        retired.first(retired.second);
    g_Retired.clear();
    SetEndOfFrameRetirementHook(previous);
}

namespace
{
constexpr uint8_t kTestKind = 9;

void BuildTestKind(ScriptingClassPtr klass, SerializationCache::CacheEntry& entry, bool* depthErrorReported)
{
    BuildCommandsForKey({kTestKind, 0}, klass, entry, depthErrorReported);
}

void BuildNothing(ScriptingClassPtr, SerializationCache::CacheEntry&, bool*)
{
}
} // namespace

TEST_F(SerializationCacheTests, AddsRegisteredBuildersListsAndRefusesBuildersBeyondTheTenSlots)
{
    TransferFunctionScriptingTraits* table = QUARN_NEW(TransferFunctionScriptingTraits, kMemSerialization);
    FillStreamedBinaryReadTraits(*table);
    RegisterTransferScriptingTraits(kTestKind, table);
    ASSERT_TRUE(SerializationCache::RegisterCommandListBuilder(&BuildTestKind, 1));
    EXPECT_FALSE(SerializationCache::RegisterCommandListBuilder(&BuildNothing, 4)) << "6 + 1 + 4 lists > 10 slots";
    SerializationCache::Clear();
    SerializationCache::CacheEntry* entry = SerializationCache::GetOrCreateEntry(Wide::StaticClass());
    EXPECT_EQ(entry->usedSlots, 7);
    ASSERT_NE(entry->FindCommands({kTestKind, 0}), nullptr);
    EXPECT_EQ(entry->FindCommands({kTestKind, 0})->commands.size(), 20u);

    SerializationCache::UnregisterCommandListBuilder(&BuildTestKind);
    SerializationCache::Clear(); // lists built from a table go before it
    RegisterTransferScriptingTraits(kTestKind, nullptr); // the cache owns the table and frees it
    EXPECT_EQ(SerializationCache::GetOrCreateEntry(Wide::StaticClass())->usedSlots, 6);
}

namespace
{
struct NodeRow
{
    int level;
    const char* type;
    const char* name;
    int32_t byteSize;
    uint32_t metaFlags;
};
} // namespace

TEST_F(SerializationCacheTests, GeneratesTheTypeTreeAHandWrittenLayoutDescribes)
{
    TypeTree tree;
    DescribeScriptObject(nullptr, HolderV1::StaticClass(), tree);
    const NodeRow expected[] = {
        {0, "HolderV1", "Base", -1, kMetaDescendantAligns},
        {1, "SInt16", "m_Int", 2, kMetaAlignAfter},
        {1, "float", "m_Float", 4, 0},
        {1, "string", "m_Text", -1, kMetaDescendantAligns},
        {2, "Array", "Array", -1, kMetaHidden | kMetaAlignAfter},
        {3, "int", "size", 4, kMetaHidden},
        {3, "char", "data", 1, kMetaHidden},
        {1, "vector", "m_Numbers", -1, kMetaDescendantAligns},
        {2, "Array", "Array", -1, kMetaAlignAfter},
        {3, "int", "size", 4, 0},
        {3, "int", "data", 4, 0},
        {1, "int", "m_Removed", 4, 0},
    };
    const TypeTreeData& data = tree.GetData();
    ASSERT_EQ(data.m_Nodes.size(), sizeof(expected) / sizeof(expected[0]));
    for (size_t i = 0; i < data.m_Nodes.size(); ++i)
    {
        const TypeTreeNode& node = data.m_Nodes[i];
        SCOPED_TRACE(testing::Message() << "node " << i << " " << expected[i].name);
        EXPECT_EQ(node.m_Level, expected[i].level);
        EXPECT_STREQ(TypeTree_GetString(data, node.m_TypeStrOffset), expected[i].type);
        EXPECT_STREQ(TypeTree_GetString(data, node.m_NameStrOffset), expected[i].name);
        EXPECT_EQ(node.m_ByteSize, expected[i].byteSize);
        EXPECT_EQ(node.m_MetaFlag, expected[i].metaFlags);
    }
}

TEST_F(SerializationCacheTests, MarksBooleanAndCharNodesWithTheirRowFlags)
{
    TypeTree tree;
    DescribeScriptObject(nullptr, Holder::StaticClass(), tree);
    const TypeTreeData& data = tree.GetData();
    bool sawBool = false, sawChar = false, sawByte = false;
    for (const TypeTreeNode& node : data.m_Nodes)
    {
        const std::string name = TypeTree_GetString(data, node.m_NameStrOffset);
        if (name == "m_Bool")
            sawBool = node.m_MetaFlag == (kMetaToggleAppearance | kMetaAlignAfter);
        if (name == "m_Char")
            sawChar = (node.m_MetaFlag & 0x2000000) != 0;
        if (name == "m_Byte")
            sawByte = (node.m_MetaFlag & kMetaToggleAppearance) == 0;
    }
    EXPECT_TRUE(sawBool);
    EXPECT_TRUE(sawChar);
    EXPECT_TRUE(sawByte);
}
} // namespace DirectMemoryTests
