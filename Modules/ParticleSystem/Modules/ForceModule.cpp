#include "Modules/ParticleSystem/Modules/ForceModule.h"

ForceModule::ForceModule(MemLabelId)
{
    Reset();
}

void ForceModule::Reset()
{
    SetEnabled(false);
}
