// Scroll views in frames of 1/60 s: drags at the limits by movement type, the elastic return, inertia
// alike at any frame rate, the scroll wheel on a one-axis view, normalized positions, the scroll bars'
// listeners, and a vertical bar that hides and gives its room to the viewport.
#include "Runtime/Export/Tests/UIControlFixture.h"

#include "ScriptAPI/UI/LayoutRebuilder.h"
#include "ScriptAPI/UI/ScrollRect.h"
#include "ScriptAPI/UI/Scrollbar.h"
#include "ScriptAPI/UIModule/Canvas.h"

#include <cmath>
#include <vector>

namespace UIControlTests
{
namespace
{
using QuarnEngine::UI::ScrollRect;
using QuarnEngine::UI::Scrollbar;
} // namespace

// A view 300 x 400 at the origin (the scroll rect's own rectangle, or a viewport filling it) whose
// content, 300 x `height`, sits with its top at the view's top.
class ScrollRectTest : public UIControlFixture
{
protected:
    void Make(float height, bool viewport = false)
    {
        m_Object = Placed("Scroll View", {}, Rect{0, 0, 300, 400});
        Ref<QuarnEngine::GameObject> view = viewport ? Filling("Viewport", m_Object) : m_Object;
        m_Content = RectOf(Placed("Content", view, Rect{0, 400 - height, 300, height}));
        m_Scroll = m_Object->AddComponent<ScrollRect>();
        if (viewport)
            m_Scroll->set_viewport(RectOf(view));
        m_Scroll->set_content(m_Content);
        Frame();
    }
    void Frame(double seconds = 1.0 / 60.0)
    {
        UIControlFixture::Frame(seconds, [&] {
            if (m_Scroll)
                m_Scroll->LateUpdate();
            QuarnEngine::Canvas::ForceUpdateCanvases();
        });
    }
    // Dragged from the view's middle by dy; still held.
    void Drag(float dy)
    {
        const Vector2 from{150, 200};
        m_Scroll->OnInitializePotentialDrag(Pointer(from));
        m_Scroll->OnBeginDrag(Pointer(from));
        m_Scroll->OnDrag(Pointer(from, Vector2{150, 200 + dy}));
    }
    float Top() { return m_Content->get_anchoredPosition().y + m_Content->get_rect().m_Height; }

    Ref<QuarnEngine::GameObject> m_Object;
    Ref<QuarnEngine::RectTransform> m_Content;
    Ref<ScrollRect> m_Scroll;
};

TEST_F(ScrollRectTest, WithoutContentDragsScrollsAndFramesDoNothing)
{
    m_Object = Placed("Scroll View", {}, Rect{0, 0, 300, 400});
    m_Scroll = m_Object->AddComponent<ScrollRect>();
    Ref<QuarnEngine::GameObject> loose = Placed("Loose", m_Object, Rect{0, 0, 300, 1000});
    EXPECT_FALSE(m_Scroll->IsActive());
    m_Scroll->OnBeginDrag(Pointer(Vector2{150, 200}));
    m_Scroll->OnDrag(Pointer(Vector2{150, 200}, Vector2{150, 300}));
    Ref<QuarnEngine::UI::PointerEventData> wheel = Pointer(Vector2{150, 200});
    wheel->set_scrollDelta(Vector2{0, 10});
    m_Scroll->OnScroll(wheel);
    Frame();
    EXPECT_EQ(RectOf(loose)->get_anchoredPosition(), (Vector2{0, 0}));
}

// Content 1000 high in a view 400 high with its top at the view's top, pulled down 100 more: elastic
// moves it by the rubber band, (1 - 1 / 1.1375) x 400 beyond the limit; clamped holds it at the limit;
// unrestricted follows.
TEST_F(ScrollRectTest, ADragBeyondTheLimitMovesByMovementType)
{
    struct Case
    {
        ScrollRect::MovementType type;
        float top;
    };
    const float rubber = (1.0f - 1.0f / 1.1375f) * 400.0f;
    const Case cases[] = {
        {ScrollRect::MovementType::Elastic, 400.0f - rubber},
        {ScrollRect::MovementType::Clamped, 400.0f},
        {ScrollRect::MovementType::Unrestricted, 300.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(static_cast<int>(c.type));
        Make(1000);
        m_Scroll->set_movementType(c.type);
        Drag(-100);
        EXPECT_NEAR(Top(), c.top, 1e-3f);
        EXPECT_NEAR(400.0f - Top(), c.type == ScrollRect::MovementType::Elastic ? 48.35f : 400.0f - c.top, 0.01f);
        QuarnEngine::Object::DestroyImmediate(m_Object);
        m_Scroll.Reset();
    }
}

// Released beyond the limit, an elastic content springs back with smooth time 0.1 s: critically damped,
// it is most of the way back after 0.2 s and within a twentieth of a unit after a second, never past the
// limit.
TEST_F(ScrollRectTest, ReleasedBeyondTheLimitItSpringsBack)
{
    Make(1000);
    m_Scroll->set_inertia(false);
    Drag(-100);
    m_Scroll->OnEndDrag(Pointer(Vector2{150, 100}));
    const float start = 400.0f - Top();
    std::vector<float> beyond;
    for (int i = 0; i < 60; ++i)
    {
        Frame();
        beyond.push_back(400.0f - Top());
    }
    EXPECT_LT(beyond[11], start * 0.3f);
    EXPECT_GT(beyond[11], 0.0f);
    for (size_t i = 1; i < beyond.size(); ++i)
        EXPECT_LE(beyond[i], beyond[i - 1]) << "no overshoot";
    EXPECT_GE(beyond.back(), 0.0f);
    EXPECT_LT(beyond.back(), 0.05f);
}

// Velocity 1000 up a long content, free of its limits: a second of frames keeps 0.135 of it, at any
// frame rate.
TEST_F(ScrollRectTest, InertiaDeceleratesAlikeAtAnyFrameRate)
{
    for (int rate : {30, 60, 120})
    {
        SCOPED_TRACE(rate);
        Make(100000);
        m_Content->set_anchoredPosition(Vector2{0, -50000});
        Frame(1.0 / rate);
        m_Scroll->set_velocity(Vector2{0, 1000});
        for (int i = 0; i < rate; ++i)
            Frame(1.0 / rate);
        EXPECT_NEAR(m_Scroll->get_velocity().y, 135.0f, 0.5f);
        EXPECT_EQ(m_Scroll->get_velocity().x, 0.0f);
        QuarnEngine::Object::DestroyImmediate(m_Object);
        m_Scroll.Reset();
    }
}

TEST_F(ScrollRectTest, AHorizontalWheelOnAVerticalViewScrollsVertically)
{
    Make(1000);
    m_Scroll->set_horizontal(false);
    m_Content->set_anchoredPosition(Vector2{0, -300});
    Frame();
    Ref<QuarnEngine::UI::PointerEventData> wheel = Pointer(Vector2{150, 200});
    wheel->set_scrollDelta(Vector2{25, 0});
    m_Scroll->OnScroll(wheel);
    EXPECT_EQ(m_Content->get_anchoredPosition(), (Vector2{0, -275}));
}

// Content smaller than the view reads 0 or 1, never between; a long one reads its place, and moving it
// by less than 0.01 is skipped.
TEST_F(ScrollRectTest, NormalizedPositionsAreEndsForSmallContentAndFractionsForLongContent)
{
    Make(200);
    EXPECT_FALSE(m_Scroll->get_vScrollingNeeded());
    for (float y : {0.0f, 100.0f, 200.0f, -30.0f})
    {
        m_Content->set_anchoredPosition(Vector2{0, y});
        const float position = m_Scroll->get_verticalNormalizedPosition();
        EXPECT_TRUE(position == 0.0f || position == 1.0f) << y << ": " << position;
    }
    QuarnEngine::Object::DestroyImmediate(m_Object);

    Make(1000);
    EXPECT_TRUE(m_Scroll->get_vScrollingNeeded());
    EXPECT_NEAR(m_Scroll->get_verticalNormalizedPosition(), 1.0f, 1e-5f) << "top at the top";
    m_Scroll->set_verticalNormalizedPosition(0.5f);
    EXPECT_NEAR(m_Content->get_anchoredPosition().y, -300.0f, 1e-3f);
    m_Scroll->set_velocity(Vector2{0, 50});
    m_Scroll->set_verticalNormalizedPosition(0.5f + 0.005f / 600.0f);
    EXPECT_EQ(m_Scroll->get_velocity().y, 50.0f) << "a move of at most 0.01 is skipped";
}

TEST_F(ScrollRectTest, AReplacedScrollbarNoLongerScrolls)
{
    Make(1000);
    Ref<Scrollbar> first = Placed("First", {}, Rect{400, 0, 20, 400})->AddComponent<Scrollbar>();
    Ref<Scrollbar> second = Placed("Second", {}, Rect{450, 0, 20, 400})->AddComponent<Scrollbar>();
    m_Scroll->set_verticalScrollbar(first);
    first->set_value(0.25f);
    EXPECT_NEAR(m_Scroll->get_verticalNormalizedPosition(), 0.25f, 1e-5f);
    m_Scroll->set_verticalScrollbar(second);
    first->set_value(0.75f);
    EXPECT_NEAR(m_Scroll->get_verticalNormalizedPosition(), 0.25f, 1e-5f) << "the old bar is not listened to";
    second->set_value(0.75f);
    EXPECT_NEAR(m_Scroll->get_verticalNormalizedPosition(), 0.75f, 1e-5f);
    Frame();
    EXPECT_NEAR(second->get_size(), 0.4f, 1e-5f) << "the view's share of the content";
}

// A vertical bar 20 wide at the view's right edge, spacing 5: hidden while the content fits, when the
// viewport spans the full width; shown once the content is taller, when the viewport narrows by 25.
TEST_F(ScrollRectTest, AnAutoHidingBarGivesItsRoomToTheViewportWhileTheContentFits)
{
    Make(200, true);
    Ref<QuarnEngine::GameObject> barObject = Object("Bar", m_Object);
    Ref<QuarnEngine::RectTransform> barRect = RectOf(barObject);
    barRect->set_anchorMin(Vector2{1, 0});
    barRect->set_anchorMax(Vector2{1, 1});
    barRect->set_pivot(Vector2{1, 1});
    barRect->set_sizeDelta(Vector2{20, 0});
    Ref<Scrollbar> bar = barObject->AddComponent<Scrollbar>();
    bar->set_direction(Scrollbar::Direction::BottomToTop);
    m_Scroll->set_horizontal(false);
    m_Scroll->set_verticalScrollbar(bar);
    m_Scroll->set_verticalScrollbarSpacing(5);
    m_Scroll->set_verticalScrollbarVisibility(ScrollRect::ScrollbarVisibility::AutoHideAndExpandViewport);
    Frame();
    Frame();
    EXPECT_FALSE(barObject->get_activeSelf());
    EXPECT_FLOAT_EQ(m_Scroll->get_viewport()->get_rect().m_Width, 300.0f);

    // As a content size fitter would: the grown content marks the view's layout.
    m_Content->set_sizeDelta(Vector2{300, 1000});
    QuarnEngine::UI::LayoutRebuilder::MarkLayoutForRebuild(RectOf(m_Object));
    Frame();
    Frame();
    EXPECT_TRUE(barObject->get_activeSelf());
    EXPECT_FLOAT_EQ(m_Scroll->get_viewport()->get_rect().m_Width, 275.0f);
}
} // namespace UIControlTests
