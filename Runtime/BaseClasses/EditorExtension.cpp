/*
 * Defines the engine class data for EditorExtension, marked abstract.
 */
#include "Runtime/BaseClasses/EditorExtension.h"

QUARN_IMPLEMENT_OBJECT(EditorExtension, 18, "", TypeFlags::Abstract)
