#include "Modules/ParticleSystem/Modules/ClampVelocityModule.h"

ClampVelocityModule::ClampVelocityModule(MemLabelId)
{
    Reset();
}

void ClampVelocityModule::Reset()
{
    SetEnabled(false);
}
