// The canvas UI package as the library's controls use it: the event system's selection, a selectable
// control's states and tint, screen-point conversions of an overlay canvas, and the typed safe invokes.
#include "Libraries/StandardScripts/Tests/CanvasUiFixture.h"
#include "Libraries/StandardScripts/Utilities/ActionExtensions.h"
#include "ScriptAPI/UIModule/RectTransformUtility.h"
#include "ScriptAPI/UI/Image.h"
#include "ScriptAPI/UIModule/CanvasRenderer.h"
#include "ScriptAPI/UI/Selectable.h"

namespace StandardScriptsTests
{
using QuarnEngine::Color;
using QuarnEngine::GameObject;
using QuarnEngine::RectTransform;
using QuarnEngine::RectTransformUtility;
using QuarnEngine::Vector2;
using QuarnEngine::Vector3;
using QuarnEngine::UI::ColorBlock;
using QuarnEngine::UI::EventSystem;
using QuarnEngine::UI::Image;
using QuarnEngine::UI::Selectable;
using State = QuarnEngine::UI::Selectable::SelectionState;

class CanvasUiTest : public CanvasUiFixture
{
protected:
    // Makes a control whose target graphic is an image on the same object, so a change of state
    // shows in the colour of that object's canvas renderer.
    Ref<Selectable> MakeSelectable(const char* name)
    {
        Ref<GameObject> go = Make(name);
        go->AddComponent<QuarnEngine::CanvasRenderer>();
        Ref<Selectable> selectable = go->AddComponent<Selectable>();
        selectable->set_targetGraphic(go->AddComponent<Image>());
        return selectable;
    }
};

TEST_F(CanvasUiTest, CurrentIsTheFirstEnabledSystemWhenSeveralExist)
{
    Ref<EventSystem> second = Make("Second")->AddComponent<EventSystem>();
    // The fixture's system was enabled first, so adding a second enabled one doesn't take its
    // place.
    EXPECT_EQ(EventSystem::get_current(), m_EventSystem);
    // Disabling the current system hands its role to the next enabled one; once that is disabled
    // too, there is no current system and the result is null.
    m_EventSystem->set_enabled(false);
    EXPECT_EQ(EventSystem::get_current(), second);
    second->set_enabled(false);
    EXPECT_TRUE(EventSystem::get_current().IsNull());
    // Goes back to the enabled system that SetUp provides.
    m_EventSystem->set_enabled(true);
}

TEST_F(CanvasUiTest, PreviousSelectionIsDeselectedWhenAnotherIsSelected)
{
    Ref<Selectable> first = MakeSelectable("First");
    Ref<Selectable> second = MakeSelectable("Second");
    // Selecting through the control also sets the event system's selected object, so both ways of
    // selecting share one state.
    first->Select();
    EXPECT_EQ(m_EventSystem->get_currentSelectedGameObject(), first->get_gameObject());
    EXPECT_EQ(first->get_currentSelectionState(), State::Selected);
    // Selecting the second object is enough: the event system deselects the first one itself.
    m_EventSystem->SetSelectedGameObject(second->get_gameObject());
    EXPECT_EQ(first->get_currentSelectionState(), State::Normal);
    EXPECT_EQ(second->get_currentSelectionState(), State::Selected);
    // An empty reference clears the selection and returns the selected control to Normal.
    m_EventSystem->SetSelectedGameObject(Ref<GameObject>());
    EXPECT_EQ(second->get_currentSelectionState(), State::Normal);
    EXPECT_TRUE(m_EventSystem->get_currentSelectedGameObject().IsNull());
}

TEST_F(CanvasUiTest, PressTintsTheTargetGraphicAndSelectsWhenThePrimaryButtonGoesDown)
{
    Ref<Selectable> control = MakeSelectable("Control");
    EXPECT_EQ(control->get_transition(), Selectable::Transition::ColorTint);
    EXPECT_TRUE(control->get_interactable());
    // The tints expected further down, 200/255 for pressed and 245/255 for selected, come from
    // this default block.
    EXPECT_TRUE(control->get_colors().Equals(ColorBlock::get_defaultColorBlock()));
    Ref<Image> image = control->get_gameObject()->GetComponent<Image>();
    // The tint is the renderer's colour; without a fade it changes at once.
    ColorBlock instant = control->get_colors();
    // The block is a copy, so the change takes effect only through set_colors. With a fade left
    // in, the checks straight after each event would read a colour on its way to the target.
    instant.m_FadeDuration = 0.0f;
    control->set_colors(instant);
    // Reads the renderer anew at each call, so it gives the colour after the latest event.
    auto tint = [&image] { return image->get_canvasRenderer()->GetColor(); };

    Ref<QuarnEngine::UI::PointerEventData> right = Pointer(0.0f, 0.0f);
    right->set_button(QuarnEngine::UI::PointerEventData::InputButton::Right);
    // Only the primary button presses a control; the right one leaves it Normal.
    control->OnPointerDown(right);
    EXPECT_EQ(control->get_currentSelectionState(), State::Normal);

    control->OnPointerDown(Pointer(0.0f, 0.0f));
    EXPECT_EQ(control->get_currentSelectionState(), State::Pressed);
    EXPECT_EQ(m_EventSystem->get_currentSelectedGameObject(), control->get_gameObject());
    EXPECT_FLOAT_EQ(tint().r, 200.0f / 255.0f);
    control->OnPointerUp(Pointer(0.0f, 0.0f));
    // Pressing has also selected the control, so on release it goes to Selected rather than back
    // to Normal.
    EXPECT_EQ(control->get_currentSelectionState(), State::Selected);
    EXPECT_FLOAT_EQ(tint().r, 245.0f / 255.0f);

    ColorBlock colors = control->get_colors();
    // The multiplier applies to each channel: red 0.25 * 2 = 0.5 and blue 1 * 2 = 2, which is not
    // cut off at 1.
    colors.m_SelectedColor = Color{0.25f, 0.5f, 1.0f, 1.0f};
    colors.m_ColorMultiplier = 2.0f;
    control->set_colors(colors); // refreshes the shown state
    EXPECT_FLOAT_EQ(tint().r, 0.5f);
    EXPECT_FLOAT_EQ(tint().b, 2.0f);

    control->set_transition(Selectable::Transition::None);
    // With the colour transition still on, this would change the tint from the selected colour to
    // the normal one.
    control->OnDeselect(Pointer(0.0f, 0.0f));
    EXPECT_FLOAT_EQ(tint().r, 0.5f); // no transition: the renderer keeps its tint
}

TEST_F(CanvasUiTest, OverlayPointsConvertIntoTheRectangleWhenItIsMovedAndTurned)
{
    Ref<RectTransform> rect = MakeRect("Panel");
    rect->set_sizeDelta(Vector2{200.0f, 100.0f});
    rect->set_pivot(Vector2{0.0f, 0.0f});
    rect->get_transform()->set_position(Vector3{100.0f, 50.0f, 7.0f});
    struct Case
    {
        Vector2 screen;
        float x, y;
        bool inside;
    };
    // With the pivot at the lower left corner on (100, 50), the local point is the screen point
    // minus that: (250, 120) gives (150, 70). The rectangle covers 0 to 200 and 0 to 100, so x =
    // -1 and y = 101 are each just outside.
    for (const Case& c : {Case{{100.0f, 50.0f}, 0.0f, 0.0f, true}, Case{{250.0f, 120.0f}, 150.0f, 70.0f, true},
                          Case{{99.0f, 60.0f}, -1.0f, 10.0f, false}, Case{{150.0f, 151.0f}, 50.0f, 101.0f, false}})
    {
        SCOPED_TRACE(c.screen.x);
        // Filled with values that no case expects, so a conversion that left its output untouched
        // would be noticed.
        Vector2 local{9.0f, 9.0f};
        // Succeeds for points outside the rectangle too, since it asks only for a point in the
        // rectangle's plane. Being inside is the separate check below.
        EXPECT_TRUE(RectTransformUtility::ScreenPointToLocalPointInRectangle(rect, c.screen, {}, local));
        EXPECT_NEAR(local.x, c.x, 1e-3f);
        EXPECT_NEAR(local.y, c.y, 1e-3f);
        EXPECT_EQ(RectTransformUtility::RectangleContainsScreenPoint(rect, c.screen, {}), c.inside);
    }
    rect->get_transform()->set_rotation(QuarnEngine::Quaternion::Euler(0.0f, 0.0f, 90.0f));
    Vector2 local;
    // Relative to the pivot the point is (0, 10). A quarter turn about z points the rectangle's
    // own x axis up the screen, so that becomes (10, 0) in local space.
    EXPECT_TRUE(RectTransformUtility::ScreenPointToLocalPointInRectangle(rect, Vector2{100.0f, 60.0f}, {}, local));
    EXPECT_NEAR(local.x, 10.0f, 1e-3f);
    EXPECT_NEAR(local.y, 0.0f, 1e-3f);

    // Edge on to the view: no point of the screen lies in its plane.
    rect->get_transform()->set_rotation(QuarnEngine::Quaternion::Euler(0.0f, 90.0f, 0.0f));
    // Filled again to show that a failed conversion doesn't leave the output alone but sets it to
    // zero.
    local = Vector2{9.0f, 9.0f};
    EXPECT_FALSE(RectTransformUtility::ScreenPointToLocalPointInRectangle(rect, Vector2{100.0f, 60.0f}, {}, local));
    EXPECT_EQ(local.x, 0.0f);
    EXPECT_EQ(local.y, 0.0f);

    // Without a camera, world x and y are taken as screen coordinates unchanged, as on an overlay
    // canvas.
    Vector2 screen = RectTransformUtility::WorldToScreenPoint({}, Vector3{3.0f, 4.0f, 5.0f});
    EXPECT_EQ(screen.x, 3.0f);
    EXPECT_EQ(screen.y, 4.0f);
}

TEST(ActionExtensions, TypedFormsInvokeWithTheirArgumentsWhenSetAndDoNothingWhenNull)
{
    Ref<System::Action<Ref<System::String>, float>> none;
    // Nothing to check afterwards: the call just has to return without invoking the null action.
    Ostrevan::ActionExtensions::SafeInvoke(none, Ref<System::String>(), 1.5f);
    float sum = 0.0f;
    Ref<System::Action<int32_t, float, double, Ref<System::String>>> four =
        System::Action<int32_t, float, double, Ref<System::String>>::FromLambda(
            [&sum](int32_t a, float b, double c, Ref<System::String> d) { sum = a + b + static_cast<float>(c) + (d ? 100.0f : 0.0f); });
    Ostrevan::ActionExtensions::SafeInvoke(four, 1, 0.5f, 0.25, System::String::FromUtf8("x"));
    // 1 + 0.5 + 0.25 + 100: each argument adds a different amount, and the 100 is there only if
    // the string arrived non-null. A float holds this sum exactly, so it can be compared for
    // equality.
    EXPECT_EQ(sum, 101.75f);
    Ref<System::Action<float>> one = System::Action<float>::FromLambda([&sum](float v) { sum = v; });
    Ostrevan::ActionExtensions::SafeInvoke(one, 2.0f);
    // This lambda assigns instead of adding, so the earlier 101.75 is replaced.
    EXPECT_EQ(sum, 2.0f);
}
} // namespace StandardScriptsTests
