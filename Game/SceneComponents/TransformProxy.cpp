/*
 * Forwards each call straight to the transform of the component's own object and caches nothing,
 * so a read sees changes made elsewhere. Reading the scale is the one getter that can also write.
 */
#include "Game/SceneComponents/TransformProxy.h"

#include "Libraries/StandardScripts/Behaviours/ComponentLookup.h"
#include "Libraries/StandardScripts/Routines/RoutineSet.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/Renderer.h"
#include "ScriptAPI/Core/Transform.h"

namespace Brenvik
{
using QuarnEngine::Quaternion;
using QuarnEngine::Vector3;

Vector3 TransformProxy::get_LocalPosition()
{
    return get_transform()->get_localPosition();
}

void TransformProxy::set_LocalPosition(Vector3 value)
{
    get_transform()->set_localPosition(value);
}

Quaternion TransformProxy::get_LocalRotation()
{
    return get_transform()->get_localRotation();
}

void TransformProxy::set_LocalRotation(Quaternion value)
{
    get_transform()->set_localRotation(value);
}

Vector3 TransformProxy::get_LocalScale()
{
    // The reset overwrites the transform itself: with the flag on, a scale of (2, 3, 1) reads as
    // (1, 1, 1) and the old value is lost.
    if (resetScaleOnRead)
        get_transform()->set_localScale(Vector3{1.0f, 1.0f, 1.0f});
    return get_transform()->get_localScale();
}

void TransformProxy::set_LocalScale(Vector3 value)
{
    get_transform()->set_localScale(value);
}
} // namespace Brenvik
