/*
 * Supplies the object type implementation of the abstract controller base.
 */
#include "Modules/Animation/Public/RuntimeAnimatorController.h"

#include "Runtime/BaseClasses/ObjectDefines.h"

QUARN_IMPLEMENT_OBJECT(RuntimeAnimatorController, 93, "", TypeFlags::Abstract)
