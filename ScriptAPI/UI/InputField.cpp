/*
 * Runs an editable text field: it holds the string and the two caret ends, takes input, and
 * redraws a text component with a caret and selection. Activation requests raise a flag that
 * LateUpdate acts on, so editing starts at the end of a frame. While editing, characters arrive
 * either as key events through OnUpdateSelected and KeyPressed, or by polling the touch keyboard
 * in LateUpdate; InPlaceEditing decides whether that polling runs. DeactivateInputField closes the
 * session and reports the final text. The caret indices must stay within m_Text, so code that
 * shortens the string also pulls them back.
 */
#include "ScriptAPI/UI/InputField.h"
#include "ScriptAPI/UI/InputFieldInternal.h"

#include "ScriptAPI/Core/Application.h"
#include "ScriptAPI/Core/Screen.h"
#include "ScriptAPI/Core/Time.h"
#include "ScriptAPI/IMGUI/GUIUtility.h"
#include "ScriptAPI/UI/CanvasUpdateRegistry.h"
#include "ScriptAPI/UI/EventSystems/EventSystem.h"
#include "ScriptAPI/UI/EventSystems/MultipleDisplayUtilities.h"
#include "ScriptAPI/UI/LayoutElement.h"
#include "ScriptAPI/UI/SetPropertyUtility.h"
#include "ScriptAPI/UIModule/RectTransformUtility.h"
#include "ScriptAPI/UIModule/UISystemProfilerApi.h"
#include "StandIns/ScriptRuntime/Char.h"

#include <cmath>

namespace QuarnEngine::UI
{
using ScriptRuntime::Ref;

namespace
{
// The fixed strings of the field, in one place.
// Removed from every string set from code (a stray terminator would end the text early elsewhere).
constexpr char16_t kRemovedAlways[] = u"\0";
// Also removed from single-line fields: the line breaks a single line cannot show.
constexpr char16_t kRemovedSingleLine[2][3] = {u"\r\n", u"\n"};
constexpr char16_t kSelectAllCommand[] = u"SelectAll";
constexpr const char* kValueChangedMarker = "InputField.onValueChanged";
constexpr const char* kSubmitMarker = "InputField.onSubmit";

// The platforms whose touch keyboard can hide its own text line (the engine's platform codes).
constexpr int32_t kPlatformIPhone = 8;
constexpr int32_t kPlatformAndroid = 11;
constexpr int32_t kPlatformTvOS = 31;
// Character code 3. KeyPressed and LateUpdate both turn it into a line break, just as they do with
// a carriage return.
constexpr char16_t kEndOfText = 3;

using namespace InputFieldDetail;

// Erases each occurrence in place. After an erase the search goes on from the same index, because
// the rest of the text has moved left into it.
void RemoveAll(std::u16string& text, std::u16string_view what)
{
    // An empty pattern is found at each position and erasing it removes nothing, so without this
    // return the loop would never end.
    if (what.empty())
        return;
    for (size_t at = text.find(what); at != std::u16string::npos; at = text.find(what, at))
        text.erase(at, what.size());
}

} // namespace

void InputField::Ctor()
{
    m_AsteriskChar = u'*';
    m_OnEndEdit = ScriptRuntime::New<SubmitEvent>();
    m_OnValueChanged = ScriptRuntime::New<OnChangeEvent>();
    m_CaretColor = Color{50.0f / 255.0f, 50.0f / 255.0f, 50.0f / 255.0f, 1.0f};
    m_SelectionColor = Color{168.0f / 255.0f, 206.0f / 255.0f, 1.0f, 192.0f / 255.0f};
    m_Text = System::String::Empty();
    m_CaretBlinkRate = 0.85f;
    m_CaretWidth = 1;
    m_OriginalText = System::String::Empty();
    m_ProcessingEvent = ScriptRuntime::New<Event>();
    Selectable::Ctor();
    EnforceTextHOverflow();
}

Ref<Mesh> InputField::get_mesh()
{
    // The mesh is made on first use, and made again after OnDisable has destroyed it.
    if (!IsAlive(m_Mesh))
        m_Mesh = ScriptRuntime::New<Mesh>();
    return m_Mesh;
}

Ref<TextGenerator> InputField::get_cachedInputTextGenerator()
{
    if (m_InputTextCache.IsNull())
        m_InputTextCache = ScriptRuntime::New<TextGenerator>();
    return m_InputTextCache;
}

bool InputField::get_shouldHideMobileInput()
{
    // The stored choice counts on the three platforms tested here; elsewhere the answer is true
    // whatever was set.
    const int32_t platform = static_cast<int32_t>(Application::get_platform());
    if (platform == kPlatformIPhone || platform == kPlatformAndroid || platform == kPlatformTvOS)
        return m_HideMobileInput;
    return true;
}

void InputField::set_shouldHideMobileInput(bool value)
{
    SetIfChanged(m_HideMobileInput, value);
}

bool InputField::get_shouldActivateOnSelect()
{
    // On tvOS selecting the field only highlights it. Editing then starts from OnSubmit or a click
    // instead.
    return static_cast<int32_t>(Application::get_platform()) != kPlatformTvOS;
}

void InputField::set_caretBlinkRate(float value)
{
    // A running blink has to pick up the new rate at once. When the field is not being edited
    // there is nothing to restart, and the stored rate is used later.
    if (SetIfChanged(m_CaretBlinkRate, value) && m_AllowInput)
        SetCaretActive();
}

void InputField::set_caretWidth(int32_t value)
{
    if (SetIfChanged(m_CaretWidth, value))
        MarkGeometryAsDirty();
}

void InputField::set_textComponent(Ref<Text> value)
{
    if (Object::op_Equality(m_TextComponent, value))
        return;
    // The callbacks must come off the old component before the field is overwritten, or the old
    // text would go on triggering label and geometry updates here.
    if (IsAlive(m_TextComponent))
        UnregisterTextCallbacks(m_TextComponent);
    m_TextComponent = value;
    EnforceTextHOverflow();
    if (IsAlive(m_TextComponent))
        RegisterTextCallbacks(m_TextComponent);
}

void InputField::set_placeholder(Ref<Graphic> value)
{
    SetIfChanged(m_Placeholder, value);
}

Color InputField::get_caretColor()
{
    // Until the custom colour is switched on, the caret follows the text's colour, and a value
    // given to set_caretColor is stored without being shown.
    return m_CustomCaretColor ? m_CaretColor : m_TextComponent->get_color();
}

void InputField::set_caretColor(Color value)
{
    if (PropertySet::SetColor(m_CaretColor, value))
        MarkGeometryAsDirty();
}

void InputField::set_customCaretColor(bool value)
{
    if (m_CustomCaretColor == value)
        return;
    m_CustomCaretColor = value;
    MarkGeometryAsDirty();
}

void InputField::set_selectionColor(Color value)
{
    if (PropertySet::SetColor(m_SelectionColor, value))
        MarkGeometryAsDirty();
}

void InputField::set_onEndEdit(Ref<SubmitEvent> value)
{
    SetIfChanged(m_OnEndEdit, value);
}

void InputField::set_onValueChanged(Ref<OnChangeEvent> value)
{
    SetIfChanged(m_OnValueChanged, value);
}

void InputField::set_onValidateInput(Ref<OnValidateInput> value)
{
    SetIfChanged(m_OnValidateInput, value);
}

void InputField::set_characterLimit(int32_t value)
{
    // A negative limit is stored as 0, and the length checks read 0 as no limit: -5 becomes 0, and
    // the text may then have any length.
    if (!SetIfChanged(m_CharacterLimit, std::max(0, value)))
        return;
    UpdateLabel();
    if (!m_Keyboard.IsNull())
        m_Keyboard->set_characterLimit(value);
}

void InputField::set_contentType(ContentType value)
{
    if (SetIfChanged(m_ContentType, value))
        EnforceContentType();
}

void InputField::set_lineType(LineType value)
{
    if (!SetIfChanged(m_LineType, value))
        return;
    // Standard and Autocorrected are the two presets that leave the line type open, so they
    // survive this change. With another preset, such as the integer one, the field turns into
    // Custom because it no longer matches its preset.
    SetToCustomIfContentTypeIsNot({ContentType::Standard, ContentType::Autocorrected});
    EnforceTextHOverflow();
}

void InputField::set_inputType(InputType value)
{
    if (SetIfChanged(m_InputType, value))
        SetToCustom();
}

void InputField::set_keyboardType(TouchScreenKeyboardType value)
{
    if (SetIfChanged(m_KeyboardType, value))
        SetToCustom();
}

void InputField::set_characterValidation(CharacterValidation value)
{
    if (SetIfChanged(m_CharacterValidation, value))
        SetToCustom();
}

void InputField::set_asteriskChar(char16_t value)
{
    if (SetIfChanged(m_AsteriskChar, value))
        UpdateLabel();
}

Ref<System::String> InputField::get_clipboard()
{
    return GUIUtility::get_systemCopyBuffer();
}

void InputField::set_clipboard(Ref<System::String> value)
{
    GUIUtility::set_systemCopyBuffer(value);
}

void InputField::SetToCustom()
{
    // Called after one setting is changed by hand, so that the content type no longer claims a
    // preset the fields do not match.
    if (m_ContentType != ContentType::Custom)
        set_contentType(ContentType::Custom);
}

void InputField::SetToCustomIfContentTypeIsNot(std::initializer_list<ContentType> allowed)
{
    if (m_ContentType == ContentType::Custom)
        return;
    for (ContentType type : allowed)
        if (m_ContentType == type)
            return;
    SetToCustom();
}

// Copies the settings of the current content type into the separate fields. They are written
// directly because set_inputType, set_keyboardType and set_characterValidation call SetToCustom,
// which would throw away the content type being applied.
void InputField::EnforceContentType()
{
    struct Preset
    {
        // False leaves m_LineType as the user set it; true forces a single line.
        bool setsLine;
        InputType input;
        TouchScreenKeyboardType keyboard;
        CharacterValidation validation;
    };
    using K = TouchScreenKeyboardType;
    using V = CharacterValidation;
    // The row number is the numeric value of ContentType, so the rows must stay in the order of
    // that enum, and a new preset needs its own row and a larger bound in the check below.
    static constexpr Preset kPresets[9] = {
        {false, InputType::Standard, K::Default, V::None},
        {false, InputType::AutoCorrect, K::Default, V::None},
        {true, InputType::Standard, K::NumberPad, V::Integer},
        {true, InputType::Standard, K::NumbersAndPunctuation, V::Decimal},
        {true, InputType::Standard, K::ASCIICapable, V::Alphanumeric},
        {true, InputType::Standard, K::NamePhonePad, V::Name},
        {true, InputType::Standard, K::EmailAddress, V::EmailAddress},
        {true, InputType::Password, K::Default, V::None},
        {true, InputType::Password, K::NumberPad, V::Integer},
    };
    const int32_t type = static_cast<int32_t>(m_ContentType);
    // A value without a row, or one out of range, leaves the separate fields untouched; only the
    // overflow mode is refreshed.
    if (type >= 0 && type < 9)
    {
        const Preset& preset = kPresets[type];
        if (preset.setsLine)
            m_LineType = LineType::SingleLine;
        m_InputType = preset.input;
        m_KeyboardType = preset.keyboard;
        m_CharacterValidation = preset.validation;
    }
    EnforceTextHOverflow();
}

void InputField::EnforceTextHOverflow()
{
    if (!IsAlive(m_TextComponent))
        return;
    // Several lines wrap at the edge of the text's rectangle. A single line must run past it
    // instead, or long text would break onto a second line.
    m_TextComponent->set_horizontalOverflow(get_multiLine() ? HorizontalWrapMode::Wrap : HorizontalWrapMode::Overflow);
}

void InputField::RegisterTextCallbacks(const Ref<Text>& text)
{
    // Made here rather than by the constructor, which a loaded component may never run.
    if (m_LabelCallback.IsNull())
    {
        // The three delegates are kept in fields because UnregisterTextCallbacks has to hand back
        // the same objects. They capture a plain this pointer, so they must be taken off the text
        // before this field goes away.
        m_LabelCallback = System::Action<>::FromLambda([this] { UpdateLabel(); });
        m_GeometryCallback = System::Action<>::FromLambda([this] { MarkGeometryAsDirty(); });
        m_MaterialCallback = System::Action<>::FromLambda([this] { UpdateCaretMaterial(); });
    }
    text->RegisterDirtyVerticesCallback(m_LabelCallback);
    text->RegisterDirtyVerticesCallback(m_GeometryCallback);
    text->RegisterDirtyMaterialCallback(m_MaterialCallback);
}

void InputField::UnregisterTextCallbacks(const Ref<Text>& text)
{
    // No delegates means nothing was ever registered, so there is nothing to take off.
    if (m_LabelCallback.IsNull())
        return;
    text->UnregisterDirtyVerticesCallback(m_LabelCallback);
    text->UnregisterDirtyVerticesCallback(m_GeometryCallback);
    text->UnregisterDirtyMaterialCallback(m_MaterialCallback);
}

// Queues this field with the canvas registry instead of building the mesh now. The registry later
// calls Rebuild, so several changes before that need just one build.
void InputField::MarkGeometryAsDirty()
{
    CanvasUpdateRegistry::RegisterForGraphicRebuild(Ref<ICanvasElement>(this));
}

void InputField::Rebuild(CanvasUpdate update)
{
    // The registry goes through several stages; the caret and selection mesh is built in this one
    // and the others are ignored.
    if (update == CanvasUpdate::LatePreRender)
        UpdateGeometry();
}

float InputField::get_preferredWidth()
{
    if (!IsAlive(m_TextComponent))
        return 0.0f;
    // Zero extents ask for the width with no box to fit into. The generator measures in pixels, so
    // the result is divided by the pixels per unit: 200 pixels at 2 per unit give 100.
    const TextGenerationSettings settings = m_TextComponent->GetGenerationSettings(Vector2{0.0f, 0.0f});
    return m_TextComponent->get_cachedTextGeneratorForLayout()->GetPreferredWidth(m_Text, settings) /
           m_TextComponent->get_pixelsPerUnit();
}

float InputField::get_preferredHeight()
{
    if (!IsAlive(m_TextComponent))
        return 0.0f;
    // The height depends on where lines wrap, so the present width of the text's rectangle goes
    // into the measurement.
    const float width = m_TextComponent->get_rectTransform()->get_rect().get_size().x;
    const TextGenerationSettings settings = m_TextComponent->GetGenerationSettings(Vector2{width, 0.0f});
    return m_TextComponent->get_cachedTextGeneratorForLayout()->GetPreferredHeight(m_Text, settings) /
           m_TextComponent->get_pixelsPerUnit();
}

void InputField::OnEnable()
{
    Selectable::OnEnable();
    if (m_Text.IsNull())
        m_Text = System::String::Empty();
    // Starts with the whole string as the visible range.
    m_DrawStart = 0;
    m_DrawEnd = TextLength();
    UpdateCaretMaterial();
    if (IsAlive(m_TextComponent))
    {
        RegisterTextCallbacks(m_TextComponent);
        UpdateLabel();
    }
}

void InputField::OnDisable()
{
    m_BlinkCoroutine.Reset();
    // Ends a running edit first, while the text component is still connected. This also queues a
    // geometry rebuild, which is why the unregistering from the registry has to come after it.
    DeactivateInputField();
    if (IsAlive(m_TextComponent))
        UnregisterTextCallbacks(m_TextComponent);
    CanvasUpdateRegistry::UnregisterForRebuild(Ref<ICanvasElement>(this));
    if (IsAlive(m_CachedInputRenderer))
        m_CachedInputRenderer->Clear();
    if (IsAlive(m_Mesh))
        Object::DestroyImmediate(m_Mesh);
    // Dropping the reference lets get_mesh build a new mesh when the field is enabled again.
    m_Mesh.Reset();
    Selectable::OnDisable();
}

// ---- The string and the caret model ----

Ref<System::String> InputField::CompositionString()
{
    // The input module's own input source goes first, so a replaced source also supplies the text
    // being composed. The engine's global input is the fallback when there is no event system or
    // module.
    Ref<EventSystem> system = EventSystem::get_current();
    if (IsAlive(system) && IsAlive(system->get_currentInputModule()))
        return system->get_currentInputModule()->get_input()->get_compositionString();
    return Input::get_compositionString();
}

int32_t InputField::CompositionLength()
{
    Ref<System::String> composition = CompositionString();
    return composition.IsNull() ? 0 : composition->GetLength();
}

Ref<BaseInput> InputField::CurrentInput()
{
    Ref<EventSystem> system = EventSystem::get_current();
    if (IsAlive(system) && IsAlive(system->get_currentInputModule()))
        return system->get_currentInputModule()->get_input();
    return {};
}

void InputField::SetAnchorIndex(int32_t value)
{
    // Any index is accepted and pulled into the string: with 3 characters, 10 becomes 3 and -1
    // becomes 0. An index equal to the length is valid and puts the caret after the last
    // character.
    m_CaretPosition = std::clamp(value, 0, TextLength());
}

void InputField::SetFocusIndex(int32_t value)
{
    m_CaretSelectPosition = std::clamp(value, 0, TextLength());
}

int32_t InputField::get_caretPosition()
{
    return FocusIndex();
}

void InputField::set_caretPosition(int32_t value)
{
    // Setting both ends to the same index clears the selection and leaves a bare caret.
    set_selectionAnchorPosition(value);
    set_selectionFocusPosition(value);
}

int32_t InputField::get_selectionAnchorPosition()
{
    return AnchorIndex();
}

void InputField::set_selectionAnchorPosition(int32_t value)
{
    // While an input method is composing text, moves from outside are ignored, for the anchor here
    // and for the focus below.
    if (CompositionLength() != 0)
        return;
    SetAnchorIndex(value);
}

int32_t InputField::get_selectionFocusPosition()
{
    return FocusIndex();
}

void InputField::set_selectionFocusPosition(int32_t value)
{
    if (CompositionLength() != 0)
        return;
    SetFocusIndex(value);
}

// True when edits are made in the field itself, either because there is no touch keyboard or
// because the open one allows it. When false, LateUpdate takes the text from the keyboard.
bool InputField::InPlaceEditing()
{
    return !TouchScreenKeyboard::get_isSupported() || m_TouchKeyboardAllowsInPlaceEditing;
}

// Filters the new string, stores it, then brings the keyboard, caret, listeners and label into
// line with it. The filters run in order: unwanted characters go first, then either per-character
// validation or a plain cut to the limit.
void InputField::SetText(Ref<System::String> value, bool notify)
{
    if (!m_Text.IsNull() && !value.IsNull() && m_Text->View() == value->View())
        return;
    if (m_Text.IsNull() && value.IsNull())
        return;
    std::u16string text(ViewOf(value));
    // The length is given explicitly because a view built from the bare pointer would stop at the
    // terminator and be empty.
    RemoveAll(text, std::u16string_view(kRemovedAlways, 1));
    if (m_LineType == LineType::SingleLine)
        for (const char16_t* removed : kRemovedSingleLine)
            RemoveAll(text, removed);

    if (!m_OnValidateInput.IsNull() || m_CharacterValidation != CharacterValidation::None)
    {
        // The field holds an empty string while the characters are checked, so a validation
        // callback that reads it does not see the old text.
        m_Text = System::String::Empty();
        const int32_t length = static_cast<int32_t>(text.size());
        m_CaretPosition = m_CaretSelectPosition = length;
        // The limit counts characters read, not characters kept. With a limit of 3 and a callback
        // that rejects letters, "a1b2" is read as far as "a1b" and gives "1".
        const int32_t n = m_CharacterLimit > 0 ? std::min(m_CharacterLimit, length) : length;
        std::u16string built;
        for (int32_t i = 0; i < n; ++i)
        {
            const Ref<System::String> current = Make(built);
            // Each character is judged against the text accepted so far, at its end. A callback,
            // if set, replaces the built-in validation; either may change the character or return
            // 0 to drop it.
            const char16_t c = m_OnValidateInput.IsNull()
                                   ? Validate(current, static_cast<int32_t>(built.size()), text[static_cast<size_t>(i)])
                                   : m_OnValidateInput->Invoke(current, static_cast<int32_t>(built.size()),
                                                               text[static_cast<size_t>(i)]);
            if (c != 0)
                built.push_back(c);
        }
        m_Text = Make(built);
    }
    else
    {
        if (m_CharacterLimit > 0 && static_cast<int32_t>(text.size()) > m_CharacterLimit)
            text.resize(static_cast<size_t>(m_CharacterLimit));
        m_Text = Make(text);
    }
    if (!m_Keyboard.IsNull())
        m_Keyboard->set_text(m_Text);
    // Pulls the caret back into the shorter text. With 3 characters left, anchor 1 and focus 5
    // become 1 and 3, while an anchor of 5 takes both ends to 3.
    if (TextLength() < m_CaretPosition)
        m_CaretPosition = m_CaretSelectPosition = TextLength();
    else if (TextLength() < m_CaretSelectPosition)
        m_CaretSelectPosition = TextLength();
    if (notify)
        SendOnValueChanged();
    UpdateLabel();
}

void InputField::SendOnValueChanged()
{
    UISystemProfilerApi::AddMarker(System::String::FromUtf8(kValueChangedMarker), Ref<QuarnEngine::Object>(this));
    if (!m_OnValueChanged.IsNull())
        m_OnValueChanged->Invoke(m_Text.Get());
}

// Invokes m_OnEndEdit whenever DeactivateInputField reports the end of an edit, including one that
// was cancelled.
void InputField::SendOnSubmit()
{
    UISystemProfilerApi::AddMarker(System::String::FromUtf8(kSubmitMarker), Ref<QuarnEngine::Object>(this));
    if (!m_OnEndEdit.IsNull())
        m_OnEndEdit->Invoke(m_Text.Get());
}

void InputField::UpdateTouchKeyboardFromEditChanges()
{
    // With in-place editing the field changes the string itself, so the open keyboard has to be
    // told; otherwise it would keep the old text.
    if (!m_Keyboard.IsNull() && InPlaceEditing())
        m_Keyboard->set_text(m_Text);
}

// ---- Keys ----

InputField::EditState InputField::KeyPressed(Ref<Event> evt)
{
    const int32_t modifiers = static_cast<int32_t>(evt->get_modifiers());
    const bool ctrl = (modifiers & static_cast<int32_t>(EventModifiers::Control)) != 0;
    const bool shift = (modifiers & static_cast<int32_t>(EventModifiers::Shift)) != 0;
    const bool alt = (modifiers & static_cast<int32_t>(EventModifiers::Alt)) != 0;
    // Shortcuts need Ctrl alone. Ctrl with Alt, which Windows reports for AltGr, falls through to
    // the character code below, so characters typed that way still arrive.
    const bool ctrlOnly = ctrl && !alt && !shift;
    const int32_t key = static_cast<int32_t>(evt->get_keyCode());
    switch (key)
    {
    case static_cast<int32_t>(KeyCode::Backspace):
        Backspace();
        return EditState::Continue;
    case static_cast<int32_t>(KeyCode::Delete):
        ForwardSpace();
        return EditState::Continue;
    case static_cast<int32_t>(KeyCode::Return):
    case static_cast<int32_t>(KeyCode::KeypadEnter):
        // Enter ends the edit in the other two line modes. In this one it breaks out of the switch
        // and is added as a line break below.
        if (m_LineType != LineType::MultiLineNewline)
            return EditState::Finish;
        break;
    case static_cast<int32_t>(KeyCode::Escape):
        // Must be set before Finish is returned, because DeactivateInputField reads it to decide
        // whether to put the original text back.
        m_WasCanceled = true;
        return EditState::Finish;
    case static_cast<int32_t>(KeyCode::A):
        if (ctrlOnly)
        {
            SelectAll();
            return EditState::Continue;
        }
        break;
    case static_cast<int32_t>(KeyCode::C):
        if (ctrlOnly)
        {
            // A password field never hands out its selected text, but the clipboard is still
            // written, so what it held before is replaced.
            set_clipboard(m_InputType != InputType::Password ? GetSelectedString() : System::String::Empty());
            return EditState::Continue;
        }
        break;
    case static_cast<int32_t>(KeyCode::V):
        if (ctrlOnly)
        {
            Append(get_clipboard());
            UpdateLabel();
            return EditState::Continue;
        }
        break;
    case static_cast<int32_t>(KeyCode::X):
        if (ctrlOnly)
        {
            // The selection has to be copied before Delete removes it.
            set_clipboard(m_InputType != InputType::Password ? GetSelectedString() : System::String::Empty());
            Delete();
            UpdateTouchKeyboardFromEditChanges();
            SendOnValueChanged();
            UpdateLabel();
            return EditState::Continue;
        }
        break;
    case static_cast<int32_t>(KeyCode::Up):
        MoveUp(shift, true);
        return EditState::Continue;
    case static_cast<int32_t>(KeyCode::Down):
        MoveDown(shift, true);
        return EditState::Continue;
    case static_cast<int32_t>(KeyCode::Right):
        MoveRight(shift, ctrl);
        return EditState::Continue;
    case static_cast<int32_t>(KeyCode::Left):
        MoveLeft(shift, ctrl);
        return EditState::Continue;
    case static_cast<int32_t>(KeyCode::Home):
        MoveTextStart(shift);
        return EditState::Continue;
    case static_cast<int32_t>(KeyCode::End):
        MoveTextEnd(shift);
        return EditState::Continue;
    default:
        break;
    }

    char16_t c = evt->get_character();
    // A single-line field swallows these characters here, so Tab adds nothing to it.
    if (!get_multiLine() && (c == u'\t' || c == u'\r' || c == u'\n'))
        return EditState::Continue;
    if (c == u'\r' || c == kEndOfText)
        c = u'\n';
    if (IsValidChar(c))
        Append(c);
    // During composition a key can arrive without a character. The string does not change, but the
    // label is refreshed for the text being composed.
    if (c == 0 && CompositionLength() > 0)
        UpdateLabel();
    return EditState::Continue;
}

bool InputField::IsValidChar(char16_t c)
{
    if (c == 127)
        return false;
    // Tab and line break are accepted without asking the font, since they need no glyph. Other
    // characters must exist in the font, so without a text component or font they are refused.
    if (c == u'\t' || c == u'\n')
        return true;
    return IsAlive(m_TextComponent) && IsAlive(m_TextComponent->get_font()) && m_TextComponent->get_font()->HasCharacter(c);
}

void InputField::OnUpdateSelected(Ref<BaseEventData> eventData)
{
    if (!m_AllowInput)
        return;
    if (m_ProcessingEvent.IsNull())
        m_ProcessingEvent = ScriptRuntime::New<Event>();
    bool consumed = false;
    // Empties the event queue into one reused event object. A key that finishes the edit stops the
    // loop, and events behind it stay in the queue.
    while (Event::PopEvent(m_ProcessingEvent))
    {
        const EventType type = m_ProcessingEvent->get_rawType();
        if (type == EventType::KeyDown)
        {
            consumed = true;
            if (KeyPressed(m_ProcessingEvent) == EditState::Finish)
            {
                DeactivateInputField();
                break;
            }
        }
        else if ((type == EventType::ValidateCommand || type == EventType::ExecuteCommand) &&
                 ViewOf(m_ProcessingEvent->get_commandName()) == kSelectAllCommand)
        {
            SelectAll();
            consumed = true;
        }
    }
    // One refresh serves the whole batch of events.
    if (consumed)
        UpdateLabel();
    // Marks the event as used whenever the field is being edited, even if no key was handled.
    eventData->Use();
}

// ---- Activation and the touch keyboard ----

void InputField::ActivateInputField()
{
    if (!IsAlive(m_TextComponent) || !IsAlive(m_TextComponent->get_font()) || !IsActive() || !IsInteractable())
        return;
    // Already editing, but the keyboard has been put away: bring it back with the current text
    // instead of starting a new session.
    if (m_AllowInput && !m_Keyboard.IsNull() && !m_Keyboard->get_active())
    {
        m_Keyboard->set_active(true);
        m_Keyboard->set_text(m_Text);
    }
    // Only a request. LateUpdate starts the session, or just clears the flag if one is already
    // running.
    m_ShouldActivateNextUpdate = true;
}

void InputField::ActivateInputFieldInternal()
{
    Ref<EventSystem> system = EventSystem::get_current();
    if (!IsAlive(system))
        return;
    if (!Object::op_Equality(system->get_currentSelectedGameObject(), get_gameObject()))
        system->SetSelectedGameObject(get_gameObject());
    if (TouchScreenKeyboard::get_isSupported())
    {
        Ref<BaseInput> input = CurrentInput();
        // Whether the keyboard hides its own text line is set before it is opened.
        if (IsAlive(input) && input->get_touchSupported())
            TouchScreenKeyboard::set_hideInput(get_shouldHideMobileInput());
        m_Keyboard = TouchScreenKeyboard::Open(m_Text, m_KeyboardType, m_InputType == InputType::AutoCorrect,
                                               get_multiLine(), m_InputType == InputType::Password, false,
                                               System::String::Empty(), m_CharacterLimit);
        // Stored because InPlaceEditing consults it for the rest of the session.
        m_TouchKeyboardAllowsInPlaceEditing = TouchScreenKeyboard::get_isInPlaceEditingAllowed();
        MoveTextEnd(false);
    }
    else
    {
        if (Ref<BaseInput> input = CurrentInput(); IsAlive(input))
            input->set_imeCompositionMode(IMECompositionMode::On);
        OnFocus();
    }
    m_AllowInput = true;
    // The text to return to if this session is cancelled.
    m_OriginalText = m_Text;
    m_WasCanceled = false;
    SetCaretVisible();
    UpdateLabel();
}

void InputField::DeactivateInputField()
{
    // With the flag cleared just below, a second call, for example from OnDisable after a
    // deselect, stops here and the end of the edit is not reported twice.
    if (!m_AllowInput)
        return;
    m_HasDoneFocusTransition = false;
    m_AllowInput = false;
    if (IsAlive(m_Placeholder))
        m_Placeholder->set_enabled(System::String::IsNullOrEmpty(m_Text.Get()));
    if (IsAlive(m_TextComponent) && IsInteractable())
    {
        // The original text goes back before the event is sent, so listeners to the end of the
        // edit receive it and not the abandoned text.
        if (m_WasCanceled)
            set_text(m_OriginalText);
        SendOnSubmit();
        if (!m_Keyboard.IsNull())
        {
            m_Keyboard->set_active(false);
            m_Keyboard.Reset();
        }
        m_CaretPosition = m_CaretSelectPosition = 0;
        if (Ref<BaseInput> input = CurrentInput(); IsAlive(input))
            input->set_imeCompositionMode(IMECompositionMode::Auto);
    }
    MarkGeometryAsDirty();
}

void InputField::OnSelect(Ref<BaseEventData> eventData)
{
    Selectable::OnSelect(eventData);
    if (get_shouldActivateOnSelect())
        ActivateInputField();
}

void InputField::OnPointerClick(Ref<PointerEventData> eventData)
{
    if (eventData->get_button() != PointerEventData::InputButton::Left)
        return;
    ActivateInputField();
}

void InputField::OnSubmit(Ref<BaseEventData>)
{
    if (!IsActive() || !IsInteractable())
        return;
    // Waits for LateUpdate like a click does, and does nothing when the field is already being
    // edited.
    if (!m_AllowInput)
        m_ShouldActivateNextUpdate = true;
}

void InputField::OnDeselect(Ref<BaseEventData> eventData)
{
    DeactivateInputField();
    Selectable::OnDeselect(eventData);
}

// Turns the keyboard's start and length into the two caret ends: start 2 and length 3 give anchor
// 2 and focus 5. The label and blink time are touched only if an end really moved.
void InputField::UpdateCaretFromKeyboard()
{
    const RangeInt selection = m_Keyboard->get_selection();
    const int32_t start = selection.start;
    const int32_t end = selection.start + selection.length;
    bool changed = false;
    if (AnchorIndex() != start)
    {
        changed = true;
        m_CaretPosition = std::clamp(start, 0, TextLength());
    }
    if (FocusIndex() != end)
    {
        changed = true;
        m_CaretSelectPosition = std::clamp(end, 0, TextLength());
    }
    if (changed)
    {
        m_BlinkStartTime = Time::get_unscaledTime();
        UpdateLabel();
    }
}

void InputField::LateUpdate()
{
    if (m_ShouldActivateNextUpdate)
    {
        if (!m_AllowInput)
        {
            ActivateInputFieldInternal();
            // Cleared after the call and not before it, because selecting the object in there can
            // lead to OnSelect, which raises the flag again.
            m_ShouldActivateNextUpdate = false;
            return;
        }
        m_ShouldActivateNextUpdate = false;
    }
    AssignPositioningIfNeeded();
    // With in-place editing the text comes from key events, so the keyboard is not polled.
    if (!m_AllowInput || InPlaceEditing())
        return;
    if (m_Keyboard.IsNull())
    {
        OnDeselect({});
        return;
    }
    // Keeps the keyboard object alive for the status checks at the end, since a change listener
    // may end the edit and reset m_Keyboard.
    Ref<TouchScreenKeyboard> keyboard = m_Keyboard;
    if (keyboard->get_status() != TouchScreenKeyboard::Status::Visible)
    {
        // The keyboard has closed, so its last text is taken over in full before the edit ends
        // below.
        if (!m_ReadOnly)
            set_text(keyboard->get_text());
    }
    else
    {
        const Ref<System::String> typed = keyboard->get_text();
        // With equal text only the selection is synchronised. If m_HideMobileInput is set the
        // field's selection goes to the keyboard, otherwise the keyboard's comes here.
        if (ViewOf(m_Text) == ViewOf(typed))
        {
            if (m_HideMobileInput && keyboard->get_canSetSelection())
            {
                // The keyboard wants the lower end and a length, whichever way the selection was
                // made: anchor 5 and focus 2 give start 2 and length 3.
                const int32_t start = std::min(AnchorIndex(), FocusIndex());
                const int32_t length = std::abs(FocusIndex() - AnchorIndex());
                keyboard->set_selection(RangeInt{start, length});
            }
            else if (!m_HideMobileInput && keyboard->get_canGetSelection())
                UpdateCaretFromKeyboard();
        }
        else if (m_ReadOnly)
            keyboard->set_text(m_Text);
        else
        {
            // Rebuilds the typed text from its first character on each change, passing each one
            // through validation as SetText does.
            std::u16string built;
            for (char16_t c : std::u16string(ViewOf(typed)))
            {
                if (c == u'\r' || c == kEndOfText)
                    c = u'\n';
                const Ref<System::String> current = Make(built);
                if (!m_OnValidateInput.IsNull())
                    c = m_OnValidateInput->Invoke(current, static_cast<int32_t>(built.size()), c);
                else if (m_CharacterValidation != CharacterValidation::None)
                    c = Validate(current, static_cast<int32_t>(built.size()), c);
                // Tested after validation, so a callback that drops the line break also prevents
                // the submit. Otherwise the text before the break is kept: "ab" followed by a
                // break ends the edit with "ab".
                if (m_LineType == LineType::MultiLineSubmit && c == u'\n')
                {
                    m_Text = current;
                    keyboard->set_text(m_Text);
                    OnDeselect({});
                    return;
                }
                if (c != 0)
                    built.push_back(c);
            }
            // Here the limit applies to the characters that passed validation.
            if (m_CharacterLimit > 0 && static_cast<int32_t>(built.size()) > m_CharacterLimit)
                built.resize(static_cast<size_t>(m_CharacterLimit));
            m_Text = Make(built);
            if (keyboard->get_canGetSelection())
                UpdateCaretFromKeyboard();
            else
                m_CaretPosition = m_CaretSelectPosition = TextLength();
            // Written back only when filtering changed something, so that the keyboard shows what
            // was accepted.
            if (ViewOf(m_Text) != ViewOf(typed))
                keyboard->set_text(m_Text);
            SendOnValueChanged();
            UpdateLabel();
        }
    }
    if (keyboard->get_status() == TouchScreenKeyboard::Status::Visible)
        return;
    // A cancelled keyboard counts like Escape: OnDeselect then restores the original text, even
    // though the keyboard's last text was taken over above.
    if (keyboard->get_status() == TouchScreenKeyboard::Status::Canceled)
        m_WasCanceled = true;
    OnDeselect({});
}

void InputField::DoStateTransition(SelectionState state, bool instant)
{
    // The first press passes through as Pressed and sets the flag. From then on each state is
    // shown as Selected, so the field keeps its focused look until DeactivateInputField clears the
    // flag.
    if (m_HasDoneFocusTransition)
        state = SelectionState::Selected;
    else if (state == SelectionState::Pressed)
        m_HasDoneFocusTransition = true;
    Selectable::DoStateTransition(state, instant);
}
} // namespace QuarnEngine::UI
