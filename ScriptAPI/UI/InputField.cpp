#include "ScriptAPI/UI/InputField.h"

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
constexpr char16_t kNameApostrophe = u'\'';
constexpr char16_t kEmailSpecialCharacters[] = u"!#$%&'*+-/=?^_`{|}~";
constexpr const char* kValueChangedMarker = "InputField.onValueChanged";
constexpr const char* kSubmitMarker = "InputField.onSubmit";
constexpr const char* kCaretSuffix = " Input Caret";
// Word movement stops after these.
constexpr char16_t kSeparators[6] = {u' ', u'.', u',', u'\t', u'\r', u'\n'};

constexpr int32_t kHideFlagsCaret = 52;
// The platforms whose touch keyboard can hide its own text line (the engine's platform codes).
constexpr int32_t kPlatformIPhone = 8;
constexpr int32_t kPlatformAndroid = 11;
constexpr int32_t kPlatformTvOS = 31;
constexpr char16_t kEndOfText = 3;

bool IsAlive(const Ref<QuarnEngine::Object>& object)
{
    return static_cast<bool>(object);
}

std::u16string_view ViewOf(const Ref<System::String>& s)
{
    return s.IsNull() ? std::u16string_view{} : s->View();
}

Ref<System::String> Make(std::u16string_view text)
{
    return System::String::New(text);
}

bool IsSeparator(char16_t c)
{
    for (char16_t s : kSeparators)
        if (s == c)
            return true;
    return false;
}

bool IsSurrogate(char16_t c)
{
    return c >= 0xD800 && c <= 0xDFFF;
}

void RemoveAll(std::u16string& text, std::u16string_view what)
{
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
    return static_cast<int32_t>(Application::get_platform()) != kPlatformTvOS;
}

void InputField::set_caretBlinkRate(float value)
{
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

void InputField::EnforceContentType()
{
    struct Preset
    {
        bool setsLine;
        InputType input;
        TouchScreenKeyboardType keyboard;
        CharacterValidation validation;
    };
    using K = TouchScreenKeyboardType;
    using V = CharacterValidation;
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
    m_TextComponent->set_horizontalOverflow(get_multiLine() ? HorizontalWrapMode::Wrap : HorizontalWrapMode::Overflow);
}

void InputField::RegisterTextCallbacks(const Ref<Text>& text)
{
    // Made here rather than by the constructor, which a loaded component may never run.
    if (m_LabelCallback.IsNull())
    {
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
    if (m_LabelCallback.IsNull())
        return;
    text->UnregisterDirtyVerticesCallback(m_LabelCallback);
    text->UnregisterDirtyVerticesCallback(m_GeometryCallback);
    text->UnregisterDirtyMaterialCallback(m_MaterialCallback);
}

void InputField::MarkGeometryAsDirty()
{
    CanvasUpdateRegistry::RegisterForGraphicRebuild(Ref<ICanvasElement>(this));
}

void InputField::Rebuild(CanvasUpdate update)
{
    if (update == CanvasUpdate::LatePreRender)
        UpdateGeometry();
}

float InputField::get_preferredWidth()
{
    if (!IsAlive(m_TextComponent))
        return 0.0f;
    const TextGenerationSettings settings = m_TextComponent->GetGenerationSettings(Vector2{0.0f, 0.0f});
    return m_TextComponent->get_cachedTextGeneratorForLayout()->GetPreferredWidth(m_Text, settings) /
           m_TextComponent->get_pixelsPerUnit();
}

float InputField::get_preferredHeight()
{
    if (!IsAlive(m_TextComponent))
        return 0.0f;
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
    DeactivateInputField();
    if (IsAlive(m_TextComponent))
        UnregisterTextCallbacks(m_TextComponent);
    CanvasUpdateRegistry::UnregisterForRebuild(Ref<ICanvasElement>(this));
    if (IsAlive(m_CachedInputRenderer))
        m_CachedInputRenderer->Clear();
    if (IsAlive(m_Mesh))
        Object::DestroyImmediate(m_Mesh);
    m_Mesh.Reset();
    Selectable::OnDisable();
}

// ---- The string and the caret model ----

Ref<System::String> InputField::CompositionString()
{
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
    set_selectionAnchorPosition(value);
    set_selectionFocusPosition(value);
}

int32_t InputField::get_selectionAnchorPosition()
{
    return AnchorIndex();
}

void InputField::set_selectionAnchorPosition(int32_t value)
{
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

bool InputField::InPlaceEditing()
{
    return !TouchScreenKeyboard::get_isSupported() || m_TouchKeyboardAllowsInPlaceEditing;
}

void InputField::SetText(Ref<System::String> value, bool notify)
{
    if (!m_Text.IsNull() && !value.IsNull() && m_Text->View() == value->View())
        return;
    if (m_Text.IsNull() && value.IsNull())
        return;
    std::u16string text(ViewOf(value));
    RemoveAll(text, std::u16string_view(kRemovedAlways, 1));
    if (m_LineType == LineType::SingleLine)
        for (const char16_t* removed : kRemovedSingleLine)
            RemoveAll(text, removed);

    if (!m_OnValidateInput.IsNull() || m_CharacterValidation != CharacterValidation::None)
    {
        m_Text = System::String::Empty();
        const int32_t length = static_cast<int32_t>(text.size());
        m_CaretPosition = m_CaretSelectPosition = length;
        const int32_t n = m_CharacterLimit > 0 ? std::min(m_CharacterLimit, length) : length;
        std::u16string built;
        for (int32_t i = 0; i < n; ++i)
        {
            const Ref<System::String> current = Make(built);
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

void InputField::SendOnSubmit()
{
    UISystemProfilerApi::AddMarker(System::String::FromUtf8(kSubmitMarker), Ref<QuarnEngine::Object>(this));
    if (!m_OnEndEdit.IsNull())
        m_OnEndEdit->Invoke(m_Text.Get());
}

void InputField::UpdateTouchKeyboardFromEditChanges()
{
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
        if (m_LineType != LineType::MultiLineNewline)
            return EditState::Finish;
        break;
    case static_cast<int32_t>(KeyCode::Escape):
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
    if (!get_multiLine() && (c == u'\t' || c == u'\r' || c == u'\n'))
        return EditState::Continue;
    if (c == u'\r' || c == kEndOfText)
        c = u'\n';
    if (IsValidChar(c))
        Append(c);
    if (c == 0 && CompositionLength() > 0)
        UpdateLabel();
    return EditState::Continue;
}

bool InputField::IsValidChar(char16_t c)
{
    if (c == 127)
        return false;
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
    if (consumed)
        UpdateLabel();
    eventData->Use();
}

// ---- Movement ----

void InputField::SelectAll()
{
    m_CaretPosition = std::max(0, TextLength());
    m_CaretSelectPosition = 0;
}

void InputField::MoveTextStart(bool shift)
{
    if (shift)
        SetFocusIndex(0);
    else
    {
        SetAnchorIndex(0);
        SetFocusIndex(AnchorIndex());
    }
    UpdateLabel();
}

void InputField::MoveTextEnd(bool shift)
{
    const int32_t end = std::max(0, TextLength());
    if (shift)
        SetFocusIndex(end);
    else
    {
        SetAnchorIndex(end);
        SetFocusIndex(AnchorIndex());
    }
    UpdateLabel();
}

int32_t InputField::FindNextWordBegin()
{
    const int32_t length = TextLength();
    if (FocusIndex() + 1 >= length)
        return length;
    const std::u16string_view text = ViewOf(m_Text);
    for (int32_t i = FocusIndex() + 1; i < length; ++i)
        if (IsSeparator(text[static_cast<size_t>(i)]))
            return i + 1;
    return length;
}

int32_t InputField::FindPrevWordBegin()
{
    if (FocusIndex() - 2 < 0)
        return 0;
    const std::u16string_view text = ViewOf(m_Text);
    for (int32_t i = FocusIndex() - 2; i >= 0; --i)
        if (IsSeparator(text[static_cast<size_t>(i)]))
            return i + 1;
    return 0;
}

void InputField::MoveRight(bool shift, bool ctrl)
{
    if (HasSelection() && !shift)
    {
        const int32_t larger = std::max(AnchorIndex(), FocusIndex());
        SetAnchorIndex(larger);
        SetFocusIndex(larger);
        return;
    }
    const int32_t target = ctrl ? FindNextWordBegin() : FocusIndex() + 1;
    if (shift)
        SetFocusIndex(target);
    else
    {
        SetAnchorIndex(target);
        SetFocusIndex(target);
    }
}

void InputField::MoveLeft(bool shift, bool ctrl)
{
    if (HasSelection() && !shift)
    {
        const int32_t smaller = std::min(AnchorIndex(), FocusIndex());
        SetAnchorIndex(smaller);
        SetFocusIndex(smaller);
        return;
    }
    const int32_t target = ctrl ? FindPrevWordBegin() : FocusIndex() - 1;
    if (shift)
        SetFocusIndex(target);
    else
    {
        SetAnchorIndex(target);
        SetFocusIndex(target);
    }
}

int32_t InputField::DetermineCharacterLine(int32_t charPos, const Ref<TextGenerator>& generator)
{
    Ref<System::Collections::Generic::List<UILineInfo>> lines = generator->get_lines();
    for (int32_t i = 0; i < generator->get_lineCount() - 1; ++i)
        if ((*lines)[i + 1].startCharIdx > charPos)
            return i;
    return generator->get_lineCount() - 1;
}

int32_t InputField::GetLineStartPosition(const Ref<TextGenerator>& generator, int32_t line)
{
    line = std::clamp(line, 0, generator->get_lines()->Count() - 1);
    return (*generator->get_lines())[line].startCharIdx;
}

int32_t InputField::GetLineEndPosition(const Ref<TextGenerator>& generator, int32_t line)
{
    line = std::max(line, 0);
    if (line + 1 < generator->get_lines()->Count())
        return (*generator->get_lines())[line + 1].startCharIdx - 1;
    return generator->get_characterCountVisible();
}

int32_t InputField::LineUpCharacterPosition(int32_t originalPos, bool goToFirstChar)
{
    Ref<TextGenerator> generator = get_cachedInputTextGenerator();
    if (originalPos >= generator->get_characterCount())
        return 0;
    Ref<System::Collections::Generic::List<UICharInfo>> chars = generator->get_characters();
    Ref<System::Collections::Generic::List<UILineInfo>> lines = generator->get_lines();
    const float x = (*chars)[originalPos].cursorPos.x;
    const int32_t line = DetermineCharacterLine(originalPos, generator);
    if (line <= 0)
        return goToFirstChar ? 0 : originalPos;
    const int32_t end = (*lines)[line].startCharIdx - 1;
    for (int32_t i = (*lines)[line - 1].startCharIdx; i < end; ++i)
        if ((*chars)[i].cursorPos.x >= x)
            return i;
    return end;
}

int32_t InputField::LineDownCharacterPosition(int32_t originalPos, bool goToLastChar)
{
    Ref<TextGenerator> generator = get_cachedInputTextGenerator();
    if (originalPos >= generator->get_characterCountVisible())
        return TextLength();
    Ref<System::Collections::Generic::List<UICharInfo>> chars = generator->get_characters();
    Ref<System::Collections::Generic::List<UILineInfo>> lines = generator->get_lines();
    const float x = (*chars)[originalPos].cursorPos.x;
    const int32_t line = DetermineCharacterLine(originalPos, generator);
    if (line + 1 >= generator->get_lineCount())
        return goToLastChar ? TextLength() : originalPos;
    const int32_t end = GetLineEndPosition(generator, line + 1);
    for (int32_t i = (*lines)[line + 1].startCharIdx; i < end; ++i)
        if ((*chars)[i].cursorPos.x >= x)
            return i;
    return end;
}

void InputField::MoveDown(bool shift, bool goToLastChar)
{
    if (HasSelection() && !shift)
    {
        const int32_t larger = std::max(AnchorIndex(), FocusIndex());
        SetAnchorIndex(larger);
        SetFocusIndex(larger);
    }
    const int32_t target = get_multiLine() ? LineDownCharacterPosition(FocusIndex(), goToLastChar) : TextLength();
    if (shift)
        SetFocusIndex(target);
    else
    {
        SetAnchorIndex(target);
        SetFocusIndex(target);
    }
}

void InputField::MoveUp(bool shift, bool goToFirstChar)
{
    if (HasSelection() && !shift)
    {
        const int32_t smaller = std::min(AnchorIndex(), FocusIndex());
        SetAnchorIndex(smaller);
        SetFocusIndex(smaller);
    }
    const int32_t target = get_multiLine() ? LineUpCharacterPosition(FocusIndex(), goToFirstChar) : 0;
    if (shift)
        SetFocusIndex(target);
    else
    {
        SetAnchorIndex(target);
        SetFocusIndex(target);
    }
}

Ref<System::String> InputField::GetSelectedString()
{
    if (!HasSelection())
        return System::String::Empty();
    const int32_t start = std::min(AnchorIndex(), FocusIndex());
    const int32_t end = std::max(AnchorIndex(), FocusIndex());
    return Make(ViewOf(m_Text).substr(static_cast<size_t>(start), static_cast<size_t>(end - start)));
}

// ---- Deletion and insertion ----

void InputField::Delete()
{
    if (m_ReadOnly || !HasSelection())
        return;
    const std::u16string_view text = ViewOf(m_Text);
    const int32_t anchor = std::min(AnchorIndex(), TextLength());
    const int32_t focus = std::min(FocusIndex(), TextLength());
    if (anchor < focus)
    {
        std::u16string result(text.substr(0, static_cast<size_t>(anchor)));
        result.append(text.substr(static_cast<size_t>(focus)));
        m_Text = Make(result);
        SetFocusIndex(anchor);
    }
    else
    {
        std::u16string result(text.substr(0, static_cast<size_t>(focus)));
        result.append(text.substr(static_cast<size_t>(anchor)));
        m_Text = Make(result);
        SetAnchorIndex(focus);
    }
}

void InputField::Backspace()
{
    if (m_ReadOnly)
        return;
    if (HasSelection())
        Delete();
    else if (AnchorIndex() > 0)
    {
        const int32_t at = AnchorIndex() - 1;
        std::u16string text(ViewOf(m_Text));
        text.erase(static_cast<size_t>(at), 1);
        m_Text = Make(text);
        SetAnchorIndex(at);
        SetFocusIndex(at);
    }
    else
        return;
    UpdateTouchKeyboardFromEditChanges();
    SendOnValueChanged();
    UpdateLabel();
}

void InputField::ForwardSpace()
{
    if (m_ReadOnly)
        return;
    if (HasSelection())
        Delete();
    else if (AnchorIndex() < TextLength())
    {
        std::u16string text(ViewOf(m_Text));
        text.erase(static_cast<size_t>(AnchorIndex()), 1);
        m_Text = Make(text);
    }
    else
        return;
    UpdateTouchKeyboardFromEditChanges();
    SendOnValueChanged();
    UpdateLabel();
}

void InputField::Insert(char16_t c)
{
    if (m_ReadOnly)
        return;
    Delete();
    if (m_CharacterLimit > 0 && TextLength() >= m_CharacterLimit)
        return;
    std::u16string text(ViewOf(m_Text));
    text.insert(static_cast<size_t>(std::clamp(m_CaretPosition, 0, TextLength())), 1, c);
    m_Text = Make(text);
    const int32_t next = AnchorIndex() + 1;
    SetAnchorIndex(next);
    SetFocusIndex(next);
    UpdateTouchKeyboardFromEditChanges();
    SendOnValueChanged();
}

void InputField::Append(Ref<System::String> input)
{
    if (m_ReadOnly || !InPlaceEditing() || input.IsNull())
        return;
    for (char16_t c : std::u16string(input->View()))
        if (c >= u' ' || c == u'\t' || c == u'\r' || c == u'\n')
            Append(c);
}

void InputField::Append(char16_t input)
{
    if (IsSurrogate(input))
        return;
    if (m_ReadOnly || TextLength() >= kMaxTextLength - 1)
        return;
    if (!InPlaceEditing())
        return;
    const int32_t position = std::min(FocusIndex(), AnchorIndex());
    if (!m_OnValidateInput.IsNull())
        input = m_OnValidateInput->Invoke(m_Text, position, input);
    else if (m_CharacterValidation != CharacterValidation::None)
        input = Validate(m_Text, position, input);
    if (input == 0)
        return;
    Insert(input);
}

char16_t InputField::Validate(Ref<System::String> text, int32_t pos, char16_t ch)
{
    if (m_CharacterValidation == CharacterValidation::None || !get_enabled())
        return ch;
    const std::u16string_view t = ViewOf(text);
    const int32_t length = static_cast<int32_t>(t.size());
    switch (m_CharacterValidation)
    {
    case CharacterValidation::Integer:
    case CharacterValidation::Decimal:
    {
        const bool startsWithDash = !t.empty() && t[0] == u'-';
        const bool cursorBeforeDash = pos == 0 && startsWithDash;
        const bool dashInSelection =
            startsWithDash && ((AnchorIndex() == 0 && FocusIndex() > 0) || (FocusIndex() == 0 && AnchorIndex() > 0));
        const bool selectionAtStart = AnchorIndex() == 0 || FocusIndex() == 0;
        if (cursorBeforeDash && !dashInSelection)
            return 0;
        if (ch >= u'0' && ch <= u'9')
            return ch;
        if (ch == u'-')
            return pos == 0 || selectionAtStart ? ch : 0;
        if ((ch == u'.' || ch == u',') && m_CharacterValidation == CharacterValidation::Decimal)
            return t.find(u'.') == std::u16string_view::npos && t.find(u',') == std::u16string_view::npos ? ch : 0;
        return 0;
    }
    case CharacterValidation::Alphanumeric:
        if ((ch >= u'A' && ch <= u'Z') || (ch >= u'a' && ch <= u'z') || (ch >= u'0' && ch <= u'9'))
            return ch;
        return 0;
    case CharacterValidation::Name:
    {
        const char16_t before = pos > 0 && pos <= length ? t[static_cast<size_t>(pos - 1)] : 0;
        const char16_t after = pos >= 0 && pos < length ? t[static_cast<size_t>(pos)] : 0;
        const auto spaceOrApostrophe = [](char16_t c) { return c == u' ' || c == kNameApostrophe; };
        if (System::Char::IsLetter(ch))
        {
            if (System::Char::IsLower(ch) && (pos == 0 || before == u' '))
                return System::Char::ToUpper(ch);
            if (System::Char::IsUpper(ch) && pos > 0 && before != u' ' && before != kNameApostrophe)
                return System::Char::ToLower(ch);
            return ch;
        }
        if (ch == kNameApostrophe)
        {
            if (t.find(kNameApostrophe) != std::u16string_view::npos)
                return 0;
            if (pos > 0 && spaceOrApostrophe(before))
                return 0;
            if (pos < length && spaceOrApostrophe(after))
                return 0;
            return ch;
        }
        if (ch == u' ')
        {
            if (pos == 0)
                return 0;
            if (pos > 0 && spaceOrApostrophe(before))
                return 0;
            if (pos < length && spaceOrApostrophe(after))
                return 0;
            return ch;
        }
        return 0;
    }
    case CharacterValidation::EmailAddress:
    {
        if ((ch >= u'A' && ch <= u'Z') || (ch >= u'a' && ch <= u'z') || (ch >= u'0' && ch <= u'9'))
            return ch;
        if (ch == u'@')
            return t.find(u'@') == std::u16string_view::npos ? ch : 0;
        if (std::u16string_view(kEmailSpecialCharacters).find(ch) != std::u16string_view::npos)
            return ch;
        if (ch == u'.')
        {
            if (t.empty())
                return ch;
            const char16_t here = t[static_cast<size_t>(std::clamp(pos, 0, length - 1))];
            const char16_t next = t[static_cast<size_t>(std::clamp(pos + 1, 0, length - 1))];
            return here == u'.' || next == u'.' ? 0 : ch;
        }
        return 0;
    }
    default:
        return 0;
    }
}

// ---- Activation and the touch keyboard ----

void InputField::ActivateInputField()
{
    if (!IsAlive(m_TextComponent) || !IsAlive(m_TextComponent->get_font()) || !IsActive() || !IsInteractable())
        return;
    if (m_AllowInput && !m_Keyboard.IsNull() && !m_Keyboard->get_active())
    {
        m_Keyboard->set_active(true);
        m_Keyboard->set_text(m_Text);
    }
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
        if (IsAlive(input) && input->get_touchSupported())
            TouchScreenKeyboard::set_hideInput(get_shouldHideMobileInput());
        m_Keyboard = TouchScreenKeyboard::Open(m_Text, m_KeyboardType, m_InputType == InputType::AutoCorrect,
                                               get_multiLine(), m_InputType == InputType::Password, false,
                                               System::String::Empty(), m_CharacterLimit);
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
    m_OriginalText = m_Text;
    m_WasCanceled = false;
    SetCaretVisible();
    UpdateLabel();
}

void InputField::DeactivateInputField()
{
    if (!m_AllowInput)
        return;
    m_HasDoneFocusTransition = false;
    m_AllowInput = false;
    if (IsAlive(m_Placeholder))
        m_Placeholder->set_enabled(System::String::IsNullOrEmpty(m_Text.Get()));
    if (IsAlive(m_TextComponent) && IsInteractable())
    {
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
    if (!m_AllowInput)
        m_ShouldActivateNextUpdate = true;
}

void InputField::OnDeselect(Ref<BaseEventData> eventData)
{
    DeactivateInputField();
    Selectable::OnDeselect(eventData);
}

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
            m_ShouldActivateNextUpdate = false;
            return;
        }
        m_ShouldActivateNextUpdate = false;
    }
    AssignPositioningIfNeeded();
    if (!m_AllowInput || InPlaceEditing())
        return;
    if (m_Keyboard.IsNull())
    {
        OnDeselect({});
        return;
    }
    Ref<TouchScreenKeyboard> keyboard = m_Keyboard;
    if (keyboard->get_status() != TouchScreenKeyboard::Status::Visible)
    {
        if (!m_ReadOnly)
            set_text(keyboard->get_text());
    }
    else
    {
        const Ref<System::String> typed = keyboard->get_text();
        if (ViewOf(m_Text) == ViewOf(typed))
        {
            if (m_HideMobileInput && keyboard->get_canSetSelection())
            {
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
            if (m_CharacterLimit > 0 && static_cast<int32_t>(built.size()) > m_CharacterLimit)
                built.resize(static_cast<size_t>(m_CharacterLimit));
            m_Text = Make(built);
            if (keyboard->get_canGetSelection())
                UpdateCaretFromKeyboard();
            else
                m_CaretPosition = m_CaretSelectPosition = TextLength();
            if (ViewOf(m_Text) != ViewOf(typed))
                keyboard->set_text(m_Text);
            SendOnValueChanged();
            UpdateLabel();
        }
    }
    if (keyboard->get_status() == TouchScreenKeyboard::Status::Visible)
        return;
    if (keyboard->get_status() == TouchScreenKeyboard::Status::Canceled)
        m_WasCanceled = true;
    OnDeselect({});
}

// ---- The label and its visible window ----

void InputField::UpdateLabel()
{
    if (!IsAlive(m_TextComponent) || !IsAlive(m_TextComponent->get_font()) || m_PreventFontCallback)
        return;
    m_PreventFontCallback = true;
    std::u16string full(ViewOf(m_Text));
    const Ref<System::String> composition = CompositionString();
    if (!composition.IsNull() && composition->GetLength() > 0)
    {
        const size_t at = static_cast<size_t>(std::clamp(m_CaretPosition, 0, TextLength()));
        full.insert(at, composition->View());
    }
    std::u16string shown = m_InputType == InputType::Password ? std::u16string(full.size(), m_AsteriskChar) : full;
    const bool empty = full.empty();
    if (IsAlive(m_Placeholder))
        m_Placeholder->set_enabled(empty);
    if (!m_AllowInput)
    {
        m_DrawStart = 0;
        m_DrawEnd = TextLength();
    }
    if (!empty)
    {
        TextGenerationSettings settings =
            m_TextComponent->GetGenerationSettings(m_TextComponent->get_rectTransform()->get_rect().get_size());
        settings.generateOutOfBounds = true;
        get_cachedInputTextGenerator()->PopulateWithErrors(Make(shown), settings, get_gameObject());
        SetDrawRangeToContainCaretPosition(FocusIndex());
        const size_t start = static_cast<size_t>(std::clamp(m_DrawStart, 0, static_cast<int32_t>(shown.size())));
        const size_t end =
            static_cast<size_t>(std::clamp(m_DrawEnd, static_cast<int32_t>(start), static_cast<int32_t>(shown.size())));
        shown = shown.substr(start, end - start);
        SetCaretVisible();
    }
    m_TextComponent->set_text(Make(shown));
    MarkGeometryAsDirty();
    m_PreventFontCallback = false;
}

bool InputField::IsSelectionVisible()
{
    if (m_DrawStart > AnchorIndex() || m_DrawStart > FocusIndex())
        return false;
    if (m_DrawEnd < AnchorIndex() || m_DrawEnd < FocusIndex())
        return false;
    return true;
}

void InputField::SetDrawRangeToContainCaretPosition(int32_t caretPos)
{
    Ref<TextGenerator> generator = get_cachedInputTextGenerator();
    if (generator->get_lineCount() <= 0)
        return;
    const Vector2 extents = generator->get_rectExtents().get_size();
    if (get_multiLine())
    {
        Ref<System::Collections::Generic::List<UILineInfo>> lines = generator->get_lines();
        const int32_t lineCount = lines->Count();
        const int32_t caretLine = DetermineCharacterLine(caretPos, generator);
        const auto bottomOf = [&](int32_t line)
        {
            float bottom = (*lines)[line].topY - static_cast<float>((*lines)[line].height);
            if (line == lineCount - 1)
                bottom += (*lines)[line].leading;
            return bottom;
        };
        int32_t start;
        if (caretPos > m_DrawEnd)
        {
            m_DrawEnd = GetLineEndPosition(generator, caretLine);
            const float bottom = bottomOf(caretLine);
            start = caretLine;
            while (start > 0 && (*lines)[start - 1].topY - bottom <= extents.y)
                --start;
        }
        else
        {
            if (caretPos < m_DrawStart)
                m_DrawStart = GetLineStartPosition(generator, caretLine);
            start = DetermineCharacterLine(m_DrawStart, generator);
            int32_t end = start;
            const float top = (*lines)[start].topY;
            float bottom = bottomOf(end);
            while (end < lineCount - 1)
            {
                bottom = bottomOf(end + 1);
                if (top - bottom > extents.y)
                    break;
                ++end;
            }
            m_DrawEnd = GetLineEndPosition(generator, end);
            while (start > 0 && (*lines)[start - 1].topY - bottom <= extents.y)
                --start;
        }
        m_DrawStart = GetLineStartPosition(generator, start);
        return;
    }
    Ref<System::Collections::Generic::List<UICharInfo>> chars = generator->get_characters();
    const int32_t visible = generator->get_characterCountVisible();
    if (m_DrawEnd > visible)
        m_DrawEnd = visible;
    float width = 0.0f;
    if (caretPos > m_DrawEnd || (caretPos == m_DrawEnd && m_DrawStart > 0))
    {
        m_DrawEnd = caretPos;
        int32_t i = m_DrawEnd - 1;
        for (; i >= 0; --i)
        {
            if (width + (*chars)[i].charWidth > extents.x)
                break;
            width += (*chars)[i].charWidth;
        }
        m_DrawStart = i + 1;
    }
    else
    {
        if (caretPos < m_DrawStart)
            m_DrawStart = caretPos;
        m_DrawEnd = m_DrawStart;
    }
    while (m_DrawEnd < visible)
    {
        width += (*chars)[m_DrawEnd].charWidth;
        if (width > extents.x)
            break;
        ++m_DrawEnd;
    }
}

// ---- The caret ----

void InputField::SetCaretVisible()
{
    if (!m_AllowInput)
        return;
    m_CaretVisible = true;
    m_BlinkStartTime = Time::get_unscaledTime();
    SetCaretActive();
}

void InputField::SetCaretActive()
{
    if (!m_AllowInput)
        return;
    if (m_CaretBlinkRate > 0.0f)
    {
        if (m_BlinkCoroutine.IsNull())
            m_BlinkCoroutine = StartCoroutine(CaretBlink());
    }
    else
        m_CaretVisible = true;
}

Ref<System::Collections::IEnumerator> InputField::CaretBlink()
{
    m_CaretVisible = true;
    co_yield Ref<System::Object>();
    while (m_AllowInput && m_CaretBlinkRate > 0.0f)
    {
        const float period = 1.0f / m_CaretBlinkRate;
        const bool visible = std::fmod(Time::get_unscaledTime() - m_BlinkStartTime, period) < period * 0.5f;
        if (m_CaretVisible != visible)
        {
            m_CaretVisible = visible;
            if (!HasSelection())
                MarkGeometryAsDirty();
        }
        co_yield Ref<System::Object>();
    }
    m_BlinkCoroutine.Reset();
}

void InputField::UpdateCaretMaterial()
{
    if (!IsAlive(m_TextComponent) || !IsAlive(m_CachedInputRenderer))
        return;
    m_CachedInputRenderer->SetMaterial(m_TextComponent->GetModifiedMaterial(m_TextComponent->get_defaultMaterial()),
                                       Texture2D::get_whiteTexture());
}

void InputField::AssignPositioningIfNeeded()
{
    if (!IsAlive(m_TextComponent) || !IsAlive(caretRectTrans))
        return;
    Ref<RectTransform> text = m_TextComponent->get_rectTransform();
    if (caretRectTrans->get_localPosition() != text->get_localPosition() ||
        caretRectTrans->get_localRotation() != text->get_localRotation() ||
        caretRectTrans->get_localScale() != text->get_localScale() ||
        caretRectTrans->get_anchorMin() != text->get_anchorMin() ||
        caretRectTrans->get_anchorMax() != text->get_anchorMax() ||
        caretRectTrans->get_anchoredPosition() != text->get_anchoredPosition() ||
        caretRectTrans->get_sizeDelta() != text->get_sizeDelta() || caretRectTrans->get_pivot() != text->get_pivot())
    {
        caretRectTrans->set_localPosition(text->get_localPosition());
        caretRectTrans->set_localRotation(text->get_localRotation());
        caretRectTrans->set_localScale(text->get_localScale());
        caretRectTrans->set_anchorMin(text->get_anchorMin());
        caretRectTrans->set_anchorMax(text->get_anchorMax());
        caretRectTrans->set_anchoredPosition(text->get_anchoredPosition());
        caretRectTrans->set_sizeDelta(text->get_sizeDelta());
        caretRectTrans->set_pivot(text->get_pivot());
    }
}

void InputField::UpdateGeometry()
{
    if (!get_shouldHideMobileInput())
        return;
    if (!IsAlive(m_CachedInputRenderer) && IsAlive(m_TextComponent))
    {
        Ref<GameObject> caret = ScriptRuntime::New<GameObject>(
            System::String::Concat(get_transform()->get_name().Get(), System::String::FromUtf8(kCaretSuffix).Get()));
        caret->AddComponent<RectTransform>();
        caret->AddComponent<CanvasRenderer>();
        caret->set_hideFlags(static_cast<HideFlags>(kHideFlagsCaret));
        caret->get_transform()->SetParent(m_TextComponent->get_transform()->get_parent());
        caret->get_transform()->SetAsFirstSibling();
        caret->set_layer(get_gameObject()->get_layer());
        caretRectTrans = ScriptRuntime::Cast<RectTransform>(caret->get_transform());
        m_CachedInputRenderer = caret->GetComponent<CanvasRenderer>();
        UpdateCaretMaterial();
        caret->AddComponent<LayoutElement>()->set_ignoreLayout(true);
        AssignPositioningIfNeeded();
    }
    if (!IsAlive(m_CachedInputRenderer))
        return;
    Ref<VertexHelper> helper = ScriptRuntime::New<VertexHelper>();
    OnFillVBO(helper);
    helper->FillMesh(get_mesh());
    helper->Dispose();
    m_CachedInputRenderer->SetMesh(get_mesh());
}

void InputField::OnFillVBO(const Ref<VertexHelper>& vbo)
{
    if (!m_AllowInput)
        return;
    const Vector2 roundingOffset = m_TextComponent->PixelAdjustPoint(Vector2{0.0f, 0.0f});
    if (!HasSelection())
        GenerateCaret(vbo, roundingOffset);
    else
        GenerateHighlight(vbo, roundingOffset);
}

void InputField::GenerateCaret(const Ref<VertexHelper>& vbo, Vector2 roundingOffset)
{
    if (!m_CaretVisible)
        return;
    if (m_CursorVerts.IsNull())
    {
        m_CursorVerts = System::Array<UIVertex>::New(4);
        for (int32_t i = 0; i < 4; ++i)
        {
            (*m_CursorVerts)[i] = UIVertex::get_simpleVert();
            (*m_CursorVerts)[i].uv0 = Vector2{0.0f, 0.0f};
        }
    }
    const float width = static_cast<float>(m_CaretWidth);
    const int32_t p = std::max(0, AnchorIndex() - m_DrawStart);
    Ref<TextGenerator> generator = m_TextComponent->get_cachedTextGenerator();
    if (generator->get_lineCount() == 0)
        return;
    const float ppu = m_TextComponent->get_pixelsPerUnit();
    float x = 0.0f;
    if (p < generator->get_characterCount())
        x = (*generator->get_characters())[p].cursorPos.x;
    x /= ppu;
    const Rect rect = m_TextComponent->get_rectTransform()->get_rect();
    if (x > rect.get_xMax())
        x = rect.get_xMax();
    const int32_t line = DetermineCharacterLine(p, generator);
    const UILineInfo info = (*generator->get_lines())[line];
    const float top = info.topY / ppu;
    const float height = static_cast<float>(info.height) / ppu;
    const Color32 color = Color32::op_Implicit(get_caretColor());
    const Vector3 corners[4] = {
        {x, top - height, 0.0f}, {x + width, top - height, 0.0f}, {x + width, top, 0.0f}, {x, top, 0.0f}};
    for (int32_t i = 0; i < 4; ++i)
    {
        UIVertex& v = (*m_CursorVerts)[i];
        v.color = color;
        v.position = corners[i];
        if (roundingOffset != Vector2{0.0f, 0.0f})
        {
            v.position.x += roundingOffset.x;
            v.position.y += roundingOffset.y;
        }
    }
    vbo->AddUIVertexQuad(m_CursorVerts);

    float screenHeight = static_cast<float>(Screen::get_height());
    Ref<Canvas> canvas = m_TextComponent->get_canvas();
    if (IsAlive(canvas))
    {
        const int32_t display = canvas->get_targetDisplay();
        Ref<System::Array<Display>> displays = Display::get_displays();
        if (display > 0 && !displays.IsNull() && display < displays->Length())
            screenHeight = static_cast<float>((*displays)[display]->get_renderingHeight());
    }
    if (Ref<BaseInput> input = CurrentInput(); IsAlive(input))
        input->set_compositionCursorPos(Vector2{x, screenHeight - top});
}

void InputField::GenerateHighlight(const Ref<VertexHelper>& vbo, Vector2 roundingOffset)
{
    const int32_t a = std::max(0, AnchorIndex() - m_DrawStart);
    const int32_t f = std::max(0, FocusIndex() - m_DrawStart);
    int32_t start = std::min(a, f);
    const int32_t last = std::max(a, f) - 1;
    Ref<TextGenerator> generator = m_TextComponent->get_cachedTextGenerator();
    if (generator->get_lineCount() <= 0)
        return;
    const float ppu = m_TextComponent->get_pixelsPerUnit();
    const Rect rect = m_TextComponent->get_rectTransform()->get_rect();
    Ref<System::Collections::Generic::List<UICharInfo>> chars = generator->get_characters();
    Ref<System::Collections::Generic::List<UILineInfo>> lines = generator->get_lines();
    int32_t line = DetermineCharacterLine(start, generator);
    int32_t lineEnd = GetLineEndPosition(generator, line);
    UIVertex vertex = UIVertex::get_simpleVert();
    vertex.uv0 = Vector2{0.0f, 0.0f};
    vertex.color = Color32::op_Implicit(m_SelectionColor);
    for (int32_t c = start; c <= last && c < generator->get_characterCount(); ++c)
    {
        if (c != last && c != lineEnd)
            continue;
        const UICharInfo startChar = (*chars)[start];
        const UICharInfo endChar = (*chars)[c];
        const UILineInfo info = (*lines)[std::min(line, lines->Count() - 1)];
        const float sx = startChar.cursorPos.x / ppu;
        const float top = info.topY / ppu;
        float ex = (endChar.cursorPos.x + endChar.charWidth) / ppu;
        const float bottom = top - static_cast<float>(info.height) / ppu;
        if (ex > rect.get_xMax() || ex < rect.get_xMin())
            ex = rect.get_xMax();
        const int32_t first = vbo->get_currentVertCount();
        const Vector2 corners[4] = {{sx, bottom}, {ex, bottom}, {ex, top}, {sx, top}};
        for (const Vector2& corner : corners)
        {
            vertex.position = Vector3{corner.x + roundingOffset.x, corner.y + roundingOffset.y, 0.0f};
            vbo->AddVert(vertex);
        }
        vbo->AddTriangle(first, first + 1, first + 2);
        vbo->AddTriangle(first + 2, first + 3, first);
        start = c + 1;
        ++line;
        lineEnd = GetLineEndPosition(generator, line);
    }
}

// ---- Pointer input ----

bool InputField::MayDrag(const Ref<PointerEventData>& eventData)
{
    return IsActive() && IsInteractable() && eventData->get_button() == PointerEventData::InputButton::Left &&
           IsAlive(m_TextComponent) && (InPlaceEditing() || m_HideMobileInput);
}

void InputField::OnBeginDrag(Ref<PointerEventData> eventData)
{
    if (MayDrag(eventData))
        m_UpdateDrag = true;
}

void InputField::OnEndDrag(Ref<PointerEventData> eventData)
{
    if (MayDrag(eventData))
        m_UpdateDrag = false;
}

void InputField::OnDrag(Ref<PointerEventData> eventData)
{
    if (!MayDrag(eventData))
        return;
    Vector2 position{};
    if (!MultipleDisplayUtilities::GetRelativeMousePositionForDrag(eventData, position))
        return;
    Vector2 local{};
    RectTransformUtility::ScreenPointToLocalPointInRectangle(m_TextComponent->get_rectTransform(), position,
                                                             eventData->get_pressEventCamera(), local);
    SetFocusIndex(GetCharacterIndexFromPosition(local) + m_DrawStart);
    MarkGeometryAsDirty();
    m_DragPositionOutOfBounds = !RectTransformUtility::RectangleContainsScreenPoint(
        m_TextComponent->get_rectTransform(), eventData->get_position(), eventData->get_pressEventCamera());
    if (m_DragPositionOutOfBounds && m_DragCoroutine.IsNull())
        m_DragCoroutine = StartCoroutine(MouseDragOutsideRect(eventData));
    eventData->Use();
}

Ref<System::Collections::IEnumerator> InputField::MouseDragOutsideRect(Ref<PointerEventData> eventData)
{
    while (m_UpdateDrag && m_DragPositionOutOfBounds)
    {
        Vector2 position{};
        if (!MultipleDisplayUtilities::GetRelativeMousePositionForDrag(eventData, position))
            break;
        Vector2 local{};
        RectTransformUtility::ScreenPointToLocalPointInRectangle(m_TextComponent->get_rectTransform(), position,
                                                                 eventData->get_pressEventCamera(), local);
        const Rect rect = m_TextComponent->get_rectTransform()->get_rect();
        if (get_multiLine())
        {
            if (local.y > rect.get_yMax())
                MoveUp(true, true);
            else if (local.y < rect.get_yMin())
                MoveDown(true, true);
        }
        else
        {
            if (local.x < rect.get_xMin())
                MoveLeft(true, false);
            else if (local.x > rect.get_xMax())
                MoveRight(true, false);
        }
        UpdateLabel();
        const float delay = get_multiLine() ? kMultiLineDragDelay : kSingleLineDragDelay;
        if (m_WaitForSecondsRealtime.IsNull())
            m_WaitForSecondsRealtime = ScriptRuntime::New<WaitForRealtimeSeconds>(delay);
        else
            m_WaitForSecondsRealtime->set_duration(delay);
        co_yield m_WaitForSecondsRealtime;
    }
    m_DragCoroutine.Reset();
}

void InputField::OnPointerDown(Ref<PointerEventData> eventData)
{
    if (!MayDrag(eventData))
        return;
    EventSystem::get_current()->SetSelectedGameObject(get_gameObject(), eventData);
    const bool hadFocusBefore = m_AllowInput;
    Selectable::OnPointerDown(eventData);
    if (!InPlaceEditing() && (m_Keyboard.IsNull() || !m_Keyboard->get_active()))
    {
        OnSelect(eventData);
        return;
    }
    if (hadFocusBefore)
    {
        Vector2 local{};
        RectTransformUtility::ScreenPointToLocalPointInRectangle(m_TextComponent->get_rectTransform(),
                                                                 eventData->get_pointerPressRaycast().screenPosition,
                                                                 eventData->get_pressEventCamera(), local);
        const int32_t index = GetCharacterIndexFromPosition(local) + m_DrawStart;
        SetAnchorIndex(index);
        SetFocusIndex(index);
    }
    UpdateLabel();
    eventData->Use();
}

int32_t InputField::GetCharacterLineFromPosition(Vector2 pos, const Ref<TextGenerator>& generator)
{
    if (!get_multiLine())
        return 0;
    const float y = pos.y * m_TextComponent->get_pixelsPerUnit();
    float lastBottom = 0.0f;
    Ref<System::Collections::Generic::List<UILineInfo>> lines = generator->get_lines();
    for (int32_t i = 0; i < generator->get_lineCount(); ++i)
    {
        const float top = (*lines)[i].topY;
        const float bottom = top - static_cast<float>((*lines)[i].height);
        if (y > top)
        {
            const float leading = top - lastBottom;
            return y > top - 0.5f * leading ? i - 1 : i;
        }
        if (y > bottom)
            return i;
        lastBottom = bottom;
    }
    return generator->get_lineCount();
}

int32_t InputField::GetCharacterIndexFromPosition(Vector2 pos)
{
    Ref<TextGenerator> generator = m_TextComponent->get_cachedTextGenerator();
    if (generator->get_lineCount() == 0)
        return 0;
    const int32_t line = GetCharacterLineFromPosition(pos, generator);
    if (line < 0)
        return 0;
    if (line >= generator->get_lineCount())
        return generator->get_characterCountVisible();
    const int32_t startChar = (*generator->get_lines())[line].startCharIdx;
    const int32_t endChar = GetLineEndPosition(generator, line);
    const float ppu = m_TextComponent->get_pixelsPerUnit();
    Ref<System::Collections::Generic::List<UICharInfo>> chars = generator->get_characters();
    for (int32_t i = startChar; i < endChar && i < generator->get_characterCountVisible(); ++i)
    {
        const UICharInfo info = (*chars)[i];
        const float cx = info.cursorPos.x / ppu;
        const float distToCharStart = pos.x - cx;
        const float distToCharEnd = cx + info.charWidth / ppu - pos.x;
        if (distToCharStart < distToCharEnd)
            return i;
    }
    return endChar;
}

Vector2 InputField::ScreenToLocal(Vector2 screen)
{
    Ref<Canvas> canvas = m_TextComponent->get_canvas();
    if (!IsAlive(canvas))
        return screen;
    Ref<Transform> transform = m_TextComponent->get_transform();
    if (canvas->get_renderMode() == RenderMode::ScreenSpaceOverlay)
    {
        const Vector3 local = transform->InverseTransformPoint(Vector3{screen.x, screen.y, 0.0f});
        return Vector2{local.x, local.y};
    }
    Ref<Camera> camera = canvas->get_worldCamera();
    if (!IsAlive(camera))
        return Vector2{0.0f, 0.0f};
    const Ray ray = camera->ScreenPointToRay(Vector3{screen.x, screen.y, 0.0f});
    const Vector3 normal = transform->get_forward();
    const Vector3 origin = transform->get_position();
    const float denominator = Vector3::Dot(ray.get_direction(), normal);
    if (std::fabs(denominator) < 1e-6f)
        return Vector2{0.0f, 0.0f};
    const float distance = Vector3::Dot(origin - ray.get_origin(), normal) / denominator;
    const Vector3 local = transform->InverseTransformPoint(ray.GetPoint(distance));
    return Vector2{local.x, local.y};
}

void InputField::DoStateTransition(SelectionState state, bool instant)
{
    if (m_HasDoneFocusTransition)
        state = SelectionState::Selected;
    else if (state == SelectionState::Pressed)
        m_HasDoneFocusTransition = true;
    Selectable::DoStateTransition(state, instant);
}
} // namespace QuarnEngine::UI
