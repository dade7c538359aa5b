#pragma once
// The animation binding of particle systems: clips animate a system's main settings and its modules' flags, curve
// scalars, colour channels, burst fields and other numbers by attribute name ("NoiseModule.strength.scalar"). The
// binding owns one bindings object per module table, collects their 340 entries once (each name's CRC-32 computed
// then), keeps them sorted by hash compared as signed 32-bit numbers and checks the hashes are distinct. A bound
// index is a position in that sorted table. One binding per process, made at the particle module's start when an
// animation module exists and registered as custom binding 27 for ParticleSystem; released at the module's
// clean-up. Main thread.
#include "Modules/ParticleSystem/ParticleSystemModulePropertyBindings.h"
#include "Runtime/BaseClasses/AnimationBinding.h"

#include <cstdint>

class ParticleSystemPropertyBinding final : public IAnimationBinding
{
public:
    static constexpr int32_t kBindingKind = 27;

    ParticleSystemPropertyBinding();

    float GetFloatValue(Object& target, int32_t boundIndex) const override;
    void SetFloatValue(Object& target, int32_t boundIndex, float value) const override;
    // Object-reference curves never bind: no attribute is an object reference.
    int32_t FindAttribute(const char* attribute, bool referenceCurve) const override;
    const char* GetValueType(int32_t boundIndex) const override;

    // The sorted position of a hash, -1 when no attribute has it.
    int32_t FindHash(uint32_t hash) const;
    const dynamic_array<ParticlePropertyEntry>& GetEntries() const { return m_Entries; }
    // False when two attribute names share a hash (logged at construction).
    bool HashesAreDistinct() const { return m_HashesDistinct; }

private:
    dynamic_array<ParticlePropertyEntry> m_Entries;
    bool m_HashesDistinct = true;
    ClampVelocityModulePropertyBindings m_ClampVelocity;
    CollisionModulePropertyBindings m_Collision;
    ColorBySpeedModulePropertyBindings m_ColorBySpeed;
    ColorModulePropertyBindings m_Color;
    CustomDataModulePropertyBindings m_CustomData;
    ExternalForcesModulePropertyBindings m_ExternalForces;
    EmissionModulePropertyBindings m_Emission;
    ForceModulePropertyBindings m_Force;
    InheritVelocityModulePropertyBindings m_InheritVelocity;
    InitialModulePropertyBindings m_Initial;
    LightsModulePropertyBindings m_Lights;
    NoiseModulePropertyBindings m_Noise;
    RotationBySpeedModulePropertyBindings m_RotationBySpeed;
    RotationModulePropertyBindings m_Rotation;
    ShapeModulePropertyBindings m_Shape;
    SizeBySpeedModulePropertyBindings m_SizeBySpeed;
    SizeModulePropertyBindings m_Size;
    TrailModulePropertyBindings m_Trail;
    TriggerModulePropertyBindings m_Trigger;
    UVModulePropertyBindings m_UV;
    VelocityModulePropertyBindings m_Velocity;
};

namespace ParticleSystemPropertyBindings
{
// With an animation module: makes the process's binding and registers it. Without: nothing.
void Create();
void Destroy();
// The process's binding, or null.
ParticleSystemPropertyBinding* Get();
} // namespace ParticleSystemPropertyBindings
