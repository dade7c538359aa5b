#include "Modules/ParticleSystem/Modules/InheritVelocityModule.h"

InheritVelocityModule::InheritVelocityModule(MemLabelId label) : curve(label)
{
    Reset();
}

void InheritVelocityModule::Reset()
{
    SetEnabled(false);
    mode = InheritVelocityMode::Initial;
    curve.Reset(MinMaxCurveState::Constant, 0.0f);
}
