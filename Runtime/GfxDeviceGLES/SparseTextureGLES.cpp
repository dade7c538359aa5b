/*
 * Creates sparse 2D textures, remembers their tile layout by texture ID, and commits, fills or
 * releases single tiles. CreateSparseTextureGLES binds the texture, has ApiGLES make the storage
 * and commit the mip tail, then stores the tile size and first tail level in the map.
 * UpdateSparseTextureTileGLES reads that entry back to turn tile indices into texels and to tell
 * tiled levels from the tail. The map exists between the registry's create and destroy callbacks;
 * outside that span lookups find nothing.
 */
#include "Runtime/GfxDeviceGLES/SparseTextureGLES.h"

#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/GfxDeviceGLES/ApiGLES.h"
#include "Runtime/GfxDeviceGLES/DeviceStateGLES.h"
#include "Runtime/GfxDeviceGLES/FormatTablesGLES.h"
#include "Runtime/Logging/ErrorMacros.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/LogSink/Format.h"
#include "Runtime/Utilities/InitCleanupRegistry.h"

#include <GLES3/gl32.h>

#include <algorithm>
#include <map>

namespace SparseTextureGLESCpp
{
// The core ES 3.2 header has no names for the sparse texture enums, so their values are written
// out here.
constexpr uint32_t kVirtualPageSizeX = 0x9195; // GL_VIRTUAL_PAGE_SIZE_X_ARB
constexpr uint32_t kVirtualPageSizeY = 0x9196;
constexpr uint32_t kTextureSparse = 0x91A6;   // GL_TEXTURE_SPARSE_ARB
constexpr uint32_t kNumSparseLevels = 0x91AA; // GL_NUM_SPARSE_LEVELS_ARB
constexpr uint32_t kAnyTileSize = 0xFFFFFFFFu;

using SparseMap = std::map<uint32_t, SparseTextureInfoGLES>;
SparseMap* s_Map = nullptr;
InitCleanupNode s_MapNode;

// Keeps an existing map, so a repeated call does not lose its entries.
void CreateMap(void*)
{
    if (s_Map == nullptr)
        s_Map = QUARN_NEW(SparseMap, kMemGfxDevice);
}

void DestroyMap(void*)
{
    if (s_Map != nullptr)
        QUARN_DELETE(s_Map, kMemGfxDevice);
    // Null again, so that later lookups answer null and CreateMap can build a new map.
    s_Map = nullptr;
}

// Tells whether a texture side is a whole number of tiles: with a tile of 256, 1024 fits and 1000
// leaves 232 and does not. A tile size of 0 is handled apart, because the remainder by zero is
// undefined.
bool FitsTiles(int32_t size, int32_t tile)
{
    // A reported -1 becomes 0xFFFFFFFF here, the value that accepts any size.
    const uint32_t tileSize = static_cast<uint32_t>(tile);
    if (tileSize == kAnyTileSize)
        return true;
    if (tileSize == 0)
        return size == 0;
    return static_cast<uint32_t>(size) % tileSize == 0;
}
} // namespace SparseTextureGLESCpp

using namespace SparseTextureGLESCpp;

void RegisterSparseTextureStatics()
{
    InitCleanupRegistry::Add(s_MapNode, &CreateMap, &DestroyMap, InitCleanupRegistry::kDefaultOrder, nullptr);
}

// Works on the texture bound to the target, not on the name in the unused first parameter, so the
// caller binds it first. On refusal no storage exists, but both tile sizes have already been
// written.
bool ApiGLES::CreateSparseTexture(uint32_t, uint32_t target, int32_t format, int32_t levels, int32_t width,
                                  int32_t height, int32_t& tileWidth, int32_t& tileHeight, int32_t& sparseLevels)
{
    const uint32_t internal = GetTextureFormat(*m_FormatTables, format).internalFormat;
    glGetInternalformativ(target, internal, kVirtualPageSizeX, 1, &tileWidth);
    glGetInternalformativ(target, internal, kVirtualPageSizeY, 1, &tileHeight);
    QUARN_FAIL_RETURN_IF(!FitsTiles(width, tileWidth) || !FitsTiles(height, tileHeight), false,
                         Format("Sparse textures on OpenGL must be multiple of tile size. Tile size for this format is "
                                "%ix%i; trying to create texture of size %ix%i",
                                tileWidth, tileHeight, width, height)
                             .c_str());
    // Has to precede glTexStorage2D: the storage becomes immutable there and the sparse flag can
    // no longer change.
    glTexParameteri(target, kTextureSparse, GL_TRUE);
    glTexStorage2D(target, levels, internal, width, height);
    glGetTexParameteriv(target, kNumSparseLevels, &sparseLevels);
    // Levels from sparseLevels up form the mip tail, which is committed once here as it has no
    // tiles of its own. With a width of 4096 and 5 sparse levels the region is 4096 >> 5 = 128
    // wide; the lower bound of 1 covers a side that shifts down to 0.
    if (sparseLevels < levels)
        glTexPageCommitment(target, sparseLevels, 0, 0, 0, std::max(width >> sparseLevels, 1),
                            std::max(height >> sparseLevels, 1), 1, GL_TRUE);
    return true;
}

void ApiGLES::TexPageCommitment(uint32_t, uint32_t target, int32_t level, int32_t x, int32_t y, int32_t z,
                                int32_t width, int32_t height, int32_t depth, bool commit)
{
    glTexPageCommitment(target, level, x, y, z, width, height, depth, commit ? GL_TRUE : GL_FALSE);
}

SparseTileSizeGLES CreateSparseTextureGLES(ApiGLES& api, TextureID texture, int32_t width, int32_t height,
                                           int32_t format, int32_t mipCount)
{
    // Dropped first, so a failed creation does not leave the old tile layout under this ID.
    DeleteSparseTextureInfoGLES(texture);
    TextureRecordGLES* record = TextureIdMapGLES::GetOrCreate(api, GL_TEXTURE_2D, texture);
    record->format = static_cast<uint32_t>(format);
    record->width = width;
    record->height = height;
    record->depth = 1;
    record->mipCount = mipCount;
    api.BindTexture(0, record->name, GL_TEXTURE_2D);
    int32_t tileWidth = 1, tileHeight = 1, sparseLevels = 0;
    const bool created = api.CreateSparseTexture(record->name, GL_TEXTURE_2D, format, mipCount, width, height,
                                                 tileWidth, tileHeight, sparseLevels);
    // A record that the ID map does not keep belongs to this function. It is deleted after its
    // last use; the code below reads local values only.
    if (!TextureIdMapGLES::IsKept(texture))
        QUARN_DELETE(record, kMemGfxDevice);
    if (!created || s_Map == nullptr)
        return SparseTileSizeGLES{};
    (*s_Map)[texture.m_ID] = {
        texture.m_ID, width, height, tileWidth, tileHeight, sparseLevels, static_cast<uint32_t>(format)};
    return SparseTileSizeGLES{tileWidth, tileHeight};
}

bool DeleteSparseTextureInfoGLES(TextureID texture)
{
    return s_Map != nullptr && s_Map->erase(texture.m_ID) != 0;
}

// The pointer leads into the map. Adding other textures leaves it valid; deleting or recreating
// this texture ends it.
const SparseTextureInfoGLES* FindSparseTextureInfoGLES(TextureID texture)
{
    if (s_Map == nullptr)
        return nullptr;
    auto found = s_Map->find(texture.m_ID);
    return found != s_Map->end() ? &found->second : nullptr;
}

void UpdateSparseTextureTileGLES(ApiGLES& api, TextureID texture, int32_t tileX, int32_t tileY, int32_t mip,
                                 const void* data)
{
    const SparseTextureInfoGLES* info = FindSparseTextureInfoGLES(texture);
    if (info == nullptr)
        return;
    const TextureRecordGLES* record = TextureIdMapGLES::Find(texture);
    if (record == nullptr)
        return;
    // Tile indices become texel offsets: tile 3 with a tile width of 256 starts at x = 768.
    const int32_t x = info->tileWidth * tileX;
    const int32_t y = info->tileHeight * tileY;
    api.BindTexture(0, record->name, GL_TEXTURE_2D);
    // Pages are committed before the upload, since writes to uncommitted pages are lost. Tail
    // levels were committed at creation and are skipped, so null data for one releases nothing.
    if (mip < info->firstTailLevel)
        api.TexPageCommitment(record->name, GL_TEXTURE_2D, mip, x, y, 0, info->tileWidth, info->tileHeight, 1,
                              data != nullptr);
    // Small levels can be narrower than a tile: a width of 1024 at mip 3 is 128, so a 256 tile
    // uploads 128 texels; at mip 1 the level is 512 and the full 256 go.
    if (data != nullptr)
        api.UploadTextureSubImage(record->name, GL_TEXTURE_2D, static_cast<int32_t>(info->format), mip, x, y, 0,
                                  std::min(info->tileWidth, std::max(info->width >> mip, 1)),
                                  std::min(info->tileHeight, std::max(info->height >> mip, 1)), 1, 0, data);
}
