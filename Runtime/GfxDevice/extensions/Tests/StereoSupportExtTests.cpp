// The device side of single-pass stereo: the eyes' matrices, viewports and scissor rectangles, the
// render-mode switch, the two constant blocks with their uploads, the saved blocks and the per-draw
// eye hooks, through a recording back end on the null device.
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
    // One recorded back-end call: a text tag for the operation and the rectangle it carried.
    // Operations without a rectangle carry an empty RectInt, so a whole call sequence can be
    // compared as one vector, and an extra, missing or reordered call fails the test.
    struct Call
    {
        std::string operation;
        RectInt rect;
        friend bool operator==(const Call&, const Call&) = default;
    };
    void ApplyViewport(const RectInt& rect) override { calls.push_back({"viewport", rect}); }
    void EnableScissor() override { calls.push_back({"enable scissor", RectInt()}); }
    void ApplyScissorRect(const RectInt& rect) override { calls.push_back({"scissor", rect}); }
    // Both arguments go into the tag: (0, false) records "bind 0" and (1, true) records "bind 1 if
    // changed". The expected call lists spell these strings out, so a change of wording here must
    // be made there too.
    void BindEyeConstantBuffers(int32_t eye, bool onlyIfChanged) override
    {
        calls.push_back({"bind " + std::to_string(eye) + (onlyIfChanged ? " if changed" : ""), RectInt()});
    }
    // Nothing is drawn. The tag keeps only whether doubled instances were asked for, which is how
    // the draw test tells "draw doubled" from "draw".
    void DrawPending(bool doubleInstances) override
    {
        calls.push_back({doubleInstances ? "draw doubled" : "draw", RectInt()});
    }
    // The name is dropped and the offset is recorded as 0, because a creation covers the whole
    // buffer. The bytes are copied at the call, so they show the initial contents even if the
    // source block changes later.
    void CreateConstantBuffer(int32_t index, const char*, size_t size, const void* data) override
    {
        created.push_back({index, 0, Bytes(data, size)});
    }
    // The call passes no size, so the full 1088-byte block is assumed: data must point to at least
    // that many readable bytes.
    void ReplaceConstantBuffer(int32_t index, const void* data) override
    {
        replaced.push_back({index, 0, Bytes(data, 1088)});
    }
    // The 64-byte and the 16-byte writes go into the same list in call order. A test tells a
    // matrix from a vector by the length of the recorded bytes.
    void WriteConstantBuffer64(int32_t index, uint32_t offset, const void* data) override
    {
        writes.push_back({index, offset, Bytes(data, 64)});
    }
    void WriteConstantBuffer16(int32_t index, uint32_t offset, const void* data) override
    {
        writes.push_back({index, offset, Bytes(data, 16)});
    }
    // Copies the data instead of keeping the pointer, since callers go on changing their blocks
    // after an upload. Null data gives size zero bytes, so the length stays meaningful. It is
    // static so that BytesOf and the tests can build expected bytes without a recorder.
    static std::vector<uint8_t> Bytes(const void* data, size_t size)
    {
        const uint8_t* bytes = static_cast<const uint8_t*>(data);
        return data != nullptr ? std::vector<uint8_t>(bytes, bytes + size) : std::vector<uint8_t>(size, 0);
    }
    // A constant buffer write: buffer, byte offset, the bytes.
    struct Write
    {
        int32_t buffer;
        uint32_t offset;
        std::vector<uint8_t> bytes;
    };
    std::vector<Call> calls;
    // Filled in call order. Only calls and writes are cleared by the fixture, so after SetUp this
    // list still holds the buffers that its Initialize created.
    std::vector<Write> created;
    std::vector<Write> replaced;
    std::vector<Write> writes;
};

// The three rectangles differ, so a recorded rectangle alone tells whose viewport was applied. The
// eyes split the device's 800 pixels: left covers x 0 to 400, right 400 to 800.
const RectInt kDeviceViewport{0, 0, 800, 600};
const RectInt kLeftViewport{0, 0, 400, 600};
const RectInt kRightViewport{400, 0, 400, 600};

// Each test starts with a null device whose stereo support reports to the recorder, with the
// render mode off, eye 2 current, both eyes' viewports stored and the call and write lists empty.
class StereoTest : public testing::Test
{
protected:
    void SetUp() override
    {
        device.Start();
        // The recorder has to be in place before the viewports are set and any test body runs,
        // since calls made through another implementation would not be recorded.
        device.GetStereoSupport().Initialize(device, &impl);
        device.SetViewport(kDeviceViewport);
        // With the render mode off these two calls only store the rectangles. They reach the back
        // end later, when double-wide mode makes an eye current.
        device.SetStereoViewport(kStereoEyeLeft, kLeftViewport, 0);
        device.SetStereoViewport(kStereoEyeRight, kRightViewport, 0);
        // Drops what the setup itself recorded, so a test's expected lists begin with its own
        // first action.
        impl.calls.clear();
        impl.writes.clear();
    }
    // The graphics caps are shared by the whole process. The test that changes
    // m_KeepsDeviceClipSpace and m_UsesReverseZ would otherwise pass its values on to the tests
    // after it.
    void TearDown() override { GetGraphicsCaps().Reset(); }
    // Changes the render mode from a device already in `from`, recording only the change's calls.
    void SwitchMode(int32_t from, int32_t to)
    {
        // Reaching the starting mode may itself apply viewports and mark the state as changed.
        // Both traces are wiped before the second call, so what is left comes from the change to
        // `to` alone.
        device.SetStereoRenderMode(from);
        impl.calls.clear();
        device.ClearStateChanged();
        device.SetStereoRenderMode(to);
    }
    // Declared before the device and so destroyed after it: the stereo support keeps a plain
    // pointer to its implementation and does not own it.
    RecordingStereoImpl impl;
    GfxDeviceNull device;
};

// Compares bit for bit, without tolerance, so even 0 and -0 differ. An expected product must
// therefore be built from the same factors in the same order as the tested code uses.
bool SameBits(const Matrix4x4f& a, const Matrix4x4f& b)
{
    return std::memcmp(a.m_Data, b.m_Data, sizeof(a.m_Data)) == 0;
}

// Callers pick different coordinates for each matrix they store, so a value read back shows which
// call it came from.
Matrix4x4f Translation(float x, float y, float z)
{
    Matrix4x4f matrix;
    matrix.SetTranslate(Vector3f(x, y, z));
    return matrix;
}

// Builds a new matrix on each call, so a test can convert or flip its copy in place and still
// compare with an untouched one.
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
        // The complete list of expected calls; an empty one means that the change must not reach
        // the back end at all.
        std::vector<Call> calls;
        int32_t eye;
    };
    // Row 1 to 2 leaves double-wide without any viewport call, because the device's own viewport
    // returns only on the way to off. Row 3 to 1 applies the left viewport, because eye 0 becomes
    // current on entering double-wide.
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
        // SwitchMode cleared the flag just before the change, so it can only have been raised by
        // the change under test.
        EXPECT_TRUE(device.IsStateChanged());
    }
}

TEST_F(StereoTest, DoesNothingWhenTheRenderModeIsTheCurrentOne)
{
    for (int32_t mode : {0, 1, 2, 3})
    {
        SCOPED_TRACE(mode);
        // With equal arguments the helper's first call enters the mode and its second repeats it,
        // so the checks below see only the repetition. This covers the three stereo modes as well
        // as off.
        SwitchMode(mode, mode);
        EXPECT_TRUE(impl.calls.empty());
        EXPECT_FALSE(device.IsStateChanged());
        EXPECT_EQ(device.GetStereoRenderMode(), mode);
    }
}

TEST_F(StereoTest, AppliesAStereoViewportOnlyForTheCurrentEyeInDoubleWideWithoutTheStoreOnlyFlag)
{
    // Differs from both fixture viewports, so finding it stored proves that this test's call wrote
    // it.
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
        // Entering double-wide applies the left viewport by itself. That call must go, or it would
        // be counted as the one SetStereoViewport makes.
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
    // Eye 0 still holds the rectangle from the loop. Had eye 2 or -1 been mapped onto eye 0, as
    // matrix reads do for eye 2, {1, 1, 1, 1} would show up here.
    EXPECT_EQ(device.GetStereoSupport().GetStereoViewport(kStereoEyeLeft), rect);
}

TEST_F(StereoTest, StoresBothScissorRectanglesAndAppliesTheCurrentEyes)
{
    const RectInt rects[2] = {{1, 2, 3, 4}, {5, 6, 7, 8}};
    using Call = RecordingStereoImpl::Call;
    device.SetStereoScissorRects(rects);
    // The render mode is off, so eye 2 is current and eye 0's rectangle stands in for it.
    // Scissoring is enabled before the rectangle is applied, and the right eye's rectangle is not
    // applied at all.
    EXPECT_EQ(impl.calls, (std::vector<Call>{{"enable scissor", RectInt()}, {"scissor", rects[0]}}));
    EXPECT_EQ(device.GetStereoSupport().GetStereoScissorRect(kStereoEyeRight), rects[1]);
}

TEST_F(StereoTest, StoresEveryMatrixTypePerEyeAndDerivesTheViewProjection)
{
    const StereoMatrixType types[] = {kStereoMatrixProjection,       kStereoMatrixView,
                                      kStereoMatrixWorldToCamera,    kStereoMatrixCameraToWorld,
                                      kStereoMatrixCameraProjection, kStereoMatrixCameraInvProjection};
    LogCapture log;
    // All twelve matrices are stored before the first is read, so a type or eye that shared
    // storage with another would be caught. Each value encodes its key: the right eye's camera
    // projection, type 16, is Translation(1, 16, 1).
    for (int32_t eye : {kStereoEyeLeft, kStereoEyeRight})
        for (StereoMatrixType type : types)
            device.SetStereoMatrix(eye, type, Translation(static_cast<float>(eye), static_cast<float>(type), 1.0f));
    for (int32_t eye : {kStereoEyeLeft, kStereoEyeRight})
        for (StereoMatrixType type : types)
        {
            SCOPED_TRACE(testing::Message() << "eye " << eye << " type " << type);
            Matrix4x4f out;
            device.GetStereoMatrix(eye, type, out);
            // For type 0 this also shows that the getter returns the projection as it was set, not
            // the version converted for the device.
            EXPECT_TRUE(SameBits(out, Translation(static_cast<float>(eye), static_cast<float>(type), 1.0f)));
        }
    EXPECT_TRUE(log.GetEntries().empty());

    // The projection is also kept in the device's clip space; the view-projection follows both.
    device.SetStereoMatrix(kStereoEyeRight, kStereoMatrixProjection, Perspective());
    Matrix4x4f converted = Perspective();
    // The expected value comes from the device's own conversion, so the check holds whatever clip
    // space the device uses.
    device.CalculateDeviceProjectionMatrix(converted, false, false);
    EXPECT_TRUE(SameBits(device.GetStereoSupport().GetStereoDeviceProjectionMatrix(kStereoEyeRight), converted));
    Matrix4x4f viewProjection = converted;
    // The right eye's view is still the one from the loop: eye 1, type 1, hence Translation(1, 1,
    // 1). The product is device projection times view, in that order.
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
    // Stereo is not enabled yet, so the view stays with the device and the left eye keeps the
    // identity it started with.
    device.SetViewMatrix(Translation(1, 2, 3));
    Matrix4x4f out;
    device.GetStereoMatrix(kStereoEyeLeft, kStereoMatrixView, out);
    EXPECT_TRUE(SameBits(out, Matrix4x4f::Identity));

    // This flag is separate from the render mode, which stays off for the whole test: the setters
    // mirror into the eyes without any single-pass mode.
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
        // The eye must hold the same converted projection as the device, bit for bit, or the two
        // would place geometry differently.
        EXPECT_TRUE(SameBits(device.GetStereoSupport().GetStereoDeviceProjectionMatrix(eye),
                             device.GetDeviceProjectionMatrix()));
        Matrix4x4f viewProjection = device.GetDeviceProjectionMatrix();
        viewProjection *= Translation(4, 5, 6);
        EXPECT_TRUE(SameBits(device.GetStereoViewProjectionMatrix(eye), viewProjection));
    }
    // Eye 2's view reaches both eyes while stereo is enabled.
    device.SetStereoMatrix(kStereoEyeNone, kStereoMatrixView, Translation(7, 8, 9));
    // The right eye is the telling one. Eye 2 normally addresses eye 0's matrices, so a setter
    // that did not mirror would leave Translation(4, 5, 6) here.
    device.GetStereoMatrix(kStereoEyeRight, kStereoMatrixView, out);
    EXPECT_TRUE(SameBits(out, Translation(7, 8, 9)));
}

TEST_F(StereoTest, RefusesUnsupportedMatrixTypesAndEyesWithOneMessageEachAndStoresNothing)
{
    // Gives the left eye a known view that differs from the Translation(9, 9, 9) offered below, so
    // a refused call that stored anyway would be seen.
    device.SetStereoMatrix(kStereoEyeLeft, kStereoMatrixView, Translation(1, 1, 1));
    struct Case
    {
        int32_t eye;
        int32_t type;
        // The exact messages in order. A bad type passes the eye check and reports twice, first as
        // unsupported and then as invalid; a bad eye is turned away at once with the second
        // message only.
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
        // A new capture for each row keeps the messages of earlier rows out of the comparison.
        LogCapture log;
        device.SetStereoMatrix(c.eye, c.type, Translation(9, 9, 9));
        std::vector<std::string> messages;
        for (const CapturedLogEntry& entry : log.GetEntries())
            messages.push_back(entry.message.c_str());
        EXPECT_EQ(messages, c.messages);
        Matrix4x4f out;
        // Reads back every readable type of both eyes, including the derived view-projection,
        // because a refused matrix could also have landed in a slot other than the one addressed.
        for (int32_t eye : {kStereoEyeLeft, kStereoEyeRight})
            for (int32_t type : {0, 1, 3, 4, 5, 16, 17})
            {
                device.GetStereoMatrix(eye, type, out);
                EXPECT_FALSE(SameBits(out, Translation(9, 9, 9))) << eye << " " << type;
            }
    }

    LogCapture log;
    Matrix4x4f untouched = Translation(3, 3, 3);
    // One read with an unsupported type and one with a bad eye. Each logs a single error and must
    // leave the caller's matrix as it was, which the last check of this test confirms.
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
    // The second save holds left view 5 and right camera-to-world 2. Only the value 6 set
    // afterwards is newer than it.
    device.PushStereoState();
    device.SetStereoMatrix(kStereoEyeRight, kStereoMatrixCameraToWorld, Translation(6, 0, 0));
    EXPECT_EQ(device.GetStereoSupport().GetSavedStateCount(), 2u);

    Matrix4x4f out;
    // Pops run newest first. This one brings back 2 for the right eye and keeps 5 for the left;
    // the next one brings back the left eye's 1 and empties the stack.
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
    // Inputs of IsEyeInMask with the expected answer. In double-wide, stereoFlag picks the right
    // eye and perEyeFlag swaps to the other one; the object is drawn if the resulting eye's bit is
    // in the mask.
    struct Case
    {
        int32_t mode;
        bool stereoFlag;
        uint32_t mask;
        bool perEyeFlag;
        bool drawn;
    };
    // Outside double-wide the answer is true even with mask 0. In double-wide, flags (false, true)
    // with mask 2 go from left to right, whose bit is 2, so it is drawn; with mask 1 the same
    // flags give false.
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

// Uses a bare object without a device, so it shows what the constructor alone sets up: the shared
// implementation, eye 2, and identity matrices.
TEST(StereoSupportExt, StartsWithTheSharedDoNothingImplementationAndNoEye)
{
    StereoSupportExt stereo;
    EXPECT_EQ(&stereo.GetImplementation(), &GetDefaultGfxDeviceImpl());
    EXPECT_EQ(stereo.GetCurrentEye(), kStereoEyeNone);
    EXPECT_FALSE(stereo.IsStereoActive());
    RecordingStereoImpl impl;
    stereo.SetImplementation(&impl);
    EXPECT_EQ(&stereo.GetImplementation(), &impl);
    // Null puts the shared implementation back. It also ends the use of the local recorder, which
    // is destroyed before the stereo object because it was declared after it.
    stereo.SetImplementation(nullptr);
    EXPECT_EQ(&stereo.GetImplementation(), &GetDefaultGfxDeviceImpl());
    Matrix4x4f out;
    stereo.GetStereoMatrix(kStereoEyeRight, kStereoMatrixCameraProjection, out);
    EXPECT_TRUE(SameBits(out, Matrix4x4f::Identity));
}
// The 64 bytes of a matrix in the form the recorder stores them, so uploads and block contents can
// be compared directly.
std::vector<uint8_t> BytesOf(const Matrix4x4f& m)
{
    return RecordingStereoImpl::Bytes(m.m_Data, sizeof(m.m_Data));
}

TEST_F(StereoTest, InitializingCreatesBothBlocksWithTheEyesScaleOffsetsAndStartsWithBothEyesAndNoMode)
{
    // A second recorder, because the fixture's one already holds the four creations from SetUp.
    RecordingStereoImpl fresh;
    // Mode and mask are first moved away from off and both eyes, so the checks at the end prove
    // that Initialize resets them.
    device.SetStereoRenderMode(kStereoRenderModeDoubleWide);
    device.SetStereoEyeMask(kStereoEyeMaskLeft);
    device.GetStereoSupport().Initialize(device, &fresh);
    ASSERT_EQ(fresh.created.size(), 4u);
    // The last 64 bytes of a block: two camera positions, still zero, then a scale-offset per eye.
    // The single-view block has scale 1 and offset 0 for both.
    const float single[4][4] = {{}, {}, {1, 1, 0, 0}, {1, 1, 0, 0}};
    // Each eye has scale 0.5 in x, and the right one also has offset 0.5, matching the left and
    // right halves of a double-wide target.
    const float eyes[4][4] = {{}, {}, {0.5f, 1, 0, 0}, {0.5f, 1, 0.5f, 0}};
    for (int32_t buffer : {0, 1})
    {
        SCOPED_TRACE(buffer);
        EXPECT_EQ(fresh.created[buffer].buffer, buffer);
        ASSERT_EQ(fresh.created[buffer].bytes.size(), 1088u);
        // The vectors start at byte 1024, after sixteen matrices of 64 bytes, and fill the block
        // up to 1088.
        EXPECT_EQ(std::memcmp(fresh.created[buffer].bytes.data() + 1024, buffer == 0 ? single : eyes, 64), 0);
    }
    // The eye-index buffers: eye 0's and eye 1's index, 16 bytes each.
    EXPECT_EQ(fresh.created[2].bytes.size(), 16u);
    float index = 0.0f;
    // Only the first float of the 16 bytes carries the eye index that is checked. It is copied out
    // because the recorder holds raw bytes.
    std::memcpy(&index, fresh.created[3].bytes.data(), sizeof(index));
    EXPECT_EQ(index, 1.0f);
    EXPECT_EQ(device.GetStereoRenderMode(), kStereoRenderModeOff);
    EXPECT_EQ(device.GetStereoEyeMask(), static_cast<uint32_t>(kStereoEyeMaskBoth));
    EXPECT_EQ(device.GetStereoSupport().GetCurrentEye(), kStereoEyeNone);
}

// Each matrix type lands in its eye's block (eye 2: buffer 0, eyes 0 and 1: buffer 1) at its offsets,
// uploaded 64 or 16 bytes at a time; refused types write nothing.
TEST_F(StereoTest, WritesEachMatrixTypeIntoItsEyesBlockAtItsOffsets)
{
    struct Expected
    {
        int32_t buffer;
        uint32_t offset;
        size_t size;
    };
    struct Case
    {
        int32_t eye;
        int32_t type;
        // The uploads in the order they must happen; an empty list marks a refused type.
        std::vector<Expected> writes;
    };
    // An offset is the type's base plus 64 for eye 1, and plus 16 for its camera position: the
    // right eye's camera-to-world goes to 896 + 64 = 960 and its position to 1024 + 16 = 1040. Eye
    // 2 uses eye 0's offsets in buffer 0.
    const Case cases[] = {
        {0, kStereoMatrixProjection, {{1, 0, 64}}},
        {1, kStereoMatrixProjection, {{1, 64, 64}}},
        {2, kStereoMatrixProjection, {{0, 0, 64}}},
        // The view, its inverse, the block's view-projection, then the rederived view-projection.
        {0, kStereoMatrixView, {{1, 128, 64}, {1, 256, 64}, {1, 384, 64}, {1, 384, 64}}},
        {1, kStereoMatrixView, {{1, 192, 64}, {1, 320, 64}, {1, 448, 64}, {1, 448, 64}}},
        {2, kStereoMatrixView, {{0, 128, 64}, {0, 256, 64}, {0, 384, 64}, {0, 384, 64}}},
        {0, kStereoMatrixCameraProjection, {{1, 512, 64}}},
        {1, kStereoMatrixCameraProjection, {{1, 576, 64}}},
        {0, kStereoMatrixCameraInvProjection, {{1, 640, 64}}},
        {1, kStereoMatrixCameraInvProjection, {{1, 704, 64}}},
        {0, kStereoMatrixWorldToCamera, {{1, 768, 64}}},
        {1, kStereoMatrixWorldToCamera, {{1, 832, 64}}},
        {2, kStereoMatrixWorldToCamera, {{0, 768, 64}}},
        {0, kStereoMatrixCameraToWorld, {{1, 896, 64}, {1, 1024, 16}}},
        {1, kStereoMatrixCameraToWorld, {{1, 960, 64}, {1, 1040, 16}}},
        {2, kStereoMatrixCameraToWorld, {{0, 896, 64}, {0, 1024, 16}}},
        {0, 2, {}},
        {1, 6, {}},
        {0, kStereoMatrixViewProjection, {}},
    };
    device.SetStereoMatrix(kStereoEyeRight, kStereoMatrixProjection, Perspective());
    const Matrix4x4f m = Translation(3.0f, 4.0f, 5.0f);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "eye " << c.eye << " type " << c.type);
        impl.writes.clear();
        LogCapture log;
        device.SetStereoMatrix(c.eye, c.type, m);
        ASSERT_EQ(impl.writes.size(), c.writes.size());
        // Exactly the rows without uploads must log something, so a type can be neither refused
        // silently nor accepted with an error.
        EXPECT_EQ(log.GetEntries().empty(), !c.writes.empty());
        for (size_t i = 0; i < c.writes.size(); ++i)
        {
            EXPECT_EQ(impl.writes[i].buffer, c.writes[i].buffer) << i;
            EXPECT_EQ(impl.writes[i].offset, c.writes[i].offset) << i;
            EXPECT_EQ(impl.writes[i].bytes.size(), c.writes[i].size) << i;
        }
        const StereoSupportExt& stereo = device.GetStereoSupport();
        if (c.writes.empty())
            continue;
        // The first write is the matrix itself (a projection converted for the device), and the
        // block holds what was uploaded.
        Matrix4x4f first = m;
        // For a projection the shaders get the converted matrix, while the other types are
        // uploaded as given.
        if (c.type == kStereoMatrixProjection)
            device.CalculateDeviceProjectionMatrix(first, false, false);
        EXPECT_EQ(impl.writes[0].bytes, BytesOf(first));
        EXPECT_EQ(BytesOf(stereo.GetBlockMatrix(c.writes[0].buffer, c.writes[0].offset)), BytesOf(first));
        if (c.type == kStereoMatrixCameraToWorld)
        {
            // The camera position is the translation part of the camera-to-world matrix, with 1 as
            // its fourth component.
            const float position[4] = {3.0f, 4.0f, 5.0f, 1.0f};
            EXPECT_EQ(impl.writes[1].bytes, RecordingStereoImpl::Bytes(position, sizeof(position)));
        }
        if (c.type == kStereoMatrixView)
        {
            // The block's view-projection: the block's projection x the view.
            Matrix4x4f viewProjection = stereo.GetBlockMatrix(c.writes[0].buffer, c.writes[0].offset - 128);
            // The projection lies 128 bytes before the view for either eye: 128 - 128 = 0 for eye
            // 0 and 192 - 128 = 64 for eye 1. It is read from the block itself because earlier
            // rows have already replaced the projections.
            viewProjection *= m;
            EXPECT_EQ(impl.writes[3].bytes, BytesOf(viewProjection));
            EXPECT_EQ(BytesOf(stereo.GetBlockMatrix(c.writes[3].buffer, c.writes[3].offset)), BytesOf(viewProjection));
            // The inverse of a translation is the opposite translation, so the expected value
            // needs no general matrix inversion.
            Matrix4x4f inverse = Translation(-3.0f, -4.0f, -5.0f);
            EXPECT_EQ(impl.writes[1].bytes, BytesOf(inverse));
        }
    }
}

TEST_F(StereoTest, RestoringPutsTheSavedStereoBlockBackIntoBufferOneWhole)
{
    device.SetStereoMatrix(kStereoEyeLeft, kStereoMatrixView, Translation(1, 0, 0));
    device.SetStereoMatrix(kStereoEyeRight, kStereoMatrixCameraToWorld, Translation(2, 0, 0));
    // Taken as a byte copy, because GetBlockMatrix returns a reference into the live block, which
    // the next setter changes.
    const std::vector<uint8_t> savedView = BytesOf(device.GetStereoSupport().GetBlockMatrix(1, 128));
    device.PushStereoState();
    device.SetStereoMatrix(kStereoEyeLeft, kStereoMatrixView, Translation(5, 0, 0));
    // Stereo is not active here, so eye 2's view goes to buffer 0 alone. It changes the
    // single-view block after the save, which lets the last check show that the restore leaves
    // that block as it is.
    device.SetStereoMatrix(kStereoEyeNone, kStereoMatrixView, Translation(6, 0, 0));
    // Makes sure the block really moved away from the saved view; otherwise finding the saved view
    // after the pop would prove nothing.
    EXPECT_NE(BytesOf(device.GetStereoSupport().GetBlockMatrix(1, 128)), savedView);
    impl.writes.clear();
    device.PopStereoState();
    ASSERT_EQ(impl.replaced.size(), 1u);
    EXPECT_EQ(impl.replaced[0].buffer, 1);
    EXPECT_TRUE(impl.writes.empty()) << "one whole replacement, no partial writes";
    const std::vector<uint8_t>& block = impl.replaced[0].bytes;
    // Bytes 128 to 192 are the left eye's view, and 960 to 1024 the right eye's camera-to-world,
    // so one matrix of each eye is checked in the uploaded block.
    EXPECT_EQ(std::vector<uint8_t>(block.begin() + 128, block.begin() + 192), savedView);
    EXPECT_EQ(std::vector<uint8_t>(block.begin() + 960, block.begin() + 1024), BytesOf(Translation(2, 0, 0)));
    // The block kept in memory must match the uploaded one, since later products and partial
    // uploads are built from it.
    EXPECT_EQ(BytesOf(device.GetStereoSupport().GetBlockMatrix(1, 128)), savedView);
    // The single-view block is not part of the save.
    EXPECT_EQ(BytesOf(device.GetStereoSupport().GetBlockMatrix(0, 128)), BytesOf(Translation(6, 0, 0)));
}

// The per-draw hooks by mode and eye mask: which eyes are drawn into which viewports, with doubled
// instances or a collapsed eye.
TEST_F(StereoTest, DrawsTheEyesOfTheMaskPerSinglePassMode)
{
    using Call = RecordingStereoImpl::Call;
    const RectInt none;
    struct Case
    {
        int32_t mode;
        uint32_t mask;
        std::vector<Call> calls;
        std::vector<uint32_t> zeroed; // stereo-block offsets written as zero for the draw
        int32_t eyeAfter;
    };
    // In double-wide with mask 3, eye 0 draws, then the switch applies the right viewport and
    // buffers before eye 1 draws, and eye 1 stays current. With mask 2 eye 0 is bound first all
    // the same, but only eye 1 draws. An unknown mode, 5, still binds but draws nothing.
    const Case cases[] = {
        {kStereoRenderModeDoubleWide, 3,
         {{"bind 0", none}, {"draw", none}, {"viewport", kRightViewport}, {"bind 1 if changed", none}, {"draw", none}},
         {},
         kStereoEyeRight},
        {kStereoRenderModeDoubleWide, 1, {{"bind 0", none}, {"draw", none}}, {}, kStereoEyeLeft},
        {kStereoRenderModeDoubleWide,
         2,
         {{"bind 0", none}, {"viewport", kRightViewport}, {"bind 1 if changed", none}, {"draw", none}},
         {},
         kStereoEyeRight},
        {kStereoRenderModeInstanced, 3, {{"bind 0", none}, {"draw doubled", none}}, {}, kStereoEyeLeft},
        // The masked-out eye collapses: the right one draws nothing, its real matrices return after.
        {kStereoRenderModeInstanced, 1, {{"bind 0", none}, {"draw", none}}, {64, 448}, kStereoEyeLeft},
        {kStereoRenderModeInstanced,
         2,
         {{"viewport", kRightViewport}, {"bind 0", none}, {"draw doubled", none}, {"viewport", kLeftViewport}},
         {0, 384},
         kStereoEyeLeft},
        {kStereoRenderModeMultiview, 3, {{"bind 0", none}, {"draw", none}}, {}, kStereoEyeLeft},
        {kStereoRenderModeOff, 3, {{"bind 2", none}, {"draw", none}}, {}, kStereoEyeNone},
        {5, 3, {{"bind 0", none}}, {}, kStereoEyeLeft},
    };
    // Gives both eyes non-zero projections and view-projections, so the upload that restores an
    // eye can't be mistaken for the one that collapses it.
    for (int32_t eye : {kStereoEyeLeft, kStereoEyeRight})
    {
        device.SetStereoMatrix(eye, kStereoMatrixProjection, Perspective());
        device.SetStereoMatrix(eye, kStereoMatrixView, Translation(1, 2, 3));
    }
    StereoSupportExt& stereo = device.GetStereoSupport();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " mask " << c.mask);
        // A double-wide row can end with the right eye current, and setting the mode already in
        // force does nothing. Going through off makes eye 0 current again for each row.
        device.SetStereoRenderMode(kStereoRenderModeOff);
        device.SetStereoRenderMode(c.mode);
        device.SetStereoEyeMask(c.mask);
        impl.calls.clear();
        impl.writes.clear();
        bool doublingDuringDraw = true;
        stereo.BeforeDraw();
        // Has to be read between the two hooks, because AfterDraw switches doubling on again.
        doublingDuringDraw = stereo.IsInstanceDoubling();
        stereo.DrawBuffers();
        stereo.AfterDraw();
        EXPECT_EQ(impl.calls, c.calls);
        EXPECT_EQ(stereo.GetCurrentEye(), c.eyeAfter);
        // Doubling stops only for instanced drawing of the left eye alone. For the right eye alone
        // the instances are still doubled, and the left eye's zeroed matrices make its copies
        // vanish.
        EXPECT_EQ(doublingDuringDraw, !(c.mode == kStereoRenderModeInstanced && c.mask == 1));
        EXPECT_TRUE(stereo.IsInstanceDoubling()) << "doubling again after the draw";
        Matrix4x4f zero;
        zero.SetZero();
        std::vector<uint32_t> zeroed;
        // Keeps the buffer 1 writes whose 64 bytes are all zero. A 16-byte write can't match, as
        // vectors of different length are never equal.
        for (const RecordingStereoImpl::Write& w : impl.writes)
            if (w.buffer == 1 && w.bytes == BytesOf(zero))
                zeroed.push_back(w.offset);
        EXPECT_EQ(zeroed, c.zeroed);
        // After the draw the collapsed eye's real projection is uploaded again.
        if (!c.zeroed.empty())
        {
            // Two zero writes before the draw and two real ones after it, each pair being the
            // projection and then the view-projection. For the right eye the offsets are 64, 448,
            // 64, 448.
            ASSERT_EQ(impl.writes.size(), 4u);
            EXPECT_EQ(impl.writes[2].offset, c.zeroed[0]);
            // Only the constant buffer receives the zeros. The block in memory keeps the real
            // matrices, which is where the restoring upload takes them from.
            EXPECT_EQ(impl.writes[2].bytes, BytesOf(stereo.GetBlockMatrix(1, c.zeroed[0])));
        }
    }
}

TEST_F(StereoTest, InvertingTheProjectionFlipsEachEyesProjectionInSinglePassModes)
{
    device.SetStereoMatrix(kStereoEyeLeft, kStereoMatrixProjection, Perspective());
    device.SetStereoMatrix(kStereoEyeRight, kStereoMatrixProjection, Perspective());
    device.SetStereoMatrix(kStereoEyeRight, kStereoMatrixView, Translation(1, 2, 3));
    // Row 1 negated in columns 1 to 3, as the device flips its own.
    Matrix4x4f flipped = Perspective();
    device.CalculateDeviceProjectionMatrix(flipped, false, false);
    // The matrix is stored by columns, so row 1 of column c is element 4c + 1: 5, 9 and 13 for
    // columns 1 to 3.
    for (int i : {5, 9, 13})
        flipped.m_Data[i] = -flipped.m_Data[i];
    // Off comes first because it must leave the eyes alone; the double-wide pass then starts from
    // unflipped eye projections.
    for (int32_t mode : {kStereoRenderModeOff, kStereoRenderModeDoubleWide})
    {
        SCOPED_TRACE(mode);
        device.SetStereoRenderMode(mode);
        impl.writes.clear();
        device.SetInvertProjectionMatrix(true);
        std::vector<std::pair<int32_t, uint32_t>> offsets;
        for (const RecordingStereoImpl::Write& w : impl.writes)
            offsets.emplace_back(w.buffer, w.offset);
        using P = std::pair<int32_t, uint32_t>;
        if (mode == kStereoRenderModeOff)
        {
            // With the mode off, only the device's own projection and view-projection are
            // uploaded, both to buffer 0.
            EXPECT_EQ(offsets, (std::vector<P>{{0, 0}, {0, 384}}));
            EXPECT_FALSE(SameBits(device.GetStereoSupport().GetStereoDeviceProjectionMatrix(1), flipped));
        }
        else
        {
            // After the same two single-view uploads, each eye sends its projection and then its
            // view-projection, with eye 0 finished before eye 1.
            EXPECT_EQ(offsets, (std::vector<P>{{0, 0}, {0, 384}, {1, 0}, {1, 384}, {1, 64}, {1, 448}}));
            EXPECT_TRUE(SameBits(device.GetStereoSupport().GetBlockMatrix(1, 64), flipped));
            // The flip has to reach the stored matrix as well as the block. The view-projections
            // are rederived from each, and the two copies would drift apart otherwise.
            EXPECT_TRUE(SameBits(device.GetStereoSupport().GetStereoDeviceProjectionMatrix(1), flipped));
            Matrix4x4f viewProjection = flipped;
            viewProjection *= Translation(1, 2, 3);
            EXPECT_TRUE(SameBits(device.GetStereoViewProjectionMatrix(1), viewProjection));
            EXPECT_TRUE(SameBits(device.GetStereoSupport().GetBlockMatrix(1, 448), viewProjection));
        }
        // The mode goes off before the inversion is cleared, so clearing it takes the path that
        // touches only buffer 0, and the next pass starts with an uninverted device.
        device.SetStereoRenderMode(kStereoRenderModeOff);
        device.SetInvertProjectionMatrix(false);
    }
}
} // namespace StereoSupportExtTests
