#pragma once
// A texture's pixels read from its resource file and made into device textures without stalling
// the main thread: the texture describes itself in a pooled request, the upload manager reads the
// bytes, one CPU job prepares them (padded images, a cubemap's mip repack or a decrunch), and the
// upload callback makes the device textures on the render thread within the manager's time slice.
// A texture destroyed mid-upload deletes its IDs once the upload completed (a delete request).
//
// Threads: queued on the main thread; the read callback on the reader thread, jobs on workers, the
// upload and delete callbacks on the render thread; the pools are lock-free stacks.
#include "Runtime/Core/Containers/String.h"
#include "Runtime/GfxDevice/TextureUploadItem.h"
#include "Runtime/Graphics/AsyncUploadManager.h"
#include "Runtime/Graphics/TextureImageData.h"
#include "Runtime/Jobs/JobFence.h"
#include "Runtime/ThreadPrimitives/AtomicNode.h"

#include <cstdint>

class Texture;

// Texture usage mode whose upload keeps only the padded image.
constexpr uint32_t kTextureUsagePaddedOnly = 6;

enum AsyncTextureUploadFlags : uint8_t
{
    kAsyncTextureColorSpaceMask = 0x03,
    kAsyncTextureNeedsConversion = 1 << 2,
    kAsyncTextureHasPaddedTexture = 1 << 3,
    kAsyncTextureHasMipMaps = 1 << 4,
    kAsyncTextureOption = 1 << 5,
    kAsyncTextureResourceUpload = 1 << 6,
    kAsyncTextureDeferredResourceCopy = 1 << 7,
};

struct AsyncTextureUploadRequest
{
    AtomicNode link; // first member: the pool links requests by it
    uint32_t textureID = 0;
    uint32_t paddedTextureID = 0;
    uint64_t imageSize = 0;
    uint64_t faceSize = 0;
    uint64_t arrayDataSize = 0;
    int32_t imageCount = 0;
    int32_t cubemapCount = 0;
    int32_t width = 0;
    int32_t height = 0;
    int32_t depth = 0;
    int32_t dataWidth = 0;
    int32_t dataHeight = 0;
    float mipBias = 0.0f;
    int32_t format = 0;
    uint32_t uploadFlags = 0;
    // Bits 0-7 mip count, 8-13 anisotropy, 14-17 dimension, 18-21 usage mode, 22-24 filter, 25-26,
    // 27-28, 29-30 wrap U, V, W.
    uint32_t packed = 0;
    uint8_t flags = 0; // AsyncTextureUploadFlags
    uint32_t targetTextureID = 0;
    uint32_t targetPaddedTextureID = 0;
    uint8_t* data = nullptr;
    uint8_t* decrunchedData = nullptr;
    TextureImageView paddedView;
    TextureImageView convertedView;
    int32_t itemIndex = 0;
    // A 2D item larger than a part goes in parts over several upload calls: its storage first
    // (partLevel -1), then bands of rows from (partLevel, partRow) on.
    int32_t partLevel = -1;
    int32_t partRow = 0;
    TextureAsyncResource* resources[2] = {};
    void* resourceData[2] = {};
    TextureAsyncUploadHandle* uploadHandles[2] = {};
    JobFence copyFences[2];
    uint32_t readOffset = 0;
    uint32_t totalSize = 0;
    int32_t mipSkip = 0;
    core::string path{kMemGfxDevice};
    core::string name{kMemGfxDevice};
    Texture* notifyTexture = nullptr;

    int32_t GetMipCount() const { return static_cast<int32_t>(packed & 0xFFu); }
    int32_t GetAniso() const { return static_cast<int32_t>((packed >> 8) & 0x3Fu); }
    int32_t GetDimension() const { return static_cast<int32_t>((packed >> 14) & 0xFu); }
    uint32_t GetUsageMode() const { return (packed >> 18) & 0xFu; }
    int32_t GetFilterMode() const { return static_cast<int32_t>((packed >> 22) & 0x7u); }
    int32_t GetWrap(int32_t axis) const { return static_cast<int32_t>((packed >> (25 + 2 * axis)) & 0x3u); }
    void SetMipCount(int32_t mipCount) { packed = (packed & ~0xFFu) | (static_cast<uint32_t>(mipCount) & 0xFFu); }
    // Packs the sampler and shape fields.
    void Pack(int32_t mipCount, int32_t aniso, int32_t dimension, uint32_t usageMode, int32_t filterMode,
              int32_t wrapU, int32_t wrapV, int32_t wrapW);
    bool Has(AsyncTextureUploadFlags flag) const { return (flags & flag) != 0; }
    int32_t GetColorSpace() const { return flags & kAsyncTextureColorSpaceMask; }
};

struct AsyncTextureDeleteRequest
{
    AtomicNode link;
    AsyncUploadRequestHandle upload; // the upload to wait for; empty when none
    uint32_t textureIDs[2] = {};
    bool freeIDs = false; // the IDs go back to the pool after the deletion
};

struct TextureUploadLayout
{
    uint32_t readSize = 0;
    uint32_t totalSize = 0;
    uint32_t paddedOffset = 0;
};

namespace AsyncTextureUpload
{
constexpr int32_t kPreallocatedRequests = 32;
// The pixel bytes one upload call hands the device for a 2D texture, so that the manager's time
// slice, checked between calls, holds: a 1024 x 1024 RGBA32 chain (5.3 MiB) takes far longer than
// the 2 ms slice on llvmpipe in one call. A texture within one part goes whole, as before.
constexpr uint64_t kUploadPartBytes = 1u << 20;

// Both pools with 32 records each; once at start (the upload manager's start-up runs it).
void Initialize();
void Cleanup();
// A cleared request (a new one when the pool is empty), and back.
AsyncTextureUploadRequest* AcquireUploadRequest();
void ReleaseUploadRequest(AsyncTextureUploadRequest* request);
// Records in each pool now.
int32_t GetPooledUploadRequestCount();
int32_t GetPooledDeleteRequestCount();

// The texture fills a request and its read is queued; an empty handle when the texture gives no
// request or there is no manager.
AsyncUploadRequestHandle QueueAsyncTextureUpload(Texture& texture, int32_t mipSkip, bool notify);
// A request filled by hand; it goes back to the pool when the upload ends (or fails).
AsyncUploadRequestHandle QueueFilledAsyncTextureUpload(AsyncTextureUploadRequest& request);
// Deletes the IDs' device textures (0 = none) once the upload (may be empty) is complete; with freeIDs
// the IDs go back to the pool then (a destroyed texture's, which nothing may take before that).
AsyncUploadRequestHandle QueueAsyncTextureDelete(uint32_t textureID, uint32_t secondTextureID,
                                                 const AsyncUploadRequestHandle& upload, bool freeIDs = false);

TextureUploadLayout ComputeTextureUploadLayout(const AsyncTextureUploadRequest& request);
// The item count; fills items when given (room for two).
int32_t GetTextureUploadItems(const AsyncTextureUploadRequest& request, TextureUploadItem* items);

// The manager's callbacks.
JobFence OnTextureDataRead(bool success, const AsyncUploadCallbackData& info);
int32_t UploadTextureCallback(GfxDevice& device, const AsyncUploadCallbackData& info);
int32_t DeleteTextureCallback(GfxDevice& device, const AsyncUploadCallbackData& info);

// Runs the function at once when the job system has no workers (the fence stays empty).
void ScheduleJobOrRunInline(JobFence& fence, void (*function)(void*), void* data);
} // namespace AsyncTextureUpload
