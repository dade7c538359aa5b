// The camera component: defaults, property checks, consistency rules, copying and its stored form.
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Tests/CameraTestSupport.h"
#include "Runtime/BaseClasses/Serialize/Tests/ObjectTransferTestSupport.h"
#include "Runtime/BaseClasses/Serialize/TypeTreeIterator.h"
#include "Runtime/BaseClasses/Transform/Transform.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

// Every value here comes from making the camera alone, with no setter called. Other tests in this
// file rely on them, for instance the 50 mm focal length and the 36 x 24 sensor.
TEST_F(CameraTest, ResetGivesTheDocumentedDefaultsWhenCreated)
{
    Camera& camera = MakeCamera("Main");
    EXPECT_EQ(camera.GetClearFlags(), static_cast<uint32_t>(kCameraClearSkybox));
    const ColorRGBAf background = camera.GetBackgroundColor();
    // The colour is 49, 77 and 121 out of 255, with alpha zero.
    EXPECT_FLOAT_EQ(background.r, 0.19215687f);
    EXPECT_FLOAT_EQ(background.g, 0.3019608f);
    EXPECT_FLOAT_EQ(background.b, 0.4745098f);
    EXPECT_FLOAT_EQ(background.a, 0.0f);
    EXPECT_EQ(camera.GetProjectionMatrixMode(), kCameraProjectionImplicit);
    EXPECT_EQ(camera.GetGateFit(), kGateFitHorizontal);
    EXPECT_EQ(camera.GetSensorSize(), Vector2f(36, 24));
    EXPECT_FLOAT_EQ(camera.GetFocalLength(), 50.0f);
    EXPECT_EQ(camera.GetNormalizedViewportRect(), Rectf(0, 0, 1, 1));
    EXPECT_FLOAT_EQ(camera.GetNear(), 0.3f);
    EXPECT_FLOAT_EQ(camera.GetFar(), 1000.0f);
    EXPECT_FLOAT_EQ(camera.GetFieldOfView(), 60.0f);
    EXPECT_FALSE(camera.GetOrthographic());
    EXPECT_FLOAT_EQ(camera.GetOrthographicSize(), 5.0f);
    EXPECT_EQ(camera.GetCullingMask(), 0xFFFFFFFFu);
    EXPECT_EQ(camera.GetRenderingPath(), -1);
    EXPECT_EQ(camera.GetTargetEye(), 3);
    EXPECT_TRUE(camera.GetAllowHDR());
    EXPECT_TRUE(camera.GetUseOcclusionCulling());
    EXPECT_FLOAT_EQ(camera.GetStereoSeparation(), 0.022f);
    // Registered on an 800 x 600 screen: the implicit aspect follows the pixel rect.
    EXPECT_FLOAT_EQ(camera.GetAspect(), 800.0f / 600.0f);
}

// The setter itself clamps to the range from 1e-5 to 179 degrees, so no CheckConsistency call is
// needed before reading. Zero and negative angles both become the small lower bound, and 45 passes
// unchanged.
TEST_F(CameraTest, FieldOfViewIsClampedWhenSetOutOfRange)
{
    Camera& camera = MakeCamera("Main");
    const struct
    {
        float value;
        float stored;
    } cases[] = {{0.0f, 1e-5f}, {-10.0f, 1e-5f}, {200.0f, 179.0f}, {45.0f, 45.0f}};
    for (const auto& c : cases)
    {
        camera.SetFieldOfView(c.value);
        EXPECT_FLOAT_EQ(camera.GetFieldOfView(), c.stored) << c.value;
    }
}

// In physical mode the two values describe one lens through the sensor height: fov = 2 atan(height
// / 2 / focal length). Setting either must recompute the other.
TEST_F(CameraTest, PhysicalModeKeepsFocalLengthAndFieldOfViewInStepWhenEitherChanges)
{
    Camera& camera = MakeCamera("Main");
    // Switching the mode on replaces the default 60 degrees with the angle that follows from the
    // default lens and sensor.
    camera.SetUsePhysicalProperties(true);
    // 24 mm sensor height at 50 mm: 2 atan(12 / 50).
    EXPECT_NEAR(camera.GetFieldOfView(), 26.991467f, 1e-3f);
    // Half of 90 degrees has a tangent of 1, so the focal length equals half the sensor height, 24
    // / 2 = 12.
    camera.SetFieldOfView(90.0f);
    EXPECT_NEAR(camera.GetFocalLength(), 12.0f, 1e-3f);
    // At 179 degrees the focal length is 12 / tan(89.5 degrees), about 0.105 mm; zero would mean
    // 180 degrees.
    camera.SetFocalLength(0.0f); // clamped so the field of view stays within 179 degrees
    EXPECT_NEAR(camera.GetFieldOfView(), 179.0f, 1e-2f);
}

// Motion vectors need the depth texture, so the setter adds that bit and warns with the camera's
// name. The stored mode can therefore differ from the one passed in.
TEST_F(CameraTest, MotionVectorsAddTheDepthBitWithAWarningWhenSetWithoutIt)
{
    Camera& camera = MakeCamera("Main");
    camera.SetDepthTextureMode(kCameraMotionVectors);
    EXPECT_EQ(camera.GetDepthTextureMode(), kCameraMotionVectors | kCameraDepthTexture);
    EXPECT_TRUE(m_Log.HasEntryContaining(
        "Motion vectors require depth texture for camera with name 'Main'. Adding this flag to depthTextureMode."));
    // Without this the warning from the first call would still be found by the last check.
    m_Log.Clear();
    // A mode without motion vectors is stored as given: no depth bit is added, and the bits of the
    // previous mode do not remain.
    camera.SetDepthTextureMode(kCameraDepthNormalsTexture);
    EXPECT_EQ(camera.GetDepthTextureMode(), kCameraDepthNormalsTexture);
    EXPECT_FALSE(m_Log.HasEntryContaining("Motion vectors"));
}

// CheckConsistency brings a camera with bad values back into a usable state. The first half checks
// a perspective camera, the second the same camera turned orthographic, for which the near plane
// rule is relaxed.
TEST_F(CameraTest, CheckConsistencyRepairsPlanesPathAndModeWhenOutOfRange)
{
    Camera& camera = MakeCamera("Main");
    // Near and far are equal and too small. Near is raised to 0.01 and far to 0.02, so that far
    // still lies beyond near.
    camera.SetNear(0.001f);
    camera.SetFar(0.001f);
    // Above the range, the path becomes the highest one, 3; below it, as with -5 further down, it
    // becomes -1, the default.
    camera.SetRenderingPath(7);
    camera.CheckConsistency();
    EXPECT_FLOAT_EQ(camera.GetNear(), 0.01f);
    EXPECT_FLOAT_EQ(camera.GetFar(), 0.02f);
    EXPECT_EQ(camera.GetRenderingPath(), 3);
    camera.SetRenderingPath(-5);
    camera.SetOrthographic(true);
    // An explicit matrix does not survive the check here: the mode read afterwards is the implicit
    // one.
    camera.SetProjectionMatrix(Matrix4x4f::Identity);
    camera.SetNear(0.001f); // an orthographic camera may keep a tiny near plane
    camera.CheckConsistency();
    EXPECT_EQ(camera.GetRenderingPath(), -1);
    EXPECT_EQ(camera.GetProjectionMatrixMode(), kCameraProjectionImplicit);
    EXPECT_FLOAT_EQ(camera.GetNear(), 0.001f);
}

// Covers two defences: the pixel rect stays finite even while the stored viewport is not, and
// CheckConsistency later replaces the stored values themselves.
TEST_F(CameraTest, NonFiniteValuesGiveEmptyRectsAndAreRepairedWhenChecked)
{
    Camera& camera = MakeCamera("Main");
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // Multiplying by the screen size keeps NaN and infinity as they are, so the rect has to be
    // made finite explicitly.
    camera.SetNormalizedViewportRect(Rectf(nan, 0, inf, 1));
    const Rectf pixels = camera.GetPixelRect();
    EXPECT_TRUE(std::isfinite(pixels.x) && std::isfinite(pixels.width)) << pixels.x << " " << pixels.width;
    camera.SetNormalizedViewportRect(Rectf(-1e38f, 0, 1e38f, 1)); // overflows to -inf + inf
    EXPECT_TRUE(std::isfinite(camera.GetPixelRect().width));
    camera.ScreenToWorldPoint(Vector3f(nan, inf, 1)); // logs, never converts NaN to an integer
    // Four kinds of field are spoiled together, to show that each is repaired whatever state the
    // others are in.
    camera.SetNear(nan);
    camera.SetFar(inf);
    camera.SetFieldOfView(nan);
    camera.SetNormalizedViewportRect(Rectf(nan, nan, nan, nan));
    // Non-finite values go back to the defaults, not to the nearest bound: an infinite far plane
    // becomes 1000 and a NaN field of view becomes 60.
    camera.CheckConsistency();
    EXPECT_FLOAT_EQ(camera.GetNear(), 0.3f);
    EXPECT_FLOAT_EQ(camera.GetFar(), 1000.0f);
    EXPECT_FLOAT_EQ(camera.GetFieldOfView(), 60.0f);
    EXPECT_EQ(camera.GetNormalizedViewportRect(), Rectf(0, 0, 1, 1));
}

// Copying covers more than the component: the layer and the position belong to the other game
// object and its transform, so CopyFrom has to reach through both cameras' game objects.
TEST_F(CameraTest, CopyFromTakesTransformLayerAndStateWhenGivenACamera)
{
    // The quaternion is a quarter turn about Y, as sin 45 = cos 45 = 0.7071.
    Camera& source = MakeCamera("Source", Vector3f(1, 2, 3), Quaternionf(0, 0.70710677f, 0, 0.70710677f));
    Camera& target = MakeCamera("Target");
    GameObjectOf(source).SetLayer(4);
    source.SetFieldOfView(33.0f);
    source.SetDepth(7.0f);
    source.SetNormalizedViewportRect(Rectf(0.25f, 0, 0.5f, 1));
    target.CopyFrom(&source);
    EXPECT_FLOAT_EQ(target.GetFieldOfView(), 33.0f);
    EXPECT_FLOAT_EQ(target.GetDepth(), 7.0f);
    EXPECT_EQ(target.GetNormalizedViewportRect(), Rectf(0.25f, 0, 0.5f, 1));
    EXPECT_EQ(GameObjectOf(target).GetLayer(), 4u);
    // Read from the transform with a small tolerance, as a position may pass through arithmetic on
    // its way.
    const Vector3f position = GameObjectOf(target).QueryTransform()->GetPosition();
    EXPECT_NEAR(position.x, 1.0f, 1e-5f);
    EXPECT_NEAR(position.z, 3.0f, 1e-5f);
}

// A null source is reported and otherwise ignored.
TEST_F(CameraTest, CopyFromLogsAndChangesNothingWhenTheSourceIsNull)
{
    Camera& target = MakeCamera("Target");
    // Differs from the default 60, so a reset of the target would be noticed as well as a copy.
    target.SetFieldOfView(20.0f);
    target.CopyFrom(nullptr);
    EXPECT_TRUE(m_Log.HasEntryContaining("Camera to copy from must not be null"));
    EXPECT_FLOAT_EQ(target.GetFieldOfView(), 20.0f);
}

// Writes one camera to bytes and reads them into another. The values set differ from the defaults
// a new camera has, so a field that is not stored, or is read into the wrong place, shows up as a
// mismatch.
TEST_F(CameraTest, StoredFieldsRoundTripWhenWrittenAndRead)
{
    // Cameras on no game object: a read takes the stored game object reference too.
    Camera& source = MakeLooseCamera();
    source.SetClearFlags(kCameraClearSolidColor);
    source.SetBackgroundColor(ColorRGBAf(0.1f, 0.2f, 0.3f, 0.4f));
    source.SetGateFit(kGateFitFill);
    source.SetSensorSize(Vector2f(30, 20));
    source.SetLensShift(Vector2f(0.1f, -0.2f));
    source.SetNormalizedViewportRect(Rectf(0.1f, 0.2f, 0.3f, 0.4f));
    source.SetNear(2.0f);
    source.SetFar(300.0f);
    source.SetFieldOfView(42.0f);
    source.SetOrthographic(true);
    source.SetOrthographicSize(9.0f);
    source.SetDepth(-3.0f);
    // A mixed bit pattern, to catch bytes that are swapped or cut off.
    source.SetCullingMask(0x00FF00FFu);
    source.SetRenderingPath(1);
    source.SetAllowHDR(false);
    source.SetUseOcclusionCulling(false);
    ByteBuffer bytes(kMemTempAlloc);
    WriteObject(source, bytes);

    Camera& target = MakeLooseCamera();
    // The read must use up exactly the bytes written; a different count means that reading and
    // writing disagree about the layout.
    EXPECT_EQ(ReadObject(target, bytes), bytes.size());
    EXPECT_EQ(target.GetClearFlags(), static_cast<uint32_t>(kCameraClearSolidColor));
    EXPECT_FLOAT_EQ(target.GetBackgroundColor().b, 0.3f);
    EXPECT_EQ(target.GetGateFit(), kGateFitFill);
    EXPECT_EQ(target.GetSensorSize(), Vector2f(30, 20));
    EXPECT_EQ(target.GetLensShift(), Vector2f(0.1f, -0.2f));
    EXPECT_EQ(target.GetNormalizedViewportRect(), Rectf(0.1f, 0.2f, 0.3f, 0.4f));
    EXPECT_FLOAT_EQ(target.GetNear(), 2.0f);
    EXPECT_FLOAT_EQ(target.GetFar(), 300.0f);
    EXPECT_FLOAT_EQ(target.GetFieldOfView(), 42.0f);
    EXPECT_TRUE(target.GetOrthographic());
    EXPECT_FLOAT_EQ(target.GetOrthographicSize(), 9.0f);
    EXPECT_FLOAT_EQ(target.GetDepth(), -3.0f);
    EXPECT_EQ(target.GetCullingMask(), 0x00FF00FFu);
    EXPECT_EQ(target.GetRenderingPath(), 1);
    EXPECT_FALSE(target.GetAllowHDR());
    EXPECT_FALSE(target.GetUseOcclusionCulling());
}

// The order, names, types and marks of the fields describe the stored form, so a change to any of
// them affects data already written. This pins them down; adding or moving a field means changing
// the list below.
TEST_F(CameraTest, TypeTreeListsTheFieldsInStoredOrderWithTheirMarks)
{
    Camera& camera = MakeCamera("Main");
    TypeTree tree(kMemTempAlloc);
    GenerateObjectTree(camera, tree);
    const TypeTreeIterator root = tree.Root();
    EXPECT_STREQ(root.Type(), "Camera");
    std::vector<std::string> names;
    std::vector<std::string> types;
    // Visits only the camera's direct fields; members of a nested type such as the viewport rect
    // are not listed.
    for (TypeTreeIterator child = root.Children(); !child.IsNull(); child = child.Next())
    {
        names.emplace_back(child.Name());
        types.emplace_back(child.Type());
        // Marks are tested as single bits, so a field may carry others too. Each check runs only
        // when its field is met, and the comparison of names after the loop ensures that all of
        // them were.
        const uint32_t flags = child.GetNode().m_MetaFlag;
        if (names.back() == "m_SensorSize" || names.back() == "m_LensShift")
            EXPECT_NE(flags & 0x200000u, 0u) << names.back();
        if (names.back() == "m_FocalLength" || names.back() == "field of view" || names.back() == "m_RenderingPath" ||
            names.back() == "m_TargetDisplay" || names.back() == "m_AllowDynamicResolution")
            EXPECT_NE(flags & 0x800000u, 0u) << names.back();
        if (names.back() == "m_GateFitMode" || names.back() == "orthographic" || names.back() == "m_OcclusionCulling")
            EXPECT_NE(flags & kMetaAlignAfter, 0u) << names.back();
    }
    const std::vector<std::string> expected = {
        "m_GameObject", "m_Enabled", "m_ClearFlags", "m_BackGroundColor", "m_projectionMatrixMode", "m_GateFitMode",
        "m_SensorSize", "m_LensShift", "m_FocalLength", "m_NormalizedViewPortRect", "near clip plane",
        "far clip plane", "field of view", "orthographic", "orthographic size", "m_Depth", "m_CullingMask",
        "m_RenderingPath", "m_TargetTexture", "m_TargetDisplay", "m_TargetEye", "m_HDR", "m_AllowMSAA",
        "m_AllowDynamicResolution", "m_ForceIntoRT", "m_OcclusionCulling", "m_StereoConvergence",
        "m_StereoSeparation"};
    EXPECT_EQ(names, expected);
    // Fatal, because the lines below index into types up to 18.
    ASSERT_EQ(types.size(), expected.size());
    // Indices follow the list above: 2 is m_ClearFlags, 3 m_BackGroundColor, 6 m_SensorSize, 9
    // m_NormalizedViewPortRect, 16 m_CullingMask and 18 m_TargetTexture.
    EXPECT_EQ(types[2], "unsigned int");
    EXPECT_EQ(types[3], "ColorRGBA");
    EXPECT_EQ(types[6], "Vector2f");
    EXPECT_EQ(types[9], "Rectf");
    EXPECT_EQ(types[16], "BitField");
    EXPECT_EQ(types[18], "PPtr<RenderTexture>");
}

// Imitates older data by changing only the stored description: the bytes are those of a current
// camera, but the tree gives one field its former name. The converting read matches fields by name
// and must accept it.
TEST_F(CameraTest, ConvertingReadTakesTheOldOrthographicNameWhenStoredUnderIt)
{
    Camera& source = MakeLooseCamera();
    source.SetOrthographic(true);
    source.SetOrthographicSize(3.0f);
    // Tree and bytes have to come from the same source, as the tree is what tells the reader how
    // the bytes are laid out.
    TypeTree stored(kMemTempAlloc);
    GenerateObjectTree(source, stored);
    ByteBuffer bytes(kMemTempAlloc);
    WriteObject(source, bytes);
    // Rename the stored field the way older data named it.
    TypeTreeData& data = stored.GetData();
    // Level 1 holds the camera's own fields. The comparison is of the whole name, so "orthographic
    // size" is left alone.
    bool renamed = false;
    for (TypeTreeNode& node : data.m_Nodes)
        if (node.m_Level == 1 && std::strcmp(TypeTree_GetString(data, node.m_NameStrOffset), "orthographic") == 0)
        {
            TypeTree_SetNodeName(data, node, "is ortho graphic");
            renamed = true;
        }
    // If nothing was renamed, the read below would succeed as an ordinary one and prove nothing.
    ASSERT_TRUE(renamed);
    Camera& target = MakeLooseCamera();
    SafeReadObject(target, stored, bytes);
    // A new camera is not orthographic, so true can only have come from the renamed field. The
    // size, 3 and not the default 5, shows that the field after it was still read correctly.
    EXPECT_TRUE(target.GetOrthographic());
    EXPECT_FLOAT_EQ(target.GetOrthographicSize(), 3.0f);
}
