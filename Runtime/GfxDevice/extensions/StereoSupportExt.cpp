#include "Runtime/GfxDevice/extensions/StereoSupportExt.h"

#include "Runtime/GfxDevice/extensions/ISinglePassStereoImpl.h"
#include "Runtime/Logging/ErrorMacros.h"
#include "Runtime/Logging/LogAssert.h"

namespace StereoSupportExtCpp
{
constexpr const char* kUnsupportedSet = "Trying to set an unsupported stereo matrix.";
constexpr const char* kUnsupportedGet = "Trying to get an unsupported stereo matrix.";
constexpr const char* kInvalidParam = "Invalid param to SetStereoMatrix()";

// Eye 2 (single view) addresses eye 0.
int32_t StoredEye(int32_t eye)
{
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
} // namespace StereoSupportExtCpp

using namespace StereoSupportExtCpp;

DefaultGfxDeviceImpl& GetDefaultGfxDeviceImpl()
{
    static DefaultGfxDeviceImpl s_Implementation;
    return s_Implementation;
}

StereoSupportExt::StereoSupportExt() : m_SavedStates(kMemDynamicArray), m_Implementation(&GetDefaultGfxDeviceImpl()) {}

void StereoSupportExt::SetImplementation(ISinglePassStereoImpl* implementation)
{
    m_Implementation = implementation != nullptr ? implementation : &GetDefaultGfxDeviceImpl();
}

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
    if (eye == kStereoEyeNone && type == kStereoMatrixView && m_StereoActive)
        StoreEyeMatrix(m_Eyes[kStereoEyeRight], type, matrix, deviceProjection);
}

void StereoSupportExt::StoreEyeMatrix(EyeMatrices& eye, int32_t type, const Matrix4x4f& matrix,
                                      const Matrix4x4f& deviceProjection)
{
    *FindEyeMatrix(eye, type) = matrix;
    if (type == kStereoMatrixProjection)
        eye.deviceProjection = deviceProjection;
    // A new view or projection: the derived view-projection follows both.
    if (type == kStereoMatrixProjection || type == kStereoMatrixView)
    {
        eye.viewProjection = eye.deviceProjection;
        eye.viewProjection *= eye.view;
    }
}

bool StereoSupportExt::GetStereoMatrix(int32_t eye, int32_t type, Matrix4x4f& out) const
{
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
    m_Implementation->ApplyScissorRect(m_ScissorRects[StoredEye(m_CurrentEye)]);
}

const RectInt& StereoSupportExt::GetStereoScissorRect(int32_t eye) const
{
    return m_ScissorRects[StoredEye(eye)];
}

void StereoSupportExt::ChangeRenderMode(int32_t previous, int32_t mode, const RectInt& deviceViewport)
{
    if (mode == kStereoRenderModeOff)
    {
        if (previous == kStereoRenderModeDoubleWide)
            m_Implementation->ApplyViewport(deviceViewport);
        m_CurrentEye = kStereoEyeNone;
        return;
    }
    if (mode == kStereoRenderModeDoubleWide)
        m_Implementation->ApplyViewport(m_Viewports[kStereoEyeLeft]);
    m_CurrentEye = kStereoEyeLeft;
}

void StereoSupportExt::PushState()
{
    SavedState& saved = m_SavedStates.emplace_back();
    saved.eyes[0] = m_Eyes[0];
    saved.eyes[1] = m_Eyes[1];
}

// Every caller pairs a pop with its push; a pop without one keeps the current matrices.
void StereoSupportExt::PopState()
{
    if (m_SavedStates.empty())
        return;
    const SavedState& saved = m_SavedStates.back();
    m_Eyes[0] = saved.eyes[0];
    m_Eyes[1] = saved.eyes[1];
    m_SavedStates.pop_back();
}
