#include "Modules/ParticleSystem/Modules/TrailModule.h"

TrailModule::TrailModule(MemLabelId)
{
    Reset();
}

void TrailModule::Reset()
{
    SetEnabled(false);
}
