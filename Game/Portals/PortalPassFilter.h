#pragma once
// PortalPassFilter: the collision filter of a vehicle part that lets it pass through the level's geometry
// at a portal mouth while the vehicle travels through a portal. Outside a passage every contact goes on.
// During one, the active set's contact with its own portal's collider goes on; any other contact is
// cancelled when all its points (the crossings of the two outlines for polygons and chains, the contact's
// points with circles) lie inside the opening of the set's portal: past the portal plane and between its
// opening markers. Main thread only (inside the physics step).
#include "Game/PhysicsComponents/CollisionFilters/FarseerCollisionFilter.h"
#include "ScriptAPI/Core/Vector2.h"

#include <cstdint>

namespace Brenvik
{
using QuarnEngine::Vector2;
class Portal;
class Vehicle;
class VehicleBodySet;

// The segment tests of the filter (segment p1-p2 against segment q1-q2).
struct SegmentMath
{
    static constexpr float kSegmentEpsilon = 0.0001f;

    static bool IsPointOnLine(Vector2 a, Vector2 b, Vector2 p);
    static bool IsPointRightOfLine(Vector2 a, Vector2 b, Vector2 p);
    static bool SegmentTouchesOrCrossesLine(Vector2 a, Vector2 b, Vector2 c, Vector2 d);
    static bool BoundsOverlap(Vector2 p1, Vector2 p2, Vector2 q1, Vector2 q2);
    static bool SegmentsIntersect(Vector2 p1, Vector2 p2, Vector2 q1, Vector2 q2);
    // The crossing of the two lines; false for parallel lines.
    static bool LineIntersection(Vector2 p1, Vector2 p2, Vector2 q1, Vector2 q2, Vector2& point);
};

class PortalPassFilter final : public FarseerCollisionFilter
{
    SCRIPT_CLASS(PortalPassFilter, FarseerCollisionFilter)

public:
    static constexpr int32_t portalLayer = 20;
    static constexpr float pointTolerance = 0.001f;

    void Ctor();
    void Start();
    // Finds the vehicle and the body set among the ancestors.
    void Initialize();
    int32_t Decide(Ref<GamePhysics::Fixture> own, Ref<GamePhysics::Fixture> other,
                   Ref<GamePhysics::Contact> contact) override;
    // Appends the crossings of the two fixtures' outlines in world space (polygon with polygon, polygon
    // with chain); other shapes give none. Parallel edges reported as crossing log an error.
    SCRIPT_HIDDEN void CollectOutlineCrossings(Ref<GamePhysics::Fixture> first, Ref<GamePhysics::Fixture> second);
    // Whether the point lies inside the portal's opening.
    SCRIPT_HIDDEN static bool InsideOpening(Ref<Portal> portal, Vector2 point);

    Ref<Vehicle> vehicle;
    Ref<VehicleBodySet> bodySet;
    Ref<System::Collections::Generic::List<Vector2>> points;

private:
    // Private, so that a copy of the part (a portal clone) finds its own set.
    bool m_Initialized = false;
};
} // namespace Brenvik
