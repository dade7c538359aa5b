/*
 * Lets callers place GUI controls by options instead of rectangles. A control first reserves a
 * rectangle through GUILayoutUtility, then hands it to the GUI call of the same kind. Containers
 * open a group in the active LayoutPassCache, and what follows works on its currentGroup until the
 * matching End call. Sizes, scroll bar styles and similar settings are written to a group on the
 * layout event alone and relied on by later events, so a script has to make the same calls in the
 * same order on each event. Begin and End calls must pair up, innermost first.
 */
#include "ScriptAPI/IMGUI/GUIAutoLayout.h"

#include "ScriptAPI/IMGUI/Event.h"
#include "ScriptAPI/IMGUI/GUISkin.h"
#include "StandIns/ScriptRuntime/Boxing.h"
#include "StandIns/ScriptRuntime/Exception.h"

namespace QuarnEngine
{
namespace GUIAutoLayoutCpp
{
using ScriptRuntime::Ref;

// The skin styles used where the caller passes none. A new value also needs a case in SkinStyle,
// or it resolves to the empty style.
enum class SkinSlot
{
    Label,
    Button,
    Window,
    HorizontalScrollbar,
    VerticalScrollbar,
    ScrollView,
};

// The current skin's style of the slot; the empty style without a skin.
Ref<GUIStyle> SkinStyle(SkinSlot slot)
{
    const Ref<GUISkin> skin = GUI::get_currentSkin();
    Ref<GUIStyle> style;
    if (skin)
    {
        switch (slot)
        {
        case SkinSlot::Label:
            style = skin->get_label();
            break;
        case SkinSlot::Button:
            style = skin->get_button();
            break;
        case SkinSlot::Window:
            style = skin->get_window();
            break;
        case SkinSlot::HorizontalScrollbar:
            style = skin->get_horizontalScrollbar();
            break;
        case SkinSlot::VerticalScrollbar:
            style = skin->get_verticalScrollbar();
            break;
        case SkinSlot::ScrollView:
            style = skin->get_scrollView();
            break;
        }
    }
    // Reached in two cases: there is no current skin, or the skin has no style in that slot.
    // Callers therefore do no null check of their own.
    return style ? style : GUIStyle::get_emptyStyle();
}

// Reads the event anew on each call, so a type that changed since the last call is noticed. A
// current event must exist.
EventType CurrentType()
{
    return Event::get_current()->get_type();
}
} // namespace GUIAutoLayoutCpp

using ScriptRuntime::Ref;


// Keeps the arguments of ShowWindow until the GUI runs the window function, which is handed
// nothing but the window id.
void LayoutWindowCall::Ctor(Ref<GUI::WindowFunction> windowFunction, Rect rect, Ref<GUIContent> windowContent,
                            Ref<LayoutOptionArray> windowOptions, Ref<GUIStyle> windowStyle)
{
    function = windowFunction;
    screenRect = rect;
    content = windowContent;
    options = windowOptions;
    style = windowStyle;
}

void LayoutWindowCall::Body(int32_t windowId)
{
    // Relies on the window's own group being the current one when the GUI calls in.
    Ref<GUILayoutGroup> group = GUILayoutUtility::get_activeCache()->currentGroup;
    if (GUIAutoLayoutCpp::CurrentType() == EventType::Layout)
    {
        // Set for windows, areas and scroll areas, but not for plain rows and columns.
        group->resetOrigin = true;
        group->placedRect = screenRect;
        // Null options are allowed here and leave the group's sizing as it was.
        if (!options.IsNull())
            group->ApplyLayoutOptions(options);
        group->windowGroup = true;
        group->windowId = windowId;
        group->set_entryStyle(style);
    }
    else
    {
        // The group already holds its entries from the layout event, so reading starts again at
        // the first one.
        group->RewindCursor();
    }
    // A null function is allowed: the group is still set up, and the window just has no contents.
    if (function)
        function->Invoke(windowId);
}

void GUIAutoLayout::Label(Ref<System::String> text, Ref<LayoutOptionArray> options)
{
    const Ref<GUIContent> content = GUIContent::TempText(text);
    const Ref<GUIStyle> style = GUIAutoLayoutCpp::SkinStyle(GUIAutoLayoutCpp::SkinSlot::Label);
    // Reserving and drawing share one content and one style, so the space asked for is for exactly
    // what is drawn.
    GUI::Label(GUILayoutUtility::ReserveRect(content, style, options), content, style);
}

bool GUIAutoLayout::Button(Ref<System::String> text, Ref<LayoutOptionArray> options)
{
    const Ref<GUIContent> content = GUIContent::TempText(text);
    const Ref<GUIStyle> style = GUIAutoLayoutCpp::SkinStyle(GUIAutoLayoutCpp::SkinSlot::Button);
    return GUI::Button(GUILayoutUtility::ReserveRect(content, style, options), content, style);
}

// The gap runs along the current group's direction, with no size across it. Space(10) in a column
// reserves 0 by 10 with FixedHeight(10); in a row it reserves 10 by 0 with FixedWidth(10).
void GUIAutoLayout::Space(float pixels)
{
    GUIUtility::RequireInsideOnGUI();
    Ref<GUILayoutGroup> current = GUILayoutUtility::get_activeCache()->currentGroup;
    Ref<LayoutOptionArray> options = LayoutOptionArray::New(1);
    if (current->vertical)
    {
        (*options.Get())[0] = FixedHeight(pixels);
        GUILayoutUtility::ReserveRect(0.0f, pixels, GUILayoutUtility::get_spacerStyle(), options);
    }
    else
    {
        (*options.Get())[0] = FixedWidth(pixels);
        GUILayoutUtility::ReserveRect(pixels, 0.0f, GUILayoutUtility::get_spacerStyle(), options);
    }
    if (GUIAutoLayoutCpp::CurrentType() == EventType::Layout)
    {
        // The spacer just reserved is taken to be the last child. This must stay after the
        // reservation, or the flag would land on the control before the gap.
        const int32_t count = current->children->Count();
        (*current->children.Get())[count - 1]->countsForMargins = false;
    }
}

// Shared by rows and columns, which differ only in the vertical flag.
void GUIAutoLayout::BeginLine(bool vertical, Ref<GUIContent> content, Ref<GUIStyle> style,
                              Ref<LayoutOptionArray> options)
{
    Ref<GUILayoutGroup> group = GUILayoutUtility::BeginGroup(style, options, ScriptRuntime::TypeOf<GUILayoutGroup>());
    // Set on every event and before any child is added, since Space reads it to choose its
    // direction.
    group->vertical = vertical;
    // Compares object identity, not contents: the box is skipped only when both are the shared
    // empty objects. A separately created blank content still draws one.
    if (style.Get() != GUIStyle::get_emptyStyle().Get() || content.Get() != GUIContent::get_emptyContent().Get())
        GUI::DrawBox(group->placedRect, content, style);
}

void GUIAutoLayout::BeginRow(Ref<LayoutOptionArray> options)
{
    BeginLine(false, GUIContent::get_emptyContent(), GUIStyle::get_emptyStyle(), options);
}

void GUIAutoLayout::BeginRow(Ref<GUIContent> content, Ref<GUIStyle> style, Ref<LayoutOptionArray> options)
{
    BeginLine(false, content, style, options);
}

void GUIAutoLayout::EndRow()
{
    // The same call ends rows and columns, so nothing here checks that EndRow closes a row;
    // pairing is up to the caller.
    GUILayoutUtility::EndGroup();
}

void GUIAutoLayout::BeginColumn(Ref<LayoutOptionArray> options)
{
    BeginLine(true, GUIContent::get_emptyContent(), GUIStyle::get_emptyStyle(), options);
}

void GUIAutoLayout::BeginColumn(Ref<GUIContent> content, Ref<GUIStyle> style, Ref<LayoutOptionArray> options)
{
    BeginLine(true, content, style, options);
}

void GUIAutoLayout::EndColumn()
{
    GUILayoutUtility::EndGroup();
}

void GUIAutoLayout::BeginArea(Rect screenRect)
{
    BeginArea(screenRect, GUIContent::get_emptyContent(), GUIStyle::get_emptyStyle());
}

void GUIAutoLayout::BeginArea(Rect screenRect, Ref<GUIContent> content, Ref<GUIStyle> style)
{
    GUIUtility::RequireInsideOnGUI();
    Ref<GUILayoutGroup> group =
        GUILayoutUtility::BeginAreaGroup(style, ScriptRuntime::TypeOf<GUILayoutGroup>());
    if (GUIAutoLayoutCpp::CurrentType() == EventType::Layout)
    {
        group->resetOrigin = true;
        // Equal minimum and maximum pin the size. For a screen rectangle at (10, 20) sized 200 by
        // 100, both widths become 200 and both heights 100, while placedRect starts at (10, 20)
        // and keeps its previous right and bottom edges.
        group->minimumWidth = group->maximumWidth = screenRect.get_width();
        group->minimumHeight = group->maximumHeight = screenRect.get_height();
        group->placedRect = Rect::MinMaxRect(screenRect.get_xMin(), screenRect.get_yMin(), group->placedRect.get_xMax(),
                                             group->placedRect.get_yMax());
    }
    // Runs on every event; outside layout, placedRect is used as the cached group holds it.
    GUI::BeginClipGroup(group->placedRect, content, style);
}

void GUIAutoLayout::EndArea()
{
    GUIUtility::RequireInsideOnGUI();
    if (GUIAutoLayoutCpp::CurrentType() == EventType::Used)
        return;
    Ref<LayoutPassCache> active = GUILayoutUtility::get_activeCache();
    const int32_t count = active->groupStack->Count();
    // The count is taken before the removal, so the new top sits at count - 2. With three groups,
    // index 2 is removed and index 1 becomes current.
    if (count > 0)
        active->groupStack->RemoveAt(count - 1);
    if (count > 1)
        active->currentGroup = (*active->groupStack.Get())[count - 2];
    GUI::EndClipGroup();
}

Vector2 GUIAutoLayout::BeginScrollArea(Vector2 scrollPosition, Ref<LayoutOptionArray> options)
{
    return BeginScrollArea(scrollPosition, false, false, GUIAutoLayoutCpp::SkinStyle(GUIAutoLayoutCpp::SkinSlot::HorizontalScrollbar),
                           GUIAutoLayoutCpp::SkinStyle(GUIAutoLayoutCpp::SkinSlot::VerticalScrollbar), GUIAutoLayoutCpp::SkinStyle(GUIAutoLayoutCpp::SkinSlot::ScrollView), options);
}

Vector2 GUIAutoLayout::BeginScrollArea(Vector2 scrollPosition, bool alwaysShowHorizontal, bool alwaysShowVertical,
                                       Ref<GUIStyle> horizontalScrollbar, Ref<GUIStyle> verticalScrollbar,
                                       Ref<GUIStyle> background, Ref<LayoutOptionArray> options)
{
    GUIUtility::RequireInsideOnGUI();
    // Options are withheld from BeginGroup and applied below instead. The cast gives null when the
    // group is of another type, which happens if the calls differ from those of the layout event.
    Ref<GUIScrollGroup> group = ScriptRuntime::As<GUIScrollGroup>(GUILayoutUtility::BeginGroup(
        background, Ref<LayoutOptionArray>(), ScriptRuntime::TypeOf<GUIScrollGroup>()));
    if (group.IsNull())
        ScriptRuntime::ThrowArgument("GUILayout: the scroll area's layout group does not match the one recorded.");
    if (GUIAutoLayoutCpp::CurrentType() == EventType::Layout)
    {
        group->resetOrigin = true;
        group->vertical = true;
        group->widthStretch = 1;
        group->heightStretch = 1;
        group->horizontalBarStyle = horizontalScrollbar;
        group->verticalBarStyle = verticalScrollbar;
        group->showsVerticalBar = alwaysShowVertical;
        group->showsHorizontalBar = alwaysShowHorizontal;
        // Comes after the stretch values, so that these defaults cannot overwrite what the
        // caller's options set.
        group->ApplyLayoutOptions(options);
    }
    // The view rectangle starts at zero and takes its size from the group. The returned position
    // is the caller's to keep and pass in next time.
    return GUI::BeginScrollArea(group->placedRect, scrollPosition,
                                Rect{0.0f, 0.0f, group->viewWidth, group->viewHeight}, alwaysShowHorizontal,
                                alwaysShowVertical, horizontalScrollbar, verticalScrollbar, background);
}

void GUIAutoLayout::EndScrollArea()
{
    EndScrollArea(true);
}

void GUIAutoLayout::EndScrollArea(bool handleScrollWheel)
{
    // Closes both halves opened by BeginScrollArea: the layout group, then the GUI's scroll area.
    GUILayoutUtility::EndGroup();
    GUI::EndScrollArea(handleScrollWheel);
}

Rect GUIAutoLayout::ShowWindow(int32_t id, Rect screenRect, Ref<GUI::WindowFunction> func, Ref<System::String> text,
                               Ref<LayoutOptionArray> options)
{
    // Creates a content object of its own rather than using TempText, because the LayoutWindowCall
    // holds on to it.
    return ShowWindow(id, screenRect, func, ScriptRuntime::New<GUIContent>(text), GUIAutoLayoutCpp::SkinStyle(GUIAutoLayoutCpp::SkinSlot::Window), options);
}

Rect GUIAutoLayout::ShowWindow(int32_t id, Rect screenRect, Ref<GUI::WindowFunction> func, Ref<GUIContent> content,
                               Ref<GUIStyle> style, Ref<LayoutOptionArray> options)
{
    GUIUtility::RequireInsideOnGUI();
    Ref<LayoutWindowCall> call = ScriptRuntime::New<LayoutWindowCall>(func, screenRect, content, options, style);
    // The GUI gets Body instead of the caller's function, so the window's group is prepared before
    // the caller's controls run.
    return GUI::ShowWindow(id, screenRect, GUI::WindowFunction::Bind<&LayoutWindowCall::Body>(call.Get()), content,
                           style);
}

// The width travels as a boxed float, tagged by its kind: FixedWidth(120) gives kind FixedWidth
// with a boxed 120.
Ref<LayoutOption> GUIAutoLayout::FixedWidth(float width)
{
    return ScriptRuntime::New<LayoutOption>(LayoutOptionKind::FixedWidth, ScriptRuntime::Box(width));
}

Ref<LayoutOption> GUIAutoLayout::FixedHeight(float height)
{
    return ScriptRuntime::New<LayoutOption>(LayoutOptionKind::FixedHeight, ScriptRuntime::Box(height));
}
} // namespace QuarnEngine
