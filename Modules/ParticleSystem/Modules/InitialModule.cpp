#include "Modules/ParticleSystem/Modules/InitialModule.h"

InitialModule::InitialModule(MemLabelId)
{
    Reset();
}

void InitialModule::Reset()
{
    SetEnabled(true);
}
