#pragma once
// The canvas UI's text entry field: its text (never null; null sets the empty text) and onValueChanged,
// raised with the new text by every set that changes it, its listeners in the order they were added.
// State only: nothing is drawn and no keyboard is read. Main thread.
#include "ScriptAPI/Core/Events/GenericEvents.h"
#include "ScriptAPI/UI/Selectable.h"

namespace QuarnEngine::UI
{
class InputField : public Selectable
{
    SCRIPT_CLASS(InputField, Selectable)

public:
    void Ctor();

    ScriptRuntime::Ref<System::String> get_text();
    void set_text(ScriptRuntime::Ref<System::String> value);
    // Stores the text without raising onValueChanged.
    void SetTextWithoutNotify(ScriptRuntime::Ref<System::String> value);

    ScriptRuntime::Ref<Events::QuarnEventOf<System::String*>> get_onValueChanged() { return m_OnValueChanged; }
    void set_onValueChanged(ScriptRuntime::Ref<Events::QuarnEventOf<System::String*>> value) { m_OnValueChanged = value; }

private:
    SCRIPT_HIDDEN void Set(ScriptRuntime::Ref<System::String> value, bool notify);

    ScriptRuntime::Ref<System::String> m_Text;
    ScriptRuntime::Ref<Events::QuarnEventOf<System::String*>> m_OnValueChanged;
};
} // namespace QuarnEngine::UI
