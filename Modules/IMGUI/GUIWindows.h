#pragma once
// GUI windows: movable rectangles that script code registers during OnGUI (DoWindow) and whose
// functions run later, from the dispatch's window passes: one window receives each input event (the
// one under the mouse, or the focused one), all are repainted back to front, and all take part in the
// layout event. Each window keeps its own control ids and depth, and the colours, enabled flag and
// GUI matrix in effect at its registration. A window not registered again before a layout event's
// end pass is destroyed. The list belongs to a display's keyboard state. Main thread.
#include "Modules/IMGUI/GUIState.h"
#include "Modules/IMGUI/NativeGUIContent.h"
#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/ScriptingTypes/ScriptingGCHandle.h"

#include <vector>

struct GUIWindow
{
    int32_t id = 0;
    int32_t owner = 0;
    ControlIDList controlIDs;
    Rectf rect;
    // -1 for a new or just clicked window; after a sort, the position in the list.
    int32_t depth = -1;
    NativeGUIContent title;
    bool used = false;
    bool moved = false;
    bool forceRect = false;
    // Strong references, released after every pass but the layout event's.
    ScriptingGCHandle function;
    ScriptingGCHandle skin;
    ScriptingGCHandle style;
    ColorRGBAf color;
    ColorRGBAf backgroundColor;
    ColorRGBAf contentColor;
    bool enabled = true;
    Matrix4x4f matrix;

    void ReleaseReferences();
};

struct GUIWindowList
{
    GUIWindowList() = default;
    ~GUIWindowList();
    GUIWindowList(const GUIWindowList&) = delete;
    GUIWindowList& operator=(const GUIWindowList&) = delete;

    GUIWindow* Find(int32_t id) const;

    // Sorted by depth, front first.
    std::vector<GUIWindow*> windows;
    int32_t focused = -1;
    bool needsSort = false;
    GUIWindow* current = nullptr;
};

// Registers the window for the current event and returns its rect: the given one, unless MoveWindow
// moved it since. Refused with an error (a zero rect) from inside a window function.
Rectf DoWindow(GUIState& state, int32_t id, int32_t owner, const Rectf& rect, ScriptingObjectPtr function,
               ScriptingObjectPtr title, ScriptingObjectPtr style, ScriptingObjectPtr skin, bool forceRect);
void MoveWindow(GUIState& state, int32_t id, const Rectf& rect);
// (0, 0, 0, 0) without such a window.
Rectf GetWindowRect(const GUIState& state, int32_t id);
// Before the behaviours: the one window that receives the event gets it (a repaint only decides
// whether behaviours may hover, a layout event clears the registrations).
void WindowBeginPass(GUIState& state);
// After the behaviours: a repaint paints every window back to front, a layout event destroys the
// windows not registered again and lays out the rest.
void WindowEndPass(GUIState& state);
GUIWindow* GetFocusedWindow(const GUIState& state);
void ReleaseWindowReferences(GUIWindowList* list);
void DestroyWindowList(GUIWindowList* list);
