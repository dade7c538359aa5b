#include "Modules/ParticleSystem/Modules/NoiseModule.h"

NoiseModule::NoiseModule(MemLabelId)
{
    Reset();
}

void NoiseModule::Reset()
{
    SetEnabled(false);
}
