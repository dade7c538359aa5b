// Reflection probes: the stored form and its older version, the consistency clamps and texture
// rules, the manager's list and arrays, the culling of rotated boxes and scene masks, the hooks the
// camera class hangs on the probes, the probe anchors, and the per-object probe choice and blend
// factors.
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/BaseClasses/Serialize/Tests/ObjectTransferTestSupport.h"
#include "Runtime/BaseClasses/Serialize/TypeTreeIterator.h"
#include "Runtime/BaseClasses/Transform/Transform.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/Culling/PerObjectReflectionProbes.h"
#include "Runtime/Camera/RenderNode.h"
#include "Runtime/Camera/SceneCulling.h"
#include "Runtime/Camera/Tests/CameraTestSupport.h"
#include "Runtime/Graphics/BuiltinTextures.h"
#include "Runtime/Graphics/Cubemap.h"
#include "Runtime/Graphics/Image/TextureFormat.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/LogSink/LogCapture.h"
#include "Runtime/Math/Quaternionf.h"
#include "Runtime/ReflectionProbes/ReflectionProbe.h"
#include "Runtime/ReflectionProbes/ReflectionProbeAnchorManager.h"
#include "Runtime/ReflectionProbes/ReflectionProbeCulling.h"
#include "Runtime/ReflectionProbes/ReflectionProbeRenderHooks.h"
#include "Runtime/ReflectionProbes/ReflectionProbes.h"
#include "Runtime/Scripting/Generated/CoreScriptingClasses.h"
#include "Runtime/Scripting/ScriptingManager.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace ReflectionProbeTests
{
// Component names for a new game object, ended by a null pointer.
const char* const kProbeComponents[] = {"Transform", "ReflectionProbe", nullptr};
const char* const kTransformOnly[] = {"Transform", nullptr};

// Keeps two kinds of test objects apart: game objects go into the base fixture's m_Made, objects
// without a game object into m_Objects, which this class destroys itself.
class ReflectionProbeTest : public CameraTest
{
protected:
    void TearDown() override
    {
        for (Object* object : m_Objects)
            DestroySingleObject(object);
        m_Objects.clear();
        CameraTest::TearDown();
        // Comes last, when the probes of both lists are dealt with, so the shared manager carries
        // no stale records into the next test.
        GetReflectionProbes()->UpdateProbeData();
    }

    // The object is active, so its probe is enabled and joins the manager's list at once. It gets
    // a data record only at the next UpdateProbeData.
    ReflectionProbe& MakeProbe(const char* name, const Vector3f& position = Vector3f(0, 0, 0),
                               const Quaternionf& rotation = Quaternionf(0, 0, 0, 1))
    {
        GameObject& gameObject = CreateActiveGameObjectWithComponents(name, kProbeComponents);
        m_Made.push_back(&gameObject);
        gameObject.QueryTransform()->SetPositionAndRotation(position, rotation);
        return *gameObject.QueryComponent<ReflectionProbe>();
    }
    Transform& MakeTransform(const char* name, const Vector3f& position)
    {
        GameObject& gameObject = CreateActiveGameObjectWithComponents(name, kTransformOnly);
        m_Made.push_back(&gameObject);
        gameObject.QueryTransform()->SetPosition(position);
        return *gameObject.QueryTransform();
    }
    // A probe without a game object. It suits tests of fields and stored form, which need neither
    // a position nor a place in the manager's list.
    ReflectionProbe& MakeLooseProbe()
    {
        ReflectionProbe* probe = Object::Produce<ReflectionProbe>();
        probe->Reset();
        m_Objects.push_back(probe);
        return *probe;
    }
    Texture2D& MakeTexture2D()
    {
        Texture2D* texture = Object::Produce<Texture2D>();
        texture->Reset();
        texture->InitTexture(4, 4, kTexFormatRGBA32, 0);
        m_Objects.push_back(texture);
        return *texture;
    }
    Cubemap& MakeCube()
    {
        Cubemap* cube = Object::Produce<Cubemap>();
        cube->Reset();
        cube->InitTexture(4, 4, kTexFormatRGBA32, 0);
        m_Objects.push_back(cube);
        return *cube;
    }
    // Counts the entries that share a bit with mode and contain the text. Matching part of the
    // message lets the log add to it without breaking a test.
    size_t Count(int32_t mode, const char* text) const
    {
        size_t count = 0;
        for (const auto& entry : m_Log.GetEntries())
            if ((entry.mode & mode) != 0 && std::strstr(entry.message.c_str(), text) != nullptr)
                ++count;
        return count;
    }

    std::vector<Object*> m_Objects;
};

// Walks only the root's direct children, so a field such as a vector appears once, without its
// components.
std::vector<std::string> TopFields(const TypeTree& tree)
{
    std::vector<std::string> fields;
    for (TypeTreeIterator child = tree.Root().Children(); !child.IsNull(); child = child.Next())
        fields.push_back(std::string(child.Name()) + ":" + child.Type());
    return fields;
}

TEST_F(ReflectionProbeTest, StoredFormHoldsTheFieldsInOrderAndVersionOneIntensityReadsAsGamma)
{
    ReflectionProbe& source = MakeLooseProbe();
    // The values set here differ from the defaults, so a field that was not read back would show.
    source.SetMode(static_cast<int32_t>(ReflectionProbeMode::kRealtime));
    source.SetResolution(256);
    source.SetBoxSize(Vector3f(1, 2, 3));
    source.SetImportance(7);
    source.SetIntensityMultiplier(0.5f);
    TypeTree tree(kMemTempAlloc);
    GenerateObjectTree(source, tree);
    // The version belongs to the tree's root node, which is what the loop below changes.
    EXPECT_EQ(tree.GetData().m_Nodes[0].m_Version, 2);
    EXPECT_EQ(TopFields(tree),
              (std::vector<std::string>{
                  "m_GameObject:PPtr<GameObject>", "m_Enabled:UInt8", "m_Type:int", "m_Mode:int", "m_RefreshMode:int",
                  "m_TimeSlicingMode:int", "m_Resolution:int", "m_UpdateFrequency:int", "m_BoxSize:Vector3f",
                  "m_BoxOffset:Vector3f", "m_NearClip:float", "m_FarClip:float", "m_ShadowDistance:float",
                  "m_ClearFlags:unsigned int", "m_BackGroundColor:ColorRGBA", "m_CullingMask:BitField",
                  "m_IntensityMultiplier:float", "m_BlendDistance:float", "m_HDR:bool", "m_BoxProjection:bool",
                  "m_RenderDynamicObjects:bool", "m_UseOcclusionCulling:bool", "m_Importance:SInt16",
                  "m_CustomBakedTexture:PPtr<Texture>", "m_BakedTexture:PPtr<Texture>"}));
    ByteBuffer bytes(kMemTempAlloc);
    WriteObject(source, bytes);
    struct Case
    {
        int16_t version;
        float intensity;
    };
    // Both cases read the same bytes, in which the intensity is 0.5. Marked as version 1 the value
    // is taken as linear and converted to gamma: 1.055 * 0.5^(1/2.4) - 0.055 is about 0.7354.
    // Version 2 takes it as it stands.
    for (const Case& c : {Case{2, 0.5f}, Case{1, 0.7353569f}})
    {
        SCOPED_TRACE(testing::Message() << "version " << c.version);
        // Changing only the version in the tree imitates older data, since the layout of the
        // fields tested is the same.
        tree.GetData().m_Nodes[0].m_Version = c.version;
        ReflectionProbe& read = MakeLooseProbe();
        // The number of bytes consumed must match the whole buffer, which catches a field skipped
        // or read at the wrong width.
        EXPECT_EQ(SafeReadObject(read, tree, bytes), bytes.size());
        EXPECT_NEAR(read.GetIntensityMultiplier(), c.intensity, 1e-4f);
        EXPECT_EQ(read.GetMode(), 1);
        EXPECT_EQ(read.GetResolution(), 256);
        EXPECT_EQ(read.GetBoxSize(), Vector3f(1, 2, 3));
        EXPECT_EQ(read.GetImportance(), 7);
    }
    ReflectionProbe& streamed = MakeLooseProbe();
    // The direct read uses no tree and so no stored version; the intensity comes back unconverted.
    EXPECT_EQ(ReadObject(streamed, bytes), bytes.size());
    EXPECT_FLOAT_EQ(streamed.GetIntensityMultiplier(), 0.5f);
}

TEST_F(ReflectionProbeTest, ResetGivesTheDefaults)
{
    ReflectionProbe& probe = MakeLooseProbe();
    EXPECT_EQ(probe.GetResolution(), 128);
    EXPECT_EQ(probe.GetBoxSize(), Vector3f(10, 10, 10));
    EXPECT_FLOAT_EQ(probe.GetNearClip(), 0.3f);
    EXPECT_FLOAT_EQ(probe.GetFarClip(), 1000.0f);
    EXPECT_EQ(probe.GetClearFlags(), 1u);
    // 77 / 255, a byte colour channel held as a float.
    EXPECT_NEAR(probe.GetBackgroundColor().g, 0.3019608f, 1e-6f);
    EXPECT_EQ(probe.GetCullingMask(), 0xFFFFFFFFu);
    EXPECT_TRUE(probe.GetHDR());
    EXPECT_TRUE(probe.GetUseOcclusionCulling());
    EXPECT_EQ(probe.GetImportance(), 1);
    // Both frame values start negative, so a new probe cannot be taken for one requested or
    // finished in frame 0.
    EXPECT_EQ(probe.GetRenderRequestNumber(), -1);
    EXPECT_EQ(probe.GetLastFinishedFrame(), -9999);
    // A probe that is not in the manager's arrays has no index, and this marker stands for that.
    EXPECT_EQ(probe.GetDataIndex(), kNoProbeDataIndex);
}

TEST_F(ReflectionProbeTest, ConsistencyClampsEachField)
{
    ReflectionProbe& probe = MakeLooseProbe();
    // Every value here lies below its field's range except the resolution of 8, which is there to
    // show that the check lets it through.
    probe.SetResolution(8);
    probe.SetUpdateFrequency(-3);
    probe.SetNearClip(0.0f);
    probe.SetShadowDistance(-1.0f);
    probe.SetFarClip(-5.0f);
    probe.SetIntensityMultiplier(-2.0f);
    probe.SetBlendDistance(-1.0f);
    probe.SetImportance(-4);
    probe.CheckConsistency();
    EXPECT_EQ(probe.GetResolution(), 8); // the 16 limit belongs to texture creation
    EXPECT_EQ(probe.GetUpdateFrequency(), 0);
    EXPECT_FLOAT_EQ(probe.GetNearClip(), 0.01f);
    EXPECT_FLOAT_EQ(probe.GetShadowDistance(), 0.0f);
    // The far plane is held just beyond the near plane after that one has been clamped: near 0
    // becomes 0.01, so far -5 becomes 0.01001. Clamping far against the unclamped near would give
    // a smaller value.
    EXPECT_FLOAT_EQ(probe.GetFarClip(), 0.01f + 1e-5f);
    EXPECT_FLOAT_EQ(probe.GetIntensityMultiplier(), 0.0f);
    EXPECT_FLOAT_EQ(probe.GetBlendDistance(), 0.0f);
    EXPECT_EQ(probe.GetImportance(), 0);
    probe.SetResolution(1);
    probe.CheckConsistency();
    // The check's own lower limit for the resolution is 2, so 1 is raised while the 8 above
    // stayed.
    EXPECT_EQ(probe.GetResolution(), 2);
}

TEST_F(ReflectionProbeTest, CustomTextureMustBeACubeAndTheErrorShowsOnce)
{
    ReflectionProbe& probe = MakeProbe("Shiny Probe");
    probe.SetMode(static_cast<int32_t>(ReflectionProbeMode::kCustom));
    Cubemap& cube = MakeCube();
    // A valid cube goes in first, so the refusal below must also clear what was there, not merely
    // leave the field unset.
    probe.SetCustomBakedTexture(&cube);
    EXPECT_EQ(probe.GetCustomBakedTexture(), cube.GetInstanceID());
    EXPECT_EQ(probe.GetTexture(), cube.GetInstanceID());
    const char* message = "Cannot assign a custom reflection texture to Reflection Probe \"Shiny Probe\". The "
                          "Texture Shape of the source texture must be \"Cube\".";
    for (int attempt = 0; attempt < 2; ++attempt)
    {
        // Each attempt makes a new texture, so the single error expected below cannot come from
        // handing in the same one twice.
        probe.SetCustomBakedTexture(&MakeTexture2D());
        EXPECT_EQ(probe.GetCustomBakedTexture(), 0);
    }
    EXPECT_EQ(Count(kModeError, message), 1u);
    // The data record points at the black cube.
    GetReflectionProbes()->UpdateProbeData();
    // Fatal, because the index is used as a subscript on the next line and the marker value would
    // reach far outside the array.
    ASSERT_NE(probe.GetDataIndex(), kNoProbeDataIndex);
    const ReflectionProbeData& data = GetReflectionProbes()->GetData()[probe.GetDataIndex()];
    // With no texture to offer, the record carries the built-in cube's GPU texture but an instance
    // ID of 0, so a reader can tell the fallback from a real texture.
    EXPECT_EQ(data.textureID, static_cast<int32_t>(GetBlackCubeTextureID().m_ID));
    EXPECT_EQ(data.textureInstanceID, 0);
}

TEST_F(ReflectionProbeTest, TextureChoiceByMode)
{
    ReflectionProbe& probe = MakeProbe("probe");
    Cubemap& baked = MakeCube();
    Cubemap& custom = MakeCube();
    Cubemap& realtime = MakeCube();
    Cubemap& target = MakeCube();
    // Baked and custom cubes are both assigned for every case, so the mode alone decides between
    // them.
    probe.SetBakedTexture(&baked);
    probe.SetCustomBakedTexture(&custom);
    struct Case
    {
        int32_t mode;
        int32_t realtimeTexture;
        bool valid;
        int32_t target;
        int32_t expected;
    };
    // The columns are mode, realtime texture, whether that texture is valid, target and expected
    // result. A realtime probe offers its own cube only once it is valid, and an assigned target
    // comes before that cube. Mode 9 is outside the known modes and yields no texture.
    const Case cases[] = {
        {0, 0, false, 0, baked.GetInstanceID()},
        {2, 0, false, 0, custom.GetInstanceID()},
        // Realtime before its first finished render: the baked cube.
        {1, 0, false, 0, baked.GetInstanceID()},
        {1, realtime.GetInstanceID(), false, 0, baked.GetInstanceID()},
        {1, realtime.GetInstanceID(), true, 0, realtime.GetInstanceID()},
        {1, realtime.GetInstanceID(), true, target.GetInstanceID(), target.GetInstanceID()},
        {9, 0, false, 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " valid " << c.valid);
        probe.SetMode(c.mode);
        probe.SetRealtimeTexture(c.realtimeTexture, c.valid);
        probe.SetRealtimeTarget(c.target);
        EXPECT_EQ(probe.GetTexture(), c.expected);
    }
    // The unknown mode is reported through the log, and the lookup still returns 0 instead of
    // failing.
    EXPECT_EQ(Count(kModeError, "Unknown probe mode: 9"), 1u);
}

TEST_F(ReflectionProbeTest, ManagerListsEnabledProbesAndRecordsOnlyCubeProbes)
{
    ReflectionProbes& manager = *GetReflectionProbes();
    ReflectionProbe& a = MakeProbe("a", Vector3f(1, 2, 3));
    ReflectionProbe& card = MakeProbe("card");
    card.SetProbeType(ReflectionProbeType::kCard);
    // A quarter turn about y: 0.7071068 is the sine and cosine of 45 degrees, half the angle. The
    // turn makes a rotated offset or a wrong matrix axis visible.
    ReflectionProbe& b = MakeProbe("b", Vector3f(-4, 0, 0), Quaternionf(0, 0.7071068f, 0, 0.7071068f));
    b.SetBoxOffset(Vector3f(0, 1, 0));
    // The negative width checks that the extents come from absolute values: |-2| / 2 = 1, 4 / 2 =
    // 2 and 6 / 2 = 3.
    b.SetBoxSize(Vector3f(-2, 4, 6));
    b.SetImportance(3);
    b.SetBoxProjection(true);
    b.SetCullingMask(0x5u);
    // All three probes are listed, the card included. Only the arrays leave it out.
    ASSERT_EQ(manager.GetEnabledProbes().size(), 3u);
    EXPECT_EQ(manager.GetEnabledProbes()[1], &card);
    manager.UpdateProbeData();
    ASSERT_EQ(manager.GetData().size(), 2u);
    ASSERT_EQ(manager.GetBounds().size(), 2u);
    EXPECT_EQ(a.GetDataIndex(), 0u);
    // The data index counts records, not places in the list: b is third in the list but second in
    // the arrays, because the card between them has no record.
    EXPECT_EQ(b.GetDataIndex(), 1u);
    // This reference points into the array and must not be used after the rebuild further down.
    const ReflectionProbeData& data = manager.GetData()[1];
    EXPECT_EQ(manager.GetBounds()[1].m_Center, Vector3f(-4, 1, 0)); // the offset is not rotated
    EXPECT_EQ(manager.GetBounds()[1].m_Extent, Vector3f(1, 2, 3));
    EXPECT_EQ(data.importance, 3);
    EXPECT_EQ(data.boxProjection, 1);
    EXPECT_EQ(data.cullingMask, 0x5u);
    EXPECT_EQ(data.probeInstanceID, b.GetInstanceID());
    EXPECT_EQ(data.textureID, static_cast<int32_t>(GetBlackCubeTextureID().m_ID));
    // The quarter turn about y takes the local x axis to -z, so its z component is -1.
    EXPECT_NEAR(data.probeMatrix.GetAxis(0).z, -1.0f, 1e-5f);
    EXPECT_EQ(data.probeMatrix.GetPosition(), Vector3f(-4, 0, 0));

    // Disabled: out of the list at once (the last takes its place), its record stays until the rebuild.
    a.SetEnabled(false);
    // The index is dropped at once, although the old record is still in the array, so the probe no
    // longer points at it.
    EXPECT_EQ(a.GetDataIndex(), kNoProbeDataIndex);
    ASSERT_EQ(manager.GetEnabledProbes().size(), 2u);
    // Removing the first of a, card, b leaves b, card: the last entry fills the gap and the order
    // changes.
    EXPECT_EQ(manager.GetEnabledProbes()[0], &b);
    EXPECT_EQ(manager.GetData().size(), 2u);
    manager.UpdateProbeData();
    EXPECT_EQ(manager.GetData().size(), 1u);
    // Index 0 now, both because a has gone and because b comes before the card in the list.
    EXPECT_EQ(b.GetDataIndex(), 0u);
}

TEST_F(ReflectionProbeTest, DefaultReflectionFillsBothDefaultSlots)
{
    ReflectionProbes& manager = *GetReflectionProbes();
    Cubemap& sky = MakeCube();
    // SetDefaultReflection rebuilds the default data itself, so no UpdateProbeData is needed
    // before reading it.
    manager.SetDefaultReflection(sky.GetInstanceID(), 0.5f);
    const ReflectionProbeDefaultData& data = manager.GetDefaultData();
    for (const ReflectionProbeSample& slot : data.probes)
    {
        EXPECT_EQ(slot.texture, sky.GetTextureID());
        // Infinite extents make a box with no limits, so the default applies wherever the renderer
        // stands.
        EXPECT_TRUE(std::isinf(slot.extents.x));
        EXPECT_EQ(slot.center, Vector3f(0, 0, 0));
        // The texture's HDR multiplier is scaled by the intensity: 1 * 0.5 = 0.5.
        EXPECT_FLOAT_EQ(slot.hdr.x, 0.5f);
        // w carries the box projection flag, which the default slots leave off.
        EXPECT_FLOAT_EQ(slot.probePosition.w, 0.0f);
    }
    EXPECT_FLOAT_EQ(data.blend, 0.0f);
    // The manager outlives this test and its cube, so the default goes back to none here. An ID of
    // 0 resolves to the black cube.
    manager.SetDefaultReflection(0, 1.0f);
    EXPECT_EQ(manager.GetDefaultData().probes[0].texture, GetBlackCubeTextureID());
}

TEST_F(ReflectionProbeTest, DefaultReflectionWithoutScriptingLooksUpNoScriptClass)
{
    // Without a scripting manager no script hears of the change, and the script classes, which only
    // a manager's assemblies hold, are not looked up: every lookup would miss and report.
    ASSERT_EQ(GetScriptingManagerPtr(), nullptr);
    CleanupCoreScriptingClasses(); // as a scripting manager's end leaves the table
    // Starts after the clean-up, so only what SetDefaultReflection logs is captured.
    LogCapture log;
    GetReflectionProbes()->SetDefaultReflection(0, 1.0f);
    const dynamic_array<CapturedLogEntry> entries = log.GetEntries();
    // Prints the first message on failure. The empty test keeps entries[0] from being read when
    // there is none.
    EXPECT_EQ(entries.size(), 0u) << (entries.empty() ? "" : entries[0].message.c_str());
}

// A frustum of planes facing +z from z = 0 and -z at z = far, and the x sides at +-1.
void SlabPlanes(Vector4f* planes, float far)
{
    // xyz is the inward normal and w the distance, so a point is inside where dot(normal, point) +
    // w is not negative. With far = 10 the second plane keeps z up to 10. There is no plane for y,
    // so height does not matter.
    planes[0] = Vector4f(0, 0, 1, 0);
    planes[1] = Vector4f(0, 0, -1, far);
    planes[2] = Vector4f(1, 0, 0, 1);
    planes[3] = Vector4f(-1, 0, 0, 1);
}

TEST_F(ReflectionProbeTest, CullingTestsTheBoxTurnedWithItsProbe)
{
    Vector4f planes[4];
    SlabPlanes(planes, 10.0f);
    const Quaternionf quarterY(0, 0.7071068f, 0, 0.7071068f);
    struct Case
    {
        const char* name;
        Vector3f position;
        Quaternionf rotation;
        AABB bounds;
        bool visible;
    };
    // The bounds are given unturned, and the matrix then turns them about the probe's position.
    // The long box spans x 0 to 8 unturned and reaches the side plane at 1; after the turn it
    // spans only 3.5 to 4.5. The last case has its centre 5 along x from the probe, which turns to
    // 5 along -z and lands at z = 0, inside. Touching a plane counts as visible.
    const Case cases[] = {
        {"inside", Vector3f(0, 0, 5), Quaternionf(0, 0, 0, 1), AABB(Vector3f(0, 0, 5), Vector3f(1, 1, 1)), true},
        {"behind", Vector3f(0, 0, -5), Quaternionf(0, 0, 0, 1), AABB(Vector3f(0, 0, -5), Vector3f(1, 1, 1)), false},
        {"touching", Vector3f(0, 0, -1), Quaternionf(0, 0, 0, 1), AABB(Vector3f(0, 0, -1), Vector3f(1, 1, 1)), true},
        // A long box beside the frustum: unturned it reaches in along x; turned a quarter it lies along z
        // beside the frustum.
        {"long unturned", Vector3f(4, 0, 5), Quaternionf(0, 0, 0, 1), AABB(Vector3f(4, 0, 5), Vector3f(4, 0.5f, 0.5f)),
         true},
        {"long turned", Vector3f(4, 0, 5), quarterY, AABB(Vector3f(4, 0, 5), Vector3f(4, 0.5f, 0.5f)), false},
        // The box centre away from the probe position turns around the position.
        {"offset turned", Vector3f(0, 0, 5), quarterY, AABB(Vector3f(0, 0, 8), Vector3f(0.5f, 0.5f, 0.5f)), false},
        {"offset turned out", Vector3f(0, 0, 5), quarterY, AABB(Vector3f(5, 0, 5), Vector3f(0.5f, 0.5f, 0.5f)), true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Matrix4x4f matrix;
        // Rotation and translation without scale, the same form as the probeMatrix in a data
        // record.
        matrix.SetTR(c.position, c.rotation);
        EXPECT_EQ(ReflectionProbeCulling::IsProbeVisible(planes, 4, matrix, c.bounds), c.visible);
    }
    Matrix4x4f identity;
    identity.SetIdentity();
    // With no planes there is nothing to reject a box, so even one far behind is visible.
    EXPECT_TRUE(ReflectionProbeCulling::IsProbeVisible(planes, 0, identity, AABB(Vector3f(0, 0, -50), Vector3f(1, 1, 1))));
}

TEST_F(ReflectionProbeTest, VisibleListKeepsEveryCandidateOfTheCameraScenesWithItsFlag)
{
    ReflectionProbes& manager = *GetReflectionProbes();
    // The boxes are made small so that the probe behind ends at z = -4.5. The default size of 10
    // would carry it up to z = 0, which touches the plane and counts as visible.
    MakeProbe("ahead", Vector3f(0, 0, 5)).SetBoxSize(Vector3f(1, 1, 1));
    MakeProbe("behind", Vector3f(0, 0, -5)).SetBoxSize(Vector3f(1, 1, 1));
    manager.UpdateProbeData();
    Vector4f planes[4];
    SlabPlanes(planes, 10.0f);
    ReflectionProbeCullResults out;
    {
        Mutex::AutoLock lock(manager.GetMutex());
        // Selection reads the manager's arrays, so the mutex must be held; the block gives it up
        // before the jobs are scheduled.
        ReflectionProbeCulling::SelectCandidates(manager, 1, out.candidates);
        EXPECT_TRUE(out.candidates.empty()); // no scene of the camera's mask
        ReflectionProbeCulling::SelectCandidates(manager, ~uint64_t{0}, out.candidates);
    }
    ASSERT_EQ(out.candidates.size(), 2u);
    JobFence fence;
    ReflectionProbeCulling::CullReflectionProbes(fence, planes, 4, manager, out);
    SyncFence(fence);
    // Fatal, because culled[0] is a result only when the count is at least 1.
    ASSERT_EQ(out.culledCount, 1u);
    EXPECT_EQ(out.culled[0], 0u);
    ReflectionProbeCulling::BuildVisibleProbeList(manager, out);
    // Culling does not shorten the visible list. Both candidates stay in it, and the flag tells
    // which of them the frustum holds, so code that wants only those must test the flag.
    ASSERT_EQ(out.visible.size(), 2u);
    EXPECT_EQ(out.visible[0].frustumVisible, 1);
    EXPECT_EQ(out.visible[1].frustumVisible, 0);
    // The index refers to the manager's arrays, so it leads back to the record the entry was made
    // from.
    EXPECT_EQ(out.visible[1].probeIndex, 1u);
    EXPECT_EQ(out.visible[1].bounds.m_Center, Vector3f(0, 0, -5));
}

TEST_F(ReflectionProbeTest, TheCameraClassHangsTheProbeCullAndRenderHooksOnUntilItsCleanUp)
{
    // Held by reference, so each call of the lambda below sees the hooks as they are at that
    // moment.
    const CullingHooks& culling = GetCullingHooks();
    const ReflectionProbeRenderHooks& render = GetReflectionProbeRenderHooks();
    const auto installed = [&] {
        return std::vector<bool>{culling.cullReflectionProbes != nullptr, render.renderFaces != nullptr,
                                 render.convolve != nullptr, render.copy != nullptr,
                                 render.reflectionBounces != nullptr, render.cleanup != nullptr};
    };
    const std::vector<bool> all(6, true);
    const std::vector<bool> none(6, false);
    // Fatal, so that the clean-up below is tested from a state in which all six hooks are
    // installed.
    ASSERT_EQ(installed(), all);
    Camera::CleanupClass();
    EXPECT_EQ(installed(), none);
    // Installs the hooks again, which both tests the second start and leaves the camera class
    // ready for later tests.
    Camera::InitializeClass();
    EXPECT_EQ(installed(), all);
}

TEST_F(ReflectionProbeTest, AnchorsAreCountedAndFollowTheirTransforms)
{
    ReflectionProbeAnchorManager& anchors = *GetReflectionProbeAnchorManager();
    Transform& anchor = MakeTransform("anchor", Vector3f(1, 2, 3));
    const int32_t id = anchor.GetInstanceID();
    anchors.AddAnchorReference(0); // ignored
    // Two references to one anchor share a single entry with a count, and the entry goes only when
    // the last reference does.
    anchors.AddAnchorReference(id);
    anchors.AddAnchorReference(id);
    ASSERT_NE(anchors.FindEntry(id), nullptr);
    EXPECT_EQ(anchors.FindEntry(id)->referenceCount, 2);
    // Not dirty straight away: an ID that resolves has its position cached when it is added.
    EXPECT_EQ(anchors.FindEntry(id)->dirty, 0);
    EXPECT_TRUE(anchors.IsAnchor(anchor));
    anchors.RemoveAnchorReference(id);
    ASSERT_NE(anchors.FindEntry(id), nullptr);
    EXPECT_EQ(anchors.FindEntry(id)->referenceCount, 1);

    // Moved: the next update re-reads the cached position.
    anchor.SetPosition(Vector3f(5, 6, 7));
    // The cache is allowed to lag behind the Transform until Update, so a reader in between gets
    // the old position.
    EXPECT_EQ(anchors.FindEntry(id)->position, Vector3f(1, 2, 3));
    anchors.Update();
    EXPECT_EQ(anchors.FindEntry(id)->position, Vector3f(5, 6, 7));
    EXPECT_EQ(anchors.GetAnchorPosition(anchor), Vector3f(5, 6, 7));

    // Reparented: dirty until the next update resolves it again.
    Transform& parent = MakeTransform("parent", Vector3f(10, 0, 0));
    anchor.SetParent(&parent);
    // The test does not insist that reparenting marks the entry dirty. If it does, the dirty count
    // must agree and one Update must clear it; the checks after this block hold either way.
    if (anchors.FindEntry(id)->dirty != 0)
    {
        EXPECT_EQ(anchors.GetDirtyCount(), 1u);
        anchors.Update();
    }
    EXPECT_EQ(anchors.FindEntry(id)->dirty, 0);
    EXPECT_EQ(anchors.GetDirtyCount(), 0u);
    // Taking a parent at x = 10 keeps the world position, so the cached value stays the same
    // although the local position changes.
    EXPECT_EQ(anchors.FindEntry(id)->position, Vector3f(5, 6, 7));

    // An ID that names no Transform stays dirty.
    anchors.AddAnchorReference(0x7ffff000);
    EXPECT_EQ(anchors.FindEntry(0x7ffff000)->dirty, 1);
    anchors.Update();
    // Update tries the unresolved ID again without success, so the entry stays and goes on being
    // counted.
    EXPECT_EQ(anchors.GetDirtyCount(), 1u);
    anchors.RemoveAnchorReference(0x7ffff000);
    // Removing a dirty entry must also take it off the dirty count, or the count would never
    // return to 0.
    EXPECT_EQ(anchors.GetDirtyCount(), 0u);
    anchors.RemoveAnchorReference(id);
    EXPECT_EQ(anchors.FindEntry(id), nullptr);
    EXPECT_FALSE(anchors.IsAnchor(anchor));
}

TEST_F(ReflectionProbeTest, NodeProbeFieldsFromTheAnchor)
{
    ReflectionProbeAnchorManager& anchors = *GetReflectionProbeAnchorManager();
    const AABB bounds(Vector3f(0, 0, 0), Vector3f(1, 2, 3));
    ReflectionProbe& cube = MakeProbe("cube probe", Vector3f(4, 0, 0));
    cube.SetImportance(5);
    ReflectionProbe& card = MakeProbe("card probe", Vector3f(0, 4, 0));
    card.SetProbeType(ReflectionProbeType::kCard);
    Transform& plain = MakeTransform("plain", Vector3f(0, 0, 9));
    // Gives the cube probe its data index, which the expected values below read. Without it that
    // index would be the no-record marker.
    GetReflectionProbes()->UpdateProbeData();
    Transform& cubeTransform = *cube.GetGameObject().QueryTransform();
    Transform& cardTransform = *card.GetGameObject().QueryTransform();
    // Anchors are looked up by their registered entries, so each one is added before the fields
    // are computed and removed again at the end.
    for (Transform* t : {&cubeTransform, &cardTransform, &plain})
        anchors.AddAnchorReference(t->GetInstanceID());
    struct Case
    {
        const char* name;
        int32_t anchor;
        AABB box;
        int16_t index;
        int16_t importance;
    };
    // A cube probe as anchor leaves the box alone and supplies its index and importance. A card
    // probe has no record to point to, so like a plain Transform it only moves the box: the centre
    // becomes the anchor's position and the extents stay. No anchor, or one that does not resolve,
    // changes nothing.
    const Case cases[] = {
        {"none", 0, bounds, -1, -1},
        {"unresolved", 0x7ffff001, bounds, -1, -1},
        {"cube probe", cubeTransform.GetInstanceID(), bounds, static_cast<int16_t>(cube.GetDataIndex()), 5},
        {"card probe", cardTransform.GetInstanceID(), AABB(Vector3f(0, 4, 0), bounds.m_Extent), -1, -1},
        {"plain", plain.GetInstanceID(), AABB(Vector3f(0, 0, 9), bounds.m_Extent), -1, -1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const NodeProbeFields fields = ComputeRenderNodeProbeFields(c.anchor, bounds);
        EXPECT_EQ(fields.samplingBox, c.box);
        EXPECT_EQ(fields.anchorProbeIndex, c.index);
        EXPECT_EQ(fields.anchorImportance, c.importance);
    }
    // The anchored flag is written when the arrays are built, and the first build came before the
    // references were added.
    GetReflectionProbes()->UpdateProbeData();
    EXPECT_EQ(GetReflectionProbes()->GetData()[cube.GetDataIndex()].anchored, 1);
    for (Transform* t : {&cubeTransform, &cardTransform, &plain})
        anchors.RemoveAnchorReference(t->GetInstanceID());
}

// Builds a visible entry by hand, without a manager. The texture ID is 100 + index, so an expected
// slot value such as 101 names the probe at once.
VisibleReflectionProbe MakeVisible(const AABB& bounds, int16_t importance, uint64_t index, bool boxProjection = false)
{
    VisibleReflectionProbe probe;
    probe.bounds = bounds;
    probe.data.importance = importance;
    probe.data.textureID = static_cast<int32_t>(100 + index);
    probe.data.probeMatrix.SetIdentity();
    // Element 12 is the x translation of the column-major matrix. Only x is set, which is enough
    // because the boxes in these tests are centred on the x axis.
    probe.data.probeMatrix.m_Data[12] = bounds.m_Center.x;
    probe.data.boxProjection = boxProjection ? 1 : 0;
    probe.data.hdr = Vector4f(1, 1, 0, 0);
    probe.probeIndex = index;
    return probe;
}

// Both bounds get the same box. The -1 defaults mean no anchor probe.
RenderNode MakeNode(const AABB& box, ReflectionProbeUsage usage, int16_t anchorIndex = -1, int16_t importance = -1)
{
    RenderNode node{};
    node.worldAABB = box;
    node.probeAnchorBounds = box;
    node.rendererFlags = static_cast<uint32_t>(usage) << RendererFlags::kReflectionProbeUsageShift;
    node.probeAnchorIndex = anchorIndex;
    node.probeAnchorImportance = importance;
    return node;
}

// Texture 7 lies outside the range used by MakeVisible, so a slot that kept the default is easy to
// recognise.
ReflectionProbeRecord DefaultRecord()
{
    ReflectionProbeRecord record;
    for (ReflectionProbeSample& slot : record.probes)
    {
        slot.texture = TextureID(7);
        slot.extents = Vector3f(std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity(),
                                std::numeric_limits<float>::infinity());
    }
    return record;
}

// Samples one node against the probes through the candidate search and the sampling.
ReflectionProbeRecord SampleOne(const dynamic_array<VisibleReflectionProbe>& visible, const RenderNode& node)
{
    // Lists for a single node: its candidates lie between offsets[0] and offsets[1], so two
    // candidates give the offsets 0 and 2. The 0 handed to the sampling is the node's place in
    // these lists.
    PerObjectReflectionProbeLists lists(kMemTempAlloc);
    lists.offsets.push_back(0);
    PerObjectReflectionProbes::FindNodeCandidates(visible, node, lists.indices);
    lists.offsets.push_back(static_cast<int32_t>(lists.indices.size()));
    ReflectionProbeRecord out;
    PerObjectReflectionProbes::SampleReflectionProbes(DefaultRecord(), visible, lists, node, 0, out);
    return out;
}

TEST(PerObjectReflectionProbeTest, OverlapVolumes)
{
    using PerObjectReflectionProbes::OverlapVolume;
    const AABB unit(Vector3f(0, 0, 0), Vector3f(1, 1, 1));
    // Sides are twice the extents, so 2 * 2 * 2 = 8. Moved by 1 along x the shared part is 1 * 2 *
    // 2 = 4.
    EXPECT_FLOAT_EQ(OverlapVolume(unit, unit), 8.0f);
    EXPECT_FLOAT_EQ(OverlapVolume(unit, AABB(Vector3f(1, 0, 0), Vector3f(1, 1, 1))), 4.0f);
    EXPECT_FLOAT_EQ(OverlapVolume(unit, AABB(Vector3f(2, 0, 0), Vector3f(1, 1, 1))), 1e-5f); // touching
    // Boxes that touch give a tiny positive volume and still count as overlapping, while a real
    // gap gives -1, so the sign alone separates the two.
    EXPECT_FLOAT_EQ(OverlapVolume(unit, AABB(Vector3f(2.5f, 0, 0), Vector3f(1, 1, 1))), -1.0f);
}

TEST(PerObjectReflectionProbeTest, SlotsAndBlendFactors)
{
    // With a volume of 1 the overlap volume is also the share of the node that is covered, which
    // lets the expected weights be read straight from the boxes.
    const AABB node(Vector3f(0, 0, 0), Vector3f(0.5f, 0.5f, 0.5f)); // volume 1
    struct Case
    {
        const char* name;
        std::vector<VisibleReflectionProbe> probes;
        RenderNode node;
        int32_t slot0;  // texture ID, 7 for the default
        int32_t slot1;
        float blend;
    };
    // Spans x from -4 to 6 and holds the small box, x from -1.5 to 2.5, completely, as the nested
    // case needs.
    const AABB big(Vector3f(1, 0, 0), Vector3f(5, 5, 5));
    const AABB small(Vector3f(0.5f, 0, 0), Vector3f(2, 2, 2));
    const AABB halfOver(Vector3f(1, 0, 0), Vector3f(1, 5, 5)); // covers x 0..2: half the node
    const AABB far(Vector3f(20, 0, 0), Vector3f(1, 1, 1));
    // In the weight case the first box covers x from -0.5 to -0.25 of the node, a weight of 0.25,
    // and the second covers 0.5, so the blend is 0.5 / 0.75. A lone probe has blend 1 unless the
    // usage mixes in the default, where its weight of 0.5 is used. The anchored node asks for
    // probe 3, which is second in the list: the anchor index is matched with probeIndex, not with
    // the position.
    const Case cases[] = {
        {"no probe overlaps", {MakeVisible(far, 1, 0)}, MakeNode(node, ReflectionProbeUsage::kBlendProbes), 7, 7, 0.0f},
        {"usage off", {MakeVisible(big, 1, 0)}, MakeNode(node, ReflectionProbeUsage::kOff), 7, 7, 0.0f},
        {"one probe, blend", {MakeVisible(halfOver, 1, 0)}, MakeNode(node, ReflectionProbeUsage::kBlendProbes), 100, 7,
         1.0f},
        {"one probe, blend with default", {MakeVisible(halfOver, 1, 0)},
         MakeNode(node, ReflectionProbeUsage::kBlendProbesAndSkybox), 100, 7, 0.5f},
        {"simple", {MakeVisible(halfOver, 1, 0)}, MakeNode(node, ReflectionProbeUsage::kSimple), 100, 7, 1.0f},
        // Equal importance, the node fully inside both, and box 1 (the small one, its centre nearer) inside
        // box 2: w1 / x = 1.
        {"nested", {MakeVisible(big, 1, 0), MakeVisible(small, 1, 1)},
         MakeNode(node, ReflectionProbeUsage::kBlendProbes), 101, 100, 1.0f},
        // Higher importance first whatever the weights.
        {"importance", {MakeVisible(halfOver, 1, 0), MakeVisible(big, 4, 1)},
         MakeNode(node, ReflectionProbeUsage::kBlendProbes), 101, 100, 1.0f},
        // Equal importance, different overlaps: the larger first, w1 / (w1 + w2) when neither box holds
        // the other.
        {"by weight", {MakeVisible(AABB(Vector3f(-1.25f, 0, 0), Vector3f(1, 5, 5)), 1, 0), MakeVisible(halfOver, 1, 1)},
         MakeNode(node, ReflectionProbeUsage::kBlendProbes), 101, 100, 0.5f / 0.75f},
        // The anchor probe alone, blend 1, whatever else overlaps.
        {"anchored", {MakeVisible(big, 1, 0), MakeVisible(far, 0, 3)},
         MakeNode(node, ReflectionProbeUsage::kBlendProbes, 3, 0), 103, 7, 1.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        dynamic_array<VisibleReflectionProbe> visible(kMemTempAlloc);
        visible.assign(c.probes.begin(), c.probes.end());
        // Runs both stages, so a wrong slot may come from the candidate search as well as from the
        // ordering.
        const ReflectionProbeRecord out = SampleOne(visible, c.node);
        EXPECT_EQ(static_cast<int32_t>(out.probes[0].texture.m_ID), c.slot0);
        EXPECT_EQ(static_cast<int32_t>(out.probes[1].texture.m_ID), c.slot1);
        EXPECT_NEAR(out.blend, c.blend, 1e-5f);
    }
}

TEST(PerObjectReflectionProbeTest, NearlyEqualWeightsOrderByDistanceAndTouchingCounts)
{
    const AABB node(Vector3f(0, 0, 0), Vector3f(0.5f, 0.5f, 0.5f));
    dynamic_array<VisibleReflectionProbe> visible(kMemTempAlloc);
    // Weights 0.5 and 0.50001 (squared difference below 1e-5): the box centred nearer the node first.
    visible.push_back(MakeVisible(AABB(Vector3f(10.5f, 0, 0), Vector3f(10.50001f, 0.5f, 0.5f)), 1, 0));
    // Added second and with the slightly smaller weight, so neither list order nor plain weight
    // would put it first; only the distance rule does. Its centre is 0.5 from the node's, the
    // other's 10.5.
    visible.push_back(MakeVisible(AABB(Vector3f(0.5f, 0, 0), Vector3f(0.5f, 0.5f, 0.5f)), 1, 1));
    ReflectionProbeRecord out = SampleOne(visible, MakeNode(node, ReflectionProbeUsage::kBlendProbes));
    EXPECT_EQ(out.probes[0].texture.m_ID, 101u);
    EXPECT_EQ(out.probes[1].texture.m_ID, 100u);

    dynamic_array<VisibleReflectionProbe> touching(kMemTempAlloc);
    // This box starts at x = 0.5, exactly where the node ends. The overlap is the small touching
    // value, so the probe takes the first slot but hardly shows against the default.
    touching.push_back(MakeVisible(AABB(Vector3f(1.5f, 0, 0), Vector3f(1, 1, 1)), 1, 0));
    out = SampleOne(touching, MakeNode(node, ReflectionProbeUsage::kBlendProbesAndSkybox));
    EXPECT_EQ(out.probes[0].texture.m_ID, 100u);
    EXPECT_NEAR(out.blend, 1e-5f, 1e-7f);
}

TEST(PerObjectReflectionProbeTest, BoxProjectionGrowsTheSlotBoxToHoldTheNode)
{
    const AABB node(Vector3f(2, 0, 0), Vector3f(1, 1, 1));
    dynamic_array<VisibleReflectionProbe> visible(kMemTempAlloc);
    // The node reaches from x = 1 to 3 and the probe's box only to 2. The slot's box grows to x
    // from -2 to 3, so its centre is 0.5 and its extent 2.5; y and z already hold the node and
    // stay at 2.
    visible.push_back(MakeVisible(AABB(Vector3f(0, 0, 0), Vector3f(2, 2, 2)), 1, 0, true));
    const ReflectionProbeRecord out = SampleOne(visible, MakeNode(node, ReflectionProbeUsage::kBlendProbes));
    EXPECT_EQ(out.probes[0].center, Vector3f(0.5f, 0, 0));
    EXPECT_EQ(out.probes[0].extents, Vector3f(2.5f, 2, 2));
    // w is 1 when the probe uses box projection.
    EXPECT_FLOAT_EQ(out.probes[0].probePosition.w, 1.0f);
    // The default slot has no box projection and keeps its infinite box.
    EXPECT_TRUE(std::isinf(out.probes[1].extents.x));
}
} // namespace ReflectionProbeTests
