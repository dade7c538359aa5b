#include "Modules/ParticleSystem/Modules/TriggerModule.h"

TriggerModule::TriggerModule(MemLabelId)
{
    Reset();
}

void TriggerModule::Reset()
{
    SetEnabled(false);
}
