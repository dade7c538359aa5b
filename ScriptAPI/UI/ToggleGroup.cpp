#include "ScriptAPI/UI/ToggleGroup.h"

namespace QuarnEngine::UI
{
void ToggleGroup::Ctor()
{
    m_Toggles = ScriptRuntime::New<System::Collections::Generic::List<Toggle>>();
}

void ToggleGroup::RegisterToggle(ScriptRuntime::Ref<Toggle> toggle)
{
    if (!m_Toggles->Contains(toggle))
        m_Toggles->Add(toggle);
}

void ToggleGroup::UnregisterToggle(ScriptRuntime::Ref<Toggle> toggle)
{
    m_Toggles->Remove(toggle);
}

void ToggleGroup::NotifyToggleOn(ScriptRuntime::Ref<Toggle> toggle)
{
    // Index by index over the live count: a listener of a toggle switched off may change the group.
    for (int32_t i = 0; i < m_Toggles->Count(); ++i)
    {
        ScriptRuntime::Ref<Toggle> other = (*m_Toggles)[i];
        if (other.GetObject() != toggle.GetObject() && other && other->get_isOn())
            other->set_isOn(false);
    }
}

bool ToggleGroup::AnyTogglesOn()
{
    for (int32_t i = 0; i < m_Toggles->Count(); ++i)
        if (ScriptRuntime::Ref<Toggle> toggle = (*m_Toggles)[i]; toggle && toggle->get_isOn())
            return true;
    return false;
}
} // namespace QuarnEngine::UI
