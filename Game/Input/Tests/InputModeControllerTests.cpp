// The input mode: the start mode by the input-state layer's platform switch, changes announced once
// (a repeated mode announces nothing), and a touch returning the mode to touch in the next frame.
#include "Game/Tests/InputSceneFixture.h"

#include "PlatformDependent/PlatformInput/PlatformInput.h"
#include "PlatformDependent/iPhonePlayer/TouchInput.h"

namespace GameTests
{
namespace
{
class InputModeControllerTest : public InputSceneFixture
{
public:
    void SetUp() override
    {
        InputSceneFixture::SetUp();
        m_Mode->add_ModeChanged(System::Action<>::FromLambda([this] { ++m_Announced; }));
    }
    int32_t m_Announced = 0;
};
} // namespace

TEST_F(InputModeControllerTest, ChangesAreLoggedAndAnnouncedOnceAndARepeatedModeAnnouncesNothing)
{
    EXPECT_EQ(m_Mode->get_Mode(), Brenvik::InputDevice::Gamepad) << "the start mode on a desktop";
    int32_t notified = 0;
    m_Mode->AddChangeListener(Ostrevan::ChangeCallback::FromLambda([&notified](Ostrevan::IChangeSource*) { ++notified; }));
    m_Mode->SetMode(Brenvik::InputDevice::Gamepad);
    EXPECT_EQ(m_Announced, 0);
    EXPECT_EQ(notified, 0);
    m_Mode->SetMode(Brenvik::InputDevice::MouseKeyboard);
    m_Mode->SetMode(Brenvik::InputDevice::MouseKeyboard);
    EXPECT_EQ(m_Announced, 1);
    EXPECT_EQ(notified, 1);
    EXPECT_EQ(CountLogged("Input mode Gamepad -> MouseKeyboard"), 1);
}

TEST_F(InputModeControllerTest, ATouchReturnsTheModeToTouchInTheNextFrame)
{
    StartInput(false);
    m_Mode->SetMode(Brenvik::InputDevice::MouseKeyboard);
    m_Announced = 0;
    PlatformTouch touch;
    touch.identity = 7;
    touch.phase = TouchPhase::Began;
    QuarnTouchesBegan(&touch, 1, &touch, 1);
    ProcessTouchesForFrame();
    RunFrame();
    EXPECT_EQ(m_Mode->get_Mode(), Brenvik::InputDevice::Touch);
    EXPECT_EQ(m_Announced, 1);
    StopInput();
}

} // namespace GameTests
