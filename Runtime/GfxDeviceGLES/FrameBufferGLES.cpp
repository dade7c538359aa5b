/*
 * Keeps GL framebuffer objects in step with the engine's render target setups, one state object
 * per GL context. SetRenderTarget only records a setup and finds or builds its framebuffer through
 * the key cache; the GL bind, viewport, scissor and load actions wait until ApplyPending, which
 * Clear also runs. The active set is therefore what was asked for and the bound set is what GL
 * draws into, and the two differ while m_Pending is true. Store actions belong to the bound set
 * and are carried out when the next target is set. Surfaces must be detached before their GL
 * objects die, and the table at the end picks the state for the current context.
 */
#include "Runtime/GfxDeviceGLES/FrameBufferGLES.h"

#include "Runtime/GfxDevice/GraphicsFormat.h"
#include "Runtime/GfxDeviceGLES/DeviceStateGLES.h"
#include "Runtime/GfxDeviceGLES/FormatTablesGLES.h"
#include "Runtime/GfxDeviceGLES/GraphicsCapsGLES.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/LogSink/Format.h"

#include <GLES3/gl32.h>
#include <GLES2/gl2ext.h>

#include <algorithm>
#include <cstring>

namespace FrameBufferGLESCpp
{
constexpr ContextBoundName kNoFramebuffer{0, ~0ull};
constexpr uint32_t kColorExt = 0x1800;   // GL_COLOR_EXT: the window framebuffer's attachments
constexpr uint32_t kDepthExt = 0x1801;   // GL_DEPTH_EXT
constexpr uint32_t kStencilExt = 0x1802; // GL_STENCIL_EXT

// The cast is unchecked, so each surface that reaches this code has to be a RenderSurfaceGLES. A
// null pointer stays null, which lets callers cast first and test afterwards.
const RenderSurfaceGLES* AsGLES(const RenderSurfaceBase* surface)
{
    return static_cast<const RenderSurfaceGLES*>(surface);
}

bool HasStencilFormat(int32_t format)
{
    return (GetGraphicsFormatDesc(format).flags & kFormatStencil) != 0;
}

// A depth surface holds stencil when it is a back buffer or its format has stencil.
bool DepthHasStencil(const RenderSurfaceBase* depth)
{
    return depth != nullptr &&
           (depth->backBuffer != 0 || HasStencilFormat(static_cast<int32_t>(AsGLES(depth)->graphicsFormat)));
}

// Returns null for id 0 and for ids the map does not keep, so callers treat null as "not texture
// backed" and fall back to the surface's renderbuffer.
TextureRecordGLES* FindRecord(TextureID id)
{
    if (id.m_ID == 0 || !TextureIdMapGLES::IsKept(id))
        return nullptr;
    return TextureIdMapGLES::Find(id);
}

uint32_t BindTarget(const ApiGLES& api)
{
    const int32_t target = api.GetCaps().framebufferBindTarget;
    return target != 0 ? static_cast<uint32_t>(target) : static_cast<uint32_t>(GL_FRAMEBUFFER);
}

bool SameRect(const int32_t a[4], const int32_t b[4])
{
    return a[0] == b[0] && a[1] == b[1] && a[2] == b[2] && a[3] == b[3];
}

// A null surface gives the rectangle 0, 0, 0, 0. SetRenderTarget thus requests an empty viewport
// when slot 0 holds no colour surface, and the caller has to set one itself.
void FullRect(const RenderSurfaceBase* surface, int32_t rect[4])
{
    rect[0] = 0;
    rect[1] = 0;
    rect[2] = surface != nullptr ? GetStoredSurfaceWidth(*surface) : 0;
    rect[3] = surface != nullptr ? GetStoredSurfaceHeight(*surface) : 0;
}
// The debug label of one GL object (empty when it has none), through whichever label entry
// points the context has.
core::string ReadObjectLabel(const ApiGLES& api, int32_t kind, uint32_t name)
{
    // The buffer has one byte more than the 128 passed to GL, so the text stays terminated. With
    // neither entry point present, length stays 0 and the result is an empty string.
    char label[129] = {};
    int32_t length = 0;
    const uint32_t identifier = GetObjectLabelIdentifier(api.GetFormatTables(), kind);
    if (api.glGetObjectLabelEXT != nullptr)
        api.glGetObjectLabelEXT(identifier, name, 128, &length, label);
    else if (api.glGetObjectLabel != nullptr)
        api.glGetObjectLabel(identifier, name, 128, &length, label);
    return core::string(label, static_cast<size_t>(std::clamp(length, 0, 128)));
}

// Labels the framebuffer with its attachments' label when they all share one.
void LabelFramebuffer(const ApiGLES& api, const RenderTargetSetup& setup, const ContextBoundName& framebuffer)
{
    if (!api.GetCaps().hasDebugLabel)
        return;
    core::string shared;
    bool any = false;
    bool same = true;
    const auto read = [&](const RenderSurfaceGLES* surface)
    {
        if (surface == nullptr || IsPlaceholderSurface(surface))
            return;
        const TextureRecordGLES* record = FindRecord(surface->textureID);
        const core::string label = record != nullptr && record->name != 0
                                       ? ReadObjectLabel(api, kObjectLabelTexture, record->name)
                                       : ReadObjectLabel(api, kObjectLabelRenderbuffer, surface->renderbuffer);
        // Once two labels differ, same stays false for the rest of the walk. An unlabelled
        // attachment counts too: labels "A", "A" and "" are a mismatch, so the framebuffer gets no
        // label.
        same = same && (!any || label == shared);
        shared = label;
        any = true;
    };
    for (uint32_t i = 0; i < setup.colorCount && i < FramebufferKeyGLES::kMaxColors; ++i)
        read(AsGLES(setup.color[i]));
    read(AsGLES(setup.depth));
    if (!any || !same || shared.empty())
        return;
    // A framebuffer name means something only in the context that made it, so a name from another
    // context is replaced by the unknown name rather than labelling an unrelated object.
    const uint32_t name = framebuffer.context == api.GetCurrentContext() ? framebuffer.name : kGLUnknownName;
    const uint32_t identifier = GetObjectLabelIdentifier(api.GetFormatTables(), kObjectLabelFramebuffer);
    if (api.glLabelObjectEXT != nullptr)
        api.glLabelObjectEXT(identifier, name, static_cast<int32_t>(shared.size()), shared.c_str());
    else if (api.glObjectLabel != nullptr)
        api.glObjectLabel(identifier, name, static_cast<int32_t>(shared.size()), shared.c_str());
}
} // namespace FrameBufferGLESCpp

using namespace FrameBufferGLESCpp;

// --- keys ---

bool operator<(const FramebufferKeyGLES& a, const FramebufferKeyGLES& b)
{
    // This is the cache's ordering, and two keys count as the same framebuffer when neither is
    // less. Colour slots past colorCount and the depth names of a key without depth are skipped,
    // so leftover values there cannot split equal targets. A field added to the key must be filled
    // in MakeFramebufferKey and compared here, or different targets would share one framebuffer.
    if (a.colorCount != b.colorCount)
        return a.colorCount < b.colorCount;
    for (uint32_t i = 0; i < a.colorCount && i < FramebufferKeyGLES::kMaxColors; ++i)
    {
        if (a.colorTextures[i] != b.colorTextures[i])
            return a.colorTextures[i] < b.colorTextures[i];
        if (a.colorRenderbuffers[i] != b.colorRenderbuffers[i])
            return a.colorRenderbuffers[i] < b.colorRenderbuffers[i];
    }
    if (a.hasDepth != b.hasDepth)
        return a.hasDepth < b.hasDepth;
    if (a.hasDepth != 0)
    {
        if (a.depthRenderbuffer != b.depthRenderbuffer)
            return a.depthRenderbuffer < b.depthRenderbuffer;
        if (a.depthTexture != b.depthTexture)
            return a.depthTexture < b.depthTexture;
        if (a.stencilRenderbuffer != b.stencilRenderbuffer)
            return a.stencilRenderbuffer < b.stencilRenderbuffer;
    }
    if (a.mipLevel != b.mipLevel)
        return static_cast<uint32_t>(a.mipLevel) < static_cast<uint32_t>(b.mipLevel);
    if (a.depthSlice != b.depthSlice)
        return a.depthSlice < b.depthSlice;
    return a.cubeFace < b.cubeFace;
}

// Builds the cache key from GL and texture names, not surface pointers, so two surface structs
// over the same objects share a framebuffer. Formats, sample counts and flags are not part of the
// key although CreateFramebuffer reads them; a surface whose storage changes must have its cached
// framebuffers deleted first, as RecreateSurface does.
FramebufferKeyGLES MakeFramebufferKey(const RenderTargetSetup& setup)
{
    FramebufferKeyGLES key;
    const uint32_t count = std::min<uint32_t>(setup.colorCount, FramebufferKeyGLES::kMaxColors);
    // A lone placeholder colour is left out, so a depth-only target has the same key whether it
    // was given with one placeholder colour or with colorCount 0.
    if (!(count == 1 && IsPlaceholderSurface(setup.color[0])))
    {
        key.colorCount = count;
        for (uint32_t i = 0; i < count; ++i)
        {
            const RenderSurfaceGLES* color = AsGLES(setup.color[i]);
            if (color == nullptr)
                continue;
            key.colorTextures[i] = color->textureID.m_ID;
            key.colorRenderbuffers[i] = color->renderbuffer;
        }
    }
    if (setup.depth != nullptr && !IsPlaceholderSurface(setup.depth))
    {
        const RenderSurfaceGLES* depth = AsGLES(setup.depth);
        key.hasDepth = 1;
        key.depthTexture = depth->textureID.m_ID;
        key.depthRenderbuffer = depth->renderbuffer;
        key.stencilRenderbuffer = depth->stencilRenderbuffer;
    }
    key.mipLevel = setup.mipLevel;
    key.depthSlice = setup.depthSlice;
    key.cubeFace = setup.cubemapFace;
    return key;
}

// Zero means "no object" and must not match. Without the non-zero tests, a texture-backed surface
// with renderbuffer 0 would match each key that has a used slot without a renderbuffer, and
// unrelated framebuffers would be deleted.
bool FramebufferKeyReferencesSurface(const FramebufferKeyGLES& key, const RenderSurfaceGLES& surface)
{
    const uint32_t id = surface.textureID.m_ID;
    if (key.hasDepth != 0 &&
        ((id != 0 && key.depthTexture == id) ||
         (surface.renderbuffer != 0 && key.depthRenderbuffer == surface.renderbuffer) ||
         (surface.stencilRenderbuffer != 0 && key.stencilRenderbuffer == surface.stencilRenderbuffer)))
        return true;
    for (uint32_t i = 0; i < key.colorCount && i < FramebufferKeyGLES::kMaxColors; ++i)
    {
        if ((id != 0 && key.colorTextures[i] == id) ||
            (surface.renderbuffer != 0 && key.colorRenderbuffers[i] == surface.renderbuffer))
            return true;
    }
    return false;
}

// Overwrites the whole setup, so anything the caller stored earlier is lost. Only the depth
// actions are set here; the colour actions keep the defaults of RenderTargetSetup. A cubemapFace
// of -1 means no face is named.
void MakeRenderTargetSetup(RenderTargetSetup& setup, RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    setup = RenderTargetSetup{};
    setup.color[0] = color;
    setup.depth = depth;
    setup.colorCount = color != nullptr ? 1 : 0;
    setup.mipLevel = 0;
    setup.cubemapFace = -1;
    setup.depthSlice = 0;
    setup.depthLoadAction = kLoadActionLoad;
    setup.depthStoreAction = kStoreActionStore;
}

// Attaches one texture to one attachment point of the framebuffer bound at the target, choosing
// the GL call by the texture's dimension. A depthSlice of -1 asks for all slices at once. The
// caller must have bound the framebuffer already and must pass a record with a real texture name.
void AttachSurfaceToFramebuffer(ApiGLES& api, const RenderTargetSetup& setup, const RenderSurfaceGLES& surface,
                                uint32_t attachment, const TextureRecordGLES& record, uint32_t target, bool layered)
{
    const GraphicsCapsGLES& caps = api.GetCaps();
    int32_t level = setup.mipLevel;
    if (level != 0 && !caps.hasRenderToMipLevels)
    {
        WarningString("Warning: Rendering to mipmap levels other than zero is not supported on this device");
        level = 0;
    }
    // Keeps the level inside the texture's mip chain: with mipCount 4, level 6 becomes 3. A
    // mipCount of 0 gives level 0 rather than -1.
    if (level >= record.mipCount)
        level = std::max(record.mipCount - 1, 0);
    const uint32_t name = record.name;
    const bool allSlices = setup.depthSlice == -1;
    switch (surface.dim)
    {
    case kTexDimCube:
        // A named face is attached alone; only without one are all six attached as layers.
        if (allSlices && setup.cubemapFace < 0 && api.glFramebufferTexture != nullptr)
        {
            api.glFramebufferTexture(target, attachment, name, level);
        }
        else
        {
            // With no face named, cubemapFace is -1 and the clamp turns it into face 0, the
            // positive X side.
            const int32_t face = std::clamp(setup.cubemapFace, 0, 5);
            api.glFramebufferTexture2D(target, attachment, GL_TEXTURE_CUBE_MAP_POSITIVE_X + static_cast<uint32_t>(face),
                                       name, level);
        }
        return;
    case kTexDim2DArray:
        // Multiview needs all slices, a layered surface and device support together. If one is
        // lacking, a 2D array falls through and is attached like a 3D texture or cube array.
        if (allSlices && layered && caps.hasMultiview)
        {
            const int32_t views = std::max<int32_t>(surface.depth, 1);
            const auto attachViews = [&](uint32_t point)
            {
                if (surface.samples > 1 && caps.hasMultiviewMSAA)
                    api.glFramebufferTextureMultisampleMultiviewOVR(GL_DRAW_FRAMEBUFFER, point, name, level,
                                                                    surface.samples, 0, views);
                else
                    api.glFramebufferTextureMultiviewOVR(GL_DRAW_FRAMEBUFFER, point, name, level, 0, views);
            };
            attachViews(attachment);
            if (attachment == GL_STENCIL_ATTACHMENT)
                attachViews(GL_DEPTH_STENCIL_ATTACHMENT);
            return;
        }
        [[fallthrough]];
    case kTexDim3D:
    case kTexDimCubeArray:
        if (allSlices)
        {
            // Without glFramebufferTexture a layered attachment cannot be made, so only layer 0 is
            // attached.
            if (api.glFramebufferTexture != nullptr)
                api.glFramebufferTexture(target, attachment, name, level);
            else
                api.glFramebufferTextureLayer(target, attachment, name, level, 0);
        }
        else
        {
            api.glFramebufferTextureLayer(target, attachment, name, level, setup.depthSlice);
        }
        return;
    default:
        if ((surface.flags & kSurfaceMultisampledTexture) != 0)
            api.glFramebufferTexture2D(target, attachment, GL_TEXTURE_2D_MULTISAMPLE, name, level);
        else if (surface.samples > 1 && caps.hasMultiSampleAutoResolve)
            api.glFramebufferTexture2DMultisample(target, attachment, GL_TEXTURE_2D, name, level, surface.samples);
        else
            api.glFramebufferTexture2D(target, attachment, GL_TEXTURE_2D, name, level);
        return;
    }
}

// --- the framebuffer state ---

FramebufferStateGLES::FramebufferStateGLES(ApiGLES& api)
    : m_Api(api), m_IncompleteFramebuffers(kMemGfxDevice), m_PendingTextureDeletes(kMemGfxDevice),
      m_PendingRenderbufferDeletes(kMemGfxDevice)
{
    m_DefaultColor.samples = 1;
    m_DefaultColor.mipCount = 1;
    m_DefaultColor.dim = kTexDim2D;
    m_DefaultColor.colorSurface = 1;
    m_DefaultColor.backBuffer = 1;
    m_DefaultDepth = m_DefaultColor;
    m_DefaultDepth.colorSurface = 0;
    // The back buffer set holds pointers to m_DefaultColor and m_DefaultDepth inside this object,
    // and the bound and active sets copy them. A state copied or moved elsewhere would still point
    // into the old object, so its address has to stay fixed.
    ResetBackBufferSet();
    m_BoundSet = m_BackBufferSet;
    m_ActiveSet = m_BackBufferSet;
}

FramebufferStateGLES::~FramebufferStateGLES() = default;

void FramebufferStateGLES::ResetBackBufferSet()
{
    MakeRenderTargetSetup(m_BackBufferSet, &m_DefaultColor, &m_DefaultDepth);
    m_BackBufferSet.cubemapFace = -1;
}

// Name 0 is the window framebuffer whatever context is recorded with it, so two zero names match
// even when their contexts differ. The delete paths use this test to leave the default framebuffer
// alone.
bool FramebufferStateGLES::IsDefaultFramebuffer(const ContextBoundName& framebuffer) const
{
    return framebuffer == m_DefaultFramebuffer || (framebuffer.name == 0 && m_DefaultFramebuffer.name == 0);
}

// Looks the setup up by key and creates the framebuffer on a miss. The back buffer's framebuffer
// comes from outside, so RegisterFramebuffer must have stored it first; otherwise this would build
// a new object for the back buffer set.
ContextBoundName FramebufferStateGLES::GetFramebuffer(const RenderTargetSetup& setup)
{
    const FramebufferKeyGLES key = MakeFramebufferKey(setup);
    auto found = m_Cache.find(key);
    if (found != m_Cache.end())
        return found->second;
    const ContextBoundName created = CreateFramebuffer(setup);
    m_Cache.emplace(key, created);
    return created;
}

void FramebufferStateGLES::RegisterFramebuffer(const RenderTargetSetup& setup, const ContextBoundName& framebuffer)
{
    m_Cache[MakeFramebufferKey(setup)] = framebuffer;
}

// Binds the new framebuffer, attaches colours and depth, sets the draw buffers, labels it and
// checks it, then puts the earlier binding back. That last step matters because SetRenderTarget
// calls this while the old target is still meant to be bound, and the bound state must keep
// matching GL.
ContextBoundName FramebufferStateGLES::CreateFramebuffer(const RenderTargetSetup& setup)
{
    ApiGLES& api = m_Api;
    const GraphicsCapsGLES& caps = api.GetCaps();
    const uint32_t t = BindTarget(api);
    const ContextBoundName framebuffer = api.GenFramebuffer();
    const ContextBoundName previous = api.GetFramebufferBinding(0);
    api.BindFramebuffer(0, framebuffer.name, framebuffer.context);

    const uint32_t count = std::min<uint32_t>(setup.colorCount, FramebufferKeyGLES::kMaxColors);
    for (uint32_t i = 0; i < count; ++i)
    {
        const RenderSurfaceGLES* color = AsGLES(setup.color[i]);
        if (color == nullptr || IsPlaceholderSurface(color))
            continue;
        const TextureRecordGLES* record = FindRecord(color->textureID);
        // A colour surface is attached as a texture only when it has a live texture name and a
        // format; in other cases its renderbuffer is used.
        if (record != nullptr && record->name != 0 && color->graphicsFormat != 0)
            AttachSurfaceToFramebuffer(api, setup, *color, GL_COLOR_ATTACHMENT0 + i, *record, t,
                                       (color->flags & kSurfaceLayered) != 0);
        else
            api.glFramebufferRenderbuffer(t, GL_COLOR_ATTACHMENT0 + i, GL_RENDERBUFFER, color->renderbuffer);
    }

    const RenderSurfaceGLES* depth = AsGLES(setup.depth);
    if (depth != nullptr && !IsPlaceholderSurface(depth))
    {
        const bool stencil = HasStencilFormat(static_cast<int32_t>(depth->graphicsFormat));
        const TextureRecordGLES* record = FindRecord(depth->textureID);
        if (record != nullptr && record->name != 0)
        {
            const bool layered = (depth->flags & kSurfaceLayered) != 0;
            AttachSurfaceToFramebuffer(api, setup, *depth, GL_DEPTH_ATTACHMENT, *record, t, layered);
            // Stencil comes from a separate renderbuffer if the surface has one, and otherwise
            // from the same texture as depth. When the format has no stencil, or on the legacy
            // Adreno path, the stencil point is explicitly emptied by attaching texture 0.
            if (stencil && !caps.isLegacyAdreno)
            {
                if (depth->stencilRenderbuffer != 0)
                    api.glFramebufferRenderbuffer(t, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                                                  depth->stencilRenderbuffer);
                else
                    AttachSurfaceToFramebuffer(api, setup, *depth, GL_STENCIL_ATTACHMENT, *record, t, layered);
            }
            else
            {
                api.glFramebufferTexture2D(t, GL_STENCIL_ATTACHMENT, GL_TEXTURE_2D, 0, 0);
            }
        }
        else
        {
            api.glFramebufferRenderbuffer(t, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth->renderbuffer);
            // For example, depth renderbuffer 7 with a stencil format and no separate stencil
            // attaches 7 at both points. Without stencil in the format the name is 0, which leaves
            // the stencil point empty.
            const uint32_t stencilName =
                depth->stencilRenderbuffer != 0 ? depth->stencilRenderbuffer : (stencil ? depth->renderbuffer : 0);
            api.glFramebufferRenderbuffer(t, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, stencilName);
        }
    }

    if (count > 0 && caps.hasDrawBuffers)
    {
        uint32_t buffers[FramebufferKeyGLES::kMaxColors];
        // OpenGL ES requires entry i to be either GL_NONE or colour attachment i, so slots are not
        // packed. A real, a placeholder and a real colour give attachment 0, GL_NONE, attachment
        // 2.
        for (uint32_t i = 0; i < count; ++i)
            buffers[i] = IsPlaceholderSurface(setup.color[i]) ? GL_NONE : GL_COLOR_ATTACHMENT0 + i;
        api.DrawBuffers(static_cast<int32_t>(count), buffers);
    }
    else if (count == 0 && caps.needsDrawBufferNone)
    {
        const uint32_t none = GL_NONE;
        api.DrawBuffers(1, &none);
    }

    LabelFramebuffer(api, setup, framebuffer);

    const uint32_t status = api.glCheckFramebufferStatus(t);
    if (status != GL_FRAMEBUFFER_COMPLETE)
    {
        ErrorString(Format("OpenGL ES: framebuffer object %u is incomplete (status 0x%04X); draws into it are skipped",
                           framebuffer.name, status)
                        .c_str());
        // An incomplete framebuffer is still returned and cached, so the error is logged when it
        // is created and not on each later use. Its name goes on this list for
        // IsActiveTargetComplete to find.
        m_IncompleteFramebuffers.push_back(framebuffer.name);
    }

    api.BindFramebuffer(0, previous.name, previous.context);
    return framebuffer;
}

bool FramebufferStateGLES::IsActiveTargetComplete() const
{
    return std::find(m_IncompleteFramebuffers.begin(), m_IncompleteFramebuffers.end(), m_ActiveFramebuffer.name) ==
           m_IncompleteFramebuffers.end();
}

// Needs the framebuffer's own context to be current. It leaves the GL binding changed, so callers
// that care must save and restore it, as DetachSurface does. The entry is erased last because its
// key and name are read until then.
void FramebufferStateGLES::DeleteCachedFramebuffer(Cache::iterator entry)
{
    ApiGLES& api = m_Api;
    const uint32_t t = BindTarget(api);
    api.BindFramebuffer(0, entry->second.name, entry->second.context);
    for (uint32_t i = 0; i < entry->first.colorCount; ++i)
        api.glFramebufferTexture2D(t, GL_COLOR_ATTACHMENT0 + i, GL_TEXTURE_2D, 0, 0);
    if (entry->first.hasDepth != 0)
    {
        api.glFramebufferRenderbuffer(t, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, 0);
        api.glFramebufferRenderbuffer(t, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, 0);
    }
    ContextBoundName name = entry->second;
    // GL may hand out a deleted name again. If the name stayed on the incomplete list, a later and
    // complete framebuffer with the same name would be reported as incomplete.
    auto incomplete = std::find(m_IncompleteFramebuffers.begin(), m_IncompleteFramebuffers.end(), name.name);
    if (incomplete != m_IncompleteFramebuffers.end())
        m_IncompleteFramebuffers.erase(incomplete);
    api.DeleteFramebuffer(name, m_DefaultFramebuffer);
    m_Cache.erase(entry);
}

void FramebufferStateGLES::DeleteFramebuffersUsingTexture(uint32_t textureID)
{
    for (auto entry = m_Cache.begin(); entry != m_Cache.end();)
    {
        const FramebufferKeyGLES& key = entry->first;
        bool uses = key.hasDepth != 0 && key.depthTexture == textureID;
        for (uint32_t i = 0; i < key.colorCount && !uses; ++i)
            uses = key.colorTextures[i] == textureID;
        // The next iterator is taken first because DeleteCachedFramebuffer erases the entry, which
        // also ends the life of the key reference above.
        auto next = std::next(entry);
        if (uses && textureID != 0 && !IsDefaultFramebuffer(entry->second))
            DeleteCachedFramebuffer(entry);
        entry = next;
    }
}

void FramebufferStateGLES::DeleteFramebuffersUsingRenderbuffer(uint32_t renderbuffer)
{
    for (auto entry = m_Cache.begin(); entry != m_Cache.end();)
    {
        const FramebufferKeyGLES& key = entry->first;
        bool uses =
            key.hasDepth != 0 && (key.depthRenderbuffer == renderbuffer || key.stencilRenderbuffer == renderbuffer);
        for (uint32_t i = 0; i < key.colorCount && !uses; ++i)
            uses = key.colorRenderbuffers[i] == renderbuffer;
        auto next = std::next(entry);
        if (uses && renderbuffer != 0 && entry->second.name != 0 && !IsDefaultFramebuffer(entry->second))
            DeleteCachedFramebuffer(entry);
        entry = next;
    }
}

// --- targets ---

void FramebufferStateGLES::ApplyStoreActions()
{
    bool colours[FramebufferKeyGLES::kMaxColors] = {};
    bool any = false;
    const bool autoResolve = m_Api.GetCaps().hasMultiSampleAutoResolve;
    for (uint32_t i = 0; i < m_BoundSet.colorCount && i < FramebufferKeyGLES::kMaxColors; ++i)
    {
        const RenderSurfaceBase* color = m_BoundSet.color[i];
        if (color == nullptr)
            continue;
        // A multisampled memoryless colour on a device with automatic resolve is left out even if
        // its store action is memoryless; its slot stays false.
        if (color->samples >= 2 && (color->flags & kSurfaceMemoryless) != 0 && autoResolve)
            continue;
        colours[i] = m_ColorStoreActions[i] == kStoreActionMemoryless;
        any = any || colours[i];
    }
    const bool depth = m_BoundSet.depth != nullptr && m_DepthStoreAction == kStoreActionMemoryless;
    if (any || depth)
        InvalidateAttachments(colours, depth);
}

// Order matters here: the old target's store actions are carried out before anything is replaced.
// The viewport and scissor are then reset to the full size of colour 0, so a caller wanting a
// smaller rectangle must set it after this call. Nothing is bound yet; ApplyPending does that.
void FramebufferStateGLES::SetRenderTarget(const RenderTargetSetup& setup)
{
    ApplyStoreActions();
    m_ActiveSet = setup;
    m_ActiveValid = true;
    m_Pending = true;
    FullRect(setup.color[0], m_RequestedViewport);
    FullRect(setup.color[0], m_RequestedScissor);
    m_ActiveFramebuffer = GetFramebuffer(m_ActiveSet);
    for (uint32_t i = 0; i < setup.colorCount && i < FramebufferKeyGLES::kMaxColors; ++i)
        m_ColorLoadActions[i] = setup.colorLoadAction[i];
    m_DepthLoadAction = setup.depthLoadAction;
    const RenderSurfaceBase* color0 = setup.color[0];
    // The extra resolve framebuffer is made only when a multisampled target with more than one
    // slice first needs it. DetachSurface deletes it, and the next such target makes it again.
    if (color0 != nullptr && color0->depth > 1 && color0->samples >= 2 && m_ResolveFramebuffer.name == 0)
        m_ResolveFramebuffer = m_Api.GenFramebuffer();
}

void FramebufferStateGLES::Bind(FramebufferSourceGLES source)
{
    if (source == FramebufferSourceGLES::BackBuffer)
    {
        m_BoundSet = m_BackBufferSet;
        m_BoundFramebuffer = m_DefaultFramebuffer;
    }
    else
    {
        m_BoundSet = m_ActiveSet;
        m_BoundFramebuffer = m_ActiveFramebuffer;
    }
    m_BoundValid = true;
    m_Api.BindFramebuffer(0, m_BoundFramebuffer.name, m_BoundFramebuffer.context);
    ApplyViewport();
    ApplyScissor();
}

// Turns the recorded target into GL state; it does nothing when no change is waiting. Bind comes
// first because InvalidateAttachments and ClearTarget both work on the bound set and the bound
// framebuffer.
void FramebufferStateGLES::ApplyPending(bool skipImpliedClear)
{
    if (!m_Pending)
        return;
    const bool depthDontCare = m_DepthLoadAction == kLoadActionDontCare;
    bool colours[FramebufferKeyGLES::kMaxColors] = {};
    uint32_t dontCareCount = 0;
    const uint32_t count = std::min<uint32_t>(m_ActiveSet.colorCount, FramebufferKeyGLES::kMaxColors);
    for (uint32_t i = 0; i < count; ++i)
    {
        colours[i] = m_ColorLoadActions[i] == kLoadActionDontCare;
        dontCareCount += colours[i] ? 1 : 0;
    }
    Bind(FramebufferSourceGLES::ActiveSet);
    // The store actions are taken over only now. Until Bind, these fields still described the
    // previous target, and ApplyStoreActions needed them in that form.
    for (uint32_t i = 0; i < m_BoundSet.colorCount && i < FramebufferKeyGLES::kMaxColors; ++i)
        m_ColorStoreActions[i] = m_BoundSet.colorStoreAction[i];
    m_DepthStoreAction = m_BoundSet.depthStoreAction;
    if (m_Hooks != nullptr)
        m_Hooks->OnTargetApplied(m_BoundSet);

    const GraphicsCapsGLES& caps = m_Api.GetCaps();
    if (caps.useFramebufferInvalidate)
    {
        InvalidateAttachments(colours, depthDontCare);
    }
    else if (caps.avoidFramebufferInvalidate && !skipImpliedClear)
    {
        // A colour clear writes all enabled colour buffers, so it can stand in for a discard only
        // if no colour must be loaded. With two colours both marked don't-care, 2 equals 2 and the
        // clear runs; with one of them loaded, 1 differs from 2 and only the don't-care
        // attachments are invalidated. With no colours, colours[0] is false and at most depth and
        // stencil are cleared.
        if (dontCareCount == count)
        {
            const float black[4] = {0.0f, 0.0f, 0.0f, 1.0f};
            ClearTarget(colours[0], depthDontCare, depthDontCare, black, 0, 1.0f);
        }
        else
        {
            InvalidateAttachments(colours, depthDontCare);
        }
    }
    m_Pending = false;
}

// While a target change is pending the rectangle is only stored, since GL still has the old target
// bound; Bind applies it later.
void FramebufferStateGLES::SetViewport(const int32_t rect[4])
{
    std::memcpy(m_RequestedViewport, rect, sizeof(m_RequestedViewport));
    if (!m_Pending)
        ApplyViewport();
}

void FramebufferStateGLES::SetScissor(const int32_t rect[4])
{
    std::memcpy(m_RequestedScissor, rect, sizeof(m_RequestedScissor));
    if (!m_Pending)
        ApplyScissor();
}

// Sends the rectangle to GL only when it differs from the last one sent. Code that changes the GL
// viewport behind this state must call Invalidate, or a needed update could be skipped.
void FramebufferStateGLES::ApplyViewport()
{
    if (SameRect(m_RequestedViewport, m_AppliedViewport))
        return;
    std::memcpy(m_AppliedViewport, m_RequestedViewport, sizeof(m_AppliedViewport));
    m_Api.Viewport(m_AppliedViewport);
}

void FramebufferStateGLES::ApplyScissor()
{
    if (SameRect(m_RequestedScissor, m_AppliedScissor))
        return;
    std::memcpy(m_AppliedScissor, m_RequestedScissor, sizeof(m_AppliedScissor));
    m_Api.Scissor(m_AppliedScissor);
}

void FramebufferStateGLES::ClearTarget(bool color, bool depth, bool stencil, const float colour[4],
                                       int32_t stencilValue, float depthValue)
{
    // The hook is offered the clear first, and a true result means it has done the work. It is
    // given the bound set's colour count, so the target must be bound before this is called.
    if (m_Hooks != nullptr &&
        m_Hooks->ClearWithState(color, depth, stencil, colour, stencilValue, m_BoundSet.colorCount, depthValue))
        return;
    const uint32_t mask = (color ? GL_COLOR_BUFFER_BIT : 0u) | (depth ? GL_DEPTH_BUFFER_BIT : 0u) |
                          (stencil ? GL_STENCIL_BUFFER_BIT : 0u);
    m_Api.Clear(mask, colour, false, stencilValue, depthValue);
}

void FramebufferStateGLES::Clear(uint32_t flags, const float colour[4], int32_t stencil, float depth)
{
    // Works out whether the coming clear already replaces the one ApplyPending would do for
    // don't-care load actions. That needs the viewport to be the full size of colour 0 and both
    // colour and depth to be covered; depth with stencil counts only if both are cleared. It must
    // be decided before ApplyPending, which performs the implied clear and resets m_Pending.
    bool skip = false;
    if (m_Api.GetCaps().avoidFramebufferInvalidate && m_Pending)
    {
        const RenderSurfaceBase* color0 = m_ActiveSet.color[0];
        const RenderSurfaceBase* depthSurface = m_ActiveSet.depth;
        int32_t full[4];
        FullRect(color0, full);
        const bool colorCovered = (flags & kClearColorGLES) != 0 || IsPlaceholderSurface(color0);
        const bool depthCovered =
            depthSurface == nullptr || IsPlaceholderSurface(depthSurface) ||
            ((flags & kClearDepthGLES) != 0 && (!DepthHasStencil(depthSurface) || (flags & kClearStencilGLES) != 0));
        skip = SameRect(m_RequestedViewport, full) && colorCovered && depthCovered;
    }
    ApplyPending(skip);
    const RenderSurfaceBase* boundDepth = m_BoundSet.depth;
    const bool depthReal = boundDepth != nullptr && !IsPlaceholderSurface(boundDepth);
    // Flags for buffers the bound target lacks are dropped: placeholder colour or depth is not
    // cleared, and stencil is cleared only when the depth surface has it.
    ClearTarget((flags & kClearColorGLES) != 0 && !IsPlaceholderSurface(m_BoundSet.color[0]),
                (flags & kClearDepthGLES) != 0 && depthReal,
                (flags & kClearStencilGLES) != 0 && depthReal && DepthHasStencil(boundDepth), colour, stencil, depth);
}

void FramebufferStateGLES::DiscardContents(RenderSurfaceBase* surface)
{
    if (surface == nullptr)
        return;
    // If the target is already applied, the surface's store action becomes memoryless, so
    // ApplyStoreActions discards it at the next target change. While a change is pending the bound
    // set is the outgoing target, so only the surface's own load action is changed.
    if (!m_Pending)
    {
        if (surface->colorSurface != 0)
        {
            for (uint32_t i = 0; i < m_BoundSet.colorCount && i < FramebufferKeyGLES::kMaxColors; ++i)
            {
                if (m_BoundSet.color[i] == surface)
                    m_ColorStoreActions[i] = kStoreActionMemoryless;
            }
        }
        else if (m_BoundSet.depth == surface)
        {
            m_DepthStoreAction = kStoreActionMemoryless;
        }
    }
    surface->loadAction = kLoadActionDontCare;
}

// Call this when GL state may have changed outside this object. Load actions become "load" so that
// applying the target again does not throw away what was already drawn into it.
void FramebufferStateGLES::Invalidate()
{
    m_Pending = true;
    for (uint32_t i = 0; i < m_ActiveSet.colorCount && i < FramebufferKeyGLES::kMaxColors; ++i)
        m_ColorLoadActions[i] = kLoadActionLoad;
    if (m_ActiveSet.depth != nullptr)
        m_DepthLoadAction = kLoadActionLoad;
    m_BoundFramebuffer = m_Api.GetFramebufferBinding(0);
    // Zeroed rectangles no longer match a non-empty requested one, so the next Bind sends viewport
    // and scissor to GL even if they equal those sent before.
    std::memset(m_AppliedViewport, 0, sizeof(m_AppliedViewport));
    std::memset(m_AppliedScissor, 0, sizeof(m_AppliedScissor));
}

void FramebufferStateGLES::BeginFrame()
{
    SetRenderTarget(m_BackBufferSet);
    // Set after SetRenderTarget, which copies the load actions from the setup and would overwrite
    // these. The discard itself happens in the next ApplyPending.
    for (uint32_t i = 0; i < m_ActiveSet.colorCount && i < FramebufferKeyGLES::kMaxColors; ++i)
        m_ColorLoadActions[i] = kLoadActionDontCare;
    m_DepthLoadAction = kLoadActionDontCare;
}

void FramebufferStateGLES::EndFrame(bool onlyWhenDefault)
{
    if (!m_Api.GetCaps().hasInvalidateFramebuffer)
        return;
    if (onlyWhenDefault && !IsDefaultFramebuffer(m_BoundFramebuffer))
        return;
    // Only depth and stencil are discarded at the end of a frame; the colours are kept because
    // they hold the finished image.
    const bool noColours[FramebufferKeyGLES::kMaxColors] = {};
    InvalidateAttachments(noColours, true);
}

void FramebufferStateGLES::InvalidateAttachments(const bool colours[FramebufferKeyGLES::kMaxColors], bool depth)
{
    if (!m_Api.GetCaps().hasInvalidateFramebuffer)
        return;
    // The window framebuffer (GL name 0) names its buffers, an object its attachment points.
    const bool window = m_BoundFramebuffer.name == 0;
    // The two extra places are for depth and stencil, which are listed together after up to
    // kMaxColors colours.
    uint32_t list[FramebufferKeyGLES::kMaxColors + 2];
    int32_t count = 0;
    for (uint32_t i = 0; i < m_BoundSet.colorCount && i < FramebufferKeyGLES::kMaxColors; ++i)
    {
        if (colours[i])
            list[count++] = window ? kColorExt : GL_COLOR_ATTACHMENT0 + i;
    }
    bool withDepth = depth;
    // For the default framebuffer, depth and stencil are listed only when the depth surface really
    // has a depth format.
    if (IsDefaultFramebuffer(m_BoundFramebuffer))
    {
        const RenderSurfaceGLES* boundDepth = AsGLES(m_BoundSet.depth);
        withDepth = depth && boundDepth != nullptr && IsDepthFormat(static_cast<int32_t>(boundDepth->graphicsFormat));
    }
    if (withDepth)
    {
        list[count++] = window ? kDepthExt : GL_DEPTH_ATTACHMENT;
        list[count++] = window ? kStencilExt : GL_STENCIL_ATTACHMENT;
    }
    if (count > 0)
        m_Api.InvalidateFramebuffer(count, list);
}

// --- the back buffer and context switches ---

void FramebufferStateGLES::SetupDefaultFramebuffer(RenderSurfaceGLES** color, RenderSurfaceGLES** depth,
                                                   const ContextBoundName& framebuffer)
{
    // Returns the base part of a surface to its defaults but carries the GL names and the format
    // across, since they describe the existing back buffer and enter the cache key built right
    // after.
    const auto reset = [](RenderSurfaceGLES& surface, uint8_t colorFlag)
    {
        const uint32_t renderbuffer = surface.renderbuffer;
        const uint32_t format = surface.graphicsFormat;
        const uint32_t stencil = surface.stencilRenderbuffer;
        static_cast<RenderSurfaceBase&>(surface) = RenderSurfaceBase{};
        surface.sharedCount = nullptr;
        surface.samples = 1;
        surface.mipCount = 1;
        surface.dim = kTexDim2D;
        surface.colorSurface = colorFlag;
        surface.backBuffer = 1;
        surface.renderbuffer = renderbuffer;
        surface.graphicsFormat = format;
        surface.stencilRenderbuffer = stencil;
    };
    reset(m_DefaultColor, 1);
    reset(m_DefaultDepth, 0);
    ResetBackBufferSet();
    RegisterFramebuffer(m_BackBufferSet, framebuffer);
    m_DefaultFramebuffer = framebuffer;
    // The caller receives pointers to this state's own members, not copies. They stay valid as
    // long as the state lives, and later back buffer changes show through them.
    if (color != nullptr)
        *color = &m_DefaultColor;
    if (depth != nullptr)
        *depth = &m_DefaultDepth;
}

// Copies the given surfaces into the state's own pair, so the caller keeps ownership and pointers
// to the defaults stay valid. Registration follows the copy because the key is built from the new
// names.
void FramebufferStateGLES::SetBackBuffer(const RenderSurfaceGLES* color, const RenderSurfaceGLES* depth,
                                         const ContextBoundName& framebuffer)
{
    if (color != nullptr)
        m_DefaultColor = *color;
    if (depth != nullptr)
        m_DefaultDepth = *depth;
    ResetBackBufferSet();
    RegisterFramebuffer(m_BackBufferSet, framebuffer);
    m_DefaultFramebuffer = framebuffer;
}

void FramebufferStateGLES::SetBackBufferSurfaces(const RenderSurfaceGLES* color, const RenderSurfaceGLES* depth)
{
    if (color != nullptr)
        m_DefaultColor = *color;
    if (depth != nullptr)
        m_DefaultDepth = *depth;
    ResetBackBufferSet();
    // No framebuffer is supplied here, so one is looked up or built from the surfaces, unlike in
    // SetBackBuffer.
    m_DefaultFramebuffer = GetFramebuffer(m_BackBufferSet);
}

// Must run with this state's context current. Tracking is reset and a valid target set up first;
// then the framebuffers of surfaces destroyed while another context was current are deleted. Those
// deletes change the binding, but Invalidate left m_Pending true, so the next ApplyPending binds
// the target again.
void FramebufferStateGLES::OnContextActivated(RenderSurfaceGLES** color, RenderSurfaceGLES** depth)
{
    SetupDefaultFramebuffer(color, depth, m_DefaultFramebuffer);
    Invalidate();
    Reestablish();
    for (uint32_t texture : m_PendingTextureDeletes)
        DeleteFramebuffersUsingTexture(texture);
    m_PendingTextureDeletes.clear_dealloc();
    for (uint32_t renderbuffer : m_PendingRenderbufferDeletes)
        DeleteFramebuffersUsingRenderbuffer(renderbuffer);
    m_PendingRenderbufferDeletes.clear();
}

// Repairs the state after a surface was taken out of the bound or active set. If only the bound
// set is invalid, the active one is bound. If both are, the back buffer is bound and also made
// active, because SetRenderTarget alone does not make the bound set valid. If only the active set
// is invalid, the back buffer is queued as the next target.
void FramebufferStateGLES::Reestablish()
{
    if (!m_BoundValid && m_ActiveValid)
    {
        Bind(FramebufferSourceGLES::ActiveSet);
    }
    else if (!m_BoundValid)
    {
        Bind(FramebufferSourceGLES::BackBuffer);
        SetRenderTarget(m_BackBufferSet);
    }
    else if (!m_ActiveValid)
    {
        SetRenderTarget(m_BackBufferSet);
    }
}

// Removes each occurrence of the surface and closes the gaps: taking B out of A, B, C leaves A, C,
// null with a count of 2. Returns true if a colour or the depth was removed.
bool FramebufferStateGLES::RemoveSurfaceFromSetup(RenderTargetSetup& setup, const RenderSurfaceBase* surface)
{
    uint32_t kept = 0;
    const uint32_t count = std::min<uint32_t>(setup.colorCount, FramebufferKeyGLES::kMaxColors);
    for (uint32_t i = 0; i < count; ++i)
    {
        if (setup.color[i] != surface)
            setup.color[kept++] = setup.color[i];
    }
    for (uint32_t i = kept; i < count; ++i)
        setup.color[i] = nullptr;
    const bool changed = kept != count;
    setup.colorCount = kept;
    if (setup.depth == surface)
    {
        setup.depth = nullptr;
        return true;
    }
    return changed;
}

// Used for contexts that are not current, where no GL call may be made for this state. It drops
// the pointers and queues the names; OnContextActivated deletes the framebuffers later.
void FramebufferStateGLES::ForgetSurface(const RenderSurfaceGLES& surface)
{
    // The removal stands on the left of the && so that it runs even when the flag is already
    // false. Swapped round, short-circuiting would leave a dangling pointer in the set.
    m_ActiveValid = !RemoveSurfaceFromSetup(m_ActiveSet, &surface) && m_ActiveValid;
    m_BoundValid = !RemoveSurfaceFromSetup(m_BoundSet, &surface) && m_BoundValid;
    if (surface.textureID.m_ID != 0)
        m_PendingTextureDeletes.push_back(surface.textureID.m_ID);
    if (surface.renderbuffer != 0)
        m_PendingRenderbufferDeletes.push_back(surface.renderbuffer);
    if (surface.stencilRenderbuffer != 0)
        m_PendingRenderbufferDeletes.push_back(surface.stencilRenderbuffer);
}

void FramebufferStateGLES::DestroySurface(RenderSurfaceGLES* surface, FramebufferTableGLES* table)
{
    if (surface == nullptr)
        return;
    if (DetachSurface(*surface, table))
        ErrorString("RenderTexture warning: Destroying active render texture. Switching to main context.");
    // A valid target is set up before the GL objects are destroyed, so the state no longer relies
    // on the surface when its storage goes.
    Reestablish();
    DestroySurfaceObjects(m_Api, *surface);
}

void FramebufferStateGLES::RecreateSurface(RenderSurfaceGLES& surface, FramebufferTableGLES* table, bool sRGBDecode)
{
    // The active setup is copied first because DetachSurface removes the surface from m_ActiveSet.
    // The surface struct itself survives, so the copy's pointers stay good, and setting it again
    // builds a framebuffer from the new GL names.
    const RenderTargetSetup active = m_ActiveSet;
    const bool wasActive = DetachSurface(surface, table);
    RecreateSurfaceStorage(m_Api, surface, sRGBDecode);
    if (wasActive)
        SetRenderTarget(active);
    else
        Reestablish();
}

// Removes all use of a surface from this state and tells the other contexts to forget it. Returns
// true when the active set used it, so that the caller can warn or set the target again. The GL
// objects must still exist, and the caller must follow up with SetRenderTarget or Reestablish.
bool FramebufferStateGLES::DetachSurface(const RenderSurfaceGLES& detached, FramebufferTableGLES* table)
{
    const RenderSurfaceGLES* surface = &detached;
    ApiGLES& api = m_Api;
    if (m_ResolveFramebuffer.name != 0)
    {
        api.DeleteFramebuffer(m_ResolveFramebuffer, m_DefaultFramebuffer);
        m_ResolveFramebuffer = kNoFramebuffer;
    }
    if (table != nullptr)
    {
        const GLESContextHandle current = table->GetCurrentHandle();
        // Framebuffer objects are not shared between contexts, so those of other contexts cannot
        // be deleted from here. Their states only note the surface; this one handles it directly
        // below.
        table->ForEachContext(
            [&](GLESContextHandle handle, FramebufferContextGLES& record)
            {
                if (handle != current)
                    record.state.ForgetSurface(*surface);
            });
    }
    if (m_Hooks != nullptr)
        m_Hooks->OnSurfaceDestroyed(surface);

    // Each delete below changes the binding, so the current one is saved. It is restored only if
    // it was not among the deleted, since binding a deleted name would be wrong.
    ContextBoundName saved = api.GetFramebufferBinding(0);
    bool savedDeleted = false;
    for (auto entry = m_Cache.begin(); entry != m_Cache.end();)
    {
        auto next = std::next(entry);
        if (FramebufferKeyReferencesSurface(entry->first, *surface) && !IsDefaultFramebuffer(entry->second))
        {
            savedDeleted = savedDeleted || entry->second == saved || (entry->second.name == 0 && saved.name == 0);
            DeleteCachedFramebuffer(entry);
        }
        entry = next;
    }
    if (!savedDeleted)
        api.BindFramebuffer(0, saved.name, saved.context);
    m_BoundFramebuffer = api.GetFramebufferBinding(0);
    // Both tests must come before the surface is removed from the sets, because a key made
    // afterwards would no longer contain its names.
    const bool activeReferenced = FramebufferKeyReferencesSurface(MakeFramebufferKey(m_ActiveSet), *surface);
    const bool boundReferenced = FramebufferKeyReferencesSurface(MakeFramebufferKey(m_BoundSet), *surface);
    // The sets let go of the surface, which is freed next: detaching a render texture's other
    // surface reads them again.
    RemoveSurfaceFromSetup(m_ActiveSet, surface);
    RemoveSurfaceFromSetup(m_BoundSet, surface);
    m_ActiveValid = m_ActiveValid && !activeReferenced;
    m_BoundValid = m_BoundValid && !boundReferenced;
    return activeReferenced;
}

// --- the table ---

FramebufferContextGLES::FramebufferContextGLES(GLESContextHandle contextHandle, ApiGLES& contextApi)
    : handle(contextHandle), api(&contextApi), state(contextApi)
{
    // The vertex array is made in whichever context is current, so MakeCurrent switches context
    // before it constructs a record.
    if (contextApi.GetCaps().hasES31Level)
        defaultVertexArray = contextApi.GenVertexArray();
}

// Switches to a context and returns its record, creating it on first use. The first record made
// becomes the master. Asking for kMasterContext keeps the platform's current context and reuses
// the master record; if the table is still empty, a record is created under that handle.
// References stay valid as the map grows, because each record is held by a unique_ptr.
FramebufferContextGLES& FramebufferTableGLES::MakeCurrent(ApiGLES& api, GLESContextHandle handle)
{
    bool reuseMaster = false;
    if (handle == kMasterContext)
    {
        api.SetCurrentContext(GetCurrentContextHandle());
        reuseMaster = !m_Contexts.empty();
    }
    else
    {
        api.SetCurrentContext(handle);
    }
    if (reuseMaster)
    {
        m_CurrentHandle = m_MasterHandle;
        m_Current = m_Master;
    }
    else if (handle != m_CurrentHandle || m_Current == nullptr)
    {
        auto found = m_Contexts.find(handle);
        if (found == m_Contexts.end())
        {
            const bool first = m_Contexts.empty();
            found = m_Contexts.emplace(handle, std::make_unique<FramebufferContextGLES>(handle, api)).first;
            if (first)
            {
                m_MasterHandle = handle;
                m_Master = found->second.get();
            }
        }
        m_CurrentHandle = handle;
        m_Current = found->second.get();
    }
    // Comes last because both default names are read from m_Current, which must already be the new
    // context's record.
    api.ResetState(GetDefaultFramebuffer(), GetDefaultVertexArray());
    return *m_Current;
}

ContextBoundName FramebufferTableGLES::GetDefaultVertexArray()
{
    if (m_Current == nullptr)
        return kNoFramebuffer;
    ApiGLES& api = *m_Current->api;
    // Checks that GL still knows the default vertex array and makes a new one if not, so the name
    // returned can be bound again.
    if (api.GetCaps().hasES31Level &&
        !api.IsVertexArray(m_Current->defaultVertexArray.name, m_Current->defaultVertexArray.context))
        m_Current->defaultVertexArray = api.GenVertexArray();
    return m_Current->defaultVertexArray;
}

ContextBoundName FramebufferTableGLES::GetDefaultFramebuffer() const
{
    return m_Current != nullptr ? m_Current->state.GetDefaultFramebuffer() : kNoFramebuffer;
}

void FramebufferTableGLES::ReleaseAll()
{
    for (auto& entry : m_Contexts)
    {
        FramebufferContextGLES& record = *entry.second;
        record.state.ForgetCachedObjects();
        record.state.GetBlitter().Forget();
        record.api->BindVertexArray(record.defaultVertexArray.name, record.defaultVertexArray.context);
    }
    // The records stay in the map and the master stays known. Clearing m_Current makes the next
    // MakeCurrent select a record again instead of assuming the old one is active.
    m_CurrentHandle = 0;
    m_Current = nullptr;
}
