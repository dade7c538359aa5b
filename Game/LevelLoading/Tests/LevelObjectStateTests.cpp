// Saved member state on a spawned instance: component keys (the owner's "/", a part's path below it, the
// class's full name, the discriminator; two dials on one object told apart; a discriminator that is no
// string; an object not below the owner), and ApplyState (fields and a property setter by id, values of
// every row, an id no member has, a member without a value, a key that matches nothing, a class without
// the class marker, bytes that do not read).
#include "Game/LevelData/FieldValueStream.h"
#include "Game/LevelData/Capture/LevelObjectCapture.h"
#include "Game/LevelLoading/LevelObjectLoader.h"
#include "Game/Tests/LevelPresentationTestScripts.h"
#include "Game/Tests/LogCounting.h"
#include "Game/Tests/SimulationSceneFixture.h"
#include "Runtime/Export/Tests/ScriptAPIFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace GameTests
{
namespace LevelObjectStateTests
{
using Brenvik::FieldValueStream;
using Brenvik::LevelObjectLoader;
using KolvaneProtocolBuffersModel::ComponentFieldMessage;
using KolvaneProtocolBuffersModel::ComponentMessage;
using KolvaneProtocolBuffersModel::SceneNodeMessage;
using ScriptAPIFixtures::RaisedBy;

// Calls the loader's static key and state functions directly on hand-made objects, with no bundle,
// sequencer or level. The helpers build what a saved level would hold: Stored turns a value into
// bytes under a member id, and Entry gathers such fields under a component key. ApplyState then
// finds the component for each key and writes its members by id, and the tests read the members
// and the log. The last test takes its entry from the capture side, so both directions have to
// agree on ids and bytes.
class LevelObjectStateTest : public SimulationSceneFixture
{
public:
    static Ref<System::String> Text(const char* text) { return System::String::FromUtf8(text); }
    static std::string KeyOf(const Ref<QuarnEngine::GameObject>& owner, const Ref<QuarnEngine::MonoBehaviour>& component)
    {
        return LevelObjectLoader::ComponentKey(owner, Ref<QuarnEngine::Component>(component.Get()))->ToUtf8();
    }
    // A stored field holding the value in its own stream.
    static Ref<ComponentFieldMessage> Stored(int32_t id, Ref<System::Object> value)
    {
        Ref<FieldValueStream> stream = ScriptRuntime::New<FieldValueStream>();
        // WriteValue is static and is given no stream; the bytes are read from the one created
        // just before, so the order of these lines matters.
        FieldValueStream::WriteValue(value);
        Ref<ComponentFieldMessage> field = ScriptRuntime::New<ComponentFieldMessage>();
        field->Id = id;
        field->Data = stream->get_Bytes();
        return field;
    }
    // The list may be empty: the round-trip test starts from an entry with only a key and has the
    // capture fill in the fields.
    static Ref<ComponentMessage> Entry(const std::string& key, std::initializer_list<Ref<ComponentFieldMessage>> fields)
    {
        Ref<ComponentMessage> entry = ScriptRuntime::New<ComponentMessage>();
        entry->Name = System::String::FromUtf8(key);
        for (const Ref<ComponentFieldMessage>& field : fields)
            entry->Fields->Add(field);
        return entry;
    }
};

TEST_F(LevelObjectStateTest, AKeyIsThePathBelowTheOwnerTheClassAndTheDiscriminator)
{
    Ref<QuarnEngine::GameObject> owner = Make("Crane");
    Ref<SavedDial> own = owner->AddComponent<SavedDial>();
    Ref<QuarnEngine::GameObject> arm = Make("Arm", owner);
    Ref<QuarnEngine::GameObject> tip = Make("Tip", arm);
    // Two components of one class on one object share path and class name, so only the
    // discriminator keeps their keys apart.
    Ref<SavedDial> left = tip->AddComponent<SavedDial>();
    Ref<SavedDial> right = tip->AddComponent<SavedDial>();
    left->saveDiscriminator = Text("left");
    right->saveDiscriminator = Text("right");

    // The owner's own name is not part of the key, and an unset discriminator adds nothing.
    EXPECT_EQ(KeyOf(owner, own), "/GameTests.SavedDial");
    // The discriminator follows the class name with no separator: "/Arm/Tip/" +
    // "GameTests.SavedDial" + "left".
    EXPECT_EQ(KeyOf(owner, left), "/Arm/Tip/GameTests.SavedDialleft");
    EXPECT_EQ(KeyOf(owner, right), "/Arm/Tip/GameTests.SavedDialright");
    EXPECT_EQ(LevelObjectLoader::PathBelow(tip, owner)->ToUtf8(), "/Arm/Tip/");
    EXPECT_EQ(KeyOf(arm, left), "/Tip/GameTests.SavedDialleft") << "relative to the owner given";

    Ref<BadDiscriminator> bad = owner->AddComponent<BadDiscriminator>();
    // A discriminator of another type is not converted or skipped; building the key raises.
    EXPECT_EQ(RaisedBy([&] { KeyOf(owner, bad); }).className, "InvalidCastException");
    Ref<QuarnEngine::GameObject> elsewhere = Make("Elsewhere");
    // The path is found by climbing from the object to the owner, so callers have to pass an
    // object that lies below it.
    EXPECT_EQ(RaisedBy([&] { LevelObjectLoader::PathBelow(elsewhere, owner); }).className, "NullReferenceException")
        << "an object not below the owner runs off the top";
}

TEST_F(LevelObjectStateTest, SavedValuesReachTheirMembersByIdAndEverythingElseKeepsItsPrefabValue)
{
    Ref<QuarnEngine::GameObject> crane = Make("Crane");
    Ref<SavedDial> own = crane->AddComponent<SavedDial>();
    // The starting values differ from the saved ones and from zero or empty, so a member left
    // alone can be told from one that was overwritten or reset.
    own->turns = 1;
    own->label = Text("prefab");
    own->offset = QuarnEngine::Vector3{1.0f, 1.0f, 1.0f};
    Ref<UnsavedDial> unsaved = crane->AddComponent<UnsavedDial>();
    unsaved->turns = 1;
    Ref<QuarnEngine::GameObject> tip = Make("Tip", crane);
    tip->SetActive(false); // inactive parts count too
    Ref<SavedDialVariant> variant = tip->AddComponent<SavedDialVariant>();
    variant->saveDiscriminator = Text("x");
    variant->turns = 1;

    auto stops = ScriptRuntime::New<System::Collections::Generic::List<int32_t>>();
    stops->Add(2);
    stops->Add(4);
    Ref<SceneNodeMessage> record = ScriptRuntime::New<SceneNodeMessage>();
    // Id 99 belongs to no member and comes first, to show that it does not stop the fields after
    // it. Id 1 is stored twice, as 5 and at the end as 6, and the first one counts.
    record->Components->Add(Entry("/GameTests.SavedDial",
                                  {Stored(99, ScriptRuntime::Box(int32_t{7})), Stored(1, ScriptRuntime::Box(int32_t{5})),
                                   Stored(3, Ref<System::Object>(Text("saved").Get())), Stored(4, ScriptRuntime::Box(2.5f)),
                                   Stored(6, ScriptRuntime::Box(DialMode::Fast)), Stored(7, Ref<System::Object>(stops.Get())),
                                   Stored(1, ScriptRuntime::Box(int32_t{6}))}));
    // Key and id both fit this component, so only the missing class marker can keep its turns at
    // 1.
    record->Components->Add(Entry("/GameTests.UnsavedDial", {Stored(1, ScriptRuntime::Box(int32_t{9}))}));
    // The path "/Tip/", the class name and the discriminator "x" make up this key; id 1 reaches
    // turns and id 9 reaches lit.
    record->Components->Add(Entry("/Tip/GameTests.SavedDialVariantx",
                                  {Stored(1, ScriptRuntime::Box(int32_t{8})), Stored(9, ScriptRuntime::Box(true))}));
    // The class exists on the crane but the path does not, so the 3 must not end up in the crane's
    // own dial.
    record->Components->Add(Entry("/Nowhere/GameTests.SavedDial", {Stored(1, ScriptRuntime::Box(int32_t{3}))}));

    LevelObjectLoader::ApplyState(crane, record);

    EXPECT_EQ(own->turns, 5) << "the first stored value of the id";
    EXPECT_EQ(own->label->ToUtf8(), "saved");
    EXPECT_EQ(own->speed, 2.5f) << "through the property's setter";
    // The setter ran exactly once for the one stored value.
    EXPECT_EQ(own->speedSets, 1);
    EXPECT_EQ(own->mode, DialMode::Fast) << "an enum from its int";
    ASSERT_TRUE(own->stops);
    EXPECT_EQ(own->stops->Count(), 2);
    EXPECT_EQ((*own->stops)[1], 4);
    EXPECT_EQ(own->offset, (QuarnEngine::Vector3{1.0f, 1.0f, 1.0f})) << "no stored value: the prefab's";
    EXPECT_EQ(unsaved->turns, 1) << "a class without the class marker is left alone";
    EXPECT_EQ(variant->turns, 8) << "an inactive part, by its path and discriminator";
    EXPECT_TRUE(variant->lit);
    // The unknown id, the unmatched key and the unmarked class are all passed over without a log
    // entry, unlike bytes that do not read.
    EXPECT_TRUE(m_Log.GetEntries().empty()) << m_Log.GetConsoleText().c_str();
}

TEST_F(LevelObjectStateTest, AMemberWhoseBytesDoNotReadKeepsItsPrefabValueWithOneErrorNamingObjectKeyAndId)
{
    Ref<QuarnEngine::GameObject> crane = Make("Crane");
    Ref<SavedDial> own = crane->AddComponent<SavedDial>();
    own->turns = 1;
    own->angle = 0.5f;
    // Starts as a valid field and then has its data replaced by two bytes, fewer than an int32
    // takes up.
    Ref<ComponentFieldMessage> cut = Stored(1, ScriptRuntime::Box(int32_t{5}));
    cut->Data = System::Array<uint8_t>::New(2);
    Ref<ComponentFieldMessage> hugeList = ScriptRuntime::New<ComponentFieldMessage>();
    hugeList->Id = 7;
    // Four bytes leave room for the list's count only. The byte set below makes that count more
    // than zero, so it announces elements that the data does not have.
    hugeList->Data = System::Array<uint8_t>::New(4);
    (*hugeList->Data)[3] = 0x7F;
    Ref<SceneNodeMessage> record = ScriptRuntime::New<SceneNodeMessage>();
    // The readable field comes last, so its value arrives only if the two failures before it end
    // their own member and not the whole entry.
    record->Components->Add(Entry("/GameTests.SavedDial", {cut, hugeList, Stored(2, ScriptRuntime::Box(1.5f))}));

    LevelObjectLoader::ApplyState(crane, record);

    // Still the prefab's 1 and not 0, which a partial read of the zero bytes could have left.
    EXPECT_EQ(own->turns, 1);
    EXPECT_TRUE(own->stops.IsNull()) << "nothing was made of the count the bytes cannot hold";
    EXPECT_EQ(own->angle, 1.5f) << "the members after it are still written";
    // One error for each member that failed, each naming the object, the key and the id.
    EXPECT_EQ(CountOf(m_Log, LogType::Error), 2) << m_Log.GetConsoleText().c_str();
    EXPECT_TRUE(m_Log.HasEntryContaining("Level objects: Crane: the saved member 1 of \"/GameTests.SavedDial\" does not read"));
    EXPECT_TRUE(m_Log.HasEntryContaining("Level objects: Crane: the saved member 7 of \"/GameTests.SavedDial\" does not read"));
}

TEST_F(LevelObjectStateTest, WhatTheCaptureStoresTheApplyWritesBack)
{
    Ref<QuarnEngine::GameObject> saved = Make("Saved");
    Ref<SavedDial> from = saved->AddComponent<SavedDial>();
    from->turns = 12;
    from->label = Text("round trip");
    // These fractions are exact in binary floating point, so the comparisons after the round trip
    // can be exact too.
    from->offset = QuarnEngine::Vector3{1.0f, -2.0f, 0.25f};
    from->mode = DialMode::Slow;
    from->stops = ScriptRuntime::New<System::Collections::Generic::List<int32_t>>();
    from->stops->Add(3);
    from->marks = System::Array<QuarnEngine::Vector2>::New(1);
    (*from->marks)[0] = QuarnEngine::Vector2{0.5f, 0.25f};
    from->speed = 4.0f;
    // The key holds no object name, only "/GameTests.SavedDial", which is why an entry made for
    // one object can be applied to another.
    Ref<ComponentMessage> entry = Entry(KeyOf(saved, from), {});
    // Fills in the entry's fields only; the key was set above and has to match what ApplyState
    // works out for the target.
    Brenvik::LevelObjectCapture::CaptureMembers(Ref<QuarnEngine::Component>(from.Get()), entry);
    Ref<SceneNodeMessage> record = ScriptRuntime::New<SceneNodeMessage>();
    record->Components->Add(entry);

    // Nothing is set on this dial, so the values checked below can only have come through the
    // record.
    Ref<QuarnEngine::GameObject> fresh = Make("Fresh");
    Ref<SavedDial> to = fresh->AddComponent<SavedDial>();
    LevelObjectLoader::ApplyState(fresh, record);
    EXPECT_EQ(to->turns, 12);
    EXPECT_EQ(to->label->ToUtf8(), "round trip");
    EXPECT_EQ(to->offset, from->offset);
    EXPECT_EQ(to->mode, DialMode::Slow);
    EXPECT_EQ(to->stops->Count(), 1);
    // The length is checked as well as the element, since the array itself has to be created by
    // the apply.
    EXPECT_EQ(to->marks->Length(), 1);
    EXPECT_EQ((*to->marks)[0], (QuarnEngine::Vector2{0.5f, 0.25f}));
    EXPECT_EQ(to->speed, 4.0f);
    EXPECT_TRUE(m_Log.GetEntries().empty()) << m_Log.GetConsoleText().c_str();
}
} // namespace LevelObjectStateTests
} // namespace GameTests
