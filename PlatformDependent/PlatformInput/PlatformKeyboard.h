#pragma once
// The platform layer's keyboard and pasteboard glue: hardware keys from the shell's view, the
// on-screen keyboard the script API opens (reaching the shell's keyboard through the interface the
// shell installs, since the shell lies above), the pasteboard text and the blocking debug alert. This
// host has no second input back end, so what the platform hands to one goes nowhere.
//
// Threads: main thread.
#include "Runtime/Core/Containers/String.h"

#include <cstdint>

// A key from the shell's main view (its key commands): SetKeyState.
void SetKeyStateFromView(int32_t keyCode, bool pressed);
// A hardware keyboard command's input, for a second input back end (none here).
void SendKeyboardCommand(const char* input);
// The input manager's key code for a key name; 0 for none.
int32_t GetKeyCodeFromName(const char* name);

// The on-screen keyboard's record of one script keyboard.
struct KeyboardOnScreen
{
    int32_t keyboardType = 0;
    core::string placeholder{kMemUtility};
    bool autocorrection = false;
    bool multiline = false;
    bool secure = false;
    bool alert = false;
    int32_t characterLimit = 0;
};

// The shell's on-screen keyboard, as the shell installs it (all entries set).
struct ShellKeyboard
{
    void (*open)(int32_t type, int32_t autocorrection, bool multiline, bool secure, int32_t appearance,
                 const char* text, const char* placeholder, int32_t characterLimit);
    void (*show)();
    void (*hide)();
    void (*setText)(const char* text);
    core::string (*getText)();
    bool (*isActive)();
    int32_t (*getStatus)();
    void (*setInputHidden)(bool hidden);
    void (*setCharacterLimit)(int32_t limit);
    void (*getSelection)(int32_t* start, int32_t* length);
    void (*setSelection)(int32_t start, int32_t length);
};
// Null uninstalls it; without one the keyboard reads inactive, canceled, empty.
void SetShellKeyboard(const ShellKeyboard* keyboard);
bool HasShellKeyboard();

// Stores the settings in the record and opens the shell's keyboard; it shows at the next repaint.
void KeyboardOpen(KeyboardOnScreen& keyboard, const core::string& text, int32_t type, bool autocorrection,
                  bool multiline, bool secure, bool alert, const core::string& placeholder, int32_t characterLimit);
void KeyboardDestroy(KeyboardOnScreen& keyboard);
bool KeyboardIsActive();
int32_t KeyboardGetStatus();
core::string KeyboardGetText();
void KeyboardSetText(const core::string& text);
void KeyboardSetHideInput(bool hide);
void KeyboardGetSelection(int32_t& start, int32_t& length);
void KeyboardSetSelection(int32_t start, int32_t length);
// True shows the keyboard again; false loses its focus and hides it.
void KeyboardSetActive(bool active);
// Loses the keyboard's focus (a scene load begins).
void KeyboardHide();
void KeyboardSetCharacterLimit(KeyboardOnScreen& keyboard, int32_t limit);
// The shell's reports, for a second input back end (none here).
void KeyboardTextChanged(const core::string& text);
void KeyboardStatusChanged(int32_t status);
// Whether an open asked to show the keyboard since the last call (the shell's repaint).
bool TakeKeyboardShowRequest();

// The pasteboard's text (empty when none).
core::string GetClipboardText();
void SetClipboardText(const core::string& text);
// The "Debug" alert with its one "Ok": headless, the message is printed and "Ok" answered at once, so
// the tick function never runs.
void ShowDebugAlert(const char* message, void (*tick)());
