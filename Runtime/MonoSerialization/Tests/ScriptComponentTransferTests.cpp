// A script component's fields travel with the behaviour that hosts it: written after the behaviour's
// own fields, read back into the instance that reading m_Script makes, described in its type tree,
// read through a stored layout and remapped.
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/LogSink/LogCapture.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/MonoSerialization/Tests/DirectMemoryTestSupport.h"
#include "Runtime/Scripting/Backend/ScriptingClass.h"
#include "Runtime/Scripting/Backend/ScriptingObject.h"
#include "Runtime/BaseClasses/Serialize/SerializationCaching/MemoryCacheReader.h"
#include "Runtime/BaseClasses/Serialize/SerializationCaching/MemoryCacheWriter.h"
#include "Runtime/BaseClasses/Serialize/Tests/ObjectTransferTestSupport.h"
#include "Runtime/BaseClasses/Serialize/TransferFunctions/GenerateTypeTree.h"
#include "Runtime/BaseClasses/Serialize/TransferFunctions/RemapPPtrTransfer.h"
#include "Runtime/BaseClasses/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Runtime/BaseClasses/Serialize/TransferFunctions/StreamedBinaryRead.h"
#include "Runtime/BaseClasses/Serialize/TransferFunctions/StreamedBinaryWrite.h"
#include "Runtime/BaseClasses/Serialize/TransferFunctions/TransferNameConversions.h"

#include <cstring>
#include <string>

namespace DirectMemoryTests
{
namespace
{
// Gives a null string a visible text, so that a title that was not read fails as a plain mismatch
// instead of a null access.
std::string ComponentText(const Ref<System::String>& text)
{
    return text.IsNull() ? std::string("<null>") : std::string(text->ToUtf8().c_str());
}

// The level-1 node of that name in a described component, or -1.
int FieldNodeIndex(const TypeTree& tree, const char* name)
{
    // Only direct children of the root count, so a member of a nested type with the same name is
    // not taken for the component's field. The first match wins.
    const TypeTreeData& data = tree.GetData();
    for (size_t i = 0; i < data.m_Nodes.size(); ++i)
        if (data.m_Nodes[i].m_Level == 1 && std::strcmp(TypeTree_GetString(data, data.m_Nodes[i].m_NameStrOffset), name) == 0)
            return static_cast<int>(i);
    return -1;
}

// Drops m_Script from a described component and its written bytes: the layout of data stored
// before the component had a script reference. The fields before it have fixed sizes.
void DropScriptReference(TypeTree& tree, dynamic_array<uint8_t>& bytes)
{
    // Tree and bytes are edited in place and must change together: the converting read finds each
    // value from the sizes in the tree, so removing only one of the two would shift the fields
    // behind m_Script.
    TypeTreeData& data = tree.GetData();
    const int index = FieldNodeIndex(tree, "m_Script");
    // A failed ASSERT returns from this helper only, not from the test, and needs a function that
    // returns void.
    ASSERT_GE(index, 0);
    size_t offset = 0;
    // Adds up the level-1 sizes in front of m_Script, starting behind the root at node 0. Deeper
    // nodes are passed over because their parent's size already includes them.
    for (int i = 1; i < index; ++i)
    {
        const TypeTreeNode& node = data.m_Nodes[static_cast<size_t>(i)];
        if (node.m_Level != 1)
            continue;
        // A negative size marks a field of variable length, for which this sum could not give an
        // offset.
        ASSERT_GE(node.m_ByteSize, 0);
        offset += static_cast<size_t>(node.m_ByteSize);
        // Rounds up to the next multiple of four as the writer does: a one-byte field at offset 12
        // ends at 13, and the next field starts at 16.
        if ((node.m_MetaFlag & kMetaAlignAfter) != 0)
            offset = (offset + 3) & ~size_t(3);
    }
    // Taken before the erase below, after which this index belongs to another node.
    const size_t size = static_cast<size_t>(data.m_Nodes[static_cast<size_t>(index)].m_ByteSize);
    // The children follow their parent directly with a level above 1, so the range ends at the
    // next level-1 node. With m_Script at 5 and children at 6 and 7, end becomes 8 and nodes 5 to
    // 7 go.
    size_t end = static_cast<size_t>(index) + 1;
    while (end < data.m_Nodes.size() && data.m_Nodes[end].m_Level > 1)
        ++end;
    data.m_Nodes.erase(data.m_Nodes.begin() + index, data.m_Nodes.begin() + end);
    // The byte offsets run parallel to the nodes when they are filled in, so the same range goes;
    // a list too short to cover it is left alone.
    if (data.m_ByteOffsets.size() >= end)
        data.m_ByteOffsets.erase(data.m_ByteOffsets.begin() + index, data.m_ByteOffsets.begin() + end);
    bytes.erase(bytes.begin() + offset, bytes.begin() + offset + size);
}

// Notes each ID it is asked about and swaps only m_From for m_To. Other IDs come back unchanged,
// so the remaining references survive the remapping.
class ComponentIDRecorder : public GenerateIDFunctor
{
public:
    int32_t GenerateInstanceID(int32_t oldInstanceID, FieldMetaFlags) override
    {
        m_Seen.push_back(oldInstanceID);
        return oldInstanceID == m_From ? m_To : oldInstanceID;
    }
    dynamic_array<int32_t> m_Seen{kMemTest};
    int32_t m_From = 0;
    int32_t m_To = 0;
};
} // namespace

class ScriptComponentTransfer : public DirectMemoryFixture
{
protected:
    // Behaviours go before the script they are bound to, and both go before the base fixture,
    // whose manager runs the scripting start-up their instances depend on. The native target is
    // not destroyed here.
    void TearDown() override
    {
        for (MonoBehaviour* behaviour : m_Behaviours)
            DestroySingleObject(behaviour);
        m_Behaviours.clear();
        if (m_Script != nullptr)
            DestroySingleObject(m_Script);
        m_Script = nullptr;
        DirectMemoryFixture::TearDown();
    }
    // Made on first use and then shared, so the written and the read behaviours of a test refer to
    // one script with one instance ID. The fixture owns it.
    MonoScript* Script()
    {
        if (m_Script == nullptr)
            m_Script = MonoScript::CreateScriptForClass(ScriptComponent::StaticClass());
        return m_Script;
    }
    // A behaviour without a script, or bound to the component's script.
    MonoBehaviour* MakeBehaviour(bool withScript)
    {
        // The fixture keeps ownership through m_Behaviours. A test that destroys a behaviour
        // itself must also take it off that list, or TearDown would destroy it again.
        MonoBehaviour* behaviour = Object::Produce<MonoBehaviour>();
        m_Behaviours.push_back(behaviour);
        if (withScript)
            behaviour->SetScript(Script());
        return behaviour;
    }
    // The cast is unchecked, so use this only for behaviours bound to the ScriptComponent script.
    // Without an instance the result is null.
    static ScriptComponent* InstanceOf(MonoBehaviour* behaviour)
    {
        return static_cast<ScriptComponent*>(behaviour->GetInstance());
    }
    // A written component: count 42, title "bridge", scores {3, 1, 4}, target: a native object.
    MonoBehaviour* MakeWrittenComponent()
    {
        MonoBehaviour* behaviour = MakeBehaviour(true);
        ScriptComponent* fields = InstanceOf(behaviour);
        fields->m_Count = 42;
        fields->m_Title = System::String::FromUtf8("bridge");
        // The scores are in no sorted order, so elements read back in a wrong order would show.
        fields->m_Scores = Array<int32_t>::New(3);
        (*fields->m_Scores)[0] = 3;
        (*fields->m_Scores)[1] = 1;
        (*fields->m_Scores)[2] = 4;
        // Each call replaces m_Target, and ExpectWrittenFields compares with the latest one, so
        // call this once per test.
        m_Target = MakeNative();
        fields->m_Target = WrapperOf(m_Target);
        return behaviour;
    }
    static void Write(MonoBehaviour* behaviour, ByteBuffer& bytes)
    {
        StreamedBinaryWrite write(0);
        MemoryCacheWriter sink(bytes);
        write.GetCachedWriter().InitWrite(sink);
        behaviour->TransferWrite(write);
        // The writer is cached: the buffer holds the whole component only after this call, which
        // also has to come before the sink goes out of scope.
        write.GetCachedWriter().CompleteWriting();
    }
    // The bytes read; all of them when the layout matched.
    static size_t Read(MonoBehaviour* behaviour, const ByteBuffer& bytes)
    {
        StreamedBinaryRead read(0, kMemTest);
        MemoryCacheReader source(bytes);
        read.GetCachedReader().InitRead(source, 0, bytes.size());
        behaviour->TransferRead(read);
        return read.GetCachedReader().End();
    }
    static void Describe(MonoBehaviour* behaviour, TypeTree& tree)
    {
        // The tree is generated from the behaviour itself, so for a bound one it lists the
        // script's fields as well.
        GenerateTypeTree generate(tree, 0);
        behaviour->TransferTypeTree(generate);
    }
    static void SafeRead(MonoBehaviour* behaviour, const TypeTree& stored, const ByteBuffer& bytes)
    {
        // The stored tree must be the description of exactly these bytes, since it tells the
        // reader where each value lies. The end position is not returned: with a layout that
        // differs, the tests judge by the fields and not by a byte count.
        SafeBinaryRead read;
        CachedReader& reader = read.InitSafeRead(stored.Root(), 0, bytes.size(), 0, kMemTest);
        MemoryCacheReader source(bytes);
        reader.InitRead(source, 0, bytes.size());
        behaviour->TransferSafeRead(read);
        reader.End();
    }
    void ExpectWrittenFields(MonoBehaviour* read)
    {
        ScriptComponent* fields = InstanceOf(read);
        ASSERT_NE(fields, nullptr) << "reading m_Script makes the instance";
        // Confirms the class behind the unchecked cast in InstanceOf before the fields are looked
        // at.
        EXPECT_EQ(ScriptingObjectGetClass(fields), ScriptComponent::StaticClass());
        EXPECT_EQ(fields->m_Count, 42);
        EXPECT_EQ(ComponentText(fields->m_Title), "bridge");
        ASSERT_FALSE(fields->m_Scores.IsNull());
        ASSERT_EQ(fields->m_Scores->Length(), 3);
        EXPECT_EQ((*fields->m_Scores)[0], 3);
        EXPECT_EQ((*fields->m_Scores)[1], 1);
        EXPECT_EQ((*fields->m_Scores)[2], 4);
        ASSERT_FALSE(fields->m_Target.IsNull());
        // Compares the native object and not the wrapper. The cast to Object comes before the one
        // to void because a base class can lie at another address than the derived object.
        EXPECT_EQ(fields->m_Target->GetCachedPtr(), static_cast<void*>(static_cast<Object*>(m_Target)));
    }

    // Behaviours that TearDown still has to destroy.
    dynamic_array<MonoBehaviour*> m_Behaviours{kMemTest};
    MonoScript* m_Script = nullptr;
    DirectMemoryTestObject* m_Target = nullptr;
};

TEST_F(ScriptComponentTransfer, RestoresTheScriptAndItsFieldsWhenReadIntoABehaviourWithoutScript)
{
    MonoBehaviour* written = MakeWrittenComponent();
    ByteBuffer bytes(kMemTest);
    Write(written, bytes);

    // Starts without a script, so the script, the instance and the field values can only come from
    // the bytes.
    MonoBehaviour* read = MakeBehaviour(false);
    EXPECT_EQ(Read(read, bytes), bytes.size()) << "every byte the write produced is read";
    EXPECT_EQ(read->GetScript(), Script());
    ExpectWrittenFields(read);
    // The reader gets an instance of its own; without this check, two behaviours sharing one would
    // pass the field comparisons.
    EXPECT_NE(read->GetInstance(), written->GetInstance());
}

TEST_F(ScriptComponentTransfer, KeepsTheInstanceWhenTheSameScriptIsReadAgain)
{
    MonoBehaviour* written = MakeWrittenComponent();
    ByteBuffer bytes(kMemTest);
    Write(written, bytes);

    MonoBehaviour* read = MakeBehaviour(true);
    ScriptingObjectPtr before = read->GetInstance();
    // Opened after the writing, so it counts only what the read itself logs.
    LogCapture capture;
    EXPECT_EQ(Read(read, bytes), bytes.size());
    EXPECT_EQ(read->GetInstance(), before) << "the same script ID does not rebuild the instance";
    EXPECT_EQ(capture.GetEntries().size(), 0u) << "no missing-script report";
    // The kept instance started without these values, so finding them shows that the read filled
    // it in place.
    ExpectWrittenFields(read);
}

TEST_F(ScriptComponentTransfer, DescribesTheScriptFieldsAfterTheBehavioursOwnAndReadsThroughThatLayout)
{
    MonoBehaviour* written = MakeWrittenComponent();
    TypeTree tree;
    Describe(written, tree);
    std::string level1;
    const TypeTreeData& data = tree.GetData();
    // Joins the names with a space after each, so one search checks their order and that nothing
    // lies between them. Fields in front of m_Script are left open.
    for (const TypeTreeNode& node : data.m_Nodes)
        if (node.m_Level == 1)
            level1 += std::string(TypeTree_GetString(data, node.m_NameStrOffset)) + " ";
    EXPECT_NE(level1.find("m_Script m_Name m_Count m_Title m_Scores m_Target "), std::string::npos) << level1;

    ByteBuffer bytes(kMemTest);
    Write(written, bytes);
    MonoBehaviour* read = MakeBehaviour(false);
    // The stored m_Script lies in front of the script's fields, so the instance exists by the time
    // their values are reached.
    SafeRead(read, tree, bytes);
    ExpectWrittenFields(read);
}

TEST_F(ScriptComponentTransfer, RemapsTheScriptAndTheReferencesInsideItsFields)
{
    MonoBehaviour* behaviour = MakeWrittenComponent();
    DirectMemoryTestObject* other = MakeNative();
    ComponentIDRecorder functor;
    // Sends the component's target to a second native object; the script's ID matches no swap and
    // stays as it is.
    functor.m_From = m_Target->GetInstanceID();
    functor.m_To = other->GetInstanceID();
    RemapPPtrTransfer remap(0, true);
    remap.SetGenerateIDFunctor(&functor);
    behaviour->TransferRemapPPtr(remap);

    bool sawScript = false;
    bool sawTarget = false;
    // The recorder notes IDs before swapping them, so the search is for the old target's ID and
    // not for the new one's. The order of the visits is not checked here.
    for (int32_t id : functor.m_Seen)
    {
        sawScript |= id == Script()->GetInstanceID();
        sawTarget |= id == m_Target->GetInstanceID();
    }
    EXPECT_TRUE(sawScript);
    EXPECT_TRUE(sawTarget);
    ScriptComponent* fields = InstanceOf(behaviour);
    ASSERT_FALSE(fields->m_Target.IsNull());
    // The field now leads to the second object, while m_Target still points to the first;
    // ExpectWrittenFields would therefore fail here.
    EXPECT_EQ(fields->m_Target->GetCachedPtr(), static_cast<void*>(static_cast<Object*>(other)));
}
// Data stored before components had a script reference: the converting read finds no m_Script and
// leaves the component's script as it is: a bound one keeps its instance and takes the fields; an
// unbound one stays without script and reads no fields.
TEST_F(ScriptComponentTransfer, KeepsTheCurrentScriptWhenTheStoredLayoutHasNoScriptReference)
{
    MonoBehaviour* written = MakeWrittenComponent();
    TypeTree tree;
    Describe(written, tree);
    ByteBuffer bytes(kMemTest);
    Write(written, bytes);
    DropScriptReference(tree, bytes);
    // Makes sure the reference is really gone; with it still in the layout, the reads below would
    // test the ordinary case.
    ASSERT_EQ(FieldNodeIndex(tree, "m_Script"), -1);

    MonoBehaviour* bound = MakeBehaviour(true);
    // Remembered to show that a layout without m_Script does not rebuild the instance, just as
    // reading the same script again does not.
    ScriptingObjectPtr before = bound->GetInstance();
    LogCapture capture;
    SafeRead(bound, tree, bytes);
    EXPECT_EQ(bound->GetScript(), Script());
    EXPECT_EQ(bound->GetInstance(), before);
    ExpectWrittenFields(bound);

    // Nothing names a script here, so no instance is made and the stored script fields are passed
    // over without a log entry.
    MonoBehaviour* unbound = MakeBehaviour(false);
    SafeRead(unbound, tree, bytes);
    EXPECT_EQ(unbound->GetScript(), nullptr);
    EXPECT_EQ(unbound->GetInstance(), nullptr);
    EXPECT_EQ(capture.GetEntries().size(), 0u);
}

// A field stored under an old name reads into its renamed field when the rename is registered under
// the script class's name (the converting read names its fields after the script class); a rename
// registered under the behaviour's own type name does not reach script fields.
TEST_F(ScriptComponentTransfer, ReadsAFieldStoredUnderAnOldNameThroughTheScriptClassRenames)
{
    // The arguments are the type's name, the stored name and the current name: a stored m_Tally
    // now reads into m_Count of ScriptComponent.
    TransferNameConversions::Register("ScriptComponent", "m_Tally", "m_Count");
    TransferNameConversions::Register("MonoBehaviour", "m_Heading", "m_Title");
    MonoBehaviour* written = MakeWrittenComponent();
    TypeTree tree;
    Describe(written, tree);
    ByteBuffer bytes(kMemTest);
    Write(written, bytes);
    TypeTreeData& data = tree.GetData();
    const int count = FieldNodeIndex(tree, "m_Count");
    const int title = FieldNodeIndex(tree, "m_Title");
    ASSERT_GE(count, 0);
    ASSERT_GE(title, 0);
    // Only the names in the tree change and the bytes stay the same, which gives the layout that
    // data from before a rename would have.
    data.m_Nodes[static_cast<size_t>(count)].m_NameStrOffset = TypeTree_InternString(data, "m_Tally");
    data.m_Nodes[static_cast<size_t>(title)].m_NameStrOffset = TypeTree_InternString(data, "m_Heading");

    MonoBehaviour* read = MakeBehaviour(false);
    SafeRead(read, tree, bytes);
    ScriptComponent* fields = InstanceOf(read);
    ASSERT_NE(fields, nullptr);
    EXPECT_EQ(fields->m_Count, 42) << "renamed under the script class";
    // The stored m_Heading finds no field to go to, so the title keeps the null of a fresh
    // instance.
    EXPECT_TRUE(fields->m_Title.IsNull()) << "a rename of the behaviour's type does not reach script fields";
    ASSERT_FALSE(fields->m_Scores.IsNull());
    // m_Scores lies behind the unread title, so its length of 3 shows that the reader still passed
    // over the title's bytes correctly.
    EXPECT_EQ(fields->m_Scores->Length(), 3);
}
// Script code renames a field with [FormerlySerializedAs]: the scripting start-up registers the former
// names under each class that has the field (inherited too) and under a nested class's own name, so
// data stored before the rename reads into the renamed fields.
TEST_F(ScriptComponentTransfer, ReadsFieldsStoredUnderTheFormerNamesTheirAttributesGive)
{
    struct Case
    {
        ScriptingClassPtr klass;
        const char* storedHealthName;
    };
    // The first two cases cover two former names of one field; the third reads the inherited field
    // through the derived class.
    const Case cases[] = {{RenamedComponent::StaticClass(), "m_Lives"},
                          {RenamedComponent::StaticClass(), "m_Hearts"},
                          {RenamedComponentChild::StaticClass(), "m_Lives"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << ScriptingClassGetName(c.klass) << " stored " << c.storedHealthName);
        // Each case needs a script for its own class, so Script() does not serve here and the loop
        // destroys this one itself.
        MonoScript* script = MonoScript::CreateScriptForClass(c.klass);
        MonoBehaviour* written = MakeBehaviour(false);
        written->SetScript(script);
        auto* fields = static_cast<RenamedComponent*>(written->GetInstance());
        ASSERT_NE(fields, nullptr);
        fields->m_Health = 5;
        fields->m_Armor = 2;
        fields->m_Inner = ScriptRuntime::New<RenamedInner>();
        fields->m_Inner->m_Value = 9;
        TypeTree tree;
        Describe(written, tree);
        ByteBuffer bytes(kMemTest);
        Write(written, bytes);
        // The renames are expected to succeed because a name that was not found would leave the
        // current layout, and the read would pass without using any former name.
        EXPECT_TRUE(RenameStoredField(tree, 1, "m_Health", c.storedHealthName));
        EXPECT_TRUE(RenameStoredField(tree, 2, "m_Value", "m_Amount"));

        MonoBehaviour* read = MakeBehaviour(false);
        LogCapture capture;
        SafeRead(read, tree, bytes);
        auto* readFields = static_cast<RenamedComponent*>(read->GetInstance());
        ASSERT_NE(readFields, nullptr);
        EXPECT_EQ(ScriptingObjectGetClass(readFields), c.klass);
        EXPECT_EQ(readFields->m_Health, 5);
        // m_Armor keeps its stored name and shows that ordinary fields still read next to the
        // renamed ones.
        EXPECT_EQ(readFields->m_Armor, 2);
        ASSERT_FALSE(readFields->m_Inner.IsNull());
        EXPECT_EQ(readFields->m_Inner->m_Value, 9);
        EXPECT_EQ(capture.GetEntries().size(), 0u);
        // The same order as in TearDown: the behaviours first, then their script. The list is
        // cleared in between so that TearDown does not destroy them a second time.
        DestroySingleObject(written);
        DestroySingleObject(read);
        m_Behaviours.clear();
        DestroySingleObject(script);
    }
}
} // namespace DirectMemoryTests
