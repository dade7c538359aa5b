#pragma once
// The state objects the threaded client hands out: each keeps its description (the base's source
// state) and a slot for the real device's object, which the worker fills when it replays the
// creation and reads whenever the state is set. Made and owned by the client on the main thread;
// the worker writes realState once, before any command that reads it.
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

struct ClientBlendState : DeviceBlendState
{
    DeviceBlendState* realState = nullptr;
};

struct ClientDepthState : DeviceDepthState
{
    DeviceDepthState* realState = nullptr;
};

struct ClientStencilState : DeviceStencilState
{
    DeviceStencilState* realState = nullptr;
};

struct ClientRasterState : DeviceRasterState
{
    DeviceRasterState* realState = nullptr;
};
