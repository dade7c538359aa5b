// The client's render state and transforms: state objects handed out by description, the culling,
// fill and sRGB settings, the matrices and stereo state, viewport and scissor, texture bindings and
// parameters, property sheets and the clear; and the worker's replay of their commands. What a
// caller may read back is kept on the client: the state objects, the viewport, scissor, sRGB write
// and wireframe here, the matrices, built-in parameters and culling values in the GfxDevice base.
#include "Runtime/GfxDeviceThreaded/GfxDeviceClient.h"

#include "Runtime/GfxDevice/ShaderPropertyLookup.h"
#include "Runtime/GfxDeviceThreaded/ClientDeviceStates.h"
#include "Runtime/GfxDeviceThreaded/GfxDeviceWorker.h"
#include "Runtime/GfxDeviceThreaded/GfxDeviceWorkerDrawCommands.h"
#include "Runtime/GfxDeviceThreaded/GfxDeviceWorkerReads.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Threads/ThreadedStreamBuffer.h"

#include <array>
#include <cstring>
#include <map>

namespace GfxDeviceClientStateCpp
{
using namespace GfxDeviceWorkerReads;

// A description's key: its fields' bytes one after another, so two descriptions are one key exactly
// when every field is equal (padding never takes part).
template <size_t N> struct KeyWriter
{
    // N has to match the sum of the sizes put. The key types below are sized by hand, so a field
    // added to a description needs both a Put in its KeyOf and room in its key type.
    std::array<uint8_t, N> bytes{};
    size_t at = 0;
    template <class T> void Put(const T& value)
    {
        // The value is taken as raw bytes, which stands for the value only when the type is
        // trivially copyable.
        static_assert(std::is_trivially_copyable_v<T>);
        std::memcpy(bytes.data() + at, &value, sizeof(T));
        at += sizeof(T);
    }
};

using BlendKey = std::array<uint8_t, kMaxSupportedRenderTargets * 7 + 2>;
using DepthKey = std::array<uint8_t, 2>;
using StencilKey = std::array<uint8_t, 3 + 2 * (4 + 3)>;
using RasterKey = std::array<uint8_t, 4 + 4 + 4 + 2>;

// Seven one-byte fields per render target, then two flags: with 8 targets that would be 8 * 7 + 2
// = 58 bytes. The targets are written whether or not separateMRTBlend is set, so descriptions that
// differ in a later target get separate state objects even when it is off.
BlendKey KeyOf(const BlendStateDesc& desc)
{
    KeyWriter<BlendKey{}.size()> key;
    for (const RenderTargetBlendDesc& target : desc.renderTargets)
    {
        key.Put(target.srcBlend);
        key.Put(target.dstBlend);
        key.Put(target.srcBlendAlpha);
        key.Put(target.dstBlendAlpha);
        key.Put(target.blendOp);
        key.Put(target.blendOpAlpha);
        key.Put(target.writeMask);
    }
    key.Put(static_cast<uint8_t>(desc.separateMRTBlend));
    key.Put(static_cast<uint8_t>(desc.alphaToMask));
    return key.bytes;
}

// The comparison function is narrowed to one byte, so its values must stay within 0 to 255 for two
// functions not to share a key.
DepthKey KeyOf(const DepthStateDesc& desc)
{
    KeyWriter<DepthKey{}.size()> key;
    key.Put(static_cast<uint8_t>(desc.depthWrite));
    key.Put(static_cast<uint8_t>(desc.depthFunc));
    return key.bytes;
}

// Writes 4 bytes for the function and one for each of the three operations, 7 per face, which is
// the (4 + 3) in StencilKey.
void PutFace(KeyWriter<StencilKey{}.size()>& key, const StencilFaceDesc& face)
{
    key.Put(static_cast<int32_t>(face.func));
    key.Put(face.passOp);
    key.Put(face.failOp);
    key.Put(face.depthFailOp);
}

// The enable flag and two masks take 3 bytes and the two faces 14, 17 in all. Front goes before
// back, so swapping two different faces gives another key.
StencilKey KeyOf(const StencilStateDesc& desc)
{
    KeyWriter<StencilKey{}.size()> key;
    key.Put(static_cast<uint8_t>(desc.stencilEnable));
    key.Put(desc.readMask);
    key.Put(desc.writeMask);
    PutFace(key, desc.front);
    PutFace(key, desc.back);
    return key.bytes;
}

// Three 4-byte values and two flags make 14 bytes. The cull mode is widened to int32_t so that its
// size in the key does not depend on the enum's underlying type.
RasterKey KeyOf(const RasterStateDesc& desc)
{
    KeyWriter<RasterKey{}.size()> key;
    key.Put(static_cast<int32_t>(desc.cullMode));
    key.Put(desc.depthBias);
    key.Put(desc.slopeScaledDepthBias);
    key.Put(static_cast<uint8_t>(desc.depthClip));
    key.Put(static_cast<uint8_t>(desc.conservative));
    return key.bytes;
}

// The recorded form of a boolean setter's value.
GfxCmdBool Flag(bool value)
{
    GfxCmdBool flag;
    flag.value = value ? 1u : 0u;
    return flag;
}

// The sheet as the threaded device sees it: null when nothing of it would be applied.
const ShaderPropertyLookup* SheetToSend(const ShaderPropertySheet& sheet)
{
    // A sheet without a lookup and a lookup with nothing to transfer are treated alike: the
    // callers return before they record a command.
    const ShaderPropertyLookup* lookup = GetShaderPropertySheetLookup(sheet);
    return lookup != nullptr && lookup->GetTransferPropertyCount() > 0 ? lookup : nullptr;
}

// Has the callback form that ReadShaderPropertySheetFlat takes. The untyped pointer must have been
// made from a GfxDevice*, as the worker's &device is, because the cast back does not adjust for a
// derived type.
void ApplySheetOn(const ShaderPropertySheet& sheet, void* device)
{
    static_cast<GfxDevice*>(device)->ApplyPropertySheet(sheet);
}
} // namespace GfxDeviceClientStateCpp

// Ordered maps by the whole description; nodes are never removed, so an object's address stays valid
// for the client's life.
struct GfxDeviceClient::StateCaches
{
    std::map<GfxDeviceClientStateCpp::BlendKey, ClientBlendState> blend;
    std::map<GfxDeviceClientStateCpp::DepthKey, ClientDepthState> depth;
    std::map<GfxDeviceClientStateCpp::StencilKey, ClientStencilState> stencil;
    std::map<GfxDeviceClientStateCpp::RasterKey, ClientRasterState> raster;

    // The four overloads pick a map by the type of the pointer alone and never look at what it
    // points to. This lets the one FindOrCreateState template serve the four kinds of state.
    std::map<GfxDeviceClientStateCpp::BlendKey, ClientBlendState>& For(const BlendStateDesc*) { return blend; }
    std::map<GfxDeviceClientStateCpp::DepthKey, ClientDepthState>& For(const DepthStateDesc*) { return depth; }
    std::map<GfxDeviceClientStateCpp::StencilKey, ClientStencilState>& For(const StencilStateDesc*) { return stencil; }
    std::map<GfxDeviceClientStateCpp::RasterKey, ClientRasterState>& For(const RasterStateDesc*) { return raster; }
};

// Has to run before the first Create*State call, since FindOrCreateState uses m_StateCaches
// without testing it.
void GfxDeviceClient::CreateStateCaches()
{
    m_StateCaches = QUARN_NEW(StateCaches, kMemGfxThread);
}

// Frees the client state objects, so pointers handed out earlier end here. Recorded commands carry
// those same addresses, so the worker must have replayed them before this runs.
void GfxDeviceClient::DestroyStateCaches()
{
    QUARN_DELETE(m_StateCaches, kMemGfxThread);
    m_StateCaches = nullptr;
}

// --- state objects ---

template <class ClientState, class Description, class Create>
ClientState* GfxDeviceClient::FindOrCreateState(Description desc, GfxCommand command, Create createReal)
{
    auto& cache = m_StateCaches->For(&desc);
    // One search does both jobs: try_emplace leaves an existing node alone and otherwise adds a
    // default-constructed state. Two equal descriptions therefore yield the same pointer, and the
    // second request records nothing.
    const auto [node, added] = cache.try_emplace(GfxDeviceClientStateCpp::KeyOf(desc));
    ClientState& state = node->second;
    if (!added)
        return &state;
    // Must be filled in before the command is written: the worker receives just the object's
    // address and builds the real state from this field.
    state.sourceState = desc;
    if (m_Serialize)
    {
        // The worker makes the real object before it replays any later command, so every setter
        // recorded after this finds it.
        WriteCommand(command);
        // In this mode realState is written by the worker at replay, so the client must not read
        // it after returning. The setters record the client object instead and leave the lookup of
        // realState to the worker.
        WritePayload(GfxCmdStateObject<ClientState>{&state});
        SubmitCommands();
    }
    else
    {
        // Without recording, the real object exists before the pointer is returned, so the
        // forwarding setters can read realState directly.
        state.realState = createReal(*m_RealDevice, state.sourceState);
    }
    return &state;
}

// The returned pointer is really a ClientBlendState, not the real device's object. It is
// meaningful to this client's setters but must not be handed to the real device as it is. The
// other three kinds work the same way.
DeviceBlendState* GfxDeviceClient::CreateBlendState(const BlendStateDesc& desc)
{
    return FindOrCreateState<ClientBlendState>(desc, GfxCommand::CreateBlendState,
                                               [](GfxDevice& real, const BlendStateDesc& d)
                                               { return real.CreateBlendState(d); });
}

DeviceDepthState* GfxDeviceClient::CreateDepthState(const DepthStateDesc& desc)
{
    return FindOrCreateState<ClientDepthState>(desc, GfxCommand::CreateDepthState,
                                               [](GfxDevice& real, const DepthStateDesc& d)
                                               { return real.CreateDepthState(d); });
}

DeviceStencilState* GfxDeviceClient::CreateStencilState(const StencilStateDesc& desc)
{
    return FindOrCreateState<ClientStencilState>(desc, GfxCommand::CreateStencilState,
                                                 [](GfxDevice& real, const StencilStateDesc& d)
                                                 { return real.CreateStencilState(d); });
}

DeviceRasterState* GfxDeviceClient::CreateRasterState(const RasterStateDesc& desc)
{
    return FindOrCreateState<ClientRasterState>(desc, GfxCommand::CreateRasterState,
                                                [](GfxDevice& real, const RasterStateDesc& d)
                                                { return real.CreateRasterState(d); });
}

// The setters' forwarding: the real object of the client object (GfxDeviceClient.h records).
void GfxDeviceClient::ForwardBlendState(const ClientBlendState* state)
{
    // Reads realState on the calling thread, which holds only for the direct way of working. A
    // null client state is passed on as null.
    m_RealDevice->SetBlendState(state != nullptr ? state->realState : nullptr);
}

void GfxDeviceClient::ForwardDepthState(const ClientDepthState* state)
{
    m_RealDevice->SetDepthState(state != nullptr ? state->realState : nullptr);
}

void GfxDeviceClient::ForwardRasterState(const ClientRasterState* state)
{
    m_RealDevice->SetRasterState(state != nullptr ? state->realState : nullptr);
}

void GfxDeviceClient::SetStencilState(const DeviceStencilState* state, int32_t stencilRef)
{
    // The downcast is unchecked: state must be null or come from this client's CreateStencilState.
    const auto* client = static_cast<const ClientStencilState*>(state);
    if (!m_Serialize)
        return m_RealDevice->SetStencilState(client != nullptr ? client->realState : nullptr, stencilRef);
    WriteCommand(GfxCommand::SetStencilState);
    GfxCmdSetStencilState set;
    // The client object is recorded rather than its realState, which the worker may not have
    // filled in yet. The const_cast merely fits the payload's pointer type; nothing is changed
    // through it here.
    set.state = const_cast<ClientStencilState*>(client);
    // The reference goes through the stream unsigned and is cast back at replay, so -1 travels as
    // 0xFFFFFFFF and arrives as -1.
    set.reference = static_cast<uint32_t>(stencilRef);
    WritePayload(set);
}

// --- settings ---

void GfxDeviceClient::InvalidateState()
{
    {
        // The scope belongs with the m_OnOwnCopy tests in UpdateViewProjectionMatrix and
        // SetStereoMatrix: overrides reached from the base while it is open change the client's
        // copy and send nothing. It closes before the command below, so the real device is told
        // once, by InvalidateState itself.
        const OwnCopyScope own(*this);
        GfxDevice::InvalidateState();
        ResetTransformMatrices();
    }
    if (!m_Serialize)
        return m_RealDevice->InvalidateState();
    WriteCommand(GfxCommand::InvalidateState);
}

// Neither plugin hook reaches the real device or the queue from here.
void GfxDeviceClient::BeforePluginRender() {}

void GfxDeviceClient::AfterPluginRender() {}

void GfxDeviceClient::SetMaxBufferedFrames(int32_t count)
{
    GfxDevice::SetMaxBufferedFrames(count);
    if (!m_Serialize)
        return m_RealDevice->SetMaxBufferedFrames(count);
    WriteCommand(GfxCommand::SetMaxBufferedFrames, GfxCmdInt{count});
}

// Render loops read the bits from the main-thread device and OR them into the references they
// pass: the real device never needs them, and a display list's call sets them again.
void GfxDeviceClient::SetStencilRefBits(uint32_t bits)
{
    GfxDevice::SetStencilRefBits(bits);
    // The bits are kept per context as well as in the base, and both must be written together.
    m_CurrentContext->stencilRefBits = bits;
}

void GfxDeviceClient::SetInvertProjectionMatrix(bool enable)
{
    // Compares with the client's copy, not with the real device, so a repeated value costs no
    // command. That holds as long as changes to this setting go through the client.
    if (enable == GetInvertProjectionMatrix())
        return;
    {
        // Closed before forwarding, so that work the base does on its own matrices is not sent as
        // further commands.
        const OwnCopyScope own(*this);
        GfxDevice::SetInvertProjectionMatrix(enable);
    }
    if (!m_Serialize)
        return m_RealDevice->SetInvertProjectionMatrix(enable);
    WriteCommand(GfxCommand::SetInvertProjectionMatrix, GfxDeviceClientStateCpp::Flag(enable));
}

void GfxDeviceClient::BlendBarrier()
{
    if (!m_Serialize)
        return m_RealDevice->BlendBarrier();
    WriteCommand(GfxCommand::BlendBarrier);
}

int32_t GfxDeviceClient::GetRenderJobCount(int32_t itemCount) const
{
    // Asked of the real device on the calling thread in both ways of working, because the caller
    // needs the number now and a recorded command could not return it.
    return m_RealDevice->GetRenderJobCount(itemCount);
}

int32_t GfxDeviceClient::GetMinItemsPerRenderJob() const
{
    return m_RealDevice->GetMinItemsPerRenderJob();
}

void GfxDeviceClient::SetSRGBWrite(bool enable)
{
    // Stored at recording time, so GetSRGBWrite gives the value last set even while the worker is
    // still replaying earlier commands.
    m_SRGBWrite = enable;
    if (!m_Serialize)
        return m_RealDevice->SetSRGBWrite(enable);
    WriteCommand(GfxCommand::SetSRGBWrite, GfxDeviceClientStateCpp::Flag(enable));
}

bool GfxDeviceClient::GetSRGBWrite()
{
    return m_SRGBWrite;
}

void GfxDeviceClient::SetUserBackfaceMode(bool enable)
{
    // The client's own flag is changed and marked first, in both ways of working. There is no test
    // for an unchanged value, so setting the same one again still marks the state and sends the
    // command.
    SetUserBackfaceFlag(enable);
    MarkStateChanged();
    if (!m_Serialize)
        return m_RealDevice->SetUserBackfaceMode(enable);
    WriteCommand(GfxCommand::SetUserBackfaceMode, GfxDeviceClientStateCpp::Flag(enable));
}

void GfxDeviceClient::SetForceCullMode(CullMode mode)
{
    SetForcedCullModeValue(mode);
    MarkStateChanged();
    if (!m_Serialize)
        return m_RealDevice->SetForceCullMode(mode);
    // The enum crosses the stream as a signed integer and is cast back to CullMode by the worker.
    WriteCommand(GfxCommand::SetForceCullMode, GfxCmdInt{static_cast<int32_t>(mode)});
}

void GfxDeviceClient::SetWireframe(bool wire)
{
    m_Wireframe = wire;
    if (!m_Serialize)
        return m_RealDevice->SetWireframe(wire);
    WriteCommand(GfxCommand::SetWireframe, GfxDeviceClientStateCpp::Flag(wire));
}

bool GfxDeviceClient::GetWireframe() const
{
    return m_Wireframe;
}

void GfxDeviceClient::SetNegativeScaleFlip(bool enable)
{
    if (!m_Serialize)
        return m_RealDevice->SetNegativeScaleFlip(enable);
    WriteCommand(GfxCommand::SetNegativeScaleFlip);
    // This setter uses the byte payload where the other boolean setters use GfxCmdBool. The worker
    // has to read the same type, or the commands after this one would be read from the wrong
    // position.
    GfxCmdByte flip;
    flip.value = enable ? 1 : 0;
    WritePayload(flip);
}

// For the contents tracking, depth and stencil count as one surface: a clear with just
// kGfxClearStencil marks the depth side as cleared and leaves colour alone. The tracking is
// updated when the clear is called, not when it is replayed.
void GfxDeviceClient::Clear(uint32_t clearFlags, const ColorRGBAf& color, float depth, uint32_t stencil)
{
    // While the statistics timer runs, the cleared targets are known to be cleared.
    if (IsTrackingContents())
        SetContentsOfActiveTargets(SurfaceContentsState::Cleared, (clearFlags & kGfxClearColor) != 0,
                                   (clearFlags & (kGfxClearDepth | kGfxClearStencil)) != 0);
    if (!m_Serialize)
        return m_RealDevice->Clear(clearFlags, color, depth, stencil);
    WriteCommand(GfxCommand::Clear);
    GfxCmdClear clear;
    clear.record = {clearFlags, color, depth, stencil};
    WritePayload(clear);
    // Submitted at once, unlike the plain state setters around it, which write their command and
    // leave the submitting to a later call.
    SubmitCommands();
}

// --- matrices and stereo ---

void GfxDeviceClient::ForwardWorldMatrix(const Matrix4x4f& matrix)
{
    // The base copy is updated along with the real device, so that reading the world matrix back
    // from the client gives the same value.
    GfxDevice::SetWorldMatrix(matrix);
    m_RealDevice->SetWorldMatrix(matrix);
}

void GfxDeviceClient::WriteWorldMatrixItemByItem(const Matrix4x4f& matrix)
{
    // Writes the same command as the ordinary way of recording, so the result must have the layout
    // that the worker's SetWorldMatrix handler reads.
    GfxWriteCommandItemByItem(*m_CurrentQueue, static_cast<uint32_t>(GfxCommand::SetWorldMatrix), GfxCmdMatrix{matrix});
}

void GfxDeviceClient::SetViewMatrix(const Matrix4x4f& matrix)
{
    {
        // Whatever the base recomputes from the new view matrix stays on the client; the stream
        // receives the one matrix that was set. SetProjectionMatrix follows the same pattern.
        const OwnCopyScope own(*this);
        GfxDevice::SetViewMatrix(matrix);
    }
    if (!m_Serialize)
        return m_RealDevice->SetViewMatrix(matrix);
    WriteCommand(GfxCommand::SetViewMatrix, GfxCmdMatrix{matrix});
}

void GfxDeviceClient::SetProjectionMatrix(const Matrix4x4f& matrix)
{
    {
        const OwnCopyScope own(*this);
        GfxDevice::SetProjectionMatrix(matrix);
    }
    if (!m_Serialize)
        return m_RealDevice->SetProjectionMatrix(matrix);
    WriteCommand(GfxCommand::SetProjectionMatrix, GfxCmdMatrix{matrix});
}

void GfxDeviceClient::UpdateViewProjectionMatrix()
{
    GfxDevice::UpdateViewProjectionMatrix();
    // True when the call comes from a base method running inside an OwnCopyScope, such as one
    // started by SetViewMatrix. The client's product is then up to date and the command that
    // opened the scope speaks for the real device, so sending this too would repeat the work.
    if (m_OnOwnCopy)
        return;
    if (!m_Serialize)
        return m_RealDevice->UpdateViewProjectionMatrix();
    WriteCommand(GfxCommand::UpdateViewProjectionMatrix);
}

// Answered from the client's copy in both ways of working; recorded so that the worker computes it
// where the caller did.
const Matrix4x4f& GfxDeviceClient::GetStereoViewProjectionMatrix(int32_t eye) const
{
    // Recording writes to the queue, which a const getter could not do otherwise.
    auto& self = const_cast<GfxDeviceClient&>(*this);
    if (m_Serialize)
    {
        self.WriteCommand(GfxCommand::GetStereoViewProjectionMatrix);
        self.WritePayload(GfxCmdUInt{static_cast<uint32_t>(eye)});
    }
    else
    {
        // Called for its effect on the real device; the result is dropped and the base's matrix is
        // returned in either case.
        m_RealDevice->GetStereoViewProjectionMatrix(eye);
    }
    return GfxDevice::GetStereoViewProjectionMatrix(eye);
}

void GfxDeviceClient::SetStereoMatrix(int32_t eye, int32_t matrixType, const Matrix4x4f& matrix)
{
    GfxDevice::SetStereoMatrix(eye, matrixType, matrix);
    // Same rule as in UpdateViewProjectionMatrix: the copy above is updated either way, but a call
    // from within the client's own bookkeeping is not sent on.
    if (m_OnOwnCopy)
        return;
    if (!m_Serialize)
        return m_RealDevice->SetStereoMatrix(eye, matrixType, matrix);
    WriteCommand(GfxCommand::SetStereoMatrix);
    GfxCmdSetStereoMatrix stereo;
    stereo.eye = static_cast<uint32_t>(eye);
    stereo.matrixType = static_cast<uint32_t>(matrixType);
    stereo.matrix = matrix;
    WritePayload(stereo);
}

// The client keeps the rectangle without applying it: applying belongs to the real device.
void GfxDeviceClient::SetStereoViewport(int32_t eye, const RectInt& rect, uint32_t flags)
{
    GfxDevice::SetStereoViewport(eye, rect, flags | kStereoViewportStoreOnly);
    if (!m_Serialize)
        return m_RealDevice->SetStereoViewport(eye, rect, flags);
    WriteCommand(GfxCommand::SetStereoViewport);
    GfxCmdSetStereoViewport stereo;
    stereo.eye = static_cast<uint32_t>(eye);
    stereo.rect = rect;
    // The caller's flags go out without kStereoViewportStoreOnly, which was added just for the
    // client's copy; with it, the real device would store the rectangle too instead of applying
    // it.
    stereo.flags = flags;
    WritePayload(stereo);
}

// Expects two rectangles. They are copied into the payload, so the caller's array need not outlive
// the call, and the client keeps no copy to read back.
void GfxDeviceClient::SetStereoScissorRects(const RectInt rects[2])
{
    if (!m_Serialize)
        return m_RealDevice->SetStereoScissorRects(rects);
    WriteCommand(GfxCommand::SetStereoScissorRects);
    GfxCmdSetStereoScissorRects stereo;
    stereo.rects[0] = rects[0];
    stereo.rects[1] = rects[1];
    WritePayload(stereo);
}

void GfxDeviceClient::SetStereoConstantBuffers(uint32_t leftBuffer, uint32_t rightBuffer, uint32_t combinedBuffer,
                                               size_t size)
{
    if (!m_Serialize)
        return m_RealDevice->SetStereoConstantBuffers(leftBuffer, rightBuffer, combinedBuffer, size);
    WriteCommand(GfxCommand::SetStereoConstantBuffers);
    GfxCmdSetStereoConstantBuffers stereo;
    stereo.record = {leftBuffer, rightBuffer, combinedBuffer, size};
    WritePayload(stereo);
}

void GfxDeviceClient::SetSinglePassStereo(int32_t mode)
{
    // A mode equal to the client's copy is neither forwarded nor recorded.
    if (mode == GetSinglePassStereo())
        return;
    GfxDevice::SetSinglePassStereo(mode);
    if (!m_Serialize)
        return m_RealDevice->SetSinglePassStereo(mode);
    WriteCommand(GfxCommand::SetSinglePassStereo, GfxCmdInt{mode});
}

// The client's copy of the stereo state is neither pushed nor popped.
void GfxDeviceClient::PushStereoState()
{
    if (!m_Serialize)
        return m_RealDevice->PushStereoState();
    // Push and pop act on the real device in recorded order, so the pairs must balance in the
    // order in which they are called here.
    WriteCommand(GfxCommand::PushStereoState);
}

void GfxDeviceClient::PopStereoState()
{
    if (!m_Serialize)
        return m_RealDevice->PopStereoState();
    WriteCommand(GfxCommand::PopStereoState);
}

// --- viewport and scissor ---

void GfxDeviceClient::SetViewport(const RectInt& rect)
{
    m_Viewport = rect;
    if (!m_Serialize)
        return m_RealDevice->SetViewport(rect);
    WriteCommand(GfxCommand::SetViewport, GfxCmdRect{rect});
}

RectInt GfxDeviceClient::GetViewport() const
{
    return m_Viewport;
}

void GfxDeviceClient::SetScissorRect(const RectInt& rect)
{
    m_ScissorRect = rect;
    // 1 stands for enabled and 0 for disabled; IsScissorEnabled takes any other value as not
    // enabled.
    m_ScissorState = 1;
    if (!m_Serialize)
        return m_RealDevice->SetScissorRect(rect);
    WriteCommand(GfxCommand::SetScissorRect, GfxCmdRect{m_ScissorRect});
}

void GfxDeviceClient::DisableScissor()
{
    // The rectangle is left as it was, so GetScissorRect still returns the last one set while
    // scissoring is off.
    m_ScissorState = 0;
    if (!m_Serialize)
        return m_RealDevice->DisableScissor();
    WriteCommand(GfxCommand::DisableScissor);
}

// False while the state is unknown, as after construction.
bool GfxDeviceClient::IsScissorEnabled() const
{
    return m_ScissorState == 1;
}

RectInt GfxDeviceClient::GetScissorRect() const
{
    return m_ScissorRect;
}

// --- textures and property sheets ---

void GfxDeviceClient::SetTextures(ShaderStage stage, int32_t count, const GfxTextureBinding* bindings)
{
    if (!m_Serialize)
        return m_RealDevice->SetTextures(stage, count, bindings);
    WriteCommand(GfxCommand::SetTextures);
    // A negative count is recorded as 0, so -2 becomes an empty array instead of a huge unsigned
    // size. The command is still written, and the worker calls the device with a count of 0.
    const uint32_t written = count > 0 ? static_cast<uint32_t>(count) : 0u;
    GfxCmdBindings head;
    head.record = {static_cast<int32_t>(stage), written};
    WritePayload(head);
    // The bindings are copied behind the header, so the caller may reuse its array on return. The
    // worker takes the element count from the header, which must therefore hold the clamped value.
    WriteArray(bindings, written, sizeof(GfxTextureBinding));
}

void GfxDeviceClient::SetShaderBuffers(ShaderStage stage, int32_t count, const GfxShaderBufferBinding* bindings)
{
    if (!m_Serialize)
        return m_RealDevice->SetShaderBuffers(stage, count, bindings);
    WriteCommand(GfxCommand::SetShaderBuffers);
    // Same layout as SetTextures with another element type: clamp, header, then the copied array.
    const uint32_t written = count > 0 ? static_cast<uint32_t>(count) : 0u;
    GfxCmdBindings head;
    head.record = {static_cast<int32_t>(stage), written};
    WritePayload(head);
    WriteArray(bindings, written, sizeof(GfxShaderBufferBinding));
}

// A texture's sampling is recorded whenever the client is threaded, as its uploads are.
void GfxDeviceClient::SetTextureParams(TextureID texture, const GfxTextureParams& params)
{
    // The direct call needs both flags off. A threaded client that is not serializing still
    // records here, although the other texture setters would then call the real device.
    if (!m_Serialize && !m_Threaded)
        return m_RealDevice->SetTextureParams(texture, params);
    WriteCommand(GfxCommand::SetTextureParams);
    GfxCmdSetTextureParams set;
    set.texture = texture.m_ID;
    // The parameters travel as raw words, so GfxTextureParams has to fit into them and stay
    // trivially copyable. The worker copies the same number of bytes back.
    std::memcpy(set.parameters.words, &params, sizeof(params));
    WritePayload(set);
    SubmitCommands();
}

// The stream's integer value has no argument in the device interface: it is recorded as 0.
void GfxDeviceClient::RegisterNativeTexture(TextureID texture, void* nativeTexture)
{
    if (!m_Serialize)
        return m_RealDevice->RegisterNativeTexture(texture, nativeTexture);
    WriteCommand(GfxCommand::RegisterNativeTexture);
    GfxCmdRegisterNativeTexture registered;
    // The native texture is recorded as a bare pointer and must remain valid until the worker has
    // registered it.
    registered.record = {texture.m_ID, nativeTexture, 0};
    WritePayload(registered);
    SubmitCommands();
}

void GfxDeviceClient::ApplyPropertySheet(const ShaderPropertySheet& sheet)
{
    if (!m_Serialize)
        return m_RealDevice->ApplyPropertySheet(sheet);
    const ShaderPropertyLookup* lookup = GfxDeviceClientStateCpp::SheetToSend(sheet);
    if (lookup == nullptr)
        return;
    const size_t size = lookup->GetTransferSize();
    // The byte size goes ahead of the data because the worker needs it to read the block. The
    // sheet is flattened during this call, so the caller may change or destroy it afterwards.
    WriteCommand(GfxCommand::ApplyPropertySheet, GfxCmdApplyPropertySheet{size});
    ThreadedStreamBuffer& queue = *m_CurrentQueue;
    // A sheet of exactly the maximum size still goes in place; one byte more takes the path below.
    // Writing in place avoids the temporary copy.
    if (size <= static_cast<size_t>(queue.GetMaxInPlaceSize()))
    {
        // Serialised straight into the queue.
        lookup->WriteTransfer(queue.GetWriteDataPointer(static_cast<uint32_t>(size), 4));
        return;
    }
    // A sheet larger than half the ring streams like any data block.
    dynamic_array<uint8_t> flat(kMemTempAlloc);
    // Left uninitialised because WriteTransfer fills the buffer, whose size comes from
    // GetTransferSize of the same lookup.
    flat.resize_uninitialized(size);
    lookup->WriteTransfer(flat.data());
    // The buffer dies when this method returns, so its bytes have to be taken over during this
    // call. The false matches the one the worker passes to ReadDataBlock.
    WriteBufferData(flat.data(), size, false);
}

void GfxDeviceClient::ApplyPropertySheetShared(const ShaderPropertySheet& sheet)
{
    if (!m_Serialize)
        return m_RealDevice->ApplyPropertySheetShared(sheet);
    const ShaderPropertyLookup* lookup = GfxDeviceClientStateCpp::SheetToSend(sheet);
    if (lookup == nullptr)
        return;
    // The worker drops this reference once it applied the sheet.
    lookup->AddTransferReference();
    // The recording takes one reference and a replay drops one. Replaying the same recording twice
    // would drop two for the one taken, hence the one-shot mark.
    MarkRecordingOneShot();
    // Just the address is sent, after the reference has been taken, so the worker cannot drop it
    // first. Unlike ApplyPropertySheet, the contents are read at replay, so the sheet must exist
    // and keep its values until then.
    WriteCommand(GfxCommand::ApplyPropertySheetShared, GfxCmdAddress{&sheet});
}

// --- the worker's replay ---

bool GfxDeviceWorker::ExecuteStateCommand(GfxCommand command, ThreadedStreamBuffer& queue)
{
    using GfxDeviceClientStateCpp::Read;
    GfxDevice& device = *m_RealDevice;
    // Each case has to read exactly what the matching client method wrote, with the same types in
    // the same order. The commands carry no payload that could be skipped unread, so one mismatch
    // shifts the reading of what follows.
    switch (command)
    {
    case GfxCommand::InvalidateState:
        device.InvalidateState();
        return true;
    case GfxCommand::SetMaxBufferedFrames:
        device.SetMaxBufferedFrames(Read<GfxCmdInt>(queue).value);
        return true;
    case GfxCommand::Clear:
    {
        const GfxCmdClear::Rec clear = Read<GfxCmdClear>(queue).record;
        device.Clear(clear.flags, clear.color, clear.depth, clear.stencil);
        return true;
    }
    case GfxCommand::SetUserBackfaceMode:
        device.SetUserBackfaceMode(Read<GfxCmdBool>(queue).value != 0);
        return true;
    case GfxCommand::SetForceCullMode:
        device.SetForceCullMode(static_cast<CullMode>(Read<GfxCmdInt>(queue).value));
        return true;
    case GfxCommand::SetInvertProjectionMatrix:
        device.SetInvertProjectionMatrix(Read<GfxCmdBool>(queue).value != 0);
        return true;
    case GfxCommand::BlendBarrier:
        device.BlendBarrier();
        return true;
    case GfxCommand::CreateBlendState:
    {
        ClientBlendState* state = Read<GfxCmdBlendState>(queue).state;
        // Completes the object the client has already handed out. Setters that use it were
        // recorded later, so they find realState filled in when their turn comes. The other three
        // create commands do the same.
        state->realState = device.CreateBlendState(state->sourceState);
        return true;
    }
    case GfxCommand::CreateDepthState:
    {
        ClientDepthState* state = Read<GfxCmdDepthState>(queue).state;
        state->realState = device.CreateDepthState(state->sourceState);
        return true;
    }
    case GfxCommand::CreateStencilState:
    {
        ClientStencilState* state = Read<GfxCmdStencilStateObject>(queue).state;
        state->realState = device.CreateStencilState(state->sourceState);
        return true;
    }
    case GfxCommand::CreateRasterState:
    {
        ClientRasterState* state = Read<GfxCmdRasterState>(queue).state;
        state->realState = device.CreateRasterState(state->sourceState);
        return true;
    }
    case GfxCommand::SetBlendState:
        // The helper takes the queue because it reads the payload itself; reading it here as well
        // would consume it twice. The depth, raster and world matrix commands are handled
        // likewise.
        GfxDeviceWorkerDraws::SetBlendState(device, queue);
        return true;
    case GfxCommand::SetDepthState:
        GfxDeviceWorkerDraws::SetDepthState(device, queue);
        return true;
    case GfxCommand::SetStencilState:
    {
        const GfxCmdSetStencilState stencil = Read<GfxCmdSetStencilState>(queue);
        // The real state is looked up now rather than at recording; its create command came
        // earlier in the stream and has run by this point.
        device.SetStencilState(stencil.state != nullptr ? stencil.state->realState : nullptr,
                               static_cast<int32_t>(stencil.reference));
        return true;
    }
    case GfxCommand::SetRasterState:
        GfxDeviceWorkerDraws::SetRasterState(device, queue);
        return true;
    case GfxCommand::SetSRGBWrite:
        device.SetSRGBWrite(Read<GfxCmdBool>(queue).value != 0);
        return true;
    case GfxCommand::SetWorldMatrix:
        GfxDeviceWorkerDraws::SetWorldMatrix(device, queue);
        return true;
    case GfxCommand::SetViewMatrix:
        device.SetViewMatrix(Read<GfxCmdMatrix>(queue).matrix);
        return true;
    case GfxCommand::SetProjectionMatrix:
        device.SetProjectionMatrix(Read<GfxCmdMatrix>(queue).matrix);
        return true;
    case GfxCommand::UpdateViewProjectionMatrix:
        device.UpdateViewProjectionMatrix();
        return true;
    case GfxCommand::SetStereoMatrix:
    {
        const GfxCmdSetStereoMatrix stereo = Read<GfxCmdSetStereoMatrix>(queue);
        device.SetStereoMatrix(static_cast<int32_t>(stereo.eye), static_cast<int32_t>(stereo.matrixType),
                               stereo.matrix);
        return true;
    }
    case GfxCommand::GetStereoViewProjectionMatrix:
        // The returned matrix is not needed: the client answered its caller from its own copy when
        // it recorded this.
        device.GetStereoViewProjectionMatrix(static_cast<int32_t>(Read<GfxCmdUInt>(queue).value));
        return true;
    case GfxCommand::SetSinglePassStereo:
        device.SetSinglePassStereo(Read<GfxCmdInt>(queue).value);
        return true;
    case GfxCommand::PushStereoState:
        device.PushStereoState();
        return true;
    case GfxCommand::PopStereoState:
        device.PopStereoState();
        return true;
    case GfxCommand::SetNegativeScaleFlip:
        device.SetNegativeScaleFlip(Read<GfxCmdByte>(queue).value != 0);
        return true;
    case GfxCommand::SetViewport:
        device.SetViewport(Read<GfxCmdRect>(queue).rect);
        return true;
    case GfxCommand::SetStereoViewport:
    {
        const GfxCmdSetStereoViewport stereo = Read<GfxCmdSetStereoViewport>(queue);
        device.SetStereoViewport(static_cast<int32_t>(stereo.eye), stereo.rect, stereo.flags);
        return true;
    }
    case GfxCommand::SetStereoScissorRects:
        // The array belongs to the payload just read, so the device can rely on it during this
        // call but not afterwards.
        device.SetStereoScissorRects(Read<GfxCmdSetStereoScissorRects>(queue).rects);
        return true;
    case GfxCommand::SetScissorRect:
        device.SetScissorRect(Read<GfxCmdRect>(queue).rect);
        return true;
    case GfxCommand::DisableScissor:
        device.DisableScissor();
        return true;
    case GfxCommand::SetWireframe:
        device.SetWireframe(Read<GfxCmdBool>(queue).value != 0);
        return true;
    case GfxCommand::SetStereoConstantBuffers:
    {
        const GfxCmdSetStereoConstantBuffers::Rec stereo = Read<GfxCmdSetStereoConstantBuffers>(queue).record;
        device.SetStereoConstantBuffers(stereo.left, stereo.right, stereo.combined, stereo.size);
        return true;
    }
    case GfxCommand::SetTextures:
    {
        const GfxCmdBindings::Rec head = Read<GfxCmdBindings>(queue).record;
        // The count comes from the header, and the element size and alignment of 4 must agree with
        // what SetTextures wrote. For 3 bindings this takes 3 * sizeof(GfxTextureBinding) bytes
        // from the stream.
        const auto* bindings =
            static_cast<const GfxTextureBinding*>(GfxReadArray(queue, head.count, sizeof(GfxTextureBinding), 4));
        device.SetTextures(static_cast<ShaderStage>(head.stage), static_cast<int32_t>(head.count), bindings);
        return true;
    }
    case GfxCommand::SetShaderBuffers:
    {
        const GfxCmdBindings::Rec head = Read<GfxCmdBindings>(queue).record;
        // Same reading as for textures, but the element type has to be the buffer binding, whose
        // size decides where the next command begins.
        const auto* bindings = static_cast<const GfxShaderBufferBinding*>(
            GfxReadArray(queue, head.count, sizeof(GfxShaderBufferBinding), 4));
        device.SetShaderBuffers(static_cast<ShaderStage>(head.stage), static_cast<int32_t>(head.count), bindings);
        return true;
    }
    case GfxCommand::SetTextureParams:
    {
        const GfxCmdSetTextureParams set = Read<GfxCmdSetTextureParams>(queue);
        GfxTextureParams params;
        // Copying the words into a real GfxTextureParams avoids reading them through a pointer of
        // another type.
        std::memcpy(&params, set.parameters.words, sizeof(params));
        device.SetTextureParams(TextureID(set.texture), params);
        return true;
    }
    case GfxCommand::RegisterNativeTexture:
    {
        const GfxCmdRegisterNativeTexture::Rec registered = Read<GfxCmdRegisterNativeTexture>(queue).record;
        device.RegisterNativeTexture(TextureID(registered.texture), registered.nativeTexture);
        return true;
    }
    case GfxCommand::ApplyPropertySheet:
    {
        const uint64_t size = Read<GfxCmdApplyPropertySheet>(queue).size;
        // Called for sheets written in place and for streamed ones alike; the size read above is
        // what both sides go by.
        const void* flat = ReadDataBlock(queue, static_cast<size_t>(size), false);
        // A temporary sheet over the bytes, destroyed once the device applied it.
        if (!ReadShaderPropertySheetFlat(flat, static_cast<size_t>(size), &GfxDeviceClientStateCpp::ApplySheetOn,
                                         &device))
            ErrorString("ApplyPropertySheet: the recorded bytes are no property sheet");
        // Comes after the sheet has been applied because the temporary sheet lies over these
        // bytes. It also runs when the bytes were rejected, so a failed sheet is logged and the
        // replay goes on with the next command.
        ReleaseDataBlock(queue);
        return true;
    }
    case GfxCommand::ApplyPropertySheetShared:
    {
        const auto* sheet = static_cast<const ShaderPropertySheet*>(Read<GfxCmdAddress>(queue).address);
        device.ApplyPropertySheetShared(*sheet);
        // Balances the AddTransferReference made at recording. It has to follow the apply, since
        // the sheet may lose its last reference here.
        if (const ShaderPropertyLookup* lookup = GetShaderPropertySheetLookup(*sheet))
            lookup->ReleaseTransferReference();
        return true;
    }
    default:
        // Tells the caller that the command is not one of these; no payload has been read, so the
        // queue position is unchanged.
        return false;
    }
}
