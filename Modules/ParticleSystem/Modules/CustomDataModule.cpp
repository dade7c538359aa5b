#include "Modules/ParticleSystem/Modules/CustomDataModule.h"

CustomDataModule::CustomDataModule(MemLabelId)
{
    Reset();
}

void CustomDataModule::Reset()
{
    SetEnabled(false);
}
