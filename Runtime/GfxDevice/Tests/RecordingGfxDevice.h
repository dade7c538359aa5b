/*
 * Appends what the device is asked to do to public lists and counters, which a test reads once the
 * code under test has run. The calls that fill, write or release a GfxBuffer first look it up in
 * m_Live through Find, and stop there with one misuse counted if it is not in the set. Compute
 * calls become text lines in computeLog, while bytes uploaded to compute buffers go to
 * computeUploads, where GetComputeBufferData and, through it, UpdateAsyncReadback find them again.
 * Misuse only raises a counter and does not stop the test, so a test has to compare misuses with
 * what it expects.
 */
#pragma once
// A graphics device for tests: the null device with its buffers in plain heap memory (so the
// sanitizer sees writes past a written range), and every misuse a real API would reject is counted:
// beginning a write on a buffer being written, ending a write that did not begin, releasing a
// buffer being written, touching a released one. The render-target calls (SetRenderTargetsImpl,
// Clear, both resolves), texture deletions and, once RecordGlobalTextures is called, the global
// textures the device sets are recorded in order in calls, with every texture's sampler state and
// 2D upload (its bytes copied). Buffer writes are counted per buffer and can be refused; CPU fences
// are numbered from 1 and recorded with their waits; compute-buffer uploads are copied; whether a
// program is active is the test's to say. UseRecordingDynamicVBO gives the device a dynamic vertex
// buffer that keeps every chunk it draws. The compute family (programs, constant buffers, resources,
// dispatches, counters and copies, random-write targets), the procedural draws and the GPU profile
// samples write one line a call into computeLog, with programs and constant buffers named by their
// creation number, so that two devices called alike log alike. Compute buffers read back (at once
// or asynchronously, a request completing at the next update) the bytes uploaded into them.
#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/GfxDevice/ComputeProgramResources.h"
#include "Runtime/GfxDevice/DynamicVBO.h"
#include "Runtime/GfxDevice/GfxAsyncReadbackData.h"
#include "Runtime/GfxDevice/GfxGlobalTextureHook.h"
#include "Runtime/GfxDevice/GfxTextureParams.h"
#include "Runtime/GfxDeviceNull/GfxDeviceNull.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

class RecordingGfxDevice : public GfxDeviceNull
{
public:
    // The device owns these from CreateBuffer until ReleaseBuffer or its own destruction; callers
    // see only the GfxBuffer base pointer.
    struct Buffer : GfxBuffer
    {
        // The vector is sized to exactly desc.size and starts as zeros, so one byte past the end
        // lies outside the vector's elements.
        explicit Buffer(const GfxBufferDesc& desc) : GfxBuffer(desc), bytes(desc.size) {}
        std::vector<unsigned char> bytes;
        bool mapped = false;
        // Set by SetBufferData, even when that is given null data, and by UpdateBuffer. A write
        // through BeginBufferWrite leaves it alone.
        bool initialised = false;
        // Counts granted writes only; a write turned down by refuseWrites does not reach it.
        int writesBegun = 0;
        int writesEnded = 0;
        size_t lastCommitted = 0; // bytes the last ended write committed
    };

    // A drawn chunk of the recording dynamic vertex buffer, its vertices copied.
    struct DrawnChunk
    {
        int32_t renderMode = -1;
        uint32_t vertexStride = 0;
        uint32_t vertexCount = 0;
        VertexDeclaration* declaration = nullptr;
        std::vector<unsigned char> vertices;
    };

    // One DrawBuffers call, its arguments copied.
    struct BufferDraw
    {
        // The buffer pointers are kept for comparing only. The buffers may have been released
        // since the draw, so ask IsLive before dereferencing one.
        GfxBuffer* indexBuffer = nullptr;
        GfxPrimitiveType topology = GfxPrimitiveType::Triangles;
        std::vector<GfxBuffer*> vertexBuffers;
        std::vector<uint32_t> strides;
        std::vector<DrawBuffersRange> ranges;
        VertexDeclaration* declaration = nullptr;
    };

    // Chunks in heap memory of exactly the size asked; a refused chunk is counted.
    class RecordingDynamicVBO : public DynamicVBO
    {
    public:
        // Keeps a reference to the device, whose counters and drawnChunks it updates, so it must
        // not be used after the device is gone.
        explicit RecordingDynamicVBO(RecordingGfxDevice& device) : m_Device(device) {}
        bool AcquireChunk(uint32_t vertexStride, uint32_t vertexCount, uint32_t indexStride, uint32_t indexCount,
                          GfxPrimitiveType renderMode, DynamicVBOChunkMemory& out) override
        {
            // Cleared before anything can fail, so a refused caller is left with an empty chunk
            // and not with the pointers of an earlier one.
            out = DynamicVBOChunkMemory();
            ++m_Device.chunksAsked;
            // Each refusal uses up one unit: with chunksToRefuse at 2 the next two calls return
            // false and the third succeeds. A refusal leaves the acquired state and the previous
            // chunk's vertices as they were.
            if (m_Device.chunksToRefuse > 0)
            {
                --m_Device.chunksToRefuse;
                return false;
            }
            // Acquiring again before the release is counted, but the new chunk is still handed out
            // and takes the place of the old one.
            if (m_Acquired)
                ++m_Device.misuses;
            // The cast comes before the multiplication because a 32-bit product can wrap: 65536
            // times 65536 would give 0. The assignment reuses one vector, so pointers from an
            // earlier chunk must not be used after this.
            m_Vertices.assign(static_cast<size_t>(vertexStride) * vertexCount, 0);
            m_Indices.assign(indexCount, 0);
            out.vertices = m_Vertices.data();
            // data() of an empty vector need not be null, so a chunk without indices gets an
            // explicit null.
            out.indices = indexCount > 0 ? m_Indices.data() : nullptr;
            // The inherited m_LastChunk is what ReleaseChunk checks its counts against and what
            // DrawChunk copies from, so the sizes have to be recorded for each chunk handed out.
            RecordAcquiredChunk(vertexStride, vertexCount, indexStride, indexCount, renderMode);
            m_Acquired = true;
            m_Released = false;
            return true;
        }
        void ReleaseChunk(uint32_t vertexCount, uint32_t indexCount) override
        {
            // Fewer vertices or indices than acquired are fine, more are not: of 100 acquired
            // vertices, releasing 40 passes and releasing 101 is counted. The comparison comes
            // before RecordReleasedCounts is given the new counts.
            if (!m_Acquired || vertexCount > m_LastChunk.vertexCount || indexCount > m_LastChunk.indexCount)
                ++m_Device.misuses;
            RecordReleasedCounts(vertexCount, indexCount);
            m_Acquired = false;
            m_Released = true;
            ++m_Device.chunksReleased;
        }
        void DrawChunk(VertexDeclaration* declaration) override
        {
            // A chunk has to be released before it is drawn. m_Released stays set after the draw,
            // so the same chunk can be drawn repeatedly, each time adding an entry to drawnChunks.
            if (!m_Released)
                ++m_Device.misuses;
            DrawnChunk drawn;
            drawn.renderMode = m_LastChunk.renderMode;
            drawn.vertexStride = m_LastChunk.vertexStride;
            drawn.vertexCount = m_LastChunk.vertexCount;
            drawn.declaration = declaration;
            // Copied because the next AcquireChunk overwrites m_Vertices. With a stride of 16 and
            // 3 vertices, the first 48 bytes are kept.
            drawn.vertices.assign(m_Vertices.begin(),
                                  m_Vertices.begin() + static_cast<size_t>(drawn.vertexStride) * drawn.vertexCount);
            m_Device.drawnChunks.push_back(drawn);
        }
        void RecycleBuffers() override {}

    private:
        RecordingGfxDevice& m_Device;
        std::vector<unsigned char> m_Vertices;
        std::vector<uint16_t> m_Indices;
        // Both flags are false until the first chunk; after that acquiring sets this one and
        // clears m_Released, and releasing does the reverse.
        bool m_Acquired = false;
        bool m_Released = false;
    };

    // One upload of SetComputeBufferData.
    struct ComputeUpload
    {
        // Serves as the key by which GetComputeBufferData picks a buffer's uploads; it is
        // compared, not dereferenced.
        ComputeBufferID* buffer = nullptr;
        size_t offset = 0;
        std::vector<unsigned char> bytes;
    };

    // One recorded call; the fields of its kind are set.
    struct Call
    {
        enum class Kind
        {
            SetRenderTargets,
            Clear,
            ResolveColor,
            ResolveDepth,
            DeleteTexture,
            GlobalTexture,
            SetTextureParams,
            UploadTexture2D,
        };
        // Decides which of the fields below carry meaning. The others keep their defaults, so read
        // a field only after checking the kind or filtering with CallsOf.
        Kind kind = Kind::SetRenderTargets;
        RenderTargetSetup targets;                 // SetRenderTargets
        uint32_t clearFlags = 0;                   // Clear
        ColorRGBAf clearColor{0.0f, 0.0f, 0.0f, 0.0f};
        float clearDepth = 0.0f;
        uint32_t clearStencil = 0;
        RenderSurfaceBase* source = nullptr;       // resolves
        RenderSurfaceBase* destination = nullptr;
        int32_t propertyID = -1;                   // GlobalTexture
        TextureID texture;                         // GlobalTexture, DeleteTexture
        TextureDimension dimension = kTexDimNone;  // GlobalTexture
        GfxTextureParams params;                   // SetTextureParams (texture too)
        int32_t width = 0;                         // UploadTexture2D (texture too)
        int32_t height = 0;
        int32_t format = 0;
        int32_t mipCount = 0;
        uint64_t uploadFlags = 0;
        std::vector<unsigned char> bytes;
    };

    RecordingGfxDevice() { SetSupportsPreMappedBuffers(true); }
    ~RecordingGfxDevice() override
    {
        // Another device may have called RecordGlobalTextures since. Only the current recorder
        // removes the hook, so destroying an older device does not stop the newer one from
        // recording.
        if (s_GlobalTextureRecorder == this)
        {
            SetGfxGlobalTextureHook(nullptr);
            s_GlobalTextureRecorder = nullptr;
        }
        // Runs here, while m_Live and the overrides of this class still exist: a callback that
        // releases its buffers reaches ReleaseBuffer, which takes them out of m_Live. The loop
        // then frees only what nobody released, without adding to released.
        NotifyShutdown();
        for (GfxBuffer* buffer : m_Live)
            delete buffer;
    }

    GfxBuffer* CreateBuffer(const GfxBufferDesc& desc) override
    {
        ++created;
        Buffer* buffer = new Buffer(desc);
        m_Live.insert(buffer);
        return buffer;
    }
    void SetBufferData(GfxBuffer* buffer, const void* data, size_t size) override
    {
        if (Buffer* b = Find(buffer))
        {
            // Copies the smaller of the two sizes to the start of the buffer: 100 bytes offered to
            // a buffer of 64 store 64, and 16 bytes leave the remaining 48 unchanged. Null data
            // skips the copy but still marks the buffer as initialised.
            if (data != nullptr)
                memcpy(b->bytes.data(), data, size < b->bytes.size() ? size : b->bytes.size());
            b->initialised = true;
        }
    }
    void UpdateBuffer(GfxBuffer* buffer, const void* data) override
    {
        if (Buffer* b = Find(buffer))
            b->initialised = true;
    }
    void* BeginBufferWrite(GfxBuffer* buffer, size_t offset, size_t size) override
    {
        Buffer* b = Find(buffer);
        if (b == nullptr)
            return nullptr;
        // Tested after Find, so an unknown buffer counts as misuse even while writes are refused.
        // A refused write changes neither maps nor the mapped flag, so the caller must not end it:
        // EndBufferWrite would count that as misuse.
        if (refuseWrites)
        {
            ++refusedWrites;
            return nullptr;
        }
        ++maps;
        ++b->writesBegun;
        if (b->mapped)
            ++misuses; // a real API refuses to map a mapped buffer
        b->mapped = true;
        // Written as a subtraction because offset plus size could wrap. The first test keeps the
        // subtraction from going below zero. For a buffer of 64 bytes, offset 48 with size 32 is
        // counted, as only 16 bytes remain.
        if (offset > b->bytes.size() || size > b->bytes.size() - offset)
            ++misuses;
        // Points straight into the buffer's own bytes, so what the caller writes is in place at
        // once and EndBufferWrite has nothing to copy.
        return b->bytes.data() + offset;
    }
    void EndBufferWrite(GfxBuffer* buffer, size_t bytesWritten) override
    {
        Buffer* b = Find(buffer);
        if (b == nullptr)
            return;
        // The counters and lastCommitted are updated before the mapped test, so an end without a
        // begin also shows in them, as one more unmap than maps.
        ++unmaps;
        ++b->writesEnded;
        b->lastCommitted = bytesWritten;
        if (!b->mapped)
            ++misuses;
        b->mapped = false;
    }
    void ReleaseBuffer(GfxBuffer* buffer) override
    {
        Buffer* b = Find(buffer);
        if (b == nullptr)
            return;
        ++released;
        // A buffer still being written is counted and then released all the same, so the rest of
        // the test sees it gone.
        if (b->mapped)
            ++misuses;
        // Erased before the delete, so m_Live holds no pointer to freed memory.
        m_Live.erase(b);
        delete b;
    }

    void SetRenderTargetsImpl(const RenderTargetSetup& setup) override
    {
        Call call;
        call.kind = Call::Kind::SetRenderTargets;
        call.targets = setup;
        calls.push_back(call);
        // Recorded first, then passed to the null device so that its own handling of the targets
        // still takes place.
        GfxDeviceNull::SetRenderTargetsImpl(setup);
    }
    void Clear(uint32_t clearFlags, const ColorRGBAf& color, float depth, uint32_t stencil) override
    {
        Call call;
        call.kind = Call::Kind::Clear;
        call.clearFlags = clearFlags;
        call.clearColor = color;
        call.clearDepth = depth;
        call.clearStencil = stencil;
        calls.push_back(call);
    }
    void ResolveColorSurface(RenderSurfaceHandle source, RenderSurfaceHandle destination) override
    {
        RecordResolve(Call::Kind::ResolveColor, source, destination);
    }
    void ResolveDepthSurface(RenderSurfaceHandle source, RenderSurfaceHandle destination) override
    {
        RecordResolve(Call::Kind::ResolveDepth, source, destination);
    }
    void DeleteTexture(TextureID texture) override
    {
        Call call;
        call.kind = Call::Kind::DeleteTexture;
        call.texture = texture;
        calls.push_back(call);
        GfxDeviceNull::DeleteTexture(texture);
    }
    void SetTextureParams(TextureID texture, const GfxTextureParams& params) override
    {
        Call call;
        call.kind = Call::Kind::SetTextureParams;
        call.texture = texture;
        call.params = params;
        calls.push_back(call);
    }
    void UploadTexture2D(TextureID texture, int32_t dim, const void* data, uint32_t dataSize, int32_t width,
                         int32_t height, int32_t format, int32_t mipCount, uint64_t uploadFlags,
                         int32_t colorSpace) override
    {
        Call call;
        call.kind = Call::Kind::UploadTexture2D;
        call.texture = texture;
        call.width = width;
        call.height = height;
        call.format = format;
        call.mipCount = mipCount;
        call.uploadFlags = uploadFlags;
        const unsigned char* bytes = static_cast<const unsigned char*>(data);
        // Copied because the caller may free or reuse its memory after the call. data must point
        // at dataSize readable bytes.
        call.bytes.assign(bytes, bytes + dataSize);
        calls.push_back(call);
    }
    uint32_t InsertCPUFence() override
    {
        // Incremented before use, so the first fence is 1 and the list holds the numbers in the
        // order they were handed out.
        insertedFences.push_back(++m_LastFence);
        return m_LastFence;
    }
    // Returns at once, and also records a wait on a number that InsertCPUFence has not handed out.
    void WaitOnCPUFence(uint32_t fence) override { waitedFences.push_back(fence); }
    void SetComputeBufferData(ComputeBufferID* buffer, const void* data, size_t size, size_t offset) override
    {
        ComputeUpload upload;
        upload.buffer = buffer;
        upload.offset = offset;
        const unsigned char* bytes = static_cast<const unsigned char*>(data);
        upload.bytes.assign(bytes, bytes + size);
        // Appended and never merged with earlier uploads: the order of this list is what tells
        // GetComputeBufferData which bytes are newer. Unlike most of the compute calls, an upload
        // adds no line to computeLog.
        computeUploads.push_back(upload);
    }
    // The bytes of the newest upload to the buffer that covers the range (0xEE elsewhere).
    void GetComputeBufferData(ComputeBufferID* buffer, void* destination, size_t size, size_t offset) override
    {
        LogCompute("GetComputeBufferData %u %zu %zu", GetComputeBufferIDValue(buffer), size, offset);
        unsigned char* out = static_cast<unsigned char*>(destination);
        // Bytes that no upload covers come out as this fixed pattern, so a test can tell them from
        // uploaded data unless it uploads the same value.
        std::memset(out, 0xEE, size);
        // Goes from oldest to newest and decides byte by byte, so later uploads overwrite earlier
        // ones where they overlap. With 8 bytes uploaded at 0 and then 4 bytes at 4, reading 12
        // bytes from 0 gives bytes 0 to 3 of the first, the 4 of the second, and 4 bytes of 0xEE.
        for (const ComputeUpload& upload : computeUploads)
        {
            if (upload.buffer != buffer)
                continue;
            for (size_t i = 0; i < size; ++i)
            {
                // All positions are measured from the start of the compute buffer. The lower bound
                // must hold before upload.offset is subtracted, as the unsigned difference would
                // otherwise wrap.
                if (offset + i >= upload.offset && offset + i < upload.offset + upload.bytes.size())
                    out[i] = upload.bytes[offset + i - upload.offset];
            }
        }
    }
    // A request is pending until its readbackPolls-th update (or a waiting one), which completes it:
    // the destination gets the request's bytes as GetComputeBufferData reads them. With
    // failReadbacks set, that update fails it instead.
    void RequestAsyncReadback(AsyncReadbackData* data, const AsyncReadbackRequest& request) override
    {
        LogCompute("RequestAsyncReadback %u %u %u", GetComputeBufferIDValue(request.buffer), request.offset,
                   request.size);
        // The call is logged before this test, so a request with null data leaves a line but no
        // pending state.
        if (data == nullptr)
            return;
        // Asking again with the same data replaces its request and restarts its poll count.
        m_Readbacks[data] = request;
        m_ReadbackPollsLeft[data] = readbackPolls;
        data->m_Status = GfxAsyncReadbackData::kStatusPending;
    }
    void UpdateAsyncReadback(AsyncReadbackData* data, bool wait) override
    {
        LogCompute("UpdateAsyncReadback %d", wait ? 1 : 0);
        // The pending status is the gate: once a request is done or idle, further updates add
        // their log line and change nothing, although its map entries stay.
        if (data == nullptr || data->m_Status != GfxAsyncReadbackData::kStatusPending)
            return;
        // With readbackPolls at 3 the count goes to 2, 1 and 0, so the third update completes the
        // request; at 1 or less the first one does. A waiting update skips the count altogether.
        if (!wait && --m_ReadbackPollsLeft[data] > 0)
            return;
        const AsyncReadbackRequest& request = m_Readbacks[data];
        // A missing destination, or one smaller than the request, ends the same way as
        // failReadbacks: the status goes back to idle and nothing is written.
        if (failReadbacks || data->m_Destination == nullptr || data->m_DestinationSize < request.size)
        {
            data->m_Status = GfxAsyncReadbackData::kStatusIdle;
            return;
        }
        std::vector<unsigned char> bytes(request.size);
        // GetComputeBufferData adds a line of its own. Cutting the log back to this length removes
        // it, so the log shows only calls made from outside.
        const size_t logged = computeLog.size();
        GetComputeBufferData(request.buffer, bytes.data(), bytes.size(), request.offset);
        computeLog.resize(logged);
        std::memcpy(data->m_Destination, bytes.data(), bytes.size());
        data->m_Status = GfxAsyncReadbackData::kStatusDone;
    }
    void SetComputeBufferCounterValue(ComputeBufferID* buffer, uint32_t value) override
    {
        LogCompute("SetComputeBufferCounterValue %u %u", GetComputeBufferIDValue(buffer), value);
    }
    void CopyComputeBufferCount(ComputeBufferID* source, ComputeBufferID* destination, uint32_t offset) override
    {
        LogCompute("CopyComputeBufferCount %u %u %u", GetComputeBufferIDValue(source), GetComputeBufferIDValue(destination),
                   offset);
    }
    void CopyBuffer(GfxBuffer* source, GfxBuffer* destination) override
    {
        LogCompute("CopyBuffer %p %p", static_cast<void*>(source), static_cast<void*>(destination));
    }
    void SetRandomWriteTargetTexture(int32_t index, TextureID texture) override
    {
        // Set by binding at any index, whether a texture or a buffer, and reset only by
        // ClearRandomWriteTargets; HasRandomWriteTargets reports just this flag.
        m_RandomWriteTargets = true;
        LogCompute("SetRandomWriteTargetTexture %d %u", index, texture.m_ID);
    }
    void SetRandomWriteTargetBuffer(int32_t index, ComputeBufferID* buffer) override
    {
        m_RandomWriteTargets = true;
        LogCompute("SetRandomWriteTargetBuffer %d %u", index, GetComputeBufferIDValue(buffer));
    }
    void ClearRandomWriteTargets() override
    {
        m_RandomWriteTargets = false;
        LogCompute("ClearRandomWriteTargets");
    }
    bool HasRandomWriteTargets() const override { return m_RandomWriteTargets; }
    ComputeProgram* CreateComputeProgram(const void* code, size_t size, const char* name) override
    {
        ++m_ComputePrograms;
        // The code is logged as text. Copying size bytes into a std::string supplies the
        // terminator that the format needs and the code itself may lack.
        LogCompute("CreateComputeProgram %d %s %s", m_ComputePrograms, name != nullptr ? name : "(no name)",
                   std::string(static_cast<const char*>(code), size).c_str());
        // The handle is the creation number times 16 and points at no object, so it must not be
        // dereferenced. The third program gets 48, from which ComputeProgramNumber gets back 3.
        // Numbers start at 1, so no program is null.
        return reinterpret_cast<ComputeProgram*>(static_cast<uintptr_t>(m_ComputePrograms) * 16);
    }
    void DestroyComputeProgram(ComputeProgram*& program) override
    {
        // Logged before the caller's pointer is cleared through the reference; afterwards the
        // number would read as 0.
        LogCompute("DestroyComputeProgram %d", ComputeProgramNumber(program));
        program = nullptr;
    }
    void ResolveComputeProgramResources(ComputeProgram* program, ComputeShaderKernel* kernel,
                                        ComputeShaderCBList* constantBuffers, ComputeShaderParamList* values,
                                        bool resourcesPresent) override
    {
        LogCompute("ResolveComputeProgramResources %d %p %p %p %d", ComputeProgramNumber(program),
                   static_cast<void*>(kernel), static_cast<void*>(constantBuffers), static_cast<void*>(values),
                   resourcesPresent ? 1 : 0);
    }
    void CreateComputeConstantBuffers(int32_t count, const uint32_t* sizes, uint64_t* outIDs) override
    {
        std::string line = "CreateComputeConstantBuffers";
        for (int32_t i = 0; i < count; ++i)
        {
            // The count runs on across calls: asking for two buffers and then one gives 1, 2 and
            // then 3. Each is logged as its number and size, such as 1:256.
            outIDs[i] = ++m_ComputeConstantBuffers;
            line += " " + std::to_string(outIDs[i]) + ":" + std::to_string(sizes[i]);
        }
        computeLog.push_back(line);
    }
    void DestroyComputeConstantBuffers(int32_t count, uint64_t* ids) override
    {
        std::string line = "DestroyComputeConstantBuffers " + std::to_string(count);
        for (int32_t i = 0; i < count; ++i)
        {
            line += " " + std::to_string(ids[i]);
            // Zeroed in the caller's array after logging, so the array no longer names destroyed
            // buffers.
            ids[i] = 0;
        }
        computeLog.push_back(line);
    }
    void UploadComputeConstants(int32_t count, const uint64_t* handles, uint32_t dirtyMask, size_t dataSize,
                                const void* data, const uint32_t* sizes, const uint32_t* offsets,
                                const int32_t* bindPoints) override
    {
        std::string line = "UploadComputeConstants mask " + std::to_string(dirtyMask) + " data " + Hex(data, dataSize);
        // Lists all count buffers whatever the mask says. Handle 3 with 64 bytes at offset 16 for
        // bind point 1 reads 3:64@16->1.
        for (int32_t i = 0; i < count; ++i)
            line += " " + std::to_string(handles[i]) + ":" + std::to_string(sizes[i]) + "@" +
                    std::to_string(offsets[i]) + "->" + std::to_string(bindPoints[i]);
        computeLog.push_back(line);
    }
    void SetComputeResources(const ComputeProgramResources& r) override
    {
        std::string line = "SetComputeResources";
        // Words ends each list with a semicolon, so an empty list still shows and values cannot
        // slide from one list into the next unnoticed.
        line += " textures" + Words(r.textureIDs, r.textureCount) + Words(r.textureDimensions, r.textureCount) +
                Words(r.textureUnits, r.textureCount) + Words(r.textureSamplers, r.textureCount);
        line += " samplers" + Words(r.samplers, r.samplerCount) + Words(r.samplerBindPoints, r.samplerCount);
        // Counters come two words to a buffer, hence the doubled count; the targets below do the
        // same.
        line += " buffers" + Words(r.bufferIDs, r.bufferCount) + Words(r.bufferBindings, r.bufferCount) +
                Words(r.bufferCounters, r.bufferCount * 2);
        // The mip levels go through Hex with the target count as the size in bytes, so one byte is
        // read for each target.
        line += " targets" + Words(r.targetBufferIDs, r.targetCount) + Words(r.targetTextureIDs, r.targetCount) +
                Words(r.targetDimensions, r.targetCount) + " " + Hex(r.targetMipLevels, r.targetCount) +
                Words(r.targetBindCodes, r.targetCount) + Words(r.targetCounters, r.targetCount * 2);
        computeLog.push_back(line);
    }
    void SetComputeProgram(ComputeProgram* program) override
    {
        LogCompute("SetComputeProgram %d", ComputeProgramNumber(program));
    }
    void DispatchCompute(ComputeProgram* program, int32_t groupsX, int32_t groupsY, int32_t groupsZ) override
    {
        LogCompute("DispatchCompute %d %d %d %d", ComputeProgramNumber(program), groupsX, groupsY, groupsZ);
    }
    void DispatchComputeIndirect(ComputeProgram* program, ComputeBufferID* arguments, uint32_t offset) override
    {
        LogCompute("DispatchComputeIndirect %d %u %u", ComputeProgramNumber(program), GetComputeBufferIDValue(arguments),
                   offset);
    }
    void ExecuteAsyncComputeCommandBuffer(int32_t value) override
    {
        LogCompute("ExecuteAsyncComputeCommandBuffer %d", value);
    }
    void DrawProceduralNullGeometry(GfxPrimitiveType topology, int32_t vertexCount, uint32_t instanceCount) override
    {
        LogCompute("DrawProceduralNullGeometry %d %d %u", static_cast<int>(topology), vertexCount, instanceCount);
    }
    void DrawProceduralIndirect(GfxPrimitiveType topology, ComputeBufferID* arguments, uint32_t offset) override
    {
        LogCompute("DrawProceduralIndirect %d %u %u", static_cast<int>(topology), GetComputeBufferIDValue(arguments),
                   offset);
    }
    void DrawProceduralIndexed(GfxBuffer* indexBuffer, GfxPrimitiveType topology, int32_t indexCount,
                               uint32_t instanceCount) override
    {
        LogCompute("DrawProceduralIndexed %p %d %d %u", static_cast<void*>(indexBuffer), static_cast<int>(topology),
                   indexCount, instanceCount);
    }
    void DrawProceduralIndexedIndirect(GfxBuffer* indexBuffer, GfxPrimitiveType topology, ComputeBufferID* arguments,
                                       uint32_t offset) override
    {
        LogCompute("DrawProceduralIndexedIndirect %p %d %u %u", static_cast<void*>(indexBuffer),
                   static_cast<int>(topology), GetComputeBufferIDValue(arguments), offset);
    }
    void BeginGpuProfileSample(const ProfilerMarker* marker) override
    {
        LogCompute("BeginGpuProfileSample %p", static_cast<const void*>(marker));
    }
    void EndGpuProfileSample(const ProfilerMarker* marker) override
    {
        LogCompute("EndGpuProfileSample %p", static_cast<const void*>(marker));
    }
    // A program this device made, by its creation number (0 for null).
    static int ComputeProgramNumber(const ComputeProgram* program)
    {
        return static_cast<int>(reinterpret_cast<uintptr_t>(program) / 16);
    }
    bool HasActiveProgramStage(ShaderStage stage) override
    {
        // The stage is only noted; the answer is programActive for every stage.
        programStagesAsked.push_back(stage);
        return programActive;
    }
    void DrawBuffers(GfxBuffer* indexBuffer, GfxPrimitiveType topology, GfxBuffer* const* vertexBuffers,
                     const uint32_t* strides, int32_t streamCount, const DrawBuffersRange* ranges, int32_t rangeCount,
                     VertexDeclaration* declaration) override
    {
        BufferDraw draw;
        draw.indexBuffer = indexBuffer;
        draw.topology = topology;
        // The arrays are copied because the caller may build them on its stack. Each must hold as
        // many elements as its count says.
        draw.vertexBuffers.assign(vertexBuffers, vertexBuffers + streamCount);
        draw.strides.assign(strides, strides + streamCount);
        draw.ranges.assign(ranges, ranges + rangeCount);
        draw.declaration = declaration;
        bufferDraws.push_back(draw);
        GfxDeviceNull::DrawBuffers(indexBuffer, topology, vertexBuffers, strides, streamCount, ranges, rangeCount,
                                   declaration);
    }
    VertexDeclaration* GetVertexDeclaration(const VertexChannelsInfo& channels) override
    {
        declarationsAsked.push_back(channels);
        return GfxDeviceNull::GetVertexDeclaration(channels);
    }
    // Before the first GetDynamicVBO.
    void UseRecordingDynamicVBO() { SetDynamicVBOFactory(&MakeRecordingDynamicVBO); }
    // The cast is unchecked and holds only if UseRecordingDynamicVBO was called before the device
    // made its dynamic buffer.
    RecordingDynamicVBO* GetRecordingDynamicVBO() { return static_cast<RecordingDynamicVBO*>(GetDynamicVBO()); }

    // Installs the global texture setter (GfxGlobalTextureHook.h) that records into this device,
    // until the device goes.
    void RecordGlobalTextures()
    {
        // There is one recorder for the whole process, so calling this on a second device moves
        // the recording there. It is set before the hook, so the callback finds it from the first
        // call on.
        s_GlobalTextureRecorder = this;
        SetGfxGlobalTextureHook(&RecordGlobalTexture);
    }
    // The recorded calls of one kind, in order.
    std::vector<Call> CallsOf(Call::Kind kind) const
    {
        std::vector<Call> found;
        for (const Call& call : calls)
        {
            if (call.kind == kind)
                found.push_back(call);
        }
        return found;
    }

    // The shutdown callbacks, as the device's destruction runs them.
    void NotifyShutdownForTest() { NotifyShutdown(); }

    // Equals created minus released while the device lives, which makes it a quick check for
    // leaked buffers.
    size_t LiveCount() const { return m_Live.size(); }
    // Compares addresses without dereferencing, so it may be asked about a released buffer. A new
    // buffer that happens to get the same address also counts as live.
    bool IsLive(const GfxBuffer* buffer) const { return m_Live.count(const_cast<GfxBuffer*>(buffer)) != 0; }
    bool IsMapped(const GfxBuffer* buffer) const
    {
        // The order matters: the buffer is read only once IsLive has shown that it still exists.
        return IsLive(buffer) && static_cast<const Buffer*>(buffer)->mapped;
    }

    int created = 0;
    int released = 0;
    int maps = 0;
    int unmaps = 0;
    // Shared by the buffer calls and the dynamic vertex buffer, so a test that uses both cannot
    // tell from the number alone which was misused.
    int misuses = 0;
    // One list for all kinds, so a test can check order between them, such as a resolve coming
    // before the deletion of its texture.
    std::vector<Call> calls;
    // Stays in force until the test resets it, unlike chunksToRefuse, which counts itself down.
    bool refuseWrites = false;
    // Updates an asynchronous readback stays pending for, and whether they fail.
    int32_t readbackPolls = 1;
    // Read when a request would complete, not when it is made, so it also affects requests already
    // pending.
    bool failReadbacks = false;
    int refusedWrites = 0;
    std::vector<uint32_t> insertedFences;
    std::vector<uint32_t> waitedFences;
    std::vector<ComputeUpload> computeUploads;
    bool programActive = false;
    std::vector<ShaderStage> programStagesAsked;
    int chunksToRefuse = 0; // the next this many chunks are refused
    int chunksAsked = 0;
    int chunksReleased = 0;
    std::vector<DrawnChunk> drawnChunks;
    std::vector<BufferDraw> bufferDraws;
    std::vector<VertexChannelsInfo> declarationsAsked;
    std::vector<std::string> computeLog;

private:
    // The attribute lets the compiler check arguments against the format. It counts the implicit
    // this as argument 1, so the format is 2 and the values start at 3.
    void LogCompute(const char* format, ...) __attribute__((format(printf, 2, 3)))
    {
        char line[512];
        va_list arguments;
        va_start(arguments, format);
        // Cuts a line at 511 characters plus the terminator, so long program text is logged only
        // in part. The methods that log lists build a std::string and push it themselves, which
        // has no such limit.
        std::vsnprintf(line, sizeof(line), format, arguments);
        va_end(arguments);
        computeLog.push_back(line);
    }
    // The values 4 and 7 give " 4 7;" and a count of 0 gives just ";", without reading values.
    static std::string Words(const uint32_t* values, uint32_t count)
    {
        std::string text;
        for (uint32_t i = 0; i < count; ++i)
            text += " " + std::to_string(values[i]);
        return text + ";";
    }
    static std::string Hex(const void* data, size_t size)
    {
        std::string text;
        char digits[3];
        for (size_t i = 0; i < size; ++i)
        {
            // The unsigned cast keeps bytes from 128 up positive; a negative char would print as
            // eight digits and be cut to fit. Bytes 10 and 255 give 0aff.
            std::snprintf(digits, sizeof(digits), "%02x", static_cast<const unsigned char*>(data)[i]);
            text += digits;
        }
        return text;
    }
    std::map<AsyncReadbackData*, AsyncReadbackRequest> m_Readbacks;
    std::map<AsyncReadbackData*, int32_t> m_ReadbackPollsLeft;
    bool m_RandomWriteTargets = false;
    int m_ComputePrograms = 0;
    uint64_t m_ComputeConstantBuffers = 0;

    static DynamicVBO* MakeRecordingDynamicVBO(GfxDevice& device)
    {
        // The downcast holds because UseRecordingDynamicVBO installs this factory on a
        // RecordingGfxDevice.
        return QUARN_NEW_ARGS(RecordingDynamicVBO, device.GetMemoryLabel(), static_cast<RecordingGfxDevice&>(device));
    }
    // Static because the hook takes a plain function without an object; the device is found
    // through s_GlobalTextureRecorder.
    static void RecordGlobalTexture(int32_t propertyID, TextureID texture, TextureDimension dimension)
    {
        if (s_GlobalTextureRecorder == nullptr)
            return;
        Call call;
        call.kind = Call::Kind::GlobalTexture;
        call.propertyID = propertyID;
        call.texture = texture;
        call.dimension = dimension;
        s_GlobalTextureRecorder->calls.push_back(call);
    }
    void RecordResolve(Call::Kind kind, RenderSurfaceHandle source, RenderSurfaceHandle destination)
    {
        Call call;
        call.kind = kind;
        call.source = source.object;
        call.destination = destination.object;
        calls.push_back(call);
    }

    static inline RecordingGfxDevice* s_GlobalTextureRecorder = nullptr;
    // Looks up by address without touching the buffer, so a released pointer can be passed in. It
    // counts the misuse itself, and callers must not count it again. The cast holds because only
    // CreateBuffer adds to m_Live, and it adds only Buffer objects.
    Buffer* Find(GfxBuffer* buffer)
    {
        auto it = m_Live.find(buffer);
        if (it == m_Live.end())
        {
            ++misuses; // a released or foreign buffer
            return nullptr;
        }
        return static_cast<Buffer*>(*it);
    }

    std::set<GfxBuffer*> m_Live;
    uint32_t m_LastFence = 0;
};
