// The canvas UI's input modules over an input source the test sets frame by frame and a ray caster
// with fixed hits: touch and mouse pointer records, presses, clicks and click counts, drags past the
// threshold, navigation moves with their repeat, submit and cancel, and which input a frame processes.
// The engine clock is a fake one stepped by the frames, so the unscaled time moves only when they do.
#include "Runtime/Export/Tests/EventTestScripts.h"
#include "Runtime/Export/Tests/ScriptAPIFixture.h"

#include "Runtime/BaseClasses/Transform/Transform.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Misc/Tests/FakeLoopClock.h"
#include "Runtime/Misc/Tests/LoopTestManagers.h"
#include "Runtime/Scripting/Backend/ScriptingGC.h"
#include "ScriptAPI/Core/Screen.h"
#include "ScriptAPI/Core/Time.h"
#include "ScriptAPI/UI/EventSystems/EventSystem.h"
#include "ScriptAPI/UI/EventSystems/MultipleDisplayUtilities.h"
#include "ScriptAPI/UI/EventSystems/StandaloneInputModule.h"
#include "ScriptAPI/UI/Button.h"
#include "ScriptAPI/Core/RectTransform.h"
#include "ScriptAPI/Core/Transform.h"
#include "ScriptAPI/UI/RawImage.h"
#include "ScriptAPI/UIModule/Canvas.h"
#include "ScriptAPI/UIModule/CanvasRenderer.h"

#include <cmath>
#include <string>
#include <vector>

namespace InputModuleTests
{
using EventTestScripts::CallLog;
using EventTestScripts::EventRecorder;
using EventTestScripts::FixedRaycaster;
using EventTestScripts::ScriptedInput;
using QuarnEngine::TouchPhase;
using QuarnEngine::Vector2;
using QuarnEngine::UI::EventSystem;
using QuarnEngine::UI::PointerEventData;
using QuarnEngine::UI::PointerInputModule;
using QuarnEngine::UI::RaycastResult;
using QuarnEngine::UI::StandaloneInputModule;
using QuarnEngine::UI::TouchInputModule;
using ScriptRuntime::Ref;
using ScriptObject = QuarnEngine::GameObject;
using Log = std::vector<std::string>;

// An event system with a standalone module reading a scripted input source, a caster answering the
// hit a test names, a recorder on "Button" and "Other", a screen (for the cursor's lock), and the time
// and delayed-call managers on a fake clock, so frames step the unscaled time and the coroutines.
class InputModuleTest : public ScriptAPIFixtures::ScriptAPIFixture
{
public:
    void SetUp() override
    {
        ScriptAPIFixture::SetUp();
        CallLog().clear();
        m_Managers.Create(1.0 / 60.0);
        m_MadeScreenManager = GetScreenManagerPtr() == nullptr;
        if (m_MadeScreenManager)
            CreateScreenManager();

        m_SystemObject = Make("System");
        m_System = m_SystemObject->AddComponent<EventSystem>();
        m_Input = m_SystemObject->AddComponent<ScriptedInput>();
        m_Caster = Make("Caster")->AddComponent<FixedRaycaster>();
        m_Button = Make("Button");
        m_Button->AddComponent<EventRecorder>();
        m_Other = Make("Other");
        m_Other->AddComponent<EventRecorder>();
    }
    void TearDown() override
    {
        QuarnEngine::Cursor::set_lockState(QuarnEngine::CursorLockMode::None);
        if (m_MadeScreenManager)
            DestroyScreenManager();
        m_Managers.Destroy();
        ScriptAPIFixture::TearDown();
    }

    Ref<ScriptObject> Make(const char* name, const Ref<ScriptObject>& parent = {})
    {
        ::Transform* under = parent ? static_cast<::GameObject*>(parent->GetCachedPtr())->QueryComponent<::Transform>() : nullptr;
        return WrapperOf<ScriptObject>(&MakeGameObject(name, under, true));
    }
    template <class Module> Ref<Module> AddModule()
    {
        Ref<Module> module = m_SystemObject->AddComponent<Module>();
        module->set_inputOverride(m_Input);
        // A second of frames: the repeat timing starts from zero.
        Frames(60);
        CallLog().clear();
        return module;
    }
    void Over(const Ref<ScriptObject>& object)
    {
        m_Caster->m_Hits.clear();
        if (object)
        {
            RaycastResult hit{};
            hit.gameObject = object;
            m_Caster->m_Hits.push_back(hit);
        }
    }
    // One frame of `seconds`: the clock and the time manager step, the event system runs, the
    // coroutines waiting for the next frame resume, the one-frame presses are cleared.
    void Frame(double seconds = 1.0 / 60.0)
    {
        m_Clock.Advance(seconds);
        m_Managers.Time().Update();
        m_System->Update();
        m_Managers.Delayed().Update(DelayedCallManager::kDelayedFrame);
        ScriptingReachSafePoint();
        m_Input->NextFrame();
    }
    void Frames(int count, double seconds = 1.0 / 60.0)
    {
        for (int i = 0; i < count; ++i)
            Frame(seconds);
    }
    void MouseClick()
    {
        m_Input->m_MouseDown = {0};
        Frame();
        m_Input->m_MouseUp = {0};
        Frame();
    }

    FakeLoopClock m_Clock;
    LoopTestManagers m_Managers;
    bool m_MadeScreenManager = false;
    Ref<ScriptObject> m_SystemObject;
    Ref<EventSystem> m_System;
    Ref<ScriptedInput> m_Input;
    Ref<FixedRaycaster> m_Caster;
    Ref<ScriptObject> m_Button;
    Ref<ScriptObject> m_Other;
};

TEST_F(InputModuleTest, ADragStartsAtTheThresholdExactly)
{
    struct Case
    {
        float travelled;
        bool useThreshold;
        bool starts;
    };
    for (const Case& c : std::vector<Case>{{10.0f, true, true}, {9.99f, true, false}, {0.5f, false, true}})
        EXPECT_EQ(PointerInputModule::ShouldStartDrag(Vector2{0.0f, 0.0f}, Vector2{c.travelled, 0.0f}, 10.0f, c.useThreshold),
                  c.starts)
            << c.travelled;

    // Through the module: the press on the recorder, a move of 9.99 pixels, then one to 10.
    AddModule<StandaloneInputModule>();
    m_Input->m_MouseHeld = {0};
    Over(m_Button);
    m_Input->m_MouseDown = {0};
    Frame();
    m_Input->m_MousePosition = Vector2{9.99f, 0.0f};
    Frame();
    EXPECT_EQ(CallLog(), (Log{"Button:Down"}));
    m_Input->m_MousePosition = Vector2{10.0f, 0.0f};
    Frame();
    EXPECT_EQ(CallLog(), (Log{"Button:Down", "Button:BeginDrag", "Button:Drag"}));
}

TEST_F(InputModuleTest, TouchRecordsFollowTheirFingers)
{
    Ref<StandaloneInputModule> module = AddModule<StandaloneInputModule>();
    EXPECT_FALSE(static_cast<bool>(module->GetLastPointerEventData(3))) << "no record is made by asking";
    EXPECT_FALSE(module->IsPointerOverGameObject(3));

    // A finger first seen as moved counts as pressed, with no delta.
    Over(m_Button);
    m_Input->SetTouch(3, 40.0f, 50.0f, TouchPhase::Moved);
    Frame();
    Ref<PointerEventData> finger = module->GetLastPointerEventData(3);
    ASSERT_TRUE(static_cast<bool>(finger));
    EXPECT_EQ(finger->get_delta().x, 0.0f);
    EXPECT_EQ(finger->get_pressPosition().x, 40.0f);
    EXPECT_TRUE(module->IsPointerOverGameObject(3));
    EXPECT_EQ(CallLog(), (Log{"Button:Down"}));

    // Cancelled over the pressed object: no hit, so no click; the record is gone.
    m_Input->SetTouch(3, 40.0f, 50.0f, TouchPhase::Canceled);
    Frame();
    EXPECT_EQ(CallLog(), (Log{"Button:Down", "Button:Up"}));
    EXPECT_FALSE(static_cast<bool>(module->GetLastPointerEventData(3)));

    // An input source that keeps reporting a touch never releases it; the ended phase does.
    CallLog().clear();
    m_Input->SetTouch(4, 40.0f, 50.0f, TouchPhase::Began);
    Frame();
    m_Input->m_Touches.clear();
    Frames(3);
    m_Input->SetTouch(4, 40.0f, 50.0f, TouchPhase::Stationary);
    Frame();
    EXPECT_EQ(CallLog(), (Log{"Button:Down"})) << "a touch that stops being reported is not released";
    m_Input->SetTouch(4, 40.0f, 50.0f, TouchPhase::Ended);
    Frame();
    EXPECT_EQ(CallLog(), (Log{"Button:Down", "Button:Up", "Button:Click1"}));

    // Separate taps never count up.
    CallLog().clear();
    for (int tap = 0; tap < 2; ++tap)
    {
        m_Input->SetTouch(5, 40.0f, 50.0f, TouchPhase::Began);
        Frame();
        m_Input->SetTouch(5, 40.0f, 50.0f, TouchPhase::Ended);
        Frame();
    }
    EXPECT_EQ(CallLog(), (Log{"Button:Down", "Button:Up", "Button:Click1", "Button:Down", "Button:Up", "Button:Click1"}));

    // A release over another object does not click.
    CallLog().clear();
    m_Input->SetTouch(6, 40.0f, 50.0f, TouchPhase::Began);
    Frame();
    Over(m_Other);
    m_Input->SetTouch(6, 90.0f, 50.0f, TouchPhase::Ended);
    Frame();
    EXPECT_EQ(CallLog(), (Log{"Button:Down", "Button:Up"}));
}

TEST_F(InputModuleTest, MouseClicksCountUpWithinThreeTenthsOfASecond)
{
    AddModule<StandaloneInputModule>();
    Over(m_Button);
    MouseClick();
    Frames(13); // the second press 15 frames (0.25 s) after the first
    MouseClick();
    Frames(16); // 18 frames: 0.3 s
    MouseClick();
    EXPECT_EQ(CallLog(), (Log{"Button:Down", "Button:Up", "Button:Click1", "Button:Down", "Button:Up", "Button:Click2",
                              "Button:Down", "Button:Up", "Button:Click1"}));

    // An indirect touch present: it is skipped, and the mouse is not processed that frame either.
    CallLog().clear();
    m_Input->SetTouch(1, 5.0f, 5.0f, TouchPhase::Began);
    m_Input->m_Touches[0].m_Type = QuarnEngine::TouchType::Indirect;
    m_Input->m_MouseDown = {0};
    Frame();
    EXPECT_EQ(CallLog(), Log{});
}

TEST_F(InputModuleTest, ALockedCursorsPointerSitsOffScreenAndNeverDrags)
{
    Ref<StandaloneInputModule> module = AddModule<StandaloneInputModule>();
    QuarnEngine::Cursor::set_lockState(QuarnEngine::CursorLockMode::Locked);
    ASSERT_EQ(QuarnEngine::Cursor::get_lockState(), QuarnEngine::CursorLockMode::Locked);
    Over(m_Button);
    m_Input->m_MouseHeld = {0};
    m_Input->m_MouseDown = {0};
    m_Input->m_MousePosition = Vector2{30.0f, 30.0f};
    Frame();
    m_Input->m_MousePosition = Vector2{80.0f, 30.0f};
    Frame();
    Ref<PointerEventData> mouse = module->GetLastPointerEventData(PointerInputModule::kMouseLeftId);
    ASSERT_TRUE(static_cast<bool>(mouse));
    EXPECT_EQ(mouse->get_position().x, -1.0f);
    EXPECT_EQ(mouse->get_position().y, -1.0f);
    EXPECT_FALSE(static_cast<bool>(mouse->get_pointerEnter())) << "no move target";
    EXPECT_EQ(CallLog(), (Log{"Button:Down"})) << "no drag";
}

TEST_F(InputModuleTest, AHeldDirectionMovesThenRepeats)
{
    AddModule<StandaloneInputModule>();
    m_System->SetSelectedGameObject(m_Button);
    CallLog().clear();
    m_Input->m_Axes["Horizontal"] = 1.0f;
    const float start = QuarnEngine::Time::get_unscaledTime() + 0.01f;
    std::vector<int> moveFrames;
    for (int frame = 0; frame <= 75; ++frame)
    {
        const size_t before = CallLog().size();
        Frame(0.01);
        if (CallLog().size() > before)
            moveFrames.push_back(static_cast<int>(std::lround((QuarnEngine::Time::get_unscaledTime() - start) * 100.0f)));
    }
    EXPECT_EQ(moveFrames, (std::vector<int>{0, 51, 62, 73})) << "hundredths of a second after the first";
}

TEST_F(InputModuleTest, NavigationEventsGoToTheSelection)
{
    AddModule<StandaloneInputModule>();
    Ref<EventRecorder> recorder = m_Button->GetComponent<EventRecorder>();
    m_System->SetSelectedGameObject(m_Button);
    CallLog().clear();
    m_Input->m_ButtonsDown = {"Submit", "Cancel"};
    Frame();
    EXPECT_EQ(CallLog(), (Log{"Button:Submit", "Button:Cancel"}));

    CallLog().clear();
    recorder->m_UseUpdate = true;
    m_Input->m_ButtonsDown = {"Submit"};
    m_Input->m_Axes["Vertical"] = 1.0f;
    Frame();
    EXPECT_EQ(CallLog(), Log{}) << "a used update event stops navigation that frame";

    recorder->m_UseUpdate = false;
    m_System->set_sendNavigationEvents(false);
    m_Input->m_ButtonsDown = {"Submit"};
    Frame();
    EXPECT_EQ(CallLog(), Log{});
}

TEST_F(InputModuleTest, TheTouchModuleFakesTouchesWithTheMouseWithoutTouchSupport)
{
    m_Input->m_TouchSupported = false;
    Ref<TouchInputModule> module = m_SystemObject->AddComponent<TouchInputModule>();
    module->set_inputOverride(m_Input);
    module->set_forceModuleActive(true);
    Frame();
    EXPECT_EQ(m_System->get_currentInputModule().Get(), module.Get());
    EXPECT_TRUE(module->UseFakeInput());
    Over(m_Button);
    MouseClick();
    MouseClick();
    EXPECT_EQ(CallLog(), (Log{"Button:Down", "Button:Up", "Button:Click1", "Button:Down", "Button:Up", "Button:Click2"}))
        << "the mouse's record persists, so its clicks count up";
}

TEST_F(InputModuleTest, TheMousePositionMovesOnlyOutsideAShorterRendering)
{
    // One display rendering at its own size: positions pass through.
    const Vector2 mouse = QuarnEngine::UI::MultipleDisplayUtilities::GetMousePositionRelativeToMainDisplayResolution();
    const QuarnEngine::Vector3 engine = QuarnEngine::Input::get_mousePosition();
    EXPECT_EQ(mouse.x, engine.x);
    EXPECT_EQ(mouse.y, engine.y);
    Ref<PointerEventData> data = ScriptRuntime::New<PointerEventData>(m_System);
    data->set_position(Vector2{12.5f, 7.0f});
    Vector2 position{};
    EXPECT_TRUE(QuarnEngine::UI::MultipleDisplayUtilities::GetRelativeMousePositionForDrag(data, position));
    EXPECT_EQ(position.x, 12.5f) << "display 0 keeps the event's own position";
}
// A button under the module: only a left click runs its listeners (also with navigation off); a submit
// shows the pressed look, kept for the fade and dropped at once without one; a listener that switches
// the button off leaves it disabled.
TEST_F(InputModuleTest, AButtonClicksOnTheLeftButtonAndShowsASubmitPressed)
{
    using QuarnEngine::Color;
    using QuarnEngine::UI::Button;
    using QuarnEngine::UI::Selectable;
    AddModule<StandaloneInputModule>();
    Ref<ScriptObject> canvasObject = Make("Canvas");
    canvasObject->AddComponent<QuarnEngine::Canvas>();
    Ref<ScriptObject> buttonObject = Make("Start", canvasObject);
    Ref<QuarnEngine::CanvasRenderer> renderer = buttonObject->AddComponent<QuarnEngine::CanvasRenderer>();
    Ref<QuarnEngine::UI::RawImage> image = buttonObject->AddComponent<QuarnEngine::UI::RawImage>();
    Ref<Button> button = buttonObject->AddComponent<Button>();
    button->set_targetGraphic(image);
    Ref<EventRecorder> listener = m_Other->GetComponent<EventRecorder>();
    button->get_onClick()->AddListener(System::Action<>::Bind<&EventRecorder::OnButtonClicked>(listener.Get()));
    QuarnEngine::UI::ColorBlock colors = button->get_colors();
    colors.m_PressedColor = Color{0.5f, 0.25f, 0.125f, 1.0f};
    colors.m_SelectedColor = Color{0.0f, 1.0f, 0.0f, 1.0f};
    colors.m_DisabledColor = Color{0.0f, 0.0f, 1.0f, 1.0f};
    button->set_colors(colors);
    Over(buttonObject);
    // The tint is the renderer's colour, cross-faded over the fade duration; the graphic keeps its own.
    auto tint = [&renderer] { return renderer->GetColor(); };
    auto settled = [this] { Frames(8); };

    m_Input->m_MouseDown = {1};
    Frame();
    m_Input->m_MouseUp = {1};
    Frame();
    EXPECT_EQ(CallLog(), Log{}) << "a right click";
    button->set_navigationMode(Selectable::NavigationMode::None);
    MouseClick();
    EXPECT_EQ(CallLog(), Log{"Other:Listener"});

    m_System->SetSelectedGameObject(buttonObject);
    settled();
    EXPECT_NEAR(tint().g, 1.0f, 1e-6f) << "selected";
    EXPECT_NEAR(tint().r, 0.0f, 1e-6f);
    EXPECT_EQ(image->get_color(), (Color{1.0f, 1.0f, 1.0f, 1.0f})) << "the graphic's own colour";
    CallLog().clear();
    m_Input->m_ButtonsDown = {"Submit"};
    Frame();
    EXPECT_EQ(CallLog(), Log{"Other:Listener"});
    EXPECT_EQ(button->get_currentSelectionState(), Selectable::SelectionState::Selected);
    int pressedFrame = 1;
    for (; pressedFrame < 20 && std::fabs(tint().r - 0.5f) > 1e-6f; ++pressedFrame)
        Frame();
    EXPECT_NEAR(pressedFrame, 6, 1) << "pressed once the 0.1 s fade at 60 frames a second is over";
    settled();
    EXPECT_NEAR(tint().g, 1.0f, 1e-6f) << "then selected again";

    colors.m_FadeDuration = 0.0f;
    button->set_colors(colors);
    m_Input->m_ButtonsDown = {"Submit"};
    Frame();
    EXPECT_NEAR(tint().g, 1.0f, 1e-6f) << "no fade: the current state's look at once";

    listener->m_DisableOnClick = button;
    colors.m_FadeDuration = 0.1f;
    button->set_colors(colors);
    m_Input->m_ButtonsDown = {"Submit"};
    Frame();
    settled();
    EXPECT_EQ(button->get_currentSelectionState(), Selectable::SelectionState::Disabled);
    EXPECT_NEAR(tint().b, 1.0f, 1e-6f) << "disabled, not pressed";
    EXPECT_NEAR(tint().r, 0.0f, 1e-6f);

    // The multiplier scales every component, unclamped; disabling the control drops the tint to white
    // at once.
    colors.m_ColorMultiplier = 2.0f;
    button->set_colors(colors);
    settled();
    EXPECT_NEAR(tint().b, 2.0f, 1e-6f);
    EXPECT_NEAR(tint().a, 2.0f, 1e-6f);
    button->set_enabled(false);
    EXPECT_EQ(tint(), (Color{1.0f, 1.0f, 1.0f, 1.0f}));
}

// The state a control shows from the pointer and selection flags (a right button changes nothing);
// turning it off while selected clears the selection.
TEST_F(InputModuleTest, ASelectableShowsItsStateByPointerAndSelection)
{
    using QuarnEngine::UI::Selectable;
    using State = Selectable::SelectionState;
    AddModule<StandaloneInputModule>();
    Ref<ScriptObject> object = Make("Control");
    Ref<Selectable> control = object->AddComponent<Selectable>();
    // Presses then select nothing, so the table sets the selection alone.
    control->set_navigationMode(Selectable::NavigationMode::None);
    Ref<PointerEventData> left = ScriptRuntime::New<PointerEventData>(m_System);
    Ref<PointerEventData> right = ScriptRuntime::New<PointerEventData>(m_System);
    right->set_button(PointerEventData::InputButton::Right);
    struct Case
    {
        const char* name;
        bool inside;
        bool down;
        bool selected;
        State expected;
    };
    const Case cases[] = {
        {"nothing", false, false, false, State::Normal},
        {"pointer over", true, false, false, State::Highlighted},
        {"selected", false, false, true, State::Selected},
        {"selected under the pointer", true, false, true, State::Selected},
        {"pressed", true, true, false, State::Pressed},
        {"pressed while selected", true, true, true, State::Pressed},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_System->SetSelectedGameObject(Ref<ScriptObject>());
        control->OnPointerUp(left);
        control->OnPointerExit(left);
        if (c.inside)
            control->OnPointerEnter(left);
        if (c.down)
            control->OnPointerDown(left);
        if (c.selected)
            m_System->SetSelectedGameObject(object);
        EXPECT_EQ(control->get_currentSelectionState(), c.expected);
        control->OnPointerUp(right);
        EXPECT_EQ(control->get_currentSelectionState(), c.expected) << "a right button's release changes nothing";
    }
    control->OnPointerUp(left);
    m_System->SetSelectedGameObject(Ref<ScriptObject>());

    m_System->SetSelectedGameObject(object);
    control->set_interactable(false);
    EXPECT_TRUE(m_System->get_currentSelectedGameObject().IsNull()) << "turned off while selected";
    EXPECT_EQ(control->get_currentSelectionState(), State::Disabled);
}
// Navigation through move events: the nearest control ahead; of two equally good ones the one enabled
// first; a control level with the edge moved from is not ahead; Explicit mode answers its neighbour as
// stored, even one that is not interactable.
TEST_F(InputModuleTest, AMoveSelectsTheNeighbourAhead)
{
    using QuarnEngine::UI::Selectable;
    AddModule<StandaloneInputModule>();
    auto control = [this](const char* name, float x, float y) {
        Ref<ScriptObject> object = Make(name);
        object->get_transform()->set_localPosition(QuarnEngine::Vector3{x, y, 0.0f});
        ScriptRuntime::Cast<QuarnEngine::RectTransform>(object->get_transform())->set_sizeDelta(Vector2{100.0f, 100.0f});
        return object->AddComponent<Selectable>();
    };
    Ref<Selectable> a = control("A", 0.0f, 0.0f);
    Ref<Selectable> b = control("B", 200.0f, 50.0f);
    Ref<Selectable> c = control("C", 200.0f, -50.0f);
    EXPECT_EQ(a->FindSelectableOnRight().Get(), b.Get()) << "a tie: the one enabled first";
    EXPECT_FALSE(static_cast<bool>(a->FindSelectableOnUp())) << "B is level with A's top edge";
    EXPECT_FALSE(static_cast<bool>(a->FindSelectableOnLeft()));

    m_System->SetSelectedGameObject(a->get_gameObject());
    m_Input->m_Axes["Horizontal"] = 1.0f;
    Frame();
    EXPECT_EQ(m_System->get_currentSelectedGameObject().Get(), b->get_gameObject().Get());

    b->set_navigationMode(Selectable::NavigationMode::Vertical);
    EXPECT_FALSE(static_cast<bool>(b->FindSelectableOnLeft())) << "no horizontal navigation";
    EXPECT_EQ(b->FindSelectableOnDown().Get(), c.Get());
    Selectable::Navigation explicitLinks = Selectable::Navigation::get_defaultNavigation();
    explicitLinks.m_Mode = Selectable::NavigationMode::Explicit;
    explicitLinks.m_SelectOnUp = c;
    a->set_navigation(explicitLinks);
    c->set_interactable(false);
    EXPECT_EQ(a->FindSelectableOnUp().Get(), c.Get());
    EXPECT_FALSE(static_cast<bool>(a->FindSelectableOnRight())) << "no link stored";
}
} // namespace InputModuleTests
