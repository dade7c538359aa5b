/*
 * Builds the input layer before a test and takes it down afterwards. SetUp puts the time and
 * delayed-call managers into the manager context first, since the frames it runs need them, then
 * builds the components on an inactive object, activates it and registers the recording listener.
 * TearDown goes the other way: listeners, object, script references, and the managers last.
 * RunFrame is the one way time passes here, and SetDesktop can switch the platform in the middle
 * of a test.
 */
#include "Libraries/AudioToolkit/Tests/InputLayerFixture.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/GameCode/DelayedCallManager.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Scripting/Backend/ScriptingGC.h"
#include "StandIns/UIKit/DeviceProfile.h"

namespace AudioToolkitTests
{
using namespace OstrevanAudio;

InputLayerFixture::InputLayerFixture() : InputLayerFixture(std::vector<const char*>{}) {}

// The base class needs the full list before this constructor's body runs, so a lambda called on
// the spot puts it together: the fixture's own three images, then the extra ones. Capturing by
// reference is fine because the lambda doesn't outlive the initialiser.
InputLayerFixture::InputLayerFixture(std::vector<const char*> moreImages)
    : ScriptAPIFixture(
          [&moreImages]
          {
              std::vector<const char*> images = {"Ostrevan.StandardScripts.dll", "Ostrevan.AudioToolkit.dll",
                                                 "AudioToolkitTests.dll"};
              images.insert(images.end(), moreImages.begin(), moreImages.end());
              return images;
          }())
{
}

void InputLayerFixture::SetDesktop(bool desktop)
{
    // Reads the current profile, changes one field and writes it back, so the other fields keep
    // their values.
    DeviceProfile profile = GetDeviceProfile();
    profile.desktop = desktop;
    SetDeviceProfile(profile);
}

void InputLayerFixture::SetUp()
{
    ScriptAPIFixture::SetUp();
    m_Time = Object::Produce<TimeManager>();
    m_Time->Reset();
    SetManagerInContext(kTimeManagerSlot, m_Time);
    m_Time->AwakeFromLoad(AwakeFromLoadMode::Default);
    m_Delayed = Object::Produce<DelayedCallManager>();
    m_Delayed->Reset();
    SetManagerInContext(kDelayedCallManagerSlot, m_Delayed);
    m_Delayed->AwakeFromLoad(AwakeFromLoadMode::Default);
    SetDesktop(true);
    RunFrame(); // the clock starts

    m_Layer = ScriptRuntime::New<QuarnEngine::GameObject>(System::String::FromUtf8("input"));
    m_Layer->SetActive(false); // the switches are set before the settings initialise
    m_GamepadHub = m_Layer->AddComponent<GamepadEventHub>();
    m_MouseHub = m_Layer->AddComponent<MouseEventHub>();
    m_KeyboardHub = m_Layer->AddComponent<KeyboardEventHub>(); // wakes last: the hubs' shared slot
    m_Settings = m_Layer->AddComponent<InputSettings>();
    m_Settings->gamepadInputEnabled = m_Settings->keyboardInputEnabled = m_Settings->mouseInputEnabled = true;
    m_Dispatcher = m_Layer->AddComponent<KeyboardAndMouseDispatcher>();
    m_Gamepads = m_Layer->AddComponent<GamepadManager>();
    m_Layer->SetActive(true);
    RunFrame(); // the components initialise
    m_Listener = ScriptRuntime::New<RecordingInputListener>();
    InputSettings::RegisterListener(m_Listener);
    // Throws away what the listener and the log gathered during the set-up, so a test's first Take
    // returns just what the test caused.
    m_Listener->Take();
    m_Log.Clear();
}

void InputLayerFixture::TearDown()
{
    // Comes first, while the hubs still exist to be cleared.
    InputSettings::ClearAllListeners();
    // The object is missing if the set-up ended before making it.
    if (m_Layer)
        QuarnEngine::Object::DestroyImmediate(m_Layer);
    m_Layer = nullptr;
    m_GamepadHub = nullptr;
    m_KeyboardHub = nullptr;
    m_MouseHub = nullptr;
    m_Settings = nullptr;
    m_Dispatcher = nullptr;
    m_Gamepads = nullptr;
    m_Listener = nullptr;
    // The hub list is static and would carry this test's hubs into the next one. It is released
    // with the members, before the safe point below, so none of them still refers to a script
    // object there.
    InputSettings::hubs = nullptr;
    ScriptingReachSafePoint();
    ResetDeviceProfile();
    DestroySingleObject(m_Delayed);
    // Empties the slot so that the context keeps no pointer to the destroyed manager.
    SetManagerInContext(kDelayedCallManagerSlot, nullptr);
    DestroySingleObject(m_Time);
    SetManagerInContext(kTimeManagerSlot, nullptr);
    ScriptAPIFixture::TearDown();
}

void InputLayerFixture::RunFrame()
{
    // The clock moves before the loop runs, so the frame sees 0.02 seconds gone by.
    m_Clock.Advance(0.02);
    PlayerLoop();
}
} // namespace AudioToolkitTests
