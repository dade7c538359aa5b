/*
 * Starts and destroys the OpenGL ES device and carries it through context switches, frames,
 * presents and fences. Init fills m_Api and m_State, publishes them through the globals gApiGLES
 * and gDeviceStateGLES, and sets m_Initialized near its end; several methods test that flag before
 * they touch GL. GL state is cached, so after a plug-in, a context switch or a rebuilt display
 * surface has changed it from outside, the cache is invalidated and state is sent again. EndFrame
 * advances the buffer pool's frame, and that frame number is also what fences store and compare.
 */
#include "Runtime/GfxDeviceGLES/GfxDeviceGLES.h"

#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/GfxDevice/DeviceStateObjectList.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDeviceGLES/BufferGLES.h"
#include "Runtime/GfxDeviceGLES/DataBufferGLES.h"
#include "Runtime/GfxDeviceGLES/DynamicVBOGLES.h"
#include "Runtime/GfxDeviceGLES/FormatTablesGLES.h"
#include "Runtime/GfxDeviceGLES/GlslGpuProgramGLES.h"
#include "Runtime/GfxDeviceGLES/GraphicsCapsGLES.h"
#include "Runtime/GfxDeviceGLES/SetupPlatformGLESContext.h"
#include "Runtime/Graphics/GPUFenceManager.h"
#include "Runtime/Logging/ConsolePrint.h"
#include "StandIns/GLES/GLESContext.h"

#include <GLES3/gl32.h>

#include <algorithm>

namespace GfxDeviceGLESCpp
{

// A plain function, so that GetMemoryBarrierCall can hand out its address. It goes through
// gApiGLES, which is set only between a device's Init and its destruction.
void IssueMemoryBarrier(uint32_t bits)
{
    gApiGLES->glMemoryBarrier(bits);
}

int32_t RendererForLevel(GLContextLevel level)
{
    // ES 2 is matched before the general ES test, so a level that passes that test is given the ES
    // 3 renderer.
    if (level == kGfxLevelES2)
        return kGfxRendererOpenGLES2;
    if (IsGLESLevel(level))
        return kGfxRendererOpenGLES3;
    if (IsDesktopGLLevel(level))
        return kGfxRendererOpenGLCore;
    return kGfxRendererNull;
}
DynamicVBO* MakeDynamicVBO(GfxDevice& device)
{
    return QUARN_NEW_ARGS(DynamicVBOGLES, device.GetMemoryLabel(), device);
}
} // namespace GfxDeviceGLESCpp

GfxDeviceGLES::GfxDeviceGLES(MemLabelId label)
    : GfxThreadableDevice(label), m_PendingMips(kMemDynamicArray), m_Buffers(label)
{
    SetThreadable(true);
    SetDynamicVBOFactory(&GfxDeviceGLESCpp::MakeDynamicVBO);
}

GfxDeviceGLES::~GfxDeviceGLES()
{
    // Deleting GL objects needs their context current on this thread. A device that never finished
    // Init skips this and the other guarded GL steps below.
    if (m_Initialized)
        MakeMainContextCurrentGLES();
    // Textures go first because this call also stops the loader thread; the storage set aside for
    // buffers can be given back only once nothing is filling it.
    DiscardAsyncTextures();
    DiscardAsyncBuffers();
    NotifyShutdown();
    DispatchPluginDeviceEvent(GetRenderer(), kGfxDevicePluginEventShutdown);
    ReleaseDeviceResources();
    // Buffers the engine did not release go with the device.
    while (!m_Buffers.empty())
        ReleaseBuffer(m_Buffers.back());
    // The loop above ends only because ReleaseBuffer takes the buffer out of m_Buffers.
    m_Buffers.clear_dealloc();
    // The pool is destroyed last in this block: the constant buffers released before it have their
    // storage from the pool.
    if (m_Initialized)
    {
        m_State.GetConstantBuffers().Clear();
        ReleaseComputeConstantBuffers();
        if (m_CounterBuffer != nullptr)
            m_CounterBuffer->Release();
        m_CounterBuffer = nullptr;
        DataBufferPoolGLES::Destroy();
    }
    m_VertexDeclarations.DestroyAll();
    if (m_Initialized && m_Api.GetCaps().hasSamplerObjects)
        m_State.DeleteSamplers();
    if (m_Initialized)
        ReleasePlatformObjectsGLES();
    GetStereoSupport().SetImplementation(nullptr);
    // The globals are cleared only while they still point into this device. If another device has
    // run Init since, they are its own and must stay.
    if (gDeviceStateGLES == &m_State)
        gDeviceStateGLES = nullptr;
    if (gApiGLES == &m_Api)
        gApiGLES = nullptr;
    // Both pointers may refer to states in m_BlendStatesGLES, so they are dropped before the list
    // is deleted and cannot dangle.
    m_State.blendState = nullptr;
    m_DefaultBlendState = nullptr;
    DeleteDeviceStates(m_BlendStatesGLES, GetMemoryLabel());
}

bool GfxDeviceGLES::Init(GLContextLevel level)
{
    using namespace GfxDeviceGLESCpp;
    // The capability probe below queries GL, which needs a context, so the platform's is set up
    // first. ES 2 passes 2; every other level, desktop ones included, passes 3.
    SetupPlatformGLESContext(level == kGfxLevelES2 ? 2 : 3);
    gDeviceStateGLES = &m_State;
    SetRenderer(RendererForLevel(level));

    GraphicsCaps& caps = GetGraphicsCaps();
    InitGraphicsCapsGLES(m_Api, caps, GetGraphicsCapsGLES(), level);
    caps.m_RendererType = GetRenderer();
    // Attached with no depth state for now, because the default one is created through the device
    // further down; the second Attach supplies it.
    m_State.Attach(&m_Api, this, nullptr);
    gApiGLES = &m_Api;
    // Must be read before SetActiveContext(kMasterContext) below, which replaces the value 1 with
    // this handle.
    m_MasterContext = m_Api.GetCurrentContext();

    // The default depth state exists before the first reset applies it.
    CreateDefaultStateObjects();
    m_State.Attach(&m_Api, this, m_DefaultDepthState);
    SetActiveContext(reinterpret_cast<void*>(kMasterContext));

    m_Api.LogDebugMessage("OPENGL LOG: GfxDeviceGLES::Init - CreateMasterGraphicsContext\n");
    // The version the device runs at (the level's), which can be older than the context's.
    const ContextLevelInfoGLES& version = GetContextLevelInfo(level);
    PrintConsoleMessage("OPENGL LOG: Creating OpenGL%s%d.%d graphics device ; Context level %s ; Context handle %d\n",
                        IsGLESLevel(level) ? " ES " : " ", version.major, version.minor,
                        GetGLContextLevelName(level), static_cast<int>(m_Api.GetCurrentContext()));

    InvalidateState();
    SetGlobalDepthBias(0.0f, 0.0f);
    SetUserBackfaceFlag(false);
    MarkStateChanged();
    m_CounterBuffer = nullptr;
    for (BufferGLES*& slot : m_ComputeBufferSlots)
        slot = nullptr;

    GetStereoSupport().Initialize(*this, this);

    CreateDefaultVertexBuffers();
    // The back buffer is the main display's framebuffer object, which the platform left bound.
    const MainDisplaySurfaceGLES surface = GetMainDisplaySurfaceGLES();
    m_BackBufferColorRecord.colorSurface = 1;
    m_BackBufferColorRecord.samples = 1;
    m_BackBufferDepthRecord.samples = 1;
    if (surface.context != nullptr)
    {
        m_BackBufferColorRecord.width = m_BackBufferDepthRecord.width = static_cast<uint16_t>(surface.width);
        m_BackBufferColorRecord.height = m_BackBufferDepthRecord.height = static_cast<uint16_t>(surface.height);
        // A surfaceless context starts with a 0 x 0 viewport: nothing would reach a pixel.
    }
    RefreshBackBuffer();
    if (surface.context != nullptr)
        SetViewport(RectInt{0, 0, surface.width, surface.height});
    // The back buffer is bound and its viewport issued before anything draws.
    m_Framebuffers.GetCurrentState().ApplyPending(true);
    SetBackBufferSurfaces(RenderSurfaceHandle(&m_BackBufferColorRecord), RenderSurfaceHandle(&m_BackBufferDepthRecord));
    // PresentFrame compares against this count, so only surface changes after this point make the
    // device take the surface again.
    m_MainDisplayChanges = GetMainDisplaySurfaceChangeCountGLES();
    // The loader shares the start-up context's objects; it needs immutable storage and fences.
    GLESContext* context = GLESContext::GetCurrentContext();
    if (context != nullptr && m_Api.GetLevel() > kGfxLevelES2 && m_Api.GetCaps().hasTextureStorage &&
        m_Api.glFenceSync != nullptr && m_Api.glWaitSync != nullptr && m_Api.glDeleteSync != nullptr)
        m_TextureLoader.Start(m_Api, context);
    // Set before the plug-in event, so a callback that asks for the device level gets the real one
    // and not 0.
    m_Initialized = true;
    SetFrameTimingManager(&m_FrameTiming);
    DispatchPluginDeviceEvent(GetRenderer(), kGfxDevicePluginEventInitialize);
    return true;
}

void GfxDeviceGLES::CreateDefaultStateObjects()
{
    DepthStateDesc depth;
    // With the test disabled and writes off, a draw under this state neither reads nor changes the
    // depth buffer.
    depth.depthWrite = false;
    depth.depthFunc = CompareFunction::Disabled;
    m_DefaultDepthState = CreateDepthState(depth);

    // Writes nothing: a draw that sets no blend state leaves the targets as they are.
    BlendStateDesc blend;
    for (RenderTargetBlendDesc& target : blend.renderTargets)
        target.writeMask = 0;
    m_DefaultBlendState = CreateBlendState(blend);
}

// Framebuffer objects are not shared between GL contexts, so the name travels with the context it
// belongs to. Without a main display surface, or for another context, the name is 0, GL's own
// default framebuffer.
ContextBoundName GfxDeviceGLES::DisplayFramebufferFor(GLESContextHandle context) const
{
    const MainDisplaySurfaceGLES surface = GetMainDisplaySurfaceGLES();
    const bool isMainDisplay = surface.context != nullptr &&
                               context == static_cast<GLESContextHandle>(reinterpret_cast<uintptr_t>(surface.context));
    return {isMainDisplay ? surface.framebuffer : 0u, context};
}

void GfxDeviceGLES::RefreshBackBuffer()
{
    FramebufferStateGLES& state = m_Framebuffers.GetCurrentState();
    m_BackBufferColorRecord.colorSurface = 1;
    m_BackBufferColorRecord.backBuffer = m_BackBufferDepthRecord.backBuffer = 1;
    // The framebuffer is the one the state already holds, so SetActiveContext or
    // TakeMainDisplaySurface has to store the right one first. The next line then makes the back
    // buffer the target in place of whatever was set.
    state.SetBackBuffer(&m_BackBufferColorRecord, &m_BackBufferDepthRecord, state.GetDefaultFramebuffer());
    state.SetRenderTarget(state.GetBackBufferSet());
}

void GfxDeviceGLES::SetActiveContext(void* context)
{
    const uintptr_t value = reinterpret_cast<uintptr_t>(context);
    const GLESContextHandle handle = value == kMasterContext ? m_MasterContext : static_cast<GLESContextHandle>(value);
    m_ActiveContext = handle;
    // From here on GetCurrentState means this context's record, which RefreshBackBuffer and the
    // invalidations below rely on.
    FramebufferContextGLES& record = m_Framebuffers.MakeCurrent(m_Api, handle);
    record.state.SetHooks(this);
    DrainPendingMips();
    // A context seen for the first time has no default framebuffer.
    if (record.state.GetDefaultFramebuffer().context != handle)
        record.state.SetBackBuffer(&m_BackBufferColorRecord, &m_BackBufferDepthRecord, DisplayFramebufferFor(handle));
    record.state.OnContextActivated(nullptr, nullptr);
    RefreshBackBuffer();
    // Each GL context has its own bindings and state, so what was cached for the previous one says
    // nothing about this one.
    m_State.Invalidate(m_Framebuffers.GetDefaultFramebuffer(), m_Framebuffers.GetDefaultVertexArray());
    record.state.Invalidate();
    // A width of 0 means no viewport has been set yet, as in the first call from Init; otherwise
    // the held viewport is sent to the new context.
    if (m_State.viewport.width > 0)
        SetViewport(m_State.viewport);
    SetSRGBWrite(m_SRGBWrite);
}

void GfxDeviceGLES::DrainPendingMips()
{
    for (RenderSurfaceBase* surface : m_PendingMips)
    {
        // Looked up by ID at this late point because the texture may have been deleted since it
        // was queued; without a record or a GL name it is skipped.
        const TextureRecordGLES* record = TextureIdMapGLES::Find(surface->textureID);
        if (record != nullptr && record->name != 0)
            m_Api.GenerateMipmap(record->name, record->target);
    }
    m_PendingMips.clear_dealloc();
}

void GfxDeviceGLES::OnTargetApplied(const RenderTargetSetup& bound)
{
    // The mips of the targets just left are made now that drawing into them is over, then the new
    // targets are queued. Binding A queues A; binding B next generates A's mips and leaves only B
    // in the list.
    DrainPendingMips();
    constexpr uint32_t kAutoMips = static_cast<uint32_t>(kSurfaceMipMapped) | kSurfaceAutoGenerateMips;
    for (uint32_t i = 0; i < bound.colorCount && i < FramebufferKeyGLES::kMaxColors; ++i)
    {
        RenderSurfaceBase* color = bound.color[i];
        // Both flags are required: a surface that has mips but does not ask for automatic
        // generation keeps the ones it was given.
        if (color != nullptr && (color->flags & kAutoMips) == kAutoMips)
            m_PendingMips.push_back(color);
    }
}

void GfxDeviceGLES::OnSurfaceDestroyed(const RenderSurfaceBase* surface)
{
    // The list holds raw pointers that DrainPendingMips dereferences, so a destroyed surface must
    // leave it. Erasing to the end removes every entry for the surface, including repeats when it
    // was queued more than once.
    m_PendingMips.erase(std::remove(m_PendingMips.begin(), m_PendingMips.end(), surface), m_PendingMips.end());
}

void GfxDeviceGLES::ApplyFrontFace()
{
    const bool flip = m_State.frontFaceFlip != 0;
    // The winding is clockwise when the two flags agree. Neither set gives GL_CW, either one alone
    // gives GL_CCW, and both together cancel out to GL_CW again.
    m_Api.glFrontFace(flip == GetUserBackfaceFlag() ? GL_CW : GL_CCW);
}

void GfxDeviceGLES::InvalidateState()
{
    GfxThreadableDevice::InvalidateState();
    // The caches are emptied before the front face and sRGB setting are sent, so neither is
    // dropped as already set.
    m_State.Invalidate(m_Framebuffers.GetDefaultFramebuffer(), m_Framebuffers.GetDefaultVertexArray());
    m_Framebuffers.GetCurrentState().Invalidate();
    ApplyFrontFace();
    SetSRGBWrite(m_SRGBWrite);
    // GL's program state is no longer known: every built-in goes again with the next draw.
    m_MatricesDirty = true;
    m_BuiltinChanges = 0x7;
    if (m_Program != nullptr)
        m_Program->MarkForRebind();
}

void GfxDeviceGLES::BeforePluginRender()
{
    m_Api.CheckErrors("OPENGL NATIVE PLUG-IN ERROR", __FILE__, __LINE__);
}

void GfxDeviceGLES::AfterPluginRender()
{
    m_Api.CheckErrors("OPENGL NATIVE PLUG-IN ERROR", __FILE__, __LINE__);
    // The plug-in may have changed any GL state, so nothing cached before its call can be relied
    // on.
    InvalidateState();
}

int32_t GfxDeviceGLES::GetDeviceLevel() const
{
    // The level is 0 until Init has finished.
    return m_Initialized ? static_cast<int32_t>(m_Api.GetCaps().level) : 0;
}

void GfxDeviceGLES::BlendBarrier()
{
    const GraphicsCapsGLES& caps = m_Api.GetCaps();
    // Advanced blend modes read the target they write. Without the coherent variant, GL needs a
    // barrier between overlapping draws; with it, or without advanced blending, there is nothing
    // to issue.
    if (caps.hasBlendAdvanced && !caps.hasBlendAdvancedCoherent && m_Api.glBlendBarrier != nullptr)
        m_Api.glBlendBarrier();
}

void GfxDeviceGLES::SetInvertProjectionMatrix(bool) {}

void GfxDeviceGLES::BeginFrame()
{
    if (m_Initialized)
    {
        m_Framebuffers.GetCurrentState().BeginFrame();
        // The frame's target starts at the viewport the device holds.
        if (m_State.viewport.width > 0)
            SetViewport(m_State.viewport);
    }
    SetInsideFrame(true);
    MarkStateChanged();
    SendFrameEvent(kGfxFrameEventBeginFrame);
}

void GfxDeviceGLES::EndFrame()
{
    if (m_Initialized)
        m_Framebuffers.GetCurrentState().EndFrame(true);
    // Moves the number that new fences store. A fence created before this call belongs to the
    // frame that has just ended, one created after it to the next.
    DataBufferPoolGLES::Get().AdvanceFrame();
    SetInsideFrame(false);
    MarkStateChanged();
    SendFrameEvent(kGfxFrameEventEndFrame);
}

void GfxDeviceGLES::PresentFrame()
{
    const GfxDeviceStats& stats = GetStats();
    GLESFrameStatistics statistics;
    // Read before the increment below, so the first present reports frame 0.
    statistics.frame = m_Frames;
    statistics.drawCalls = stats.drawCalls;
    statistics.batches = stats.batches;
    statistics.primitives = stats.primitives;
    statistics.vertices = stats.vertices;
    PresentFrameGLES(statistics);
    ++m_Frames;
    // The present may have rebuilt the main display's surface: the next frame draws into the new one.
    if (m_Initialized && GetMainDisplaySurfaceChangeCountGLES() != m_MainDisplayChanges)
        TakeMainDisplaySurface();
}

void GfxDeviceGLES::TakeMainDisplaySurface()
{
    // Stored before the early return, so a surface without a context is not tried again on every
    // present, only after the next change.
    m_MainDisplayChanges = GetMainDisplaySurfaceChangeCountGLES();
    const MainDisplaySurfaceGLES surface = GetMainDisplaySurfaceGLES();
    if (surface.context == nullptr)
        return;
    m_BackBufferColorRecord.width = m_BackBufferDepthRecord.width = static_cast<uint16_t>(surface.width);
    m_BackBufferColorRecord.height = m_BackBufferDepthRecord.height = static_cast<uint16_t>(surface.height);
    // Every context's back buffer takes the size; the main display's context also the framebuffer.
    m_Framebuffers.ForEachContext([this](GLESContextHandle handle, FramebufferContextGLES& record) {
        record.state.SetBackBuffer(&m_BackBufferColorRecord, &m_BackBufferDepthRecord, DisplayFramebufferFor(handle));
    });
    // Follows the loop because it reuses the framebuffer the loop has just stored for the current
    // context.
    RefreshBackBuffer();
    // The rebuild bound and deleted objects behind the device's back.
    InvalidateState();
    // Comes after the invalidation, so the viewport reaches GL even when its size equals the old
    // one.
    SetViewport(RectInt{0, 0, surface.width, surface.height});
    SetBackBufferSurfaces(RenderSurfaceHandle(&m_BackBufferColorRecord), RenderSurfaceHandle(&m_BackBufferDepthRecord));
}

bool GfxDeviceGLES::IsValid() const
{
    return IsPlatformDeviceValidGLES();
}

bool GfxDeviceGLES::HandleInvalidState()
{
    bool lost = false;
    // A failed check counts the same as a lost context: the caller gets false and no state is
    // touched. Otherwise the context is usable and only the cached state is dropped.
    if (!CheckContextLostGLES(lost) || lost)
        return false;
    InvalidateState();
    return true;
}

void GfxDeviceGLES::Flush()
{
    m_Api.Submit(SubmitKindGLES::Flush);
}

void GfxDeviceGLES::FinishRendering()
{
    m_Api.Submit(SubmitKindGLES::Finish);
}

void GfxDeviceGLES::AcquireThreadOwnership()
{
    MakeMainContextCurrentGLES();
}

void GfxDeviceGLES::ReleaseThreadOwnership()
{
    // The flush hands the commands issued so far to GL before another thread takes the context,
    // and it must come first because a GL call needs a current context. An invalid device skips
    // the flush but still lets go of the context.
    if (IsValid())
        m_Api.glFlush();
    ClearCurrentContextGLES();
}

bool GfxDeviceGLES::SetActiveDisplay(int32_t)
{
    return false;
}

uint64_t GfxDeviceGLES::GetGPUFenceValue() const
{
    return DataBufferPoolGLES::Get().GetCurrentFrame();
}

void GfxDeviceGLES::CreateGPUFence(GPUFence* fence)
{
    // The release store makes this thread's earlier writes visible to a thread that reads the
    // value with acquire order. A null fence is ignored.
    if (fence != nullptr)
        fence->deviceFence.store(GetGPUFenceValue(), std::memory_order_release);
}

void GfxDeviceGLES::InsertGPUFence(GPUFence* fence, int32_t, uint32_t)
{
    CreateGPUFence(fence);
}

bool GfxDeviceGLES::HasGPUFencePassed(uint64_t fence)
{
    const DataBufferPoolGLES& pool = DataBufferPoolGLES::Get();
    // With frame 10 current and frame 8 completed, fences 7 and 8 have passed while 9 and 10 are
    // pending. Fence 11 also counts as passed: this pool has not handed out that value yet, so a
    // caller is not left waiting on it.
    return pool.GetCompletedFrame() >= fence || fence > pool.GetCurrentFrame();
}

void (*GfxDeviceGLES::GetMemoryBarrierCall() const)(uint32_t bits)
{
    // The entry point is tested as well as the capability, and m_Initialized keeps the
    // capabilities from being read before Init has filled them.
    const bool allowed = m_Initialized && m_Api.GetCaps().hasES31OrCore43 && m_Api.glMemoryBarrier != nullptr;
    return allowed ? &GfxDeviceGLESCpp::IssueMemoryBarrier : nullptr;
}

void GfxDeviceGLES::FlushMemoryBarriers()
{
    // The tracker receives null where barriers are not available.
    m_State.GetBarriers().Flush(GetMemoryBarrierCall());
}
