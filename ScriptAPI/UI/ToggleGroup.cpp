/*
 * Keeps the list of registered toggles and corrects their states through the toggles' own setters,
 * holding no record of which one is on: that is read from the toggles each time. A toggle calls
 * NotifyToggleOn from its Set, and the setters called here lead back into Set, which asks
 * AnyTogglesOn and the switch-off setting whether it may go off.
 */
#include "ScriptAPI/UI/ToggleGroup.h"

#include "StandIns/ScriptRuntime/Exception.h"

#include <string>

namespace QuarnEngine::UI
{
namespace
{
std::string NameOf(System::Object* object)
{
    if (object == nullptr)
        return "null";
    ScriptRuntime::Ref<System::String> text = object->ToString();
    return text ? text->ToUtf8() : std::string("null");
}
} // namespace

void ToggleGroup::Ctor()
{
    m_Toggles = ScriptRuntime::New<System::Collections::Generic::List<Toggle>>();
}

void ToggleGroup::Start()
{
    EnsureValidState();
    UIBehaviour::Start();
}

void ToggleGroup::RegisterToggle(ScriptRuntime::Ref<Toggle> toggle)
{
    // Held at most once, so a single UnregisterToggle is enough to take the toggle out.
    if (!m_Toggles->Contains(toggle))
        m_Toggles->Add(toggle);
}

void ToggleGroup::UnregisterToggle(ScriptRuntime::Ref<Toggle> toggle)
{
    if (m_Toggles->Contains(toggle))
        m_Toggles->Remove(toggle);
}

void ToggleGroup::NotifyToggleOn(ScriptRuntime::Ref<Toggle> toggle, bool sendCallback)
{
    // Membership is checked before anything changes, so a refused call leaves each toggle as it
    // was.
    if (!toggle || !m_Toggles->Contains(toggle))
        ScriptRuntime::RaiseNew<System::ArgumentException>("Toggle " + NameOf(toggle.GetObject()) +
                                                           " is not part of ToggleGroup " + NameOf(this));
    // Index by index over the live count: a listener of a toggle switched off may change the group.
    for (int32_t i = 0; i < m_Toggles->Count(); ++i)
    {
        ScriptRuntime::Ref<Toggle> other = (*m_Toggles)[i];
        if (other == toggle || !other)
            continue;
        if (sendCallback)
            other->set_isOn(false);
        else
            other->SetIsOnWithoutNotify(false);
    }
}

void ToggleGroup::EnsureValidState()
{
    // An empty group is left alone here, which also keeps the index 0 below in range.
    if (m_AllowSwitchOff || AnyTogglesOn() || m_Toggles->Count() == 0)
        return;
    ScriptRuntime::Ref<Toggle> first = (*m_Toggles)[0];
    first->set_isOn(true);
    // Toggles that are already off ignore this, as Set returns early on an unchanged value.
    NotifyToggleOn(first, true);
}

bool ToggleGroup::AnyTogglesOn()
{
    for (int32_t i = 0; i < m_Toggles->Count(); ++i)
        if (ScriptRuntime::Ref<Toggle> toggle = (*m_Toggles)[i]; toggle.GetObject() != nullptr && toggle->get_isOn())
            return static_cast<bool>(toggle);
    return false;
}

ScriptRuntime::Ref<System::Collections::IEnumerable> ToggleGroup::ActiveToggles()
{
    // Runs only as the caller walks the sequence, so a toggle switched off before its turn is not
    // yielded.
    for (int32_t i = 0; i < m_Toggles->Count(); ++i)
        if (ScriptRuntime::Ref<Toggle> toggle = (*m_Toggles)[i]; toggle.GetObject() != nullptr && toggle->get_isOn())
            co_yield toggle;
}

void ToggleGroup::SetAllTogglesOff(bool sendCallback)
{
    const bool allowed = m_AllowSwitchOff;
    // Lifted for the loop, since Set would otherwise turn the last toggle back on: with only A on,
    // A's Set finds no toggle on and switch-off barred, and restores true.
    m_AllowSwitchOff = true;
    for (int32_t i = 0; i < m_Toggles->Count(); ++i)
    {
        ScriptRuntime::Ref<Toggle> toggle = (*m_Toggles)[i];
        if (!toggle)
            continue;
        if (sendCallback)
            toggle->set_isOn(false);
        else
            toggle->SetIsOnWithoutNotify(false);
    }
    m_AllowSwitchOff = allowed;
}
} // namespace QuarnEngine::UI
