// The device's stereo state: the per-eye matrices, viewports and scissor rectangles kept by its stereo
// support, the render mode and eye mask, and the stereo constants pushed and popped around a pass.
#include "Runtime/GfxDevice/GfxDevice.h"

#include "Runtime/GfxDevice/GraphicsCaps.h"

const Matrix4x4f& GfxDevice::GetStereoViewProjectionMatrix(int32_t eye) const
{
    return m_Stereo.GetStereoViewProjectionMatrix(eye);
}

void GfxDevice::SetStereoMatrix(int32_t eye, int32_t matrixType, const Matrix4x4f& matrix)
{
    Matrix4x4f device = matrix;
    if (matrixType == kStereoMatrixProjection)
        CalculateDeviceProjectionMatrix(device, GetGraphicsCaps().m_KeepsDeviceClipSpace, m_InvertProjectionMatrix);
    m_Stereo.SetStereoMatrix(eye, matrixType, matrix, device);
}

void GfxDevice::GetStereoMatrix(int32_t eye, int32_t matrixType, Matrix4x4f& out) const
{
    m_Stereo.GetStereoMatrix(eye, matrixType, out);
}

void GfxDevice::SetStereoViewport(int32_t eye, const RectInt& rect, uint32_t flags)
{
    m_Stereo.SetStereoViewport(eye, rect, flags, m_StereoRenderMode);
}

void GfxDevice::SetStereoScissorRects(const RectInt rects[2])
{
    m_Stereo.SetStereoScissorRects(rects);
}

// The stereo constant buffers are the stereo support's own, made through its implementation.
void GfxDevice::SetStereoConstantBuffers(uint32_t, uint32_t, uint32_t, size_t) {}

void GfxDevice::SetSinglePassStereo(int32_t mode)
{
    m_SinglePassStereo = mode;
    m_StateChanged = true;
}

void GfxDevice::PushStereoState()
{
    m_Stereo.SaveStereoConstants();
}

void GfxDevice::PopStereoState()
{
    m_Stereo.RestoreStereoConstants();
}

bool GfxDevice::IsEyeInMask(bool stereoFlag, uint32_t eyeMask, bool perEyeFlag) const
{
    if (m_StereoRenderMode != kStereoRenderModeDoubleWide)
        return true;
    const uint32_t eyeBit = stereoFlag != perEyeFlag ? 0x2u : 0x1u;
    return (eyeMask & eyeBit) != 0;
}

void GfxDevice::SetStereoRenderMode(int32_t mode)
{
    if (mode == m_StereoRenderMode)
        return;
    m_Stereo.SetSinglePassStereoMode(m_StereoRenderMode, mode, GetViewport());
    m_StereoRenderMode = mode;
    m_StateChanged = true;
}

void GfxDevice::SetStereoEyeMask(uint32_t mask)
{
    m_StereoEyeMask = mask;
    m_StateChanged = true;
}
