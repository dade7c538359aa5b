/*
 * Stores, repairs and resets the two surface numbers of a 2D material asset, running the
 * named-object base first in each step.
 */
#include "Modules/Physics2D/Public/PhysicsMaterial2D.h"

#include "Modules/Physics2D/Public/Physics2DRanges.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/BaseClasses/Serialize/ObjectTransferEntriesImpl.h"

QUARN_IMPLEMENT_OBJECT(PhysicsMaterial2D, 62, "", TypeFlags::None)

PhysicsMaterial2D::PhysicsMaterial2D(MemLabelId label, ObjectCreationMode mode) : NamedObject(label, mode) {}

template <class TransferFunction> void PhysicsMaterial2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    if constexpr (!TransferFunction::IsRemapping())
    {
        transfer.Transfer(m_Friction, "friction");
        transfer.Transfer(m_Bounciness, "bounciness");
    }
}

QUARN_IMPLEMENT_TRANSFER_ENTRIES(PhysicsMaterial2D)

void PhysicsMaterial2D::CheckConsistency()
{
    Super::CheckConsistency();
    // The last argument is what a NaN turns into, so a friction that is not a number ends as 0.4
    // and not at either bound.
    m_Friction = RepairedInRange(m_Friction, 0.0f, kMaximumValue, kDefaultFriction);
    m_Bounciness = RepairedInRange(m_Bounciness, 0.0f, kMaximumValue, kDefaultBounciness);
}

void PhysicsMaterial2D::Reset()
{
    Super::Reset();
    m_Friction = kDefaultFriction;
    m_Bounciness = kDefaultBounciness;
}
