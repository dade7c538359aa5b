#include "Modules/ParticleSystem/Modules/SizeModule.h"

SizeModule::SizeModule(MemLabelId)
{
    Reset();
}

void SizeModule::Reset()
{
    SetEnabled(false);
}
