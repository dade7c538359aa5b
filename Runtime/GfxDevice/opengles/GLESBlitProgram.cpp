/*
 * Keeps the blit record in a function-local static, constructed on first call.
 */
#include "Runtime/GfxDevice/opengles/GLESBlitProgram.h"

GLESBlitProgram& GetGLESBlitProgram()
{
    static GLESBlitProgram s_Program;
    return s_Program;
}
