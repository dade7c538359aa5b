#pragma once
// The Metal objects the application shell keeps once Metal is chosen, as opaque pointers for its
// C-level accessors: the system device (one reference, kept until released) and the main display's
// two command queues (the frame's and the drawables'), its surface made over that device on first use.
// Threads: main thread.

// Null when the platform has no Metal device.
void* KeepMetalSystemDevice();
void* GetMainMetalDisplayQueue(bool drawables);
// The main display's Metal surface and the kept device go.
void ReleaseMetalPlatformObjects();
