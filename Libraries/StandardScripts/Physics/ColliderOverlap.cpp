/*
 * Tests overlap by distance: two spheres by the gap between their centres, a box and a sphere by
 * how far the sphere's centre lies from the nearest point of the box. Overlaps finds the types by
 * casting and passes the box first, whichever order the caller used. The box test works along the
 * box's own axes, which reduces it to three separate intervals. Touching counts as overlapping in
 * both tests.
 */
#include "Libraries/StandardScripts/Physics/ColliderOverlap.h"

#include "Libraries/StandardScripts/Utilities/VectorExtensions.h"
#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/Core/Matrix4x4.h"
#include "ScriptAPI/Core/Transform.h"

#include <algorithm>

namespace Ostrevan
{
using QuarnEngine::Vector3;
using ScriptRuntime::Ref;

namespace ColliderOverlapCpp
{
// One factor scales the radius, so the shape stays a sphere under uneven scaling: radius 0.5 with
// scale (1, 2, 3) gives 1.5.
float WorldRadius(QuarnEngine::SphereCollider& sphere)
{
    return sphere.get_radius() * VectorExtensions::MaxComponent(sphere.get_transform()->get_localScale());
}

Vector3 WorldCentre(QuarnEngine::SphereCollider& sphere)
{
    return sphere.get_transform()->get_localToWorldMatrix().MultiplyPoint3x4(sphere.get_center());
}

// The squared distance one axis adds from the point c to the interval [min, max]; false when that axis
// alone keeps the point further than the radius.
bool AddAxis(float c, float min, float max, float radius, float& sum)
{
    // Negative means the point lies below the interval and positive, in the second test, above it;
    // a point inside adds nothing to the sum.
    float e = c - min;
    if (e < 0.0f)
    {
        if (e < -radius)
            return false;
        sum += e * e;
        return true;
    }
    e = c - max;
    if (e > 0.0f)
    {
        if (e > radius)
            return false;
        sum += e * e;
    }
    return true;
}
} // namespace ColliderOverlapCpp
using namespace ColliderOverlapCpp;

bool ColliderOverlap::Overlaps(Ref<QuarnEngine::Collider> a, Ref<QuarnEngine::Collider> b)
{
    const Ref<QuarnEngine::BoxCollider> boxA = ScriptRuntime::As<QuarnEngine::BoxCollider>(a);
    const Ref<QuarnEngine::BoxCollider> boxB = ScriptRuntime::As<QuarnEngine::BoxCollider>(b);
    const Ref<QuarnEngine::SphereCollider> sphereA = ScriptRuntime::As<QuarnEngine::SphereCollider>(a);
    const Ref<QuarnEngine::SphereCollider> sphereB = ScriptRuntime::As<QuarnEngine::SphereCollider>(b);
    if (boxA && sphereB)
        return BoxOverlapsSphere(boxA, sphereB);
    if (boxB && sphereA)
        return BoxOverlapsSphere(boxB, sphereA);
    if (sphereA && sphereB)
        return SpheresOverlap(sphereA, sphereB);
    QuarnEngine::Debug::LogError(SCRIPT_STR("ColliderOverlap: only box and sphere pairs and sphere pairs are supported"));
    return false;
}

bool ColliderOverlap::BoxOverlapsSphere(Ref<QuarnEngine::BoxCollider> box, Ref<QuarnEngine::SphereCollider> sphere)
{
    const Vector3 worldCentre = WorldCentre(*sphere);
    const float radius = WorldRadius(*sphere);
    const Ref<QuarnEngine::Transform> boxTransform = box->get_transform();
    const Vector3 scale = boxTransform->get_localScale();
    // The inverse matrix divides the box's scale out and the multiplication puts it back, which
    // leaves the centre in the box's axes but at world lengths, so the world radius can be
    // compared with it directly. This holds while no parent of the box is scaled.
    const Vector3 c = Vector3::Scale(boxTransform->get_worldToLocalMatrix().MultiplyPoint3x4(worldCentre), scale);
    const Vector3 extent = Vector3::Scale(box->get_size(), scale);
    const Vector3 boxCentre = Vector3::Scale(box->get_center(), scale);
    const Vector3 min = boxCentre - extent / 2.0f;
    const Vector3 max = boxCentre + extent / 2.0f;
    float sum = 0.0f;
    if (!AddAxis(c.x, min.x, max.x, radius, sum) || !AddAxis(c.y, min.y, max.y, radius, sum) ||
        !AddAxis(c.z, min.z, max.z, radius, sum))
        return false;
    // Axes that pass one by one can still fail together: with radius 2.5 and the centre 2 outside
    // on both x and y, the sum is 8, more than 6.25, so the sphere misses the box's edge.
    return sum <= radius * radius;
}

bool ColliderOverlap::SpheresOverlap(Ref<QuarnEngine::SphereCollider> a, Ref<QuarnEngine::SphereCollider> b)
{
    return Vector3::Distance(WorldCentre(*a), WorldCentre(*b)) <= WorldRadius(*a) + WorldRadius(*b);
}
} // namespace Ostrevan
