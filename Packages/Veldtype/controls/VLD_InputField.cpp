/*
 * Edits a string from queued key events and shows it through a text component. The selection is
 * held twice: as indices into m_text, and as caret positions among the laid-out characters,
 * converted through the text component's character records. A key goes from OnUpdateSelected
 * through KeyPressed to a move, a deletion, or Append, the filter and Insert. Edits raise the
 * value event and rebuild the label; once the text has been laid out, OnTextComponentChanged
 * derives the carets from the string indices again.
 */
#include "Packages/Veldtype/controls/VLD_InputField.h"

#include "Packages/Veldtype/controls/VLD_InputFieldStrings.h"
#include "ScriptAPI/Core/Application.h"
#include "ScriptAPI/Core/Input.h"
#include "ScriptAPI/IMGUI/GUIUtility.h"
#include "ScriptAPI/UI/CanvasUpdateRegistry.h"
#include "StandIns/ScriptRuntime/Char.h"
#include "StandIns/ScriptRuntime/Exception.h"
#include "StandIns/ScriptRuntime/Regex.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace Veldtype
{
using QuarnEngine::Color;
using QuarnEngine::Vector2;
using ScriptRuntime::Ref;
namespace Strings = VLD_InputFieldStrings;
using Strings::ViewOf;

namespace
{
// The macOS platforms, whose shortcut modifier is command.
constexpr int32_t kPlatformOSXEditor = 0;
constexpr int32_t kPlatformOSXPlayer = 1;
// The platforms whose on-screen keyboard can hide its own text line.
constexpr int32_t kPlatformIPhone = 8;
constexpr int32_t kPlatformAndroid = 11;
constexpr int32_t kPlatformTvOS = 31;
// The ASCII delete control character, which IsValidCharacter refuses before it asks the font.
constexpr char16_t kDelete = 127;

// The event, where one is set, with the field's text.
void RaiseWithText(const Ref<VLD_InputField::TextEvent>& event, VLD_InputField& field)
{
    if (event)
        event->Invoke(field.get_text().Get());
}

// Only 0 to 9 count; digits of other scripts are refused by the number and alphanumeric filters.
bool IsAsciiDigit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}

bool IsAsciiLetter(char16_t c)
{
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}

bool Contains(std::u16string_view text, std::u16string_view what)
{
    return text.find(what) != std::u16string_view::npos;
}
} // namespace

void VLD_InputField::Ctor()
{
    m_asteriskChar = u'*';
    m_regexValue = System::String::Empty();
    m_globalPointSize = 14.0f;
    m_scrollSensitivity = 1.0f;
    m_onEndEdit = ScriptRuntime::New<TextEvent>();
    m_onSubmit = ScriptRuntime::New<TextEvent>();
    m_onSelect = ScriptRuntime::New<TextEvent>();
    m_onDeselect = ScriptRuntime::New<TextEvent>();
    m_onTextSelection = ScriptRuntime::New<SelectionEvent>();
    m_onEndTextSelection = ScriptRuntime::New<SelectionEvent>();
    m_onValueChanged = ScriptRuntime::New<TextEvent>();
    m_caretColor = Color{50.0f / 255.0f, 50.0f / 255.0f, 50.0f / 255.0f, 1.0f};
    // Channels are written as bytes over 255; the alpha of 192 comes to about 0.75, so the text
    // stays visible through the selection.
    m_selectionColor = Color{168.0f / 255.0f, 206.0f / 255.0f, 1.0f, 192.0f / 255.0f};
    m_text = System::String::Empty();
    m_caretBlinkRate = 0.85f;
    m_caretWidth = 1;
    m_richText = true;
    m_selectAllOnFocus = true;
    m_resetOnDeactivation = true;
    m_restoreTextOnEscape = true;
    m_richTextEditingAllowed = true;
    m_processingEvent = ScriptRuntime::New<QuarnEngine::Event>();
    m_doubleClickDelay = kDoubleClickDelay;
    m_textAtActivation = System::String::Empty();
    Selectable::Ctor();
}

// ---- Records and indices ----

const VLD_TextInfo* VLD_InputField::Info()
{
    // Null both without a text component and before it has its records. CharacterCount turns that
    // into 0, so callers test the count before they read a record.
    if (!m_textComponent || m_textComponent->m_textInfo == nullptr)
        return nullptr;
    return m_textComponent->m_textInfo.get();
}

// Takes the smaller of the stated count and the array's real size, so an index below the result
// can be read from the records.
int32_t VLD_InputField::CharacterCount()
{
    const VLD_TextInfo* info = Info();
    return info == nullptr ? 0 : std::min(info->characterCount, static_cast<int32_t>(info->characterInfo.size()));
}

// The highest caret is the last record, which is the suffix character UpdateLabel appends: "abc"
// with its suffix has four records and carets 0 to 3. With no records the inner minimum is -1 and
// the result 0.
int32_t VLD_InputField::ClampCaret(int32_t value)
{
    return std::max(0, std::min(value, CharacterCount() - 1));
}

int32_t VLD_InputField::CompositionLength()
{
    Ref<System::String> composition = QuarnEngine::Input::get_compositionString();
    return composition.IsNull() ? 0 : composition->GetLength();
}

int32_t VLD_InputField::GetStringIndexFromCaretPosition(int32_t caretPosition)
{
    // Without records there is no character to read: the start of the string stands for every caret.
    if (CharacterCount() == 0)
        return 0;
    // Tags take up string indices but no records. In "<b>ab</b>" shown as rich text, caret 1
    // stands on the b at string index 4.
    return Info()->characterInfo[static_cast<size_t>(ClampCaret(caretPosition))].index;
}

// Finds the first record at or after the string index, so an index inside a tag gives the next
// visible character: in "<b>ab</b>", index 1 gives caret 0. An index past the last record gives
// the count, which is one beyond the highest caret, so the result needs ClampCaret before it is
// used as a position.
int32_t VLD_InputField::GetCaretPositionFromStringIndex(int32_t stringIndex)
{
    const int32_t count = CharacterCount();
    for (int32_t i = 0; i < count; ++i)
        if (Info()->characterInfo[static_cast<size_t>(i)].index >= stringIndex)
            return i;
    return count;
}

// Anchor and focus go to the same place, which leaves nothing selected.
void VLD_InputField::set_caretPosition(int32_t value)
{
    set_selectionAnchorPosition(value);
    set_selectionFocusPosition(value);
    m_isStringPositionDirty = true;
}

void VLD_InputField::set_selectionAnchorPosition(int32_t value)
{
    // While an input method is composing, the label holds characters that m_text does not, so
    // positions set from outside are ignored until the composition ends. The other three selection
    // setters do the same.
    if (CompositionLength() != 0)
        return;
    SetCaretAnchorInternal(value);
    m_isStringPositionDirty = true;
}

void VLD_InputField::set_selectionFocusPosition(int32_t value)
{
    if (CompositionLength() != 0)
        return;
    SetCaretFocusInternal(value);
    m_isStringPositionDirty = true;
}

void VLD_InputField::set_stringPosition(int32_t value)
{
    set_selectionStringAnchorPosition(value);
    set_selectionStringFocusPosition(value);
}

void VLD_InputField::set_selectionStringAnchorPosition(int32_t value)
{
    if (CompositionLength() != 0)
        return;
    SetStringAnchorInternal(value);
}

void VLD_InputField::set_selectionStringFocusPosition(int32_t value)
{
    if (CompositionLength() != 0)
        return;
    SetStringFocusInternal(value);
}

// ---- Properties ----

void VLD_InputField::set_text(Ref<System::String> value)
{
    // A null is unequal to every string, the empty one too: it is compared before it is replaced.
    if (!value.IsNull() && ViewOf(m_text) == value->View() && !m_text.IsNull())
        return;
    // A null is stored as the empty string.
    m_text = value.IsNull() ? System::String::Empty() : value;
    // An open on-screen keyboard holds its own copy of the text and has to be told.
    if (m_softKeyboard)
        m_softKeyboard->set_text(m_text);
    // When the anchor lies past the new end, both ends move there: with the anchor at 8 and a new
    // text of four characters, both become 4.
    if (m_stringAnchor > TextLength())
        m_stringAnchor = m_stringFocus = TextLength();
    ScrollTextToPosition(0.0f);
    m_forceViewportAdjustment = true;
    // Setting the text from code raises the event as typing does. Listeners run before the label
    // is rebuilt, so they see the new text in the field but the old one on screen.
    RaiseValueChanged();
    UpdateLabel();
}

void VLD_InputField::set_caretBlinkRate(float value)
{
    if (m_caretBlinkRate == value)
        return;
    m_caretBlinkRate = value;
    // Restarted so the new rate takes effect at once; a field that takes no input has no caret to
    // blink.
    if (m_allowInput)
        StartCaretBlink();
}

void VLD_InputField::set_caretWidth(int32_t value)
{
    if (m_caretWidth == value)
        return;
    m_caretWidth = value;
    MarkCaretGeometryDirty();
}

void VLD_InputField::set_textViewport(Ref<QuarnEngine::RectTransform> value)
{
    if (!QuarnEngine::Object::op_Equality(m_textViewport, value))
        m_textViewport = value;
}

void VLD_InputField::set_textComponent(Ref<VLD_Text> value)
{
    if (!QuarnEngine::Object::op_Equality(m_textComponent, value))
        m_textComponent = value;
}

void VLD_InputField::set_placeholder(Ref<QuarnEngine::UI::Graphic> value)
{
    if (!QuarnEngine::Object::op_Equality(m_placeholder, value))
        m_placeholder = value;
}

void VLD_InputField::set_verticalScrollbar(Ref<QuarnEngine::UI::Scrollbar> value)
{
    using Listener = System::Action<float>;
    // The listener is taken off the old bar first and put on whichever bar is set afterwards.
    // Assigning the same bar again therefore leaves one listener, not two.
    if (m_verticalScrollbar)
        m_verticalScrollbar->get_onValueChanged()->RemoveListener(
            Listener::Bind<&VLD_InputField::OnScrollbarValueChanged>(this));
    if (!QuarnEngine::Object::op_Equality(m_verticalScrollbar, value))
        m_verticalScrollbar = value;
    if (m_verticalScrollbar)
        m_verticalScrollbar->get_onValueChanged()->AddListener(
            Listener::Bind<&VLD_InputField::OnScrollbarValueChanged>(this));
}

void VLD_InputField::set_scrollSensitivity(float value)
{
    if (m_scrollSensitivity == value)
        return;
    m_scrollSensitivity = value;
    MarkCaretGeometryDirty();
}

Color VLD_InputField::get_caretColor()
{
    // Unless a custom colour is switched on, the caret follows the text's own colour; the stored
    // colour also serves when there is no text component.
    if (m_customCaretColor || !m_textComponent)
        return m_caretColor;
    return m_textComponent->get_color();
}

void VLD_InputField::set_caretColor(Color value)
{
    if (m_caretColor.r == value.r && m_caretColor.g == value.g && m_caretColor.b == value.b && m_caretColor.a == value.a)
        return;
    m_caretColor = value;
    MarkCaretGeometryDirty();
}

void VLD_InputField::set_customCaretColor(bool value)
{
    if (m_customCaretColor == value)
        return;
    m_customCaretColor = value;
    MarkCaretGeometryDirty();
}

void VLD_InputField::set_selectionColor(Color value)
{
    if (m_selectionColor.r == value.r && m_selectionColor.g == value.g && m_selectionColor.b == value.b &&
        m_selectionColor.a == value.a)
        return;
    m_selectionColor = value;
    MarkCaretGeometryDirty();
}

// Zero means no limit, and negative values become zero. The limit is tested only when a character
// is inserted: lowering it to 3 on a text of five characters keeps all five and refuses further
// typing.
void VLD_InputField::set_characterLimit(int32_t value)
{
    value = std::max(0, value);
    if (m_characterLimit == value)
        return;
    m_characterLimit = value;
    UpdateLabel();
}

// The size goes to the placeholder as well as the text, so the two match when one replaces the
// other.
void VLD_InputField::set_pointSize(float value)
{
    value = std::max(0.0f, value);
    if (m_globalPointSize == value)
        return;
    m_globalPointSize = value;
    ApplyPointSize(value);
    UpdateLabel();
}

void VLD_InputField::set_fontAsset(Ref<VLD_FontAsset> value)
{
    if (QuarnEngine::Object::op_Equality(m_globalFontAsset, value))
        return;
    m_globalFontAsset = value;
    ApplyFontAsset(value);
    UpdateLabel();
}

void VLD_InputField::set_contentType(VLD_InputContentType value)
{
    if (m_contentType == value)
        return;
    m_contentType = value;
    ApplyContentType();
}

void VLD_InputField::set_lineType(VLD_InputLineType value)
{
    if (m_lineType != value)
    {
        m_lineType = value;
        ApplyWrapModeToText();
    }
    // The presets for Standard and Autocorrected leave the line type open, so a field of those
    // types keeps its content type. Any other preset implies a single line and becomes Custom,
    // even when the line type given is the one already set.
    SetCustomUnlessContentTypeIn({VLD_InputContentType::Standard, VLD_InputContentType::Autocorrected});
}

void VLD_InputField::set_inputType(VLD_InputType value)
{
    if (m_inputType == value)
        return;
    m_inputType = value;
    // A setting changed by hand no longer matches its preset, so the content type becomes Custom.
    // The keyboard, validation and validator setters follow the same rule.
    SetContentTypeCustom();
}

void VLD_InputField::set_keyboardType(int32_t value)
{
    if (m_keyboardType == value)
        return;
    m_keyboardType = value;
    SetContentTypeCustom();
}

void VLD_InputField::set_characterValidation(VLD_CharacterValidation value)
{
    if (m_characterValidation == value)
        return;
    m_characterValidation = value;
    SetContentTypeCustom();
}

void VLD_InputField::set_inputValidator(Ref<VLD_InputValidator> value)
{
    if (QuarnEngine::Object::op_Equality(m_inputValidator, value))
        return;
    m_inputValidator = value;
    SetContentTypeCustom();
}

void VLD_InputField::set_richText(bool value)
{
    m_richText = value;
    ApplyRichTextModeToText();
}

void VLD_InputField::set_asteriskChar(char16_t value)
{
    if (m_asteriskChar == value)
        return;
    m_asteriskChar = value;
    UpdateLabel();
}

Ref<QuarnEngine::Mesh> VLD_InputField::get_mesh()
{
    if (!m_mesh)
        m_mesh = ScriptRuntime::New<QuarnEngine::Mesh>();
    return m_mesh;
}

bool VLD_InputField::get_hideMobileInput()
{
    switch (static_cast<int32_t>(QuarnEngine::Application::get_platform()))
    {
    case kPlatformIPhone:
    case kPlatformAndroid:
    case kPlatformTvOS:
        return m_hideMobileInput;
    default:
        // The stored choice counts only on the three platforms above; elsewhere the getter gives
        // true whatever was set.
        return true;
    }
}

Ref<System::String> VLD_InputField::get_clipboard()
{
    return QuarnEngine::GUIUtility::get_systemCopyBuffer();
}

void VLD_InputField::set_clipboard(Ref<System::String> value)
{
    QuarnEngine::GUIUtility::set_systemCopyBuffer(value);
}

// ---- Content types and the text's settings ----

void VLD_InputField::SetContentTypeCustom()
{
    if (m_contentType != VLD_InputContentType::Custom)
        set_contentType(VLD_InputContentType::Custom);
}

void VLD_InputField::SetCustomUnlessContentTypeIn(std::initializer_list<VLD_InputContentType> allowed)
{
    // The early return saves a pointless switch; the allowed list names the content types that may
    // stay.
    if (m_contentType == VLD_InputContentType::Custom)
        return;
    for (VLD_InputContentType type : allowed)
        if (m_contentType == type)
            return;
    SetContentTypeCustom();
}

// Looks up the content type's row and copies it into the settings. A content type without a row
// leaves all settings as they are.
void VLD_InputField::ApplyContentType()
{
    struct Preset
    {
        bool singleLine;
        VLD_InputType input;
        int32_t keyboard;
        VLD_CharacterValidation validation;
    };
    using V = VLD_CharacterValidation;
    // Rows are found by the number of the content type, so their order must follow the
    // enumeration. The columns are single line, input type, keyboard type and validation: row 3,
    // for instance, is a single line of standard input with keyboard type 2 and the decimal
    // filter.
    static constexpr Preset kPresets[9] = {
        {false, VLD_InputType::Standard, 0, V::None},     {false, VLD_InputType::AutoCorrect, 0, V::None},
        {true, VLD_InputType::Standard, 4, V::Integer},   {true, VLD_InputType::Standard, 2, V::Decimal},
        {true, VLD_InputType::Standard, 1, V::Alphanumeric}, {true, VLD_InputType::Standard, 0, V::PersonName},
        {true, VLD_InputType::Standard, 7, V::EmailAddress}, {true, VLD_InputType::Password, 0, V::None},
        {true, VLD_InputType::Password, 4, V::Digit},
    };
    const int32_t type = static_cast<int32_t>(m_contentType);
    if (type < 0 || type >= 9)
        return;
    const Preset& preset = kPresets[type];
    // False does not force several lines; it leaves the present line type and wrapping alone.
    if (preset.singleLine)
    {
        m_lineType = VLD_InputLineType::SingleLine;
        if (m_textComponent)
            m_textComponent->set_enableWordWrapping(false);
    }
    // The fields are written directly. The setters would switch the content type to Custom and so
    // undo the choice being applied.
    m_inputType = preset.input;
    m_keyboardType = preset.keyboard;
    m_characterValidation = preset.validation;
}

void VLD_InputField::ApplyWrapModeToText()
{
    if (m_textComponent)
        m_textComponent->set_enableWordWrapping(m_lineType != VLD_InputLineType::SingleLine);
}

void VLD_InputField::ApplyRichTextModeToText()
{
    if (m_textComponent)
        m_textComponent->set_richText(m_richText);
}

void VLD_InputField::ApplyPointSize(float size)
{
    // A placeholder may be any graphic; one that is not a text, such as an image, gives null here
    // and is passed over.
    if (Ref<VLD_Text> placeholder = ScriptRuntime::As<VLD_Text>(m_placeholder); placeholder)
        placeholder->set_fontSize(size);
    if (m_textComponent)
        m_textComponent->set_fontSize(size);
}

void VLD_InputField::ApplyFontAsset(const Ref<VLD_FontAsset>& asset)
{
    if (Ref<VLD_Text> placeholder = ScriptRuntime::As<VLD_Text>(m_placeholder); placeholder)
        placeholder->set_font(asset);
    if (m_textComponent)
        m_textComponent->set_font(asset);
}

// ---- Events and the label ----

void VLD_InputField::RaiseValueChanged()
{
    RaiseWithText(m_onValueChanged, *this);
}

void VLD_InputField::RaiseSubmit()
{
    RaiseWithText(m_onSubmit, *this);
}

void VLD_InputField::RaiseEndEdit()
{
    RaiseWithText(m_onEndEdit, *this);
}

void VLD_InputField::RaiseSelect()
{
    RaiseWithText(m_onSelect, *this);
}

void VLD_InputField::RaiseDeselect()
{
    RaiseWithText(m_onDeselect, *this);
}

// The flag set here lets RaiseEndTextSelection run once for a selection that was announced;
// without it the end event stays silent.
void VLD_InputField::RaiseTextSelection()
{
    m_textSelectionRaised = true;
    if (m_onTextSelection)
        m_onTextSelection->Invoke(get_text().Get(), StringAnchorInternal(), StringFocusInternal());
}

void VLD_InputField::RaiseEndTextSelection()
{
    if (!m_textSelectionRaised)
        return;
    // Cleared before the listeners run, so a listener that ends the selection again raises no
    // second event.
    m_textSelectionRaised = false;
    if (m_onEndTextSelection)
        m_onEndTextSelection->Invoke(get_text().Get(), StringAnchorInternal(), StringFocusInternal());
}

// The event comes first, so when a listener replaces the text, the label built afterwards shows
// the final version.
void VLD_InputField::RaiseValueChangedAndUpdateLabel()
{
    RaiseValueChanged();
    UpdateLabel();
}

// The caret and selection mesh is not built here. The field registers for the canvas's next
// graphic rebuild, so several changes in a frame share one rebuild.
void VLD_InputField::MarkCaretGeometryDirty()
{
    QuarnEngine::UI::CanvasUpdateRegistry::RegisterForGraphicRebuild(Ref<QuarnEngine::UI::ICanvasElement>(this));
}

// Builds what is shown from a copy of m_text: the pending composition is put in, a password
// masked, and the suffix appended. None of these reach m_text, so get_text stays free of them.
void VLD_InputField::UpdateLabel()
{
    // The text's dirty-vertices notice calls back here: the label set below must not start another.
    if (!m_textComponent || !m_textComponent->get_font() || m_isUpdatingLabel)
        return;
    m_isUpdatingLabel = true;
    std::u16string shown(ViewOf(m_text));
    const Ref<System::String> composition = QuarnEngine::Input::get_compositionString();
    // The composition appears at the anchor as if typed, though it becomes part of the text only
    // when its characters arrive as input.
    if (!composition.IsNull() && composition->GetLength() > 0)
        shown.insert(static_cast<size_t>(ClampString(m_stringAnchor)), composition->View());
    // Tested after the composition is in and before the suffix is added: the placeholder vanishes
    // as soon as composing starts, and the suffix does not count as text.
    const bool empty = shown.empty();
    // One mask character replaces each code unit, "abc" giving three, so string indices still fit
    // the label.
    if (m_inputType == VLD_InputType::Password)
        shown.assign(shown.size(), m_asteriskChar);
    if (m_placeholder)
        m_placeholder->set_enabled(empty);
    if (!empty)
        ShowCaret();
    // The suffix gives the caret a character to stand on behind the last one, and in an empty
    // field too.
    shown.push_back(Strings::kLabelSuffix);
    m_textComponent->set_text(System::String::New(shown));
    MarkCaretGeometryDirty();
    m_isScrollbarUpdateRequired = true;
    m_isUpdatingLabel = false;
}

void VLD_InputField::OnTextComponentChanged(Ref<System::Object> changed)
{
    if (!m_textComponent || changed.Get() != static_cast<System::Object*>(m_textComponent.Get()) ||
        !QuarnEngine::Application::get_isPlaying())
        return;
    // The string indices lead and the carets follow. After an edit the old carets refer to a
    // layout that no longer exists, so both are looked up again in the new records. The lookup can
    // return the count, hence the clamp.
    m_caretAnchor = ClampCaret(GetCaretPositionFromStringIndex(StringAnchorInternal()));
    m_caretFocus = ClampCaret(GetCaretPositionFromStringIndex(StringFocusInternal()));
}

// ---- The key pump ----

void VLD_InputField::OnUpdateSelected(Ref<BaseEventData> eventData)
{
    if (!m_allowInput)
        return;
    if (!m_processingEvent)
        m_processingEvent = ScriptRuntime::New<QuarnEngine::Event>();
    bool consumed = false;
    bool finished = false;
    // Empties the whole event queue in one update, so several keys pressed within a frame are all
    // handled, in order.
    while (QuarnEngine::Event::PopEvent(m_processingEvent))
    {
        const QuarnEngine::EventType type = m_processingEvent->get_rawType();
        if (type == QuarnEngine::EventType::KeyDown)
        {
            if (KeyPressed(m_processingEvent) == VLD_InputEditResult::Finish)
            {
                // Return, keypad Enter and Escape all end here. The submit event is raised while
                // the field is still active, and events still queued are left unread.
                RaiseSubmit();
                DeactivateInputField();
                UpdateLabel();
                finished = true;
                break;
            }
            consumed = true;
        }
        else if ((type == QuarnEngine::EventType::ValidateCommand || type == QuarnEngine::EventType::ExecuteCommand) &&
                 ViewOf(m_processingEvent->get_commandName()) == Strings::kSelectAllCommand)
        {
            SelectAll();
            consumed = true;
        }
    }
    // The label is rebuilt once for all keys of this update. When editing has finished, the branch
    // above has already done it.
    if (consumed && !finished)
        UpdateLabel();
    if (eventData)
        eventData->Use();
}

// Works in two stages: the switch handles editing and navigation keys and returns, while a key
// that breaks out falls through to be treated as a typed character. So the A key selects all with
// the shortcut modifier and otherwise types its letter.
VLD_InputEditResult VLD_InputField::KeyPressed(Ref<QuarnEngine::Event> evt)
{
    using QuarnEngine::EventModifiers;
    const int32_t modifiers = static_cast<int32_t>(evt->get_modifiers());
    const int32_t platform = static_cast<int32_t>(QuarnEngine::Application::get_platform());
    const bool mac = platform == kPlatformOSXEditor || platform == kPlatformOSXPlayer;
    const int32_t ctrlFlag = static_cast<int32_t>(mac ? EventModifiers::Command : EventModifiers::Control);
    const bool ctrl = (modifiers & ctrlFlag) != 0;
    const bool shift = (modifiers & static_cast<int32_t>(EventModifiers::Shift)) != 0;
    const bool alt = (modifiers & static_cast<int32_t>(EventModifiers::Alt)) != 0;
    // Shortcuts need the modifier alone. AltGr is reported as control plus alt on some keyboards,
    // and the characters typed with it must not trigger copy or paste.
    const bool ctrlOnly = ctrl && !shift && !alt;
    using QuarnEngine::KeyCode;
    switch (static_cast<int32_t>(evt->get_keyCode()))
    {
    case static_cast<int32_t>(KeyCode::Backspace):
        Backspace();
        return VLD_InputEditResult::Continue;
    case static_cast<int32_t>(KeyCode::Delete):
        ForwardDelete();
        return VLD_InputEditResult::Continue;
    case static_cast<int32_t>(KeyCode::Home):
        MoveToStartOfLine(shift, ctrl);
        return VLD_InputEditResult::Continue;
    case static_cast<int32_t>(KeyCode::End):
        MoveToEndOfLine(shift, ctrl);
        return VLD_InputEditResult::Continue;
    case static_cast<int32_t>(KeyCode::A):
        if (ctrlOnly)
        {
            SelectAll();
            return VLD_InputEditResult::Continue;
        }
        break;
    case static_cast<int32_t>(KeyCode::C):
        if (ctrlOnly)
        {
            Copy();
            return VLD_InputEditResult::Continue;
        }
        break;
    case static_cast<int32_t>(KeyCode::V):
        if (ctrlOnly)
        {
            // Pasted text goes in character by character, so each one passes the same filter and
            // length limit as a typed one.
            Append(get_clipboard());
            return VLD_InputEditResult::Continue;
        }
        break;
    case static_cast<int32_t>(KeyCode::X):
        if (ctrlOnly)
        {
            // Copying comes first, because afterwards the selected characters are gone from the
            // text.
            Copy();
            DeleteSelection();
            RaiseValueChangedAndUpdateLabel();
            return VLD_InputEditResult::Continue;
        }
        break;
    case static_cast<int32_t>(KeyCode::Left):
        MoveLeft(shift, ctrl);
        return VLD_InputEditResult::Continue;
    case static_cast<int32_t>(KeyCode::Right):
        MoveRight(shift, ctrl);
        return VLD_InputEditResult::Continue;
    case static_cast<int32_t>(KeyCode::Up):
        MoveUp(shift, true);
        return VLD_InputEditResult::Continue;
    case static_cast<int32_t>(KeyCode::Down):
        MoveDown(shift, true);
        return VLD_InputEditResult::Continue;
    case static_cast<int32_t>(KeyCode::PageUp):
        MovePageUp(shift, true);
        return VLD_InputEditResult::Continue;
    case static_cast<int32_t>(KeyCode::PageDown):
        MovePageDown(shift, true);
        return VLD_InputEditResult::Continue;
    case static_cast<int32_t>(KeyCode::Return):
    case static_cast<int32_t>(KeyCode::KeypadEnter):
        // Only the newline line type turns Return into a line break; the other types, multi-line
        // or not, finish editing.
        if (m_lineType != VLD_InputLineType::MultiLineNewline)
            return VLD_InputEditResult::Finish;
        break;
    case static_cast<int32_t>(KeyCode::Escape):
        // Set before finishing, so the deactivation that follows can tell a cancel from a submit.
        m_wasCanceled = true;
        return VLD_InputEditResult::Finish;
    default:
        break;
    }

    char16_t c = evt->get_character();
    if (!get_multiLine())
    {
        if (c == u'\t' || c == u'\n' || c == u'\r')
            return VLD_InputEditResult::Continue;
        if (c == Strings::kEndOfText)
            c = u'\n';
    }
    else if (c == u'\r' || c == Strings::kEndOfText)
        c = u'\n';
    if (IsValidCharacter(c))
        Append(c);
    // An event without a character still arrives while an input method is composing; the label is
    // rebuilt to show the changed composition.
    if (c == 0 && CompositionLength() > 0)
        UpdateLabel();
    return VLD_InputEditResult::Continue;
}

void VLD_InputField::Copy()
{
    // GetSelectedText reads m_text, which holds the real characters and not the mask, so a
    // password field must not copy from it.
    set_clipboard(m_inputType == VLD_InputType::Password ? System::String::Empty() : GetSelectedText());
}

bool VLD_InputField::IsValidCharacter(char16_t c)
{
    if (c == kDelete)
        return false;
    // Tab and newline are layout characters that a font need not contain, so they pass without
    // asking it.
    if (c == u'\t' || c == u'\n')
        return true;
    if (!m_textComponent || !m_textComponent->get_font())
        return false;
    return m_textComponent->get_font()->HasCharacter(c, true);
}

bool VLD_InputField::IsInPlaceEditing()
{
    // Where an on-screen keyboard is supported, the keyboard does the editing, and both Append
    // methods ignore their input.
    return !QuarnEngine::TouchScreenKeyboard::get_isSupported();
}

// ---- Typing and the filter ----

void VLD_InputField::Append(Ref<System::String> input)
{
    if (m_readOnly || !IsInPlaceEditing() || input.IsNull())
        return;
    // The input is copied first because the inner Append replaces m_text while the loop runs.
    // Control characters other than tab, newline and carriage return are dropped.
    for (char16_t c : std::u16string(input->View()))
        if (c >= u' ' || c == u'\t' || c == u'\n' || c == u'\r')
            Append(c);
}

void VLD_InputField::Append(char16_t input)
{
    if (m_readOnly || !IsInPlaceEditing())
        return;
    // A callback takes the place of the built-in filter entirely. Whichever of them runs may
    // change the character, or return 0 to refuse it.
    if (m_onValidateInput)
        input = m_onValidateInput->Invoke(get_text(), StringAnchorInternal(), input);
    else if (m_characterValidation == VLD_CharacterValidation::CustomValidator)
    {
        // The validator puts the character into the text itself.
        if (ValidateCharacter(get_text(), StringAnchorInternal(), input) == 0)
            return;
        // Insert and its length limit play no part on this path; only the event and the label are
        // left to do.
        RaiseValueChangedAndUpdateLabel();
        return;
    }
    else if (m_characterValidation != VLD_CharacterValidation::None)
        input = ValidateCharacter(get_text(), StringAnchorInternal(), input);
    if (input != 0)
        Insert(input);
}

void VLD_InputField::Insert(char16_t c)
{
    if (m_readOnly)
        return;
    // The selection goes before the limit is tested, so typing over it works in a full field: with
    // limit 5 and "ell" selected in "hello", two characters remain and the new one fits.
    DeleteSelection();
    if (m_characterLimit > 0 && TextLength() >= m_characterLimit)
        return;
    std::u16string text(ViewOf(m_text));
    text.insert(static_cast<size_t>(ClampString(m_stringAnchor)), 1, c);
    m_text = System::String::New(text);
    // The caret moves behind the new character by string index; the caret position follows when
    // the text is laid out again.
    SetBothStrings(StringAnchorInternal() + 1);
    // Only the event is raised here. The label is left to the caller, so a paste of many
    // characters does not rebuild it for each one.
    RaiseValueChanged();
}

// Returns the character to insert, possibly in another case, or 0 to refuse it. A disabled field
// lets everything through. Only the custom validator case changes the field itself.
char16_t VLD_InputField::ValidateCharacter(Ref<System::String> text, int32_t pos, char16_t ch)
{
    if (m_characterValidation == VLD_CharacterValidation::None || !get_enabled())
        return ch;
    const std::u16string_view t = ViewOf(text);
    const int32_t length = static_cast<int32_t>(t.size());
    // Both neighbours are read with clamped indices, so typing at the end of "Ann" gives the last
    // n for both. An empty text counts as following a space, which makes the first letter of a
    // name a capital.
    const char16_t before = length == 0 ? u' ' : t[static_cast<size_t>(std::clamp(pos, 0, length - 1))];
    const char16_t after = length == 0 ? u'\n' : t[static_cast<size_t>(std::clamp(pos + 1, 0, length - 1))];
    const auto spaceOrApostrophe = [](char16_t c) { return c == u' ' || c == Strings::kApostrophe; };
    switch (m_characterValidation)
    {
    case VLD_CharacterValidation::Digit:
        return IsAsciiDigit(ch) ? ch : 0;
    case VLD_CharacterValidation::Integer:
    case VLD_CharacterValidation::Decimal:
        // Nothing may go in front of a leading minus: at position 0 of "-5" digits are refused
        // too.
        if (pos == 0 && !t.empty() && t[0] == u'-')
            return 0;
        if (IsAsciiDigit(ch))
            return ch;
        // The minus must end up first. Either end of the selection at 0 is enough, because the
        // selection is replaced: with "123" selected backwards from 3 to 0, pos is 3, yet the
        // minus lands at index 0.
        if (ch == u'-' && (pos == 0 || StringAnchorInternal() == 0 || StringFocusInternal() == 0))
            return ch;
        // The point passes only in a decimal field whose text does not yet hold the decimal
        // marker.
        if (ch == u'.' && m_characterValidation == VLD_CharacterValidation::Decimal && !Contains(t, Strings::kDecimalPointMarker))
            return ch;
        return 0;
    case VLD_CharacterValidation::Alphanumeric:
        return IsAsciiDigit(ch) || IsAsciiLetter(ch) ? ch : 0;
    case VLD_CharacterValidation::PersonName:
        if (System::Char::IsLetter(ch))
        {
            // Letters are corrected rather than refused: typing "ANNA" into an empty field keeps
            // the first A and lowers the rest, giving "Anna". After an apostrophe the case stays
            // as typed.
            if (System::Char::IsLower(ch) && before == u' ')
                return System::Char::ToUpper(ch);
            if (System::Char::IsUpper(ch) && !spaceOrApostrophe(before))
                return System::Char::ToLower(ch);
            return ch;
        }
        if (ch == u' ')
            return !spaceOrApostrophe(before) && !spaceOrApostrophe(after) ? ch : 0;
        if (ch == Strings::kApostrophe)
            return !spaceOrApostrophe(before) && after != Strings::kApostrophe && !Contains(t, Strings::kApostropheMarker) ? ch : 0;
        return 0;
    case VLD_CharacterValidation::Regex:
        try
        {
            const char16_t one[1] = {ch};
            // The pattern is matched against the single new character, not the whole text, so one
            // that requires three digits in a row would refuse every key.
            return System::Text::RegularExpressions::Regex::IsMatch(System::String::New(std::u16string_view(one, 1)),
                                                                     m_regexValue)
                       ? ch
                       : 0;
        }
        catch (const ScriptRuntime::ManagedException&)
        {
            // A pattern the matcher does not accept lets nothing through.
            return 0;
        }
    case VLD_CharacterValidation::EmailAddress:
        if (IsAsciiDigit(ch) || IsAsciiLetter(ch))
            return ch;
        // One at sign is allowed in the whole text.
        if (ch == u'@' && !Contains(t, u"@"))
            return ch;
        if (Contains(Strings::kEmailSpecialCharacters, std::u16string_view(&ch, 1)))
            return ch;
        // Two points may not stand side by side: after "a." a second point is refused.
        if (ch == u'.' && (t.empty() || (before != u'.' && after != u'.')))
            return ch;
        return 0;
    case VLD_CharacterValidation::CustomValidator:
    {
        // With this mode chosen but no validator set, no character gets in.
        if (!m_inputValidator)
            return 0;
        Ref<System::String> rewritten = text;
        int32_t position = pos;
        // The validator receives text and position by reference and may rewrite both. They are
        // taken over whatever it returns; a result of 0 only makes Append skip the event and the
        // label.
        const char16_t result = m_inputValidator->Validate(rewritten, position, ch);
        m_text = rewritten.IsNull() ? System::String::Empty() : rewritten;
        SetBothStrings(position);
        return result;
    }
    default:
        return 0;
    }
}

// ---- Deleting ----

void VLD_InputField::ReplaceText(std::u16string_view text)
{
    // Raises no event and leaves the label and the selection alone; callers do those afterwards.
    m_text = System::String::New(text);
}

// Removes the selected characters and collapses the selection to its lower end. It raises nothing,
// so callers must announce the change. Does nothing in a read-only field or without a selection.
void VLD_InputField::DeleteSelection()
{
    if (m_readOnly || !HasSelection())
        return;
    const std::u16string_view text = ViewOf(m_text);
    // Cuts from up to, but not including, to: 1 and 4 turn "hello" into "ho". The result is
    // complete before ReplaceText runs, because the view reads from the string being replaced.
    const auto cut = [&](int32_t from, int32_t to)
    {
        from = ClampString(from);
        to = std::max(from, ClampString(to));
        std::u16string result(text.substr(0, static_cast<size_t>(from)));
        result.append(text.substr(static_cast<size_t>(to)));
        ReplaceText(result);
    };
    // Where tags may be edited, or everything is selected, the string indices are used as they
    // are, so parts of tags can be removed.
    if (m_richTextEditingAllowed || m_isSelectAll)
    {
        const int32_t anchor = StringAnchorInternal();
        const int32_t focus = StringFocusInternal();
        cut(std::min(anchor, focus), std::max(anchor, focus));
        if (anchor < focus)
            m_stringFocus = m_stringAnchor;
        else
            m_stringAnchor = m_stringFocus;
        m_isSelectAll = false;
        return;
    }
    // Otherwise the range is taken from the carets, so each end falls on a visible character
    // rather than inside a tag.
    m_stringAnchor = GetStringIndexFromCaretPosition(m_caretAnchor);
    m_stringFocus = GetStringIndexFromCaretPosition(m_caretFocus);
    if (CaretAnchorInternal() < CaretFocusInternal())
    {
        cut(m_stringAnchor, m_stringFocus);
        m_stringFocus = m_stringAnchor;
        m_caretFocus = ClampCaret(CaretAnchorInternal());
    }
    else
    {
        cut(m_stringFocus, m_stringAnchor);
        m_stringAnchor = m_stringFocus;
        m_caretAnchor = ClampCaret(CaretFocusInternal());
    }
}

// Handles what both delete keys share. True means the key is dealt with: the field is read-only,
// or a selection was removed and announced. False leaves a single character for the caller to
// delete.
bool VLD_InputField::SettleDeleteKey()
{
    if (m_readOnly)
        return true;
    if (!HasSelection())
        return false;
    DeleteSelection();
    RaiseValueChangedAndUpdateLabel();
    return true;
}

void VLD_InputField::Backspace()
{
    if (SettleDeleteKey())
        return;
    std::u16string text(ViewOf(m_text));
    if (m_richTextEditingAllowed)
    {
        const int32_t anchor = StringAnchorInternal();
        if (anchor <= 0)
            return;
        // The anchor may lie past the end of the text; then nothing is erased and only the
        // position moves back.
        if (anchor - 1 < static_cast<int32_t>(text.size()))
            text.erase(static_cast<size_t>(anchor - 1), 1);
        ReplaceText(text);
        SetBothStrings(anchor - 1);
        m_isLastKeyBackspace = true;
        RaiseValueChangedAndUpdateLabel();
        return;
    }
    if (CaretAnchorInternal() > 0)
    {
        // Erases the visible character before the caret and steps over tags: in "<b>ab</b>" with
        // caret 1, caret 0 stands for index 3, so the a goes and both tags stay.
        const int32_t at = GetStringIndexFromCaretPosition(CaretAnchorInternal() - 1);
        if (at >= 0 && at < static_cast<int32_t>(text.size()))
            text.erase(static_cast<size_t>(at), 1);
        ReplaceText(text);
        // The string index is looked up in the records of the old layout. That still works because
        // the text before the erased character has not changed.
        SetBothCarets(CaretAnchorInternal() - 1);
        SetBothStrings(GetStringIndexFromCaretPosition(m_caretAnchor));
    }
    m_isLastKeyBackspace = true;
    RaiseValueChangedAndUpdateLabel();
}

void VLD_InputField::ForwardDelete()
{
    if (SettleDeleteKey())
        return;
    std::u16string text(ViewOf(m_text));
    if (m_richTextEditingAllowed)
    {
        const int32_t anchor = StringAnchorInternal();
        if (anchor < 0 || anchor >= TextLength())
            return;
        // The character behind the anchor goes and the anchor stays, so no position needs
        // updating.
        text.erase(static_cast<size_t>(anchor), 1);
        ReplaceText(text);
        RaiseValueChangedAndUpdateLabel();
        return;
    }
    // The last record is the label's suffix, so a caret standing there has nothing after it to
    // delete.
    if (CaretAnchorInternal() >= CharacterCount() - 1)
        return;
    // Moves the string index onto the visible character at the caret, so a tag lying between is
    // skipped and not damaged.
    SetBothStrings(GetStringIndexFromCaretPosition(CaretAnchorInternal()));
    if (m_stringAnchor < static_cast<int32_t>(text.size()))
        text.erase(static_cast<size_t>(m_stringAnchor), 1);
    ReplaceText(text);
    RaiseValueChangedAndUpdateLabel();
}

Ref<System::String> VLD_InputField::GetSelectedText()
{
    if (!HasSelection())
        return System::String::Empty();
    // A selection may run backwards, so its ends are put in order first: anchor 4 and focus 1 in
    // "hello" give "ell".
    const int32_t from = ClampString(std::min(StringAnchorInternal(), StringFocusInternal()));
    const int32_t to = ClampString(std::max(StringAnchorInternal(), StringFocusInternal()));
    return System::String::New(ViewOf(m_text).substr(static_cast<size_t>(from), static_cast<size_t>(to - from)));
}
} // namespace Veldtype
