#pragma once
// The OpenGL ES device's render targets per GL context. Framebuffer objects cannot be shared
// between contexts, so each context has a FramebufferStateGLES with its own cache from attachment
// set (FramebufferKeyGLES) to framebuffer object; the FramebufferTableGLES maps context handles
// to these states and knows the current and the master context. Used on the thread that owns the
// GL context; only the current context's state issues GL calls.
#include "Runtime/GfxDevice/RenderTargetSetup.h"
#include "Runtime/GfxDeviceGLES/ApiGLES.h"
#include "Runtime/GfxDeviceGLES/BlitterGLES.h"
#include "Runtime/GfxDeviceGLES/RenderSurfaceGLES.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>
#include <map>
#include <memory>

class FramebufferTableGLES;

// The exact attachments of a framebuffer object.
struct FramebufferKeyGLES
{
    static constexpr int32_t kMaxColors = 8;
    uint32_t colorCount = 0;
    uint32_t colorTextures[kMaxColors] = {};
    uint32_t colorRenderbuffers[kMaxColors] = {};
    uint32_t depthTexture = 0;
    uint32_t depthRenderbuffer = 0;
    uint32_t stencilRenderbuffer = 0;
    int32_t mipLevel = 0;
    int32_t depthSlice = 0; // -1: all slices
    int32_t cubeFace = 0;
    uint8_t hasDepth = 0;
};
// Compares count, colours, depth (only when both have one), mip level, slice and face.
bool operator<(const FramebufferKeyGLES& a, const FramebufferKeyGLES& b);

// A lone placeholder colour gives no colours; a missing or placeholder depth gives no depth.
FramebufferKeyGLES MakeFramebufferKey(const RenderTargetSetup& setup);
bool FramebufferKeyReferencesSurface(const FramebufferKeyGLES& key, const RenderSurfaceGLES& surface);
// One colour (none when null) and a depth surface, mip 0, no face, slice 0, every action 0.
void MakeRenderTargetSetup(RenderTargetSetup& setup, RenderSurfaceBase* color, RenderSurfaceBase* depth);
// Attaches one texture-backed surface of the setup to the bound draw framebuffer.
void AttachSurfaceToFramebuffer(ApiGLES& api, const RenderTargetSetup& setup, const RenderSurfaceGLES& surface,
                                uint32_t attachment, const TextureRecordGLES& record, uint32_t target, bool layered);

// What the device does around the framebuffer state: its pending mip list.
class FramebufferHooksGLES
{
public:
    virtual ~FramebufferHooksGLES() = default;
    // A set was bound: drain the pending mips, then queue its automatic-mip colour surfaces.
    virtual void OnTargetApplied(const RenderTargetSetup& bound) = 0;
    virtual void OnSurfaceDestroyed(const RenderSurfaceBase* surface) = 0;
    // Clears the bound target with every write mask of the cleared buffers on; false leaves the
    // clear to the state, under GL's current masks.
    virtual bool ClearWithState(bool, bool, bool, const float[4], int32_t, uint32_t, float) { return false; }
};

enum class FramebufferSourceGLES : int32_t
{
    BackBuffer = 0,
    ActiveSet = 1,
};

// Clear flags of FramebufferStateGLES::Clear.
enum FramebufferClearFlagsGLES : uint32_t
{
    kClearColorGLES = 0x1,
    kClearDepthGLES = 0x2,
    kClearStencilGLES = 0x4,
};

class FramebufferStateGLES
{
public:
    using Cache = std::map<FramebufferKeyGLES, ContextBoundName>;

    explicit FramebufferStateGLES(ApiGLES& api);
    ~FramebufferStateGLES();
    FramebufferStateGLES(const FramebufferStateGLES&) = delete;
    FramebufferStateGLES& operator=(const FramebufferStateGLES&) = delete;

    void SetHooks(FramebufferHooksGLES* hooks) { m_Hooks = hooks; }

    // --- framebuffer objects ---
    // The cached object of the setup's attachments, made on the first request.
    ContextBoundName GetFramebuffer(const RenderTargetSetup& setup);
    void RegisterFramebuffer(const RenderTargetSetup& setup, const ContextBoundName& framebuffer);
    // Drop the cached objects that use the texture or renderbuffer (never the back buffer's).
    void DeleteFramebuffersUsingTexture(uint32_t textureID);
    void DeleteFramebuffersUsingRenderbuffer(uint32_t renderbuffer);
    const Cache& GetCache() const { return m_Cache; }
    // Empties the cache without deleting a GL name (the context's objects are already gone).
    void ForgetCachedObjects() { m_Cache.clear(); }

    // --- targets ---
    // The state is lazy: SetRenderTarget, SetViewport, SetScissor and Clear only record until
    // ApplyPending (run before every draw or read) binds the target and issues the viewport, scissor
    // and the target's implied clear or invalidation from its load actions. Store actions of the
    // bound set are acted on when the next set replaces it.
    void SetRenderTarget(const RenderTargetSetup& setup);
    void ApplyPending(bool skipImpliedClear);
    void Bind(FramebufferSourceGLES source);
    void BindBackBuffer() { Bind(FramebufferSourceGLES::BackBuffer); }
    void SetViewport(const int32_t rect[4]);
    void SetScissor(const int32_t rect[4]);
    void ApplyViewport();
    void ApplyScissor();
    void Clear(uint32_t flags, const float colour[4], int32_t stencil, float depth);
    void DiscardContents(RenderSurfaceBase* surface);
    void Invalidate();
    void BeginFrame();
    void EndFrame(bool onlyWhenDefault);
    void InvalidateAttachments(const bool colours[FramebufferKeyGLES::kMaxColors], bool depth);

    // --- the back buffer and context switches ---
    // The context's back buffer is a pair of render surfaces the state owns; its framebuffer (on this
    // host the display's framebuffer object, whose name is not 0) is registered under their key, and
    // no rule assumes name 0 means the screen.
    void SetupDefaultFramebuffer(RenderSurfaceGLES** color, RenderSurfaceGLES** depth,
                                 const ContextBoundName& framebuffer);
    void SetBackBuffer(const RenderSurfaceGLES* color, const RenderSurfaceGLES* depth,
                       const ContextBoundName& framebuffer);
    void SetBackBufferSurfaces(const RenderSurfaceGLES* color, const RenderSurfaceGLES* depth);
    void OnContextActivated(RenderSurfaceGLES** color, RenderSurfaceGLES** depth);
    // Forgets the surface in every context (the others delete their objects when next current),
    // deletes this context's framebuffers that use it, then its GL objects.
    void DestroySurface(RenderSurfaceGLES* surface, FramebufferTableGLES* table);
    // The surface's storage made again at its stored size (a dynamic scale changed it): the
    // framebuffers using it are dropped as at destruction, and an active set using it is set again.
    void RecreateSurface(RenderSurfaceGLES& surface, FramebufferTableGLES* table, bool sRGBDecode);
    // The one member that touches a state other than the current context's (its GL objects go when
    // it becomes current).
    void ForgetSurface(const RenderSurfaceGLES& surface);

    // --- what the device and tests read ---
    bool IsPending() const { return m_Pending; }
    // False when the active set's framebuffer object was incomplete when made: draws into it are
    // to be skipped.
    bool IsActiveTargetComplete() const;
    const RenderTargetSetup& GetActiveSet() const { return m_ActiveSet; }
    const RenderTargetSetup& GetBoundSet() const { return m_BoundSet; }
    const RenderTargetSetup& GetBackBufferSet() const { return m_BackBufferSet; }
    ContextBoundName GetActiveFramebuffer() const { return m_ActiveFramebuffer; }
    ContextBoundName GetBoundFramebuffer() const { return m_BoundFramebuffer; }
    ContextBoundName GetDefaultFramebuffer() const { return m_DefaultFramebuffer; }
    const int32_t* GetRequestedViewport() const { return m_RequestedViewport; }
    const int32_t* GetRequestedScissor() const { return m_RequestedScissor; }
    RenderSurfaceGLES* GetDefaultColorSurface() { return &m_DefaultColor; }
    RenderSurfaceGLES* GetDefaultDepthSurface() { return &m_DefaultDepth; }
    size_t GetPendingTextureDeleteCount() const { return m_PendingTextureDeletes.size(); }
    size_t GetPendingRenderbufferDeleteCount() const { return m_PendingRenderbufferDeletes.size(); }
    BlitterGLES& GetBlitter() { return m_Blitter; }
    ApiGLES& GetApi() { return m_Api; }

private:
    friend struct FramebufferCopyGLES;
    ContextBoundName CreateFramebuffer(const RenderTargetSetup& setup);
    void ApplyStoreActions();
    void Reestablish();
    // What destruction and re-creation share: the other contexts forget the surface, this one
    // deletes the framebuffers using it; true when the active set used it (no longer valid then).
    bool DetachSurface(const RenderSurfaceGLES& surface, FramebufferTableGLES* table);
    void DeleteCachedFramebuffer(Cache::iterator entry);
    void ClearTarget(bool color, bool depth, bool stencil, const float colour[4], int32_t stencilValue,
                     float depthValue);
    bool IsDefaultFramebuffer(const ContextBoundName& framebuffer) const;
    void ResetBackBufferSet();
    static bool RemoveSurfaceFromSetup(RenderTargetSetup& setup, const RenderSurfaceBase* surface);

    Cache m_Cache;
    RenderTargetSetup m_BackBufferSet;
    RenderTargetSetup m_BoundSet;
    ContextBoundName m_BoundFramebuffer{0, ~0ull};
    int32_t m_AppliedViewport[4] = {};
    int32_t m_AppliedScissor[4] = {};
    bool m_BoundValid = false;
    RenderTargetSetup m_ActiveSet;
    ContextBoundName m_ActiveFramebuffer{0, ~0ull};
    int32_t m_RequestedViewport[4] = {};
    int32_t m_RequestedScissor[4] = {};
    bool m_ActiveValid = false;
    uint32_t m_ColorLoadActions[FramebufferKeyGLES::kMaxColors] = {};
    uint32_t m_DepthLoadAction = 0;
    uint32_t m_ColorStoreActions[FramebufferKeyGLES::kMaxColors] = {};
    uint32_t m_DepthStoreAction = 0;
    bool m_Pending = true;
    ApiGLES& m_Api;
    FramebufferHooksGLES* m_Hooks = nullptr;
    ContextBoundName m_DefaultFramebuffer{0, ~0ull};
    RenderSurfaceGLES m_DefaultColor{};
    RenderSurfaceGLES m_DefaultDepth{};
    dynamic_array<uint32_t> m_IncompleteFramebuffers; // names made incomplete, of this context
    dynamic_array<uint32_t> m_PendingTextureDeletes;
    dynamic_array<uint32_t> m_PendingRenderbufferDeletes;
    ContextBoundName m_ResolveFramebuffer{0, ~0ull};
    BlitterGLES m_Blitter;
};

// One GL context's record.
struct FramebufferContextGLES
{
    FramebufferContextGLES(GLESContextHandle handle, ApiGLES& api);
    GLESContextHandle handle;
    ApiGLES* api;
    FramebufferStateGLES state;
    ContextBoundName defaultVertexArray{0, ~0ull};
};

class FramebufferTableGLES
{
public:
    // The value of MakeCurrent that names the master context.
    static constexpr GLESContextHandle kMasterContext = 1;

    // Makes the context current (creating its record on first use), then resets the API's state.
    FramebufferContextGLES& MakeCurrent(ApiGLES& api, GLESContextHandle handle);
    FramebufferStateGLES& GetCurrentState() { return m_Current->state; }
    FramebufferContextGLES* GetCurrent() { return m_Current; }
    GLESContextHandle GetCurrentHandle() const { return m_CurrentHandle; }
    GLESContextHandle GetMasterHandle() const { return m_MasterHandle; }
    ContextBoundName GetDefaultVertexArray();
    ContextBoundName GetDefaultFramebuffer() const;
    // Forgets every cached object without deleting it (the context's resources are gone).
    void ReleaseAll();
    template <typename Visit> void ForEachContext(Visit visit)
    {
        for (auto& entry : m_Contexts)
            visit(entry.first, *entry.second);
    }

private:
    std::map<GLESContextHandle, std::unique_ptr<FramebufferContextGLES>> m_Contexts;
    GLESContextHandle m_CurrentHandle = kInvalidContext;
    FramebufferContextGLES* m_Current = nullptr;
    GLESContextHandle m_MasterHandle = kInvalidContext;
    FramebufferContextGLES* m_Master = nullptr;
};
