/*
 * Checks how JSON text is read into the fields of script objects. Each test makes an object, often
 * presets fields to telling values, runs a read and then looks at what was replaced, converted or
 * kept. Most go through the fixture's Read, while the managed-reference tests drive a JSONRead
 * directly so that they can hold the registry and see fix-ups before they are applied. The
 * fixtures depend on order: script classes first, then the JSON-read table, with the style fixture
 * rebuilding the tables once a GUI provider is set. The last test uses the plain fixture and lets
 * the module register the table itself.
 */
#include "Modules/JSONSerialize/JSONSerializeModule.h"
#include "Modules/JSONSerialize/Public/JSONRead.h"
#include "Modules/JSONSerialize/Public/JSONReadCommands.h"
#include "Modules/JSONSerialize/Tests/JSONTestScriptSetUp.h"
#include "Runtime/BaseClasses/Serialize/TransferFunctions/TransferNameConversions.h"
#include "Runtime/LogSink/LogCapture.h"
#include "Runtime/Math/AnimationCurve.h"
#include "Runtime/Math/Gradient.h"
#include "Runtime/MonoSerialization/ManagedReferenceRegistry.h"
#include "Runtime/MonoSerialization/SerializationCache.h"
#include "Runtime/MonoSerialization/TransferScriptingTraits.h"
#include "Runtime/MonoSerialization/Tests/DirectMemoryTestSupport.h"
#include "Runtime/Utilities/ModuleRegistry.h"
#include "ScriptAPI/Core/MonoBehaviour.h"

#include <gtest/gtest.h>

#include <string>

namespace JSONReadScriptFieldTestsDetail
{
using namespace DirectMemoryTests;
using JSONReadTests::JSONHolder;
using JSONReadTests::LoggedInner;
using JSONReadTests::LoggedOuter;

// The direct-memory environment with the JSON-read table registered, as the module does once the
// script classes are loaded.
class JSONReadScriptFields : public DirectMemoryFixture
{
protected:
    // The test scripts are ensured before the base SetUp, and the table is registered after it,
    // when the script classes it needs are there.
    void SetUp() override
    {
        JSONReadTests::EnsureJSONTestScripts();
        DirectMemoryFixture::SetUp();
        RegisterJSONReadTraits();
    }
    void TearDown() override
    {
        // Undone in reverse: the table goes while the environment it was built in still stands.
        UnregisterJSONReadTraits();
        DirectMemoryFixture::TearDown();
    }
    void Read(System::Object* object, const char* text, InstructionFlags flags = 0)
    {
        ReadScriptObjectFromJSON(text, object, flags);
    }
};

TEST_F(JSONReadScriptFields, ScalarFieldsAndEnumerations)
{
    Holder* holder = Make<Holder>();
    // Preset to values unlike the defaults, so that a kept field can be told from one reset to
    // zero.
    holder->m_Long = 77;
    holder->m_Mood = Mood::Angry;
    // Strings and numbers convert into each other: "  -7" loses its leading blanks, and "-1" wraps
    // to the largest 32-bit unsigned value. The Boolean true is no number: m_Byte ends as 0, while
    // m_Long keeps its 77.
    Read(holder, R"({"m_Int": "  -7", "m_Bool": "TRUE", "m_Byte": true, "m_UInt": "-1", "m_Long": true,
                     "m_Double": "0.1", "m_Text": 1.5, "m_Char": 65, "m_SByte": -3, "m_BaseValue": 4})");
    EXPECT_EQ(holder->m_Int, -7);
    // Looks at the raw byte, because the read can store a number other than 0 or 1 in a Boolean
    // field, as the "2" further down does.
    EXPECT_EQ(*reinterpret_cast<uint8_t*>(&holder->m_Bool), 1);
    EXPECT_EQ(holder->m_Byte, 0);
    EXPECT_EQ(holder->m_UInt, 4294967295u);
    EXPECT_EQ(holder->m_Long, 77);
    // The text is parsed at float precision and then widened, so the result is 0.1f as a double
    // and not the double 0.1.
    EXPECT_EQ(holder->m_Double, static_cast<double>(0.1f));
    ASSERT_FALSE(holder->m_Text.IsNull());
    // A number read into a string field is formatted with six decimals.
    EXPECT_EQ(holder->m_Text->ToUtf8(), "1.500000");
    EXPECT_EQ(holder->m_Char, u'A');
    EXPECT_EQ(holder->m_SByte, -3);
    EXPECT_EQ(holder->m_BaseValue, 4);
    EXPECT_EQ(holder->m_Mood, Mood::Angry) << "absent: kept";

    // A JSON null is a present member: it makes the string empty, where an absent one would have
    // kept "1.500000".
    Read(holder, R"({"m_Text": null, "m_Bool": "2"})");
    EXPECT_EQ(holder->m_Text->ToUtf8(), "");
    EXPECT_EQ(*reinterpret_cast<uint8_t*>(&holder->m_Bool), 2);

    JSONHolder* small = Make<JSONHolder>();
    // Starting from Angry shows that true does reset the value, unlike the 64-bit field above,
    // which kept its own.
    small->m_Small = JSONReadTests::SmallMood::Angry;
    Read(small, R"({"m_Small": true})");
    EXPECT_EQ(small->m_Small, JSONReadTests::SmallMood::Calm) << "a byte-backed enumeration is no Boolean";
    Read(small, R"({"m_Small": 7})");
    EXPECT_EQ(small->m_Small, JSONReadTests::SmallMood::Angry);
}

TEST_F(JSONReadScriptFields, ArraysAndLists)
{
    Holder* holder = Make<Holder>();
    holder->m_Numbers = Array<int32_t>::New(2);
    // Holds the identity of the managed array, so the checks below can tell a refilled array from
    // a new one.
    System::Object* kept = holder->m_Numbers.GetObject();
    Read(holder, R"({"m_Numbers": [1, 2]})");
    EXPECT_EQ(holder->m_Numbers.GetObject(), kept) << "same length: the array is reused";
    EXPECT_EQ((*holder->m_Numbers)[1], 2);

    // Three elements against two in the JSON: managed arrays can't change length, so a new one
    // must be made.
    holder->m_Numbers = Array<int32_t>::New(3);
    kept = holder->m_Numbers.GetObject();
    Read(holder, R"({"m_Numbers": [1, 2]})");
    EXPECT_NE(holder->m_Numbers.GetObject(), kept);
    EXPECT_EQ(holder->m_Numbers->Length(), 2);

    kept = holder->m_Numbers.GetObject();
    Read(holder, R"({"m_Other": 1})");
    EXPECT_EQ(holder->m_Numbers.GetObject(), kept) << "absent: untouched";

    {
        // Scoped to this block so that only entries from the one read below are counted.
        LogCapture capture;
        // An object where an array of plain values is expected still counts as a present member:
        // it empties the array and logs once. The check covers the reported file and line too, so
        // moving the report changes this test.
        Read(holder, R"({"m_Numbers": {}})");
        EXPECT_EQ(holder->m_Numbers->Length(), 0);
        ASSERT_EQ(capture.GetEntries().size(), 1u);
        EXPECT_STREQ(capture.GetEntries()[0].file.c_str(), "Modules/JSONSerialize/Public/JSONRead");
        EXPECT_EQ(capture.GetEntries()[0].line, 322);
    }

    // A new object with null fields separates the two cases: ArrayFieldCommand stores an empty
    // list for an absent list member but leaves an absent array null.
    Holder* fresh = Make<Holder>();
    Read(fresh, R"({"m_Names": ["a", 3]})");
    EXPECT_TRUE(fresh->m_Numbers.IsNull()) << "a null array without its member stays null";
    ASSERT_FALSE(fresh->m_Path.IsNull()) << "a null list becomes an empty list";
    EXPECT_EQ(fresh->m_Path->Count(), 0);
    ASSERT_EQ(fresh->m_Names->Length(), 2);
    EXPECT_EQ((*fresh->m_Names)[1]->ToUtf8(), "3");

    // The second element is a number and not an object, yet it keeps its place in the list and
    // reads as a zero vector.
    Read(fresh, R"({"m_Path": [{"x": 1}, 2]})");
    ASSERT_EQ(fresh->m_Path->Count(), 2);
    EXPECT_EQ((*fresh->m_Path)[0].x, 1.0f);
    EXPECT_EQ((*fresh->m_Path)[1].x, 0.0f);
}

TEST_F(JSONReadScriptFields, FixedBufferTakesWhatFits)
{
    Buffered* buffered = Make<Buffered>();
    // Points at the first of the four elements laid out in the struct, so values[3] is the last
    // one that belongs to the buffer.
    int32_t* values = &buffered->m_Buffered.m_Values.FixedElementField;
    // Six numbers for four places: the extra two must not run on into m_After, which follows the
    // buffer.
    Read(buffered, R"({"m_Buffered": {"m_Values": [1, 2, 3, 4, 5, 6], "m_After": 8}})");
    EXPECT_EQ(values[0], 1);
    EXPECT_EQ(values[3], 4);
    EXPECT_EQ(buffered->m_Buffered.m_After, 8) << "the buffer stops at its four elements";
    // A shorter array overwrites only the leading elements; 2, 3 and 4 are left from the read
    // before.
    Read(buffered, R"({"m_Buffered": {"m_Values": [9]}})");
    EXPECT_EQ(values[0], 9);
    EXPECT_EQ(values[1], 2);
    EXPECT_EQ(values[3], 4);
}

TEST_F(JSONReadScriptFields, ValueTypesInPlaceAndClassValuesReplaced)
{
    Holder* holder = Make<Holder>();
    // Structs are read in place, so giving only y must leave z at 3.
    holder->m_Position = QuarnEngine::Vector3{1, 2, 3};
    holder->m_Curve = ScriptRuntime::New<QuarnEngine::AnimationCurve>();
    ::AnimationCurve& curve = *holder->m_Curve->GetNative();
    // The reference was taken before the read and is looked at again after it, so these checks
    // need the read to fill the existing native curve and not swap it for another.
    curve.AddKey(Keyframe(0, 1));
    curve.AddKey(Keyframe(1, 1));
    curve.AddKey(Keyframe(2, 1));
    // Differs from the default of 2, so the check below shows that the whole curve started afresh
    // even though the JSON names only m_Curve.
    curve.m_PreInfinity = 1;
    Read(holder, R"({"m_Position": {"y": 5}, "m_Matrix": {"e01": 2}, "m_Mask": {"m_Bits": 32},
                     "m_Curve": {"m_Curve": []}, "m_Padding": {"m_Left": 3},
                     "m_Tint": {"r": 1, "a": 255}, "m_Area": {"width": 4}})");
    EXPECT_EQ(holder->m_Position.y, 5.0f);
    EXPECT_EQ(holder->m_Position.z, 3.0f);
    // The matrix is stored by columns: e01 is row 0, column 1, hence float 1 * 4 + 0 = 4.
    EXPECT_EQ(reinterpret_cast<const float*>(&holder->m_Matrix)[4], 2.0f);
    // Without a serializedVersion the mask is taken as an older 16-bit form: 32 is 0x0020 and the
    // upper sixteen bits are filled with ones.
    EXPECT_EQ(static_cast<uint32_t>(holder->m_Mask.m_Mask), 0xFFFF0020u);
    EXPECT_EQ(curve.GetKeyCount(), 0);
    EXPECT_EQ(curve.m_PreInfinity, 2) << "a present member replaces the whole curve";
    ASSERT_FALSE(holder->m_Padding.IsNull()) << "a null class value gets an object";
    EXPECT_EQ(holder->m_Padding->GetNative()->m_Left, 3);
    EXPECT_EQ(holder->m_Padding->GetNative()->m_Top, 0);
    EXPECT_EQ(holder->m_Tint.r, 1);
    EXPECT_EQ(holder->m_Tint.a, 255);
    EXPECT_EQ(holder->m_Area.m_Width, 4.0f);

    JSONHolder* values = Make<JSONHolder>();
    Read(values, R"({"m_Masks": [{"serializedVersion": "2", "m_Bits": 32}, {"m_Bits": 32}],
                     "m_Gradient": {"m_NumColorKeys": 1, "m_NumAlphaKeys": 1, "serializedVersion": "2"},
                     "m_Curves": [{}, {"m_PreInfinity": 0}], "m_Cell2": {"y": 6}, "m_Property": {"id": 9},
                     "m_Volume": {"m_Size": {"z": 2}}, "m_Box": {"height": 3}, "m_Vector4": {"w": 2}})");
    ASSERT_EQ(values->m_Masks->Count(), 2);
    // The second element has no version of its own but follows one with version "2", and its bits
    // stay 32 without the widening seen for the single mask above.
    EXPECT_EQ((*values->m_Masks)[1].m_Mask, 32);
    ASSERT_FALSE(values->m_Gradient.IsNull());
    const ::Gradient& gradient = *values->m_Gradient->GetNative();
    // A gradient needs two keys, so a count of 1 is raised to 2 and the added key is placed at the
    // end of the time range, 65535.
    EXPECT_EQ(gradient.m_NumColorKeys, 2);
    EXPECT_EQ(gradient.m_ColorKeyTimes[1], 65535);
    ASSERT_EQ(values->m_Curves->Length(), 2);
    // An empty object is still an element: its curve is made with the defaults, while its
    // neighbour overrides just the one setting.
    EXPECT_EQ((*values->m_Curves)[0]->GetNative()->m_PreInfinity, 2);
    EXPECT_EQ((*values->m_Curves)[1]->GetNative()->m_PreInfinity, 0);
    EXPECT_EQ(values->m_Cell2.m_Y, 6);
    EXPECT_EQ(values->m_Property.id, 9);
    EXPECT_EQ(values->m_Volume.m_Size.m_Z, 2);
    EXPECT_EQ(values->m_Box.m_Height, 3);
    EXPECT_EQ(values->m_Vector4.w, 2.0f);
}

TEST_F(JSONReadScriptFields, EngineObjectReferences)
{
    DirectMemoryTestObject* native = MakeNative();
    QuarnEngine::Object* wrapper = WrapperOf(native);
    Holder* holder = Make<Holder>();
    // The instance ID is known only at run time, so the JSON below is put together from pieces.
    const std::string id = std::to_string(native->GetInstanceID());
    // This is the form the writer gives without file-relative references: the instance ID in
    // m_FileID. The empty object in the array yields ID 0 and therefore a null element.
    Read(holder, ("{\"m_Target\": {\"m_FileID\": " + id + ", \"m_PathID\": 0}, \"m_Targets\": [{\"m_FileID\": " + id +
                  "}, {}]}")
                     .c_str());
    EXPECT_EQ(holder->m_Target.Get(), wrapper);
    ASSERT_EQ(holder->m_Targets->Length(), 2);
    EXPECT_EQ((*holder->m_Targets)[0].Get(), wrapper);
    EXPECT_TRUE((*holder->m_Targets)[1].IsNull());
    // The flag reaches the wrapper lookup through the reader's GetFlags, which is why the same
    // JSON is read a second time.
    Read(holder, ("{\"m_Target\": {\"m_FileID\": " + id + "}}").c_str(), kTransferLoadingThread);
    EXPECT_EQ(holder->m_Target.Get(), wrapper) << "the loading thread's lookup finds it too";
    // The field holds the wrapper at this point, so a null afterwards shows that ID 0 clears a
    // reference.
    Read(holder, R"({"m_Target": {"m_FileID": 0}})");
    EXPECT_TRUE(holder->m_Target.IsNull());

    JSONHolder* other = Make<JSONHolder>();
    // The ID is valid, but ReferencedObject compares the object's class with the field's and gives
    // null when it is neither the same nor derived.
    Read(other, ("{\"m_Behaviour\": {\"m_FileID\": " + id + "}}").c_str());
    EXPECT_TRUE(other->m_Behaviour.IsNull()) << "an object of another class is no value of the field";
}

TEST_F(JSONReadScriptFields, NestedObjectsAndCallbacks)
{
    Holder* holder = Make<Holder>();
    // Two elements, the first with m_Y preset, against one in the JSON: the length change forces a
    // new array, so the 4 must be gone.
    holder->m_Points = Array<Point>::New(2);
    (*holder->m_Points)[0].m_Y = 4;
    Read(holder, R"({"m_Points": [{"m_X": 1}], "m_Point": {"m_Y": 2.5}})");
    // NestedField resolves its target before it looks for the member, so the instance exists after
    // a read that never mentions it.
    ASSERT_FALSE(holder->m_Inner.IsNull()) << "made even though JSON lacks it";
    ASSERT_EQ(holder->m_Points->Length(), 1);
    EXPECT_EQ((*holder->m_Points)[0].m_X, 1);
    EXPECT_EQ((*holder->m_Points)[0].m_Y, 0.0f) << "a new array: old elements dropped";
    EXPECT_EQ(holder->m_Point.m_Y, 2.5f);

    Read(holder, R"({"m_Inners": [{"m_Value": 3, "m_Label": "x"}, null], "m_Inner": {"m_Value": 5}})");
    ASSERT_EQ(holder->m_Inners->Length(), 2);
    EXPECT_EQ((*holder->m_Inners)[0]->m_Value, 3);
    // The element context is asked to create missing objects, so a JSON null gives a default
    // object and not a null element.
    EXPECT_FALSE((*holder->m_Inners)[1].IsNull());
    EXPECT_EQ(holder->m_Inner->m_Value, 5);

    LoggedOuter* outer = Make<LoggedOuter>();
    // The log is static and shared by both classes, so it is cleared before each read that is
    // checked.
    LoggedInner::s_Log.clear();
    Read(outer, R"({"m_Inner": {"m_Value": 1}, "m_Value": 2})");
    // The nested object is complete, its callback included, before the outer object's callback
    // runs, so the outer one can rely on it.
    EXPECT_EQ(LoggedInner::s_Log, "inner;outer;");
    EXPECT_EQ(outer->m_Inner->m_Value, 1);
    LoggedInner::s_Log.clear();
    // The flag silences the callbacks alone; the field values are still read.
    Read(outer, R"({"m_Value": 3})", kTransferNoScriptCallbacks);
    EXPECT_EQ(LoggedInner::s_Log, "");
    EXPECT_EQ(outer->m_Value, 3);
}

TEST_F(JSONReadScriptFields, ManagedReferencesWaitForTheRegistry)
{
    Holder* holder = Make<Holder>();
    ManagedReferenceRegistry registry;
    // Registered one after another, the six objects get ids 0 to 5, so id 5 in the JSON names
    // objects[5].
    Ref<Inner> objects[6];
    for (Ref<Inner>& object : objects)
    {
        object = ScriptRuntime::New<Inner>();
        registry.GetOrAssignId(object.GetObject());
    }
    JSONRead reader(R"({"m_SharedA": {"id": 5}, "m_SharedB": 3})");
    // Must be set before the commands run: without a registry ManagedReferenceField reads the id
    // but records nothing.
    reader.SetManagedReferenceRegistry(&registry);
    RunJSONReadCommands(reader, holder);
    EXPECT_TRUE(holder->m_SharedA.IsNull()) << "the command only records the fix-up";
    EXPECT_EQ(registry.GetFixupCount(), 1) << "a member that is no object records nothing";
    // The references are filled in here, which lets JSON refer to objects whose own data is read
    // later.
    registry.ApplyFixups();
    EXPECT_EQ(holder->m_SharedA.Get(), objects[5].Get());
    EXPECT_TRUE(holder->m_SharedB.IsNull());
}

TEST_F(JSONReadScriptFields, ManagedReferenceArraysRecordEachElement)
{
    JSONHolder* holder = Make<JSONHolder>();
    ManagedReferenceRegistry registry;
    Ref<LoggedInner> first = ScriptRuntime::New<LoggedInner>();
    registry.GetOrAssignId(first.GetObject());
    // One element of each kind: a known id, a reference that is no object, and an id that nothing
    // was registered under.
    JSONRead reader(R"({"m_Shared": [{"reference": {"id": 0}}, {"reference": 3}, {"reference": {"id": 7}}]})");
    reader.SetManagedReferenceRegistry(&registry);
    RunJSONReadCommands(reader, holder);
    ASSERT_EQ(holder->m_Shared->Length(), 3);
    // Elements 0 and 2 are recorded; the middle one fails the object check but still counts
    // towards the array's length of 3.
    EXPECT_EQ(registry.GetFixupCount(), 2);
    // The registered object plus one slot for id 7; the ids between them get none.
    EXPECT_EQ(registry.GetObjectCount(), 2) << "an unknown id adds one empty slot";
    registry.ApplyFixups();
    EXPECT_EQ((*holder->m_Shared)[0].Get(), first.Get());
    EXPECT_TRUE((*holder->m_Shared)[2].IsNull());

    LogCapture capture;
    System::Object* kept = holder->m_Shared.GetObject();
    // Unlike an array of plain numbers, which a wrong node empties, an array of references is read
    // element by element and keeps its contents when the node has no usable element count.
    ReadScriptObjectFromJSON(R"({"m_Shared": {"id": 0}})", holder, 0);
    EXPECT_EQ(holder->m_Shared.GetObject(), kept) << "a wrong node leaves the array";
    EXPECT_TRUE(capture.HasEntryContaining("Unexpected node type."));
}

TEST_F(JSONReadScriptFields, FormerNamesReadersTableFirst)
{
    JSONHolder* holder = Make<JSONHolder>();
    Read(holder, R"({"m_OlderName": 1})");
    EXPECT_EQ(holder->m_Renamed, 1) << "the script's own former names";
    // Both names are present, so the result shows which has priority and not merely which is
    // found.
    Read(holder, R"({"m_Renamed": 2, "m_OldName": 3})");
    EXPECT_EQ(holder->m_Renamed, 2) << "the current name first";

    RenamedComponent* component = Make<RenamedComponent>();
    // Both levels use former names: m_Hearts belongs to the component and m_Amount to the nested
    // class, each looked up for the class that declares the field.
    Read(component, R"({"m_Hearts": 3, "m_Inner": {"m_Amount": 4}})");
    EXPECT_EQ(component->m_Health, 3);
    EXPECT_EQ(component->m_Inner->m_Value, 4) << "a nested class's fields under its own name";

    // A table given to the reader is keyed by class name, former name and current name. It comes
    // before the script's own former names, so m_Mine with 5 wins over m_OldName with 4.
    TransferNameConversions renames(kMemTest, true);
    renames.Add("JSONHolder", "m_Mine", "m_Renamed");
    ReadScriptObjectFromJSON(R"({"m_OldName": 4, "m_Mine": 5})", holder, 0, &renames);
    EXPECT_EQ(holder->m_Renamed, 5);
}
} // namespace JSONReadScriptFieldTestsDetail

namespace JSONReadScriptFieldTestsDetail
{
// Supplies only the style class, which is what the tables need to have a row for styles.
struct TestIMGUI : IIMGUIStyleProvider
{
    ScriptingClassPtr GetGUIStyleClass() override { return GUIStyle::StaticClass(); }
};

// With a GUI present the tables carry the style row.
class JSONReadStyles : public JSONReadScriptFields
{
protected:
    // The base SetUp has already registered a table without the style row, so the provider is set,
    // the built-in tables are rebuilt and the JSON table is registered again on top. Without the
    // last step styles would have no JSON commands.
    void SetUp() override
    {
        JSONReadScriptFields::SetUp();
        SetIMGUIStyleProvider(&m_GUI);
        BuildBuiltinTransferScriptingTraits();
        RegisterJSONReadTraits();
    }
    void TearDown() override
    {
        // Cleared before the rebuild, so that the tables left for later tests have no style row,
        // and before m_GUI is destroyed with the fixture.
        SetIMGUIStyleProvider(nullptr);
        BuildBuiltinTransferScriptingTraits();
        JSONReadScriptFields::TearDown();
    }
    TestIMGUI m_GUI;
};

TEST_F(JSONReadStyles, StylesStartFreshAndRunTheirHook)
{
    Styled* styled = Make<Styled>();
    // The array has the right length but null elements, so the styles checked below must have been
    // made by the read.
    styled->m_Styles = Array<GUIStyle>::New(2);
    // Numbers stand in for Booleans here: 0 reads as false and 2 as true.
    Read(styled, R"({"m_Styles": [{}, {}],
                     "m_Style": {"m_Name": "title", "m_Normal": {"m_Background": {"instanceID": 12},
                                 "m_TextColor": {"r": 1}}, "m_Font": {"instanceID": 7}, "m_Margin": {"m_Top": 2},
                                 "m_WordWrap": "TRUE", "m_RichText": 0, "m_StretchHeight": 2, "m_FontSize": 14}})");
    ASSERT_EQ(styled->m_Styles->Length(), 2);
    for (int32_t i = 0; i < 2; ++i)
    {
        GUIStyle* style = (*styled->m_Styles)[i].Get();
        ASSERT_NE(style, nullptr);
        // An empty object leaves the fresh style's defaults, in which rich text and stretched
        // width are on.
        EXPECT_TRUE(style->GetNative()->m_RichText);
        EXPECT_TRUE(style->GetNative()->m_StretchWidth);
        // The hook runs once per element, after the native values have been stored.
        EXPECT_EQ(style->m_AfterDeserializeCount, 1);
    }
    ASSERT_FALSE(styled->m_Style.IsNull());
    const GUIStyleData& style = *styled->m_Style->GetNative();
    EXPECT_STREQ(style.m_Name.c_str(), "title");
    EXPECT_EQ(style.m_Normal.m_Background.instanceID, 12);
    EXPECT_EQ(style.m_Normal.m_TextColor.r, 1.0f);
    EXPECT_EQ(style.m_Normal.m_TextColor.a, 1.0f) << "absent colour members keep the fresh opaque black";
    EXPECT_EQ(style.m_Font.instanceID, 7);
    EXPECT_EQ(style.m_Margin.m_Top, 2);
    EXPECT_TRUE(style.m_WordWrap);
    EXPECT_FALSE(style.m_RichText);
    EXPECT_TRUE(style.m_StretchHeight);
    EXPECT_EQ(style.m_FontSize, 14);
    EXPECT_EQ(styled->m_Style->m_AfterDeserializeCount, 1);

    // GUIStyleField calls the hook only if the member was read, so the count from the first read
    // must not grow.
    Read(styled, R"({"m_Other": {}})");
    EXPECT_EQ(styled->m_Style->m_AfterDeserializeCount, 1) << "an absent style is not touched";
}
} // namespace JSONReadScriptFieldTestsDetail

namespace JSONReadScriptFieldTestsDetail
{
using JSONReadModule = DirectMemoryFixture;

// Runs on the base fixture, so no JSON table exists until the module adds it; both start-up orders
// are then covered in turn.
TEST_F(JSONReadModule, RegistersItsTableOnceScriptingIsUpAndRemovesItAtCleanUp)
{
    ASSERT_EQ(GetRegisteredModuleCount(), 0u) << "the test start-up registers no module";
    RegisterModule_JSONSerialize();
    // A module started after scripting is up registers at once.
    InitializeModules();
    // The tables already exist in this half, so no scripting start-up is needed in between.
    EXPECT_NE(GetTransferScriptingTraits(kTransferKindJSONRead), nullptr);
    CleanupModules();
    EXPECT_EQ(GetTransferScriptingTraits(kTransferKindJSONRead), nullptr);
    // Started before the script classes are loaded, it waits for the scripting start-up.
    DestroyTransferScriptingTraits();
    RegisterModule_JSONSerialize();
    InitializeModules();
    EXPECT_EQ(GetTransferScriptingTraits(kTransferKindJSONRead), nullptr);
    // Runs the start-up work the module was waiting for, with the script tables now being built.
    m_Manager->RunStartup();
    EXPECT_NE(GetTransferScriptingTraits(kTransferKindJSONRead), nullptr);
    // Asked for only after the table is registered, because an entry takes its command lists from
    // the tables present when it is made.
    const SerializationCache::CacheEntry* entry = SerializationCache::GetOrCreateEntry(Holder::StaticClass());
    ASSERT_NE(entry, nullptr);
    EXPECT_NE(entry->FindCommands({kTransferKindJSONRead, 0}), nullptr) << "new entries carry the kind's list";
    CleanupModules();
    EXPECT_EQ(GetTransferScriptingTraits(kTransferKindJSONRead), nullptr);
    // Cached entries outlive the table, so the cache is emptied to force a new entry, which must
    // come without the JSON list.
    SerializationCache::Clear();
    entry = SerializationCache::GetOrCreateEntry(Holder::StaticClass());
    EXPECT_EQ(entry->FindCommands({kTransferKindJSONRead, 0}), nullptr);
}
} // namespace JSONReadScriptFieldTestsDetail
