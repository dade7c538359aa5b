// The natives of QuarnEngine.TouchScreenKeyboard. Each script keyboard owns one native record; the
// device's one on-screen keyboard is the shell's, reached through the platform layer's glue, so text,
// visibility, status and selection are shared and only the limit is kept per record too. Without the
// shell's keyboard (the engine's own tests) a record types on a stand-in keyboard of its own. A
// receiver without a record raises ArgumentNullException for "_quarn_self". Main thread, except
// Internal_Destroy: from any other thread the record is freed at a frame end.
#include "PlatformDependent/PlatformInput/PlatformKeyboard.h"
#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/BaseClasses/Serialize/EndOfFrameRetirement.h"
#include "Runtime/Scripting/Backend/ScriptingObject.h"
#include "Runtime/Scripting/Backend/ScriptingString.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "Runtime/ScriptingTypes/Generated/ScriptBindingSignatures.h"
#include "Runtime/ScriptingTypes/ScriptBindingRecords.h"
#include "Runtime/ThreadPrimitives/CurrentThread.h"
#include "StandIns/UIKit/Keyboard.h"

namespace TouchScreenKeyboardBindings
{
namespace
{
// A script keyboard's native side: the record, and the UIKit stand-in's scripted keyboard it types on
// when the shell installed none (shown while it is the newest, freed with the record).
struct NativeKeyboard
{
    KeyboardOnScreen record;
    ScriptedKeyboard* standIn = nullptr;
};

// The newest record's stand-in keyboard (the one the stand-in's keyboard calls act on).
ScriptedKeyboard* s_NewestStandIn = nullptr;

// What the calls below act on: the shell's keyboard, else the newest stand-in keyboard (none: the
// glue's answers).
ScriptedKeyboard* StandIn()
{
    return HasShellKeyboard() ? nullptr : s_NewestStandIn;
}

NativeKeyboard& NativeOf(ScriptingObjectPtr self)
{
    NativeKeyboard* native = ScriptingObjectWithIntPtrField<NativeKeyboard>(self).GetPtr();
    if (native == nullptr)
        ScriptingRaiseException(ScriptingCreateArgumentNullException("_quarn_self"));
    return *native;
}

ScriptingStringPtr NewString(const core::string& text)
{
    return ScriptingStringNewUTF16(text.c_str(), text.size());
}

void DestroyKeyboard(void* pointer)
{
    NativeKeyboard* native = static_cast<NativeKeyboard*>(pointer);
    if (native->standIn != nullptr)
    {
        if (s_NewestStandIn == native->standIn)
            s_NewestStandIn = nullptr;
        ScriptedKeyboard::Destroy(native->standIn);
    }
    KeyboardDestroy(native->record);
    QUARN_DELETE(native, kMemUtility);
}

void OpenStandIn(NativeKeyboard& native, const core::string& text, const core::string& placeholder,
                 int32_t characterLimit)
{
    ScriptedKeyboardOptions options;
    options.keyboardType = native.record.keyboardType;
    options.autocorrection = native.record.autocorrection;
    options.multiline = native.record.multiline;
    options.secure = native.record.secure;
    options.alert = native.record.alert;
    options.characterLimit = characterLimit;
    native.standIn = ScriptedKeyboard::Open(text, placeholder, options);
    s_NewestStandIn = native.standIn;
}
} // namespace

void* TouchScreenKeyboard_InternalConstructorHelper(const ScriptBindingRecords::TouchScreenKeyboardArguments* arguments,
                                                    ScriptingStringPtr text, ScriptingStringPtr textPlaceholder)
{
    NativeKeyboard* native = QUARN_NEW(NativeKeyboard, kMemUtility);
    const core::string textUtf8 = ScriptingStringToCoreString(text);
    const core::string placeholder = ScriptingStringToCoreString(textPlaceholder);
    KeyboardOpen(native->record, textUtf8, static_cast<int32_t>(arguments->keyboardType),
                 arguments->autocorrection != 0, arguments->multiline != 0, arguments->secure != 0,
                 arguments->alert != 0, placeholder, arguments->characterLimit);
    if (!HasShellKeyboard())
        OpenStandIn(*native, textUtf8, placeholder, arguments->characterLimit);
    return native;
}

// TouchScreenKeyboard_Destroy: the record goes; the shell's keyboard stays as it is. Without an
// end-of-frame queue (no frames run any more) it is freed at once.
void Internal_Destroy(void* keyboard)
{
    if (keyboard == nullptr)
        return;
    if (!CurrentThread::IsMainThread() && RetireAtEndOfNextFrame(DestroyKeyboard, keyboard))
        return;
    DestroyKeyboard(keyboard);
}

bool get_active(ScriptingObjectPtr self)
{
    NativeOf(self);
    ScriptedKeyboard* standIn = StandIn();
    return standIn != nullptr ? standIn->IsActive() : KeyboardIsActive();
}

void set_active(ScriptingObjectPtr self, bool value)
{
    NativeOf(self);
    if (ScriptedKeyboard* standIn = StandIn())
        standIn->SetActive(value);
    else
        KeyboardSetActive(value);
}

ScriptingStringPtr get_text(ScriptingObjectPtr self)
{
    NativeOf(self);
    ScriptedKeyboard* standIn = StandIn();
    return NewString(standIn != nullptr ? standIn->GetText() : KeyboardGetText());
}

void set_text(ScriptingObjectPtr self, ScriptingStringPtr value)
{
    NativeOf(self);
    const core::string text = ScriptingStringToCoreString(value);
    if (ScriptedKeyboard* standIn = StandIn())
        standIn->SetText(text);
    else
        KeyboardSetText(text);
}

int32_t get_status(ScriptingObjectPtr self)
{
    NativeOf(self);
    ScriptedKeyboard* standIn = StandIn();
    return standIn != nullptr ? static_cast<int32_t>(standIn->GetStatus()) : KeyboardGetStatus();
}

void set_characterLimit(ScriptingObjectPtr self, int32_t value)
{
    NativeKeyboard& native = NativeOf(self);
    KeyboardSetCharacterLimit(native.record, value);
    if (ScriptedKeyboard* standIn = StandIn())
        standIn->SetCharacterLimit(value);
}

void set_hideInput(bool value)
{
    ScriptedKeyboard::SetHideInput(value);
    KeyboardSetHideInput(value);
}

// The stand-in keeps no selection: its caret is at the end of the text (UTF-16 units, as scripts count).
void GetSelection(int32_t* start, int32_t* length)
{
    if (ScriptedKeyboard* standIn = StandIn())
    {
        *start = ScriptingStringGetLength(NewString(standIn->GetText()));
        *length = 0;
        return;
    }
    KeyboardGetSelection(*start, *length);
}

void SetSelection(int32_t start, int32_t length)
{
    if (StandIn() == nullptr)
        KeyboardSetSelection(start, length);
}
} // namespace TouchScreenKeyboardBindings
