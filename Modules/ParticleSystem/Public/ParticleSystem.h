#pragma once
// ParticleSystem (class ID 198): the particle emitter component. It keeps its main settings, its
// run-time state record and its emission module's settings (on for a new system), which scripts
// read and change through the emission module; this component emits and simulates no particles,
// it only keeps the settings. Main thread.
#include "Modules/ParticleSystem/ParticleSystemEmission.h"
#include "Modules/ParticleSystem/ParticleSystemReadOnlyState.h"
#include "Modules/ParticleSystem/ParticleSystemState.h"
#include "Runtime/BaseClasses/Component.h"

class ParticleSystem final : public Component
{
    QUARN_DECLARE_OBJECT(ParticleSystem, Component)
public:
    ParticleSystem(MemLabelId label, ObjectCreationMode mode)
        : Component(label, mode), m_Settings(label), m_State(label), m_Emission(label)
    {
    }

    bool GetEmissionEnabled() const { return m_EmissionEnabled; }
    void SetEmissionEnabled(bool enabled) { m_EmissionEnabled = enabled; }
    ParticleSystemEmissionData& GetEmission() { return m_Emission; }
    const ParticleSystemEmissionData& GetEmission() const { return m_Emission; }
    const ParticleSystemReadOnlyState& GetSettings() const { return m_Settings; }
    ParticleSystemState& GetState() { return m_State; }

    // Set when script code changed a module value: what the system derives from its settings
    // (bounds, whether it can simulate procedurally) is worked out again before its next update.
    bool NeedsSettingsRefresh() const { return m_NeedsSettingsRefresh; }
    void MarkSettingsChanged() { m_NeedsSettingsRefresh = true; }

private:
    ParticleSystemReadOnlyState m_Settings;
    ParticleSystemState m_State;
    ParticleSystemEmissionData m_Emission;
    bool m_EmissionEnabled = true;
    bool m_NeedsSettingsRefresh = false;
};
