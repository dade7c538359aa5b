/*
 * Picks the OpenGL level a renderer starts from and the label shown for a level. Both functions
 * work on plain integers and keep no state, though the label also depends on the command line. The
 * two label tables are indexed by the level value.
 */
#include "Runtime/GfxDeviceGLES/GLContextLevel.h"

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Bootstrap/Argv.h"

namespace GLContextLevelCpp
{
// Entries sit at their GLContextLevel value, so a new level needs one here and in kClampedNames at
// the same position; an entry left out at the end becomes a null pointer without a compile error.
const char* const kNames[kGfxLevelCount] = {
    " <OpenGL>",      " <OpenGL ES 2.0>", " <OpenGL ES 3.0>", " <OpenGL ES 3.1>", " <OpenGL ES 3.1 AEP>",
    " <OpenGL ES 3.2>", " <OpenGL 3.2>",  " <OpenGL 3.3>",    " <OpenGL 4.0>",    " <OpenGL 4.1>",
    " <OpenGL 4.2>",  " <OpenGL 4.3>",    " <OpenGL 4.4>",    " <OpenGL 4.5>",
};
const char* const kClampedNames[kGfxLevelCount] = {
    " <OpenGL>",
    " <OpenGL ES 2.0 (no extensions)>",
    " <OpenGL ES 3.0 (no extensions)>",
    " <OpenGL ES 3.1 (no extensions)>",
    " <OpenGL ES 3.1 AEP (no extensions)>",
    " <OpenGL ES 3.2 (no extensions)>",
    " <OpenGL 3.2 (no extensions)>",
    " <OpenGL 3.3 (no extensions)>",
    " <OpenGL 4.0 (no extensions)>",
    " <OpenGL 4.1 (no extensions)>",
    " <OpenGL 4.2 (no extensions)>",
    " <OpenGL 4.3 (no extensions)>",
    " <OpenGL 4.4 (no extensions)>",
    " <OpenGL 4.5 (no extensions)>",
};
} // namespace GLContextLevelCpp

GLContextLevel GetGLContextLevelForRenderer(int32_t renderer, int32_t selectedAPI)
{
    switch (renderer)
    {
    case kGfxRendererOpenGLES2:
        return kGfxLevelES2;
    case kGfxRendererOpenGLES3:
        // Selected API 5 gives level 4, ES 3.1 AEP; 0, 1, 6 and above fall to ES 3.2.
        return selectedAPI >= 2 && selectedAPI <= 5 ? static_cast<GLContextLevel>(selectedAPI - 1) : kGfxLevelES32;
    case kGfxRendererOpenGLCore:
        return kGfxLevelCore45;
    default:
        return kGfxLevelNone;
    }
}

const char* GetGLContextLevelName(int32_t level)
{
    using namespace GLContextLevelCpp;
    if (level <= kGfxLevelNone || level >= kGfxLevelCount)
        return kNames[kGfxLevelNone];
    return HasARGV("force-clamped") ? kClampedNames[level] : kNames[level];
}
