// The screen bindings: the device label follows the input mode controller's changes, and the paired
// visibility shows its element only while both named level sources hold a level, hiding it otherwise
// with or without its invert flag.
#include "Game/Screens/InputDeviceLabel.h"
#include "Game/Screens/PairedSourceVisibility.h"
#include "Game/Tests/SimulationSceneFixture.h"
#include "ScriptAPI/UI/Text.h"

#include <gtest/gtest.h>

#include <string>

namespace GameTests
{
namespace ScreenBindingsTests
{
using Brenvik::InputDevice;
using Brenvik::LevelSource;

class ScreenBindingsTest : public SimulationSceneFixture
{
public:
    // Runs a fixed four frames, which gives the components time to initialise and a change time to
    // reach the element it drives.
    void Settle()
    {
        for (int frame = 0; frame < 4; ++frame)
            RunFrame();
    }
    // Without a parent the source stands at the top of the scene. A source that is not loaded has
    // no level set, which is the state the visibility treats as missing.
    Ref<LevelSource> MakeSource(const char* name, bool loaded, Ref<QuarnEngine::GameObject> parent = {})
    {
        Ref<LevelSource> source = Make(name, parent)->AddComponent<LevelSource>();
        if (loaded)
            source->set_CurrentLevel(MakeLevel(0));
        return source;
    }
};

TEST_F(ScreenBindingsTest, TheDeviceLabelFollowsTheInputMode)
{
    Ref<Brenvik::InputModeController> modes = Make("input mode")->AddComponent<Brenvik::InputModeController>();
    Ref<QuarnEngine::GameObject> go = Make("device label");
    // The label must find its text component when it wakes, so the object stays inactive until
    // both are added.
    go->SetActive(false);
    Ref<QuarnEngine::UI::Text> text = go->AddComponent<QuarnEngine::UI::Text>();
    go->AddComponent<Brenvik::InputDeviceLabel>();
    go->SetActive(true);
    Settle();
    const std::string prefix = Brenvik::InputDeviceLabel::kDeviceLabelPrefix;
    // No mode has been set yet, so this also fixes Touch as the mode the controller starts with.
    EXPECT_EQ(text->get_text()->ToUtf8(), prefix + "Touch");
    modes->SetMode(InputDevice::Gamepad);
    Settle();
    EXPECT_EQ(text->get_text()->ToUtf8(), prefix + "Gamepad");
    modes->SetMode(InputDevice::MouseKeyboard);
    Settle();
    EXPECT_EQ(text->get_text()->ToUtf8(), prefix + "MouseKeyboard");
}

TEST_F(ScreenBindingsTest, ThePairedVisibilityShowsOnlyWhenBothSourcesHoldALevel)
{
    struct Case
    {
        bool first;
        bool second;
        bool invert;
        bool shown;
    };
    // The element is shown exactly when first and second hold a level and invert is off. Both
    // loaded with invert gives hidden, and so do the two rows where invert meets a missing level,
    // so invert does not simply flip the result.
    const Case cases[] = {{true, true, false, true},   {true, true, true, false},  {true, false, false, false},
                          {false, true, false, false}, {false, false, true, false}, {true, false, true, false}};
    for (const Case& c : cases)
    {
        Ref<LevelSource> first = MakeSource("first source", c.first);
        // The scene registers one level source; the other is found above the element by its name.
        Ref<LevelSource> second = MakeSource("second source", c.second, first->get_gameObject());
        // The chain is first source, second source, paired object, element, which puts both
        // sources above the component.
        Ref<QuarnEngine::GameObject> go = Make("paired", second->get_gameObject());
        Ref<QuarnEngine::GameObject> child = Make("element", go);
        go->SetActive(false);
        Ref<Brenvik::PairedSourceVisibility> paired = go->AddComponent<Brenvik::PairedSourceVisibility>();
        paired->firstSourceName = System::String::FromUtf8("first source");
        paired->secondSourceName = System::String::FromUtf8("second source");
        // The default is set to the opposite of the expected result, so a component that never
        // evaluates its sources fails the case.
        paired->defaultVisible = !c.shown;
        paired->invert = c.invert;
        go->SetActive(true);
        Settle();
        EXPECT_EQ(paired->firstSource.Get(), first.Get());
        EXPECT_EQ(paired->secondSource.Get(), second.Get());
        // The component switches its child and not its own object, so the child's own active flag
        // is the one to read.
        EXPECT_EQ(child->get_activeSelf(), c.shown) << c.first << c.second << c.invert;
        // The other objects of the case hang below the first source and go with it. The next case
        // reuses the same names and must find only its own sources.
        QuarnEngine::Object::DestroyImmediate(first->get_gameObject());
    }
}
} // namespace ScreenBindingsTests
} // namespace GameTests
