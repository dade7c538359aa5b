/*
 * Builds the input scene on top of the simulation fixture and takes it down again. The layer
 * builder and its clearing are static and take no state from this fixture, so another simulation
 * fixture can use them as a pair. Tear-down also resets the static state and the device profile,
 * which would otherwise carry over into the next test.
 */
#include "Game/Tests/InputSceneFixture.h"

#include "Classes/iPhone_Sensors.h"
#include "Libraries/AudioToolkit/Input/GamepadEventHub.h"
#include "Libraries/AudioToolkit/Input/GamepadManager.h"
#include "Libraries/AudioToolkit/Input/InputSettings.h"
#include "Libraries/AudioToolkit/Input/KeyboardAndMouseSampler.h"
#include "Libraries/AudioToolkit/Input/KeyboardEventHub.h"
#include "PlatformDependent/PlatformInput/ScriptedInputDelivery.h"
#include "StandIns/UIKit/DeviceProfile.h"

namespace GameTests
{
using namespace OstrevanAudio;

void InputSceneFixture::SetDesktop(bool desktop)
{
    // Changes a copy of the current profile, so its other settings are kept.
    DeviceProfile profile = GetDeviceProfile();
    profile.desktop = desktop;
    SetDeviceProfile(profile);
}

TouchScriptDeliveries InputSceneFixture::Deliveries()
{
    TouchScriptDeliveries deliveries = GetScriptedInputDeliveries();
    AddScriptedSensorDeliveries(deliveries);
    return deliveries;
}

void InputSceneFixture::SetUp()
{
    SimulationSceneFixture::SetUp();
    SetDesktop(true);
    m_Layer = MakeInputLayer(*this);
    m_Mode = Make("mode")->AddComponent<Brenvik::InputModeController>();
    // One frame runs with the layer and mode controller in place, then the log is emptied, so a
    // test sees only what it causes itself.
    RunFrame();
    m_Log.Clear();
}

Ref<QuarnEngine::GameObject> InputSceneFixture::MakeInputLayer(SimulationSceneFixture& scene)
{
    Ref<QuarnEngine::GameObject> layer = scene.Make("input");
    layer->SetActive(false); // the switches are set before the settings initialise
    layer->AddComponent<GamepadEventHub>();
    layer->AddComponent<MouseEventHub>();
    layer->AddComponent<KeyboardEventHub>();
    Ref<InputSettings> settings = layer->AddComponent<InputSettings>();
    settings->gamepadInputEnabled = settings->keyboardInputEnabled = settings->mouseInputEnabled = true;
    layer->AddComponent<KeyboardAndMouseDispatcher>();
    layer->AddComponent<GamepadManager>();
    layer->SetActive(true);
    return layer;
}

void InputSceneFixture::ClearInputLayer()
{
    InputSettings::ClearAllListeners();
    InputSettings::hubs = nullptr;
}

void InputSceneFixture::TearDown()
{
    ClearInputLayer();
    m_Layer = nullptr;
    m_Mode = nullptr;
    SimulationSceneFixture::TearDown();
    // Cleared after the base tear-down, when the scene's receivers have had their chance to leave
    // the list.
    Brenvik::InputReceiver::activeReceivers = nullptr;
    ResetDeviceProfile();
}

Ref<RecordingReceiver> InputSceneFixture::MakeReceiver(const char* name)
{
    Ref<QuarnEngine::GameObject> go = Make(name);
    // While the object is inactive the receiver can be disabled first, so activating the object
    // doesn't enable it.
    go->SetActive(false);
    Ref<RecordingReceiver> receiver = go->AddComponent<RecordingReceiver>();
    receiver->set_enabled(false);
    go->SetActive(true);
    return receiver;
}
} // namespace GameTests
