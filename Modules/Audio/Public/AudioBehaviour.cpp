/*
 * Implements the object-system side of the abstract audio base class.
 */
#include "Modules/Audio/Public/AudioBehaviour.h"

#include "Runtime/BaseClasses/ObjectDefines.h"

QUARN_IMPLEMENT_OBJECT(AudioBehaviour, 180, "", TypeFlags::Abstract)
