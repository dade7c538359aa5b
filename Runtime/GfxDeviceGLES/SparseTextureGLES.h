#pragma once
// The device-level bookkeeping of sparse (partially resident) textures: one record per texture ID
// with its size, tile size and first mip-tail level, in a process-wide map that the start-up
// registry creates and releases. Tiles are committed and filled one at a time; a tile given no data
// releases its pages. The capability probe's hasSparseTextures keeps the device from calling these
// where the driver has no sparse textures.
//
// Threads: the GL thread only; the map is not locked.
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

#include <cstdint>

class ApiGLES;

struct SparseTextureInfoGLES
{
    uint32_t textureID = 0;
    int32_t width = 0;
    int32_t height = 0;
    int32_t tileWidth = 0;
    int32_t tileHeight = 0;
    int32_t firstTailLevel = 0;
    uint32_t format = 0;
};

struct SparseTileSizeGLES
{
    int32_t width = 1;
    int32_t height = 1;
};

// Adds the map's creation and release to the start-up registry.
void RegisterSparseTextureStatics();
// Storage for a sparse 2D texture; its tile size, (1, 1) with nothing kept when it cannot be made.
SparseTileSizeGLES CreateSparseTextureGLES(ApiGLES& api, TextureID texture, int32_t width, int32_t height,
                                           int32_t format, int32_t mipCount);
bool DeleteSparseTextureInfoGLES(TextureID texture);
const SparseTextureInfoGLES* FindSparseTextureInfoGLES(TextureID texture);
// Commits (data given) or releases (null) the tile's pages below the mip tail, then uploads data.
void UpdateSparseTextureTileGLES(ApiGLES& api, TextureID texture, int32_t tileX, int32_t tileY, int32_t mip,
                                 const void* data);
