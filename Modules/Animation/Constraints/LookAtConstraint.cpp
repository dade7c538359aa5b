/*
 * Registers the look-at constraint and saves or loads its settings in a fixed field order; the one
 * setter kept here wraps the up object in a PPtr.
 */
#include "Modules/Animation/Constraints/LookAtConstraint.h"

#include "Runtime/BaseClasses/Serialize/ObjectTransferEntriesImpl.h"
#include "Runtime/BaseClasses/Serialize/Transfer/MathTransfer.h"
#include "Runtime/BaseClasses/Transform/Transform.h"

QUARN_IMPLEMENT_OBJECT(LookAtConstraint, 2206, "", TypeFlags::None)

template <class TransferFunction> void LookAtConstraint::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_AtRestRotation, "m_AtRestRotation");
    transfer.Transfer(m_RotationOffset, "m_RotationOffset");
    transfer.Transfer(m_UpVector, "m_UpVector");
    transfer.Transfer(m_WorldUpObject, "m_WorldUpObject");
    transfer.Transfer(m_UseUpObject, "m_UseUpObject");
    // The flag above is a single byte, so padding is needed before whatever is serialized next.
    transfer.Align();
}

QUARN_IMPLEMENT_TRANSFER_ENTRIES(LookAtConstraint)

void LookAtConstraint::SetWorldUpObject(Transform* object)
{
    m_WorldUpObject = PPtr<Transform>(object);
}
