/*
 * Registers the scale constraint and defines how its settings are saved and loaded.
 */
#include "Modules/Animation/Constraints/ScaleConstraint.h"

#include "Runtime/BaseClasses/Serialize/ObjectTransferEntriesImpl.h"
#include "Runtime/BaseClasses/Serialize/Transfer/MathTransfer.h"

QUARN_IMPLEMENT_OBJECT(ScaleConstraint, 2203, "", TypeFlags::None)

template <class TransferFunction> void ScaleConstraint::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_AtRestScale, "m_AtRestScale");
    transfer.Transfer(m_ScaleOffset, "m_ScaleOffset");
    // Saved unmasked: a mask set to 15 is written as 15, though GetAffectAxes returns 7.
    transfer.Transfer(m_AffectAxes, "m_AffectAxes");
}

QUARN_IMPLEMENT_TRANSFER_ENTRIES(ScaleConstraint)
