#pragma once
// QuarnEngine.GUIAutoLayout: the GUI's controls without rectangles. Each call records its needs on the
// layout event and takes its rectangle on later events through GUILayoutUtility, then runs the
// matching GUI control there. Rows and columns open horizontal and vertical layout groups, areas
// place a group at a screen rectangle, scroll areas use a scroll group, and a laid-out window lays its
// contents out inside the window's rect. Main thread, inside OnGUI.
#include "ScriptAPI/Core/Vector2.h"
#include "ScriptAPI/IMGUI/GUI.h"
#include "ScriptAPI/IMGUI/GUILayoutUtility.h"

#include <cstdint>

namespace QuarnEngine
{
// What a laid-out window's function runs with: the caller's function, the window's rect, options and
// style. Its Body is the window function handed to GUI.ShowWindow.
class LayoutWindowCall final : public System::Object
{
    SCRIPT_CLASS(LayoutWindowCall, System::Object)

public:
    void Ctor(ScriptRuntime::Ref<GUI::WindowFunction> function, Rect screenRect, ScriptRuntime::Ref<GUIContent> content,
              ScriptRuntime::Ref<LayoutOptionArray> options, ScriptRuntime::Ref<GUIStyle> style);
    // On the layout event the window's top group takes the rect, options and style; later events
    // rewind it; then the caller's function runs.
    void Body(int32_t windowId);

    ScriptRuntime::Ref<GUI::WindowFunction> function;
    Rect screenRect{0.0f, 0.0f, 0.0f, 0.0f};
    ScriptRuntime::Ref<LayoutOptionArray> options;
    ScriptRuntime::Ref<GUIStyle> style;
    ScriptRuntime::Ref<GUIContent> content;
};

class GUIAutoLayout final : public System::Object
{
    SCRIPT_CLASS(GUIAutoLayout, System::Object)

public:
    static void Label(ScriptRuntime::Ref<System::String> text, ScriptRuntime::Ref<LayoutOptionArray> options);
    static bool Button(ScriptRuntime::Ref<System::String> text, ScriptRuntime::Ref<LayoutOptionArray> options);
    // A fixed gap along the current group, whose neighbours' margins do not merge across it.
    static void Space(float pixels);
    // The short forms show nothing; a style or content draws a box over the group.
    static void BeginRow(ScriptRuntime::Ref<LayoutOptionArray> options);
    static void BeginRow(ScriptRuntime::Ref<GUIContent> content, ScriptRuntime::Ref<GUIStyle> style,
                         ScriptRuntime::Ref<LayoutOptionArray> options);
    static void EndRow();
    static void BeginColumn(ScriptRuntime::Ref<LayoutOptionArray> options);
    static void BeginColumn(ScriptRuntime::Ref<GUIContent> content, ScriptRuntime::Ref<GUIStyle> style,
                            ScriptRuntime::Ref<LayoutOptionArray> options);
    static void EndColumn();
    // A free group at the screen rectangle, its contents clipped to it.
    static void BeginArea(Rect screenRect);
    static void BeginArea(Rect screenRect, ScriptRuntime::Ref<GUIContent> content, ScriptRuntime::Ref<GUIStyle> style);
    // Does nothing on a used event.
    static void EndArea();
    static Vector2 BeginScrollArea(Vector2 scrollPosition, ScriptRuntime::Ref<LayoutOptionArray> options);
    static Vector2 BeginScrollArea(Vector2 scrollPosition, bool alwaysShowHorizontal, bool alwaysShowVertical,
                                   ScriptRuntime::Ref<GUIStyle> horizontalScrollbar,
                                   ScriptRuntime::Ref<GUIStyle> verticalScrollbar, ScriptRuntime::Ref<GUIStyle> background,
                                   ScriptRuntime::Ref<LayoutOptionArray> options);
    static void EndScrollArea();
    static void EndScrollArea(bool handleScrollWheel);
    static Rect ShowWindow(int32_t id, Rect screenRect, ScriptRuntime::Ref<GUI::WindowFunction> func,
                           ScriptRuntime::Ref<System::String> text, ScriptRuntime::Ref<LayoutOptionArray> options);
    static Rect ShowWindow(int32_t id, Rect screenRect, ScriptRuntime::Ref<GUI::WindowFunction> func,
                           ScriptRuntime::Ref<GUIContent> content, ScriptRuntime::Ref<GUIStyle> style,
                           ScriptRuntime::Ref<LayoutOptionArray> options);
    static ScriptRuntime::Ref<LayoutOption> FixedWidth(float width);
    static ScriptRuntime::Ref<LayoutOption> FixedHeight(float height);

private:
    SCRIPT_HIDDEN static void BeginLine(bool vertical, ScriptRuntime::Ref<GUIContent> content,
                                        ScriptRuntime::Ref<GUIStyle> style,
                                        ScriptRuntime::Ref<LayoutOptionArray> options);
};
} // namespace QuarnEngine
