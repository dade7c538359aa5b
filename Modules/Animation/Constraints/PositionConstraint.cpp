/*
 * Registers the position constraint and defines the field order in which its settings are saved
 * and loaded.
 */
#include "Modules/Animation/Constraints/PositionConstraint.h"

#include "Runtime/BaseClasses/Serialize/ObjectTransferEntriesImpl.h"
#include "Runtime/BaseClasses/Serialize/Transfer/MathTransfer.h"

QUARN_IMPLEMENT_OBJECT(PositionConstraint, 2201, "", TypeFlags::None)

template <class TransferFunction> void PositionConstraint::Transfer(TransferFunction& transfer)
{
    // Base fields come first, so moving this call changes the data layout.
    Super::Transfer(transfer);
    transfer.Transfer(m_AtRestPosition, "m_AtRestPosition");
    transfer.Transfer(m_PositionOffset, "m_PositionOffset");
    transfer.Transfer(m_AffectAxes, "m_AffectAxes");
}

QUARN_IMPLEMENT_TRANSFER_ENTRIES(PositionConstraint)
