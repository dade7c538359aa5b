// The common layer's resources: buffers (default vertex buffers, quad index buffers, regions,
// registration), render surfaces, texture IDs, the dynamic vertex buffer and per-frame memory.
#include "Runtime/GfxDevice/GfxDevice.h"

#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/GfxDevice/DynamicVBO.h"
#include "Runtime/GfxDevice/DynamicVBOScratchMemory.h"
#include "Runtime/GfxDevice/DrawImmediate.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/ScalableBufferManager.h"
#include "Runtime/GfxDevice/SharedGfxData.h"
#include "Runtime/GfxDevice/GfxResourceIDMap.h"
#include "Runtime/GfxDevice/TextureIdMap.h"
#include "Runtime/Logging/ErrorMacros.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/ThreadPrimitives/Mutex.h"

#include <algorithm>
#include <cstring>

namespace GfxDeviceResourcesCpp
{
// Bytes per vertex for default buffer kind 0 and kind 1; the kind passed to GetDefaultVertexBuffer
// indexes this table, so both need room for the 16 bytes that FillDefaultVertices touches at the
// start of a vertex.
constexpr uint32_t kDefaultVertexStride[2] = {20, 28};
// Largest default vertex payload, in bytes, that is built on the stack. With the 20-byte stride 64
// vertices take 1280 bytes and fit, while 128 take 2560 and go to the heap.
constexpr size_t kStackDataLimit = 1999;

// Guards the first creation of every device's dynamic vertex buffer.
Mutex& GetDynamicVBOCreationMutex()
{
    // The mutex is allocated once and never deleted, so it stays usable even while other static
    // objects are being destroyed at exit. Initialisation of a function-local static is itself
    // thread-safe.
    static Mutex* mutex = new Mutex();
    return *mutex;
}

// Gives the smallest power of two that is not below count, for counts up to 2^31: 5 gives 8, 8
// stays 8, and 0 and 1 both give 1, so a caller never sizes a buffer at zero.
uint32_t RoundUpToPowerOfTwo(uint32_t count)
{
    if (count < 2)
        return 1;
    uint32_t power = 1;
    // The second condition stops at 2^31. One more shift would turn power into 0, and the loop
    // would then never end.
    while (power < count && power < 0x80000000u)
        power <<= 1;
    return power;
}

// Zero channels with an opaque white colour after the position.
void FillDefaultVertices(uint8_t* data, uint32_t count, uint32_t stride)
{
    memset(data, 0, static_cast<size_t>(count) * stride);
    // The stride has to be at least 16, or the colour bytes would run into the next vertex. With
    // stride 20, vertex 2 starts at byte 40 and its colour covers bytes 52 to 55.
    for (uint32_t v = 0; v < count; ++v)
        memset(data + static_cast<size_t>(v) * stride + 12, 0xFF, 4);
}

// Decides whether a surface belongs in the scalable surface registration. The masked flags must
// equal the scalable bit exactly, so any other bit of the mask being set rules the surface out.
bool IsScalableSurface(const RenderSurfaceBase& surface, bool color)
{
    // For colour the mask includes the creation-failed bit, so a colour surface whose creation
    // failed does not match even when it was requested as scalable.
    const uint32_t mask = color ? (kSurfaceDynamicallyScalable | kSurfaceCreationFailed) : kSurfaceScalingMask;
    return (surface.flags & mask) == kSurfaceDynamicallyScalable;
}
} // namespace GfxDeviceResourcesCpp

// --- buffers ---

GfxBuffer* GfxDevice::CreateDynamicGeometryBuffer(DynamicGeometryBufferCompanion** companion, size_t size,
                                                  uint32_t kind)
{
    // The companion output is cleared because the buffer made here has none;
    // ReallocDynamicGeometryBuffer accepts that null and does nothing.
    if (companion != nullptr)
        *companion = nullptr;
    GfxBufferDesc desc;
    desc.size = static_cast<uint32_t>(size);
    desc.target = kind;
    desc.mode = kGfxBufferModeDynamic;
    return CreateBuffer(desc);
}

GfxBuffer* GfxDevice::CreateTransientBuffer(uint64_t size, uint32_t target, DynamicVBOScratchMemory** scratch)
{
    // No scratch memory goes with this buffer, and the null written here makes a later
    // AcquireTransientChunk a no-op.
    if (scratch != nullptr)
        *scratch = nullptr;
    // The descriptor holds a 32-bit size, so a larger request is refused here rather than cut down
    // by the cast below.
    if (size > 0xFFFFFFFFu)
        return nullptr;
    // Chunks are appended through the frame: one storage takes them all, rather than one per chunk.
    GfxBufferDesc desc;
    desc.size = static_cast<uint32_t>(size);
    desc.target = target;
    desc.mode = kGfxBufferModeStream;
    return CreateBuffer(desc);
}

void GfxDevice::AcquireTransientChunk(DynamicVBOScratchMemory* scratch, GfxBuffer* buffer, uint32_t size)
{
    if (scratch != nullptr)
        scratch->AcquireChunk(buffer, size);
}

void GfxDevice::ReallocDynamicGeometryBuffer(DynamicGeometryBufferCompanion* companion, GfxBuffer* buffer, size_t size)
{
    if (companion != nullptr)
        companion->Realloc(buffer, size);
}

// Opens a write over the whole buffer and leaves it open: unlike UpdateBufferRegions, nothing here
// calls EndBufferWrite.
void* GfxDevice::MapDynamicGeometryBuffer(GfxBuffer* buffer)
{
    return buffer != nullptr ? BeginBufferWrite(buffer, 0, buffer->GetSize()) : nullptr;
}

// Maps the byte range from rangeStart to rangeEnd once and copies all fitting regions into it.
// Region offsets count from rangeStart, not from the start of the buffer: with the range 256 to
// 512, a region at offset 16 lands at byte 272.
void GfxDevice::UpdateBufferRegions(GfxBuffer* buffer, const GfxBufferRegion* regions, int32_t regionCount,
                                    size_t rangeStart, size_t rangeEnd)
{
    // An empty or reversed range must leave here, as the unsigned subtraction below would wrap to
    // a huge size.
    if (buffer == nullptr || rangeEnd <= rangeStart)
        return;
    uint8_t* write = static_cast<uint8_t*>(BeginBufferWrite(buffer, rangeStart, rangeEnd - rangeStart));
    // When the mapping fails no write was opened, so EndBufferWrite is not called either.
    if (write == nullptr)
        return;
    for (int32_t i = 0; i < regionCount; ++i)
    {
        const GfxBufferRegion& region = regions[i];
        // A region outside the written range would land past the mapping.
        if (static_cast<size_t>(region.offset) + region.size > rangeEnd - rangeStart)
            continue;
        memcpy(write + region.offset, region.data, region.size);
    }
    // The whole range is reported as written, including gaps between regions and the places of
    // skipped ones.
    EndBufferWrite(buffer, rangeEnd - rangeStart);
}

void GfxDevice::DrawBuffersBatched(const GfxDrawBuffersBatchDesc&) {}

VertexDeclaration* GfxDevice::GetVertexDeclaration(const VertexChannelsInfo&)
{
    return nullptr;
}

VertexDeclaration* GfxDevice::GetCachedVertexDeclaration(const VertexChannelsInfo& channels, int32_t cacheIndex)
{
    // Callers are the draw paths with their fixed indices; one outside the four goes uncached.
    QUARN_ASSERT(cacheIndex >= 0 && cacheIndex < kVertexDeclarationCacheCount);
    // The range is tested again after the assertion, so a bad index still takes the uncached path
    // where assertions do not stop execution.
    if (cacheIndex < 0 || cacheIndex >= kVertexDeclarationCacheCount)
        return GetVertexDeclaration(channels);
    return m_VertexDeclarationCaches[cacheIndex].Get(*this, channels);
}

// Hands out a buffer of neutral vertex data with room for at least vertexCount vertices, creating
// or growing it on demand. The device keeps ownership, and a later call that needs more vertices
// releases the buffer, so a caller should not hold the pointer across calls. A kind other than 0
// or 1 gives null.
GfxBuffer* GfxDevice::GetDefaultVertexBuffer(int32_t kind, uint32_t vertexCount)
{
    using namespace GfxDeviceResourcesCpp;
    if (kind < 0 || kind > 1)
        return nullptr;
    // A reference to the member slot, so the assignments below update the device's own pointer.
    GfxBuffer*& stored = m_DefaultVertexBuffers[kind];
    // With fixed default buffers the stored pointer is returned as it is, whatever vertexCount
    // asks for, and it may be null.
    if (GetGraphicsCaps().m_HasFixedDefaultVertexBuffers)
        return stored;
    const uint32_t stride = kDefaultVertexStride[kind];
    // The product is taken in 64 bits so that a large vertexCount cannot wrap and make a small
    // buffer look big enough.
    if (stored != nullptr && static_cast<uint64_t>(stored->GetSize()) >= static_cast<uint64_t>(vertexCount) * stride)
        return stored;
    if (stored != nullptr)
    {
        ReleaseBuffer(stored);
        // Cleared so that the slot does not name a released buffer while the new one is being
        // made.
        stored = nullptr;
    }
    // Rounding up keeps slowly rising requests from rebuilding the buffer each time. A request for
    // 100 vertices of kind 0 builds 128, or 2560 bytes, and a later one for 120 needs 2400 and
    // reuses it.
    const uint32_t count = RoundUpToPowerOfTwo(vertexCount);
    const size_t bytes = static_cast<size_t>(count) * stride;
    uint8_t stackData[kStackDataLimit];
    uint8_t* data = bytes <= kStackDataLimit ? stackData : static_cast<uint8_t*>(QUARN_MALLOC(kMemTempAlloc, bytes));
    FillDefaultVertices(data, count, stride);
    GfxBufferDesc desc;
    desc.size = static_cast<uint32_t>(bytes);
    desc.target = kGfxBufferTargetVertex;
    // The contents are uploaded once after creation and not changed by this method; growth
    // replaces the buffer instead.
    desc.mode = kGfxBufferModeImmutable;
    desc.stride = stride;
    stored = CreateBuffer(desc);
    // If creation failed the slot stays null, so the next call tries again. The temporary data is
    // freed below in either case.
    if (stored != nullptr)
        SetBufferData(stored, data, bytes);
    // Comparing against the stack array tells which storage was chosen; only the heap block may be
    // freed.
    if (data != stackData)
        QUARN_FREE(kMemTempAlloc, data);
    return stored;
}

void GfxDevice::DrawBuffers(GfxBuffer*, GfxPrimitiveType, GfxBuffer* const*, const uint32_t*, int32_t,
                            const DrawBuffersRange*, int32_t, VertexDeclaration*)
{
}

void GfxDevice::DrawBuffersIndirect(GfxBuffer*, GfxPrimitiveType, GfxBuffer* const*, const uint32_t*, int32_t,
                                    GfxBuffer*, uint32_t, VertexDeclaration*)
{
}

// Quad q as two triangles: 4q, 4q+1, 4q+2, 4q, 4q+2, 4q+3; the source array goes after the upload.
template <class Index> GfxBuffer* GfxDevice::CreateQuadIndexBuffer(uint32_t quadCount)
{
    const size_t count = static_cast<size_t>(quadCount) * 6;
    Index* indices = static_cast<Index*>(QUARN_MALLOC(kMemTempAlloc, count * sizeof(Index)));
    // Corner offsets within one quad: its four vertices must lie in order around the edge, because
    // both triangles share the diagonal from corner 0 to corner 2.
    const Index quad[6] = {0, 1, 2, 0, 2, 3};
    for (uint32_t q = 0; q < quadCount; ++q)
    {
        // Quad 3 starts at vertex 12 and yields 12, 13, 14, 12, 14, 15. In 16 bits the last quad
        // that fits is 16383, whose base 65532 reaches index 65535.
        const Index base = static_cast<Index>(q * 4);
        Index* out = indices + static_cast<size_t>(q) * 6;
        for (int i = 0; i < 6; ++i)
            out[i] = static_cast<Index>(base + quad[i]);
    }
    GfxBufferDesc desc;
    desc.size = static_cast<uint32_t>(count * sizeof(Index));
    desc.target = kGfxBufferTargetIndex;
    desc.mode = kGfxBufferModeImmutable;
    desc.stride = sizeof(Index);
    GfxBuffer* buffer = CreateBuffer(desc);
    if (buffer != nullptr)
        SetBufferData(buffer, indices, desc.size);
    QUARN_FREE(kMemTempAlloc, indices);
    return buffer;
}

// Picks the index width by quad count. Small requests share one 16-bit buffer built at full size,
// larger ones share a 32-bit buffer that is rebuilt when it is too small. The width is not
// reported, so the caller has to apply the same kMaxQuads16Bit test to know how to bind the
// result.
GfxBuffer* GfxDevice::GetQuadIndexBuffer(uint32_t quadCount)
{
    if (quadCount <= kMaxQuads16Bit)
    {
        // Built on first use and never resized, since its size already covers the counts that
        // reach this branch. A failed creation leaves null and is tried again on the next call.
        if (m_QuadIndexBuffer16 == nullptr)
        {
            // 0x10000 vertices: every 16-bit index is used once the buffer is full.
            m_QuadIndexBuffer16 = CreateQuadIndexBuffer<uint16_t>(kMaxQuads16Bit);
        }
        return m_QuadIndexBuffer16;
    }
    // Without 32-bit indices there is no way to address this many quads from one buffer, so the
    // caller must handle null.
    if (!GetGraphicsCaps().m_Has32BitIndexBuffer)
        return nullptr;
    // The buffer is sized to the exact request and not rounded up, so asking for 20000 quads and
    // then 20001 builds it twice, while going back to 20000 reuses it.
    if (m_QuadIndexBuffer32 == nullptr || m_QuadIndexBuffer32Quads < quadCount)
    {
        if (m_QuadIndexBuffer32 != nullptr)
            ReleaseBuffer(m_QuadIndexBuffer32);
        m_QuadIndexBuffer32 = CreateQuadIndexBuffer<uint32_t>(quadCount);
        // The quad count drops to zero when creation fails, so it never claims capacity that is
        // not there.
        m_QuadIndexBuffer32Quads = m_QuadIndexBuffer32 != nullptr ? quadCount : 0;
    }
    return m_QuadIndexBuffer32;
}

// Puts the buffer at the front of a circular doubly linked list whose head is a sentinel node
// inside the device. The links live in the buffer itself, so registration allocates nothing, and a
// buffer can be in one such list at a time.
void GfxDevice::RegisterBuffer(GfxBuffer* buffer)
{
    if (buffer == nullptr)
        return;
    // Unlinking first makes a second registration a move to the front; inserting a linked node
    // again would corrupt its old neighbours.
    UnregisterBuffer(buffer);
    GfxBufferListNode* head = &m_RegisteredBuffers;
    buffer->m_Prev = head;
    buffer->m_Next = head->m_Next;
    // The old first node must be patched before head->m_Next is overwritten. In an empty list that
    // node is the sentinel itself, so no special case is needed.
    head->m_Next->m_Prev = buffer;
    head->m_Next = buffer;
}

void GfxDevice::UnregisterBuffer(GfxBuffer* buffer)
{
    // A null m_Next marks a buffer that is in no list, which makes a repeated call harmless.
    if (buffer == nullptr || buffer->m_Next == nullptr)
        return;
    buffer->m_Prev->m_Next = buffer->m_Next;
    buffer->m_Next->m_Prev = buffer->m_Prev;
    // Nulling the links restores that mark.
    buffer->m_Prev = nullptr;
    buffer->m_Next = nullptr;
}

// Walks the list until it is back at the sentinel, so the cost grows with the number of buffers
// and the sentinel is not counted.
size_t GfxDevice::GetRegisteredBufferCount() const
{
    size_t count = 0;
    for (const GfxBufferListNode* node = m_RegisteredBuffers.m_Next; node != &m_RegisteredBuffers; node = node->m_Next)
        ++count;
    return count;
}

void GfxDevice::CreateDefaultVertexBuffers()
{
    // A count of 0 is rounded up to one vertex, so the buffers start at 20 and 28 bytes and grow
    // on later requests.
    GetDefaultVertexBuffer(0, 0);
    GetDefaultVertexBuffer(1, 0);
}

// Gives back the buffers and back buffer descriptions that the device holds. Each pointer is
// nulled after release, so a second call skips them and the buffers can be created again on
// demand.
void GfxDevice::ReleaseDeviceResources()
{
    m_Immediate->ResetCurrentVertex();
    for (GfxBuffer*& buffer : m_DefaultVertexBuffers)
    {
        if (buffer != nullptr)
            ReleaseBuffer(buffer);
        // The loop variable is a reference, so this clears the member array and not a copy.
        buffer = nullptr;
    }
    if (m_QuadIndexBuffer16 != nullptr)
        ReleaseBuffer(m_QuadIndexBuffer16);
    if (m_QuadIndexBuffer32 != nullptr)
        ReleaseBuffer(m_QuadIndexBuffer32);
    m_QuadIndexBuffer16 = nullptr;
    m_QuadIndexBuffer32 = nullptr;
    // Reset together with the pointer, since the two describe one buffer.
    m_QuadIndexBuffer32Quads = 0;
    // The back buffer records are freed directly, as ReleaseRenderSurfaceData refuses surfaces
    // marked as back buffers.
    if (m_BackBufferColor != nullptr)
        QUARN_FREE(m_MemoryLabel, m_BackBufferColor);
    if (m_BackBufferDepth != nullptr)
        QUARN_FREE(m_MemoryLabel, m_BackBufferDepth);
    m_BackBufferColor = nullptr;
    m_BackBufferDepth = nullptr;
}

// The shared objects' reference counts belong to their own layers (meshes, shader sheets), which
// sit above the device: a mesh block goes back through the meshes' hook.
void GfxDevice::ReleaseSharedMeshData(SharedMeshData* data)
{
    if (data == nullptr)
        return;
    // With no hook installed the call does nothing, and the block's reference is not given back.
    if (void (*release)(SharedMeshData*) = GetGfxDeviceServiceHooks().releaseSharedMeshData)
        release(data);
}
void GfxDevice::ReleaseSharedData(SharedGfxData* data)
{
    if (data != nullptr)
        data->Release();
}
void GfxDevice::ReleaseSharedPropertySheet(ShaderPropertySheet*) {}

// Creates the dynamic vertex buffer on first use with double-checked locking: a lock-free load
// serves later calls, and the mutex is taken when the pointer is still null. Without a factory the
// result is null.
DynamicVBO* GfxDevice::GetDynamicVBO()
{
    DynamicVBO* vbo = m_DynamicVBO.load(std::memory_order_acquire);
    if (vbo != nullptr || m_DynamicVBOFactory == nullptr)
        return vbo;
    Mutex::AutoLock lock(GfxDeviceResourcesCpp::GetDynamicVBOCreationMutex());
    // Another thread may have finished the creation while this one waited for the lock, so the
    // pointer is read again before the factory runs.
    vbo = m_DynamicVBO.load(std::memory_order_acquire);
    if (vbo == nullptr)
    {
        vbo = m_DynamicVBOFactory(*this);
        // The release store pairs with the acquire load above, so a thread that sees the pointer
        // also sees the finished object. A null from the factory is stored too, and the next call
        // then tries again.
        m_DynamicVBO.store(vbo, std::memory_order_release);
    }
    return vbo;
}

// The block is recorded in m_FrameTemporaries, which takes over freeing it; the caller must not
// free it.
void* GfxDevice::AllocateFrameTemporary(size_t size)
{
    void* block = QUARN_MALLOC(m_MemoryLabel, size);
    m_FrameTemporaries.push_back(block);
    return block;
}

// --- render surfaces ---

RenderSurfaceHandle GfxDevice::CreateColorRenderSurfaceAllMips(TextureID texture, int32_t width, int32_t height,
                                                               int32_t samples, int32_t depth, TextureDimension dim,
                                                               uint32_t flags)
{
    // A mip limit of -1 means no limit, because CreateSurface applies the limit from 0 upwards.
    return CreateColorRenderSurface(texture, width, height, samples, depth, -1, dim, flags);
}

RenderSurfaceHandle GfxDevice::CreateColorRenderSurface(TextureID texture, int32_t width, int32_t height,
                                                        int32_t samples, int32_t depth, int32_t mipLimit,
                                                        TextureDimension dim, uint32_t flags)
{
    return CreateSurface(true, texture, width, height, samples, depth, mipLimit, dim, 0, flags);
}

RenderSurfaceHandle GfxDevice::CreateDepthRenderSurface(TextureID texture, int32_t width, int32_t height,
                                                        int32_t samples, int32_t depth, TextureDimension dim,
                                                        int32_t depthFormat, uint32_t flags)
{
    return CreateSurface(false, texture, width, height, samples, depth, -1, dim, depthFormat, flags);
}

RenderSurfaceHandle GfxDevice::CreateColorRenderSurfaceWithFormat(TextureID texture, int32_t width, int32_t height,
                                                                  int32_t samples, int32_t depth, int32_t mipLimit,
                                                                  TextureDimension dim, int32_t format, uint32_t flags)
{
    return CreateSurface(true, texture, width, height, samples, depth, mipLimit, dim, format, flags);
}

// Common path for colour and depth surfaces: allocates the record, fills it, lets the backend
// create its resources, then registers it for scaling if it qualifies. Backend failure still
// returns a valid handle with kSurfaceCreationFailed set, so callers must check that flag as well
// as the handle.
RenderSurfaceHandle GfxDevice::CreateSurface(bool color, TextureID texture, int32_t width, int32_t height,
                                             int32_t samples, int32_t depth, int32_t mipLimit, TextureDimension dim,
                                             int32_t depthFormat, uint32_t flags)
{
    using namespace GfxDeviceResourcesCpp;
    RenderSurfaceBase* surface = AllocRenderSurface(color);
    if (surface == nullptr)
        return RenderSurfaceHandle();
    surface->textureID = texture;
    surface->width = static_cast<uint16_t>(width);
    surface->height = static_cast<uint16_t>(height);
    // Scaled size starts equal to full size, that is, at a scale of one.
    surface->scaledWidth = surface->width;
    surface->scaledHeight = surface->height;
    surface->depth = static_cast<uint16_t>(depth);
    surface->samples = static_cast<uint8_t>(samples);
    surface->flags = flags;
    surface->dim = dim;
    surface->backBuffer = 0;
    if ((flags & kSurfaceMemoryless) != 0)
        surface->storeAction = kStoreActionMemoryless;
    if ((flags & kSurfaceMipMapped) != 0)
    {
        // Depth counts towards the mip chain for 3D textures alone; for other dimensions it would
        // lengthen the chain wrongly.
        const uint32_t mipDepth = dim == kTexDim3D ? static_cast<uint32_t>(std::max(depth, 1)) : 1u;
        surface->mipCount = CalculateMipMapCount3D(static_cast<uint32_t>(std::max(width, 1)),
                                                   static_cast<uint32_t>(std::max(height, 1)), mipDepth);
        if (mipLimit >= 0 && GetGraphicsCaps().m_HasMipLevelLimit)
            surface->mipCount = static_cast<uint8_t>(std::min<int32_t>(surface->mipCount, mipLimit));
    }
    // A colour surface's format, when named, goes in place of its flags.
    const uint32_t colorArgument = depthFormat != 0 ? static_cast<uint32_t>(depthFormat) : flags;
    const bool created =
        color ? CreateRenderColorSurface(surface, colorArgument) : CreateRenderDepthSurface(surface, depthFormat);
    if (!created)
        surface->flags |= kSurfaceCreationFailed;
    // This has to follow the backend call, since the failure flag set just above decides whether a
    // colour surface is registered.
    if (IsScalableSurface(*surface, color))
        RegisterScalableSurface(surface);
    surface->loadAction = kLoadActionDontCare;
    return RenderSurfaceHandle(surface);
}

// Destroys the surface and clears the caller's handle. Other copies of the handle are not cleared
// and dangle afterwards. Back buffer surfaces are left alone, handle included, because the device
// owns them.
void GfxDevice::ReleaseRenderSurfaceData(RenderSurfaceHandle& handle)
{
    RenderSurfaceBase* surface = handle.object;
    if (surface == nullptr || surface->backBuffer != 0)
        return;
    // Geometry written for this frame may still name the surface's memory.
    if (IsGfxDevice())
        GetGfxDevice().BeginGeometryJobFrame();
    // The registration must go before the record is freed, or the registry would keep a dangling
    // pointer.
    if (GfxDeviceResourcesCpp::IsScalableSurface(*surface, surface->colorSurface != 0))
        UnregisterScalableSurface(surface);
    // The backend releases its resources while the record still exists; the memory goes back after
    // that.
    DestroyRenderSurface(surface);
    DeallocRenderSurface(surface);
    handle.object = nullptr;
}

void GfxDevice::ResolveDepthSurface(RenderSurfaceHandle, RenderSurfaceHandle) {}
void GfxDevice::ResetRenderTargetClearState() {}
void GfxDevice::ResetRenderSurfaceClearState(RenderSurfaceHandle) {}

// The colors array must have room for GetActiveRenderTargetCount() entries, as no size is passed
// or checked.
void GfxDevice::GetActiveRenderSurfaces(RenderSurfaceHandle* colors, RenderSurfaceHandle& depth) const
{
    const int32_t count = GetActiveRenderTargetCount();
    for (int32_t i = 0; i < count; ++i)
        colors[i] = GetActiveRenderColorSurface(i);
    depth = GetActiveRenderDepthSurface();
}

uint16_t GfxDevice::GetActiveRenderSurfaceWidth() const
{
    const RenderSurfaceHandle surface = GetActiveRenderColorSurface(0);
    // Reads the full width, not scaledWidth, and gives 0 when no colour target is active.
    return surface.IsValid() ? surface.object->width : 0;
}

uint16_t GfxDevice::GetActiveRenderSurfaceHeight() const
{
    const RenderSurfaceHandle surface = GetActiveRenderColorSurface(0);
    return surface.IsValid() ? surface.object->height : 0;
}

uint8_t GfxDevice::GetActiveRenderSurfaceFlags() const
{
    const RenderSurfaceHandle surface = GetActiveRenderColorSurface(0);
    // Despite the method's name this is the backBuffer mark, not the surface's flags field.
    return surface.IsValid() ? surface.object->backBuffer : 0;
}

RenderSurfaceHandle GfxDevice::GetBackBufferColorSurface()
{
    return RenderSurfaceHandle(m_BackBufferColor);
}

RenderSurfaceHandle GfxDevice::GetBackBufferDepthSurface()
{
    return RenderSurfaceHandle(m_BackBufferDepth);
}

// Copies the given descriptions into records the device owns. The records are allocated once and
// then overwritten in place, so handles from the two getters keep their address and see the new
// contents. An invalid handle leaves its record as it was.
void GfxDevice::SetBackBufferSurfaces(RenderSurfaceHandle color, RenderSurfaceHandle depth)
{
    // The counter rises on each call, even when neither handle is valid.
    ++m_BackBufferChanges;
    if (color.IsValid())
    {
        if (m_BackBufferColor == nullptr)
            m_BackBufferColor = AllocRenderSurface(true);
        CopyRenderSurfaceDesc(m_BackBufferColor, color.object);
        // Set after the copy, which overwrites the whole record, mark included. The mark is what
        // keeps ReleaseRenderSurfaceData from freeing it.
        m_BackBufferColor->backBuffer = 1;
    }
    if (depth.IsValid())
    {
        if (m_BackBufferDepth == nullptr)
            m_BackBufferDepth = AllocRenderSurface(false);
        CopyRenderSurfaceDesc(m_BackBufferDepth, depth.object);
        m_BackBufferDepth->backBuffer = 1;
    }
}

void GfxDevice::SetBackBufferScale(const GfxBackBufferScale&) {}

RenderSurfaceBase* GfxDevice::AllocRenderSurface(bool color)
{
    const size_t size = GetRenderSurfaceSize(color, nullptr);
    RenderSurfaceBase* surface = static_cast<RenderSurfaceBase*>(QUARN_MALLOC_ALIGNED(m_MemoryLabel, size, 16));
    // Zeroing gives the fields not set later a known state; CreateSurface, for example, leaves
    // mipCount at 0 for a surface without mips.
    memset(static_cast<void*>(surface), 0, size);
    surface->samples = 1;
    surface->colorSurface = color ? 1 : 0;
    return surface;
}

void GfxDevice::DeallocRenderSurface(RenderSurfaceBase* surface)
{
    if (surface != nullptr)
        QUARN_FREE(m_MemoryLabel, surface);
}

void GfxDevice::OnRenderSurfaceReleased(RenderSurfaceBase*, bool) {}
void GfxDevice::OnResolveSurfaceReleased(RenderSurfaceBase*, bool) {}
void GfxDevice::OnRenderSurfaceAcquired(RenderSurfaceBase*, int32_t, int32_t, bool, float) {}
void GfxDevice::OnResolveSurfaceAcquired(RenderSurfaceBase*, bool, int32_t, int32_t, bool, float) {}
void GfxDevice::SetRenderSurfaceScale(RenderSurfaceBase*, float, float) {}

// Copies the record byte for byte, with the length taken from the source's kind. The destination
// must therefore be allocated for the same kind, colour or depth.
void GfxDevice::CopyRenderSurfaceDesc(RenderSurfaceBase* destination, const RenderSurfaceBase* source)
{
    if (destination == nullptr || source == nullptr || destination == source)
        return;
    memcpy(static_cast<void*>(destination), source,
           GetRenderSurfaceSize(source->colorSurface != 0, const_cast<RenderSurfaceBase*>(source)));
}

void GfxDevice::AliasRenderSurface(RenderSurfaceBase*, TextureID) {}
void GfxDevice::SetRenderSurfaceStoreFlags(RenderSurfaceBase*, uint32_t) {}

RenderSurfaceHandle GfxDevice::CreateAliasedRenderSurface(TextureID texture, const RenderSurfaceBase* source)
{
    if (source == nullptr)
        return RenderSurfaceHandle();
    RenderSurfaceBase* surface = AllocRenderSurface(source->colorSurface != 0);
    CopyRenderSurfaceDesc(surface, source);
    // Must follow the copy, which brought in the source's texture ID. The source's ID is still
    // handed to AliasRenderSurface so that a backend can link the two.
    surface->textureID = texture;
    AliasRenderSurface(surface, source->textureID);
    if (GfxDeviceResourcesCpp::IsScalableSurface(*surface, true))
        RegisterScalableSurface(surface);
    return RenderSurfaceHandle(surface);
}

// Mirrors the rectangle vertically for back buffers and leaves other surfaces' rectangles
// unchanged. With height 100, y 10 and height 30 become y 60 and height 30.
void GfxDevice::FlipRectForSurface(RectInt& rect, const RenderSurfaceBase* surface) const
{
    if (surface == nullptr || surface->backBuffer == 0)
        return;
    const int32_t h = surface->height;
    const int32_t lower = h - rect.y - rect.height;
    const int32_t upper = h - rect.y;
    // Taking the smaller edge also handles a negative rectangle height: y 40 with height -30 gives
    // edges 90 and 60, and so y 60, height 30.
    const int32_t y = std::max(0, std::min(lower, upper));
    // The height is measured from the clamped y. With surface height 100, y 80 and height 40 give
    // edges -20 and 20, which become y 0 and height 20.
    rect.height = std::max(0, std::max(lower, upper) - y);
    rect.y = y;
}

void GfxDevice::ReloadGraphicsResources(uint32_t flags)
{
    GfxDeviceServiceHooks& hooks = GetGfxDeviceServiceHooks();
    if ((flags & kGfxReloadTextures) != 0 && hooks.reloadAllTextures != nullptr)
        hooks.reloadAllTextures();
    // The callbacks run after the texture reload, so listeners find the textures already reloaded,
    // and they run even when no reload hook is installed.
    if ((flags & kGfxReloadTextures) != 0)
        GetGfxResourcesRecreatedCallbacks().Invoke();
    if ((flags & kGfxReloadShaders) != 0)
        ErrorString("Cannot reload shaders on this platform");
    if ((flags & kGfxReloadRenderTextures) != 0)
    {
        // The back buffer is made active first, so that no render texture is the current target
        // while they are recreated.
        if (hooks.setBackBufferActive != nullptr)
            hooks.setBackBufferActive();
        if (hooks.recreateAllRenderTextures != nullptr)
            hooks.recreateAllRenderTextures();
    }
}

// --- texture IDs and textures ---

TextureID GfxDevice::AllocTextureID()
{
    return TextureIdMap::Allocate();
}

void GfxDevice::EnsureRenderSurfaceTextureID(RenderSurfaceBase*) {}

void GfxDevice::FreeTextureID(TextureID texture)
{
    TextureIdMap::Free(texture);
}

void GfxDevice::RegisterNativeTexture(TextureID texture, void* nativeTexture)
{
    GetGfxResourceIDMap().SetResource(texture.m_ID, nativeTexture);
}

void GfxDevice::UnregisterNativeTexture(TextureID texture)
{
    GetGfxResourceIDMap().SetResource(texture.m_ID, nullptr);
}

// Moves the new texture's resource under the old ID, so code that holds the old ID sees the new
// contents. The new ID is used up by this and must not be used afterwards.
void GfxDevice::ReplaceTexture(TextureID oldTexture, TextureID newTexture)
{
    GetGfxResourceIDMap().SwapResources(oldTexture.m_ID, newTexture.m_ID);
    DeleteTexture(newTexture); // it now holds the old texture
    FreeTextureID(newTexture);
}

TextureID GfxDevice::CreateOwnedTextureID()
{
    const TextureID id = AllocTextureID();
    // Recorded so that the device can find the IDs it owns later; plain AllocTextureID keeps no
    // such record.
    m_OwnedTextureIDs.push_back(id);
    return id;
}

bool GfxDevice::SupportsThreadedTextureCreation(TextureID, TextureDimension, int32_t, int32_t, int32_t, bool*, bool*)
{
    return false;
}

TextureCreationDesc* GfxDevice::CreateTextureCreationDesc(TextureID, TextureDimension, const void*, int32_t, int32_t,
                                                          int32_t)
{
    return nullptr;
}

bool GfxDevice::CreateTextureFromDesc(TextureCreationDesc*, PreparedTexture** out)
{
    // Cleared so that a caller does not read a stale pointer after the false result.
    if (out != nullptr)
        *out = nullptr;
    return false;
}

void GfxDevice::DestroyTextureCreationDesc(TextureCreationDesc*) {}
void GfxDevice::DestroyPreparedTexture(PreparedTexture*&) {}
void GfxDevice::IntegratePreparedTexture(PreparedTexture*) {}
void GfxDevice::UploadTexture2DArray(TextureID, const void*, size_t, int32_t, int32_t, int32_t, int32_t, int32_t,
                                     uint32_t)
{
}
void GfxDevice::UploadTextureCubeArray(TextureID, const void*, size_t, int32_t, int32_t, int32_t, int32_t, uint32_t) {}
void GfxDevice::GenerateMips(RenderSurfaceBase*) {}
void GfxDevice::CopyTexture(TextureID, TextureID) {}
void GfxDevice::CopyTextureElement(TextureID, int32_t, int32_t, TextureID, int32_t, int32_t) {}
void GfxDevice::CopyTextureRegion(TextureID, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, TextureID, int32_t,
                                  int32_t, int32_t, int32_t)
{
}

void GfxDevice::CreateSparseTexture(TextureID, int32_t, int32_t, int32_t, int32_t, int32_t& tileWidth,
                                    int32_t& tileHeight)
{
    // Both outputs are set to 1 even though no texture is made, so a caller that divides by the
    // tile size does not divide by zero.
    tileWidth = 1;
    tileHeight = 1;
}

void GfxDevice::UploadSparseTextureTile(TextureID, int32_t, int32_t, int32_t, const void*, int32_t, int32_t) {}

// Counts the levels from the largest dimension down to 1, halving and rounding down. A 256x64x1
// texture has 9 levels and a largest side of 5 gives 3 (5, 2, 1). Sizes of 0 count as one level,
// and even the largest 32-bit size gives 32, which fits the return type.
uint8_t CalculateMipMapCount3D(uint32_t width, uint32_t height, uint32_t depth)
{
    uint32_t largest = std::max(width, std::max(height, depth));
    uint8_t mips = 1;
    while (largest > 1)
    {
        largest >>= 1;
        ++mips;
    }
    return mips;
}
