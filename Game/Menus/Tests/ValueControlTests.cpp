// The canvas UI's value controls and the list of selectable controls: a slider's clamped and rounded
// value with its normalised form and its event only for a change, an input field's text event, and the
// enabled controls listed in the order they were enabled.
#include "Game/Tests/MenuSceneFixture.h"
#include "ScriptAPI/UI/Button.h"
#include "ScriptAPI/UI/InputField.h"
#include "ScriptAPI/UI/Slider.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace GameTests
{
namespace ValueControlTests
{
using QuarnEngine::UI::InputField;
using QuarnEngine::UI::Selectable;
using QuarnEngine::UI::Slider;

using ValueControlTest = MenuSceneFixture;

// Drives the value controls through their setters and collects what their events deliver in local
// vectors, so a test sees both the stored value and how often listeners were called. The sliders
// cover clamping, rounding and the normalised form, and the input field covers text changes. The
// last test reads the static list of enabled controls, which changes as controls are switched off
// and on.
TEST_F(ValueControlTest, ASliderClampsRoundsAndRaisesItsEventOnlyWhenTheValueChanges)
{
    // The minimum stays at its default, which the second row shows to be 0; with a maximum of 10,
    // 2.5 is normalised to 0.25. In the last row 4.4 rounds to 4, the value already held, so no
    // event is raised even though the number passed in differs.
    const struct
    {
        const char* what;
        bool wholeNumbers;
        float start;
        float set;
        float value;
        float normalised;
        bool raised;
    } cases[] = {
        {"inside the range", false, 0.0f, 2.5f, 2.5f, 0.25f, true},
        {"below the minimum", false, 5.0f, -3.0f, 0.0f, 0.0f, true},
        {"above the maximum", false, 5.0f, 12.0f, 10.0f, 1.0f, true},
        {"the same value", false, 5.0f, 5.0f, 5.0f, 0.5f, false},
        {"whole numbers round", true, 0.0f, 3.6f, 4.0f, 0.4f, true},
        {"whole numbers, a step that rounds back", true, 4.0f, 4.4f, 4.0f, 0.4f, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        Ref<Slider> slider = Make(c.what)->AddComponent<Slider>();
        // Range and rounding come before the start value, so the start is held against the final
        // bounds. The listener is added after it and hears only the set under test.
        slider->set_maxValue(10.0f);
        slider->set_wholeNumbers(c.wholeNumbers);
        slider->SetValueWithoutNotify(c.start);
        std::vector<float> heard;
        slider->onValueChanged->AddListener(System::Action<float>::FromLambda([&heard](float v) { heard.push_back(v); }));
        slider->set_value(c.set);
        EXPECT_FLOAT_EQ(slider->get_value(), c.value);
        EXPECT_FLOAT_EQ(slider->get_normalizedValue(), c.normalised);
        // Listeners get the stored value, not the one passed in: setting 12 is heard once, as 10.
        EXPECT_EQ(heard, c.raised ? std::vector<float>{c.value} : std::vector<float>{});
    }
}

TEST_F(ValueControlTest, ASlidersNormalisedValueSetsMinimumPlusItTimesTheRange)
{
    Ref<Slider> slider = Make("slider")->AddComponent<Slider>();
    // With the maximum raised first, the minimum can move up to 2 without passing it.
    slider->set_maxValue(4.0f);
    slider->set_minValue(2.0f);
    // 2 + 0.25 * (4 - 2) = 2.5.
    slider->set_normalizedValue(0.25f);
    EXPECT_FLOAT_EQ(slider->get_value(), 2.5f);
    // The range shrinks to nothing: 2.5 is clamped to 2, and the normalised value is given as 0
    // where a division by the range would be 0 / 0.
    slider->set_maxValue(2.0f);
    EXPECT_FLOAT_EQ(slider->get_value(), 2.0f) << "a new bound clamps again";
    EXPECT_FLOAT_EQ(slider->get_normalizedValue(), 0.0f) << "equal bounds";
}

TEST_F(ValueControlTest, AnInputFieldRaisesItsEventWithTheNewTextOnlyWhenItChanges)
{
    Ref<InputField> field = Make("field")->AddComponent<InputField>();
    std::vector<std::string> heard;
    field->get_onValueChanged()->AddListener(System::Action<System::String*>::FromLambda(
        [&heard](System::String* text) { heard.push_back(text->ToUtf8()); }));
    field->set_text(System::String::FromUtf8("abc"));
    field->set_text(System::String::FromUtf8("abc"));
    // A null text counts as the empty one; the listener reads through its argument, so it must
    // receive an empty string object and not null.
    field->set_text(Ref<System::String>());
    field->SetTextWithoutNotify(System::String::FromUtf8("quiet"));
    // Four writes, two events: the repeated "abc" is no change, and the quiet write changes the
    // text without telling anyone.
    EXPECT_EQ(heard, (std::vector<std::string>{"abc", ""}));
    EXPECT_EQ(field->get_text()->ToUtf8(), "quiet");
}

TEST_F(ValueControlTest, TheListOfSelectablesHoldsTheEnabledControlsInTheOrderTheyWereEnabled)
{
    Ref<Selectable> a = Make("a")->AddComponent<QuarnEngine::UI::Button>();
    Ref<Selectable> b = Make("b")->AddComponent<Slider>();
    Ref<Selectable> c = Make("c")->AddComponent<InputField>();
    // Fetches the list anew on each call, so every check sees the current state. The exact
    // comparison also requires that no other enabled control is in the scene.
    auto names = []
    {
        std::vector<std::string> found;
        Ref<System::Collections::Generic::List<Selectable>> all = Selectable::get_allSelectables();
        for (int32_t i = 0; i < all->Count(); ++i)
            found.push_back((*all)[i]->get_gameObject()->get_name()->ToUtf8());
        return found;
    };
    EXPECT_EQ(names(), (std::vector<std::string>{"a", "b", "c"}));
    a->set_enabled(false);
    // Deactivating the object takes its control off the list just as disabling the component does.
    b->get_gameObject()->SetActive(false);
    EXPECT_EQ(names(), (std::vector<std::string>{"c"}));
    a->set_enabled(true);
    // A control enabled again joins at the end and doesn't regain its old place; b stays out
    // because its object is still inactive.
    EXPECT_EQ(names(), (std::vector<std::string>{"c", "a"}));
}
} // namespace ValueControlTests
} // namespace GameTests
