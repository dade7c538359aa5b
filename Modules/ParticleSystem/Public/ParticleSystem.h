#pragma once
// ParticleSystem (class ID 198): the particle emitter component. It owns its main settings, its
// run-time state record, its block of 22 modules and its particle buffer; the buffer is shared with
// the jobs still reading it through its reference count, and the last holder frees the buffer and
// the module block. Scripts read and change the modules through their module structures. Main thread.
#include "Modules/ParticleSystem/ParticleSystemEmission.h"
#include "Modules/ParticleSystem/ParticleSystemModules.h"
#include "Modules/ParticleSystem/ParticleSystemParticles.h"
#include "Modules/ParticleSystem/ParticleSystemReadOnlyState.h"
#include "Modules/ParticleSystem/ParticleSystemState.h"
#include "Runtime/BaseClasses/Component.h"

// What the system does when a read makes its culling mode keep it simulating.
enum class ParticleSystemCullingMode : int32_t
{
    Automatic = 0,
    PauseAndCatchup = 1,
    Pause = 2,
    AlwaysSimulate = 3,
};

class ParticleSystem final : public Component
{
    QUARN_DECLARE_OBJECT(ParticleSystem, Component)
    // Version 6: the component's fields, the main settings inline, the state record (nothing), then
    // the 22 modules by class name in their stored order. After a read the state record learns what
    // changed: the emitter transform is worked out again when the simulation space or the scaling
    // mode changed, the system is unculled when the culling mode turned to AlwaysSimulate, and the
    // procedural path stays off until the next restart.
    QUARN_DECLARE_TRANSFER_ENTRIES
public:
    ParticleSystem(MemLabelId label, ObjectCreationMode mode);

    bool GetEmissionEnabled() const { return m_Modules->emissionModule.GetEnabled(); }
    void SetEmissionEnabled(bool enabled) { m_Modules->emissionModule.SetEnabled(enabled); }
    ParticleSystemEmissionData& GetEmission() { return m_Modules->emissionModule.GetData(); }
    const ParticleSystemEmissionData& GetEmission() const { return m_Modules->emissionModule.GetData(); }
    const ParticleSystemReadOnlyState& GetSettings() const { return m_Settings; }
    ParticleSystemReadOnlyState& EditSettings() { return m_Settings; }
    ParticleSystemState& GetState() { return m_State; }
    ParticleSystemModules& GetModules() { return *m_Modules; }
    ParticleSystemParticles& GetParticles() { return *m_Particles; }

    // Set when script code changed a module value: what the system derives from its settings
    // (bounds, whether it can simulate procedurally) is worked out again before its next update.
    bool NeedsSettingsRefresh() const { return m_NeedsSettingsRefresh; }
    void MarkSettingsChanged() { m_NeedsSettingsRefresh = true; }

    // The catch-up of a culled system that must simulate again: it is no longer culled.
    void Uncull();

protected:
    ~ParticleSystem() override;

private:
    void AfterRead(int32_t cullingBefore, int32_t spaceBefore, int32_t scalingBefore);

    ParticleSystemState m_State;
    ParticleSystemReadOnlyState m_Settings;
    ParticleSystemModules* m_Modules;
    ParticleSystemParticles* m_Particles;
    bool m_NeedsSettingsRefresh = false;
};
