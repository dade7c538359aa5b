// Scroll bars: values on the steps' grid and what they report, the size's clamp, the handle's anchors
// per direction, the click repeat paging towards a held pointer at the end of each frame, and drags that
// keep the grab point.
#include "Runtime/Export/Tests/UIControlFixture.h"

#include "ScriptAPI/UI/Scrollbar.h"

#include <vector>

namespace UIControlTests
{
namespace
{
using QuarnEngine::UI::Scrollbar;

std::vector<float>& BarReports()
{
    static std::vector<float> s_Values;
    return s_Values;
}
} // namespace

// A bar 200 x 20 at the origin, its track the bar itself and a handle filling the track's other axis.
class ScrollbarTest : public UIControlFixture
{
protected:
    void SetUp() override
    {
        UIControlFixture::SetUp();
        Ref<QuarnEngine::GameObject> object = Placed("Scrollbar", {}, Rect{0, 0, 200, 20});
        m_Bar = object->AddComponent<Scrollbar>();
        m_Bar->get_onValueChanged()->AddListener(
            System::Action<float>::Bind(m_Bar.Get(), [](Scrollbar*, float value) { BarReports().push_back(value); }));
        m_Handle = RectOf(Filling("Handle", object));
        m_Bar->set_handleRect(m_Handle);
        BarReports().clear();
    }

    Ref<Scrollbar> m_Bar;
    Ref<QuarnEngine::RectTransform> m_Handle;
};

TEST_F(ScrollbarTest, StepsQuantiseTheValueAndAnOffGridValueReportsAgain)
{
    struct Case
    {
        int32_t steps;
        float input;
        float value;
        size_t reportsAfterTwoSets;
        float stepSize;
    };
    const Case cases[] = {
        {5, 0.3f, 0.25f, 2, 0.25f}, {0, 0.3f, 0.3f, 1, 0.1f}, {1, 0.3f, 0.3f, 1, 0.1f}, {11, 0.3f, 0.3f, 1, 0.1f},
        {5, 0.5f, 0.5f, 1, 0.25f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.steps << " steps, " << c.input);
        m_Bar->SetValueWithoutNotify(0);
        m_Bar->set_numberOfSteps(c.steps);
        BarReports().clear();
        m_Bar->set_value(c.input);
        m_Bar->set_value(c.input);
        EXPECT_NEAR(m_Bar->get_value(), c.value, 1e-6f);
        EXPECT_EQ(BarReports().size(), c.reportsAfterTwoSets);
        if (!BarReports().empty())
        {
            EXPECT_NEAR(BarReports().back(), c.value, 1e-6f);
        }
        EXPECT_NEAR(m_Bar->get_stepSize(), c.stepSize, 1e-6f);
    }
}

TEST_F(ScrollbarTest, TheHandleSpansTheSizeAtTheValueAndAFullSizeIgnoresDrags)
{
    struct Case
    {
        Scrollbar::Direction direction;
        float value, size;
        Vector2 min, max;
    };
    const Case cases[] = {
        {Scrollbar::Direction::LeftToRight, 0.5f, 0.2f, {0.4f, 0}, {0.6f, 1}},
        {Scrollbar::Direction::RightToLeft, 0.5f, 0.2f, {0.4f, 0}, {0.6f, 1}},
        {Scrollbar::Direction::RightToLeft, 0.25f, 0.2f, {0.6f, 0}, {0.8f, 1}},
        {Scrollbar::Direction::BottomToTop, 0.25f, 0.2f, {0, 0.2f}, {1, 0.4f}},
        {Scrollbar::Direction::LeftToRight, 2.0f, 0.2f, {0.8f, 0}, {1, 1}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << static_cast<int>(c.direction) << " " << c.value);
        m_Bar->set_direction(c.direction);
        m_Bar->set_size(c.size);
        m_Bar->set_value(c.value);
        EXPECT_NEAR(m_Handle->get_anchorMin().x, c.min.x, 1e-6f);
        EXPECT_NEAR(m_Handle->get_anchorMin().y, c.min.y, 1e-6f);
        EXPECT_NEAR(m_Handle->get_anchorMax().x, c.max.x, 1e-6f);
        EXPECT_NEAR(m_Handle->get_anchorMax().y, c.max.y, 1e-6f);
    }

    m_Bar->set_direction(Scrollbar::Direction::LeftToRight);
    m_Bar->set_value(0.5f);
    m_Bar->set_size(1.5f);
    EXPECT_FLOAT_EQ(m_Bar->get_size(), 1.0f);
    EXPECT_EQ(m_Handle->get_anchorMin(), (Vector2{0, 0}));
    EXPECT_EQ(m_Handle->get_anchorMax(), (Vector2{1, 1}));
    m_Bar->OnBeginDrag(Pointer(Vector2{100, 10}));
    m_Bar->OnDrag(Pointer(Vector2{100, 10}, Vector2{180, 10}));
    EXPECT_FLOAT_EQ(m_Bar->get_value(), 0.5f) << "no room to move: the drag is ignored";
}

// Size 0.2 at value 0: the handle covers x 0 to 40. Held at x 150, the value grows by 0.2 at once and at
// the end of each frame until the handle (0.8 x 160 = 128 to 168) covers the pointer.
TEST_F(ScrollbarTest, HoldingOnTheTrackPagesTowardsThePointerEveryFrame)
{
    m_Bar->set_size(0.2f);
    Ref<QuarnEngine::UI::PointerEventData> press = Pointer(Vector2{150, 10});
    m_Bar->OnPointerDown(press);
    EXPECT_NEAR(m_Bar->get_value(), 0.2f, 1e-6f) << "the first step runs at once";
    std::vector<float> values;
    for (int i = 0; i < 5; ++i)
    {
        Frame();
        values.push_back(m_Bar->get_value());
    }
    ASSERT_EQ(values.size(), 5u);
    EXPECT_NEAR(values[0], 0.4f, 1e-6f);
    EXPECT_NEAR(values[1], 0.6f, 1e-6f);
    EXPECT_NEAR(values[2], 0.8f, 1e-6f);
    EXPECT_NEAR(values[4], 0.8f, 1e-6f) << "the handle covers the pointer";

    m_Bar->OnPointerUp(press);
    m_Bar->SetValueWithoutNotify(0);
    m_Bar->OnPointerDown(press);
    m_Bar->OnPointerUp(press);
    Frame();
    Frame();
    EXPECT_NEAR(m_Bar->get_value(), 0.2f, 1e-6f) << "released: the repeat ends";
}

// Grabbed 10 right of the handle's centre (handle 0 to 40), dragged to x 130: the handle's left edge goes
// to 100, value 100 / 160.
TEST_F(ScrollbarTest, ADragKeepsTheGrabPointAndEndsTheClickRepeat)
{
    m_Bar->set_size(0.2f);
    Ref<QuarnEngine::UI::PointerEventData> press = Pointer(Vector2{30, 10});
    m_Bar->OnPointerDown(press);
    m_Bar->OnBeginDrag(press);
    m_Bar->OnDrag(Pointer(Vector2{30, 10}, Vector2{130, 10}));
    EXPECT_NEAR(m_Bar->get_value(), 0.625f, 1e-6f);
    Frame();
    Frame();
    EXPECT_NEAR(m_Bar->get_value(), 0.625f, 1e-6f);
    m_Bar->OnDrag(Pointer(Vector2{30, 10}, Vector2{500, 10}));
    EXPECT_FLOAT_EQ(m_Bar->get_value(), 1.0f);
}
} // namespace UIControlTests
