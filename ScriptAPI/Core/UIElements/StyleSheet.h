#pragma once
// A style sheet asset of the UI element toolkit, and the ordered set of style sheets an element uses.
// Adding null raises ArgumentNullException; a sheet already present is ignored; any other is appended
// and the element's styles are marked for update. Nothing applies styles. Main thread.
#include "ScriptAPI/Core/ScriptableObject.h"

#include <cstdint>

namespace QuarnEngine::UIElements
{
class VisualElement;

class StyleSheet : public ScriptableObject
{
    SCRIPT_CLASS(StyleSheet, ScriptableObject)
};

class VisualElementStyleSheetSet : public System::Object
{
    SCRIPT_CLASS(VisualElementStyleSheetSet, System::Object)

public:
    void Add(ScriptRuntime::Ref<StyleSheet> styleSheet);
    bool Contains(ScriptRuntime::Ref<StyleSheet> styleSheet);
    int32_t get_count() { return m_Sheets->Count(); }
    ScriptRuntime::Ref<StyleSheet> get_Item(int32_t index) { return (*m_Sheets)[index]; }

    SCRIPT_HIDDEN VisualElement* m_Element = nullptr; // the owner, which outlives its set
    ScriptRuntime::Ref<System::Collections::Generic::List<StyleSheet>> m_Sheets =
        ScriptRuntime::New<System::Collections::Generic::List<StyleSheet>>();
};
} // namespace QuarnEngine::UIElements
