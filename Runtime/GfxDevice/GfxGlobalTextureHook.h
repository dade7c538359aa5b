#pragma once
// The device layer's way to global shader textures. Global textures live in the shader library, above
// the device, so the player's start-up installs a setter here once its global properties exist, and
// the render-pass emulation binds input attachments through SetGfxGlobalTexture; without a setter
// nothing is bound.
//
// Threads: installed and removed on the main thread while no device runs; called on the thread that
// owns the device.
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/RenderSurface.h"

#include <cstdint>

// Sets the global texture property (a property ID) to the texture.
using GfxGlobalTextureHook = void (*)(int32_t propertyID, TextureID texture, TextureDimension dimension);

// Null removes the setter.
void SetGfxGlobalTextureHook(GfxGlobalTextureHook hook);
GfxGlobalTextureHook GetGfxGlobalTextureHook();
// Through the installed setter; nothing while none is installed.
void SetGfxGlobalTexture(int32_t propertyID, TextureID texture, TextureDimension dimension);
