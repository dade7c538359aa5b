#pragma once
// QuarnEngine.GUILayoutUtility: the automatic layout's two passes over the same OnGUI code. On the
// layout event every laid-out call records an entry or opens a group in the cache of its behaviour
// (or window); at the end of that event RunLayout gives every entry its rectangle; the later events
// of the frame make the same calls in the same order and take their rectangles back one by one. Free
// groups (areas) hang off the cache's window groups and are laid out at their own rectangles; a
// window's top group takes the native window's rect, clamped to its limits, and hands it back.
// Main thread, inside OnGUI.
#include "ScriptAPI/IMGUI/GUILayoutGroup.h"
#include "StandIns/ScriptRuntime/Dictionary.h"
#include "StandIns/ScriptRuntime/SystemType.h"

#include <cstdint>

namespace QuarnEngine
{
// The recorded tree of one behaviour or window: the group receiving entries, the open groups
// (innermost last) and the free groups.
class LayoutPassCache final : public System::Object
{
    SCRIPT_CLASS(LayoutPassCache, System::Object)

public:
    void Ctor();
    // A new top group, the stack holding just it, and new free groups.
    void Restart();

    ScriptRuntime::Ref<GUILayoutGroup> currentGroup;
    ScriptRuntime::Ref<System::Collections::Generic::List<GUILayoutGroup>> groupStack;
    ScriptRuntime::Ref<GUILayoutGroup> windowGroups;
};

class GUILayoutUtility final : public System::Object
{
    SCRIPT_CLASS(GUILayoutUtility, System::Object)

public:
    // The cache of the behaviour or window, made on first use; the active cache now points at its tree.
    static ScriptRuntime::Ref<LayoutPassCache> SelectCache(int32_t id, bool isWindow);
    static void BeginPass(int32_t ownerInstanceId);
    static void BeginWindowPass(int32_t windowId, ScriptRuntime::Ref<GUIStyle> style,
                                ScriptRuntime::Ref<LayoutOptionArray> options);
    // The layout at the end of a layout event: a behaviour's top group within the screen in points
    // and its own maximum, a window's at its native rect; then the free groups.
    static void RunLayout();
    // As RunLayout for a behaviour, at the whole screen.
    static void RunLayoutFullScreen();
    static void LayoutWindows(ScriptRuntime::Ref<GUILayoutGroup> windowGroups);
    static void LayoutOneGroup(ScriptRuntime::Ref<GUILayoutGroup> group);
    // Records a group of the type on the layout (and a used) event, fetches the recorded one on
    // later events (ArgumentException when the recorded entry is no group); it becomes current.
    static ScriptRuntime::Ref<GUILayoutGroup> BeginGroup(ScriptRuntime::Ref<GUIStyle> style,
                                                         ScriptRuntime::Ref<LayoutOptionArray> options,
                                                         ScriptRuntime::Ref<System::Type> groupType);
    // Logs an error without an open group.
    static void EndGroup();
    // A free group, recorded among the window groups.
    static ScriptRuntime::Ref<GUILayoutGroup> BeginAreaGroup(ScriptRuntime::Ref<GUIStyle> style,
                                                             ScriptRuntime::Ref<System::Type> groupType);
    // ArgumentException for a type that is not a layout group.
    static ScriptRuntime::Ref<GUILayoutGroup> CreateGroup(ScriptRuntime::Ref<System::Type> groupType);
    // The placeholder while recording (the content measured, rounded up to whole points), the
    // recorded rectangle on later events.
    static Rect ReserveRect(ScriptRuntime::Ref<GUIContent> content, ScriptRuntime::Ref<GUIStyle> style,
                            ScriptRuntime::Ref<LayoutOptionArray> options);
    static Rect ReserveRect(float width, float height, ScriptRuntime::Ref<GUIStyle> style,
                            ScriptRuntime::Ref<LayoutOptionArray> options);
    static Rect ReserveRectRange(float minWidth, float maxWidth, float minHeight, float maxHeight,
                                 ScriptRuntime::Ref<GUIStyle> style, ScriptRuntime::Ref<LayoutOptionArray> options);
    // A plain style that never stretches horizontally.
    static ScriptRuntime::Ref<GUIStyle> get_spacerStyle();
    static Rect Internal_GetWindowRect(int32_t windowId);
    static void Internal_MoveWindow(int32_t windowId, Rect rect);

    static ScriptRuntime::Ref<LayoutPassCache> get_activeCache();

    static inline Rect placeholderRect{0.0f, 0.0f, 1.0f, 1.0f};

private:
    SCRIPT_HIDDEN static void BeginPassOf(ScriptRuntime::Ref<LayoutPassCache> cache, bool isLayout);
    SCRIPT_HIDDEN static ScriptRuntime::Ref<GUILayoutGroup> OpenGroup(ScriptRuntime::Ref<GUILayoutGroup> parent,
                                                                      ScriptRuntime::Ref<GUIStyle> style,
                                                                      ScriptRuntime::Ref<LayoutOptionArray> options,
                                                                      ScriptRuntime::Ref<System::Type> groupType);
    SCRIPT_HIDDEN static void LayoutTopGroup(float width, float height);

    static inline ScriptRuntime::Ref<System::Collections::Generic::Dictionary<int32_t, LayoutPassCache>>
        behaviourCaches;
    static inline ScriptRuntime::Ref<System::Collections::Generic::Dictionary<int32_t, LayoutPassCache>> windowCaches;
    static inline ScriptRuntime::Ref<LayoutPassCache> activeCache;
    static inline ScriptRuntime::Ref<GUIStyle> spacerStyle;
};
} // namespace QuarnEngine
