// The device's matrices in its clip space, the inverted projection, the built-in parameters they
// feed and the saved built-in state, on the null device.
#include "Runtime/GfxDevice/GfxDevice.h"

#include "Runtime/GfxDevice/GfxViewProjectionScope.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDeviceNull/GfxDeviceNull.h"
#include "Runtime/Math/MatrixInverse.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

namespace GfxDeviceBuiltinMatricesTests
{
// The null device, recording the mirroring flag the world setter passes on.
class FlipRecordingDevice : public GfxDeviceNull
{
public:
    // Records the flag and then passes it on, so the device's own handling still takes place.
    void SetNegativeScaleFlip(bool enable) override
    {
        flips.push_back(enable);
        GfxDeviceNull::SetNegativeScaleFlip(enable);
    }
    std::vector<bool> flips;
};

// Every test starts from the null capabilities; a test sets the two clip-space capabilities it
// needs.
class BuiltinMatricesTest : public testing::Test
{
protected:
    void SetUp() override { device.Start(); }
    // The capabilities are global, so values set by one test would otherwise reach the next.
    void TearDown() override { GetGraphicsCaps().Reset(); }
    // Tests call this before they set a projection, because the setter converts the matrix by the
    // capabilities in force at that moment.
    static void SetClipSpaceCaps(bool keepClipSpace, bool reversedZ)
    {
        GetGraphicsCaps().m_KeepsDeviceClipSpace = keepClipSpace;
        GetGraphicsCaps().m_UsesReverseZ = reversedZ;
    }
    // Clears the built-in, matrix, state and world-view marks, so that a mark seen afterwards
    // comes from the call under test.
    void ClearChangeMarks()
    {
        device.ClearBuiltinParamsChanged();
        device.ClearMatrixChangedBits();
        device.ClearStateChanged();
        device.GetWorldViewMatrix(); // computes the product, clearing its flag
    }
    FlipRecordingDevice device;
};

// Compares bits and not values: 0.0 and -0.0 count as different, and a NaN equals an identical
// NaN.
bool SameBits(const Matrix4x4f& a, const Matrix4x4f& b)
{
    return std::memcmp(a.m_Data, b.m_Data, sizeof(a.m_Data)) == 0;
}

::testing::AssertionResult MatrixIs(const Matrix4x4f& actual, const float (&expected)[16])
{
    // An exact comparison is right here, since the expected values are whole numbers and halves,
    // which a float holds without rounding. The first element that differs is reported.
    for (int i = 0; i < 16; ++i)
        if (actual.m_Data[i] != expected[i])
            return ::testing::AssertionFailure()
                   << "element " << i << " is " << actual.m_Data[i] << ", expected " << expected[i];
    return ::testing::AssertionSuccess();
}

// Element i is i + 1, so every row can be told apart: row 1 holds 2, 6, 10, 14; row 2 3, 7, 11, 15;
// row 3 4, 8, 12, 16.
Matrix4x4f CountingMatrix()
{
    Matrix4x4f matrix;
    for (int i = 0; i < 16; ++i)
        matrix.m_Data[i] = static_cast<float>(i + 1);
    return matrix;
}

// A 60 degree field of view with near plane 0.5 and far plane 100, the two distances the depth
// cases use.
Matrix4x4f Perspective()
{
    Matrix4x4f matrix;
    matrix.SetPerspective(60.0f, 1.5f, 0.5f, 100.0f);
    return matrix;
}

// Treats v as a column vector. Get(row, column) reads element row + 4 * column, so row 1 is made
// of elements 1, 5, 9 and 13.
Vector4f Transform(const Matrix4x4f& m, const Vector4f& v)
{
    Vector4f out;
    for (int row = 0; row < 4; ++row)
        out[row] = m.Get(row, 0) * v.x + m.Get(row, 1) * v.y + m.Get(row, 2) * v.z + m.Get(row, 3) * v.w;
    return out;
}

TEST_F(BuiltinMatricesTest, ConvertsProjectionsToTheDeviceClipSpaceByBothFlagsAndReversedDepth)
{
    struct Case
    {
        bool keepClipSpace;
        bool flipY;
        bool reversedZ;
        float expected[16];
    };
    const Case cases[] = {
        // Kept clip space: only reversed depth negates row 2; flip-Y is the inverted projection's.
        {true, false, false, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}},
        {true, true, false, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}},
        {true, false, true, {1, 2, -3, 4, 5, 6, -7, 8, 9, 10, -11, 12, 13, 14, -15, 16}},
        {true, true, true, {1, 2, -3, 4, 5, 6, -7, 8, 9, 10, -11, 12, 13, 14, -15, 16}},
        // Depth -1..1 to 0..1: row 2 := 0.5 row 2 + 0.5 row 3 (-0.5 row 2 with reversed depth).
        {false, false, false, {1, 2, 3.5f, 4, 5, 6, 7.5f, 8, 9, 10, 11.5f, 12, 13, 14, 15.5f, 16}},
        {false, true, false, {1, -2, 3.5f, 4, 5, -6, 7.5f, 8, 9, -10, 11.5f, 12, 13, -14, 15.5f, 16}},
        {false, false, true, {1, 2, 0.5f, 4, 5, 6, 0.5f, 8, 9, 10, 0.5f, 12, 13, 14, 0.5f, 16}},
        {false, true, true, {1, -2, 0.5f, 4, 5, -6, 0.5f, 8, 9, -10, 0.5f, 12, 13, -14, 0.5f, 16}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "keep " << c.keepClipSpace << " flipY " << c.flipY << " reversedZ "
                                        << c.reversedZ);
        // The capability stays false even in the kept cases, so the result must follow the
        // argument passed to the method and not the global value.
        SetClipSpaceCaps(false, c.reversedZ);
        Matrix4x4f matrix = CountingMatrix();
        device.CalculateDeviceProjectionMatrix(matrix, c.keepClipSpace, c.flipY);
        EXPECT_TRUE(MatrixIs(matrix, c.expected));
    }
}

// Checks the conversion by its effect on points. With the identity, z = -1 and w = 1, reversed
// depth outside the kept clip space gives -0.5 * -1 + 0.5 * 1 = 1, while z = 1 gives -0.5 + 0.5 =
// 0. The perspective looks down negative z, so its near plane lies at z = -0.5 and its far plane
// at -100.
TEST_F(BuiltinMatricesTest, MapsClipDepthByTheCapabilitiesWhenAProjectionIsSet)
{
    // Identity: clip depth is the point's z. The perspective: the near and far planes.
    const Matrix4x4f identity;
    struct Case
    {
        bool keepClipSpace;
        bool reversedZ;
        Matrix4x4f projection;
        Vector4f point;
        float depth; // z / w in the device's clip space
    };
    const Case cases[] = {
        {false, true, identity, Vector4f(0, 0, -1, 1), 1.0f},
        {false, true, identity, Vector4f(0, 0, 1, 1), 0.0f},
        {false, false, identity, Vector4f(0, 0, -1, 1), 0.0f},
        {false, false, identity, Vector4f(0, 0, 1, 1), 1.0f},
        {true, false, identity, Vector4f(0, 0, -1, 1), -1.0f},
        {true, true, identity, Vector4f(0, 0, -1, 1), 1.0f},
        {true, true, identity, Vector4f(0, 0, 1, 1), -1.0f},
        {false, true, Perspective(), Vector4f(0, 0, -0.5f, 1), 1.0f},
        {false, true, Perspective(), Vector4f(0, 0, -100.0f, 1), 0.0f},
        {false, false, Perspective(), Vector4f(0, 0, -0.5f, 1), 0.0f},
        {false, false, Perspective(), Vector4f(0, 0, -100.0f, 1), 1.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "keep " << c.keepClipSpace << " reversedZ " << c.reversedZ << " z "
                                        << c.point.z);
        SetClipSpaceCaps(c.keepClipSpace, c.reversedZ);
        // Has to follow the capabilities, which are read when the projection is set.
        device.SetProjectionMatrix(c.projection);
        const Vector4f clip = Transform(device.GetDeviceProjectionMatrix(), c.point);
        // A tolerance is needed because the perspective matrix and the division by w round.
        EXPECT_NEAR(clip.z / clip.w, c.depth, 1e-4f);
        EXPECT_TRUE(SameBits(device.GetProjectionMatrix(), c.projection)); // kept as the caller set it
        // The same conversion done by hand. The setter has to give identical bits, and the
        // shader's projection parameter has to hold that same device matrix.
        Matrix4x4f expected = c.projection;
        device.CalculateDeviceProjectionMatrix(expected, c.keepClipSpace, false);
        EXPECT_TRUE(SameBits(device.GetDeviceProjectionMatrix(), expected));
        EXPECT_TRUE(SameBits(device.GetBuiltinParamMatrix(kShaderMatProj), expected));
    }
}

TEST_F(BuiltinMatricesTest, InvertsTheProjectionOnceAndRestoresItBitForBitWhenSwitchedBack)
{
    for (bool keepClipSpace : {false, true})
    {
        SCOPED_TRACE(testing::Message() << "keep " << keepClipSpace);
        SetClipSpaceCaps(keepClipSpace, false);
        Matrix4x4f projection = Perspective();
        projection.Get(1, 0) = 0.25f; // element 1 stays when the projection is inverted
        // This is element 9, which a symmetric perspective leaves at zero; with a real value in it
        // the change of sign can be seen.
        projection.Get(1, 2) = 0.125f;
        Matrix4x4f view;
        view.SetTranslate(Vector3f(1.0f, -2.0f, -5.0f));
        device.SetProjectionMatrix(projection);
        device.SetViewMatrix(view);
        // Kept to prove later that switching back restores the same bits and not just close
        // values.
        const Matrix4x4f before = device.GetDeviceProjectionMatrix();
        const Matrix4x4f viewProjectionBefore = device.GetBuiltinParamMatrix(kShaderMatViewProj);
        EXPECT_EQ(device.GetBuiltinParamVector(kShaderVecProjectionParams).x, 1.0f);

        device.SetInvertProjectionMatrix(true);
        // Inverting negates elements 5, 9 and 13 of row 1 and leaves element 1 alone. A zero among
        // them becomes -0.0, which SameBits tells from 0.0, so the expected matrix has to be
        // negated in the same way.
        Matrix4x4f inverted = before;
        inverted[5] = -inverted[5];
        inverted[9] = -inverted[9];
        inverted[13] = -inverted[13];
        EXPECT_TRUE(SameBits(device.GetDeviceProjectionMatrix(), inverted));
        EXPECT_EQ(device.GetDeviceProjectionMatrix()[1], 0.25f);
        EXPECT_EQ(device.GetBuiltinParamVector(kShaderVecProjectionParams).x, -1.0f);
        // The view-projection is recomputed at once when the projection is inverted: device
        // projection times view, multiplied in the same order here so that the rounding matches.
        Matrix4x4f viewProjection = inverted;
        viewProjection *= view;
        EXPECT_TRUE(SameBits(device.GetBuiltinParamMatrix(kShaderMatViewProj), viewProjection));
        EXPECT_TRUE(device.GetInvertProjectionMatrix());

        // Marks left by the first call would hide whether the repeated one sets any.
        ClearChangeMarks();
        device.SetInvertProjectionMatrix(true); // the second time changes nothing
        EXPECT_TRUE(SameBits(device.GetDeviceProjectionMatrix(), inverted));
        EXPECT_FALSE(device.AreBuiltinParamsChanged());
        EXPECT_FALSE(device.IsStateChanged());
        EXPECT_EQ(device.GetMatrixChangedBits(), 0u);

        // Negating the same elements again gives back the exact bits, so no saved copy is needed
        // to explain the match.
        device.SetInvertProjectionMatrix(false);
        EXPECT_TRUE(SameBits(device.GetDeviceProjectionMatrix(), before));
        EXPECT_TRUE(SameBits(device.GetBuiltinParamMatrix(kShaderMatViewProj), viewProjectionBefore));
        EXPECT_EQ(device.GetBuiltinParamVector(kShaderVecProjectionParams).x, 1.0f);
        EXPECT_TRUE(SameBits(device.GetProjectionMatrix(), projection)); // the caller's is never flipped
    }
}

TEST_F(BuiltinMatricesTest, FlipsProjectionsSetWhileInvertedOnlyOutsideTheKeptClipSpace)
{
    for (bool keepClipSpace : {false, true})
    {
        SCOPED_TRACE(testing::Message() << "keep " << keepClipSpace);
        SetClipSpaceCaps(keepClipSpace, false);
        // Inverted before the projection is set, unlike the test above, so here the setter itself
        // has to take the flag into account.
        device.SetInvertProjectionMatrix(true);
        device.SetProjectionMatrix(CountingMatrix());
        Matrix4x4f expected = CountingMatrix();
        device.CalculateDeviceProjectionMatrix(expected, keepClipSpace, true);
        EXPECT_TRUE(SameBits(device.GetDeviceProjectionMatrix(), expected));
        // Outside the kept clip space the flip negates the whole of row 1, element 1 included, so
        // 2 becomes -2. In the kept clip space the setter leaves the row as it was given.
        EXPECT_EQ(device.GetDeviceProjectionMatrix()[1], keepClipSpace ? 2.0f : -2.0f);
        // Both passes share one device, so the flag is switched off before the next pass.
        device.SetInvertProjectionMatrix(false);
    }
}

// Checks which matrices follow a new view at once and which wait. The view setter refreshes the
// inverse view and the view-projection and resets the world; a new projection leaves the old
// view-projection in place until it is updated.
TEST_F(BuiltinMatricesTest, DerivesTheInverseViewViewProjectionAndWorldViewFromTheView)
{
    device.SetProjectionMatrix(Perspective());
    Matrix4x4f world;
    world.SetTranslate(Vector3f(4.0f, 5.0f, 6.0f));
    // Set before the view on purpose: the view setter has to replace this world with the identity.
    device.SetWorldMatrix(world);
    Matrix4x4f view;
    // The quaternion is a turn of 45 degrees about y, its parts being the sine and cosine of 22.5
    // degrees.
    view.SetTRInverse(Vector3f(1.0f, 2.0f, 10.0f), Quaternionf(0.0f, 0.38268343f, 0.0f, 0.92387953f));
    device.SetViewMatrix(view);

    // A new view resets the world, so the world-view is the view itself.
    EXPECT_TRUE(SameBits(device.GetWorldMatrix(), Matrix4x4f::Identity));
    EXPECT_TRUE(SameBits(device.GetWorldViewMatrix(), view));
    EXPECT_TRUE(SameBits(device.GetViewMatrix(), view));
    EXPECT_TRUE(SameBits(device.GetBuiltinParamMatrix(kShaderMatView), view));
    Matrix4x4f inverse;
    ASSERT_TRUE(InvertAffineMatrix(view, &inverse));
    EXPECT_TRUE(SameBits(device.GetBuiltinParamMatrix(kShaderMatInvView), inverse));
    Matrix4x4f viewProjection = device.GetDeviceProjectionMatrix();
    viewProjection *= view;
    EXPECT_TRUE(SameBits(device.GetBuiltinParamMatrix(kShaderMatViewProj), viewProjection));

    // The world-view follows a later world; the view-projection waits for its update after a
    // projection.
    device.SetWorldMatrix(world);
    // View times world, in this order; the reverse product would place the translation
    // differently.
    Matrix4x4f worldView = view;
    worldView *= world;
    EXPECT_TRUE(SameBits(device.GetWorldViewMatrix(), worldView));
    Matrix4x4f ortho;
    ortho.SetOrtho(-1.0f, 1.0f, -1.0f, 1.0f, 0.1f, 10.0f);
    device.SetProjectionMatrix(ortho);
    // Still the product with the perspective, although the projection is already the orthographic
    // one.
    EXPECT_TRUE(SameBits(device.GetBuiltinParamMatrix(kShaderMatViewProj), viewProjection));
    device.UpdateViewProjectionMatrix();
    viewProjection = device.GetDeviceProjectionMatrix();
    viewProjection *= view;
    EXPECT_TRUE(SameBits(device.GetBuiltinParamMatrix(kShaderMatViewProj), viewProjection));
}

// A pass drawing with its own view and projection leaves the caller's view, projection, device
// projection and view-projection as they were, on leaving the scope or at an early restore (after
// which leaving the scope changes nothing more).
TEST_F(BuiltinMatricesTest, TheViewProjectionScopePutsBackBothMatricesAndTheirProduct)
{
    Matrix4x4f view;
    view.SetTRInverse(Vector3f(1.0f, 2.0f, 10.0f), Quaternionf(0.0f, 0.38268343f, 0.0f, 0.92387953f));
    Matrix4x4f passProjection;
    passProjection.SetOrtho(0.0f, 1.0f, 0.0f, 1.0f, -1.0f, 100.0f);
    // A third view, different from both the caller's and the pass's, used to see whether a
    // restored scope acts again when it ends.
    Matrix4x4f callerView;
    callerView.SetTranslate(Vector3f(0.0f, 0.0f, -3.0f));
    for (const bool earlyRestore : {false, true})
    {
        SCOPED_TRACE(earlyRestore ? "early restore" : "scope exit");
        // The projection goes first because the view setter computes the product; in the opposite
        // order the view-projection would still hold the earlier projection.
        device.SetProjectionMatrix(Perspective());
        device.SetViewMatrix(view);
        const Matrix4x4f viewProjection = device.GetBuiltinParamMatrix(kShaderMatViewProj);
        const Matrix4x4f deviceProjection = device.GetDeviceProjectionMatrix();
        auto expectRestored = [&]()
        {
            EXPECT_TRUE(SameBits(device.GetViewMatrix(), view));
            EXPECT_TRUE(SameBits(device.GetProjectionMatrix(), Perspective()));
            EXPECT_TRUE(SameBits(device.GetDeviceProjectionMatrix(), deviceProjection));
            EXPECT_TRUE(SameBits(device.GetBuiltinParamMatrix(kShaderMatViewProj), viewProjection))
                << "the view-projection holds the caller's projection, not the pass's";
        };
        {
            // Saves the caller's matrices when constructed, so it must come before the pass sets
            // its own.
            GfxViewProjectionScope saved(device);
            device.SetViewMatrix(Matrix4x4f::Identity);
            device.SetProjectionMatrix(passProjection);
            // Puts the pass's own product in place, which the restore then has to replace.
            device.UpdateViewProjectionMatrix();
            if (earlyRestore)
            {
                saved.Restore();
                expectRestored();
                // Set after the early restore. If leaving the scope restored a second time, this
                // view would be overwritten.
                device.SetViewMatrix(callerView);
            }
        }
        if (earlyRestore)
            EXPECT_TRUE(SameBits(device.GetViewMatrix(), callerView)) << "a restored scope stays restored";
        else
            expectRestored();
    }
}

// Runs one setter on a clean device and compares the marks it leaves. World setters mark just the
// world-view, a view marks the built-ins, its matrix bit and the world-view, and a projection
// leaves the world-view alone since it is no part of that product.
TEST_F(BuiltinMatricesTest, MarksWhatEachSetterChanged)
{
    const Matrix4x4f matrix = CountingMatrix();
    struct Case
    {
        const char* setter;
        std::function<void(GfxDevice&)> call;
        bool builtinParamsChanged;
        // The exact bits expected, so an extra bit fails the case just as a missing one does.
        uint32_t matrixBits;
        bool worldViewChanged;
        bool stateChanged;
    };
    const Case cases[] = {
        {"SetWorldMatrix", [&](GfxDevice& d) { d.SetWorldMatrix(matrix); }, false, 0, true, false},
        {"SetWorldMatrixAndType", [&](GfxDevice& d) { d.SetWorldMatrixAndType(matrix, 4); }, false, 0, true, false},
        {"SetViewMatrix", [&](GfxDevice& d) { d.SetViewMatrix(matrix); }, true, kGfxViewMatrixChanged, true, false},
        {"SetProjectionMatrix", [&](GfxDevice& d) { d.SetProjectionMatrix(matrix); }, true, kGfxProjectionMatrixChanged,
         false, false},
        {"UpdateViewProjectionMatrix", [](GfxDevice& d) { d.UpdateViewProjectionMatrix(); }, true, 0, false, false},
        {"SetInvertProjectionMatrix", [](GfxDevice& d) { d.SetInvertProjectionMatrix(true); }, true,
         kGfxProjectionMatrixChanged, false, true},
        {"SetSinglePassStereo", [](GfxDevice& d) { d.SetSinglePassStereo(1); }, false, 0, false, true},
        {"SetStereoRenderMode", [](GfxDevice& d) { d.SetStereoRenderMode(2); }, false, 0, false, true},
        {"SetBuiltinParamVector", [](GfxDevice& d) { d.SetBuiltinParamVector(kShaderVecTime, Vector4f(1.0f)); }, true,
         0, false, false},
        {"SetBuiltinParamMatrix", [&](GfxDevice& d) { d.SetBuiltinParamMatrix(kShaderMatLightmap, matrix); }, true, 0,
         false, false},
        {"InvalidateState", [](GfxDevice& d) { d.InvalidateState(); }, false, 0, false, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.setter);
        // A new device for each case, so no setter inherits marks from the one before; those
        // present after Start are cleared next.
        FlipRecordingDevice fresh;
        fresh.Start();
        fresh.ClearBuiltinParamsChanged();
        fresh.ClearMatrixChangedBits();
        fresh.ClearStateChanged();
        // Called for its side effect: reading the product clears the world-view mark.
        fresh.GetWorldViewMatrix();
        c.call(fresh);
        EXPECT_EQ(fresh.AreBuiltinParamsChanged(), c.builtinParamsChanged);
        EXPECT_EQ(fresh.GetMatrixChangedBits(), c.matrixBits);
        EXPECT_EQ(fresh.IsWorldViewChanged(), c.worldViewChanged);
        EXPECT_EQ(fresh.IsStateChanged(), c.stateChanged);
    }
}

TEST_F(BuiltinMatricesTest, PassesTheMirroringBitOfTheTransformTypeToTheNegativeScaleFlip)
{
    // Bit 4 alone decides. 4 and 4 | 8 = 12 contain it and give true; 0, 1 | 2 = 3 and 0xFFFFFFFB,
    // which has every bit but that one, give false.
    const uint32_t types[] = {0, 4, 1 | 2, 4 | 8, 0xFFFFFFFBu};
    for (uint32_t type : types)
        device.SetWorldMatrixAndType(CountingMatrix(), type);
    EXPECT_EQ(device.flips, (std::vector<bool>{false, true, false, true, false}));
    EXPECT_TRUE(SameBits(device.GetWorldMatrix(), CountingMatrix()));
}

TEST_F(BuiltinMatricesTest, IgnoresBuiltinIndicesOutsideTheTables)
{
    ClearChangeMarks();
    // The count is the first index past the end and -1 lies just below the start, so both edges of
    // the table are tried.
    device.SetBuiltinParamVector(kShaderVecCount, Vector4f(3.0f));
    device.SetBuiltinParamVector(-1, Vector4f(3.0f));
    device.SetBuiltinParamMatrix(kShaderMatCount, CountingMatrix());
    EXPECT_FALSE(device.AreBuiltinParamsChanged());
    // Reading outside the tables gives zeros and not a neighbouring value.
    EXPECT_EQ(device.GetBuiltinParamVector(kShaderVecCount), Vector4f());
    EXPECT_EQ(device.GetBuiltinParamMatrix(-1)[0], 0.0f);
    // An index inside the table is still stored, so the setter does not simply refuse everything.
    device.SetBuiltinParamVector(kShaderVecHalfStereoSeparation, Vector4f(3.0f));
    EXPECT_EQ(device.GetBuiltinParamVector(kShaderVecHalfStereoSeparation), Vector4f(3.0f));
}

// Saves the built-in state before and after the call and compares the two records. The
// stateChanged field is left out, because InvalidateState is meant to set it.
TEST_F(BuiltinMatricesTest, KeepsEveryMatrixAndBuiltinThroughInvalidateState)
{
    device.SetProjectionMatrix(Perspective());
    device.SetViewMatrix(CountingMatrix());
    device.SetWorldMatrix(CountingMatrix());
    device.SetInvertProjectionMatrix(true);
    device.SetBuiltinParamVector(kShaderVecFogColor, Vector4f(0.5f));
    BuiltinParamState before;
    device.SaveBuiltinParamState(before);
    // The matrix bits are read through their own getter, apart from the saved record.
    const uint32_t bits = device.GetMatrixChangedBits();
    device.InvalidateState();
    BuiltinParamState after;
    device.SaveBuiltinParamState(after);
    EXPECT_EQ(std::memcmp(before.vectors, after.vectors, sizeof(before.vectors)), 0);
    EXPECT_EQ(std::memcmp(before.matrices, after.matrices, sizeof(before.matrices)), 0);
    EXPECT_TRUE(SameBits(before.worldMatrix, after.worldMatrix));
    EXPECT_TRUE(SameBits(before.projectionMatrix, after.projectionMatrix));
    EXPECT_EQ(before.builtinParamsChanged, after.builtinParamsChanged);
    EXPECT_EQ(before.worldViewChanged, after.worldViewChanged);
    EXPECT_EQ(bits, device.GetMatrixChangedBits());
    EXPECT_TRUE(device.GetInvertProjectionMatrix());
}

TEST(BuiltinParamState, StartsFreshAtZeroWithTheNeutralVectorsAndIdentityObjectMatrices)
{
    BuiltinParamState state;
    // Fills the record with a pattern that is neither 0 nor 1, so a field that the initialisation
    // leaves out shows up.
    std::memset(static_cast<void*>(&state), 0x5A, sizeof(state));
    InitBuiltinParamState(state);
    int ones = 0;
    for (int32_t i = 0; i < kShaderVecCount; ++i)
        for (int component = 0; component < 4; ++component)
        {
            const float value = state.vectors[i][component];
            EXPECT_TRUE(value == 0.0f || value == 1.0f) << i;
            ones += value == 1.0f ? 1 : 0;
        }
    // The five vectors checked below hold 1 + 1 + 1 + 4 + 1 = 8 ones, so with this total every
    // other component must be zero.
    EXPECT_EQ(ones, 8);
    EXPECT_EQ(state.vectors[kShaderVecProjectionParams], Vector4f(1, 0, 0, 0));
    EXPECT_EQ(state.vectors[kShaderVecWorldTransformParams], Vector4f(0, 0, 0, 1));
    EXPECT_EQ(state.vectors[kShaderVecOcclusionMaskSelector], Vector4f(1, 0, 0, 0));
    EXPECT_EQ(state.vectors[kShaderVecProbesOcclusion], Vector4f(1, 1, 1, 1));
    EXPECT_EQ(state.vectors[kShaderVecLightShadowData], Vector4f(1, 0, 0, 0));
    // Written out because a default-constructed matrix is the identity, not zero.
    const Matrix4x4f zero{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    for (const Matrix4x4f& matrix : state.matrices)
        EXPECT_TRUE(SameBits(matrix, zero));
    for (const Matrix4x4f& matrix : state.objectMatrices)
        EXPECT_TRUE(SameBits(matrix, Matrix4x4f::Identity));
    EXPECT_TRUE(SameBits(state.worldMatrix, zero));
    EXPECT_TRUE(SameBits(state.projectionMatrix, zero));
    EXPECT_TRUE(SameBits(state.worldViewMatrix, zero));
    EXPECT_FALSE(state.builtinParamsChanged || state.worldViewChanged || state.frameActive ||
                 state.invertProjectionMatrix || state.userBackfaceMode || state.stateChanged);
    // The values are joined with a bitwise or, which is zero only if each of them is.
    EXPECT_EQ(state.mipLevel | state.cubeFace | state.depthSlice | state.stereoRenderMode | state.singlePassStereo, 0);
    EXPECT_EQ(static_cast<int32_t>(state.forcedCullMode), 0);
    EXPECT_EQ(state.globalDepthBias, 0.0f);
    EXPECT_EQ(state.globalSlopeDepthBias, 0.0f);
}

// A record in which every value differs from a device's own.
BuiltinParamState DistinctState()
{
    BuiltinParamState state;
    InitBuiltinParamState(state);
    // The four components follow different formulas in i, so a swapped vector or component shows:
    // vector 0 is (0.5, -0.25, 0, 1) and vector 1 is (1.5, -1.25, 3, 0.5).
    for (int32_t i = 0; i < kShaderVecCount; ++i)
        state.vectors[i] = Vector4f(i + 0.5f, -i - 0.25f, i * 3.0f, 1.0f / (i + 1));
    state.builtinParamsChanged = true;
    // No value occurs twice across the matrices: matrix 0 runs from 0.125 to 15.125 and matrix 1
    // starts at 16.125.
    for (int32_t i = 0; i < kShaderMatCount; ++i)
        for (int e = 0; e < 16; ++e)
            state.matrices[i].m_Data[e] = i * 16.0f + e + 0.125f;
    // Zero or negative, so an object matrix cannot be taken for one of the shader matrices above.
    for (int32_t i = 0; i < kBuiltinObjectMatrixSlots; ++i)
        for (int e = 0; e < 16; ++e)
            state.objectMatrices[i].m_Data[e] = -i * 16.0f - e;
    state.worldMatrix = CountingMatrix();
    state.projectionMatrix = Perspective();
    state.worldViewMatrix.SetTranslate(Vector3f(7.0f, 8.0f, 9.0f));
    // The world-view above is not the product of the stored view and world. With the mark off, a
    // device has to return it as stored, while with the mark on it would compute a new one.
    state.worldViewChanged = false;
    state.frameActive = true;
    state.mipLevel = 3;
    state.cubeFace = 4;
    state.depthSlice = 5;
    state.stereoRenderMode = 2;
    state.singlePassStereo = 1;
    state.invertProjectionMatrix = true;
    state.userBackfaceMode = true;
    state.forcedCullMode = CullMode::Front;
    state.globalDepthBias = 1.5f;
    state.globalSlopeDepthBias = -2.5f;
    state.stateChanged = false;
    return state;
}

// Compares field by field and not the whole record at once, since padding between fields may hold
// different bytes in equal records.
void ExpectSameState(const BuiltinParamState& a, const BuiltinParamState& b)
{
    EXPECT_EQ(std::memcmp(a.vectors, b.vectors, sizeof(a.vectors)), 0);
    EXPECT_EQ(a.builtinParamsChanged, b.builtinParamsChanged);
    EXPECT_EQ(std::memcmp(a.matrices, b.matrices, sizeof(a.matrices)), 0);
    EXPECT_EQ(std::memcmp(a.objectMatrices, b.objectMatrices, sizeof(a.objectMatrices)), 0);
    EXPECT_TRUE(SameBits(a.worldMatrix, b.worldMatrix));
    EXPECT_TRUE(SameBits(a.projectionMatrix, b.projectionMatrix));
    EXPECT_TRUE(SameBits(a.worldViewMatrix, b.worldViewMatrix));
    EXPECT_EQ(a.worldViewChanged, b.worldViewChanged);
    EXPECT_EQ(a.frameActive, b.frameActive);
    EXPECT_EQ(a.mipLevel, b.mipLevel);
    EXPECT_EQ(a.cubeFace, b.cubeFace);
    EXPECT_EQ(a.depthSlice, b.depthSlice);
    EXPECT_EQ(a.stereoRenderMode, b.stereoRenderMode);
    EXPECT_EQ(a.singlePassStereo, b.singlePassStereo);
    EXPECT_EQ(a.invertProjectionMatrix, b.invertProjectionMatrix);
    EXPECT_EQ(a.userBackfaceMode, b.userBackfaceMode);
    EXPECT_EQ(a.forcedCullMode, b.forcedCullMode);
    // The bias values are compared by their bits as well, so even a changed sign of zero would
    // fail.
    EXPECT_EQ(std::memcmp(&a.globalDepthBias, &b.globalDepthBias, sizeof(float)), 0);
    EXPECT_EQ(std::memcmp(&a.globalSlopeDepthBias, &b.globalSlopeDepthBias, sizeof(float)), 0);
    EXPECT_EQ(a.stateChanged, b.stateChanged);
}

// Sends a record with distinct values into a device and out again, then from that device into a
// second one; both results must equal the record that went in.
TEST_F(BuiltinMatricesTest, RestoresEverySavedValueIntoASecondDeviceBitForBit)
{
    const BuiltinParamState original = DistinctState();
    device.RestoreBuiltinParamState(original);
    BuiltinParamState saved;
    // Initialised first, so a field that saving failed to write would hold its neutral value and
    // differ from the original.
    InitBuiltinParamState(saved);
    device.SaveBuiltinParamState(saved);
    ExpectSameState(saved, original);

    // The values reach the device's own getters.
    EXPECT_TRUE(SameBits(device.GetDeviceProjectionMatrix(), original.matrices[kShaderMatProj]));
    EXPECT_TRUE(SameBits(device.GetViewMatrix(), original.matrices[kShaderMatView]));
    // The stored matrix itself, not view times world, because the record says that the world-view
    // is up to date.
    EXPECT_TRUE(SameBits(device.GetWorldViewMatrix(), original.worldViewMatrix));
    EXPECT_EQ(device.GetStereoRenderMode(), 2);
    EXPECT_EQ(device.GetSinglePassStereo(), 1);
    EXPECT_TRUE(device.GetInvertProjectionMatrix());
    EXPECT_TRUE(device.GetUserBackfaceFlag());
    EXPECT_EQ(device.GetForcedCullMode(), CullMode::Front);
    // Both start at 0, so the values checked can only have come from the getter.
    float bias = 0.0f, slope = 0.0f;
    device.GetGlobalDepthBias(bias, slope);
    EXPECT_EQ(bias, 1.5f);
    EXPECT_EQ(slope, -2.5f);

    GfxDeviceNull second;
    // Nothing else is set on the second device, so what the comparison finds there was carried
    // over by the copy.
    second.CopyBuiltinParamStateFrom(device);
    BuiltinParamState copied;
    second.SaveBuiltinParamState(copied);
    ExpectSameState(copied, original);
}

// Unlike the test above, this state comes from the ordinary setters, so derived values such as the
// view-projection and the inverted projection have to be carried over consistently too.
TEST_F(BuiltinMatricesTest, CopiesTheMatricesSetThroughTheSettersIntoASecondDevice)
{
    // Reversed depth outside the kept clip space, where the device projection differs from the one
    // the caller sets.
    SetClipSpaceCaps(false, true);
    device.SetProjectionMatrix(Perspective());
    Matrix4x4f view;
    view.SetTranslate(Vector3f(0.0f, 0.0f, -5.0f));
    device.SetViewMatrix(view);
    Matrix4x4f world;
    world.SetTranslate(Vector3f(1.0f, 2.0f, 3.0f));
    device.SetWorldMatrix(world);
    // Inverted before the copy, so the copy has to take over the flag together with the flipped
    // matrix.
    device.SetInvertProjectionMatrix(true);
    device.SetBuiltinParamVector(kShaderVecScreenParams, Vector4f(640, 480, 1, 1));

    GfxDeviceNull other;
    other.CopyBuiltinParamStateFrom(device);
    // The world was set last and its product not yet read, so both devices have to arrive at the
    // same world-view from what they hold.
    EXPECT_TRUE(SameBits(other.GetWorldViewMatrix(), device.GetWorldViewMatrix()));
    for (int32_t i = 0; i < kShaderMatCount; ++i)
        EXPECT_TRUE(SameBits(other.GetBuiltinParamMatrix(i), device.GetBuiltinParamMatrix(i))) << i;
    for (int32_t i = 0; i < kShaderVecCount; ++i)
        EXPECT_EQ(other.GetBuiltinParamVector(i), device.GetBuiltinParamVector(i)) << i;
    EXPECT_TRUE(SameBits(other.GetProjectionMatrix(), device.GetProjectionMatrix()));
    // The sign the first device stored when it was inverted, carried over with the other vectors.
    EXPECT_EQ(other.GetBuiltinParamVector(kShaderVecProjectionParams).x, -1.0f);
    // Switching back on the copy restores the projection the original had before inverting.
    other.SetInvertProjectionMatrix(false);
    device.SetInvertProjectionMatrix(false);
    // If the copy had lost the flag, switching back would change nothing there and row 1 would
    // still be negated.
    EXPECT_TRUE(SameBits(other.GetDeviceProjectionMatrix(), device.GetDeviceProjectionMatrix()));
}
} // namespace GfxDeviceBuiltinMatricesTests
