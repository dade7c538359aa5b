// GUI's clip groups and windows: registering a window for the current event, and the window function
// call the native window pass makes, in the window's own layout cache and skin.
#include "ScriptAPI/IMGUI/GUI.h"

#include "Runtime/ScriptingTypes/Generated/ScriptBindingSignatures.h"
#include "ScriptAPI/IMGUI/Event.h"
#include "ScriptAPI/IMGUI/GUIAutoLayout.h"
#include "ScriptAPI/IMGUI/GUIClip.h"
#include "ScriptAPI/IMGUI/GUILayoutUtility.h"
#include "ScriptAPI/IMGUI/GUISkin.h"

namespace QuarnEngine
{
namespace GUIWindowsCpp
{
using namespace ScriptBindingTypes;
using ScriptRuntime::InternalCall;

constinit InternalCall<QuarnEngine_GUI__Internal_DoWindow_Injected> s_Internal_DoWindow_Injected(
    "QuarnEngine.GUI::Internal_DoWindow_Injected(System.Int32,System.Int32,QuarnEngine.Rect&,QuarnEngine.GUI/"
    "WindowFunction,QuarnEngine.GUIContent,QuarnEngine.GUIStyle,System.Object,System.Boolean,QuarnEngine.Rect&)");
} // namespace GUIWindowsCpp

using ScriptRuntime::Ref;

// The same as the overload below with no scrolling.
void GUI::BeginClipGroup(Rect position, Ref<GUIContent> content, Ref<GUIStyle> style)
{
    BeginClipGroup(position, content, style, Vector2{0.0f, 0.0f});
}

void GUI::BeginClipGroup(Rect position, Ref<GUIContent> content, Ref<GUIStyle> style, Vector2 scrollOffset)
{
    GUIUtility::RequireInsideOnGUI();
    // Requested even if nothing will be drawn, so that the ids of the controls after it do not
    // depend on the style or content.
    const int32_t id = GUIUtility::GetControlID(clipGroupHint, FocusType::Passive);
    // This compares objects, not their contents: a separate content object with blank text still
    // counts as something to show. Only the shared empty style together with the shared empty
    // content skips the block below.
    const bool showsSomething =
        style.Get() != GUIStyle::get_emptyStyle().Get() || content.Get() != GUIContent::get_emptyContent().Get();
    if (showsSomething)
    {
        const Ref<Event> current = Event::get_current();
        // A visible group draws its background on repaint. For other events it marks the mouse as
        // used when the pointer is over it.
        if (current->get_type() == EventType::Repaint)
            style->Draw(position, content, id);
        else if (position.Contains(current->get_mousePosition()))
            GUIUtility::set_mouseUsed(true);
    }
    // Pushed for each event type, so each call needs a matching EndClipGroup. It comes last
    // because the background and the mouse test above use position in the surrounding group's
    // coordinates, which the push changes.
    GUIClip::PushClip(position, scrollOffset, Vector2{0.0f, 0.0f}, false);
}

void GUI::EndClipGroup()
{
    GUIUtility::RequireInsideOnGUI();
    // Removes the innermost clip, so groups must be closed in the reverse order of their opening.
    GUIClip::Internal_Pop();
}

Rect GUI::ShowWindow(int32_t id, Rect clientRect, Ref<WindowFunction> func, Ref<GUIContent> title,
                     Ref<GUIStyle> style)
{
    GUIUtility::RequireInsideOnGUI();
    return ShowWindowWithSkin(id, clientRect, func, title, style, get_currentSkin(), true);
}

Rect GUI::ShowWindowWithSkin(int32_t id, Rect clientRect, Ref<WindowFunction> func, Ref<GUIContent> title,
                             Ref<GUIStyle> style, Ref<GUISkin> skin, bool forceRectOnLayout)
{
    // The owner is the script whose pass is running, as stored by BeginGUI.
    return Internal_DoWindow(id, GUIUtility::s_OriginalID, clientRect, func, title, style, skin, forceRectOnLayout);
}

Rect GUI::Internal_DoWindow(int32_t id, int32_t ownerInstanceId, Rect clientRect, Ref<WindowFunction> func,
                            Ref<GUIContent> title, Ref<GUIStyle> style, Ref<System::Object> skin,
                            bool forceRectOnLayout)
{
    // The engine writes the window's rectangle through the last argument. Both rectangles cross as
    // Rectf, so the two types must share one layout.
    Rect result{0.0f, 0.0f, 0.0f, 0.0f};
    GUIWindowsCpp::s_Internal_DoWindow_Injected(
        id, ownerInstanceId, reinterpret_cast<const Rectf*>(&clientRect), func.Get(),
        title.Get(), style.Get(),
        skin.Get(), forceRectOnLayout, reinterpret_cast<Rectf*>(&result));
    return result;
}

void GUI::CallWindowDelegate(Ref<WindowFunction> func, int32_t id, int32_t, Ref<GUISkin> skin, int32_t forceRect,
                             float width, float height, Ref<GUIStyle> style)
{
    // Has to come before BeginWindowPass, so that the window's entries go to its own cache and not
    // to that of its owner.
    GUILayoutUtility::SelectCache(id, true);
    const Ref<GUISkin> previousSkin = get_currentSkin();
    // Read once, before the window function runs, because the function may use the event and so
    // change its type. The choice of pass here and the RunLayout at the end must agree.
    const bool isLayout = Event::get_current()->get_type() == EventType::Layout;
    if (isLayout)
    {
        Ref<LayoutOptionArray> options;
        // A forced rectangle becomes two layout options: width 200 and height 100 give a fixed 200
        // by 100 window. Otherwise the options stay null and no size is fixed.
        if (forceRect != 0)
        {
            options = LayoutOptionArray::New(2);
            (*options.Get())[0] = GUIAutoLayout::FixedWidth(width);
            (*options.Get())[1] = GUIAutoLayout::FixedHeight(height);
        }
        GUILayoutUtility::BeginWindowPass(id, style, options);
    }
    else
    {
        // Outside the layout event no sizes are computed, so neither the style nor any options are
        // needed.
        GUILayoutUtility::BeginWindowPass(id, GUIStyle::get_emptyStyle(), Ref<LayoutOptionArray>());
    }
    set_currentSkin(skin);
    // The outer id is kept and put back after the call. DragWindow relies on currentWindowId to
    // know which window it moves, and on -1 to know that it is in none.
    const int32_t outerWindowId = currentWindowId;
    currentWindowId = id;
    if (func)
        func->Invoke(id);
    currentWindowId = outerWindowId;
    // Runs before the old skin returns, so the layout still happens under the window's skin.
    if (isLayout)
        GUILayoutUtility::RunLayout();
    set_currentSkin(previousSkin);
}

void GUI::DragWindow(Rect position)
{
    GUIUtility::RequireInsideOnGUI();
    // The id is taken before the early return, so the call uses up one id inside or outside a
    // window.
    const int32_t id = GUIUtility::GetControlID(dragWindowHint, FocusType::Passive);
    if (currentWindowId == -1)
        return;
    const Ref<Event> current = Event::get_current();
    switch (current->get_type())
    {
    case EventType::MouseDown:
        if (position.Contains(current->get_mousePosition()))
        {
            GrabMouseControl(id);
            current->Use();
        }
        break;
    case EventType::MouseDrag:
        // Only the control that took the press moves the window, even if the pointer has since
        // left the drag area.
        if (HasMouseControl(id))
        {
            // The rectangle is read afresh and shifted by this event's movement: x 10 with a delta
            // of 5 becomes 15. Width and height stay as they are.
            Rect rect = GUILayoutUtility::Internal_GetWindowRect(currentWindowId);
            const Vector2 delta = current->get_delta();
            rect.set_x(rect.get_x() + delta.x);
            rect.set_y(rect.get_y() + delta.y);
            GUILayoutUtility::Internal_MoveWindow(currentWindowId, rect);
            current->Use();
        }
        break;
    case EventType::MouseUp:
        if (HasMouseControl(id))
        {
            // Without this the drag control would keep the mouse after the button is up, and later
            // drags would still move the window.
            ReleaseMouseControl();
            current->Use();
        }
        break;
    default:
        break;
    }
}
} // namespace QuarnEngine
