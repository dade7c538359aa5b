#pragma once
// The textures no asset provides: plain colours, a flat normal map, the default texture of each
// dimension, dither masks, light attenuation and halo ramps, a specular lookup and random rotations.
// CreateBuiltinTextures makes them once at graphics start-up (hidden engine objects with fixed names,
// sizes, formats and contents), binds them to the built-in texture slots 0 to 23, installs the
// material default-texture lookup and gives missing lightmaps the black texture; ResetBuiltinTextures
// forgets them at shutdown. The cubemaps are always made; the 3D, 2D-array and cube-array defaults
// and the 3D dither mask only when the device has the kind (else their slots bind texture ID 0).
// Main thread only, during graphics start-up and shutdown.
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

#include <cstdint>

class Texture;
class Texture2D;

// The shared xorshift generator of the random-rotation texture, seeded as at start-up (seed 0);
// every creation draws on from where the last stopped.
void SeedBuiltinTextureRandom(uint32_t seed);

void CreateBuiltinTextures();
void ResetBuiltinTextures();
// Slots 0 to 23: each its texture's ID and dimension, 0 and 0 for a texture that does not exist.
void BindBuiltinTextures();

Texture2D* GetWhiteTexture();
Texture2D* GetBlackTexture();
Texture2D* GetAttenuationTexture();
Texture2D* GetHaloTexture();
Texture* GetBlackCubeTexture();
TextureID GetBlackTextureID();
TextureID GetBlackCubeTextureID();
// The default of dimension 2 to 6 (1 answers with the 2D default); TextureID() when it does not exist.
TextureID GetDefaultTextureID(int32_t dimension);
// With second set, the slots of the 2D and 2D-array defaults kept for multisampled samplers.
TextureID GetDefaultTexEnv(int32_t dimension, bool second);
// A built-in 2D texture or cubemap by its name ("QuarnWhite" ...); null when it was not made.
Texture2D* FindBuiltinTexture(const char* name);
// A built-in of any kind (the 3D, array and cubemap defaults too) by its name; null when not made.
Texture* FindBuiltinTextureOfAnyKind(const char* name);
