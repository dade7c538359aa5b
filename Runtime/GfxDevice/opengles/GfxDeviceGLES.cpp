/*
 * Starts, runs and shuts down the OpenGL ES device, and keeps its record of GL state in step with
 * the current context. Init makes a context current, fills the caps and API table, then creates
 * the default states, stereo blocks and back-buffer records; the destructor releases what is left.
 * m_State is the shared record: when the active context is set or a plug-in has run, it is
 * invalidated with that context's own framebuffer and vertex array. Fences are frame numbers of
 * the data buffer pool, which EndFrame advances.
 */
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"

#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/GfxDevice/DeviceStateObjectList.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/BufferGLES.h"
#include "Runtime/GfxDevice/opengles/DataBufferGLES.h"
#include "Runtime/GfxDevice/opengles/FormatTablesGLES.h"
#include "Runtime/GfxDevice/opengles/GraphicsCapsGLES.h"
#include "Runtime/GfxDevice/opengles/SetupPlatformGLESContext.h"
#include "Runtime/Logging/ConsolePrint.h"
#include "StandIns/GLES/GLESContext.h"
#include "StandIns/GLES/GLESDisplay.h"

#include <GLES3/gl32.h>

namespace GfxDeviceGLESCpp
{
// The stereo support's per-eye constant block.
constexpr size_t kStereoConstantBlockSize = 1088;

void IssueMemoryBarrier(uint32_t bits)
{
    // A plain function pointer carries no device, so the call goes through gApiGLES, which Init
    // sets and the destructor clears.
    gApiGLES->glMemoryBarrier(bits);
}

int32_t RendererForLevel(GLContextLevel level)
{
    // ES2 is tested first, so the general ES test below decides only for the other ES levels.
    if (level == kGfxLevelES2)
        return kGfxRendererOpenGLES2;
    if (IsGLESLevel(level))
        return kGfxRendererOpenGLES3;
    if (IsDesktopGLLevel(level))
        return kGfxRendererOpenGLCore;
    return kGfxRendererNull;
}
} // namespace GfxDeviceGLESCpp

GfxDeviceGLES::GfxDeviceGLES(MemLabelId label)
    : GfxThreadableDevice(label), m_Contexts(label), m_BlendStates(label), m_DepthStates(label),
      m_StencilStates(label), m_RasterStates(label), m_Buffers(label)
{
    SetThreadable(true);
}

GfxDeviceGLES::~GfxDeviceGLES()
{
    // GL deletions need a current context, so the main one is bound before anything is released.
    // Init sets m_Initialized near its end; a device that never got there skips the steps guarded
    // by it.
    if (m_Initialized)
        MakeMainContextCurrentGLES();
    NotifyShutdown();
    DispatchPluginDeviceEvent(GetRenderer(), kGfxDevicePluginEventShutdown);
    ReleaseDeviceResources();
    // Buffers the engine did not release go with the device.
    while (!m_Buffers.empty())
        ReleaseBuffer(m_Buffers.back());
    // The loop above relies on ReleaseBuffer taking the buffer it is given out of m_Buffers;
    // otherwise it would not end.
    m_Buffers.clear_dealloc();
    if (m_Initialized)
    {
        m_State.GetConstantBuffers().Clear();
        if (m_CounterBuffer != nullptr)
            m_CounterBuffer->Release();
        m_CounterBuffer = nullptr;
        // Destroyed after the buffers, constant blocks and counter buffer, so none of them is
        // released once the pool is gone.
        DataBufferPoolGLES::Destroy();
    }
    m_VertexDeclarations.DestroyAll();
    if (m_Initialized && m_Api.GetCaps().hasSamplerObjects)
        m_State.DeleteSamplers();
    m_Contexts.clear_dealloc();
    // The platform objects go after the last GL deletion above, which still needs the context.
    if (m_Initialized)
        ReleasePlatformObjectsGLES();
    DeleteDeviceStates(m_BlendStates, GetMemoryLabel());
    DeleteDeviceStates(m_DepthStates, GetMemoryLabel());
    DeleteDeviceStates(m_StencilStates, GetMemoryLabel());
    DeleteDeviceStates(m_RasterStates, GetMemoryLabel());
    GetStereoSupport().SetImplementation(nullptr);
    // The globals are cleared only while they point into this device, so pointers set by another
    // device survive.
    if (gDeviceStateGLES == &m_State)
        gDeviceStateGLES = nullptr;
    if (gApiGLES == &m_Api)
        gApiGLES = nullptr;
}

bool GfxDeviceGLES::Init(GLContextLevel level)
{
    using namespace GfxDeviceGLESCpp;
    // Has to come first: loading the caps and reading the current context below both depend on a
    // context being current.
    SetupPlatformGLESContext(level == kGfxLevelES2 ? 2 : 3);
    gDeviceStateGLES = &m_State;
    SetRenderer(RendererForLevel(level));

    GraphicsCaps& caps = GetGraphicsCaps();
    InitGraphicsCapsGLES(m_Api, caps, GetGraphicsCapsGLES(), level);
    caps.m_RendererType = GetRenderer();
    // Attached without a default depth state for now, because that state is created a few lines
    // further down; the second Attach supplies it.
    m_State.Attach(&m_Api, this, nullptr);
    gApiGLES = &m_Api;
    // Must be stored before SetActiveContext is called with kMasterContext, which is translated to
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

    GetStereoSupport().SetImplementation(this);
    // One block for each eye, in slots 0 and 1. Null data means no initial contents are passed;
    // the stereo code writes them later through the constant buffer methods.
    CreateConstantBuffer(0, "quarn_StereoEyeIndices0", kStereoConstantBlockSize, nullptr);
    CreateConstantBuffer(1, "quarn_StereoEyeIndices1", kStereoConstantBlockSize, nullptr);

    CreateDefaultVertexBuffers();
    // The back buffer is the main display's framebuffer object, which the platform left bound.
    const GLESSurface* surface = GetMainDisplay().GetSurfaceGLES();
    m_BackBufferColorRecord.colorSurface = 1;
    m_BackBufferColorRecord.samples = 1;
    m_BackBufferDepthRecord.samples = 1;
    if (surface != nullptr)
    {
        m_BackBufferColorRecord.width = m_BackBufferDepthRecord.width = static_cast<uint16_t>(surface->width);
        m_BackBufferColorRecord.height = m_BackBufferDepthRecord.height = static_cast<uint16_t>(surface->height);
        // A surfaceless context starts with a 0 x 0 viewport: nothing would reach a pixel.
        SetViewport(RectInt{0, 0, surface->width, surface->height});
    }
    // The handles point at members of the device, so the two records stay valid for as long as the
    // device does.
    SetBackBufferSurfaces(RenderSurfaceHandle(&m_BackBufferColorRecord), RenderSurfaceHandle(&m_BackBufferDepthRecord));
    // Until this is set, GetDeviceLevel returns 0, GetMemoryBarrierCall returns null and
    // SetSRGBWrite makes no GL call. The plug-in event follows it, so plug-ins see an initialised
    // device.
    m_Initialized = true;
    DispatchPluginDeviceEvent(GetRenderer(), kGfxDevicePluginEventInitialize);
    return true;
}

void GfxDeviceGLES::CreateDefaultStateObjects()
{
    DepthStateDesc depth;
    depth.depthWrite = false;
    depth.depthFunc = CompareFunction::Disabled;
    // Made through the ordinary create call, so the state sits in m_DepthStates and is freed with
    // that list, not separately.
    m_DefaultDepthState = CreateDepthState(depth);

    // Writes nothing: a draw that sets no blend state leaves the targets as they are.
    BlendStateDesc blend;
    for (RenderTargetBlendDesc& target : blend.renderTargets)
        target.writeMask = 0;
    m_DefaultBlendState = CreateBlendState(blend);
}

// Looks the context up by handle and adds a record on first sight, so each handle has one record.
// The reference points into m_Contexts and should not be kept across a call that may add another
// record.
GfxDeviceGLES::ContextRecord& GfxDeviceGLES::FindOrCreateContextRecord(GLESContextHandle context)
{
    for (ContextRecord& record : m_Contexts)
    {
        if (record.context == context)
            return record;
    }
    ContextRecord record;
    record.context = context;
    // The main display's context draws into its back-buffer framebuffer object; other contexts
    // into their own default framebuffer.
    const GLESSurface* surface = GetMainDisplay().GetSurfaceGLES();
    const bool isMainDisplay =
        surface != nullptr && context == static_cast<GLESContextHandle>(reinterpret_cast<uintptr_t>(surface->context));
    record.defaultFramebuffer = {isMainDisplay ? surface->framebuffer : 0u, context};
    record.defaultVertexArray = {0, context};
    m_Contexts.push_back(record);
    return m_Contexts.back();
}

GfxDeviceGLES::ContextRecord& GfxDeviceGLES::CurrentContextRecord()
{
    return FindOrCreateContextRecord(m_ActiveContext);
}

// Takes either a context handle or the kMasterContext marker, which stands for the context that
// was current during Init. Framebuffer and vertex array names belong to one context, so m_State is
// invalidated with the new context's own defaults after the switch.
void GfxDeviceGLES::SetActiveContext(void* context)
{
    const uintptr_t value = reinterpret_cast<uintptr_t>(context);
    const GLESContextHandle handle = value == kMasterContext ? m_MasterContext : static_cast<GLESContextHandle>(value);
    m_Api.SetCurrentContext(handle);
    m_ActiveContext = handle;
    const ContextRecord& record = FindOrCreateContextRecord(handle);
    m_State.Invalidate(record.defaultFramebuffer, record.defaultVertexArray);
    SetSRGBWrite(m_SRGBWrite);
}

// The two flips cancel each other: with both off or both on the front face is GL_CW, with exactly
// one on it is GL_CCW.
void GfxDeviceGLES::ApplyFrontFace()
{
    const bool flip = m_State.frontFaceFlip != 0;
    m_Api.glFrontFace(flip == GetUserBackfaceFlag() ? GL_CW : GL_CCW);
}

void GfxDeviceGLES::InvalidateState()
{
    GfxThreadableDevice::InvalidateState();
    const ContextRecord& record = CurrentContextRecord();
    m_State.Invalidate(record.defaultFramebuffer, record.defaultVertexArray);
    // The winding is sent straight to GL by ApplyFrontFace, so it is issued again here from the
    // two flags.
    ApplyFrontFace();
    SetSRGBWrite(m_SRGBWrite);
}

void GfxDeviceGLES::BeforePluginRender()
{
    m_Api.CheckErrors("OPENGL NATIVE PLUG-IN ERROR", __FILE__, __LINE__);
}

void GfxDeviceGLES::AfterPluginRender()
{
    m_Api.CheckErrors("OPENGL NATIVE PLUG-IN ERROR", __FILE__, __LINE__);
    // A plug-in may have changed any GL state, so nothing tracked before the call can be relied
    // on.
    InvalidateState();
}

int32_t GfxDeviceGLES::GetDeviceLevel() const
{
    return m_Initialized ? static_cast<int32_t>(m_Api.GetCaps().level) : 0;
}

void GfxDeviceGLES::BlendBarrier()
{
    const GraphicsCapsGLES& caps = m_Api.GetCaps();
    // Coherent advanced blending orders overlapping draws by itself; only the non-coherent kind
    // needs a barrier between them.
    if (caps.hasBlendAdvanced && !caps.hasBlendAdvancedCoherent && m_Api.glBlendBarrier != nullptr)
        m_Api.glBlendBarrier();
}

void GfxDeviceGLES::SetInvertProjectionMatrix(bool) {}

void GfxDeviceGLES::BeginFrame()
{
    SetInsideFrame(true);
    MarkStateChanged();
    SendFrameEvent(kGfxFrameEventBeginFrame);
}

void GfxDeviceGLES::EndFrame()
{
    // Moves the pool to its next frame number, so fences created from here on differ from those of
    // the frame just ended.
    DataBufferPoolGLES::Get().AdvanceFrame();
    SetInsideFrame(false);
    MarkStateChanged();
    SendFrameEvent(kGfxFrameEventEndFrame);
}

void GfxDeviceGLES::PresentFrame()
{
    const GfxDeviceStats& stats = GetStats();
    GLESFrameStatistics statistics;
    // Carries the count before this present is added to it.
    statistics.frame = m_Frames;
    statistics.drawCalls = stats.drawCalls;
    statistics.batches = stats.batches;
    statistics.primitives = stats.primitives;
    statistics.vertices = stats.vertices;
    PresentFrameGLES(statistics);
    ++m_Frames;
}

bool GfxDeviceGLES::IsValid() const
{
    return IsPlatformDeviceValidGLES();
}

bool GfxDeviceGLES::HandleInvalidState()
{
    bool lost = false;
    // A failed check counts as a lost context. Only a context known to be alive has its state
    // invalidated and gets true.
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
    // The flush submits pending commands before another thread takes over, and is skipped on an
    // invalid device. The context is unbound either way, because a context can be current on only
    // one thread at a time.
    if (IsValid())
        m_Api.glFlush();
    ClearCurrentContextGLES();
}

bool GfxDeviceGLES::SetActiveDisplay(int32_t)
{
    return false;
}

uint64_t GfxDeviceGLES::CreateGPUFence() const
{
    return DataBufferPoolGLES::Get().GetCurrentFrame();
}

bool GfxDeviceGLES::HasGPUFencePassed(uint64_t fence)
{
    const DataBufferPoolGLES& pool = DataBufferPoolGLES::Get();
    // A fence above the current frame was never handed out and counts as passed, so waiting on it
    // cannot hang. With frame 7 current and 5 completed, fence 5 has passed, 6 and 7 have not, and
    // 9 has.
    return pool.GetCompletedFrame() >= fence || fence > pool.GetCurrentFrame();
}

// Null means barriers cannot be issued: before Init completes, below ES 3.1 or desktop 4.3, or
// when the entry point was not loaded. FlushMemoryBarriers passes the result on unchecked, null
// included.
void (*GfxDeviceGLES::GetMemoryBarrierCall() const)(uint32_t bits)
{
    const bool allowed = m_Initialized && m_Api.GetCaps().hasES31OrCore43 && m_Api.glMemoryBarrier != nullptr;
    return allowed ? &GfxDeviceGLESCpp::IssueMemoryBarrier : nullptr;
}

void GfxDeviceGLES::FlushMemoryBarriers()
{
    m_State.GetBarriers().Flush(GetMemoryBarrierCall());
}
