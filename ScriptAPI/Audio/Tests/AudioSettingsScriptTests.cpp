// AudioSettings from script code over the audio module: the audio clock through its native, the
// configuration-change event the audio manager raises by name (its class table found in the audio
// image, the pending rows left out), its invoker with and without handlers and with one that throws,
// and nothing raised or read while there is no audio manager.
#include "Generated/AudioScriptingClassRows.h"
#include "Generated/Tests/ClassTableRowChecks.h"
#include "Generated/ScriptBindingRegistration.h"
#include "Modules/Audio/Generated/AudioScriptingClasses.h"
#include "Modules/Audio/Public/AudioManager.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Export/Tests/ScriptAPIFixture.h"
#include "Startup/EngineStartup.h"
#include "ScriptAPI/Audio/AudioModuleScripts.h"
#include "ScriptAPI/Audio/AudioSettings.h"
#include "ScriptAPI/Core/CoreModuleScripts.h"

#include <cstring>
#include <iterator>
#include <vector>

namespace AudioSettingsScriptTests
{
using QuarnEngine::AudioSettings;

// Tests the script side of AudioSettings: its configuration-change event, its clock and the class
// table through which the audio module finds script classes and methods. SetUp sets up a kit with
// two drivers and adds a handler that records each flag in m_Heard, but starts no audio manager.
// Tests that need one call StartManager, so the others see the behaviour without it. The event is
// static and outlives a test, which is why TearDown must clear it.
class AudioSettingsScript : public ScriptAPIFixtures::ScriptAPIFixture
{
protected:
    AudioSettingsScript() : ScriptAPIFixture({"QuarnEngine.AudioModule.dll"}) {}
    void SetUp() override
    {
        ScriptAPIFixture::SetUp();
        m_PreviousKit = AudioKit::GetSettings();
        AudioKit::AudioKitSettings kit;
        kit.driverCount = 2;
        // Marks the second driver, so that the device test can select it by an identifier whose
        // first word is 5.
        kit.drivers[1].guid.data1 = 5;
        AudioKit::SetSettings(kit);
        m_Heard.clear();
        AudioSettings::add_OnAudioConfigurationChanged(
            AudioSettings::AudioConfigurationChangeHandler::FromLambda([this](bool changed) { m_Heard.push_back(changed); }));
    }
    void TearDown() override
    {
        // The handler captured this fixture; left in the static event, it would be called after
        // the fixture is gone.
        AudioSettings::OnAudioConfigurationChanged = nullptr;
        if (m_Manager != nullptr)
            DestroySingleObject(m_Manager);
        AudioKit::SetSettings(m_PreviousKit);
        ScriptAPIFixture::TearDown();
    }
    // Makes the manager and wakes it, which starts the sound system. It goes into its slot before
    // it wakes, so that code looking it up by slot during the start finds it.
    AudioManager& StartManager()
    {
        m_Manager = Object::Produce<AudioManager>();
        m_Manager->Reset();
        SetManagerInContext(kAudioManagerSlot, m_Manager);
        m_Manager->AwakeFromLoad(AwakeFromLoadMode::Default);
        return *m_Manager;
    }

    AudioManager* m_Manager = nullptr;
    AudioKit::AudioKitSettings m_PreviousKit;
    std::vector<bool> m_Heard;
};

TEST_F(AudioSettingsScript, ClassTableFindsEveryRowInTheAudioImage)
{
    m_Log.Clear();
    InitAudioScriptingClasses();
    EXPECT_TRUE(m_Log.GetEntries().empty()) << m_Log.GetConsoleText().c_str();
    const AudioScriptingClasses* table = GetAudioScriptingClasses();
    ClassTableRowChecks::ExpectEveryRowFound(*table, kAudioScriptingClassRows);
    // Nine rows in all, one of them the web camera's, which may stay null without a log entry.
    EXPECT_EQ(std::size(kAudioScriptingClassRows), 9u);
    EXPECT_NE(table->audioClipInvokePCMReaderCallback_Internal, nullptr);
    EXPECT_NE(table->audioPlayableOutput, nullptr);
    EXPECT_EQ(table->webCamDevice, nullptr);
}

TEST_F(AudioSettingsScript, TheInvokerHandsTheFlagToEveryHandlerAndLogsWhatAHandlerThrows)
{
    using Proxy = Scripting::QuarnEngine::AudioSettingsProxy;
    // Calls the invoker directly, so no audio manager is needed to raise the event.
    Proxy::InvokeOnAudioConfigurationChanged(true);
    Proxy::InvokeOnAudioConfigurationChanged(false);
    EXPECT_EQ(m_Heard, (std::vector<bool>{true, false}));

    AudioSettings::OnAudioConfigurationChanged = nullptr;
    Proxy::InvokeOnAudioConfigurationChanged(true);
    EXPECT_EQ(m_Heard.size(), 2u) << "nothing without handlers";
    EXPECT_TRUE(m_Log.GetEntries().empty());

    AudioSettings::add_OnAudioConfigurationChanged(AudioSettings::AudioConfigurationChangeHandler::FromLambda(
        [](bool) { ScriptRuntime::RaiseNew<System::InvalidOperationException>("handler failed"); }));
    Proxy::InvokeOnAudioConfigurationChanged(true);
    ASSERT_EQ(m_Log.GetEntries().size(), 1u) << "the invocation logs the escaping exception";
    EXPECT_NE(std::strstr(m_Log.GetEntries()[0].message.c_str(), "handler failed"), nullptr);
}

TEST_F(AudioSettingsScript, ConfigurationChangesReachTheScriptEventWithTheirCause)
{
    AudioManager& manager = StartManager();
    ASSERT_NE(manager.GetFMODSystem(), nullptr);
    // The recording handler was added in SetUp, before the manager started, so a start-up told as
    // a change would show here.
    EXPECT_TRUE(m_Heard.empty()) << "the first start-up is no change";
    manager.ResetAudioSystem();
    EXPECT_EQ(m_Heard, std::vector<bool>{false});
    manager.SetSampleRate(44100);
    // The new sample rate takes effect on waking, which restarts the sound system and raises the
    // event once more. The flag is false, as for a plain reset; the device change below gives
    // true.
    manager.AwakeFromLoad(AwakeFromLoadMode::Default);
    EXPECT_EQ(m_Heard, (std::vector<bool>{false, false}));
    AudioManager::DeviceIdentifier second;
    second.words[0] = 5;
    ASSERT_TRUE(manager.SetOutputDevice(&second));
    EXPECT_EQ(m_Heard.size(), 2u) << "a device change is told at the end of the frame";
    // The device change waits for this update, and the next one must not tell it again.
    manager.Update();
    EXPECT_EQ(m_Heard, (std::vector<bool>{false, false, true}));
    manager.Update();
    EXPECT_EQ(m_Heard.size(), 3u) << "once";
}

TEST_F(AudioSettingsScript, DSPTimeIsTheManagersClockAndZeroWithoutOne)
{
    EXPECT_EQ(AudioSettings::get_dspTime(), 0.0);
    AudioManager& manager = StartManager();
    ASSERT_NE(manager.GetFMODSystem(), nullptr);
    // Three blocks of 1024 samples at 48000 a second make 0.064 seconds.
    manager.GetFMODSystem()->mixBlocks(3);
    EXPECT_DOUBLE_EQ(AudioSettings::get_dspTime(), 3 * 1024 / 48000.0);
    manager.SetListenerPause(true);
    // Two more blocks are mixed during the pause, yet the time stays at three blocks' worth
    // instead of moving on to five.
    manager.GetFMODSystem()->mixBlocks(2);
    EXPECT_DOUBLE_EQ(AudioSettings::get_dspTime(), 3 * 1024 / 48000.0);
}

// Names no script image to the fixture, unlike the class above, so the lookups of the audio
// classes and methods fail.
class AudioScriptingClassesWithoutImageTest : public ScriptAPIFixtures::ScriptAPIFixture
{
};

// The playable classes and the five methods log; the web camera's record, optional and pending, does not.
TEST_F(AudioScriptingClassesWithoutImageTest, EachRequiredRowLogsOnce)
{
    m_Log.Clear();
    InitAudioScriptingClasses();
    ClassTableRowChecks::ExpectOneFailurePerRequiredRow(*GetAudioScriptingClasses(), kAudioScriptingClassRows,
                                                        kAudioScriptingClassesAssembly, m_Log);
    // Nine rows less the optional one of the web camera.
    EXPECT_EQ(m_Log.GetEntries().size(), 8u);
    m_Log.Clear();
    // The next use builds the table again through its accessor, over the next test's images.
    CleanupAudioScriptingClasses();
}
} // namespace AudioSettingsScriptTests
