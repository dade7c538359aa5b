#pragma once
// QuarnEngine.TextEditor: the editing model behind the GUI's text inputs, one per focused input, kept
// under its control id. It owns the edited content and the two ends of the selection (the caret, which
// moves, and the selection end), in UTF-16 units that never split a surrogate pair; it maps between
// indices and pixels through its style and rectangle, and keeps the text scrolled so that the caret
// shows. Words are runs of one character class: letters, digits and the apostrophe; white space;
// everything else. The key map (key descriptions to edit operations) is built on first use and shared.
// Main thread, inside an OnGUI pass for anything that measures.
#include "ScriptAPI/Core/Rect.h"
#include "ScriptAPI/Core/TouchScreenKeyboard.h"
#include "ScriptAPI/Core/Vector2.h"
#include "ScriptAPI/IMGUI/Event.h"
#include "ScriptAPI/IMGUI/GUIContent.h"
#include "ScriptAPI/IMGUI/GUIStyle.h"
#include "StandIns/ScriptRuntime/Dictionary.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <cstdint>
#include <string>

namespace QuarnEngine
{
// What a key can make the editor do; 8, 9, 24 and 25 have no action.
enum class EditOperation : int32_t
{
    StepLeft = 0,
    StepRight = 1,
    StepUp = 2,
    StepDown = 3,
    ToLineStart = 4,
    ToLineEnd = 5,
    ToTextStart = 6,
    ToTextEnd = 7,
    Unbound8 = 8,
    Unbound9 = 9,
    ToVisualLineStart = 10,
    ToVisualLineEnd = 11,
    WordLeft = 12,
    WordRight = 13,
    ParagraphDown = 14,
    ParagraphUp = 15,
    NextWordStartMove = 16,
    PreviousWordEndMove = 17,
    ExtendLeft = 18,
    ExtendRight = 19,
    ExtendUp = 20,
    ExtendDown = 21,
    ExtendToTextStart = 22,
    ExtendToTextEnd = 23,
    Unbound24 = 24,
    Unbound25 = 25,
    GrowToVisualLineStart = 26,
    GrowToVisualLineEnd = 27,
    ExtendToVisualLineStart = 28,
    ExtendToVisualLineEnd = 29,
    ExtendWordLeft = 30,
    ExtendWordRight = 31,
    ExtendToPreviousWordEnd = 32,
    ExtendToNextWordStart = 33,
    ExtendParagraphUp = 34,
    ExtendParagraphDown = 35,
    EraseForward = 36,
    EraseBackward = 37,
    ErasePreviousWord = 38,
    EraseNextWord = 39,
    EraseToLineStart = 40,
    CutSelection = 41,
    CopySelection = 42,
    PasteText = 43,
    SelectEverything = 44,
    CollapseToCaret = 45,
};

// The class of a character for the word operations.
enum class CharClass : int32_t
{
    Word = 0, // letters, digits and the apostrophe
    Other = 1,
    WhiteSpace = 3,
};

class TextEditor : public System::Object
{
    SCRIPT_CLASS(TextEditor, System::Object)

public:
    void Ctor();

    ScriptRuntime::Ref<TouchScreenKeyboard> touchKeyboard;
    int32_t controlId = 0;
    ScriptRuntime::Ref<GUIStyle> editorStyle;
    bool allowsNewlines = false;
    bool masksText = false;
    bool focused = false;
    Vector2 textScroll{0.0f, 0.0f};
    ScriptRuntime::Ref<GUIContent> editedContent;
    bool revealCaret = false;
    Vector2 caretPixelPos{0.0f, 0.0f};
    Vector2 selectionPixelPos{0.0f, 0.0f};
    bool dragByWords = false;
    int32_t wordDragOrigin = 0;
    uint8_t wordDragSnap = 0;
    bool justSelectedWord = false;
    int32_t altCaretIndex = -1;
    ScriptRuntime::Ref<System::String> backupText;
    int32_t backupCaret = 0;
    int32_t backupSelection = 0;

    // The text (never null) and the two indices, snapped to code points when set.
    ScriptRuntime::Ref<System::String> get_editedText();
    void set_editedText(ScriptRuntime::Ref<System::String> value);
    int32_t get_caretIndex() const { return m_CaretIndex; }
    void set_caretIndex(int32_t value);
    int32_t get_selectionIndex() const { return m_SelectionIndex; }
    void set_selectionIndex(int32_t value);
    Rect get_editorRect() const { return m_EditorRect; }
    // A new rectangle scrolls the caret into view.
    void set_editorRect(Rect value);

    virtual Rect get_LocalRect() { return m_EditorRect; }
    virtual void SyncFocus();
    virtual void CaretMoved() {}
    virtual void SelectionMoved() {}

    // Indices.
    int32_t ClampIndex(int32_t index);
    bool IsCodePointBoundary(int32_t index);
    int32_t SnapToCodePoint(int32_t index);
    int32_t NextCodePoint(int32_t index);
    int32_t PreviousCodePoint(int32_t index);
    int32_t LineEndFrom(int32_t start);
    int32_t VisualLineStart(int32_t index);
    int32_t VisualLineEnd(int32_t index);
    CharClass ClassAt(int32_t index);
    int32_t NextWordEnd(int32_t index);
    int32_t PreviousWordStart(int32_t index);
    int32_t NextWordStart(int32_t index);
    int32_t PreviousWordEnd(int32_t index);
    int32_t ClassRunEnd(int32_t index, bool forward);
    void MeasureCaretPixels();
    void ResetAltCaret() { altCaretIndex = -1; }

    // Caret movement and selection.
    void StepLeft();
    void StepRight();
    void StepUp();
    void StepDown();
    void ToLineStart();
    void ToLineEnd();
    void ToTextStart();
    void ToTextEnd();
    void ToVisualLineStart();
    void ToVisualLineEnd();
    void WordLeft();
    void WordRight();
    void ParagraphDown();
    void ParagraphUp();
    void NextWordStartMove();
    void PreviousWordEndMove();
    void ExtendLeft();
    void ExtendRight();
    void ExtendUp();
    void ExtendDown();
    void ExtendToTextStart();
    void ExtendToTextEnd();
    void GrowToVisualLineStart();
    void GrowToVisualLineEnd();
    void ExtendToVisualLineStart();
    void ExtendToVisualLineEnd();
    void ExtendWordLeft();
    void ExtendWordRight();
    void ExtendToPreviousWordEnd();
    void ExtendToNextWordStart();
    void ExtendParagraphUp();
    void ExtendParagraphDown();
    void SelectEverything();
    void CollapseToCaret();
    bool SelectionNonEmpty() const { return m_CaretIndex != m_SelectionIndex; }

    // The mouse.
    void PlaceCaretAt(Vector2 point);
    void PlaceCaretAtPoint(Vector2 point, bool extend);
    void ExtendSelectionTo(Vector2 point);
    void SetWordDrag(bool on);
    void SetDragSnap(uint8_t unit) { wordDragSnap = unit; }
    void SelectWordAtCaret();
    void SelectParagraphAtCaret();

    // Focus.
    void GainFocus();
    void LoseFocus();
    void CheckFocus() { SyncFocus(); }
    void StoreBackup();

    // Editing (the erase operations, cut and paste tell whether they changed the text).
    bool RunOperation(EditOperation operation);
    bool HandleKey(ScriptRuntime::Ref<Event> event);
    void InsertCharacter(char16_t character);
    void ReplaceSelectionWith(ScriptRuntime::Ref<System::String> replacement);
    bool RemoveSelection();
    bool EraseForward();
    bool EraseBackward();
    bool ErasePreviousWord();
    bool EraseNextWord();
    bool EraseToLineStart();
    void CopySelection();
    bool CutSelection();
    bool PasteText();
    static ScriptRuntime::Ref<System::String> FlattenLineBreaks(ScriptRuntime::Ref<System::String> text);
    void ScrollIfEditingEvent(ScriptRuntime::Ref<Event> event);
    void ScrollCaretIntoView();
    void DrawEditor(ScriptRuntime::Ref<System::String> shownText);

    static void BuildKeyMap();
    static void BindKey(ScriptRuntime::Ref<System::String> key, EditOperation operation);
    static inline ScriptRuntime::Ref<System::Collections::Generic::Dictionary<Event, int32_t>> keyOperations;

private:
    SCRIPT_HIDDEN std::u16string_view Units();
    SCRIPT_HIDDEN int32_t Length();
    SCRIPT_HIDDEN void Collapse(int32_t index);
    SCRIPT_HIDDEN int32_t IndexUnder(Vector2 point);
    SCRIPT_HIDDEN Vector2 PixelOf(int32_t index);
    // The index after the last line feed at or before index (0 when none).
    SCRIPT_HIDDEN int32_t AfterLineFeedAtOrBefore(int32_t index);
    SCRIPT_HIDDEN void RemoveRange(int32_t start, int32_t end);
    SCRIPT_HIDDEN bool RunMovement(EditOperation operation);
    SCRIPT_HIDDEN bool RunExtension(EditOperation operation);

    int32_t m_CaretIndex = 0;
    int32_t m_SelectionIndex = 0;
    Rect m_EditorRect{0.0f, 0.0f, 0.0f, 0.0f};
};
} // namespace QuarnEngine

SCRIPT_ENUM(QuarnEngine::EditOperation)
SCRIPT_ENUM(QuarnEngine::CharClass)
