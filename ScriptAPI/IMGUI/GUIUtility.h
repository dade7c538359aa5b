#pragma once
// QuarnEngine.GUIUtility: the pass entry points the native GUI dispatch calls by name around every OnGUI
// call (BeginGUI, EndGUI, EndGUIFromException, and the capture and changed callbacks), control ids from
// the GUI state of the display being dispatched, the hot control (mouse capture) and the keyboard
// control. ExitPassException leaves a pass early without being logged; GUITargetAttribute on an OnGUI
// method names the displays it runs for. Main thread, inside the GUI dispatch.
#include "ScriptAPI/Core/Rect.h"
#include "ScriptAPI/Core/Vector2.h"
#include "StandIns/ScriptRuntime/Attribute.h"
#include "StandIns/ScriptRuntime/Delegate.h"
#include "StandIns/ScriptRuntime/Exception.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <cstdint>

namespace QuarnEngine
{
// How a control takes keyboard focus: Keyboard controls take part in Tab navigation.
enum class FocusType : int32_t
{
    Native = 0,
    Keyboard = 1,
    Passive = 2,
};

// Thrown by script code to leave an OnGUI pass early; the pass's end swallows it.
class ExitPassException final : public System::Exception
{
    SCRIPT_CLASS(ExitPassException, System::Exception)
};

// On an OnGUI method: the displays (bit i: display i) it runs for.
class SCRIPT_ATTR(AttributeUsage(64)) GUITargetAttribute final : public System::Attribute
{
    SCRIPT_CLASS(GUITargetAttribute, System::Attribute)

public:
    void Ctor(int32_t displayMask) { targetDisplays = displayMask; }
    void Ctor(int32_t display, int32_t display1) { targetDisplays = (1 << display) | (1 << display1); }

    int32_t targetDisplays = 0;

    // The mask of the attribute on the instance method of that name; -1 without the method or attribute.
    static int32_t GetGUITargetAttrValue(ScriptRuntime::Ref<System::Type> klass,
                                         ScriptRuntime::Ref<System::String> methodName);
};

class GUIUtility final : public System::Object
{
    SCRIPT_CLASS(GUIUtility, System::Object)

public:
    // With automatic layout, starts the owner's layout pass.
    static void BeginGUI(int32_t skinMode, int32_t instanceID, int32_t useGUILayout);
    // At the end of a layout event, layout type 1 lays out within the screen and the top group's
    // maximum, 2 at the whole screen; reselects the owner's layout cache; always closes the native
    // side of the pass.
    static void EndGUI(int32_t layoutType);
    // Closes the native side; true when the exception (unwrapped from reflection wrappers) is an exit-pass exception.
    static bool EndGUIFromException(ScriptRuntime::Ref<System::Exception> exception);
    static bool EndContainerGUIFromException(ScriptRuntime::Ref<System::Exception> exception);
    static bool ProcessEvent(int32_t instanceID, void* nativeEventPtr);
    static void MarkGUIChanged();
    static void TakeCapture();
    static void RemoveCapture();
    static bool IsExitPassException(ScriptRuntime::Ref<System::Exception> exception);

    static int32_t GetControlID(int32_t hint, FocusType focus, Rect rect);
    static int32_t GetControlID(FocusType focus, Rect rect);
    static int32_t GetControlID(int32_t hint, FocusType focus);
    static int32_t get_hotControl();
    static void set_hotControl(int32_t value);
    static int32_t get_keyboardControl();
    static void set_keyboardControl(int32_t value);
    // The control's state object of that type (ScriptAPI/IMGUI/ControlStateStore.h), made on first request.
    static ScriptRuntime::Ref<System::Object> GetControlState(ScriptRuntime::Ref<System::Type> type, int32_t controlID);
    static float get_pixelsPerPoint();
    // How many OnGUI passes are open.
    static int32_t get_guiDepth();
    static void set_mouseUsed(bool value);
    static void set_textFieldInput(bool value);
    // The platform's copy-and-paste text (a null value clears it).
    static ScriptRuntime::Ref<System::String> get_systemCopyBuffer();
    static void set_systemCopyBuffer(ScriptRuntime::Ref<System::String> value);
    // The input method's composition text (empty when none) and where its candidates show.
    static ScriptRuntime::Ref<System::String> get_compositionString();
    static void set_compositionCursorPos(Vector2 value);
    // Raises ArgumentException outside every OnGUI pass.
    static void RequireInsideOnGUI();

    static inline int32_t s_SkinMode = 0;
    static inline int32_t s_OriginalID = 0;
    // Extension points: empty unless a client sets them.
    static inline ScriptRuntime::Ref<System::Action<>> takeCapture;
    static inline ScriptRuntime::Ref<System::Action<>> releaseCapture;
    static inline ScriptRuntime::Ref<System::Func<bool(int32_t, void*)>> processEvent;
    static inline ScriptRuntime::Ref<System::Func<bool(ScriptRuntime::Ref<System::Exception>)>>
        endContainerGUIFromException;
    static inline ScriptRuntime::Ref<System::Action<>> guiChanged;
};
} // namespace QuarnEngine

SCRIPT_ENUM(QuarnEngine::FocusType)
