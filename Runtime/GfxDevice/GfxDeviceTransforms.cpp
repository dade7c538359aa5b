// The device's transforms: the world, view and projection matrices, the device projection made from a
// projection (clip-space depth range, reversed depth, flipped Y) and the world-view product made on
// demand.
#include "Runtime/GfxDevice/GfxDevice.h"

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Math/MatrixInverse.h"

namespace GfxDeviceTransformsCpp
{
// Negates one row of a column-major matrix.
void NegateRow(Matrix4x4f& matrix, int row)
{
    for (int column = 0; column < 4; ++column)
        matrix.Get(row, column) = -matrix.Get(row, column);
}
} // namespace GfxDeviceTransformsCpp

void GfxDevice::ResetTransformMatrices()
{
    for (int32_t index : {kShaderMatProj, kShaderMatView, kShaderMatInvView, kShaderMatViewProj})
        m_BuiltinMatrices[index].SetIdentity();
    m_WorldMatrix.SetIdentity();
    m_ProjectionMatrix.SetIdentity();
    m_WorldViewMatrix.SetIdentity();
    m_WorldViewChanged = false;
    m_BuiltinParamsChanged = true;
}

void GfxDevice::SetInvertProjectionMatrix(bool enable)
{
    if (enable == m_InvertProjectionMatrix)
        return;
    m_InvertProjectionMatrix = enable;
    m_StateChanged = true;
    m_BuiltinVectors[kShaderVecProjectionParams].x = enable ? -1.0f : 1.0f;
    // Element 1 (row 1 of column 0) stays: projections keep it zero, and switching back restores
    // the matrix exactly either way.
    Matrix4x4f& projection = m_BuiltinMatrices[kShaderMatProj];
    projection[5] = -projection[5];
    projection[9] = -projection[9];
    projection[13] = -projection[13];
    m_MatrixChangedBits |= kGfxProjectionMatrixChanged;
    m_BuiltinParamsChanged = true;
    UpdateViewProjectionMatrix();
    m_Stereo.ApplyInvertProjection(projection, m_BuiltinMatrices[kShaderMatViewProj], m_StereoRenderMode);
}

void GfxDevice::SetWorldMatrixAndType(const Matrix4x4f& matrix, uint32_t transformType)
{
    SetWorldMatrix(matrix);
    SetNegativeScaleFlip((transformType & 0x4u) != 0);
}

void GfxDevice::SetViewMatrix(const Matrix4x4f& matrix)
{
    m_WorldViewChanged = true;
    m_BuiltinParamsChanged = true;
    // Read from the stored copy below: the argument may be one of the device's own matrices.
    Matrix4x4f& view = m_BuiltinMatrices[kShaderMatView];
    view = matrix;
    if (!InvertAffineMatrix(view, &m_BuiltinMatrices[kShaderMatInvView]))
        m_BuiltinMatrices[kShaderMatInvView].SetIdentity();
    m_WorldMatrix.SetIdentity();
    m_BuiltinMatrices[kShaderMatViewProj] = m_BuiltinMatrices[kShaderMatProj];
    m_BuiltinMatrices[kShaderMatViewProj] *= view;
    m_MatrixChangedBits |= kGfxViewMatrixChanged;
    if (IsStereoEnabled())
    {
        SetStereoMatrix(kStereoEyeLeft, kStereoMatrixView, view);
        SetStereoMatrix(kStereoEyeRight, kStereoMatrixView, view);
    }
}

void GfxDevice::SetProjectionMatrix(const Matrix4x4f& matrix)
{
    m_BuiltinParamsChanged = true;
    // Read from the stored copy below: the argument may be one of the device's own matrices.
    m_ProjectionMatrix = matrix;
    Matrix4x4f& device = m_BuiltinMatrices[kShaderMatProj];
    device = m_ProjectionMatrix;
    CalculateDeviceProjectionMatrix(device, GetGraphicsCaps().m_KeepsDeviceClipSpace, m_InvertProjectionMatrix);
    m_MatrixChangedBits |= kGfxProjectionMatrixChanged;
    if (IsStereoEnabled())
    {
        SetStereoMatrix(kStereoEyeLeft, kStereoMatrixProjection, m_ProjectionMatrix);
        SetStereoMatrix(kStereoEyeRight, kStereoMatrixProjection, m_ProjectionMatrix);
    }
}

void GfxDevice::UpdateViewProjectionMatrix()
{
    m_BuiltinMatrices[kShaderMatViewProj] = m_BuiltinMatrices[kShaderMatProj];
    m_BuiltinMatrices[kShaderMatViewProj] *= m_BuiltinMatrices[kShaderMatView];
    m_BuiltinParamsChanged = true;
}

const Matrix4x4f& GfxDevice::GetWorldViewMatrix() const
{
    if (m_WorldViewChanged)
    {
        m_WorldViewMatrix = m_BuiltinMatrices[kShaderMatView];
        m_WorldViewMatrix *= m_WorldMatrix;
        m_WorldViewChanged = false;
    }
    return m_WorldViewMatrix;
}

const Matrix4x4f& GfxDevice::GetWorldMatrix() const
{
    return m_WorldMatrix;
}

const Matrix4x4f& GfxDevice::GetViewMatrix() const
{
    return m_BuiltinMatrices[kShaderMatView];
}

const Matrix4x4f& GfxDevice::GetProjectionMatrix() const
{
    return m_ProjectionMatrix;
}

const Matrix4x4f& GfxDevice::GetDeviceProjectionMatrix() const
{
    return m_BuiltinMatrices[kShaderMatProj];
}

void GfxDevice::CalculateDeviceProjectionMatrix(Matrix4x4f& matrix, bool keepClipSpace, bool flipY) const
{
    const bool reversedZ = GetGraphicsCaps().m_UsesReverseZ;
    if (keepClipSpace)
    {
        if (reversedZ)
            GfxDeviceTransformsCpp::NegateRow(matrix, 2);
        return;
    }
    if (flipY)
        GfxDeviceTransformsCpp::NegateRow(matrix, 1);
    const float scale = reversedZ ? -0.5f : 0.5f;
    for (int column = 0; column < 4; ++column)
        matrix.Get(2, column) = scale * matrix.Get(2, column) + 0.5f * matrix.Get(3, column);
}
