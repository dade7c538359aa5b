#pragma once
// The active colour gamut: the first gamut of the player settings' list ("m_ColorGamuts") the
// device can show, cached per frame. The player settings and the display support test live in
// libraries above this one and answer through a source the player's start-up installs; without one
// every answer is sRGB. Also the graphics format any texture object is sampled in.
//
// Threads: main thread.
#include <cstddef>
#include <cstdint>

class Object;

enum ColorGamut : int32_t
{
    kColorGamutSRGB = 0,
    kColorGamutDisplayP3 = 3,
};

struct ColorGamutSource
{
    // The player settings' list (count set; null without player settings).
    const int32_t* (*getGamuts)(size_t& count);
    bool (*isSupported)(int32_t gamut);
};

// Null removes it. The source must outlive its installation.
void SetColorGamutSource(const ColorGamutSource* source);
ColorGamut GetActiveColorGamut();
// Forgets the kept list and the cached answer (a new player settings object, or tests).
void ResetActiveColorGamutCache();

// The graphics format of a texture object (render textures, 2D textures and their kinds, arrays,
// cube arrays, 3D textures); 0 for anything else.
int32_t GetTextureGraphicsFormat(const Object* texture);
