/*
 * Passes keyboard calls on to a table of function pointers that the shell installs, and answers
 * with fixed values while none is installed. The state held here is the pointer to that table and
 * a flag: KeyboardOpen raises the flag, TakeKeyboardShowRequest reads and lowers it. Settings go
 * into the caller's KeyboardOnScreen record whether or not a shell keyboard exists. Hardware keys,
 * key names, pasteboard text and the debug alert take separate paths that do not use the table.
 */
#include "PlatformDependent/PlatformInput/PlatformKeyboard.h"

#include "PlatformDependent/PlatformInput/PlatformInput.h"
#include "Runtime/Input/KeyNames.h"
#include "StandIns/UIKit/Pasteboard.h"

#include <cstdio>

namespace PlatformKeyboardCpp
{
// Borrowed, not copied: the installed table must stay alive until another one or null replaces it.
const ShellKeyboard* s_Shell = nullptr;
bool s_ShowRequested = false;
// The shell keyboard's appearance index for an alert keyboard.
constexpr int32_t kAlertAppearance = 1;
constexpr int32_t kStatusCanceled = 2;
} // namespace PlatformKeyboardCpp

using PlatformKeyboardCpp::s_Shell;

void SetKeyStateFromView(int32_t keyCode, bool pressed)
{
    SetKeyState(keyCode, pressed);
}

void SendKeyboardCommand(const char*) {}

int32_t GetKeyCodeFromName(const char* name)
{
    return StringToKey(name);
}

void SetShellKeyboard(const ShellKeyboard* keyboard)
{
    s_Shell = keyboard;
    // A show request left over from the previous keyboard must not make the new one appear.
    PlatformKeyboardCpp::s_ShowRequested = false;
}

bool HasShellKeyboard()
{
    return s_Shell != nullptr;
}

void KeyboardOpen(KeyboardOnScreen& keyboard, const core::string& text, int32_t type, bool autocorrection,
                  bool multiline, bool secure, bool alert, const core::string& placeholder, int32_t characterLimit)
{
    // The record is filled before the shell check, so it holds the settings even when nothing
    // opens. The character limit goes to the shell alone here; KeyboardSetCharacterLimit is what
    // writes the record's field.
    keyboard.keyboardType = type;
    keyboard.placeholder.assign(placeholder.c_str(), placeholder.size());
    keyboard.autocorrection = autocorrection;
    keyboard.multiline = multiline;
    keyboard.secure = secure;
    keyboard.alert = alert;
    if (s_Shell == nullptr)
        return;
    s_Shell->open(type, autocorrection ? 1 : 0, multiline, secure, alert ? PlatformKeyboardCpp::kAlertAppearance : 0,
                  text.c_str(), placeholder.c_str(), characterLimit);
    // The shell's show entry is not called here; the flag waits for TakeKeyboardShowRequest.
    PlatformKeyboardCpp::s_ShowRequested = true;
}

void KeyboardDestroy(KeyboardOnScreen& keyboard)
{
    // Only the placeholder is dropped; the other fields keep their last values.
    keyboard.placeholder = core::string(kMemUtility);
}

bool KeyboardIsActive()
{
    return s_Shell != nullptr && s_Shell->isActive();
}

int32_t KeyboardGetStatus()
{
    return s_Shell != nullptr ? s_Shell->getStatus() : PlatformKeyboardCpp::kStatusCanceled;
}

core::string KeyboardGetText()
{
    return s_Shell != nullptr ? s_Shell->getText() : core::string(kMemUtility);
}

void KeyboardSetText(const core::string& text)
{
    if (s_Shell != nullptr)
        s_Shell->setText(text.c_str());
}

void KeyboardSetHideInput(bool hide)
{
    if (s_Shell != nullptr)
        s_Shell->setInputHidden(hide);
}

void KeyboardGetSelection(int32_t& start, int32_t& length)
{
    // Zeroed first, so the caller gets an empty selection at 0 when no shell keyboard fills them
    // in.
    start = 0;
    length = 0;
    if (s_Shell != nullptr)
        s_Shell->getSelection(&start, &length);
}

void KeyboardSetSelection(int32_t start, int32_t length)
{
    if (s_Shell != nullptr)
        s_Shell->setSelection(start, length);
}

void KeyboardSetActive(bool active)
{
    if (s_Shell == nullptr)
        return;
    if (active)
        s_Shell->show();
    else
        s_Shell->hide();
}

void KeyboardHide()
{
    if (s_Shell != nullptr)
        s_Shell->hide();
}

void KeyboardSetCharacterLimit(KeyboardOnScreen& keyboard, int32_t limit)
{
    keyboard.characterLimit = limit;
    if (s_Shell != nullptr)
        s_Shell->setCharacterLimit(limit);
}

void KeyboardTextChanged(const core::string&) {}

void KeyboardStatusChanged(int32_t) {}

bool TakeKeyboardShowRequest()
{
    // Reading also clears, so several opens between two calls yield a single true.
    const bool requested = PlatformKeyboardCpp::s_ShowRequested;
    PlatformKeyboardCpp::s_ShowRequested = false;
    return requested;
}

core::string GetClipboardText()
{
    const core::string& text = GetPasteboardText();
    return core::string(text.c_str(), text.size(), kMemUtility);
}

void SetClipboardText(const core::string& text)
{
    SetPasteboardText(text);
}

void ShowDebugAlert(const char* message, void (*)())
{
    // A null message prints as empty text, because passing null for %s is undefined.
    fprintf(stderr, "Debug: %s [Ok]\n", message != nullptr ? message : "");
}
