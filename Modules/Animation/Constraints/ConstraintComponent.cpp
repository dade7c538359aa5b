/*
 * Serialises the settings the constraint kinds share, and links the component into the constraint
 * manager's list or takes it out through its own list node.
 */
#include "Modules/Animation/Constraints/ConstraintComponent.h"

#include "Modules/Animation/Constraints/ConstraintManager.h"
#include "Runtime/BaseClasses/Serialize/ObjectTransferEntriesImpl.h"
#include "Runtime/BaseClasses/Transform/Transform.h"

QUARN_IMPLEMENT_OBJECT(ConstraintComponent, 2200, "", TypeFlags::Abstract)

ConstraintComponent::ConstraintComponent(MemLabelId label, ObjectCreationMode mode) : Behaviour(label, mode) {}

// The destructor is pure virtual but still needs a body, because the destructors of derived
// classes call it.
ConstraintComponent::~ConstraintComponent() = default;

template <class TransferFunction> void ConstraintComponent::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Weight, "m_Weight");
    transfer.Transfer(m_Active, "m_Active");
    transfer.Transfer(m_ApplyAuthoredSettings, "m_ApplyAuthoredSettings");
    // The two flags before this take one byte each; padding brings the stream back to alignment
    // for the four-byte mode.
    transfer.Align();
    transfer.Transfer(m_EvaluationMode, "m_EvaluationMode");
    transfer.Transfer(m_Sources, "m_Sources");
}

QUARN_IMPLEMENT_TRANSFER_ENTRIES(ConstraintComponent)

void ConstraintComponent::AddToManager()
{
    GetConstraintManager().LinkNode(m_ManagerNode, 0);
}

void ConstraintComponent::RemoveFromManager()
{
    m_ManagerNode.RemoveFromList();
}

void ConstraintComponent::AddSource(Transform* transform, float weight)
{
    m_Sources.push_back(ConstraintSource{PPtr<Transform>(transform), weight});
}
