// GUI windows over the real dispatch: registration and destruction, focus and order on clicks, which
// window an event reaches (capture, hover), MoveWindow, Tab inside a focused window, and the script
// side's window call (the skin put back, the force rect's fixed top group).
#include "Modules/IMGUI/GUIWindows.h"

#include "Modules/IMGUI/Tests/GUIDispatchFixture.h"
#include "Modules/IMGUI/Tests/GUIPassRunner.h"
#include "ScriptAPI/Core/ScriptableObject.h"
#include "ScriptAPI/IMGUI/Event.h"
#include "ScriptAPI/IMGUI/GUI.h"
#include "ScriptAPI/IMGUI/GUIAutoLayout.h"
#include "ScriptAPI/IMGUI/GUILayoutUtility.h"
#include "ScriptAPI/IMGUI/GUISkin.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <vector>

namespace GUIDispatchTests
{
namespace
{
using QuarnEngine::EventType;
using QuarnEngine::FocusType;
using QuarnEngine::GUI;
using QuarnEngine::GUIContent;
using QuarnEngine::GUILayoutUtility;
using QuarnEngine::GUIStyle;
using QuarnEngine::GUIUtility;
using QuarnEngine::Rect;

// Has the type of the input's character field, through which the Tab key press is sent.
constexpr uint16_t kTab = 9;
// The first of a small range of hints: the Tab test also uses the next two, so that its three
// controls have different ones.
constexpr int32_t kWindowHint = 41;

// Runs a described set of windows through real passes. Register stores the windows and wraps their
// bodies as window functions; Run then queues the inputs, shows the windows from the probe's body
// on each pass and collects the rectangles handed back. Register comes before Run, and one
// registration serves as many runs as a test needs.
class GUIWindowTest : public GUIDispatchTest
{
protected:
    void SetUp() override
    {
        GUIDispatchTest::SetUp();
        GameObject& gameObject = MakeGameObject("windows");
        WrapperOf<QuarnEngine::GameObject>(&gameObject)->AddComponent<IMGUITests::GUIControlProbe>();
    }
    // The order matters. Several tests press without releasing, so the hot control is reset first;
    // then an empty registration and a run give the layout pass that destroys windows no longer
    // registered, and only after that does the base class tear down.
    void TearDown() override
    {
        IMGUITests::GUIControlBody() = nullptr;
        m_Functions.clear();
        GetGUIState().m_SharedState->m_HotControl = 0;
        // The windows go with their script references while the scripts are still loaded.
        Register({});
        Run({});
        GUIDispatchTest::TearDown();
    }

    struct Input
    {
        InputEventType type;
        float x = 0.0f;
        float y = 0.0f;
        uint16_t character = 0;
        float dx = 0.0f;
        float dy = 0.0f;
    };

    struct Window
    {
        int32_t id;
        Rect rect;
        // Runs inside the window function with the event's raw type.
        std::function<void(EventType)> body;
    };

    // The behaviour registers these windows in every OnGUI call, then runs the extra body.
    void Register(std::vector<Window> windows, std::function<void(EventType)> behaviour = nullptr)
    {
        // Ids have to be distinct within one call: the functions are kept by id, so a repeated id
        // would replace the function of the earlier window.
        m_Windows = std::move(windows);
        m_Behaviour = std::move(behaviour);
        m_Functions.clear();
        for (const Window& window : m_Windows)
        {
            // The window function holds a copy of the body, so it does not depend on the stored
            // windows, which the next Register replaces.
            const std::function<void(EventType)> body = window.body;
            m_Functions[window.id] = GUI::WindowFunction::FromLambda([body](int32_t) {
                if (body)
                    body(QuarnEngine::Event::get_current()->get_rawType());
            });
        }
    }
    // A repaint, then the queued inputs (a layout pass before each).
    void Run(const std::vector<Input>& inputs)
    {
        // Queuing alone runs nothing; the inputs wait until the repaint below is done. One input
        // therefore gives four calls of the body: layout, repaint, layout, input.
        for (const Input& input : inputs)
        {
            InputEvent event(0);
            event.type = input.type;
            event.mousePosition = Vector2f(input.x, input.y);
            event.character = input.character;
            event.delta = Vector2f(input.dx, input.dy);
            GetGUIEventManager().QueueEvent(event);
        }
        IMGUITests::GUIControlBody() = [this] {
            const EventType type = QuarnEngine::Event::get_current()->get_rawType();
            // Taken by reference because the rectangle may be replaced below for the next pass.
            for (Window& window : m_Windows)
            {
                // This call registers the window and returns its rectangle; the window function
                // runs in the windows' own turn, not inside this body.
                const Rect returned = GUI::ShowWindow(window.id, window.rect, m_Functions[window.id],
                                                      GUIContent::get_none(), GUIStyle::get_emptyStyle());
                // Neither Register nor Run clears these, so they grow over the runs of a test, one
                // entry per pass.
                m_Returned[window.id].push_back(returned);
                if (m_KeepReturnedRect)
                    window.rect = returned;
            }
            if (m_Behaviour)
                m_Behaviour(type);
        };
        IMGUITests::RepaintThenQueuedEvents();
        // The body captures this fixture, so it is taken out again as soon as the passes are done.
        IMGUITests::GUIControlBody() = nullptr;
    }
    static GUIWindowList* List() { return GetGUIManager()->GetKeyboardState(0).windows; }
    // The front window comes first. Without a window list the result is empty.
    static std::vector<int32_t> Order()
    {
        std::vector<int32_t> ids;
        if (List() != nullptr)
            for (const GUIWindow* window : List()->windows)
                ids.push_back(window->id);
        return ids;
    }
    // Gives -1 both when there is no list and when no window has the focus.
    static int32_t Focused() { return List() != nullptr ? List()->focused : -1; }

    std::vector<Window> m_Windows;
    std::function<void(EventType)> m_Behaviour;
    std::map<int32_t, Ref<GUI::WindowFunction>> m_Functions;
    std::map<int32_t, std::vector<Rect>> m_Returned;
    // Registers each window with the rect it returned last, as a script keeping it does.
    bool m_KeepReturnedRect = false;
};

TEST_F(GUIWindowTest, AWindowNotRegisteredAgainIsDestroyedAtTheNextLayoutAndTakesItsFocus)
{
    Register({{1, Rect{0, 0, 100, 100}, nullptr}, {2, Rect{200, 0, 100, 100}, nullptr}});
    Run({{InputEventType::MouseDown, 10, 10}});
    EXPECT_EQ(Order(), (std::vector<int32_t>{1, 2}));
    EXPECT_EQ(Focused(), 1);
    // Leaves window 1 out. The layout pass at the start of the next run notices that and destroys
    // it, and the focus it had goes to no other window.
    Register({{2, Rect{200, 0, 100, 100}, nullptr}});
    Run({});
    EXPECT_EQ(Order(), (std::vector<int32_t>{2}));
    EXPECT_EQ(Focused(), -1);
}

TEST_F(GUIWindowTest, AClickBringsAWindowToTheFrontWithFocusAndAClickOutsideClearsIt)
{
    Register({{1, Rect{0, 0, 100, 100}, nullptr}, {2, Rect{50, 50, 100, 100}, nullptr}});
    struct Step
    {
        float x, y;
        std::vector<int32_t> order;
        int32_t focused;
    };
    // The steps build on each other. Only window 2 covers (120, 120), so it comes to the front;
    // (60, 60) lies in both and stays with it; (10, 10) is in window 1 alone and swaps the order.
    // At (300, 300) there is no window, so the focus is cleared but the order stays.
    const Step steps[] = {
        {120, 120, {2, 1}, 2},
        {60, 60, {2, 1}, 2}, // the overlap belongs to the front window
        {10, 10, {1, 2}, 1},
        {300, 300, {1, 2}, -1},
    };
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.x);
        Run({{InputEventType::MouseDown, step.x, step.y}, {InputEventType::MouseUp, step.x, step.y}});
        EXPECT_EQ(Order(), step.order);
        EXPECT_EQ(Focused(), step.focused);
    }
}

TEST_F(GUIWindowTest, EventsReachTheWindowUnderTheMouseOrWhileCapturedTheFocusedOne)
{
    std::vector<std::pair<int32_t, EventType>> reached;
    // Makes the body for one window; the id is captured by value, so each window reports under its
    // own, while all write into the same list.
    const auto body = [&](int32_t id) {
        return [&reached, id](EventType type) {
            if (type == EventType::Layout || type == EventType::Repaint)
                return;
            reached.emplace_back(id, type);
            // A press inside takes the capture, as a control would.
            const int32_t control = GUIUtility::GetControlID(kWindowHint, FocusType::Passive);
            // The hot control is what captures the mouse: until the release sets it back to 0,
            // events go to the focused window wherever the mouse is.
            if (type == EventType::MouseDown)
                GUIUtility::set_hotControl(control);
            if (type == EventType::MouseUp)
                GUIUtility::set_hotControl(0);
        };
    };
    Register({{1, Rect{0, 0, 100, 100}, body(1)}, {2, Rect{200, 0, 100, 100}, body(2)}});
    Run({{InputEventType::MouseDown, 10, 10},
         {InputEventType::MouseDrag, 250, 50},
         {InputEventType::MouseUp, 250, 50},
         {InputEventType::MouseDrag, 250, 50}});
    // The first drag and the release happen at (250, 50), over window 2, but reach window 1, which
    // took the press. The last drag is at the same place and reaches window 2, as nothing is
    // captured any more.
    const std::vector<std::pair<int32_t, EventType>> expected = {
        {1, EventType::MouseDown}, {1, EventType::MouseDrag}, {1, EventType::MouseUp}, {2, EventType::MouseDrag}};
    // An exception raised in a window function is looked for in the log first, since it would also
    // explain a list that is too short.
    EXPECT_FALSE(m_Log.HasEntryContaining("Exception")) << m_Log.GetConsoleText().c_str();
    EXPECT_EQ(reached, expected) << "captured, window 2's drag goes to the focused window 1";
}

TEST_F(GUIWindowTest, OnlyTheWindowUnderTheMouseHoversAndBehavioursDoNotWhileItIsOverOne)
{
    std::map<std::string, bool> hover;
    const auto body = [&](const char* name) {
        return [&hover, name](EventType type) {
            if (type == EventType::Repaint)
                hover[name] = GetGUIState().m_SharedState->m_HoverAllowed;
        };
    };
    Register({{1, Rect{0, 0, 100, 100}, body("window under the mouse")},
              {2, Rect{200, 0, 100, 100}, body("other window")}},
             [&](EventType type) {
                 if (type == EventType::Repaint)
                     hover["behaviour"] = GetGUIState().m_SharedState->m_HoverAllowed;
             });
    // Moves the mouse over window 1. The repaint of this run comes before the drag, so what it
    // notes is still for the old mouse position; the repaint of the second run overwrites all
    // three entries.
    Run({{InputEventType::MouseDrag, 10, 10}});
    Run({});
    const std::map<std::string, bool> expected = {
        {"behaviour", false}, {"other window", false}, {"window under the mouse", true}};
    EXPECT_EQ(hover, expected);
    EXPECT_TRUE(GetGUIState().m_SharedState->m_HoverAllowed) << "hover is allowed again after the windows";
}

TEST_F(GUIWindowTest, MoveWindowThenTheOldRectKeepsTheMovedRectForOneRegistration)
{
    const Rect old{0, 0, 100, 100};
    const Rect moved{30, 40, 100, 100};
    int32_t calls = 0;
    // The body shows the window before it calls this, so the move made on the first pass can only
    // be seen by the registration on the second.
    Register({{1, old, nullptr}}, [&](EventType) {
        if (calls++ == 0)
            GUILayoutUtility::Internal_MoveWindow(1, moved);
    });
    // The press hits neither rectangle. It is there for the two further passes it brings.
    Run({{InputEventType::MouseDown, 500, 500}});
    std::vector<float> xs;
    for (const Rect& rect : m_Returned[1])
        xs.push_back(rect.get_x());
    // Four passes: the first returns the old x of 0, the second the moved 30 although the old
    // rectangle was passed in, and from the third on the passed rectangle applies again.
    EXPECT_EQ(xs, (std::vector<float>{0, 30, 0, 0}));
    ASSERT_NE(List()->Find(1), nullptr);
    EXPECT_EQ(List()->Find(1)->rect.x, 0.0f);
    GUIState& state = GetGUIState();
    // GetWindowRect searches the list the state points to. No pass is running here, so the test
    // sets the pointer by hand and puts it back to null afterwards.
    state.m_Windows = List();
    EXPECT_EQ(GetWindowRect(state, 1).x, 0.0f);
    EXPECT_EQ(GetWindowRect(state, 7), Rectf(0.0f, 0.0f, 0.0f, 0.0f)) << "no such window";
    state.m_Windows = nullptr;
}

TEST_F(GUIWindowTest, DraggingAWindowsDragAreaMovesTheWindowByTheMouse)
{
    // Without this the unchanged rectangle would be registered again and pull the window back
    // after the drag.
    m_KeepReturnedRect = true;
    Register({{1, Rect{10, 10, 100, 100}, [](EventType) { GUI::DragWindow(Rect{0, 0, 100, 20}); }}});
    // The drag area is relative to the window, so the press at (15, 15) falls on (5, 5) in it. The
    // held drag adds (30, 20) to (10, 10), giving (40, 30). The last drag lies over the moved
    // window too, but after the release, so its (45, 55) is not added.
    Run({{InputEventType::MouseDown, 15, 15},
         {InputEventType::MouseDrag, 45, 35, 0, 30, 20},
         {InputEventType::MouseUp, 45, 35},
         {InputEventType::MouseDrag, 90, 90, 0, 45, 55}});
    const Rect rect = m_Returned[1].back();
    EXPECT_EQ(rect.get_x(), 40.0f);
    EXPECT_EQ(rect.get_y(), 30.0f) << "only the drag while held moved it";
}

TEST_F(GUIWindowTest, TabInAFocusedWindowWalksOnlyItsOwnControls)
{
    std::vector<int32_t> windowIds;
    Register({{1, Rect{0, 0, 100, 100},
               [&](EventType type) {
                   const int32_t first = GUIUtility::GetControlID(kWindowHint, FocusType::Keyboard);
                   const int32_t second = GUIUtility::GetControlID(kWindowHint + 1, FocusType::Keyboard);
                   // Noted on the layout event, which comes before each input, so the ids are
                   // known by the time the keys are checked.
                   if (type == EventType::Layout)
                       windowIds = {first, second};
               }}},
             [](EventType) { GUIUtility::GetControlID(kWindowHint + 2, FocusType::Keyboard); });
    // The press gives window 1 the focus, which the Tab after it needs. With no control focused
    // yet, Tab picks the window's first one and not the behaviour's control outside it.
    Run({{InputEventType::MouseDown, 10, 10}, {InputEventType::KeyDown, 10, 10, kTab}});
    ASSERT_EQ(windowIds.size(), 2u);
    EXPECT_EQ(KeyboardControl(), windowIds[0]);
    // The focus lasts from the run before, so this Tab moves on from the first control to the
    // second.
    Run({{InputEventType::KeyDown, 10, 10, kTab}});
    EXPECT_EQ(KeyboardControl(), windowIds[1]);
}

TEST_F(GUIWindowTest, AWindowFunctionsSkinChangeEndsWithTheWindow)
{
    Ref<QuarnEngine::ScriptableObject> made =
        QuarnEngine::ScriptableObject::CreateInstance(ScriptRuntime::TypeOf<QuarnEngine::GUISkin>());
    ASSERT_FALSE(made.IsNull());
    Keep(static_cast<::Object*>(made->GetCachedPtr()));
    const Ref<QuarnEngine::GUISkin> other = ScriptRuntime::Cast<QuarnEngine::GUISkin>(made);
    std::vector<bool> behaviourOnOther;
    // The window changes the skin and does not put it back; the behaviour notes on each pass
    // whether it sees that skin.
    Register({{1, Rect{0, 0, 100, 100}, [&](EventType) { GUI::set_currentSkin(other); }}},
             [&](EventType) { behaviourOnOther.push_back(GUI::get_currentSkin().Get() == other.Get()); });
    Run({{InputEventType::MouseDown, 10, 10}});
    // Layout, repaint, layout and press. On the press the window function runs ahead of the
    // behaviour, so a skin left in place would show up there.
    ASSERT_EQ(behaviourOnOther.size(), 4u);
    EXPECT_EQ(behaviourOnOther, (std::vector<bool>{false, false, false, false}))
        << "the mouse press ran the window just before the behaviour";
}

TEST_F(GUIWindowTest, AForceRectGivesTheWindowsTopGroupFixedOptionsOnTheLayoutEvent)
{
    for (const bool force : {true, false})
    {
        SCOPED_TRACE(force);
        std::vector<float> limits;
        // The layout event is the only one on which the group's limits are noted, so the list
        // stays empty if the window function is never reached.
        const auto function = GUI::WindowFunction::FromLambda([&](int32_t) {
            if (QuarnEngine::Event::get_current()->get_rawType() != EventType::Layout)
                return;
            const Ref<QuarnEngine::GUILayoutGroup> top = GUILayoutUtility::get_activeCache()->currentGroup;
            limits = {top->minimumWidth, top->maximumWidth, top->minimumHeight, top->maximumHeight};
        });
        Register({});
        IMGUITests::GUIControlBody() = [&] {
            GUI::ShowWindowWithSkin(5, Rect{0, 0, 120, 80}, function, GUIContent::get_none(),
                                    GUIStyle::get_emptyStyle(), GUI::get_currentSkin(), force);
        };
        IMGUITests::RepaintThenQueuedEvents();
        IMGUITests::GUIControlBody() = nullptr;
        // In the order minimum and maximum width, then minimum and maximum height. Forcing makes
        // each pair equal to the window's 120 x 80; otherwise all four stay at 0.
        const std::vector<float> expected =
            force ? std::vector<float>{120, 120, 80, 80} : std::vector<float>{0, 0, 0, 0};
        EXPECT_EQ(limits, expected);
    }
}

TEST_F(GUIWindowTest, ALaidOutWindowTakesTheNativeRectAndLaysItsContentsOutFromItsCorner)
{
    std::vector<Rect> reserved;
    Rect group{};
    const auto function = GUI::WindowFunction::FromLambda([&](int32_t) {
        // Called on each event, ahead of the return below: the layout event has to record the
        // entry for the repaint to get its place. What it returns during layout is not a placed
        // rectangle, so that one is not kept.
        const Rect rect = GUILayoutUtility::ReserveRect(50.0f, 30.0f, GUIStyle::get_emptyStyle(),
                                                        Ref<QuarnEngine::LayoutOptionArray>());
        if (QuarnEngine::Event::get_current()->get_rawType() == EventType::Layout)
            return;
        reserved.push_back(rect);
        group = GUILayoutUtility::get_activeCache()->currentGroup->placedRect;
    });
    Register({});
    Rect returned{};
    IMGUITests::GUIControlBody() = [&] {
        returned = QuarnEngine::GUIAutoLayout::ShowWindow(3, Rect{10, 20, 200, 100}, function,
                                                          GUIContent::get_none(), GUIStyle::get_emptyStyle(),
                                                          Ref<QuarnEngine::LayoutOptionArray>());
    };
    IMGUITests::RepaintThenQueuedEvents();
    IMGUITests::GUIControlBody() = nullptr;
    ASSERT_EQ(reserved.size(), 1u) << "the repaint";
    EXPECT_EQ(reserved[0].get_x(), 0.0f);
    EXPECT_EQ(reserved[0].get_y(), 0.0f);
    EXPECT_EQ(reserved[0].get_width(), 200.0f) << "the empty style stretches across the window";
    // The group carries the window's own position, while the rectangle reserved in it starts at 0:
    // contents are placed relative to the window's corner.
    EXPECT_EQ(group.get_x(), 10.0f);
    EXPECT_EQ(group.get_width(), 200.0f) << "the window's rect, within its fixed limits";
    EXPECT_EQ(returned.get_x(), 10.0f);
    ASSERT_NE(List()->Find(3), nullptr);
    EXPECT_EQ(List()->Find(3)->rect, Rectf(10.0f, 20.0f, 200.0f, 100.0f)) << "handed back unchanged";
}

TEST_F(GUIWindowTest, WindowsTakeTheirTurnBetweenTheBehavioursOfDepthOneAndAboveAndThoseBelow)
{
    // A second behaviour, behind the windows. The one that registers the window sets itself to
    // depth 0, so there is a behaviour on either side of them.
    Add("depth 2", 2);
    const auto record = [](const char* label) {
        GUICallRecord call;
        call.label = label;
        call.type = static_cast<int32_t>(GetGUIState().GetCurrentEvent().type);
        Record::s_Calls.push_back(call);
    };
    Register({{1, Rect{0, 0, 100, 100}, [&](EventType) { record("window"); }}},
             [&](EventType) {
                 GUI::set_depth(0);
                 record("depth 0");
             });
    Run({{InputEventType::MouseDown, 10, 10}});
    std::vector<std::string> press;
    std::vector<std::string> repaint;
    // Layout calls are left out; the press and the repaint are compared apart because they run in
    // opposite orders, the press from front to back and the repaint from back to front, so that
    // what is in front is drawn last.
    for (const std::string& call : Calls())
    {
        if (call.ends_with(":MouseDown"))
            press.push_back(call);
        else if (call.ends_with(":Repaint"))
            repaint.push_back(call);
    }
    EXPECT_EQ(press, (std::vector<std::string>{"depth 0:MouseDown", "window:MouseDown", "depth 2:MouseDown"}));
    EXPECT_EQ(repaint, (std::vector<std::string>{"depth 2:Repaint", "window:Repaint", "depth 0:Repaint"}));
}
} // namespace
} // namespace GUIDispatchTests
