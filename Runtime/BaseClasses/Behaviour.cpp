/*
 * Turns changes of the enabled flag and of the game object's active state into matching
 * AddToManager and RemoveFromManager calls. Loading and SetEnabled go through RefreshRegistration,
 * while Deactivate unregisters directly; m_IsRegistered keeps the calls paired.
 */
#include "Runtime/BaseClasses/Behaviour.h"

#include "Runtime/BaseClasses/BehaviourManagers.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Serialize/ObjectTransferEntriesImpl.h"

QUARN_IMPLEMENT_OBJECT(Behaviour, 8, "", TypeFlags::Abstract)

void Behaviour::InitializeClass()
{
    CreateBehaviourManagers();
}

void Behaviour::CleanupClass()
{
    DestroyBehaviourManagers();
}

void Behaviour::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    RefreshRegistration(IsActive());
}

void Behaviour::Deactivate(DeactivateOperation operation)
{
    if (m_IsRegistered == 0)
        return;
    // m_Enabled stays as it is, so a later AwakeFromLoad on an active object registers the
    // behaviour again.
    m_IsRegistered = 0;
    RemoveFromManager();
}

void Behaviour::SetEnabled(bool enabled)
{
    const uint8_t value = enabled ? 1 : 0;
    if (value == m_Enabled)
        return;
    m_Enabled = value;
    RefreshRegistration(IsActive());
}

void Behaviour::RefreshRegistration(bool active)
{
    // Enabling a behaviour on an inactive object gives false here: the flag is kept, but nothing
    // is registered until a later refresh.
    const bool should = active && m_Enabled != 0;
    if (should && m_IsRegistered == 0)
    {
        m_IsRegistered = 1;
        AddToManager();
    }
    else if (!should && m_IsRegistered != 0)
    {
        m_IsRegistered = 0;
        RemoveFromManager();
    }
}

template <class TransferFunction> void Behaviour::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Enabled, CommonTypeName("m_Enabled"), kMetaToggleAppearance | kMetaHidden);
    // Pads after the single byte, so what follows starts aligned.
    transfer.Align();
}

QUARN_IMPLEMENT_TRANSFER_ENTRIES(Behaviour)
