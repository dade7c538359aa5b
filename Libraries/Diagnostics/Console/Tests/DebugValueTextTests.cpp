// The developer console's value texts (reading, starting and shown texts per kind of type, and their
// errors) and its member entries built over the runtime's reflection of a marked component.
#include "Libraries/Diagnostics/Console/DebugDrawMethodEntry.h"
#include "Libraries/Diagnostics/Console/DebugFieldEntry.h"
#include "Libraries/Diagnostics/Console/DebugMethodEntry.h"
#include "Libraries/Diagnostics/Console/DebugParameterEntry.h"
#include "Libraries/Diagnostics/Console/DebugPropertyEntry.h"
#include "Libraries/Diagnostics/Console/DebugValueText.h"
#include "Libraries/Diagnostics/Console/Tests/DebugEntryTestScripts.h"
#include "Runtime/Export/Tests/ScriptAPIFixture.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/Vector2.h"
#include "StandIns/ScriptRuntime/ParameterInfo.h"
#include "StandIns/ScriptRuntime/PropertyInfo.h"

#include <gtest/gtest.h>

#include <string>

namespace DiagnosticsTests
{
using DebugEntryTestScripts::DeclaredOutOfOrder;
using DebugEntryTestScripts::MarkedTool;
using OstrevanDiagnostics::DebugValueText;
using ScriptAPIFixtures::RaisedBy;
using ScriptRuntime::Ref;
using ScriptRuntime::TypeOf;

namespace
{
Ref<System::String> Text(const char* text)
{
    return System::String::FromUtf8(text);
}

// A null reference becomes "<null>" instead of an empty text, so an expected "" does not match
// where a null came back.
std::string Utf8(const Ref<System::String>& text)
{
    return text.IsNull() ? std::string("<null>") : text->ToUtf8();
}

// What a parse gave, as one comparable text: the value's kind and text, or the error's class.
std::string ParseOutcome(const char* text, const Ref<System::Type>& type)
{
    // Stays empty when Parse raises, because the assignment below is then never reached.
    std::string outcome;
    // RaisedBy runs the lambda and reports the class of what it raised. An empty class name means
    // the lambda ran to its end, which is what the return below relies on.
    const ScriptAPIFixtures::Raised raised = RaisedBy(
        [&]
        {
            const Ref<System::Object> value = DebugValueText::Parse(Text(text), type);
            // The name comes from the value's own type, not from the type asked for. A parse that
            // hands back something else is therefore visible: "1, 2" asked for as a Vector2 gives
            // "String 1, 2". OwnText is used because ToText gives singles a fixed format, which
            // would turn "Single 200" into "Single 200.000".
            outcome = value.IsNull()
                          ? std::string("null")
                          : value->GetType()->get_Name()->ToUtf8() + " " + DebugValueText::OwnText(value)->ToUtf8();
        });
    // An error wins over any outcome, so a row in a case table expects either a value's text or an
    // error's class, never both.
    return raised.className.empty() ? outcome : raised.className;
}
} // namespace

class DebugValueTextTest : public ScriptAPIFixtures::ScriptAPIFixture
{
protected:
    static void SetUpTestSuite()
    {
        // A function-local static is initialized once per process, so registration does not run
        // again when the suite is set up again, as in a repeated run. The comma expression calls
        // the void function first and then yields true as the value to store.
        static const bool s_Registered = (DebugEntryTestScripts::RegisterDebugEntryTestScripts(), true);
        (void)s_Registered;
    }
};

TEST_F(DebugValueTextTest, ParseReadsEachKindOfTypeByItsOwnRuleAndRaisesWhereTheRuleRejects)
{
    // The object has to exist before the cases run, since the "Lamp" row finds it by name alone.
    MakeGameObject("Lamp");
    struct Case
    {
        const char* text;
        Ref<System::Type> type;
        // Compared with the text from ParseOutcome: a type name and own text, "null", or an
        // error's class.
        const char* outcome;
    };
    // Integers may have spaces around them but take no fraction or exponent. 4294967296 is well
    // formed but above the int32 maximum of 2147483647, so it overflows instead of failing on
    // format. Singles also take exponents and group separators: " 1,000.5 " reads as 1000.5.
    // Booleans raise nothing here; "yes" and the empty text read as false. Enumeration names are
    // case-sensitive, so "one" fails where "One" passes. An unknown object name gives null, not an
    // error, and a type with no rule of its own, such as Vector2, gets the text back as a string.
    const Case cases[] = {
        {" 42 ", TypeOf<int32_t>(), "Int32 42"},
        {"-7", TypeOf<int32_t>(), "Int32 -7"},
        {"4.5", TypeOf<int32_t>(), "FormatException"},
        {"1e3", TypeOf<int32_t>(), "FormatException"},
        {"", TypeOf<int32_t>(), "FormatException"},
        {"4294967296", TypeOf<int32_t>(), "OverflowException"},
        {"2e2", TypeOf<float>(), "Single 200"},
        {" 1,000.5 ", TypeOf<float>(), "Single 1000.5"},
        {"abc", TypeOf<float>(), "FormatException"},
        {"-0.25", TypeOf<double>(), "Double -0.25"},
        {"TRUE", TypeOf<bool>(), "Boolean True"},
        {"true", TypeOf<bool>(), "Boolean True"},
        {"yes", TypeOf<bool>(), "Boolean False"},
        {"", TypeOf<bool>(), "Boolean False"},
        {"One", TypeOf<DeclaredOutOfOrder>(), "DeclaredOutOfOrder One"},
        {"one", TypeOf<DeclaredOutOfOrder>(), "ArgumentException"},
        {"Three", TypeOf<DeclaredOutOfOrder>(), "ArgumentException"},
        {"Lamp", TypeOf<QuarnEngine::GameObject>(), "GameObject Lamp (QuarnEngine.GameObject)"},
        {"no object has this name", TypeOf<QuarnEngine::GameObject>(), "null"},
        {" any text ", TypeOf<System::String>(), "String  any text "},
        {"1, 2", TypeOf<QuarnEngine::Vector2>(), "String 1, 2"},
    };
    for (const Case& c : cases)
    {
        // The trace names both text and type, because the same text appears under several types:
        // "" is an error for an integer and false for a boolean.
        SCOPED_TRACE(std::string("\"") + c.text + "\" as " + c.type->get_Name()->ToUtf8());
        EXPECT_EQ(ParseOutcome(c.text, c.type), c.outcome);
    }
}

TEST_F(DebugValueTextTest, DefaultTextIsZeroEmptyTheLeastEnumerationMemberOrTheTypeName)
{
    struct Case
    {
        Ref<System::Type> type;
        const char* text;
    };
    // The enumeration rows separate the unsigned order from the declared one. DeclaredOutOfOrder
    // lists Two first, yet Zero is expected because 0 is its least value. SignedValues gives Plus,
    // since 1 is below -1 once the sign is ignored. Singles start as "0", not in the "0.000" form
    // that ToText would show. Booleans and vectors fall back to the type's name.
    const Case cases[] = {
        {TypeOf<int32_t>(), "0"},
        {TypeOf<float>(), "0"},
        {TypeOf<double>(), "0"},
        {TypeOf<QuarnEngine::GameObject>(), DebugValueText::kDefaultObjectName},
        {TypeOf<System::String>(), ""},
        {TypeOf<bool>(), "Boolean"},
        {TypeOf<DeclaredOutOfOrder>(), "Zero"},
        // -1 is the greatest value as an unsigned number.
        {TypeOf<DebugEntryTestScripts::SignedValues>(), "Plus"},
        {TypeOf<QuarnEngine::Vector2>(), "Vector2"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.type->get_Name()->ToUtf8());
        EXPECT_EQ(Utf8(DebugValueText::DefaultText(c.type)), c.text);
    }
    // A boolean parameter starts with the type's name, which reads as false.
    EXPECT_EQ(ParseOutcome("Boolean", TypeOf<bool>()), "Boolean False");
}

TEST_F(DebugValueTextTest, ToTextShowsNamesFixedFloatsAndOwnTextsThatReadBack)
{
    QuarnEngine::GameObject* lamp = WrapperOf<QuarnEngine::GameObject>(&MakeGameObject("Lamp")).Get();
    EXPECT_EQ(Utf8(DebugValueText::ToText(ScriptRuntime::Box(int32_t{42}), TypeOf<int32_t>())), "42");
    // Singles are shown with three decimals, with the type passed or, as in the next check, taken
    // from the value itself. Doubles keep their own text: 0.25 stays "0.25".
    EXPECT_EQ(Utf8(DebugValueText::ToText(ScriptRuntime::Box(1.5f), TypeOf<float>())), "1.500");
    EXPECT_EQ(Utf8(DebugValueText::ToText(ScriptRuntime::Box(1.5f))), "1.500");
    EXPECT_EQ(Utf8(DebugValueText::ToText(ScriptRuntime::Box(0.25), TypeOf<double>())), "0.25");
    EXPECT_EQ(Utf8(DebugValueText::ToText(ScriptRuntime::Box(DeclaredOutOfOrder::One))), "One");
    EXPECT_EQ(Utf8(DebugValueText::ToText(Ref<System::Object>(lamp), TypeOf<QuarnEngine::GameObject>())), "Lamp");
    // Checks no particular spelling of true, only that the shown text parses back to true.
    const Ref<System::String> shownTrue = DebugValueText::ToText(ScriptRuntime::Box(true), TypeOf<bool>());
    EXPECT_EQ(ParseOutcome(shownTrue->ToUtf8().c_str(), TypeOf<bool>()), "Boolean True");

    // A null value raises with or without a type; unlike Parse, which can return null for an
    // object, ToText has no text for it.
    EXPECT_EQ(RaisedBy([] { DebugValueText::ToText(Ref<System::Object>(), TypeOf<int32_t>()); }).className,
              "NullReferenceException");
    EXPECT_EQ(RaisedBy([] { DebugValueText::ToText(Ref<System::Object>()); }).className, "NullReferenceException");
    // The type passed must match the value. A string is not looked up as an object's name, and
    // below an integer 1 is not converted to a single.
    EXPECT_EQ(RaisedBy([] { DebugValueText::ToText(Text("Lamp"), TypeOf<QuarnEngine::GameObject>()); }).className,
              "InvalidCastException");
    EXPECT_EQ(RaisedBy([] { DebugValueText::ToText(ScriptRuntime::Box(int32_t{1}), TypeOf<float>()); }).className,
              "InvalidCastException");
}

// What lets the console keep a value's text between reads: only values whose text follows from them alone.
TEST_F(DebugValueTextTest, ShowsAlikeHoldsOnlyForValuesThatGiveTheSameText)
{
    using ScriptRuntime::Box;
    // Both sides of the game object row use this one reference, so the expected false cannot come
    // from comparing two different objects.
    const Ref<System::Object> lamp = WrapperOf<QuarnEngine::GameObject>(&MakeGameObject("Lamp"));
    struct Case
    {
        const char* name;
        Ref<System::Object> value;
        Ref<System::Object> shown;
        bool alike;
    };
    // True promises the same text, while false promises nothing: 7 and "7" read alike but are of
    // different types, so they do not count as alike. 0.0f and -0.0f are equal under ==, yet their
    // texts differ, so a plain numeric comparison would keep a stale text. Strings compare by
    // content, so two separate "deck" strings are alike. A game object is not alike even to
    // itself, because a rename changes its text without changing the reference.
    const Case cases[] = {
        {"equal integers", Box(int32_t{42}), Box(int32_t{42}), true},
        {"other integers", Box(int32_t{42}), Box(int32_t{43}), false},
        {"equal singles", Box(1.5f), Box(1.5f), true},
        {"0 and -0, equal singles of other texts", Box(0.0f), Box(-0.0f), false},
        {"equal doubles", Box(0.25), Box(0.25), true},
        {"booleans", Box(true), Box(false), false},
        {"equal enumeration values", Box(DeclaredOutOfOrder::One), Box(DeclaredOutOfOrder::One), true},
        {"equal vectors", Box(QuarnEngine::Vector2{1.0f, 2.0f}), Box(QuarnEngine::Vector2{1.0f, 2.0f}), true},
        {"other vectors", Box(QuarnEngine::Vector2{1.0f, 2.0f}), Box(QuarnEngine::Vector2{1.0f, 3.0f}), false},
        {"equal texts, two strings", Text("deck"), Text("deck"), true},
        {"other texts", Text("deck"), Text("cable"), false},
        {"one number of two types", Box(int32_t{1}), Box(1.0f), false},
        {"the same game object, whose name may change", lamp, lamp, false},
        {"nothing twice", Ref<System::Object>(), Ref<System::Object>(), true},
        {"a value where nothing was", Box(int32_t{0}), Ref<System::Object>(), false},
        {"a number where its text was", Box(int32_t{7}), Text("7"), false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DebugValueText::ShowsAlike(c.value.Get(), c.shown.Get()), c.alike);
        // A value read where it lies, unboxed, compares as its box does.
        System::Object* value = c.value.Get();
        // Null is ruled out first because the class is read through the pointer. Strings and game
        // objects are not value types, so they have no boxed bytes to compare.
        if (value != nullptr && value->GetClass()->IsValueType())
            EXPECT_EQ(DebugValueText::ShowsAlike(value->GetClass(), ScriptRuntime::UnboxAddress(value), c.shown.Get()),
                      c.alike)
                << "from the value's bytes";
        // Ties each true answer to the texts themselves. The row with two nulls is left out
        // because ToText raises on null.
        if (c.alike && !c.value.IsNull())
            EXPECT_EQ(Utf8(DebugValueText::ToText(c.value)), Utf8(DebugValueText::ToText(c.shown)));
    }
}

TEST_F(DebugValueTextTest, EntriesOfAMarkedComponentKeepTheirMembersAndStartWithDefaultTexts)
{
    using namespace OstrevanDiagnostics;
    namespace Reflection = System::Reflection;
    const Ref<System::Type> toolType = TypeOf<MarkedTool>();
    const Ref<Reflection::MethodInfo> describe = toolType->GetMethod(Text("Describe"));
    // The checks below pair these by position with the declared parameters: times, preset, label,
    // weight, loud, order.
    const Ref<System::Array<Reflection::ParameterInfo>> parameters = Reflection::ParameterInfo::GetParameters(describe);
    // Stops the test on another count, because the loop further down indexes the six expected rows
    // by entry position.
    ASSERT_EQ(parameters->Length(), 6);
    Ref<System::Collections::Generic::List<DebugParameterEntry>> entries =
        ScriptRuntime::New<System::Collections::Generic::List<DebugParameterEntry>>();
    for (int32_t i = 0; i < parameters->Length(); ++i)
        entries->Add(ScriptRuntime::New<DebugParameterEntry>((*parameters)[i]));
    struct Expected
    {
        const char* name;
        Ref<System::Type> type;
        // The text an entry starts with, as opposed to the value get_Value reads from it; the two
        // differ for "loud", whose text "Boolean" reads as False.
        const char* text;
        const char* value;
    };
    // A parameter marked with ParameterDefault starts from that default, so "preset" gives "7";
    // the others start from their type's default text, so "times" gives "0".
    const Expected expected[] = {
        {"times", TypeOf<int32_t>(), "0", "0"},
        {"preset", TypeOf<int32_t>(), "7", "7"},
        {"label", TypeOf<System::String>(), "", ""},
        // The default's own text, not the console's fixed float format.
        {"weight", TypeOf<float>(), "2.5", "2.5"},
        {"loud", TypeOf<bool>(), "Boolean", "False"},
        {"order", TypeOf<DeclaredOutOfOrder>(), "Zero", "Zero"},
    };
    for (int32_t i = 0; i < entries->Count(); ++i)
    {
        const Expected& e = expected[i];
        SCOPED_TRACE(e.name);
        const Ref<DebugParameterEntry>& entry = (*entries)[i];
        EXPECT_EQ(Utf8(entry->parameterName), e.name);
        // Compares type references, not names.
        EXPECT_TRUE(entry->parameterType == e.type);
        EXPECT_EQ(Utf8(entry->text), e.text);
        EXPECT_EQ(Utf8(DebugValueText::OwnText(entry->get_Value())), e.value);
    }
    (*entries)[0]->text = Text("4.5");
    // The value is parsed from the current text on request. Putting "4.5" into the integer
    // parameter "times" raises nothing by itself; the error comes when the value is read.
    EXPECT_EQ(RaisedBy([&] { (*entries)[0]->get_Value(); }).className, "FormatException");
    EXPECT_EQ(RaisedBy([] { ScriptRuntime::New<DebugParameterEntry>(Ref<Reflection::ParameterInfo>()); }).className,
              "NullReferenceException");

    // Describe carries the attribute in the script class, so the first element of the result is
    // taken directly.
    const Ref<System::Attribute> mark = ScriptRuntime::Cast<System::Attribute>(
        (*describe->GetCustomAttributes(TypeOf<DebugEntryTestScripts::MarkAttribute>(), true))[0]);
    // The first parameter still holds the unreadable "4.5" here, so building a method entry does
    // not depend on its parameter texts being parseable.
    const Ref<DebugMethodEntry> call =
        ScriptRuntime::New<DebugMethodEntry>(describe, mark, entries, describe->get_ReturnType());
    EXPECT_TRUE(call->method == describe);
    EXPECT_TRUE(call->attribute == mark);
    // The entry keeps the very list it was given, so later edits to these parameter entries are
    // seen through it.
    EXPECT_TRUE(call->parameters == entries);
    EXPECT_EQ(Utf8(call->resultText), "");
    // Describe returns a string, so there is a result to show; Reset returns void and gives false
    // below.
    EXPECT_TRUE(call->get_HasValue());
    const Ref<Reflection::MethodInfo> reset = toolType->GetMethod(Text("Reset"));
    const Ref<DebugMethodEntry> noResult = ScriptRuntime::New<DebugMethodEntry>(
        reset, mark, ScriptRuntime::New<System::Collections::Generic::List<DebugParameterEntry>>(),
        reset->get_ReturnType());
    EXPECT_FALSE(noResult->get_HasValue());
    // No parameters means an empty array, not null.
    EXPECT_EQ(Reflection::ParameterInfo::GetParameters(reset)->Length(), 0);

    const Ref<Reflection::FieldInfo> countField = toolType->GetField(Text("count"));
    const Ref<DebugFieldEntry> field =
        ScriptRuntime::New<DebugFieldEntry>(countField, mark, countField->get_FieldType());
    EXPECT_TRUE(field->member == countField);
    EXPECT_TRUE(field->valueType == TypeOf<int32_t>());
    // Unlike a parameter's text, a member's value text starts empty instead of with the type's
    // default "0".
    EXPECT_EQ(Utf8(field->valueText), "");
    EXPECT_TRUE(field->get_HasValue());

    // DeclaredOnly leaves out the properties inherited from the base classes, which is why exactly
    // one is expected.
    const Ref<System::Array<Reflection::PropertyInfo>> properties = Reflection::PropertyInfo::GetProperties(
        toolType,
        Reflection::BindingFlags::Instance | Reflection::BindingFlags::Public | Reflection::BindingFlags::DeclaredOnly);
    ASSERT_EQ(properties->Length(), 1);
    const Ref<Reflection::PropertyInfo> countProperty = (*properties)[0];
    // The property's name is the getter's without its "get_" prefix, which keeps it apart from the
    // field "count".
    EXPECT_EQ(Utf8(countProperty->get_Name()), "Count");
    // MarkedTool has get_Count but no matching setter, so the property is read-only.
    EXPECT_FALSE(countProperty->get_CanWrite());
    // The mark stands on the getter in the script class and is found through the property.
    EXPECT_EQ(countProperty->GetCustomAttributes(TypeOf<DebugEntryTestScripts::MarkAttribute>(), true)->Length(), 1);
    const Ref<DebugPropertyEntry> property =
        ScriptRuntime::New<DebugPropertyEntry>(countProperty, mark, countProperty->get_PropertyType());
    EXPECT_TRUE(property->member == countProperty);
    EXPECT_TRUE(property->valueType == TypeOf<int32_t>());
    EXPECT_EQ(Utf8(property->valueText), "");
    EXPECT_TRUE(property->get_HasValue());

    const Ref<DebugDrawMethodEntry> draw = ScriptRuntime::New<DebugDrawMethodEntry>(reset);
    EXPECT_TRUE(draw->method == reset);
}
TEST_F(DebugValueTextTest, PropertiesPairGettersWithTheirSettersAndReadThroughTheGetter)
{
    namespace Reflection = System::Reflection;
    const Ref<QuarnEngine::GameObject> lamp = WrapperOf<QuarnEngine::GameObject>(&MakeGameObject("Lamp"));
    // Without DeclaredOnly the search also covers base classes, which is needed to find "name".
    const Ref<System::Array<Reflection::PropertyInfo>> properties = Reflection::PropertyInfo::GetProperties(
        TypeOf<QuarnEngine::GameObject>(), Reflection::BindingFlags::Instance | Reflection::BindingFlags::Public);
    Ref<Reflection::PropertyInfo> name;
    Ref<Reflection::PropertyInfo> active;
    for (int32_t i = 0; i < properties->Length(); ++i)
    {
        const std::string found = Utf8((*properties)[i]->get_Name());
        if (found == "name")
            name = (*properties)[i];
        if (found == "activeInHierarchy")
            active = (*properties)[i];
    }
    // Both must have been found before they are used; a null reference here ends the test instead
    // of failing inside the later calls.
    ASSERT_FALSE(name.IsNull());
    ASSERT_FALSE(active.IsNull());
    EXPECT_TRUE(name->get_PropertyType() == TypeOf<System::String>());
    // The property was asked for through GameObject but still reports the base class that declares
    // it.
    EXPECT_TRUE(name->get_DeclaringType() == TypeOf<QuarnEngine::Object>());
    EXPECT_TRUE(name->get_CanWrite());
    EXPECT_EQ(Utf8(name->GetSetMethod()->get_Name()), "set_name");
    // GetValue runs the getter on the given object and returns a plain object reference, hence the
    // cast before comparing.
    EXPECT_EQ(Utf8(ScriptRuntime::Cast<System::String>(name->GetValue(lamp))), "Lamp");
    EXPECT_FALSE(active->get_CanWrite());
    // A read-only property reports its missing setter as null, in agreement with get_CanWrite.
    EXPECT_TRUE(active->GetSetMethod().IsNull());
    EXPECT_TRUE(active->get_PropertyType() == TypeOf<bool>());
    // A method with parameters, or without a result, is no getter.
    EXPECT_TRUE(
        Reflection::PropertyInfo::ForGetter(TypeOf<QuarnEngine::GameObject>()->GetMethod(Text("SetActive"))).IsNull());
    // A null method is answered with null as well, without raising.
    EXPECT_TRUE(Reflection::PropertyInfo::ForGetter(Ref<Reflection::MethodInfo>()).IsNull());
}
} // namespace DiagnosticsTests
