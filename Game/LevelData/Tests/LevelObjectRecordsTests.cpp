// What of a component is saved (marked fields in declaration order with their markers, then marked
// properties; bases' members and the class marker inherited), its capture into stored fields, and the
// copy a level's content hash is taken of.
#include "Game/LevelData/FieldValueStream.h"
#include "Game/LevelData/Capture/LevelObjectCapture.h"
#include "Game/LevelData/Saveables/FieldAttributePair.h"
#include "Game/LevelData/Saveables/PropertyAttributePair.h"
#include "Game/LevelData/Saveables/SaveableMembers.h"
#include "Game/Tests/LevelPresentationTestScripts.h"
#include "Game/Tests/SimulationSceneFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace GameTests
{
namespace LevelObjectRecordsTests
{
using Brenvik::LevelObjectCapture;
using Brenvik::SaveableMembers;
using namespace KolvaneProtocolBuffersModel;
using System::Collections::Generic::List;

// "<name>#<id>[ excluded]" of each saved field, in order.
std::vector<std::string> FieldsOf(Ref<System::Type> type)
{
    // Markers are shown only through their id and hash exclusion, so a changed id, a lost
    // exclusion and a changed order each give a different list. A saved member named angle with id
    // 2 that the hash leaves out reads "angle#2 excluded".
    std::vector<std::string> listed;
    Ref<List<Brenvik::FieldAttributePair>> pairs = SaveableMembers::GetFields(type);
    for (int32_t i = 0; i < pairs->Count(); ++i)
        listed.push_back((*pairs)[i]->field->get_Name()->ToUtf8() + "#" + std::to_string((*pairs)[i]->attribute->id) +
                         ((*pairs)[i]->attribute->excludeFromHash ? " excluded" : ""));
    return listed;
}

TEST(SaveableMembers, FieldsComeInDeclarationOrderWithTheirMarkersAndPropertiesApart)
{
    // Id 4 is absent here because it belongs to the Speed property, which GetFields must not
    // return; ids are unique across both kinds of member.
    EXPECT_EQ(FieldsOf(ScriptRuntime::TypeOf<SavedDial>()),
              (std::vector<std::string>{"turns#1", "angle#2 excluded", "label#3", "offset#5", "mode#6", "stops#7", "marks#8"}));
    Ref<List<Brenvik::PropertyAttributePair>> properties = SaveableMembers::GetProperties(ScriptRuntime::TypeOf<SavedDial>());
    ASSERT_EQ(properties->Count(), 1);
    EXPECT_EQ((*properties)[0]->getter->get_Name()->ToUtf8(), "get_Speed");
    EXPECT_EQ((*properties)[0]->setter->get_Name()->ToUtf8(), "set_Speed");
    // Type objects are compared by identity, so the property must report the very object TypeOf
    // gives for float.
    EXPECT_EQ((*properties)[0]->propertyType.Get(), ScriptRuntime::TypeOf<float>().Get());
    EXPECT_EQ((*properties)[0]->attribute->id, 4);

    // A derived class: its own member, then its base's; the class marker counts through the base.
    EXPECT_EQ(FieldsOf(ScriptRuntime::TypeOf<SavedDialVariant>()).front(), "lit#9");
    // Eight is the variant's own member plus the seven inherited from SavedDial.
    EXPECT_EQ(FieldsOf(ScriptRuntime::TypeOf<SavedDialVariant>()).size(), 8u);
    EXPECT_TRUE(SaveableMembers::IsSaveable(ScriptRuntime::TypeOf<SavedDialVariant>()));
    // Both answers are needed: the class lacks its marker, yet GetFields on the line after still
    // lists its marked member. A caller that wants only saveable classes has to ask IsSaveable
    // itself.
    EXPECT_FALSE(SaveableMembers::IsSaveable(ScriptRuntime::TypeOf<UnsavedDial>())) << "members marked, class not";
    EXPECT_EQ(FieldsOf(ScriptRuntime::TypeOf<UnsavedDial>()), std::vector<std::string>{"turns#1"});
}

class LevelObjectCaptureTest : public SimulationSceneFixture
{
};

TEST_F(LevelObjectCaptureTest, EveryMarkedMemberIsStoredInItsOwnStreamWithItsIdAndFlagWhateverItsValue)
{
    // Only some members are assigned. The others keep what a new SavedDial holds, and the expected
    // zero bytes for ids 2, 5 and 6 rest on those defaults.
    Ref<SavedDial> dial = Make("dial")->AddComponent<SavedDial>();
    dial->turns = 3;
    dial->label = System::String::FromUtf8("ab");
    // The list and the array exist but are empty, so each stream holds just a four-byte count of
    // 0.
    dial->stops = ScriptRuntime::New<List<int32_t>>();
    dial->marks = System::Array<QuarnEngine::Vector2>::New(0);
    dial->speed = 2.0f;
    Ref<ComponentMessage> data = ScriptRuntime::New<ComponentMessage>();
    LevelObjectCapture::CaptureMembers(Ref<QuarnEngine::Component>(dial.Get()), data);

    struct Expected
    {
        int32_t id;
        bool flag;
        std::vector<uint8_t> bytes;
    };
    // Numbers are little-endian: turns = 3 gives 3, 0, 0, 0, and 2.0f, whose bits are 0x40000000,
    // ends in 0x40. A string is a four-byte length followed by its characters, so "ab" takes six
    // bytes. The order matters as well, since the loop compares by index.
    const Expected expected[] = {
        {1, false, {3, 0, 0, 0}},
        {2, true, {0, 0, 0, 0}},
        {3, false, {2, 0, 0, 0, 'a', 'b'}},
        {5, false, std::vector<uint8_t>(12, 0)},
        {6, false, {0, 0, 0, 0}},
        {7, false, {0, 0, 0, 0}},
        {8, false, {0, 0, 0, 0}},
        {4, false, {0, 0, 0, 0x40}}, // the property after the fields
    };
    // Stops the test on a wrong count, because the loop runs over the captured fields and would
    // otherwise index past the end of the expected table.
    ASSERT_EQ(data->Fields->Count(), static_cast<int32_t>(std::size(expected)));
    for (int32_t i = 0; i < data->Fields->Count(); ++i)
    {
        SCOPED_TRACE(i);
        Ref<ComponentFieldMessage> field = (*data->Fields)[i];
        EXPECT_EQ(field->Id, expected[i].id);
        EXPECT_EQ(field->Flag, expected[i].flag);
        EXPECT_EQ(std::vector<uint8_t>(field->Data->Data(), field->Data->Data() + field->Data->Length()), expected[i].bytes);
    }
    EXPECT_TRUE(m_Log.GetEntries().empty()) << m_Log.GetConsoleText().c_str();
}

// A stored field with a one-byte stream. Its content plays no part in the hash-copy test, which
// goes by the flag and by object identity.
Ref<ComponentFieldMessage> Stored(int32_t id, bool excluded)
{
    Ref<ComponentFieldMessage> field = ScriptRuntime::New<ComponentFieldMessage>();
    field->Id = id;
    field->Data = System::Array<uint8_t>::New(1);
    field->Flag = excluded;
    return field;
}

// Each inner list is one component and each bool the exclusion flag of one stored field. {{false,
// true}, {}} gives "/key0" with fields 1 and 2, the second excluded, and "/key1" with no fields.
Ref<SceneNodeMessage> NodeWith(const char* path, std::initializer_list<std::initializer_list<bool>> components)
{
    Ref<SceneNodeMessage> node = ScriptRuntime::New<SceneNodeMessage>();
    node->Path = System::String::FromUtf8(path);
    node->Position = Vector3Message::FromVector(1.0f, 2.0f, 3.0f);
    int32_t index = 0;
    for (std::initializer_list<bool> fields : components)
    {
        Ref<ComponentMessage> component = ScriptRuntime::New<ComponentMessage>();
        // The numbered key tells the components apart after some have been dropped; the test uses
        // it to check which one was kept.
        component->Name = System::String::FromUtf8("/key" + std::to_string(index++));
        int32_t id = 0;
        for (bool excluded : fields)
            component->Fields->Add(Stored(++id, excluded));
        node->Components->Add(component);
    }
    return node;
}

TEST(LevelObjectCapture, TheHashCopyDropsTheFlagExcludedMembersAndTheComponentsTheyEmptiedAndSharesTheRest)
{
    Ref<LevelDocumentMessage> level = ScriptRuntime::New<LevelDocumentMessage>();
    level->Flag = true;
    level->Text = System::String::FromUtf8("bundle");
    level->FirstValue = 4.0f;
    level->SecondValue = 5.0f;
    // Three outcomes in one node: the first component loses one of its two fields, the second
    // loses both, and the third had none to begin with. The child's only component is emptied too,
    // which shows that the copy goes down the hierarchy.
    Ref<SceneNodeMessage> parent = NodeWith("a/crate", {{false, true}, {true, true}, {}});
    parent->Children->Add(NodeWith("lid", {{true}}));
    level->Nodes->Add(parent);

    Ref<LevelDocumentMessage> copy = LevelObjectCapture::CloneForHash(level);
    EXPECT_FALSE(copy->Flag);
    EXPECT_TRUE(level->Flag) << "the original keeps its flag";
    // Compares pointers, not characters: the copy refers to the same string object.
    EXPECT_EQ(copy->Text.Get(), level->Text.Get());
    EXPECT_EQ(copy->FirstValue, 4.0f);
    EXPECT_EQ(copy->SecondValue, 5.0f);
    ASSERT_EQ(copy->Nodes->Count(), 1);
    Ref<SceneNodeMessage> node = (*copy->Nodes)[0];
    // The node has to be a new object, because its component and child lists differ from the
    // original's.
    EXPECT_NE(node.Get(), parent.Get());
    EXPECT_EQ(node->Position.Get(), parent->Position.Get()) << "vectors are shared";
    ASSERT_EQ(node->Components->Count(), 1) << "the emptied and the empty component are left out";
    Ref<ComponentMessage> kept = (*node->Components)[0];
    EXPECT_EQ(kept->Name->ToUtf8(), "/key0");
    ASSERT_EQ(kept->Fields->Count(), 1);
    EXPECT_EQ((*kept->Fields)[0].Get(), (*(*parent->Components)[0]->Fields)[0].Get()) << "stored fields are shared";
    // Filtering must build new lists. Removing from the shared one would strip the level that is
    // about to be saved.
    EXPECT_EQ((*parent->Components)[0]->Fields->Count(), 2) << "the original keeps every field";
    ASSERT_EQ(node->Children->Count(), 1);
    // The child itself stays in the copy although nothing is left on it; components are dropped
    // when emptied, nodes are not.
    EXPECT_EQ((*node->Children)[0]->Components->Count(), 0) << "every member excluded: no components";
}
} // namespace LevelObjectRecordsTests
} // namespace GameTests
