#include "Modules/ParticleSystem/Modules/UVModule.h"

UVModule::UVModule(MemLabelId)
{
    Reset();
}

void UVModule::Reset()
{
    SetEnabled(false);
}
