// The transfer entries of game objects, components and behaviours: round trips through the streamed
// backends and the converting reader, the generated layout, the scene-link option, the older
// component list, and the references the remapping backend visits.
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/LogSink/LogCapture.h"
#include "Runtime/BaseClasses/Serialize/Tests/SerializeTestSupport.h"
#include "Runtime/BaseClasses/Serialize/TypeTreeIterator.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace ObjectTransferTestsLocal
{
// A game object named "Player" on layer 9 with tag 3, holding two behaviours (the second disabled).
struct Scene
{
    GameObject* gameObject = nullptr;
    TransferTestBehaviour* first = nullptr;
    TransferTestBehaviour* second = nullptr;

    // The second behaviour is disabled while the first keeps the state it was created with, so a
    // test that reads the second back has a non-trivial flag to check.
    Scene()
    {
        gameObject = CreateTestObject<GameObject>();
        gameObject->SetName("Player, a name past the inline buffer");
        gameObject->SetTag(3);
        first = CreateTestObject<TransferTestBehaviour>();
        second = CreateTestObject<TransferTestBehaviour>();
        // Listed without activation: nothing wakes.
        gameObject->AddComponentNoAwake(first);
        gameObject->AddComponentNoAwake(second);
        second->SetEnabled(false);
    }
    // Destroys both behaviours through the game object's component list. A test that changes a
    // back reference or shares the list with a copy must undo that before this runs.
    ~Scene() { DestroyGameObjectAndComponents(gameObject); }
};

// Compares component pointers, not component contents: a reference is stored as an ID and resolves
// to the live object, so a correct copy lists the very same behaviours as the original.
void ExpectSameGameObject(const GameObject& expected, const GameObject& actual)
{
    EXPECT_STREQ(actual.GetName(), expected.GetName());
    EXPECT_EQ(actual.GetLayer(), expected.GetLayer());
    EXPECT_EQ(actual.GetTag(), expected.GetTag());
    EXPECT_EQ(actual.IsSelfActive(), expected.IsSelfActive());
    // A failed ASSERT returns from this helper and not from the calling test. It keeps the loop
    // below from indexing past the end of a shorter list.
    ASSERT_EQ(actual.GetComponentCount(), expected.GetComponentCount());
    for (size_t i = 0; i < expected.GetComponentCount(); ++i)
    {
        EXPECT_EQ(actual.GetComponentPtrAtIndex(i), expected.GetComponentPtrAtIndex(i)) << i;
        EXPECT_EQ(actual.GetComponentTypeIndexAtIndex(i), expected.GetComponentTypeIndexAtIndex(i)) << i;
    }
}

// Stands in for an ID mapping: it notes what the remapping backend asks for, in the order of the
// visits, and answers with the same ID or with one fixed replacement.
class RecordingFunctor : public GenerateIDFunctor
{
public:
    int32_t GenerateInstanceID(int32_t oldInstanceID, FieldMetaFlags metaFlags) override
    {
        visits.push_back({oldInstanceID, metaFlags});
        // Zero means "no replacement", so this functor cannot be used to turn references into
        // null.
        return replacement != 0 ? replacement : oldInstanceID;
    }
    std::vector<std::pair<int32_t, FieldMetaFlags>> visits;
    int32_t replacement = 0;
};
} // namespace ObjectTransferTestsLocal

TEST(ObjectTransfer, RestoresGameObjectWhenReadThroughEitherReader)
{
    using namespace ObjectTransferTestsLocal;
    Scene scene;
    scene.gameObject->SetLayer(9);
    ByteBuffer bytes(kMemTest);
    WriteObject(*scene.gameObject, bytes);
    TypeTree tree;
    GenerateObjectTree(*scene.gameObject, tree);

    // The same bytes go through both readers. The streamed one relies on the object's current
    // transfer order, while the converting one is also given the tree that describes the bytes.
    for (bool safe : {false, true})
    {
        SCOPED_TRACE(safe ? "SafeBinaryRead" : "StreamedBinaryRead");
        GameObject* copy = CreateTestObject<GameObject>();
        const size_t end = safe ? SafeReadObject(*copy, tree, bytes) : ReadObject(*copy, bytes);
        // Both readers return the offset where they stopped. Equality with the buffer size shows
        // that no trailing field was left unread.
        EXPECT_EQ(end, bytes.size());
        ExpectSameGameObject(*scene.gameObject, *copy);
        copy->GetComponentContainerInternal().clear(); // the components belong to the scene's object
        DestroySingleObject(copy);
    }
}

TEST(ObjectTransfer, RestoresBackReferenceAndEnabledFlagWhenReadingBehaviours)
{
    using namespace ObjectTransferTestsLocal;
    Scene scene;
    ByteBuffer bytes(kMemTest);
    WriteObject(*scene.second, bytes);
    EXPECT_EQ(bytes.size(), 16u) << "m_GameObject (4 + 8), m_Enabled (1), padding (3)";
    TypeTree tree;
    GenerateObjectTree(*scene.second, tree);

    for (bool safe : {false, true})
    {
        SCOPED_TRACE(safe ? "SafeBinaryRead" : "StreamedBinaryRead");
        TransferTestBehaviour* copy = CreateTestObject<TransferTestBehaviour>();
        safe ? SafeReadObject(*copy, tree, bytes) : ReadObject(*copy, bytes);
        // The bytes hold an ID, which resolves here because the scene's game object is still
        // alive.
        EXPECT_EQ(copy->GetGameObjectPtr(), scene.gameObject);
        EXPECT_FALSE(copy->GetEnabled());
        DestroySingleObject(copy);
    }
}

TEST(ObjectTransfer, DescribesGameObjectAsVersion6WithItsFieldsInOrder)
{
    using namespace ObjectTransferTestsLocal;
    Scene scene;
    TypeTree tree;
    GenerateObjectTree(*scene.gameObject, tree);
    const TypeTreeIterator root = tree.Root();
    EXPECT_STREQ(root.Name(), "Base");
    EXPECT_STREQ(root.Type(), "GameObject");
    // This version sets the current layout apart from the one OldGameObject writes as version 4
    // further down.
    EXPECT_EQ(root.GetNode().m_Version, 6);
    struct Field
    {
        const char* name;
        const char* type;
        uint32_t metaFlags;
    };
    // Flags are compared exactly. The list's 0x10008041 is 0x10000041, the value the remapping
    // test sees for the list's references, plus 0x8000, which the name's node carries as well.
    const Field fields[] = {{"m_Component", "vector", 0x10008041},
                            {"m_Layer", "unsigned int", 0},
                            {"m_Name", "string", 0x8000},
                            {"m_Tag", "UInt16", 0},
                            {"m_IsActive", "bool", 0}};
    TypeTreeIterator field = root.Children();
    for (const Field& expected : fields)
    {
        SCOPED_TRACE(expected.name);
        // Stops before a null iterator is read when the tree has too few fields. The check after
        // the loop catches the opposite case, a tree with extra ones.
        ASSERT_FALSE(field.IsNull());
        EXPECT_STREQ(field.Name(), expected.name);
        EXPECT_STREQ(field.Type(), expected.type);
        EXPECT_EQ(field.GetNode().m_MetaFlag, expected.metaFlags);
        field = field.Next();
    }
    EXPECT_TRUE(field.IsNull());
    // m_Component/Array/data is a "ComponentPair" with its "component" reference.
    const TypeTreeIterator pair = root.Children().Children().Children().Next();
    // The chain above goes from the root to m_Component, to its Array, to the Array's first child,
    // and then with Next() to the sibling that describes one element.
    EXPECT_STREQ(pair.Type(), "ComponentPair");
    EXPECT_STREQ(pair.Children().Type(), "PPtr<Component>");
    EXPECT_EQ(pair.Children().Children().GetNode().m_MetaFlag & kMetaReferenceField, 0u)
        << "a reference kept as a pointer";

    TypeTree behaviourTree;
    GenerateObjectTree(*scene.first, behaviourTree);
    const TypeTreeIterator gameObject = behaviourTree.Root().Children();
    EXPECT_STREQ(gameObject.Name(), "m_GameObject");
    EXPECT_STREQ(gameObject.Type(), "PPtr<GameObject>");
    // The same 0x41 reaches the functor when the remapping backend visits this reference.
    EXPECT_EQ(gameObject.GetNode().m_MetaFlag, 0x41u);
    EXPECT_LT(gameObject.GetByteOffset(), sizeof(TransferTestBehaviour)) << "the pointer's place in the object";
    const TypeTreeIterator enabled = gameObject.Next();
    EXPECT_STREQ(enabled.Type(), "UInt8");
    EXPECT_EQ(enabled.GetNode().m_MetaFlag, 0x4101u);
    // The node's size is that of the value alone; the three padding bytes that follow it in the
    // stream are not counted.
    EXPECT_EQ(enabled.GetNode().m_ByteSize, 1);
}

TEST(ObjectTransfer, LeavesSceneLinksAloneWhenTransferSkipsThem)
{
    using namespace ObjectTransferTestsLocal;
    Scene scene;
    ByteBuffer bytes(kMemTest);
    // Compared with the 16 bytes of a full write, the 12 of the m_GameObject reference are gone,
    // which leaves one byte for the flag and three of padding.
    WriteObject(*scene.first, bytes, kTransferSkipSceneLinks);
    EXPECT_EQ(bytes.size(), 4u) << "only m_Enabled and its padding";
    TransferTestBehaviour* copy = CreateTestObject<TransferTestBehaviour>();
    // The reader needs the same option as the writer. Without it, it would look for a 12-byte
    // reference at the start of a 4-byte buffer.
    ReadObject(*copy, bytes, kTransferSkipSceneLinks);
    EXPECT_EQ(copy->GetGameObjectPtr(), nullptr);
    DestroySingleObject(copy);

    TypeTree tree;
    GenerateObjectTree(*scene.gameObject, tree, kTransferSkipSceneLinks);
    // The component list normally comes first. With the option it leaves the layout as well as the
    // data, so m_Layer moves to the front.
    EXPECT_STREQ(tree.Root().Children().Name(), "m_Layer");
}

TEST(ObjectTransfer, ReadsNullWhenAReferenceNamesAnObjectOfAnotherClass)
{
    using namespace ObjectTransferTestsLocal;
    Scene scene;
    // A behaviour whose stored game object is in fact the other behaviour.
    ByteBuffer bytes(kMemTest);
    WriteObject(*scene.first, bytes);
    const int32_t wrongClass = scene.second->GetInstanceID();
    // m_GameObject is the first field and begins with its 4-byte ID, so this overwrites the ID and
    // leaves the other 8 bytes of the reference as they were.
    std::memcpy(bytes.data(), &wrongClass, 4);
    TransferTestBehaviour* copy = CreateTestObject<TransferTestBehaviour>();
    ReadObject(*copy, bytes);
    // The ID does name a live object, but a behaviour is not a GameObject, so the result is null
    // and not a wrongly typed pointer.
    EXPECT_EQ(copy->GetGameObjectPtr(), nullptr);
    DestroySingleObject(copy);
}

namespace ObjectTransferTestsLocal
{
// A game object as version 4 stored it: the component list as {class ID, component} pairs.
struct OldGameObject
{
    dynamic_array<std::pair<int32_t, PPtr<Component>>> m_Component;
    uint32_t m_Layer = 5;
    core::string m_Name{"Old"};
    uint16_t m_Tag = 0;
    bool m_IsActive = true;

    // Gives the generated tree the current class's type name, so the bytes look like an older
    // GameObject although this struct is not one.
    static const char* GetTypeString() { return "GameObject"; }
    // The order of the calls is the stored order. The field names equal the current ones, and the
    // list's element type is what differs.
    template <class T> void Transfer(T& transfer)
    {
        transfer.SetVersion(4);
        transfer.Transfer(m_Component, "m_Component");
        transfer.Transfer(m_Layer, "m_Layer");
        transfer.Transfer(m_Name, "m_Name");
        transfer.Transfer(m_Tag, "m_Tag");
        transfer.Transfer(m_IsActive, "m_IsActive");
    }
};
} // namespace ObjectTransferTestsLocal

TEST(ObjectTransfer, KeepsOnlyComponentsWhenConvertingReaderReadsVersion4PairList)
{
    using namespace ObjectTransferTestsLocal;
    Scene scene;
    OldGameObject old;
    // Both pairs carry the made-up class ID 999, so a reader that took its type indices from the
    // stored IDs would fail the check below.
    old.m_Component.push_back({999, PPtr<Component>(scene.first)});
    old.m_Component.push_back({999, PPtr<Component>(scene.second)});
    TypeTree tree;
    GenerateValueTree(old, tree);
    ByteBuffer bytes(kMemTest);
    WriteValue(old, bytes);

    GameObject* copy = CreateTestObject<GameObject>();
    SafeReadObject(*copy, tree, bytes);
    ASSERT_EQ(copy->GetComponentCount(), 2u);
    EXPECT_EQ(copy->GetComponentPtrAtIndex(0), scene.first);
    EXPECT_EQ(static_cast<uint32_t>(copy->GetComponentTypeIndexAtIndex(1)), scene.second->GetRuntimeTypeIndex())
        << "type indices come from the components, not the stored class IDs";
    // Layer and name follow the list in the bytes, so they would come out wrong if converting the
    // pairs lost the reading position.
    EXPECT_EQ(copy->GetLayer(), 5u);
    EXPECT_STREQ(copy->GetName(), "Old");
    copy->GetComponentContainerInternal().clear();
    DestroySingleObject(copy);
}

TEST(RemapPPtrTransfer, VisitsComponentReferencesWithTheFlagsOfTheirFields)
{
    using namespace ObjectTransferTestsLocal;
    Scene scene;
    RecordingFunctor functor;
    RemapPPtrTransfer remap(0, false);
    // The backend is given a pointer, so the functor has to outlive the transfers made with it.
    remap.SetGenerateIDFunctor(&functor);
    scene.gameObject->TransferRemapPPtr(remap);
    ASSERT_EQ(functor.visits.size(), 2u);
    EXPECT_EQ(functor.visits[0].first, scene.first->GetInstanceID());
    EXPECT_EQ(functor.visits[0].second, 0x10000041u) << "the list field's flags reach its references";
    EXPECT_EQ(remap.GetMetaFlags(), 0u) << "the flags are popped again";

    // The same functor records the next transfer, and without clearing, the two earlier visits
    // would be counted again.
    functor.visits.clear();
    scene.first->TransferRemapPPtr(remap);
    ASSERT_EQ(functor.visits.size(), 1u);
    EXPECT_EQ(functor.visits[0].first, scene.gameObject->GetInstanceID());
    EXPECT_EQ(functor.visits[0].second, 0x41u);
}

TEST(RemapPPtrTransfer, ReplacesReferencesOnlyWhenStoringReturnedIDs)
{
    using namespace ObjectTransferTestsLocal;
    Scene scene;
    GameObject* other = CreateTestObject<GameObject>();
    RecordingFunctor functor;
    functor.replacement = other->GetInstanceID();
    // The visiting pass has to run first: it expects the original game object, and the storing
    // pass leaves the reference naming the other one.
    for (bool store : {false, true})
    {
        SCOPED_TRACE(store ? "store" : "visit only");
        RemapPPtrTransfer remap(0, store);
        remap.SetGenerateIDFunctor(&functor);
        scene.first->TransferRemapPPtr(remap);
        EXPECT_EQ(scene.first->GetGameObjectPtr(), store ? other : scene.gameObject);
    }
    // Back to its own game object before the other one goes.
    functor.replacement = scene.gameObject->GetInstanceID();
    RemapPPtrTransfer restore(0, true);
    restore.SetGenerateIDFunctor(&functor);
    scene.first->TransferRemapPPtr(restore);
    EXPECT_EQ(scene.first->GetGameObjectPtr(), scene.gameObject);
    // The other object was named by the behaviour's reference but never listed the behaviour, so
    // it is destroyed alone.
    DestroySingleObject(other);
}
