#pragma once
// IJointMoveSite: the bridge as the joint mover moves its joints, in screen positions: picking a joint up,
// moving it to a joint or to the grid point under the pointer, placing it (commit with one undo group, or
// put back) and removing a part. Implemented by the bridge's joint move controller, above the input.
// Main thread.
#include "ScriptAPI/Core/Vector2.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <cstdint>

namespace Brenvik
{
// What placing a moved joint did.
namespace JointPlaceResults
{
constexpr int32_t kNothing = 0;
constexpr int32_t kPutBack = 1;
constexpr int32_t kDroppedOnJoint = 2;
constexpr int32_t kPlaced = 3;
} // namespace JointPlaceResults

class IJointMoveSite
{
    SCRIPT_INTERFACE(IJointMoveSite)

public:
    // Makes the part the joint to move; false when it is no movable joint.
    virtual bool PickUpJoint(ScriptRuntime::Ref<System::Object> part) = 0;
    // Starts moving the picked joint; false when no move started.
    virtual bool StartJointMove() = 0;
    // The moved joint to the target joint's place, or to the grid point under the pointer when target is
    // null; false when no move is in progress any more (its joint was destroyed).
    virtual bool MoveJoint(ScriptRuntime::Ref<System::Object> target, QuarnEngine::Vector2 screenPosition) = 0;
    virtual bool GridPointAt(QuarnEngine::Vector2 screenPosition, ScriptRuntime::Out<QuarnEngine::Vector2> gridPoint) = 0;
    // A joint other than the moved one within radius bridge units of the pointer, or null.
    virtual ScriptRuntime::Ref<System::Object> JointNear(QuarnEngine::Vector2 screenPosition, float radius) = 0;
    // Ends the move at the pointer's grid point; a JointPlaceResults code, target the joint there.
    virtual int32_t PlaceJoint(bool alternate, QuarnEngine::Vector2 screenPosition,
                               ScriptRuntime::Out<ScriptRuntime::Ref<System::Object>> target) = 0;
    // Puts a move in progress back.
    virtual void CancelJointMove() = 0;
    virtual bool RemoveBridgePart(ScriptRuntime::Ref<System::Object> part) = 0;
};
} // namespace Brenvik
