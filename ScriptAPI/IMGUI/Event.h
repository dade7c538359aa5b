#pragma once
// QuarnEngine.Event: one GUI input event as OnGUI code reads and changes it. Each Event owns one native
// event record (the engine's InputEvent, behind m_Ptr, the first field); the dispatch reuses one master
// event and makes it current before every pass (Internal_MakeMasterEventCurrent). The type script code
// reads is filtered by the GUI state of the event's display (disabled GUI, clip, capture); rawType is
// the stored one. Main thread.
#include "ScriptAPI/Core/Input.h"
#include "ScriptAPI/Core/Vector2.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <cstdint>

namespace QuarnEngine
{
enum class EventType : int32_t
{
    MouseDown = 0,
    MouseUp = 1,
    MouseMove = 2,
    MouseDrag = 3,
    KeyDown = 4,
    KeyUp = 5,
    ScrollWheel = 6,
    Repaint = 7,
    Layout = 8,
    DragUpdated = 9,
    DragPerform = 10,
    Ignore = 11,
    Used = 12,
    ValidateCommand = 13,
    ExecuteCommand = 14,
    DragExited = 15,
    ContextClick = 16,
    MouseEnterWindow = 20,
    MouseLeaveWindow = 21,
};

enum class EventModifiers : int32_t
{
    None = 0,
    Shift = 1,
    Control = 2,
    Alt = 4,
    Command = 8,
    Numeric = 16,
    CapsLock = 32, // equality ignores it
    FunctionKey = 64,
};

class Event final : public System::Object
{
    SCRIPT_CLASS(Event, System::Object)

public:
    // An event of display 0, or of the display.
    void Ctor();
    void Ctor(int32_t displayIndex);
    ~Event() override;

    EventType get_rawType();
    EventType get_type();
    void set_type(EventType value);
    EventType GetTypeForControl(int32_t controlID);
    Vector2 get_mousePosition();
    Vector2 get_delta();
    EventModifiers get_modifiers();
    void set_modifiers(EventModifiers value);
    bool get_shift();
    bool get_control();
    bool get_alt();
    bool get_command();
    int32_t get_clickCount();
    char16_t get_character();
    void set_character(char16_t value);
    KeyCode get_keyCode();
    void set_keyCode(KeyCode value);
    void set_displayIndex(int32_t value);
    // Empty when the event carries none.
    ScriptRuntime::Ref<System::String> get_commandName();
    bool get_isKeyEvent();
    bool get_isMouseEvent();

    // The event OnGUI code sees.
    static ScriptRuntime::Ref<Event> get_current();
    static void set_current(ScriptRuntime::Ref<Event> value);
    // Called by the native dispatch before each pass.
    static void Internal_MakeMasterEventCurrent(int32_t displayIndex);
    // Copies the oldest queued event into outEvent and takes it off the queue; false when none is queued.
    static bool PopEvent(ScriptRuntime::Ref<Event> outEvent);
    // Marks the event used; a repaint or layout event warns (it should never be used) and is marked too.
    void Use();
    // A key-down event from a description: prefixes '#' Shift, '%' Command, '&' Alt, '^' Control, then a
    // key name ("a", "[3]", "f5", "return", ...) or a KeyCode name.
    static ScriptRuntime::Ref<Event> KeyboardEvent(ScriptRuntime::Ref<System::String> key);
    static ScriptRuntime::Ref<Event> FromKeyDescription(ScriptRuntime::Ref<System::String> key);

    bool Equals(System::Object* other) override;
    int32_t GetHashCode() override;
    ScriptRuntime::Ref<System::String> ToString() override;

    static void* Internal_Create(int32_t displayIndex);
    static void Internal_Destroy(void* pointer);
    static void Internal_SetNativeEvent(void* pointer);

private:
    void* m_Ptr = nullptr; // the native record: the first field, where the natives read it

    static inline ScriptRuntime::Ref<Event> s_Current;
    static inline ScriptRuntime::Ref<Event> s_MasterEvent;
};
} // namespace QuarnEngine

SCRIPT_ENUM(QuarnEngine::EventType)
SCRIPT_ENUM(QuarnEngine::EventModifiers)
