/*
 * Registers CGProgram as a sealed object type with class ID 109.
 */
#include "Runtime/Shaders/CGProgram.h"

QUARN_IMPLEMENT_OBJECT(CGProgram, 109, "", TypeFlags::Sealed)
