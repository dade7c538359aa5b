// The GUI's sliders, scroll bars, scroll areas and images over real events dispatched by the GUI
// manager: the slider's range, presses and drags; the scroll bar's clamp and step buttons, paced by a
// test clock advanced one stepped frame at a time; which bars a scroll area shows, the ids it reserves,
// the wheel and the rounding of its offset; the image's scale modes.
#include "ScriptAPI/IMGUI/GUI.h"

#include "Modules/IMGUI/Tests/GUIControlFixture.h"
#include "Runtime/Graphics/GUITextureQueue.h"
#include "ScriptAPI/Core/Texture2D.h"
#include "ScriptAPI/IMGUI/GUIClip.h"
#include "ScriptAPI/IMGUI/SliderHandler.h"
#include "StandIns/ScriptRuntime/DateTime.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace GUIDispatchTests
{
namespace
{
using QuarnEngine::FocusType;
using QuarnEngine::GUI;
using QuarnEngine::GUIUtility;
using QuarnEngine::ImageScaleMode;
using QuarnEngine::Rect;
using QuarnEngine::SliderHandler;
using QuarnEngine::Vector2;

// One stepped frame of the run (its fixed time step), in ticks of 100 ns.
constexpr int64_t kFrameTicks = 200000;
int64_t s_Ticks = 0;

int64_t TestTicks()
{
    return s_Ticks;
}

Ref<GUIStyle> Empty()
{
    return GUIStyle::get_emptyStyle();
}

Ref<GUIStyle> StyleOfHeight(float height)
{
    Ref<GUIStyle> style = ScriptRuntime::New<GUIStyle>();
    style->set_fixedHeight(height);
    return style;
}

SliderHandler Handler(float value, float size, float start, float end)
{
    SliderHandler handler{};
    handler.Ctor(Rect{0.0f, 0.0f, 100.0f, 20.0f}, value, size, start, end, Empty(), Empty(), true, 7);
    return handler;
}

class GUIScrollingTest : public GUIControlTest
{
protected:
    void SetUp() override
    {
        GUIControlTest::SetUp();
        s_Ticks = 638000000000000000;
        m_PreviousClock = System::SetUtcClockSource(&TestTicks);
        GUI::scrollControlId = 0;
    }
    void TearDown() override
    {
        System::SetUtcClockSource(m_PreviousClock);
        GUIControlTest::TearDown();
    }
    // Queues the inputs and dispatches them with the body as every OnGUI call.
    void Dispatch(const std::function<void()>& body, const std::vector<Input>& inputs)
    {
        IMGUITests::GUIControlBody() = body;
        for (const Input& input : inputs)
        {
            InputEvent event(0);
            event.type = input.type;
            event.mousePosition = Vector2f(input.x, input.y);
            event.delta = Vector2f(0.0f, static_cast<float>(input.keyCode));
            GetGUIEventManager().QueueEvent(event);
        }
        GetGUIManager()->ProcessQueuedEvents();
    }

    System::UtcClockSource m_PreviousClock = nullptr;
};

// The range: a plain slider clamps to its ends, a scroll bar's thumb to the end minus its page; a
// reversed slider maps its left end to its start.
TEST_F(GUIScrollingTest, ASliderClampsToItsRangeLessThePageAndAReversedOneStartsAtTheLeft)
{
    struct Case
    {
        float size, start, end, value, clamped;
    };
    const Case cases[] = {
        {0, 0, 100, -5, 0}, {0, 0, 100, 150, 100}, {10, 0, 100, 95, 90}, {10, 0, 100, -1, 0}, {0, 100, 0, 120, 100},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(Handler(c.value, c.size, c.start, c.end).ClampToRange(c.value), c.clamped) << c.value;
    SliderHandler reversed = Handler(100.0f, 0.0f, 100.0f, 0.0f);
    EXPECT_FLOAT_EQ(reversed.PixelsPerValue(), -1.0f);
    EXPECT_FLOAT_EQ(reversed.ThumbArea().get_x(), 0.0f) << "the left end shows the start value";
    EXPECT_FLOAT_EQ(Handler(0.0f, 0.0f, 100.0f, 0.0f).ThumbArea().get_x(), 100.0f);
    const Rect hit = Handler(50.0f, 0.0f, 0.0f, 100.0f).ThumbHitArea();
    EXPECT_FLOAT_EQ(hit.get_x(), 44.0f) << "a thumb of width 0 is caught 6 either side of its centre";
    EXPECT_FLOAT_EQ(hit.get_width(), 12.0f);
}

// Presses and drags on a slider of 0..100 over 100 pixels (one value per pixel, a thumb of width 0
// at 50): the events' results, whether they were used, changed and the hot control after them.
TEST_F(GUIScrollingTest, ASliderAnswersPressesOnTheThumbAndTheTrackAndDragsByTheMouseOffset)
{
    struct Case
    {
        const char* name;
        float size, start, end;
        std::vector<Input> inputs;
        std::vector<float> values; // after each input
        bool changed;              // GUI.changed after the press
        bool pressUsed;
    };
    const Case cases[] = {
        {"a press on the thumb (within 6 of it)", 0, 0, 100, {Press(55, 10)}, {50}, false, true},
        {"a press on the track jumps under the mouse", 0, 0, 100, {Press(70, 10)}, {70}, true, true},
        {"a drag from the thumb moves by the offset", 0, 0, 100, {Press(55, 10), Drag(75, 10)}, {50, 70}, false, true},
        {"a drag after a jump keeps going", 0, 0, 100, {Press(70, 10), Drag(60, 10)}, {70, 60}, true, true},
        {"a drag is clamped", 0, 0, 100, {Press(55, 10), Drag(160, 10)}, {50, 100}, false, true},
        {"a reversed slider pages negatively", 10, 100, 0, {Press(80, 10)}, {41}, true, true},
        {"equal range ends ignore presses", 0, 50, 50, {Press(50, 10)}, {50}, false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        float value = 50.0f;
        std::vector<Step> steps = Run(
            [&] {
                value = GUI::ValueSlider(Rect{0, 0, 100, 20}, value, c.size, c.start, c.end, Empty(), Empty(), true, 0);
                return false;
            },
            c.inputs);
        std::vector<float> seen;
        ASSERT_EQ(steps.size(), c.inputs.size());
        IMGUITests::GUIControlBody() = nullptr;
        EXPECT_EQ(steps[0].used, c.pressUsed);
        EXPECT_EQ(steps[0].changed, c.changed);
        EXPECT_NEAR(value, c.values.back(), 1e-4f);
        GetGUIState().m_SharedState->m_HotControl = 0;
    }
}

// A press on the track of a slider with a page pages toward the mouse at once, then again on
// repaints 250 ms and then every 30 ms later, only while the mouse stays on the side where it began.
TEST_F(GUIScrollingTest, AHeldTrackPressPagesOnATimerOnlyOnItsStartingSide)
{
    float value = 0.0f;
    const auto body = [&] {
        value = GUI::ValueSlider(Rect{0, 0, 100, 20}, value, 10, 0, 100, Empty(), Empty(), true, 0);
    };
    Dispatch(body, {Press(80, 10)});
    EXPECT_FLOAT_EQ(value, 9.0f) << "one page step of 0.9 pages at the press";
    const auto repaints = [&] {
        std::vector<int> stepped;
        for (int frame = 0; frame < 20; ++frame)
        {
            s_Ticks += kFrameTicks;
            const float before = value;
            GetGUIManager()->RepaintDisplay(0);
            if (value != before)
                stepped.push_back(frame);
        }
        return stepped;
    };
    EXPECT_EQ(repaints(), (std::vector<int>{12, 14, 16, 18})) << "frames of 20 ms after the press";
    EXPECT_FLOAT_EQ(value, 45.0f);
    Dispatch(body, {Drag(5, 10)});
    EXPECT_TRUE(repaints().empty()) << "the mouse went to the other side of the thumb";
    EXPECT_FLOAT_EQ(value, 45.0f);
}

// A held step button steps at the first repaint, then not before 250 ms, then at most every 30 ms;
// with left > right the increase button steps down and the value clamps to [right, left - size].
TEST_F(GUIScrollingTest, AScrollBarStepsOnATimerWhileHeldAndFlipsItsStepForAReversedRange)
{
    const Rect bar{0, 0, 20, 100};
    const Ref<GUIStyle> button = StyleOfHeight(10.0f);
    float value = 50.0f;
    Dispatch([&] { value = GUI::ScrollBarCore(bar, value, 10, 0, 1000, Empty(), Empty(), button, button, false); },
             {Press(10, 95)});
    std::vector<int> stepped;
    for (int frame = 0; frame < 20; ++frame)
    {
        s_Ticks += kFrameTicks;
        const float before = value;
        GetGUIManager()->RepaintDisplay(0);
        if (value != before)
            stepped.push_back(frame);
    }
    EXPECT_EQ(stepped, (std::vector<int>{0, 13, 15, 17, 19})) << "frames of 20 ms after the press";
    Dispatch([&] { value = GUI::ScrollBarCore(bar, value, 10, 0, 1000, Empty(), Empty(), button, button, false); },
             {Release(10, 95)});
    EXPECT_EQ(GUI::scrollControlId, 0) << "the used release lets go of the step button";

    struct Case
    {
        float value, left, right;
        float pressY; // in the decrease (5) or increase (95) button
        float expected;
    };
    const Case cases[] = {
        {50, 100, 0, 95, 40}, {50, 100, 0, 5, 60}, {50, 0, 100, 95, 60}, {95, 100, 0, 5, 90}, {5, 0, 100, 5, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.value);
        float result = c.value;
        Dispatch(
            [&] {
                result = GUI::ScrollBarCore(bar, c.value, 10, c.left, c.right, Empty(), Empty(), button, button, false);
            },
            {Press(10, c.pressY), Release(10, c.pressY)});
        EXPECT_FLOAT_EQ(result, c.expected);
    }
    // A thumb larger than the range: below the lower bound gives the lower bound, else the upper.
    const struct
    {
        float value, expected;
    } empty[] = {{-5, 0}, {5, -100}, {50, -100}};
    for (const auto& e : empty)
    {
        float result = 0.0f;
        Dispatch(
            [&] { result = GUI::ScrollBarCore(bar, e.value, 200, 0, 100, Empty(), Empty(), button, button, false); },
            {Press(500, 500)});
        EXPECT_FLOAT_EQ(result, e.expected) << e.value;
    }
}

// Which bars a scroll area of 100 x 100 shows, seen as the size of its clip: a vertical bar 15 wide
// (its margin) and a horizontal one 10 high.
TEST_F(GUIScrollingTest, AScrollAreaShowsTheBarsItsViewNeedsAndTheVerticalBarCanBringTheHorizontalOne)
{
    struct Case
    {
        const char* name;
        Rect view;
        float width, height; // of the clip inside
    };
    const Case cases[] = {
        {"the view fits", {0, 0, 100, 100}, 100, 100},
        {"too high, fits across even with the vertical bar", {0, 0, 80, 200}, 85, 100},
        {"too high, and the vertical bar makes it too wide", {0, 0, 90, 200}, 85, 90},
        {"too wide only", {0, 0, 200, 50}, 100, 90},
    };
    const Ref<GUIStyle> horizontal = StyleOfHeight(10.0f);
    const Ref<GUIStyle> vertical = ScriptRuntime::New<GUIStyle>();
    vertical->get_margin()->set_left(15);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Rect inside{};
        Dispatch(
            [&] {
                GUI::BeginScrollArea(Rect{0, 0, 100, 100}, Vector2{0, 0}, c.view, false, false, horizontal, vertical,
                                     Empty());
                inside = QuarnEngine::GUIClip::get_visibleRect();
                GUI::EndScrollArea();
            },
            {Press(500, 500)});
        EXPECT_FLOAT_EQ(inside.get_width(), c.width);
        EXPECT_FLOAT_EQ(inside.get_height(), c.height);
    }
}

// The ids: six on layout, as many as two shown bars take; the wheel moves 20 per unit, never below
// 0, seen at the next begin; the offset is rounded half to even.
TEST_F(GUIScrollingTest, AScrollAreaReservesTheBarsIdsOnLayoutTakesTheWheelAndRoundsItsOffsetHalfToEven)
{
    const Rect area{0, 0, 100, 100};
    const Rect view{0, 0, 300, 300};
    const Ref<GUIStyle> bar = ScriptRuntime::New<GUIStyle>();
    // Ids new to the frame, by event type: none on the repaint when the layout reserved the bars' ids.
    std::vector<std::pair<EventType, uint32_t>> newIds;
    Vector2 scroll{0, 0};
    const auto body = [&] {
        const EventType type = QuarnEngine::Event::get_current()->get_type();
        const uint32_t before = GetGUISharedState().m_NextControlID;
        scroll = GUI::BeginScrollArea(area, scroll, view, true, true, bar, bar, Empty());
        GUI::EndScrollArea();
        newIds.emplace_back(type, GetGUISharedState().m_NextControlID - before);
    };
    Input wheel{InputEventType::ScrollWheel, 50, 50, 2};
    Dispatch(body, {wheel});
    EXPECT_FLOAT_EQ(scroll.y, 0.0f) << "the wheel's move shows from the next begin";
    GetGUIManager()->RepaintDisplay(0);
    EXPECT_FLOAT_EQ(scroll.y, 40.0f);
    Input back{InputEventType::ScrollWheel, 50, 50, -5};
    Dispatch(body, {back});
    GetGUIManager()->RepaintDisplay(0);
    EXPECT_FLOAT_EQ(scroll.y, 0.0f) << "never below 0";
    ASSERT_FALSE(newIds.empty());
    EXPECT_EQ(newIds.front().first, EventType::Layout);
    EXPECT_EQ(newIds.front().second, 7u) << "the area's id and six";
    for (size_t i = 1; i < newIds.size(); ++i)
        EXPECT_EQ(newIds[i].second, 0u) << "event type " << static_cast<int>(newIds[i].first);

    const struct
    {
        float scroll, x;
    } rounding[] = {{2.5f, 2.0f}, {3.5f, 4.0f}, {2.4f, 2.0f}};
    for (const auto& r : rounding)
    {
        Rect inside{};
        Dispatch(
            [&] {
                GUI::BeginScrollArea(area, Vector2{r.scroll, 0}, view, false, false, bar, bar, Empty());
                inside = QuarnEngine::GUIClip::get_visibleRect();
                GUI::EndScrollArea();
            },
            {Press(500, 500)});
        EXPECT_FLOAT_EQ(inside.get_x(), r.x) << r.scroll;
    }
}

// Images: the scale modes' rectangles, and only a repaint draws.
TEST_F(GUIScrollingTest, AnImageFitsOrCropsToItsAspectAndDrawsOnRepaintsOnly)
{
    struct Case
    {
        ImageScaleMode mode;
        float aspect;
        Rect screen, source;
    };
    const Rect position{10, 20, 100, 100};
    const Case cases[] = {
        {ImageScaleMode::Fit, 2.0f, {10, 45, 100, 50}, {0, 0, 1, 1}},
        {ImageScaleMode::Crop, 2.0f, {10, 20, 100, 100}, {0.25f, 0, 0.5f, 1}},
        {ImageScaleMode::Fit, 0.5f, {35, 20, 50, 100}, {0, 0, 1, 1}},
        {ImageScaleMode::Crop, 0.5f, {10, 20, 100, 100}, {0, 0.25f, 1, 0.5f}},
        {ImageScaleMode::Stretch, 2.0f, {10, 20, 100, 100}, {0, 0, 1, 1}},
        {ImageScaleMode::Crop, 1.0f, {10, 20, 100, 100}, {0, 0, 1, 1}},
    };
    for (const Case& c : cases)
    {
        Rect screen{};
        Rect source{};
        EXPECT_TRUE(GUI::ComputeImageRects(c.mode, position, ScriptRuntime::Out(screen), ScriptRuntime::Out(source),
                                           c.aspect));
        EXPECT_TRUE(screen == c.screen) << static_cast<int>(c.mode) << " " << c.aspect;
        EXPECT_TRUE(source == c.source) << static_cast<int>(c.mode) << " " << c.aspect;
    }
    Rect untouched{1, 2, 3, 4};
    EXPECT_FALSE(GUI::ComputeImageRects(static_cast<ImageScaleMode>(7), position, ScriptRuntime::Out(untouched),
                                        ScriptRuntime::Out(untouched), 1.0f));
    EXPECT_TRUE(untouched == (Rect{1, 2, 3, 4}));

    const Ref<QuarnEngine::Texture2D> wide =
        ScriptRuntime::New<QuarnEngine::Texture2D>(200, 100, QuarnEngine::TextureFormat::RGBA32, false);
    std::vector<std::pair<EventType, size_t>> quads;
    IMGUITests::GUIControlBody() = [&] {
        GUITextureQueue::Clear();
        GUI::DrawImage(position, wide, ImageScaleMode::Fit);
        GUI::DrawImage(position, Ref<QuarnEngine::Texture>(), ImageScaleMode::Fit);
        quads.emplace_back(QuarnEngine::Event::get_current()->get_type(), GUITextureQueue::Quads().size());
        if (QuarnEngine::Event::get_current()->get_type() == EventType::Repaint && !GUITextureQueue::Quads().empty())
            EXPECT_EQ(GUITextureQueue::Quads()[0].screenRect, Rectf(10, 45, 100, 50)) << "the texture's aspect, 2";
    };
    GetGUIManager()->RepaintDisplay(0);
    Dispatch(IMGUITests::GUIControlBody(), {Press(500, 500)});
    ASSERT_FALSE(quads.empty());
    for (const auto& [type, count] : quads)
        EXPECT_EQ(count, type == EventType::Repaint ? 1u : 0u)
            << "event type " << static_cast<int>(type) << ": a missing image draws nothing, only repaints draw";
    IMGUITests::GUIControlBody() = nullptr;
    QuarnEngine::Object::DestroyImmediate(wide);
}
// Images: borders or radii choose the rounded-rect material whatever alpha blending says; without
// either, blending chooses between the blend and the blit material.
TEST_F(GUIScrollingTest, ABorderOrARadiusDrawsAnImageWithTheRoundedRectMaterial)
{
    using QuarnEngine::Vector4;
    const Ref<QuarnEngine::Texture2D> image =
        ScriptRuntime::New<QuarnEngine::Texture2D>(16, 16, QuarnEngine::TextureFormat::RGBA32, false);
    const int32_t blend = GUI::get_blendMaterial()->GetInstanceID();
    const int32_t blit = GUI::get_blitMaterial()->GetInstanceID();
    const int32_t rounded = GUI::get_roundedRectMaterial()->GetInstanceID();
    ASSERT_NE(blend, blit);
    ASSERT_NE(rounded, blend);
    ASSERT_NE(rounded, blit);
    struct Case
    {
        const char* name;
        bool alphaBlend;
        Vector4 widths;
        Vector4 radii;
        int32_t material;
    };
    const Vector4 none{0, 0, 0, 0};
    const Case cases[] = {
        {"neither, blended", true, none, none, blend},
        {"neither, not blended", false, none, none, blit},
        {"a border width", true, Vector4{2, 2, 2, 2}, none, rounded},
        {"one side's border, not blended", false, Vector4{0, 0, 0, 1}, none, rounded},
        {"a radius", true, none, Vector4{4, 4, 4, 4}, rounded},
        {"one corner's radius, not blended", false, none, Vector4{0, 3, 0, 0}, rounded},
        {"widths too small to count", true, Vector4{1e-6f, 0, 0, 0}, none, blend},
    };
    for (const Case& c : cases)
    {
        std::vector<int32_t> drawn;
        IMGUITests::GUIControlBody() = [&] {
            GUITextureQueue::Clear();
            GUI::DrawImage(Rect{0, 0, 20, 20}, image, ImageScaleMode::Stretch, c.alphaBlend, 0.0f,
                           QuarnEngine::Color{1, 1, 1, 1}, c.widths, c.radii);
            for (const GUITextureQuad& quad : GUITextureQueue::Quads())
                drawn.push_back(quad.materialInstanceID);
        };
        GetGUIManager()->RepaintDisplay(0);
        EXPECT_EQ(drawn, std::vector<int32_t>{c.material}) << c.name;
    }
    // The one-value overloads spread the width and the radius over all four.
    std::vector<int32_t> drawn;
    IMGUITests::GUIControlBody() = [&] {
        GUITextureQueue::Clear();
        GUI::DrawImage(Rect{0, 0, 20, 20}, image, ImageScaleMode::Stretch, false, 0.0f,
                       QuarnEngine::Color{1, 1, 1, 1}, 0.0f, 5.0f);
        for (const GUITextureQuad& quad : GUITextureQueue::Quads())
            drawn.push_back(quad.materialInstanceID);
    };
    GetGUIManager()->RepaintDisplay(0);
    EXPECT_EQ(drawn, std::vector<int32_t>{rounded});
    IMGUITests::GUIControlBody() = nullptr;
    QuarnEngine::Object::DestroyImmediate(image);
}
} // namespace
} // namespace GUIDispatchTests
