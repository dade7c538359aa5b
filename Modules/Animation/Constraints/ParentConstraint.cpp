/*
 * Registers the parent constraint and defines its Transfer, the single field walk used for both
 * saving and loading.
 */
#include "Modules/Animation/Constraints/ParentConstraint.h"

#include "Runtime/BaseClasses/Serialize/ObjectTransferEntriesImpl.h"
#include "Runtime/BaseClasses/Serialize/Transfer/MathTransfer.h"

QUARN_IMPLEMENT_OBJECT(ParentConstraint, 2204, "", TypeFlags::None)

template <class TransferFunction> void ParentConstraint::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_AtRestPosition, "m_AtRestPosition");
    transfer.Transfer(m_AtRestRotation, "m_AtRestRotation");
    // Both axis groups travel in one integer: 63 means all six axes, 7 means translation only.
    transfer.Transfer(m_AffectAxes, "m_AffectAxes");
    transfer.Transfer(m_SourcePositionOffsets, "m_SourcePositionOffsets");
    transfer.Transfer(m_SourceRotationOffsets, "m_SourceRotationOffsets");
}

QUARN_IMPLEMENT_TRANSFER_ENTRIES(ParentConstraint)
