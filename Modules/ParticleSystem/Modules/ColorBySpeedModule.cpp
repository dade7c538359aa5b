#include "Modules/ParticleSystem/Modules/ColorBySpeedModule.h"

ColorBySpeedModule::ColorBySpeedModule(MemLabelId)
{
    Reset();
}

void ColorBySpeedModule::Reset()
{
    SetEnabled(false);
}
