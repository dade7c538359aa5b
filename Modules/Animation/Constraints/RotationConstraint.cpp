/*
 * Registers the rotation constraint and defines how its settings are saved and loaded.
 */
#include "Modules/Animation/Constraints/RotationConstraint.h"

#include "Runtime/BaseClasses/Serialize/ObjectTransferEntriesImpl.h"
#include "Runtime/BaseClasses/Serialize/Transfer/MathTransfer.h"

QUARN_IMPLEMENT_OBJECT(RotationConstraint, 2202, "", TypeFlags::None)

template <class TransferFunction> void RotationConstraint::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_AtRestRotation, "m_AtRestRotation");
    transfer.Transfer(m_RotationOffset, "m_RotationOffset");
    // The raw mask is stored; cutting it to the low three bits is left to GetAffectAxes.
    transfer.Transfer(m_AffectAxes, "m_AffectAxes");
}

QUARN_IMPLEMENT_TRANSFER_ENTRIES(RotationConstraint)
