#include "Modules/ParticleSystem/Modules/LightsModule.h"

LightsModule::LightsModule(MemLabelId)
{
    Reset();
}

void LightsModule::Reset()
{
    SetEnabled(false);
}
