#include "Modules/ParticleSystem/Modules/VelocityModule.h"

VelocityModule::VelocityModule(MemLabelId)
{
    Reset();
}

void VelocityModule::Reset()
{
    SetEnabled(false);
}
