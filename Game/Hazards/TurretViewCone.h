#pragma once
// TurretViewCone: shows a turret's field of view as a flat fan mesh from its eye that stops at the first
// obstacle in every direction (through what the turret sees through). Rays go out every 1 / meshResolution
// degrees; where neighbouring rays hit different things, or a hit's distance jumps by more than
// edgeDistanceThreshold, the edge between them is refined by edgeResolveIterations bisection steps. The
// fan is rebuilt only in the building and editing states: when one begins, and while a placement of a
// surface the turret cannot see through goes on. In the editing state the rays pass through everything.
// Main thread.
#include "Game/BridgeData/PlacementState.h"
#include "Game/Hazards/Turret.h"
#include "Game/LevelState/LevelState.h"
#include "ScriptAPI/Core/Mesh.h"
#include "ScriptAPI/Core/MeshFilter.h"

#include <cstdint>

namespace Brenvik
{
struct ViewCastInfo
{
    SCRIPT_STRUCT(ViewCastInfo)
    Ref<GamePhysics::Fixture> hit;
    Vector2 point;
    float distance;
    float angle;
};

struct EdgeInfo
{
    SCRIPT_STRUCT(EdgeInfo)
    Vector2 pointA;
    Vector2 pointB;
};

class TurretViewCone final : public StateListenerBehaviour
{
    SCRIPT_CLASS(TurretViewCone, StateListenerBehaviour)

public:
    SCRIPT_HIDDEN static constexpr const char* kMeshName = "Turret View Cone";

    void Ctor();

    float get_ViewAngle() { return turret ? turret->viewAngle : 0.0f; }
    float get_Range() { return turret ? turret->range : 0.0f; }
    Ref<System::Object> OnInitialize() override;
    // The cone's mesh is its own: it goes with the cone.
    void OnDestroy();
    void OnStateEvent2(LevelState previous, LevelState state) override;
    void Update();
    Vector2 DirectionFromAngle(float angle, bool global);
    ViewCastInfo ViewCast(float angle);
    EdgeInfo FindEdge(ViewCastInfo nearCast, ViewCastInfo farCast);
    void BuildMesh();

    float meshResolution = 1.0f;
    int32_t edgeResolveIterations = 8;
    float edgeDistanceThreshold = 0.5f;
    Ref<QuarnEngine::MeshFilter> meshFilter;
    Ref<QuarnEngine::Mesh> viewMesh;
    Ref<PlacementState> placementWatch;
    Ref<Turret> turret;
    bool dirty = false;
    Ref<System::Collections::Generic::List<Vector2>> viewPoints;
    // Rays cast since the component was made, for the level's tools and tests.
    int32_t castCount = 0;

private:
    SCRIPT_HIDDEN Ref<System::Collections::IEnumerator> Initialize();
    SCRIPT_HIDDEN LevelState State();
};
} // namespace Brenvik
