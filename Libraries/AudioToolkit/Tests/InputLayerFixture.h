#pragma once
// The input-state layer on one object of a scene built in code: the three hubs (the keyboard's last,
// so it holds the hubs' shared singleton slot), the settings (all three
// categories on), the keyboard and mouse dispatcher with the engine sampler, the game pad manager with
// the joystick provider, and a recording listener registered with the settings. The device profile's
// desktop switch is on (the layer's platform switch follows it) until the test ends. Whole player-loop
// frames run under a clock the test moves; what a test made is destroyed after it.
#include "Libraries/AudioToolkit/Input/GamepadEventHub.h"
#include "Libraries/AudioToolkit/Input/GamepadManager.h"
#include "Libraries/AudioToolkit/Input/InputSettings.h"
#include "Libraries/AudioToolkit/Input/KeyboardAndMouseSampler.h"
#include "Libraries/AudioToolkit/Input/KeyboardEventHub.h"
#include "Libraries/AudioToolkit/Tests/InputTestScripts.h"
#include "Runtime/Export/Tests/ScriptAPIFixture.h"
#include "Runtime/Misc/Tests/FakeLoopClock.h"
#include "ScriptAPI/Core/GameObject.h"

#include <string>
#include <vector>

class DelayedCallManager;
class TimeManager;

namespace AudioToolkitTests
{
using ScriptRuntime::Ref;
using Lines = std::vector<std::string>;

class InputLayerFixture : public ScriptAPIFixtures::ScriptAPIFixture
{
protected:
    InputLayerFixture();
    // The script manager also lists these images, for components of libraries above the toolkit.
    explicit InputLayerFixture(std::vector<const char*> moreImages);
    void SetUp() override;
    void TearDown() override;

public:
    static void SetDesktop(bool desktop);
    void RunFrame();

    Ref<QuarnEngine::GameObject> m_Layer;
    Ref<OstrevanAudio::GamepadEventHub> m_GamepadHub;
    Ref<OstrevanAudio::KeyboardEventHub> m_KeyboardHub;
    Ref<OstrevanAudio::MouseEventHub> m_MouseHub;
    Ref<OstrevanAudio::InputSettings> m_Settings;
    Ref<OstrevanAudio::KeyboardAndMouseDispatcher> m_Dispatcher;
    Ref<OstrevanAudio::GamepadManager> m_Gamepads;
    Ref<RecordingInputListener> m_Listener;
    FakeLoopClock m_Clock;
    TimeManager* m_Time = nullptr;
    DelayedCallManager* m_Delayed = nullptr;
};
} // namespace AudioToolkitTests
