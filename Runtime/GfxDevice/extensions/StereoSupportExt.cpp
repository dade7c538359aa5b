/*
 * Keeps the matrices, viewports and scissor rects of stereo rendering and sends them to the back
 * end through m_Implementation. Each eye's matrices live in m_Eyes for the getters, while the
 * shader constants have CPU copies, m_SingleView for buffer 0 and m_Stereo for buffer 1.
 * Initialize has to run first, because it sets m_Device and creates the buffers. A draw goes
 * through BeforeDraw, DrawBuffers and AfterDraw with the eye mask and render mode unchanged in
 * between, since AfterDraw puts back what BeforeDraw overrode. m_CurrentEye links these steps: it
 * selects the constants to bind and the eye drawn first.
 */
#include "Runtime/GfxDevice/extensions/StereoSupportExt.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/extensions/ISinglePassStereoImpl.h"
#include "Runtime/Logging/ErrorMacros.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Math/MatrixInverse.h"
#include "Runtime/Math/MatrixOperations.h"

#include <cstring>

namespace StereoSupportExtCpp
{
constexpr const char* kUnsupportedSet = "Trying to set an unsupported stereo matrix.";
constexpr const char* kUnsupportedGet = "Trying to get an unsupported stereo matrix.";
constexpr const char* kInvalidParam = "Invalid param to SetStereoMatrix()";

// Eye 2 (single view) addresses eye 0.
int32_t StoredEye(int32_t eye)
{
    // Any value other than the right eye folds to the left, so indexing with the result stays
    // within the two stored eyes. Callers that must refuse a bad eye test IsEye first.
    return eye == kStereoEyeRight ? kStereoEyeRight : kStereoEyeLeft;
}

bool IsEye(int32_t eye)
{
    return eye >= kStereoEyeLeft && eye <= kStereoEyeNone;
}

// An eye's stored matrix of a type (type 0: the projection as set); null for other types.
template <class Eye> auto FindEyeMatrix(Eye& eye, int32_t type) -> decltype(&eye.view)
{
    switch (type)
    {
    case kStereoMatrixProjection:
        return &eye.projection;
    case kStereoMatrixView:
        return &eye.view;
    case kStereoMatrixViewProjection:
        return &eye.viewProjection;
    case kStereoMatrixWorldToCamera:
        return &eye.worldToCamera;
    case kStereoMatrixCameraToWorld:
        return &eye.cameraToWorld;
    case kStereoMatrixCameraProjection:
        return &eye.cameraProjection;
    case kStereoMatrixCameraInvProjection:
        return &eye.cameraInvProjection;
    default:
        return nullptr;
    }
}

// The eye's offset step in a block: eye 1 follows eye 0; eye 2 writes eye 0's slots of buffer 0.
uint32_t EyeStep(int32_t eye)
{
    // Eye 2 needs no step of its own, because BufferOf already sends it to a different buffer.
    return eye == kStereoEyeRight ? kStereoBlockEyeStride : 0;
}

uint32_t PositionStep(int32_t eye)
{
    return eye == kStereoEyeRight ? 16 : 0;
}

int32_t BufferOf(int32_t eye)
{
    return eye == kStereoEyeNone ? kStereoSingleViewBuffer : kStereoEyesBuffer;
}

// out := a x b through the device's own product, so an eye's view-projection equals the single-view
// one of the same matrices bit for bit.
void MultiplyInto(const Matrix4x4f& a, const Matrix4x4f& b, Matrix4x4f& out)
{
    MultiplyMatrices4x4(a, b, &out);
}

// Renderer kinds that apply the current eye's viewport before every double-wide draw.
constexpr int32_t kRendererMetal = 16;
constexpr int32_t kRendererMetalNext = 21;

// The event the native plugin interface is asked about before one double-wide draw serves both eyes;
// no plugin answers here, so both eyes are always drawn in turn.
bool PluginDrawsBothEyes()
{
    return false;
}
} // namespace StereoSupportExtCpp

using namespace StereoSupportExtCpp;

DefaultGfxDeviceImpl& GetDefaultGfxDeviceImpl()
{
    // Built on first use and shared from then on, so a constructor running during static
    // initialisation can already take its address.
    static DefaultGfxDeviceImpl s_Implementation;
    return s_Implementation;
}

StereoSupportExt::StereoSupportExt() : m_SavedStates(kMemDynamicArray), m_Implementation(&GetDefaultGfxDeviceImpl())
{
    // Initialize uploads both blocks whole, so slots that nobody has set yet must hold zeros and
    // not leftover memory.
    std::memset(static_cast<void*>(&m_SingleView), 0, sizeof(m_SingleView));
    std::memset(static_cast<void*>(&m_Stereo), 0, sizeof(m_Stereo));
}

void StereoSupportExt::Initialize(GfxDevice& device, ISinglePassStereoImpl* implementation)
{
    m_Device = &device;
    // The implementation has to be in place before the CreateConstantBuffer calls below, which go
    // through it.
    SetImplementation(implementation);
    // The per-eye scale-offsets of a double-wide target: the whole target for single view, each
    // eye's half for stereo.
    constexpr float kSingle[2][4] = {{1, 1, 0, 0}, {1, 1, 0, 0}};
    constexpr float kEyes[2][4] = {{0.5f, 1, 0, 0}, {0.5f, 1, 0.5f, 0}};
    // Each copy fills two vectors, entries 2 and 3, one per eye; entries 0 and 1 are the camera
    // positions. This comes before the buffers are created so that the initial upload carries the
    // values. For the right eye, x = 0.4 maps to 0.4 * 0.5 + 0.5 = 0.7, inside the right half.
    std::memcpy(m_SingleView.vectors[2], kSingle, sizeof(kSingle));
    std::memcpy(m_Stereo.vectors[2], kEyes, sizeof(kEyes));
    m_Implementation->CreateConstantBuffer(kStereoSingleViewBuffer, "quarn_StereoGlobals0", kStereoBlockSize,
                                           &m_SingleView);
    m_Implementation->CreateConstantBuffer(kStereoEyesBuffer, "quarn_StereoGlobals1", kStereoBlockSize, &m_Stereo);
    const float eyeIndices[2][4] = {{0, 0, 0, 0}, {1, 0, 0, 0}};
    m_Implementation->CreateConstantBuffer(2, "quarn_StereoEyeIndex0", sizeof(eyeIndices[0]), eyeIndices[0]);
    m_Implementation->CreateConstantBuffer(3, "quarn_StereoEyeIndex1", sizeof(eyeIndices[1]), eyeIndices[1]);
    device.SetStereoRenderMode(kStereoRenderModeOff);
    device.SetStereoEyeMask(kStereoEyeMaskBoth);
    m_CurrentEye = kStereoEyeNone;
}

void StereoSupportExt::SetImplementation(ISinglePassStereoImpl* implementation)
{
    // Null selects the shared do-nothing implementation, so m_Implementation can be called without
    // a null test. Changing it here creates no constant buffers; Initialize does that for the
    // implementation it is given.
    m_Implementation = implementation != nullptr ? implementation : &GetDefaultGfxDeviceImpl();
}

// Updates the getters' copy in m_Eyes first and then the shader constants. The matrix is kept as
// set, while deviceProjection matters only for the projection type, where it is the one that
// reaches the shaders and the view-projection product.
void StereoSupportExt::SetStereoMatrix(int32_t eye, int32_t type, const Matrix4x4f& matrix,
                                       const Matrix4x4f& deviceProjection)
{
    QUARN_FAIL_RETURN_VOID_IF(!IsEye(eye), kInvalidParam);
    // The types an eye stores are the built-in constants' types: another type (the derived
    // view-projection among them) is refused by the store and by the constant write alike, each
    // with its message.
    if (type == kStereoMatrixViewProjection || FindEyeMatrix(m_Eyes[kStereoEyeLeft], type) == nullptr)
    {
        ErrorString(kUnsupportedSet);
        ErrorString(kInvalidParam);
        return;
    }
    StoreEyeMatrix(m_Eyes[StoredEye(eye)], type, matrix, deviceProjection);
    // A single-view view matrix set while stereo is active becomes the view of both stored eyes.
    // Only the stored copy of the right eye changes; the constant write below still goes to buffer
    // 0.
    if (eye == kStereoEyeNone && type == kStereoMatrixView && m_StereoActive)
        StoreEyeMatrix(m_Eyes[kStereoEyeRight], type, matrix, deviceProjection);
    WriteEyeConstants(eye, type, matrix, deviceProjection);
}

void StereoSupportExt::WriteEyeConstants(int32_t eye, int32_t type, const Matrix4x4f& matrix,
                                         const Matrix4x4f& deviceProjection)
{
    const int32_t buffer = BufferOf(eye);
    const uint32_t step = EyeStep(eye);
    switch (type)
    {
    case kStereoMatrixProjection:
        // Writes the projection slot alone. The block's view-projection is rebuilt by a view
        // write, which multiplies whatever projection the block holds then, so set the projection
        // before the view.
        WriteMatrix(buffer, kStereoBlockProjection + step, deviceProjection);
        break;
    case kStereoMatrixView:
    {
        WriteMatrix(buffer, kStereoBlockView + step, matrix);
        Matrix4x4f inverse;
        // A view that cannot be inverted, such as one with a zero scale, uploads identity as its
        // inverse instead of an unset matrix.
        if (!InvertAffineMatrix(matrix, &inverse))
            inverse.SetIdentity();
        WriteMatrix(buffer, kStereoBlockInverseView + step, inverse);
        WriteMatrix(buffer, kStereoBlockViewProjection + step, Block(buffer).matrices[(kStereoBlockViewProjection + step) / 64]);
        // Runs after the view slot is written, because the product reads the view back from the
        // block.
        RecomputeEyeMatrices(eye, false);
        break;
    }
    case kStereoMatrixWorldToCamera:
        WriteMatrix(buffer, kStereoBlockWorldToCamera + step, matrix);
        break;
    case kStereoMatrixCameraProjection:
        WriteMatrix(buffer, kStereoBlockCameraProjection + step, matrix);
        break;
    case kStereoMatrixCameraInvProjection:
        WriteMatrix(buffer, kStereoBlockCameraInvProjection + step, matrix);
        break;
    case kStereoMatrixCameraToWorld:
    {
        WriteMatrix(buffer, kStereoBlockCameraToWorld + step, matrix);
        // Elements 12 to 14 are the translation of the camera-to-world matrix, which is the
        // camera's position in the world. It is derived here so that the two constants cannot
        // disagree.
        const float position[4] = {matrix.m_Data[12], matrix.m_Data[13], matrix.m_Data[14], 1.0f};
        WriteVector(buffer, kStereoBlockCameraPosition + PositionStep(eye), position);
        break;
    }
    default:
        break;
    }
}

void StereoSupportExt::WriteMatrix(int32_t buffer, uint32_t offset, const Matrix4x4f& matrix)
{
    // The CPU copy is changed before the upload, as later products and restores read it. The
    // offset is in bytes and a multiple of 64: offset 128 is matrix 2.
    Matrix4x4f& slot = Block(buffer).matrices[offset / 64];
    slot = matrix;
    m_Implementation->WriteConstantBuffer64(buffer, offset, slot.m_Data);
}

void StereoSupportExt::WriteVector(int32_t buffer, uint32_t offset, const float (&vector)[4])
{
    float* slot = Block(buffer).vectors[(offset - kStereoBlockCameraPosition) / 16];
    std::memcpy(slot, vector, sizeof(vector));
    m_Implementation->WriteConstantBuffer16(buffer, offset, slot);
}

const Matrix4x4f& StereoSupportExt::GetBlockMatrix(int32_t buffer, uint32_t offset) const
{
    // An offset beyond the matrices reads matrix 0 instead of running past the array;
    // GetBlockVector falls back to vector 0 in the same way.
    return Block(buffer).matrices[(offset < kStereoBlockCameraPosition ? offset : 0) / 64];
}

const float* StereoSupportExt::GetBlockVector(int32_t buffer, uint32_t offset) const
{
    const uint32_t index = offset >= kStereoBlockCameraPosition && offset < kStereoBlockSize
                               ? (offset - kStereoBlockCameraPosition) / 16
                               : 0;
    return Block(buffer).vectors[index];
}

// Rebuilds the view-projection twice from separate sources: the stored eye's from m_Eyes, the
// block's from the block's own slots. They can differ, since the single-view uploads change buffer
// 0 without touching m_Eyes. With storedOnly the constants stay as they are.
void StereoSupportExt::RecomputeEyeMatrices(int32_t eye, bool storedOnly)
{
    EyeMatrices& stored = m_Eyes[StoredEye(eye)];
    MultiplyInto(stored.deviceProjection, stored.view, stored.viewProjection);
    if (storedOnly)
        return;
    const int32_t buffer = BufferOf(eye);
    const uint32_t step = EyeStep(eye);
    ConstantBlock& block = Block(buffer);
    Matrix4x4f viewProjection;
    MultiplyInto(block.matrices[(kStereoBlockProjection + step) / 64], block.matrices[(kStereoBlockView + step) / 64],
                 viewProjection);
    WriteMatrix(buffer, kStereoBlockViewProjection + step, viewProjection);
}

void StereoSupportExt::UploadSingleViewProjection(const Matrix4x4f& deviceProjection)
{
    WriteMatrix(kStereoSingleViewBuffer, kStereoBlockProjection, deviceProjection);
}

void StereoSupportExt::UploadSingleViewMatrices(const Matrix4x4f& view, const Matrix4x4f& inverseView,
                                                const Matrix4x4f& viewProjection)
{
    WriteMatrix(kStereoSingleViewBuffer, kStereoBlockView, view);
    WriteMatrix(kStereoSingleViewBuffer, kStereoBlockInverseView, inverseView);
    WriteMatrix(kStereoSingleViewBuffer, kStereoBlockViewProjection, viewProjection);
}

void StereoSupportExt::UploadSingleViewViewProjection(const Matrix4x4f& viewProjection)
{
    WriteMatrix(kStereoSingleViewBuffer, kStereoBlockViewProjection, viewProjection);
}

// The single-view matrices are uploaded as passed, but the eyes' projections are flipped in place.
// Each call with stereo on therefore toggles them: a 1.5 in element 5 becomes -1.5, and the next
// call makes it 1.5 again.
void StereoSupportExt::ApplyInvertProjection(const Matrix4x4f& deviceProjection, const Matrix4x4f& viewProjection,
                                             int32_t singlePassMode)
{
    UploadSingleViewProjection(deviceProjection);
    UploadSingleViewViewProjection(viewProjection);
    if (singlePassMode == kStereoRenderModeOff)
        return;
    for (int32_t eye = kStereoEyeLeft; eye <= kStereoEyeRight; ++eye)
    {
        const uint32_t step = EyeStep(eye);
        Matrix4x4f& projection = m_Stereo.matrices[(kStereoBlockProjection + step) / 64];
        projection.m_Data[5] = -projection.m_Data[5];
        projection.m_Data[9] = -projection.m_Data[9];
        projection.m_Data[13] = -projection.m_Data[13];
        Matrix4x4f& blockViewProjection = m_Stereo.matrices[(kStereoBlockViewProjection + step) / 64];
        // The product is taken after the sign changes, so the block's view-projection carries the
        // same flip as its projection.
        MultiplyInto(projection, m_Stereo.matrices[(kStereoBlockView + step) / 64], blockViewProjection);
        EyeMatrices& stored = m_Eyes[eye];
        // Only the device projection takes the flip. The projection as set keeps its signs, so
        // GetStereoMatrix still returns what the caller passed in.
        stored.deviceProjection = projection;
        MultiplyInto(stored.deviceProjection, stored.view, stored.viewProjection);
        UploadEyeProjections(eye);
    }
}

void StereoSupportExt::UploadEyeProjections(int32_t eye)
{
    const uint32_t step = EyeStep(eye);
    // Sends the two slots straight from m_Stereo without changing them. ApplyInvertProjection uses
    // this after editing the block, and AfterDraw uses it to undo the zeros of a masked draw.
    m_Implementation->WriteConstantBuffer64(kStereoEyesBuffer, kStereoBlockProjection + step,
                                            m_Stereo.matrices[(kStereoBlockProjection + step) / 64].m_Data);
    m_Implementation->WriteConstantBuffer64(kStereoEyesBuffer, kStereoBlockViewProjection + step,
                                            m_Stereo.matrices[(kStereoBlockViewProjection + step) / 64].m_Data);
}

void StereoSupportExt::ApplyEyeRects(int32_t eye)
{
    // The eye indexes the arrays directly, so it must be 0 or 1; eye 2 is not folded here. The
    // scissor rect is applied only while the device has scissoring on.
    m_Implementation->ApplyViewport(m_Viewports[eye]);
    if (m_Device != nullptr && m_Device->IsScissorEnabled())
        m_Implementation->ApplyScissorRect(m_ScissorRects[eye]);
}

void StereoSupportExt::BeforeDraw()
{
    if (m_Device == nullptr)
        return;
    const uint32_t mask = m_Device->GetStereoEyeMask();
    const int32_t mode = m_Device->GetStereoRenderMode();
    const bool bothAtOnce = mode == kStereoRenderModeInstanced || mode == kStereoRenderModeMultiview;
    // Instanced and multiview draws cover both eyes in one call, so an eye can only be left out
    // through its constants. Double-wide draws skip an eye in DrawBuffers instead.
    if (mask != kStereoEyeMaskBoth && bothAtOnce)
    {
        // The masked-out eye's geometry collapses to nothing: its projections are zero for the draw.
        m_InstanceDoubling = mask != kStereoEyeMaskLeft;
        // The low bit of the mask names the eye to hide: mask 1 (left only) gives eye 1, mask 2
        // (right only) gives eye 0.
        const uint32_t step = EyeStep(static_cast<int32_t>(mask & 1u));
        Matrix4x4f zero;
        zero.SetZero();
        // The zeros go straight to the back end and not through WriteMatrix, so m_Stereo keeps the
        // real projections for AfterDraw to upload again.
        m_Implementation->WriteConstantBuffer64(kStereoEyesBuffer, kStereoBlockProjection + step, zero.m_Data);
        m_Implementation->WriteConstantBuffer64(kStereoEyesBuffer, kStereoBlockViewProjection + step, zero.m_Data);
        if (mask == kStereoEyeMaskRight)
            ApplyEyeRects(kStereoEyeRight);
    }
    const int32_t renderer = m_Device->GetRenderer();
    if (mode == kStereoRenderModeDoubleWide && (renderer == kRendererMetal || renderer == kRendererMetalNext) &&
        m_CurrentEye != kStereoEyeNone)
        m_Implementation->ApplyViewport(m_Viewports[m_CurrentEye]);
    m_Implementation->BindEyeConstantBuffers(m_CurrentEye, false);
}

void StereoSupportExt::AfterDraw()
{
    if (m_Device == nullptr)
        return;
    const uint32_t mask = m_Device->GetStereoEyeMask();
    const int32_t mode = m_Device->GetStereoRenderMode();
    if (mask == kStereoEyeMaskBoth || (mode != kStereoRenderModeInstanced && mode != kStereoRenderModeMultiview))
        return;
    m_InstanceDoubling = true;
    // Picks the same eye as BeforeDraw did, from the same mask. If the mask or mode changed in
    // between, the zeroed projections would stay in the buffer.
    UploadEyeProjections(static_cast<int32_t>(mask & 1u));
    if (mask == kStereoEyeMaskRight)
        ApplyEyeRects(kStereoEyeLeft);
}

void StereoSupportExt::DrawBuffers()
{
    // Without a device the mode counts as off, which still issues one plain draw. An unknown mode
    // draws nothing.
    const int32_t mode = m_Device != nullptr ? m_Device->GetStereoRenderMode() : kStereoRenderModeOff;
    switch (mode)
    {
    case kStereoRenderModeDoubleWide:
    {
        const uint32_t mask = m_Device->GetStereoEyeMask();
        if (mask == kStereoEyeMaskBoth && PluginDrawsBothEyes())
        {
            m_Implementation->DrawPending(false);
            return;
        }
        // The draw starts with the eye already bound and ends on the other, which stays current.
        // With both eyes enabled, one draw goes left then right and the next right then left, so
        // each needs one switch instead of two.
        const int32_t current = m_CurrentEye == kStereoEyeRight ? kStereoEyeRight : kStereoEyeLeft;
        if ((mask & (1u << current)) != 0)
            m_Implementation->DrawPending(false);
        if ((mask & (1u << (1 - current))) != 0)
        {
            SwitchEye();
            m_Implementation->DrawPending(false);
        }
        return;
    }
    case kStereoRenderModeInstanced:
        m_Implementation->DrawPending(m_InstanceDoubling);
        return;
    case kStereoRenderModeOff:
    case kStereoRenderModeMultiview:
        m_Implementation->DrawPending(false);
        return;
    default:
        return;
    }
}

void StereoSupportExt::SwitchEye()
{
    // The new eye is stored before the rects and buffers are applied. Binding passes true, so a
    // back end that already has this eye bound need not bind it again.
    m_CurrentEye = m_CurrentEye == kStereoEyeLeft ? kStereoEyeRight : kStereoEyeLeft;
    ApplyEyeRects(m_CurrentEye);
    m_Implementation->BindEyeConstantBuffers(m_CurrentEye, true);
}

void StereoSupportExt::StoreEyeMatrix(EyeMatrices& eye, int32_t type, const Matrix4x4f& matrix,
                                      const Matrix4x4f& deviceProjection)
{
    *FindEyeMatrix(eye, type) = matrix;
    // The device projection has to be updated before the product below, which multiplies it and
    // not the projection as set.
    if (type == kStereoMatrixProjection)
        eye.deviceProjection = deviceProjection;
    // A new view or projection: the derived view-projection follows both.
    if (type == kStereoMatrixProjection || type == kStereoMatrixView)
        MultiplyInto(eye.deviceProjection, eye.view, eye.viewProjection);
}

bool StereoSupportExt::GetStereoMatrix(int32_t eye, int32_t type, Matrix4x4f& out) const
{
    // A bad eye and an unknown type both end as null, so one check reports either. On failure out
    // is left untouched.
    const Matrix4x4f* stored = IsEye(eye) ? FindEyeMatrix(m_Eyes[StoredEye(eye)], type) : nullptr;
    QUARN_FAIL_RETURN_IF(stored == nullptr, false, kUnsupportedGet);
    out = *stored;
    return true;
}

const Matrix4x4f& StereoSupportExt::GetStereoViewProjectionMatrix(int32_t eye) const
{
    return m_Eyes[StoredEye(eye)].viewProjection;
}

const Matrix4x4f& StereoSupportExt::GetStereoDeviceProjectionMatrix(int32_t eye) const
{
    return m_Eyes[StoredEye(eye)].deviceProjection;
}

void StereoSupportExt::SetStereoViewport(int32_t eye, const RectInt& rect, uint32_t flags, int32_t renderMode)
{
    if (eye != kStereoEyeLeft && eye != kStereoEyeRight)
        return;
    m_Viewports[eye] = rect;
    // The rect is always stored, but it reaches the back end at once only when this eye is the one
    // being drawn in double-wide mode. Otherwise SwitchEye or another later step applies it.
    if (renderMode == kStereoRenderModeDoubleWide && eye == m_CurrentEye && (flags & kStereoViewportStoreOnly) == 0)
        m_Implementation->ApplyViewport(rect);
}

const RectInt& StereoSupportExt::GetStereoViewport(int32_t eye) const
{
    return m_Viewports[StoredEye(eye)];
}

void StereoSupportExt::SetStereoScissorRects(const RectInt rects[2])
{
    m_Implementation->EnableScissor();
    m_ScissorRects[0] = rects[0];
    m_ScissorRects[1] = rects[1];
    // Both rects are stored so that SwitchEye can apply the other one later; with no current eye,
    // the left one is used.
    m_Implementation->ApplyScissorRect(m_ScissorRects[StoredEye(m_CurrentEye)]);
}

const RectInt& StereoSupportExt::GetStereoScissorRect(int32_t eye) const
{
    return m_ScissorRects[StoredEye(eye)];
}

void StereoSupportExt::SetSinglePassStereoMode(int32_t previous, int32_t mode, const RectInt& deviceViewport)
{
    if (mode == kStereoRenderModeOff)
    {
        // Double-wide drawing left one eye's viewport applied, so the device's own has to be put
        // back. The other modes did not change it on entry.
        if (previous == kStereoRenderModeDoubleWide)
            m_Implementation->ApplyViewport(deviceViewport);
        m_CurrentEye = kStereoEyeNone;
        return;
    }
    if (mode == kStereoRenderModeDoubleWide)
        m_Implementation->ApplyViewport(m_Viewports[kStereoEyeLeft]);
    // Every stereo mode starts at the left eye, which DrawBuffers and SwitchEye count on to
    // alternate correctly.
    m_CurrentEye = kStereoEyeLeft;
}

void StereoSupportExt::SaveStereoConstants()
{
    // States form a stack, so saves may nest. Only the stereo block and the two stored eyes are
    // kept; buffer 0, the viewports and the scissor rects are not part of a save.
    SavedState& saved = m_SavedStates.emplace_back();
    saved.block = m_Stereo;
    saved.eyes[0] = m_Eyes[0];
    saved.eyes[1] = m_Eyes[1];
}

// Every caller pairs a restore with its save; a restore without one keeps the current constants.
void StereoSupportExt::RestoreStereoConstants()
{
    if (m_SavedStates.empty())
        return;
    const SavedState& saved = m_SavedStates.back();
    m_Stereo = saved.block;
    m_Eyes[0] = saved.eyes[0];
    m_Eyes[1] = saved.eyes[1];
    // saved refers to the top element, so everything is copied out before the pop ends its life.
    // The whole block is then uploaded at once, since any of its slots may have changed since the
    // save.
    m_SavedStates.pop_back();
    m_Implementation->ReplaceConstantBuffer(kStereoEyesBuffer, &m_Stereo);
}
