#pragma once
// VLD_InputField: the text mesh package's editable text box. It keeps the edited string itself and
// shows it through a canvas text (plus a zero-width suffix, so the end of the text has a character
// record of its own) inside a viewport. Selections are kept as string indices and as indices into the
// text's laid-out characters, both read shifted by the input method's composition. Keys, characters and
// the clipboard edit under nine validation modes; caret and selection are drawn on a caret object before
// the text; scrolling moves the text inside the viewport (never without one). Editing starts at the late
// update after a select, click or submit; with an on-screen keyboard typed text arrives only through it,
// read back every late update. Main thread.
#include "Packages/Veldtype/controls/VLD_InputValidator.h"
#include "Packages/Veldtype/core/VLD_Text.h"
#include "ScriptAPI/Core/Events/GenericEvents.h"
#include "ScriptAPI/Core/Mesh.h"
#include "ScriptAPI/Core/TouchScreenKeyboard.h"
#include "ScriptAPI/IMGUI/Event.h"
#include "ScriptAPI/TextRendering/UIVertex.h"
#include "ScriptAPI/UI/ICanvasElement.h"
#include "ScriptAPI/UI/Scrollbar.h"
#include "ScriptAPI/UI/Selectable.h"
#include "ScriptAPI/UI/VertexHelper.h"
#include "ScriptAPI/UIModule/CanvasRenderer.h"

#include <cstdint>
#include <initializer_list>

namespace Veldtype
{
enum class VLD_InputContentType : int32_t
{
    Standard = 0,
    Autocorrected = 1,
    IntegerNumber = 2,
    DecimalNumber = 3,
    Alphanumeric = 4,
    PersonName = 5,
    EmailAddress = 6,
    Password = 7,
    Pin = 8,
    Custom = 9,
};
enum class VLD_InputType : int32_t
{
    Standard = 0,
    AutoCorrect = 1,
    Password = 2,
};
enum class VLD_InputLineType : int32_t
{
    SingleLine = 0,
    MultiLineSubmit = 1,
    MultiLineNewline = 2,
};
enum class VLD_CharacterValidation : int32_t
{
    None = 0,
    Digit = 1,
    Integer = 2,
    Decimal = 3,
    Alphanumeric = 4,
    PersonName = 5,
    Regex = 6,
    EmailAddress = 7,
    CustomValidator = 8,
};
enum class VLD_InputEditResult : int32_t
{
    Continue = 0,
    Finish = 1,
};

class VLD_InputField : public QuarnEngine::UI::Selectable,
                       public QuarnEngine::UI::IBeginDragHandler,
                       public QuarnEngine::UI::IDragHandler,
                       public QuarnEngine::UI::IEndDragHandler,
                       public QuarnEngine::UI::IPointerClickHandler,
                       public QuarnEngine::UI::ISubmitHandler,
                       public QuarnEngine::UI::IUpdateSelectedHandler,
                       public QuarnEngine::UI::IScrollHandler,
                       public QuarnEngine::UI::ICanvasElement
{
    SCRIPT_CLASS(VLD_InputField, QuarnEngine::UI::Selectable)

public:
    using TextEvent = QuarnEngine::Events::QuarnEventOf<System::String*>;
    using SelectionEvent = QuarnEngine::Events::QuarnEventOf<System::String*, int32_t, int32_t>;
    // (text, insertion index, character) → the character to insert, 0 refusing it.
    using ValidateCallback = System::Func<char16_t(ScriptRuntime::Ref<System::String>, int32_t, char16_t)>;
    using PointerEventData = QuarnEngine::UI::PointerEventData;
    using BaseEventData = QuarnEngine::UI::BaseEventData;

    static constexpr float kDoubleClickDelay = 0.5f;
    static constexpr float kSingleLineDragDelay = 0.05f;
    static constexpr float kMultiLineDragDelay = 0.1f;

    void Ctor();

    // ---- The model ----
    // Never null.
    ScriptRuntime::Ref<System::String> get_text() { return m_text.IsNull() ? System::String::Empty() : m_text; }
    // Null stores the empty string (and counts as a change even from the empty string).
    void set_text(ScriptRuntime::Ref<System::String> value);
    bool get_isFocused() { return m_allowInput; }
    float get_caretBlinkRate() { return m_caretBlinkRate; }
    void set_caretBlinkRate(float value);
    int32_t get_caretWidth() { return m_caretWidth; }
    void set_caretWidth(int32_t value);
    ScriptRuntime::Ref<QuarnEngine::RectTransform> get_textViewport() { return m_textViewport; }
    void set_textViewport(ScriptRuntime::Ref<QuarnEngine::RectTransform> value);
    ScriptRuntime::Ref<VLD_Text> get_textComponent() { return m_textComponent; }
    void set_textComponent(ScriptRuntime::Ref<VLD_Text> value);
    ScriptRuntime::Ref<QuarnEngine::UI::Graphic> get_placeholder() { return m_placeholder; }
    void set_placeholder(ScriptRuntime::Ref<QuarnEngine::UI::Graphic> value);
    ScriptRuntime::Ref<QuarnEngine::UI::Scrollbar> get_verticalScrollbar() { return m_verticalScrollbar; }
    void set_verticalScrollbar(ScriptRuntime::Ref<QuarnEngine::UI::Scrollbar> value);
    float get_scrollSensitivity() { return m_scrollSensitivity; }
    void set_scrollSensitivity(float value);
    QuarnEngine::Color get_caretColor();
    void set_caretColor(QuarnEngine::Color value);
    bool get_customCaretColor() { return m_customCaretColor; }
    void set_customCaretColor(bool value);
    QuarnEngine::Color get_selectionColor() { return m_selectionColor; }
    void set_selectionColor(QuarnEngine::Color value);
    ScriptRuntime::Ref<TextEvent> get_onEndEdit() { return m_onEndEdit; }
    void set_onEndEdit(ScriptRuntime::Ref<TextEvent> value) { m_onEndEdit = value; }
    ScriptRuntime::Ref<TextEvent> get_onSubmit() { return m_onSubmit; }
    void set_onSubmit(ScriptRuntime::Ref<TextEvent> value) { m_onSubmit = value; }
    ScriptRuntime::Ref<TextEvent> get_onSelect() { return m_onSelect; }
    void set_onSelect(ScriptRuntime::Ref<TextEvent> value) { m_onSelect = value; }
    ScriptRuntime::Ref<TextEvent> get_onDeselect() { return m_onDeselect; }
    void set_onDeselect(ScriptRuntime::Ref<TextEvent> value) { m_onDeselect = value; }
    ScriptRuntime::Ref<SelectionEvent> get_onTextSelection() { return m_onTextSelection; }
    void set_onTextSelection(ScriptRuntime::Ref<SelectionEvent> value) { m_onTextSelection = value; }
    ScriptRuntime::Ref<SelectionEvent> get_onEndTextSelection() { return m_onEndTextSelection; }
    void set_onEndTextSelection(ScriptRuntime::Ref<SelectionEvent> value) { m_onEndTextSelection = value; }
    ScriptRuntime::Ref<TextEvent> get_onValueChanged() { return m_onValueChanged; }
    void set_onValueChanged(ScriptRuntime::Ref<TextEvent> value) { m_onValueChanged = value; }
    ScriptRuntime::Ref<ValidateCallback> get_onValidateInput() { return m_onValidateInput; }
    void set_onValidateInput(ScriptRuntime::Ref<ValidateCallback> value) { m_onValidateInput = value; }
    int32_t get_characterLimit() { return m_characterLimit; }
    void set_characterLimit(int32_t value);
    float get_pointSize() { return m_globalPointSize; }
    void set_pointSize(float value);
    ScriptRuntime::Ref<VLD_FontAsset> get_fontAsset() { return m_globalFontAsset; }
    void set_fontAsset(ScriptRuntime::Ref<VLD_FontAsset> value);
    bool get_selectAllOnFocus() { return m_selectAllOnFocus; }
    void set_selectAllOnFocus(bool value) { m_selectAllOnFocus = value; }
    bool get_resetOnDeactivation() { return m_resetOnDeactivation; }
    void set_resetOnDeactivation(bool value) { m_resetOnDeactivation = value; }
    bool get_restoreTextOnEscape() { return m_restoreTextOnEscape; }
    void set_restoreTextOnEscape(bool value) { m_restoreTextOnEscape = value; }
    bool get_richTextEditingAllowed() { return m_richTextEditingAllowed; }
    void set_richTextEditingAllowed(bool value) { m_richTextEditingAllowed = value; }
    VLD_InputContentType get_contentType() { return m_contentType; }
    void set_contentType(VLD_InputContentType value);
    VLD_InputLineType get_lineType() { return m_lineType; }
    void set_lineType(VLD_InputLineType value);
    VLD_InputType get_inputType() { return m_inputType; }
    void set_inputType(VLD_InputType value);
    int32_t get_keyboardType() { return m_keyboardType; }
    void set_keyboardType(int32_t value);
    VLD_CharacterValidation get_characterValidation() { return m_characterValidation; }
    void set_characterValidation(VLD_CharacterValidation value);
    ScriptRuntime::Ref<VLD_InputValidator> get_inputValidator() { return m_inputValidator; }
    void set_inputValidator(ScriptRuntime::Ref<VLD_InputValidator> value);
    ScriptRuntime::Ref<System::String> get_regexValue() { return m_regexValue; }
    void set_regexValue(ScriptRuntime::Ref<System::String> value) { m_regexValue = value; }
    bool get_readOnly() { return m_readOnly; }
    void set_readOnly(bool value) { m_readOnly = value; }
    bool get_richText() { return m_richText; }
    void set_richText(bool value);
    bool get_multiLine() { return m_lineType != VLD_InputLineType::SingleLine; }
    char16_t get_asteriskChar() { return m_asteriskChar; }
    void set_asteriskChar(char16_t value);
    bool get_wasCanceled() { return m_wasCanceled; }
    ScriptRuntime::Ref<QuarnEngine::Mesh> get_mesh();
    // The field's own value on iOS, Android and tvOS; true elsewhere.
    bool get_hideMobileInput();
    void set_hideMobileInput(bool value) { m_hideMobileInput = value; }
    ScriptRuntime::Ref<QuarnEngine::TouchScreenKeyboard> get_touchScreenKeyboard() { return m_softKeyboard; }
    static ScriptRuntime::Ref<System::String> get_clipboard();
    static void set_clipboard(ScriptRuntime::Ref<System::String> value);

    // Caret indices (into the laid-out characters) and string indices; a set is ignored while the input
    // method composes.
    int32_t get_caretPosition() { return CaretFocusInternal(); }
    void set_caretPosition(int32_t value);
    int32_t get_selectionAnchorPosition() { return CaretAnchorInternal(); }
    void set_selectionAnchorPosition(int32_t value);
    int32_t get_selectionFocusPosition() { return CaretFocusInternal(); }
    void set_selectionFocusPosition(int32_t value);
    int32_t get_stringPosition() { return StringFocusInternal(); }
    void set_stringPosition(int32_t value);
    int32_t get_selectionStringAnchorPosition() { return StringAnchorInternal(); }
    void set_selectionStringAnchorPosition(int32_t value);
    int32_t get_selectionStringFocusPosition() { return StringFocusInternal(); }
    void set_selectionStringFocusPosition(int32_t value);

    void ForceLabelUpdate() { UpdateLabel(); }
    int32_t GetStringIndexFromCaretPosition(int32_t caretPosition);
    int32_t GetCaretPositionFromStringIndex(int32_t stringIndex);

    // ---- Editing ----
    void ProcessEvent(ScriptRuntime::Ref<QuarnEngine::Event> e) { KeyPressed(e); }
    void MoveTextStart(bool shift);
    void MoveTextEnd(bool shift);
    void MoveToStartOfLine(bool shift, bool ctrl);
    void MoveToEndOfLine(bool shift, bool ctrl);
    void SelectAll();
    void OnUpdateSelected(ScriptRuntime::Ref<BaseEventData> eventData) override;

    // ---- Focus ----
    void ActivateInputField();
    void DeactivateInputField();
    void OnControlClick() {}
    void OnSelect(ScriptRuntime::Ref<BaseEventData> eventData) override;
    void OnDeselect(ScriptRuntime::Ref<BaseEventData> eventData) override;
    void OnPointerClick(ScriptRuntime::Ref<PointerEventData> eventData) override;
    void OnSubmit(ScriptRuntime::Ref<BaseEventData> eventData) override;

    // ---- Caret, pointer and scrolling ----
    void OnPointerDown(ScriptRuntime::Ref<PointerEventData> eventData) override;
    void OnBeginDrag(ScriptRuntime::Ref<PointerEventData> eventData) override;
    void OnDrag(ScriptRuntime::Ref<PointerEventData> eventData) override;
    void OnEndDrag(ScriptRuntime::Ref<PointerEventData> eventData) override;
    void OnScroll(ScriptRuntime::Ref<PointerEventData> eventData) override;
    void Rebuild(QuarnEngine::UI::CanvasUpdate update) override;
    void LayoutComplete() override {}
    void GraphicUpdateComplete() override {}
    ScriptRuntime::Ref<QuarnEngine::Transform> get_transform() override { return Component::get_transform(); }
    bool IsDestroyed() override { return UIBehaviour::IsDestroyed(); }

    // The package's text-changed notice: the caret indices follow the text's new layout.
    SCRIPT_HIDDEN void OnTextComponentChanged(ScriptRuntime::Ref<System::Object> changed);
    SCRIPT_HIDDEN void OnScrollbarValueChanged(float value);

    // Test views of the runtime state.
    SCRIPT_HIDDEN const ScriptRuntime::Ref<QuarnEngine::CanvasRenderer>& CaretRenderer() const { return m_caretRenderer; }
    SCRIPT_HIDDEN const ScriptRuntime::Ref<QuarnEngine::RectTransform>& CaretRect() const { return m_caretRectTransform; }
    SCRIPT_HIDDEN bool IsCaretVisible() const { return m_caretVisible; }
    SCRIPT_HIDDEN float ScrollPosition() const { return m_scrollPosition; }
    // The caret or selection geometry as the next caret rebuild fills it.
    SCRIPT_HIDDEN void FillCaretMesh(const ScriptRuntime::Ref<QuarnEngine::Mesh>& mesh);

protected:
    void OnEnable() override;
    void OnDisable() override;
    void LateUpdate();
    void DoStateTransition(SelectionState state, bool instant) override;

    virtual void Append(ScriptRuntime::Ref<System::String> input);
    virtual void Append(char16_t input);
    SCRIPT_HIDDEN VLD_InputEditResult KeyPressed(ScriptRuntime::Ref<QuarnEngine::Event> evt);
    SCRIPT_HIDDEN bool IsValidCharacter(char16_t c);
    SCRIPT_HIDDEN char16_t ValidateCharacter(ScriptRuntime::Ref<System::String> text, int32_t pos, char16_t ch);
    SCRIPT_HIDDEN void Insert(char16_t c);
    SCRIPT_HIDDEN void DeleteSelection();
    SCRIPT_HIDDEN void Backspace();
    SCRIPT_HIDDEN void ForwardDelete();
    // What backspace and forward delete do alike first: a read-only field deletes nothing and a
    // selection goes whole, its value change raised. True when that settled the key.
    SCRIPT_HIDDEN bool SettleDeleteKey();
    SCRIPT_HIDDEN ScriptRuntime::Ref<System::String> GetSelectedText();
    SCRIPT_HIDDEN void OnFocus();
    SCRIPT_HIDDEN void MoveLeft(bool shift, bool ctrl);
    SCRIPT_HIDDEN void MoveRight(bool shift, bool ctrl);
    SCRIPT_HIDDEN void MoveUp(bool shift) { MoveUp(shift, true); }
    SCRIPT_HIDDEN void MoveUp(bool shift, bool goToFirstChar);
    SCRIPT_HIDDEN void MoveDown(bool shift) { MoveDown(shift, true); }
    SCRIPT_HIDDEN void MoveDown(bool shift, bool goToLastChar);
    SCRIPT_HIDDEN void MovePageUp(bool shift) { MovePageUp(shift, true); }
    SCRIPT_HIDDEN void MovePageUp(bool shift, bool goToFirstChar);
    SCRIPT_HIDDEN void MovePageDown(bool shift) { MovePageDown(shift, true); }
    SCRIPT_HIDDEN void MovePageDown(bool shift, bool goToLastChar);
    SCRIPT_HIDDEN int32_t FindNextWordBegin();
    SCRIPT_HIDDEN int32_t FindPrevWordBegin();
    SCRIPT_HIDDEN int32_t FindCharacterOnLineAbove(int32_t caret, bool goToFirstChar);
    SCRIPT_HIDDEN int32_t FindCharacterOnLineBelow(int32_t caret, bool goToLastChar);
    SCRIPT_HIDDEN int32_t FindCharacterPageUp(int32_t caret, bool goToFirstChar);
    SCRIPT_HIDDEN int32_t FindCharacterPageDown(int32_t caret, bool goToLastChar);
    SCRIPT_HIDDEN bool IsInPlaceEditing();

    SCRIPT_HIDDEN void UpdateLabel();
    SCRIPT_HIDDEN void RaiseValueChanged();
    SCRIPT_HIDDEN void RaiseSubmit();
    SCRIPT_HIDDEN void RaiseEndEdit();
    SCRIPT_HIDDEN void RaiseSelect();
    SCRIPT_HIDDEN void RaiseDeselect();
    SCRIPT_HIDDEN void RaiseTextSelection();
    SCRIPT_HIDDEN void RaiseEndTextSelection();
    SCRIPT_HIDDEN void MarkCaretGeometryDirty();
    SCRIPT_HIDDEN void ScrollTextToPosition(float position);
    SCRIPT_HIDDEN void UpdateScrollbar();
    SCRIPT_HIDDEN void SyncCaretRectWithText();
    SCRIPT_HIDDEN void BeginEditing();

    SCRIPT_ATTR(SerializeField) ScriptRuntime::Ref<QuarnEngine::RectTransform> m_textViewport;
    SCRIPT_ATTR(SerializeField) ScriptRuntime::Ref<VLD_Text> m_textComponent;
    SCRIPT_ATTR(SerializeField) ScriptRuntime::Ref<QuarnEngine::UI::Graphic> m_placeholder;
    SCRIPT_ATTR(SerializeField) ScriptRuntime::Ref<QuarnEngine::UI::Scrollbar> m_verticalScrollbar;
    SCRIPT_ATTR(SerializeField) float m_scrollSensitivity = 1.0f;
    SCRIPT_ATTR(SerializeField) VLD_InputContentType m_contentType = VLD_InputContentType::Standard;
    SCRIPT_ATTR(SerializeField) VLD_InputType m_inputType = VLD_InputType::Standard;
    SCRIPT_ATTR(SerializeField) char16_t m_asteriskChar = u'*';
    SCRIPT_ATTR(SerializeField) int32_t m_keyboardType = 0;
    SCRIPT_ATTR(SerializeField) VLD_InputLineType m_lineType = VLD_InputLineType::SingleLine;
    SCRIPT_ATTR(SerializeField) bool m_hideMobileInput = false;
    SCRIPT_ATTR(SerializeField) VLD_CharacterValidation m_characterValidation = VLD_CharacterValidation::None;
    SCRIPT_ATTR(SerializeField) ScriptRuntime::Ref<System::String> m_regexValue;
    SCRIPT_ATTR(SerializeField) float m_globalPointSize = 14.0f;
    SCRIPT_ATTR(SerializeField) int32_t m_characterLimit = 0;
    SCRIPT_ATTR(SerializeField) ScriptRuntime::Ref<TextEvent> m_onEndEdit;
    SCRIPT_ATTR(SerializeField) ScriptRuntime::Ref<TextEvent> m_onSubmit;
    SCRIPT_ATTR(SerializeField) ScriptRuntime::Ref<TextEvent> m_onSelect;
    SCRIPT_ATTR(SerializeField) ScriptRuntime::Ref<TextEvent> m_onDeselect;
    SCRIPT_ATTR(SerializeField) ScriptRuntime::Ref<SelectionEvent> m_onTextSelection;
    SCRIPT_ATTR(SerializeField) ScriptRuntime::Ref<SelectionEvent> m_onEndTextSelection;
    SCRIPT_ATTR(SerializeField) ScriptRuntime::Ref<TextEvent> m_onValueChanged;
    SCRIPT_ATTR(SerializeField) ScriptRuntime::Ref<ValidateCallback> m_onValidateInput;
    SCRIPT_ATTR(SerializeField) QuarnEngine::Color m_caretColor{};
    SCRIPT_ATTR(SerializeField) bool m_customCaretColor = false;
    SCRIPT_ATTR(SerializeField) QuarnEngine::Color m_selectionColor{};
    SCRIPT_ATTR(SerializeField) ScriptRuntime::Ref<System::String> m_text;
    SCRIPT_ATTR(SerializeField) float m_caretBlinkRate = 0.85f;
    SCRIPT_ATTR(SerializeField) int32_t m_caretWidth = 1;
    SCRIPT_ATTR(SerializeField) bool m_readOnly = false;
    SCRIPT_ATTR(SerializeField) bool m_richText = true;
    SCRIPT_ATTR(SerializeField) ScriptRuntime::Ref<VLD_FontAsset> m_globalFontAsset;
    SCRIPT_ATTR(SerializeField) bool m_selectAllOnFocus = true;
    SCRIPT_ATTR(SerializeField) bool m_resetOnDeactivation = true;
    SCRIPT_ATTR(SerializeField) bool m_restoreTextOnEscape = true;
    SCRIPT_ATTR(SerializeField) bool m_richTextEditingAllowed = true;
    SCRIPT_ATTR(SerializeField) ScriptRuntime::Ref<VLD_InputValidator> m_inputValidator;

private:
    SCRIPT_HIDDEN int32_t CompositionLength();
    SCRIPT_HIDDEN int32_t TextLength() { return m_text.IsNull() ? 0 : m_text->GetLength(); }
    SCRIPT_HIDDEN int32_t CharacterCount();
    SCRIPT_HIDDEN const VLD_TextInfo* Info();
    SCRIPT_HIDDEN int32_t ClampString(int32_t value) { return value < 0 ? 0 : (value > TextLength() ? TextLength() : value); }
    SCRIPT_HIDDEN int32_t ClampCaret(int32_t value);
    SCRIPT_HIDDEN int32_t StringAnchorInternal() { return m_stringAnchor + CompositionLength(); }
    SCRIPT_HIDDEN int32_t StringFocusInternal() { return m_stringFocus + CompositionLength(); }
    SCRIPT_HIDDEN int32_t CaretAnchorInternal() { return m_caretAnchor + CompositionLength(); }
    SCRIPT_HIDDEN int32_t CaretFocusInternal() { return m_caretFocus + CompositionLength(); }
    SCRIPT_HIDDEN void SetStringAnchorInternal(int32_t value) { m_stringAnchor = ClampString(value); }
    SCRIPT_HIDDEN void SetStringFocusInternal(int32_t value) { m_stringFocus = ClampString(value); }
    SCRIPT_HIDDEN void SetCaretAnchorInternal(int32_t value) { m_caretAnchor = ClampCaret(value); }
    SCRIPT_HIDDEN void SetCaretFocusInternal(int32_t value) { m_caretFocus = ClampCaret(value); }
    SCRIPT_HIDDEN void SetBothStrings(int32_t value)
    {
        SetStringAnchorInternal(value);
        SetStringFocusInternal(value);
    }
    SCRIPT_HIDDEN void SetBothCarets(int32_t value)
    {
        SetCaretAnchorInternal(value);
        SetCaretFocusInternal(value);
    }
    SCRIPT_HIDDEN bool HasSelection() { return StringAnchorInternal() != StringFocusInternal(); }
    SCRIPT_HIDDEN void SetContentTypeCustom();
    SCRIPT_HIDDEN void SetCustomUnlessContentTypeIn(std::initializer_list<VLD_InputContentType> allowed);
    SCRIPT_HIDDEN void ApplyContentType();
    SCRIPT_HIDDEN void ApplyWrapModeToText();
    SCRIPT_HIDDEN void ApplyRichTextModeToText();
    SCRIPT_HIDDEN void ApplyPointSize(float size);
    SCRIPT_HIDDEN void ApplyFontAsset(const ScriptRuntime::Ref<VLD_FontAsset>& asset);
    SCRIPT_HIDDEN void RaiseValueChangedAndUpdateLabel();
    SCRIPT_HIDDEN void ReplaceText(std::u16string_view text);
    SCRIPT_HIDDEN void Copy();
    SCRIPT_HIDDEN void ApplyVerticalTarget(bool shift, int32_t target);
    SCRIPT_HIDDEN int32_t NearestOnRange(int32_t start, int32_t end, float x);
    SCRIPT_HIDDEN void ScrollPage(bool up);
    SCRIPT_HIDDEN bool CanDrag(const ScriptRuntime::Ref<PointerEventData>& eventData);
    SCRIPT_HIDDEN void CreateCaretObject();
    SCRIPT_HIDDEN void SetCaretMaterial();
    SCRIPT_HIDDEN void UpdateCaretGeometry();
    SCRIPT_HIDDEN void BuildCaretQuad(const ScriptRuntime::Ref<QuarnEngine::UI::VertexHelper>& vbo);
    SCRIPT_HIDDEN void BuildSelectionQuads(const ScriptRuntime::Ref<QuarnEngine::UI::VertexHelper>& vbo);
    SCRIPT_HIDDEN void KeepCaretInViewport(QuarnEngine::Vector2 point, float height, bool visible);
    SCRIPT_HIDDEN void MoveText(QuarnEngine::Vector2 by);
    SCRIPT_HIDDEN void ShowCaret();
    SCRIPT_HIDDEN void StartCaretBlink();
    SCRIPT_HIDDEN ScriptRuntime::Ref<System::Collections::IEnumerator> CaretBlinkRoutine();
    SCRIPT_HIDDEN ScriptRuntime::Ref<System::Collections::IEnumerator>
    DragOutsideRectRoutine(ScriptRuntime::Ref<PointerEventData> eventData);
    SCRIPT_HIDDEN int32_t HitTestString(const ScriptRuntime::Ref<PointerEventData>& eventData,
                                        QuarnEngine::Vector2 point, bool& found);
    SCRIPT_HIDDEN void SyncKeyboard();
    SCRIPT_HIDDEN ScriptRuntime::Ref<System::Action<>> GeometryCallback();
    SCRIPT_HIDDEN ScriptRuntime::Ref<System::Action<>> LabelCallback();

    ScriptRuntime::Ref<QuarnEngine::TouchScreenKeyboard> m_softKeyboard;
    int32_t m_stringAnchor = 0;
    int32_t m_stringFocus = 0;
    int32_t m_caretAnchor = 0;
    int32_t m_caretFocus = 0;
    float m_scrollPosition = 0.0f;
    ScriptRuntime::Ref<QuarnEngine::RectTransform> m_caretRectTransform;
    ScriptRuntime::Ref<System::Array<QuarnEngine::UIVertex>> m_caretVertices;
    ScriptRuntime::Ref<QuarnEngine::CanvasRenderer> m_caretRenderer;
    QuarnEngine::Vector2 m_defaultTextPosition{};
    QuarnEngine::Vector2 m_lastCaretPosition{};
    ScriptRuntime::Ref<QuarnEngine::Mesh> m_mesh;
    bool m_allowInput = false;
    bool m_shouldActivateNextUpdate = false;
    bool m_updateDrag = false;
    bool m_dragPositionOutOfBounds = false;
    bool m_caretVisible = false;
    ScriptRuntime::Ref<QuarnEngine::Coroutine> m_blinkRoutine;
    ScriptRuntime::Ref<QuarnEngine::Coroutine> m_dragRoutine;
    float m_blinkStartTime = 0.0f;
    ScriptRuntime::Ref<System::String> m_textAtActivation;
    bool m_wasCanceled = false;
    bool m_hasDoneFocusTransition = false;
    bool m_isScrollbarUpdateRequired = false;
    bool m_isUpdatingScrollbarValues = false;
    bool m_isLastKeyBackspace = false;
    float m_clickStartTime = 0.0f;
    float m_doubleClickDelay = kDoubleClickDelay;
    bool m_isSelectAll = false;
    bool m_textSelectionRaised = false;
    bool m_forceViewportAdjustment = false;
    bool m_isStringPositionDirty = false;
    ScriptRuntime::Ref<QuarnEngine::Event> m_processingEvent;
    SCRIPT_HIDDEN bool m_isUpdatingLabel = false;
    SCRIPT_HIDDEN ScriptRuntime::Ref<System::Action<>> m_geometryCallback;
    SCRIPT_HIDDEN ScriptRuntime::Ref<System::Action<>> m_labelCallback;
};
} // namespace Veldtype

SCRIPT_ENUM(Veldtype::VLD_InputContentType)
SCRIPT_ENUM(Veldtype::VLD_InputType)
SCRIPT_ENUM(Veldtype::VLD_InputLineType)
SCRIPT_ENUM(Veldtype::VLD_CharacterValidation)
SCRIPT_ENUM(Veldtype::VLD_InputEditResult)
