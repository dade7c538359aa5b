#pragma once
// The shell's on-screen keyboard: one delegate owning a one-line text field and a multi-line text view
// (UIKit stand-in editors); making one first responder brings up the keyboard, with a Done and Cancel
// toolbar above it (the one-line toolbar also carries the field). It applies the engine's parameters,
// keeps the status (0 editing, 1 done, 2 canceled, 3 lost focus) and the keyboard's area in main-view
// points, enforces the character limit, hides the input line while editing (a shadow selection) and
// reports text and status changes. The entry functions below are the engine's only way in.
// Threads: main thread (editor callbacks, notifications, the delayed hide and the engine's calls).
#include "Runtime/Core/Containers/String.h"
#include "StandIns/UIKit/NotificationCenter.h"
#include "StandIns/UIKit/TextEditors.h"

#include <cstdint>
#include <functional>

struct KeyboardParams
{
    const char* text = nullptr; // may be null
    const char* placeholder = nullptr;
    int64_t keyboardType = 0;
    int64_t autocorrectionType = 0;
    int64_t appearance = 0;
    bool multiline = false;
    bool secure = false;
    int32_t characterLimit = 0; // 0 or less: none
};

enum class KeyboardStatus : int32_t
{
    Editing = 0,
    Done = 1,
    Canceled = 2,
    LostFocus = 3,
};

// What the delegate calls outside itself. The shell sets the main view and the screen density (no
// main view: nothing is placed; no density: the lower one); the engine's reports are the defaults.
struct KeyboardDelegateHooks
{
    std::function<void(const core::string&)> textChanged;
    std::function<void(int32_t)> statusChanged;
    std::function<UIView*()> mainView;
    std::function<int32_t()> screenDPI;
    std::function<double()> now; // seconds, for the delayed hide
};

class KeyboardDelegate final : public UITextEditorDelegate
{
public:
    // Creates the instance; a second call is an assertion failure.
    static void Initialize();
    // Created on first use.
    static KeyboardDelegate& Instance();
    static KeyboardDelegate* Existing();
    static void StartReorientation();
    static void FinishReorientation();
    // The hooks the next instance gets (the shell's, or a test's); tests: the instance gone.
    static void SetHooksForNextInstance(KeyboardDelegateHooks hooks);
    static void DestroyInstance();

    KeyboardDelegate(const KeyboardDelegate&) = delete;
    KeyboardDelegate& operator=(const KeyboardDelegate&) = delete;
    ~KeyboardDelegate() override;

    void SetKeyboardParams(const KeyboardParams& params);
    void Show();
    void Hide();
    void TextInputDone();
    void TextInputCancel();
    void TextInputLostFocus();
    // The opening text while canceled, else the editor's.
    core::string GetText() const;
    void SetText(const core::string& text);
    void SetCharacterLimit(int32_t limit) { m_CharacterLimit = limit; }
    NSRange QuerySelection() const;
    void AssignSelection(NSRange range);
    // The keyboard's rectangle, with the edit view's while that shows.
    CGRect QueryArea() const;
    void UpdateInputHidden();
    // Runs the delayed hide once it is due; each frame (the main view's keyboard step).
    void RunDelayedCalls();

    bool IsActive() const { return m_Active; }
    KeyboardStatus Status() const { return m_Status; }
    bool IsInputHidden() const { return m_InputHidden; }
    bool IsRotating() const { return m_Rotating; }
    UITextField& TextField() { return m_TextField; }
    UITextView& TextView() { return m_TextView; }
    UIToolbar& FieldToolbar() { return m_FieldToolbar; }
    UIToolbar& ViewToolbar() { return m_ViewToolbar; }
    UITextEditor* InputView() const { return m_InputView; }
    // The edit view in the main view (the text view or the field toolbar), and whether it is hidden.
    UIView* EditView() const { return m_EditView; }
    bool EditViewHidden() const;

    // The editors' delegate calls.
    bool ShouldBeginEditing(UITextEditor& editor) override;
    bool ShouldChangeText(UITextEditor& editor, NSRange range, const core::string& replacement) override;
    void DidChangeText(UITextEditor& editor) override;
    bool ShouldReturn(UITextEditor& editor) override;

private:
    explicit KeyboardDelegate(KeyboardDelegateHooks hooks);
    void CreateToolbar(UIToolbar& toolbar, UIView* view);
    void ShowUI();
    void HideUI();
    void HideUIDelayed();
    void SetStatus(KeyboardStatus status);
    void ShouldHideInput(bool hide);
    void SetEditViewHidden(bool hidden);
    bool CurrentTextShouldChange(UITextEditor& editor, NSRange range, const core::string& replacement);
    void KeyboardWillShow(const Notification& notification);
    void KeyboardDidChangeFrame(const Notification& notification);
    void SystemHideKeyboard();
    void PositionInput(const CGRect& keyboard, double x, double y);
    UIView* MainView() const;

    KeyboardDelegateHooks m_Hooks;
    UITextView m_TextView;
    UITextField m_TextField;
    UIToolbar m_ViewToolbar;
    UIToolbar m_FieldToolbar;
    UITextEditor* m_InputView = nullptr;
    UIView* m_EditView = nullptr;
    KeyboardParams m_CachedParams;
    core::string m_CachedText{kMemUtility};
    core::string m_CachedPlaceholder{kMemUtility};
    CGRect m_Area;
    core::string m_InitialText{kMemUtility};
    bool m_Multiline = false;
    bool m_InputHidden = false;
    bool m_Active = false;
    bool m_Rotating = false;
    KeyboardStatus m_Status = KeyboardStatus::Editing;
    int32_t m_CharacterLimit = 0;
    NSRange m_HiddenSelection;
    double m_HideDueTime = -1.0; // the delayed hide's time; negative when none is pending
    int32_t m_Observers[5] = {};
};

// The engine's entry functions (indexes as the engine numbers them; see the tables in Keyboard.cpp),
// in a namespace of their own: the platform layer's glue of the same names calls them.
namespace ShellKeyboardCalls
{
void KeyboardOpen(int32_t keyboardType, int32_t autocorrection, bool multiline, bool secure, int32_t appearance,
                  const char* text, const char* placeholder, int32_t characterLimit);
void KeyboardShow();
void KeyboardHide();
void KeyboardSetText(const char* text);
core::string KeyboardGetText();
bool KeyboardIsActive();
int32_t KeyboardGetStatus();
void KeyboardSetInputHidden(bool hidden);
void KeyboardSetCharacterLimit(int32_t limit);
void KeyboardGetSelection(int32_t* start, int32_t* length);
void KeyboardSetSelection(int32_t start, int32_t length);
} // namespace ShellKeyboardCalls

// Makes these the platform layer's keyboard (SetShellKeyboard), the delegate to be made with the
// shell's hooks; at the shell's start.
void InstallShellKeyboard(KeyboardDelegateHooks hooks);
