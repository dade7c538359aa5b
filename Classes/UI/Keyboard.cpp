/*
 * Runs keyboard sessions from the engine's entry functions through two editors that share one set
 * of state. KeyboardOpen maps the engine's indexes and stores the parameters, KeyboardShow makes
 * the chosen editor first responder, and the keyboard notifications that follow place the edit
 * view and settle whether it shows. Edits come back through the editor callbacks, which apply the
 * character limit and the shadow selection. Hiding is deferred: a due time is set and
 * RunDelayedCalls polls it, so a Show that comes in time cancels it.
 */
#include "Classes/UI/Keyboard.h"

#include "Classes/UI/OSVersionFlags.h"
#include "Classes/UI/QuarnView.h"
#include "PlatformDependent/PlatformInput/PlatformKeyboard.h"
#include "PlatformDependent/PlatformNewInput/NewInput.h"
#include "Runtime/Logging/ErrorMacros.h"
#include "StandIns/UIKit/NotificationCenter.h"

#include <algorithm>
#include <chrono>
#include <utility>

namespace KeyboardCpp
{
// The assertions' own source, as the platform layer reports them.
constexpr const char* kSourceFile = "Classes/UI/Keyboard";
constexpr double kHideDelaySeconds = 0.05;
constexpr double kToolbarHeight = 40.0;
// What the field toolbar's Done and Cancel items and the margins take of its width.
constexpr double kFieldToolbarReserved = 174.0;
constexpr int32_t kHighDensityDPI = 300;
constexpr double kHighDensityViewHeight = 75.0;
constexpr double kViewHeight = 100.0;

// The engine's indexes to the platform's values.
constexpr int64_t kKeyboardTypes[] = {0, 1, 2, 3, 4, 5, 6, 7, 0, 9, 10, 8};
// The first entry also serves indexes out of range, so a bad autocorrection index gives 1, not 0.
constexpr int64_t kAutocorrectionTypes[] = {1, 0};
constexpr int64_t kAppearances[] = {0, 1};

// Owned here and deleted by DestroyInstance. Opening, setting or reading text and setting the
// limit create it on demand; the other entry functions test it for null and leave it uncreated.
KeyboardDelegate* s_Instance = nullptr;
// Moved out when an instance is made, so a later instance starts from empty hooks unless they are
// set again.
KeyboardDelegateHooks s_NextHooks;
// The last request outlives a session: SetKeyboardParams applies it again at each opening.
bool s_HideInputRequest = false;
// Set until UpdateInputHidden takes the request up, so one made while no keyboard is active waits
// for the next placement.
bool s_HideInputPending = false;

// Falls back to the first entry for a negative or too large index. With the keyboard types, 11
// gives 8, while 12 and -1 both give 0.
template <size_t N> int64_t MapIndex(const int64_t (&table)[N], int32_t index)
{
    return index >= 0 && static_cast<size_t>(index) < N ? table[index] : table[0];
}

double SteadySeconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Keyboard types whose input line may be hidden (not the number and phone pads).
bool TypeAllowsHiddenInput(int64_t type)
{
    switch (type)
    {
    case 0:
    case 1:
    case 2:
    case 3:
    case 7:
    case 9:
    case 10:
        return true;
    default:
        return false;
    }
}

UITextAutocapitalization CapitalisationFor(int64_t type)
{
    return type == 3 || type == 7 || type == 10 ? UITextAutocapitalization::None : UITextAutocapitalization::Sentences;
}

// Smallest rectangle holding both. A keyboard at (0, 500) sized 320 by 200 and a toolbar at (0,
// 460) sized 320 by 40 give (0, 460) sized 320 by 240.
CGRect Union(const CGRect& a, const CGRect& b)
{
    const double left = std::min(a.origin.x, b.origin.x), top = std::min(a.origin.y, b.origin.y);
    const double right = std::max(a.origin.x + a.size.width, b.origin.x + b.size.width);
    const double bottom = std::max(a.origin.y + a.size.height, b.origin.y + b.size.height);
    return CGRect{{left, top}, {right - left, bottom - top}};
}

// Null when the notification carries no end frame. The rectangle still belongs to the
// notification, so callers copy it before shifting it.
const CGRect* EndFrame(const Notification& notification)
{
    const NotificationEntry* entry = notification.Find(kUIKeyboardFrameEndUserInfoKey);
    return entry != nullptr ? static_cast<const CGRect*>(entry->pointer) : nullptr;
}
} // namespace KeyboardCpp

using namespace KeyboardCpp;

void KeyboardDelegate::Initialize()
{
    QUARN_LOG_RETURN_VOID_IF(s_Instance != nullptr, kLogAssert,
                             "[KeyboardDelegate Initialize] called after creating keyboard", kSourceFile, 0);
    s_Instance = new KeyboardDelegate(std::exchange(s_NextHooks, KeyboardDelegateHooks()));
}

KeyboardDelegate& KeyboardDelegate::Instance()
{
    if (s_Instance == nullptr)
        Initialize();
    return *s_Instance;
}

KeyboardDelegate* KeyboardDelegate::Existing()
{
    return s_Instance;
}

void KeyboardDelegate::SetHooksForNextInstance(KeyboardDelegateHooks hooks)
{
    // Replaces whatever hooks were waiting; an instance that already exists keeps its own.
    s_NextHooks = std::move(hooks);
}

void KeyboardDelegate::DestroyInstance()
{
    // The pointer is cleared before the destructor runs, so an entry function reached during the
    // teardown finds no instance.
    delete std::exchange(s_Instance, nullptr);
    s_HideInputRequest = false;
    s_HideInputPending = false;
}

// Marks a rotation only while the keyboard is active. Until FinishReorientation clears the mark,
// SystemHideKeyboard returns early, so hide notifications sent during the turn keep the area and
// the active state.
void KeyboardDelegate::StartReorientation()
{
    if (s_Instance != nullptr && s_Instance->m_Active)
        s_Instance->m_Rotating = true;
}

void KeyboardDelegate::FinishReorientation()
{
    if (s_Instance != nullptr)
        s_Instance->m_Rotating = false;
}

KeyboardDelegate::KeyboardDelegate(KeyboardDelegateHooks hooks)
    : m_Hooks(std::move(hooks)), m_TextView(CGRect{{0.0, 840.0}, {480.0, 30.0}}),
      m_TextField(CGRect{{0.0, 0.0}, {120.0, 30.0}}), m_ViewToolbar(CGRect{{0.0, 840.0}, {320.0, kToolbarHeight}}),
      m_FieldToolbar(CGRect{{0.0, 840.0}, {320.0, kToolbarHeight}})
{
    if (!m_Hooks.mainView)
        m_Hooks.mainView = [] { return static_cast<UIView*>(nullptr); };
    if (!m_Hooks.screenDPI)
        m_Hooks.screenDPI = [] { return 0; };
    if (!m_Hooks.now)
        m_Hooks.now = &SteadySeconds;
    if (!m_Hooks.textChanged)
        m_Hooks.textChanged = [](const core::string& text) {
            KeyboardTextChanged(text);
            if (iphone::NewInput::NewInputBackend* backend = iphone::NewInput::GetNewInputPlatformBackend())
                backend->SetComposition(text.c_str());
        };
    if (!m_Hooks.statusChanged)
        m_Hooks.statusChanged = [](int32_t status) {
            KeyboardStatusChanged(status);
            if (iphone::NewInput::NewInputBackend* backend = iphone::NewInput::GetNewInputPlatformBackend())
                backend->OnKeyboardStatus(status);
        };
    m_TextView.delegate = this;
    m_TextView.fontSize = 18.0;
    m_TextView.hidden = true;
    m_TextField.delegate = this;
    m_TextField.roundedBorder = true;
    m_TextField.fontSize = 20.0;
    m_TextField.clearButtonWhileEditing = true;
    m_TextField.widthConstraint = m_TextField.frame.size.width;
    m_TextField.widthConstraintActive = true;
    CreateToolbar(m_ViewToolbar, nullptr);
    CreateToolbar(m_FieldToolbar, &m_TextField);
    NotificationCenter& center = NotificationCenter::Default();
    // The callbacks capture this, so each token is kept for the destructor to remove.
    m_Observers[0] =
        center.AddObserver(kUIKeyboardWillShowNotification, [this](const Notification& n) { KeyboardWillShow(n); });
    m_Observers[1] =
        center.AddObserver(kUIKeyboardDidShowNotification, [this](const Notification&) { m_Active = true; });
    m_Observers[2] =
        center.AddObserver(kUIKeyboardWillHideNotification, [this](const Notification&) { SystemHideKeyboard(); });
    m_Observers[3] = center.AddObserver(kUIKeyboardDidChangeFrameNotification,
                                        [this](const Notification& n) { KeyboardDidChangeFrame(n); });
    // The end of editing counts as Done, but only if no other ending has been recorded, as
    // TextInputDone checks the status.
    m_Observers[4] =
        center.AddObserver(kUITextFieldTextDidEndEditingNotification, [this](const Notification&) { TextInputDone(); });
}

KeyboardDelegate::~KeyboardDelegate()
{
    // Observers go first, so a notification raised by the resigning below no longer reaches this
    // object.
    for (int32_t token : m_Observers)
        NotificationCenter::Default().RemoveObserver(token);
    m_TextField.ResignFirstResponder();
    m_TextView.ResignFirstResponder();
    if (m_EditView != nullptr)
        m_EditView->RemoveFromSuperview();
}

// Touches on this host reach only the main view (the touch script), so a toolbar never hands game
// touches to the engine and needs no touch-processing mode of its own.
void KeyboardDelegate::CreateToolbar(UIToolbar& toolbar, UIView* view)
{
    if (view != nullptr)
    {
        toolbar.AddSubview(view);
        toolbar.items.push_back(UIBarButtonItem{UIBarButtonKind::CustomView, view, {}});
    }
    toolbar.items.push_back(UIBarButtonItem{UIBarButtonKind::Done, nullptr, [this] { TextInputDone(); }});
    toolbar.items.push_back(UIBarButtonItem{UIBarButtonKind::Cancel, nullptr, [this] { TextInputCancel(); }});
}

UIView* KeyboardDelegate::MainView() const
{
    return m_Hooks.mainView();
}

// The text view is its own edit view, while the one-line field is shown and hidden through its
// toolbar. Having no edit view counts as hidden.
bool KeyboardDelegate::EditViewHidden() const
{
    if (m_EditView == &m_TextView)
        return m_TextView.hidden;
    return m_EditView == nullptr || m_FieldToolbar.hidden;
}

void KeyboardDelegate::SetEditViewHidden(bool hidden)
{
    if (m_EditView == &m_TextView)
        m_TextView.hidden = hidden;
    else if (m_EditView == &m_FieldToolbar)
        m_FieldToolbar.hidden = hidden;
}

void KeyboardDelegate::SetKeyboardParams(const KeyboardParams& params)
{
    if (m_EditView != nullptr && !EditViewHidden())
    {
        // The visible editor is about to be reused, so a hide left from the last session must not
        // close it. If one of the compared settings differs, it is hidden at once instead, and the
        // next Show has to make the editor first responder again. A change of text, placeholder or
        // limit alone does not need that.
        m_HideDueTime = -1.0;
        if (params.multiline != m_CachedParams.multiline || params.secure != m_CachedParams.secure ||
            params.keyboardType != m_CachedParams.keyboardType ||
            params.autocorrectionType != m_CachedParams.autocorrectionType ||
            params.appearance != m_CachedParams.appearance)
            HideUIDelayed();
    }
    m_CachedText = params.text != nullptr ? params.text : "";
    m_CachedPlaceholder = params.placeholder != nullptr ? params.placeholder : "";
    m_CachedParams = params;
    // The caller's pointers need not outlive the call, so the cached parameters are pointed at the
    // owned copies. A null text stays null here, while a null placeholder becomes an empty string.
    m_CachedParams.text = params.text != nullptr ? m_CachedText.c_str() : nullptr;
    m_CachedParams.placeholder = m_CachedPlaceholder.c_str();
    // Schedules the close of a keyboard that is already up. The Show that normally follows an
    // opening clears it; without one the editor resigns after the delay.
    if (m_Active)
        Hide();

    m_InitialText = m_CachedText;
    m_CharacterLimit = params.characterLimit;
    m_Multiline = params.multiline;
    // m_Multiline picks the editor for the whole session; SetText and PositionInput read the same
    // flag, so it must be set before this.
    UITextEditor& editor = m_Multiline ? static_cast<UITextEditor&>(m_TextView) : m_TextField;
    editor.SetText(m_InitialText);
    editor.keyboardType = params.keyboardType;
    editor.autocorrectionType = params.autocorrectionType;
    editor.keyboardAppearance = params.appearance;
    editor.autocapitalizationType = CapitalisationFor(params.keyboardType);
    editor.secureTextEntry = params.secure;
    if (!m_Multiline)
        m_TextField.placeholder = m_CachedPlaceholder;
    m_InputView = &editor;
    m_EditView = m_Multiline ? static_cast<UIView*>(&m_TextView) : &m_FieldToolbar;
    // Must follow the caching above, because it reads the keyboard type from m_CachedParams.
    ShouldHideInput(s_HideInputRequest);
    SetStatus(KeyboardStatus::Editing);
    // Set without waiting for a notification, so KeyboardIsActive answers true as soon as the
    // opening returns.
    m_Active = true;
}

void KeyboardDelegate::Show()
{
    ShowUI();
}

void KeyboardDelegate::ShowUI()
{
    m_HideDueTime = -1.0;
    if (m_InputView == nullptr)
        return;
    if (!m_InputView->IsFirstResponder())
    {
        // The view goes in hidden because its frame is still that of an earlier placement.
        // PositionInput sets the new frame and then reveals it through UpdateInputHidden.
        SetEditViewHidden(true);
        if (UIView* main = MainView())
            main->AddSubview(m_EditView);
        m_InputView->BecomeFirstResponder();
    }
    // Also done when the editor already was first responder, since its settings may have changed
    // while it kept the focus.
    m_InputView->ReloadInputViews();
}

void KeyboardDelegate::Hide()
{
    HideUI();
}

void KeyboardDelegate::HideUI()
{
    // A repeated request pushes the time back. Asked at 10.00 s, the hide runs at the first
    // RunDelayedCalls from 10.05 s on.
    m_HideDueTime = m_Hooks.now() + kHideDelaySeconds;
}

void KeyboardDelegate::RunDelayedCalls()
{
    if (m_HideDueTime >= 0.0 && m_Hooks.now() >= m_HideDueTime)
        HideUIDelayed();
}

void KeyboardDelegate::HideUIDelayed()
{
    // Cleared before resigning: an end-editing notification raised there goes through
    // TextInputDone, which sets a new due time that must not be wiped.
    m_HideDueTime = -1.0;
    if (m_InputView != nullptr)
        m_InputView->ResignFirstResponder();
    if (m_EditView != nullptr)
    {
        // Both view pointers stay set after the hide, so GetText can still read the editor and a
        // later Show can add the view again.
        m_EditView->RemoveFromSuperview();
        SetEditViewHidden(true);
    }
}

// Reports even when the status is unchanged, so two openings in a row report 0 twice.
void KeyboardDelegate::SetStatus(KeyboardStatus status)
{
    m_Status = status;
    if (m_Hooks.statusChanged)
        m_Hooks.statusChanged(static_cast<int32_t>(status));
}

void KeyboardDelegate::TextInputDone()
{
    // The first ending wins: after a cancel, the end-editing notification that follows must not
    // turn Canceled into Done.
    if (m_Status == KeyboardStatus::Editing)
        SetStatus(KeyboardStatus::Done);
    Hide();
}

void KeyboardDelegate::TextInputCancel()
{
    // Unlike the other endings this one overrides any status, so GetText goes back to the opening
    // text even after Done.
    SetStatus(KeyboardStatus::Canceled);
    Hide();
}

void KeyboardDelegate::TextInputLostFocus()
{
    if (m_Status == KeyboardStatus::Editing)
        SetStatus(KeyboardStatus::LostFocus);
    Hide();
}

core::string KeyboardDelegate::GetText() const
{
    // Canceled is looked at first and answers even without an editor; in the other states a
    // missing editor gives an empty text.
    if (m_Status == KeyboardStatus::Canceled || m_InputView == nullptr)
        return m_Status == KeyboardStatus::Canceled ? m_InitialText : core::string(kMemUtility);
    return m_InputView->Text();
}

void KeyboardDelegate::SetText(const core::string& text)
{
    UITextEditor& editor = m_Multiline ? static_cast<UITextEditor&>(m_TextView) : m_TextField;
    editor.SetText(text);
    // The caret goes behind the last character. The length of 0 matters: it makes the next edit
    // take the editor's own range instead of the shadow one.
    m_HiddenSelection = NSRange{CountTextCharacters(text), 0};
}

NSRange KeyboardDelegate::QuerySelection() const
{
    // An empty shadow range means no selection is being kept, so the editor's own range answers.
    if (m_InputHidden && m_HiddenSelection.length != 0)
        return m_HiddenSelection;
    return m_InputView != nullptr ? m_InputView->SelectedRange() : NSRange{};
}

void KeyboardDelegate::AssignSelection(NSRange range)
{
    if (m_InputView != nullptr)
        m_InputView->SetSelectedRange(range);
    if (m_InputHidden)
        m_HiddenSelection = range;
}

CGRect KeyboardDelegate::QueryArea() const
{
    if (EditViewHidden())
        return m_Area;
    return Union(m_Area, m_EditView->frame);
}

void KeyboardDelegate::ShouldHideInput(bool hide)
{
    // The request takes effect only for the types listed above: hiding asked for with type 4
    // leaves the input line visible.
    m_InputHidden = hide && TypeAllowsHiddenInput(m_CachedParams.keyboardType);
}

void KeyboardDelegate::UpdateInputHidden()
{
    // A new request is taken up before the flag is used below; otherwise this placement would
    // still show the old state.
    if (s_HideInputPending)
    {
        ShouldHideInput(s_HideInputRequest);
        s_HideInputPending = false;
    }
    m_TextField.returnKeyType = m_InputHidden ? kUIReturnKeyDone : kUIReturnKeyDefault;
    // This also reveals the view that ShowUI added hidden. The editor's own flag follows, because
    // for the one-line field the call changes just the toolbar around it.
    SetEditViewHidden(m_InputHidden);
    if (m_InputView != nullptr)
        m_InputView->hidden = m_InputHidden;
}

bool KeyboardDelegate::ShouldBeginEditing(UITextEditor& editor)
{
    // Only the text view needs an accessory; the one-line field already sits inside a toolbar with
    // the same buttons.
    if (&editor == &m_TextView)
        m_TextView.inputAccessoryView = &m_ViewToolbar;
    return true;
}

bool KeyboardDelegate::ShouldChangeText(UITextEditor& editor, NSRange range, const core::string& replacement)
{
    const int32_t length = CountTextCharacters(editor.Text());
    // Refuses a range that does not lie inside the text: with 5 characters, location 4 and length
    // 2 end at 6.
    if (range.location < 0 || range.length < 0 || range.location + range.length > length)
        return false;
    return CurrentTextShouldChange(editor, range, replacement);
}

bool KeyboardDelegate::CurrentTextShouldChange(UITextEditor& editor, NSRange range, const core::string& replacement)
{
    const int32_t current = CountTextCharacters(editor.Text());
    const int32_t added = CountTextCharacters(replacement);
    const int32_t newLength = current + added - range.length;
    // The last test lets an edit shorten a text that is already too long: with the limit lowered
    // to 3, deleting one of 6 characters gives 5 and still passes.
    if (m_CharacterLimit > 0 && newLength > m_CharacterLimit && newLength >= current)
    {
        // Keeps the part of the replacement that fits. With a limit of 5, replacing one character
        // of "abcd" by "xyz" leaves 5 - (4 - 1) = 2, so "xy" goes in. The count is in characters
        // and is turned into a byte offset for the cut.
        const int32_t fits = std::max(0, m_CharacterLimit - (current - range.length));
        const core::string kept(replacement.c_str(), TextByteOffset(replacement, fits), kMemUtility);
        editor.SetText(ReplaceTextRange(editor.Text(), range, kept));
        // The text has been set here, so false keeps the editor from applying the same edit a
        // second time.
        return false;
    }
    if (m_InputHidden && m_HiddenSelection.length != 0)
    {
        // The shadow selection is replaced in place of the editor's range. A selection at 2 of
        // length 3, replaced by one character, leaves the caret at 3. It is worked out first
        // because the old selection is still needed for the replacement.
        const NSRange caret{m_HiddenSelection.location + added, 0};
        editor.SetText(ReplaceTextRange(editor.Text(), m_HiddenSelection, replacement));
        m_HiddenSelection = caret;
        editor.SetSelectedRange(caret);
        return false;
    }
    // Follows the caret of an edit the editor makes itself: 3 characters put in at 4 leave it at
    // 7, and a deletion leaves it at the range's start.
    m_HiddenSelection = NSRange{range.location + added, 0};
    return true;
}

void KeyboardDelegate::DidChangeText(UITextEditor& editor)
{
    if (m_Hooks.textChanged)
        m_Hooks.textChanged(editor.Text());
}

bool KeyboardDelegate::ShouldReturn(UITextEditor&)
{
    // Return ends the input like the Done button, and false tells the editor not to handle the key
    // itself.
    TextInputDone();
    return false;
}

void KeyboardDelegate::KeyboardWillShow(const Notification& notification)
{
    const CGRect* end = EndFrame(notification);
    UIView* main = MainView();
    if (end == nullptr || m_InputView == nullptr || main == nullptr)
        return;
    // Works on a copy, moved into main-view points by taking off the view's origin. The y passed
    // on comes from the height instead: a view 800 high and a keyboard 300 high give 500.
    CGRect frame = *end;
    frame.origin.x -= main->frame.origin.x;
    frame.origin.y -= main->frame.origin.y;
    PositionInput(frame, frame.origin.x, main->bounds.size.height - frame.size.height);
}

void KeyboardDelegate::KeyboardDidChangeFrame(const Notification& notification)
{
    m_Active = true;
    const CGRect* end = EndFrame(notification);
    UIView* main = MainView();
    if (end == nullptr || main == nullptr)
        return;
    CGRect frame = *end;
    frame.origin.x -= main->frame.origin.x;
    frame.origin.y -= main->frame.origin.y;
    // A keyboard whose top is at or below the view's bottom edge is off screen, so this is handled
    // as a hide. That call also corrects the m_Active set above, except during a rotation.
    if (frame.origin.y >= main->bounds.size.height)
    {
        SystemHideKeyboard();
        return;
    }
    PositionInput(frame, frame.origin.x, main->bounds.size.height - frame.size.height);
}

void KeyboardDelegate::SystemHideKeyboard()
{
    if (m_Rotating)
        return;
    // The keyboard may leave the screen while the editor keeps the focus; the session then still
    // counts as active.
    m_Active = m_InputView != nullptr && m_InputView->IsFirstResponder();
    SetEditViewHidden(true);
    m_Area = CGRect{};
}

void KeyboardDelegate::PositionInput(const CGRect& keyboard, double x, double y)
{
    UIView* main = MainView();
    const UIEdgeInsets insets = main != nullptr && IsOSVersionAtLeast_11_0() ? main->SafeAreaInsets() : UIEdgeInsets{};
    const double width = keyboard.size.width;
    if (m_Multiline)
    {
        // Exactly 300 still gets the taller view, as the test is strict.
        const double height = m_Hooks.screenDPI() > kHighDensityDPI ? kHighDensityViewHeight : kViewHeight;
        // The view stands on the keyboard's top edge, inside the safe area: width 400, side insets
        // of 20, y 500 and height 100 give (20, 400) sized 360 by 100.
        m_TextView.SetFrame(CGRect{{insets.left, y - height}, {width - insets.left - insets.right, height}});
    }
    else
    {
        m_FieldToolbar.SetFrame(CGRect{{0.0, y - kToolbarHeight}, {width, kToolbarHeight}});
        // The old width constraint is released while the frame changes and comes back with the new
        // width, so the two agree. A keyboard 400 wide without insets leaves 400 - 174 = 226 for
        // the field.
        m_TextField.widthConstraintActive = false;
        CGRect field = m_TextField.frame;
        field.size.width = width - insets.left - insets.right - kFieldToolbarReserved;
        m_TextField.SetFrame(field);
        m_TextField.widthConstraint = field.size.width;
        m_TextField.widthConstraintActive = true;
    }
    // Holds the keyboard alone; QueryArea adds the edit view, so its frame must not be counted in
    // here.
    m_Area = CGRect{{x, y}, {width, keyboard.size.height}};
    // Comes last, so the edit view is already in place when it becomes visible.
    UpdateInputHidden();
}

namespace ShellKeyboardCalls
{
void KeyboardOpen(int32_t keyboardType, int32_t autocorrection, bool multiline, bool secure, int32_t appearance,
                  const char* text, const char* placeholder, int32_t characterLimit)
{
    KeyboardParams params;
    params.text = text;
    params.placeholder = placeholder;
    params.keyboardType = MapIndex(kKeyboardTypes, keyboardType);
    params.autocorrectionType = MapIndex(kAutocorrectionTypes, autocorrection);
    params.appearance = MapIndex(kAppearances, appearance);
    params.multiline = multiline;
    params.secure = secure;
    params.characterLimit = characterLimit;
    KeyboardDelegate::Instance().SetKeyboardParams(params);
}

void KeyboardShow()
{
    if (s_Instance != nullptr)
        s_Instance->Show();
}

void KeyboardHide()
{
    // A hide asked for by the engine is recorded as lost focus, unless the input has already ended
    // as done or canceled.
    if (s_Instance != nullptr)
        s_Instance->TextInputLostFocus();
}

void KeyboardSetText(const char* text)
{
    KeyboardDelegate::Instance().SetText(core::string(text != nullptr ? text : "", kMemUtility));
}

core::string KeyboardGetText()
{
    return KeyboardDelegate::Instance().GetText();
}

bool KeyboardIsActive()
{
    return s_Instance != nullptr && s_Instance->IsActive();
}

int32_t KeyboardGetStatus()
{
    // Without an instance the answer is Canceled, while a new instance starts out as Editing.
    return static_cast<int32_t>(s_Instance != nullptr ? s_Instance->Status() : KeyboardStatus::Canceled);
}

void KeyboardSetInputHidden(bool hidden)
{
    // Stored even without an instance. An active keyboard takes it up at once; otherwise it waits
    // for the next opening or placement.
    s_HideInputRequest = hidden;
    s_HideInputPending = true;
    if (s_Instance != nullptr && s_Instance->IsActive())
        s_Instance->UpdateInputHidden();
}

void KeyboardSetCharacterLimit(int32_t limit)
{
    KeyboardDelegate::Instance().SetCharacterLimit(limit);
}

void KeyboardGetSelection(int32_t* start, int32_t* length)
{
    // Both results are written without a test, so the caller must pass two valid pointers.
    const NSRange range = s_Instance != nullptr ? s_Instance->QuerySelection() : NSRange{};
    *start = range.location;
    *length = range.length;
}

void KeyboardSetSelection(int32_t start, int32_t length)
{
    if (s_Instance != nullptr)
        s_Instance->AssignSelection(NSRange{start, length});
}
} // namespace ShellKeyboardCalls

void InstallShellKeyboard(KeyboardDelegateHooks hooks)
{
    // With an instance already made, the given hooks are dropped, but the table is still
    // registered.
    if (s_Instance == nullptr)
        KeyboardDelegate::SetHooksForNextInstance(std::move(hooks));
    namespace Calls = ShellKeyboardCalls;
    // Static, so the address handed over stays valid after the return. The entries are matched by
    // position and must keep the order of ShellKeyboard's fields.
    static constexpr ShellKeyboard kShellKeyboard = {
        &Calls::KeyboardOpen,         &Calls::KeyboardShow,           &Calls::KeyboardHide,
        &Calls::KeyboardSetText,      &Calls::KeyboardGetText,        &Calls::KeyboardIsActive,
        &Calls::KeyboardGetStatus,    &Calls::KeyboardSetInputHidden, &Calls::KeyboardSetCharacterLimit,
        &Calls::KeyboardGetSelection, &Calls::KeyboardSetSelection,
    };
    SetShellKeyboard(&kShellKeyboard);
}
