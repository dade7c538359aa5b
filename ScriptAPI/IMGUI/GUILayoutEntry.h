#pragma once
// QuarnEngine.GUILayoutEntry: one leaf of the automatic-layout tree. On the layout event every
// laid-out control records an entry with its size limits, stretch weights and style (for margins);
// the layout pass then gives each entry its rectangle, widths first, then heights, so an entry that
// measures its height (WrappedContentEntry, word-wrapped content) sees the width it got. Layout
// options (LayoutOption) adjust limits and stretching, applied in their order. Main thread.
#include "ScriptAPI/Core/Rect.h"
#include "ScriptAPI/IMGUI/GUIContent.h"
#include "ScriptAPI/IMGUI/GUIStyle.h"
#include "StandIns/ScriptRuntime/Array.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <cstdint>
#include <string>

namespace QuarnEngine
{
enum class LayoutOptionKind : int32_t
{
    FixedWidth = 0,
    FixedHeight = 1,
    MinWidth = 2,
    MaxWidth = 3,
    MinHeight = 4,
    MaxHeight = 5,
    StretchWidth = 6,
    StretchHeight = 7,
    AlignStart = 8,
    AlignMiddle = 9,
    AlignEnd = 10,
    AlignJustify = 11,
    EqualSize = 12,
    Spacing = 13,
};

// A kind and its value, boxed: a float for the sizes, an int for the stretch weights and spacing.
class LayoutOption final : public System::Object
{
    SCRIPT_CLASS(LayoutOption, System::Object)

public:
    void Ctor(LayoutOptionKind kind, ScriptRuntime::Ref<System::Object> value);

    // The value as a float or an int, whichever was boxed.
    float FloatValue() const;
    int32_t IntValue() const;

    LayoutOptionKind kind = LayoutOptionKind::FixedWidth;
    ScriptRuntime::Ref<System::Object> value;
};

using LayoutOptionArray = System::Array<LayoutOption>;

class GUILayoutEntry : public System::Object
{
    SCRIPT_CLASS(GUILayoutEntry, System::Object)

public:
    void Ctor(float minWidth, float maxWidth, float minHeight, float maxHeight, ScriptRuntime::Ref<GUIStyle> style);
    void Ctor(float minWidth, float maxWidth, float minHeight, float maxHeight, ScriptRuntime::Ref<GUIStyle> style,
              ScriptRuntime::Ref<LayoutOptionArray> options);

    virtual int32_t get_leftMargin();
    virtual int32_t get_rightMargin();
    virtual int32_t get_topMargin();
    virtual int32_t get_bottomMargin();
    // A plain entry's limits are final.
    virtual void ComputeWidths() {}
    virtual void ComputeHeights() {}
    virtual void PlaceHorizontally(float x, float width);
    virtual void PlaceVertically(float y, float height);
    // Stretch weights from the style (1 where it stretches without a fixed size, else 0), then stores it.
    virtual void AdoptStyle(ScriptRuntime::Ref<GUIStyle> style);
    // Each option in order; then a set maximum below the minimum is raised to it (0 stays unset).
    virtual void ApplyLayoutOptions(ScriptRuntime::Ref<LayoutOptionArray> options);
    // One line of the layout dump: style name, type, rectangle and limits ("+" marks stretching).
    ScriptRuntime::Ref<System::String> ToString() override;

    ScriptRuntime::Ref<GUIStyle> get_entryStyle() { return m_EntryStyle; }
    // Null stands for the empty style; re-derives both stretch weights.
    void set_entryStyle(ScriptRuntime::Ref<GUIStyle> value);
    int32_t get_horizontalMargins() { return get_leftMargin() + get_rightMargin(); }
    int32_t get_verticalMargins() { return get_bottomMargin() + get_topMargin(); }

    float minimumWidth = 0.0f;
    float maximumWidth = 0.0f;
    float minimumHeight = 0.0f;
    float maximumHeight = 0.0f;
    Rect placedRect{0.0f, 0.0f, 0.0f, 0.0f};
    int32_t widthStretch = 0;
    int32_t heightStretch = 0;
    bool countsForMargins = true;

    static inline int32_t dumpIndent = 0;

protected:
    // The dump line without its end, for groups to extend.
    SCRIPT_HIDDEN std::string DumpLine();

    ScriptRuntime::Ref<GUIStyle> m_EntryStyle;
};

// Content whose height depends on its width: its widths come from the style's minimum and maximum
// measure, its height is measured at the width it was placed with, unless options fixed them.
class WrappedContentEntry final : public GUILayoutEntry
{
    SCRIPT_CLASS(WrappedContentEntry, GUILayoutEntry)

public:
    void Ctor(ScriptRuntime::Ref<GUIStyle> style, ScriptRuntime::Ref<GUIContent> content,
              ScriptRuntime::Ref<LayoutOptionArray> options);

    void ComputeWidths() override;
    void ComputeHeights() override;

    ScriptRuntime::Ref<GUIContent> wrappedContent;
    float forcedMinimumHeight = 0.0f;
    float forcedMaximumHeight = 0.0f;
};
} // namespace QuarnEngine

SCRIPT_ENUM(QuarnEngine::LayoutOptionKind)
