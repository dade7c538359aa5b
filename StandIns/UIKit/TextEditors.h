#pragma once
// Stands in for UIKit's text editors on this headless host: the one-line text field and the
// multi-line text view (text, selection, first responder, return key, secure entry, keyboard type,
// the delegate's change calls), the toolbar with its bar items, the keyboard frame notifications and
// hardware key commands. Text is UTF-8; ranges count characters (code points). What the player types
// (the touch script, tests) goes to the first responder through the delegate calls the platform
// makes. Nothing is drawn; left out: undo, marked text, autocorrection, dictation and text layout.
//
// Threads: main thread.
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Utilities/dynamic_array.h"
#include "StandIns/UIKit/UIKitViews.h"

#include <cstdint>
#include <functional>

struct NSRange
{
    int32_t location = 0;
    int32_t length = 0;
};

// Characters (code points) of UTF-8 text, and the byte offset of character `index` (the size past it).
int32_t CountTextCharacters(const core::string& text);
size_t TextByteOffset(const core::string& text, int32_t index);
// Text with the characters of `range` replaced.
core::string ReplaceTextRange(const core::string& text, NSRange range, const core::string& replacement);

// The platform's values the editors keep as they are given.
constexpr int64_t kUIReturnKeyDefault = 0;
constexpr int64_t kUIReturnKeyDone = 9;
enum class UITextAutocapitalization : int64_t
{
    None = 0,
    Words = 1,
    Sentences = 2,
};

// Keyboard notifications, posted with the keyboard's end frame (a CGRect, screen points) under
// kUIKeyboardFrameEndUserInfoKey; the text field's end of editing, with the field as object.
constexpr const char* kUIKeyboardWillShowNotification = "UIKeyboardWillShowNotification";
constexpr const char* kUIKeyboardDidShowNotification = "UIKeyboardDidShowNotification";
constexpr const char* kUIKeyboardWillHideNotification = "UIKeyboardWillHideNotification";
constexpr const char* kUIKeyboardDidChangeFrameNotification = "UIKeyboardDidChangeFrameNotification";
constexpr const char* kUIKeyboardFrameEndUserInfoKey = "UIKeyboardFrameEndUserInfoKey";
constexpr const char* kUITextFieldTextDidEndEditingNotification = "UITextFieldTextDidEndEditingNotification";
// Posts a keyboard notification carrying `endFrame`.
void PostKeyboardNotification(const char* name, const CGRect& endFrame);

class UITextEditor;

// The delegate calls of both editors (the platform's text-field and text-view delegates).
class UITextEditorDelegate
{
public:
    virtual ~UITextEditorDelegate() = default;
    virtual bool ShouldBeginEditing(UITextEditor&) { return true; }
    virtual bool ShouldChangeText(UITextEditor&, NSRange, const core::string&) { return true; }
    virtual void DidChangeText(UITextEditor&) {}
    virtual bool ShouldReturn(UITextEditor&) { return true; }
};

class UITextEditor : public UIView
{
public:
    using UIView::UIView;
    ~UITextEditor() override;

    UITextEditorDelegate* delegate = nullptr;
    bool hidden = false;
    int64_t keyboardType = 0;
    int64_t autocorrectionType = 0;
    int64_t keyboardAppearance = 0;
    int64_t returnKeyType = kUIReturnKeyDefault;
    UITextAutocapitalization autocapitalizationType = UITextAutocapitalization::Sentences;
    bool secureTextEntry = false;
    double fontSize = 17.0;
    UIView* inputAccessoryView = nullptr; // not owned

    virtual bool IsMultiline() const = 0;
    // Written directly: no delegate call. The caret moves to the end.
    const core::string& Text() const { return m_Text; }
    void SetText(const core::string& text);
    NSRange SelectedRange() const { return m_Selection; }
    // Clamped to the text.
    void SetSelectedRange(NSRange range);

    // The first responder of the process (null when none); becoming it asks the delegate first. The
    // system keyboard (216 points along the main screen's bottom) shows with the first responder and
    // goes with the last, with the keyboard notifications; a text field that resigns ends its editing.
    static UITextEditor* FirstResponder();
    bool IsFirstResponder() const { return FirstResponder() == this; }
    bool BecomeFirstResponder();
    void ResignFirstResponder();
    // Counted, as the platform reloads the keyboard.
    void ReloadInputViews() { ++inputViewReloads; }
    int32_t inputViewReloads = 0;

    // What the player types, over the selection: asks the delegate, then changes and reports.
    void InsertText(const core::string& characters);
    void DeleteBackward();
    // The return key: ends a field's edit (the delegate decides), a line break in a view.
    void PressReturn();

protected:
    virtual void DidResign() {}

private:
    core::string m_Text{kMemUtility};
    NSRange m_Selection;
};

class UITextField final : public UITextEditor
{
public:
    using UITextEditor::UITextEditor;
    bool IsMultiline() const override { return false; }
    core::string placeholder{kMemUtility};
    bool roundedBorder = false;
    bool clearButtonWhileEditing = false;
    // The width layout constraint: its constant, and whether it is installed.
    double widthConstraint = 0.0;
    bool widthConstraintActive = false;

private:
    void DidResign() override;
};

class UITextView final : public UITextEditor
{
public:
    using UITextEditor::UITextEditor;
    bool IsMultiline() const override { return true; }
};

enum class UIBarButtonKind : uint8_t
{
    CustomView,
    Done,
    Cancel,
};

struct UIBarButtonItem
{
    UIBarButtonKind kind = UIBarButtonKind::CustomView;
    UIView* customView = nullptr; // not owned
    std::function<void()> action;
};

class UIToolbar final : public UIView
{
public:
    using UIView::UIView;
    bool hidden = false;
    dynamic_array<UIBarButtonItem> items{kMemUtility};
    // Taps the first item of the kind; answers whether the toolbar has one.
    bool Press(UIBarButtonKind kind);
};

// Hardware key commands: the input and the modifier flags the platform reports with a press.
namespace UIKeyModifier
{
constexpr uint32_t kAlphaShift = 1u << 16;
constexpr uint32_t kShift = 1u << 17;
constexpr uint32_t kControl = 1u << 18;
constexpr uint32_t kAlternate = 1u << 19;
constexpr uint32_t kCommand = 1u << 20;
constexpr uint32_t kNumericPad = 1u << 21;
} // namespace UIKeyModifier
// The platform's special inputs (arrows and escape), texts of their own.
constexpr const char* kUIKeyInputUpArrow = "UIKeyInputUpArrow";
constexpr const char* kUIKeyInputDownArrow = "UIKeyInputDownArrow";
constexpr const char* kUIKeyInputLeftArrow = "UIKeyInputLeftArrow";
constexpr const char* kUIKeyInputRightArrow = "UIKeyInputRightArrow";
constexpr const char* kUIKeyInputEscape = "UIKeyInputEscape";

struct UIKeyCommand
{
    core::string input{kMemUtility};
    uint32_t modifierFlags = 0;
};
