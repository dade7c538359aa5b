#include "Modules/Animation/Public/Motion.h"

#include "Runtime/BaseClasses/ObjectDefines.h"

QUARN_IMPLEMENT_OBJECT(Motion, 207, "", TypeFlags::Abstract)
