/*
 * Holds the process-wide list of enabled systems and, once a frame, drives the input modules of
 * the system at its front. OnEnable and OnDisable add and remove a system; the list holds plain
 * pointers, so that pairing is what keeps its entries valid. UpdateModules fills the module list
 * that Update walks, and Update either hands over through ChangeModule or lets the current module
 * process. Selection and ray casting run outside that loop, when a caller asks for them.
 */
#include "ScriptAPI/UI/EventSystems/EventSystem.h"

#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/UI/EventSystems/BaseInputModule.h"
#include "ScriptAPI/UI/EventSystems/EventExecution.h"

#include <algorithm>
#include <string>
#include <vector>

namespace QuarnEngine::UI
{
using ScriptRuntime::Ref;

namespace
{
// Enabled systems in the order they were enabled. Main thread.
std::vector<EventSystem*>& Systems()
{
    // Built on the first call, so systems enabled during static initialisation of other units
    // still find it ready.
    static std::vector<EventSystem*> s_Systems;
    return s_Systems;
}

template <class T> int32_t ThreeWay(T lhs, T rhs)
{
    // Gives -1, 0 or 1. Callers that want the larger value first swap the arguments: sort orders 3
    // (lhs) and 7 (rhs) are passed as (7, 3), which gives 1 and puts rhs first.
    return lhs < rhs ? -1 : rhs < lhs ? 1 : 0;
}

bool SameObject(const Ref<BaseRaycaster>& lhs, const Ref<BaseRaycaster>& rhs)
{
    // Engine equality: gone casters equal null and each other.
    if (!lhs || !rhs)
        return !lhs && !rhs;
    return lhs.Get() == rhs.Get();
}
} // namespace

void EventSystem::Ctor()
{
    m_SystemInputModules = ScriptRuntime::New<System::Collections::Generic::List<BaseInputModule>>();
}

Ref<EventSystem> EventSystem::get_current()
{
    return Systems().empty() ? Ref<EventSystem>() : Ref<EventSystem>(Systems().front());
}

void EventSystem::set_current(Ref<EventSystem> value)
{
    std::vector<EventSystem*>& systems = Systems();
    auto at = std::find(systems.begin(), systems.end(), value.Get());
    if (!value || at == systems.end())
        return;
    // The others keep their relative order: making C current in A, B, C leaves C, A, B. The erase
    // invalidates the iterator, so the insert asks for begin() again.
    systems.erase(at);
    systems.insert(systems.begin(), value.Get());
}

void EventSystem::OnEnable()
{
    Systems().push_back(this);
}

void EventSystem::OnDisable()
{
    // The module is deactivated while this system is still listed, so get_current can still answer
    // it during that call. Clearing the field makes the next Update after re-enabling choose and
    // activate a module afresh. The selection is kept.
    if (m_CurrentInputModule)
    {
        m_CurrentInputModule->DeactivateModule();
        m_CurrentInputModule = nullptr;
    }
    std::vector<EventSystem*>& systems = Systems();
    if (auto at = std::find(systems.begin(), systems.end(), this); at != systems.end())
        systems.erase(at);
}

void EventSystem::UpdateModules()
{
    get_gameObject()->GetComponents<BaseInputModule>(m_SystemInputModules);
    // Walks backwards because RemoveAt shifts only the entries behind i, which have been checked
    // already.
    for (int32_t i = m_SystemInputModules->Count() - 1; i >= 0; --i)
    {
        const Ref<BaseInputModule>& module = (*m_SystemInputModules)[i];
        if (!module || !module->IsActive())
            m_SystemInputModules->RemoveAt(i);
    }
}

void EventSystem::Update()
{
    if (get_current().Get() != this)
        return;
    // Every listed module is ticked, not just the current one. The count is read on each pass, so
    // a list refilled by a tick is not read past its end.
    for (int32_t i = 0; i < m_SystemInputModules->Count(); ++i)
        if (Ref<BaseInputModule> module = (*m_SystemInputModules)[i])
            module->UpdateModule();

    bool changed = false;
    for (int32_t i = 0; i < m_SystemInputModules->Count(); ++i)
    {
        Ref<BaseInputModule> module = (*m_SystemInputModules)[i];
        // List order is the priority: the first module that is supported and asks to run wins. The
        // loop stops there even if that module is already current, so later ones cannot displace
        // it.
        if (!module || !module->IsModuleSupported() || !module->ShouldActivateModule())
            continue;
        if (module.Get() != m_CurrentInputModule.Get() || !m_CurrentInputModule)
        {
            ChangeModule(module);
            changed = true;
        }
        break;
    }
    // Nobody asked to run and nothing is current, so the first supported module is taken even
    // though it did not ask.
    if (!m_CurrentInputModule)
    {
        for (int32_t i = 0; i < m_SystemInputModules->Count(); ++i)
        {
            Ref<BaseInputModule> module = (*m_SystemInputModules)[i];
            if (module && module->IsModuleSupported())
            {
                ChangeModule(module);
                changed = true;
                break;
            }
        }
    }
    // A current module that no longer asks to run still processes until another one asks.
    if (!changed && m_CurrentInputModule)
        m_CurrentInputModule->Process();
}

void EventSystem::ChangeModule(const Ref<BaseInputModule>& module)
{
    if (module && m_CurrentInputModule && module.Get() == m_CurrentInputModule.Get())
        return;
    // The old module shuts down before the new one starts, and the field changes last, so
    // get_currentInputModule still answers the old module during both calls.
    if (m_CurrentInputModule)
        m_CurrentInputModule->DeactivateModule();
    if (module)
        module->ActivateModule();
    m_CurrentInputModule = module;
}

void EventSystem::SetSelectedGameObject(Ref<GameObject> selected)
{
    // Made on first use, then shared by all later calls of this overload.
    if (!m_DummyData)
        m_DummyData = ScriptRuntime::New<BaseEventData>(Ref<EventSystem>(this));
    SetSelectedGameObject(selected, m_DummyData);
}

void EventSystem::SetSelectedGameObject(Ref<GameObject> selected, Ref<BaseEventData> pointer)
{
    if (m_Selecting)
    {
        Debug::LogError(System::String::FromUtf8("Attempting to select " + (selected ? selected->ToString()->ToUtf8() : std::string("null")) +
                                                 " while already selecting an object."));
        return;
    }
    // Stays set across both events, so a handler that selects something from OnDeselect or
    // OnSelect hits the refusal above.
    m_Selecting = true;
    const bool same = (!selected && !m_CurrentSelected) || (selected && m_CurrentSelected && selected.Get() == m_CurrentSelected.Get());
    if (!same)
    {
        // The field changes between the two events: OnDeselect handlers still read the old object
        // as the selection, OnSelect handlers the new one.
        EventExecution::Execute<IDeselectHandler>(m_CurrentSelected, pointer);
        m_CurrentSelected = selected;
        EventExecution::Execute<ISelectHandler>(m_CurrentSelected, pointer);
    }
    m_Selecting = false;
}

int32_t EventSystem::CompareRaycastResults(RaycastResult lhs, RaycastResult rhs)
{
    if (!SameObject(lhs.raycaster, rhs.raycaster))
    {
        Ref<Camera> lhsCamera = lhs.raycaster ? lhs.raycaster->get_eventCamera() : Ref<Camera>();
        Ref<Camera> rhsCamera = rhs.raycaster ? rhs.raycaster->get_eventCamera() : Ref<Camera>();
        // The higher depth comes first: depths 0 (lhs) and 1 (rhs) give 1. Without two cameras, or
        // with equal depths, the priorities below decide.
        if (lhsCamera && rhsCamera && lhsCamera->get_depth() != rhsCamera->get_depth())
            return lhsCamera->get_depth() < rhsCamera->get_depth() ? 1 : -1;
        const int32_t lhsSort = lhs.raycaster ? lhs.raycaster->get_sortOrderPriority() : BaseRaycaster::kLowestPriority;
        const int32_t rhsSort = rhs.raycaster ? rhs.raycaster->get_sortOrderPriority() : BaseRaycaster::kLowestPriority;
        if (lhsSort != rhsSort)
            return ThreeWay(rhsSort, lhsSort);
        const int32_t lhsRender = lhs.raycaster ? lhs.raycaster->get_renderOrderPriority() : BaseRaycaster::kLowestPriority;
        const int32_t rhsRender = rhs.raycaster ? rhs.raycaster->get_renderOrderPriority() : BaseRaycaster::kLowestPriority;
        if (lhsRender != rhsRender)
            return ThreeWay(rhsRender, lhsRender);
    }
    // The sorting layers' order is their id order here.
    if (lhs.sortingLayer != rhs.sortingLayer)
        return ThreeWay(rhs.sortingLayer, lhs.sortingLayer);
    if (lhs.sortingOrder != rhs.sortingOrder)
        return ThreeWay(rhs.sortingOrder, lhs.sortingOrder);
    // Depths are comparable only under one root caster; otherwise the distance decides, nearer
    // first.
    if (lhs.depth != rhs.depth && lhs.raycaster && rhs.raycaster &&
        SameObject(lhs.raycaster->get_rootRaycaster(), rhs.raycaster->get_rootRaycaster()))
        return ThreeWay(rhs.depth, lhs.depth);
    if (lhs.distance != rhs.distance)
        return ThreeWay(lhs.distance, rhs.distance);
    // std::sort is not stable, so the append index is what keeps otherwise equal hits in a fixed
    // order.
    return ThreeWay(lhs.index, rhs.index);
}

void EventSystem::RaycastAll(Ref<PointerEventData> eventData, Ref<RaycastResults> raycastResults)
{
    if (!raycastResults)
        ScriptRuntime::ThrowNullReference("RaycastAll needs a result list");
    raycastResults->Clear();
    // By index, the count read anew: a caster may be disabled by what another one's cast does.
    const Ref<RaycasterRegistry::RaycasterList>& raycasters = RaycasterRegistry::GetRaycasters();
    for (int32_t i = 0; i < raycasters->Count(); ++i)
    {
        Ref<BaseRaycaster> raycaster = (*raycasters)[i];
        if (raycaster && raycaster->IsActive())
            raycaster->Raycast(eventData, raycastResults);
    }
    // Also keeps the element access below from touching an empty list.
    if (raycastResults->Count() < 2)
        return;
    RaycastResult* first = &(*raycastResults)[0];
    std::sort(first, first + raycastResults->Count(),
              [](const RaycastResult& lhs, const RaycastResult& rhs) { return CompareRaycastResults(lhs, rhs) < 0; });
}

bool EventSystem::IsPointerOverGameObject()
{
    return IsPointerOverGameObject(-1);
}

bool EventSystem::IsPointerOverGameObject(int32_t pointerId)
{
    return m_CurrentInputModule && m_CurrentInputModule->IsPointerOverGameObject(pointerId);
}

Ref<System::String> EventSystem::ToString()
{
    std::string text = "<b>Selected:</b>" + (m_CurrentSelected ? m_CurrentSelected->ToString()->ToUtf8() : std::string()) + "\n\n\n";
    text += m_CurrentInputModule ? m_CurrentInputModule->ToString()->ToUtf8() : std::string("No module");
    return System::String::FromUtf8(text);
}
} // namespace QuarnEngine::UI
