#include "Modules/ParticleSystem/Modules/RotationModule.h"

RotationModule::RotationModule(MemLabelId)
{
    Reset();
}

void RotationModule::Reset()
{
    SetEnabled(false);
}
