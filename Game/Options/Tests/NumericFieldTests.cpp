// The settings screens' number field: the step buttons with the clamp at the maximum and the events of a
// repeated press, typed texts that are not plain numbers putting the shown value back, a typed value
// above the maximum, and the stored value set again.
#include "Game/Options/NumericField.h"
#include "Game/Tests/MenuSceneFixture.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/RectTransform.h"
#include "ScriptAPI/Core/ScriptableObject.h"
#include "ScriptAPI/UI/EventSystems/EventSystem.h"
#include "StandIns/UIKit/Keyboard.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace GameTests
{
namespace NumericFieldTests
{
using Brenvik::NumericField;
using Veldtype::VLD_InputField;

// Records the field's events in the order they arrive; the handlers capture nothing, so they reach
// the list here instead of through the fixture.
std::vector<std::string> s_Heard;

// Wires an input field, a label with a font, a plus button and a NumericField into one working
// scene, with handlers on the field's three events. The limits seen by the tests are 0 and 1.
class NumericFieldTest : public MenuSceneFixture
{
public:
    void SetUp() override
    {
        MenuSceneFixture::SetUp();
        Make("culture")->AddComponent<Brenvik::CultureSource>();
        Ref<QuarnEngine::GameObject> object = Make("field");
        // Inactive until the references and handlers are set, so the field starts with its input
        // and button in place.
        object->SetActive(false);
        input = object->AddComponent<VLD_InputField>();
        // A text with a font asset: the field edits only with one, and only under an event system.
        Make("events")->AddComponent<QuarnEngine::UI::EventSystem>();
        Ref<QuarnEngine::GameObject> label = Make("label");
        label->AddComponent<QuarnEngine::RectTransform>();
        label->get_transform()->SetParent(object->get_transform());
        Ref<Veldtype::VLD_Text> text = label->AddComponent<Veldtype::VLD_Text>();
        font = ScriptRuntime::Cast<Veldtype::VLD_FontAsset>(
            QuarnEngine::ScriptableObject::CreateInstance(ScriptRuntime::TypeOf<Veldtype::VLD_FontAsset>()).Get());
        font->SetFaceInfo(ScriptRuntime::New<Veldtype::VLD_FaceInfo>());
        text->set_font(font);
        input->set_textComponent(text);
        plus = Make("plus")->AddComponent<QuarnEngine::UI::Button>();
        field = object->AddComponent<NumericField>();
        field->input = input;
        field->plusButton = plus;
        field->add_BeforeValueChange(System::Action<>::Bind(field.Get(), [](NumericField*) { s_Heard.push_back("before"); }));
        field->add_AfterValueChange(System::Action<>::Bind(field.Get(), [](NumericField*) { s_Heard.push_back("after"); }));
        field->add_ValueChanged(System::Action<float>::Bind(
            field.Get(), [](NumericField*, float v) { s_Heard.push_back("value " + std::to_string(v)); }));
        object->SetActive(true);
        RunFrames(3);
        ASSERT_EQ(field->get_Status(), 2);
        ASSERT_TRUE(field->cultureSource);
        ASSERT_TRUE(field->input);
    }
    void TearDown() override
    {
        s_Heard.clear();
        // The font asset is no scene object, so it is destroyed by hand; it is null when SetUp
        // stopped before creating it.
        if (font)
            QuarnEngine::Object::DestroyImmediate(font);
        MenuSceneFixture::TearDown();
    }
    std::string Shown() { return input->get_text()->ToUtf8(); }
    // The player taps the field, types the text over what it shows and presses return.
    void Type(const char* typed)
    {
        // The frame after activation lets the keyboard appear, and the one after return lets the
        // edit end. A failed assertion here leaves this helper, not the calling test.
        input->ActivateInputField();
        RunFrames(1);
        ScriptedKeyboard* keyboard = ScriptedKeyboard::Shown();
        ASSERT_NE(keyboard, nullptr);
        keyboard->SetText(core::string(typed, kMemUtility));
        keyboard->PressReturn();
        RunFrames(1);
        ASSERT_EQ(ScriptedKeyboard::Shown(), nullptr);
    }

    Ref<VLD_InputField> input;
    Ref<QuarnEngine::UI::Button> plus;
    Ref<NumericField> field;
    Ref<Veldtype::VLD_FontAsset> font;
};

TEST_F(NumericFieldTest, TenPressesOfPlusReachTheMaximumAndFurtherPressesRaiseTheEventsAgain)
{
    field->SetValue(0.0f);
    s_Heard.clear();
    for (int press = 0; press < 10; ++press)
        plus->get_onClick()->Invoke();
    EXPECT_EQ(field->get_Value(), 1.0f);
    EXPECT_EQ(Shown(), "1.00");
    // Ten presses times three events; the entries from SetValue(0) were cleared first.
    EXPECT_EQ(s_Heard.size(), 30u);
    s_Heard.clear();
    // The value is already at the maximum, yet a press still reports before, after and value in
    // that order, unlike SetValue with an unchanged value.
    plus->get_onClick()->Invoke();
    EXPECT_EQ(field->get_Value(), 1.0f);
    EXPECT_EQ(s_Heard, (std::vector<std::string>{"before", "after", "value " + std::to_string(1.0f)}));
}

TEST_F(NumericFieldTest, TypedTextsThatAreNotPlainNumbersPutTheShownValueBack)
{
    field->SetValue(0.5f);
    // Exponents, decimal commas, leading spaces, an empty text and a lone sign are refused. A
    // leading plus and a missing leading zero are accepted, and numbers out of range are clamped:
    // -3 becomes 0 and 7 becomes 1.
    const struct
    {
        const char* typed;
        bool parses;
        float value;
        const char* shown;
    } cases[] = {
        {"abc", false, 0.5f, "0.50"},         {"1e-1", false, 0.5f, "0.50"},  {"0,3", false, 0.5f, "0.50"},
        {" 0.3", false, 0.5f, "0.50"},        {"", false, 0.5f, "0.50"},      {"-", false, 0.5f, "0.50"},
        {"0.25", true, 0.25f, "0.25"},        {"+.75", true, 0.75f, "0.75"},  {"-3", true, 0.0f, "0.00"},
        {"7", true, 1.0f, "1.00"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.typed);
        // Accepted rows change the value, so each row starts again from 0.5.
        field->SetValue(0.5f);
        s_Heard.clear();
        Type(c.typed);
        EXPECT_EQ(field->get_Value(), c.value);
        EXPECT_EQ(Shown(), c.shown);
        // A refused text restores the display silently; an accepted one, even when clamped, raises
        // events.
        EXPECT_EQ(s_Heard.empty(), !c.parses);
    }
}

TEST_F(NumericFieldTest, ASelectionAppliesTheTextAsTheEndOfAnEditDoes)
{
    field->SetValue(0.5f);
    input->set_text(Text("0.4"));
    // The selection event is raised directly and no edit is ended, so the selection handler must
    // be what applies 0.4.
    input->get_onTextSelection()->Invoke(input->get_text().Get(), 0, 2);
    EXPECT_EQ(field->get_Value(), 0.4f);
}

TEST_F(NumericFieldTest, TheStoredValueSetAgainDoesNothing)
{
    field->SetValue(0.3f);
    s_Heard.clear();
    // A text that is no number serves as a marker: if SetValue wrote to the input again, it would
    // show the number instead.
    input->set_text(Text("typed"));
    field->SetValue(0.3f);
    EXPECT_TRUE(s_Heard.empty());
    EXPECT_EQ(Shown(), "typed");
}
} // namespace NumericFieldTests
} // namespace GameTests
