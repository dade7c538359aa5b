#include "Modules/ParticleSystem/Modules/InheritVelocityModule.h"

InheritVelocityModule::InheritVelocityModule(MemLabelId)
{
    Reset();
}

void InheritVelocityModule::Reset()
{
    SetEnabled(false);
}
