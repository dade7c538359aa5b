/*
 * Links elements into a tree and finds their panel. Only a panel's root holds the panel and
 * lookups walk up to it, so moving an element takes its whole subtree to the new panel without
 * touching the descendants.
 */
#include "ScriptAPI/Core/UIElements/VisualElement.h"

namespace QuarnEngine::UIElements
{
void VisualElement::Ctor()
{
    m_Children = ScriptRuntime::New<System::Collections::Generic::List<VisualElement>>();
    m_StyleSheets = ScriptRuntime::New<VisualElementStyleSheetSet>();
    m_StyleSheets->m_Element = this;
    m_Schedule = ScriptRuntime::New<Scheduler>();
    m_Schedule->m_Element = this;
}

ScriptRuntime::Ref<Panel> VisualElement::get_panel()
{
    VisualElement* root = this;
    while (root->m_Parent)
        root = root->m_Parent.Get();
    return root->m_Panel;
}

void VisualElement::Add(ScriptRuntime::Ref<VisualElement> child)
{
    if (!child)
        ScriptRuntime::ThrowArgumentNull("child");
    // Detaching first keeps the child in one parent's list only; adding it again to the same
    // parent moves it to the end.
    child->RemoveFromHierarchy();
    child->m_Parent = ScriptRuntime::Ref<VisualElement>(this);
    m_Children->Add(child);
}

void VisualElement::RemoveFromHierarchy()
{
    if (!m_Parent)
        return;
    m_Parent->m_Children->Remove(ScriptRuntime::Ref<VisualElement>(this));
    m_Parent = ScriptRuntime::Ref<VisualElement>();
}

void Panel::Ctor()
{
    m_VisualTree = ScriptRuntime::New<VisualElement>();
    m_VisualTree->m_Panel = ScriptRuntime::Ref<Panel>(this);
}
} // namespace QuarnEngine::UIElements
