/*
 * Wraps a native input event in a script object and adds what is worked out on this side: key and
 * mouse classification, equality, hashing, text and the parsing of key descriptions. Event data is
 * not cached here; property reads and writes go through the engine calls bound at the top, using
 * the native event made in the constructor. Two static references are shared by all callers: the
 * master event, made on first demand, and the current event, which falls back to the master.
 * Making an event current also hands its native pointer to the engine, so both sides work on the
 * same one.
 */
#include "ScriptAPI/IMGUI/Event.h"

#include "Runtime/ScriptingTypes/Generated/ScriptBindingSignatures.h"
#include "ScriptAPI/Core/Debug.h"
#include "StandIns/ScriptRuntime/Boxing.h"
#include "StandIns/ScriptRuntime/EnumValues.h"

#include <array>
#include <cctype>
#include <string>
#include <string_view>

namespace QuarnEngine
{
namespace EventCpp
{
using namespace ScriptBindingTypes;
using ScriptRuntime::InternalCall;
using ScriptRuntime::Ref;

// Each binding pairs a generated signature type with the text naming the engine method. Because of
// constinit, one that needed code to run at start-up would not compile, so they are ready before
// any dynamic initialiser runs. The compiler checks arguments against the signature type but not
// against the text, so the two must be changed together.
constinit InternalCall<QuarnEngine_Event__get_rawType> s_get_rawType("QuarnEngine.Event::get_rawType()");
constinit InternalCall<QuarnEngine_Event__get_type> s_get_type("QuarnEngine.Event::get_type()");
constinit InternalCall<QuarnEngine_Event__set_type> s_set_type("QuarnEngine.Event::set_type(QuarnEngine.EventType)");
constinit InternalCall<QuarnEngine_Event__GetTypeForControl>
    s_GetTypeForControl("QuarnEngine.Event::GetTypeForControl(System.Int32)");
// The result comes back by reference: the engine writes the vector to an address the caller passes
// in.
constinit InternalCall<QuarnEngine_Event__get_mousePosition_Injected>
    s_get_mousePosition_Injected("QuarnEngine.Event::get_mousePosition_Injected(QuarnEngine.Vector2&)");
constinit InternalCall<QuarnEngine_Event__get_delta_Injected>
    s_get_delta_Injected("QuarnEngine.Event::get_delta_Injected(QuarnEngine.Vector2&)");
constinit InternalCall<QuarnEngine_Event__get_modifiers> s_get_modifiers("QuarnEngine.Event::get_modifiers()");
constinit InternalCall<QuarnEngine_Event__set_modifiers>
    s_set_modifiers("QuarnEngine.Event::set_modifiers(QuarnEngine.EventModifiers)");
constinit InternalCall<QuarnEngine_Event__get_clickCount> s_get_clickCount("QuarnEngine.Event::get_clickCount()");
constinit InternalCall<QuarnEngine_Event__get_character> s_get_character("QuarnEngine.Event::get_character()");
constinit InternalCall<QuarnEngine_Event__set_character>
    s_set_character("QuarnEngine.Event::set_character(System.Char)");
constinit InternalCall<QuarnEngine_Event__get_keyCode> s_get_keyCode("QuarnEngine.Event::get_keyCode()");
constinit InternalCall<QuarnEngine_Event__set_keyCode>
    s_set_keyCode("QuarnEngine.Event::set_keyCode(QuarnEngine.KeyCode)");
constinit InternalCall<QuarnEngine_Event__set_displayIndex>
    s_set_displayIndex("QuarnEngine.Event::set_displayIndex(System.Int32)");
constinit InternalCall<QuarnEngine_Event__get_commandName> s_get_commandName("QuarnEngine.Event::get_commandName()");
constinit InternalCall<QuarnEngine_Event__Internal_Use> s_Internal_Use("QuarnEngine.Event::Internal_Use()");
constinit InternalCall<QuarnEngine_Event__Internal_Create>
    s_Internal_Create("QuarnEngine.Event::Internal_Create(System.Int32)");
constinit InternalCall<QuarnEngine_Event__Internal_Destroy>
    s_Internal_Destroy("QuarnEngine.Event::Internal_Destroy(System.IntPtr)");
constinit InternalCall<QuarnEngine_Event__PopEvent> s_PopEvent("QuarnEngine.Event::PopEvent(QuarnEngine.Event)");
constinit InternalCall<QuarnEngine_Event__Internal_SetNativeEvent>
    s_Internal_SetNativeEvent("QuarnEngine.Event::Internal_SetNativeEvent(System.IntPtr)");

// Equals masks this bit out, so a key event still matches while caps lock is on.
constexpr int32_t kCapsLockBit = static_cast<int32_t>(EventModifiers::CapsLock);
constexpr int32_t kFunctionKeyBit = static_cast<int32_t>(EventModifiers::FunctionKey);
constexpr int32_t kHashFactor = 37;

bool IsKey(EventType type)
{
    return type == EventType::KeyDown || type == EventType::KeyUp;
}

// The first test relies on the numbering of EventType: whatever is numbered below 4 counts as a
// mouse event. Renumbering that enum would change the result here, and with it what Equals and
// GetHashCode compare and what ToString prints.
bool IsMouse(EventType type)
{
    const int32_t value = static_cast<int32_t>(type);
    return value < 4 || type == EventType::ContextClick || type == EventType::MouseEnterWindow ||
           type == EventType::MouseLeaveWindow;
}

const char* TypeName(EventType type)
{
    switch (type)
    {
    case EventType::MouseDown:
        return "MouseDown";
    case EventType::MouseUp:
        return "MouseUp";
    case EventType::MouseMove:
        return "MouseMove";
    case EventType::MouseDrag:
        return "MouseDrag";
    case EventType::KeyDown:
        return "KeyDown";
    case EventType::KeyUp:
        return "KeyUp";
    case EventType::ScrollWheel:
        return "ScrollWheel";
    case EventType::Repaint:
        return "Repaint";
    case EventType::Layout:
        return "Layout";
    case EventType::DragUpdated:
        return "DragUpdated";
    case EventType::DragPerform:
        return "DragPerform";
    case EventType::Ignore:
        return "Ignore";
    case EventType::Used:
        return "Used";
    case EventType::ValidateCommand:
        return "ValidateCommand";
    case EventType::ExecuteCommand:
        return "ExecuteCommand";
    case EventType::DragExited:
        return "DragExited";
    case EventType::ContextClick:
        return "ContextClick";
    case EventType::MouseEnterWindow:
        return "MouseEnterWindow";
    case EventType::MouseLeaveWindow:
        return "MouseLeaveWindow";
    }
    // Reached for a value that matches none of the cases, so callers can build text from the
    // result without a null check.
    return "Unknown";
}

// How a key name of a description reads: its character (0 none), key code and what it does to the
// function-key modifier.
enum class FunctionKeyBit
{
    // Keeps the modifiers exactly as the prefixes gave them, as for tab and escape.
    Unchanged,
    Set,
    Cleared,
};

struct KeyName
{
    // Must be lower case: the description is lowered first and then compared exactly, so an entry
    // with a capital letter would not be found.
    const char* name;
    char16_t character;
    int32_t keyCode;
    FunctionKeyBit functionKey;
};

// The 49 names, in table order: the keypad digits and signs, the arrows and editing keys, F1 to F15,
// then tab, escape, return and space.
constexpr std::array<KeyName, 49> kKeyNames = {{
    {"[0]", u'0', 256, FunctionKeyBit::Set},      {"[1]", u'1', 257, FunctionKeyBit::Set},
    {"[2]", u'2', 258, FunctionKeyBit::Set},      {"[3]", u'3', 259, FunctionKeyBit::Set},
    {"[4]", u'4', 260, FunctionKeyBit::Set},      {"[5]", u'5', 261, FunctionKeyBit::Set},
    {"[6]", u'6', 262, FunctionKeyBit::Set},      {"[7]", u'7', 263, FunctionKeyBit::Set},
    {"[8]", u'8', 264, FunctionKeyBit::Set},      {"[9]", u'9', 265, FunctionKeyBit::Set},
    {"[.]", u'.', 266, FunctionKeyBit::Set},      {"[/]", u'/', 267, FunctionKeyBit::Set},
    {"[-]", u'-', 269, FunctionKeyBit::Set},      {"[+]", u'+', 270, FunctionKeyBit::Set},
    {"[=]", u'=', 272, FunctionKeyBit::Set},      {"[equals]", u'=', 272, FunctionKeyBit::Set},
    {"[enter]", 10, 271, FunctionKeyBit::Set},    {"up", 0, 273, FunctionKeyBit::Set},
    {"down", 0, 274, FunctionKeyBit::Set},        {"left", 0, 276, FunctionKeyBit::Set},
    {"right", 0, 275, FunctionKeyBit::Set},       {"insert", 0, 277, FunctionKeyBit::Set},
    {"home", 0, 278, FunctionKeyBit::Set},        {"end", 0, 279, FunctionKeyBit::Set},
    {"pgup", 0, 281, FunctionKeyBit::Set},        {"page down", 0, 280, FunctionKeyBit::Set},
    {"pgdown", 0, 280, FunctionKeyBit::Set},      {"page up", 0, 281, FunctionKeyBit::Set},
    {"backspace", 0, 8, FunctionKeyBit::Set},     {"delete", 0, 127, FunctionKeyBit::Set},
    {"tab", 0, 9, FunctionKeyBit::Unchanged},     {"f1", 0, 282, FunctionKeyBit::Set},
    {"f2", 0, 283, FunctionKeyBit::Set},          {"f3", 0, 284, FunctionKeyBit::Set},
    {"f4", 0, 285, FunctionKeyBit::Set},          {"f5", 0, 286, FunctionKeyBit::Set},
    {"f6", 0, 287, FunctionKeyBit::Set},          {"f7", 0, 288, FunctionKeyBit::Set},
    {"f8", 0, 289, FunctionKeyBit::Set},          {"f9", 0, 290, FunctionKeyBit::Set},
    {"f10", 0, 291, FunctionKeyBit::Set},         {"f11", 0, 292, FunctionKeyBit::Set},
    {"f12", 0, 293, FunctionKeyBit::Set},         {"f13", 0, 294, FunctionKeyBit::Set},
    {"f14", 0, 295, FunctionKeyBit::Set},         {"f15", 0, 296, FunctionKeyBit::Set},
    {"escape", 0, 27, FunctionKeyBit::Unchanged}, {"return", 10, 13, FunctionKeyBit::Cleared},
    {"space", u' ', 32, FunctionKeyBit::Cleared},
}};

// The highest KeyCode value a name is looked for at.
constexpr int32_t kLastKeyCode = 509;

bool EqualsIgnoringCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    // The casts to unsigned char matter because std::tolower is undefined for negative values,
    // which bytes of non-ASCII text can have where char is signed.
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// The KeyCode of that name, ignoring case; -1 when none is.
int32_t ParseKeyCodeName(std::string_view name)
{
    const Ref<System::Type> type = ScriptRuntime::TypeOf<KeyCode>();
    // Tries the codes upwards, so the lowest code with a matching name wins. Gaps in the enum give
    // a null name and are passed over. An unknown name costs the full 510 lookups, which is why
    // this search is left until the table and the single character have failed.
    for (int32_t code = 0; code <= kLastKeyCode; ++code)
    {
        const Ref<System::String> member = System::Enum::GetName(type, ScriptRuntime::Box(static_cast<KeyCode>(code)));
        if (!member.IsNull() && EqualsIgnoringCase(member->ToUtf8(), name))
            return code;
    }
    return -1;
}
} // namespace EventCpp

void Event::Ctor()
{
    Ctor(0);
}

void Event::Ctor(int32_t displayIndex)
{
    System::Object::Ctor();
    // The object owns this native event from here on, and the destructor gives it back.
    m_Ptr = Internal_Create(displayIndex);
}

Event::~Event()
{
    // The null test and the reset below let the native event be destroyed once at most, even if
    // this body runs again.
    if (m_Ptr != nullptr)
    {
        Internal_Destroy(m_Ptr);
        m_Ptr = nullptr;
    }
}

EventType Event::get_rawType()
{
    return static_cast<EventType>(EventCpp::s_get_rawType(this));
}

EventType Event::get_type()
{
    return static_cast<EventType>(EventCpp::s_get_type(this));
}

void Event::set_type(EventType value)
{
    EventCpp::s_set_type(this, static_cast<int32_t>(value));
}

EventType Event::GetTypeForControl(int32_t controlID)
{
    return static_cast<EventType>(EventCpp::s_GetTypeForControl(this, controlID));
}

Vector2 Event::get_mousePosition()
{
    // The engine fills this local through the pointer. The cast requires Vector2 and Vector2f to
    // have the same layout, so a change to either struct must be matched in the other.
    Vector2 result{};
    EventCpp::s_get_mousePosition_Injected(this, reinterpret_cast<Vector2f*>(&result));
    return result;
}

Vector2 Event::get_delta()
{
    Vector2 result{};
    EventCpp::s_get_delta_Injected(this, reinterpret_cast<Vector2f*>(&result));
    return result;
}

EventModifiers Event::get_modifiers()
{
    return static_cast<EventModifiers>(EventCpp::s_get_modifiers(this));
}

void Event::set_modifiers(EventModifiers value)
{
    EventCpp::s_set_modifiers(this, static_cast<int32_t>(value));
}

// This and the three tests below each fetch the modifiers from the engine again and look at one
// bit, so several can be true at once and a change shows on the next read.
bool Event::get_shift()
{
    return (static_cast<int32_t>(get_modifiers()) & static_cast<int32_t>(EventModifiers::Shift)) != 0;
}

bool Event::get_control()
{
    return (static_cast<int32_t>(get_modifiers()) & static_cast<int32_t>(EventModifiers::Control)) != 0;
}

bool Event::get_alt()
{
    return (static_cast<int32_t>(get_modifiers()) & static_cast<int32_t>(EventModifiers::Alt)) != 0;
}

bool Event::get_command()
{
    return (static_cast<int32_t>(get_modifiers()) & static_cast<int32_t>(EventModifiers::Command)) != 0;
}

int32_t Event::get_clickCount()
{
    return EventCpp::s_get_clickCount(this);
}

char16_t Event::get_character()
{
    return EventCpp::s_get_character(this);
}

void Event::set_character(char16_t value)
{
    EventCpp::s_set_character(this, value);
}

KeyCode Event::get_keyCode()
{
    return static_cast<KeyCode>(EventCpp::s_get_keyCode(this));
}

void Event::set_keyCode(KeyCode value)
{
    EventCpp::s_set_keyCode(this, static_cast<int32_t>(value));
}

void Event::set_displayIndex(int32_t value)
{
    EventCpp::s_set_displayIndex(this, value);
}

ScriptRuntime::Ref<System::String> Event::get_commandName()
{
    return ScriptRuntime::Ref<System::String>(EventCpp::s_get_commandName(this));
}

bool Event::get_isKeyEvent()
{
    return EventCpp::IsKey(get_type());
}

bool Event::get_isMouseEvent()
{
    return EventCpp::IsMouse(get_type());
}

ScriptRuntime::Ref<Event> Event::get_current()
{
    return s_Current;
}

void Event::set_current(ScriptRuntime::Ref<Event> value)
{
    // Null means going back to the master event. If no master has been made yet, the current event
    // becomes null as well, and the engine is not told because there is no native pointer to pass.
    s_Current = value.IsNull() ? s_MasterEvent : value;
    if (!s_Current.IsNull())
        Internal_SetNativeEvent(s_Current->m_Ptr);
}

void Event::Internal_MakeMasterEventCurrent(int32_t displayIndex)
{
    // The master is made once and reused by later calls, which keeps its native pointer the same
    // for every display.
    if (s_MasterEvent.IsNull())
    {
        s_MasterEvent = ScriptRuntime::New<Event>(displayIndex);
    }
    // Needed on reuse, since the constructor saw just the first display index. After a call with 0
    // and then one with 1, the same object reports to display 1.
    s_MasterEvent->set_displayIndex(displayIndex);
    s_Current = s_MasterEvent;
    Internal_SetNativeEvent(s_MasterEvent->m_Ptr);
}

bool Event::PopEvent(ScriptRuntime::Ref<Event> outEvent)
{
    return EventCpp::s_PopEvent(outEvent.Get());
}

void Event::Use()
{
    const EventType type = get_type();
    // The warning does not stop the call: the event is still passed to the engine as used below.
    if (type == EventType::Repaint || type == EventType::Layout)
        Debug::LogWarning(System::String::FromUtf8(std::string("Event.Use() should not be called for events of type ") +
                                                   EventCpp::TypeName(type)));
    EventCpp::s_Internal_Use(this);
}

ScriptRuntime::Ref<Event> Event::KeyboardEvent(ScriptRuntime::Ref<System::String> key)
{
    return FromKeyDescription(key);
}

ScriptRuntime::Ref<Event> Event::FromKeyDescription(ScriptRuntime::Ref<System::String> key)
{
    using namespace EventCpp;
    // The result is a key-down event on display 0 and is not null on any path. A null or empty
    // description returns it before a key, character or modifiers are set.
    Ref<Event> event = ScriptRuntime::New<Event>(0);
    event->set_type(EventType::KeyDown);
    if (key.IsNull())
        return event;
    const std::string text = key->ToUtf8();
    if (text.empty())
        return event;
    int32_t modifiers = 0;
    size_t start = 0;
    // Prefixes may come in any order and may repeat, since each just sets its bit; the first other
    // character ends the run. "%#f5" gives Command and Shift and leaves "f5" for the lookup.
    for (; start < text.size(); ++start)
    {
        const char prefix = text[start];
        if (prefix == '#')
            modifiers |= static_cast<int32_t>(EventModifiers::Shift);
        else if (prefix == '%')
            modifiers |= static_cast<int32_t>(EventModifiers::Command);
        else if (prefix == '&')
            modifiers |= static_cast<int32_t>(EventModifiers::Alt);
        else if (prefix == '^')
            modifiers |= static_cast<int32_t>(EventModifiers::Control);
        else
            break;
    }
    std::string rest = text.substr(start);
    // Lowering makes the table match whatever the case. It also means that "A" describes the same
    // key as "a", code 97, without adding Shift; that needs the "#" prefix.
    for (char& c : rest)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // The table comes before the single-character and enum lookups because it also supplies a
    // character and the function-key bit. "%F5" arrives as "f5", gets character 0 and key code
    // 286, and ends with Command and FunctionKey set.
    for (const KeyName& name : kKeyNames)
    {
        if (rest != name.name)
            continue;
        event->set_character(name.character);
        event->set_keyCode(static_cast<KeyCode>(name.keyCode));
        if (name.functionKey == FunctionKeyBit::Set)
            modifiers |= kFunctionKeyBit;
        else if (name.functionKey == FunctionKeyBit::Cleared)
            modifiers &= ~kFunctionKeyBit;
        event->set_modifiers(static_cast<EventModifiers>(modifiers));
        return event;
    }
    // No table entry matched, so the modifiers are the prefixes alone. They are set before the
    // remaining lookups, and an event with an unknown key name therefore still carries them.
    event->set_modifiers(static_cast<EventModifiers>(modifiers));
    // One byte is taken as its own key code, so "5" gives 53 while the keypad's "[5]" was found in
    // the table as 261. A non-ASCII character takes several bytes in UTF-8 and goes on to the name
    // search instead.
    if (rest.size() == 1)
    {
        const char16_t character = static_cast<unsigned char>(rest[0]);
        // With a modifier held the key is meant as a shortcut and types nothing: "a" gives
        // character 97 and key code 97, "^a" gives character 0 and key code 97.
        event->set_character(modifiers != 0 ? char16_t(0) : character);
        event->set_keyCode(static_cast<KeyCode>(character));
        return event;
    }
    const int32_t code = ParseKeyCodeName(rest);
    if (code < 0)
    {
        // An unknown name is reported, not raised. The caller gets a key-down event whose key code
        // was not set here.
        Debug::LogError(System::String::FromUtf8("Unable to find key name that matches '" + rest + "'"));
        return event;
    }
    event->set_keyCode(static_cast<KeyCode>(code));
    return event;
}

bool Event::Equals(System::Object* other)
{
    if (other == nullptr)
        return false;
    // Identity has to be tested first: a layout or repaint event equals itself here, although two
    // separate ones fall through to false at the end.
    if (other == this)
        return true;
    // An exact class match is required, which also makes the cast below valid.
    if (other->GetClass() != GetClass())
        return false;
    Event* event = static_cast<Event*>(other);
    const EventType type = get_type();
    if (type != event->get_type())
        return false;
    // The exclusive or leaves the bits in which the two differ. Shift against Shift with CapsLock
    // leaves just the CapsLock bit, which the mask removes, so they match; Shift against none
    // leaves Shift and they do not.
    const int32_t differing = static_cast<int32_t>(get_modifiers()) ^ static_cast<int32_t>(event->get_modifiers());
    if ((differing & ~EventCpp::kCapsLockBit) != 0)
        return false;
    // Keys are compared by code and the character is ignored. Since the types already match, a
    // description parsed by KeyboardEvent can equal a key-down event but not the key-up of the
    // same key.
    if (EventCpp::IsKey(type))
        return get_keyCode() == event->get_keyCode();
    if (EventCpp::IsMouse(type))
        return get_mousePosition() == event->get_mousePosition();
    return false;
}

int32_t Event::GetHashCode()
{
    const EventType type = get_type();
    // Events that are neither key nor mouse keep this value, so those with equal modifiers share a
    // hash.
    int32_t code = 1;
    if (EventCpp::IsKey(type))
        code = static_cast<int32_t>(get_keyCode());
    if (EventCpp::IsMouse(type))
        code = get_mousePosition().GetHashCode();
    return (code * EventCpp::kHashFactor) | static_cast<int32_t>(get_modifiers());
}

ScriptRuntime::Ref<System::String> Event::ToString()
{
    const EventType type = get_type();
    const std::string name = EventCpp::TypeName(type);
    const int32_t modifiers = static_cast<int32_t>(get_modifiers());
    std::string text;
    if (EventCpp::IsKey(type))
    {
        const char16_t character = get_character();
        const int32_t keyCode = static_cast<int32_t>(get_keyCode());
        // The character is printed as a number and left out when it is 0. The event for "a" reads
        // "Event:KeyDown   Character:97   Modifiers:0   KeyCode:97", while the one for "up" has no
        // character part.
        if (character != 0)
            text = "Event:" + name + "   Character:" + std::to_string(static_cast<int32_t>(character)) +
                   "   Modifiers:" + std::to_string(modifiers) + "   KeyCode:" + std::to_string(keyCode);
        else
            text =
                "Event:" + name + "   Modifiers:" + std::to_string(modifiers) + "   KeyCode:" + std::to_string(keyCode);
    }
    else if (EventCpp::IsMouse(type))
    {
        const Vector2 position = get_mousePosition();
        // std::to_string writes six decimals, so an x of 1.5 appears as 1.500000.
        text = "Event:" + name + "   Position:(" + std::to_string(position.x) + ", " + std::to_string(position.y) +
               ")   Modifiers:" + std::to_string(modifiers);
    }
    else if (type == EventType::ValidateCommand || type == EventType::ExecuteCommand)
        text = "Event:" + name + "  \"" + get_commandName()->ToUtf8() + "\"";
    else
        text = name;
    return System::String::FromUtf8(text);
}

void* Event::Internal_Create(int32_t displayIndex)
{
    return EventCpp::s_Internal_Create(displayIndex);
}

void Event::Internal_Destroy(void* pointer)
{
    EventCpp::s_Internal_Destroy(pointer);
}

void Event::Internal_SetNativeEvent(void* pointer)
{
    EventCpp::s_Internal_SetNativeEvent(pointer);
}
} // namespace QuarnEngine
