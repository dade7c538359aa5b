/*
 * Keeps an element's style sheets in the order added and without duplicates, marking the owner's
 * styles dirty only when the set grows.
 */
#include "ScriptAPI/Core/UIElements/StyleSheet.h"

#include "ScriptAPI/Core/UIElements/VisualElement.h"

namespace QuarnEngine::UIElements
{
void VisualElementStyleSheetSet::Add(ScriptRuntime::Ref<StyleSheet> styleSheet)
{
    if (!styleSheet)
        ScriptRuntime::ThrowArgumentNull("styleSheet");
    if (Contains(styleSheet))
        return;
    m_Sheets->Add(styleSheet);
    // A set not yet given an owner just stores the sheet.
    if (m_Element != nullptr)
        m_Element->m_StylesDirty = true;
}

bool VisualElementStyleSheetSet::Contains(ScriptRuntime::Ref<StyleSheet> styleSheet)
{
    return m_Sheets->Contains(styleSheet);
}
} // namespace QuarnEngine::UIElements
