// LOD selection: the three-level group at a 60-degree camera switching at the computed distances, the
// maximum level, the orthographic rule, distance and animated cross-fades, removal renumbering the
// records and every camera's arrays, the eighth level's fade warning, stale cameras, the quality
// level's bias and maximum level, the release at shut-down.
#include "Runtime/Camera/LOD/LODGroupManager.h"
#include "Runtime/Graphics/QualitySettings.h"
#include "Runtime/LogSink/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace LODGroupManagerTestsCpp
{
// The description points into this object's own vector, so a Group must outlive the calls that
// read it. Whoever replaces the levels sets the pointer and count again, as the eighth-level test
// does.
struct Group
{
    std::vector<LODLevelDescription> levels;
    LODGroupDescription description;
    Group(std::initializer_list<LODLevelDescription> list, LODFadeMode mode = LODFadeMode::None, bool animate = false)
        : levels(list)
    {
        description.fadeMode = mode;
        description.animateCrossFading = animate;
        description.levels = levels.data();
        description.levelCount = static_cast<int32_t>(levels.size());
    }
};

LODViewParameters Perspective(float z)
{
    LODViewParameters view;
    view.cameraPosition = Vector3f(0.0f, 0.0f, z);
    view.fieldOfView = 60.0f;
    return view;
}

// The mask and fade of record 1 for a camera at distance z from the origin (a fresh time each call).
struct Selection
{
    uint8_t mask;
    float fade;
};
// Camera 7 serves each selection, so a cross-fade begun in one call goes on in the next.
Selection Select(LODGroupManager& manager, const LODViewParameters& view, double& now, float delta = 0.0f,
                 uint32_t record = 1)
{
    // A step of 0.1 s is well past the 1 ms within which the manager hands back the camera's last
    // selection, so a changed view or bias shows at once.
    now += 0.1;
    const LODDataRecord data = manager.CalculateLODs(7, view, delta, now);
    return {data.masks[record], data.fades[record]};
}

TEST(LODGroupManager, ThreeLevelsSwitchAtTheComputedDistancesForASixtyDegreeCamera)
{
    LODGroupManager manager;
    Group group({{0.6f, 0, 1}, {0.3f, 0, 1}, {0.1f, 0, 1}});
    ASSERT_EQ(manager.AddLODGroup(nullptr, group.description, Vector3f(0, 0, 0), 1.0f), 1u);
    // q turns a world distance into a relative one for a group of size 1 and a bias of 1: 2 *
    // tan(30 degrees) is about 1.155. Dividing by q gives the camera's z, so the relative distance
    // 1/0.6 = 1.667 is reached at about 1.443 units.
    const float q = 2.0f * std::tan(30.0f * 3.14159265358979f / 180.0f);
    double now = 0.0;
    struct Case
    {
        float relative;
        uint8_t mask;
    };
    // Each level ends at the reciprocal of its screen height: 1.667, 3.333 and 10. The cases stand
    // 0.01 to either side of each end; mask bit n is level n, and 0 means culled.
    const Case cases[] = {{1.0f / 0.6f - 0.01f, 1}, {1.0f / 0.6f + 0.01f, 2}, {1.0f / 0.3f - 0.01f, 2},
                          {1.0f / 0.3f + 0.01f, 4}, {1.0f / 0.1f - 0.01f, 4}, {1.0f / 0.1f + 0.01f, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(Select(manager, Perspective(c.relative / q), now).mask, c.mask) << "relative distance " << c.relative;
}

TEST(LODGroupManager, MaximumLevelSkipsTheFinerLevelsAndCanCullEverything)
{
    LODGroupManager manager;
    Group group({{0.6f, 0, 1}, {0.3f, 0, 1}});
    manager.AddLODGroup(nullptr, group.description, Vector3f(0, 0, 0), 1.0f);
    double now = 0.0;
    // At z = 0.1 the relative distance is about 0.115, far inside level 0's end of 1.667, so the
    // maximum level and not the distance rules level 0 out.
    manager.SetMaximumLODLevel(1);
    EXPECT_EQ(Select(manager, Perspective(0.1f), now).mask, 2) << "level 0 is never chosen";
    manager.SetMaximumLODLevel(2);
    EXPECT_EQ(Select(manager, Perspective(0.1f), now).mask, 0);
}

TEST(LODGroupManager, OrthographicCamerasGiveEveryGroupTheSameRelativeDistance)
{
    LODGroupManager manager;
    Group group({{0.6f, 0, 1}, {0.3f, 0, 1}, {0.1f, 0, 1}});
    manager.AddLODGroup(nullptr, group.description, Vector3f(0, 0, 0), 1.0f);
    manager.AddLODGroup(nullptr, group.description, Vector3f(0, 0, 500), 1.0f);
    LODViewParameters view;
    view.isOrthographic = true;
    view.orthoSize = 1.0f; // relative distance 2: level 1 (from 1/0.6 to 1/0.3)
    double now = 0.0;
    EXPECT_EQ(Select(manager, view, now, 0.0f, 1).mask, 2);
    EXPECT_EQ(Select(manager, view, now, 0.0f, 2).mask, 2);
    manager.SetLODBias(2.0f); // relative distance 1: level 0
    EXPECT_EQ(Select(manager, view, now, 0.0f, 1).mask, 1);
}

TEST(LODGroupManager, DistanceCrossFadeBlendsIntoCulledOverTheBand)
{
    LODGroupManager manager;
    // The level ends at 1/0.5 = 2 and its fade band begins at 4/3, so the band is 2/3 wide and the
    // fade falls from 1 at its start to 0 at its end.
    Group group({{0.5f, 0.5f, 1}}, LODFadeMode::CrossFade);
    manager.AddLODGroup(nullptr, group.description, Vector3f(0, 0, 0), 1.0f);
    const float q = 2.0f * std::tan(30.0f * 3.14159265358979f / 180.0f);
    double now = 0.0;
    const Selection near = Select(manager, Perspective(1.2f / q), now);
    EXPECT_EQ(near.mask, 1);
    EXPECT_EQ(near.fade, 0.0f);
    // The middle of the band is (4/3 + 2) / 2 = 5/3. What remains to the end, 1/3, over the width
    // of 2/3 gives the fade of 0.5.
    const Selection middle = Select(manager, Perspective((4.0f / 3.0f + 2.0f) * 0.5f / q), now);
    EXPECT_EQ(middle.mask, 3) << "level 0 and the culled bit";
    EXPECT_NEAR(middle.fade, 0.5f, 1e-4f);
    EXPECT_NEAR(Select(manager, Perspective(4.0f / 3.0f / q + 0.001f), now).fade, 1.0f, 1e-2f);
    EXPECT_EQ(Select(manager, Perspective(2.1f / q), now).mask, 0);
    Group still({{0.5f, 0.5f, 1}}, LODFadeMode::CrossFade);
    manager.UpdateRecord(1, still.description, Vector3f(0, 0, 0), 0.0f);
    EXPECT_EQ(manager.GetRecord(1).lodFades[0], LODFadeCode::kNone) << "a world size of 0 has no fades";
}

TEST(LODGroupManager, AnimatedCrossFadeRunsByTheFramesDeltaTime)
{
    LODGroupManager manager;
    Group group({{0.6f, 0, 1}, {0.3f, 0, 1}}, LODFadeMode::CrossFade, true);
    manager.AddLODGroup(nullptr, group.description, Vector3f(0, 0, 0), 1.0f);
    const float q = 2.0f * std::tan(30.0f * 3.14159265358979f / 180.0f);
    double now = 0.0;
    EXPECT_EQ(Select(manager, Perspective(1.0f / q), now, 0.1f).mask, 1);
    // Level 1 is selected: both levels draw while the fade falls by 0.1 / 0.5 a frame.
    Selection s = Select(manager, Perspective(2.0f / q), now, 0.1f);
    EXPECT_EQ(s.mask, 3);
    // The frame that notices the change starts the fade at 1 and takes no step off it; the next
    // one shows 0.8.
    EXPECT_FLOAT_EQ(s.fade, 1.0f);
    s = Select(manager, Perspective(2.0f / q), now, 0.1f);
    EXPECT_EQ(s.mask, 3);
    EXPECT_NEAR(s.fade, 0.8f, 1e-5f);
    // Four more steps bring the fade to 0 (a rounding's remainder may take one more).
    int frames = 0;
    // The limit of 7 makes a fade that does not end fail the checks below instead of looping for
    // ever.
    while (s.mask == 3 && frames < 7)
    {
        s = Select(manager, Perspective(2.0f / q), now, 0.1f);
        ++frames;
    }
    EXPECT_GE(frames, 4);
    EXPECT_LE(frames, 5);
    EXPECT_EQ(s.mask, 2) << "only level 1 remains";
    // Back: the fade rises from 0 and level 0 is left alone at 1.
    s = Select(manager, Perspective(1.0f / q), now, 0.1f);
    EXPECT_EQ(s.mask, 3);
    EXPECT_FLOAT_EQ(s.fade, 0.0f);
    // Five steps of 0.2 lead from 0 to 1, one more than above, where counting began at 0.8.
    frames = 0;
    while (s.mask == 3 && frames < 7)
    {
        s = Select(manager, Perspective(1.0f / q), now, 0.1f);
        ++frames;
    }
    EXPECT_GE(frames, 5);
    EXPECT_LE(frames, 6);
    EXPECT_EQ(s.mask, 1) << "only level 0 remains";
}

// The owner is the address of the test's own index variable, so a renumbering shows up there.
void Renumbered(void* owner, uint32_t index)
{
    *static_cast<uint32_t*>(owner) = index;
}

TEST(LODGroupManager, RemovalMovesTheLastRecordAndEveryCamerasEntries)
{
    LODGroupManager manager;
    manager.SetIndexChangedCallback(&Renumbered);
    // Seen from z = 1 the first group is 999 units away and culled, while the second is 1 unit
    // away, well within its end of 1/0.01 = 100. As their masks differ, a 1 at index 1 after the
    // removal shows that the entry moved.
    Group near({{0.6f, 0, 1}});
    Group far({{0.01f, 0, 1}});
    uint32_t firstIndex = 0, secondIndex = 0;
    firstIndex = manager.AddLODGroup(&firstIndex, near.description, Vector3f(0, 0, 1000), 1.0f);
    secondIndex = manager.AddLODGroup(&secondIndex, far.description, Vector3f(0, 0, 0), 1.0f);
    ASSERT_EQ(secondIndex, 2u);
    double now = 0.0;
    for (int32_t camera : {1, 2})
        manager.CalculateLODs(camera, Perspective(1.0f), 0.0f, now += 0.1);
    EXPECT_EQ(manager.FindCameraState(1)->activeMasks[2], 1);
    manager.RemoveLODGroup(firstIndex);
    EXPECT_EQ(secondIndex, 1u) << "the owner is told its new index";
    EXPECT_EQ(manager.GetRecordCount(), 2u);
    // No selection runs after the removal, so these are the old entries moved within each camera's
    // arrays.
    for (int32_t camera : {1, 2})
    {
        const CameraLODState* state = manager.FindCameraState(camera);
        ASSERT_EQ(state->activeMasks.size(), 2u);
        EXPECT_EQ(state->activeMasks[1], 1) << "the moved group's mask came along";
    }
}

TEST(LODGroupManager, EighthLevelWithRenderersHasNoFadeIntoCulled)
{
    LODGroupManager manager;
    std::vector<LODLevelDescription> levels;
    for (int i = 0; i < 8; ++i)
        levels.push_back({0.9f - 0.1f * i, 0.2f, 1});
    Group group({}, LODFadeMode::CrossFade);
    group.levels = levels;
    group.description.levels = group.levels.data();
    // The culled bit is the one after the last level. The mask has eight bits, so after level 7
    // there is none left for it, while level 6 can still fade into level 7.
    group.description.levelCount = 8;
    LogCapture log;
    manager.AddLODGroup(nullptr, group.description, Vector3f(0, 0, 0), 1.0f);
    EXPECT_TRUE(log.HasEntryContaining("Cross-fading from LOD7 to Culled is disabled."));
    EXPECT_EQ(manager.GetRecord(1).lodFades[7], LODFadeCode::kNone);
    EXPECT_NE(manager.GetRecord(1).lodFades[6], LODFadeCode::kNone);
}

TEST(LODGroupManager, AnAppliedQualityLevelSetsTheBiasAndMaximumLevelOnce)
{
    LODGroupManager manager;
    QualityPushedValues pushed;
    pushed.lodBias = 2.0f;
    pushed.maximumLODLevel = 3;
    manager.TakeQualityValues(pushed);
    EXPECT_FLOAT_EQ(manager.GetLODBias(), 1.0f) << "no level applied yet";
    // A changed applyCount is what tells the manager that a quality level was applied; new values
    // alone are not taken.
    pushed.applyCount = 1;
    manager.TakeQualityValues(pushed);
    EXPECT_FLOAT_EQ(manager.GetLODBias(), 2.0f);
    EXPECT_EQ(manager.GetMaximumLODLevel(), 3u);
    manager.SetLODBias(0.5f);
    // The count is still 1, so the pushed bias of 2 does not replace the 0.5 set by hand.
    manager.TakeQualityValues(pushed);
    EXPECT_FLOAT_EQ(manager.GetLODBias(), 0.5f) << "kept until the next level is applied";
}

TEST(LODGroupManager, CamerasNotCulledForLongerThanTheFadeGo)
{
    LODGroupManager manager;
    manager.CalculateLODs(1, Perspective(1.0f), 0.0f, 1.0);
    manager.CalculateLODs(2, Perspective(1.0f), 0.0f, 1.4);
    // Camera 1 was last updated 0.6 s ago and camera 2 0.2 s ago, on either side of the 0.5 s
    // cross-fade duration.
    manager.RemoveStaleCameras(1.6);
    EXPECT_EQ(manager.FindCameraState(1), nullptr);
    EXPECT_NE(manager.FindCameraState(2), nullptr);
    manager.RemoveCamera(2);
    EXPECT_EQ(manager.GetCameraStateCount(), 0);
}

TEST(LODGroupManager, ReleaseGivesBackEveryCameraAndRecordAndTheManagerSelectsAgainAfterwards)
{
    LODGroupManager manager;
    Group group({{0.6f, 0, 1}, {0.3f, 0, 1}});
    ASSERT_EQ(manager.AddLODGroup(nullptr, group.description, Vector3f(0, 0, 0), 1.0f), 1u);
    double now = 0.0;
    Select(manager, Perspective(1.0f), now);
    ASSERT_EQ(manager.GetCameraStateCount(), 1);

    manager.Release();
    EXPECT_EQ(manager.GetCameraStateCount(), 0);
    // The reserved record 0 goes as well, so the count is 0 and not 1; adding a group brings it
    // back.
    EXPECT_EQ(manager.GetRecordCount(), 0u);
    manager.UpdateRecord(1, group.description, Vector3f(0, 0, 0), 1.0f);  // no record: nothing written

    // The first group after a release is record 1 again, behind the "no group" record.
    ASSERT_EQ(manager.AddLODGroup(nullptr, group.description, Vector3f(0, 0, 0), 1.0f), 1u);
    EXPECT_EQ(Select(manager, Perspective(1.0f), now).mask, 1);
}
} // namespace LODGroupManagerTestsCpp
