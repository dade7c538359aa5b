/*
 * Gives a transform's mirror sign by handing its rotation to the quaternion overload, after
 * raising on null.
 */
#include "Game/PhysicsComponents/TransformMirror.h"

#include "ScriptAPI/Core/Transform.h"

namespace Brenvik::TransformMirror
{
float SignOf(const ScriptRuntime::Ref<QuarnEngine::Transform>& transform)
{
    if (transform.IsNull())
        ScriptRuntime::ThrowNullReference();
    return SignOf(transform->get_rotation());
}
} // namespace Brenvik::TransformMirror
