// The camera view's zoom limits and its transitions between the perspective and the flat view: their
// durations, the states that start, keep or leave them, and the panel that follows the view.
#include "Game/Camera/Tests/CameraSceneFixture.h"
#include "Game/Camera/Zoom/CameraViewController.h"
#include "Game/Camera/Zoom/PerspectiveViewPanel.h"

#include <gtest/gtest.h>

namespace GameTests
{
namespace CameraViewTransitionTests
{
using Brenvik::LevelState;

// Tests the zoom limits, the timed switch between perspective and flat view, and the panel tied to
// it, on one camera rig. Start builds the rig and lets it settle, MakePerspective brings the view
// to progress 1, and FramesToFinish steps the scene until a running transition ends. Progress is 1
// in perspective and 0 when flat, the reverse of the projection's orthographic blend, and the sign
// of the transition speed gives the direction.
class CameraViewTransitionTest : public CameraSceneFixture
{
public:
    // A camera at z -40 with a 90 degree lens sees a half-height of 40 on the plane; any transition the
    // level state started at once is run to its end.
    void Start()
    {
        MakeCameraRig(-40.0f, 90.0f);
        RunFrames(40);
        // A failed ASSERT in a helper returns from the helper alone, so the calling test still
        // goes on.
        ASSERT_FALSE(m_View->transitionRunning);
    }

    // Frames until the running transition ends (at most limit).
    int FramesToFinish(int limit = 200)
    {
        int frames = 0;
        // The limit keeps a transition that does not end from hanging the test; the result is then
        // the limit itself, with transitionRunning still true.
        while (m_View->transitionRunning && frames < limit)
        {
            RunFrame();
            ++frames;
        }
        return frames;
    }

    void MakePerspective()
    {
        m_View->StartTransition(true);
        FramesToFinish();
    }
};

TEST_F(CameraViewTransitionTest, ZoomKeepsTheHalfHeightWithinItsLimits)
{
    Start();
    m_View->minHalfHeight = 20.0f;
    m_View->maxHalfHeight = 120.0f;
    ASSERT_NEAR(m_View->get_BaseHalfHeight(), 40.0f, 1e-3f);
    struct Case
    {
        float factor, zoom, halfHeight, scale;
    };
    // With a base of 40, factor 0.1 asks for 4 and is raised to 20, so the zoom is 20 / 40 = 0.5
    // and the scale 1 / 0.5 = 2. Factor 10 asks for 400 and is cut to 120, zoom 3. Factor 1.5
    // gives 60, inside the limits, and is kept.
    const Case cases[] = {{0.1f, 0.5f, 20.0f, 2.0f}, {10.0f, 3.0f, 120.0f, 1.0f / 3.0f}, {1.5f, 1.5f, 60.0f, 1.0f / 1.5f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.factor);
        m_View->SetZoom(c.factor);
        EXPECT_NEAR(m_View->get_Zoom(), c.zoom, 1e-4f);
        EXPECT_NEAR(m_View->get_VisibleHalfHeight(), c.halfHeight, 1e-3f);
        EXPECT_NEAR(m_Projection->scale.x, c.scale, 1e-4f);
        EXPECT_NEAR(m_Projection->scale.y, c.scale, 1e-4f);
    }
}

TEST_F(CameraViewTransitionTest, ATransitionToTheFlatViewTakesTheTimeLeftOfItsDistance)
{
    Start();
    struct Case
    {
        float startBlend;  // the projection's orthographic blend when it starts
        float seconds;     // how long it runs
    };
    // From full perspective the way takes 0.5 s; from half way the smooth step gives about 0.25 s.
    // Both come to a speed of about -2 a second.
    const Case cases[] = {{0.0f, 0.5f}, {0.5f, QuarnEngine::Mathf::SmoothStep(0.0001f, 0.5f, 0.5f)}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.startBlend);
        MakePerspective();
        // Set by hand after the view has settled, so that the transition has to take its start
        // from the projection: blend 0.5 gives progress 0.5.
        m_Projection->orthographicBlend = c.startBlend;
        m_View->StartTransition(false);
        EXPECT_NEAR(m_View->get_TransitionProgress(), 1.0f - c.startBlend, 1e-6f);
        EXPECT_NEAR((1.0f - c.startBlend) / -m_View->transitionSpeed, c.seconds, 1e-4f);
        const int frames = FramesToFinish();
        // A transition ends on a whole frame, so the measured time may be off by up to one step.
        EXPECT_NEAR(frames * kFixedStep, c.seconds, kFixedStep);
        EXPECT_FLOAT_EQ(m_View->get_TransitionProgress(), 0.0f);
        EXPECT_FLOAT_EQ(m_Projection->orthographicBlend, 1.0f);
    }
    EXPECT_NEAR(QuarnEngine::Mathf::SmoothStep(0.0001f, 0.5f, 0.5f), 0.25f, 1e-3f);
}

TEST_F(CameraViewTransitionTest, TheLevelStateStartsKeepsOrLeavesTheTransition)
{
    Start();
    MakePerspective();
    m_Broadcaster->ChangeState(LevelState::kBuilding, true);
    ASSERT_TRUE(m_View->transitionRunning);
    ASSERT_LT(m_View->transitionSpeed, 0.0f);
    // A few frames in, the transition is still under way when the pause arrives.
    RunFrames(3);
    m_Broadcaster->ChangeState(LevelState::kPaused, true);
    EXPECT_TRUE(m_View->transitionRunning) << "the pause lets it go on";
    FramesToFinish();
    EXPECT_FLOAT_EQ(m_View->get_TransitionProgress(), 0.0f);

    // Already flat: a transition to the flat view has no speed and changes nothing.
    m_View->StartTransition(false);
    EXPECT_EQ(m_View->transitionSpeed, 0.0f);
    RunFrames(5);
    EXPECT_FLOAT_EQ(m_View->get_TransitionProgress(), 0.0f);
    EXPECT_FLOAT_EQ(m_Projection->orthographicBlend, 1.0f);

    m_Broadcaster->ChangeState(LevelState::kSimulation, true);
    EXPECT_GT(m_View->transitionSpeed, 0.0f);
    FramesToFinish();
    EXPECT_FLOAT_EQ(m_View->get_TransitionProgress(), 1.0f);
    EXPECT_FLOAT_EQ(m_Projection->orthographicBlend, 0.0f);

    // The view is back at progress 1, where the building state started a transition earlier in
    // this test, so only the cleared flag can hold it still now.
    m_View->followLevelState = false;
    m_Broadcaster->ChangeState(LevelState::kBuilding, true);
    EXPECT_FALSE(m_View->transitionRunning) << "a view kept in perspective";
}

TEST_F(CameraViewTransitionTest, TheFlatViewShowsTheSameHalfHeightOnTheLevelPlane)
{
    Start();
    MakePerspective();
    const QuarnEngine::Vector2 perspective = m_Projection->WorldToScreen(QuarnEngine::Vector3{10.0f, 20.0f, 0.0f});
    m_View->StartTransition(false);
    FramesToFinish();
    const QuarnEngine::Vector2 flat = m_Projection->WorldToScreen(QuarnEngine::Vector3{10.0f, 20.0f, 0.0f});
    EXPECT_NEAR(flat.x, perspective.x, 0.5f);
    EXPECT_NEAR(flat.y, perspective.y, 0.5f);
    // At z -20 the point is half as far from the camera as the plane is, so a perspective would
    // show it twice as far from the view's centre.
    const QuarnEngine::Vector2 raised = m_Projection->WorldToScreen(QuarnEngine::Vector3{10.0f, 20.0f, -20.0f});
    EXPECT_NEAR(raised.x, flat.x, 0.5f) << "no perspective left";
}

TEST_F(CameraViewTransitionTest, ThePanelFollowsTheDistanceFromTheFlatView)
{
    Start();
    struct Case
    {
        bool invert;
        float progress;
        bool visible;
    };
    const Case cases[] = {{false, 0.0f, false}, {false, 0.001f, true}, {true, 0.0f, true}, {true, 0.001f, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.invert << " " << c.progress);
        Ref<QuarnEngine::GameObject> host = Make("panel", m_Rig); // the view is found up the hierarchy
        // Inactive until invert is set, so the panel starts with the case's value.
        host->SetActive(false);
        Ref<QuarnEngine::GameObject> child = Make("content", host);
        Ref<Brenvik::PerspectiveViewPanel> panel = host->AddComponent<Brenvik::PerspectiveViewPanel>();
        panel->invert = c.invert;
        host->SetActive(true);
        // Half way first, so that the cases with progress 0 must switch the content over, while
        // those with 0.001 must leave it as it is.
        m_View->set_TransitionProgress(0.5f);
        RunFrames(3);
        m_View->set_TransitionProgress(c.progress);
        RunFrames(2);
        EXPECT_EQ(child->get_activeSelf(), c.visible);
        QuarnEngine::Object::Destroy(host);
        // Gives the destroyed panel a frame to go before the next case puts its own under the same
        // rig.
        RunFrame();
    }
}
} // namespace CameraViewTransitionTests
} // namespace GameTests
