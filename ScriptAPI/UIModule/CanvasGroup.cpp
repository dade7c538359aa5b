#include "ScriptAPI/UIModule/CanvasGroup.h"

#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/Transform.h"

namespace QuarnEngine::UI
{
namespace CanvasGroupCpp
{
// Whether every counting group from the component's object up lets through what `allows` asks of it.
template <bool (CanvasGroup::*Allows)()> bool EveryGroupAbove(ScriptRuntime::Ref<Component> component)
{
    if (!component)
        return true;
    for (ScriptRuntime::Ref<Transform> at = component->get_transform(); at; at = at->get_parent())
    {
        ScriptRuntime::Ref<CanvasGroup> group = at->GetComponent<CanvasGroup>();
        if (!group || !group->get_isActiveAndEnabled())
            continue;
        if (!(group.Get()->*Allows)())
            return false;
        if (group->get_ignoreParentGroups())
            break;
    }
    return true;
}
} // namespace CanvasGroupCpp

void CanvasGroup::set_interactable(bool value)
{
    if (m_Interactable == value)
        return;
    m_Interactable = value;
    NotifyControlsBelow();
}

void CanvasGroup::set_ignoreParentGroups(bool value)
{
    if (m_IgnoreParentGroups == value)
        return;
    m_IgnoreParentGroups = value;
    NotifyControlsBelow();
}

bool CanvasGroup::AllowsInteraction(ScriptRuntime::Ref<Component> component)
{
    return CanvasGroupCpp::EveryGroupAbove<&CanvasGroup::get_interactable>(component);
}

bool CanvasGroup::AllowsRaycasts(ScriptRuntime::Ref<Component> component)
{
    return CanvasGroupCpp::EveryGroupAbove<&CanvasGroup::get_blocksRaycasts>(component);
}

void CanvasGroup::OnEnable()
{
    NotifyControlsBelow();
}

void CanvasGroup::OnDisable()
{
    NotifyControlsBelow();
}

void CanvasGroup::NotifyControlsBelow()
{
    // The canvas group message the engine's canvas sends: every object below, active or not, so that the
    // UI components (the selectable controls among them) react through their hook.
    get_gameObject()->BroadcastMessage(System::String::FromUtf8("OnCanvasGroupChanged"), ScriptRuntime::Ref<System::Object>(),
                                       SendMessageOptions::DontRequireReceiver);
}
} // namespace QuarnEngine::UI
