#include "Runtime/GfxDevice/GpuProgram.h"

GpuProgram::~GpuProgram() = default;
GpuProgramParameters::~GpuProgramParameters() = default;
