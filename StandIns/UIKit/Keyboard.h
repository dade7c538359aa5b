#pragma once
// Stands in for UIKit's on-screen keyboard on this headless host: a scripted keyboard that tests and the
// touch script type into, press return on or cancel, as a player would on the device. One keyboard is
// shown at a time: opening another takes the focus from the shown one. Return ends a single-line edit
// (done) and adds a line break to a multi-line one; the character limit (0: none) refuses characters
// past it. The keyboard cannot report or take a selection. Left out: autocorrection and the kinds'
// own key sets (any character can be typed on any kind).
//
// Threads: main thread.
#include "Runtime/Core/Containers/String.h"

#include <cstdint>

enum class ScriptedKeyboardStatus : int32_t
{
    Visible = 0,
    Done = 1,
    Canceled = 2,
    LostFocus = 3,
};

struct ScriptedKeyboardOptions
{
    int32_t keyboardType = 0;
    bool autocorrection = false;
    bool multiline = false;
    bool secure = false;
    bool alert = false;
    int32_t characterLimit = 0;
    bool hideInput = false;
};

class ScriptedKeyboard
{
public:
    // The keyboard shown; null when none is.
    static ScriptedKeyboard* Shown();
    // A new keyboard, shown; freed by Destroy.
    static ScriptedKeyboard* Open(const core::string& text, const core::string& placeholder,
                                  const ScriptedKeyboardOptions& options);
    static void Destroy(ScriptedKeyboard* keyboard);
    // Whether the next keyboard hides its own text line.
    static void SetHideInput(bool hide);
    static bool GetHideInput();

    const core::string& GetText() const { return m_Text; }
    // Cut to the character limit.
    void SetText(const core::string& text);
    bool IsActive() const { return Shown() == this; }
    // Showing again makes the status visible; hiding a visible keyboard loses its focus.
    void SetActive(bool active);
    ScriptedKeyboardStatus GetStatus() const { return m_Status; }
    void SetCharacterLimit(int32_t limit);
    const ScriptedKeyboardOptions& GetOptions() const { return m_Options; }
    const core::string& GetPlaceholder() const { return m_Placeholder; }

    // What the player does: characters (UTF-8) typed at the end, one back-space, return, cancel.
    void Type(const core::string& characters);
    void DeleteBackward();
    void PressReturn();
    void Cancel();
    // The Done item: ends the edit, single- or multi-line.
    void Done();

    // Made only by Open.
    ScriptedKeyboard() = default;

private:
    void Finish(ScriptedKeyboardStatus status);

    core::string m_Text{kMemUtility};
    core::string m_Placeholder{kMemUtility};
    ScriptedKeyboardOptions m_Options;
    ScriptedKeyboardStatus m_Status = ScriptedKeyboardStatus::Visible;
};
