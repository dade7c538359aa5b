/*
 * Gives the readback record's virtual destructor its single out-of-line definition.
 */
#include "Runtime/GfxDevice/GfxAsyncReadbackData.h"

GfxAsyncReadbackData::~GfxAsyncReadbackData() = default;
