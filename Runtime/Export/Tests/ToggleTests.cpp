// Toggles and their groups: the one-on rule with and without switch-off, the group's check at its start,
// silent sets, disabled and moved members, the argument error for a stranger; and the toggle's own
// clicks, submits and graphic fade.
#include "Runtime/Export/Tests/UIControlFixture.h"

#include "ScriptAPI/UI/Graphic.h"
#include "ScriptAPI/UI/Image.h"
#include "ScriptAPI/UI/Toggle.h"
#include "ScriptAPI/UI/ToggleGroup.h"
#include "ScriptAPI/UIModule/CanvasRenderer.h"

#include <functional>
#include <string>
#include <vector>

namespace UIControlTests
{
namespace
{
using QuarnEngine::UI::PointerEventData;
using QuarnEngine::UI::Toggle;
using QuarnEngine::UI::ToggleGroup;

// One log shared by the listeners of all toggles. As a function-local static it lives on between
// tests, so SetUp and each table case clear it before relying on it.
std::string& ToggleEvents()
{
    static std::string s_Log;
    return s_Log;
}
} // namespace

class ToggleTest : public UIControlFixture
{
protected:
    void SetUp() override
    {
        UIControlFixture::SetUp();
        ToggleEvents().clear();
    }

    // A toggle on its own object whose events append "<name><0 or 1> " to the log.
    Ref<Toggle> MakeToggle(const char* name)
    {
        Ref<Toggle> toggle = Object(name)->AddComponent<Toggle>();
        // The listener is bound to its toggle and captures nothing, so it reads the object's name
        // when the event fires. A toggle named B that goes off appends B0 and a space.
        toggle->onValueChanged->AddListener(System::Action<bool>::Bind(toggle.Get(), [](Toggle* self, bool on) {
            ToggleEvents() += self->get_gameObject()->get_name()->ToUtf8() + (on ? "1 " : "0 ");
        }));
        return toggle;
    }
    // Writes one digit per toggle in the order of the vector, so 010 means that the second alone
    // is on.
    static std::string States(const std::vector<Ref<Toggle>>& toggles)
    {
        std::string states;
        for (const Ref<Toggle>& toggle : toggles)
            states += toggle->get_isOn() ? '1' : '0';
        return states;
    }
};

// Each case makes a group with toggles A, B and C (on as `start` says, joined silently), clears the log,
// runs a frame (the group's start), acts, and ends with the states and the events (in order) given.
TEST_F(ToggleTest, AGroupKeepsAtMostOneToggleOnAndWithoutSwitchOffExactlyOne)
{
    struct Case
    {
        const char* name;
        bool allowSwitchOff;
        const char* start;
        std::function<void(ToggleGroup&, std::vector<Ref<Toggle>>&)> act;
        const char* states;
        const char* events;
    };
    using Toggles = std::vector<Ref<Toggle>>;
    // In the second case B is the last one on, so it stays on and its event reports 1, the value
    // it ended with, though the caller asked for off. SetAllTogglesOff is not held to that rule
    // and leaves 000 even without switch-off.
    const Case cases[] = {
        {"B on turns A off, A's event first", false, "100", [](ToggleGroup&, Toggles& t) { t[1]->set_isOn(true); }, "010",
         "A0 B1 "},
        {"the last one on is refused off but still reports", false, "010", [](ToggleGroup&, Toggles& t) { t[1]->set_isOn(false); },
         "010", "B1 "},
        {"with switch-off the only one on goes off", true, "010", [](ToggleGroup&, Toggles& t) { t[1]->set_isOn(false); }, "000",
         "B0 "},
        {"the start switches the first on when all are off", false, "000", [](ToggleGroup&, Toggles&) {}, "100", "A1 "},
        {"with switch-off the start changes nothing", true, "000", [](ToggleGroup&, Toggles&) {}, "000", ""},
        {"all off, switch-off kept false", false, "001", [](ToggleGroup& g, Toggles&) { g.SetAllTogglesOff(); }, "000", "C0 "},
        {"all off silently", false, "001", [](ToggleGroup& g, Toggles&) { g.SetAllTogglesOff(false); }, "000", ""},
        {"a silent set turns the others off silently", false, "100", [](ToggleGroup&, Toggles& t) { t[2]->SetIsOnWithoutNotify(true); },
         "001", ""},
        {"the same value twice raises nothing", false, "100", [](ToggleGroup&, Toggles& t) { t[0]->set_isOn(true); }, "100", ""},
        {"a disabled member is untouched", false, "100",
         [](ToggleGroup&, Toggles& t) {
             // Disabling A takes it out of the group's list, so turning B on does not reach it and
             // both end up on.
             t[0]->set_enabled(false);
             t[1]->set_isOn(true);
         },
         "110", "B1 "},
        {"a member enabled while on switches the others off", false, "100",
         [](ToggleGroup&, Toggles& t) {
             // A keeps its on state while disabled. Enabling it again makes the group turn B off,
             // which gives B0; A's own value has not changed, so it reports nothing.
             t[0]->set_enabled(false);
             t[1]->set_isOn(true);
             t[0]->set_enabled(true);
         },
         "100", "B1 B0 "},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ToggleEvents().clear();
        Ref<ToggleGroup> group = Object("Group")->AddComponent<ToggleGroup>();
        group->set_allowSwitchOff(c.allowSwitchOff);
        Toggles toggles{MakeToggle("A"), MakeToggle("B"), MakeToggle("C")};
        for (size_t i = 0; i < toggles.size(); ++i)
        {
            // The state is set before joining, so the group has no say in it yet, and even 000
            // without switch-off can stand until the start.
            toggles[i]->SetIsOnWithoutNotify(c.start[i] == '1');
            toggles[i]->set_group(group);
        }
        // Drops whatever joining the group may have reported, leaving the events of the start and
        // of act.
        ToggleEvents().clear();
        Frame(); // the group's start
        c.act(*group, toggles);
        EXPECT_EQ(States(toggles), c.states);
        EXPECT_EQ(ToggleEvents(), c.events);
        EXPECT_EQ(group->get_allowSwitchOff(), c.allowSwitchOff);
        int32_t active = 0;
        Ref<System::Collections::IEnumerator> on = group->ActiveToggles()->GetEnumerator();
        while (on->MoveNext())
            ++active;
        // Counts enabled toggles alone, since a disabled one is not in the group's list. In the
        // case that ends with 110 A is disabled, so the group must report one active member, not
        // two.
        int32_t enabledOn = 0;
        for (const Ref<Toggle>& toggle : toggles)
            enabledOn += toggle->get_enabled() && toggle->get_isOn() ? 1 : 0;
        EXPECT_EQ(active, enabledOn) << "the members that are on";
        EXPECT_EQ(group->AnyTogglesOn(), active > 0);
        // The objects go at once, so the next case starts without these toggles and this group.
        // Events raised on the way out are cleared at the top of the loop.
        for (const Ref<Toggle>& toggle : toggles)
            QuarnEngine::Object::DestroyImmediate(toggle->get_gameObject());
        QuarnEngine::Object::DestroyImmediate(group->get_gameObject());
    }
}

TEST_F(ToggleTest, AToggleMovedToAnotherGroupLeavesTheFirstAndAStrangerIsRefused)
{
    Ref<ToggleGroup> first = Object("First")->AddComponent<ToggleGroup>();
    Ref<ToggleGroup> second = Object("Second")->AddComponent<ToggleGroup>();
    Ref<Toggle> a = MakeToggle("A");
    Ref<Toggle> b = MakeToggle("B");
    a->set_isOn(true);
    a->set_group(first);
    b->set_group(first);
    // Setting a second group must take B off the first one's list; the counts would otherwise be 2
    // and 1 instead of 1 and 1.
    b->set_group(second);
    EXPECT_EQ(first->get_Count(), 1);
    EXPECT_EQ(second->get_Count(), 1);
    ToggleEvents().clear();
    b->set_isOn(true);
    EXPECT_TRUE(a->get_isOn()) << "the first group no longer switches A for B";
    EXPECT_EQ(ToggleEvents(), "B1 ");

    // A disabled toggle keeps its group but leaves its list.
    b->set_enabled(false);
    EXPECT_EQ(b->get_group().Get(), second.Get());
    EXPECT_EQ(second->get_Count(), 0);

    // A belongs to the first group, so the second refuses the notice. The message names both the
    // toggle and the group, and the failed call leaves A's state as it was.
    const ScriptAPIFixtures::Raised raised = ScriptAPIFixtures::RaisedBy([&] { second->NotifyToggleOn(a); });
    EXPECT_EQ(raised.className, "ArgumentException");
    EXPECT_NE(raised.message.find("A"), std::string::npos) << raised.message;
    EXPECT_NE(raised.message.find("Second"), std::string::npos) << raised.message;
    EXPECT_TRUE(a->get_isOn());
}

// Clicks with the left button and submits flip an active, interactable toggle; the graphic fades over
// 0.1 s of unscaled time, or jumps without a transition.
TEST_F(ToggleTest, ClicksAndSubmitsFlipTheToggleAndItsGraphicFollows)
{
    Ref<Toggle> toggle = MakeToggle("T");
    Ref<QuarnEngine::GameObject> mark = Object("Mark");
    mark->AddComponent<QuarnEngine::CanvasRenderer>();
    Ref<QuarnEngine::UI::Image> image = mark->AddComponent<QuarnEngine::UI::Image>();
    toggle->graphic = image;
    // Set silently so that the log stays empty and T0 from the first accepted click is its first
    // entry.
    toggle->SetIsOnWithoutNotify(true);
    const auto alpha = [&] { return image->get_canvasRenderer()->GetColor().a; };
    Frame();
    EXPECT_FLOAT_EQ(alpha(), 1.0f) << "the start shows the state at once";

    Ref<PointerEventData> right = Pointer(Vector2{0, 0});
    right->set_button(PointerEventData::InputButton::Right);
    toggle->OnPointerClick(right);
    EXPECT_TRUE(toggle->get_isOn());
    toggle->set_interactable(false);
    toggle->OnPointerClick(Pointer(Vector2{0, 0}));
    EXPECT_TRUE(toggle->get_isOn());
    toggle->set_interactable(true);

    toggle->OnPointerClick(Pointer(Vector2{0, 0}));
    EXPECT_FALSE(toggle->get_isOn());
    EXPECT_EQ(ToggleEvents(), "T0 ");
    // One frame must land inside the fade, so a test frame has to be shorter than 0.1 s; with the
    // six that follow, seven frames must cover at least 0.1 s.
    Frame();
    EXPECT_GT(alpha(), 0.0f);
    EXPECT_LT(alpha(), 1.0f);
    for (int i = 0; i < 6; ++i)
        Frame();
    EXPECT_FLOAT_EQ(alpha(), 0.0f) << "after 0.1 s";

    toggle->toggleTransition = Toggle::ToggleTransition::None;
    // No frame runs between this and the alpha check, so the jump must happen within the call
    // itself.
    toggle->OnSubmit(ScriptRuntime::New<QuarnEngine::UI::BaseEventData>(m_EventSystem));
    EXPECT_TRUE(toggle->get_isOn());
    EXPECT_FLOAT_EQ(alpha(), 1.0f) << "no transition: a jump";
    EXPECT_EQ(ToggleEvents(), "T0 T1 ");
}
} // namespace UIControlTests
