// The client's render surfaces, render targets and render passes, and the back buffer; and the
// worker's replay of their commands. Callers get the client's own surfaces (ClientRenderSurface.h)
// at once and bind them, hand them to passes and ask their size before the worker made anything;
// the client keeps the active targets, so their getters never wait. Forwarding passes the real
// surfaces behind the client's.
#include "Runtime/GfxDeviceThreaded/GfxDeviceClient.h"

#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/ScalableBufferManager.h"
#include "Runtime/GfxDeviceThreaded/GfxDeviceWorker.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Threads/ThreadedStreamBuffer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

namespace GfxDeviceClientSurfacesCpp
{
// The cast is unchecked, so the surface must be one that NewClientSurface made. Passing a real
// device's surface here would read client fields past the end of its object. Null stays null.
ClientRenderSurface* AsClient(RenderSurfaceBase* surface)
{
    return static_cast<ClientRenderSurface*>(surface);
}

// The description a creation or an alias gives the real surface. The load and store actions are the
// main thread's, which goes on changing them while the worker copies (the next setup's actions are
// taken from them there); the real device reads the setup's.
void CopyDescriptionIntoReal(RenderSurfaceBase& real, const ClientRenderSurface& client)
{
    // The texture ID has to be settled in the client's description before this copy runs.
    // CreateRenderSurface therefore asks for the ID first and only then copies or records.
    real.textureID = client.textureID;
    real.width = client.width;
    real.height = client.height;
    real.scaledWidth = client.scaledWidth;
    real.scaledHeight = client.scaledHeight;
    real.depth = client.depth;
    real.samples = client.samples;
    real.mipCount = client.mipCount;
    real.flags = client.flags;
    real.dim = client.dim;
    // Memoryless is the one case where a store action is set here, because it follows from the
    // flags rather than from the main thread's changing actions. Without that flag the real
    // surface keeps the store action it had.
    if ((client.flags & kSurfaceMemoryless) != 0)
        real.storeAction = kStoreActionMemoryless;
    real.colorSurface = client.colorSurface;
    real.backBuffer = client.backBuffer;
    // A client surface starts with pending at 1, while its real surface gets 0 as soon as it is
    // described. Copying the client's value across would carry the 1 over. The client's own field
    // is left alone here.
    real.pending = 0;
    // The client's resolve surface is itself a client surface, so the pointer has to be
    // translated. Copied as it stands, it would hand the real device an object of the wrong type.
    real.resolveSurface = RealSurfaceOf(client.resolveSurface);
}

// Everything of one client surface into another but the real surface, which is the worker's to
// write (a surface just allocated gets it while the main thread goes on).
void CopyClientDescription(ClientRenderSurface& target, const ClientRenderSurface& source)
{
    // Assigning through the base type copies only the shared description. A plain assignment of
    // the whole client surface would also overwrite realSurface, and the target would then name
    // the source's real surface and lose its own.
    static_cast<RenderSurfaceBase&>(target) = static_cast<const RenderSurfaceBase&>(source);
    // The client's own fields are not part of the base assignment, so they are carried over one by
    // one. A field added to the client surface must be added here too, unless it belongs to the
    // worker as realSurface does.
    target.reserved = source.reserved;
    target.contentsState = source.contentsState;
}

// The real surface for a setup or a pass, its resolve target the real one of the client's.
RenderSurfaceBase* RealWithResolveTarget(RenderSurfaceBase* surface)
{
    // The incoming surface is dereferenced only after a real one was found, so an empty slot
    // passes through as null and the caller decides what null means. ToRealSetup puts the back
    // buffer there, while the render pass code leaves the attachment null.
    RenderSurfaceBase* real = RealSurfaceOf(surface);
    // The resolve target is written again at each setup or pass, so a change on the client's side
    // since the surface was created reaches the real surface before the device uses it.
    if (real != nullptr)
        real->resolveSurface = RealSurfaceOf(surface->resolveSurface);
    return real;
}

// A setup of client surfaces as the real device takes it: a slot without a real surface is the real
// device's back buffer.
void ToRealSetup(RenderTargetSetup& setup, GfxDevice& real)
{
    // The clamp keeps the loop inside the color array when a setup claims more targets than there
    // are slots. Slots from the count upward are not translated and still hold whatever the caller
    // left in them.
    const uint32_t count = std::min(setup.colorCount, static_cast<uint32_t>(kMaxSupportedRenderTargets));
    for (uint32_t i = 0; i < count; ++i)
    {
        // The setup is edited in place, so each slot is read as a client surface and then
        // overwritten with a real one. Running this twice on one setup would treat real surfaces
        // as client ones, which is why callers pass a copy of their own.
        RenderSurfaceBase* surface = RealWithResolveTarget(setup.color[i]);
        setup.color[i] = surface != nullptr ? surface : real.GetBackBufferColorSurface().object;
    }
    RenderSurfaceBase* depth = RealWithResolveTarget(setup.depth);
    setup.depth = depth != nullptr ? depth : real.GetBackBufferDepthSurface().object;
}

bool IsSameSize(const RenderSurfaceBase& a, const RenderSurfaceBase& b)
{
    // Only the unscaled sizes count. Two surfaces of equal width and height match even if their
    // scaled sizes or sample counts differ.
    return a.width == b.width && a.height == b.height;
}

// A size in the active target's terms: the client's own, or the real surface's while the client's
// is 0; a scalable surface at the current dynamic-resolution factor, rounded up.
uint16_t ActiveSize(const ClientRenderSurface* surface, bool width)
{
    // With no surface bound the size is 0, which callers have to expect before the first setup and
    // after the bound surface was freed.
    if (surface == nullptr)
        return 0;
    uint16_t size = width ? surface->width : surface->height;
    // Each dimension falls back by itself, and only when the client has none. If the real surface
    // is not there yet either, the answer stays 0.
    if (size == 0 && surface->realSurface != nullptr)
        size = width ? surface->realSurface->width : surface->realSurface->height;
    // Surfaces without the scalable flag return before the factors are fetched, so dynamic
    // resolution cannot change their size.
    if ((surface->flags & kSurfaceDynamicallyScalable) == 0)
        return size;
    float widthScale = 1.0f;
    float heightScale = 1.0f;
    GetDynamicResolutionScale(widthScale, heightScale);
    // Rounding up keeps a partly covered pixel: a width of 1081 at a factor of 0.75 gives 810.75
    // and so 811, while 1080 gives exactly 810. Width and height use separate factors, so the
    // aspect ratio may change.
    return static_cast<uint16_t>(std::ceil(static_cast<float>(size) * (width ? widthScale : heightScale)));
}
} // namespace GfxDeviceClientSurfacesCpp

// --- client surfaces ---

ClientRenderSurface* GfxDeviceClient::NewClientSurface(bool color, MemLabelId label)
{
    void* memory = QUARN_MALLOC_ALIGNED(label, sizeof(ClientRenderSurface), 16);
    // No constructor runs on this memory, so the zeroing is what initializes the surface. It
    // leaves realSurface null until the real device's surface is stored, and the fields below are
    // those whose starting value is not plain zero.
    std::memset(memory, 0, sizeof(ClientRenderSurface));
    ClientRenderSurface* surface = static_cast<ClientRenderSurface*>(memory);
    surface->samples = 1;
    surface->mipCount = 1;
    surface->dim = kTexDim2D;
    surface->colorSurface = color ? 1 : 0;
    surface->pending = 1;
    return surface;
}

// The label must be the one the surface was allocated with. The worker calls this as well, when it
// replays a deallocation, so it uses nothing of the client device's state.
void GfxDeviceClient::FreeClientSurface(ClientRenderSurface* surface, MemLabelId label)
{
    QUARN_FREE(label, surface);
}

// This has to run before anything that reads or fills the wrappers, since the other methods use
// both pointers without a null check. The wrappers have no real surfaces yet; those come from
// PointBackBufferWrappersAtRealDevice or from the worker.
void GfxDeviceClient::CreateBackBufferWrappers()
{
    m_BackBufferColor = NewClientSurface(true, kMemGfxThread);
    m_BackBufferDepth = NewClientSurface(false, kMemGfxThread);
    m_BackBufferColor->backBuffer = 1;
    m_BackBufferDepth->backBuffer = 1;
}

// Only realSurface changes, so handles to the wrappers that callers already hold stay valid when
// the real device switches its back buffer. Without a real device both wrappers are detached. It
// calls the real device directly, so the threaded paths let the worker do the same assignment
// instead.
void GfxDeviceClient::PointBackBufferWrappersAtRealDevice()
{
    m_BackBufferColor->realSurface =
        m_RealDevice != nullptr ? m_RealDevice->GetBackBufferColorSurface().object : nullptr;
    m_BackBufferDepth->realSurface =
        m_RealDevice != nullptr ? m_RealDevice->GetBackBufferDepthSurface().object : nullptr;
}

// The worker fills two local descriptions, and the wrappers are touched only when it reports a
// change against m_SeenBackBufferChanges. Without a worker, or without news, the wrappers keep the
// sizes they had.
void GfxDeviceClient::FollowPresentedBackBuffer()
{
    RenderSurfaceBase color{};
    RenderSurfaceBase depth{};
    if (m_DeviceWorker != nullptr && m_DeviceWorker->TakePresentedBackBuffer(m_SeenBackBufferChanges, color, depth))
        TakeBackBufferSizes(color, depth);
}

// Sizes and sample count are taken and nothing else. Flags, texture ID, the back buffer mark and
// the real surface pointer of the wrappers stay, because the given descriptions are only snapshots
// and not surfaces to adopt.
void GfxDeviceClient::TakeBackBufferSizes(const RenderSurfaceBase& color, const RenderSurfaceBase& depth)
{
    const std::pair<const RenderSurfaceBase*, ClientRenderSurface*> pairs[2] = {{&color, m_BackBufferColor},
                                                                                {&depth, m_BackBufferDepth}};
    for (const auto& [real, wrapper] : pairs)
    {
        wrapper->width = real->width;
        wrapper->height = real->height;
        wrapper->scaledWidth = real->scaledWidth;
        wrapper->scaledHeight = real->scaledHeight;
        wrapper->samples = real->samples;
    }
}

// Callers get client surfaces for color and depth alike, so both arguments are ignored and the
// size is that of the client's type, not of the real device's.
size_t GfxDeviceClient::GetRenderSurfaceSize(bool, RenderSurfaceBase*) const
{
    return kClientRenderSurfaceSize;
}

// Surfaces made, aliased and freed are one-shot work: a display list replaying them would make or
// free them again.
RenderSurfaceBase* GfxDeviceClient::AllocRenderSurface(bool color)
{
    // The client half is made at once in both modes, which lets the caller fill in the description
    // straight away. Only the real half differs: made here when not serializing, otherwise by the
    // worker, with realSurface null until then.
    ClientRenderSurface* surface = NewClientSurface(color, kMemGfxThread);
    if (!m_Serialize)
    {
        surface->realSurface = m_RealDevice->AllocRenderSurface(color);
        return surface;
    }
    MarkRecordingOneShot();
    WriteCommand(GfxCommand::AllocRenderSurface);
    GfxCmdAllocRenderSurface alloc;
    // The command carries the client surface's address, because the worker stores the new real
    // surface into it. The surface must therefore stay allocated until the command ran, which
    // holds as freeing goes through the same queue.
    alloc.surface = surface;
    alloc.flag = color ? 1 : 0;
    WritePayload(alloc);
    SubmitCommands();
    return surface;
}

// After this call the pointer is dead for the caller in both modes. When serializing, the memory
// is not freed here, since commands recorded earlier may still name the surface; the worker frees
// it once it has replayed them and reached this one.
void GfxDeviceClient::DeallocRenderSurface(RenderSurfaceBase* surface)
{
    if (surface == nullptr)
        return;
    ClientRenderSurface* client = GfxDeviceClientSurfacesCpp::AsClient(surface);
    // The active targets never name a freed surface.
    for (ClientRenderSurface*& active : m_ActiveColorSurfaces)
        if (active == client)
            active = nullptr;
    if (m_ActiveDepthSurface == client)
        m_ActiveDepthSurface = nullptr;
    // The real surface goes first because its pointer is stored in the client surface, which the
    // next line frees.
    if (!m_Serialize)
    {
        m_RealDevice->DeallocRenderSurface(client->realSurface);
        FreeClientSurface(client, kMemGfxThread);
        return;
    }
    MarkRecordingOneShot();
    WriteCommand(GfxCommand::DeallocRenderSurface, GfxCmdAddress{client});
    SubmitCommands();
}

// Color and depth creation share this path and differ only in the command, which also selects the
// real device's method. When serializing, the result true means that the creation was recorded,
// not that it succeeded; a failure appears later as kSurfaceCreationFailed in the surface's flags.
bool GfxDeviceClient::CreateRenderSurface(GfxCommand command, RenderSurfaceBase* surface, uint32_t flags)
{
    using namespace GfxDeviceClientSurfacesCpp;
    if (surface == nullptr)
        return false;
    // The real device answers this one from the main thread: the caller reads the ID at once.
    if (m_RealDevice != nullptr)
        m_RealDevice->EnsureRenderSurfaceTextureID(surface);
    ClientRenderSurface* client = AsClient(surface);
    if (!m_Serialize)
    {
        RenderSurfaceBase* real = client->realSurface;
        // A client surface without a real one has nothing to create into. In this mode the caller
        // learns it from the result; the worker skips the same case silently, as nobody waits for
        // its answer.
        if (real == nullptr)
            return false;
        // The caller has been filling in the client's description since the allocation, and the
        // real surface has seen none of it. It must be copied before the create call, which reads
        // the real surface.
        CopyDescriptionIntoReal(*real, *client);
        return command == GfxCommand::CreateRenderColorSurface
                   ? m_RealDevice->CreateRenderColorSurface(real, flags)
                   : m_RealDevice->CreateRenderDepthSurface(real, static_cast<int32_t>(flags));
    }
    MarkRecordingOneShot();
    WriteCommand(command);
    GfxCmdCreateRenderSurface create;
    // The description itself is not in the command, only the client surface's address. The worker
    // reads the fields when it replays, so a change made before then ends up in the created
    // surface.
    create.record = {flags, client};
    WritePayload(create);
    SubmitCommands();
    return true;
}

bool GfxDeviceClient::CreateRenderColorSurface(RenderSurfaceBase* surface, uint32_t flags)
{
    return CreateRenderSurface(GfxCommand::CreateRenderColorSurface, surface, flags);
}

// The signed format travels in the unsigned flags field and is cast back just before the real
// call, in both modes. A value of -1 becomes 0xFFFFFFFF on the way and -1 again at the device.
bool GfxDeviceClient::CreateRenderDepthSurface(RenderSurfaceBase* surface, int32_t depthFormat)
{
    return CreateRenderSurface(GfxCommand::CreateRenderDepthSurface, surface, static_cast<uint32_t>(depthFormat));
}

// The command holds the client surface and not the real one, because the real surface may not
// exist while this is recorded. The worker looks it up at replay, after any allocation queued
// before it. The other surface notifications below work the same way.
void GfxDeviceClient::OnRenderSurfaceReleased(RenderSurfaceBase* surface, bool flag)
{
    if (!m_Serialize)
        return m_RealDevice->OnRenderSurfaceReleased(RealSurfaceOf(surface), flag);
    WriteCommand(GfxCommand::OnRenderSurfaceReleased, GfxCmdSurfaceReleased{GfxDeviceClientSurfacesCpp::AsClient(surface), static_cast<uint8_t>(flag)});
}

void GfxDeviceClient::OnResolveSurfaceReleased(RenderSurfaceBase* surface, bool flag)
{
    if (!m_Serialize)
        return m_RealDevice->OnResolveSurfaceReleased(RealSurfaceOf(surface), flag);
    WriteCommand(GfxCommand::OnResolveSurfaceReleased, GfxCmdSurfaceReleased{GfxDeviceClientSurfacesCpp::AsClient(surface), static_cast<uint8_t>(flag)});
}

// The arguments are passed through unchanged. The flag is narrowed to a byte for the command, and
// the worker turns it back into a bool by comparing with 0.
void GfxDeviceClient::OnRenderSurfaceAcquired(RenderSurfaceBase* surface, int32_t a, int32_t b, bool flag, float value)
{
    if (!m_Serialize)
        return m_RealDevice->OnRenderSurfaceAcquired(RealSurfaceOf(surface), a, b, flag, value);
    WriteCommand(GfxCommand::OnRenderSurfaceAcquired);
    WritePayload(GfxCmdRenderSurfaceAcquired{GfxDeviceClientSurfacesCpp::AsClient(surface), a, b,
                                             static_cast<uint8_t>(flag), value});
}

void GfxDeviceClient::OnResolveSurfaceAcquired(RenderSurfaceBase* surface, bool flag, int32_t a, int32_t b,
                                               bool secondFlag, float value)
{
    if (!m_Serialize)
        return m_RealDevice->OnResolveSurfaceAcquired(RealSurfaceOf(surface), flag, a, b, secondFlag, value);
    WriteCommand(GfxCommand::OnResolveSurfaceAcquired);
    WritePayload(GfxCmdResolveSurfaceAcquired{GfxDeviceClientSurfacesCpp::AsClient(surface), static_cast<uint8_t>(flag),
                                              a, b, static_cast<uint8_t>(secondFlag), value});
}

void GfxDeviceClient::SetRenderSurfaceScale(RenderSurfaceBase* surface, float scaleX, float scaleY)
{
    if (!m_Serialize)
        return m_RealDevice->SetRenderSurfaceScale(RealSurfaceOf(surface), scaleX, scaleY);
    WriteCommand(GfxCommand::SetRenderSurfaceScale, GfxCmdSetRenderSurfaceScale{GfxDeviceClientSurfacesCpp::AsClient(surface), scaleX, scaleY});
}

// This destroys what the real surface holds and keeps both surface objects. The client surface
// stays usable as a handle until DeallocRenderSurface frees it.
void GfxDeviceClient::DestroyRenderSurface(RenderSurfaceBase* surface)
{
    if (!m_Serialize)
        return m_RealDevice->DestroyRenderSurface(RealSurfaceOf(surface));
    MarkRecordingOneShot();
    WriteCommand(GfxCommand::DestroyRenderSurface, GfxCmdAddress{surface});
    SubmitCommands();
}

void GfxDeviceClient::CopyRenderSurfaceDesc(RenderSurfaceBase* destination, const RenderSurfaceBase* source)
{
    // Copying a surface onto itself has no effect, so it is left out together with the null cases
    // before anything is recorded.
    if (destination == nullptr || source == nullptr || destination == source)
        return;
    ClientRenderSurface* to = GfxDeviceClientSurfacesCpp::AsClient(destination);
    const ClientRenderSurface* from = static_cast<const ClientRenderSurface*>(source);
    // The client's copy is updated first and in both modes, so the caller can ask the destination
    // for its new size at once. The real surfaces follow now or at replay, each keeping its own
    // identity.
    GfxDeviceClientSurfacesCpp::CopyClientDescription(*to, *from);
    if (!m_Serialize)
        return m_RealDevice->CopyRenderSurfaceDesc(to->realSurface, from->realSurface);
    WriteCommand(GfxCommand::CopyRenderSurfaceDesc, GfxCmdTwoSurfaces{to, const_cast<ClientRenderSurface*>(from)});
    SubmitCommands();
}

void GfxDeviceClient::AliasRenderSurface(RenderSurfaceBase* surface, TextureID sourceTexture)
{
    ClientRenderSurface* client = GfxDeviceClientSurfacesCpp::AsClient(surface);
    if (!m_Serialize)
    {
        // The alias needs a real surface to describe. Without one the call does nothing, and the
        // worker applies the same test when it replays.
        if (client == nullptr || client->realSurface == nullptr)
            return;
        // The description goes in before the alias call, in the same order as for a creation, so
        // the real device sees the size and flags the caller set on the client surface.
        GfxDeviceClientSurfacesCpp::CopyDescriptionIntoReal(*client->realSurface, *client);
        return m_RealDevice->AliasRenderSurface(client->realSurface, sourceTexture);
    }
    MarkRecordingOneShot();
    WriteCommand(GfxCommand::AliasRenderSurface, GfxCmdAliasRenderSurface{client, sourceTexture.m_ID});
}

void GfxDeviceClient::SetRenderSurfaceStoreFlags(RenderSurfaceBase* surface, uint32_t flags)
{
    if (!m_Serialize)
        return m_RealDevice->SetRenderSurfaceStoreFlags(RealSurfaceOf(surface), flags);
    WriteCommand(GfxCommand::SetRenderSurfaceStoreFlags);
    GfxCmdSetRenderSurfaceStoreFlags store;
    store.record = {GfxDeviceClientSurfacesCpp::AsClient(surface), flags};
    WritePayload(store);
}

// The scale record is one of the dynamic-resolution manager's, which outlive the command.
void GfxDeviceClient::SetBackBufferScale(const GfxBackBufferScale& scale)
{
    if (!m_Serialize)
        return m_RealDevice->SetBackBufferScale(scale);
    // Only the address is recorded, so the worker reads the scale as it is at replay. A record on
    // the caller's stack would be gone by then.
    WriteCommand(GfxCommand::SetBackBufferScale, GfxCmdAddress{&scale});
}

// --- render targets ---

void GfxDeviceClient::SetRenderTargetsImpl(const RenderTargetSetup& setup)
{
    using namespace GfxDeviceClientSurfacesCpp;
    // The limit applies to the bookkeeping as well as to the device: a setup that names more
    // colors than there are slots is treated as if it had exactly the maximum.
    const uint32_t count = std::min(setup.colorCount, static_cast<uint32_t>(kMaxSupportedRenderTargets));
    // This has to come before the active targets are overwritten, because it compares the old ones
    // with the new setup.
    if (IsTrackingContents())
    {
        // A surface that leaves the targets after being cleared or drawn to is unbound.
        for (uint32_t i = 0; i < static_cast<uint32_t>(kMaxSupportedRenderTargets); ++i)
        {
            ClientRenderSurface* active = m_ActiveColorSurfaces[i];
            // The count is tested first, so slots the setup does not use are never read. Going
            // from two colors to one drops slot 1 whatever the setup's array still holds there.
            const bool dropped = i >= count || AsClient(setup.color[i]) != active;
            // A surface whose contents are unknown stays that way, since nothing is known that
            // unbinding could change.
            if (dropped && active != nullptr && active->contentsState != SurfaceContentsState::Unknown)
                active->contentsState = SurfaceContentsState::Unbound;
        }
        if (AsClient(setup.depth) != m_ActiveDepthSurface && m_ActiveDepthSurface != nullptr &&
            m_ActiveDepthSurface->contentsState != SurfaceContentsState::Unknown)
            m_ActiveDepthSurface->contentsState = SurfaceContentsState::Unbound;
    }
    // Every slot is written, with null beyond the count. A leftover pointer from a larger setup
    // would otherwise still be returned by GetActiveRenderColorSurface.
    for (uint32_t i = 0; i < static_cast<uint32_t>(kMaxSupportedRenderTargets); ++i)
        m_ActiveColorSurfaces[i] = i < count ? AsClient(setup.color[i]) : nullptr;
    m_ActiveDepthSurface = AsClient(setup.depth);
    m_ActiveColorCount = static_cast<int32_t>(count);

    // The back buffer's surfaces are not compared: a render texture without depth of its own is bound
    // with the back buffer's, which it does not draw into.
    const ClientRenderSurface* color = m_ActiveColorSurfaces[0];
    const ClientRenderSurface* depth = m_ActiveDepthSurface;
    // Only the first color is compared with the depth surface. A 256 by 256 color with a 256 by
    // 128 depth logs the error, but the setup still goes on to the device.
    if (color != nullptr && color->backBuffer == 0 && depth != nullptr && depth->backBuffer == 0 &&
        !IsSameSize(*color, *depth))
        ErrorString("Dimensions of color surface does not match dimensions of depth surface");

    if (!m_Serialize)
    {
        // The translation edits its argument, and the caller's setup is const and must keep naming
        // client surfaces. The active targets recorded above are client surfaces too, so the
        // getters never hand out a real one.
        RenderTargetSetup real = setup;
        ToRealSetup(real, *m_RealDevice);
        return m_RealDevice->SetRenderTargets(real);
    }
    // The setup is stored by value with client pointers in it, including the load and store
    // actions of this moment. The worker translates its own copy at replay, when the surfaces
    // allocated before this command have their real ones.
    WriteCommand(GfxCommand::SetRenderTargetsImpl, GfxCmdSetRenderTargets{setup});
    SubmitCommands();
}

void GfxDeviceClient::ResolveColorSurface(RenderSurfaceHandle source, RenderSurfaceHandle destination)
{
    if (!m_Serialize)
        return m_RealDevice->ResolveColorSurface(RenderSurfaceHandle(RealSurfaceOf(source.object)),
                                                 RenderSurfaceHandle(RealSurfaceOf(destination.object)));
    // Both surfaces are recorded as client surfaces. A resolve changes nothing the client keeps,
    // neither the active targets nor the contents state.
    WriteCommand(GfxCommand::ResolveColorSurface);
    WritePayload(GfxCmdTwoSurfaces{GfxDeviceClientSurfacesCpp::AsClient(source.object),
                                   GfxDeviceClientSurfacesCpp::AsClient(destination.object)});
    SubmitCommands();
}

void GfxDeviceClient::ResolveDepthSurface(RenderSurfaceHandle source, RenderSurfaceHandle destination)
{
    if (!m_Serialize)
        return m_RealDevice->ResolveDepthSurface(RenderSurfaceHandle(RealSurfaceOf(source.object)),
                                                 RenderSurfaceHandle(RealSurfaceOf(destination.object)));
    WriteCommand(GfxCommand::ResolveDepthSurface);
    GfxCmdResolveDepthSurface resolve;
    resolve.record = {GfxDeviceClientSurfacesCpp::AsClient(source.object),
                      GfxDeviceClientSurfacesCpp::AsClient(destination.object)};
    WritePayload(resolve);
    SubmitCommands();
}

// The target is the surface it points to; its contents are no longer known, and the next setup
// that binds it does not load them.
void GfxDeviceClient::DestroyRenderTarget(void*& renderTarget)
{
    ClientRenderSurface* surface = static_cast<ClientRenderSurface*>(renderTarget);
    if (surface == nullptr)
        return;
    // The client's state is updated right away in both modes, since the next setup may be built
    // before the worker reaches this command.
    surface->contentsState = SurfaceContentsState::Unknown;
    surface->loadAction = kLoadActionDontCare;
    // The real device gets a reference to the realSurface field itself and not to a temporary, so
    // whatever it writes back lands in the client surface. The caller's own pointer is not
    // changed.
    if (!m_Serialize)
        return m_RealDevice->DestroyRenderTarget(reinterpret_cast<void*&>(surface->realSurface));
    WriteCommand(GfxCommand::DestroyRenderTarget, GfxCmdAddress{surface});
    SubmitCommands();
}

RenderSurfaceHandle GfxDeviceClient::GetActiveRenderColorSurface(int32_t index) const
{
    // A negative subpass index means that no pass is running, and the bound targets answer. Here
    // the limit is the number of slots, so an unused slot inside it gives a handle to null.
    if (GetCurrentSubPass() < 0)
    {
        if (index < 0 || index >= kMaxSupportedRenderTargets)
            return RenderSurfaceHandle();
        return RenderSurfaceHandle(m_ActiveColorSurfaces[index]);
    }
    if (index < 0 || index >= GetActiveRenderTargetCount())
        return RenderSurfaceHandle();
    const RenderPassState& pass = GetRenderPassState();
    const RenderPassSubPass& subPass = pass.subPasses[GetCurrentSubPass()];
    // Two lookups lead to the surface: the subpass lists attachment indices, and the pass holds
    // the attachments. If a subpass has colors 2 and 0, index 0 gives attachment 2 and index 1
    // gives attachment 0.
    return RenderSurfaceHandle(pass.attachments[subPass.colors[static_cast<uint32_t>(index)]].surface);
}

RenderSurfaceHandle GfxDeviceClient::GetActiveRenderDepthSurface() const
{
    if (GetCurrentSubPass() < 0)
        return RenderSurfaceHandle(m_ActiveDepthSurface);
    const RenderPassState& pass = GetRenderPassState();
    // The depth attachment belongs to the whole pass and not to a subpass, so each subpass gets
    // the same answer. A negative index means that the pass has no depth.
    if (pass.depthAttachment < 0)
        return RenderSurfaceHandle();
    return RenderSurfaceHandle(pass.attachments[pass.depthAttachment].surface);
}

// In a subpass this is the length of its color list, which GetActiveRenderColorSurface relies on
// as its upper bound. Outside one it is the clamped count of the last setup, which can include
// slots that hold null.
int32_t GfxDeviceClient::GetActiveRenderTargetCount() const
{
    if (GetCurrentSubPass() < 0)
        return m_ActiveColorCount;
    return static_cast<int32_t>(GetRenderPassState().subPasses[GetCurrentSubPass()].colors.size());
}

// The first color target stands for all of them. Both size getters read the client's state and do
// not wait for the worker.
uint16_t GfxDeviceClient::GetActiveRenderSurfaceWidth() const
{
    return GfxDeviceClientSurfacesCpp::ActiveSize(m_ActiveColorSurfaces[0], true);
}

uint16_t GfxDeviceClient::GetActiveRenderSurfaceHeight() const
{
    return GfxDeviceClientSurfacesCpp::ActiveSize(m_ActiveColorSurfaces[0], false);
}

// The result is 1 when the first color target is one of the back buffer's surfaces, and 0 for any
// other target or for none.
uint8_t GfxDeviceClient::GetActiveRenderSurfaceFlags() const
{
    return m_ActiveColorSurfaces[0] != nullptr && m_ActiveColorSurfaces[0]->backBuffer != 0 ? 1 : 0;
}

// The other device's built-in state on the client's copy; the targets bound there are not the
// client's surfaces.
void GfxDeviceClient::CopyBuiltinParamStateFrom(const GfxDevice& other)
{
    // Copying from itself would only drop the active targets below, so that case leaves early.
    if (&other == this)
        return;
    GfxDevice::CopyBuiltinParamStateFrom(other);
    for (ClientRenderSurface*& active : m_ActiveColorSurfaces)
        active = nullptr;
    m_ActiveDepthSurface = nullptr;
    m_ActiveColorCount = 0;
    // The base copy runs first and the sRGB write state is then read from the other device
    // separately. The cast is needed because the getter is not const.
    m_SRGBWrite = const_cast<GfxDevice&>(other).GetSRGBWrite();
}

// Both conditions are needed: a remembered binding does not count on a device whose caps allow no
// random write targets.
bool GfxDeviceClient::HasRandomWriteTargets() const
{
    return GetGraphicsCaps().m_MaxRandomWriteTargets > 0 && m_RandomWriteTargets;
}

// --- the back buffer ---

RenderSurfaceHandle GfxDeviceClient::GetBackBufferColorSurface()
{
    return RenderSurfaceHandle(m_BackBufferColor);
}

RenderSurfaceHandle GfxDeviceClient::GetBackBufferDepthSurface()
{
    return RenderSurfaceHandle(m_BackBufferDepth);
}

// The wrappers take over the description of the given surfaces but are not replaced by them. Two
// copies are made: one between the real surfaces, here or on the worker, and one between the
// client surfaces, here in both modes. A null surface leaves its wrapper as it was.
void GfxDeviceClient::SetBackBufferSurfaces(RenderSurfaceHandle color, RenderSurfaceHandle depth)
{
    if (!m_Serialize)
    {
        RenderSurfaceBase* realColor = RealSurfaceOf(color.object);
        RenderSurfaceBase* realDepth = RealSurfaceOf(depth.object);
        m_RealDevice->SetBackBufferSurfaces(RenderSurfaceHandle(realColor), RenderSurfaceHandle(realDepth));
        const std::pair<RenderSurfaceBase*, ClientRenderSurface*> pairs[2] = {{realColor, m_BackBufferColor},
                                                                              {realDepth, m_BackBufferDepth}};
        for (const auto& [given, wrapper] : pairs)
        {
            if (given == nullptr || wrapper->realSurface == nullptr)
                continue;
            m_RealDevice->CopyRenderSurfaceDesc(wrapper->realSurface, given);
            // The copy can bring along the given surface's own back buffer mark, which is 0 for an
            // ordinary surface, so the mark is set again afterwards.
            wrapper->realSurface->backBuffer = 1;
        }
    }
    else
    {
        WriteCommand(GfxCommand::SetBackBufferSurfaces);
        // The wrappers travel with the command because the worker needs their real surfaces as the
        // targets of its copy.
        WritePayload(GfxCmdSetBackBufferSurfaces{GfxDeviceClientSurfacesCpp::AsClient(color.object),
                                                 GfxDeviceClientSurfacesCpp::AsClient(depth.object), m_BackBufferColor,
                                                 m_BackBufferDepth});
        SubmitCommands();
    }
    const std::pair<RenderSurfaceBase*, ClientRenderSurface*> wrappers[2] = {{color.object, m_BackBufferColor},
                                                                             {depth.object, m_BackBufferDepth}};
    for (const auto& [given, wrapper] : wrappers)
    {
        // The caller may pass back the wrapper it got from GetBackBufferColorSurface, and then its
        // description is already right.
        if (given == nullptr || given == wrapper)
            continue;
        // This is what lets the size getters answer for the new back buffer at once. It is done
        // after the command was submitted without disturbing the worker, since the copy leaves
        // realSurface alone.
        GfxDeviceClientSurfacesCpp::CopyClientDescription(*wrapper, *GfxDeviceClientSurfacesCpp::AsClient(given));
        wrapper->backBuffer = 1;
    }
}

// The worker switches the context and points the wrappers at the new back buffer before it
// signals. Because this call waits for that, the real surfaces are in place when it returns in
// either mode.
void GfxDeviceClient::SetActiveContext(void* window)
{
    if (!RecordsAndWaits())
    {
        m_RealDevice->SetActiveContext(window);
        PointBackBufferWrappersAtRealDevice();
        return;
    }
    RecordAndWait(
        [&]
        {
            WriteCommand(GfxCommand::SetActiveContext, GfxCmdSetActiveContext{window, m_BackBufferColor, m_BackBufferDepth});
        });
}

// The result is true in both modes and says nothing about the real device. When serializing there
// is no wait, so the wrappers keep their old real surfaces until the worker gets to the command.
bool GfxDeviceClient::SetActiveDisplay(int32_t display)
{
    if (!m_Serialize)
    {
        m_RealDevice->SetActiveDisplay(display);
        PointBackBufferWrappersAtRealDevice();
        return true;
    }
    WriteCommand(GfxCommand::SetActiveDisplay, GfxCmdSetActiveDisplay{display, m_BackBufferColor, m_BackBufferDepth});
    SubmitCommands();
    return true;
}

// --- render passes: the real device's own where it has them, else the base's emulation here ---

void GfxDeviceClient::BeginRenderPassImpl(const RenderPassSetup& setup)
{
    if (!GetGraphicsCaps().m_HasNativeRenderPass)
        return GfxDevice::BeginRenderPassImpl(setup);
    if (!m_Serialize)
    {
        // The attachments are copied because their surfaces have to be replaced by real ones, and
        // the array in the setup is the caller's. The copy only has to last for the call below.
        dynamic_array<RenderPassAttachment> attachments(setup.attachments, setup.attachments + setup.attachmentCount,
                                                        kMemTempAlloc);
        for (RenderPassAttachment& attachment : attachments)
            attachment.surface = GfxDeviceClientSurfacesCpp::RealWithResolveTarget(attachment.surface);
        RenderPassSetup real = setup;
        real.attachments = attachments.data();
        m_RealDevice->BeginRenderPass(real);
        return;
    }
    // The order of these writes is the format the worker's BeginRenderPass reads, so both must
    // change together. One subpass without inputs and with colors 0 and 1 is written as 1, then 0
    // and an empty array, then 2 and the indices, then the depth byte, and after it the
    // attachments.
    WriteCommand(GfxCommand::BeginRenderPassImpl, GfxCmdUInt64{setup.subPassCount});
    for (uint32_t i = 0; i < setup.subPassCount; ++i)
    {
        const RenderPassSubPass& subPass = setup.subPasses[i];
        WritePayload(GfxCmdUInt64{subPass.inputs.size()});
        WriteArray(subPass.inputs.begin(), subPass.inputs.size(), sizeof(int32_t));
        WritePayload(GfxCmdUInt64{subPass.colors.size()});
        WriteArray(subPass.colors.begin(), subPass.colors.size(), sizeof(int32_t));
        GfxCmdByte readOnlyDepth;
        readOnlyDepth.value = subPass.readOnlyDepth;
        WritePayload(readOnlyDepth);
    }
    WritePayload(GfxCmdUInt64{setup.attachmentCount});
    // The attachments go in with their client surfaces, since the real ones may not exist yet. The
    // alignment of 8 must match the worker's read, or the two sides would disagree on where the
    // array starts.
    WriteArray(setup.attachments, setup.attachmentCount, sizeof(RenderPassAttachment), 8);
    WritePayload(GfxCmdInt{setup.depthAttachment});
    SubmitCommands();
}

// The choice depends on the same cap as in BeginRenderPassImpl, so a pass begun by the base's
// emulation is also advanced and ended there, and the real device never gets a step of a pass it
// did not begin.
void GfxDeviceClient::NextSubPassImpl()
{
    if (!GetGraphicsCaps().m_HasNativeRenderPass)
        return GfxDevice::NextSubPassImpl();
    if (!m_Serialize)
        return m_RealDevice->NextSubPass();
    WriteCommand(GfxCommand::NextSubPassImpl);
    SubmitCommands();
}

void GfxDeviceClient::EndRenderPassImpl()
{
    if (!GetGraphicsCaps().m_HasNativeRenderPass)
        return GfxDevice::EndRenderPassImpl();
    if (!m_Serialize)
        return m_RealDevice->EndRenderPass();
    // The command has no payload, because the pass being ended is the one the real device has
    // open.
    WriteCommand(GfxCommand::EndRenderPassImpl);
    SubmitCommands();
}

// --- the worker's replay ---

void GfxDeviceWorker::BeginRenderPass(ThreadedStreamBuffer& queue)
{
    using namespace GfxDeviceClientSurfacesCpp;
    const uint64_t subPassCount = GfxReadPayload<GfxCmdUInt64>(queue).value;
    dynamic_array<RenderPassSubPass> subPasses(kMemTempAlloc);
    // The elements must start out as empty lists, because the indices read below are appended to
    // them.
    subPasses.resize_initialized(subPassCount);
    for (RenderPassSubPass& subPass : subPasses)
    {
        // Inputs come before colors, as the client wrote them. Swapping the two would still read
        // without an error but would exchange the lists.
        for (RenderPassAttachmentIndices* list : {&subPass.inputs, &subPass.colors})
        {
            const uint64_t count = GfxReadPayload<GfxCmdUInt64>(queue).value;
            const int32_t* indices = static_cast<const int32_t*>(GfxReadArray(queue, count, sizeof(int32_t), 4));
            // The indices are copied out of the queue, so the subpasses do not depend on its
            // memory once ReleaseRead has run.
            for (uint64_t i = 0; i < count; ++i)
                list->PushBack(indices[i]);
        }
        subPass.readOnlyDepth = GfxReadPayload<GfxCmdByte>(queue).value;
    }
    const uint64_t attachmentCount = GfxReadPayload<GfxCmdUInt64>(queue).value;
    const RenderPassAttachment* recorded =
        static_cast<const RenderPassAttachment*>(GfxReadArray(queue, attachmentCount, sizeof(RenderPassAttachment), 8));
    // The recorded array lies in the queue and is const, so the real surfaces are put into a copy.
    dynamic_array<RenderPassAttachment> attachments(recorded, recorded + attachmentCount, kMemTempAlloc);
    for (RenderPassAttachment& attachment : attachments)
        attachment.surface = RealWithResolveTarget(attachment.surface);
    RenderPassSetup setup;
    setup.subPasses = subPasses.data();
    setup.subPassCount = static_cast<uint32_t>(subPassCount);
    setup.attachments = attachments.data();
    setup.attachmentCount = static_cast<uint32_t>(attachmentCount);
    // The depth index is the last value in the stream and is read after both arrays. Reading it
    // earlier would take bytes of the attachments instead.
    setup.depthAttachment = GfxReadPayload<GfxCmdInt>(queue).value;
    m_RealDevice->BeginRenderPass(setup);
    // The queue space is given back only after the device has begun the pass and nothing more is
    // read from this command.
    queue.ReleaseRead();
}

// Each case has to read exactly the payload its client method wrote, or the next command would be
// read from the wrong place. The result tells the caller whether the command was one of these; for
// any other it is false and nothing has been read from the queue.
bool GfxDeviceWorker::ExecuteSurfaceCommand(GfxCommand command, ThreadedStreamBuffer& queue)
{
    using namespace GfxDeviceClientSurfacesCpp;
    GfxDevice& device = *m_RealDevice;
    switch (command)
    {
    case GfxCommand::AllocRenderSurface:
    {
        const GfxCmdAllocRenderSurface alloc = GfxReadPayload<GfxCmdAllocRenderSurface>(queue);
        // From here on the client surface leads to its real one. Commands queued later for the
        // same surface rely on this, which is why they carry the client's address.
        alloc.surface->realSurface = device.AllocRenderSurface(alloc.flag != 0);
        return true;
    }
    case GfxCommand::DeallocRenderSurface:
    {
        ClientRenderSurface* surface =
            static_cast<ClientRenderSurface*>(const_cast<void*>(GfxReadPayload<GfxCmdAddress>(queue).address));
        // The real surface is released while the client surface that names it still exists. No
        // later command may use this address.
        device.DeallocRenderSurface(surface->realSurface);
        GfxDeviceClient::FreeClientSurface(surface, kMemGfxThread);
        return true;
    }
    case GfxCommand::CreateRenderColorSurface:
    case GfxCommand::CreateRenderDepthSurface:
    {
        const GfxCmdCreateRenderSurface::Rec create = GfxReadPayload<GfxCmdCreateRenderSurface>(queue).record;
        ClientRenderSurface& client = *create.surface;
        RenderSurfaceBase* real = client.realSurface;
        // The payload was already read, so leaving here keeps the queue in step. The command
        // counts as handled though nothing was created.
        if (real == nullptr)
            return true;
        CopyDescriptionIntoReal(*real, client);
        const bool created = command == GfxCommand::CreateRenderColorSurface
                                 ? device.CreateRenderColorSurface(real, create.flags)
                                 : device.CreateRenderDepthSurface(real, static_cast<int32_t>(create.flags));
        // The client was told true long before this point, so the failure is recorded in the
        // flags. The client's surface gets it as well, because that is the one the main thread can
        // look at.
        if (!created)
        {
            real->flags |= kSurfaceCreationFailed;
            client.flags |= kSurfaceCreationFailed;
        }
        return true;
    }
    case GfxCommand::OnRenderSurfaceReleased:
    case GfxCommand::OnResolveSurfaceReleased:
    {
        const GfxCmdSurfaceReleased released = GfxReadPayload<GfxCmdSurfaceReleased>(queue);
        if (command == GfxCommand::OnRenderSurfaceReleased)
            device.OnRenderSurfaceReleased(RealSurfaceOf(released.surface), released.flag != 0);
        else
            device.OnResolveSurfaceReleased(RealSurfaceOf(released.surface), released.flag != 0);
        queue.ReleaseRead();
        return true;
    }
    case GfxCommand::OnRenderSurfaceAcquired:
    {
        const GfxCmdRenderSurfaceAcquired acquired = GfxReadPayload<GfxCmdRenderSurfaceAcquired>(queue);
        device.OnRenderSurfaceAcquired(RealSurfaceOf(acquired.surface), acquired.a, acquired.b, acquired.flag != 0,
                                       acquired.value);
        queue.ReleaseRead();
        return true;
    }
    case GfxCommand::OnResolveSurfaceAcquired:
    {
        const GfxCmdResolveSurfaceAcquired acquired = GfxReadPayload<GfxCmdResolveSurfaceAcquired>(queue);
        device.OnResolveSurfaceAcquired(RealSurfaceOf(acquired.surface), acquired.flag != 0, acquired.a, acquired.b,
                                        acquired.secondFlag != 0, acquired.value);
        queue.ReleaseRead();
        return true;
    }
    case GfxCommand::SetRenderSurfaceScale:
    {
        const GfxCmdSetRenderSurfaceScale scale = GfxReadPayload<GfxCmdSetRenderSurfaceScale>(queue);
        device.SetRenderSurfaceScale(RealSurfaceOf(scale.surface), scale.scaleX, scale.scaleY);
        queue.ReleaseRead();
        return true;
    }
    case GfxCommand::AliasRenderSurface:
    {
        const GfxCmdAliasRenderSurface alias = GfxReadPayload<GfxCmdAliasRenderSurface>(queue);
        // The payload is consumed whether or not there is a real surface, and without one the
        // alias is skipped.
        if (RenderSurfaceBase* real = alias.surface->realSurface)
        {
            CopyDescriptionIntoReal(*real, *alias.surface);
            device.AliasRenderSurface(real, TextureID(alias.texture));
        }
        return true;
    }
    case GfxCommand::DestroyRenderSurface:
        device.DestroyRenderSurface(
            RealSurfaceOf(static_cast<const RenderSurfaceBase*>(GfxReadPayload<GfxCmdAddress>(queue).address)));
        return true;
    case GfxCommand::SetBackBufferScale:
        device.SetBackBufferScale(
            *static_cast<const GfxBackBufferScale*>(GfxReadPayload<GfxCmdAddress>(queue).address));
        queue.ReleaseRead();
        return true;
    case GfxCommand::DestroyRenderTarget:
    {
        void* real = RealSurfaceOf(static_cast<const RenderSurfaceBase*>(GfxReadPayload<GfxCmdAddress>(queue).address));
        device.DestroyRenderTarget(real);
        return true;
    }
    case GfxCommand::SetRenderTargetsImpl:
    {
        // The setup is taken by value because ToRealSetup overwrites its surfaces. The actions in
        // it are those of the time of recording, even if the main thread has changed the surfaces'
        // own since.
        RenderTargetSetup setup = GfxReadPayload<GfxCmdSetRenderTargets>(queue).record;
        ToRealSetup(setup, device);
        device.SetRenderTargets(setup);
        return true;
    }
    case GfxCommand::ResolveColorSurface:
    {
        const GfxCmdTwoSurfaces resolve = GfxReadPayload<GfxCmdTwoSurfaces>(queue);
        device.ResolveColorSurface(RenderSurfaceHandle(RealSurfaceOf(resolve.first)),
                                   RenderSurfaceHandle(RealSurfaceOf(resolve.second)));
        return true;
    }
    case GfxCommand::ResolveDepthSurface:
    {
        const GfxCmdResolveDepthSurface::Rec resolve = GfxReadPayload<GfxCmdResolveDepthSurface>(queue).record;
        device.ResolveDepthSurface(RenderSurfaceHandle(RealSurfaceOf(resolve.source)),
                                   RenderSurfaceHandle(RealSurfaceOf(resolve.destination)));
        return true;
    }
    case GfxCommand::SetBackBufferSurfaces:
    {
        const GfxCmdSetBackBufferSurfaces set = GfxReadPayload<GfxCmdSetBackBufferSurfaces>(queue);
        RenderSurfaceBase* color = RealSurfaceOf(set.color);
        RenderSurfaceBase* depth = RealSurfaceOf(set.depth);
        device.SetBackBufferSurfaces(RenderSurfaceHandle(color), RenderSurfaceHandle(depth));
        // The copies are the real surfaces behind the client's wrappers. They receive the
        // description of the given surfaces, so a wrapper bound later still leads to a real
        // surface that matches.
        const std::pair<RenderSurfaceBase*, RenderSurfaceBase*> copies[2] = {{RealSurfaceOf(set.colorCopy), color},
                                                                             {RealSurfaceOf(set.depthCopy), depth}};
        for (const auto& [copy, given] : copies)
        {
            if (copy == nullptr || given == nullptr)
                continue;
            device.CopyRenderSurfaceDesc(copy, given);
            copy->backBuffer = 1;
        }
        return true;
    }
    case GfxCommand::SetRenderSurfaceStoreFlags:
    {
        const GfxCmdSetRenderSurfaceStoreFlags::Rec store =
            GfxReadPayload<GfxCmdSetRenderSurfaceStoreFlags>(queue).record;
        device.SetRenderSurfaceStoreFlags(RealSurfaceOf(store.surface), store.flags);
        return true;
    }
    case GfxCommand::SetActiveContext:
    {
        const GfxCmdSetActiveContext set = GfxReadPayload<GfxCmdSetActiveContext>(queue);
        device.SetActiveContext(const_cast<void*>(set.window));
        // The back buffer is asked for after the context was switched, since the surfaces of the
        // old context would otherwise be stored.
        set.color->realSurface = device.GetBackBufferColorSurface().object;
        set.depth->realSurface = device.GetBackBufferDepthSurface().object;
        // The main thread is waiting in SetActiveContext and may use the wrappers as soon as this
        // is signaled, so both real surfaces must be stored first.
        m_SignalSemaphore.Signal();
        return true;
    }
    case GfxCommand::SetActiveDisplay:
    {
        const GfxCmdSetActiveDisplay set = GfxReadPayload<GfxCmdSetActiveDisplay>(queue);
        device.SetActiveDisplay(set.display);
        // The wrappers are updated here without a signal, as the client does not wait for a
        // display change. Commands replayed after this one find the new back buffer through the
        // same wrappers.
        set.color->realSurface = device.GetBackBufferColorSurface().object;
        set.depth->realSurface = device.GetBackBufferDepthSurface().object;
        return true;
    }
    case GfxCommand::BeginRenderPassImpl:
        BeginRenderPass(queue);
        return true;
    case GfxCommand::NextSubPassImpl:
        device.NextSubPass();
        queue.ReleaseRead();
        return true;
    case GfxCommand::EndRenderPassImpl:
        device.EndRenderPass();
        queue.ReleaseRead();
        return true;
    default:
        return false;
    }
}
