// Named assets: the name's storage (shared, relabelled only when it changes), its serialized field
// and what a converting read does when the stored data has no name.
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/BaseClasses/Tests/TestObjects.h"
#include "Runtime/BaseClasses/Serialize/Tests/SerializeTestSupport.h"
#include "Runtime/BaseClasses/Serialize/TypeTreeIterator.h"

#include <gtest/gtest.h>

namespace NamedObjectTestsLocal
{
// Ties the asset's life to a local variable, so it is destroyed even when a failed ASSERT leaves
// the test early.
struct Asset
{
    // Created under kMemTest, the label that the run-time name is later expected to carry.
    TestNamedAsset* object = Object::Produce<TestNamedAsset>(0, kMemTest);
    ~Asset() { DestroySingleObject(object); }
};
} // namespace NamedObjectTestsLocal
using namespace NamedObjectTestsLocal;

TEST(NamedObject, NameIsEmptyWhenNeverSet)
{
    Asset asset;
    EXPECT_STREQ(asset.object->GetName(), "");
    // Null is accepted and leaves an empty name, so GetName still returns a string rather than
    // null.
    asset.object->SetName(nullptr);
    EXPECT_STREQ(asset.object->GetName(), "");
}

TEST(NamedObject, SetNameKeepsTheStoredTextWhenTheNameIsEqual)
{
    Asset asset;
    asset.object->SetName("a brick texture with a long name");
    const char* stored = asset.object->GetName();
    // The temporary string puts the same text at another address, so the name can only be found
    // equal by comparing its characters.
    asset.object->SetName(std::string("a brick texture with a long name").c_str());
    EXPECT_EQ(asset.object->GetName(), stored) << "an equal name must not reallocate";
    asset.object->SetName("another name for the texture");
    // Only the text is checked now; the old pointer may no longer be valid once the name has
    // changed.
    EXPECT_STREQ(asset.object->GetName(), "another name for the texture");
}

TEST(NamedObject, NameSetAtRunTimeTakesTheObjectsLabelAndReadNameTheStringLabel)
{
    Asset source;
    source.object->SetName("a mesh name read from a file");
    // The label says something about the name's memory only if the string owns its data, so the
    // test stops here otherwise.
    ASSERT_TRUE(source.object->GetNameString().owns_data());
    EXPECT_EQ(source.object->GetNameString().get_memory_label().identifier, kMemTest.identifier);

    ByteBuffer bytes(kMemTest);
    WriteObject(*source.object, bytes);
    Asset target;
    ReadObject(*target.object, bytes);
    EXPECT_STREQ(target.object->GetName(), "a mesh name read from a file");
    ASSERT_TRUE(target.object->GetNameString().owns_data());
    // The target object was also created under kMemTest, so this label comes from the reading and
    // not from the object.
    EXPECT_EQ(target.object->GetNameString().get_memory_label().identifier, kMemString.identifier);
}

TEST(NamedObject, TypeTreeHasOneStringFieldNamedMName)
{
    Asset asset;
    TypeTree tree;
    GenerateObjectTree(*asset.object, tree);
    const TypeTreeIterator root = tree.Root();
    EXPECT_STREQ(root.Name(), "Base");
    EXPECT_STREQ(root.Type(), "TestNamedAsset");
    const TypeTreeIterator name = root.Children();
    EXPECT_STREQ(name.Name(), "m_Name");
    EXPECT_STREQ(name.Type(), "string");
    // Masks out the other flags: both bits of 0x80001 must be set, and further ones do not matter.
    EXPECT_EQ(name.GetNode().m_MetaFlag & 0x80001u, 0x80001u);
    // No sibling follows, so the name is the only field under the root.
    EXPECT_TRUE(name.Next().IsNull());
}

TEST(NamedObject, ConvertingReadWithTheStoredNameReadsIt)
{
    Asset source;
    source.object->SetName("stored name");
    TypeTree stored;
    GenerateObjectTree(*source.object, stored);
    ByteBuffer bytes(kMemTest);
    WriteObject(*source.object, bytes);

    // Starts without a name, so the text found afterwards must come from the stored bytes.
    Asset target;
    SafeReadObject(*target.object, stored, bytes);
    EXPECT_STREQ(target.object->GetName(), "stored name");
}

TEST(NamedObject, ConvertingReadWithoutAStoredNameKeepsTheCurrentName)
{
    // Data of a behaviour: fields, but none that names the asset.
    TransferTestBehaviour* nameless = CreateTestObject<TransferTestBehaviour>();
    TypeTree stored;
    GenerateObjectTree(*nameless, stored);
    ByteBuffer bytes(kMemTest);
    WriteObject(*nameless, bytes);
    // The type tree and the bytes are all the reads below need, so the source object can go first.
    DestroySingleObject(nameless);

    Asset fresh;
    SafeReadObject(*fresh.object, stored, bytes);
    EXPECT_STREQ(fresh.object->GetName(), "");

    // The fresh asset cannot show whether a missing field clears the name or leaves it, as both
    // end up empty. Starting from "kept" tells them apart.
    Asset named;
    named.object->SetName("kept");
    SafeReadObject(*named.object, stored, bytes);
    EXPECT_STREQ(named.object->GetName(), "kept");
}
