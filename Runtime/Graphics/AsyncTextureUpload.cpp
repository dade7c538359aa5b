/*
 * Streams texture files to the graphics device through the asynchronous upload manager, and queues
 * texture deletions through it too. A filled request is queued with the size of its read and the
 * extra room its processing needs; once the bytes are in, OnTextureDataRead schedules the job that
 * converts, repacks or decrunches them. UploadTextureCallback then runs as often as it needs,
 * keeping its progress in the request, and ends in FinishTextureUpload, which returns the request
 * to its pool. The jobs and callbacks share the one request object, so their order rests on the
 * returned fences and on its progress fields.
 */
#include "Runtime/Graphics/AsyncTextureUpload.h"

#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/GraphicsFormat.h"
#include "Runtime/GfxDevice/ScalableBufferManager.h"
#include "Runtime/Graphics/Cubemap.h"
#include "Runtime/Graphics/Image/CrunchUnpack.h"
#include "Runtime/Graphics/Image/TextureFormat.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Graphics/TextureSettings.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/Logging/ErrorMacros.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/LogSink/Format.h"
#include "Runtime/Threads/AtomicStack.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstring>

namespace AsyncTextureUploadCpp
{
// The counts are kept beside the stacks and changed after each push or pop, so they can lag behind
// for a moment while other threads are at work. They serve for reporting; whether a request is
// available is decided by Pop alone.
struct Pools
{
    AtomicStack uploads;
    AtomicStack deletes;
    std::atomic<int32_t> uploadCount{0};
    std::atomic<int32_t> deleteCount{0};
};

// A function-local static is constructed on the first call, and the language makes that
// construction happen once even when several threads arrive together.
Pools& GetPools()
{
    static Pools pools;
    return pools;
}

// Room for one extra pixel behind an uncompressed image, and none behind a compressed one.
// ComputeTextureUploadLayout and OnTextureDataRead both add it, and they must agree or the
// converted images would start at the wrong byte.
uint32_t PadBytes(int32_t format)
{
    return IsCompressedTextureFormat(format) ? 0u : static_cast<uint32_t>(GetTextureFormatBytesPerPixel(format));
}

bool IsPowerOfTwo(int32_t value)
{
    // Subtracting 1 flips the lowest set bit and the zeros under it: 8 & 7 is 0, while 12 & 11 is
    // 8. Zero and negative values are ruled out first, since 0 would pass the bit test.
    return value > 0 && (value & (value - 1)) == 0;
}

int32_t GraphicsFormatOf(const AsyncTextureUploadRequest& request)
{
    // Reads the request's current format, so after DoDeCruncherJob this describes the unpacked
    // pixels and not the crunched file.
    return GetGraphicsFormatOfTextureFormat(request.format, request.GetColorSpace() != 0);
}

GLTextureSettings SettingsOf(const AsyncTextureUploadRequest& request)
{
    GLTextureSettings settings;
    settings.m_FilterMode = request.GetFilterMode();
    settings.m_Aniso = request.GetAniso();
    settings.m_MipBias = request.mipBias;
    settings.m_WrapU = request.GetWrap(0);
    settings.m_WrapV = request.GetWrap(1);
    settings.m_WrapW = request.GetWrap(2);
    settings.ApplyFormatFilterFallback(request.format);
    return settings;
}

// The mips a cubemap's repack drops, and the reduced mip-0 size.
int32_t CubemapMipsToDrop(const AsyncTextureUploadRequest& request, int32_t& width, int32_t& height)
{
    // The layout and the repack job both take their sizes from here, so the room reserved matches
    // the bytes written. The result depends on the request's unreduced size; once the job has
    // stored the reduced one, the same call would drop mips again. A 256 by 64 face with 2 mips
    // dropped becomes 64 by 16, and no side falls below 1.
    const int32_t skip = ComputeMipsToSkip(request.mipSkip, request.GetMipCount(), request.width, request.height, false);
    width = std::max(1, request.width >> skip);
    height = std::max(1, request.height >> skip);
    return skip;
}

AsyncTextureDeleteRequest* AcquireDeleteRequest()
{
    Pools& pools = GetPools();
    if (AtomicNode* node = pools.deletes.Pop())
    {
        pools.deleteCount.fetch_sub(1, std::memory_order_relaxed);
        // The cast is valid only while link is the first member, so that the node's address is
        // also the request's.
        return reinterpret_cast<AsyncTextureDeleteRequest*>(node);
    }
    return QUARN_NEW(AsyncTextureDeleteRequest, kMemGfxDevice);
}

void ReleaseDeleteRequest(AsyncTextureDeleteRequest* request)
{
    // The fields are reset before the push, because another thread may pop the request as soon as
    // it is on the stack.
    request->upload = AsyncUploadRequestHandle();
    request->textureIDs[0] = request->textureIDs[1] = 0;
    request->freeIDs = false;
    Pools& pools = GetPools();
    pools.deletes.Push(&request->link);
    pools.deleteCount.fetch_add(1, std::memory_order_relaxed);
}

TextureImageView SourceView(const AsyncTextureUploadRequest& request)
{
    // A copy of the fields as they are now, over the bytes read from the file; decrunched data is
    // not considered here.
    TextureImageView view;
    view.data = request.data;
    view.imageSize = request.imageSize;
    view.width = request.width;
    view.height = request.height;
    view.imageCount = request.imageCount;
    view.format = request.format;
    view.mipCount = request.GetMipCount();
    return view;
}

// A compressed mip copied block row by block row into a padded destination; the blocks beyond the
// copied area are zero.
void CopyCompressedMip(const TextureImageView& source, const TextureImageView& destination, int32_t image,
                       int32_t mip)
{
    const int32_t dstWidth = std::max(1, destination.width >> mip);
    const int32_t dstHeight = std::max(1, destination.height >> mip);
    // The view's pointer is const, but it leads into the writable upload buffer. The address is
    // the start of the image plus the bytes of the mips that come before this one.
    uint8_t* dst = const_cast<uint8_t*>(destination.data) + destination.imageSize * static_cast<uint64_t>(image) +
                   CalculateImageMipMapSize(destination.width, destination.height, destination.format, mip);
    // Takes the source mip that fits the destination mip's size, not the one with the same index,
    // as the two chains may start at different sizes. The index is held within the mips the source
    // has.
    const int32_t srcMip = std::min(GetMipLevelForSize(source.width, source.height, dstWidth, dstHeight),
                                    std::max(0, source.mipCount - 1));
    const int32_t srcWidth = std::max(1, source.width >> srcMip);
    const int32_t srcHeight = std::max(1, source.height >> srcMip);
    const uint8_t* src = source.data + source.imageSize * static_cast<uint64_t>(image) +
                         CalculateImageMipMapSize(source.width, source.height, source.format, srcMip);
    const int32_t block = GetTextureFormatBlockSize(destination.format);
    const size_t blockBytes = static_cast<size_t>(GetTextureFormatBlockBytes(destination.format));
    // Partly filled blocks count as whole ones: with 4 by 4 blocks, a width of 10 gives (10 + 3) /
    // 4 = 3 columns.
    const int32_t dstColumns = (dstWidth + block - 1) / block;
    const int32_t dstRows = (dstHeight + block - 1) / block;
    const int32_t srcColumns = (srcWidth + block - 1) / block;
    const int32_t srcRows = (srcHeight + block - 1) / block;
    // A source 100 pixels wide inside a destination of 128, in blocks of 4, has 25 columns against
    // 32, so 25 blocks are copied and the last 7 of the row stay zero. A wider source is cut at
    // the destination's edge.
    const int32_t columns = std::min(dstColumns, srcColumns);
    for (int32_t row = 0; row < dstRows; ++row)
    {
        uint8_t* out = dst + static_cast<size_t>(row) * dstColumns * blockBytes;
        // The row is cleared before the copy, which covers both the blocks to the right of the
        // source and whole rows beneath it. The source is then read with its own row length, since
        // its rows are shorter or longer than the destination's.
        memset(out, 0, static_cast<size_t>(dstColumns) * blockBytes);
        if (row < srcRows)
            memcpy(out, src + static_cast<size_t>(row) * srcColumns * blockBytes, static_cast<size_t>(columns) * blockBytes);
    }
}

void ConvertTextureMip(const TextureImageView& source, const TextureImageView& destination, int32_t image,
                       int32_t mip, bool padded)
{
    if (source.width == 0 || source.height == 0)
        return;
    // A compressed padded image is moved as whole blocks and keeps its encoding; everything else
    // goes through ExtractTextureMip, pixel data and unpadded images alike.
    if (padded && IsCompressedTextureFormat(destination.format))
    {
        CopyCompressedMip(source, destination, image, mip);
        return;
    }
    const ImageReference reference = destination.GetImageReference(image, mip);
    ExtractTextureMip(source, reference, padded ? 0 : 2, true, image);
}

void ConvertTextureImagesJob(void* data)
{
    auto& request = *static_cast<AsyncTextureUploadRequest*>(data);
    const TextureImageView source = SourceView(request);
    for (int32_t image = 0; image < request.imageCount; ++image)
    {
        for (int32_t mip = 0; mip < request.GetMipCount(); ++mip)
        {
            // In padded-only mode GetTextureUploadItems hands out nothing but the padded view, so
            // the converted one would be work for nothing. The padded view is written in every
            // mode.
            if (request.GetUsageMode() != kTextureUsagePaddedOnly)
                ConvertTextureMip(source, request.convertedView, image, mip, false);
            ConvertTextureMip(source, request.paddedView, image, mip, true);
        }
    }
}

// Drops the largest mips of each cubemap face by copying the tail of its chain, where the smaller
// mips lie, into the room reserved behind the read bytes. It ends by making the request describe
// the smaller cubemap, so later steps need not know that mips were dropped.
void RepackCubemapMipsJob(void* data)
{
    auto& request = *static_cast<AsyncTextureUploadRequest*>(data);
    int32_t width = 0;
    int32_t height = 0;
    const int32_t skip = CubemapMipsToDrop(request, width, height);
    const uint64_t kept = CalculateImageChainSize(width, height, request.format);
    const uint64_t faceBytes = request.imageSize / 6;
    const uint8_t* source = request.decrunchedData != nullptr ? request.decrunchedData : request.data;
    uint8_t* out = request.data + request.imageSize;
    // A face shorter than the kept chain (a partial chain) gives what it has rather than reading past it.
    const uint64_t copied = std::min(kept, faceBytes);
    // For a 4 by 4 face at 4 bytes a pixel, the full chain is 16 + 4 + 1 pixels, or 84 bytes.
    // Dropping one mip keeps 5 pixels, or 20 bytes, so each face is copied from its byte 64 and
    // the six results fill 120 bytes.
    for (int32_t face = 0; face < 6; ++face)
        memmove(out + kept * face, source + faceBytes * face + faceBytes - copied, static_cast<size_t>(copied));
    // Moves the pointer to the repacked faces within the same buffer. It must wait until the copy
    // is done and come before imageSize changes, because both use the old size.
    request.data += request.imageSize;
    if (request.decrunchedData != nullptr)
    {
        QUARN_FREE(kMemGfxDevice, request.decrunchedData);
        request.decrunchedData = nullptr;
    }
    request.width = width;
    request.height = height;
    request.SetMipCount(std::max(1, request.GetMipCount() - skip));
    // FinishTextureUpload passes faceSize and six times faceSize to the cubemap upload, so both
    // sizes have to follow the kept chain.
    request.imageSize = 6 * kept;
    request.faceSize = kept;
}

void DoDeCruncherJob(void* data)
{
    auto& request = *static_cast<AsyncTextureUploadRequest*>(data);
    // True when the padded size exceeds the image in either direction and the request has a padded
    // or converted form. It is handed to ComputeMipsToSkip, which weighs it when choosing how many
    // mips go.
    const bool keepExtraMip = (request.Has(kAsyncTextureNeedsConversion) ||
                               request.GetUsageMode() == kTextureUsagePaddedOnly ||
                               request.Has(kAsyncTextureHasPaddedTexture)) &&
                              (request.width < request.paddedView.width || request.height < request.paddedView.height);
    const int32_t mipCount = request.GetMipCount();
    const int32_t skip =
        request.mipSkip > 0 ? ComputeMipsToSkip(request.mipSkip, mipCount, request.width, request.height, keepExtraMip) : 0;
    // The product is formed in 64 bits and then held to the largest 32-bit value, so an oversized
    // request does not wrap to a small size.
    uint32_t size = static_cast<uint32_t>(std::min<uint64_t>(request.imageSize * std::max(1, request.imageCount),
                                                             UINT32_MAX));
    int32_t format = GetUncrunchedTextureFormat(request.format);
    // Every dimension other than 2D is unpacked as six faces.
    const int32_t faces = request.GetDimension() == kTexDim2D ? 1 : 6;
    uint8_t* unpacked = UnpackCrunchTexture(request.data, size, format, mipCount, request.width, request.height, faces,
                                            kMemGfxDevice, skip);
    QUARN_FAIL_RETURN_VOID_IF(unpacked == nullptr, "DoDeCruncherJob failed.");
    // The request changes only after the unpacking has worked. On failure it keeps its crunched
    // format and data, and a 2D upload made without device resources tries once more in
    // UploadTextureItem2D. The new block belongs to the request and is freed by
    // FinishTextureUpload or ReleaseUploadRequest.
    request.decrunchedData = unpacked;
    request.imageSize = size;
    request.format = format;
    if (faces == 6)
        request.faceSize = size / 6;
    if (skip > 0)
    {
        // The unpacked data starts at the first mip that was kept, so the sizes shrink with it:
        // 1024 by 512 with skip 1 becomes 512 by 256, and 10 mips become 9.
        request.width = std::max(1, request.width >> skip);
        request.height = std::max(1, request.height >> skip);
        request.dataWidth = std::max(1, request.dataWidth >> skip);
        request.dataHeight = std::max(1, request.dataHeight >> skip);
        request.SetMipCount(std::max(1, mipCount - skip));
    }
}

// Runs after the conversion, repack or decrunch job, because the items are built from the pointers
// and sizes that job leaves behind. A resource that could not be made stays null;
// UploadTextureCallback passes over it and FinishTextureUpload counts it as a failure.
void CreateAsyncResourceUploadsJob(void* data)
{
    auto& request = *static_cast<AsyncTextureUploadRequest*>(data);
    GfxDevice* device = GetUncheckedRealGfxDevice();
    TextureUploadItem items[2];
    const int32_t count = AsyncTextureUpload::GetTextureUploadItems(request, items);
    for (int32_t i = 0; i < count; ++i)
    {
        items[i].async = 1;
        items[i].keepData = request.Has(kAsyncTextureDeferredResourceCopy) ? 1 : 0;
        request.resources[i] = device != nullptr ? device->CreateTextureAsyncResource(items[i]) : nullptr;
        if (request.resources[i] == nullptr)
            ErrorString("AsyncResourceUpload failed.");
    }
}

void UploadAsyncResourceJob(void* data)
{
    auto& request = *static_cast<AsyncTextureUploadRequest*>(data);
    GfxDevice* device = GetUncheckedRealGfxDevice();
    TextureUploadItem items[2];
    AsyncTextureUpload::GetTextureUploadItems(request, items);
    // The item is chosen by the request's progress index and not by a job argument, so
    // UploadTextureCallback must leave itemIndex alone until this copy's fence is done.
    const int32_t i = request.itemIndex;
    if (device != nullptr)
        device->UploadTextureAsyncResource(request.uploadHandles[i], items[i]);
}

// A 2D item through the device's upload call; crunched data is unpacked first.
bool UploadTextureItem2D(GfxDevice& device, const TextureUploadItem& item)
{
    int32_t format = static_cast<int32_t>(item.format);
    const uint8_t* data = item.data;
    uint32_t size = static_cast<uint32_t>(std::min<uint64_t>(item.dataSize, UINT32_MAX));
    uint8_t* unpacked = nullptr;
    // Crunched data still arrives here when the earlier job did not unpack it. The pixels then go
    // into a temporary block that lives just for the device call.
    if (IsCrunchedTextureFormat(format))
    {
        int32_t unpackedFormat = GetUncrunchedTextureFormat(format);
        unpacked = UnpackCrunchTexture(data, size, unpackedFormat, static_cast<int32_t>(item.mipCount),
                                       static_cast<int32_t>(item.width), static_cast<int32_t>(item.height), 1,
                                       kMemTempAlloc, 0);
        if (unpacked == nullptr)
            return false;
        data = unpacked;
        format = unpackedFormat;
    }
    if (data == nullptr || item.width == 0 || item.height == 0)
        return false;
    // Derived after the unpacking, since the format may have changed from the crunched one to its
    // plain counterpart.
    const int32_t graphicsFormat = GetGraphicsFormatOfTextureFormat(format, item.colorSpace != 0);
    device.UploadTexture2D(TextureID(item.textureID), kTexDim2D, data, size, static_cast<int32_t>(item.width),
                           static_cast<int32_t>(item.height), graphicsFormat, static_cast<int32_t>(item.mipCount),
                           item.uploadFlags, static_cast<int32_t>(item.colorSpace));
    if (unpacked != nullptr)
        QUARN_FREE(kMemTempAlloc, unpacked);
    return true;
}

// The levels a whole-chain upload of the item makes: the device keeps no more than the chain holds.
int32_t ItemLevelCount(const TextureUploadItem& item)
{
    // A 256 by 128 texture has 9 levels down to 1 by 1, so a mipCount of 12 gives 9, and a
    // mipCount of 0 gives 1.
    return std::min(std::max(1, static_cast<int32_t>(item.mipCount)),
                    CalculateMipMapCount3D(static_cast<int32_t>(item.width), static_cast<int32_t>(item.height), 1));
}

// An uncompressed 2D item larger than a part whose bytes hold its chain; any other goes whole through
// UploadTextureItem2D, which refuses what is wrong with it.
bool IsUploadedInParts(const TextureUploadItem& item)
{
    // UploadTextureCallback and FinishTextureUpload both ask this about the same item and must get
    // the same answer: the first sends the parts, and the second leaves such an item's texture in
    // place instead of deleting and uploading it again. The test for zero bytes per pixel also
    // keeps UploadItemPart from dividing by a zero row size.
    const int32_t format = static_cast<int32_t>(item.format);
    if (item.data == nullptr || item.width == 0 || item.height == 0 ||
        item.dataSize <= AsyncTextureUpload::kUploadPartBytes || IsCompressedTextureFormat(format) ||
        IsCrunchedTextureFormat(format) || GetTextureFormatBytesPerPixel(format) == 0)
        return false;
    const int32_t levels = std::max(1, static_cast<int32_t>(item.mipCount));
    // Every band is read straight from item.data, so the data has to reach the end of the last
    // level.
    return item.dataSize >= CalculateImageMipMapSize(static_cast<int32_t>(item.width),
                                                     static_cast<int32_t>(item.height), format, levels);
}

// The next part of an item uploaded in parts: its storage (every level, no pixels), else bands of
// whole rows, level after level, up to a part's bytes (a row wider than a part goes alone). True once
// its last level is in.
bool UploadItemPart(GfxDevice& device, AsyncTextureUploadRequest& request, const TextureUploadItem& item)
{
    using AsyncTextureUpload::kUploadPartBytes;
    const TextureID id(item.textureID);
    const int32_t format = static_cast<int32_t>(item.format);
    const int32_t width = static_cast<int32_t>(item.width);
    const int32_t height = static_cast<int32_t>(item.height);
    const int32_t colorSpace = static_cast<int32_t>(item.colorSpace);
    const int32_t graphicsFormat = GetGraphicsFormatOfTextureFormat(format, colorSpace != 0);
    // A level of -1 marks an item that has not been started. The first call drops the old texture,
    // creates the storage and sends no pixels, so the bands of later calls have levels to land in.
    if (request.partLevel < 0)
    {
        device.DeleteTexture(id);
        device.UploadTexture2D(id, kTexDim2D, nullptr, 0, width, height, graphicsFormat,
                               static_cast<int32_t>(item.mipCount), item.uploadFlags, colorSpace);
        request.partLevel = 0;
        request.partRow = 0;
        return false;
    }
    const int32_t levels = ItemLevelCount(item);
    // The budget belongs to one call, while partLevel and partRow in the request carry the
    // position over to the next. Several small levels can share one call.
    uint64_t budget = kUploadPartBytes;
    while (request.partLevel < levels && budget > 0)
    {
        const int32_t level = request.partLevel;
        const int32_t levelWidth = std::max(1, width >> level);
        const int32_t levelHeight = std::max(1, height >> level);
        const uint64_t rowBytes = static_cast<uint64_t>(GetTextureFormatRowBytes(levelWidth, format));
        // As many whole rows as the budget holds, but no more than the level has left. With 1000
        // bytes and rows of 300, 3 rows go out and 100 bytes remain. partRow stays below
        // levelHeight here, so the difference is positive.
        int32_t rows = static_cast<int32_t>(std::min<uint64_t>(budget / rowBytes, levelHeight - request.partRow));
        // When the rest of a part is too small for another row, the row waits for the next call
        // and its full budget. If even a full budget is too small, one row is sent regardless, as
        // the upload would otherwise make no progress.
        if (rows == 0 && budget < kUploadPartBytes)
            break;
        rows = std::max(rows, 1);
        const uint8_t* band = item.data + CalculateImageMipMapSize(width, height, format, level) +
                              rowBytes * static_cast<uint64_t>(request.partRow);
        const uint64_t bandBytes = rowBytes * static_cast<uint64_t>(rows);
        device.UploadTextureSubData2D(id, band, static_cast<uint32_t>(bandBytes), level, 0, request.partRow, levelWidth,
                                      rows, static_cast<uint64_t>(graphicsFormat), colorSpace);
        // Subtracting at most what is left keeps the unsigned budget from wrapping when a single
        // row was larger than the part.
        budget -= std::min(budget, bandBytes);
        request.partRow += rows;
        if (request.partRow == levelHeight)
        {
            ++request.partLevel;
            request.partRow = 0;
        }
    }
    // The call that sends the last row also reports the end, even if it used up its budget
    // exactly.
    return request.partLevel == levels;
}

void ApplySettings(GfxDevice& device, const AsyncTextureUploadRequest& request, uint32_t id, int32_t dimension,
                   bool npot)
{
    SettingsOf(request).Apply(device, TextureID(id), dimension, request.Has(kAsyncTextureHasMipMaps),
                              request.GetColorSpace(), 0, npot);
}

void FinishTextureUpload(GfxDevice& device, AsyncTextureUploadRequest& request)
{
    // A request that was converted is treated as power-of-two whatever its own size. For the
    // others the size is the current one, after any mips were dropped.
    const bool npot = !request.Has(kAsyncTextureNeedsConversion) &&
                      (!IsPowerOfTwo(request.width) || !IsPowerOfTwo(request.height));
    TextureUploadItem items[2];
    const int32_t count = AsyncTextureUpload::GetTextureUploadItems(request, items);
    const GraphicsCaps& caps = GetGraphicsCaps();
    const int32_t graphicsFormat = GraphicsFormatOf(request);
    // Decrunched data takes precedence, since request.data then still holds the packed bytes.
    const uint8_t* pixels = request.decrunchedData != nullptr ? request.decrunchedData : request.data;
    bool success = true;
    if (request.Has(kAsyncTextureResourceUpload))
    {
        for (int32_t i = 0; i < count; ++i)
        {
            // A missing resource makes the upload as a whole count as failed, but the other item
            // is still committed. The pointer is cleared afterwards so that the request no longer
            // refers to it.
            if (request.resources[i] != nullptr)
                device.CommitAsyncResourceUpload(TextureID(items[i].textureID), request.resources[i]);
            else
                success = false;
            request.resources[i] = nullptr;
        }
        // The pixels were committed under textureID; when the request names another target, the
        // new texture takes over that ID. The item's ID is changed as well, because the settings
        // loop below must reach the texture under its final ID.
        if (request.targetTextureID != request.textureID)
        {
            device.ReplaceTexture(TextureID(request.targetTextureID), TextureID(request.textureID));
            request.textureID = request.targetTextureID;
            items[0].textureID = request.textureID;
        }
        if (request.paddedTextureID != 0 && request.targetPaddedTextureID != request.paddedTextureID)
        {
            device.ReplaceTexture(TextureID(request.targetPaddedTextureID), TextureID(request.paddedTextureID));
            request.paddedTextureID = request.targetPaddedTextureID;
            // The second item is filled in only when there are two, so its ID is changed only
            // then.
            if (count > 1)
                items[1].textureID = request.paddedTextureID;
        }
        for (int32_t i = 0; i < count; ++i)
            ApplySettings(device, request, items[i].textureID, kTexDim2D, npot);
    }
    else
    {
        switch (request.GetDimension())
        {
            case kTexDim2D:
                for (int32_t i = 0; i < count; ++i)
                {
                    // An item sent in parts already has its texture and pixels, and needs just its
                    // settings. Any other item is deleted and uploaded whole, and after one
                    // failure the next is deleted but not uploaded.
                    if (!IsUploadedInParts(items[i]))
                    {
                        device.DeleteTexture(TextureID(items[i].textureID));
                        if (success)
                            success = UploadTextureItem2D(device, items[i]);
                    }
                    ApplySettings(device, request, items[i].textureID, kTexDim2D, npot);
                }
                break;
            case kTexDim3D:
                // On a device without 3D textures nothing is uploaded and no error is logged; the
                // two array cases below behave the same way.
                if (caps.m_RenderTextures.has3DTextures)
                {
                    device.UploadTexture3D(TextureID(request.textureID), pixels,
                                           static_cast<uint32_t>(request.imageSize), request.width, request.height,
                                           request.depth, graphicsFormat, static_cast<uint32_t>(request.GetMipCount()));
                    ApplySettings(device, request, request.textureID, kTexDim3D, npot);
                }
                break;
            case kTexDimCube:
                // The old texture is removed first, as with 2D items. The sizes come from
                // faceSize, which the decrunch and repack jobs keep up to date.
                device.DeleteTexture(TextureID(request.textureID));
                success = UploadCubemapData(TextureID(request.textureID), pixels, request.faceSize * 6,
                                            request.faceSize, request.width, request.height, request.GetMipCount(),
                                            graphicsFormat, 0, device);
                ApplySettings(device, request, request.textureID, kTexDimCube, npot);
                break;
            case kTexDim2DArray:
                if (caps.m_RenderTextures.has2DArrayTextures)
                {
                    // The bytes of one layer: 4096 bytes over 4 layers give 1024. A depth of 0
                    // gives 0 instead of a division by zero.
                    const size_t slice = request.depth > 0 ? static_cast<size_t>(request.arrayDataSize / request.depth) : 0;
                    device.UploadTexture2DArray(TextureID(request.textureID), pixels, slice, request.width,
                                                request.height, request.depth, graphicsFormat, request.GetMipCount(), 0);
                    ApplySettings(device, request, request.textureID, kTexDim2DArray, npot);
                }
                break;
            case kTexDimCubeArray:
                if (caps.m_RenderTextures.hasCubeArrayTextures)
                {
                    // The array is stored face by face, so 2 cubemaps make 12 faces and the size
                    // passed on is a twelfth of the data. A count below 1 is taken as 1 for the
                    // division.
                    const int32_t faces = 6 * std::max(1, request.cubemapCount);
                    device.UploadTextureCubeArray(TextureID(request.textureID), pixels,
                                                  static_cast<size_t>(request.arrayDataSize / faces), request.width,
                                                  request.cubemapCount, graphicsFormat, request.GetMipCount(), 0);
                    ApplySettings(device, request, request.textureID, kTexDimCubeArray, npot);
                }
                break;
            default:
                success = false;
                break;
        }
    }
    // Freed only now because the items and the pixel pointer lead into this block. Clearing the
    // pointer keeps ReleaseUploadRequest from freeing it a second time.
    if (request.decrunchedData != nullptr)
    {
        QUARN_FREE(kMemGfxDevice, request.decrunchedData);
        request.decrunchedData = nullptr;
    }
    if (!success)
        ErrorString("AsyncResourceUpload failed.");
    // Named after the replacement above, so the name goes to the ID the texture ends up with.
    if (!request.name.empty())
        device.SetTextureName(TextureID(request.textureID), request.name.c_str());
    // The request goes back to the pool here and may be taken by another thread at once, so
    // neither this function nor its caller may touch it afterwards.
    AsyncTextureUpload::ReleaseUploadRequest(&request);
}
} // namespace AsyncTextureUploadCpp

void AsyncTextureUploadRequest::Pack(int32_t mipCount, int32_t aniso, int32_t dimension, uint32_t usageMode,
                                     int32_t filterMode, int32_t wrapU, int32_t wrapV, int32_t wrapW)
{
    // From the lowest bit up: mipCount takes 8 bits, aniso 6, dimension 4, usageMode 4, filterMode
    // 3 and the three wraps 2 each, leaving the top bit zero. With mipCount 9, aniso 1, dimension
    // 2 and the rest 0, the word is 9 + 256 + 32768 = 33033. Values too large for their field lose
    // their upper bits, so a mipCount of 256 is stored as 0.
    packed = (static_cast<uint32_t>(mipCount) & 0xFFu) | ((static_cast<uint32_t>(aniso) & 0x3Fu) << 8) |
             ((static_cast<uint32_t>(dimension) & 0xFu) << 14) | ((usageMode & 0xFu) << 18) |
             ((static_cast<uint32_t>(filterMode) & 0x7u) << 22) | ((static_cast<uint32_t>(wrapU) & 0x3u) << 25) |
             ((static_cast<uint32_t>(wrapV) & 0x3u) << 27) | ((static_cast<uint32_t>(wrapW) & 0x3u) << 29);
}

void AsyncTextureUpload::Initialize()
{
    using namespace AsyncTextureUploadCpp;
    Pools& pools = GetPools();
    for (int32_t i = 0; i < kPreallocatedRequests; ++i)
    {
        pools.uploads.Push(&QUARN_NEW(AsyncTextureUploadRequest, kMemGfxDevice)->link);
        pools.deletes.Push(&QUARN_NEW(AsyncTextureDeleteRequest, kMemGfxDevice)->link);
    }
    // The counts are added to and not set, so they stay right if requests were already in the
    // pools.
    pools.uploadCount.fetch_add(kPreallocatedRequests, std::memory_order_relaxed);
    pools.deleteCount.fetch_add(kPreallocatedRequests, std::memory_order_relaxed);
}

void AsyncTextureUpload::Cleanup()
{
    using namespace AsyncTextureUploadCpp;
    Pools& pools = GetPools();
    // Just the pooled requests are deleted. One that is still queued or being processed is on
    // neither stack, so uploads have to be finished before this runs.
    while (AtomicNode* node = pools.uploads.Pop())
        QUARN_DELETE(reinterpret_cast<AsyncTextureUploadRequest*>(node), kMemGfxDevice);
    while (AtomicNode* node = pools.deletes.Pop())
        QUARN_DELETE(reinterpret_cast<AsyncTextureDeleteRequest*>(node), kMemGfxDevice);
    pools.uploadCount.store(0, std::memory_order_relaxed);
    pools.deleteCount.store(0, std::memory_order_relaxed);
}

AsyncTextureUploadRequest* AsyncTextureUpload::AcquireUploadRequest()
{
    using namespace AsyncTextureUploadCpp;
    static_assert(offsetof(AsyncTextureUploadRequest, link) == 0, "the pool links requests by their first member");
    Pools& pools = GetPools();
    if (AtomicNode* node = pools.uploads.Pop())
    {
        pools.uploadCount.fetch_sub(1, std::memory_order_relaxed);
        return reinterpret_cast<AsyncTextureUploadRequest*>(node);
    }
    // An empty pool is no error: a new request is made, and it joins the pool on release, so the
    // pool grows to the largest number in use at once.
    return QUARN_NEW(AsyncTextureUploadRequest, kMemGfxDevice);
}

void AsyncTextureUpload::ReleaseUploadRequest(AsyncTextureUploadRequest* request)
{
    using namespace AsyncTextureUploadCpp;
    if (request == nullptr)
        return;
    // Frees the unpacked block of a request that ends before FinishTextureUpload got to it. The
    // read buffer in request.data is not freed here.
    if (request->decrunchedData != nullptr)
        QUARN_FREE(kMemGfxDevice, request->decrunchedData);
    core::string path = std::move(request->path);
    core::string name = std::move(request->name);
    path.clear();
    name.clear();
    request->~AsyncTextureUploadRequest();
    // Rebuilding the object in place gives every field its default again, so nothing from this
    // texture carries over to the next. It has to come before the push, which makes the request
    // available to other threads.
    new (request) AsyncTextureUploadRequest();
    Pools& pools = GetPools();
    pools.uploads.Push(&request->link);
    pools.uploadCount.fetch_add(1, std::memory_order_relaxed);
}

int32_t AsyncTextureUpload::GetPooledUploadRequestCount()
{
    return AsyncTextureUploadCpp::GetPools().uploadCount.load(std::memory_order_relaxed);
}

int32_t AsyncTextureUpload::GetPooledDeleteRequestCount()
{
    return AsyncTextureUploadCpp::GetPools().deleteCount.load(std::memory_order_relaxed);
}

// Plans the single buffer that holds the file's bytes and everything made from them: the read
// images first, then either the converted and padded images or the repacked cubemap. It must be
// computed while the request still has its original sizes, because the jobs change them.
TextureUploadLayout AsyncTextureUpload::ComputeTextureUploadLayout(const AsyncTextureUploadRequest& request)
{
    using namespace AsyncTextureUploadCpp;
    TextureUploadLayout layout;
    // A negative count is taken as 0, as it would become a huge number once converted to unsigned.
    const uint64_t images = static_cast<uint64_t>(std::max(request.imageCount, 0));
    const uint64_t readSize = request.imageSize * images;
    uint64_t total = readSize + PadBytes(request.format);
    if (request.Has(kAsyncTextureNeedsConversion))
    {
        total += request.convertedView.imageSize * images + PadBytes(request.convertedView.format);
        // Noted while the running total stands at the start of the padded images. With 1000 bytes
        // read, 2000 converted and 4 of padding behind each, the padded images start at 3008; with
        // 3000 bytes of them and 4 more of padding, the total is 6012.
        layout.paddedOffset = static_cast<uint32_t>(total);
        total += request.paddedView.imageSize * images + PadBytes(request.paddedView.format);
    }
    else if (request.GetDimension() == kTexDimCube && request.mipSkip != 0)
    {
        int32_t width = 0;
        int32_t height = 0;
        CubemapMipsToDrop(request, width, height);
        // The room RepackCubemapMipsJob writes into, six reduced chains, added to the read bytes
        // because the original faces are still the source of the copy.
        total += 6 * CalculateImageChainSize(width, height, request.format);
    }
    // Rounds up to a multiple of 4: 1001 becomes 1004, and 1004 stays as it is.
    total = (total + 3) & ~uint64_t(3);
    layout.readSize = static_cast<uint32_t>(std::min<uint64_t>(readSize, UINT32_MAX));
    layout.totalSize = static_cast<uint32_t>(std::min<uint64_t>(total, UINT32_MAX));
    return layout;
}

// Describes what the request uploads, one or two items, from its state at the time of the call.
// The jobs and callbacks build the list anew instead of storing it, so changed pointers, sizes and
// IDs are picked up. The array must have room for two; null asks for the count alone.
int32_t AsyncTextureUpload::GetTextureUploadItems(const AsyncTextureUploadRequest& request, TextureUploadItem* items)
{
    auto fill = [&](TextureUploadItem& item, uint32_t id, const uint8_t* data, uint64_t size, int32_t width,
                    int32_t height) {
        // Starts from a default item, so the fields not set here, such as padded, do not keep
        // values from an earlier use of the array.
        item = TextureUploadItem();
        item.textureID = id;
        item.data = data;
        item.dataSize = size;
        item.width = static_cast<uint32_t>(width);
        item.height = static_cast<uint32_t>(height);
        item.mipCount = static_cast<uint32_t>(request.GetMipCount());
        item.format = static_cast<uint32_t>(request.format);
        item.uploadFlags = request.uploadFlags;
        item.usageMode = request.GetUsageMode();
        item.colorSpace = static_cast<uint32_t>(request.GetColorSpace());
        item.mipLimit = static_cast<uint32_t>(Texture::GetMasterTextureLimit());
        item.textureOption = request.Has(kAsyncTextureOption) ? 1 : 0;
    };
    const bool padded = request.width < request.paddedView.width;
    if (!request.Has(kAsyncTextureNeedsConversion))
    {
        const uint8_t* data = request.decrunchedData != nullptr ? request.decrunchedData : request.data;
        const int32_t count = request.Has(kAsyncTextureHasPaddedTexture) ? 2 : 1;
        if (items != nullptr)
        {
            fill(items[0], request.textureID, data, request.imageSize, request.width, request.height);
            // Without conversion both texture IDs are given the same pixels.
            if (count == 2)
                fill(items[1], request.paddedTextureID, data, request.imageSize, request.width, request.height);
        }
        return count;
    }
    const TextureImageView& paddedView = request.paddedView;
    if (request.GetUsageMode() == kTextureUsagePaddedOnly)
    {
        if (items != nullptr)
        {
            // In padded-only mode the main texture ID receives the padded image, and there is no
            // second item.
            fill(items[0], request.textureID, paddedView.data, paddedView.imageSize, paddedView.width, paddedView.height);
            items[0].padded = padded ? 1 : 0;
        }
        return 1;
    }
    const int32_t count = request.Has(kAsyncTextureHasPaddedTexture) ? 2 : 1;
    if (items != nullptr)
    {
        const TextureImageView& converted = request.convertedView;
        // With conversion the main texture gets the converted image and the padded texture its
        // own, each with the size of its view and not that of the file.
        fill(items[0], request.textureID, converted.data, converted.imageSize, converted.width, converted.height);
        if (count == 2)
        {
            fill(items[1], request.paddedTextureID, paddedView.data, paddedView.imageSize, paddedView.width,
                 paddedView.height);
            items[1].padded = padded ? 1 : 0;
        }
    }
    return count;
}

void AsyncTextureUpload::ScheduleJobOrRunInline(JobFence& fence, void (*function)(void*), void* data)
{
    // Without workers the job runs on the calling thread before this returns. The empty fence then
    // tells whoever waits on it that nothing is outstanding.
    if (GetJobWorkerCount() == 0)
    {
        function(data);
        fence = JobFence();
        return;
    }
    ScheduleJob(fence, function, data);
}

JobFence AsyncTextureUpload::OnTextureDataRead(bool success, const AsyncUploadCallbackData& info)
{
    using namespace AsyncTextureUploadCpp;
    auto& request = *static_cast<AsyncTextureUploadRequest*>(info.userData);
    // Computed before a job is started, since the jobs change the sizes it is derived from. It
    // repeats the calculation made at queue time and so gives the same offsets.
    const TextureUploadLayout layout = ComputeTextureUploadLayout(request);
    request.totalSize = layout.totalSize;
    request.data = info.buffer;
    // The texture is told that the read has ended before success is looked at, so a failed read is
    // reported to it as well.
    if (request.notifyTexture != nullptr)
        request.notifyTexture->OnAsyncReadDone();
    if (request.Has(kAsyncTextureNeedsConversion) && info.buffer != nullptr)
    {
        // These offsets have to match the order in ComputeTextureUploadLayout: the converted
        // images follow the read bytes and their padding, and the padded images start at
        // paddedOffset.
        request.convertedView.data = info.buffer + layout.readSize + PadBytes(request.format);
        request.paddedView.data = info.buffer + layout.paddedOffset;
    }
    if (!success)
    {
        ErrorString(Format("async texture load: failed to load %s from %s\n", request.name.c_str(), request.path.c_str())
                        .c_str());
        // The request returns to the pool, so the reference above must not be used from here on.
        ReleaseUploadRequest(&request);
        return JobFence();
    }
    JobFence fence;
    // At most one of the three jobs runs, and conversion comes before the other two. With none of
    // them the fence stays empty and the data is uploaded as it was read.
    if (request.Has(kAsyncTextureNeedsConversion))
        ScheduleJobOrRunInline(fence, &ConvertTextureImagesJob, &request);
    else if (request.GetDimension() == kTexDimCube && request.mipSkip != 0)
        ScheduleJobOrRunInline(fence, &RepackCubemapMipsJob, &request);
    else if (IsCrunchedTextureFormat(request.format))
        ScheduleJobOrRunInline(fence, &DoDeCruncherJob, &request);
    if (request.Has(kAsyncTextureResourceUpload))
    {
        JobFence resources;
        // Chained to the first job, so the resources are made from its finished output. Returning
        // this fence is enough, because it cannot complete before the first one.
        ScheduleJobDepends(resources, &CreateAsyncResourceUploadsJob, &request, fence);
        return resources;
    }
    return fence;
}

// May be called many times for one request, with itemIndex, partLevel, partRow and the upload
// handles holding the position in between. Each early return leaves the request intact for the
// next call; the last call hands it to FinishTextureUpload, after which it is no longer ours.
int32_t AsyncTextureUpload::UploadTextureCallback(GfxDevice& device, const AsyncUploadCallbackData& info)
{
    using namespace AsyncTextureUploadCpp;
    auto& request = *static_cast<AsyncTextureUploadRequest*>(info.userData);
    if (request.Has(kAsyncTextureResourceUpload) && request.Has(kAsyncTextureDeferredResourceCopy))
    {
        TextureUploadItem items[2];
        const int32_t count = GetTextureUploadItems(request, items);
        while (request.itemIndex < count)
        {
            const int32_t i = request.itemIndex;
            bool skip = request.resources[i] == nullptr;
            // A handle that is already set means that the copy was started by an earlier call, so
            // it goes straight on to the fence check.
            if (!skip && request.uploadHandles[i] == nullptr)
            {
                TextureAsyncUploadHandle* handle = nullptr;
                if (device.BeginTextureAsyncResourceUpload(request.resources[i], &handle))
                {
                    // The device accepted the upload but gave no handle, so the same item is tried
                    // again at the next update.
                    if (handle == nullptr)
                        return kAsyncUploadAtNextUpdate;
                    request.uploadHandles[i] = handle;
                    // Reset first, so that a copy made on this thread leaves an empty fence, which
                    // the check below takes as done.
                    request.copyFences[i] = JobFence();
                    if (GetJobWorkerCount() > 0)
                        ScheduleJob(request.copyFences[i], &UploadAsyncResourceJob, &request);
                    else
                        UploadAsyncResourceJob(&request);
                }
                else
                    skip = true;
            }
            if (!skip)
            {
                // Polled instead of waited for, so a slow copy holds up neither this thread nor
                // the other uploads. The upload may be ended only after the copy into it has
                // finished.
                if (!IsFenceDone(request.copyFences[i]))
                    return kAsyncUploadAtNextUpdate;
                request.copyFences[i] = JobFence();
                device.EndTextureAsyncResourceUpload(request.uploadHandles[i]);
                request.uploadHandles[i] = nullptr;
                request.resourceData[i] = nullptr;
            }
            ++request.itemIndex;
            // Hands control back between two items; after the last one the loop ends and the
            // request is finished in this same call.
            if (request.itemIndex < count)
                return kAsyncUploadAgainNow;
        }
    }
    else if (!request.Has(kAsyncTextureResourceUpload) && request.GetDimension() == kTexDim2D)
    {
        // One part per call, so that the manager checks its time slice between parts; the handle is done
        // only with the last.
        TextureUploadItem items[2];
        const int32_t count = GetTextureUploadItems(request, items);
        while (request.itemIndex < count)
        {
            const TextureUploadItem& item = items[request.itemIndex];
            // An item that is not sent in parts is passed over here and uploaded whole by
            // FinishTextureUpload.
            if (IsUploadedInParts(item) && !UploadItemPart(device, request, item))
                return kAsyncUploadAgainNow;
            ++request.itemIndex;
            // Back to the not-started state, so that the next item begins by creating its storage.
            request.partLevel = -1;
            request.partRow = 0;
        }
    }
    FinishTextureUpload(device, request);
    return kAsyncUploadFinished;
}

int32_t AsyncTextureUpload::DeleteTextureCallback(GfxDevice& device, const AsyncUploadCallbackData& info)
{
    using namespace AsyncTextureUploadCpp;
    auto& request = *static_cast<AsyncTextureDeleteRequest*>(info.userData);
    // The deletion waits for the upload it was queued with; otherwise that upload could create the
    // texture again after it was deleted. An invalid handle means there is nothing to wait for.
    if (request.upload.IsValid() && !AsyncUploadManager::IsDone(request.upload))
        return kAsyncUploadAtNextUpdate;
    for (uint32_t id : request.textureIDs)
    {
        // An ID of 0 marks an unused slot, as when only one texture is to go.
        if (id == 0)
            continue;
        device.DeleteTexture(TextureID(id));
        if (request.freeIDs)
            device.FreeTextureID(TextureID(id));
    }
    ReleaseDeleteRequest(&request);
    return kAsyncUploadFinished;
}

AsyncUploadRequestHandle AsyncTextureUpload::QueueFilledAsyncTextureUpload(AsyncTextureUploadRequest& request)
{
    AsyncUploadManager* manager = GetAsyncUploadManager();
    if (manager == nullptr)
    {
        // The function takes over the request in either case, so without a manager it is returned
        // to the pool here and the caller must not use it again.
        ReleaseUploadRequest(&request);
        return AsyncUploadRequestHandle();
    }
    // Progress starts from the beginning even if the caller filled in the request by hand, and -1
    // makes the first part create the texture's storage.
    request.data = nullptr;
    request.decrunchedData = nullptr;
    request.itemIndex = 0;
    request.partLevel = -1;
    request.partRow = 0;
    const TextureUploadLayout layout = ComputeTextureUploadLayout(request);
    AsyncUploadCallbacks callbacks{&OnTextureDataRead, &UploadTextureCallback, &request};
    // The read size and the room behind it are passed separately: 1000 bytes read out of a total
    // of 1004 ask for 4 more. The request's address travels as user data, so the request must stay
    // alive until the callbacks release it.
    return manager->QueueUploadCommand(request.path.c_str(), request.readOffset, layout.readSize,
                                       layout.totalSize - layout.readSize, callbacks);
}

AsyncUploadRequestHandle AsyncTextureUpload::QueueAsyncTextureUpload(Texture& texture, int32_t mipSkip, bool notify)
{
    AsyncTextureUploadRequest* request = AcquireUploadRequest();
    if (!texture.FillAsyncUploadRequest(*request, mipSkip, notify))
    {
        // The texture declined, so nothing is queued and the request goes back, reset, to the
        // pool.
        ReleaseUploadRequest(request);
        return AsyncUploadRequestHandle();
    }
    return QueueFilledAsyncTextureUpload(*request);
}

AsyncUploadRequestHandle AsyncTextureUpload::QueueAsyncTextureDelete(uint32_t textureID, uint32_t secondTextureID,
                                                                     const AsyncUploadRequestHandle& upload, bool freeIDs)
{
    using namespace AsyncTextureUploadCpp;
    AsyncUploadManager* manager = GetAsyncUploadManager();
    // Checked before a request is taken, so there is none to give back on this path.
    if (manager == nullptr)
        return AsyncUploadRequestHandle();
    AsyncTextureDeleteRequest* request = AcquireDeleteRequest();
    request->upload = upload;
    request->textureIDs[0] = textureID;
    request->textureIDs[1] = secondTextureID;
    request->freeIDs = freeIDs;
    AsyncUploadCallbacks callbacks{nullptr, &DeleteTextureCallback, request};
    // There are no bytes to read and no read callback, so the command consists of
    // DeleteTextureCallback alone, which releases the request once the textures are gone.
    return manager->QueueUploadCommand("", 0, 0, 0, callbacks);
}
