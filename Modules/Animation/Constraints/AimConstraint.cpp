/*
 * Serialises the aim constraint's settings and stores its world-up object as a PPtr.
 */
#include "Modules/Animation/Constraints/AimConstraint.h"

#include "Runtime/BaseClasses/Serialize/ObjectTransferEntriesImpl.h"
#include "Runtime/BaseClasses/Serialize/Transfer/MathTransfer.h"
#include "Runtime/BaseClasses/Transform/Transform.h"

QUARN_IMPLEMENT_OBJECT(AimConstraint, 2205, "", TypeFlags::None)

template <class TransferFunction> void AimConstraint::Transfer(TransferFunction& transfer)
{
    // The base fields come first and the order of the calls is the field order listed in the
    // header, so change both together.
    Super::Transfer(transfer);
    transfer.Transfer(m_AtRestRotation, "m_AtRestRotation");
    transfer.Transfer(m_RotationOffset, "m_RotationOffset");
    transfer.Transfer(m_AimVector, "m_AimVector");
    transfer.Transfer(m_UpVector, "m_UpVector");
    transfer.Transfer(m_WorldUpVector, "m_WorldUpVector");
    transfer.Transfer(m_WorldUpObject, "m_WorldUpObject");
    transfer.Transfer(m_WorldUpMode, "m_WorldUpMode");
    // Transferred unmasked; GetAffectAxes cuts the value to its low three bits when it is read.
    transfer.Transfer(m_AffectAxes, "m_AffectAxes");
}

QUARN_IMPLEMENT_TRANSFER_ENTRIES(AimConstraint)

void AimConstraint::SetWorldUpObject(Transform* object)
{
    m_WorldUpObject = PPtr<Transform>(object);
}
