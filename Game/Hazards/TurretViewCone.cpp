/*
 * Turns ray casts from the turret's eye into a fan mesh, rebuilt on demand. State events and the
 * end of Initialize set the dirty flag, as does Update during certain placements; Update then
 * clears it and calls BuildMesh. That collects points through ViewCast, adds corner points from
 * FindEdge and makes triangles of them. The rays borrow the turret's eye, range and sight filter,
 * so the fan changes along with those settings. Update holds back until the status reads
 * kInitialized, because BuildMesh uses turret and viewMesh unchecked.
 */
#include "Game/Hazards/TurretViewCone.h"

#include "Game/LevelState/LevelState.h"
#include "Game/PhysicsComponents/FarseerRigidbody.h"
#include "Game/PhysicsComponents/FarseerWorld.h"
#include "ScriptAPI/Core/Vector3.h"

#include <cmath>

namespace Brenvik
{
namespace
{
using QuarnEngine::Vector3;
constexpr int32_t kInitialized = 2;
constexpr int32_t kNoLayer = 0;

bool IsConeState(LevelState state)
{
    return LevelStates::IsAnyOf(state, {LevelState::kBuilding, LevelState::kStopped, LevelState::kAltBuilding});
}

bool IsZero(Vector2 v)
{
    return v.x == 0.0f && v.y == 0.0f;
}
} // namespace

void TurretViewCone::Ctor()
{
    viewPoints = ScriptRuntime::New<System::Collections::Generic::List<Vector2>>();
    StateListenerBehaviour::Ctor();
}

Ref<System::Object> TurretViewCone::OnInitialize()
{
    return Ref<System::Object>(Initialize());
}

Ref<System::Collections::IEnumerator> TurretViewCone::Initialize()
{
    co_yield Ref<System::Object>(WaitForStateBroadcaster());
    if (!turret)
        turret = GetComponentInParent<Turret>();
    if (!placementWatch)
        placementWatch = QuarnEngine::Object::FindObjectOfType<PlacementState>();
    viewMesh = ScriptRuntime::New<QuarnEngine::Mesh>();
    viewMesh->set_name(System::String::FromUtf8(kMeshName));
    if (meshFilter)
        meshFilter->set_mesh(viewMesh);
    dirty = true;
}

void TurretViewCone::OnDestroy()
{
    StateListenerBehaviour::OnDestroy();
    if (viewMesh)
        QuarnEngine::Object::DestroyImmediate(viewMesh);
    viewMesh = nullptr;
}

LevelState TurretViewCone::State()
{
    // Without a broadcaster the state is kNone, which IsConeState rejects, so Update builds
    // nothing.
    return broadcaster ? broadcaster->get_State() : LevelState::kNone;
}

void TurretViewCone::OnStateEvent2(LevelState previous, LevelState state)
{
    StateListenerBehaviour::OnStateEvent2(previous, state);
    if (IsConeState(state))
        dirty = true;
}

void TurretViewCone::Update()
{
    // These returns leave dirty untouched, so a rebuild asked for too early is made up for once
    // the conditions hold.
    if (get_Status() != kInitialized || !turret || !FarseerWorld::DoesInstanceExist())
        return;
    const LevelState state = State();
    if (!IsConeState(state))
        return;
    // The flag is set again on each Update while the placement lasts, so the fan keeps up with a
    // surface that is not put down yet. Kinds the turret sees through are left out, as they do not
    // stop its rays.
    if (placementWatch && placementWatch->mode == PlacementMode::Placing &&
        LevelStates::IsAnyOf(state, {LevelState::kBuilding, LevelState::kAltBuilding}) &&
        ((placementWatch->surfaceKind == SurfaceKind::First && !turret->seeThroughSurfaceKind1) ||
         (placementWatch->surfaceKind == SurfaceKind::Second && !turret->seeThroughSurfaceKind2)))
        dirty = true;
    if (!dirty)
        return;
    dirty = false;
    BuildMesh();
}

Vector2 TurretViewCone::DirectionFromAngle(float angle, bool global)
{
    Ref<QuarnEngine::Transform> own = get_transform();
    if (!global)
        angle += own->get_eulerAngles().z;
    // The angle is in degrees and grows clockwise because of the negated sine: facing +z, 0 gives
    // (1, 0) and 90 gives (0, -1). A transform turned to face -z flips both parts, so 0 gives (-1,
    // 0).
    const float facing = own->get_forward().z < 0.0f ? -1.0f : 1.0f;
    const float radians = angle * FarseerRigidbody::kDegreesToRadians;
    return Vector2{std::cos(radians) * facing, -std::sin(radians) * facing};
}

ViewCastInfo TurretViewCone::ViewCast(float angle)
{
    ++castCount;
    const Vector2 direction = DirectionFromAngle(angle, true);
    const Vector2 eye = turret->EyePosition();
    const float range = turret->range;
    // A mask of 0 holds no layer, so in the kStopped state the rays run to full range.
    const int32_t mask = State() == LevelState::kStopped ? kNoLayer : turret->sightMask;
    FarseerRaycastHit hit{};
    if (FarseerWorld::get_Instance()->RayCast(eye, direction, range, mask, turret->SightFilter(),
                                              ScriptRuntime::Out<FarseerRaycastHit>(hit)))
        return ViewCastInfo{hit.fixture, hit.point, hit.distance, angle};
    // A miss carries a null hit and the full range as distance, so two misses compare as equal in
    // BuildMesh and FindEdge.
    return ViewCastInfo{nullptr, Vector2{eye.x + direction.x * range, eye.y + direction.y * range}, range, angle};
}

// Halves the gap while keeping minAngle on the near ray's side and maxAngle on the other. Two rays
// 1 degree apart end up 1/256 degree apart after 8 rounds, at the cost of 8 more casts. A point
// stays zero if no round landed on its side, and BuildMesh leaves such a point out.
EdgeInfo TurretViewCone::FindEdge(ViewCastInfo nearCast, ViewCastInfo farCast)
{
    float minAngle = nearCast.angle;
    float maxAngle = farCast.angle;
    EdgeInfo edge{Vector2{}, Vector2{}};
    for (int32_t i = 0; i < edgeResolveIterations; ++i)
    {
        const float angle = (minAngle + maxAngle) / 2.0f;
        const ViewCastInfo cast = ViewCast(angle);
        if (cast.hit == nearCast.hit && std::abs(nearCast.distance - cast.distance) <= edgeDistanceThreshold)
        {
            minAngle = angle;
            edge.pointA = cast.point;
        }
        else
        {
            maxAngle = angle;
            edge.pointB = cast.point;
        }
    }
    return edge;
}

void TurretViewCone::BuildMesh()
{
    const float viewAngle = turret->viewAngle;
    // Halves go to the even neighbour (the default rounding mode).
    const int32_t rays = static_cast<int32_t>(std::rint(viewAngle * meshResolution));
    // Returning here leaves the mesh from the last build in place.
    if (rays < 1)
        return;
    const float step = viewAngle / static_cast<float>(rays);
    const float start = get_transform()->get_eulerAngles().z - viewAngle / 2.0f;
    viewPoints->Clear();
    ViewCastInfo previous{};
    // Both borders of the fan get a ray: 90 degrees at a resolution of 1 makes 90 steps and 91
    // casts.
    for (int32_t i = 0; i <= rays; ++i)
    {
        const ViewCastInfo cast = ViewCast(start + step * static_cast<float>(i));
        // The distance is compared just for two hits on the same fixture, where a jump means a
        // corner or gap within one shape.
        if (i > 0 && (cast.hit != previous.hit ||
                      (previous.hit && std::abs(previous.distance - cast.distance) > edgeDistanceThreshold)))
        {
            const EdgeInfo edge = FindEdge(previous, cast);
            if (!IsZero(edge.pointA))
                viewPoints->Add(edge.pointA);
            if (!IsZero(edge.pointB))
                viewPoints->Add(edge.pointB);
        }
        viewPoints->Add(cast.point);
        previous = cast;
    }

    const int32_t count = viewPoints->Count();
    Ref<QuarnEngine::Transform> own = get_transform();
    // Vertex 0 is the eye and the points follow in ray order, all in the cone's local space. Three
    // points make 4 vertices and the triangles (0, 1, 2) and (0, 2, 3), hence (3 - 1) * 3 = 6
    // indices.
    Ref<System::Array<Vector3>> vertices = System::Array<Vector3>::New(count + 1);
    const Vector2 eye = turret->EyePosition();
    (*vertices)[0] = own->InverseTransformPoint(Vector3{eye.x, eye.y, 0.0f});
    for (int32_t k = 0; k < count; ++k)
        (*vertices)[k + 1] = own->InverseTransformPoint(Vector3{(*viewPoints)[k].x, (*viewPoints)[k].y, 0.0f});
    Ref<System::Array<int32_t>> triangles = System::Array<int32_t>::New(count > 1 ? (count - 1) * 3 : 0);
    for (int32_t k = 0; k + 2 <= count; ++k)
    {
        (*triangles)[k * 3] = 0;
        (*triangles)[k * 3 + 1] = k + 1;
        (*triangles)[k * 3 + 2] = k + 2;
    }
    // Cleared first, because the old triangles could point past the end of a shorter vertex list.
    viewMesh->Clear();
    viewMesh->set_vertices(vertices);
    viewMesh->SetTriangles(triangles, 0);
    // The fan lies flat with one winding: every vertex gets the one face normal.
    viewMesh->RecalculateNormals();
}
} // namespace Brenvik
