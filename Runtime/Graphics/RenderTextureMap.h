#pragma once
// The render texture behind each render surface it owns (colour and depth), so that the texture
// of the device's active surface can be found. Entries never outlive their surfaces: a render
// texture enters them when it makes its surfaces and removes them before it destroys them.
//
// Threads: main thread only; no lock.
#include "Runtime/Core/Containers/hash_map.h"

class RenderTexture;
struct RenderSurfaceBase;

class RenderTextureMap
{
public:
    // A null surface is ignored; an existing entry takes the new texture.
    static void Set(const RenderSurfaceBase* surface, RenderTexture* texture);
    static void Remove(const RenderSurfaceBase* surface);
    // The texture owning the surface, or null.
    static RenderTexture* Query(const RenderSurfaceBase* surface);
    static size_t Size();
};
