/*
 * Implements a component's side of its link to a game object. Name, activity and messages go
 * through the m_GameObject back reference, which is tested first because a component may be
 * detached. CheckConsistency and PreDestroyCleanup keep that reference and the game object's
 * component list in agreement.
 */
#include "Runtime/BaseClasses/Component.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/LogSink/Format.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/BaseClasses/Serialize/ObjectTransferEntriesImpl.h"

namespace Quarn
{
QUARN_IMPLEMENT_OBJECT(Component, 2, "Quarn", TypeFlags::None)

void Component::SetEnabled(bool enabled)
{
    WarningStringObject(Format("Component of class '%s' does not support SetEnabled calls. Do not call SetEnabled "
                               "on this class.",
                               GetClassName())
                            .c_str(),
                        GetInstanceID());
}

const char* Component::GetName() const
{
    return m_GameObject != nullptr ? m_GameObject->GetName() : GetTypeRecord()->name;
}

void Component::SetName(const char* name)
{
    if (m_GameObject != nullptr)
        m_GameObject->SetName(name);
}

void Component::CheckConsistency()
{
    Super::CheckConsistency();
    // A detached component has no list to be missing from, and index 0 is a valid place, so only a
    // negative index means the entry was lost.
    if (m_GameObject == nullptr || m_GameObject->GetComponentIndex(this) >= 0)
        return;
    ErrorStringObject(
        Format("CheckConsistency: GameObject does not reference component %s. Fixing.", GetClassName()).c_str(),
        m_GameObject->GetInstanceID());
    // This is a full attach, not just a list insert: it also refreshes the message mask and wakes
    // the component again.
    m_GameObject->AddComponentInternal(this);
}

void Component::PreDestroyCleanup()
{
    if (m_GameObject != nullptr)
    {
        // The entry goes first, while the back reference is still there to reach the list; the
        // game object then rebuilds its message mask without asking this component. When the game
        // object has already let go of the component, the reference is null and this step is
        // skipped.
        m_GameObject->ForgetDestroyedComponent(*this);
        m_GameObject = nullptr;
    }
    Super::PreDestroyCleanup();
}

bool Component::IsActive() const
{
    return m_GameObject != nullptr && m_GameObject->IsActive();
}

void Component::SendMessageAny(const MessageIdentifier& message, MessageData& data)
{
    if (m_GameObject != nullptr)
        m_GameObject->SendMessageAny(message, data);
}

template <class TransferFunction> void Component::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    if (!transfer.SkipsSceneLinks())
        TransferDirectReference(transfer, m_GameObject, CommonTypeName("m_GameObject"),
                                kMetaFollowReference | kMetaHidden);
}

QUARN_IMPLEMENT_TRANSFER_ENTRIES(Component)
} // namespace Quarn
