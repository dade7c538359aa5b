/*
 * Registers the MeshRenderer type with the object system, class ID 23.
 */
#include "Runtime/Graphics/Mesh/MeshRenderer.h"

#include "Runtime/BaseClasses/ObjectDefines.h"

QUARN_IMPLEMENT_OBJECT(MeshRenderer, 23, "", TypeFlags::None)
