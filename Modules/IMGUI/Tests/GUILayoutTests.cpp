// Automatic layout: the entries' options and style stretching, the groups' four passes (margin
// merging, stretch distribution, rounding), the scroll groups' small size and bars, and the layout
// pass over real OnGUI calls, whose recorded rectangles every later event takes back.
#include "ScriptAPI/IMGUI/GUIAutoLayout.h"

#include "Modules/IMGUI/GUIState.h"
#include "Modules/IMGUI/GUIStyle.h"
#include "Modules/IMGUI/Tests/GUIDispatchFixture.h"
#include "Modules/IMGUI/Tests/GUIPassRunner.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Graphics/ScreenManagerIPhone.h"
#include "Runtime/Scripting/Backend/ScriptingObject.h"
#include "ScriptAPI/Core/Screen.h"
#include "ScriptAPI/IMGUI/Event.h"
#include "ScriptAPI/IMGUI/GUIRecording.h"
#include "StandIns/ScriptRuntime/Boxing.h"
#include "StandIns/ScriptRuntime/Exception.h"

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <vector>

namespace GUIDispatchTests
{
namespace
{
using QuarnEngine::EventType;
using QuarnEngine::GUIAutoLayout;
using QuarnEngine::GUIContent;
using QuarnEngine::GUILayoutEntry;
using QuarnEngine::GUILayoutGroup;
using QuarnEngine::GUILayoutUtility;
using QuarnEngine::GUIScrollGroup;
using QuarnEngine::GUIStyle;
using QuarnEngine::LayoutOption;
using QuarnEngine::LayoutOptionArray;
using QuarnEngine::LayoutOptionKind;
using QuarnEngine::Rect;
using QuarnEngine::WrappedContentEntry;

::GUIStyle& NativeOf(const Ref<GUIStyle>& style)
{
    // Reaches the native style behind the scripting wrapper, so a test can write m_Margin or
    // m_FixedWidth straight into it. The reference is into the wrapper's native object, so keep
    // the Ref alive while using it.
    return *ScriptingObjectWithIntPtrField<::GUIStyle>(style.Get()).GetPtr();
}

// A style of these margins (left, right, top, bottom), stretching as asked.
Ref<GUIStyle> Styled(int32_t left, int32_t right, int32_t top = 0, int32_t bottom = 0, bool stretch = false)
{
    // Both stretch flags are written even when false, so a test's result does not depend on what a
    // new style defaults to.
    Ref<GUIStyle> style = ScriptRuntime::New<GUIStyle>();
    NativeOf(style).m_Margin = RectOffset{left, right, top, bottom};
    style->set_stretchWidth(stretch);
    style->set_stretchHeight(stretch);
    return style;
}

// The overload picks the boxed type: 30.0f is boxed as a float for a size, 3 as an int32_t for a
// stretch weight. A double literal such as 30.0 would be ambiguous between the two and not
// compile.
Ref<LayoutOption> Option(LayoutOptionKind kind, float value)
{
    return ScriptRuntime::New<LayoutOption>(kind, ScriptRuntime::Box(value));
}

Ref<LayoutOption> Option(LayoutOptionKind kind, int32_t value)
{
    return ScriptRuntime::New<LayoutOption>(kind, ScriptRuntime::Box(value));
}

// Keeps the list's order in the array. The order matters because options are applied one after
// another and a later limit can move an earlier one.
Ref<LayoutOptionArray> Options(std::initializer_list<Ref<LayoutOption>> options)
{
    Ref<LayoutOptionArray> array = LayoutOptionArray::New(static_cast<int32_t>(options.size()));
    int32_t index = 0;
    for (const Ref<LayoutOption>& option : options)
        (*array.Get())[index++] = option;
    return array;
}

// The limits come in the order minimum and maximum width, then minimum and maximum height. Leaving
// out the style passes a null reference, which the group tests use for children without margins or
// stretching.
Ref<GUILayoutEntry> Entry(float minWidth, float maxWidth, float minHeight, float maxHeight,
                          Ref<GUIStyle> style = Ref<GUIStyle>())
{
    return ScriptRuntime::New<GUILayoutEntry>(minWidth, maxWidth, minHeight, maxHeight, style);
}

// Returns a reference to the entry the group holds, so a test can change a child, such as its
// stretch weight, before the passes run. The index must be below the group's child count.
GUILayoutEntry& Child(const Ref<GUILayoutGroup>& group, int32_t index)
{
    return *(*group->children.Get())[index].Get();
}

// Runs the four passes at origin 0 in the order they depend on: placing horizontally needs the
// width limits, and heights can depend on the placed width, as when a scroll group placed too
// narrow adds a horizontal bar to its height.
void LayOut(const Ref<GUILayoutGroup>& group, float width, float height)
{
    group->ComputeWidths();
    group->PlaceHorizontally(0.0f, width);
    group->ComputeHeights();
    group->PlaceVertically(0.0f, height);
}

// Fixture for both kinds of test here: those that build groups by hand and call the passes
// themselves, and those that hand Run a body to be called from the probe component's OnGUI.
class GUILayoutTest : public GUIDispatchTest
{
protected:
    void SetUp() override
    {
        GUIDispatchTest::SetUp();
        GameObject& gameObject = MakeGameObject("layout");
        WrapperOf<QuarnEngine::GameObject>(&gameObject)->AddComponent<IMGUITests::GUIControlProbe>();
        // Draw calls left from earlier would otherwise stand in the list that a test reads back
        // through Calls().
        QuarnEngine::GUIRecording::Clear();
    }
    void TearDown() override
    {
        // Run clears the body itself when it returns; this covers a test that left Run early,
        // since the body refers to locals that are gone by now. Recording is switched off here
        // because the pass runner only switches it on.
        IMGUITests::GUIControlBody() = nullptr;
        QuarnEngine::GUIRecording::SetRecording(false);
        QuarnEngine::GUIRecording::Clear();
        GUIDispatchTest::TearDown();
    }
    // The body runs in every OnGUI call of a repaint and then of the queued events.
    static void Run(const std::function<void(EventType)>& body)
    {
        // The type is read once, before the body starts, so a body that calls Use() can still
        // compare its argument with MouseDown afterwards. The lambda captures the parameter by
        // reference, which is why the body must be reset before Run returns.
        IMGUITests::GUIControlBody() = [&] { body(QuarnEngine::Event::get_current()->get_rawType()); };
        IMGUITests::RepaintThenQueuedEvents();
        IMGUITests::GUIControlBody() = nullptr;
    }
    // Call this before Run: the event waits in the queue and is dispatched after the repaint, with
    // a layout event of its own ahead of it.
    static void QueueAt(InputEventType type, float x, float y)
    {
        InputEvent event(0);
        event.type = type;
        event.mousePosition = Vector2f(x, y);
        GetGUIEventManager().QueueEvent(event);
    }
};

// Covers how an entry's limits and stretch weight come out of its style and options together. The
// table varies the width side; the maximum height is checked to show that width options leave it
// alone.
TEST_F(GUILayoutTest, EntriesApplyTheirOptionsInOrderAndTakeTheirStretchingFromTheStyle)
{
    Ref<GUIStyle> stretching = Styled(0, 0, 0, 0, true);
    Ref<GUIStyle> fixedWidth = Styled(0, 0, 0, 0, true);
    // The style still asks to stretch, but its fixed width wins, so the last case expects a weight
    // of 0. The entry's own width limits stay 0 there: the style's 40 is not copied into them.
    NativeOf(fixedWidth).m_FixedWidth = 40.0f;
    struct Case
    {
        const char* name;
        Ref<GUIStyle> style;
        float minHeight;
        std::vector<Ref<LayoutOption>> options;
        float minWidth, maxWidth, maxHeight;
        int32_t widthStretch;
    };
    // The later option wins. A maximum of 30 then a minimum of 50 raises the maximum, giving 50
    // and 50; the reverse order lowers the minimum, giving 30 and 30. A maximum or fixed width
    // also turns the style's stretching off, while a minimum alone leaves it at 1. In the fourth
    // case the minimum height 12 exceeds the maximum 0, yet the maximum is not raised, as 0 means
    // no maximum.
    const Case cases[] = {
        {"a minimum after a maximum", stretching, 0.0f,
         {Option(LayoutOptionKind::MaxWidth, 30.0f), Option(LayoutOptionKind::MinWidth, 50.0f)}, 50.0f, 50.0f, 0.0f, 0},
        {"a maximum after a minimum", stretching, 0.0f,
         {Option(LayoutOptionKind::MinWidth, 50.0f), Option(LayoutOptionKind::MaxWidth, 30.0f)}, 30.0f, 30.0f, 0.0f, 0},
        {"a fixed width stops stretching", stretching, 0.0f, {Option(LayoutOptionKind::FixedWidth, 25.0f)}, 25.0f,
         25.0f, 0.0f, 0},
        {"a maximum height of 0 stays unset", stretching, 12.0f, {Option(LayoutOptionKind::MinWidth, 5.0f)}, 5.0f, 5.0f,
         0.0f, 1},
        {"a stretch option is a weight", stretching, 0.0f, {Option(LayoutOptionKind::StretchWidth, 3)}, 0.0f, 0.0f,
         0.0f, 3},
        {"a fixed-width style never stretches", fixedWidth, 0.0f, {}, 0.0f, 0.0f, 0.0f, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Filled by hand because the case holds a vector, which the Options helper's
        // initializer_list parameter does not accept.
        Ref<LayoutOptionArray> options = LayoutOptionArray::New(static_cast<int32_t>(c.options.size()));
        for (size_t i = 0; i < c.options.size(); ++i)
            (*options.Get())[static_cast<int32_t>(i)] = c.options[i];
        // The style stretches with weight 1, so a resulting 3 or 0 shows that the options are
        // applied after the style and override it.
        Ref<GUILayoutEntry> entry =
            ScriptRuntime::New<GUILayoutEntry>(0.0f, 0.0f, c.minHeight, 0.0f, c.style, options);
        EXPECT_EQ(entry->minimumWidth, c.minWidth);
        EXPECT_EQ(entry->maximumWidth, c.maxWidth);
        EXPECT_EQ(entry->maximumHeight, c.maxHeight);
        EXPECT_EQ(entry->widthStretch, c.widthStretch);
    }

    // Starts at weight 3 from the option. The new style does not stretch, and assigning it takes
    // the weight from the style again without reapplying the option, so 3 becomes 0.
    Ref<GUILayoutEntry> restyled = ScriptRuntime::New<GUILayoutEntry>(
        0.0f, 0.0f, 0.0f, 0.0f, stretching, Options({Option(LayoutOptionKind::StretchWidth, 3)}));
    restyled->set_entryStyle(Styled(0, 0));
    EXPECT_EQ(restyled->widthStretch, 0) << "a new style discards the stretch option";
    // Assigning null is allowed and reads back as the shared empty style; the check compares
    // object identity, not contents.
    restyled->set_entryStyle(Ref<GUIStyle>());
    EXPECT_EQ(restyled->get_entryStyle().Get(), GUIStyle::get_emptyStyle().Get());
}

// Calls the passes by hand in their usual order and stops before the vertical placement, since
// only the limits are checked.
TEST_F(GUILayoutTest, AWordWrappedEntryWithAFixedHeightKeepsItAndNeverMeasures)
{
    Ref<GUIStyle> wrapping = ScriptRuntime::New<GUIStyle>();
    wrapping->set_wordWrap(true);
    Ref<WrappedContentEntry> entry = ScriptRuntime::New<WrappedContentEntry>(
        wrapping, GUIContent::TempText(System::String::FromUtf8("a long text that wraps")),
        Options({Option(LayoutOptionKind::FixedHeight, 17.0f), Option(LayoutOptionKind::FixedWidth, 40.0f)}));
    entry->ComputeWidths();
    // A width of 5 is far below the fixed 40, so a height pass that measured the wrapped text
    // would do so at this narrow width. The limits must stay at 17 all the same.
    entry->PlaceHorizontally(0.0f, 5.0f);
    entry->ComputeHeights();
    EXPECT_EQ(entry->minimumHeight, 17.0f);
    EXPECT_EQ(entry->maximumHeight, 17.0f);
    EXPECT_EQ(entry->minimumWidth, 40.0f) << "fixed widths are not measured either";
}

TEST_F(GUILayoutTest, GroupsMergeMarginsSpreadStretchAndRoundTheirPlacements)
{
    // Neighbours with margins right 4 and left 6 and spacing 2 are 6 + 2 apart.
    Ref<GUILayoutGroup> row = ScriptRuntime::New<GUILayoutGroup>();
    // A group is a column unless told otherwise, so each row in these tests clears the flag before
    // its passes run.
    row->vertical = false;
    row->childSpacing = 2.0f;
    row->AddEntry(Entry(10, 10, 5, 5, Styled(0, 4)));
    row->AddEntry(Entry(10, 10, 5, 5, Styled(6, 0)));
    // 28 is exactly 10 + 8 + 10, so there is neither spare space nor a shortage to alter the gap.
    // Adding the margins instead of taking the larger would give 4 + 6 + 2 = 12.
    LayOut(row, 28.0f, 5.0f);
    EXPECT_EQ(Child(row, 1).placedRect.get_x() - Child(row, 0).placedRect.get_xMax(), 8.0f);

    // Spare space above the children's maximum goes 1 : 3 by their weights.
    Ref<GUILayoutGroup> weighted = ScriptRuntime::New<GUILayoutGroup>();
    weighted->vertical = false;
    weighted->AddEntry(Entry(10, 10, 5, 5));
    weighted->AddEntry(Entry(10, 10, 5, 5));
    // The weights are set on the entries directly, after adding them and before the width pass.
    // The children's maximums sum to 20, leaving 80 of 100 to spread: 10 + 80 * 1/4 = 30 and 10 +
    // 80 * 3/4 = 70.
    Child(weighted, 0).widthStretch = 1;
    Child(weighted, 1).widthStretch = 3;
    LayOut(weighted, 100.0f, 5.0f);
    EXPECT_EQ(Child(weighted, 0).placedRect.get_width(), 30.0f);
    EXPECT_EQ(Child(weighted, 1).placedRect.get_width(), 70.0f);

    // Halfway between the combined limits every child gets the midpoint of its own.
    Ref<GUILayoutGroup> between = ScriptRuntime::New<GUILayoutGroup>();
    between->vertical = false;
    between->AddEntry(Entry(10, 30, 5, 5));
    between->AddEntry(Entry(20, 60, 5, 5));
    // The combined limits are 30 and 90, so 60 lies at (60 - 30) / (90 - 30) = 0.5. The children
    // get 10 + 0.5 * 20 = 20 and 20 + 0.5 * 40 = 40, which fill the 60 again.
    LayOut(between, 60.0f, 5.0f);
    EXPECT_EQ(Child(between, 0).placedRect.get_width(), 20.0f);
    EXPECT_EQ(Child(between, 1).placedRect.get_width(), 40.0f);

    // Placements round halves to even: x 2.5 gives 2, 3.5 gives 4.
    Ref<GUILayoutGroup> rounded = ScriptRuntime::New<GUILayoutGroup>();
    rounded->vertical = false;
    rounded->AddEntry(Entry(2.5f, 2.5f, 5, 5));
    rounded->AddEntry(Entry(1, 1, 5, 5));
    rounded->AddEntry(Entry(1, 1, 5, 5));
    // The total of 4.5 leaves nothing to spread, so the unrounded positions are 0, 2.5 and 3.5.
    // The two checks work as a pair: rounding halves up would put the second child at 3, and
    // truncating would put the third at 3.
    LayOut(rounded, 4.5f, 5.0f);
    EXPECT_EQ(Child(rounded, 1).placedRect.get_x(), 2.0f);
    EXPECT_EQ(Child(rounded, 2).placedRect.get_x(), 4.0f);
}

TEST_F(GUILayoutTest, AGroupsLimitsComeFromItsChildrenItsStyleAndItsOptions)
{
    // A column with the empty style adopts its children's smallest side margins, unless a height
    // option was given; a width option does not stop it.
    for (const bool heightOption : {false, true})
    {
        SCOPED_TRACE(heightOption ? "height option" : "width option");
        Ref<GUILayoutGroup> column = ScriptRuntime::New<GUILayoutGroup>();
        // The option is applied before the width pass, because that pass settles the margins. The
        // value 1 is below the children's sizes, so the kind of option is what makes the
        // difference.
        column->ApplyLayoutOptions(Options({Option(heightOption ? LayoutOptionKind::MinHeight : LayoutOptionKind::MinWidth, 1.0f)}));
        column->AddEntry(Entry(10, 10, 5, 5, Styled(3, 7)));
        column->AddEntry(Entry(10, 10, 5, 5, Styled(5, 2)));
        column->ComputeWidths();
        // The sides are chosen separately: left is the smaller of 3 and 5, right the smaller of 7
        // and 2, so they come from different children.
        EXPECT_EQ(column->get_leftMargin(), heightOption ? 0 : 3);
        EXPECT_EQ(column->get_rightMargin(), heightOption ? 0 : 2);
    }

    // A fixed-width style is both limits and stops stretching.
    Ref<GUIStyle> fixedWidth = Styled(0, 0, 0, 0, true);
    NativeOf(fixedWidth).m_FixedWidth = 80.0f;
    Ref<GUILayoutGroup> fixed = ScriptRuntime::New<GUILayoutGroup>();
    fixed->set_entryStyle(fixedWidth);
    // The child needs at least 200, so limits of 80 can only come from the style.
    fixed->AddEntry(Entry(200, 300, 5, 5));
    fixed->ComputeWidths();
    EXPECT_EQ(fixed->minimumWidth, 80.0f);
    EXPECT_EQ(fixed->maximumWidth, 80.0f);
    EXPECT_EQ(fixed->widthStretch, 0);

    // A row's height limits are its children's largest, without their vertical margins.
    Ref<GUILayoutGroup> row = ScriptRuntime::New<GUILayoutGroup>();
    row->vertical = false;
    row->AddEntry(Entry(5, 5, 10, 20, Styled(0, 0, 5, 5)));
    row->AddEntry(Entry(5, 5, 15, 18));
    // The smallest height is max(10, 15) = 15 and the largest max(20, 18) = 20, each from a
    // different child. Counting the first child's margins of 5 and 5 would turn its 10 into 20 and
    // show in the minimum.
    row->ComputeWidths();
    row->ComputeHeights();
    EXPECT_EQ(row->minimumHeight, 15.0f);
    EXPECT_EQ(row->maximumHeight, 20.0f);

    // NextEntry hands out three children in order, then raises.
    row->AddEntry(Entry(1, 1, 1, 1));
    // The passes above do not move the group's reading position, so the first call still answers
    // child 0. The fourth call has no child left.
    for (int32_t call = 0; call < 3; ++call)
        EXPECT_EQ(row->NextEntry().Get(), &Child(row, call));
    EXPECT_EQ(ScriptAPIFixtures::RaisedBy([&] { row->NextEntry(); }).className, "ArgumentException");
}

TEST_F(GUILayoutTest, AScrollGroupReportsASmallSizeAndMakesRoomForItsBars)
{
    // A fixed width is what it reports, whatever the content needs.
    Ref<GUIScrollGroup> fixed = ScriptRuntime::New<GUIScrollGroup>();
    // Set by hand so that the 0 checked below shows the fixed width option clearing it.
    fixed->widthStretch = 1;
    fixed->ApplyLayoutOptions(Options({Option(LayoutOptionKind::FixedWidth, 200.0f)}));
    fixed->AddEntry(Entry(500, 500, 40, 40));
    fixed->ComputeWidths();
    EXPECT_EQ(fixed->minimumWidth, 200.0f);
    EXPECT_EQ(fixed->maximumWidth, 200.0f);
    EXPECT_EQ(fixed->widthStretch, 0);

    // Wide content asks for 32, and placed narrower shows a horizontal bar over content at its width.
    Ref<GUIStyle> bar = ScriptRuntime::New<GUIStyle>();
    bar->set_fixedHeight(15.0f);
    NativeOf(bar).m_Margin = RectOffset{0, 0, 1, 0};
    Ref<GUIScrollGroup> wide = ScriptRuntime::New<GUIScrollGroup>();
    wide->horizontalBarStyle = bar;
    // Leaves just the horizontal bar in play, so the height checked below is the content's whole
    // 40 plus the bar.
    wide->scrollsVertically = false;
    wide->AddEntry(Entry(500, 500, 40, 40));
    wide->ComputeWidths();
    EXPECT_EQ(wide->minimumWidth, 32.0f);
    // 300 is less than the content's minimum of 500, which brings up the bar. The group itself
    // takes 300 while its child is laid out over the full 500.
    wide->PlaceHorizontally(0.0f, 300.0f);
    EXPECT_TRUE(wide->showsHorizontalBar);
    EXPECT_EQ(wide->viewWidth, 500.0f);
    EXPECT_EQ(wide->placedRect.get_width(), 300.0f);
    EXPECT_EQ(Child(wide, 0).placedRect.get_width(), 500.0f);
    // Has to follow the horizontal placement, which decides whether the bar is shown. The minimum
    // is then 40 + 15 + 1 = 56, while the content limits keep the bare 40.
    wide->ComputeHeights();
    EXPECT_EQ(wide->minimumHeight, 56.0f) << "the bar's fixed height and margin top";
    EXPECT_EQ(wide->contentMinHeight, 40.0f);
    EXPECT_EQ(wide->contentMaxHeight, 40.0f);

    // Content narrower than 32 keeps its own minimum.
    Ref<GUIScrollGroup> narrow = ScriptRuntime::New<GUIScrollGroup>();
    // The reported minimum is the smaller of the content's and 32, so here 20.
    narrow->AddEntry(Entry(20, 20, 5, 5));
    narrow->ComputeWidths();
    EXPECT_EQ(narrow->minimumWidth, 20.0f);
}

// Gives the same margin on all four sides and no stretching, so an entry's size depends on the two
// fixed values alone.
Ref<GUIStyle> FixedStyle(float width, float height, int32_t margin)
{
    Ref<GUIStyle> style = Styled(margin, margin, margin, margin);
    NativeOf(style).m_FixedWidth = width;
    style->set_fixedHeight(height);
    return style;
}

// Follows the pass that is running: the answer changes with Begin and End calls, so ask from
// inside a body and at the moment the group is open.
Ref<GUILayoutGroup> CurrentGroup()
{
    return GUILayoutUtility::get_activeCache()->currentGroup;
}

// The group must have a child; an empty one would give the index -1.
GUILayoutEntry& LastChild(const Ref<GUILayoutGroup>& group)
{
    return Child(group, group->children->Count() - 1);
}

// Compares exactly, without a tolerance, since a recorded rectangle must come back unchanged.
bool Same(const Rect& a, const Rect& b)
{
    return a.get_x() == b.get_x() && a.get_y() == b.get_y() && a.get_width() == b.get_width() &&
           a.get_height() == b.get_height();
}

TEST_F(GUILayoutTest, EveryEventAfterTheLayoutEventTakesBackTheRectanglesItRecorded)
{
    const Ref<GUIStyle> style = FixedStyle(30.0f, 12.0f, 2);
    const Ref<GUIContent> label = ScriptRuntime::New<GUIContent>(System::String::FromUtf8("first"));
    std::vector<std::pair<EventType, std::vector<Rect>>> seen;
    QueueAt(InputEventType::MouseDown, 500.0f, 500.0f);
    Run([&](EventType type) {
        std::vector<Rect> rects;
        // A null option array means no options. The body makes the same calls in the same order
        // for every event, which the layout needs because later events take entries back by order,
        // not by name.
        GUIAutoLayout::BeginColumn(Ref<LayoutOptionArray>());
        rects.push_back(GUILayoutUtility::ReserveRect(label, style, Ref<LayoutOptionArray>()));
        QuarnEngine::GUI::Label(rects.back(), label, style);
        GUIAutoLayout::BeginRow(Ref<LayoutOptionArray>());
        rects.push_back(GUILayoutUtility::ReserveRect(label, style, Ref<LayoutOptionArray>()));
        rects.push_back(GUILayoutUtility::ReserveRect(label, style, Ref<LayoutOptionArray>()));
        GUIAutoLayout::EndRow();
        GUIAutoLayout::EndColumn();
        seen.emplace_back(type, rects);
    });
    const Rect placeholder{0.0f, 0.0f, 1.0f, 1.0f};
    std::vector<Rect> placed;
    int32_t laterEvents = 0;
    for (const auto& [type, rects] : seen)
    {
        SCOPED_TRACE(static_cast<int32_t>(type));
        ASSERT_EQ(rects.size(), 3u);
        if (type == EventType::Layout)
        {
            // During the layout event nothing is placed yet, so a reservation can only answer the
            // placeholder.
            for (const Rect& rect : rects)
                EXPECT_TRUE(Same(rect, placeholder));
            continue;
        }
        ++laterEvents;
        // The first event after a layout sets the reference. The mouse press has its own layout
        // event, so its match also shows that laying out the same calls again gives the same
        // rectangles.
        if (placed.empty())
            placed = rects;
        for (size_t i = 0; i < rects.size(); ++i)
            EXPECT_TRUE(Same(rects[i], placed[i])) << i;
    }
    // Guards against a loop that passes because it saw no such event.
    EXPECT_EQ(laterEvents, 2) << "the repaint and the mouse press";
    ASSERT_EQ(placed.size(), 3u);
    EXPECT_EQ(placed[0].get_width(), 30.0f);
    EXPECT_EQ(placed[1].get_y() - placed[0].get_y(), 12.0f + 2.0f) << "margins merge to the larger, 2";
    // Side by side, the neighbours' margins of 2 and 2 also count once, so the distance is 32 and
    // not 34.
    EXPECT_EQ(placed[2].get_x() - placed[1].get_x(), 30.0f + 2.0f);
    const std::vector<QuarnEngine::GUIDrawCall>& calls = QuarnEngine::GUIRecording::Calls();
    // Stops the test before back() is called on an empty list.
    ASSERT_FALSE(calls.empty());
    EXPECT_TRUE(Same(calls.back().rect, placed[0])) << "the repaint drew where the layout placed it";
}

TEST_F(GUILayoutTest, AUsedEventRecordsGroupsAndAnswersReservationsWithThePlaceholder)
{
    // The starting values make the test fail if the mouse event never arrives: -1 is not -1 + 1,
    // and an empty rectangle is not the placeholder.
    int32_t childrenBefore = -1;
    int32_t childrenAfter = -1;
    Rect reserved{};
    QueueAt(InputEventType::MouseDown, 5.0f, 5.0f);
    Run([&](EventType type) {
        // Used before the first layout call, so the column and the reservation below both see a
        // used event.
        if (type == EventType::MouseDown)
            QuarnEngine::Event::get_current()->Use();
        // Held before the column opens, because the current group changes with it and the count
        // wanted is the parent's.
        const Ref<GUILayoutGroup> top = CurrentGroup();
        const int32_t before = top->children->Count();
        GUIAutoLayout::BeginColumn(Ref<LayoutOptionArray>());
        const Rect rect = GUILayoutUtility::ReserveRect(10.0f, 10.0f, GUIStyle::get_emptyStyle(), Ref<LayoutOptionArray>());
        GUIAutoLayout::EndColumn();
        if (type != EventType::MouseDown)
            return;
        childrenBefore = before;
        childrenAfter = top->children->Count();
        reserved = rect;
    });
    EXPECT_EQ(childrenAfter, childrenBefore + 1) << "the group was recorded as on a layout event";
    EXPECT_TRUE(Same(reserved, Rect{0.0f, 0.0f, 1.0f, 1.0f}));
}

TEST_F(GUILayoutTest, ABehavioursTopGroupStaysWithinTheScreenAndItsOwnMaximum)
{
    // The test makes a screen manager only when there is none, and destroys only the one it made.
    const bool madeScreen = GetScreenManagerPtr() == nullptr;
    if (madeScreen)
        CreateScreenManager();
    SetCurrentResolution(640, 360);
    const float screenWidth = static_cast<float>(QuarnEngine::Screen::get_width());
    ASSERT_EQ(screenWidth, 640.0f);
    // One width lies above the screen's and one below: 2560 is cut to 640, while 50 keeps the
    // group at 50 and does not widen it to the screen.
    for (const float wanted : {screenWidth * 4.0f, 50.0f})
    {
        SCOPED_TRACE(wanted);
        float topWidth = -1.0f;
        Run([&](EventType type) {
            GUILayoutUtility::ReserveRect(wanted, 10.0f, GUIStyle::get_emptyStyle(), Ref<LayoutOptionArray>());
            // Read on the repaint, when the layout has already placed the group.
            if (type == EventType::Repaint)
                topWidth = CurrentGroup()->placedRect.get_width();
        });
        EXPECT_EQ(topWidth, std::min(wanted, screenWidth));
    }
    ResetScreenState();
    if (madeScreen)
        DestroyScreenManager();
}

// The four numbers in each vector are the minimum and maximum width, then the minimum and maximum
// height. They start empty, so an entry that was never recorded fails the comparison.
TEST_F(GUILayoutTest, SpaceAndMeasuredContentRecordEntriesOfWholePoints)
{
    std::vector<float> column;
    std::vector<float> row;
    std::vector<float> measured;
    bool columnCounts = true;
    const Ref<GUIStyle> odd = FixedStyle(10.2f, 17.0f, 0);
    Run([&](EventType type) {
        const bool layout = type == EventType::Layout;
        GUIAutoLayout::BeginColumn(Ref<LayoutOptionArray>());
        GUIAutoLayout::Space(10.0f);
        // Looked at on the layout event alone, when the entry just recorded is the last child.
        // Later the column already holds both entries, and its last one is not the space.
        if (layout)
        {
            const GUILayoutEntry& space = LastChild(CurrentGroup());
            column = {space.minimumWidth, space.maximumWidth, space.minimumHeight, space.maximumHeight};
            columnCounts = space.countsForMargins;
        }
        // With empty content the size comes from the style's fixed 10.2 by 17.
        GUILayoutUtility::ReserveRect(GUIContent::get_none(), odd, Ref<LayoutOptionArray>());
        if (layout)
        {
            const GUILayoutEntry& entry = LastChild(CurrentGroup());
            measured = {entry.minimumWidth, entry.maximumWidth, entry.minimumHeight, entry.maximumHeight};
        }
        GUIAutoLayout::EndColumn();
        GUIAutoLayout::BeginRow(Ref<LayoutOptionArray>());
        // The same call as in the column, but the open group is now a row, so the 10 goes to the
        // width and the height stays 0.
        GUIAutoLayout::Space(10.0f);
        if (layout)
        {
            const GUILayoutEntry& space = LastChild(CurrentGroup());
            row = {space.minimumWidth, space.maximumWidth, space.minimumHeight, space.maximumHeight};
        }
        GUIAutoLayout::EndRow();
    });
    EXPECT_EQ(column, (std::vector<float>{0.0f, 0.0f, 10.0f, 10.0f}));
    EXPECT_FALSE(columnCounts) << "a space's neighbours do not merge margins across it";
    EXPECT_EQ(row, (std::vector<float>{10.0f, 10.0f, 0.0f, 0.0f}));
    EXPECT_EQ(measured, (std::vector<float>{11.0f, 11.0f, 17.0f, 17.0f})) << "10.2 x 17.0 rounds up to 11 x 17";
}

// An area's size is given, not derived: the entry of 20 by 10 inside must not shrink it, so the
// minimum and maximum both equal the rectangle's size.
TEST_F(GUILayoutTest, AnAreaIsLaidOutAtItsScreenRectangleAndItsClipStartsThere)
{
    const Rect area{50.0f, 60.0f, 200.0f, 100.0f};
    std::vector<float> limits;
    Rect placed{};
    Rectf clip;
    Run([&](EventType type) {
        GUIAutoLayout::BeginArea(area);
        GUILayoutUtility::ReserveRect(20.0f, 10.0f, GUIStyle::get_emptyStyle(), Ref<LayoutOptionArray>());
        // Read before EndArea, while the area's group is still the current one and its clip is on
        // top of the stack.
        if (type == EventType::Repaint)
        {
            const Ref<GUILayoutGroup> group = CurrentGroup();
            limits = {group->minimumWidth, group->maximumWidth, group->minimumHeight, group->maximumHeight};
            placed = group->placedRect;
            clip = GetGUIState().m_CanvasGUIState.m_GUIClipState.GetTopEntry().rect;
        }
        GUIAutoLayout::EndArea();
    });
    EXPECT_EQ(limits, (std::vector<float>{200.0f, 200.0f, 100.0f, 100.0f}));
    EXPECT_TRUE(Same(placed, area));
    EXPECT_EQ(clip, Rectf(50.0f, 60.0f, 200.0f, 100.0f));
}

TEST_F(GUILayoutTest, EndAreaOnAUsedEventLeavesTheAreaOpenAndThePassEndsWithoutAnError)
{
    int32_t stackBefore = -1;
    int32_t stackAfter = -1;
    QueueAt(InputEventType::MouseDown, 5.0f, 5.0f);
    // Drops what the set-up may have logged, so the check for an empty log covers this pass alone.
    m_Log.Clear();
    Run([&](EventType type) {
        if (type == EventType::MouseDown)
            QuarnEngine::Event::get_current()->Use();
        // Counted before BeginArea pushes its group. On the used event EndArea does not take it
        // off, so the count afterwards is one higher.
        const int32_t before = GUILayoutUtility::get_activeCache()->groupStack->Count();
        GUIAutoLayout::BeginArea(Rect{10.0f, 10.0f, 50.0f, 50.0f});
        GUIAutoLayout::EndArea();
        if (type != EventType::MouseDown)
            return;
        stackBefore = before;
        stackAfter = GUILayoutUtility::get_activeCache()->groupStack->Count();
    });
    EXPECT_EQ(stackAfter, stackBefore + 1);
    EXPECT_FALSE(m_Log.HasEntryContaining("GUI Error")) << m_Log.GetConsoleText().c_str();
    // Stricter than the check above: the pass may log nothing at all, not just no GUI error.
    EXPECT_TRUE(m_Log.GetEntries().empty()) << m_Log.GetConsoleText().c_str();
}
} // namespace
} // namespace GUIDispatchTests
