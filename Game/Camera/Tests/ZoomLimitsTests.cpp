// The zoom limits that follow the level state and the screen's shape, and the zoom pulled into them.
#include "Game/Camera/Tests/CameraSceneFixture.h"
#include "Game/Camera/Zoom/ZoomLimitsByAspect.h"

#include <functional>

namespace GameTests
{
namespace
{
class ZoomLimitsTest : public CameraSceneFixture
{
public:
    void MakeLimitsRig(float width, float height)
    {
        SetScreen(width, height);
        m_Broadcaster = MakeLevelState(0);
        MakeCameraRig(-10.0f, 60.0f,
                      [this](QuarnEngine::GameObject& rig) { m_Limits = rig.AddComponent<Brenvik::ZoomLimitsByAspect>(); });
    }
    Ref<Brenvik::StateBroadcaster> m_Broadcaster;
    Ref<Brenvik::ZoomLimitsByAspect> m_Limits;
};
} // namespace

TEST_F(ZoomLimitsTest, LimitsFollowTheStateAndTheScreenShapeWhenAStateIsEntered)
{
    using Enter = std::function<void(Brenvik::StateBroadcaster&)>;
    const Enter building = [](Brenvik::StateBroadcaster& b) { b.EnterBuilding(true); };
    const Enter stopped = [](Brenvik::StateBroadcaster& b) { b.Stop(); };
    struct Case
    {
        const char* name;
        float width, height;
        std::vector<Enter> steps;
        float min, max;
    };
    // 4:3 is 1.333..., just past the narrow setting 1.33: the scale is 1.248 rather than 1.25.
    const Case cases[] = {
        {"4:3 building", 1024.0f, 768.0f, {building}, 20.0f, 149.77f},
        {"16:9 stopped", 1920.0f, 1080.0f, {stopped}, 10.0f, 105.0f},
        {"16:9 stopped then building", 1920.0f, 1080.0f, {stopped, building}, 20.0f, 120.0f},
        {"2:1 as 16:9", 2000.0f, 1000.0f, {building}, 20.0f, 120.0f},
        {"a square screen as narrow", 800.0f, 800.0f, {building}, 20.0f, 150.0f},
    };
    MakeLimitsRig(1920.0f, 1080.0f);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ChangeScreen(c.width, c.height);
        for (const Enter& step : c.steps)
            step(*m_Broadcaster);
        EXPECT_FLOAT_EQ(m_View->minHalfHeight, c.min);
        EXPECT_NEAR(m_View->maxHalfHeight, c.max, 0.01f);
    }
}

TEST_F(ZoomLimitsTest, ZoomAboveTheNewMaximumIsPulledDownWhenTheStateIsEntered)
{
    MakeLimitsRig(1920.0f, 1080.0f);
    m_View->maxHalfHeight = 1000.0f;
    m_View->SetZoom(200.0f / m_View->get_BaseHalfHeight());
    EXPECT_NEAR(m_View->get_VisibleHalfHeight(), 200.0f, 1e-3f);
    m_Broadcaster->EnterBuilding(true);
    EXPECT_NEAR(m_View->get_VisibleHalfHeight(), 120.0f, 1e-3f);
    m_Broadcaster->Stop();
    EXPECT_NEAR(m_View->get_VisibleHalfHeight(), 105.0f, 1e-3f);
}
} // namespace GameTests
