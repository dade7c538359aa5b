#pragma once
// The wind module's interface, held by the GetWindManager slot (ModuleInterfaceSlots.h) once the module
// registers: the wind acting on a box (a force with its pulse for particles, a direction-weighted vector
// for trees), the list of wind zones the zones link themselves into, and the registered wind sources the
// particle external forces gather. Main thread.
#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/Math/Vector3f.h"
#include "Runtime/Math/Vector4f.h"
#include "Runtime/Utilities/LinkedList.h"

#include <cstddef>
#include <cstdint>

class GameObject;

class WindSource
{
public:
    virtual ~WindSource() = default;
    virtual bool IsActive() const = 0;
    virtual uint32_t GetLayerMask() const = 0;
    // Local to world: the third column is the wind direction, the fourth the source's position.
    virtual Matrix4x4f GetMatrix() const = 0;
    virtual int32_t GetMode() const = 0; // 0 directional, 1 spherical
    virtual float GetRadius() const = 0;
    virtual float GetMainStrength() const = 0;
    virtual float GetPulseMagnitude() const = 0;
    virtual float GetPulseFrequency() const = 0;
    // The force's fourth component is the pulse times this.
    virtual float GetTurbulence() const { return 0.0f; }
    // The game object of the zone's component; null for a source of no object.
    virtual const GameObject* GetGameObject() const { return nullptr; }
};

// An axis-aligned box, as the wind queries take it.
struct WindBounds
{
    Vector3f center;
    Vector3f extents;
};

namespace WindZoneMode
{
constexpr int32_t kDirectional = 0;
constexpr int32_t kSpherical = 1;
} // namespace WindZoneMode

class IWindManager
{
public:
    using ZoneNode = ListNode<WindSource>;
    using ZoneList = List<WindSource>; // of ZoneNode elements

    virtual ~IWindManager() = default;
    // Every zone's force on the box summed: (direction times strength times pulse, pulse times turbulence).
    virtual Vector4f ComputeWindForce(const WindBounds& bounds) const = 0;
    // The zones of the mode that reach the box, each adding its direction times its main strength.
    virtual Vector3f ComputeWindVector(const WindBounds& bounds, int32_t mode) const = 0;
    // The list zones link themselves into.
    virtual ZoneList& GetWindZoneList() = 0;
    // The list node of the game object's wind zone; null when it has none.
    virtual ZoneNode* GetWindZoneNode(GameObject& gameObject) = 0;
    // The registered sources in registration order.
    virtual size_t GetSourceCount() const = 0;
    virtual WindSource* GetSource(size_t index) const = 0;
};
