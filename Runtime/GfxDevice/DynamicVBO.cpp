#include "Runtime/GfxDevice/DynamicVBO.h"

DynamicVBO::~DynamicVBO() = default;
