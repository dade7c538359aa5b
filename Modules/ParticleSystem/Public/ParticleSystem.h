#pragma once
// ParticleSystem (class ID 198): the particle emitter component. It keeps its emission module's
// enabled flag (on for a new system), which scripts switch through the emission module; no particles
// are emitted or simulated, so the flag is only stored. Main thread.
#include "Runtime/BaseClasses/Component.h"

class ParticleSystem final : public Component
{
    QUARN_DECLARE_OBJECT(ParticleSystem, Component)
public:
    ParticleSystem(MemLabelId label, ObjectCreationMode mode) : Component(label, mode) {}

    bool GetEmissionEnabled() const { return m_EmissionEnabled; }
    void SetEmissionEnabled(bool enabled) { m_EmissionEnabled = enabled; }

private:
    bool m_EmissionEnabled = true;
};
