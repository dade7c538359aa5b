/*
 * Keeps the registered GUI windows in a depth-ordered list and calls their script functions from
 * two passes placed around the behaviours' OnGUI. DoWindow just records what a call needs; the
 * function itself runs in a pass. WindowBeginPass picks at most one window for the current event,
 * while WindowEndPass goes through the whole list on a repaint or layout event. Layout also works
 * as a census: the begin pass clears the used flags, registrations set them, and the end pass
 * destroys what stayed unmarked. References taken during layout survive into the next event, whose
 * begin pass runs before scripts can register again.
 */
#include "Modules/IMGUI/GUIWindows.h"

#include "Modules/IMGUI/GUIStyle.h"
#include "Modules/IMGUI/Generated/IMGUIScriptingClasses.h"
#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/Logging/ErrorMacros.h"
#include "Runtime/Scripting/ScriptingLogException.h"
#include "Runtime/Scripting/Backend/ScriptingObject.h"
#include "Runtime/Scripting/ScriptingWrappers.h"

#include <algorithm>

namespace GUIWindowsCpp
{
// Half-open on both axes: with x 10 and width 20, a point at 10 is inside and one at 30 is not, so
// two windows that share an edge do not both claim a point on it. A zero width or height holds no
// point.
bool Contains(const Rectf& rect, const Vector2f& point)
{
    return point.x >= rect.x && point.x < rect.x + rect.width && point.y >= rect.y && point.y < rect.y + rect.height;
}

GUIClipState& ClipOf(GUIState& state)
{
    return state.m_CanvasGUIState.m_GUIClipState;
}

// Depth -1 sorts ahead of the numbered windows, and renumbering from 0 frees it for the next
// click. With A 0, B 1 and C 2, a click on C sets it to -1, so the order becomes C, A, B with
// depths 0, 1, 2. The stable sort keeps two new windows, both at -1, in the order they were
// registered.
void SortWindows(GUIWindowList& list)
{
    std::stable_sort(list.windows.begin(), list.windows.end(),
                     [](const GUIWindow* a, const GUIWindow* b) { return a->depth < b->depth; });
    for (size_t index = 0; index < list.windows.size(); ++index)
        list.windows[index]->depth = static_cast<int32_t>(index);
    list.needsSort = false;
}

// A layout event leaves the handles held, so a new registration can meet one that still has a
// target; that one is let go before the new object is taken.
void Replace(ScriptingGCHandle& handle, ScriptingObjectPtr object)
{
    handle.Release();
    handle.AcquireStrong(object);
}

// The first window from the front whose rect holds the mouse in that window's GUI space. The GUI
// matrix is left at the last window tried; the passes restore it.
GUIWindow* WindowUnderMouse(GUIState& state)
{
    GUIWindowList* list = state.m_Windows;
    if (list == nullptr)
        return nullptr;
    for (GUIWindow* window : list->windows)
    {
        // Copied afresh for each window tried: SetUserMatrix converts the mouse position of the
        // event it is given, and the real event must not end up in the space of a window that was
        // merely tested.
        InputEvent probe = state.GetCurrentEvent();
        ClipOf(state).SetUserMatrix(probe, window->matrix);
        if (Contains(window->rect, probe.mousePosition))
            return window;
    }
    return nullptr;
}

// Needs an existing list, which WindowBeginPass checks first. A null result means that no window
// is called in the begin pass.
GUIWindow* WindowForEvent(GUIState& state)
{
    GUIWindowList& list = *state.m_Windows;
    switch (state.GetCurrentEvent().type)
    {
    case InputEventType::MouseDown:
    {
        // Focus is dropped before the search, so a press outside the windows leaves none focused.
        list.focused = -1;
        GUIWindow* window = WindowUnderMouse(state);
        if (window == nullptr)
            return nullptr;
        window->depth = -1;
        // Focus is stored as an id, not a position, because the sort that follows moves the window
        // to the front.
        list.focused = window->id;
        SortWindows(list);
        return window;
    }
    case InputEventType::MouseUp:
    case InputEventType::MouseMove:
    case InputEventType::MouseDrag:
        // While a control is hot, a drag that leaves the window's rect must still reach it, so the
        // focused window gets the event wherever the mouse is.
        if (state.GetHotControl() == 0)
            return WindowUnderMouse(state);
        return GetFocusedWindow(state);
    case InputEventType::ScrollWheel:
    case InputEventType::DragUpdated:
    case InputEventType::DragPerform:
    case InputEventType::DragExited:
        return WindowUnderMouse(state);
    case InputEventType::Repaint:
        state.m_SharedState->m_HoverAllowed = WindowUnderMouse(state) == nullptr;
        return nullptr;
    case InputEventType::Layout:
        for (GUIWindow* window : list.windows)
            window->used = false;
        return nullptr;
    default:
        return GetFocusedWindow(state);
    }
}

// A window whose references were released waits for its next registration.
void CallWindow(GUIWindow& window, GUIState& state)
{
    if (!window.function.HasTarget())
        return;
    GUIWindowList& list = *state.m_Windows;
    InputEvent& event = state.GetCurrentEvent();
    // The looks of the registration apply during the call. Nothing here puts the earlier ones
    // back; the SavedLooks of the calling pass does.
    state.m_Color = window.color;
    state.m_BackgroundColor = window.backgroundColor;
    state.m_ContentColor = window.contentColor;
    state.m_Enabled = window.enabled ? 1 : 0;
    ClipOf(state).SetUserMatrix(event, window.matrix);
    // While current is set, DoWindow refuses to register, so the list cannot gain windows from
    // inside a window function.
    list.current = &window;
    // Must follow SetUserMatrix, which brings the event's mouse position into the space
    // window.rect is given in.
    const bool mouseInside = Contains(window.rect, event.mousePosition);
    if (event.type == InputEventType::Repaint && mouseInside)
        state.m_CanvasGUIState.m_IsMouseUsed = 1;
    const int32_t allowKeyboardFocus = state.m_AllowKeyboardFocus;
    const bool focused = list.focused == window.id;
    // Controls may take the keyboard here if this window is focused and the state allowed it
    // before the call.
    state.m_AllowKeyboardFocus = focused && allowKeyboardFocus != 0 ? 1 : 0;
    ScriptingObjectPtr styleObject = window.style.Resolve();
    if (event.type == InputEventType::Repaint && styleObject != nullptr)
    {
        // The background is painted before the clip push, while window.rect is still in the
        // current coordinates. Without a native style nothing is painted, but the function still
        // runs.
        GUIStyle* style = ScriptingObjectWithIntPtrField<GUIStyle>(styleObject).GetPtr();
        if (style != nullptr)
            style->Draw(state, window.rect, window.title, mouseInside, false, focused, false);
    }
    ClipOf(state).Push(event, window.rect, Vector2f(0.0f, 0.0f), Vector2f(0.0f, 0.0f), false);
    // Kept because EnterOnGUI switches to the window's own id list; the pointer is put back after
    // LeaveOnGUI.
    ControlIDList* ids = state.m_ControlIDs;
    state.EnterOnGUI(&window.controlIDs);
    ScriptingExceptionPtr exception = nullptr;
    Scripting::QuarnEngine::GUIProxy::CallWindowDelegate(
        window.function.Resolve(), window.id, window.owner, window.skin.Resolve(), window.forceRect ? 1 : 0,
        window.rect.width, window.rect.height, styleObject, &exception);
    state.m_AllowKeyboardFocus = list.focused == window.id ? 1 : 0;
    // A false result from EndGUIFromException means a real error, logged against the window's
    // owner. The steps below run in either case, so current is cleared and later registrations
    // work again.
    if (exception != nullptr &&
        !Scripting::QuarnEngine::GUIUtilityProxy::EndGUIFromException(reinterpret_cast<ScriptingObjectPtr>(exception)))
        ScriptingLogException(exception, window.owner, nullptr, true);
    state.LeaveOnGUI();
    state.m_ControlIDs = ids;
    ClipOf(state).Pop(event);
    list.current = nullptr;
    state.m_AllowKeyboardFocus = allowKeyboardFocus;
}

// What the passes change and put back: the GUI matrix, the colours and the enabled flag.
struct SavedLooks
{
    explicit SavedLooks(GUIState& state)
        : state(state), matrix(ClipOf(state).GetUserMatrix()), color(state.m_Color),
          backgroundColor(state.m_BackgroundColor), contentColor(state.m_ContentColor), enabled(state.m_Enabled)
    {
    }
    ~SavedLooks()
    {
        // Uses the current event so that its mouse position returns to the outer space together
        // with the matrix.
        ClipOf(state).SetUserMatrix(state.GetCurrentEvent(), matrix);
        state.m_Color = color;
        state.m_BackgroundColor = backgroundColor;
        state.m_ContentColor = contentColor;
        state.m_Enabled = enabled;
    }
    SavedLooks(const SavedLooks&) = delete;
    SavedLooks& operator=(const SavedLooks&) = delete;

    GUIState& state;
    Matrix4x4f matrix;
    ColorRGBAf color;
    ColorRGBAf backgroundColor;
    ColorRGBAf contentColor;
    int32_t enabled;
};

void DestroyWindow(GUIWindow* window)
{
    window->ReleaseReferences();
    QUARN_DELETE(window, kMemInput);
}
} // namespace GUIWindowsCpp


void GUIWindow::ReleaseReferences()
{
    function.Release();
    skin.Release();
    style.Release();
}

// The list owns its windows through raw pointers, which is why it cannot be copied.
GUIWindowList::~GUIWindowList()
{
    for (GUIWindow* window : windows)
        GUIWindowsCpp::DestroyWindow(window);
}

GUIWindow* GUIWindowList::Find(int32_t id) const
{
    for (GUIWindow* window : windows)
        if (window->id == id)
            return window;
    return nullptr;
}

Rectf DoWindow(GUIState& state, int32_t id, int32_t owner, const Rectf& rect, ScriptingObjectPtr function,
               ScriptingObjectPtr title, ScriptingObjectPtr style, ScriptingObjectPtr skin, bool forceRect)
{
    if (state.m_Windows == nullptr)
        state.m_Windows = QUARN_NEW(GUIWindowList, kMemInput);
    GUIWindowList& list = *state.m_Windows;
    QUARN_FAIL_RETURN_IF(list.current != nullptr, Rectf(0.0f, 0.0f, 0.0f, 0.0f),
                         "GUI Error: You called GUI.Window inside a another window's function. Ensure to call it in "
                         "a OnGUI code path.");
    // The id alone identifies a window from event to event, so a repeated registration updates the
    // same entry and keeps its depth and control ids.
    GUIWindow* window = list.Find(id);
    if (window == nullptr)
    {
        window = QUARN_NEW(GUIWindow, kMemInput);
        window->id = id;
        window->owner = owner;
        list.windows.push_back(window);
        list.needsSort = true;
    }
    // A move outranks the given rect once. If MoveWindow took x from 10 to 30 and the script still
    // passes 10, this call keeps and returns 30; if the script passes 10 again next time, the
    // window goes back to 10.
    if (window->moved)
        window->moved = false;
    else
        window->rect = rect;
    ConvertGUIContent(title, window->title);
    GUIWindowsCpp::Replace(window->function, function);
    GUIWindowsCpp::Replace(window->skin, skin);
    GUIWindowsCpp::Replace(window->style, style);
    window->used = true;
    window->enabled = state.m_Enabled != 0;
    window->color = state.m_Color;
    window->backgroundColor = state.m_BackgroundColor;
    window->contentColor = state.m_ContentColor;
    window->matrix = GUIWindowsCpp::ClipOf(state).GetUserMatrix();
    window->forceRect = forceRect;
    return window->rect;
}

void MoveWindow(GUIState& state, int32_t id, const Rectf& rect)
{
    GUIWindow* window = state.m_Windows != nullptr ? state.m_Windows->Find(id) : nullptr;
    // An equal rect must not count as a move, or the next DoWindow would ignore the rect it is
    // given.
    if (window == nullptr || window->rect == rect)
        return;
    window->rect = rect;
    window->moved = true;
}

Rectf GetWindowRect(const GUIState& state, int32_t id)
{
    const GUIWindow* window = state.m_Windows != nullptr ? state.m_Windows->Find(id) : nullptr;
    return window != nullptr ? window->rect : Rectf(0.0f, 0.0f, 0.0f, 0.0f);
}

GUIWindow* GetFocusedWindow(const GUIState& state)
{
    return state.m_Windows != nullptr ? state.m_Windows->Find(state.m_Windows->focused) : nullptr;
}

void WindowBeginPass(GUIState& state)
{
    GUIWindowList* list = state.m_Windows;
    if (list == nullptr)
        return;
    {
        GUIWindowsCpp::SavedLooks saved(state);
        GUIWindowsCpp::ClipOf(state).BeginClipPass(state.GetCurrentEvent(), state.m_PixelsPerPoint);
        // Windows added since the last sort sit at the end with depth -1. They have to come to the
        // front before the search, which takes the first match.
        if (list->needsSort)
            GUIWindowsCpp::SortWindows(*list);
        GUIWindow* window = GUIWindowsCpp::WindowForEvent(state);
        if (window != nullptr)
            GUIWindowsCpp::CallWindow(*window, state);
    }
    // The inner scope has ended, so the outer matrix is back before the clip pass closes.
    GUIWindowsCpp::ClipOf(state).EndClipPass(state.GetCurrentEvent());
}

void WindowEndPass(GUIState& state)
{
    GUIWindowList* list = state.m_Windows;
    if (list == nullptr)
        return;
    {
        GUIWindowsCpp::SavedLooks saved(state);
        const InputEventType type = state.GetCurrentEvent().type;
        if (type == InputEventType::Repaint)
        {
            // Just the frontmost window under the mouse may show hover; windows it covers are
            // painted without it.
            GUIWindow* underMouse = GUIWindowsCpp::WindowUnderMouse(state);
            // A copy, so that a change of the list's order during a window function does not
            // disturb this round.
            const std::vector<GUIWindow*> backToFront(list->windows.rbegin(), list->windows.rend());
            for (GUIWindow* window : backToFront)
            {
                state.m_SharedState->m_HoverAllowed = window == underMouse;
                GUIWindowsCpp::CallWindow(*window, state);
            }
            state.m_SharedState->m_HoverAllowed = true;
        }
        else if (type == InputEventType::Layout)
        {
            // Counts down so that an erase shifts entries already visited and none is skipped.
            for (size_t index = list->windows.size(); index-- > 0;)
            {
                GUIWindow* window = list->windows[index];
                if (window->used)
                    continue;
                list->windows.erase(list->windows.begin() + static_cast<std::ptrdiff_t>(index));
                GUIWindowsCpp::DestroyWindow(window);
                list->needsSort = true;
            }
            // The focused window may have been among those destroyed.
            if (list->Find(list->focused) == nullptr)
                list->focused = -1;
            if (list->needsSort)
                GUIWindowsCpp::SortWindows(*list);
            const std::vector<GUIWindow*> frontToBack(list->windows);
            for (GUIWindow* window : frontToBack)
                GUIWindowsCpp::CallWindow(*window, state);
        }
    }
    // The type is read again, since a window function may have changed the event. Once released, a
    // window is skipped by CallWindow until DoWindow fills its handles again.
    if (state.GetCurrentEvent().type != InputEventType::Layout)
        ReleaseWindowReferences(list);
}

void ReleaseWindowReferences(GUIWindowList* list)
{
    if (list == nullptr)
        return;
    for (GUIWindow* window : list->windows)
        window->ReleaseReferences();
}

void DestroyWindowList(GUIWindowList* list)
{
    if (list != nullptr)
        QUARN_DELETE(list, kMemInput);
}
