#include "Runtime/GfxDevice/GfxDevice.h"

GfxDevice::~GfxDevice() = default;
