// Transform: the write-back stamp's change system and the 2D position write-back (TransformWriteBack.h).
#include "Runtime/Transform/TransformWriteBack.h"

#include "Runtime/Transform/Transform.h"
#include "Runtime/Transform/TransformChangeDispatch.h"
#include "Runtime/Transform/TransformHierarchy.h"

#include <bit>

namespace TransformWriteBackCpp
{
TransformChangeSystemHandle s_WriteBackSystem = -1;

bool SameBits(float a, float b)
{
    return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b);
}
} // namespace TransformWriteBackCpp

void Transform::RegisterWriteBackSystem()
{
    using namespace TransformWriteBackCpp;
    TransformChangeDispatch* dispatch = GetTransformChangeDispatch();
    if (dispatch == nullptr || s_WriteBackSystem >= 0)
        return;
    s_WriteBackSystem = dispatch->RegisterSystemForClass(
        "gWriteBackSystem", GetTypeStatic(),
        TransformChangeKind::kPositionChanged | TransformChangeKind::kRotationChanged |
            TransformChangeKind::kScaleChanged | TransformChangeKind::kParentChanged);
    // Only write-backs read the bit, and each clears it as it writes: nothing is collected.
    dispatch->SetSystemNotQueued(s_WriteBackSystem, true);
}

void Transform::UnregisterWriteBackSystem()
{
    if (TransformChangeDispatch* dispatch = GetTransformChangeDispatch())
        dispatch->UnregisterSystem(TransformWriteBackCpp::s_WriteBackSystem);
    TransformWriteBackCpp::s_WriteBackSystem = -1;
}

uint64_t Transform::GetWriteBackSystemMask()
{
    using TransformWriteBackCpp::s_WriteBackSystem;
    return s_WriteBackSystem >= 0 ? uint64_t{1} << s_WriteBackSystem : 0;
}

bool Transform::WriteBackPosition2D(const Vector2f& position, TransformWriteBack& state)
{
    using TransformWriteBackCpp::SameBits;
    const TransformAccess access = GetTransformAccess();
    const uint64_t stamp = GetWriteBackSystemMask();
    // Without the stamp (no hierarchy yet, no change dispatch, a slot that does not follow the system) every
    // write is made.
    const bool stamped = access.hierarchy != nullptr && (access.hierarchy->interestBits[access.index] & stamp) != 0;
    if (stamped)
    {
        uint64_t& changed = access.hierarchy->changedBits[access.index];
        if ((changed & stamp) == 0 && m_LastWriteBack == &state && state.transformID == GetInstanceID() &&
            SameBits(state.position.x, position.x) && SameBits(state.position.y, position.y))
            return false;
        // Cleared before the write, so that a write that stores something leaves it set: the next write of
        // the same values may then still change the transform (its z read back through the fathers).
        changed &= ~stamp;
    }
    SetPosition(Vector3f(position.x, position.y, GetPosition().z));
    state.rotation = GetRotation();
    state.position = position;
    state.transformID = stamped ? GetInstanceID() : 0;
    m_LastWriteBack = &state;
    return true;
}
