#pragma once
// The OpenGL level the OpenGL ES device runs at: 1 to 5 the ES levels 2.0, 3.0, 3.1, 3.1 with the
// extension pack and 3.2; 6 to 13 desktop OpenGL 3.2 to 4.5 (served by the same code). The level is
// what the device asks for; the capability probe may lower it to what the context supports.
// Pure functions: any thread.
#include <cstdint>

enum GLContextLevel : int32_t
{
    kGfxLevelNone = 0,
    kGfxLevelES2 = 1,
    kGfxLevelES3 = 2,
    kGfxLevelES31 = 3,
    kGfxLevelES31AEP = 4,
    kGfxLevelES32 = 5,
    kGfxLevelCore32 = 6,
    kGfxLevelCore33 = 7,
    kGfxLevelCore40 = 8,
    kGfxLevelCore41 = 9,
    kGfxLevelCore42 = 10,
    kGfxLevelCore43 = 11,
    kGfxLevelCore44 = 12,
    kGfxLevelCore45 = 13,
    kGfxLevelCount = 14,
};

constexpr bool IsGLESLevel(int32_t level)
{
    return level >= kGfxLevelES2 && level <= kGfxLevelES32;
}
constexpr bool IsDesktopGLLevel(int32_t level)
{
    return level >= kGfxLevelCore32 && level <= kGfxLevelCore45;
}
// Inclusive level range test.
constexpr bool IsLevelBetween(int32_t level, int32_t first, int32_t last)
{
    return level >= first && level <= last;
}

// The level a renderer asks for: "OpenGL ES 2" (8) level 1; "OpenGL ES 3" (11) the platform's
// selected API minus one when that API is 2 to 5 (so API 3 gives ES 3.0), else ES 3.2; "OpenGL
// Core" (17) GL 4.5; any other renderer none.
GLContextLevel GetGLContextLevelForRenderer(int32_t renderer, int32_t selectedAPI);

// " <OpenGL ES 3.0>" and the like (every name begins with a blank); with "force-clamped" on the
// command line the names of levels 1 to 13 carry " (no extensions)" inside the brackets. Level 0,
// and values outside the table, give " <OpenGL>".
const char* GetGLContextLevelName(int32_t level);
