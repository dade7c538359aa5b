// Services on whole objects: type trees through the cache, tree comparison and dotted look-up,
// copying serialized state between objects, and collecting what references reach.
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/LogSink/LogCapture.h"
#include "Runtime/BaseClasses/Serialize/Tests/SerializeTestSupport.h"
#include "Runtime/BaseClasses/Serialize/Tests/SerializedFileTestSupport.h"
#include "Runtime/BaseClasses/Serialize/TransferUtility.h"
#include "Runtime/BaseClasses/Serialize/TypeTree.h"
#include "Runtime/BaseClasses/Serialize/TypeTreeIterator.h"

#include <gtest/gtest.h>

TEST(TransferUtility, GeneratesTreeOnceAndSharesItFromTheCache)
{
    FileTestAsset* asset = CreateTestObject<FileTestAsset>();
    TypeTree first, second;
    EXPECT_TRUE(GenerateTypeTreeForObject(asset, 0, first));
    EXPECT_TRUE(GenerateTypeTreeForObject(asset, 0, second));
    EXPECT_EQ(&first.GetData(), &second.GetData());
    EXPECT_STREQ(first.Root().Type(), "FileTestAsset");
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
    copy.GetData().CopyFrom(cached.GetData());
    EXPECT_TRUE(TypeTreeEquals(cached.Root(), copy.Root()));
    copy.GetData().m_Nodes[1].m_Index = 77;
    copy.GetData().m_Nodes[1].m_MetaFlag |= kMetaHidden;
    EXPECT_TRUE(TypeTreeEquals(cached.Root(), copy.Root()));
    copy.GetData().m_Nodes[1].m_MetaFlag ^= kMetaAlignAfter;
    EXPECT_FALSE(TypeTreeEquals(cached.Root(), copy.Root()));
    copy.GetData().m_Nodes[1].m_MetaFlag ^= kMetaAlignAfter;
    copy.GetData().m_Nodes[1].m_ByteSize = 8;
    EXPECT_FALSE(TypeTreeEquals(cached.Root(), copy.Root()));

    EXPECT_FALSE(FindTypeTreeNodeByPath(cached.Root(), "m_Reference.m_FileID").IsNull());
    EXPECT_TRUE(FindTypeTreeNodeByPath(cached.Root(), "m_Ref").IsNull()) << "a prefix of a name finds nothing";
    EXPECT_TRUE(FindTypeTreeNodeByPath(cached.Root(), "m_Value.x").IsNull());
    DestroySingleObject(asset);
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
    CopySerialized(*source, *other);
    EXPECT_TRUE(log.HasEntryContaining("Source and Destination Types do not match"));
    DestroySingleObject(other);

    dynamic_array<uint8_t> bytes(kMemTest);
    WriteObjectToVector(*source, bytes);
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
    gameObject->AddComponentNoAwake(behaviour);
    std::set<int32_t> ids;
    CollectReferencedObjects(*behaviour, ids);
    EXPECT_EQ(ids, (std::set<int32_t>{gameObject->GetInstanceID(), behaviour->GetInstanceID()}));
    DestroyGameObjectAndComponents(gameObject);
}
