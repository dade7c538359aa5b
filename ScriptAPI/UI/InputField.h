/*
 * Holds one string, a caret pair and a window of visible characters, and turns changes in them
 * into label text and caret geometry. UpdateLabel is the hub: it merges the string with
 * composition text, masks it, lays the whole of it out in the field's own generator, picks the
 * window and gives that slice to the Text. UpdateGeometry later builds the caret or the highlight
 * from the label's layout of the slice, so the label has to be current before the geometry is
 * built. Caret indices count in the full string; drawing subtracts m_DrawStart to reach label
 * indices.
 */
#pragma once
// The canvas UI's text entry field: one string shown through a Text it drives (a placeholder while empty);
// a content type presets line handling, masking, the keyboard's kind and a character filter; a caret and
// a selection move and delete with queued key events, and typed characters pass the filter, the limits
// and the font's glyph test. Here the text arrives through the touch keyboard, opened at the late update
// after a tap and read back every frame (return, done and cancel end the edit; cancel restores the text).
// The label shows the window that fits around the caret; with the mobile input hidden the field draws its
// own blinking caret and selection beside the text, and a drag selects and scrolls. Its fixed strings
// are at the top of InputField.cpp. Main thread.
#include "ScriptAPI/Core/Events/GenericEvents.h"
#include "ScriptAPI/Core/PollingYieldInstruction.h"
#include "ScriptAPI/Core/TouchScreenKeyboard.h"
#include "ScriptAPI/IMGUI/Event.h"
#include "ScriptAPI/UI/EventSystems/BaseInput.h"
#include "ScriptAPI/UI/EventSystems/BaseInputModule.h"
#include "ScriptAPI/UI/Selectable.h"
#include "ScriptAPI/UI/Text.h"

namespace QuarnEngine::UI
{
// Draws nothing on its own renderer: the characters go through m_TextComponent, and the caret and
// highlight through m_CachedInputRenderer on a separate object that UpdateGeometry creates on
// demand.
class InputField : public Selectable,
                   public IUpdateSelectedHandler,
                   public IBeginDragHandler,
                   public IDragHandler,
                   public IEndDragHandler,
                   public IPointerClickHandler,
                   public ISubmitHandler,
                   public ICanvasElement,
                   public ILayoutElement
{
    SCRIPT_CLASS(InputField, Selectable)

public:
    // The value is serialized through m_ContentType, so an existing number must keep its meaning.
    // The numbers don't line up with the enums below: Password is 7 here but 2 in InputType, and
    // Alphanumeric is 4 here but 3 in CharacterValidation, so a cast between them picks the wrong
    // entry.
    enum class ContentType : int32_t
    {
        Standard = 0,
        Autocorrected = 1,
        IntegerNumber = 2,
        DecimalNumber = 3,
        Alphanumeric = 4,
        Name = 5,
        EmailAddress = 6,
        Password = 7,
        Pin = 8,
        Custom = 9,
    };
    enum class InputType : int32_t
    {
        Standard = 0,
        AutoCorrect = 1,
        Password = 2,
    };
    enum class CharacterValidation : int32_t
    {
        None = 0,
        Integer = 1,
        Decimal = 2,
        Alphanumeric = 3,
        Name = 4,
        EmailAddress = 5,
    };
    enum class LineType : int32_t
    {
        SingleLine = 0,
        MultiLineSubmit = 1,
        MultiLineNewline = 2,
    };
    // KeyPressed answers with this, so its caller, not the key handler's return type, has to act
    // on a Finish.
    enum class EditState : int32_t
    {
        Continue = 0,
        Finish = 1,
    };

    // The string events: the generic event with one string (the registration makes no classes
    // derived from a generic event).
    using SubmitEvent = Events::QuarnEventOf<System::String*>;
    using OnChangeEvent = Events::QuarnEventOf<System::String*>;
    // (text, index, added character) → the character to insert, or 0 to refuse it.
    using OnValidateInput = System::Func<char16_t(ScriptRuntime::Ref<System::String>, int32_t, char16_t)>;

    // A character is refused once the string holds more than this many less one.
    static constexpr int32_t kMaxTextLength = 16382;
    static constexpr float kSingleLineDragDelay = 0.05f;
    static constexpr float kMultiLineDragDelay = 0.1f;

    void Ctor();

    // UpdateGeometry calls this twice, first to fill the mesh and then to hand it to the renderer,
    // so both calls must return the same object.
    ScriptRuntime::Ref<Mesh> get_mesh();
    // Lays out the full string with composition text and masking, unlike the label's own
    // generator, which knows only the visible slice. Index this one with full-string positions and
    // the label's with positions less m_DrawStart.
    ScriptRuntime::Ref<TextGenerator> get_cachedInputTextGenerator();
    // Also gates the field's own drawing: while this is false UpdateGeometry returns at once, so
    // neither caret nor highlight is built.
    bool get_shouldHideMobileInput();
    void set_shouldHideMobileInput(bool value);
    bool get_shouldActivateOnSelect();
    // Never null.
    ScriptRuntime::Ref<System::String> get_text() { return m_Text.IsNull() ? System::String::Empty() : m_Text; }
    void set_text(ScriptRuntime::Ref<System::String> value) { SetText(value, true); }
    // Stores the text without raising onValueChanged.
    void SetTextWithoutNotify(ScriptRuntime::Ref<System::String> value) { SetText(value, false); }
    // Reports the editing flag, not the event system's selection, so a field can be selected there
    // and still answer false here.
    bool get_isFocused() { return m_AllowInput; }
    float get_caretBlinkRate() { return m_CaretBlinkRate; }
    void set_caretBlinkRate(float value);
    int32_t get_caretWidth() { return m_CaretWidth; }
    void set_caretWidth(int32_t value);
    ScriptRuntime::Ref<Text> get_textComponent() { return m_TextComponent; }
    void set_textComponent(ScriptRuntime::Ref<Text> value);
    ScriptRuntime::Ref<Graphic> get_placeholder() { return m_Placeholder; }
    void set_placeholder(ScriptRuntime::Ref<Graphic> value);
    Color get_caretColor();
    void set_caretColor(Color value);
    bool get_customCaretColor() { return m_CustomCaretColor; }
    void set_customCaretColor(bool value);
    Color get_selectionColor() { return m_SelectionColor; }
    void set_selectionColor(Color value);
    // SubmitEvent and OnChangeEvent are aliases of one type, so the compiler won't notice if this
    // event and onValueChanged are swapped.
    ScriptRuntime::Ref<SubmitEvent> get_onEndEdit() { return m_OnEndEdit; }
    void set_onEndEdit(ScriptRuntime::Ref<SubmitEvent> value);
    ScriptRuntime::Ref<OnChangeEvent> get_onValueChanged() { return m_OnValueChanged; }
    void set_onValueChanged(ScriptRuntime::Ref<OnChangeEvent> value);
    // Both old accessors forward, so the old and new names share one event object and listeners
    // added through either are kept together.
    SCRIPT_ATTR(Obsolete("onValueChange has been renamed to onValueChanged", false))
    ScriptRuntime::Ref<OnChangeEvent> get_onValueChange() { return get_onValueChanged(); }
    SCRIPT_ATTR(Obsolete("onValueChange has been renamed to onValueChanged", false))
    void set_onValueChange(ScriptRuntime::Ref<OnChangeEvent> value) { set_onValueChanged(value); }
    ScriptRuntime::Ref<OnValidateInput> get_onValidateInput() { return m_OnValidateInput; }
    void set_onValidateInput(ScriptRuntime::Ref<OnValidateInput> value);
    int32_t get_characterLimit() { return m_CharacterLimit; }
    // A negative limit stores 0 (none); an open keyboard takes the value as given.
    void set_characterLimit(int32_t value);
    ContentType get_contentType() { return m_ContentType; }
    void set_contentType(ContentType value);
    LineType get_lineType() { return m_LineType; }
    void set_lineType(LineType value);
    InputType get_inputType() { return m_InputType; }
    void set_inputType(InputType value);
    ScriptRuntime::Ref<TouchScreenKeyboard> get_touchScreenKeyboard() { return m_Keyboard; }
    TouchScreenKeyboardType get_keyboardType() { return m_KeyboardType; }
    void set_keyboardType(TouchScreenKeyboardType value);
    CharacterValidation get_characterValidation() { return m_CharacterValidation; }
    void set_characterValidation(CharacterValidation value);
    bool get_readOnly() { return m_ReadOnly; }
    void set_readOnly(bool value) { m_ReadOnly = value; }
    // True for both multi-line types. It decides how the window scrolls: by whole lines when true,
    // by single characters when false.
    bool get_multiLine() { return m_LineType != LineType::SingleLine; }
    char16_t get_asteriskChar() { return m_AsteriskChar; }
    void set_asteriskChar(char16_t value);
    bool get_wasCanceled() { return m_WasCanceled; }
    static ScriptRuntime::Ref<System::String> get_clipboard();
    static void set_clipboard(ScriptRuntime::Ref<System::String> value);

    // The caret model: focus (where the caret is drawn) and anchor, each shifted by the composition text.
    int32_t get_caretPosition();
    void set_caretPosition(int32_t value);
    int32_t get_selectionAnchorPosition();
    void set_selectionAnchorPosition(int32_t value);
    int32_t get_selectionFocusPosition();
    void set_selectionFocusPosition(int32_t value);

    // The edit ends at the next late update's start.
    void ActivateInputField();
    void DeactivateInputField();
    // Runs at once rather than at the next rebuild, but still does nothing without a live text
    // component and font, or from inside a running UpdateLabel.
    void ForceLabelUpdate() { UpdateLabel(); }
    // The EditState is dropped, so a caller can't learn from this call whether the key finished
    // the edit.
    void ProcessEvent(ScriptRuntime::Ref<Event> e) { KeyPressed(e); }
    void MoveTextStart(bool shift);
    void MoveTextEnd(bool shift);
    void SelectAll();

    void OnSelect(ScriptRuntime::Ref<BaseEventData> eventData) override;
    void OnDeselect(ScriptRuntime::Ref<BaseEventData> eventData) override;
    void OnPointerClick(ScriptRuntime::Ref<PointerEventData> eventData) override;
    void OnPointerDown(ScriptRuntime::Ref<PointerEventData> eventData) override;
    void OnSubmit(ScriptRuntime::Ref<BaseEventData> eventData) override;
    void OnUpdateSelected(ScriptRuntime::Ref<BaseEventData> eventData) override;
    void OnBeginDrag(ScriptRuntime::Ref<PointerEventData> eventData) override;
    void OnDrag(ScriptRuntime::Ref<PointerEventData> eventData) override;
    void OnEndDrag(ScriptRuntime::Ref<PointerEventData> eventData) override;

    void Rebuild(CanvasUpdate update) override;
    void LayoutComplete() override {}
    void GraphicUpdateComplete() override {}
    // The qualified call is needed: this override satisfies the canvas element interface, and an
    // unqualified get_transform() would resolve to itself and recurse without end. IsDestroyed
    // below is written the same way for the same reason.
    ScriptRuntime::Ref<Transform> get_transform() override { return Component::get_transform(); }
    bool IsDestroyed() override { return UIBehaviour::IsDestroyed(); }

    // Both layout passes are empty, so the preferred size getters can't count on a pass having
    // prepared anything for them.
    void CalculateLayoutInputHorizontal() override {}
    void CalculateLayoutInputVertical() override {}
    float get_minWidth() override { return 0.0f; }
    float get_preferredWidth() override;
    float get_flexibleWidth() override { return -1.0f; }
    float get_minHeight() override { return 0.0f; }
    float get_preferredHeight() override;
    float get_flexibleHeight() override { return -1.0f; }
    int32_t get_layoutPriority() override { return 1; }

    // Test views of the runtime state.
    SCRIPT_HIDDEN int32_t DrawStart() const { return m_DrawStart; }
    SCRIPT_HIDDEN int32_t DrawEnd() const { return m_DrawEnd; }
    // Tells the blink phase only. It can be true while a selection is shown, when the highlight
    // takes the caret's place.
    SCRIPT_HIDDEN bool IsCaretVisible() const { return m_CaretVisible; }
    SCRIPT_HIDDEN const ScriptRuntime::Ref<CanvasRenderer>& CaretRenderer() const { return m_CachedInputRenderer; }

protected:
    void OnEnable() override;
    void OnDisable() override;
    void LateUpdate();
    void DoStateTransition(SelectionState state, bool instant) override;

    // A subclass that overrides just one Append hides the other overload by C++ name lookup, and
    // needs a using declaration to keep both callable on its own type.
    virtual void Append(ScriptRuntime::Ref<System::String> input);
    virtual void Append(char16_t input);
    virtual char16_t Validate(ScriptRuntime::Ref<System::String> text, int32_t pos, char16_t ch);
    EditState KeyPressed(ScriptRuntime::Ref<Event> evt);
    void SendOnValueChanged();
    void SendOnSubmit();
    // Rewrites the label from m_Text and the caret fields, so call it after those have their new
    // values. It never changes m_Text.
    void UpdateLabel();
    void MoveLeft(bool shift, bool ctrl);
    void MoveRight(bool shift, bool ctrl);
    void MoveUp(bool shift) { MoveUp(shift, true); }
    void MoveUp(bool shift, bool goToFirstChar);
    void MoveDown(bool shift) { MoveDown(shift, true); }
    void MoveDown(bool shift, bool goToLastChar);
    int32_t GetCharacterIndexFromPosition(Vector2 pos);
    Vector2 ScreenToLocal(Vector2 screen);
    ScriptRuntime::Ref<System::String> GetSelectedString();

    // Its text is only the visible, possibly masked slice, so read the value from m_Text and never
    // back from here. The old serialized name "text" belongs to this reference, not to the string.
    SCRIPT_ATTR(FormerlySerializedAs("text")) SCRIPT_ATTR(SerializeField) ScriptRuntime::Ref<Text> m_TextComponent;
    // UpdateLabel switches it on only while both the string and the composition text are empty.
    SCRIPT_ATTR(SerializeField) ScriptRuntime::Ref<Graphic> m_Placeholder;
    SCRIPT_ATTR(SerializeField) ContentType m_ContentType = ContentType::Standard;
    SCRIPT_ATTR(FormerlySerializedAs("inputType"))
    SCRIPT_ATTR(SerializeField) InputType m_InputType = InputType::Standard;
    // Stands in for each UTF-16 unit of the string, so a masked label has as many units as the
    // text and caret indices fit both.
    SCRIPT_ATTR(FormerlySerializedAs("asteriskChar")) SCRIPT_ATTR(SerializeField) char16_t m_AsteriskChar = u'*';
    SCRIPT_ATTR(FormerlySerializedAs("keyboardType"))
    SCRIPT_ATTR(SerializeField) TouchScreenKeyboardType m_KeyboardType = TouchScreenKeyboardType::Default;
    SCRIPT_ATTR(SerializeField) LineType m_LineType = LineType::SingleLine;
    SCRIPT_ATTR(FormerlySerializedAs("hideMobileInput")) SCRIPT_ATTR(SerializeField) bool m_HideMobileInput = false;
    SCRIPT_ATTR(FormerlySerializedAs("validation"))
    SCRIPT_ATTR(SerializeField) CharacterValidation m_CharacterValidation = CharacterValidation::None;
    SCRIPT_ATTR(FormerlySerializedAs("characterLimit")) SCRIPT_ATTR(SerializeField) int32_t m_CharacterLimit = 0;
    // Three earlier names still load into this field. Dropping one of the attributes would
    // silently lose listeners saved under that name.
    SCRIPT_ATTR(FormerlySerializedAs("onSubmit"))
    SCRIPT_ATTR(FormerlySerializedAs("m_OnSubmit")) SCRIPT_ATTR(FormerlySerializedAs("m_EndEdit"))
        SCRIPT_ATTR(SerializeField) ScriptRuntime::Ref<SubmitEvent> m_OnEndEdit;
    SCRIPT_ATTR(FormerlySerializedAs("onValueChange"))
    SCRIPT_ATTR(FormerlySerializedAs("m_OnValueChange"))
        SCRIPT_ATTR(SerializeField) ScriptRuntime::Ref<OnChangeEvent> m_OnValueChanged;
    SCRIPT_ATTR(FormerlySerializedAs("onValidateInput"))
    SCRIPT_ATTR(SerializeField) ScriptRuntime::Ref<OnValidateInput> m_OnValidateInput;
    // Data saved under the old name "selectionColor" loads here, into the caret's colour, and not
    // into m_SelectionColor, despite the matching name.
    SCRIPT_ATTR(FormerlySerializedAs("selectionColor")) SCRIPT_ATTR(SerializeField) Color m_CaretColor{};
    SCRIPT_ATTR(SerializeField) bool m_CustomCaretColor = false;
    SCRIPT_ATTR(SerializeField) Color m_SelectionColor{};
    // Holds committed text only. Composition text is merged into a local copy for display, so it
    // shows in the label before it appears here. May be null, which counts as length 0.
    SCRIPT_ATTR(FormerlySerializedAs("mValue")) SCRIPT_ATTR(SerializeField) ScriptRuntime::Ref<System::String> m_Text;
    // Blinks per second: a rate of 2 gives a period of 0.5 seconds, half of it visible. Zero or
    // less means a steady caret and no coroutine.
    SCRIPT_ATTR(SerializeField) float m_CaretBlinkRate = 0.0f;
    // Added to the caret's left edge in the label's local units, without division by the pixels
    // per unit, so 0 yields a quad with no width.
    SCRIPT_ATTR(SerializeField) int32_t m_CaretWidth = 0;
    SCRIPT_ATTR(SerializeField) bool m_ReadOnly = false;

private:
    // Both public text setters end here and differ only in notify.
    SCRIPT_HIDDEN void SetText(ScriptRuntime::Ref<System::String> value, bool notify);
    SCRIPT_HIDDEN void EnforceContentType();
    SCRIPT_HIDDEN void EnforceTextHOverflow();
    SCRIPT_HIDDEN void SetToCustom();
    SCRIPT_HIDDEN void SetToCustomIfContentTypeIsNot(std::initializer_list<ContentType> allowed);
    SCRIPT_HIDDEN void RegisterTextCallbacks(const ScriptRuntime::Ref<Text>& text);
    SCRIPT_HIDDEN void UnregisterTextCallbacks(const ScriptRuntime::Ref<Text>& text);
    SCRIPT_HIDDEN void MarkGeometryAsDirty();
    SCRIPT_HIDDEN bool InPlaceEditing();
    // Must equal the length of CompositionString, because UpdateLabel inserts that string and then
    // uses FocusIndex, which adds this length, as a position in the merged text.
    SCRIPT_HIDDEN int32_t CompositionLength();
    SCRIPT_HIDDEN ScriptRuntime::Ref<System::String> CompositionString();
    // May give no live object; GenerateCaret tests the result before using it.
    SCRIPT_HIDDEN ScriptRuntime::Ref<BaseInput> CurrentInput();
    // With m_CaretPosition at 3 and two composition units the anchor is 5, just behind the
    // inserted units.
    SCRIPT_HIDDEN int32_t AnchorIndex() { return m_CaretPosition + CompositionLength(); }
    SCRIPT_HIDDEN int32_t FocusIndex() { return m_CaretSelectPosition + CompositionLength(); }
    SCRIPT_HIDDEN void SetAnchorIndex(int32_t value);
    SCRIPT_HIDDEN void SetFocusIndex(int32_t value);
    // Both indices carry the same composition shift, so it cancels out and the test comes down to
    // comparing the two stored positions.
    SCRIPT_HIDDEN bool HasSelection() { return AnchorIndex() != FocusIndex(); }
    SCRIPT_HIDDEN int32_t TextLength() { return m_Text.IsNull() ? 0 : m_Text->GetLength(); }
    SCRIPT_HIDDEN int32_t FindNextWordBegin();
    SCRIPT_HIDDEN int32_t FindPrevWordBegin();
    SCRIPT_HIDDEN int32_t LineUpCharacterPosition(int32_t originalPos, bool goToFirstChar);
    SCRIPT_HIDDEN int32_t LineDownCharacterPosition(int32_t originalPos, bool goToLastChar);
    SCRIPT_HIDDEN static int32_t DetermineCharacterLine(int32_t charPos,
                                                        const ScriptRuntime::Ref<TextGenerator>& generator);
    SCRIPT_HIDDEN static int32_t GetLineStartPosition(const ScriptRuntime::Ref<TextGenerator>& generator, int32_t line);
    // Callers read the result in two ways: the window takes it as an exclusive end, while the
    // highlight treats it as the line's last character. After its last quad the highlight may also
    // ask for a line index past the end, so the function has to accept one.
    SCRIPT_HIDDEN static int32_t GetLineEndPosition(const ScriptRuntime::Ref<TextGenerator>& generator, int32_t line);
    SCRIPT_HIDDEN int32_t GetCharacterLineFromPosition(Vector2 pos, const ScriptRuntime::Ref<TextGenerator>& generator);
    SCRIPT_HIDDEN void Delete();
    SCRIPT_HIDDEN void Backspace();
    SCRIPT_HIDDEN void ForwardSpace();
    SCRIPT_HIDDEN void Insert(char16_t c);
    SCRIPT_HIDDEN void UpdateTouchKeyboardFromEditChanges();
    SCRIPT_HIDDEN bool IsValidChar(char16_t c);
    SCRIPT_HIDDEN void ActivateInputFieldInternal();
    SCRIPT_HIDDEN void OnFocus() { SelectAll(); }
    SCRIPT_HIDDEN void UpdateCaretFromKeyboard();
    // Needs the field's generator filled with the current text first, since all measuring is done
    // on it.
    SCRIPT_HIDDEN void SetDrawRangeToContainCaretPosition(int32_t caretPos);
    SCRIPT_HIDDEN bool IsSelectionVisible();
    SCRIPT_HIDDEN void SetCaretVisible();
    SCRIPT_HIDDEN void SetCaretActive();
    SCRIPT_HIDDEN void UpdateCaretMaterial();
    SCRIPT_HIDDEN void UpdateGeometry();
    SCRIPT_HIDDEN void AssignPositioningIfNeeded();
    SCRIPT_HIDDEN void OnFillVBO(const ScriptRuntime::Ref<VertexHelper>& vbo);
    SCRIPT_HIDDEN void GenerateCaret(const ScriptRuntime::Ref<VertexHelper>& vbo, Vector2 roundingOffset);
    SCRIPT_HIDDEN void GenerateHighlight(const ScriptRuntime::Ref<VertexHelper>& vbo, Vector2 roundingOffset);
    SCRIPT_HIDDEN bool MayDrag(const ScriptRuntime::Ref<PointerEventData>& eventData);
    SCRIPT_HIDDEN ScriptRuntime::Ref<System::Collections::IEnumerator> CaretBlink();
    // The event data comes by value on purpose: a coroutine keeps its parameters across
    // suspensions, and a reference could outlive the caller's handle.
    SCRIPT_HIDDEN ScriptRuntime::Ref<System::Collections::IEnumerator>
    MouseDragOutsideRect(ScriptRuntime::Ref<PointerEventData> eventData);

    ScriptRuntime::Ref<TouchScreenKeyboard> m_Keyboard;
    // The selection's anchor, and the place where composition text is inserted. Together with
    // m_CaretSelectPosition, the focus, it leaves out the composition length. Equal values mean a
    // plain caret.
    int32_t m_CaretPosition = 0;
    int32_t m_CaretSelectPosition = 0;
    // Set together with m_CachedInputRenderer when the caret object is built; both belong to that
    // object.
    ScriptRuntime::Ref<RectTransform> caretRectTrans;
    // Four vertices allocated by the first caret drawn and overwritten by later ones, so their
    // contents don't last between builds.
    ScriptRuntime::Ref<System::Array<UIVertex>> m_CursorVerts;
    ScriptRuntime::Ref<TextGenerator> m_InputTextCache;
    ScriptRuntime::Ref<CanvasRenderer> m_CachedInputRenderer;
    // True while UpdateLabel runs, so a text or font callback raised by its own changes can't
    // enter it again.
    bool m_PreventFontCallback = false;
    ScriptRuntime::Ref<Mesh> m_Mesh;
    // The focus switch: without it no caret or highlight is generated, the blink ends, and the
    // window falls back to the string's start.
    bool m_AllowInput = false;
    bool m_ShouldActivateNextUpdate = false;
    bool m_UpdateDrag = false;
    bool m_DragPositionOutOfBounds = false;
    bool m_CaretVisible = false;
    // Non-null means a blink is running. CaretBlink clears it when it ends by itself; code that
    // stops the coroutine early has to clear it too, or SetCaretActive won't start another.
    ScriptRuntime::Ref<Coroutine> m_BlinkCoroutine;
    // Taken from unscaled time, so the caret keeps blinking while the game's time scale is 0.
    float m_BlinkStartTime = 0.0f;
    // With m_DrawEnd this forms a half-open range over the merged text: 2 and 7 show the
    // characters 2 to 6. It persists between updates, which is what keeps the view still while the
    // caret moves inside it.
    int32_t m_DrawStart = 0;
    int32_t m_DrawEnd = 0;
    ScriptRuntime::Ref<Coroutine> m_DragCoroutine;
    ScriptRuntime::Ref<System::String> m_OriginalText;
    bool m_WasCanceled = false;
    bool m_HasDoneFocusTransition = false;
    ScriptRuntime::Ref<WaitForRealtimeSeconds> m_WaitForSecondsRealtime;
    bool m_TouchKeyboardAllowsInPlaceEditing = false;
    ScriptRuntime::Ref<Event> m_ProcessingEvent;
    SCRIPT_HIDDEN ScriptRuntime::Ref<System::Action<>> m_LabelCallback;
    SCRIPT_HIDDEN ScriptRuntime::Ref<System::Action<>> m_GeometryCallback;
    SCRIPT_HIDDEN ScriptRuntime::Ref<System::Action<>> m_MaterialCallback;
};
} // namespace QuarnEngine::UI

SCRIPT_ENUM(QuarnEngine::UI::InputField::ContentType)
SCRIPT_ENUM(QuarnEngine::UI::InputField::InputType)
SCRIPT_ENUM(QuarnEngine::UI::InputField::CharacterValidation)
SCRIPT_ENUM(QuarnEngine::UI::InputField::LineType)
SCRIPT_ENUM(QuarnEngine::UI::InputField::EditState)
