#pragma once
// The Metal stand-in's one header for its users: objects and descriptors (MetalObjects.h), command
// objects (MetalCommands.h), the device and display layer (MetalDevice.h).
#include "StandIns/Metal/MetalDevice.h"
