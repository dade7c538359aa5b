// LOD groups on game objects with mesh renderers: the stored form and its version-1 levels, the ninth
// level cut and the eighth level's fade warning, renderers claimed with the bits of their levels (one
// renderer in two groups warned), a camera's cull drawing only the selected level's renderers, removal
// renumbering the last group and its renderers, moved and scaled transforms reaching the records at
// the next cull, destroyed renderers, groups and cameras letting go, and the enabled flag and activation.
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/Serialize/Tests/ObjectTransferTestSupport.h"
#include "Runtime/BaseClasses/Serialize/TypeTreeIterator.h"
#include "Runtime/BaseClasses/Transform/Transform.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/LOD/LODGroup.h"
#include "Runtime/Camera/LOD/LODGroupManager.h"
#include "Runtime/Camera/LOD/Tests/LODGroupTestSupport.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDeviceNull/GfxDeviceNull.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Graphics/QualitySettings.h"
#include "Runtime/Graphics/Tests/GraphicsObjectTestSupport.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/LogSink/LogCapture.h"
#include "Runtime/Renderers/MeshFilter.h"
#include "Runtime/Renderers/MeshRenderer.h"
#include "Runtime/Utilities/TimeSinceStartup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace LODGroupTestsCpp
{
using namespace LODGroupTestSupport;

// Matches the whole message, not a part of it, so a warning whose text differs by one character
// counts as zero. Tests that expect an exact number of warnings rely on this.
size_t CountEntries(const LogCapture& log, const char* text)
{
    size_t count = 0;
    for (const CapturedLogEntry& entry : log.GetEntries())
        count += std::strcmp(entry.message.c_str(), text) == 0 ? 1 : 0;
    return count;
}

// Walks the direct children of the root and not their own fields, giving "name:type" strings in
// stored order. Comparing two such lists therefore checks the names, the types and the order at
// once.
std::vector<std::string> TopFields(const TypeTree& tree)
{
    std::vector<std::string> fields;
    for (TypeTreeIterator child = tree.Root().Children(); !child.IsNull(); child = child.Next())
        fields.push_back(std::string(child.Name()) + ":" + child.Type());
    return fields;
}

// A fixed screen size for the camera to ask for, so that the cull does not depend on a window or
// on the display of the machine running the test.
Vector2f TestScreen()
{
    return Vector2f(800.0f, 600.0f);
}

// The time in seconds that ReadClock reports. It sits at namespace scope because the clock source
// is a plain function pointer, and the test moves it by writing to it.
double s_Clock = 0.0;
double ReadClock(void*)
{
    return s_Clock;
}

// Takes Object pointers rather than renderers, so a test can also list something that is not a
// renderer. Without a width the level has no fade transition.
LOD Level(float height, std::initializer_list<Object*> renderers = {}, float width = 0.0f)
{
    LOD level;
    level.screenRelativeHeight = height;
    level.fadeTransitionWidth = width;
    for (Object* renderer : renderers)
        level.renderers.push_back(LODRenderer{PPtr<Object>(renderer)});
    return level;
}

// Runs each test on a null graphics device and destroys the game objects it made. Levels are set
// through groups on real game objects, and the effects are read back from the group manager's
// records and the renderer scene's nodes, both of which outlive a single test.
class LODGroupTest : public GraphicsObjectTest
{
protected:
    void SetUp() override
    {
        // The earlier device is kept so that TearDown can put it back. The record count is taken
        // as a baseline because the manager is shared, so TearDown compares against it instead of
        // expecting a fixed number.
        m_Previous = GetUncheckedGfxDevice();
        SetGfxDevice(&m_Device);
        m_RecordsBefore = GetLODGroupManager().GetRecordCount();
    }
    void TearDown() override
    {
        // Some tests destroy their game objects themselves, which leaves a dangling pointer in
        // m_Objects. The instance ID saved at the same position tells whether the object still
        // exists before the pointer is used.
        for (size_t i = 0; i < m_Objects.size(); ++i)
            if (IsObjectAvailable(m_ObjectIDs[i]))
                DestroyObjectHighLevel(m_Objects[i]);
        // The order matters: objects go first, then the base fixture cleans up, and only then is
        // the record count compared, so that groups released by either step are counted as gone.
        // The test's device stays set until the end, while objects are still being destroyed.
        m_Objects.clear();
        GraphicsObjectTest::TearDown();
        EXPECT_EQ(GetLODGroupManager().GetRecordCount(), m_RecordsBefore) << "every group left the manager";
        SetGfxDevice(m_Previous);
    }
    // The component list ends with a null pointer. The pointer and the ID are pushed together,
    // because TearDown pairs the two vectors by position.
    GameObject& MakeObject(const char* name, const char* const* components)
    {
        GameObject& gameObject = CreateGameObjectWithComponents(name, true, 0, components);
        m_Objects.push_back(&gameObject);
        m_ObjectIDs.push_back(gameObject.GetInstanceID());
        return gameObject;
    }
    // A mesh renderer showing one triangle, in the renderer scene.
    MeshRenderer& MakeRenderer(const char* name)
    {
        static const char* const kComponents[] = {"Transform", "MeshFilter", "MeshRenderer", nullptr};
        GameObject& gameObject = MakeObject(name, kComponents);
        // The mesh is made on the first call and shared by the later renderers of the same test.
        // Its triangle lies flat at z 0, so a renderer's depth is that of its transform.
        if (m_Mesh == nullptr)
        {
            m_Mesh = &MakeLoose<Mesh>();
            const Vector3f corners[3] = {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0)};
            m_Mesh->SetVertices(corners, 3);
            const uint32_t indices[3] = {0, 1, 2};
            m_Mesh->SetIndices(indices, 3, 0, MeshTopology::Triangles);
        }
        gameObject.QueryComponent<MeshFilter>()->SetSharedMesh(m_Mesh);
        return *gameObject.QueryComponent<MeshRenderer>();
    }
    LODGroup& MakeGroup(const char* name, std::initializer_list<LOD> levels)
    {
        static const char* const kComponents[] = {"Transform", "LODGroup", nullptr};
        LODGroup& group = *MakeObject(name, kComponents).QueryComponent<LODGroup>();
        const std::vector<LOD> list(levels);
        // The group already exists on an active game object when its levels arrive, so this call
        // changes a live group. An empty list is passed with a count of zero, which the fade test
        // uses to set the mode before any level is there.
        group.SetLODs(list.data(), list.size());
        return group;
    }
    // A group without a game object. That is enough for reading, writing and checking fields, but
    // it holds no record in the manager and its index stays 0.
    LODGroup& MakeLooseGroup() { return MakeLoose<LODGroup>(); }

    // Looks the node up through the renderer's current handle at every call, so a check made after
    // the renderer left the scene and came back reads its present node. The renderer must be in
    // the scene.
    static const SceneNode& NodeOf(MeshRenderer& renderer)
    {
        return GetRendererScene().GetNode(renderer.GetSceneHandle());
    }
    // The group's index shares the flags word with other bits, so it is masked out before
    // comparing. It needs no shift, and 0 means that no group has claimed the renderer.
    static uint32_t NodeGroup(MeshRenderer& renderer) { return NodeOf(renderer).flags & SceneNodeFlags::kLODGroupIndexMask; }

    GfxDeviceNull m_Device;
    GfxDevice* m_Previous = nullptr;
    std::vector<GameObject*> m_Objects;
    std::vector<int32_t> m_ObjectIDs;
    Mesh* m_Mesh = nullptr;
    uint32_t m_RecordsBefore = 0;
    // Captures for the whole life of the fixture, including the messages of the set-up steps.
    // Tests clear it just before the call whose warnings they count.
    LogCapture m_Log;
};

TEST_F(LODGroupTest, StoredFormHoldsTheFieldsInOrderAndRoundTripsThroughBothReaders)
{
    LODGroup& source = MakeLooseGroup();
    EXPECT_EQ(source.GetLODCount(), 0) << "a reset group has no levels";
    // A new loose group starts with no levels; the three default levels come from this separate
    // call. The test then replaces them with two of its own.
    source.ResetToDefaults();
    ASSERT_EQ(source.GetLODCount(), 3);
    EXPECT_FLOAT_EQ(source.GetLODs()[1].screenRelativeHeight, 0.3f);
    LOD levels[2] = {Level(0.5f, {}, 0.25f), Level(0.125f)};
    // The reference is given by a bare instance ID, which Level cannot do since it takes object
    // pointers. The number is compared after reading and is never resolved, so no object has to
    // exist for it.
    levels[0].renderers.push_back(LODRenderer{PPtr<Object>(4242)});
    source.SetLODs(levels, 2);
    source.SetLocalReferencePoint(Vector3f(1.0f, 2.0f, 3.0f));
    source.SetSize(4.0f);
    source.SetFadeMode(LODFadeMode::Interpolate);
    source.SetAnimateCrossFading(true);
    source.SetLastLODIsBillboard(true);
    // A new group starts enabled, so storing false shows whether the readers really take this last
    // field instead of leaving the initial value.
    source.SetEnabled(false);

    TypeTree tree(kMemTempAlloc);
    GenerateObjectTree(source, tree);
    EXPECT_EQ(tree.GetData().m_Nodes[0].m_Version, 2);
    const std::vector<std::string> expected = {
        "m_GameObject:PPtr<GameObject>", "m_LocalReferencePoint:Vector3f", "m_Size:float", "m_FadeMode:int",
        "m_AnimateCrossFading:bool",     "m_LastLODIsBillboard:bool",      "m_LODs:vector", "m_Enabled:bool"};
    EXPECT_EQ(TopFields(tree), expected);

    ByteBuffer bytes(kMemTempAlloc);
    WriteObject(source, bytes);
    LODGroup& streamed = MakeLooseGroup();
    LODGroup& converted = MakeLooseGroup();
    // The streaming reader also consumes the padding after the last bool, one byte filled up to a
    // multiple of four, so its count is the size of the whole buffer.
    EXPECT_EQ(ReadObject(streamed, bytes), bytes.size());
    // The converting reader ends after "m_Enabled", before the padding that follows it.
    EXPECT_EQ(SafeReadObject(converted, tree, bytes) + 3, bytes.size());
    for (LODGroup* read : {&streamed, &converted})
    {
        EXPECT_EQ(read->GetLocalReferencePoint(), Vector3f(1.0f, 2.0f, 3.0f));
        EXPECT_FLOAT_EQ(read->GetSize(), 4.0f);
        EXPECT_EQ(read->GetFadeMode(), LODFadeMode::Interpolate);
        EXPECT_TRUE(read->GetAnimateCrossFading());
        EXPECT_TRUE(read->GetLastLODIsBillboard());
        EXPECT_FALSE(read->GetEnabled());
        ASSERT_EQ(read->GetLODCount(), 2);
        EXPECT_FLOAT_EQ(read->GetLODs()[0].screenRelativeHeight, 0.5f);
        EXPECT_FLOAT_EQ(read->GetLODs()[0].fadeTransitionWidth, 0.25f);
        ASSERT_EQ(read->GetLODs()[0].renderers.size(), 1u);
        EXPECT_EQ(read->GetLODs()[0].renderers[0].renderer.GetInstanceID(), 4242);
        EXPECT_TRUE(read->GetLODs()[1].renderers.empty());
    }
}

TEST_F(LODGroupTest, VersionOneLevelsKeepTheirValuesAndTheFirstLevelsFadeModeBecomesTheGroups)
{
    // Levels and groups number the modes differently. On a level 1 means Interpolate and 2 means
    // CrossFade; on the group 1 means CrossFade and 2 means Interpolate. Copying the number would
    // thus swap the two: a first level with 2 would turn the group to Interpolate instead of
    // CrossFade.
    struct Case
    {
        int32_t firstLevelMode;
        int32_t groupMode;
        LODFadeMode expected;
    };
    const Case cases[] = {
        {1, 0, LODFadeMode::Interpolate},
        {2, 0, LODFadeMode::CrossFade},
        {0, 1, LODFadeMode::CrossFade}, // other values leave the group's own
        {3, 2, LODFadeMode::Interpolate},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "first level's mode " << c.firstLevelMode);
        StoredLODGroup<LODStruct50> stored;
        stored.version = 1;
        stored.fadeMode = c.groupMode;
        stored.lods.push_back(OlderLevel(0.6f, c.firstLevelMode, 0.2f, 77));
        // The second level's mode is 1 in every case and must have no say. In the case {0, 1} the
        // group stays at CrossFade, where following this level would have given Interpolate.
        stored.lods.push_back(OlderLevel(0.1f, 1, 0.4f));
        TypeTree tree(kMemTempAlloc);
        DescribeStored(stored, tree);
        ByteBuffer bytes(kMemTempAlloc);
        WriteStored(stored, bytes);
        LODGroup& read = MakeLooseGroup();
        EXPECT_EQ(SafeReadObject(read, tree, bytes) + 3, bytes.size());
        EXPECT_EQ(read.GetFadeMode(), c.expected);
        ASSERT_EQ(read.GetLODCount(), 2);
        EXPECT_FLOAT_EQ(read.GetLODs()[0].screenRelativeHeight, 0.6f);
        EXPECT_FLOAT_EQ(read.GetLODs()[0].fadeTransitionWidth, 0.2f);
        EXPECT_FLOAT_EQ(read.GetLODs()[1].fadeTransitionWidth, 0.4f);
        ASSERT_EQ(read.GetLODs()[0].renderers.size(), 1u);
        EXPECT_EQ(read.GetLODs()[0].renderers[0].renderer.GetInstanceID(), 77);
    }
}

TEST_F(LODGroupTest, ANinthLevelIsCutAndAnEighthLevelWithRenderersKeepsNoFadeIntoCulled)
{
    StoredLODGroup<LOD> stored;
    // The heights fall from 0.9 to 0.1 in steps of 0.1. Finding 0.2 at index 7 after the cut shows
    // that the ninth level was dropped and the first eight kept their places.
    for (int i = 0; i < 9; ++i)
        stored.lods.push_back(Level(0.9f - 0.1f * i));
    ByteBuffer bytes(kMemTempAlloc);
    WriteStored(stored, bytes);
    LODGroup& read = MakeLooseGroup();
    ReadObject(read, bytes);
    EXPECT_EQ(read.GetLODCount(), 9) << "the stored levels, until the consistency check";
    read.CheckConsistency();
    ASSERT_EQ(read.GetLODCount(), 8);
    EXPECT_FLOAT_EQ(read.GetLODs()[7].screenRelativeHeight, 0.2f);

    struct Case
    {
        LODFadeMode mode;
        bool rendererAtEighth;
        size_t warnings;
    };
    // The warning needs both conditions: a fade mode other than None and a renderer in the eighth
    // level. The last two cases each take one of them away.
    const Case cases[] = {{LODFadeMode::CrossFade, true, 1},
                          {LODFadeMode::Interpolate, true, 1},
                          {LODFadeMode::None, true, 0},
                          {LODFadeMode::CrossFade, false, 0}};
    const char* const kWarning = "Cross-fading from LOD7 to Culled is disabled.";
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "mode " << static_cast<int>(c.mode) << ", renderer " << c.rendererAtEighth);
        // Groups of earlier cases live until TearDown and keep their claims, so a renderer shared
        // between the cases would belong to the first case's group alone. Each case therefore
        // makes its own.
        MeshRenderer& renderer = MakeRenderer("Eighth");
        std::vector<LOD> levels;
        for (int i = 0; i < 8; ++i)
            levels.push_back(Level(0.8f - 0.1f * i, {}, 0.5f));
        // The height is the one the loop gave this level, 0.8 - 0.7 = 0.1, and the fade width is
        // the same too, so the listed renderer is the sole difference between the cases.
        if (c.rendererAtEighth)
            levels[7] = Level(0.1f, {&renderer}, 0.5f);
        LODGroup& group = MakeGroup("Group", {});
        // The mode has to be in place before the levels, since the warning is counted for the
        // SetLODs call. Clearing the log in between drops whatever the earlier steps reported.
        group.SetFadeMode(c.mode);
        m_Log.Clear();
        group.SetLODs(levels.data(), levels.size());
        EXPECT_EQ(CountEntries(m_Log, kWarning), c.warnings);
        // The fade of the last level is 0 in all four cases, although the level asks for a width
        // of 0.5. The cases differ in whether this is reported, not in the result.
        const LODSelectionRecord& record = GetLODGroupManager().GetRecord(group.GetLODGroupIndex());
        EXPECT_EQ(record.lodCount, 8u);
        EXPECT_EQ(record.lodFades[7], 0u) << "the record is used, without a fade into culled";
    }
}

TEST_F(LODGroupTest, RenderersAreClaimedWithTheBitsOfEveryLevelThatListsThem)
{
    MeshRenderer& a = MakeRenderer("A");
    MeshRenderer& b = MakeRenderer("B");
    MeshRenderer& c = MakeRenderer("C");
    Object* notARenderer = a.GetGameObject().QueryTransform();
    // Level i contributes the bit 1 << i. A is in level 0 and gets 1, B is in levels 0 and 1 and
    // gets 1 + 2 = 3, C is in level 2 and gets 4. The five entries give three cached renderers:
    // the transform is left out and B's two entries become one.
    LODGroup& group = MakeGroup("Group", {Level(0.6f, {&a, &b, notARenderer}), Level(0.3f, {&b}), Level(0.1f, {&c})});
    const uint32_t index = group.GetLODGroupIndex();
    ASSERT_NE(index, 0u);
    EXPECT_EQ(group.GetCachedRenderers().size(), 3u) << "the transform is skipped";
    struct Expect
    {
        MeshRenderer* renderer;
        uint8_t mask;
    };
    for (const Expect& e : {Expect{&a, 1}, Expect{&b, 3}, Expect{&c, 4}})
    {
        SCOPED_TRACE(e.renderer->GetName());
        EXPECT_EQ(e.renderer->GetLODGroup(), &group);
        ASSERT_TRUE(e.renderer->IsInScene());
        EXPECT_EQ(NodeOf(*e.renderer).lodMask, e.mask);
        EXPECT_EQ(NodeGroup(*e.renderer), index);
        EXPECT_EQ(NodeOf(*e.renderer).lodDataIndex, 0u);
        // Both outputs start at 0, which none of the three renderers expects, so a query that left
        // them unwritten would fail here.
        uint32_t askedIndex = 0;
        uint8_t askedMask = 0;
        group.GetLODGroupIndexAndMask(e.renderer->GetInstanceID(), askedIndex, askedMask);
        EXPECT_EQ(askedIndex, index);
        EXPECT_EQ(askedMask, e.mask);
    }
    // B draws at both levels of a fade between them, unfaded.
    EXPECT_EQ(ComputeLODFadeValue(NodeOf(b).lodMask, 3, 0.4f), 0u);
    // The active mask 3 means that levels 0 and 1 are both being drawn. A belongs to level 0
    // alone, so it has to fade; B has both bits and stays solid.
    EXPECT_NE(ComputeLODFadeValue(NodeOf(a).lodMask, 3, 0.4f), 0u);

    // A renderer that leaves the scene and comes back takes its fields again.
    a.SetEnabled(false);
    a.SetEnabled(true);
    ASSERT_TRUE(a.IsInScene());
    EXPECT_EQ(NodeGroup(a), index);
    EXPECT_EQ(NodeOf(a).lodMask, 1u);
}

TEST_F(LODGroupTest, ARendererInTwoGroupsStaysWithTheFirstAndIsWarnedOncePerRegistration)
{
    MeshRenderer& shared = MakeRenderer("Shared");
    LODGroup& first = MakeGroup("First", {Level(0.5f, {&shared})});
    m_Log.Clear();
    LODGroup& second = MakeGroup("Second", {Level(0.5f, {&shared})});
    // The group that is registering comes first in the text and the present owner second.
    const char* const kWarning = "Renderer 'Shared' is registered with more than one LODGroup ('Second' and 'First').";
    EXPECT_EQ(CountEntries(m_Log, kWarning), 1u);
    EXPECT_EQ(shared.GetLODGroup(), &first);
    EXPECT_EQ(NodeGroup(shared), first.GetLODGroupIndex());
    EXPECT_TRUE(second.GetCachedRenderers().empty());

    // The log is not cleared again, so the count is cumulative: one warning from making the group
    // and one from enabling it again.
    second.SetEnabled(false);
    second.SetEnabled(true);
    EXPECT_EQ(CountEntries(m_Log, kWarning), 2u) << "registered again, warned again";

    // Once the first lets go, the second claims it at its next registration.
    first.SetEnabled(false);
    // The second group still lists the renderer, yet it does not take over at this moment. Until
    // it registers again the renderer belongs to no group and its node carries neither index nor
    // level bits.
    EXPECT_EQ(shared.GetLODGroup(), nullptr);
    EXPECT_EQ(NodeGroup(shared), 0u);
    EXPECT_EQ(NodeOf(shared).lodMask, 0u);
    second.SetEnabled(false);
    second.SetEnabled(true);
    EXPECT_EQ(shared.GetLODGroup(), &second);
    EXPECT_EQ(NodeGroup(shared), second.GetLODGroupIndex());
}

TEST_F(LODGroupTest, ACameraDrawsOnlyTheRenderersOfTheLevelItsDistanceSelects)
{
    const CameraScreenSizeSource previous = SetCameraScreenSizeSource(&TestScreen);
    // Culling selects levels by the time since start-up, which moves only when the test says so.
    const EngineClockSource clock{&ReadClock, nullptr};
    const EngineClockSource* previousClock = SetEngineClockSource(&clock);
    s_Clock = 100.0;
    // The time manager is made by hand and put into its slot for the cull. Near the end of the
    // test the slot is emptied before the manager is destroyed, so the context never points at a
    // dead object.
    TimeManager* time = Object::Produce<TimeManager>(0, kMemBaseObject, ObjectCreationMode::Default);
    time->Reset();
    time->AwakeFromLoad(AwakeFromLoadMode::Default);
    SetManagerInContext(kTimeManagerSlot, time);
    // Whatever quality level an earlier test applied, this one selects at bias 1 from level 0.
    LODGroupManager& manager = GetLODGroupManager();
    // The pushed quality values are taken before the bias and the maximum level are saved and
    // overridden. The overrides then sit on top of them, and the saved values are the ones in
    // force.
    manager.TakeQualityValues(GetPushedQualityValues());
    const float bias = manager.GetLODBias();
    const uint32_t maximumLevel = manager.GetMaximumLODLevel();
    manager.SetLODBias(1.0f);
    manager.SetMaximumLODLevel(0);
    MeshRenderer& detailed = MakeRenderer("Detailed");
    MeshRenderer& coarse = MakeRenderer("Coarse");
    LODGroup& group = MakeGroup("Group", {Level(0.5f, {&detailed}), Level(0.1f, {&coarse})});
    // Relative distance 2 tan(30 degrees) x z: level 0 below 2, level 1 below 10.
    struct Case
    {
        float z;
        bool detailedDrawn, coarseDrawn;
    };
    // The group has size 1, so level 0 ends at 1 / 0.5 = 2 and level 1 at 1 / 0.1 = 10. With 2
    // tan(30 degrees) of about 1.155, z 1 gives 1.2 and selects level 0, z 5 gives 5.8 and selects
    // level 1, and z 20 gives 23.1, past both.
    const Case cases[] = {{1.0f, true, false}, {5.0f, false, true}, {20.0f, false, false}};
    static const char* const kCamera[] = {"Transform", "Camera", nullptr};
    Camera& camera = *MakeObject("Camera", kCamera).QueryComponent<Camera>();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "at z " << c.z);
        // The group's position decides the level, while the renderers' own positions decide
        // whether the camera sees them. All three move together so that a renderer is missing
        // because of its level.
        for (GameObject* gameObject : {&group.GetGameObject(), &detailed.GetGameObject(), &coarse.GetGameObject()})
            gameObject->QueryTransform()->SetPosition(Vector3f(0.0f, 0.0f, c.z));
        s_Clock += 1.0;
        CullResults results;
        camera.Cull(results);
        ASSERT_TRUE(results.culled);
        const VisibleIndexList& visible = results.output.visible[kCullListDynamicRenderers];
        const std::vector<int32_t> drawn(visible.indices, visible.indices + visible.size);
        // The visible list holds scene indices, which are matched against each renderer's handle
        // in the scene.
        auto isDrawn = [&](MeshRenderer& renderer) {
            return std::find(drawn.begin(), drawn.end(), renderer.GetSceneHandle()) != drawn.end();
        };
        EXPECT_EQ(isDrawn(detailed), c.detailedDrawn);
        EXPECT_EQ(isDrawn(coarse), c.coarseDrawn);
    }
    manager.SetLODBias(bias);
    manager.SetMaximumLODLevel(maximumLevel);
    SetManagerInContext(kTimeManagerSlot, nullptr);
    DestroySingleObject(time);
    SetEngineClockSource(previousClock);
    SetCameraScreenSizeSource(previous);
}

TEST_F(LODGroupTest, RemovingAGroupMovesTheLastRecordWithItsRenderersAndEveryCamerasEntries)
{
    MeshRenderer& near = MakeRenderer("Near");
    MeshRenderer& far = MakeRenderer("Far");
    LODGroup& first = MakeGroup("First", {Level(0.5f, {&near})});
    LODGroup& second = MakeGroup("Second", {Level(0.5f, {&far})});
    // At height 0.5 and size 1 the level ends at a relative distance of 2, so z 1000 is far
    // outside it and z 0.5, used further down, well inside.
    second.GetGameObject().QueryTransform()->SetPosition(Vector3f(0.0f, 0.0f, 1000.0f));
    LODGroupManager& manager = GetLODGroupManager();
    const uint32_t firstIndex = first.GetLODGroupIndex();
    const uint32_t secondIndex = second.GetLODGroupIndex();
    // The moving of records can be tested only if the first group is not the last one, so the
    // layout is checked before anything is removed. With indices 1 and 2 the count is 3; after the
    // removal the second group has index 1 and the count is 2.
    ASSERT_EQ(secondIndex, firstIndex + 1);
    ASSERT_EQ(secondIndex, manager.GetRecordCount() - 1) << "the second owns the last record";

    // A camera at the origin draws the first group's level and culls the far one.
    LODViewParameters view;
    manager.ProcessTransformChanges();
    // The number is just a key for the camera's state. No camera object stands behind it whose
    // destruction would drop the state, so the test removes it at the end.
    LODDataRecord data = manager.CalculateLODs(-9001, view, 0.0f, 10.0);
    ASSERT_EQ(data.count, manager.GetRecordCount());
    EXPECT_EQ(data.masks[firstIndex], 1u);
    EXPECT_EQ(data.masks[secondIndex], 0u);
    second.GetGameObject().QueryTransform()->SetPosition(Vector3f(0.0f, 0.0f, 0.5f));
    // CalculateLODs is called directly here and not through a camera's cull, so moved transforms
    // have to be brought into the records by hand first.
    manager.ProcessTransformChanges();
    data = manager.CalculateLODs(-9001, view, 0.0f, 11.0);
    EXPECT_EQ(data.masks[secondIndex], 1u);
    // The first group is now culled and the second drawn, so their entries are 0 and 1 when the
    // removal comes. If the camera's entry did not move along with the record, the first index
    // would still read 0 afterwards.
    first.GetGameObject().QueryTransform()->SetPosition(Vector3f(0.0f, 0.0f, 1000.0f));
    manager.ProcessTransformChanges();
    data = manager.CalculateLODs(-9001, view, 0.0f, 12.0);
    EXPECT_EQ(data.masks[firstIndex], 0u);

    DestroyObjectHighLevel(&first.GetGameObject());
    EXPECT_EQ(second.GetLODGroupIndex(), firstIndex);
    EXPECT_EQ(NodeGroup(far), firstIndex);
    EXPECT_EQ(NodeOf(far).lodMask, 1u);
    EXPECT_EQ(near.GetLODGroup(), nullptr);
    EXPECT_EQ(NodeGroup(near), 0u);
    EXPECT_EQ(manager.GetRecordCount(), secondIndex);
    const CameraLODState* state = manager.FindCameraState(-9001);
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(state->activeMasks.size(), manager.GetRecordCount());
    EXPECT_EQ(state->fades.size(), manager.GetRecordCount());
    EXPECT_EQ(state->activeMasks[firstIndex], 1u) << "the second group's selection moved with it";
    manager.RemoveCamera(-9001);
}

TEST_F(LODGroupTest, MovedTurnedAndScaledGroupsReachTheirRecordsAtTheNextCull)
{
    LODGroup& group = MakeGroup("Group", {Level(0.5f), Level(0.25f)});
    group.SetLocalReferencePoint(Vector3f(0.0f, 1.0f, 0.0f));
    LODGroupManager& manager = GetLODGroupManager();
    Transform& transform = *group.GetGameObject().QueryTransform();
    // Looks the record up anew at each use, so every check sees the current one. The written
    // return type makes the lambda return a reference; without it the record would be copied.
    auto record = [&]() -> const LODSelectionRecord& { return manager.GetRecord(group.GetLODGroupIndex()); };
    EXPECT_EQ(record().worldReferencePoint, Vector3f(0.0f, 1.0f, 0.0f));

    transform.SetPosition(Vector3f(5.0f, 0.0f, 0.0f));
    EXPECT_EQ(record().worldReferencePoint, Vector3f(0.0f, 1.0f, 0.0f)) << "not before the cull";
    manager.ProcessTransformChanges();
    EXPECT_EQ(record().worldReferencePoint, Vector3f(5.0f, 1.0f, 0.0f));
    EXPECT_FLOAT_EQ(record().worldSize, 1.0f);

    // A quarter turn about Z carries the point from +Y to -X.
    const float s = std::sqrt(0.5f);
    // The sine and cosine of half of 90 degrees are both sqrt(0.5). The local point (0, 1, 0)
    // becomes (-1, 0, 0), and with the position (5, 0, 0) added it lies at x 4, y 0.
    transform.SetRotation(Quaternionf(0.0f, 0.0f, s, s));
    manager.ProcessTransformChanges();
    EXPECT_NEAR(record().worldReferencePoint.x, 4.0f, 1e-5f);
    EXPECT_NEAR(record().worldReferencePoint.y, 0.0f, 1e-5f);

    // The scale turns the point (0, 1, 0) into (0, -3, 0), the quarter turn makes that (3, 0, 0),
    // and the position brings x to 8. The size follows the component -3 by its absolute value, so
    // the level distances become 6 and 12.
    transform.SetLocalScale(Vector3f(1.0f, -3.0f, 2.0f));
    manager.ProcessTransformChanges();
    EXPECT_FLOAT_EQ(record().worldSize, 3.0f) << "the largest absolute scale component";
    EXPECT_FLOAT_EQ(record().lodDistances[0], 3.0f / 0.5f);
    EXPECT_FLOAT_EQ(record().lodDistances[1], 3.0f / 0.25f);
    EXPECT_NEAR(record().worldReferencePoint.x, 5.0f + 3.0f, 1e-5f) << "the point scaled, then turned";
}

TEST_F(LODGroupTest, DestroyedRenderersGroupsAndCamerasLetGo)
{
    MeshRenderer& kept = MakeRenderer("Kept");
    MeshRenderer& gone = MakeRenderer("Gone");
    // The renderer to be destroyed is listed first, so the one that stays has to move to the front
    // of the cached list.
    LODGroup& group = MakeGroup("Group", {Level(0.5f, {&gone, &kept})});
    ASSERT_EQ(group.GetCachedRenderers().size(), 2u);
    DestroyObjectHighLevel(&gone.GetGameObject());
    // The list has shrunk before any refresh, so destroying a renderer takes it out of its group
    // directly. RefreshRecord below then rebuilds from the levels, which must not bring it back.
    ASSERT_EQ(group.GetCachedRenderers().size(), 1u);
    EXPECT_EQ(group.GetCachedRenderers()[0], static_cast<BaseRenderer*>(&kept));
    group.RefreshRecord();
    EXPECT_EQ(group.GetCachedRenderers().size(), 1u) << "the destroyed one no longer resolves";

    DestroyObjectHighLevel(&group.GetGameObject());
    EXPECT_EQ(kept.GetLODGroup(), nullptr);
    EXPECT_EQ(NodeGroup(kept), 0u);
    EXPECT_EQ(NodeOf(kept).lodMask, 0u);

    static const char* const kCamera[] = {"Transform", "Camera", nullptr};
    Camera& camera = *MakeObject("Camera", kCamera).QueryComponent<Camera>();
    LODGroupManager& manager = GetLODGroupManager();
    manager.CalculateLODs(camera.GetInstanceID(), LODViewParameters{}, 0.0f, 1.0);
    ASSERT_NE(manager.FindCameraState(camera.GetInstanceID()), nullptr);
    // The ID is read while the camera still exists, because the reference is dangling once its
    // game object is destroyed.
    const int32_t cameraID = camera.GetInstanceID();
    DestroyObjectHighLevel(&camera.GetGameObject());
    EXPECT_EQ(manager.FindCameraState(cameraID), nullptr);
}

TEST_F(LODGroupTest, OnlyAnEnabledGroupOnAnActiveGameObjectHoldsARecord)
{
    MeshRenderer& renderer = MakeRenderer("Renderer");
    LODGroup& group = MakeGroup("Group", {Level(0.5f, {&renderer})});
    LODGroupManager& manager = GetLODGroupManager();
    const uint32_t records = manager.GetRecordCount();
    ASSERT_NE(group.GetLODGroupIndex(), 0u);

    group.SetEnabled(false);
    EXPECT_EQ(group.GetLODGroupIndex(), 0u);
    EXPECT_EQ(manager.GetRecordCount(), records - 1);
    EXPECT_EQ(renderer.GetLODGroup(), nullptr);
    group.SetEnabled(true);
    // Compared with 0 and not with the earlier index, since registering again does not promise the
    // same place in the manager.
    EXPECT_NE(group.GetLODGroupIndex(), 0u);
    EXPECT_EQ(renderer.GetLODGroup(), &group);

    group.GetGameObject().SetActive(false);
    EXPECT_EQ(group.GetLODGroupIndex(), 0u);
    EXPECT_EQ(NodeGroup(renderer), 0u);
    group.GetGameObject().SetActive(true);
    EXPECT_NE(group.GetLODGroupIndex(), 0u);
    EXPECT_EQ(NodeGroup(renderer), group.GetLODGroupIndex());

    // A loose group never registers, enabled or not.
    LODGroup& loose = MakeLooseGroup();
    // The group is enabled and awakened as after loading, but without a game object there is
    // nothing active to register for.
    loose.AwakeFromLoad(AwakeFromLoadMode::Default);
    EXPECT_EQ(loose.GetLODGroupIndex(), 0u);
}
} // namespace LODGroupTestsCpp
