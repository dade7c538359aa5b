#include "ScriptAPI/UI/EventSystems/EventSystem.h"

#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/UI/Selectable.h"

#include <algorithm>
#include <vector>

namespace QuarnEngine::UI
{
namespace
{
// Enabled systems in the order they were enabled. Main thread.
std::vector<EventSystem*>& Systems()
{
    static std::vector<EventSystem*> s_Systems;
    return s_Systems;
}

// Enabled ray casters in the order they were enabled. Main thread.
std::vector<BaseRaycaster*>& Raycasters()
{
    static std::vector<BaseRaycaster*> s_Raycasters;
    return s_Raycasters;
}

template <class Notify> void NotifySelectables(const ScriptRuntime::Ref<GameObject>& target, Notify notify)
{
    if (!target)
        return;
    ScriptRuntime::Ref<System::Array<Selectable>> selectables = target->GetComponents<Selectable>();
    for (int32_t i = 0; i < selectables->Length(); ++i)
        if (ScriptRuntime::Ref<Selectable> selectable = (*selectables)[i]; selectable && selectable->get_isActiveAndEnabled())
            notify(selectable);
}
} // namespace

ScriptRuntime::Ref<EventSystem> EventSystem::get_current()
{
    return Systems().empty() ? ScriptRuntime::Ref<EventSystem>() : ScriptRuntime::Ref<EventSystem>(Systems().front());
}

void EventSystem::OnEnable()
{
    Systems().push_back(this);
}

void EventSystem::OnDisable()
{
    std::vector<EventSystem*>& systems = Systems();
    systems.erase(std::remove(systems.begin(), systems.end(), this), systems.end());
}

void EventSystem::SetSelectedGameObject(ScriptRuntime::Ref<GameObject> selected)
{
    SetSelectedGameObject(selected, ScriptRuntime::New<BaseEventData>(ScriptRuntime::Ref<EventSystem>(this)));
}

void EventSystem::SetSelectedGameObject(ScriptRuntime::Ref<GameObject> selected, ScriptRuntime::Ref<BaseEventData> eventData)
{
    if (m_Selecting)
    {
        Debug::LogError(System::String::FromUtf8("Attempting to select while already selecting an object."));
        return;
    }
    if (selected == m_CurrentSelected)
        return;
    m_Selecting = true;
    ScriptRuntime::Ref<GameObject> previous = m_CurrentSelected;
    m_CurrentSelected = selected;
    NotifySelectables(previous, [&](const ScriptRuntime::Ref<Selectable>& s) { s->OnDeselect(eventData); });
    NotifySelectables(selected, [&](const ScriptRuntime::Ref<Selectable>& s) { s->OnSelect(eventData); });
    m_Selecting = false;
}

void EventSystem::RaycastAll(ScriptRuntime::Ref<PointerEventData> eventData, ScriptRuntime::Ref<RaycastResults> raycastResults)
{
    raycastResults->Clear();
    // By index: a caster may be disabled by what another one's cast does.
    std::vector<BaseRaycaster*>& raycasters = Raycasters();
    for (size_t i = 0; i < raycasters.size(); ++i)
        ScriptRuntime::Ref<BaseRaycaster>(raycasters[i])->Raycast(eventData, raycastResults);
}

void EventSystem::RegisterRaycaster(BaseRaycaster* raycaster)
{
    Raycasters().push_back(raycaster);
}

void EventSystem::UnregisterRaycaster(BaseRaycaster* raycaster)
{
    std::vector<BaseRaycaster*>& raycasters = Raycasters();
    raycasters.erase(std::remove(raycasters.begin(), raycasters.end(), raycaster), raycasters.end());
}
} // namespace QuarnEngine::UI
