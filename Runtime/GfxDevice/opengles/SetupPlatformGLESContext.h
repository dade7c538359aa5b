#pragma once
// The platform hook the OpenGL ES device runs first when it starts: it takes the context made when
// the rendering API was chosen, has the main display make its OpenGL ES surface (a context in that
// context's share group), makes the surface's context current on the calling thread, refreshes the
// aspect of the cameras that follow their viewport, and clears the device's blit program record so
// its next use builds it in the new context. On the thread that initialises the device.
#include <cstdint>

class GLESContext;

// requestedMajorVersion is what the device asks for (2 or 3); the contexts already have their API,
// so it changes nothing. True when a selection context exists.
bool SetupPlatformGLESContext(int requestedMajorVersion);

// What the hook kept: the selection context and the main display's surface context.
GLESContext* GetPlatformSelectionContext();
GLESContext* GetPlatformMainContext();

// Installed by the render manager (above this library): recomputes the aspect of every camera
// whose aspect is automatic. Null (nothing to refresh) until it is installed.
using ResetCameraAspectsFunction = void (*)();
void SetResetCameraAspectsHook(ResetCameraAspectsFunction function);
