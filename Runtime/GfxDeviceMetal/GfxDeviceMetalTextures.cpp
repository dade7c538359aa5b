// The Metal device's texture operations over TexturesMetal.
#include "Runtime/GfxDeviceMetal/GfxDeviceMetal.h"

#include "Runtime/Allocator/AllocationFunctions.h"
#include "StandIns/Metal/Metal.h"

#include <algorithm>

namespace GfxDeviceMetalTexturesCpp
{
// What an asynchronous creation hands back between its loading-thread steps and the integration.
struct PreparedTextureMetal
{
    // Borrowed from the creation description until IntegratePreparedTexture deletes it and sets
    // this back to null; DestroyPreparedTexture frees the token alone.
    TextureCreationRequestMetal* request = nullptr;
    int64_t reserved = 0;
};

// Shared by the uploads and the asynchronous path. Depth also carries the slice or cube count of
// arrays. Width and height are cast unchecked, and -1 would become 4294967295, so the
// whole-texture uploads turn non-positive sizes away before they call this.
TextureCreationRequestMetal MakeRequest(TextureID texture, TextureDimension dimension, const void* data,
                                        uint64_t sliceSize, int32_t width, int32_t height, int32_t depth,
                                        int32_t format, int32_t mipCount, uint32_t flags)
{
    TextureCreationRequestMetal request;
    request.textureID = texture.m_ID;
    request.dimension = dimension;
    request.data = data;
    request.sliceSize = sliceSize;
    request.width = static_cast<uint32_t>(width);
    request.height = static_cast<uint32_t>(height);
    // Depth and mip count of zero or less mean one: a depth of 0 is stored as 1.
    request.depth = static_cast<uint32_t>(depth > 0 ? depth : 1);
    request.requestedFormat = format;
    request.mipCount = static_cast<uint32_t>(mipCount > 0 ? mipCount : 1);
    request.uploadFlags = flags;
    return request;
}
// Bit 0 of the key's flags byte; the byte takes part in the sampler lookup only.
constexpr uint8_t kKeyHasMipmaps = 1;

// A sampling code as its key byte (anisotropy above 255 keeps the largest byte; the sampler clamps to 16).
uint8_t KeyByte(int32_t value)
{
    // Clamping comes before the narrowing, which would otherwise wrap: 300 gives 255 rather than
    // 44, and -1 gives 0 rather than 255.
    return static_cast<uint8_t>(std::clamp(value, 0, 255));
}
} // namespace GfxDeviceMetalTexturesCpp
using namespace GfxDeviceMetalTexturesCpp;

void GfxDeviceMetal::UploadTexture2D(TextureID texture, int32_t dim, const void* data, uint32_t, int32_t width,
                                     int32_t height, int32_t format, int32_t mipCount, uint64_t uploadFlags, int32_t)
{
    if (width <= 0 || height <= 0)
        return;
    // The slice size is passed as 0 and the depth as 1. Only the low 32 bits of the upload flags
    // reach the request.
    TextureCreationRequestMetal request =
        MakeRequest(texture, static_cast<TextureDimension>(dim), data, 0, width, height, 1, format, mipCount,
                    static_cast<uint32_t>(uploadFlags));
    m_Textures.CreateAndUploadTexture(request);
}

void GfxDeviceMetal::UploadTextureCube(TextureID texture, const void* data, uint32_t, uint32_t faceDataSize,
                                       int32_t size, int32_t format, int32_t mipCount, uint32_t uploadFlags)
{
    if (size <= 0)
        return;
    // One edge length serves as width and height, the slice size is the byte size of one face, and
    // the depth stays 1 rather than 6.
    TextureCreationRequestMetal request =
        MakeRequest(texture, kTexDimCube, data, faceDataSize, size, size, 1, format, mipCount, uploadFlags);
    m_Textures.CreateAndUploadTexture(request);
}

void GfxDeviceMetal::UploadTexture3D(TextureID texture, const void* data, uint32_t, int32_t width, int32_t height,
                                     int32_t depth, int32_t format, uint64_t mipCountAndFlags)
{
    if (width <= 0 || height <= 0 || depth <= 0)
        return;
    // Two values share this argument: the low 32 bits are the mip count and the high 32 bits the
    // upload flags. For example, 0x0000000400000003 gives 3 mips and flags 4.
    const int32_t mipCount = static_cast<int32_t>(mipCountAndFlags & 0xFFFFFFFFu);
    TextureCreationRequestMetal request = MakeRequest(texture, kTexDim3D, data, 0, width, height, depth, format,
                                                      mipCount, static_cast<uint32_t>(mipCountAndFlags >> 32));
    m_Textures.CreateAndUploadTexture(request);
}

void GfxDeviceMetal::UploadTexture2DArray(TextureID texture, const void* data, size_t sliceSize, int32_t width,
                                          int32_t height, int32_t sliceCount, int32_t format, int32_t mipCount,
                                          uint32_t uploadFlags)
{
    if (width <= 0 || height <= 0 || sliceCount <= 0)
        return;
    // The slice count travels in the request's depth, and the slice size keeps its full width
    // instead of being narrowed to 32 bits.
    TextureCreationRequestMetal request = MakeRequest(texture, kTexDim2DArray, data, sliceSize, width, height,
                                                      sliceCount, format, mipCount, uploadFlags);
    m_Textures.CreateAndUploadTexture(request);
}

void GfxDeviceMetal::UploadTextureCubeArray(TextureID texture, const void* data, size_t faceSize, int32_t size,
                                            int32_t cubeCount, int32_t format, int32_t mipCount, uint32_t uploadFlags)
{
    if (size <= 0 || cubeCount <= 0)
        return;
    // Depth counts whole cubes here, while the slice size is that of a single face: two cubes give
    // depth 2, not 12.
    TextureCreationRequestMetal request = MakeRequest(texture, kTexDimCubeArray, data, faceSize, size, size,
                                                      cubeCount, format, mipCount, uploadFlags);
    m_Textures.CreateAndUploadTexture(request);
}

void GfxDeviceMetal::UploadTextureSubData2D(TextureID texture, const void* data, uint32_t, int32_t mipLevel, int32_t x,
                                            int32_t y, int32_t width, int32_t height, uint64_t format, int32_t)
{
    // The rectangle goes on unchecked, unlike the sizes in the whole-texture uploads; the format
    // keeps only its low 32 bits.
    m_Textures.UploadSubData2D(texture, data, mipLevel, x, y, width, height, static_cast<int32_t>(format));
}

void GfxDeviceMetal::DeleteTexture(TextureID texture)
{
    m_Textures.DeleteTexture(texture);
}

// Writes the sampler settings into the texture's record as key bytes. Settings given while the
// texture has no record are dropped, not kept for later, so the record must exist first.
void GfxDeviceMetal::SetTextureParams(TextureID texture, const GfxTextureParams& params)
{
    MetalTextureRecord* record = TexturesMetal::GetRecord(texture);
    if (record == nullptr)
        return;
    // The byte positions are part of the key: filter, wrap U, V, W, anisotropy, then flags.
    // Whatever reads the key must use the same order.
    record->samplerKey[0] = KeyByte(params.filterMode);
    record->samplerKey[1] = KeyByte(params.wrapU);
    record->samplerKey[2] = KeyByte(params.wrapV);
    record->samplerKey[3] = KeyByte(params.wrapW);
    record->samplerKey[4] = KeyByte(params.anisotropy);
    // Replaces bit 0 and keeps the other flag bits: 0x06 becomes 0x07 with mipmaps, and 0x07
    // becomes 0x06 without.
    record->samplerKey[5] = static_cast<uint8_t>((record->samplerKey[5] & ~kKeyHasMipmaps) |
                                                 (params.hasMipMap ? kKeyHasMipmaps : 0));
}

void GfxDeviceMetal::RegisterNativeTexture(TextureID texture, void* nativeTexture)
{
    // The cast checks nothing, so the pointer handed in must really be an MTLTexture.
    m_Textures.RegisterTexture(texture, static_cast<MTLTexture*>(nativeTexture));
}

void GfxDeviceMetal::UnregisterNativeTexture(TextureID texture)
{
    // Native textures leave by the same route as textures created here.
    m_Textures.DeleteTexture(texture);
}

void* GfxDeviceMetal::GetNativeTexturePointer(TextureID texture)
{
    return m_Textures.GetNativeTexturePtr(texture);
}

// Only plain 2D textures can take the asynchronous path. For any other dimension both outputs are
// left untouched, so the caller must look at the return value first. An id already in use is
// reported through idInUse but does not change the answer.
bool GfxDeviceMetal::SupportsThreadedTextureCreation(TextureID texture, TextureDimension dim, int32_t, int32_t,
                                                     int32_t, bool* idInUse, bool* supported)
{
    if (dim != kTexDim2D)
        return false;
    if (idInUse != nullptr)
        *idInUse = TexturesMetal::GetRecord(texture) != nullptr;
    if (supported != nullptr)
        *supported = true;
    return true;
}

TextureCreationDesc* GfxDeviceMetal::CreateTextureCreationDesc(TextureID texture, TextureDimension dim,
                                                               const void* data, int32_t width, int32_t height,
                                                               int32_t format)
{
    // The request lives on the heap behind the opaque description type, with one mip and no upload
    // flags. It is freed once, either by DestroyTextureCreationDesc or by
    // IntegratePreparedTexture.
    auto* request = QUARN_NEW(TextureCreationRequestMetal, kMemDefault);
    *request = MakeRequest(texture, dim, data, 0, width, height, 1, format, 1, 0);
    return reinterpret_cast<TextureCreationDesc*>(request);
}

// Creates the texture and uploads its data, then hands back a token for IntegratePreparedTexture.
// The output is cleared first, so each failure leaves it null.
bool GfxDeviceMetal::CreateTextureFromDesc(TextureCreationDesc* desc, PreparedTexture** out)
{
    auto* request = reinterpret_cast<TextureCreationRequestMetal*>(desc);
    if (out != nullptr)
        *out = nullptr;
    if (request == nullptr)
        return false;
    auto* token = QUARN_NEW(PreparedTextureMetal, kMemDefault);
    if (!m_Textures.CreateTexture(*request))
    {
        // On failure only the token goes; the request still belongs to the description and is
        // freed with it.
        QUARN_DELETE(token, kMemDefault);
        return false;
    }
    m_Textures.UploadTextureData(*request);
    token->request = request;
    // Without an output pointer nobody could free the token, so it is deleted here; the request
    // keeps what was created and the call still succeeds.
    if (out != nullptr)
        *out = reinterpret_cast<PreparedTexture*>(token);
    else
        QUARN_DELETE(token, kMemDefault);
    return true;
}

void GfxDeviceMetal::DestroyTextureCreationDesc(TextureCreationDesc* desc)
{
    auto* request = reinterpret_cast<TextureCreationRequestMetal*>(desc);
    if (request == nullptr)
        return;
    // The request holds the texture references, so they must be released before it is deleted.
    TexturesMetal::ReleaseRequestTextures(*request);
    QUARN_DELETE(request, kMemDefault);
}

void GfxDeviceMetal::DestroyPreparedTexture(PreparedTexture*& texture)
{
    // Frees the token but not the request it points to. The caller's pointer is taken by reference
    // and nulled so that it cannot dangle.
    QUARN_DELETE(reinterpret_cast<PreparedTextureMetal*>(texture), kMemDefault);
    texture = nullptr;
}

void GfxDeviceMetal::IntegratePreparedTexture(PreparedTexture* texture)
{
    auto* token = reinterpret_cast<PreparedTextureMetal*>(texture);
    // A token with a null request has already been integrated, which makes a second call do
    // nothing.
    if (token == nullptr || token->request == nullptr)
        return;
    TextureCreationRequestMetal* request = token->request;
    // Finishing and registering both read the request, so its references are released and its
    // memory freed only after them. The description made by CreateTextureCreationDesc is this same
    // object and must not be used or destroyed afterwards.
    m_Textures.FinishTexture(*request);
    m_Textures.RegisterCreatedTexture(*request);
    TexturesMetal::ReleaseRequestTextures(*request);
    QUARN_DELETE(request, kMemDefault);
    // Marks the token as spent; the token itself lives on until DestroyPreparedTexture.
    token->request = nullptr;
}
