#pragma once
// The engine-wide pool of temporary render textures and temporary graphics buffers. Rendering code
// and scripts ask for a texture by its 48-byte descriptor (or a buffer by size, target and stride),
// use it for a few draws and give it back; returned objects wait in free lists keyed by their exact
// description, the most recently returned one is handed out first, and the per-frame collection
// destroys those unused for more than a number of frames, oldest first. A temporary texture keeps
// its name ("TempBuffer <n> <w>x<h>") and surfaces across hand-outs.
//
// Threads: main thread only; no locking.
#include "Runtime/Allocator/MemLabelId.h"
#include "Runtime/Core/Containers/hash_map.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class GfxBuffer;
class GfxDevice;
class MemoryPool;
class RenderBufferManager;

// Bits of RenderTextureDescriptor::flags with a meaning to the pool.
enum RenderBufferManagerDescFlags : uint32_t
{
    kTempBufferFlagSRGB = 0x4,                 // forced from the colour format
    kTempBufferFlagCreateOnUse = 0x20,         // no surfaces on hand-out; contents discarded on reuse
    kTempBufferFlagNoSurfaceHint = 0x40,       // no surface hint on hand-out
    kTempBufferFlagDynamicallyScalable = 0x400,
};

// Flags of the legacy entry (RenderBufferManager::GetTempBuffer with sizes and formats).
enum RenderBufferLegacyFlags : uint32_t
{
    kTempBufferLegacyCube = 0x1,
    kTempBufferLegacyCreateOnUse = 0x2,
    kTempBufferLegacyNoSurfaceHint = 0x4,
    kTempBufferLegacyRandomWrite = 0x10,
    kTempBufferLegacyVolume = 0x20, // dimension 5 (the 2D array)
    kTempBufferLegacyDynamicallyScalable = 0x40,
    kTempBufferLegacyBindMS = 0x80,
    kTempBufferLegacyMipMap = 0x100,
    kTempBufferLegacyNoAutoGenerateMips = 0x200,
};

// The free-list and in-use entry of a temporary texture (the texture points back at it).
struct TemporaryTextureEntry
{
    TemporaryTextureEntry* previous;
    TemporaryTextureEntry* next;
    int32_t lastUsedFrame;
    int32_t textureID;
    bool isFree; // in its free list, else in the in-use list
    RenderBufferManager* owner;
    // The descriptor the texture was made from: its free list's key.
    RenderTextureDescriptor key;
};

class RenderBufferManager
{
public:
    static constexpr uint32_t kDescHashSeed = 0x8F37154B;
    static constexpr uint32_t kTempBufferHideFlags = 0x7D;
    // The player loop's threshold; scene loading collects with 0.
    static constexpr int32_t kFrameCollectionThreshold = 15;

    struct DescHash
    {
        uint32_t operator()(const RenderTextureDescriptor& desc) const;
    };
    struct DescEqual
    {
        bool operator()(const RenderTextureDescriptor& a, const RenderTextureDescriptor& b) const;
    };

    class Textures
    {
    public:
        using TextureEntry = TemporaryTextureEntry;
        using Map = core::hash_map<RenderTextureDescriptor, TextureEntry*, DescHash, DescEqual>;
        Map freeLists{kMemTexture}; // the head of each circular list is the newest
        TextureEntry* inUse = nullptr;  // circular
        uint32_t creationCount = 0;
        int32_t frame = 0;
    };

    class Buffers
    {
    public:
        struct Key
        {
            uint64_t size;
            uint32_t target;
            uint32_t stride;
            friend bool operator==(const Key&, const Key&) = default;
        };
        struct KeyHash
        {
            uint32_t operator()(const Key& key) const;
        };
        struct BufferEntry
        {
            BufferEntry* previous;
            BufferEntry* next;
            GfxBuffer* buffer;
            int32_t lastUsedFrame;
        };
        using Map = core::hash_map<Key, BufferEntry*, KeyHash>;

        // A free buffer of that description, else a new one made through the main-thread device.
        GfxBuffer* GetTempBuffer(uint64_t size, uint32_t target, uint32_t stride);
        void ReleaseTempBuffer(GfxBuffer* buffer);
        void GarbageCollect(int32_t frameThreshold);
        void Cleanup();
        // Every free buffer, released through the device given (forgotten without one).
        void ReleaseFree(GfxDevice* device);
        size_t GetFreeCount() const;

        Map freeLists{kMemGfxDevice};
        int32_t frame = 0;
        MemoryPool* entryPool = nullptr;
        RenderBufferManager* owner = nullptr;
    };

    // Answers the current camera's rounded pixel size; false without a current camera.
    using CurrentCameraSizeHook = bool (*)(int32_t& width, int32_t& height);
    // Answers the hook it replaces.
    static CurrentCameraSizeHook SetCurrentCameraSizeHook(CurrentCameraSizeHook hook);

    RenderBufferManager(MemoryPool& texturePool, MemoryPool& bufferPool);
    ~RenderBufferManager();
    RenderBufferManager(const RenderBufferManager&) = delete;
    RenderBufferManager& operator=(const RenderBufferManager&) = delete;

    // A temporary texture for the descriptor (resolved and normalised in place), or null: a
    // non-positive size without a current camera or for a cube, a cube not square or not a power of
    // two, a sample count below 1. A descriptor the device cannot make still gives a texture, without
    // surfaces (validation logs why).
    RenderTexture* GetTempBuffer(RenderTextureDescriptor& desc);
    // Where the sRGB flag comes from: the colour format (the pool's rule), or the caller, whose
    // flag has already picked the format's variant (the camera stack's explicit form).
    enum class SRGBFlag
    {
        FromColorFormat,
        AsGiven,
    };
    RenderTexture* GetTempBuffer(RenderTextureDescriptor& desc, SRGBFlag srgb);
    RenderTexture* GetTempBuffer(int32_t width, int32_t height, int32_t depthFormat, int32_t colorFormat,
                                 uint32_t legacyFlags, int32_t antiAliasing, uint32_t memorylessMode);
    // The descriptor the legacy entry builds (dimension 2 unless cube or volume).
    static RenderTextureDescriptor MakeLegacyDesc(int32_t width, int32_t height, int32_t depthFormat,
                                                  int32_t colorFormat, uint32_t legacyFlags, int32_t antiAliasing,
                                                  uint32_t memorylessMode);
    // Null does nothing; a texture not handed out here is refused with an error and left as it is.
    void ReleaseTempBuffer(RenderTexture* texture);
    // Textures, then buffers: each free object unused for more than frameThreshold collections goes.
    void GarbageCollect(int32_t frameThreshold);
    // Destroys every temporary texture (free or handed out) and every free buffer.
    void Cleanup();
    // A temporary texture destroyed from outside leaves its list here.
    void ForgetTexture(RenderTexture& texture);

    Buffers& GetBuffers() { return m_Buffers; }
    uint32_t GetCreatedTextureCount() const { return m_Textures.creationCount; }
    size_t GetInUseTextureCount() const;
    size_t GetFreeTextureCount() const;

    // Free textures and buffers go with the device that made their surfaces: the manager watches
    // the shutdown of every device it made objects on.
    void WatchCurrentDevice();
    void DestroyFreeObjects(GfxDevice& device);

private:
    static void OnDeviceShutdown(void* manager, GfxDevice& device);
    void DestroyFreeTextures();
    void DestroyTextureEntry(TemporaryTextureEntry* entry);

    Textures m_Textures;
    Buffers m_Buffers;
    MemoryPool& m_TexturePool;
    dynamic_array<GfxDevice*> m_WatchedDevices{kMemTexture};
};

// Start-up creates the entry pools and the manager, shutdown destroys them (through the start-up
// registry: RegisterRenderBufferManagerStatics links the node).
void InitializeRenderBufferManager();
void CleanupRenderBufferManager();
void RegisterRenderBufferManagerStatics();
// Null before start-up and after shutdown.
RenderBufferManager* GetRenderBufferManager();

// The camera stack's explicit form: sizes as given, a cube map or a two-slice 2D array by the flags,
// the dynamically scalable flag, sRGB as the colour format says.
enum TemporaryRenderTextureFlags : uint32_t
{
    kTempRTCubeMap = 0x1,
    kTempRTTwoSliceArray = 0x20,
    kTempRTDynamicallyScalable = 0x40,
};
RenderTextureDescriptor MakeTemporaryRenderTextureDesc(int32_t width, int32_t height, int32_t volumeDepth,
                                                       int32_t depthFormat, int32_t colorFormat, uint32_t poolFlags,
                                                       int32_t antiAliasing, uint32_t memorylessMode);
// Through the manager; null without one or when the texture's surfaces could not be made (it goes
// back to the pool then).
RenderTexture* GetTemporaryRenderTexture(const RenderTextureDescriptor& desc);
RenderTexture* GetTemporaryRenderTexture(int32_t width, int32_t height, int32_t volumeDepth, int32_t depthFormat,
                                         int32_t colorFormat, uint32_t poolFlags, int32_t antiAliasing,
                                         uint32_t memorylessMode);
void ReleaseTemporaryRenderTexture(RenderTexture* texture);
// Handed out and not given back.
uint32_t GetTemporaryRenderTextureLiveCount();
