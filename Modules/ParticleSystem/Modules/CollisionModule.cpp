#include "Modules/ParticleSystem/Modules/CollisionModule.h"

CollisionModule::CollisionModule(MemLabelId)
{
    Reset();
}

void CollisionModule::Reset()
{
    SetEnabled(false);
}
