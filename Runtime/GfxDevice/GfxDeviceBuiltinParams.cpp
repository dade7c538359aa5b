// The device's built-in shader parameters: their start values, reads and writes by index (an index
// outside the tables reads zero and writes nothing), and the state saved, restored and copied between
// devices.
#include "Runtime/GfxDevice/GfxDevice.h"

namespace GfxDeviceBuiltinParamsCpp
{
// What an index outside the built-in tables reads.
const Vector4f kNoBuiltinVector;
// Kept at namespace scope because the getter returns a reference, which must stay valid after the
// call.
const Matrix4x4f kNoBuiltinMatrix{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};

// One unsigned comparison covers both ends: a negative index wraps to a huge value, so -1 becomes
// 4294967295 and fails against any table size.
bool IsBuiltinIndex(int32_t index, int32_t count)
{
    return static_cast<uint32_t>(index) < static_cast<uint32_t>(count);
}
} // namespace GfxDeviceBuiltinParamsCpp

// Gives every field written by SaveBuiltinParamState a defined value, so a state can be restored
// even if nothing was saved into it. A field added to the state belongs here, in the save and in
// the restore.
void InitBuiltinParamState(BuiltinParamState& state)
{
    for (Vector4f& vector : state.vectors)
        vector = Vector4f();
    // The non-zero start values have to follow the loop above, which would wipe them out.
    state.vectors[kShaderVecProjectionParams].x = 1.0f;
    state.vectors[kShaderVecWorldTransformParams].w = 1.0f;
    state.vectors[kShaderVecOcclusionMaskSelector].x = 1.0f;
    state.vectors[kShaderVecProbesOcclusion] = Vector4f(1.0f);
    state.vectors[kShaderVecLightShadowData].x = 1.0f;
    state.builtinParamsChanged = false;
    for (Matrix4x4f& matrix : state.matrices)
        matrix.SetZero();
    // Unlike the matrices above, the object slots start as identity, so a transform through an
    // unset slot leaves positions where they are.
    for (Matrix4x4f& matrix : state.objectMatrices)
        matrix.SetIdentity();
    state.worldMatrix.SetZero();
    state.projectionMatrix.SetZero();
    state.worldViewMatrix.SetZero();
    state.worldViewChanged = false;
    state.frameActive = false;
    state.mipLevel = 0;
    state.cubeFace = 0;
    state.depthSlice = 0;
    state.stereoRenderMode = 0;
    state.singlePassStereo = 0;
    state.invertProjectionMatrix = false;
    state.userBackfaceMode = false;
    state.forcedCullMode = CullMode::Off; // zero, as the rest
    state.globalDepthBias = 0.0f;
    state.globalSlopeDepthBias = 0.0f;
    state.stateChanged = false;
}

// Takes only the three tables from the fresh state; its remaining fields, such as the depth biases
// and the cull mode, are not copied to the device here.
void GfxDevice::InitBuiltinState()
{
    BuiltinParamState fresh;
    InitBuiltinParamState(fresh);
    for (int32_t i = 0; i < kShaderVecCount; ++i)
        m_BuiltinVectors[i] = fresh.vectors[i];
    for (int32_t i = 0; i < kShaderMatCount; ++i)
        m_BuiltinMatrices[i] = fresh.matrices[i];
    for (int32_t i = 0; i < kBuiltinObjectMatrixSlots; ++i)
        m_BuiltinObjectMatrices[i] = fresh.objectMatrices[i];
    // A draw before any camera set its matrices draws in clip space, never through a zero matrix.
    ResetTransformMatrices();
    // Set after the reset and deliberately unlike the fresh state, whose flag is false.
    m_WorldViewChanged = true;
}

// The result refers to the device's own table, so a later set or restore changes what the caller
// sees through it. Copy the value to keep it.
const Vector4f& GfxDevice::GetBuiltinParamVector(int32_t index) const
{
    return GfxDeviceBuiltinParamsCpp::IsBuiltinIndex(index, kShaderVecCount) ? m_BuiltinVectors[index]
                                                                : GfxDeviceBuiltinParamsCpp::kNoBuiltinVector;
}

void GfxDevice::SetBuiltinParamVector(int32_t index, const Vector4f& value)
{
    if (!GfxDeviceBuiltinParamsCpp::IsBuiltinIndex(index, kShaderVecCount))
        return;
    // The old value is not compared, so writing an equal one still raises the change flag. A
    // rejected index leaves the flag alone.
    m_BuiltinVectors[index] = value;
    m_BuiltinParamsChanged = true;
}

const Matrix4x4f& GfxDevice::GetBuiltinParamMatrix(int32_t index) const
{
    return GfxDeviceBuiltinParamsCpp::IsBuiltinIndex(index, kShaderMatCount) ? m_BuiltinMatrices[index]
                                                                : GfxDeviceBuiltinParamsCpp::kNoBuiltinMatrix;
}

void GfxDevice::SetBuiltinParamMatrix(int32_t index, const Matrix4x4f& value)
{
    if (!GfxDeviceBuiltinParamsCpp::IsBuiltinIndex(index, kShaderMatCount))
        return;
    m_BuiltinMatrices[index] = value;
    m_BuiltinParamsChanged = true;
}

// Only reads the device and leaves its change flags raised. The flags are part of the snapshot, so
// that a restore brings back the values together with their pending state.
void GfxDevice::SaveBuiltinParamState(BuiltinParamState& state) const
{
    for (int32_t i = 0; i < kShaderVecCount; ++i)
        state.vectors[i] = m_BuiltinVectors[i];
    state.builtinParamsChanged = m_BuiltinParamsChanged;
    for (int32_t i = 0; i < kShaderMatCount; ++i)
        state.matrices[i] = m_BuiltinMatrices[i];
    for (int32_t i = 0; i < kBuiltinObjectMatrixSlots; ++i)
        state.objectMatrices[i] = m_BuiltinObjectMatrices[i];
    state.worldMatrix = m_WorldMatrix;
    state.projectionMatrix = m_ProjectionMatrix;
    // The matrix and its change flag are saved as a pair; restoring one without the other would
    // let the flag describe a different matrix.
    state.worldViewMatrix = m_WorldViewMatrix;
    state.worldViewChanged = m_WorldViewChanged;
    state.frameActive = m_FrameActive;
    state.mipLevel = m_CurrentMipLevel;
    state.cubeFace = m_CurrentCubeFace;
    state.depthSlice = m_CurrentDepthSlice;
    state.stereoRenderMode = m_StereoRenderMode;
    state.singlePassStereo = m_SinglePassStereo;
    state.invertProjectionMatrix = m_InvertProjectionMatrix;
    state.userBackfaceMode = m_UserBackfaceMode;
    state.forcedCullMode = m_ForcedCullMode;
    state.globalDepthBias = m_GlobalDepthBias;
    state.globalSlopeDepthBias = m_GlobalSlopeDepthBias;
    state.stateChanged = m_StateChanged;
}

// Writes the members directly instead of going through the setters, so the change flags end up as
// saved. For example, if the flag was false at the save and a vector was set since, the restore
// puts back the old vector and false. The state must have been filled by InitBuiltinParamState or
// SaveBuiltinParamState.
void GfxDevice::RestoreBuiltinParamState(const BuiltinParamState& state)
{
    for (int32_t i = 0; i < kShaderVecCount; ++i)
        m_BuiltinVectors[i] = state.vectors[i];
    m_BuiltinParamsChanged = state.builtinParamsChanged;
    for (int32_t i = 0; i < kShaderMatCount; ++i)
        m_BuiltinMatrices[i] = state.matrices[i];
    for (int32_t i = 0; i < kBuiltinObjectMatrixSlots; ++i)
        m_BuiltinObjectMatrices[i] = state.objectMatrices[i];
    m_WorldMatrix = state.worldMatrix;
    m_ProjectionMatrix = state.projectionMatrix;
    m_WorldViewMatrix = state.worldViewMatrix;
    m_WorldViewChanged = state.worldViewChanged;
    m_FrameActive = state.frameActive;
    m_CurrentMipLevel = state.mipLevel;
    m_CurrentCubeFace = state.cubeFace;
    m_CurrentDepthSlice = state.depthSlice;
    m_StereoRenderMode = state.stereoRenderMode;
    m_SinglePassStereo = state.singlePassStereo;
    m_InvertProjectionMatrix = state.invertProjectionMatrix;
    m_UserBackfaceMode = state.userBackfaceMode;
    m_ForcedCullMode = state.forcedCullMode;
    m_GlobalDepthBias = state.globalDepthBias;
    m_GlobalSlopeDepthBias = state.globalSlopeDepthBias;
    m_StateChanged = state.stateChanged;
}

// Goes through a snapshot, so it copies exactly the fields that save and restore handle, change
// flags included. The other device is left unchanged.
void GfxDevice::CopyBuiltinParamStateFrom(const GfxDevice& other)
{
    BuiltinParamState state;
    InitBuiltinParamState(state);
    other.SaveBuiltinParamState(state);
    RestoreBuiltinParamState(state);
}
