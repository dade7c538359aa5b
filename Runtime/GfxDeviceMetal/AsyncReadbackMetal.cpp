// The Metal device's asynchronous readback: a request encodes a blit of a compute buffer's byte
// range, or of a texture region slice by slice (a volume in one copy), into a shared Metal buffer
// of exactly the region's size, and commits; the command buffer's completion handler copies the
// bytes (or converts each slice's pixels into the destination format) into the record's
// destination and marks the record done. Records come from the device's "AsyncDataPool".
//
// Threads: requests on the device's thread; the handlers on the Metal completion thread write only
// the destination and the status word, which the wait reads spinning with sched_yield.
#include "Runtime/GfxDeviceMetal/GfxDeviceMetal.h"

#include "Runtime/GfxDevice/GfxAsyncReadbackData.h"
#include "Runtime/GfxDevice/GraphicsFormat.h"
#include "Runtime/GfxDeviceMetal/BufferMetal.h"
#include "Runtime/GfxDeviceMetal/FormatTablesMetal.h"
#include "Runtime/GfxDeviceMetal/MetalGlobals.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/Image/TextureFormat.h"
#include "Runtime/Utilities/MemoryPool.h"
#include "StandIns/Metal/Metal.h"

#include <sched.h>

#include <atomic>
#include <new>

namespace AsyncReadbackMetalCpp
{
// Multiplied by the record size to give the pool's bubble size in bytes.
constexpr uint32_t kBlocksPerBubble = 256;

// Adds no fields; it gives the pool its block size and is destroyed through the base class.
class AsyncReadbackDataMetal : public GfxAsyncReadbackData
{
};

// m_Status is a plain integer shared by two threads, so the accesses here go through an atomic
// view of it. The handler's release store pairs with the acquire load in UpdateAsyncReadback: a
// waiter that reads done also sees the destination bytes.
std::atomic_ref<int32_t> Status(GfxAsyncReadbackData& record)
{
    return std::atomic_ref<int32_t>(record.m_Status);
}

// A shared buffer of the given bytes (one reference), or null.
MTLBuffer* NewReadbackBuffer(size_t bytes)
{
    // The single reference passes to the completion handler, which releases it after copying the
    // bytes out.
    MTLDevice* device = GetMetalGlobals().device;
    return device != nullptr && bytes > 0 ? device->newBufferWithLength(bytes, 0) : nullptr;
}

// What the texture completion handler converts: per slice an image of width x height pixels of
// the source's readback format at contents + slice x image bytes, into the destination format.
struct TextureCopyOut
{
    // Captured by value in the handler, since the request it was filled from may be gone by the
    // time the GPU finishes.
    int32_t sourceFormat = 0;
    int32_t destinationFormat = 0;
    int32_t width = 0;
    int32_t height = 0;
    int32_t slices = 0;
    size_t row = 0;
    size_t image = 0;
};

void ConvertSlices(const TextureCopyOut& copy, uint8_t* contents, uint8_t* destination)
{
    // Destination rows are packed with no padding, so the slices together fill exactly the
    // destinationBytes that RequestAsyncReadback checked against the record's destination size.
    const int32_t destinationRow = GetTextureFormatRowBytes(copy.width, copy.destinationFormat);
    for (int32_t s = 0; s < copy.slices; ++s)
    {
        const ImageReference source{copy.sourceFormat, copy.width, copy.height, static_cast<int32_t>(copy.row),
                                    contents + static_cast<size_t>(s) * copy.image};
        const ImageReference target{copy.destinationFormat, copy.width, copy.height, destinationRow,
                                    destination + static_cast<size_t>(s) * static_cast<size_t>(destinationRow) *
                                                      static_cast<size_t>(copy.height)};
        BlitImage(target, source, ImageBlitMode::Copy);
    }
}

bool IsVolume(const MTLTexture& texture)
{
    return texture.textureType() == MTLTextureType::Type3D;
}

// Slices a request may address: a volume's depth at the mip times its array length, else the
// array length (six faces a cube).
uint32_t SliceCount(const MTLTexture& texture, int32_t mip)
{
    // A volume's depth halves with each mip and stops at 1: depth 32 gives 4 at mip 3, and at mip
    // 6 the shift gives 0, which becomes 1.
    if (IsVolume(texture))
        return std::max(1u, texture.depth() >> mip) * texture.arrayLength();
    return GetMetalTextureSliceCount(texture);
}
} // namespace AsyncReadbackMetalCpp

AsyncReadbackData* GfxDeviceMetal::CreateAsyncReadbackData()
{
    using namespace AsyncReadbackMetalCpp;
    // The pool is made on the first call, so a device that never reads back pays nothing for it.
    if (m_AsyncReadbackPool == nullptr)
        m_AsyncReadbackPool = std::make_unique<MemoryPool>(GetMemoryLabel(), "AsyncDataPool",
                                                           static_cast<uint32_t>(sizeof(AsyncReadbackDataMetal)),
                                                           static_cast<uint32_t>(sizeof(AsyncReadbackDataMetal)) *
                                                               kBlocksPerBubble,
                                                           16);
    void* block = m_AsyncReadbackPool->Allocate();
    return block != nullptr ? new (block) AsyncReadbackDataMetal() : nullptr;
}

void GfxDeviceMetal::DeleteAsyncReadbackData(AsyncReadbackData*& data)
{
    if (data == nullptr)
        return;
    // The completion handler of a request in flight still writes the record.
    UpdateAsyncReadback(data, true);
    // The record was built by placement new in pool memory, so its destructor is called by hand
    // before the block goes back to the pool.
    data->~GfxAsyncReadbackData();
    m_AsyncReadbackPool->Deallocate(data);
    data = nullptr;
}

void GfxDeviceMetal::UpdateAsyncReadback(AsyncReadbackData* data, bool wait)
{
    // Without wait there is nothing to do, because the completion handler sets the status by
    // itself. With it, the loop spins only while the status is pending; an idle or done record
    // returns at once.
    if (data == nullptr || !wait)
        return;
    std::atomic_ref<int32_t> status = AsyncReadbackMetalCpp::Status(*data);
    while (status.load(std::memory_order_acquire) == GfxAsyncReadbackData::kStatusPending)
        sched_yield();
}

void GfxDeviceMetal::RequestAsyncReadback(AsyncReadbackData* data, const AsyncReadbackRequest& request)
{
    using namespace AsyncReadbackMetalCpp;
    if (data == nullptr)
        return;
    // Metal allows one open encoder on a command buffer at a time, so the render pass must end
    // before a blit encoder can start.
    EndCurrentRenderPass(true);
    if (request.kind == AsyncReadbackSourceKind::Buffer)
    {
        RequestBufferReadback(*data, request);
        return;
    }
    if (request.kind != AsyncReadbackSourceKind::Texture)
    {
        Status(*data).store(GfxAsyncReadbackData::kStatusIdle, std::memory_order_release);
        return;
    }
    MetalTextureRecord* record = TexturesMetal::GetRecord(request.texture);
    MTLTexture* texture = record != nullptr ? record->texture : nullptr;
    if (texture == nullptr || request.mipIndex < 0 || static_cast<uint32_t>(request.mipIndex) >= texture->mipmapLevelCount())
        return;
    const uint32_t mip = static_cast<uint32_t>(request.mipIndex);
    const uint32_t mipWidth = std::max(1u, texture->width() >> mip), mipHeight = std::max(1u, texture->height() >> mip);
    // The region must lie inside the mip. A texture 256 wide is 64 wide at mip 2, so x 48 with
    // width 16 passes and width 17 is refused. The negative tests come first because the later
    // comparisons are unsigned. For z the limit is the slice count, not the height or width.
    if (request.x < 0 || request.y < 0 || request.z < 0 || request.width <= 0 || request.height <= 0 ||
        request.depth <= 0 || static_cast<uint32_t>(request.x + request.width) > mipWidth ||
        static_cast<uint32_t>(request.y + request.height) > mipHeight ||
        static_cast<uint32_t>(request.z + request.depth) > SliceCount(*texture, request.mipIndex))
        return;
    TextureCopyOut copy;
    copy.sourceFormat = GetReadbackTextureFormat(texture->pixelFormat());
    copy.destinationFormat = GetLegacyTextureFormat(request.graphicsFormat);
    copy.width = request.width;
    copy.height = request.height;
    copy.slices = request.depth;
    const int32_t bytesPerPixel = GetMetalBytesPerPixel(texture->pixelFormat());
    // Source rows are packed too: 10 x 5 pixels of 4 bytes give a row of 40 bytes and an image of
    // 200. A bytesPerPixel of zero or less makes these sizes meaningless, and the check below
    // returns before they are used.
    copy.row = static_cast<size_t>(bytesPerPixel) * static_cast<size_t>(request.width);
    copy.image = copy.row * static_cast<size_t>(request.height);
    // Measured in the destination format, which may need more or fewer bytes than the raw pixels
    // in the readback buffer.
    const size_t destinationBytes = static_cast<size_t>(GetTextureFormatRowBytes(copy.width, copy.destinationFormat)) *
                                    static_cast<size_t>(copy.height) * static_cast<size_t>(copy.slices);
    if (bytesPerPixel <= 0 || destinationBytes == 0 || data->m_Destination == nullptr ||
        destinationBytes > data->m_DestinationSize)
        return;
    MTLBuffer* readback = NewReadbackBuffer(copy.image * static_cast<size_t>(request.depth));
    // The encoder is requested only once the buffer exists, so a failed allocation opens no
    // encoder.
    MTLBlitCommandEncoder* blit = readback != nullptr ? m_Context.GetBlitEncoder() : nullptr;
    if (blit == nullptr)
    {
        MTLRelease(readback);
        return;
    }
    // The z here stays 0 because array slices and cube faces are chosen by the slice argument; a
    // volume has no such slices and puts request.z in its own origin.
    const MTLOrigin origin{static_cast<uint32_t>(request.x), static_cast<uint32_t>(request.y), 0};
    // Both branches leave the same layout, one image after another from offset 0, which
    // ConvertSlices expects. With z 2, depth 3 and images of 200 bytes, slices 2, 3 and 4 land at
    // 0, 200 and 400.
    if (IsVolume(*texture))
        blit->copyFromTexture(texture, 0, mip, {origin.x, origin.y, static_cast<uint32_t>(request.z)},
                              {static_cast<uint32_t>(request.width), static_cast<uint32_t>(request.height),
                               static_cast<uint32_t>(request.depth)},
                              readback, 0, copy.row, copy.image);
    else
        for (int32_t s = request.z; s < request.z + request.depth; ++s)
            blit->copyFromTexture(texture, static_cast<uint32_t>(s), mip, origin,
                                  {static_cast<uint32_t>(request.width), static_cast<uint32_t>(request.height), 1},
                                  readback, static_cast<size_t>(s - request.z) * copy.image, copy.row, copy.image);
    // Metal requires an encoder to be ended before its command buffer is committed.
    m_Context.EndBlitEncoder();
    GfxAsyncReadbackData* target = data;
    uint8_t* destination = static_cast<uint8_t*>(data->m_Destination);
    // Keeps the texture alive until the handler runs, even if its owner lets go of it first; the
    // handler drops this reference.
    texture->retain();
    // The handler must be added before the commit. It holds raw pointers to the record and the
    // destination, so both must outlive it; DeleteAsyncReadbackData waits for this reason.
    m_Context.GetCommandBuffer(true)->addCompletedHandler(
        [target, destination, copy, readback, texture](MTLCommandBuffer&)
        {
            ConvertSlices(copy, static_cast<uint8_t*>(readback->contents()), destination);
            readback->release();
            texture->release();
            // Done is stored last: from then on a waiter may read the destination or delete the
            // record, so the handler must not touch either afterwards.
            Status(*target).store(GfxAsyncReadbackData::kStatusDone, std::memory_order_release);
        });
    // Pending is set before the commit. Set afterwards, it could overwrite a done already stored
    // by a fast handler, and a wait would then spin forever.
    Status(*data).store(GfxAsyncReadbackData::kStatusPending, std::memory_order_release);
    m_Context.Commit(MetalCommitWait::None);
}

void GfxDeviceMetal::RequestBufferReadback(AsyncReadbackData& data, const AsyncReadbackRequest& request)
{
    using namespace AsyncReadbackMetalCpp;
    BufferMetal* buffer = FindComputeBuffer(GetComputeBufferIDValue(request.buffer));
    if (buffer == nullptr)
        return;
    // Marks the block as used in the current frame, so that a later Map of a dynamic buffer moves
    // to another block instead of writing over bytes this blit has yet to read.
    buffer->StampUse();
    const MetalScratchAllocation& block = buffer->GetAllocation();
    if (block.buffer == nullptr)
        return;
    // The readable size leaves out the counter header that a compute buffer keeps in front of its
    // data.
    const uint64_t size = buffer->GetBlockLength() - buffer->GetDataOffset();
    // The sum is made in 64 bits so that a large offset cannot wrap round and pass. Of 256
    // readable bytes, offset 240 with size 16 is accepted and size 17 is refused. A buffer has no
    // mips, so only index 0 is valid.
    if (request.mipIndex != 0 || request.size == 0 || static_cast<uint64_t>(request.offset) + request.size > size ||
        data.m_Destination == nullptr || request.size > data.m_DestinationSize)
        return;
    MTLBuffer* readback = NewReadbackBuffer(request.size);
    MTLBlitCommandEncoder* blit = readback != nullptr ? m_Context.GetBlitEncoder() : nullptr;
    if (blit == nullptr)
    {
        MTLRelease(readback);
        return;
    }
    // The source offset adds three parts: where the block starts in its Metal buffer, the counter
    // header, and the caller's offset into the data.
    blit->copyFromBuffer(block.buffer, size_t{block.offset} + buffer->GetDataOffset() + request.offset, readback, 0,
                         request.size);
    m_Context.EndBlitEncoder();
    GfxAsyncReadbackData* target = &data;
    void* destination = data.m_Destination;
    const uint32_t bytes = request.size;
    m_Context.GetCommandBuffer(true)->addCompletedHandler(
        [target, destination, bytes, readback](MTLCommandBuffer&)
        {
            // Buffer bytes are copied as they are, with no format conversion.
            std::memcpy(destination, readback->contents(), bytes);
            readback->release();
            Status(*target).store(GfxAsyncReadbackData::kStatusDone, std::memory_order_release);
        });
    // Pending comes before the commit here for the same reason as in the texture path.
    Status(data).store(GfxAsyncReadbackData::kStatusPending, std::memory_order_release);
    m_Context.Commit(MetalCommitWait::None);
}
