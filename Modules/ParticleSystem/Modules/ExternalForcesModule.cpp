#include "Modules/ParticleSystem/Modules/ExternalForcesModule.h"

ExternalForcesModule::ExternalForcesModule(MemLabelId)
{
    Reset();
}

void ExternalForcesModule::Reset()
{
    SetEnabled(false);
}
