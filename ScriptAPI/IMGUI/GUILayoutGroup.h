#pragma once
// QuarnEngine.GUILayoutGroup: an inner node of the automatic-layout tree, a column (vertical) or a
// row of entries that is itself an entry of its parent. Its four passes add up the children's limits
// with the margins of neighbours merged (the larger of the two sides), spread spare space by stretch
// weight and round the placements along the main axis to whole numbers, halves to even. A scroll
// group (GUIScrollGroup) may be smaller than its content and makes room for the bars it shows; a
// scroll area keeps its rectangles and offset in a ScrollViewState. Main thread.
#include "ScriptAPI/IMGUI/GUILayoutEntry.h"
#include "StandIns/ScriptRuntime/List.h"

#include <cstdint>

namespace QuarnEngine
{
class GUILayoutGroup : public GUILayoutEntry
{
    SCRIPT_CLASS(GUILayoutGroup, GUILayoutEntry)

public:
    void Ctor();

    int32_t get_leftMargin() override { return ownLeftMargin; }
    int32_t get_rightMargin() override { return ownRightMargin; }
    int32_t get_topMargin() override { return ownTopMargin; }
    int32_t get_bottomMargin() override { return ownBottomMargin; }
    void AdoptStyle(ScriptRuntime::Ref<GUIStyle> style) override;
    // Also notes width and height options and reads the spacing option.
    void ApplyLayoutOptions(ScriptRuntime::Ref<LayoutOptionArray> options) override;
    void ComputeWidths() override;
    void ComputeHeights() override;
    void PlaceHorizontally(float x, float width) override;
    void PlaceVertically(float y, float height) override;
    // The entry's line, then each child's, indented.
    ScriptRuntime::Ref<System::String> ToString() override;

    void AddEntry(ScriptRuntime::Ref<GUILayoutEntry> entry) { children->Add(entry); }
    void RewindCursor() { readCursor = 0; }
    // The next child in recording order; past the last one raises ArgumentException (the OnGUI code
    // took another path than on the layout event).
    ScriptRuntime::Ref<GUILayoutEntry> NextEntry();

    ScriptRuntime::Ref<System::Collections::Generic::List<GUILayoutEntry>> children;
    bool vertical = true;
    bool resetOrigin = false;
    float childSpacing = 0.0f;
    bool windowGroup = false;
    int32_t windowId = -1;
    int32_t readCursor = 0;
    int32_t stretchUnitsX = 100;
    int32_t stretchUnitsY = 100;
    bool heightOptionGiven = false;
    bool widthOptionGiven = false;
    float childrenMinWidth = 100.0f;
    float childrenMaxWidth = 100.0f;
    float childrenMinHeight = 100.0f;
    float childrenMaxHeight = 100.0f;
    int32_t ownLeftMargin = 0;
    int32_t ownRightMargin = 0;
    int32_t ownTopMargin = 0;
    int32_t ownBottomMargin = 0;

private:
    bool HasEmptyStyle() { return m_EntryStyle.Get() == GUIStyle::get_emptyStyle().Get(); }
    // The running sum of the main axis (margins merged) or the maxima of the cross axis; the outer margins.
    SCRIPT_HIDDEN void SumAlong(bool horizontal, float& minSum, float& maxSum, int32_t& stretchSum, int32_t& leading,
                                int32_t& trailing);
    SCRIPT_HIDDEN void SumAcross(bool horizontal, float& minSum, float& maxSum, int32_t& stretchSum, int32_t& leading,
                                 int32_t& trailing);
    SCRIPT_HIDDEN void FinishLimits(bool horizontal, int32_t leading, int32_t trailing);
    SCRIPT_HIDDEN void PlaceAlong(bool horizontal, float position, float size);
    SCRIPT_HIDDEN void PlaceAcross(bool horizontal, float position, float size);
};

class GUIScrollGroup final : public GUILayoutGroup
{
    SCRIPT_CLASS(GUIScrollGroup, GUILayoutGroup)

public:
    void Ctor() { GUILayoutGroup::Ctor(); }

    void ComputeWidths() override;
    void PlaceHorizontally(float x, float width) override;
    void ComputeHeights() override;
    void PlaceVertically(float y, float height) override;

    float contentMinWidth = 0.0f;
    float contentMaxWidth = 0.0f;
    float contentMinHeight = 0.0f;
    float contentMaxHeight = 0.0f;
    float viewWidth = 0.0f;
    float viewHeight = 0.0f;
    bool scrollsHorizontally = true;
    bool scrollsVertically = true;
    bool showsHorizontalBar = false;
    bool showsVerticalBar = false;
    ScriptRuntime::Ref<GUIStyle> horizontalBarStyle;
    ScriptRuntime::Ref<GUIStyle> verticalBarStyle;

private:
    // The room a bar takes: the vertical bar's fixed width and margin left, the horizontal bar's fixed
    // height and margin top; 0 without its style.
    SCRIPT_HIDDEN float VerticalBarRoom();
    SCRIPT_HIDDEN float HorizontalBarRoom();
};

// What a scroll area keeps between events, per control id.
class ScrollViewState final : public System::Object
{
    SCRIPT_CLASS(ScrollViewState, System::Object)

public:
    void Ctor() {}

    Rect position{0.0f, 0.0f, 0.0f, 0.0f};
    Rect visibleRect{0.0f, 0.0f, 0.0f, 0.0f};
    Rect viewRect{0.0f, 0.0f, 0.0f, 0.0f};
    Vector2 scrollPosition{0.0f, 0.0f};
    bool apply = false;
};
} // namespace QuarnEngine
