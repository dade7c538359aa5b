#pragma once
// The animatable settings of a particle system, one stateless bindings class per module kind: each keeps a constant
// table of its properties (name, value type, index), registers them under the CRC-32 of their names, reads a
// property of a system as a float and writes a float into it through the clamps the module's settings obey. A
// write first finishes the system's update job (and, for the colour, colour-by-speed, texture-sheet and trail
// tables, the geometry jobs), so no running job reads a setting while it changes; a read does not wait. An index
// outside a table reads 0 and writes nothing. Main thread.
#include "Runtime/Utilities/dynamic_array.h"

#include <cstddef>
#include <cstdint>

class ParticleSystem;
class IParticleSystemModulePropertyBindings;
struct ParticleSystemModules;

enum class ParticlePropertyValueType : uint8_t
{
    Bool = 0,
    Float = 1,
};

// The animation system's name of a value type ("bool", "float").
const char* GetParticlePropertyValueTypeName(ParticlePropertyValueType type);

// One row of a module's constant table.
struct ParticlePropertyRow
{
    const char* name;
    ParticlePropertyValueType valueType;
    int32_t index;
};

// One animatable attribute as the system binding looks it up.
struct ParticlePropertyEntry
{
    uint32_t hash = 0;
    const IParticleSystemModulePropertyBindings* module = nullptr;
    const char* valueType = nullptr;
    int32_t index = 0;
};

class IParticleSystemModulePropertyBindings
{
public:
    virtual ~IParticleSystemModulePropertyBindings() = default;
    // Appends one entry per row, in table order.
    virtual void Register(dynamic_array<ParticlePropertyEntry>& table) const = 0;
    virtual float GetValue(ParticleSystem& system, int32_t index) const = 0;
    virtual void SetValue(ParticleSystem& system, int32_t index, float value) const = 0;
};

// Lists where each of a module's settings lives, in row order, and how a written value is converted and clamped.
struct ParticlePropertySlotList;
using ParticlePropertySlotFill = void (*)(ParticleSystemModules& modules, ParticlePropertySlotList& slots);

// The shared form of the table-driven bindings: the rows, the function that lists the settings in row order, and
// whether writes also wait for the geometry jobs.
class ParticleModulePropertyTable : public IParticleSystemModulePropertyBindings
{
public:
    ParticleModulePropertyTable(const ParticlePropertyRow* rows, size_t rowCount, ParticlePropertySlotFill fill,
                                bool waitsForGeometryJobs, int32_t firstModuleIndex = 0);
    void Register(dynamic_array<ParticlePropertyEntry>& table) const override;
    float GetValue(ParticleSystem& system, int32_t index) const override;
    void SetValue(ParticleSystem& system, int32_t index, float value) const override;

    size_t GetRowCount() const { return m_RowCount; }
    const ParticlePropertyRow* GetRows() const { return m_Rows; }
    // How many settings the fill function lists on system: the row count less the leading system settings.
    size_t CountSlots(ParticleSystem& system) const;

protected:
    const ParticlePropertyRow* m_Rows;
    size_t m_RowCount;
    ParticlePropertySlotFill m_Fill;
    bool m_WaitsForGeometryJobs;
    // Rows before this index are served by the subclass, not by the fill function.
    int32_t m_FirstModuleIndex;
};

#define QUARN_PARTICLE_PROPERTY_BINDINGS(Name)                                                                         \
    class Name##ModulePropertyBindings final : public ParticleModulePropertyTable                                     \
    {                                                                                                                  \
    public:                                                                                                            \
        Name##ModulePropertyBindings();                                                                                \
    };
QUARN_PARTICLE_PROPERTY_BINDINGS(ClampVelocity)
QUARN_PARTICLE_PROPERTY_BINDINGS(Collision)
QUARN_PARTICLE_PROPERTY_BINDINGS(ColorBySpeed)
QUARN_PARTICLE_PROPERTY_BINDINGS(Color)
QUARN_PARTICLE_PROPERTY_BINDINGS(CustomData)
QUARN_PARTICLE_PROPERTY_BINDINGS(ExternalForces)
QUARN_PARTICLE_PROPERTY_BINDINGS(Emission)
QUARN_PARTICLE_PROPERTY_BINDINGS(Force)
QUARN_PARTICLE_PROPERTY_BINDINGS(InheritVelocity)
QUARN_PARTICLE_PROPERTY_BINDINGS(Lights)
QUARN_PARTICLE_PROPERTY_BINDINGS(Noise)
QUARN_PARTICLE_PROPERTY_BINDINGS(RotationBySpeed)
QUARN_PARTICLE_PROPERTY_BINDINGS(Rotation)
QUARN_PARTICLE_PROPERTY_BINDINGS(Shape)
QUARN_PARTICLE_PROPERTY_BINDINGS(SizeBySpeed)
QUARN_PARTICLE_PROPERTY_BINDINGS(Size)
QUARN_PARTICLE_PROPERTY_BINDINGS(Trail)
QUARN_PARTICLE_PROPERTY_BINDINGS(Trigger)
QUARN_PARTICLE_PROPERTY_BINDINGS(UV)
QUARN_PARTICLE_PROPERTY_BINDINGS(Velocity)
#undef QUARN_PARTICLE_PROPERTY_BINDINGS

// The main settings first ("looping", "simulationSpeed", "startDelay": the system's own setters), then the
// initial module's rows from index 3.
class InitialModulePropertyBindings final : public ParticleModulePropertyTable
{
public:
    InitialModulePropertyBindings();
    float GetValue(ParticleSystem& system, int32_t index) const override;
    void SetValue(ParticleSystem& system, int32_t index, float value) const override;
};

// The attribute counts: all 21 tables, and the fifteen that are neither colour by speed, custom data, size, texture
// sheet, velocity nor collision.
inline constexpr size_t kParticlePropertyCount = 340;
inline constexpr size_t kParticlePropertyCountWithoutSix = 246;
