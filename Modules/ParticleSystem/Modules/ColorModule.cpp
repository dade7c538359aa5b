#include "Modules/ParticleSystem/Modules/ColorModule.h"

ColorModule::ColorModule(MemLabelId)
{
    Reset();
}

void ColorModule::Reset()
{
    SetEnabled(false);
}
