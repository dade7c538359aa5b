#include "StandIns/UIKit/TextEditors.h"

#include "StandIns/UIKit/NotificationCenter.h"

#include <algorithm>

namespace TextEditorsCpp
{
UITextEditor* s_FirstResponder = nullptr;
// The system keyboard's height in points, as a phone shows it.
constexpr double kKeyboardHeight = 216.0;

// The keyboard's frame on the main screen: along its bottom when shown, just below it when gone.
CGRect KeyboardFrame(bool shown)
{
    const CGRect screen = UIScreen::Main().Bounds();
    const double top = screen.size.height - (shown ? kKeyboardHeight : 0.0);
    return CGRect{{0.0, top}, {screen.size.width, kKeyboardHeight}};
}

bool StartsCharacter(char c)
{
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
}
} // namespace TextEditorsCpp

int32_t CountTextCharacters(const core::string& text)
{
    int32_t count = 0;
    for (char c : text)
        if (TextEditorsCpp::StartsCharacter(c))
            ++count;
    return count;
}

size_t TextByteOffset(const core::string& text, int32_t index)
{
    int32_t count = 0;
    for (size_t i = 0; i < text.size(); ++i)
    {
        if (!TextEditorsCpp::StartsCharacter(text[i]))
            continue;
        if (count == index)
            return i;
        ++count;
    }
    return text.size();
}

core::string ReplaceTextRange(const core::string& text, NSRange range, const core::string& replacement)
{
    const size_t begin = TextByteOffset(text, range.location);
    const size_t end = TextByteOffset(text, range.location + range.length);
    core::string result(text.c_str(), begin, kMemUtility);
    result.append(replacement.c_str(), replacement.size());
    result.append(text.c_str() + end, text.size() - end);
    return result;
}

void PostKeyboardNotification(const char* name, const CGRect& endFrame)
{
    Notification notification;
    notification.name = name;
    NotificationEntry entry;
    entry.key = kUIKeyboardFrameEndUserInfoKey;
    entry.pointer = &endFrame;
    notification.userInfo.push_back(entry);
    NotificationCenter::Default().Post(notification);
}

UITextEditor::~UITextEditor()
{
    if (TextEditorsCpp::s_FirstResponder == this)
        TextEditorsCpp::s_FirstResponder = nullptr;
}

void UITextEditor::SetText(const core::string& text)
{
    m_Text.assign(text.c_str(), text.size());
    const int32_t length = CountTextCharacters(m_Text);
    m_Selection = NSRange{length, 0};
}

void UITextEditor::SetSelectedRange(NSRange range)
{
    const int32_t length = CountTextCharacters(m_Text);
    range.location = std::clamp(range.location, 0, length);
    range.length = std::clamp(range.length, 0, length - range.location);
    m_Selection = range;
}

UITextEditor* UITextEditor::FirstResponder()
{
    return TextEditorsCpp::s_FirstResponder;
}

bool UITextEditor::BecomeFirstResponder()
{
    if (IsFirstResponder())
        return true;
    if (delegate != nullptr && !delegate->ShouldBeginEditing(*this))
        return false;
    UITextEditor* previous = TextEditorsCpp::s_FirstResponder;
    TextEditorsCpp::s_FirstResponder = this;
    if (previous != nullptr)
        previous->DidResign();
    else
    {
        const CGRect frame = TextEditorsCpp::KeyboardFrame(true);
        PostKeyboardNotification(kUIKeyboardWillShowNotification, frame);
        PostKeyboardNotification(kUIKeyboardDidChangeFrameNotification, frame);
        PostKeyboardNotification(kUIKeyboardDidShowNotification, frame);
    }
    return true;
}

void UITextEditor::ResignFirstResponder()
{
    if (!IsFirstResponder())
        return;
    TextEditorsCpp::s_FirstResponder = nullptr;
    DidResign();
    PostKeyboardNotification(kUIKeyboardWillHideNotification, TextEditorsCpp::KeyboardFrame(false));
}

void UITextEditor::InsertText(const core::string& characters)
{
    if (delegate != nullptr && !delegate->ShouldChangeText(*this, m_Selection, characters))
        return;
    const int32_t caret = m_Selection.location + CountTextCharacters(characters);
    m_Text = ReplaceTextRange(m_Text, m_Selection, characters);
    m_Selection = NSRange{caret, 0};
    if (delegate != nullptr)
        delegate->DidChangeText(*this);
}

void UITextEditor::DeleteBackward()
{
    NSRange range = m_Selection;
    if (range.length == 0)
    {
        if (range.location == 0)
            return;
        range = NSRange{range.location - 1, 1};
    }
    if (delegate != nullptr && !delegate->ShouldChangeText(*this, range, core::string(kMemUtility)))
        return;
    m_Text = ReplaceTextRange(m_Text, range, core::string(kMemUtility));
    m_Selection = NSRange{range.location, 0};
    if (delegate != nullptr)
        delegate->DidChangeText(*this);
}

void UITextEditor::PressReturn()
{
    if (IsMultiline())
    {
        InsertText(core::string("\n", kMemUtility));
        return;
    }
    if (delegate != nullptr)
        delegate->ShouldReturn(*this);
}

void UITextField::DidResign()
{
    NotificationCenter::Default().Post(kUITextFieldTextDidEndEditingNotification, this);
}

bool UIToolbar::Press(UIBarButtonKind kind)
{
    for (const UIBarButtonItem& item : items)
        if (item.kind == kind)
        {
            if (item.action)
                item.action();
            return true;
        }
    return false;
}
