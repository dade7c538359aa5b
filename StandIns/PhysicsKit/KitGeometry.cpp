// Questions about one geometry (world bounds, ray casts) and the mass properties of a body from its
// shapes, worked out here from the kit's box, sphere and capsule geometry (the mesh geometries'
// answers come from KitMeshes.cpp).
#include "StandIns/PhysicsKit/PxPhysics.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>

namespace physx
{
namespace KitGeometryCpp
{
constexpr PxReal kPi = 3.14159265358979f;

PxReal Abs(PxReal value)
{
    return value < 0.0f ? -value : value;
}

// The geometry's extent along the three world axes, from its centre, at rotation q.
PxVec3 WorldExtents(const PxGeometry& geometry, const PxQuat& q)
{
    switch (geometry.getType())
    {
    case PxGeometryType::eBOX:
    {
        const PxVec3 h = static_cast<const PxBoxGeometry&>(geometry).halfExtents;
        const PxVec3 ax = q.rotate(PxVec3(h.x, 0.0f, 0.0f));
        const PxVec3 ay = q.rotate(PxVec3(0.0f, h.y, 0.0f));
        const PxVec3 az = q.rotate(PxVec3(0.0f, 0.0f, h.z));
        // Each world extent sums what the three turned half edges reach along that axis, whatever
        // their sign. Half extents (1, 2, 3) turned 90 degrees about z give edges (0, 1, 0), (-2,
        // 0, 0) and (0, 0, 3), so the result is (2, 1, 3).
        return PxVec3(Abs(ax.x) + Abs(ay.x) + Abs(az.x), Abs(ax.y) + Abs(ay.y) + Abs(az.y),
                      Abs(ax.z) + Abs(ay.z) + Abs(az.z));
    }
    case PxGeometryType::eSPHERE:
    {
        const PxReal r = static_cast<const PxSphereGeometry&>(geometry).radius;
        return PxVec3(r, r, r);
    }
    case PxGeometryType::eCAPSULE:
    {
        const PxCapsuleGeometry& capsule = static_cast<const PxCapsuleGeometry&>(geometry);
        // The capsule lies along its own x, so its box is that of the turned half segment, widened
        // by the radius on each axis.
        const PxVec3 axis = q.rotate(PxVec3(capsule.halfHeight, 0.0f, 0.0f));
        return PxVec3(Abs(axis.x) + capsule.radius, Abs(axis.y) + capsule.radius, Abs(axis.z) + capsule.radius);
    }
    default:
        return PxVec3();
    }
}

// Ray against a sphere of radius r at the origin; o outside it. False for a miss. Worked from the
// ray's closest point to the centre, so that far rays do not square their distance out of range.
bool RaySphere(const PxVec3& o, const PxVec3& d, PxReal r, PxReal& t)
{
    // d must have unit length, which makes this the distance along the ray to its point closest to
    // the centre. From (-3, 0, 0) along +x with radius 1, along is 3, the miss is 0 and t is 3 - 1
    // = 2.
    const PxReal along = -o.dot(d);
    const PxVec3 closest = o + d * along;
    const PxReal missSquared = closest.magnitudeSquared();
    if (missSquared > r * r)
        return false;
    t = along - std::sqrt(r * r - missSquared);
    return t >= 0.0f;
}

// Ray against a box of half extents h at the origin (slabs); o outside it.
bool RayBox(const PxVec3& o, const PxVec3& d, const PxVec3& h, PxReal& t, PxVec3& normal)
{
    const PxReal origin[3] = {o.x, o.y, o.z};
    const PxReal direction[3] = {d.x, d.y, d.z};
    const PxReal half[3] = {h.x, h.y, h.z};
    // Each axis narrows the stretch of the ray that lies between its pair of faces; the box is hit
    // where the stretches overlap. enterAxis and enterSign remember the face crossed last on the
    // way in, which gives the normal.
    PxReal enter = -PX_MAX_F32;
    PxReal leave = PX_MAX_F32;
    int enterAxis = 0;
    PxReal enterSign = 1.0f;
    for (int axis = 0; axis < 3; ++axis)
    {
        // A ray parallel to these faces never crosses them: it misses if it starts outside the
        // pair, and otherwise the axis sets no limit. This also keeps zero out of the divisions
        // below.
        if (direction[axis] == 0.0f)
        {
            if (origin[axis] < -half[axis] || origin[axis] > half[axis])
                return false;
            continue;
        }
        PxReal near = (-half[axis] - origin[axis]) / direction[axis];
        PxReal far = (half[axis] - origin[axis]) / direction[axis];
        PxReal sign = -1.0f;
        // Going towards negative values, the ray meets the positive face first. From x = 5 along
        // -x with half extent 1, near is 6 and far is 4; swapped, it enters at 4 through the face
        // with normal +x.
        if (near > far)
        {
            std::swap(near, far);
            sign = 1.0f;
        }
        if (near > enter)
        {
            enter = near;
            enterAxis = axis;
            enterSign = sign;
        }
        leave = std::min(leave, far);
    }
    // Stretches that do not overlap are a miss, and a negative entry puts the box behind the
    // start, since o is outside.
    if (enter > leave || enter < 0.0f)
        return false;
    t = enter;
    PxReal n[3] = {0.0f, 0.0f, 0.0f};
    n[enterAxis] = enterSign;
    normal = PxVec3(n[0], n[1], n[2]);
    return true;
}

// Ray against a capsule along x (segment from -hh to hh, radius r); o outside it.
bool RayCapsule(const PxVec3& o, const PxVec3& d, PxReal r, PxReal hh, PxReal& t, PxVec3& normal)
{
    bool hit = false;
    // The cylinder's side: the ray's distance from the x axis reaches r within the segment.
    const PxReal a = d.y * d.y + d.z * d.z;
    if (a > 0.0f)
    {
        const PxReal b = o.y * d.y + o.z * d.z;
        const PxReal c = o.y * o.y + o.z * o.z - r * r;
        const PxReal discriminant = b * b - a * c;
        if (discriminant >= 0.0f)
        {
            // The smaller root is the way in; the test on x then cuts the endless cylinder down to
            // the segment.
            const PxReal side = (-b - std::sqrt(discriminant)) / a;
            const PxReal x = o.x + d.x * side;
            if (side >= 0.0f && x >= -hh && x <= hh)
            {
                t = side;
                const PxVec3 p = o + d * side;
                normal = PxVec3(0.0f, p.y, p.z) * (1.0f / r);
                hit = true;
            }
        }
    }
    // Both end spheres are tried whole. A ray through the side meets the side before the part of a
    // sphere inside the cylinder, so the smaller t is the true surface point. A ray along x has a
    // = 0 and is settled here alone.
    for (const PxReal end : {-hh, hh})
    {
        PxReal cap = 0.0f;
        const PxVec3 centre(end, 0.0f, 0.0f);
        if (RaySphere(o - centre, d, r, cap) && (!hit || cap < t))
        {
            t = cap;
            normal = (o + d * cap - centre) * (1.0f / r);
            hit = true;
        }
    }
    return hit;
}

// Tells whether p, in the geometry's own frame, is inside, with the surface of a box, sphere or
// capsule counted as inside. raycast asks this first, so the ray functions above can rely on an
// outside start. Triangle meshes and height fields give false and go on to their own casts.
bool ContainsPoint(const PxGeometry& geometry, const PxVec3& p)
{
    switch (geometry.getType())
    {
    case PxGeometryType::eBOX:
    {
        const PxVec3 h = static_cast<const PxBoxGeometry&>(geometry).halfExtents;
        return Abs(p.x) <= h.x && Abs(p.y) <= h.y && Abs(p.z) <= h.z;
    }
    case PxGeometryType::eSPHERE:
    {
        const PxReal r = static_cast<const PxSphereGeometry&>(geometry).radius;
        return p.magnitudeSquared() <= r * r;
    }
    case PxGeometryType::eCAPSULE:
    {
        const PxCapsuleGeometry& capsule = static_cast<const PxCapsuleGeometry&>(geometry);
        const PxReal x = std::clamp(p.x, -capsule.halfHeight, capsule.halfHeight);
        return (p - PxVec3(x, 0.0f, 0.0f)).magnitudeSquared() <= capsule.radius * capsule.radius;
    }
    case PxGeometryType::eCONVEXMESH:
        return PxMeshGeometryContains(geometry, p);
    default:
        return false;
    }
}

// Volume and the inertia per unit mass about the shape's own axes.
bool MassOf(const PxGeometry& geometry, PxReal& volume, PxVec3& inertiaPerMass)
{
    switch (geometry.getType())
    {
    case PxGeometryType::eBOX:
    {
        const PxVec3 h = static_cast<const PxBoxGeometry&>(geometry).halfExtents;
        volume = 8.0f * h.x * h.y * h.z;
        inertiaPerMass = PxVec3(h.y * h.y + h.z * h.z, h.x * h.x + h.z * h.z, h.x * h.x + h.y * h.y) * (1.0f / 3.0f);
        return true;
    }
    case PxGeometryType::eSPHERE:
    {
        const PxReal r = static_cast<const PxSphereGeometry&>(geometry).radius;
        volume = 4.0f / 3.0f * kPi * r * r * r;
        const PxReal i = 0.4f * r * r;
        inertiaPerMass = PxVec3(i, i, i);
        return true;
    }
    case PxGeometryType::eCAPSULE:
    {
        const PxCapsuleGeometry& capsule = static_cast<const PxCapsuleGeometry&>(geometry);
        const PxReal r = capsule.radius;
        const PxReal length = 2.0f * capsule.halfHeight;
        const PxReal cylinder = kPi * r * r * length;
        const PxReal ends = 4.0f / 3.0f * kPi * r * r * r;
        volume = cylinder + ends;
        // The cylinder plus two half spheres moved out to the ends (parallel axes).
        const PxReal along = cylinder * 0.5f * r * r + ends * 0.4f * r * r;
        // The half spheres' centres of mass lie 3/8 r beyond the segment's ends, which brings in
        // the term with length * r. With r = 1 and halfHeight = 1 the volume is about 10.47 and
        // the inertia per mass about (0.46, 1.21, 1.21); with halfHeight = 0 only the sphere's 0.4
        // * r * r is left.
        const PxReal across = cylinder * (0.25f * r * r + length * length / 12.0f) +
                              ends * (0.4f * r * r + 0.25f * length * length + 0.375f * length * r);
        inertiaPerMass = PxVec3(along, across, across) * (1.0f / volume);
        return true;
    }
    case PxGeometryType::eCONVEXMESH:
    case PxGeometryType::eTRIANGLEMESH:
        return PxMeshGeometryMass(geometry, volume, inertiaPerMass);
    default:
        return false;
    }
}

} // namespace KitGeometryCpp

// inflation is a factor on the half size about the box's centre: 1 keeps the box, 1.02 makes it 2
// percent larger.
PxBounds3 PxGeometryQuery::getWorldBounds(const PxGeometry& geometry, const PxTransform& pose, PxReal inflation)
{
    if (geometry.getType() == PxGeometryType::eCONVEXMESH || geometry.getType() == PxGeometryType::eTRIANGLEMESH)
    {
        // The rotation already goes into these bounds, so only the position is left to add. The
        // box need not be centred on the geometry's origin, hence the separate centre.
        const PxBounds3 local = PxMeshGeometryLocalBounds(geometry, pose.q);
        const PxVec3 centre = (local.minimum + local.maximum) * 0.5f;
        const PxVec3 extents = (local.maximum - local.minimum) * 0.5f;
        return PxBounds3::centerExtents(pose.p + centre, extents * inflation);
    }
    if (geometry.getType() == PxGeometryType::eHEIGHTFIELD)
    {
        const PxBounds3 local =
            PxHeightFieldGeometryLocalBounds(static_cast<const PxHeightFieldGeometry&>(geometry), pose.q);
        const PxVec3 centre = (local.minimum + local.maximum) * 0.5f;
        const PxVec3 extents = (local.maximum - local.minimum) * 0.5f;
        return PxBounds3::centerExtents(pose.p + centre, extents * inflation);
    }
    return PxBounds3::centerExtents(pose.p, KitGeometryCpp::WorldExtents(geometry, pose.q) * inflation);
}

// Works in the geometry's frame and writes at most one hit, to rayHits[0], whatever maxHits is. A
// start inside the geometry is a hit at distance 0 with the normal against the ray. unitDir must
// have unit length, as t is taken as a distance.
PxU32 PxGeometryQuery::raycast(const PxVec3& origin, const PxVec3& unitDir, const PxGeometry& geometry,
                               const PxTransform& pose, PxReal maxDist, PxHitFlags hitFlags, PxU32 maxHits,
                               PxRaycastHit* rayHits)
{
    using namespace KitGeometryCpp;
    // The distance test is written as a negation so that a NaN maxDist is refused as well.
    if (maxHits == 0 || rayHits == nullptr || !(maxDist >= 0.0f))
        return 0;
    // A pose only turns and moves, so t is the same distance in both frames and can be used with
    // the world ray below.
    const PxVec3 o = pose.q.rotateInv(origin - pose.p);
    const PxVec3 d = pose.q.rotateInv(unitDir);
    PxReal t = 0.0f;
    PxVec3 normal = -d;
    PxU32 faceIndex = 0xFFFFFFFFu;
    PxReal u = 0.0f;
    PxReal v = 0.0f;
    bool hit = ContainsPoint(geometry, o);
    if (!hit)
    {
        switch (geometry.getType())
        {
        case PxGeometryType::eBOX:
            hit = RayBox(o, d, static_cast<const PxBoxGeometry&>(geometry).halfExtents, t, normal);
            break;
        case PxGeometryType::eSPHERE:
            hit = RaySphere(o, d, static_cast<const PxSphereGeometry&>(geometry).radius, t);
            if (hit)
                normal = (o + d * t) * (1.0f / static_cast<const PxSphereGeometry&>(geometry).radius);
            break;
        case PxGeometryType::eCAPSULE:
        {
            const PxCapsuleGeometry& capsule = static_cast<const PxCapsuleGeometry&>(geometry);
            hit = RayCapsule(o, d, capsule.radius, capsule.halfHeight, t, normal);
            break;
        }
        case PxGeometryType::eCONVEXMESH:
        case PxGeometryType::eTRIANGLEMESH:
            hit = PxMeshGeometryRaycast(geometry, o, d, hitFlags, t, normal, faceIndex, u, v);
            break;
        case PxGeometryType::eHEIGHTFIELD:
            hit = PxHeightFieldGeometryRaycast(static_cast<const PxHeightFieldGeometry&>(geometry), o, d, maxDist, t,
                                               normal);
            break;
        default:
            break;
        }
    }
    if (!hit || t > maxDist)
        return 0;
    PxRaycastHit& out = rayHits[0];
    // Clears what the caller's buffer held; u and v are filled only for a triangle mesh, and only
    // when asked for.
    out = PxRaycastHit();
    out.flags = hitFlags & PxHitFlags(static_cast<PxU16>(PxHitFlag::eDEFAULT));
    out.distance = t;
    out.position = origin + unitDir * t;
    out.normal = pose.q.rotate(normal);
    out.faceIndex = faceIndex;
    if (hitFlags.isSet(PxHitFlag::eUV) && geometry.getType() == PxGeometryType::eTRIANGLEMESH)
    {
        out.flags |= PxHitFlag::eUV;
        out.u = u;
        out.v = v;
    }
    return 1;
}

// Spreads the mass over the shapes by volume, as for one even density, and sets the mass, centre
// of mass and principal inertia. When no shape yields a volume it returns false, with the mass set
// and a unit inertia. A given massLocalPose replaces the centre, and the inertia is then taken
// about that point.
bool PxRigidBodyExt::setMassAndUpdateInertia(PxRigidDynamic& body, PxReal mass, const PxVec3* massLocalPose,
                                             bool includeNonSimShapes)
{
    using namespace KitGeometryCpp;
    struct Part
    {
        PxReal volume;
        PxVec3 inertiaPerMass;
        PxTransform pose;
    };
    Part parts[32];
    PxU32 count = 0;
    PxReal volume = 0.0f;
    PxShape* shapes[32];
    const PxU32 shapeCount = body.getShapes(shapes, 32);
    for (PxU32 i = 0; i < shapeCount; ++i)
    {
        if (!includeNonSimShapes && !shapes[i]->getFlags().isSet(PxShapeFlag::eSIMULATION_SHAPE))
            continue;
        const PxGeometryHolder geometry = shapes[i]->getGeometry();
        Part& part = parts[count];
        // A shape without mass properties leaves count as it is, so the next one reuses this slot.
        if (!MassOf(geometry.any(), part.volume, part.inertiaPerMass))
            continue;
        part.pose = shapes[i]->getLocalPose();
        volume += part.volume;
        ++count;
    }
    body.setMass(mass);
    if (count == 0 || !(volume > 0.0f))
    {
        body.setMassSpaceInertiaTensor(PxVec3(1.0f, 1.0f, 1.0f));
        return false;
    }
    PxVec3 centre;
    for (PxU32 i = 0; i < count; ++i)
        centre = centre + parts[i].pose.p * (parts[i].volume / volume);
    if (massLocalPose != nullptr)
        centre = *massLocalPose;

    // Each part's tensor turned into the actor's axes and moved to the centre (parallel axes).
    btMatrix3x3 tensor(0, 0, 0, 0, 0, 0, 0, 0, 0);
    for (PxU32 i = 0; i < count; ++i)
    {
        // Parts of volume 1 and 3 in a body of mass 8 weigh 2 and 6.
        const PxReal partMass = mass * parts[i].volume / volume;
        const PxQuat& q = parts[i].pose.q;
        const btMatrix3x3 rotation(btQuaternion(q.x, q.y, q.z, q.w));
        const PxVec3 diagonal = parts[i].inertiaPerMass * partMass;
        // scaled multiplies the columns, so this is R * D * R transposed: the part's diagonal
        // tensor seen from the actor's axes.
        const btMatrix3x3 own = rotation.scaled(btVector3(diagonal.x, diagonal.y, diagonal.z)) * rotation.transpose();
        const PxVec3 offset = parts[i].pose.p - centre;
        const btVector3 r(offset.x, offset.y, offset.z);
        const btScalar r2 = r.length2();
        // The inertia of a unit mass at offset r: an offset of (2, 0, 0) gives the diagonal (0, 4,
        // 4), nothing about the axis it lies on.
        const btMatrix3x3 moved(r2 - r.x() * r.x(), -r.x() * r.y(), -r.x() * r.z(), -r.y() * r.x(), r2 - r.y() * r.y(),
                                -r.y() * r.z(), -r.z() * r.x(), -r.z() * r.y(), r2 - r.z() * r.z());
        for (int row = 0; row < 3; ++row)
            tensor[row] += own[row] + moved[row] * partMass;
    }
    btMatrix3x3 axes;
    axes.setIdentity();
    // Leaves the principal moments on tensor's diagonal and, in axes, the rotation from the
    // principal axes to the actor's. The mass frame set below carries that rotation, so the three
    // moments match its axes.
    tensor.diagonalize(axes, 1e-9f, 32);
    btQuaternion frame;
    axes.getRotation(frame);
    body.setCMassLocalPose(PxTransform(centre, PxQuat(frame.x(), frame.y(), frame.z(), frame.w())));
    // Rounding can leave a flat body's zero axis just below zero.
    body.setMassSpaceInertiaTensor(PxVec3(std::max(tensor[0][0], 0.0f), std::max(tensor[1][1], 0.0f),
                                          std::max(tensor[2][2], 0.0f)));
    return true;
}

// A force off the centre of mass acts as the same force at the centre plus the torque of its lever
// arm, so both calls need the same mode. A force of 10 along x, applied 2 above the centre in y,
// gives a torque of -20 about z.
void PxRigidBodyExt::addForceAtPos(PxRigidDynamic& body, const PxVec3& force, const PxVec3& position,
                                   PxForceMode::Enum mode, bool wakeup)
{
    const PxVec3 centre = (body.getGlobalPose() * body.getCMassLocalPose()).p;
    body.addForce(force, mode, wakeup);
    body.addTorque((position - centre).cross(force), mode, wakeup);
}
} // namespace physx
