// Billboard parameters: the vectors of a plain view, the fallback of a view straight down, and the
// scope that restores what its sets changed (and leaves everything alone when it set nothing).
#include "Runtime/GfxDevice/BuiltinShaderParamIndices.h"
#include "Runtime/GfxDeviceNull/GfxDeviceNull.h"
#include "Runtime/Graphics/Mesh/BillboardParams.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// Fills the top-left 3x3 part with the given rows and leaves the fourth row and column as the
// default constructor made them. The first case below uses that default matrix directly and relies
// on its third row being (0, 0, 1).
Matrix4x4f WithRows(const Vector3f& r0, const Vector3f& r1, const Vector3f& r2)
{
    Matrix4x4f m;
    const Vector3f rows[3] = {r0, r1, r2};
    for (int r = 0; r < 3; ++r)
    {
        m.Get(r, 0) = rows[r].x;
        m.Get(r, 1) = rows[r].y;
        m.Get(r, 2) = rows[r].z;
    }
    return m;
}
} // namespace

TEST(BillboardParams, VectorsFollowTheViewAndFallBackToItsRowsWhenLookingStraightDown)
{
    struct Case
    {
        const char* name;
        Matrix4x4f view;
        Vector3f side;
        Vector3f facing;
        float angle;
    };
    // The expected values fit side = cross(third row, up) with up = (0, 1, 0): (0, 0, 1) gives
    // (-1, 0, 0). When the third row is parallel to up that product is zero, so side is the first
    // row instead. Facing fits cross(up, side); in the last case that is zero as well, and the
    // second row comes back unchanged, not normalised.
    const Case cases[] = {
        {"third row (0, 0, 1)", Matrix4x4f(), {-1, 0, 0}, {0, 0, 1}, 1.5707964f},
        {"straight down", WithRows({1, 0, 0}, {0, 0, 1}, {0, 1, 0}), {1, 0, 0}, {0, 0, -1}, 4.712389f},
        {"side and facing parallel to up", WithRows({0, 1, 0}, {0.5f, 0.5f, 0}, {0, -1, 0}), {0, 1, 0}, {0.5f, 0.5f, 0}, 0.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const BillboardVectors v = ComputeBillboardVectors(c.view);
        EXPECT_EQ(v.side, c.side);
        EXPECT_EQ(v.facing, c.facing);
        EXPECT_NEAR(v.angle, c.angle, 1e-6f);
        // The angle lies in the half-open range from 0 to 2 pi. Facing (0, 0, -1) would be -pi/2
        // and is expected as 3 pi/2, 4.712389.
        EXPECT_GE(v.angle, 0.0f);
        EXPECT_LT(v.angle, 6.2831855f);
    }
}

TEST(BillboardParams, ScopeRestoresWhatItSetAndLeavesAloneWhatItDidNot)
{
    GfxDeviceNull device;
    ShaderKeywordSet keywords;
    const int32_t keyword = GetBillboardFaceCameraPositionKeyword();
    EXPECT_EQ(GetShaderGlobalKeywordMap()->Find("BILLBOARD_FACE_CAMERA_POS"), keyword);
    // A non-zero start value tells a real restore from a reset to zero. The tangent is left unset,
    // so its restored value is the zero it had before.
    const Vector4f before(7, 8, 9, 10);
    device.SetBuiltinParamVector(kShaderVecBillboardCameraParams, before);
    {
        BillboardParamsScope scope(keywords, device);
        scope.SetBillboardParams(true, Matrix4x4f(), Vector3f(1, 2, 3));
        EXPECT_TRUE(keywords.IsEnabled(keyword));
        EXPECT_EQ(device.GetBuiltinParamVector(kShaderVecBillboardTangent), Vector4f(-1, 0, 0, 0));
        EXPECT_EQ(device.GetBuiltinParamVector(kShaderVecBillboardNormal), Vector4f(0, 0, 1, 0));
        EXPECT_EQ(device.GetBuiltinParamVector(kShaderVecBillboardCameraParams).x, 1.0f);
        EXPECT_NEAR(device.GetBuiltinParamVector(kShaderVecBillboardCameraParams).w, 1.5707964f, 1e-6f);
    }
    EXPECT_FALSE(keywords.IsEnabled(keyword)) << "restored";
    EXPECT_EQ(device.GetBuiltinParamVector(kShaderVecBillboardCameraParams), before);
    EXPECT_EQ(device.GetBuiltinParamVector(kShaderVecBillboardTangent), Vector4f(0, 0, 0, 0));

    // A scope that set nothing writes nothing back, so a change made meanwhile stays.
    device.ClearBuiltinParamsChanged();
    {
        BillboardParamsScope scope(keywords, device);
        // Enabled behind the scope's back: a destructor that restored unconditionally would switch
        // the keyword off again, and one that wrote vectors would raise the changed flag cleared
        // above.
        keywords.Enable(keyword);
    }
    EXPECT_TRUE(keywords.IsEnabled(keyword));
    EXPECT_FALSE(device.AreBuiltinParamsChanged());
}
