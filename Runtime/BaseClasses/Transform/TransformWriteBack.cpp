// Transform: the write-back stamps' change systems and the 2D position write-back (TransformWriteBack.h).
#include "Runtime/BaseClasses/Transform/TransformWriteBack.h"

#include "Runtime/BaseClasses/Transform/Transform.h"
#include "Runtime/BaseClasses/Transform/TransformChangeDispatch.h"
#include "Runtime/BaseClasses/Transform/TransformHierarchy.h"
#include "Runtime/Math/EulerConversion.h"
#include "Runtime/Math/FloatMath.h"

#include <bit>

namespace TransformWriteBackCpp
{
// The world position may have changed: the own position, any change of an ancestor, a new father.
TransformChangeSystemHandle s_PositionSystem = -1;
// The world rotation may have changed: the own rotation, an ancestor's rotation or scale, a new father.
TransformChangeSystemHandle s_RotationSystem = -1;
// Followed only by transforms a write-back wrote; its changes are counted, never kept (the bits it
// leaves are cleared by each write).
TransformChangeSystemHandle s_WatchSystem = -1;

uint64_t Bit(TransformChangeSystemHandle system)
{
    return system >= 0 ? uint64_t{1} << system : 0;
}

bool SameBits(float a, float b)
{
    return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b);
}

TransformChangeSystemHandle Register(TransformChangeDispatch& dispatch, const char* name, uint32_t kind)
{
    const TransformChangeSystemHandle system = dispatch.RegisterSystemForClass(
        name, Transform::GetTypeStatic(), kind | TransformChangeKind::kParentChanged);
    // Only write-backs read the bits, and each clears them as it writes: nothing is collected.
    dispatch.SetSystemNotQueued(system, true);
    return system;
}
} // namespace TransformWriteBackCpp

void Transform::RegisterWriteBackSystem()
{
    using namespace TransformWriteBackCpp;
    TransformChangeDispatch* dispatch = GetTransformChangeDispatch();
    if (dispatch == nullptr || s_PositionSystem >= 0)
        return;
    s_PositionSystem = Register(*dispatch, "gWriteBackPositionSystem", TransformChangeKind::kPositionChanged);
    s_RotationSystem = Register(*dispatch, "gWriteBackRotationSystem", TransformChangeKind::kRotationChanged);
    // The own scale moves nothing a write-back writes; an ancestor's marks its descendants' positions.
    s_WatchSystem = dispatch->RegisterSystem("gWriteBackWatchSystem", TransformChangeKind::kPositionChanged |
                                                                          TransformChangeKind::kRotationChanged |
                                                                          TransformChangeKind::kParentChanged);
    dispatch->SetSystemNotQueued(s_WatchSystem, true);
    s_WriteBackWatchMask = Bit(s_WatchSystem);
}

void Transform::UnregisterWriteBackSystem()
{
    using namespace TransformWriteBackCpp;
    if (TransformChangeDispatch* dispatch = GetTransformChangeDispatch())
    {
        dispatch->UnregisterSystem(s_PositionSystem);
        dispatch->UnregisterSystem(s_RotationSystem);
        dispatch->UnregisterSystem(s_WatchSystem);
    }
    s_PositionSystem = -1;
    s_RotationSystem = -1;
    s_WatchSystem = -1;
    s_WriteBackWatchMask = 0;
}

uint64_t Transform::GetWriteBackSystemMask()
{
    using namespace TransformWriteBackCpp;
    return Bit(s_PositionSystem) | Bit(s_RotationSystem);
}

bool Transform::WriteBackPosition2D(const Vector2f& position, TransformWriteBack& state)
{
    using namespace TransformWriteBackCpp;
    const TransformAccess access = GetTransformAccess();
    const uint64_t positionStamp = Bit(s_PositionSystem);
    const uint64_t rotationStamp = Bit(s_RotationSystem);
    // Without the stamps (no hierarchy, no change dispatch, a slot that does not follow the systems)
    // everything is written and read.
    const bool stamped = access.hierarchy != nullptr && positionStamp != 0 && rotationStamp != 0 &&
                         (access.hierarchy->interestBits[access.index] & (positionStamp | rotationStamp)) ==
                             (positionStamp | rotationStamp);
    uint64_t noStamps = 0;
    uint64_t& changed = stamped ? access.hierarchy->changedBits[access.index] : noStamps;
    const bool kept = stamped && m_LastWriteBack == &state && state.transformID == GetInstanceID();
    bool wrote = false;
    if (!kept || (changed & positionStamp) != 0 || !SameBits(state.position.x, position.x) ||
        !SameBits(state.position.y, position.y))
    {
        // Cleared before the write, so that a write that stores something leaves it set: the next write of
        // the same values may then still store something (its z read back through the fathers).
        changed &= ~positionStamp;
        if (SetPositionKeepingWorldZ(position.x, position.y))
            changed &= ~positionStamp; // the next write of the same values would store nothing
        wrote = true;
    }
    // The own position does not turn the transform: the rotation read at an earlier write stays valid until
    // its stamp says otherwise.
    if (!kept || (changed & rotationStamp) != 0)
    {
        changed &= ~rotationStamp;
        state.rotation = GetRotation();
    }
    if (stamped && s_WriteBackWatchMask != 0)
    {
        uint64_t& interest = access.hierarchy->interestBits[access.index];
        if ((interest & s_WriteBackWatchMask) == 0)
        {
            interest |= s_WriteBackWatchMask;
            access.hierarchy->anyInterest |= s_WriteBackWatchMask;
        }
        changed &= ~s_WriteBackWatchMask;
    }
    state.position = position;
    state.transformID = stamped ? GetInstanceID() : 0;
    m_LastWriteBack = &state;
    return wrote;
}

float Transform::WriteBackPose2D(const Vector2f& position, float zDegrees, float appliedDegrees,
                                 TransformWriteBack& state)
{
    using namespace TransformWriteBackCpp;
    WriteBackPosition2D(position, state);
    const Quaternionf& q = state.rotation;
    const float forwardZ = 1.0f - (q.x * (q.x * 2.0f) + q.y * (q.y * 2.0f));
    const float degrees = zDegrees / (forwardZ < 0.0f ? -1.0f : 1.0f);
    if (degrees == appliedDegrees)
        return appliedDegrees;
    // The same operations as the script API's Rotate in its own space (kDeg2Rad has the bits of its
    // degree factor), so both give the same bits.
    const Vector3f turn(0.0f * kDeg2Rad, 0.0f * kDeg2Rad, (degrees - appliedDegrees) * kDeg2Rad);
    SetLocalRotation(GetLocalRotation() * EulerToQuaternion(turn, EulerOrder::ZXY));
    return degrees;
}
