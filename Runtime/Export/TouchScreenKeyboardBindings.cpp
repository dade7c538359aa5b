// The natives of the script class QuarnEngine.TouchScreenKeyboard over the UIKit stand-in's scripted
// keyboard (the keyboard behind the wrapper's first field). A null receiver or a destroyed keyboard
// raises NullReferenceException. Main thread, except Internal_Destroy: the wrapper's finaliser runs on
// whichever thread drops it last, and from any other thread the keyboard is freed at a frame end.
#include "Runtime/BaseClasses/Serialize/EndOfFrameRetirement.h"
#include "Runtime/Scripting/Backend/ScriptingString.h"
#include "Runtime/Scripting/ScriptBindingObjects.h"
#include "Runtime/ScriptingTypes/Generated/ScriptBindingSignatures.h"
#include "Runtime/ThreadPrimitives/CurrentThread.h"
#include "StandIns/UIKit/Keyboard.h"

namespace TouchScreenKeyboardBindings
{
namespace
{
ScriptedKeyboard& KeyboardOf(ScriptingObjectPtr self)
{
    return GetNativeOfScriptObject<ScriptedKeyboard>(self);
}

ScriptingStringPtr NewString(const core::string& text)
{
    return ScriptingStringNewUTF16(text.c_str(), text.size());
}

void DestroyKeyboard(void* keyboard)
{
    ScriptedKeyboard::Destroy(static_cast<ScriptedKeyboard*>(keyboard));
}
} // namespace

void* TouchScreenKeyboard_InternalConstructorHelper(ScriptingStringPtr text, int32_t keyboardType, bool autocorrection,
                                                    bool multiline, bool secure, bool alert,
                                                    ScriptingStringPtr textPlaceholder, int32_t characterLimit)
{
    ScriptedKeyboardOptions options;
    options.keyboardType = keyboardType;
    options.autocorrection = autocorrection;
    options.multiline = multiline;
    options.secure = secure;
    options.alert = alert;
    options.characterLimit = characterLimit;
    return ScriptedKeyboard::Open(ScriptingStringToCoreString(text), ScriptingStringToCoreString(textPlaceholder),
                                  options);
}

// The shown keyboard is main-thread state. Without an end-of-frame queue (no frames run any more) it
// is freed at once.
void Internal_Destroy(void* keyboard)
{
    if (!CurrentThread::IsMainThread() && RetireAtEndOfNextFrame(DestroyKeyboard, keyboard))
        return;
    DestroyKeyboard(keyboard);
}

bool get_active(ScriptingObjectPtr self)
{
    return KeyboardOf(self).IsActive();
}

void set_active(ScriptingObjectPtr self, bool value)
{
    KeyboardOf(self).SetActive(value);
}

ScriptingStringPtr get_text(ScriptingObjectPtr self)
{
    return NewString(KeyboardOf(self).GetText());
}

void set_text(ScriptingObjectPtr self, ScriptingStringPtr value)
{
    KeyboardOf(self).SetText(ScriptingStringToCoreString(value));
}

int32_t get_status(ScriptingObjectPtr self)
{
    return static_cast<int32_t>(KeyboardOf(self).GetStatus());
}

void set_characterLimit(ScriptingObjectPtr self, int32_t value)
{
    KeyboardOf(self).SetCharacterLimit(value);
}

void set_hideInput(bool value)
{
    ScriptedKeyboard::SetHideInput(value);
}

// The stand-in keeps no selection: the caret is at the end of the text.
void GetSelection(ScriptingObjectPtr self, int32_t* start, int32_t* length)
{
    const core::string& text = KeyboardOf(self).GetText();
    *start = ScriptingStringGetLength(NewString(text));
    *length = 0;
}

void SetSelection(ScriptingObjectPtr self, int32_t start, int32_t length)
{
    KeyboardOf(self);
}
} // namespace TouchScreenKeyboardBindings
