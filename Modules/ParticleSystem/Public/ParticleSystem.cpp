#include "Modules/ParticleSystem/Public/ParticleSystem.h"

#include "Runtime/BaseClasses/ObjectDefines.h"

QUARN_IMPLEMENT_OBJECT(ParticleSystem, 198, "", TypeFlags::None)
