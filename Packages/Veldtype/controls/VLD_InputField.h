#pragma once
// VLD_InputField: the text mesh package's text entry field: its text (never null; null sets the empty
// text), onValueChanged raised with the new text by every set that changes it, onEndEdit raised with the
// text when editing ends and onTextSelection raised with the text and the two ends of a selection. The
// editing itself (keyboard, caret, drawing) is not done here: EndEdit and SelectText stand for the
// player's acts. Main thread.
#include "ScriptAPI/Core/Events/GenericEvents.h"
#include "ScriptAPI/UI/Selectable.h"

#include <cstdint>

namespace Veldtype
{
class VLD_InputField : public QuarnEngine::UI::Selectable
{
    SCRIPT_CLASS(VLD_InputField, QuarnEngine::UI::Selectable)

public:
    using TextEvent = QuarnEngine::Events::QuarnEventOf<System::String*>;
    using SelectionEvent = QuarnEngine::Events::QuarnEventOf<System::String*, int32_t, int32_t>;

    void Ctor();

    ScriptRuntime::Ref<System::String> get_text();
    void set_text(ScriptRuntime::Ref<System::String> value);
    // Stores the text without raising onValueChanged.
    void SetTextWithoutNotify(ScriptRuntime::Ref<System::String> value);
    // The end of an edit: onEndEdit with the current text.
    void EndEdit();
    // A selection from start to end (either order): onTextSelection with the text and the two ends.
    void SelectText(int32_t start, int32_t end);

    ScriptRuntime::Ref<TextEvent> get_onValueChanged() { return m_OnValueChanged; }
    ScriptRuntime::Ref<TextEvent> get_onEndEdit() { return m_OnEndEdit; }
    ScriptRuntime::Ref<SelectionEvent> get_onTextSelection() { return m_OnTextSelection; }

private:
    SCRIPT_HIDDEN void Set(ScriptRuntime::Ref<System::String> value, bool notify);

    ScriptRuntime::Ref<System::String> m_Text;
    ScriptRuntime::Ref<TextEvent> m_OnValueChanged;
    ScriptRuntime::Ref<TextEvent> m_OnEndEdit;
    ScriptRuntime::Ref<SelectionEvent> m_OnTextSelection;
};
} // namespace Veldtype
