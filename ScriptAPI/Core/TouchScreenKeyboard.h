#pragma once
// QuarnEngine.TouchScreenKeyboard: the platform's on-screen keyboard, opened for one edit with its text,
// keyboard kind, flags and character limit, whose text, visibility and status (visible, done, cancelled,
// lost focus) script code reads every frame. Behind it (m_Ptr, the first field) is its native record;
// the keyboard itself is the device's one on-screen keyboard, shared by every script keyboard. Keyboards are supported on the mobile and console platform
// codes, never edit in place, and report no selection support (the two flags stay false). Main thread.
#include "ScriptAPI/Core/Ray.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <cstdint>

namespace QuarnEngine
{
enum class TouchScreenKeyboardType : int32_t
{
    Default = 0,
    ASCIICapable = 1,
    NumbersAndPunctuation = 2,
    URL = 3,
    NumberPad = 4,
    PhonePad = 5,
    NamePhonePad = 6,
    EmailAddress = 7,
    NintendoNetworkAccount = 8,
    Social = 9,
    Search = 10,
    DecimalPad = 11,
    OneTimeCode = 12,
};

class TouchScreenKeyboard final : public System::Object
{
    SCRIPT_CLASS(TouchScreenKeyboard, System::Object)

public:
    enum class Status : int32_t
    {
        Visible = 0,
        Done = 1,
        Canceled = 2,
        LostFocus = 3,
    };

    ~TouchScreenKeyboard() override;

    void Ctor(ScriptRuntime::Ref<System::String> text, TouchScreenKeyboardType keyboardType, bool autocorrection,
              bool multiline, bool secure, bool alert, ScriptRuntime::Ref<System::String> textPlaceholder,
              int32_t characterLimit);

    static bool get_isSupported();
    static bool get_isInPlaceEditingAllowed() { return false; }
    static ScriptRuntime::Ref<TouchScreenKeyboard> Open(ScriptRuntime::Ref<System::String> text,
                                                        TouchScreenKeyboardType keyboardType, bool autocorrection,
                                                        bool multiline, bool secure, bool alert,
                                                        ScriptRuntime::Ref<System::String> textPlaceholder,
                                                        int32_t characterLimit);
    // Alert false, no placeholder, no limit (and, without `secure`, plain entry).
    static ScriptRuntime::Ref<TouchScreenKeyboard> Open(ScriptRuntime::Ref<System::String> text,
                                                        TouchScreenKeyboardType keyboardType, bool autocorrection,
                                                        bool multiline, bool secure);
    static ScriptRuntime::Ref<TouchScreenKeyboard> Open(ScriptRuntime::Ref<System::String> text,
                                                        TouchScreenKeyboardType keyboardType, bool autocorrection,
                                                        bool multiline);
    static ScriptRuntime::Ref<TouchScreenKeyboard> Open(ScriptRuntime::Ref<System::String> text);

    ScriptRuntime::Ref<System::String> get_text();
    void set_text(ScriptRuntime::Ref<System::String> value);
    // Whether the keyboard's own text line is hidden (process-wide, read by the next open).
    static bool get_hideInput() { return s_HideInput; }
    static void set_hideInput(bool value);
    bool get_active();
    void set_active(bool value);
    Status get_status();
    int32_t get_characterLimit() { return m_CharacterLimit; }
    void set_characterLimit(int32_t value);
    bool get_canGetSelection() { return canGetSelection; }
    bool get_canSetSelection() { return canSetSelection; }
    RangeInt get_selection();
    // A negative start or length, or a range past the end of the text, raises
    // ArgumentOutOfRangeException.
    void set_selection(RangeInt value);

    // The first field, where the natives read it.
    void* m_Ptr = nullptr;
    bool canGetSelection = false;
    bool canSetSelection = false;
    int32_t m_CharacterLimit = 0;

private:
    static inline bool s_HideInput = false;
};
} // namespace QuarnEngine

SCRIPT_ENUM(QuarnEngine::TouchScreenKeyboardType)
SCRIPT_ENUM(QuarnEngine::TouchScreenKeyboard::Status)
