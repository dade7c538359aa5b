#pragma once
// The Metal device's textures: a MetalTextureRecord per texture ID in the devices' resource-ID map,
// Metal textures made from pixel data (2D, cube, 3D, 2D array, cube array), region updates through
// a staging blit when storage is private, registration of textures made elsewhere, deletion, and
// native objects handed out to plug-ins, which keep their identity.
//
// Threads: the device's thread; the asynchronous create and upload steps on a loading thread,
// touching no map slot; the map reads without a lock.
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/RenderSurface.h"

#include <cstdint>
#include <mutex>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class MTLBlitCommandEncoder;
class MTLTexture;
class MTLTextureDescriptor;
class MetalCommandContext;

struct MetalTextureRecord
{
    MTLTexture* texture = nullptr;         // owned
    MTLTexture* resolvedTexture = nullptr; // owned; a multisampled surface's resolve target
    uint8_t samplerKey[6] = {};            // filter, wrap U, V, W, anisotropy, flags (bit 0: mipmaps)
    uint8_t flags = 0;                     // kHandedOut
    static constexpr uint8_t kHandedOut = 1;
};

struct TextureCreationRequestMetal
{
    uint32_t textureID = 0;
    const void* data = nullptr; // every level of slice 0, then slice 1, ...
    uint64_t sliceSize = 0;     // bytes between slices (0 for 2D and 3D)
    uint32_t width = 0, height = 0, depth = 1;
    uint32_t mipCount = 1; // asked for, then the count made
    TextureDimension dimension = kTexDim2D;
    int32_t requestedFormat = 0;
    int32_t storedFormat = 0;
    MTLTexture* texture = nullptr;        // receives the data (the staging texture for private storage)
    MTLTexture* privateTexture = nullptr; // the final texture when its storage is private
    uint64_t bytesUploaded = 0;
    uint8_t registerRecord = 0; // the ID had no record: RegisterCreatedTexture adds one
    uint32_t uploadFlags = 0;
};

// What a Metal texture descriptor is filled from.
struct MetalTextureDescription
{
    TextureDimension dimension = kTexDim2D;
    uint32_t pixelFormat = 0;
    uint32_t width = 1, height = 1;
    uint32_t depth = 1; // the 3D depth, or the slice count of array dimensions
    uint32_t mipCount = 1;
    uint32_t sampleCount = 1;
    uint32_t usage = 1;           // shader read
    uint32_t resourceOptions = 0; // CPU cache mode in bits 0-3, storage mode from bit 4
};
// Samples clamped to 1..4 (4 where the device lacks the count), a 2D dimension multisampled from
// two samples on; array dimensions put their depth into the array length.
void FillMetalTextureDescriptor(MTLTextureDescriptor& descriptor, const MetalTextureDescription& description);
// A descriptor (one reference) for the dimension: sample count 1, shader-read usage, options 0.
MTLTextureDescriptor* MakeMetalTextureDescriptor(TextureDimension dimension, uint32_t pixelFormat,
                                                 uint32_t width, uint32_t height, uint32_t depth, uint32_t mipCount);
// From the heap allocator when asked and the OS has heaps (falling back to the device), else the device.
MTLTexture* NewMetalTexture(const MTLTextureDescriptor& descriptor, bool fromHeap);
// CloneMetalTexture's options argument for the source's own CPU cache and storage modes.
constexpr int64_t kCloneSourceOptions = -1;
// An empty texture of the source's shape, format and samples (one reference, null when none can be
// made), its usage widened by the extra bits; from the heap allocator when the source is a heap's.
MTLTexture* CloneMetalTexture(const MTLTexture& texture, uint32_t extraUsage, int64_t options);
// arrayLength for 1D and 2D arrays, 6 for cubes, else 1.
uint32_t GetMetalTextureSliceCount(const MTLTexture& texture);
// Every slice and level of the source into the destination, each level's whole extent.
void CopyMetalTextureContents(MTLBlitCommandEncoder& blit, MTLTexture& source, MTLTexture& destination);

class TexturesMetal
{
public:
    TexturesMetal() = default;
    ~TexturesMetal();
    TexturesMetal(const TexturesMetal&) = delete;
    TexturesMetal& operator=(const TexturesMetal&) = delete;

    // The command context whose blit encoder carries staging copies and whose render-encoder ends
    // flush the pending native copies.
    void Attach(MetalCommandContext* context);

    // --- creation steps ---
    // Levels smaller than the stored format's block are dropped (a 4x4-block format loses two);
    // three-channel formats are stored as their four-channel form; a compressed format the device
    // cannot sample is stored as 8-bit RGBA with the console warning. A later creation for an ID
    // whose object was handed out copies into that object at the next render-encoder end when the
    // shape is the same, else logs the reshaping error and leaves it stale.
    bool CreateTexture(TextureCreationRequestMetal& request);
    // Every level of every slice, converted row by row or decompressed where the formats differ.
    void UploadTextureData(TextureCreationRequestMetal& request);
    void FinishTexture(TextureCreationRequestMetal& request);
    void RegisterCreatedTexture(TextureCreationRequestMetal& request);
    // The four steps for one request on the stack; the request's references go in all cases.
    void CreateAndUploadTexture(TextureCreationRequestMetal& request);
    static void ReleaseRequestTextures(TextureCreationRequestMetal& request);

    void UploadSubData2D(TextureID id, const void* data, int32_t level, int32_t x, int32_t y, int32_t width,
                         int32_t height, int32_t format);
    void DeleteTexture(TextureID id);
    // The two IDs' records trade places (their handed-out objects with them), then the source ID's
    // record, the target's former one, is deleted. Either ID out of range: nothing moves (false).
    bool MoveTexture(TextureID target, TextureID source);
    // Publishes a texture made elsewhere (one reference of its own taken).
    void RegisterTexture(TextureID id, MTLTexture* texture);
    void SetResolvedTexture(TextureID id, MTLTexture* texture);
    void ReplaceRegisteredTexture(TextureID id, MTLTexture* oldTexture, MTLTexture* newTexture);
    // The first object handed out for the ID, for as long as the ID keeps its shape.
    MTLTexture* GetNativeTexturePtr(TextureID id);
    // The pending copies into handed-out objects (the command context's end of every render encoder).
    void FlushNativeTextureCopies();

    // Null for an ID without a record (and for one out of range, after the error).
    static MetalTextureRecord* GetRecord(TextureID id);
    size_t GetPendingNativeCopyCount() const { return m_PendingCopies.size(); }
    size_t GetLiveTextureCount() const { return m_LiveIDs.size(); }

private:
    struct PendingCopy
    {
        MTLTexture* texture; // retained
        uint32_t id;
    };
    // The blit encoder after the open render pass ended (null without a command context).
    MTLBlitCommandEncoder* BeginBlit();
    void ForgetNativeObject(uint32_t id);
    MTLTexture* FindNativeObject(uint32_t id);

    MetalCommandContext* m_Context = nullptr;
    std::unordered_set<uint32_t> m_LiveIDs; // IDs holding a record of this device, deleted with it
    std::vector<PendingCopy> m_PendingCopies;
    std::mutex m_NativeMutex;
    std::unordered_map<uint32_t, MTLTexture*> m_NativeObjects; // retained; m_NativeMutex
};
