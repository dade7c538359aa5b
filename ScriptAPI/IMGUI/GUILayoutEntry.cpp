/*
 * Holds the size limits, stretch weights and placed rectangle of one layout entry, and measures
 * content whose height depends on its width. Construction sets the limits, then takes stretch
 * weights from the style, then applies the options, so options win over the style. A limit of 0
 * means "not given" and is filled in by measuring. For wrapped content the order is ComputeWidths,
 * PlaceHorizontally, ComputeHeights, because the height is measured at the placed width.
 */
#include "ScriptAPI/IMGUI/GUILayoutEntry.h"

#include "ScriptAPI/Core/Mathf.h"
#include "StandIns/ScriptRuntime/Boxing.h"
#include "StandIns/ScriptRuntime/Class.h"

#include <cstdio>

namespace QuarnEngine
{
using ScriptRuntime::Ref;

void LayoutOption::Ctor(LayoutOptionKind optionKind, Ref<System::Object> optionValue)
{
    kind = optionKind;
    value = optionValue;
}

float LayoutOption::FloatValue() const
{
    // An int boxed where a size is expected is converted, so 50 works as well as 50.0f.
    if (!value.IsNull() && value->GetClass() == ScriptRuntime::ClassOf<int32_t>())
        return static_cast<float>(ScriptRuntime::Unbox<int32_t>(value.Get()));
    return ScriptRuntime::Unbox<float>(value.Get());
}

int32_t LayoutOption::IntValue() const
{
    // A boxed float loses its fraction, so 2.7 becomes 2.
    if (!value.IsNull() && value->GetClass() == ScriptRuntime::ClassOf<float>())
        return static_cast<int32_t>(ScriptRuntime::Unbox<float>(value.Get()));
    return ScriptRuntime::Unbox<int32_t>(value.Get());
}

void GUILayoutEntry::Ctor(float minWidth, float maxWidth, float minHeight, float maxHeight, Ref<GUIStyle> style)
{
    minimumWidth = minWidth;
    maximumWidth = maxWidth;
    minimumHeight = minHeight;
    maximumHeight = maxHeight;
    set_entryStyle(style);
}

void GUILayoutEntry::Ctor(float minWidth, float maxWidth, float minHeight, float maxHeight, Ref<GUIStyle> style,
                          Ref<LayoutOptionArray> options)
{
    Ctor(minWidth, maxWidth, minHeight, maxHeight, style);
    // Has to follow the style, since AdoptStyle overwrites both stretch weights and would undo the
    // options.
    ApplyLayoutOptions(options);
}

void GUILayoutEntry::set_entryStyle(Ref<GUIStyle> value)
{
    m_EntryStyle = value.IsNull() ? GUIStyle::get_emptyStyle() : value;
    // A virtual call: for a group it also copies the style's margins, even when reached from Ctor.
    AdoptStyle(m_EntryStyle);
}

int32_t GUILayoutEntry::get_leftMargin()
{
    return m_EntryStyle->get_margin()->get_left();
}

int32_t GUILayoutEntry::get_rightMargin()
{
    return m_EntryStyle->get_margin()->get_right();
}

int32_t GUILayoutEntry::get_topMargin()
{
    return m_EntryStyle->get_margin()->get_top();
}

int32_t GUILayoutEntry::get_bottomMargin()
{
    return m_EntryStyle->get_margin()->get_bottom();
}

void GUILayoutEntry::PlaceHorizontally(float x, float width)
{
    placedRect.set_x(x);
    placedRect.set_width(width);
}

void GUILayoutEntry::PlaceVertically(float y, float height)
{
    placedRect.set_y(y);
    placedRect.set_height(height);
}

void GUILayoutEntry::AdoptStyle(Ref<GUIStyle> style)
{
    // A fixed size in the style rules out stretching on that axis, even if the style's stretch
    // flag is set.
    widthStretch = style->get_fixedWidth() == 0.0f && style->get_stretchWidth() ? 1 : 0;
    heightStretch = style->get_fixedHeight() == 0.0f && style->get_stretchHeight() ? 1 : 0;
    m_EntryStyle = style;
}

void GUILayoutEntry::ApplyLayoutOptions(Ref<LayoutOptionArray> options)
{
    if (options.IsNull())
        return;
    // Each option works on the limits left by the ones before it, so order counts: MinWidth 100
    // then MaxWidth 60 ends at 60..60, the reverse order at 100..100.
    for (const Ref<LayoutOption>& option : *options.Get())
    {
        if (option.IsNull())
            continue;
        switch (option->kind)
        {
        case LayoutOptionKind::FixedWidth:
            minimumWidth = maximumWidth = option->FloatValue();
            widthStretch = 0;
            break;
        case LayoutOptionKind::FixedHeight:
            minimumHeight = maximumHeight = option->FloatValue();
            heightStretch = 0;
            break;
        case LayoutOptionKind::MinWidth:
            minimumWidth = option->FloatValue();
            // An unset maximum of 0 is raised as well, so MinWidth 100 alone gives 100..100;
            // stretching stays as it was.
            if (maximumWidth < minimumWidth)
                maximumWidth = minimumWidth;
            break;
        case LayoutOptionKind::MaxWidth:
            maximumWidth = option->FloatValue();
            if (maximumWidth < minimumWidth)
                minimumWidth = maximumWidth;
            widthStretch = 0;
            break;
        case LayoutOptionKind::MinHeight:
            minimumHeight = option->FloatValue();
            if (maximumHeight < minimumHeight)
                maximumHeight = minimumHeight;
            break;
        case LayoutOptionKind::MaxHeight:
            maximumHeight = option->FloatValue();
            if (maximumHeight < minimumHeight)
                minimumHeight = maximumHeight;
            heightStretch = 0;
            break;
        case LayoutOptionKind::StretchWidth:
            // Any weight is taken as given, and placed after a fixed or maximum width it turns
            // stretching back on.
            widthStretch = option->IntValue();
            break;
        case LayoutOptionKind::StretchHeight:
            heightStretch = option->IntValue();
            break;
        // Alignment, EqualSize and Spacing change nothing here; a group reads Spacing in its own
        // override.
        default:
            break;
        }
    }
    if (maximumWidth != 0.0f && maximumWidth < minimumWidth)
        maximumWidth = minimumWidth;
    if (maximumHeight != 0.0f && maximumHeight < minimumHeight)
        maximumHeight = minimumHeight;
}

std::string GUILayoutEntry::DumpLine()
{
    // A negative indent would turn into a huge size_t, hence the floor of 0.
    std::string line(static_cast<size_t>(dumpIndent > 0 ? dumpIndent : 0), ' ');
    Ref<System::String> name = m_EntryStyle.IsNull() ? Ref<System::String>() : m_EntryStyle->get_name();
    line += name.IsNull() ? std::string("<no style>") : name->ToUtf8();
    char text[256];
    std::snprintf(text, sizeof(text), " %s (%g, %g, %g, %g) width %g..%g%s height %g..%g%s", GetClass()->GetName(),
                  placedRect.get_xMin(), placedRect.get_xMax(), placedRect.get_yMin(), placedRect.get_yMax(),
                  minimumWidth, maximumWidth, widthStretch != 0 ? " +" : "", minimumHeight, maximumHeight,
                  heightStretch != 0 ? " +" : "");
    return line + text;
}

Ref<System::String> GUILayoutEntry::ToString()
{
    return System::String::FromUtf8(DumpLine());
}

void WrappedContentEntry::Ctor(Ref<GUIStyle> style, Ref<GUIContent> content, Ref<LayoutOptionArray> options)
{
    GUILayoutEntry::Ctor(0.0f, 0.0f, 0.0f, 0.0f, style);
    // A copy is needed because the caller may pass the shared temporary of GUIContent::TempText,
    // whose text is replaced before this entry is measured.
    wrappedContent = ScriptRuntime::New<GUIContent>(content);
    ApplyLayoutOptions(options);
    // ComputeHeights overwrites the height limits with measured values, so what the options asked
    // for is kept apart; otherwise a second run would take the first measurement for a fixed
    // height.
    forcedMinimumHeight = minimumHeight;
    forcedMaximumHeight = maximumHeight;
}

void WrappedContentEntry::ComputeWidths()
{
    // Once both widths are set, by options or an earlier call, the content is not measured again.
    if (minimumWidth != 0.0f && maximumWidth != 0.0f)
        return;
    float measuredMin = 0.0f;
    float measuredMax = 0.0f;
    m_EntryStyle->CalcMinMaxWidth(wrappedContent, ScriptRuntime::Out(measuredMin), ScriptRuntime::Out(measuredMax));
    // Rounding up keeps the entry from being narrower than its content: 80.3 becomes 81.
    measuredMin = Mathf::Ceil(measuredMin);
    measuredMax = Mathf::Ceil(measuredMax);
    if (minimumWidth == 0.0f)
        minimumWidth = measuredMin;
    if (maximumWidth == 0.0f)
        maximumWidth = measuredMax;
}

void WrappedContentEntry::ComputeHeights()
{
    if (forcedMinimumHeight != 0.0f && forcedMaximumHeight != 0.0f)
        return;
    // Needs the width stored by PlaceHorizontally. With only a MaxHeight of 100 and a measured
    // height of 65, the limits become 65..100.
    const float height = m_EntryStyle->CalcHeight(wrappedContent, placedRect.get_width());
    minimumHeight = forcedMinimumHeight != 0.0f ? forcedMinimumHeight : height;
    maximumHeight = forcedMaximumHeight != 0.0f ? forcedMaximumHeight : height;
}
} // namespace QuarnEngine
