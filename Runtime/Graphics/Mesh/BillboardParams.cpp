/*
 * Turns a view matrix into the vectors and angle that billboard shaders read, and writes them with
 * a keyword into the device's built-in state. The free function overwrites that state outright.
 * The scope reads the three vectors and the keyword when it is built, so it must exist before the
 * values it should bring back are replaced, and it writes them back when it ends.
 */
#include "Runtime/Graphics/Mesh/BillboardParams.h"

#include "Runtime/GfxDevice/BuiltinShaderParamIndices.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Shaders/FastPropertyName.h"

#include <cmath>

namespace BillboardParamsCpp
{
constexpr float kParallelEpsilon = 0.000001f;
constexpr float kTwoPi = 6.2831855f;
constexpr int32_t kVectors[3] = {kShaderVecBillboardTangent, kShaderVecBillboardNormal, kShaderVecBillboardCameraParams};

Vector3f Row(const Matrix4x4f& m, int row)
{
    return Vector3f(m.Get(row, 0), m.Get(row, 1), m.Get(row, 2));
}
} // namespace BillboardParamsCpp

BillboardVectors ComputeBillboardVectors(const Matrix4x4f& view)
{
    using namespace BillboardParamsCpp;
    const Vector3f up(0, 1, 0);
    BillboardVectors result;
    // With up (0, 1, 0) the product of row 2 (a, b, c) is (-c, 0, a), so side is horizontal. An
    // identity view has row 2 (0, 0, 1), which gives side (-1, 0, 0), facing (0, 0, 1) and angle
    // pi / 2.
    const Vector3f across = Cross(Row(view, 2), up);
    // The test is on the squared length, so a product shorter than 0.001 counts as parallel;
    // normalizing it would divide by nearly nothing.
    result.side = Dot(across, across) <= kParallelEpsilon ? Row(view, 0) : Normalize(across);
    const Vector3f facing = Cross(up, result.side);
    result.facing = Dot(facing, facing) <= kParallelEpsilon ? Row(view, 1) : Normalize(facing);
    result.angle = std::atan2(-result.side.x, result.side.z);
    // atan2 gives -pi to pi; adding a full turn to negatives moves -pi / 2 to 3 pi / 2.
    if (result.angle < 0.0f)
        result.angle += kTwoPi;
    return result;
}

int32_t GetBillboardFaceCameraPositionKeyword()
{
    static const int32_t keyword = GetShaderGlobalKeywordMap()->Create("BILLBOARD_FACE_CAMERA_POS");
    return keyword;
}

void RegisterBillboardNames()
{
    GetBillboardFaceCameraPositionKeyword();
    for (const char* name : {"quarn_BillboardTangent", "quarn_BillboardNormal", "quarn_BillboardCameraParams",
                             "quarn_BillboardInfo", "quarn_BillboardSize", "quarn_BillboardImageTexCoords"})
        FastPropertyName::ToID(name);
}

void SetBillboardParams(ShaderKeywordSet& keywords, GfxDevice& device, bool faceCameraPosition,
                        const Matrix4x4f& view, const Vector3f& cameraPosition)
{
    using namespace BillboardParamsCpp;
    const int32_t keyword = GetBillboardFaceCameraPositionKeyword();
    if (faceCameraPosition)
        keywords.Enable(keyword);
    else
        keywords.Disable(keyword);
    const BillboardVectors vectors = ComputeBillboardVectors(view);
    device.SetBuiltinParamVector(kVectors[0], Vector4f(vectors.side.x, vectors.side.y, vectors.side.z, 0.0f));
    device.SetBuiltinParamVector(kVectors[1], Vector4f(vectors.facing.x, vectors.facing.y, vectors.facing.z, 0.0f));
    device.SetBuiltinParamVector(kVectors[2], Vector4f(cameraPosition.x, cameraPosition.y, cameraPosition.z, vectors.angle));
}

BillboardParamsScope::BillboardParamsScope(ShaderKeywordSet& keywords, GfxDevice& device)
    : m_Keywords(keywords), m_Device(device)
{
    for (int32_t i = 0; i < 3; ++i)
        m_Saved[i] = device.GetBuiltinParamVector(BillboardParamsCpp::kVectors[i]);
    m_SavedKeyword = keywords.IsEnabled(GetBillboardFaceCameraPositionKeyword());
}

BillboardParamsScope::~BillboardParamsScope()
{
    // Only sets made through the scope mark it as changed; an unused scope leaves the device and
    // keyword untouched.
    if (!m_Changed)
        return;
    const int32_t keyword = GetBillboardFaceCameraPositionKeyword();
    if (m_SavedKeyword)
        m_Keywords.Enable(keyword);
    else
        m_Keywords.Disable(keyword);
    for (int32_t i = 0; i < 3; ++i)
        m_Device.SetBuiltinParamVector(BillboardParamsCpp::kVectors[i], m_Saved[i]);
}

void BillboardParamsScope::SetBillboardParams(bool faceCameraPosition, const Matrix4x4f& view,
                                              const Vector3f& cameraPosition)
{
    m_Changed = true;
    ::SetBillboardParams(m_Keywords, m_Device, faceCameraPosition, view, cameraPosition);
}
