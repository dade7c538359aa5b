/*
 * Passes a change in a canvas group on to the hierarchy below it. The setters store a new value
 * and, like loading, enabling and disabling, end in NotifyCanvasGroupChanged, which messages the
 * group's own object and then recurses through its children, parents before children.
 * GetCanvasGroupAlpha serves the opposite direction: a caller hands it one game object and reads
 * back the values of the group found there.
 */
#include "Modules/UI/CanvasGroup.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/BaseClasses/Serialize/ObjectTransferEntriesImpl.h"
#include "Runtime/BaseClasses/Transform/Transform.h"

#include <algorithm>

QUARN_IMPLEMENT_OBJECT(CanvasGroup, 225, "UI", TypeFlags::None)

namespace CanvasGroupCpp
{
float Clamp01(float value)
{
    return std::min(std::max(value, 0.0f), 1.0f);
}

void SendDown(Transform& transform)
{
    MessageData data;
    transform.GetGameObject().SendMessageAny(kOnCanvasGroupChanged, data);
    for (size_t i = 0; i < transform.GetChildrenCount(); ++i)
        SendDown(transform.GetChild(i));
}
} // namespace CanvasGroupCpp

template <class TransferFunction> void CanvasGroup::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    if constexpr (!TransferFunction::IsRemapping())
    {
        transfer.Transfer(m_Alpha, "m_Alpha");
        transfer.Transfer(m_Interactable, "m_Interactable");
        transfer.Transfer(m_BlocksRaycasts, "m_BlocksRaycasts");
        transfer.Transfer(m_IgnoreParentGroups, "m_IgnoreParentGroups");
        transfer.Align();
    }
}

QUARN_IMPLEMENT_TRANSFER_ENTRIES(CanvasGroup)

void CanvasGroup::CheckConsistency()
{
    Super::CheckConsistency();
    m_Alpha = CanvasGroupCpp::Clamp01(m_Alpha);
}

void CanvasGroup::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    const int32_t bits = static_cast<int32_t>(mode);
    // Stays silent only when bits 1 and 4 are both set: a mode of 5 sends nothing, while 0, 1 and
    // 4 each notify.
    if ((bits & 1) == 0 || (bits & 4) == 0)
        NotifyCanvasGroupChanged();
}

void CanvasGroup::AddToManager()
{
    NotifyCanvasGroupChanged();
}

void CanvasGroup::RemoveFromManager()
{
    NotifyCanvasGroupChanged();
}

void CanvasGroup::SetAlpha(float alpha)
{
    if (alpha == m_Alpha)
        return;
    m_Alpha = CanvasGroupCpp::Clamp01(alpha);
    // A disabled group keeps the new value without telling anyone; AddToManager notifies once it
    // is enabled, so listeners read the value then.
    if (GetEnabled())
        NotifyCanvasGroupChanged();
}

void CanvasGroup::SetInteractable(bool value)
{
    if (value == m_Interactable)
        return;
    m_Interactable = value;
    if (GetEnabled())
        NotifyCanvasGroupChanged();
}

void CanvasGroup::SetBlocksRaycasts(bool value)
{
    if (value == m_BlocksRaycasts)
        return;
    m_BlocksRaycasts = value;
    if (GetEnabled())
        NotifyCanvasGroupChanged();
}

void CanvasGroup::NotifyCanvasGroupChanged()
{
    GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr || !gameObject->IsActive())
        return;
    if (Transform* transform = gameObject->QueryTransform())
        CanvasGroupCpp::SendDown(*transform);
}

CanvasGroupAlpha GetCanvasGroupAlpha(const GameObject& gameObject)
{
    CanvasGroupAlpha result;
    for (size_t i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        Component* component = gameObject.GetComponentPtrAtIndex(i);
        // Disabled groups are passed over rather than ending the search, so a later enabled one
        // still counts. With none found, the default result stands: not present, alpha 1, parents
        // not ignored.
        if (component == nullptr || !component->Is<CanvasGroup>() || !component->GetEnabled())
            continue;
        const CanvasGroup& group = *static_cast<const CanvasGroup*>(component);
        result.present = true;
        result.alpha = group.GetAlpha();
        result.ignoreParentGroups = group.GetIgnoreParentGroups();
        return result;
    }
    return result;
}
