#pragma once
// Portal: one mouth of a portal pair (portals with equal pair numbers), a trigger that vehicles pass
// through. The portal keeps every started portal, finds its partner, maps points, directions and angles
// through the pair (a mirror across the portal plane into the partner's frame), records the pairs
// entered during a run (kept in kOverlayOne, where the statistics read them, emptied by any other state) and the
// vehicles inside it, telling its change listeners. A portal without a partner maps every argument to itself and
// reports that once. The building interaction's pair list sits above the level runtime: it follows
// the portals through PortalRegistered and PortalUnregistered. Main thread only.
#include "Game/LevelState/StateListenerBehaviour.h"
#include "ScriptAPI/Core/Transform.h"
#include "ScriptAPI/Core/Vector2.h"
#include "ScriptAPI/Core/Vector3.h"

#include <cstdint>

namespace Brenvik
{
using QuarnEngine::Vector2;
using QuarnEngine::Vector3;
class FarseerRigidbody;
class Vehicle;
class Portal;

using PortalEvent = System::Action<Ref<Portal>>;

class Portal final : public StateListenerBehaviour
{
    SCRIPT_CLASS(Portal, StateListenerBehaviour)

public:
    // The plane through the exit point along the portal's right axis.
    struct ExitPlane
    {
        Vector3 point;
        Vector3 direction;
    };

    void Ctor();
    Ref<System::Object> OnInitialize() override;
    Ref<System::Collections::IEnumerator> StartPortal();
    void OnDestroy();
    void OnStateEvent1(LevelState previous, LevelState state) override;
    void OnStateEvent2(LevelState previous, LevelState state) override;

    int32_t get_pair() { return pairNumber; }
    // The first other started portal with the same pair number; null for a lone portal.
    Ref<Portal> FindPartner();
    // FindPartner, logging once per portal when there is none.
    SCRIPT_HIDDEN Ref<Portal> RequirePartner();
    void AddVehicle(Ref<Vehicle> vehicle);
    void RemoveVehicle(Ref<Vehicle> vehicle);
    bool HasVehicles();

    Vector2 MapDirection(Vector2 direction);
    Vector2 MapPoint(Vector2 point);
    Vector2 MapDirectionFromPartner(Vector2 direction);
    Vector2 MapPointFromPartner(Vector2 point);
    float MapAngle(float degrees);
    bool SameOrientation();
    float MapScaleX(float x);
    SCRIPT_HIDDEN ExitPlane GetExitPlane();

    static Ref<System::Collections::Generic::HashSet<int32_t>> get_activePairs();
    static Ref<System::Collections::Generic::List<Portal>> get_portals();

    // The opening's upper and lower markers (their local positions bound the mouth for the pass filter).
    Ref<QuarnEngine::Transform> openingTop;
    Ref<QuarnEngine::Transform> openingBottom;
    int32_t pairNumber = 0;
    // Which end of its pair the portal is (0 or 1), set by the building interaction's pair list.
    int32_t pairEnd = 0;
    Vector2 exitPoint{};
    Ref<FarseerRigidbody> body;
    Ref<System::Collections::Generic::List<Vehicle>> vehicles;
    bool started = false;
    bool loneReported = false;

    static inline Ref<System::Collections::Generic::HashSet<int32_t>> activePairs;
    static inline Ref<System::Collections::Generic::List<Portal>> portals;
    // Raised when a portal has started and when a started portal is destroyed.
    static inline Ref<PortalEvent> PortalRegistered;
    static inline Ref<PortalEvent> PortalUnregistered;

private:
    SCRIPT_HIDDEN Vector2 MapThrough(Ref<Portal> partner, Vector2 value, bool isPoint);
};
} // namespace Brenvik
