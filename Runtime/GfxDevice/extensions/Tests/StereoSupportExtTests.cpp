// The device side of single-pass stereo: the eyes' matrices, viewports and scissor rectangles, the
// render-mode switch and the saved eye matrices, through a recording back end on the null device.
#include "Runtime/GfxDevice/extensions/StereoSupportExt.h"

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/extensions/ISinglePassStereoImpl.h"
#include "Runtime/GfxDeviceNull/GfxDeviceNull.h"
#include "Runtime/LogSink/LogCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace StereoSupportExtTests
{
// Records the viewport and scissor calls a device makes through its back end.
class RecordingStereoImpl : public DefaultGfxDeviceImpl
{
public:
    struct Call
    {
        std::string operation;
        RectInt rect;
        friend bool operator==(const Call&, const Call&) = default;
    };
    void ApplyViewport(const RectInt& rect) override { calls.push_back({"viewport", rect}); }
    void EnableScissor() override { calls.push_back({"enable scissor", RectInt()}); }
    void ApplyScissorRect(const RectInt& rect) override { calls.push_back({"scissor", rect}); }
    std::vector<Call> calls;
};

const RectInt kDeviceViewport{0, 0, 800, 600};
const RectInt kLeftViewport{0, 0, 400, 600};
const RectInt kRightViewport{400, 0, 400, 600};

class StereoTest : public testing::Test
{
protected:
    void SetUp() override
    {
        device.Start();
        device.GetStereoSupport().SetImplementation(&impl);
        device.SetViewport(kDeviceViewport);
        device.SetStereoViewport(kStereoEyeLeft, kLeftViewport, 0);
        device.SetStereoViewport(kStereoEyeRight, kRightViewport, 0);
        impl.calls.clear();
    }
    void TearDown() override { GetGraphicsCaps().Reset(); }
    // Changes the render mode from a device already in `from`, recording only the change's calls.
    void SwitchMode(int32_t from, int32_t to)
    {
        device.SetStereoRenderMode(from);
        impl.calls.clear();
        device.ClearStateChanged();
        device.SetStereoRenderMode(to);
    }
    RecordingStereoImpl impl;
    GfxDeviceNull device;
};

bool SameBits(const Matrix4x4f& a, const Matrix4x4f& b)
{
    return std::memcmp(a.m_Data, b.m_Data, sizeof(a.m_Data)) == 0;
}

Matrix4x4f Translation(float x, float y, float z)
{
    Matrix4x4f matrix;
    matrix.SetTranslate(Vector3f(x, y, z));
    return matrix;
}

Matrix4x4f Perspective()
{
    Matrix4x4f matrix;
    matrix.SetPerspective(90.0f, 1.0f, 1.0f, 50.0f);
    return matrix;
}

TEST_F(StereoTest, SwitchesEyesAndViewportsWithTheRenderMode)
{
    using Call = RecordingStereoImpl::Call;
    struct Case
    {
        int32_t from;
        int32_t to;
        std::vector<Call> calls;
        int32_t eye;
    };
    const Case cases[] = {
        {0, 1, {{"viewport", kLeftViewport}}, kStereoEyeLeft},
        {1, 0, {{"viewport", kDeviceViewport}}, kStereoEyeNone},
        {0, 2, {}, kStereoEyeLeft},
        {0, 3, {}, kStereoEyeLeft},
        {2, 0, {}, kStereoEyeNone}, // only double-wide changed the viewport
        {1, 2, {}, kStereoEyeLeft},
        {3, 1, {{"viewport", kLeftViewport}}, kStereoEyeLeft},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.from << " to " << c.to);
        SwitchMode(c.from, c.to);
        EXPECT_EQ(impl.calls, c.calls);
        EXPECT_EQ(device.GetStereoSupport().GetCurrentEye(), c.eye);
        EXPECT_EQ(device.GetStereoRenderMode(), c.to);
        EXPECT_TRUE(device.IsStateChanged());
    }
}

TEST_F(StereoTest, DoesNothingWhenTheRenderModeIsTheCurrentOne)
{
    for (int32_t mode : {0, 1, 2, 3})
    {
        SCOPED_TRACE(mode);
        SwitchMode(mode, mode);
        EXPECT_TRUE(impl.calls.empty());
        EXPECT_FALSE(device.IsStateChanged());
        EXPECT_EQ(device.GetStereoRenderMode(), mode);
    }
}

TEST_F(StereoTest, AppliesAStereoViewportOnlyForTheCurrentEyeInDoubleWideWithoutTheStoreOnlyFlag)
{
    const RectInt rect{10, 20, 30, 40};
    struct Case
    {
        int32_t mode;
        int32_t eye;
        uint32_t flags;
        bool applied;
    };
    const Case cases[] = {
        {kStereoRenderModeDoubleWide, kStereoEyeLeft, 0, true},
        {kStereoRenderModeDoubleWide, kStereoEyeLeft, 0x2, true}, // only bit 0 holds it back
        {kStereoRenderModeDoubleWide, kStereoEyeLeft, kStereoViewportStoreOnly, false},
        {kStereoRenderModeDoubleWide, kStereoEyeRight, 0, false}, // eye 0 is current after the switch
        {kStereoRenderModeOff, kStereoEyeLeft, 0, false},
        {kStereoRenderModeInstanced, kStereoEyeLeft, 0, false},
        {kStereoRenderModeMultiview, kStereoEyeLeft, 0, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " eye " << c.eye << " flags " << c.flags);
        device.SetStereoRenderMode(c.mode);
        impl.calls.clear();
        device.SetStereoViewport(c.eye, rect, c.flags);
        EXPECT_EQ(impl.calls.size(), c.applied ? 1u : 0u);
        if (c.applied)
            EXPECT_EQ(impl.calls[0].rect, rect);
        EXPECT_EQ(device.GetStereoSupport().GetStereoViewport(c.eye), rect); // always stored
    }
    // Eyes without a viewport of their own are ignored.
    impl.calls.clear();
    device.SetStereoRenderMode(kStereoRenderModeDoubleWide);
    device.SetStereoViewport(kStereoEyeNone, RectInt{1, 1, 1, 1}, 0);
    device.SetStereoViewport(-1, RectInt{1, 1, 1, 1}, 0);
    EXPECT_EQ(device.GetStereoSupport().GetStereoViewport(kStereoEyeLeft), rect);
}

TEST_F(StereoTest, StoresBothScissorRectanglesAndAppliesTheCurrentEyes)
{
    const RectInt rects[2] = {{1, 2, 3, 4}, {5, 6, 7, 8}};
    using Call = RecordingStereoImpl::Call;
    device.SetStereoScissorRects(rects);
    EXPECT_EQ(impl.calls, (std::vector<Call>{{"enable scissor", RectInt()}, {"scissor", rects[0]}}));
    EXPECT_EQ(device.GetStereoSupport().GetStereoScissorRect(kStereoEyeRight), rects[1]);
}

TEST_F(StereoTest, StoresEveryMatrixTypePerEyeAndDerivesTheViewProjection)
{
    const StereoMatrixType types[] = {kStereoMatrixProjection,       kStereoMatrixView,
                                      kStereoMatrixWorldToCamera,    kStereoMatrixCameraToWorld,
                                      kStereoMatrixCameraProjection, kStereoMatrixCameraInvProjection};
    LogCapture log;
    for (int32_t eye : {kStereoEyeLeft, kStereoEyeRight})
        for (StereoMatrixType type : types)
            device.SetStereoMatrix(eye, type, Translation(static_cast<float>(eye), static_cast<float>(type), 1.0f));
    for (int32_t eye : {kStereoEyeLeft, kStereoEyeRight})
        for (StereoMatrixType type : types)
        {
            SCOPED_TRACE(testing::Message() << "eye " << eye << " type " << type);
            Matrix4x4f out;
            device.GetStereoMatrix(eye, type, out);
            EXPECT_TRUE(SameBits(out, Translation(static_cast<float>(eye), static_cast<float>(type), 1.0f)));
        }
    EXPECT_TRUE(log.GetEntries().empty());

    // The projection is also kept in the device's clip space; the view-projection follows both.
    device.SetStereoMatrix(kStereoEyeRight, kStereoMatrixProjection, Perspective());
    Matrix4x4f converted = Perspective();
    device.CalculateDeviceProjectionMatrix(converted, false, false);
    EXPECT_TRUE(SameBits(device.GetStereoSupport().GetStereoDeviceProjectionMatrix(kStereoEyeRight), converted));
    Matrix4x4f viewProjection = converted;
    viewProjection *= Translation(1.0f, 1.0f, 1.0f);
    Matrix4x4f out;
    device.GetStereoMatrix(kStereoEyeRight, kStereoMatrixViewProjection, out);
    EXPECT_TRUE(SameBits(out, viewProjection));
    EXPECT_TRUE(SameBits(device.GetStereoViewProjectionMatrix(kStereoEyeRight), viewProjection));
    // Eye 2 reads eye 0.
    EXPECT_TRUE(SameBits(device.GetStereoViewProjectionMatrix(kStereoEyeNone),
                         device.GetStereoViewProjectionMatrix(kStereoEyeLeft)));
}

TEST_F(StereoTest, SetsBothEyesFromTheViewAndProjectionSettersOnlyWhileEnabled)
{
    GetGraphicsCaps().m_KeepsDeviceClipSpace = true;
    GetGraphicsCaps().m_UsesReverseZ = true;
    device.SetViewMatrix(Translation(1, 2, 3));
    Matrix4x4f out;
    device.GetStereoMatrix(kStereoEyeLeft, kStereoMatrixView, out);
    EXPECT_TRUE(SameBits(out, Matrix4x4f::Identity));

    device.SetStereoEnabled(true);
    EXPECT_TRUE(device.IsStereoEnabled());
    device.SetProjectionMatrix(Perspective());
    device.SetViewMatrix(Translation(4, 5, 6));
    for (int32_t eye : {kStereoEyeLeft, kStereoEyeRight})
    {
        SCOPED_TRACE(eye);
        device.GetStereoMatrix(eye, kStereoMatrixView, out);
        EXPECT_TRUE(SameBits(out, Translation(4, 5, 6)));
        device.GetStereoMatrix(eye, kStereoMatrixProjection, out);
        EXPECT_TRUE(SameBits(out, Perspective()));
        EXPECT_TRUE(SameBits(device.GetStereoSupport().GetStereoDeviceProjectionMatrix(eye),
                             device.GetDeviceProjectionMatrix()));
        Matrix4x4f viewProjection = device.GetDeviceProjectionMatrix();
        viewProjection *= Translation(4, 5, 6);
        EXPECT_TRUE(SameBits(device.GetStereoViewProjectionMatrix(eye), viewProjection));
    }
    // Eye 2's view reaches both eyes while stereo is enabled.
    device.SetStereoMatrix(kStereoEyeNone, kStereoMatrixView, Translation(7, 8, 9));
    device.GetStereoMatrix(kStereoEyeRight, kStereoMatrixView, out);
    EXPECT_TRUE(SameBits(out, Translation(7, 8, 9)));
}

TEST_F(StereoTest, RefusesUnsupportedMatrixTypesAndEyesWithOneMessageEachAndStoresNothing)
{
    device.SetStereoMatrix(kStereoEyeLeft, kStereoMatrixView, Translation(1, 1, 1));
    struct Case
    {
        int32_t eye;
        int32_t type;
        std::vector<std::string> messages;
    };
    const std::string set = "Trying to set an unsupported stereo matrix.";
    const std::string invalid = "Invalid param to SetStereoMatrix()";
    const Case cases[] = {
        {kStereoEyeLeft, kStereoMatrixViewProjection, {set, invalid}}, // derived: read only
        {kStereoEyeLeft, 2, {set, invalid}},
        {kStereoEyeLeft, 6, {set, invalid}},
        {kStereoEyeRight, 18, {set, invalid}},
        {kStereoEyeLeft, -1, {set, invalid}},
        {3, kStereoMatrixView, {invalid}},
        {-1, kStereoMatrixView, {invalid}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "eye " << c.eye << " type " << c.type);
        LogCapture log;
        device.SetStereoMatrix(c.eye, c.type, Translation(9, 9, 9));
        std::vector<std::string> messages;
        for (const CapturedLogEntry& entry : log.GetEntries())
            messages.push_back(entry.message.c_str());
        EXPECT_EQ(messages, c.messages);
        Matrix4x4f out;
        for (int32_t eye : {kStereoEyeLeft, kStereoEyeRight})
            for (int32_t type : {0, 1, 3, 4, 5, 16, 17})
            {
                device.GetStereoMatrix(eye, type, out);
                EXPECT_FALSE(SameBits(out, Translation(9, 9, 9))) << eye << " " << type;
            }
    }

    LogCapture log;
    Matrix4x4f untouched = Translation(3, 3, 3);
    device.GetStereoMatrix(kStereoEyeLeft, 2, untouched);
    device.GetStereoMatrix(5, kStereoMatrixView, untouched);
    ASSERT_EQ(log.GetEntries().size(), 2u);
    EXPECT_STREQ(log.GetEntries()[0].message.c_str(), "Trying to get an unsupported stereo matrix.");
    EXPECT_EQ(log.GetEntries()[0].type, LogType::Error);
    EXPECT_TRUE(SameBits(untouched, Translation(3, 3, 3)));
}

TEST_F(StereoTest, RestoresTheEyeMatricesOfThePushOnPop)
{
    device.SetStereoMatrix(kStereoEyeLeft, kStereoMatrixView, Translation(1, 0, 0));
    device.SetStereoMatrix(kStereoEyeRight, kStereoMatrixCameraToWorld, Translation(2, 0, 0));
    device.PushStereoState();
    device.SetStereoMatrix(kStereoEyeLeft, kStereoMatrixView, Translation(5, 0, 0));
    device.PushStereoState();
    device.SetStereoMatrix(kStereoEyeRight, kStereoMatrixCameraToWorld, Translation(6, 0, 0));
    EXPECT_EQ(device.GetStereoSupport().GetSavedStateCount(), 2u);

    Matrix4x4f out;
    device.PopStereoState();
    device.GetStereoMatrix(kStereoEyeRight, kStereoMatrixCameraToWorld, out);
    EXPECT_TRUE(SameBits(out, Translation(2, 0, 0)));
    device.GetStereoMatrix(kStereoEyeLeft, kStereoMatrixView, out);
    EXPECT_TRUE(SameBits(out, Translation(5, 0, 0)));
    device.PopStereoState();
    device.GetStereoMatrix(kStereoEyeLeft, kStereoMatrixView, out);
    EXPECT_TRUE(SameBits(out, Translation(1, 0, 0)));
    EXPECT_EQ(device.GetStereoSupport().GetSavedStateCount(), 0u);

    // A pop without its push keeps what is there.
    device.PopStereoState();
    device.GetStereoMatrix(kStereoEyeLeft, kStereoMatrixView, out);
    EXPECT_TRUE(SameBits(out, Translation(1, 0, 0)));
}

TEST_F(StereoTest, DrawsAnEyeUnlessDoubleWideRenderingMasksItOut)
{
    struct Case
    {
        int32_t mode;
        bool stereoFlag;
        uint32_t mask;
        bool perEyeFlag;
        bool drawn;
    };
    const Case cases[] = {
        {kStereoRenderModeOff, false, 0, false, true},
        {kStereoRenderModeInstanced, false, 0, true, true},
        {kStereoRenderModeMultiview, true, 0, false, true},
        {kStereoRenderModeDoubleWide, false, 3, false, true},
        {kStereoRenderModeDoubleWide, true, 3, true, true},
        {kStereoRenderModeDoubleWide, false, 1, false, true},  // left eye, left bit
        {kStereoRenderModeDoubleWide, false, 2, false, false}, // left eye, right bit only
        {kStereoRenderModeDoubleWide, true, 2, false, true},   // right eye
        {kStereoRenderModeDoubleWide, true, 1, false, false},
        {kStereoRenderModeDoubleWide, false, 2, true, true}, // the other eye of the left: right
        {kStereoRenderModeDoubleWide, false, 1, true, false},
        {kStereoRenderModeDoubleWide, true, 1, true, true}, // the other eye of the right: left
        {kStereoRenderModeDoubleWide, true, 2, true, false},
        {kStereoRenderModeDoubleWide, false, 0, false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " stereo " << c.stereoFlag << " mask " << c.mask
                                        << " per eye " << c.perEyeFlag);
        device.SetStereoRenderMode(c.mode);
        EXPECT_EQ(device.IsEyeInMask(c.stereoFlag, c.mask, c.perEyeFlag), c.drawn);
    }
}

TEST(StereoSupportExt, StartsWithTheSharedDoNothingImplementationAndNoEye)
{
    StereoSupportExt stereo;
    EXPECT_EQ(&stereo.GetImplementation(), &GetDefaultGfxDeviceImpl());
    EXPECT_EQ(stereo.GetCurrentEye(), kStereoEyeNone);
    EXPECT_FALSE(stereo.IsStereoActive());
    RecordingStereoImpl impl;
    stereo.SetImplementation(&impl);
    EXPECT_EQ(&stereo.GetImplementation(), &impl);
    stereo.SetImplementation(nullptr);
    EXPECT_EQ(&stereo.GetImplementation(), &GetDefaultGfxDeviceImpl());
    Matrix4x4f out;
    stereo.GetStereoMatrix(kStereoEyeRight, kStereoMatrixCameraProjection, out);
    EXPECT_TRUE(SameBits(out, Matrix4x4f::Identity));
}
} // namespace StereoSupportExtTests
