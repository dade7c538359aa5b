#include "Game/Tests/InputSceneFixture.h"

#include "Libraries/AudioToolkit/Input/GamepadEventHub.h"
#include "Libraries/AudioToolkit/Input/GamepadManager.h"
#include "Libraries/AudioToolkit/Input/InputSettings.h"
#include "Libraries/AudioToolkit/Input/KeyboardAndMouseSampler.h"
#include "Libraries/AudioToolkit/Input/KeyboardEventHub.h"
#include "StandIns/UIKit/DeviceProfile.h"

namespace GameTests
{
using namespace OstrevanAudio;

void InputSceneFixture::SetDesktop(bool desktop)
{
    DeviceProfile profile = GetDeviceProfile();
    profile.desktop = desktop;
    SetDeviceProfile(profile);
}

void InputSceneFixture::SetUp()
{
    SimulationSceneFixture::SetUp();
    SetDesktop(true);
    m_Layer = Make("input");
    m_Layer->SetActive(false); // the switches are set before the settings initialise
    m_Layer->AddComponent<GamepadEventHub>();
    m_Layer->AddComponent<MouseEventHub>();
    m_Layer->AddComponent<KeyboardEventHub>();
    Ref<InputSettings> settings = m_Layer->AddComponent<InputSettings>();
    settings->gamepadInputEnabled = settings->keyboardInputEnabled = settings->mouseInputEnabled = true;
    m_Layer->AddComponent<KeyboardAndMouseDispatcher>();
    m_Layer->AddComponent<GamepadManager>();
    m_Layer->SetActive(true);
    m_Mode = Make("mode")->AddComponent<Brenvik::InputModeController>();
    RunFrame();
    m_Log.Clear();
}

void InputSceneFixture::TearDown()
{
    InputSettings::ClearAllListeners();
    InputSettings::hubs = nullptr;
    m_Layer = nullptr;
    m_Mode = nullptr;
    SimulationSceneFixture::TearDown();
    Brenvik::InputReceiver::activeReceivers = nullptr;
    ResetDeviceProfile();
}

Ref<RecordingReceiver> InputSceneFixture::MakeReceiver(const char* name)
{
    Ref<QuarnEngine::GameObject> go = Make(name);
    go->SetActive(false);
    Ref<RecordingReceiver> receiver = go->AddComponent<RecordingReceiver>();
    receiver->set_enabled(false);
    go->SetActive(true);
    return receiver;
}
} // namespace GameTests
