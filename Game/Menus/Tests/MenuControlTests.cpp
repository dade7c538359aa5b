// The canvas UI's controls as the menus use them: a button's one click path (active, enabled, its own
// flag, the canvas groups above, a listener whose object is gone), a selectable's state following a
// group above, toggles in a group, and the graphic ray caster leaving out what sits below a group that
// lets ray casts through.
#include "Game/Tests/MenuSceneFixture.h"
#include "Game/Tests/MenuTestScripts.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/BaseClasses/TagManager.h"
#include "ScriptAPI/Core/RectTransform.h"
#include "ScriptAPI/UI/Button.h"
#include "ScriptAPI/UI/EventSystems/EventSystem.h"
#include "ScriptAPI/UI/EventSystems/Raycasters.h"
#include "ScriptAPI/UI/Graphic.h"
#include "ScriptAPI/UI/Image.h"
#include "ScriptAPI/UI/Toggle.h"
#include "ScriptAPI/UI/ToggleGroup.h"
#include "ScriptAPI/UIModule/CanvasGroup.h"
#include "ScriptAPI/UIModule/CanvasRenderer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace GameTests
{
namespace MenuControlTests
{
using QuarnEngine::GameObject;
using QuarnEngine::Vector2;
using QuarnEngine::Vector3;
using QuarnEngine::UI::Button;
using QuarnEngine::CanvasGroup;
using QuarnEngine::UI::Toggle;
using QuarnEngine::UI::ToggleGroup;
using State = QuarnEngine::UI::Selectable::SelectionState;

// Drives buttons, canvas groups, toggles and the ray caster through their setters and compares the
// result after each change with a table. The button test builds a new canvas for a row, while the
// others keep one set of objects and let each step start from the state the step before left.
// Toggle events are collected in this list by the listeners MakeToggle installs; a step compares
// it and empties it, so it holds the events of one change. It sits at namespace scope because
// those listeners capture nothing and cannot reach the fixture.
std::vector<std::string> s_Heard;

class MenuControlTest : public MenuSceneFixture
{
public:
    void TearDown() override
    {
        // The list outlives the test object, so entries left by a test must not reach the next one
        // in the same process.
        s_Heard.clear();
        MenuSceneFixture::TearDown();
    }
    // A counter (a menu button without a canvas button, so it only counts) whose OnClick listens to the
    // button.
    Ref<CountingMenuButton> Listen(const Ref<Button>& button)
    {
        // The listener lives on an object of its own, so a test can destroy it and leave the
        // button as it is.
        Ref<CountingMenuButton> counter = Make("listener")->AddComponent<CountingMenuButton>();
        button->get_onClick()->AddListener(System::Action<>::Bind<&CountingMenuButton::OnClick>(counter.Get()));
        return counter;
    }
    Ref<Toggle> MakeToggle(const char* name, const Ref<ToggleGroup>& group)
    {
        Ref<Toggle> toggle = Make(name)->AddComponent<Toggle>();
        // Notes the toggle's name and new value, as in "a on". Added before the toggle joins its
        // group, so an event raised by joining would be noted too.
        toggle->onValueChanged->AddListener(System::Action<bool>::Bind(
            toggle.Get(), [](Toggle* self, bool on)
            { s_Heard.push_back(self->get_gameObject()->get_name()->ToUtf8() + (on ? " on" : " off")); }));
        if (group)
            toggle->set_group(group);
        return toggle;
    }
};

TEST_F(MenuControlTest, AButtonClicksThroughItsClickPathOnlyWhenActiveAndInteractable)
{
    enum class Group
    {
        None,
        Interactable,
        NotInteractable,
        NotInteractableButDisabled,
    };
    // The conditions for one press of a button, and how many clicks its listener must count.
    struct Case
    {
        const char* what;
        bool active;
        bool enabled;
        bool ownFlag;
        Group group;
        bool listenerDestroyed;
        int32_t clicks;
    };
    // The first row meets every condition; each row after it changes one thing, so a wrong count
    // points to that condition.
    const Case cases[] = {
        {"active and interactable", true, true, true, Group::None, false, 1},
        {"its object inactive", false, true, true, Group::None, false, 0},
        {"the button disabled", true, false, true, Group::None, false, 0},
        {"its own flag off", true, true, false, Group::None, false, 0},
        {"an interactable group above", true, true, true, Group::Interactable, false, 1},
        {"a group above not interactable", true, true, true, Group::NotInteractable, false, 0},
        {"a disabled group above does not count", true, true, true, Group::NotInteractableButDisabled, false, 1},
        {"the listener's object destroyed", true, true, true, Group::None, true, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // A new canvas for each row keeps a group from an earlier row from standing above this
        // row's button.
        Ref<GameObject> canvas = Make("canvas");
        if (c.group != Group::None)
        {
            Ref<CanvasGroup> group = canvas->AddComponent<CanvasGroup>();
            // The disabled group is also set not interactable. Its row still expects one click, so
            // it is the group's enabled flag that decides whether its setting counts.
            group->set_interactable(c.group == Group::Interactable);
            group->set_enabled(c.group != Group::NotInteractableButDisabled);
        }
        Ref<Button> button = Make("button", canvas)->AddComponent<Button>();
        button->set_interactable(c.ownFlag);
        button->set_enabled(c.enabled);
        button->get_gameObject()->SetActive(c.active);
        Ref<CountingMenuButton> counter = Listen(button);
        // Only the listener's object goes; the button keeps its subscription. The counter's
        // reference is still read below, where it must show 0 clicks.
        if (c.listenerDestroyed)
            QuarnEngine::Object::DestroyImmediate(counter->get_gameObject());
        // Cleared after the setup and the destruction, so that only what the press itself logs is
        // counted.
        m_Log.Clear();

        button->Press();

        EXPECT_EQ(counter->clicks, c.clicks);
        EXPECT_EQ(m_Log.GetEntries().size(), 0u) << "nothing logged";
    }
}

TEST_F(MenuControlTest, ASelectableShowsDisabledWhileAGroupAboveIsNotInteractable)
{
    Ref<GameObject> canvas = Make("canvas");
    Ref<CanvasGroup> outer = canvas->AddComponent<CanvasGroup>();
    Ref<GameObject> panel = Make("panel", canvas);
    Ref<CanvasGroup> inner = panel->AddComponent<CanvasGroup>();
    Ref<Button> button = Make("button", panel)->AddComponent<Button>();
    // One change to one of the two groups, and the state the button must then show.
    struct Step
    {
        const char* what;
        CanvasGroup* group;
        bool interactable;
        State state;
    };
    // The changes add up. After the third step the outer group is on again but the inner one is
    // still off, so the button stays disabled; only the fourth, with both on, brings it back to
    // normal.
    const Step steps[] = {
        {"the outer group off", outer.Get(), false, State::Disabled},
        {"the inner group off too", inner.Get(), false, State::Disabled},
        {"the outer group on: the inner one still off", outer.Get(), true, State::Disabled},
        {"both on", inner.Get(), true, State::Normal},
    };
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.what);
        step.group->set_interactable(step.interactable);
        // No frame runs after the setter, so the group's change has to reach the button within the
        // call itself.
        EXPECT_EQ(button->get_currentSelectionState(), step.state);
        // IsInteractable takes the groups above into account, so it has to agree with the shown
        // state at each step.
        EXPECT_EQ(button->IsInteractable(), step.state != State::Disabled);
        EXPECT_TRUE(button->get_interactable()) << "the own flag is the button's alone";
    }
}

TEST_F(MenuControlTest, ATogglesChangeSwitchesTheGroupsOthersOffAndAnUnchangedSetRaisesNothing)
{
    Ref<ToggleGroup> group = Make("group")->AddComponent<ToggleGroup>();
    // The last toggle on may go off (a group without switch-off keeps one on).
    group->set_allowSwitchOff(true);
    Ref<Toggle> a = MakeToggle("a", group);
    Ref<Toggle> b = MakeToggle("b", group);
    Ref<Toggle> c = MakeToggle("c", group);
    Ref<Toggle> outside = MakeToggle("outside", Ref<ToggleGroup>());
    // The toggle made without a group is not counted.
    EXPECT_EQ(group->get_Count(), 3);
    // One set_isOn call, the events it must raise in their order, and the state of the four
    // toggles after it, one digit each.
    struct Step
    {
        const char* what;
        Toggle* toggle;
        bool on;
        std::vector<std::string> heard;
        const char* states; // a, b, c, outside
    };
    // Starting from "1000", switching b on first raises "a off" and then "b on" and leaves "0100".
    // The toggle outside changes only its own digit, and the group's later changes leave it on.
    const Step steps[] = {
        {"a on", a.Get(), true, {"a on"}, "1000"},
        {"b on: a goes off first", b.Get(), true, {"a off", "b on"}, "0100"},
        {"b on again: nothing", b.Get(), true, {}, "0100"},
        {"c off while off: nothing", c.Get(), false, {}, "0100"},
        {"a toggle outside the group on", outside.Get(), true, {"outside on"}, "0101"},
        {"c on: b off", c.Get(), true, {"b off", "c on"}, "0011"},
        {"c off: none on", c.Get(), false, {"c off"}, "0001"},
    };
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.what);
        step.toggle->set_isOn(step.on);
        EXPECT_EQ(s_Heard, step.heard);
        s_Heard.clear();
        const std::string states = std::string(a->get_isOn() ? "1" : "0") + (b->get_isOn() ? "1" : "0") +
                                   (c->get_isOn() ? "1" : "0") + (outside->get_isOn() ? "1" : "0");
        EXPECT_EQ(states, step.states);
    }
    // No toggle of the group is on at this point, so a comes on without switching another off, and
    // nothing at all may be heard.
    a->SetIsOnWithoutNotify(true);
    EXPECT_TRUE(s_Heard.empty()) << "its own event stays quiet";
    EXPECT_FALSE(c->get_isOn());
    b->get_gameObject()->SetActive(false);
    EXPECT_EQ(group->get_Count(), 2) << "a disabled toggle leaves its group";
    b->get_gameObject()->SetActive(true);
    EXPECT_EQ(group->get_Count(), 3);
    // It is a, switched on silently above, that is still on; b came back into the group switched
    // off.
    EXPECT_TRUE(group->AnyTogglesOn());
}

TEST_F(MenuControlTest, GraphicsBelowAGroupThatLetsRayCastsThroughAreNotHit)
{
    TagManager* tags = nullptr;
    // The scene needs a tag manager. One is made only if none exists, and a pointer that is not
    // null marks it as this test's own to remove at the end.
    if (GetTagManagerIfExists() == nullptr)
    {
        tags = Object::Produce<TagManager>();
        tags->Reset();
        SetManagerInContext(kTagManagerSlot, tags);
    }
    Ref<QuarnEngine::UI::EventSystem> events = Make("events")->AddComponent<QuarnEngine::UI::EventSystem>();
    Ref<GameObject> canvas = Make("canvas");
    canvas->AddComponent<QuarnEngine::UI::GraphicRaycaster>();
    // Makes a graphic of 100 by 100 with its pivot in the corner and its position at the origin.
    // It covers 0 to 100 on both axes, so the point 50, 50 lies in each of them and only the group
    // can make the hits differ.
    auto graphic = [&](const char* name, const Ref<GameObject>& parent)
    {
        Ref<GameObject> go = Make(name, parent);
        Ref<QuarnEngine::RectTransform> rect = go->AddComponent<QuarnEngine::RectTransform>();
        rect->set_sizeDelta(Vector2{100.0f, 100.0f});
        rect->set_pivot(Vector2{0.0f, 0.0f});
        rect->get_transform()->set_position(Vector3{0.0f, 0.0f, 0.0f});
        go->AddComponent<QuarnEngine::CanvasRenderer>();
        go->AddComponent<QuarnEngine::UI::Image>();
        return go;
    };
    graphic("beside", canvas);
    Ref<GameObject> panel = graphic("panel", canvas);
    // On the panel, so it governs the panel, its child and the graphic inside that, but not the
    // one beside it.
    Ref<CanvasGroup> group = panel->AddComponent<CanvasGroup>();
    graphic("inside", graphic("child", panel));
    // A frame's canvas update numbers the graphics in drawing order.
    RunFrames(1);
    // Casts at the shared point and joins the names of the hit objects with spaces, in the order
    // of the results.
    auto hits = [&]
    {
        Ref<QuarnEngine::UI::PointerEventData> data = ScriptRuntime::New<QuarnEngine::UI::PointerEventData>(events);
        data->set_position(Vector2{50.0f, 50.0f});
        Ref<QuarnEngine::UI::RaycastResults> results = ScriptRuntime::New<QuarnEngine::UI::RaycastResults>();
        events->RaycastAll(data, results);
        std::string names;
        for (int32_t i = 0; i < results->Count(); ++i)
            names += (names.empty() ? "" : " ") + (*results)[i].gameObject->get_name()->ToUtf8();
        return names;
    };
    struct Step
    {
        const char* what;
        bool blocks;
        bool enabled;
        const char* hit; // top-most first
    };
    // The graphics are drawn as beside, panel, child, inside, so the hits come in the reverse
    // order. The last row keeps the group letting casts through but disables it, and the full list
    // returns.
    const Step steps[] = {
        {"the group blocks ray casts", true, true, "inside child panel beside"},
        {"the group lets them through: it and all below are left out", false, true, "beside"},
        {"a disabled group does not count", false, false, "inside child panel beside"},
    };
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.what);
        group->set_blocksRaycasts(step.blocks);
        group->set_enabled(step.enabled);
        EXPECT_EQ(hits(), step.hit);
    }
    if (tags != nullptr)
    {
        // The fixture's own teardown runs after this body, when the manager would be gone. The
        // objects are therefore destroyed here, while it is still in place, and the list is
        // emptied so that they are not handled twice.
        for (Ref<GameObject>& go : m_Objects)
            if (go)
                QuarnEngine::Object::DestroyImmediate(go);
        m_Objects.clear();
        // The slot is emptied before the manager is destroyed, so the context never points at a
        // destroyed object.
        SetManagerInContext(kTagManagerSlot, nullptr);
        DestroySingleObject(tags);
    }
}
} // namespace MenuControlTests
} // namespace GameTests
