#pragma once
// The XR module's start-up: its objects are runtime statics created at start, in this order, and
// destroyed at exit in reverse: the player-loop lists (order -100), the input registry (order -1),
// then the device shim, the subsystem manager, pre-initialisation, the input listeners and the
// trace; the statistics table is registered with the plug-in interface registry, and the
// statistics object, made by the first plug-in call, goes at exit when still there. Main thread,
// before the player's start-up pass.
void RegisterXRModuleStatics();
