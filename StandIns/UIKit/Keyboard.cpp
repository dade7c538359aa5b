/*
 * Holds the text, options and status of scripted keyboards, with one file-wide pointer to the one
 * shown. Open sets that pointer through SetActive and Finish clears it, so being active means
 * nothing more than being the keyboard it points to. Player actions check this first and do
 * nothing on a keyboard that is not shown, while SetText and SetCharacterLimit work at any time.
 * The pointer does not own its keyboard.
 */
#include "StandIns/UIKit/Keyboard.h"

#include "Runtime/Allocator/AllocationFunctions.h"
#include "StandIns/UIKit/TextEditors.h"

namespace KeyboardCpp
{
ScriptedKeyboard* s_Shown = nullptr;
bool s_HideInput = false;

// The first `limit` code points.
void CutToCharacters(core::string& text, size_t limit)
{
    // resize counts bytes, so the limit becomes a byte offset first: one code point of "éa" is two
    // bytes.
    text.resize(TextByteOffset(text, static_cast<int32_t>(limit)));
}
} // namespace KeyboardCpp

ScriptedKeyboard* ScriptedKeyboard::Shown()
{
    return KeyboardCpp::s_Shown;
}

ScriptedKeyboard* ScriptedKeyboard::Open(const core::string& text, const core::string& placeholder,
                                         const ScriptedKeyboardOptions& options)
{
    ScriptedKeyboard* keyboard = QUARN_NEW(ScriptedKeyboard, kMemUtility);
    keyboard->m_Options = options;
    // Replaces whatever the caller's options said; a later SetHideInput does not reach this
    // keyboard.
    keyboard->m_Options.hideInput = KeyboardCpp::s_HideInput;
    keyboard->m_Placeholder.assign(placeholder.c_str(), placeholder.size());
    // Must follow the options, since SetText reads the character limit from them.
    keyboard->SetText(text);
    keyboard->SetActive(true);
    return keyboard;
}

void ScriptedKeyboard::Destroy(ScriptedKeyboard* keyboard)
{
    if (keyboard == nullptr)
        return;
    if (KeyboardCpp::s_Shown == keyboard)
        KeyboardCpp::s_Shown = nullptr;
    QUARN_DELETE(keyboard, kMemUtility);
}

void ScriptedKeyboard::SetHideInput(bool hide)
{
    KeyboardCpp::s_HideInput = hide;
}

bool ScriptedKeyboard::GetHideInput()
{
    return KeyboardCpp::s_HideInput;
}

void ScriptedKeyboard::SetText(const core::string& text)
{
    m_Text.assign(text.c_str(), text.size());
    if (m_Options.characterLimit > 0)
        KeyboardCpp::CutToCharacters(m_Text, static_cast<size_t>(m_Options.characterLimit));
}

void ScriptedKeyboard::SetActive(bool active)
{
    if (active)
    {
        // The old keyboard must finish before the pointer moves, as it is reached through that
        // pointer.
        if (KeyboardCpp::s_Shown != nullptr && KeyboardCpp::s_Shown != this)
            KeyboardCpp::s_Shown->Finish(ScriptedKeyboardStatus::LostFocus);
        KeyboardCpp::s_Shown = this;
        m_Status = ScriptedKeyboardStatus::Visible;
        return;
    }
    // A keyboard that has already ended keeps its Done or Canceled status.
    if (KeyboardCpp::s_Shown == this)
        Finish(ScriptedKeyboardStatus::LostFocus);
}

void ScriptedKeyboard::SetCharacterLimit(int32_t limit)
{
    m_Options.characterLimit = limit;
    // Passes a copy, because SetText assigns to m_Text while reading its argument.
    SetText(core::string(m_Text.c_str(), m_Text.size(), kMemUtility));
}

void ScriptedKeyboard::Type(const core::string& characters)
{
    if (!IsActive())
        return;
    m_Text.append(characters.c_str(), characters.size());
    if (m_Options.characterLimit > 0 &&
        CountTextCharacters(m_Text) > m_Options.characterLimit)
        KeyboardCpp::CutToCharacters(m_Text, static_cast<size_t>(m_Options.characterLimit));
}

void ScriptedKeyboard::DeleteBackward()
{
    if (!IsActive() || m_Text.empty())
        return;
    size_t end = m_Text.size() - 1;
    // Steps back over UTF-8 continuation bytes (10xxxxxx) to remove one whole code point: "aé" is
    // 61 C3 A9, so end goes from 2 to 1 and "a" remains.
    while (end > 0 && (static_cast<unsigned char>(m_Text[end]) & 0xC0) == 0x80)
        --end;
    m_Text.resize(end);
}

void ScriptedKeyboard::PressReturn()
{
    if (!IsActive())
        return;
    // Going through Type makes the line break count towards the character limit.
    if (m_Options.multiline)
        Type(core::string("\n", kMemUtility));
    else
        Finish(ScriptedKeyboardStatus::Done);
}

void ScriptedKeyboard::Cancel()
{
    if (IsActive())
        Finish(ScriptedKeyboardStatus::Canceled);
}

void ScriptedKeyboard::Done()
{
    if (IsActive())
        Finish(ScriptedKeyboardStatus::Done);
}

void ScriptedKeyboard::Finish(ScriptedKeyboardStatus status)
{
    m_Status = status;
    if (KeyboardCpp::s_Shown == this)
        KeyboardCpp::s_Shown = nullptr;
}
