/*
 * Lends out temporary render textures and graphics buffers and keeps the returned ones for reuse
 * under an equal descriptor or key. A request first looks in a hash map of free lists and creates
 * a new object only when no match is waiting; a release puts the object at the front of its list.
 * GarbageCollect advances the frame counters and destroys what has lain unused too long. Textures
 * in use stay on a list of their own, while a lent buffer has no entry at all. One process-wide
 * manager serves the free functions at the end, between its initialization and its cleanup.
 */
#include "Runtime/Graphics/RenderBufferManager.h"

#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/GraphicsFormat.h"
#include "Runtime/Logging/ErrorMacros.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/LogSink/Format.h"
#include "Runtime/Utilities/InitCleanupRegistry.h"
#include "Runtime/Utilities/MemoryPool.h"

#include <xxhash.h>

#include <algorithm>
#include <cstring>

namespace RenderBufferManagerCpp
{
constexpr uint32_t kTextureEntryBubble = 1536;
constexpr uint32_t kBufferEntryBubble = 2048;
constexpr int32_t kDimensionCube = kTexDimCube;
constexpr int32_t kDimensionLegacyBit5 = kTexDim2DArray; // dimension 5
constexpr int32_t kDimension2D = kTexDim2D;
// Bits 4 to 8 of a buffer's target. A target with at least one of them set gets the immutable
// buffer mode, the others the dynamic one.
constexpr uint32_t kComputeTargets = 0x1F0;
// The sampler state every hand-out starts from: bilinear, no anisotropy, clamped.
constexpr int32_t kTempFilterMode = 1;
constexpr int32_t kTempWrapMode = 1;
// Startup runs the registry with the allocators in place; the manager follows the memory manager.
constexpr int32_t kManagerOrder = 0;

// Answers the current camera's size for requests with a width or height below 1. While it is null,
// such requests get no texture.
RenderBufferManager::CurrentCameraSizeHook s_CameraSizeHook = nullptr;
// Set only between InitializeRenderBufferManager and CleanupRenderBufferManager, as are the two
// pools below, which the manager holds by reference.
RenderBufferManager* s_Manager = nullptr;
MemoryPool* s_TexturePool = nullptr;
MemoryPool* s_BufferPool = nullptr;
InitCleanupNode s_Node;

// Circular doubly linked lists: the head is the newest, head->previous the oldest.
template <class Entry> void LinkAlone(Entry* entry)
{
    entry->previous = entry;
    entry->next = entry;
}
// Puts entry between at and its predecessor. In a circle that is also the place behind the last
// entry, so the caller decides the meaning: moving the head to entry makes it the newest, leaving
// the head makes it the tail. Releasing A, B and C in turn, with the head moved each time, gives
// C, B, A, and C's previous is A, the oldest.
template <class Entry> void LinkBefore(Entry* entry, Entry* at)
{
    entry->next = at;
    entry->previous = at->previous;
    // Must come before at->previous is overwritten, since the old predecessor is reached through
    // it.
    at->previous->next = entry;
    at->previous = entry;
}
// Unlinks entry from the list whose head is head; answers the new head (null when it was alone).
template <class Entry> Entry* Unlink(Entry* entry, Entry* head)
{
    // An entry that points to itself is the whole list, whatever head says, so the list is now
    // empty.
    if (entry->next == entry)
        return nullptr;
    entry->previous->next = entry->next;
    entry->next->previous = entry->previous;
    // The head moves only when it is the entry being removed. The caller has to store the answer,
    // or its list would still start at an entry that has left it.
    Entry* newHead = head == entry ? entry->next : head;
    // Clears the links to the former neighbours, so a later Unlink of this entry cannot alter a
    // list it no longer belongs to.
    LinkAlone(entry);
    return newHead;
}
// Walks the whole circle, so the cost grows with the list; a null head counts as 0.
template <class Entry> size_t CountList(const Entry* head)
{
    if (head == nullptr)
        return 0;
    size_t count = 1;
    for (const Entry* at = head->next; at != head; at = at->next)
        ++count;
    return count;
}
// Walks each bucket from its oldest entry; entries older than the threshold go (destroy), the walk
// stops at the first young one. Buckets left empty are removed.
template <class Map, class Destroy> void CollectOldest(Map& freeLists, int32_t frame, int32_t threshold, Destroy destroy)
{
    // Empty buckets are only noted during the walk and erased afterwards, because erasing from the
    // map would disturb the loop that iterates over it.
    dynamic_array<typename Map::value_type*> emptied(kMemTempAlloc);
    for (auto& bucket : freeLists)
    {
        auto*& head = bucket.second;
        while (head != nullptr)
        {
            auto* oldest = head->previous;
            // With a threshold of 2, an entry last used in frame 5 stays in frame 7 (age 2) and
            // goes in frame 8 (age 3). A negative age, where the stamp is ahead of the counter,
            // counts as too old. Stopping at the first young entry is right only because releases
            // stamp an entry and move it to the front, which keeps each list sorted by age.
            const int32_t age = frame - oldest->lastUsedFrame;
            if (age >= 0 && age <= threshold)
                break;
            // Unlinked before destroy runs, since destroy gives the entry's memory back to its
            // pool.
            head = Unlink(oldest, head);
            destroy(oldest);
        }
        if (head == nullptr)
            emptied.push_back(&bucket);
    }
    for (auto* bucket : emptied)
    {
        // Copied, because the original key lives in the bucket that erase removes. The remaining
        // pointers are used after this erase, so the map must leave its other buckets where they
        // are.
        const auto key = bucket->first;
        freeLists.erase(key);
    }
}
} // namespace RenderBufferManagerCpp

uint32_t RenderBufferManager::DescHash::operator()(const RenderTextureDescriptor& desc) const
{
    // Hashes the raw bytes, as DescEqual compares them, so equal descriptors always land in the
    // same bucket. A difference in a single field, even a flag, means a different bucket and no
    // reuse.
    return XXH32(&desc, sizeof(desc), kDescHashSeed);
}

bool RenderBufferManager::DescEqual::operator()(const RenderTextureDescriptor& a,
                                                const RenderTextureDescriptor& b) const
{
    return std::memcmp(&a, &b, sizeof(RenderTextureDescriptor)) == 0;
}

uint32_t RenderBufferManager::Buffers::KeyHash::operator()(const Key& key) const
{
    return XXH32(&key, sizeof(key), kDescHashSeed);
}

// Answers the hook it replaces, so that a caller can put it back later.
RenderBufferManager::CurrentCameraSizeHook RenderBufferManager::SetCurrentCameraSizeHook(CurrentCameraSizeHook hook)
{
    CurrentCameraSizeHook previous = RenderBufferManagerCpp::s_CameraSizeHook;
    RenderBufferManagerCpp::s_CameraSizeHook = hook;
    return previous;
}

// Both pools are kept by address and must outlive the manager, whose destructor still returns
// entries to them.
RenderBufferManager::RenderBufferManager(MemoryPool& texturePool, MemoryPool& bufferPool) : m_TexturePool(texturePool)
{
    m_Buffers.entryPool = &bufferPool;
    // Buffers needs the way back to its manager to have the current device watched before it
    // creates a buffer.
    m_Buffers.owner = this;
}

RenderBufferManager::~RenderBufferManager()
{
    // Runs while the pools and the device are still reachable. The callbacks are then removed with
    // the same function and pointer they were registered with, so no device calls into a destroyed
    // manager.
    Cleanup();
    for (GfxDevice* device : m_WatchedDevices)
        device->GetShutdownCallbacks().Unregister(&RenderBufferManager::OnDeviceShutdown, this);
}

// Called before a texture or buffer is created, so that the device which makes it can have the
// free objects destroyed when it shuts down. Each device is registered once; without a device
// nothing happens.
void RenderBufferManager::WatchCurrentDevice()
{
    GfxDevice* device = GetUncheckedGfxDevice();
    if (device == nullptr || std::find(m_WatchedDevices.begin(), m_WatchedDevices.end(), device) != m_WatchedDevices.end())
        return;
    device->GetShutdownCallbacks().Register(&RenderBufferManager::OnDeviceShutdown, this);
    m_WatchedDevices.push_back(device);
}

void RenderBufferManager::OnDeviceShutdown(void* manager, GfxDevice& device)
{
    // The device leaves the watched list first: it is going away, and the destructor would
    // otherwise unregister from it later.
    auto* self = static_cast<RenderBufferManager*>(manager);
    auto at = std::find(self->m_WatchedDevices.begin(), self->m_WatchedDevices.end(), &device);
    if (at != self->m_WatchedDevices.end())
        self->m_WatchedDevices.erase(at);
    // Surfaces go back to the device that made them, which need not be the current one any more.
    GfxDevice* current = GetUncheckedGfxDevice();
    // The shutting-down device is made current only while the free objects are destroyed, then the
    // former one, possibly null, is restored. Objects in use are not touched here.
    SetGfxDevice(&device);
    self->DestroyFreeObjects(device);
    SetGfxDevice(current);
}

void RenderBufferManager::DestroyFreeObjects(GfxDevice& device)
{
    DestroyFreeTextures();
    m_Buffers.ReleaseFree(&device);
}

void RenderBufferManager::DestroyFreeTextures()
{
    using namespace RenderBufferManagerCpp;
    for (auto& bucket : m_Textures.freeLists)
        while (bucket.second != nullptr)
        {
            TemporaryTextureEntry* entry = bucket.second;
            // The entry is itself the head, so Unlink answers the next one, or null once the
            // bucket is used up. The emptied buckets stay in the map until the clear below.
            bucket.second = Unlink(entry, entry);
            DestroyTextureEntry(entry);
        }
    m_Textures.freeLists.clear();
}

// Translates the older flag set into a descriptor. When both the cube and the volume flag are
// given, cube wins.
RenderTextureDescriptor RenderBufferManager::MakeLegacyDesc(int32_t width, int32_t height, int32_t depthFormat,
                                                            int32_t colorFormat, uint32_t legacyFlags,
                                                            int32_t antiAliasing, uint32_t memorylessMode)
{
    using namespace RenderBufferManagerCpp;
    RenderTextureDescriptor desc;
    desc.width = width;
    desc.height = height;
    desc.antiAliasing = antiAliasing;
    desc.volumeDepth = 1;
    desc.mipCount = -1;
    desc.colorFormat = colorFormat;
    desc.depthFormat = depthFormat;
    if ((legacyFlags & kTempBufferLegacyCube) != 0)
        desc.dimension = kDimensionCube;
    else if ((legacyFlags & kTempBufferLegacyVolume) != 0)
        desc.dimension = kDimensionLegacyBit5;
    else
        desc.dimension = kDimension2D;
    desc.shadowSamplingMode = 2;
    desc.stereoUsage = 0;
    struct FlagMapping
    {
        uint32_t legacy;
        uint32_t descFlag;
    };
    static constexpr FlagMapping kMappings[] = {
        {kTempBufferLegacyCreateOnUse, kTempBufferFlagCreateOnUse},
        {kTempBufferLegacyNoSurfaceHint, kTempBufferFlagNoSurfaceHint},
        {kTempBufferLegacyRandomWrite, kRTFlagRandomWrite},
        {kTempBufferLegacyDynamicallyScalable, kTempBufferFlagDynamicallyScalable},
        {kTempBufferLegacyBindMS, kRTFlagBindMS},
        {kTempBufferLegacyMipMap, kRTFlagMipMap},
    };
    // Mip generation is the inverted case: the legacy flag switches it off, so the descriptor flag
    // is set when the legacy one is missing. The flags in the table carry over directly.
    uint32_t flags = kRTFlagAllowVerticalFlip;
    if ((legacyFlags & kTempBufferLegacyNoAutoGenerateMips) == 0)
        flags |= kRTFlagAutoGenerateMips;
    for (const FlagMapping& mapping : kMappings)
        if ((legacyFlags & mapping.legacy) != 0)
            flags |= mapping.descFlag;
    if (IsSRGBFormat(colorFormat))
        flags |= kTempBufferFlagSRGB;
    desc.flags = flags;
    desc.memorylessMode = memorylessMode;
    return desc;
}

RenderTexture* RenderBufferManager::GetTempBuffer(int32_t width, int32_t height, int32_t depthFormat,
                                                  int32_t colorFormat, uint32_t legacyFlags, int32_t antiAliasing,
                                                  uint32_t memorylessMode)
{
    RenderTextureDescriptor desc =
        MakeLegacyDesc(width, height, depthFormat, colorFormat, legacyFlags, antiAliasing, memorylessMode);
    return GetTempBuffer(desc);
}

RenderTexture* RenderBufferManager::GetTempBuffer(RenderTextureDescriptor& desc)
{
    // Sets or clears the sRGB flag by the colour format, whatever the caller put in the flags. The
    // descriptor is changed in place, so the caller sees the resolved size and flags afterwards.
    return GetTempBuffer(desc, SRGBFlag::FromColorFormat);
}

// Resolves the size, cleans the descriptor, then takes a matching free texture or makes a new one,
// and puts its entry on the in-use list. Null means the request was refused or an allocation
// failed; a texture that comes back may still lack its surfaces, which IsCreated tells.
RenderTexture* RenderBufferManager::GetTempBuffer(RenderTextureDescriptor& desc, SRGBFlag srgb)
{
    using namespace RenderBufferManagerCpp;
    if (srgb == SRGBFlag::FromColorFormat)
    {
        if (IsSRGBFormat(desc.colorFormat))
            desc.flags |= kTempBufferFlagSRGB;
        else
            desc.flags &= ~static_cast<uint32_t>(kTempBufferFlagSRGB);
    }

    // As soon as one side is below 1, both are worked out from the camera. A negative value
    // divides: -2 with a camera width of 1920 gives 960. Other values give the camera's full side.
    // Cubes have no camera-relative form and are refused.
    if (desc.width < 1 || desc.height < 1)
    {
        if (desc.dimension == kDimensionCube)
            return nullptr;
        int32_t cameraWidth = 0;
        int32_t cameraHeight = 0;
        if (s_CameraSizeHook == nullptr || !s_CameraSizeHook(cameraWidth, cameraHeight))
            return nullptr;
        desc.width = desc.width < 0 ? cameraWidth / -desc.width : cameraWidth;
        desc.height = desc.height < 0 ? cameraHeight / -desc.height : cameraHeight;
    }
    // The division can reach 0, for example a camera width of 3 with -4, so a side is at least 1
    // from here on.
    desc.width = std::max(desc.width, 1);
    desc.height = std::max(desc.height, 1);
    // Cube faces must be square with a power-of-two side: 256 & 255 is 0 and passes, 300 & 299 is
    // 296 and is refused.
    if (desc.dimension == kDimensionCube &&
        (desc.width != desc.height || (desc.width & (desc.width - 1)) != 0))
        return nullptr;
    if (desc.antiAliasing < 1)
        return nullptr;

    // Has to precede the lookup. The descriptor is compared byte by byte and stored as the entry's
    // key, so requests that become equal only through this step still share a bucket.
    RenderTexture::SanitizeDescriptor(desc);
    // An invalid descriptor does not end the request; it only keeps Create from being called, so
    // the texture object comes back without surfaces made here.
    const bool valid = RenderTexture::ValidateDescriptor(desc, GetGraphicsCaps());

    RenderTexture* texture = nullptr;
    TemporaryTextureEntry* entry = nullptr;
    Textures::Map::iterator bucket = m_Textures.freeLists.find(desc);
    // Normally runs once. It repeats only when the entry's texture no longer exists, until a live
    // one turns up or the bucket is gone.
    while (texture == nullptr && bucket != m_Textures.freeLists.end())
    {
        entry = bucket->second;
        // Takes the newest entry, which leaves the older ones to age towards collection.
        bucket->second = Unlink(entry, entry);
        // A bucket in the map must have a head, since the lookup above reads it without a null
        // check. The erase ends the iterator's use, hence the fresh find after a dead entry.
        if (bucket->second == nullptr)
            m_Textures.freeLists.erase(bucket);
        texture = DynamicObjectCast<RenderTexture>(InstanceIDToObject(entry->textureID));
        if (texture == nullptr)
        {
            // Destroyed behind the pool's back: the entry alone is left.
            m_TexturePool.Deallocate(entry);
            entry = nullptr;
            bucket = m_Textures.freeLists.find(desc);
        }
    }

    if (texture != nullptr)
    {
        // The previous user may have changed filtering or wrapping, so the sampler state is put
        // back before the texture is lent again.
        GLTextureSettings& settings = texture->GetSettingsForEdit();
        settings.m_FilterMode = kTempFilterMode;
        settings.m_Aniso = 0;
        settings.m_MipBias = 0.0f;
        settings.m_WrapU = kTempWrapMode;
        settings.m_WrapV = kTempWrapMode;
        settings.m_WrapW = kTempWrapMode;
        texture->ApplySettings();
        // A pooled texture whose surfaces the device refused before is made again: the refusal was of
        // that request (memory short at the time), not of the descriptor.
        if (!texture->IsCreated() && (desc.flags & kTempBufferFlagCreateOnUse) == 0 && valid)
            texture->Create(true);
        // The texture still carries its last user's contents; for create-on-use requests they are
        // given up here.
        if ((desc.flags & kTempBufferFlagCreateOnUse) != 0)
            texture->DiscardContents(true, true);
        texture->SetTexelSizeSign(true);
    }
    else
    {
        ++m_Textures.creationCount;
        WatchCurrentDevice();
        texture = Object::Produce<RenderTexture>();
        if (texture == nullptr)
            return nullptr;
        texture->Reset();
        texture->SetHideFlags(kTempBufferHideFlags);
        texture->SetName(Format("TempBuffer %d %ix%i", static_cast<int32_t>(m_Textures.creationCount), desc.width,
                                desc.height)
                             .c_str());
        texture->SetRenderTextureDesc(desc);
        // Dynamic scaling needs both the request's flag and a device that supports it; otherwise
        // the texture keeps its fixed size.
        texture->SetUseDynamicScale((desc.flags & kTempBufferFlagDynamicallyScalable) != 0 &&
                                    GetGraphicsCaps().m_RenderTextures.hasDynamicResolution);
        texture->AwakeFromLoad(AwakeFromLoadMode::InstantiateOrCreateFromCode);
        if ((desc.flags & kTempBufferFlagCreateOnUse) == 0 && valid)
            texture->Create(true);
        entry = static_cast<TemporaryTextureEntry*>(m_TexturePool.Allocate());
        if (entry == nullptr)
        {
            // Without an entry the texture could be neither found on release nor collected, so it
            // is destroyed and the request fails.
            DestroySingleObject(texture);
            return nullptr;
        }
        entry->lastUsedFrame = m_Textures.frame;
        entry->textureID = texture->GetInstanceID();
        entry->owner = this;
        // The key is the cleaned descriptor, not the caller's original, so that a release files
        // the texture where the next equal request looks.
        entry->key = desc;
        // The link from texture to entry is what marks a texture as temporary; ReleaseTempBuffer
        // and ForgetTexture find the entry through it.
        texture->SetTemporaryEntry(entry);
    }
    // A new entry has no valid links yet, so it is made a circle of one before it joins the list.
    LinkAlone(entry);
    entry->isFree = false;
    // The head stays where it is, so a new entry joins at the tail, unlike in the free lists. The
    // order does not matter here, as entries in use are not collected by age.
    if (m_Textures.inUse == nullptr)
        m_Textures.inUse = entry;
    else
        LinkBefore(entry, m_Textures.inUse);
    // The surface hint (0, 1, 0, 1.0) of the Metal-class devices has no counterpart on these devices.
    return texture;
}

// Moves the texture from the in-use list to the front of its free list; its surfaces are kept.
// Null is ignored, and a texture without an entry is reported as an error and left alone.
void RenderBufferManager::ReleaseTempBuffer(RenderTexture* texture)
{
    using namespace RenderBufferManagerCpp;
    if (texture == nullptr)
        return;
    TemporaryTextureEntry* entry = texture->GetTemporaryEntry();
    QUARN_FAIL_RETURN_VOID_IF(entry == nullptr,
                              "Attempting to release a non-temporary RenderTexture as a temporary texture.",
                              texture->GetInstanceID());
    // Stamped before the early return, so releasing the newest free texture again still renews its
    // age.
    entry->lastUsedFrame = m_Textures.frame;
    // Creates the bucket with a null head when this is the first free texture of its key; the
    // reference lets the lines below fill it in place.
    TemporaryTextureEntry*& head = m_Textures.freeLists[entry->key];
    if (head == entry)
        return;
    if (entry->isFree)
    {
        // Released again while an older place in its free list holds it: moved to the front.
        head = Unlink(entry, head);
    }
    else
        m_Textures.inUse = Unlink(entry, m_Textures.inUse);
    entry->isFree = true;
    if (head == nullptr)
        LinkAlone(entry);
    else
        LinkBefore(entry, head);
    // Completes the move to the front. Without it the entry would sit at the tail, where
    // CollectOldest expects the oldest.
    head = entry;
    // The device's release hint (SurfaceHintA) has no counterpart on these devices.
}

void RenderBufferManager::DestroyTextureEntry(TemporaryTextureEntry* entry)
{
    if (auto* texture = DynamicObjectCast<RenderTexture>(InstanceIDToObject(entry->textureID)))
    {
        // The link is cut before the texture is destroyed, so a ForgetTexture for it finds no
        // entry and the entry goes back to the pool only once, below.
        texture->SetTemporaryEntry(nullptr);
        DestroySingleObject(texture);
    }
    m_TexturePool.Deallocate(entry);
}

// One call counts as one frame. With a threshold of 0, a texture released in frame 5 is destroyed
// by the next call, in frame 6. Textures and buffers have separate counters, both advanced here.
void RenderBufferManager::GarbageCollect(int32_t frameThreshold)
{
    using namespace RenderBufferManagerCpp;
    ++m_Textures.frame;
    CollectOldest(m_Textures.freeLists, m_Textures.frame, frameThreshold,
                  [this](TemporaryTextureEntry* entry) { DestroyTextureEntry(entry); });
    m_Buffers.GarbageCollect(frameThreshold);
}

// Destroys the textures in use as well as the free ones, so pointers still held by borrowers are
// invalid afterwards. Of the buffers only the free ones go, since lent buffers are not recorded.
void RenderBufferManager::Cleanup()
{
    using namespace RenderBufferManagerCpp;
    DestroyFreeTextures();
    while (m_Textures.inUse != nullptr)
    {
        TemporaryTextureEntry* entry = m_Textures.inUse;
        m_Textures.inUse = Unlink(entry, entry);
        DestroyTextureEntry(entry);
    }
    m_Buffers.Cleanup();
}

// Drops the pool's record of a texture without destroying the texture itself. The entry is
// unlinked from whichever list isFree names; for a texture that is not temporary nothing happens.
void RenderBufferManager::ForgetTexture(RenderTexture& texture)
{
    using namespace RenderBufferManagerCpp;
    TemporaryTextureEntry* entry = texture.GetTemporaryEntry();
    if (entry == nullptr)
        return;
    texture.SetTemporaryEntry(nullptr);
    if (entry->isFree)
    {
        Textures::Map::iterator bucket = m_Textures.freeLists.find(entry->key);
        if (bucket != m_Textures.freeLists.end())
        {
            bucket->second = Unlink(entry, bucket->second);
            if (bucket->second == nullptr)
                m_Textures.freeLists.erase(bucket);
        }
    }
    else
        m_Textures.inUse = Unlink(entry, m_Textures.inUse);
    m_TexturePool.Deallocate(entry);
}

size_t RenderBufferManager::GetInUseTextureCount() const
{
    return RenderBufferManagerCpp::CountList(m_Textures.inUse);
}

size_t RenderBufferManager::GetFreeTextureCount() const
{
    size_t count = 0;
    for (const auto& bucket : m_Textures.freeLists)
        count += RenderBufferManagerCpp::CountList(bucket.second);
    return count;
}

// --- buffers ---

GfxBuffer* RenderBufferManager::Buffers::GetTempBuffer(uint64_t size, uint32_t target, uint32_t stride)
{
    using namespace RenderBufferManagerCpp;
    // A hit needs the same size, target and stride; a larger free buffer does not serve a smaller
    // request.
    const Key key{size, target, stride};
    Map::iterator bucket = freeLists.find(key);
    if (bucket != freeLists.end())
    {
        BufferEntry* entry = bucket->second;
        bucket->second = Unlink(entry, entry);
        if (bucket->second == nullptr)
            freeLists.erase(bucket);
        // Read before the entry is given back. Buffer entries exist only while their buffer is
        // free, and ReleaseTempBuffer makes a new one.
        GfxBuffer* buffer = entry->buffer;
        entryPool->Deallocate(entry);
        return buffer;
    }
    // The request is 64 bits wide but the device descriptor's size is 32, so a larger value would
    // be cut off by the cast below: 4294967297 bytes would become 1.
    QUARN_FAIL_RETURN_IF(size > UINT32_MAX, nullptr,
                         Format("RenderBufferManager: a temporary buffer of %llu bytes is larger than the device takes",
                                static_cast<unsigned long long>(size))
                             .c_str());
    if (!IsGfxDevice())
        return nullptr;
    owner->WatchCurrentDevice();
    GfxDevice& device = GetGfxDevice();
    GfxBufferDesc desc;
    desc.size = static_cast<uint32_t>(size);
    desc.stride = stride;
    desc.target = target;
    desc.mode = (target & kComputeTargets) == 0 ? kGfxBufferModeDynamic : kGfxBufferModeImmutable;
    GfxBuffer* buffer = device.CreateBuffer(desc);
    if (buffer != nullptr)
        device.SetBufferData(buffer, nullptr, 0);
    return buffer;
}

void RenderBufferManager::Buffers::ReleaseTempBuffer(GfxBuffer* buffer)
{
    using namespace RenderBufferManagerCpp;
    if (buffer == nullptr)
        return;
    auto* entry = static_cast<BufferEntry*>(entryPool->Allocate());
    if (entry == nullptr)
    {
        // With no entry to file it under, the buffer cannot be pooled and goes straight back to
        // the device.
        if (IsGfxDevice())
            GetGfxDevice().ReleaseBuffer(buffer);
        return;
    }
    entry->buffer = buffer;
    entry->lastUsedFrame = frame;
    // The key is rebuilt from the buffer's own descriptor, which GetTempBuffer filled from the
    // request, so the buffer returns to the bucket of equal requests.
    const GfxBufferDesc& desc = buffer->GetDesc();
    BufferEntry*& head = freeLists[Key{desc.size, desc.target, desc.stride}];
    if (head == nullptr)
    {
        LinkAlone(entry);
        head = entry;
    }
    else
    {
        LinkBefore(entry, head);
        head = entry;
    }
}

void RenderBufferManager::Buffers::GarbageCollect(int32_t frameThreshold)
{
    using namespace RenderBufferManagerCpp;
    ++frame;
    CollectOldest(freeLists, frame, frameThreshold,
                  [this](BufferEntry* entry)
                  {
                      // The entry goes back to the pool even when there is no device left to
                      // release the buffer to.
                      if (IsGfxDevice())
                          GetGfxDevice().ReleaseBuffer(entry->buffer);
                      entryPool->Deallocate(entry);
                  });
}

void RenderBufferManager::Buffers::Cleanup()
{
    ReleaseFree(GetUncheckedGfxDevice());
}

// The device is passed in because the one shutting down need not be the current one. With null the
// entries are still returned and the lists emptied, but no buffer is released.
void RenderBufferManager::Buffers::ReleaseFree(GfxDevice* device)
{
    using namespace RenderBufferManagerCpp;
    for (auto& bucket : freeLists)
        while (bucket.second != nullptr)
        {
            BufferEntry* entry = bucket.second;
            bucket.second = Unlink(entry, entry);
            if (device != nullptr)
                device->ReleaseBuffer(entry->buffer);
            entryPool->Deallocate(entry);
        }
    freeLists.clear();
}

size_t RenderBufferManager::Buffers::GetFreeCount() const
{
    size_t count = 0;
    for (const auto& bucket : freeLists)
        count += RenderBufferManagerCpp::CountList(bucket.second);
    return count;
}

// --- the process-wide manager ---

void InitializeRenderBufferManager()
{
    using namespace RenderBufferManagerCpp;
    // A second call keeps the running manager and its lent objects.
    if (s_Manager != nullptr)
        return;
    // The pools come first, since the manager's constructor takes references to them.
    s_TexturePool = QUARN_NEW_ARGS(MemoryPool, kMemTexture, kMemTexture, "RenderBufferManager::Textures::TextureEntry",
                                   sizeof(TemporaryTextureEntry), kTextureEntryBubble);
    s_BufferPool =
        QUARN_NEW_ARGS(MemoryPool, kMemGfxDevice, kMemGfxDevice, "RenderBufferManager::Buffers::BufferEntry",
                       sizeof(RenderBufferManager::Buffers::BufferEntry), kBufferEntryBubble);
    s_Manager = QUARN_NEW_ARGS(RenderBufferManager, kMemTexture, *s_TexturePool, *s_BufferPool);
}

void CleanupRenderBufferManager()
{
    using namespace RenderBufferManagerCpp;
    if (s_Manager == nullptr)
        return;
    // The reverse order of creation: the manager's destructor returns its entries to the pools, so
    // they must still exist.
    QUARN_DELETE(s_Manager, kMemTexture);
    s_Manager = nullptr;
    QUARN_DELETE(s_TexturePool, kMemTexture);
    QUARN_DELETE(s_BufferPool, kMemGfxDevice);
    s_TexturePool = nullptr;
    s_BufferPool = nullptr;
}

void RegisterRenderBufferManagerStatics()
{
    using namespace RenderBufferManagerCpp;
    InitCleanupRegistry& registry = InitCleanupRegistry::GetGlobal();
    // Makes repeated registration harmless: the one static node is added to the registry once.
    if (registry.Contains(s_Node))
        return;
    InitCleanupRegistry::Add(
        s_Node, [](void*) { InitializeRenderBufferManager(); }, [](void*) { CleanupRenderBufferManager(); },
        kManagerOrder, nullptr);
}

RenderBufferManager* GetRenderBufferManager()
{
    // Null before initialization and after cleanup, so callers have to check it.
    return RenderBufferManagerCpp::s_Manager;
}

// --- the camera stack's explicit form ---

RenderTextureDescriptor MakeTemporaryRenderTextureDesc(int32_t width, int32_t height, int32_t volumeDepth,
                                                       int32_t depthFormat, int32_t colorFormat, uint32_t poolFlags,
                                                       int32_t antiAliasing, uint32_t memorylessMode)
{
    RenderTextureDescriptor desc;
    desc.width = width;
    desc.height = height;
    desc.volumeDepth = volumeDepth;
    desc.depthFormat = depthFormat;
    desc.colorFormat = colorFormat;
    // Raises 0 or a negative sample count to 1, because the pool refuses counts below 1.
    desc.antiAliasing = std::max(antiAliasing, 1);
    desc.memorylessMode = memorylessMode;
    // Cube is tested first and keeps the given volumeDepth. The two-slice form replaces it with 2,
    // and without either flag the descriptor keeps its default dimension.
    if ((poolFlags & kTempRTCubeMap) != 0)
        desc.dimension = kTexDimCube;
    else if ((poolFlags & kTempRTTwoSliceArray) != 0)
    {
        desc.dimension = kTexDim2DArray;
        desc.volumeDepth = 2;
    }
    if ((poolFlags & kTempRTDynamicallyScalable) != 0)
        desc.flags |= kRTFlagDynamicallyScalable;
    if (IsSRGBFormat(colorFormat))
        desc.flags |= kRTFlagSRGB;
    else
        desc.flags &= ~static_cast<uint32_t>(kRTFlagSRGB);
    return desc;
}

RenderTexture* GetTemporaryRenderTexture(const RenderTextureDescriptor& desc)
{
    RenderBufferManager* manager = GetRenderBufferManager();
    QUARN_FAIL_RETURN_IF(manager == nullptr, nullptr, "GetTemporaryRenderTexture: the render buffer manager is not running");
    // Here the sRGB flag picks the colour format's variant (the pool itself sets the flag from the format).
    RenderTextureDescriptor request = desc;
    // Changed on a copy, as the caller's descriptor is const and the pool edits the one it gets.
    // AsGiven below then leaves the sRGB flag as the caller set it.
    request.colorFormat = (desc.flags & kRTFlagSRGB) != 0 ? GetSRGBFormat(desc.colorFormat)
                                                          : GetLinearFormat(desc.colorFormat);
    RenderTexture* texture = manager->GetTempBuffer(request, RenderBufferManager::SRGBFlag::AsGiven);
    if (texture == nullptr)
        return nullptr;
    // Surfaces missing where they were due: the descriptor failed validation or the device refused
    // (both logged); the texture waits in the pool for a later request.
    if (!texture->IsCreated() && (request.flags & kTempBufferFlagCreateOnUse) == 0)
    {
        // Releasing moves the entry off the in-use list, so a failed request is neither counted as
        // live nor kept from collection.
        manager->ReleaseTempBuffer(texture);
        return nullptr;
    }
    return texture;
}

RenderTexture* GetTemporaryRenderTexture(int32_t width, int32_t height, int32_t volumeDepth, int32_t depthFormat,
                                         int32_t colorFormat, uint32_t poolFlags, int32_t antiAliasing,
                                         uint32_t memorylessMode)
{
    return GetTemporaryRenderTexture(MakeTemporaryRenderTextureDesc(width, height, volumeDepth, depthFormat,
                                                                    colorFormat, poolFlags, antiAliasing,
                                                                    memorylessMode));
}

void ReleaseTemporaryRenderTexture(RenderTexture* texture)
{
    // Does nothing once the manager is gone; Cleanup has destroyed its textures by then.
    if (RenderBufferManager* manager = GetRenderBufferManager())
        manager->ReleaseTempBuffer(texture);
}

// Counts the textures lent out at the moment, not the free ones, by walking the in-use list; 0
// without a manager.
uint32_t GetTemporaryRenderTextureLiveCount()
{
    RenderBufferManager* manager = GetRenderBufferManager();
    return manager != nullptr ? static_cast<uint32_t>(manager->GetInUseTextureCount()) : 0;
}
