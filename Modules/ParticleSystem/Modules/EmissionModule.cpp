/*
 * Builds the emission settings and resets them, with emission switched on.
 */
#include "Modules/ParticleSystem/Modules/EmissionModule.h"

EmissionModule::EmissionModule(MemLabelId label) : m_Data(label)
{
    Reset();
}

void EmissionModule::Reset()
{
    SetEnabled(true);
    m_Data.ResetToDefaults();
}
