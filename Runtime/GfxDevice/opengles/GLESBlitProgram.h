#pragma once
// The OpenGL ES device's record for drawing a textured quad with a small GL program. All zero
// means not built: its first use builds it for the current context. The objects are the current
// context's, so when the device moves to another context the record is cleared (never deleted:
// the old context's objects are not reachable from the new one). Render thread.
#include <cstdint>

struct GLESBlitProgram
{
    uint32_t program = 0;
    uint32_t vertexBuffer = 0;
    uint32_t indexBuffer = 0;
    uint32_t texture = 0;                 // optional
    int32_t texLocation = 0;              // uniform "tex"
    int32_t uvOffsetAndScaleLocation = 0; // uniform "uvOffsetAndScale"
    const void* deviceStates[4] = {nullptr, nullptr, nullptr, nullptr};

    bool IsBuilt() const { return program != 0; }
};

// The device's record (one device per process).
GLESBlitProgram& GetGLESBlitProgram();
