// A view point's size by the screen's aspect: the narrow size at 1.33 or narrower (so 4:3 is just
// inside the range), the base size at 1.77 or wider, linear between. The screens are device profiles,
// reported to the screen as the shell reports them.
#include "Game/Camera/CameraViewPoint.h"
#include "Game/Tests/ProfileScreen.h"
#include "Game/Tests/SimulationSceneFixture.h"
#include "StandIns/UIKit/DeviceProfile.h"

namespace GameTests
{
namespace
{
class CameraViewPointTest : public SimulationSceneFixture
{
public:
    void SetUp() override
    {
        SimulationSceneFixture::SetUp();
        m_Screen.Open();
    }
    void TearDown() override
    {
        m_Screen.Close();
        SimulationSceneFixture::TearDown();
    }
    static void UseDevice(int32_t width, int32_t height)
    {
        DeviceProfile profile = GetDeviceProfile();
        profile.screenWidthPoints = width;
        profile.screenHeightPoints = height;
        profile.screenScale = 1.0f;
        SetDeviceProfile(profile);
        ProfileScreen::Use(width, height);
    }

    ProfileScreen m_Screen;
};
} // namespace

TEST_F(CameraViewPointTest, TheViewSizeFollowsTheScreensAspectBetweenTheNarrowAndTheWideEnd)
{
    Ref<Brenvik::CameraViewPoint> point = Make("view")->AddComponent<Brenvik::CameraViewPoint>();
    const struct
    {
        const char* what;
        int32_t width, height;
        float size;
    } cases[] = {
        {"aspect 1.33", 1330, 1000, 25.0f},    {"2048 x 1536", 2048, 1536, 24.96f},
        {"2436 x 1125", 2436, 1125, 20.0f},    {"aspect 1.55", 1550, 1000, 22.5f},
        {"narrower than 1.33", 1000, 1000, 25.0f}, {"aspect 1.77", 1770, 1000, 20.0f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        UseDevice(c.width, c.height);
        EXPECT_NEAR(point->get_ViewSize(), c.size, 0.005f);
    }
    if (!m_Screen.DestroyIfMade())
        return;
    EXPECT_EQ(point->get_ViewSize(), 20.0f) << "without a screen size, the wide end";
}
} // namespace GameTests
