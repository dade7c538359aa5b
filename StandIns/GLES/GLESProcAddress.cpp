/*
 * Passes the name to EGL's lookup; null returns null without asking.
 */
#include "StandIns/GLES/GLESProcAddress.h"

#include <EGL/egl.h>

void* GetGLESProcAddress(const char* name)
{
    if (name == nullptr)
        return nullptr;
    return reinterpret_cast<void*>(eglGetProcAddress(name));
}
