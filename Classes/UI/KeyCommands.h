#pragma once
// A hardware keyboard reaches the engine through the main view's key commands: a fixed table of
// 126 commands (characters, keypad keys, capitals, arrows and escape, modifiers alone), all handled by
// one call. The platform reports presses only (repeated while a key is held), so the keys that are
// down are kept with the time of their last press and released when no press has come for half a
// second. Each press and release is an engine key event.
//
// Threads: main thread.
#include "Runtime/Utilities/dynamic_array.h"
#include "StandIns/UIKit/TextEditors.h"

#include <cstdint>
#include <functional>
#include <map>

// What the key commands call outside; each has a default in the running shell.
struct KeyCommandHooks
{
    std::function<void(int32_t, bool)> reportKey;
    std::function<int32_t(const char*)> stringToKeyCode;
    std::function<void(const UIKeyCommand&)> forwardKeyCommand;
    std::function<double()> now; // seconds
    std::function<bool()> onScreenKeyboardEditing;
};

class HardwareKeyCommands
{
public:
    static HardwareKeyCommands& Instance();
    // Tests: replaces the hooks (an empty one keeps its default) and forgets the keys held.
    void SetHooks(KeyCommandHooks hooks);

    // The commands offered; null while the on-screen keyboard edits.
    const dynamic_array<UIKeyCommand>* KeyCommands();
    static bool IsValidCodeForButton(int32_t code) { return code >= 1 && code <= 127; }
    void HandleCommand(const UIKeyCommand& command);
    // Releases the keys whose last press is more than half a second old; once per frame.
    void ProcessKeyboard();
    bool IsHeld(int32_t code) const { return m_Held.count(code) != 0; }

private:
    HardwareKeyCommands();
    void CreateKeyboard();
    int32_t CodeForCommand(const UIKeyCommand& command) const;

    KeyCommandHooks m_Hooks;
    dynamic_array<UIKeyCommand> m_Commands{kMemUtility};
    std::map<int32_t, double> m_Held;
};
