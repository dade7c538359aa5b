// The event log listeners: the input logger joins every input hub while enabled and logs each event,
// and disabling it leaves every hub; the plug-in message logger subscribes to the hub's three text
// events only with listenOnEnable, keeping the last status or notice.
#include "Libraries/AudioToolkit/Input/GamepadEventHub.h"
#include "Libraries/AudioToolkit/Input/InputSettings.h"
#include "Libraries/AudioToolkit/Input/KeyboardEventHub.h"
#include "Libraries/Plugins/Components/VendorEventLogger.h"
#include "Libraries/Plugins/Input/InputEventLogger.h"
#include "Libraries/Plugins/NativePlugin/PluginEventHub.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Export/Tests/ScriptAPIFixture.h"
#include "Runtime/GameCode/DelayedCallManager.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Misc/Tests/FakeLoopClock.h"
#include "Runtime/Scripting/Backend/ScriptingGC.h"
#include "ScriptAPI/Core/GameObject.h"
#include "StandIns/UIKit/DeviceProfile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace PluginsTests
{
using namespace OstrevanAudio;
using OstrevanPlugins::InputEventLogger;
using OstrevanPlugins::PluginEventHub;
using OstrevanPlugins::VendorEventLogger;

class EventLoggerTest : public ScriptAPIFixtures::ScriptAPIFixture
{
protected:
    EventLoggerTest()
        : ScriptAPIFixture({"Ostrevan.StandardScripts.dll", "Ostrevan.AudioToolkit.dll", "Ostrevan.Plugins.dll"})
    {
    }
    // The input layer's object with its three hubs and switches, all on, as the input tests set it up.
    void SetUp() override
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
        DeviceProfile profile = GetDeviceProfile();
        profile.desktop = true;
        SetDeviceProfile(profile);
        RunFrame();
        m_Layer = ScriptRuntime::New<QuarnEngine::GameObject>(System::String::FromUtf8("input"));
        m_Layer->SetActive(false);
        m_Gamepads = m_Layer->AddComponent<GamepadEventHub>();
        m_Mouse = m_Layer->AddComponent<MouseEventHub>();
        m_Keyboard = m_Layer->AddComponent<KeyboardEventHub>();
        Ref<InputSettings> settings = m_Layer->AddComponent<InputSettings>();
        settings->gamepadInputEnabled = settings->keyboardInputEnabled = settings->mouseInputEnabled = true;
        m_Layer->SetActive(true);
        RunFrame();
        PluginEventHub::Event10 = PluginEventHub::Event11 = PluginEventHub::Event22 = nullptr;
        m_Log.Clear();
    }
    void TearDown() override
    {
        PluginEventHub::Event10 = PluginEventHub::Event11 = PluginEventHub::Event22 = nullptr;
        InputSettings::ClearAllListeners();
        for (Ref<QuarnEngine::GameObject>* made : {&m_Layer, &m_Owner})
            if (*made)
                QuarnEngine::Object::DestroyImmediate(Ref<QuarnEngine::Object>(made->Get()));
        m_Layer = m_Owner = nullptr;
        m_Gamepads = nullptr;
        m_Mouse = nullptr;
        m_Keyboard = nullptr;
        InputSettings::hubs = nullptr;
        ScriptingReachSafePoint();
        ResetDeviceProfile();
        DestroySingleObject(m_Delayed);
        SetManagerInContext(kDelayedCallManagerSlot, nullptr);
        DestroySingleObject(m_Time);
        SetManagerInContext(kTimeManagerSlot, nullptr);
        ScriptAPIFixture::TearDown();
    }
    void RunFrame()
    {
        m_Clock.Advance(0.02);
        PlayerLoop();
    }
    std::vector<std::string> Lines()
    {
        std::vector<std::string> lines;
        for (const ::CapturedLogEntry& entry : m_Log.GetEntries())
            lines.emplace_back(entry.message.c_str());
        m_Log.Clear();
        return lines;
    }
    template <class T> Ref<T> Attach(bool active = true)
    {
        m_Owner = ScriptRuntime::New<QuarnEngine::GameObject>(System::String::FromUtf8("logger"));
        m_Owner->SetActive(active);
        return m_Owner->AddComponent<T>();
    }

    FakeLoopClock m_Clock;
    TimeManager* m_Time = nullptr;
    DelayedCallManager* m_Delayed = nullptr;
    Ref<QuarnEngine::GameObject> m_Layer;
    Ref<QuarnEngine::GameObject> m_Owner;
    Ref<GamepadEventHub> m_Gamepads;
    Ref<MouseEventHub> m_Mouse;
    Ref<KeyboardEventHub> m_Keyboard;
};

TEST_F(EventLoggerTest, TheInputLoggerLogsEveryHubsEventsWhileEnabledAndLeavesEveryHubWhenDisabled)
{
    Ref<InputEventLogger> logger = Attach<InputEventLogger>();
    EXPECT_EQ(Lines(), std::vector<std::string>{InputEventLogger::kEnabledLine});
    EXPECT_EQ(m_Gamepads->listeners->Count(), 1);
    EXPECT_EQ(m_Keyboard->listeners->Count(), 1);
    EXPECT_EQ(m_Mouse->listeners->Count(), 1);

    KeyboardEventHub::RaiseButton(System::String::FromUtf8("Jump"), ButtonPhase::Down);
    KeyboardEventHub::RaiseAxis(System::String::FromUtf8("Horizontal"), 0.5f);
    MouseEventHub::RaiseMiddleButton(ButtonPhase::Up);
    MouseEventHub::RaiseScroll(-1.0f);
    logger->OnLeftStick(2, QuarnEngine::Vector2{0.25f, -1.0f});
    logger->OnDPadDirection(1, DPadDirection::Right, ButtonPhase::Held);
    logger->OnButton7(3, ButtonPhase::Up);
    EXPECT_EQ(Lines(), (std::vector<std::string>{"Keyboard button Jump: Down", "Keyboard axis Horizontal = 0.5",
                                                 "Mouse middle button Up", "Mouse scroll -1",
                                                 "Left stick, player 2 x 0.250 y -1.000",
                                                 "D-pad direction, player 1: Right Held", "Button 7, player 3Up"}));

    logger->set_enabled(false);
    EXPECT_EQ(Lines(), std::vector<std::string>{InputEventLogger::kDisabledLine});
    EXPECT_EQ(m_Gamepads->listeners->Count(), 0);
    EXPECT_EQ(m_Keyboard->listeners->Count(), 0);
    EXPECT_EQ(m_Mouse->listeners->Count(), 0);
    KeyboardEventHub::RaiseButton(System::String::FromUtf8("Jump"), ButtonPhase::Down);
    MouseEventHub::RaiseScroll(1.0f);
    EXPECT_TRUE(Lines().empty());

    logger->set_enabled(true);
    EXPECT_EQ(m_Keyboard->listeners->Count(), 1) << "enabling again registers again";
}

TEST_F(EventLoggerTest, ThePluginMessageLoggerListensOnlyWithListenOnEnable)
{
    Ref<VendorEventLogger> logger = Attach<VendorEventLogger>(false);
    logger->listenOnEnable = false;
    m_Owner->SetActive(true);
    Ref<QuarnEngine::GameObject> hubObject =
        ScriptRuntime::New<QuarnEngine::GameObject>(System::String::FromUtf8("hub"));
    Ref<PluginEventHub> hub = hubObject->AddComponent<PluginEventHub>();
    m_Log.Clear();
    hub->OnEvent10(System::String::FromUtf8("a"));
    hub->OnEvent11(System::String::FromUtf8("b"));
    hub->OnEvent22(System::String::FromUtf8("c"));
    EXPECT_TRUE(Lines().empty());
    EXPECT_EQ(logger->lastMessage->ToUtf8(), VendorEventLogger::kNoMessage);
    logger->set_enabled(false);
    EXPECT_TRUE(PluginEventHub::Event10.IsNull());

    logger->listenOnEnable = true;
    logger->set_enabled(true);
    Lines(); // the configuration's line
    hub->OnEvent10(System::String::FromUtf8("a"));
    hub->OnEvent11(System::String::FromUtf8("b"));
    EXPECT_EQ(logger->lastMessage->ToUtf8(), std::string(VendorEventLogger::kSecondPrefix) + "b");
    hub->OnEvent22(System::String::FromUtf8("c"));
    EXPECT_EQ(Lines(), (std::vector<std::string>{std::string(VendorEventLogger::kFirstPrefix) + "a",
                                                 std::string(VendorEventLogger::kSecondPrefix) + "b",
                                                 std::string(VendorEventLogger::kThirdPrefix) + "c"}));
    EXPECT_EQ(logger->lastMessage->ToUtf8(), std::string(VendorEventLogger::kThirdPrefix) + "c");

    logger->set_enabled(false);
    EXPECT_TRUE(PluginEventHub::Event10.IsNull());
    EXPECT_TRUE(PluginEventHub::Event11.IsNull());
    EXPECT_TRUE(PluginEventHub::Event22.IsNull());
    QuarnEngine::Object::DestroyImmediate(Ref<QuarnEngine::Object>(hubObject.Get()));
}
} // namespace PluginsTests
