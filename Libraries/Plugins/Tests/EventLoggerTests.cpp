// The event log listeners: the input logger joins every input hub while enabled and logs each event,
// and disabling it leaves every hub; the plug-in message logger subscribes to the hub's three text
// events only with listenOnEnable, keeping the last status or notice.
#include "Libraries/AudioToolkit/Tests/InputLayerFixture.h"
#include "Libraries/Plugins/Components/VendorEventLogger.h"
#include "Libraries/Plugins/Input/InputEventLogger.h"
#include "Libraries/Plugins/NativePlugin/PluginEventHub.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace PluginsTests
{
using namespace OstrevanAudio;
using OstrevanPlugins::InputEventLogger;
using OstrevanPlugins::PluginEventHub;
using OstrevanPlugins::VendorEventLogger;
using AudioToolkitTests::Lines;

// The input layer as the toolkit's input tests set it up, its recording listener registered.
class EventLoggerTest : public AudioToolkitTests::InputLayerFixture
{
protected:
    EventLoggerTest() : InputLayerFixture({"Ostrevan.Plugins.dll"}) {}
    // The hub's events are static and outlive a test, so they are emptied before each test and
    // again after it; a handler left behind would receive the next test's messages.
    void SetUp() override
    {
        InputLayerFixture::SetUp();
        PluginEventHub::Event10 = PluginEventHub::Event11 = PluginEventHub::Event22 = nullptr;
    }
    void TearDown() override
    {
        PluginEventHub::Event10 = PluginEventHub::Event11 = PluginEventHub::Event22 = nullptr;
        // The owner goes before the base fixture takes down the input layer, since its logger may
        // still be registered there: the first test ends with the logger enabled.
        if (m_Owner)
            QuarnEngine::Object::DestroyImmediate(Ref<QuarnEngine::Object>(m_Owner.Get()));
        m_Owner = nullptr;
        InputLayerFixture::TearDown();
    }
    // Hands out the captured lines and empties the capture, so each call gives what was logged
    // since the one before. A call whose result is dropped serves to discard lines.
    Lines Logged()
    {
        Lines lines;
        for (const ::CapturedLogEntry& entry : m_Log.GetEntries())
            lines.emplace_back(entry.message.c_str());
        m_Log.Clear();
        return lines;
    }
    // Makes the owner and adds the logger to it. With active false the component is not enabled
    // yet, which leaves time to set its fields before SetActive(true). m_Owner holds one object,
    // and TearDown destroys that one alone, so a test should attach once.
    template <class T> Ref<T> Attach(bool active = true)
    {
        m_Owner = ScriptRuntime::New<QuarnEngine::GameObject>(System::String::FromUtf8("logger"));
        m_Owner->SetActive(active);
        return m_Owner->AddComponent<T>();
    }
    Ref<QuarnEngine::GameObject> m_Owner;
};

TEST_F(EventLoggerTest, TheInputLoggerLogsEveryHubsEventsWhileEnabledAndLeavesEveryHubWhenDisabled)
{
    // The owner is active, so adding the component enables it at once: the line and the
    // registrations checked next come from this call.
    Ref<InputEventLogger> logger = Attach<InputEventLogger>();
    EXPECT_EQ(Logged(), std::vector<std::string>{InputEventLogger::kEnabledLine});
    EXPECT_EQ(m_GamepadHub->listeners->Count(), 2); // beside the recording listener
    EXPECT_EQ(m_KeyboardHub->listeners->Count(), 2);
    EXPECT_EQ(m_MouseHub->listeners->Count(), 2);

    KeyboardEventHub::RaiseButton(System::String::FromUtf8("Jump"), ButtonPhase::Down);
    KeyboardEventHub::RaiseAxis(System::String::FromUtf8("Horizontal"), 0.5f);
    MouseEventHub::RaiseMiddleButton(ButtonPhase::Up);
    MouseEventHub::RaiseScroll(-1.0f);
    // The three gamepad handlers are called directly rather than raised through the hub, so these
    // lines check the wording alone; the keyboard and mouse events above go through their hubs.
    logger->OnLeftStick(2, QuarnEngine::Vector2{0.25f, -1.0f});
    logger->OnDPadDirection(1, DPadDirection::Right, ButtonPhase::Held);
    logger->OnButton7(3, ButtonPhase::Up);
    // One list checks order and number formats together: a stick's axes have three decimals, 0.25
    // becoming 0.250, while an axis or scroll value is written short, as 0.5 and -1.
    EXPECT_EQ(Logged(), (std::vector<std::string>{"Keyboard button Jump: Down", "Keyboard axis Horizontal = 0.5",
                                                 "Mouse middle button Up", "Mouse scroll -1",
                                                 "Left stick, player 2 x 0.250 y -1.000",
                                                 "D-pad direction, player 1: Right Held", "Button 7, player 3Up"}));

    logger->set_enabled(false);
    EXPECT_EQ(Logged(), std::vector<std::string>{InputEventLogger::kDisabledLine});
    // Back to one listener a hub, the fixture's recording one, so disabling removed the logger and
    // nothing else.
    EXPECT_EQ(m_GamepadHub->listeners->Count(), 1);
    EXPECT_EQ(m_KeyboardHub->listeners->Count(), 1);
    EXPECT_EQ(m_MouseHub->listeners->Count(), 1);
    // The hubs still have a listener and go on raising events, so the silence comes from the
    // logger's having left.
    KeyboardEventHub::RaiseButton(System::String::FromUtf8("Jump"), ButtonPhase::Down);
    MouseEventHub::RaiseScroll(1.0f);
    EXPECT_TRUE(Logged().empty());

    logger->set_enabled(true);
    EXPECT_EQ(m_KeyboardHub->listeners->Count(), 2) << "enabling again registers again";
}

// Goes through one logger's life twice, first enabled without listenOnEnable and then with it, and
// ends by checking that disabling unsubscribes.
TEST_F(EventLoggerTest, ThePluginMessageLoggerListensOnlyWithListenOnEnable)
{
    Ref<VendorEventLogger> logger = Attach<VendorEventLogger>(false);
    // Set while the owner is still inactive, because the flag is read when the component is
    // enabled.
    logger->listenOnEnable = false;
    m_Owner->SetActive(true);
    Ref<QuarnEngine::GameObject> hubObject =
        ScriptRuntime::New<QuarnEngine::GameObject>(System::String::FromUtf8("hub"));
    Ref<PluginEventHub> hub = hubObject->AddComponent<PluginEventHub>();
    // Drops whatever making and enabling the objects logged, so that the empty log below speaks
    // for the three events alone.
    m_Log.Clear();
    hub->OnEvent10(System::String::FromUtf8("a"));
    hub->OnEvent11(System::String::FromUtf8("b"));
    hub->OnEvent22(System::String::FromUtf8("c"));
    EXPECT_TRUE(Logged().empty());
    EXPECT_EQ(logger->lastMessage->ToUtf8(), VendorEventLogger::kNoMessage);
    // Disabling a logger that did not subscribe must also be harmless to the event, which stays
    // null.
    logger->set_enabled(false);
    EXPECT_TRUE(PluginEventHub::Event10.IsNull());

    // Changed while the logger is disabled; the next enabling picks it up.
    logger->listenOnEnable = true;
    logger->set_enabled(true);
    Logged(); // the configuration's line
    hub->OnEvent10(System::String::FromUtf8("a"));
    hub->OnEvent11(System::String::FromUtf8("b"));
    // Checked between the second event and the third, because each message replaces the one
    // before: "a" has already given way to "b" with its own prefix.
    EXPECT_EQ(logger->lastMessage->ToUtf8(), std::string(VendorEventLogger::kSecondPrefix) + "b");
    hub->OnEvent22(System::String::FromUtf8("c"));
    EXPECT_EQ(Logged(), (std::vector<std::string>{std::string(VendorEventLogger::kFirstPrefix) + "a",
                                                 std::string(VendorEventLogger::kSecondPrefix) + "b",
                                                 std::string(VendorEventLogger::kThirdPrefix) + "c"}));
    EXPECT_EQ(logger->lastMessage->ToUtf8(), std::string(VendorEventLogger::kThirdPrefix) + "c");

    logger->set_enabled(false);
    // An event whose last handler has been removed is null, so null here means that the logger was
    // the sole subscriber and has left.
    EXPECT_TRUE(PluginEventHub::Event10.IsNull());
    EXPECT_TRUE(PluginEventHub::Event11.IsNull());
    EXPECT_TRUE(PluginEventHub::Event22.IsNull());
    // The hub's object is not m_Owner, so TearDown does not know of it and the test destroys it
    // itself.
    QuarnEngine::Object::DestroyImmediate(Ref<QuarnEngine::Object>(hubObject.Get()));
}
} // namespace PluginsTests
