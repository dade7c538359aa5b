/*
 * Forwards the script keyboard's members to engine natives, each bound below by its signature
 * text. The shorter Open overloads fill in defaults and call the longest, which creates the
 * wrapper; Ctor packs the options into an argument record and keeps the returned native address in
 * m_Ptr until the finaliser gives it back. Text, activity and status are asked of the native on
 * each call, while the character limit and hide-input flag are also stored on the script side,
 * where their getters read them. The selection and hide-input natives receive no wrapper, so they
 * are not tied to one script keyboard.
 */
#include "ScriptAPI/Core/TouchScreenKeyboard.h"

#include "Runtime/ScriptingTypes/Generated/ScriptBindingSignatures.h"
#include "Runtime/ScriptingTypes/ScriptBindingRecords.h"
#include "ScriptAPI/Core/Application.h"

namespace QuarnEngine
{
namespace TouchScreenKeyboardCpp
{
using namespace ScriptBindingTypes;
using ScriptRuntime::InternalCall;

// constinit makes each binding a compile-time constant, so none depends on the order in which
// static objects are initialised. The template argument and the text describe the same native and
// must change together.
constinit InternalCall<QuarnEngine_TouchScreenKeyboard__TouchScreenKeyboard_InternalConstructorHelper> s_Create(
    "QuarnEngine.TouchScreenKeyboard::TouchScreenKeyboard_InternalConstructorHelper(QuarnEngine."
    "TouchScreenKeyboard_InternalConstructorHelperArguments&,System.String,System.String)");
constinit InternalCall<QuarnEngine_TouchScreenKeyboard__Internal_Destroy>
    s_Destroy("QuarnEngine.TouchScreenKeyboard::Internal_Destroy(System.IntPtr)");
constinit InternalCall<QuarnEngine_TouchScreenKeyboard__get_text>
    s_GetText("QuarnEngine.TouchScreenKeyboard::get_text()");
constinit InternalCall<QuarnEngine_TouchScreenKeyboard__set_text>
    s_SetText("QuarnEngine.TouchScreenKeyboard::set_text(System.String)");
constinit InternalCall<QuarnEngine_TouchScreenKeyboard__set_hideInput>
    s_SetHideInput("QuarnEngine.TouchScreenKeyboard::set_hideInput(System.Boolean)");
constinit InternalCall<QuarnEngine_TouchScreenKeyboard__get_active>
    s_GetActive("QuarnEngine.TouchScreenKeyboard::get_active()");
constinit InternalCall<QuarnEngine_TouchScreenKeyboard__set_active>
    s_SetActive("QuarnEngine.TouchScreenKeyboard::set_active(System.Boolean)");
constinit InternalCall<QuarnEngine_TouchScreenKeyboard__get_status>
    s_GetStatus("QuarnEngine.TouchScreenKeyboard::get_status()");
constinit InternalCall<QuarnEngine_TouchScreenKeyboard__set_characterLimit>
    s_SetCharacterLimit("QuarnEngine.TouchScreenKeyboard::set_characterLimit(System.Int32)");
constinit InternalCall<QuarnEngine_TouchScreenKeyboard__GetSelection>
    s_GetSelection("QuarnEngine.TouchScreenKeyboard::GetSelection(System.Int32&,System.Int32&)");
constinit InternalCall<QuarnEngine_TouchScreenKeyboard__SetSelection>
    s_SetSelection("QuarnEngine.TouchScreenKeyboard::SetSelection(System.Int32,System.Int32)");
} // namespace TouchScreenKeyboardCpp

using ScriptRuntime::Ref;

// The finaliser runs on whichever thread drops the wrapper last; the native hands the keyboard to the
// main thread from any other.
TouchScreenKeyboard::~TouchScreenKeyboard()
{
    // Null when Ctor never stored a native address; there is then nothing to give back.
    if (m_Ptr != nullptr)
    {
        TouchScreenKeyboardCpp::s_Destroy(m_Ptr);
        // Cleared so that the address cannot be handed to the native a second time.
        m_Ptr = nullptr;
    }
}

void TouchScreenKeyboard::Ctor(Ref<System::String> text, TouchScreenKeyboardType keyboardType, bool autocorrection,
                               bool multiline, bool secure, bool alert, Ref<System::String> textPlaceholder,
                               int32_t characterLimit)
{
    // Kept here because get_characterLimit answers from this field without asking the native.
    m_CharacterLimit = characterLimit;
    // The braces zero the whole record, so a field not set below reaches the native as 0.
    ScriptBindingRecords::TouchScreenKeyboardArguments arguments{};
    arguments.keyboardType = static_cast<uint32_t>(keyboardType);
    arguments.autocorrection = autocorrection ? 1u : 0u;
    arguments.multiline = multiline ? 1u : 0u;
    arguments.secure = secure ? 1u : 0u;
    arguments.alert = alert ? 1u : 0u;
    arguments.characterLimit = characterLimit;
    // The record is a local, so its address is good only during this call.
    m_Ptr = TouchScreenKeyboardCpp::s_Create(&arguments, text.Get(), textPlaceholder.Get());
}

// Judges by the platform code alone. Open does not consult it, so a caller that cares must ask
// first.
bool TouchScreenKeyboard::get_isSupported()
{
    // The phone and tablet, console and handheld platforms' codes.
    switch (static_cast<int32_t>(Application::get_platform()))
    {
    case 8:
    case 11:
    case 18:
    case 19:
    case 20:
    case 25:
    case 31:
    case 32:
        return true;
    // A platform code not listed above counts as unsupported: 18 gives true, 17 gives false.
    default:
        return false;
    }
}

Ref<TouchScreenKeyboard> TouchScreenKeyboard::Open(Ref<System::String> text, TouchScreenKeyboardType keyboardType,
                                                   bool autocorrection, bool multiline, bool secure, bool alert,
                                                   Ref<System::String> textPlaceholder, int32_t characterLimit)
{
    // The order must match Ctor's: the four neighbouring bools would swap without a compile error.
    return ScriptRuntime::New<TouchScreenKeyboard>(text, keyboardType, autocorrection, multiline, secure, alert,
                                                   textPlaceholder, characterLimit);
}

Ref<TouchScreenKeyboard> TouchScreenKeyboard::Open(Ref<System::String> text, TouchScreenKeyboardType keyboardType,
                                                   bool autocorrection, bool multiline, bool secure)
{
    return Open(text, keyboardType, autocorrection, multiline, secure, false, System::String::Empty(), 0);
}

Ref<TouchScreenKeyboard> TouchScreenKeyboard::Open(Ref<System::String> text, TouchScreenKeyboardType keyboardType,
                                                   bool autocorrection, bool multiline)
{
    // The first false is secure, the second is alert.
    return Open(text, keyboardType, autocorrection, multiline, false, false, System::String::Empty(), 0);
}

Ref<TouchScreenKeyboard> TouchScreenKeyboard::Open(Ref<System::String> text)
{
    // Autocorrection is the one flag that is on by default.
    constexpr bool kAutocorrection = true, kMultiline = false, kSecure = false, kAlert = false;
    return Open(text, TouchScreenKeyboardType::Default, kAutocorrection, kMultiline, kSecure, kAlert,
                System::String::Empty(), 0);
}

Ref<System::String> TouchScreenKeyboard::get_text()
{
    return Ref<System::String>(TouchScreenKeyboardCpp::s_GetText(this));
}

void TouchScreenKeyboard::set_text(Ref<System::String> value)
{
    TouchScreenKeyboardCpp::s_SetText(this, value.Get());
}

void TouchScreenKeyboard::set_hideInput(bool value)
{
    // The getter reads this static copy, so it has to be written together with the native's.
    s_HideInput = value;
    TouchScreenKeyboardCpp::s_SetHideInput(value);
}

bool TouchScreenKeyboard::get_active()
{
    return TouchScreenKeyboardCpp::s_GetActive(this);
}

void TouchScreenKeyboard::set_active(bool value)
{
    TouchScreenKeyboardCpp::s_SetActive(this, value);
}

TouchScreenKeyboard::Status TouchScreenKeyboard::get_status()
{
    // The number is cast unchecked, so Status must keep the same values as the native.
    return static_cast<Status>(TouchScreenKeyboardCpp::s_GetStatus(this));
}

void TouchScreenKeyboard::set_characterLimit(int32_t value)
{
    m_CharacterLimit = value;
    TouchScreenKeyboardCpp::s_SetCharacterLimit(this, value);
}

RangeInt TouchScreenKeyboard::get_selection()
{
    // Starts as an empty range at 0, which is what the caller sees if the native writes nothing.
    RangeInt range{};
    TouchScreenKeyboardCpp::s_GetSelection(&range.start, &range.length);
    return range;
}

void TouchScreenKeyboard::set_selection(RangeInt value)
{
    // Has to come first: with both values known to be non-negative, the subtraction below cannot
    // overflow, whereas start + length could.
    if (value.start < 0 || value.length < 0)
        ScriptRuntime::ThrowArgumentOutOfRange("selection");
    Ref<System::String> text = get_text();
    // A null text counts as empty, so only start 0 with length 0 passes.
    const int32_t textLength = text ? text->GetLength() : 0;
    // With a text of 5, start 3 and length 2 pass (2 > 2 is false), and so does a caret at 5 with
    // length 0. Start 3 with length 3 is refused, as is start 6 with length 0, because 0 > -1.
    if (value.length > textLength - value.start)
        ScriptRuntime::ThrowArgumentOutOfRange("selection");
    TouchScreenKeyboardCpp::s_SetSelection(value.start, value.length);
}
} // namespace QuarnEngine
