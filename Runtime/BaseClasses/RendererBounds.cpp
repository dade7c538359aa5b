/*
 * Reads the bounds of a game object's renderer through the installed source, either in the local
 * space of the object's transform or in world space. Both kinds of query pass through IsRenderer,
 * which rejects a null component, an absent or incomplete source and a component of another class,
 * before getTransformInfo is called. A rejected query gives a default box.
 */
#include "Runtime/BaseClasses/RendererBounds.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Transform/Transform.h"

namespace RendererBoundsCpp
{
const RendererBoundsSource* s_Source = nullptr;

bool IsRenderer(const Component* component)
{
    return component != nullptr && s_Source != nullptr && s_Source->rendererType != nullptr &&
           s_Source->getTransformInfo != nullptr && component->IsDerivedFrom(s_Source->rendererType);
}
} // namespace RendererBoundsCpp

void SetRendererBoundsSource(const RendererBoundsSource* source)
{
    RendererBoundsCpp::s_Source = source;
}

const RendererBoundsSource* GetRendererBoundsSource()
{
    return RendererBoundsCpp::s_Source;
}

bool GetRendererLocalBounds(const GameObject& gameObject, AABB& out)
{
    const RendererBoundsSource* source = RendererBoundsCpp::s_Source;
    Component* renderer = source != nullptr && source->rendererType != nullptr
                              ? gameObject.QueryComponentByType(source->rendererType)
                              : nullptr;
    return GetRendererLocalBoundsOf(renderer, out);
}

bool GetRendererLocalBoundsOf(Component* renderer, AABB& out)
{
    out = AABB();
    if (!RendererBoundsCpp::IsRenderer(renderer))
        return false;
    Matrix4x4f localToWorld;
    AABB localBounds;
    AABB worldBounds;
    RendererBoundsCpp::s_Source->getTransformInfo(*renderer, localToWorld, localBounds, worldBounds);
    // Extents must be zero on all three axes to be refused; a flat box such as (1, 1, 0) still
    // counts.
    if (localBounds.m_Extent == Vector3f::Zero)
        return false;
    // Maps the renderer's local space into its transform's local space.
    Matrix4x4f toTransformLocal;
    GameObject* gameObject = renderer->GetGameObjectPtr();
    if (Transform* transform = gameObject != nullptr ? gameObject->QueryTransform() : nullptr)
        toTransformLocal = transform->GetWorldToLocalMatrix();
    // The product takes a point from renderer space to world space, then into the transform's
    // space. When both matrices describe the same placement they cancel out, and the box stays as
    // it was.
    toTransformLocal *= localToWorld;
    out = TransformAABB(localBounds, toTransformLocal);
    return true;
}

AABB GetRendererWorldBoundsOrZero(Component* renderer)
{
    if (!RendererBoundsCpp::IsRenderer(renderer))
        return AABB();
    Matrix4x4f localToWorld;
    AABB localBounds;
    AABB worldBounds;
    RendererBoundsCpp::s_Source->getTransformInfo(*renderer, localToWorld, localBounds, worldBounds);
    return worldBounds;
}
