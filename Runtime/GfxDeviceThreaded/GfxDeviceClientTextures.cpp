// The client's texture operations: the six uploads, deletion, the unregistration of native textures,
// mip generation of render surfaces, the three copies, sparse textures and texture IDs; and the
// worker's replay of their commands. The client keeps no table of textures: IDs come from the
// texture-ID pool, which any thread may use, and everything else is carried to the worker in order.
// Uploads and copies are one-shot work: a display list recorded around one is not kept.
#include "Runtime/GfxDeviceThreaded/GfxDeviceClient.h"

#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDeviceThreaded/GfxDeviceWorker.h"
#include "Runtime/Threads/ThreadedStreamBuffer.h"

namespace GfxDeviceClientTexturesCpp
{
// The conversion is modulo 2^32 and loses nothing: an x of -1 travels as 0xFFFFFFFF, and the
// replay's cast back to int32_t gives -1 again. Offsets and levels may therefore be negative on
// their way through the stream.
uint32_t Word(int32_t value)
{
    return static_cast<uint32_t>(value);
}

uint64_t JoinWords(uint32_t low, uint32_t high)
{
    // The high word is widened before the shift, as shifting a 32-bit value by 32 is undefined.
    // Low 5 and high 2 give 0x0000000200000005.
    return static_cast<uint64_t>(low) | (static_cast<uint64_t>(high) << 32);
}

// Null pixels have nothing to copy: they go as a null address, which the device receives as it is.
uint32_t ByAddressIfNull(const void* data, uint32_t flags)
{
    // The other flag bits are kept. Callers must use the returned value both in the record and for
    // WriteBufferData: the worker decides from the recorded flags whether an address or a block of
    // bytes follows, and a mismatch would put its reader out of step.
    return data == nullptr ? (flags | kGfxDataByAddress) : flags;
}
} // namespace GfxDeviceClientTexturesCpp

// The uploads and copies record whenever the client is threaded (the worker runs them in order with
// the draws, also while this thread owns the device) or records a display list.
#define QUARN_TEXTURE_FORWARD(call)                                                                                    \
    if (!m_Threaded && !m_Serialize)                                                                                   \
        return m_RealDevice->call;                                                                                     \
    MarkRecordingOneShot()

// --- texture IDs: the pool's, on the calling thread ---

TextureID GfxDeviceClient::AllocTextureID()
{
    // The qualified name calls the base class's version; without it the method would call itself
    // without end.
    return GfxDevice::AllocTextureID();
}

void GfxDeviceClient::FreeTextureID(TextureID texture)
{
    // This takes effect at once, not in command order, so commands that name the ID may still be
    // waiting for the worker when it goes back to the pool.
    GfxDevice::FreeTextureID(texture);
}

// --- uploads ---

// 36 bytes: the texture, dimension, data size, width, height, format, mip count, the upload flags
// (the 64-bit argument's low half, which carries them) and the colour space.
void GfxDeviceClient::UploadTexture2D(TextureID texture, int32_t dim, const void* data, uint32_t dataSize,
                                      int32_t width, int32_t height, int32_t format, int32_t mipCount,
                                      uint64_t uploadFlags, int32_t colorSpace)
{
    using namespace GfxDeviceClientTexturesCpp;
    // The macro contains a return: what follows runs only for a threaded or recording client. On
    // the direct path the arguments go through unchanged, so null data gets no by-address flag
    // there.
    QUARN_TEXTURE_FORWARD(
        UploadTexture2D(texture, dim, data, dataSize, width, height, format, mipCount, uploadFlags, colorSpace));
    const uint32_t flags = ByAddressIfNull(data, static_cast<uint32_t>(uploadFlags));
    // The order is fixed: command ID, record, then data. The stream does not label its parts, and
    // the worker reads them back in exactly this sequence.
    WriteCommand(GfxCommand::UploadTexture2D);
    WritePayload(GfxCmdUploadTexture2D{{{texture.m_ID, Word(dim), dataSize, Word(width), Word(height), Word(format),
                                         Word(mipCount), flags, Word(colorSpace)}}});
    // The size passed here must be the one in the record. The worker compares that size with the
    // stream's largest in-place size to learn whether the block was written whole or in chunks.
    WriteBufferData(data, dataSize, (flags & kGfxDataByAddress) != 0);
}

// 36 bytes: the texture, data size, mip level, x, y, width, height, the format (the 64-bit argument's
// low half: formats are 32-bit) and the colour space. The operation takes no upload flags: the data
// is always copied.
void GfxDeviceClient::UploadTextureSubData2D(TextureID texture, const void* data, uint32_t dataSize, int32_t mipLevel,
                                             int32_t x, int32_t y, int32_t width, int32_t height, uint64_t format,
                                             int32_t colorSpace)
{
    using namespace GfxDeviceClientTexturesCpp;
    QUARN_TEXTURE_FORWARD(
        UploadTextureSubData2D(texture, data, dataSize, mipLevel, x, y, width, height, format, colorSpace));
    // Null data forces the size to 0 whatever the caller gave: null with 4096 is recorded as 0,
    // and the device then receives null and 0. A non-null pointer with size 0 also arrives as
    // null.
    const uint32_t size = data != nullptr ? dataSize : 0u;
    WriteCommand(GfxCommand::UploadTextureSubData2D);
    WritePayload(GfxCmdUploadTextureSubData2D{{{texture.m_ID, size, Word(mipLevel), Word(x), Word(y), Word(width),
                                                Word(height), static_cast<uint32_t>(format), Word(colorSpace)}}});
    // With size 0 not even an address is written, which matches the worker's test of the same
    // word. As no data call follows the record in that case, the commands are submitted here.
    if (size > 0)
        WriteBufferData(data, size, false);
    else
        SubmitCommands();
}

void GfxDeviceClient::UploadTextureCube(TextureID texture, const void* data, uint32_t dataSize, uint32_t faceDataSize,
                                        int32_t size, int32_t format, int32_t mipCount, uint32_t uploadFlags)
{
    using namespace GfxDeviceClientTexturesCpp;
    QUARN_TEXTURE_FORWARD(
        UploadTextureCube(texture, data, dataSize, faceDataSize, size, format, mipCount, uploadFlags));
    const uint32_t flags = ByAddressIfNull(data, uploadFlags);
    WriteCommand(GfxCommand::UploadTextureCube);
    // Both sizes travel, but only dataSize tells how many bytes follow the record; faceDataSize is
    // just handed on to the device and must agree with the layout of the data.
    WritePayload(GfxCmdUploadTextureCube{
        {{texture.m_ID, dataSize, faceDataSize, Word(size), Word(format), Word(mipCount), flags}}});
    WriteBufferData(data, dataSize, (flags & kGfxDataByAddress) != 0);
}

// The 64-bit argument: the mip count in its low half, the upload flags in its high half.
void GfxDeviceClient::UploadTexture3D(TextureID texture, const void* data, uint32_t dataSize, int32_t width,
                                      int32_t height, int32_t depth, int32_t format, uint64_t mipCountAndFlags)
{
    using namespace GfxDeviceClientTexturesCpp;
    QUARN_TEXTURE_FORWARD(UploadTexture3D(texture, data, dataSize, width, height, depth, format, mipCountAndFlags));
    // For an argument of 0x0000000200000005 the shift yields flags 2, and the plain cast in the
    // record below yields 5 mips. They are stored as separate words so that the by-address bit can
    // be added to the flags alone; the worker joins them again.
    const uint32_t flags = ByAddressIfNull(data, static_cast<uint32_t>(mipCountAndFlags >> 32));
    WriteCommand(GfxCommand::UploadTexture3D);
    WritePayload(GfxCmdUploadTexture3D{{{texture.m_ID, dataSize, Word(width), Word(height), Word(depth), Word(format),
                                         static_cast<uint32_t>(mipCountAndFlags), flags}}});
    WriteBufferData(data, dataSize, (flags & kGfxDataByAddress) != 0);
}

void GfxDeviceClient::UploadTexture2DArray(TextureID texture, const void* data, size_t sliceSize, int32_t width,
                                           int32_t height, int32_t sliceCount, int32_t format, int32_t mipCount,
                                           uint32_t uploadFlags)
{
    using namespace GfxDeviceClientTexturesCpp;
    QUARN_TEXTURE_FORWARD(
        UploadTexture2DArray(texture, data, sliceSize, width, height, sliceCount, format, mipCount, uploadFlags));
    const uint32_t flags = ByAddressIfNull(data, uploadFlags);
    WriteCommand(GfxCommand::UploadTexture2DArray);
    GfxCmdUploadTexture2DArray upload;
    // The slice size is a size_t and has its own field instead of a 32-bit word, so this record
    // has named members where the other uploads use a plain word array.
    upload.record = {texture.m_ID,     sliceSize,    Word(width),    Word(height),
                     Word(sliceCount), Word(format), Word(mipCount), flags};
    WritePayload(upload);
    // The byte count is not stored; both sides derive it from the same two record fields and must
    // keep the same formula. Six slices of 1024 bytes make 6144. The mip count plays no part, so
    // sliceSize has to cover all the mips of a slice.
    WriteBufferData(data, upload.record.sliceSize * upload.record.sliceCount, (flags & kGfxDataByAddress) != 0);
}

void GfxDeviceClient::UploadTextureCubeArray(TextureID texture, const void* data, size_t faceSize, int32_t size,
                                             int32_t cubeCount, int32_t format, int32_t mipCount, uint32_t uploadFlags)
{
    using namespace GfxDeviceClientTexturesCpp;
    QUARN_TEXTURE_FORWARD(
        UploadTextureCubeArray(texture, data, faceSize, size, cubeCount, format, mipCount, uploadFlags));
    const uint32_t flags = ByAddressIfNull(data, uploadFlags);
    WriteCommand(GfxCommand::UploadTextureCubeArray);
    GfxCmdUploadTextureCubeArray upload;
    upload.record = {texture.m_ID, faceSize, Word(size), Word(cubeCount), Word(format), Word(mipCount), flags};
    WritePayload(upload);
    // A cube has 6 faces, so 2 cubes with 256 bytes a face make 3072 bytes. The worker repeats
    // this product to find the end of the block, so a change here needs the same change there.
    WriteBufferData(data, upload.record.faceSize * upload.record.cubeCount * 6, (flags & kGfxDataByAddress) != 0);
}

// --- deletion, native textures, mips ---

void GfxDeviceClient::DeleteTexture(TextureID texture)
{
    // Geometry written for this frame may still sample the texture.
    SyncMainGfxDeviceGeometryJobs();
    // Only m_Serialize is tested, unlike the uploads: a threaded client that is not recording at
    // the moment calls the device directly on this thread.
    if (!m_Serialize)
        return m_RealDevice->DeleteTexture(texture);
    WriteCommand(GfxCommand::DeleteTexture, GfxCmdUInt{texture.m_ID});
    SubmitCommands();
}

void GfxDeviceClient::UnregisterNativeTexture(TextureID texture)
{
    if (!m_Serialize)
        return m_RealDevice->UnregisterNativeTexture(texture);
    WriteCommand(GfxCommand::UnregisterNativeTexture, GfxCmdUInt{texture.m_ID});
    SubmitCommands();
}

void GfxDeviceClient::GenerateMips(RenderSurfaceBase* surface)
{
    // The direct call translates the client's surface to the real one right here, while the
    // recorded command carries the client's own surface.
    if (!m_Serialize)
        return m_RealDevice->GenerateMips(RealSurfaceOf(surface));
    // The worker looks up the real surface only when it reaches this command, after those recorded
    // before it. The client's surface object must therefore still exist at that time.
    WriteCommand(GfxCommand::GenerateMips, GfxCmdAddress{surface});
    SubmitCommands();
}

// --- copies: the arguments in order, the record's remaining words 0 ---

void GfxDeviceClient::CopyTexture(TextureID source, TextureID destination)
{
    QUARN_TEXTURE_FORWARD(CopyTexture(source, destination));
    WriteCommand(GfxCommand::CopyTexture, GfxCmdCopyTexture{{{source.m_ID, destination.m_ID}}});
    SubmitCommands();
}

void GfxDeviceClient::CopyTextureElement(TextureID source, int32_t sourceElement, int32_t sourceMip,
                                         TextureID destination, int32_t destinationElement, int32_t destinationMip)
{
    using namespace GfxDeviceClientTexturesCpp;
    QUARN_TEXTURE_FORWARD(
        CopyTextureElement(source, sourceElement, sourceMip, destination, destinationElement, destinationMip));
    WriteCommand(GfxCommand::CopyTextureElement);
    // The source takes words 0 to 2 and the destination words 3 to 5. The replay picks them by
    // index, so the two lists have to change together.
    WritePayload(GfxCmdCopyTextureElement{{{source.m_ID, Word(sourceElement), Word(sourceMip), destination.m_ID,
                                            Word(destinationElement), Word(destinationMip)}}});
    SubmitCommands();
}

void GfxDeviceClient::CopyTextureRegion(TextureID source, int32_t sourceElement, int32_t sourceMip, int32_t sourceX,
                                        int32_t sourceY, int32_t width, int32_t height, TextureID destination,
                                        int32_t destinationElement, int32_t destinationMip, int32_t destinationX,
                                        int32_t destinationY)
{
    using namespace GfxDeviceClientTexturesCpp;
    QUARN_TEXTURE_FORWARD(CopyTextureRegion(source, sourceElement, sourceMip, sourceX, sourceY, width, height,
                                            destination, destinationElement, destinationMip, destinationX,
                                            destinationY));
    WriteCommand(GfxCommand::CopyTextureRegion);
    // Width and height appear once, at words 5 and 6, and hold for both sides of the copy; the
    // destination starts at word 7.
    WritePayload(GfxCmdCopyTextureRegion{
        {{source.m_ID, Word(sourceElement), Word(sourceMip), Word(sourceX), Word(sourceY), Word(width), Word(height),
          destination.m_ID, Word(destinationElement), Word(destinationMip), Word(destinationX), Word(destinationY)}}});
    SubmitCommands();
}

// --- sparse textures ---

void GfxDeviceClient::CreateSparseTexture(TextureID texture, int32_t width, int32_t height, int32_t format,
                                          int32_t mipCount, int32_t& tileWidth, int32_t& tileHeight)
{
    using namespace GfxDeviceClientTexturesCpp;
    // The caller needs the tile size on return, so recording alone is not enough: this path also
    // waits for the worker's answer.
    if (!RecordsAndWaits())
        return m_RealDevice->CreateSparseTexture(texture, width, height, format, mipCount, tileWidth, tileHeight);
    // The worker stores the tile size here before it signals; a device that leaves it gives 1 x 1.
    int32_t tile[2] = {1, 1};
    // The record holds the address of the local tile array. A display list replayed later would
    // write into a stack frame that is gone, so the recording must not be kept.
    MarkRecordingOneShot();
    RecordAndWait(
        [&]
        {
            WriteCommand(GfxCommand::CreateSparseTexture);
            GfxCmdCreateSparseTexture create;
            create.record = {{texture.m_ID, Word(width), Word(height), Word(format), Word(mipCount)}, tile};
            WritePayload(create);
        });
    // The caller's references are written on this thread after the wait; the worker only ever sees
    // the local array.
    tileWidth = tile[0];
    tileHeight = tile[1];
}

void GfxDeviceClient::UploadSparseTextureTile(TextureID texture, int32_t tileX, int32_t tileY, int32_t mip,
                                              const void* data, int32_t dataSize, int32_t rowPitch)
{
    using namespace GfxDeviceClientTexturesCpp;
    if (!m_Serialize)
        return m_RealDevice->UploadSparseTextureTile(texture, tileX, tileY, mip, data, dataSize, rowPitch);
    MarkRecordingOneShot();
    // The sign is tested before the cast: a size of -16 becomes 0, where a bare cast would
    // announce 4294967280 bytes to the worker.
    const uint32_t size = data != nullptr && dataSize > 0 ? static_cast<uint32_t>(dataSize) : 0u;
    WriteCommand(GfxCommand::UploadSparseTextureTile);
    WritePayload(
        GfxCmdUploadSparseTextureTile{{{texture.m_ID, Word(tileX), Word(tileY), Word(mip), size, Word(rowPitch)}}});
    if (size > 0)
        WriteBufferData(data, size, false);
    else
        SubmitCommands();
}

bool GfxDeviceClient::SupportsTextureStreaming() const
{
    // A threaded client answers yes without asking the real device; only an unthreaded one passes
    // the question on.
    return m_Threaded || m_RealDevice->SupportsTextureStreaming();
}

bool GfxDeviceClient::SupportsAsyncTextureResources() const
{
    return m_RealDevice->SupportsAsyncTextureResources();
}

#undef QUARN_TEXTURE_FORWARD

// --- the worker's replay ---

bool GfxDeviceWorker::ExecuteTextureCommand(GfxCommand command, ThreadedStreamBuffer& queue)
{
    using GfxDeviceClientTexturesCpp::JoinWords;
    GfxDevice& device = *m_RealDevice;
    // The inverse of Word, restoring negative arguments.
    const auto i32 = [](uint32_t word) { return static_cast<int32_t>(word); };
    switch (command)
    {
    case GfxCommand::UploadTexture2D:
    {
        // The record is copied out of the stream, and w points into that copy. ReadDataBlock may
        // release the read position, after which the writer can reuse the room the record came
        // from.
        const auto words = GfxReadPayload<GfxCmdUploadTexture2D>(queue).record;
        const uint32_t* w = words.w;
        const void* data = ReadDataBlock(queue, w[2], (w[7] & kGfxDataByAddress) != 0);
        device.UploadTexture2D(TextureID(w[0]), i32(w[1]), data, w[2], i32(w[3]), i32(w[4]), i32(w[5]), i32(w[6]), w[7],
                               i32(w[8]));
        // The release comes after the device call because the data lies in the stream's own memory
        // or in the worker's temporary buffer, and this gives up both.
        ReleaseDataBlock(queue);
        return true;
    }
    case GfxCommand::UploadTextureSubData2D:
    {
        const auto words = GfxReadPayload<GfxCmdUploadTextureSubData2D>(queue).record;
        const uint32_t* w = words.w;
        // The size word alone decides whether a block follows. Reading one for size 0 would
        // consume bytes of the next command.
        const void* data = w[1] > 0 ? ReadDataBlock(queue, w[1], false) : nullptr;
        device.UploadTextureSubData2D(TextureID(w[0]), data, w[1], i32(w[2]), i32(w[3]), i32(w[4]), i32(w[5]),
                                      i32(w[6]), w[7], i32(w[8]));
        if (w[1] > 0)
            ReleaseDataBlock(queue);
        return true;
    }
    case GfxCommand::UploadTextureCube:
    {
        const auto words = GfxReadPayload<GfxCmdUploadTextureCube>(queue).record;
        const uint32_t* w = words.w;
        const void* data = ReadDataBlock(queue, w[1], (w[6] & kGfxDataByAddress) != 0);
        device.UploadTextureCube(TextureID(w[0]), data, w[1], w[2], i32(w[3]), i32(w[4]), i32(w[5]), w[6]);
        ReleaseDataBlock(queue);
        return true;
    }
    case GfxCommand::UploadTexture3D:
    {
        const auto words = GfxReadPayload<GfxCmdUploadTexture3D>(queue).record;
        const uint32_t* w = words.w;
        const void* data = ReadDataBlock(queue, w[1], (w[7] & kGfxDataByAddress) != 0);
        device.UploadTexture3D(TextureID(w[0]), data, w[1], i32(w[2]), i32(w[3]), i32(w[4]), i32(w[5]),
                               JoinWords(w[6], w[7]));
        ReleaseDataBlock(queue);
        return true;
    }
    case GfxCommand::UploadTexture2DArray:
    {
        const GfxCmdUploadTexture2DArray::Rec upload = GfxReadPayload<GfxCmdUploadTexture2DArray>(queue).record;
        const void* data =
            ReadDataBlock(queue, upload.sliceSize * upload.sliceCount, (upload.flags & kGfxDataByAddress) != 0);
        device.UploadTexture2DArray(TextureID(upload.texture), data, upload.sliceSize, i32(upload.width),
                                    i32(upload.height), i32(upload.sliceCount), i32(upload.format),
                                    i32(upload.mipCount), upload.flags);
        ReleaseDataBlock(queue);
        return true;
    }
    case GfxCommand::UploadTextureCubeArray:
    {
        const GfxCmdUploadTextureCubeArray::Rec upload = GfxReadPayload<GfxCmdUploadTextureCubeArray>(queue).record;
        // The count is not in the record, so it is worked out as on the client: face size times
        // cubes times 6.
        const void* data =
            ReadDataBlock(queue, upload.faceSize * upload.cubeCount * 6, (upload.flags & kGfxDataByAddress) != 0);
        device.UploadTextureCubeArray(TextureID(upload.texture), data, upload.faceSize, i32(upload.size),
                                      i32(upload.cubeCount), i32(upload.format), i32(upload.mipCount), upload.flags);
        ReleaseDataBlock(queue);
        return true;
    }
    case GfxCommand::DeleteTexture:
        // Commands without a data block do not release the read position themselves; the worker's
        // loop does so once per batch.
        device.DeleteTexture(TextureID(GfxReadPayload<GfxCmdUInt>(queue).value));
        return true;
    case GfxCommand::UnregisterNativeTexture:
        device.UnregisterNativeTexture(TextureID(GfxReadPayload<GfxCmdUInt>(queue).value));
        return true;
    case GfxCommand::GenerateMips:
        device.GenerateMips(
            RealSurfaceOf(static_cast<const RenderSurfaceBase*>(GfxReadPayload<GfxCmdAddress>(queue).address)));
        return true;
    case GfxCommand::CopyTexture:
    {
        const auto words = GfxReadPayload<GfxCmdCopyTexture>(queue).record;
        const uint32_t* w = words.w;
        device.CopyTexture(TextureID(w[0]), TextureID(w[1]));
        return true;
    }
    case GfxCommand::CopyTextureElement:
    {
        const auto words = GfxReadPayload<GfxCmdCopyTextureElement>(queue).record;
        const uint32_t* w = words.w;
        device.CopyTextureElement(TextureID(w[0]), i32(w[1]), i32(w[2]), TextureID(w[3]), i32(w[4]), i32(w[5]));
        return true;
    }
    case GfxCommand::CopyTextureRegion:
    {
        const auto words = GfxReadPayload<GfxCmdCopyTextureRegion>(queue).record;
        const uint32_t* w = words.w;
        device.CopyTextureRegion(TextureID(w[0]), i32(w[1]), i32(w[2]), i32(w[3]), i32(w[4]), i32(w[5]), i32(w[6]),
                                 TextureID(w[7]), i32(w[8]), i32(w[9]), i32(w[10]), i32(w[11]));
        return true;
    }
    case GfxCommand::CreateSparseTexture:
    {
        const GfxCmdCreateSparseTexture::Rec sparse = GfxReadPayload<GfxCmdCreateSparseTexture>(queue).record;
        const uint32_t* v = sparse.values;
        // The device writes the tile size through references straight into the waiting client's
        // array. If it writes nothing, the 1 x 1 stored there beforehand remains.
        device.CreateSparseTexture(TextureID(v[0]), i32(v[1]), i32(v[2]), i32(v[3]), i32(v[4]), sparse.result[0],
                                   sparse.result[1]);
        // This must stay the last step: once signalled, the client may return and its array ceases
        // to exist, so sparse.result must not be touched afterwards.
        m_SignalSemaphore.Signal();
        return true;
    }
    case GfxCommand::UploadSparseTextureTile:
    {
        const auto words = GfxReadPayload<GfxCmdUploadSparseTextureTile>(queue).record;
        const uint32_t* w = words.w;
        const void* data = w[4] > 0 ? ReadDataBlock(queue, w[4], false) : nullptr;
        device.UploadSparseTextureTile(TextureID(w[0]), i32(w[1]), i32(w[2]), i32(w[3]), data, i32(w[4]), i32(w[5]));
        if (w[4] > 0)
            ReleaseDataBlock(queue);
        return true;
    }
    default:
        // Nothing has been read from the queue here, so the payload is still intact for whoever
        // handles the command. Each case above that returns true has consumed its whole payload
        // and any data block.
        return false;
    }
}
