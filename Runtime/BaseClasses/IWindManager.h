#pragma once
// The wind module's interface, held by the GetWindManager slot (ModuleInterfaceSlots.h) once the module
// registers: the registered wind sources, read by the particle external forces while they gather their
// sources. Main thread.
#include "Runtime/Math/Matrix4x4f.h"

#include <cstddef>
#include <cstdint>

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
};

class IWindManager
{
public:
    virtual ~IWindManager() = default;
    // The registered sources in registration order.
    virtual size_t GetSourceCount() const = 0;
    virtual WindSource* GetSource(size_t index) const = 0;
};
