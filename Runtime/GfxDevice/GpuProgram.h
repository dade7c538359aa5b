#pragma once
// The bases of a compiled GPU program and of the parameter block that says what a program reads.
// Devices derive their own programs; the device that made a program destroys it
// (GfxDevice::DestroyGpuProgram, DestroyGpuProgramParams). Used on the thread that owns the device.
class GpuProgram
{
public:
    virtual ~GpuProgram();
};

class GpuProgramParameters
{
public:
    virtual ~GpuProgramParameters();
};
