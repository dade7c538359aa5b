#pragma once
// Whether a follower's joint reference names its own joint, for the followers that mark joints.
#include "StandIns/ScriptRuntime/Ref.h"

namespace Brenvik
{
class BridgeJoint;

namespace JointMatch
{
// Both set and the same object.
template <class T> bool Same(const ScriptRuntime::Ref<T>& a, const ScriptRuntime::Ref<BridgeJoint>& b)
{
    return a && b && a.Get() == b.Get();
}
} // namespace JointMatch
} // namespace Brenvik
