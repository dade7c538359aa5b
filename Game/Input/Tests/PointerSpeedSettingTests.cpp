// The pad's pointer speed comes from the player's settings in the scene: their scroll speed scales the
// left stick's step; without settings the factor is 1.
#include "Game/Settings/GameSettings.h"
#include "Game/Tests/PointerSceneFixture.h"
#include "Game/Tests/SaveStoreFixture.h"
#include "Tests/TestFolders.h"

#include <filesystem>
#include <stdlib.h>
#include <string>

namespace GameTests
{
using QuarnEngine::Vector2;

namespace
{
class PointerSpeedSettingTest : public PointerSceneFixture
{
public:
    void TearDown() override
    {
        PointerSceneFixture::TearDown();
        if (!m_Folder.empty())
            std::filesystem::remove_all(m_Folder);
    }
    // The scene's store and settings, initialised before the controller is made.
    void MakeSettings(float scrollSpeed)
    {
        std::string folder = TestFolders::TemporaryFolder() + "/pointer-speed-XXXXXX";
        ASSERT_NE(mkdtemp(folder.data()), nullptr);
        m_Folder = folder;
        Ref<Brenvik::SaveGameStore> store = AddInactiveSaveGameStore(Make("save game store"), m_Folder + "/progress.sav");
        store->get_gameObject()->SetActive(true);
        Ref<Brenvik::GameSettings> settings = Make("settings")->AddComponent<Brenvik::GameSettings>();
        for (int frame = 0; frame < 5 && settings->get_Status() != 2; ++frame)
            RunFrame();
        ASSERT_EQ(settings->get_Status(), 2);
        settings->set_scrollSpeed(scrollSpeed);
    }
    // The shared pointer's move of one left-stick frame from rest, to the left.
    float OneStep()
    {
        UseScreen(1280, 720);
        Brenvik::VirtualPointer::get_Instance()->SetPoint(640.0f, 360.0f);
        m_Mode->SetMode(Brenvik::InputDevice::Gamepad);
        RunFrame();
        m_Controller->HandleLeftStick(0, Vector2{-1.0f, 0.0f});
        return 640.0f - Brenvik::PointerInputController::get_SharedPointerPosition().x;
    }

    std::string m_Folder;
};
} // namespace

TEST_F(PointerSpeedSettingTest, TheSettingsScrollSpeedScalesThePadsPointer)
{
    // One frame's step from rest: speed curve at 0.02 s (1.02), 1.2 pixels on the 1920 pixel reference.
    const float unscaled = 1.2f * 1.02f * 1280.0f / 1920.0f;
    MakeSettings(2.5f);
    Build(true);
    EXPECT_NEAR(OneStep(), 2.5f * unscaled, 1e-3f);
}

TEST_F(PointerSpeedSettingTest, WithoutSettingsTheFactorIsOne)
{
    Build(true);
    EXPECT_NEAR(OneStep(), 1.2f * 1.02f * 1280.0f / 1920.0f, 1e-3f);
}
} // namespace GameTests
