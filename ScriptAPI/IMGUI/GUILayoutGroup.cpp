/*
 * Computes the limits of layout groups from their children and then divides the space a group
 * receives among them, with a scrolling variant whose content may be larger than its rectangle.
 * Limits travel up the tree (Compute), positions travel down (Place). Both axes share the same
 * helpers: SumAlong and PlaceAlong for the direction in which children follow each other,
 * SumAcross and PlaceAcross for the other. The order is ComputeWidths, PlaceHorizontally,
 * ComputeHeights, PlaceVertically, since heights may depend on placed widths and placing uses the
 * sums and stretch units left by computing.
 */
#include "ScriptAPI/IMGUI/GUILayoutGroup.h"

#include "ScriptAPI/Core/Mathf.h"
#include "ScriptAPI/IMGUI/Event.h"
#include "StandIns/ScriptRuntime/Exception.h"

#include <algorithm>
#include <climits>
#include <string>

namespace QuarnEngine
{
namespace GUILayoutGroupCpp
{
using ScriptRuntime::Ref;

// The margins, limits and stretch of an entry on one axis: horizontal reads widths and left/right,
// vertical heights and top/bottom.
int32_t Leading(GUILayoutEntry& entry, bool horizontal)
{
    return horizontal ? entry.get_leftMargin() : entry.get_topMargin();
}

int32_t Trailing(GUILayoutEntry& entry, bool horizontal)
{
    return horizontal ? entry.get_rightMargin() : entry.get_bottomMargin();
}

float MinOf(const GUILayoutEntry& entry, bool horizontal)
{
    return horizontal ? entry.minimumWidth : entry.minimumHeight;
}

float MaxOf(const GUILayoutEntry& entry, bool horizontal)
{
    return horizontal ? entry.maximumWidth : entry.maximumHeight;
}

int32_t StretchOf(const GUILayoutEntry& entry, bool horizontal)
{
    return horizontal ? entry.widthStretch : entry.heightStretch;
}

void Compute(GUILayoutEntry& entry, bool horizontal)
{
    if (horizontal)
        entry.ComputeWidths();
    else
        entry.ComputeHeights();
}

void Place(GUILayoutEntry& entry, bool horizontal, float position, float size)
{
    if (horizontal)
        entry.PlaceHorizontally(position, size);
    else
        entry.PlaceVertically(position, size);
}

// Below the minimum gives the minimum, else above the maximum the maximum.
float ClampToLimits(float value, float minimum, float maximum)
{
    if (value < minimum)
        return minimum;
    return value > maximum ? maximum : value;
}
} // namespace GUILayoutGroupCpp

using ScriptRuntime::Ref;


void GUILayoutGroup::Ctor()
{
    children = ScriptRuntime::New<System::Collections::Generic::List<GUILayoutEntry>>();
    // Limits of 0 count as not given. The base Ctor reaches AdoptStyle below through a virtual
    // call, so the group's own margins are set here too.
    GUILayoutEntry::Ctor(0.0f, 0.0f, 0.0f, 0.0f, GUIStyle::get_emptyStyle());
}

void GUILayoutGroup::AdoptStyle(Ref<GUIStyle> style)
{
    GUILayoutEntry::AdoptStyle(style);
    Ref<RectOffset> margin = style->get_margin();
    // Starting values only: for a group with the empty style, FinishLimits may replace them with
    // its children's outer margins.
    ownLeftMargin = margin->get_left();
    ownRightMargin = margin->get_right();
    ownTopMargin = margin->get_top();
    ownBottomMargin = margin->get_bottom();
}

void GUILayoutGroup::ApplyLayoutOptions(Ref<LayoutOptionArray> options)
{
    if (options.IsNull())
        return;
    // The base applies the limits and stretch weights; the second walk only records which axis got
    // a size option, for FinishLimits, and reads the spacing.
    GUILayoutEntry::ApplyLayoutOptions(options);
    for (const Ref<LayoutOption>& option : *options.Get())
    {
        if (option.IsNull())
            continue;
        switch (option->kind)
        {
        case LayoutOptionKind::FixedWidth:
        case LayoutOptionKind::MinWidth:
        case LayoutOptionKind::MaxWidth:
            widthOptionGiven = true;
            break;
        case LayoutOptionKind::FixedHeight:
        case LayoutOptionKind::MinHeight:
        case LayoutOptionKind::MaxHeight:
            heightOptionGiven = true;
            break;
        case LayoutOptionKind::Spacing:
            childSpacing = static_cast<float>(option->IntValue());
            break;
        default:
            break;
        }
    }
}

// Returns the recorded entries in order, one per call, moving the cursor on. This works only if
// the controls ask in the same order and number as on the layout event.
Ref<GUILayoutEntry> GUILayoutGroup::NextEntry()
{
    if (readCursor < children->Count())
        return (*children.Get())[readCursor++];
    const Ref<Event> current = Event::get_current();
    // The message shows -1 when there is no current event. Nothing is returned after the throw, so
    // ThrowArgument must not come back.
    const int32_t type = current.IsNull() ? -1 : static_cast<int32_t>(current->get_rawType());
    ScriptRuntime::ThrowArgument("Getting control " + std::to_string(readCursor) + "'s position in a group with only " +
                                 std::to_string(children->Count()) + " controls when doing event " +
                                 std::to_string(type) + ": the OnGUI code must make the same layout calls on every event.");
}

// Adds up the children one after another, with the larger of two touching margins between
// neighbours instead of their sum. Widths 50 and 30 with margins of 4 and spacing 2 give 52 + 36 -
// 2 = 86. The caller must zero the sums first and have at least one child, because the first one
// is read at the end.
void GUILayoutGroup::SumAlong(bool horizontal, float& minSum, float& maxSum, int32_t& stretchSum, int32_t& leading,
                              int32_t& trailing)
{
    int32_t lastMargin = 0;
    bool seen = false;
    for (int32_t index = 0; index < children->Count(); ++index)
    {
        GUILayoutEntry& child = *(*children.Get())[index].Get();
        // The child's limits must be computed before they are read; for a nested group this goes
        // down its whole subtree.
        GUILayoutGroupCpp::Compute(child, horizontal);
        // A child that does not count for margins adds its bare size. lastMargin is left alone, so
        // the margin of the counted child before it still meets the next counted one.
        if (!child.countsForMargins)
        {
            minSum += GUILayoutGroupCpp::MinOf(child, horizontal);
            maxSum += GUILayoutGroupCpp::MaxOf(child, horizontal);
        }
        else
        {
            const float joint = seen ? static_cast<float>(std::max(lastMargin, GUILayoutGroupCpp::Leading(child, horizontal))) : 0.0f;
            minSum += GUILayoutGroupCpp::MinOf(child, horizontal) + childSpacing + joint;
            maxSum += GUILayoutGroupCpp::MaxOf(child, horizontal) + childSpacing + joint;
            lastMargin = GUILayoutGroupCpp::Trailing(child, horizontal);
            seen = true;
        }
        stretchSum += GUILayoutGroupCpp::StretchOf(child, horizontal);
    }
    // The loop added spacing after each counted child, and the last one has no neighbour to be
    // spaced from.
    minSum -= childSpacing;
    maxSum -= childSpacing;
    // The outer margins are not in the sums; they go to FinishLimits, which makes them the group's
    // own margins or merges them with its padding.
    leading = GUILayoutGroupCpp::Leading(*(*children.Get())[0].Get(), horizontal);
    trailing = lastMargin;
}

// Takes the largest child instead of a sum. Across a column, a child 100 wide with margins 4 and 4
// needs 108, one 90 wide with margins 10 and 10 needs 110; the smallest margins, 4 and 4, then
// come off again and become the group's outer margins, leaving 102.
void GUILayoutGroup::SumAcross(bool horizontal, float& minSum, float& maxSum, int32_t& stretchSum, int32_t& leading,
                               int32_t& trailing)
{
    int32_t smallestLeading = INT_MAX;
    int32_t smallestTrailing = INT_MAX;
    for (int32_t index = 0; index < children->Count(); ++index)
    {
        GUILayoutEntry& child = *(*children.Get())[index].Get();
        GUILayoutGroupCpp::Compute(child, horizontal);
        // Comes before the margin test, so a child that does not count for margins still adds its
        // stretch weight.
        stretchSum += GUILayoutGroupCpp::StretchOf(child, horizontal);
        if (!child.countsForMargins)
            continue;
        const int32_t childLeading = GUILayoutGroupCpp::Leading(child, horizontal);
        const int32_t childTrailing = GUILayoutGroupCpp::Trailing(child, horizontal);
        smallestLeading = std::min(smallestLeading, childLeading);
        smallestTrailing = std::min(smallestTrailing, childTrailing);
        // Widths across a column count the children's side margins; heights across a row do not.
        const float margins = horizontal ? static_cast<float>(childLeading + childTrailing) : 0.0f;
        minSum = std::max(minSum, GUILayoutGroupCpp::MinOf(child, horizontal) + margins);
        maxSum = std::max(maxSum, GUILayoutGroupCpp::MaxOf(child, horizontal) + margins);
    }
    // INT_MAX is left over when no child counts for margins, and then the group has none to pass
    // on.
    leading = smallestLeading == INT_MAX ? 0 : smallestLeading;
    trailing = smallestTrailing == INT_MAX ? 0 : smallestTrailing;
    if (horizontal)
    {
        minSum -= static_cast<float>(leading + trailing);
        maxSum -= static_cast<float>(leading + trailing);
    }
}

// Turns the children's sums into the group's own limits and stretch weight on one axis. Existing
// limits act as requests: the minimum can only grow up to the style's fixed size step, and a
// maximum other than 0 means one was already set.
void GUILayoutGroup::FinishLimits(bool horizontal, int32_t leading, int32_t trailing)
{
    Ref<RectOffset> padding = m_EntryStyle->get_padding();
    float leadingPadding = 0.0f;
    float trailingPadding = 0.0f;
    // The width pass reads the height options and the height pass the width options.
    const bool otherOptionGiven = horizontal ? heightOptionGiven : widthOptionGiven;
    // With the empty style the children's outer margins become the group's own, so the parent can
    // merge them with those of the neighbours and the group adds no padding of its own.
    if (HasEmptyStyle() && !otherOptionGiven)
    {
        (horizontal ? ownLeftMargin : ownTopMargin) = leading;
        (horizontal ? ownRightMargin : ownBottomMargin) = trailing;
    }
    else
    {
        // Padding and the outer child's margin overlap rather than add up: padding 6 with margin 4
        // gives 6. PlaceAlong and PlaceAcross use the same rule for groups with a style.
        leadingPadding = static_cast<float>(std::max(horizontal ? padding->get_left() : padding->get_top(), leading));
        trailingPadding =
            static_cast<float>(std::max(horizontal ? padding->get_right() : padding->get_bottom(), trailing));
    }
    float& minimum = horizontal ? minimumWidth : minimumHeight;
    float& maximum = horizontal ? maximumWidth : maximumHeight;
    int32_t& stretch = horizontal ? widthStretch : heightStretch;
    const float childrenMin = horizontal ? childrenMinWidth : childrenMinHeight;
    const float childrenMax = horizontal ? childrenMaxWidth : childrenMaxHeight;
    minimum = std::max(minimum, childrenMin + leadingPadding + trailingPadding);
    // Without a maximum the group can grow as far as its children and inherits their stretch
    // units; with one it does not stretch at all.
    if (maximum == 0.0f)
    {
        const bool styleStretches = horizontal ? m_EntryStyle->get_stretchWidth() : m_EntryStyle->get_stretchHeight();
        stretch += (horizontal ? stretchUnitsX : stretchUnitsY) + (styleStretches ? 1 : 0);
        maximum = childrenMax + leadingPadding + trailingPadding;
    }
    else
    {
        stretch = 0;
    }
    // Keeps the range valid when the children need more than the requested maximum: the minimum
    // wins.
    maximum = std::max(maximum, minimum);
    const float fixedSize = horizontal ? m_EntryStyle->get_fixedWidth() : m_EntryStyle->get_fixedHeight();
    // Comes last because a fixed size in the style overrides options and children alike.
    if (fixedSize != 0.0f)
    {
        minimum = maximum = fixedSize;
        stretch = 0;
    }
}

void GUILayoutGroup::ComputeWidths()
{
    // An empty group is as wide as its padding. The early return also protects SumAlong, which
    // reads the first child.
    if (children->Count() == 0)
    {
        minimumWidth = maximumWidth = static_cast<float>(m_EntryStyle->get_padding()->get_horizontal());
        return;
    }
    // The sums start again from 0 on each run, since SumAlong adds to them and SumAcross takes the
    // larger value.
    childrenMinWidth = childrenMaxWidth = 0.0f;
    stretchUnitsX = 0;
    int32_t leading = 0;
    int32_t trailing = 0;
    // Children of a vertical group share the width, so widths lie across it; in a horizontal group
    // they follow each other along it.
    if (vertical)
        SumAcross(true, childrenMinWidth, childrenMaxWidth, stretchUnitsX, leading, trailing);
    else
        SumAlong(true, childrenMinWidth, childrenMaxWidth, stretchUnitsX, leading, trailing);
    FinishLimits(true, leading, trailing);
}

// Mirrors ComputeWidths with the directions swapped. It has to run after PlaceHorizontally,
// because wrapped children measure their height at the width they were given.
void GUILayoutGroup::ComputeHeights()
{
    if (children->Count() == 0)
    {
        minimumHeight = maximumHeight = static_cast<float>(m_EntryStyle->get_padding()->get_vertical());
        return;
    }
    childrenMinHeight = childrenMaxHeight = 0.0f;
    stretchUnitsY = 0;
    int32_t leading = 0;
    int32_t trailing = 0;
    if (vertical)
        SumAlong(false, childrenMinHeight, childrenMaxHeight, stretchUnitsY, leading, trailing);
    else
        SumAcross(false, childrenMinHeight, childrenMaxHeight, stretchUnitsY, leading, trailing);
    FinishLimits(false, leading, trailing);
}

void GUILayoutGroup::PlaceAlong(bool horizontal, float position, float size)
{
    const int32_t count = children->Count();
    if (!HasEmptyStyle())
    {
        Ref<RectOffset> padding = m_EntryStyle->get_padding();
        int32_t leading = horizontal ? padding->get_left() : padding->get_top();
        int32_t trailing = horizontal ? padding->get_right() : padding->get_bottom();
        // PlaceHorizontally comes here for an empty group as well, so the first and last child are
        // read only if there are any.
        if (count > 0)
        {
            leading = std::max(leading, GUILayoutGroupCpp::Leading(*(*children.Get())[0].Get(), horizontal));
            trailing = std::max(trailing, GUILayoutGroupCpp::Trailing(*(*children.Get())[count - 1].Get(), horizontal));
        }
        position += static_cast<float>(leading);
        size -= static_cast<float>(leading + trailing);
    }
    const float available = size - childSpacing * static_cast<float>(count - 1);
    const float childrenMin = horizontal ? childrenMinWidth : childrenMinHeight;
    const float childrenMax = horizontal ? childrenMaxWidth : childrenMaxHeight;
    const int32_t units = horizontal ? stretchUnitsX : stretchUnitsY;
    // Equal sums would divide by zero. The clamp keeps children at their minimum when space is
    // short, so they may run past the group's end.
    const float t =
        childrenMin == childrenMax ? 0.0f : Mathf::Clamp01((available - childrenMin) / (childrenMax - childrenMin));
    const float extraPerUnit =
        available > childrenMax && units > 0 ? (available - childrenMax) / static_cast<float>(units) : 0.0f;
    int32_t lastMargin = 0;
    bool seen = false;
    for (int32_t index = 0; index < count; ++index)
    {
        GUILayoutEntry& child = *(*children.Get())[index].Get();
        const float childSize = Mathf::Lerp(GUILayoutGroupCpp::MinOf(child, horizontal), GUILayoutGroupCpp::MaxOf(child, horizontal), t) +
                                extraPerUnit * static_cast<float>(GUILayoutGroupCpp::StretchOf(child, horizontal));
        // The same merging of margins as in SumAlong; the first counted child gets no margin here,
        // as the leading one has already been dealt with.
        if (child.countsForMargins)
        {
            if (seen)
                position += static_cast<float>(std::max(lastMargin, GUILayoutGroupCpp::Leading(child, horizontal)));
            lastMargin = GUILayoutGroupCpp::Trailing(child, horizontal);
            seen = true;
        }
        // Only the stored values are rounded. The running position keeps its fraction, so errors
        // do not pile up: three children of 33.3 start at 0, 33 and 67.
        GUILayoutGroupCpp::Place(child, horizontal, Mathf::Round(position), Mathf::Round(childSize));
        position += childSize + childSpacing;
    }
}

// Gives each child the whole extent less its own margins or the padding, independent of its
// siblings. Unlike PlaceAlong, it does not round.
void GUILayoutGroup::PlaceAcross(bool horizontal, float position, float size)
{
    const bool empty = HasEmptyStyle();
    Ref<RectOffset> padding = m_EntryStyle->get_padding();
    const int32_t ownLeading = horizontal ? ownLeftMargin : ownTopMargin;
    const int32_t ownTrailing = horizontal ? ownRightMargin : ownBottomMargin;
    // The empty style hands the group's own margins back to the children.
    const float fullSize = empty ? size + static_cast<float>(ownLeading + ownTrailing) : size;
    for (int32_t index = 0; index < children->Count(); ++index)
    {
        GUILayoutEntry& child = *(*children.Get())[index].Get();
        float childPosition = 0.0f;
        float childSize = 0.0f;
        if (empty)
        {
            // The group's position already lies inside its own margins, so these are undone before
            // the child's margin is applied. At position 4 and size 102 with own margins 4 and 4,
            // a child with margins 10 and 10 lands at 10 with size 90.
            childPosition = position - static_cast<float>(ownLeading) + static_cast<float>(GUILayoutGroupCpp::Leading(child, horizontal));
            childSize = fullSize - static_cast<float>(GUILayoutGroupCpp::Leading(child, horizontal) + GUILayoutGroupCpp::Trailing(child, horizontal));
        }
        else
        {
            const int32_t leadingInset =
                std::max(GUILayoutGroupCpp::Leading(child, horizontal), horizontal ? padding->get_left() : padding->get_top());
            const int32_t trailingInset =
                std::max(GUILayoutGroupCpp::Trailing(child, horizontal), horizontal ? padding->get_right() : padding->get_bottom());
            childPosition = position + static_cast<float>(leadingInset);
            childSize = size - static_cast<float>(trailingInset + leadingInset);
        }
        // A child without a stretch weight keeps to its limits and stays at the leading edge; a
        // stretching one takes the full size, even past its maximum.
        if (GUILayoutGroupCpp::StretchOf(child, horizontal) == 0)
            childSize = GUILayoutGroupCpp::ClampToLimits(childSize, GUILayoutGroupCpp::MinOf(child, horizontal), GUILayoutGroupCpp::MaxOf(child, horizontal));
        GUILayoutGroupCpp::Place(child, horizontal, childPosition, childSize);
    }
}

void GUILayoutGroup::PlaceHorizontally(float x, float width)
{
    // The group's own rectangle keeps the position given by the parent; a reset origin affects
    // only the children, which then start from 0.
    GUILayoutEntry::PlaceHorizontally(x, width);
    if (resetOrigin)
        x = 0.0f;
    if (vertical)
        PlaceAcross(true, x, width);
    else
        PlaceAlong(true, x, width);
}

void GUILayoutGroup::PlaceVertically(float y, float height)
{
    GUILayoutEntry::PlaceVertically(y, height);
    if (children->Count() == 0)
        return;
    // As for x, only the children's coordinates restart at 0; the rectangle stored above is
    // unchanged.
    if (resetOrigin)
        y = 0.0f;
    if (vertical)
        PlaceAlong(false, y, height);
    else
        PlaceAcross(false, y, height);
}

Ref<System::String> GUILayoutGroup::ToString()
{
    std::string text = DumpLine() + " children min height " + std::to_string(childrenMinHeight);
    const int32_t indent = dumpIndent;
    // The indent is static, so children, including nested groups, see it in DumpLine and each
    // level moves 4 further in. It is put back afterwards for the siblings that follow.
    dumpIndent += 4;
    for (int32_t index = 0; index < children->Count(); ++index)
    {
        Ref<System::String> line = (*children.Get())[index]->ToString();
        text += "\n" + (line.IsNull() ? std::string() : line->ToUtf8());
    }
    dumpIndent = indent;
    return System::String::FromUtf8(text);
}

float GUIScrollGroup::VerticalBarRoom()
{
    if (verticalBarStyle.IsNull())
        return 0.0f;
    // The bar's width plus the gap between it and the content: a fixed width of 15 and a left
    // margin of 1 take 16.
    return verticalBarStyle->get_fixedWidth() + static_cast<float>(verticalBarStyle->get_margin()->get_left());
}

float GUIScrollGroup::HorizontalBarRoom()
{
    if (horizontalBarStyle.IsNull())
        return 0.0f;
    return horizontalBarStyle->get_fixedHeight() + static_cast<float>(horizontalBarStyle->get_margin()->get_top());
}

// A scrolling axis asks its parent for at most this much unless options say otherwise.
constexpr float kScrollGroupSmallSize = 32.0f;

// Runs the ordinary group computation to learn the content's size, then reports a smaller need to
// the parent, since a scrolling axis need not show all its content.
void GUIScrollGroup::ComputeWidths()
{
    const float requestedMin = minimumWidth;
    const float requestedMax = maximumWidth;
    // Cleared so that the base computes what the content needs, not what the options asked for;
    // the requests were saved above.
    if (scrollsHorizontally)
        minimumWidth = maximumWidth = 0.0f;
    GUILayoutGroup::ComputeWidths();
    // PlaceHorizontally compares these with the width it gets, so they are stored before the
    // limits are cut down below.
    contentMinWidth = minimumWidth;
    contentMaxWidth = maximumWidth;
    if (!scrollsHorizontally)
        return;
    // A requested minimum is used as it is. Otherwise the content's minimum is capped: 500 becomes
    // 32, while 20 stays 20.
    if (minimumWidth > kScrollGroupSmallSize || requestedMin != 0.0f)
        minimumWidth = requestedMin != 0.0f ? requestedMin : kScrollGroupSmallSize;
    if (requestedMax != 0.0f)
    {
        maximumWidth = requestedMax;
        widthStretch = 0;
    }
}

void GUIScrollGroup::PlaceHorizontally(float x, float width)
{
    // If a vertical bar is already shown, its room is not available to the content.
    const float contentWidth = showsVerticalBar ? width - VerticalBarRoom() : width;
    if (scrollsHorizontally && contentWidth < contentMinWidth)
    {
        showsHorizontalBar = true;
        minimumWidth = contentMinWidth;
        maximumWidth = contentMaxWidth;
        // The content is laid out at its minimum width and scrolls: with a minimum of 300 in a
        // width of 200, the children are placed over 300 and viewWidth is 300.
        GUILayoutGroup::PlaceHorizontally(x, contentMinWidth);
        // The base call stored the content's width in placedRect; the group itself occupies only
        // the width its parent gave it.
        placedRect.set_width(width);
        viewWidth = contentMinWidth;
        return;
    }
    showsHorizontalBar = false;
    if (scrollsHorizontally)
    {
        minimumWidth = contentMinWidth;
        maximumWidth = contentMaxWidth;
    }
    GUILayoutGroup::PlaceHorizontally(x, contentWidth);
    placedRect.set_width(width);
    viewWidth = contentWidth;
}

void GUIScrollGroup::ComputeHeights()
{
    const float requestedMin = minimumHeight;
    const float requestedMax = maximumHeight;
    if (scrollsVertically)
        minimumHeight = maximumHeight = 0.0f;
    GUILayoutGroup::ComputeHeights();
    // Saved before the bar's room is added, because PlaceVertically compares the content alone
    // with the height left beside the bar.
    contentMinHeight = minimumHeight;
    contentMaxHeight = maximumHeight;
    // showsHorizontalBar is decided in PlaceHorizontally, another reason for heights to come after
    // it.
    if (showsHorizontalBar)
    {
        minimumHeight += HorizontalBarRoom();
        maximumHeight += HorizontalBarRoom();
    }
    if (!scrollsVertically)
        return;
    if (minimumHeight > kScrollGroupSmallSize || requestedMin != 0.0f)
        minimumHeight = requestedMin != 0.0f ? requestedMin : kScrollGroupSmallSize;
    if (requestedMax != 0.0f)
    {
        maximumHeight = requestedMax;
        heightStretch = 0;
    }
}

void GUIScrollGroup::PlaceVertically(float y, float height)
{
    const float contentHeight = showsHorizontalBar ? height - HorizontalBarRoom() : height;
    if (scrollsVertically && contentHeight < contentMinHeight)
    {
        // With a horizontal bar the content already lies at its minimum width, and with a vertical
        // bar its room has already been taken off, so neither case needs another layout.
        if (!showsHorizontalBar && !showsVerticalBar)
        {
            // Room for a vertical bar comes out of the width, and the content is laid out again for it.
            viewWidth = std::max(placedRect.get_width() - VerticalBarRoom(), contentMinWidth);
            const float keptWidth = placedRect.get_width();
            // In a width of 200 with a bar room of 16, the content is placed again at 184. Wrapped
            // text may grow taller at that width, so the heights are computed again and
            // contentMinHeight below is the new value.
            PlaceHorizontally(placedRect.get_x(), viewWidth);
            ComputeHeights();
            // PlaceHorizontally stored the narrower width; the group still covers its full width,
            // bar included.
            placedRect.set_width(keptWidth);
        }
        // The content's limits stand in only during the base call; afterwards the group has its
        // reported limits back.
        const float keptMin = minimumHeight;
        const float keptMax = maximumHeight;
        minimumHeight = contentMinHeight;
        maximumHeight = contentMaxHeight;
        // Children are placed over the full content height, which viewHeight records, while
        // placedRect gets the visible height.
        GUILayoutGroup::PlaceVertically(y, contentMinHeight);
        minimumHeight = keptMin;
        maximumHeight = keptMax;
        placedRect.set_height(height);
        viewHeight = contentMinHeight;
        return;
    }
    if (scrollsVertically)
    {
        minimumHeight = contentMinHeight;
        maximumHeight = contentMaxHeight;
    }
    // The content fits, or this axis does not scroll: children share the visible height, less the
    // room of a horizontal bar, and placedRect then gets the full height back.
    GUILayoutGroup::PlaceVertically(y, contentHeight);
    placedRect.set_height(height);
    viewHeight = contentHeight;
}
} // namespace QuarnEngine
