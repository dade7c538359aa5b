// Sliders: clamping and rounding of the value over its range, the re-clamp a new bound causes, step
// sizes, the fill and handle anchors per direction, presses and drags along the track (keeping the grab
// point under the pointer) and move events in automatic and explicit navigation.
#include "Runtime/Export/Tests/UIControlFixture.h"

#include "ScriptAPI/UI/Image.h"
#include "ScriptAPI/UI/Slider.h"

#include <string>
#include <vector>

namespace UIControlTests
{
namespace
{
using QuarnEngine::UI::AxisEventData;
using QuarnEngine::UI::MoveDirection;
using QuarnEngine::UI::Selectable;
using QuarnEngine::UI::Slider;

std::vector<float>& SliderReports()
{
    static std::vector<float> s_Values;
    return s_Values;
}
} // namespace

// A slider 200 x 20 at the origin: a fill area and a handle slide area filling it, a fill inside the
// first and a handle 20 wide inside the second (so the handle's centre sits at value x 200).
class SliderTest : public UIControlFixture
{
protected:
    void SetUp() override
    {
        UIControlFixture::SetUp();
        SliderReports().clear();
        Ref<QuarnEngine::GameObject> object = Placed("Slider", {}, Rect{0, 0, 200, 20});
        m_Slider = object->AddComponent<Slider>();
        m_Slider->onValueChanged->AddListener(
            System::Action<float>::Bind(m_Slider.Get(), [](Slider*, float value) { SliderReports().push_back(value); }));
        m_Fill = RectOf(Filling("Fill", Filling("Fill Area", object)));
        m_Handle = RectOf(Filling("Handle", Filling("Handle Slide Area", object), Vector2{20, 0}));
        m_Slider->set_fillRect(m_Fill);
        m_Slider->set_handleRect(m_Handle);
        SliderReports().clear();
    }
    Ref<AxisEventData> Move(MoveDirection direction)
    {
        Ref<AxisEventData> data = ScriptRuntime::New<AxisEventData>(m_EventSystem);
        data->set_moveDir(direction);
        return data;
    }

    Ref<Slider> m_Slider;
    Ref<QuarnEngine::RectTransform> m_Fill;
    Ref<QuarnEngine::RectTransform> m_Handle;
};

TEST_F(SliderTest, TheValueIsClampedToTheRangeAndRoundedHalfToEvenWithWholeNumbers)
{
    struct Case
    {
        float min, max;
        bool whole;
        float input;
        float stored;
        float normalized;
    };
    const Case cases[] = {
        {0, 10, true, 2.5f, 2, 0.2f},    {0, 10, true, 3.5f, 4, 0.4f},   {0, 10, true, -1, 0, 0},
        {0, 10, true, 11, 10, 1},        {0, 10, false, 2.5f, 2.5f, 0.25f}, {-10, 10, true, -2.5f, -2, 0.4f},
        {3, 3, false, 7, 3, 0},          {5, 1, false, 0, 5, 0},         {5, 1, false, 3, 5, 0},         {5, 1, false, 7, 1, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.min << ".." << c.max << (c.whole ? " whole " : " ") << c.input);
        m_Slider->SetValueWithoutNotify(0);
        m_Slider->set_wholeNumbers(c.whole);
        m_Slider->set_minValue(c.min);
        m_Slider->set_maxValue(c.max);
        m_Slider->set_value(c.input);
        EXPECT_FLOAT_EQ(m_Slider->get_value(), c.stored);
        EXPECT_NEAR(m_Slider->get_normalizedValue(), c.normalized, 1e-6f);
    }
}

TEST_F(SliderTest, ANewBoundReclampsOnceAndAnUnchangedValueRaisesNothing)
{
    m_Slider->set_maxValue(10);
    m_Slider->set_value(2);
    SliderReports().clear();
    m_Slider->set_minValue(4);
    EXPECT_EQ(SliderReports(), (std::vector<float>{4}));
    m_Slider->set_value(4);
    EXPECT_EQ(SliderReports().size(), 1u);

    EXPECT_FLOAT_EQ(m_Slider->get_stepSize(), 0.6f);
    m_Slider->set_wholeNumbers(true);
    EXPECT_FLOAT_EQ(m_Slider->get_stepSize(), 1.0f);
    m_Slider->set_normalizedValue(1.5f);
    EXPECT_FLOAT_EQ(m_Slider->get_value(), 10) << "the fraction is clamped";
    m_Slider->OnMove(Move(MoveDirection::Right));
    EXPECT_FLOAT_EQ(m_Slider->get_value(), 10) << "a move at the end stays there";
    m_Slider->OnMove(Move(MoveDirection::Left));
    EXPECT_FLOAT_EQ(m_Slider->get_value(), 9);
}

// The fill stretches from the start edge of its track; the handle's anchors collapse at the value.
TEST_F(SliderTest, FillAndHandleAnchorsFollowTheValueInEachDirection)
{
    struct Case
    {
        Slider::Direction direction;
        Vector2 fillMin, fillMax, handle;
    };
    const Case cases[] = {
        {Slider::Direction::LeftToRight, {0, 0}, {0.25f, 1}, {0.25f, 0}},
        {Slider::Direction::RightToLeft, {0.75f, 0}, {1, 1}, {0.75f, 0}},
        {Slider::Direction::BottomToTop, {0, 0}, {1, 0.25f}, {0, 0.25f}},
        {Slider::Direction::TopToBottom, {0, 0.75f}, {1, 1}, {0, 0.75f}},
    };
    m_Slider->set_value(0.25f);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(static_cast<int>(c.direction));
        m_Slider->set_direction(c.direction);
        EXPECT_EQ(m_Fill->get_anchorMin(), c.fillMin);
        EXPECT_EQ(m_Fill->get_anchorMax(), c.fillMax);
        EXPECT_EQ(m_Handle->get_anchorMin(), c.handle);
        const Vector2 handleMax{m_Slider->get_direction() >= Slider::Direction::BottomToTop ? 1.0f : c.handle.x,
                                m_Slider->get_direction() >= Slider::Direction::BottomToTop ? c.handle.y : 1.0f};
        EXPECT_EQ(m_Handle->get_anchorMax(), handleMax);
    }
}

// A filled image on the fill shows the value by its fill amount (in every direction) and keeps
// stretching over its whole track; as another kind of image it goes back to being cut by its anchors.
TEST_F(SliderTest, AFilledFillImageShowsTheValueByItsFillAmountAndKeepsCoveringTheTrack)
{
    Ref<QuarnEngine::UI::Image> image = m_Fill->get_gameObject()->AddComponent<QuarnEngine::UI::Image>();
    image->set_type(QuarnEngine::UI::Image::Type::Filled);
    // The fill's image is found when the rectangle is assigned.
    m_Slider->set_fillRect(Ref<QuarnEngine::RectTransform>());
    m_Slider->set_fillRect(m_Fill);
    for (const Slider::Direction direction : {Slider::Direction::LeftToRight, Slider::Direction::TopToBottom})
    {
        SCOPED_TRACE(static_cast<int>(direction));
        m_Slider->set_direction(direction);
        m_Slider->set_value(0.25f);
        EXPECT_FLOAT_EQ(image->get_fillAmount(), 0.25f);
        EXPECT_EQ(m_Fill->get_anchorMin(), (Vector2{0, 0}));
        EXPECT_EQ(m_Fill->get_anchorMax(), (Vector2{1, 1}));
        m_Slider->set_value(0.0f);
    }
    m_Slider->set_direction(Slider::Direction::LeftToRight);
    image->set_type(QuarnEngine::UI::Image::Type::Simple);
    m_Slider->set_value(0.5f);
    EXPECT_FLOAT_EQ(image->get_fillAmount(), 0.0f) << "a simple image's fill amount is not driven";
    EXPECT_EQ(m_Fill->get_anchorMax(), (Vector2{0.5f, 1}));
}

TEST_F(SliderTest, APressOnTheHandleKeepsTheGrabPointAndAPressOnTheTrackJumps)
{
    m_Slider->set_value(0.5f); // handle centre at x 100
    m_Slider->OnPointerDown(Pointer(Vector2{105, 10}));
    EXPECT_FLOAT_EQ(m_Slider->get_value(), 0.5f) << "a press on the handle does not jump";
    m_Slider->OnDrag(Pointer(Vector2{105, 10}, Vector2{155, 10}));
    EXPECT_FLOAT_EQ(m_Slider->get_value(), 0.75f) << "the grab point 5 right of the centre stays under the pointer";
    m_Slider->OnDrag(Pointer(Vector2{105, 10}, Vector2{400, 10}));
    EXPECT_FLOAT_EQ(m_Slider->get_value(), 1.0f);
    m_Slider->OnDrag(Pointer(Vector2{105, 10}, Vector2{-50, 10}));
    EXPECT_FLOAT_EQ(m_Slider->get_value(), 0.0f);

    m_Slider->OnPointerDown(Pointer(Vector2{40, 10}));
    EXPECT_FLOAT_EQ(m_Slider->get_value(), 0.2f) << "a press on the track jumps there";

    Ref<QuarnEngine::UI::PointerEventData> right = Pointer(Vector2{150, 10});
    right->set_button(QuarnEngine::UI::PointerEventData::InputButton::Right);
    m_Slider->OnPointerDown(right);
    m_Slider->set_interactable(false);
    m_Slider->OnPointerDown(Pointer(Vector2{150, 10}));
    EXPECT_FLOAT_EQ(m_Slider->get_value(), 0.2f) << "another button, or a slider not interactable, does nothing";

    Ref<QuarnEngine::UI::PointerEventData> potential = Pointer(Vector2{150, 10});
    m_Slider->OnInitializePotentialDrag(potential);
    EXPECT_FALSE(potential->get_useDragThreshold());
}

// In automatic navigation a horizontal slider takes left and right for itself, while up still reaches
// the control above; in explicit navigation a stored left neighbour wins.
TEST_F(SliderTest, MovesAlongTheAxisChangeTheValueAndAcrossItNavigate)
{
    Ref<Selectable> above = Placed("Above", {}, Rect{0, 100, 200, 20})->AddComponent<Selectable>();
    m_Slider->Select();
    m_Slider->set_value(0.5f);
    m_Slider->OnMove(Move(MoveDirection::Left));
    EXPECT_FLOAT_EQ(m_Slider->get_value(), 0.4f);
    EXPECT_EQ(m_EventSystem->get_currentSelectedGameObject().Get(), m_Slider->get_gameObject().Get());
    m_Slider->OnMove(Move(MoveDirection::Up));
    EXPECT_FLOAT_EQ(m_Slider->get_value(), 0.4f);
    EXPECT_EQ(m_EventSystem->get_currentSelectedGameObject().Get(), above->get_gameObject().Get());

    m_Slider->Select();
    Selectable::Navigation navigation = m_Slider->get_navigation();
    navigation.set_mode(Selectable::NavigationMode::Explicit);
    navigation.set_selectOnLeft(above);
    m_Slider->set_navigation(navigation);
    m_Slider->OnMove(Move(MoveDirection::Left));
    EXPECT_FLOAT_EQ(m_Slider->get_value(), 0.4f);
    EXPECT_EQ(m_EventSystem->get_currentSelectedGameObject().Get(), above->get_gameObject().Get());
    m_Slider->OnMove(Move(MoveDirection::Right));
    EXPECT_FLOAT_EQ(m_Slider->get_value(), 0.5f) << "no right neighbour: the value steps";
}
} // namespace UIControlTests
