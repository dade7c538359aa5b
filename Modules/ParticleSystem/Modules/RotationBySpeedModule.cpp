#include "Modules/ParticleSystem/Modules/RotationBySpeedModule.h"

RotationBySpeedModule::RotationBySpeedModule(MemLabelId)
{
    Reset();
}

void RotationBySpeedModule::Reset()
{
    SetEnabled(false);
}
