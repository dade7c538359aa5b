#pragma once
// The element tree of the UI element toolkit: an element has children, belongs to the panel of its
// root (attached while it has one), carries its style-sheet set and schedules work through its
// scheduler. A panel owns the root of its tree. Main thread.
#include "ScriptAPI/Core/UIElements/Scheduler.h"
#include "ScriptAPI/Core/UIElements/StyleSheet.h"

namespace QuarnEngine::UIElements
{
class Panel;

class VisualElement : public System::Object
{
    SCRIPT_CLASS(VisualElement, System::Object)

public:
    void Ctor();

    // The panel of the element's root; null while detached.
    ScriptRuntime::Ref<Panel> get_panel();
    ScriptRuntime::Ref<VisualElement> get_parent() { return m_Parent; }
    // Moves the child under this element (from any previous parent).
    void Add(ScriptRuntime::Ref<VisualElement> child);
    void RemoveFromHierarchy();
    ScriptRuntime::Ref<VisualElementStyleSheetSet> get_styleSheets() { return m_StyleSheets; }
    // Whether a style-sheet change waits for the styles to be computed again.
    bool get_stylesDirty() { return m_StylesDirty; }
    ScriptRuntime::Ref<Scheduler> get_schedule() { return m_Schedule; }

    ScriptRuntime::Ref<VisualElement> m_Parent;
    ScriptRuntime::Ref<Panel> m_Panel; // set on a panel's root only
    ScriptRuntime::Ref<System::Collections::Generic::List<VisualElement>> m_Children;
    ScriptRuntime::Ref<VisualElementStyleSheetSet> m_StyleSheets;
    ScriptRuntime::Ref<Scheduler> m_Schedule;
    bool m_StylesDirty = false;
};

class Panel : public System::Object
{
    SCRIPT_CLASS(Panel, System::Object)

public:
    void Ctor();
    ScriptRuntime::Ref<VisualElement> get_visualTree() { return m_VisualTree; }

    ScriptRuntime::Ref<VisualElement> m_VisualTree;
};
} // namespace QuarnEngine::UIElements
