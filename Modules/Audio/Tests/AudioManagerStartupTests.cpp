// The audio manager's start-up over the kit's failure injections: the three output attempts, the
// speaker-mode and software-format fallbacks, the total failure; the disabled manager; the master
// groups and the master effect; the kit-call check's report; the kit's file reads through the engine.
#include "Modules/Audio/AudioModule.h"
#include "Modules/Audio/Public/AudioKitCheck.h"
#include "Modules/Audio/Tests/AudioTestSupport.h"
#include "Runtime/Bootstrap/Argv.h"
#include "Tests/TestFolders.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace AudioTests
{
namespace
{
// Expected log texts are compared whole, including the kit's quoted error text and the result
// number in brackets. A reworded message has to be changed here too.
constexpr const char* kInitFailed =
    "FMOD failed to initialize the output device.: \"Error initializing the output device.\" (60)";
constexpr const char* kForcedRate = "Forced to initialize FMOD to to the device driver's system output rate";
constexpr const char* kEmulated = "FMOD failed to initialize any audio devices, running on emulated software output with "
                                  "no sound. Please check your audio drivers and/or hardware for malfunction.\n";

// Needs a running system, since the pointer is used directly. The -1 remains if the kit writes no
// output type.
int32_t OutputOf(AudioManager& manager)
{
    int32_t output = -1;
    manager.GetFMODSystem()->getOutput(&output);
    return output;
}

} // namespace

// failingInits is the number of init calls the kit refuses before it accepts one. With 0 the
// normal attempt starts, with 1 the safe attempt does, and with 2 only the no-sound output is
// left. StartAudioSystem still returns true in that last case, because a silent system is a
// running one.
TEST_F(AudioManagerTest, StartupFallsBackThroughTheOutputAttemptsWhenTheKitRefuses)
{
    struct Case
    {
        const char* name;
        int32_t failingInits;
        bool interactive;
        bool started;
        int32_t output;
        // Set only when an interactive run lands on the no-sound output. A batch run ends on the
        // same output with the flag clear, and prints another console line.
        bool noSoundFallback;
        std::vector<std::string> messages; // errors and warnings, in order
        const char* console;               // a console line the run printed, or null
    };
    // The safe attempt warns about the driver's rate even when it equals the selected one, which
    // is why 48000 appears twice.
    const std::string forced48000 = std::string(kForcedRate) +
                                    " 48000, this may impact performance and/or give inconsistent experiences compared "
                                    "to selected sample rate 48000";
    const Case cases[] = {
        {"every attempt succeeds", 0, true, true, AudioKit::kOutputTypeAutoDetect, false, {}, nullptr},
        {"normal fails, safe starts", 1, true, true, AudioKit::kOutputTypeAutoDetect, false, {kInitFailed, forced48000},
         nullptr},
        {"normal and safe fail, interactive", 2, true, true, AudioKit::kOutputTypeNoSound, true,
         {kInitFailed, forced48000, kInitFailed}, kEmulated},
        {"normal and safe fail, batch", 2, false, true, AudioKit::kOutputTypeNoSound, false,
         {kInitFailed, forced48000, kInitFailed}, "FMOD initialized on nosound output\n"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // All cases share the fixture's log. Without the clear, Messages() would also hold the
        // entries of the earlier cases.
        m_Log.Clear();
        // Batch mode is a setting outside the manager, so it must be in place before the start. It
        // is put back before the ASSERT below, which could otherwise leave the test with batch
        // mode still on.
        SetIsBatchmode(!c.interactive);
        AudioKit::AudioKitSettings settings;
        settings.failingInits = c.failingInits;
        AudioManager& manager = MakeManager(settings);
        EXPECT_EQ(manager.StartAudioSystem(), c.started);
        SetIsBatchmode(false);
        ASSERT_NE(manager.GetFMODSystem(), nullptr);
        EXPECT_EQ(OutputOf(manager), c.output);
        EXPECT_EQ(manager.GetNoSoundFallback(), c.noSoundFallback);
        EXPECT_FALSE(manager.GetDisableAudio());
        // The channel groups must exist on the silent output too, so that sources have somewhere
        // to play.
        EXPECT_NE(manager.GetChannelGroup_NoFX_UseVolume(), nullptr);
        EXPECT_EQ(Messages(), c.messages);
        if (c.console != nullptr)
        {
            EXPECT_NE(Console().find(c.console), std::string::npos) << Console();
        }
    }
}

// Here the no-sound attempt fails as well. The manager is then left without a system, switches its
// own disable flag on and reports the failure once.
TEST_F(AudioManagerTest, StartupDisablesAudioForTheRunWhenEvenTheNoSoundOutputFails)
{
    AudioKit::AudioKitSettings settings;
    settings.failingInits = 2;
    // failingInits covers the normal and the safe attempt; this flag makes the third, silent one
    // fail too.
    settings.initsFailNoSound = true;
    AudioManager& manager = MakeManager(settings);
    EXPECT_FALSE(manager.StartAudioSystem());
    EXPECT_EQ(manager.GetFMODSystem(), nullptr);
    EXPECT_TRUE(manager.GetDisableAudio());
    EXPECT_EQ(CountEntries("Unable to initalize any audio device (even FMOD nosound device), please check your audio "
                           "drivers and/or hardware for malfunction"),
              1);
    EXPECT_EQ(manager.GetChannelGroup_FMODMaster(), nullptr);

    // Nothing starts it again during the run, whatever the kit would now allow.
    AudioKit::SetSettings(AudioKit::AudioKitSettings{});
    // Both ways into start-up are tried, the load and the direct call. The kit would accept either
    // now, so only the manager's own state can be holding them back.
    manager.AwakeFromLoad(AwakeFromLoadMode::Default);
    EXPECT_FALSE(manager.StartAudioSystem());
    EXPECT_EQ(manager.GetFMODSystem(), nullptr);
    // The module is registered just for this check and has to report the manager's disabled state.
    RegisterAudioModule();
    EXPECT_TRUE(GetAudioModule()->IsAudioDisabled());
    UnregisterAudioModule();
}

// The fallback flag makes the next unpause run one reset. That reset finds a real output and
// clears the flag, so a second pause and unpause changes nothing.
TEST_F(AudioManagerTest, NoSoundFallbackResetsOnceWhenTheApplicationIsNextUnpaused)
{
    AudioKit::AudioKitSettings settings;
    settings.failingInits = 2; // the normal and the safe attempt; the reset then finds a device
    AudioManager& manager = MakeManager(settings);
    ASSERT_TRUE(manager.StartAudioSystem());
    ASSERT_TRUE(manager.GetNoSoundFallback());
    manager.SetApplicationPause(true);
    EXPECT_TRUE(s_Notices.empty()) << "pausing does not reset";
    // Moves the old system's clock on by two blocks, so a DSP time of 0 after the reset can only
    // belong to a new system.
    manager.GetFMODSystem()->mixBlocks(2);
    manager.SetApplicationPause(false);
    // Exactly one notice, carrying false. The later size check proves that the second pause and
    // unpause added none.
    EXPECT_EQ(s_Notices, std::vector<bool>{false});
    EXPECT_EQ(manager.GetDSPTime(), 0.0) << "the new system's clock, without the old one's pause";
    EXPECT_FALSE(manager.GetNoSoundFallback());
    EXPECT_EQ(OutputOf(manager), AudioKit::kOutputTypeAutoDetect);
    manager.SetApplicationPause(true);
    manager.SetApplicationPause(false);
    EXPECT_EQ(s_Notices.size(), 1u) << "once";
}

// The speaker mode is the smaller of the configured mode and the driver's, except that 7 passes
// unlimited: 5 on a driver of 1 gives 1, and 7 on a driver of 2 stays 7. A mode the kit refuses
// falls back to 2. A refused rate is retried at the kit's software rate and then at the driver's:
// 22050, then 48000, then 44100.
TEST_F(AudioManagerTest, SpeakerModeAndRateFollowTheDriverWhenTheKitRefusesTheConfiguredOnes)
{
    struct Case
    {
        const char* name;
        int32_t configuredMode;
        int32_t driverMode;
        bool refuseSpeakerMode;
        int32_t configuredRate;
        int32_t driverRate;
        bool refuseRates;
        int32_t expectedMode;
        int32_t expectedRate;
        std::vector<std::string> messages;
    };
    // The refused speaker mode is paired with driver mode 7, so the driver's limit leaves the 5
    // alone and the kit is really asked for it.
    const Case cases[] = {
        {"the driver has fewer speakers", 5, 1, false, 0, 48000, false, 1, 48000, {}},
        {"7 is exempt from the driver's limit", 7, 2, false, 0, 48000, false, 7, 48000, {}},
        {"the driver has more speakers", 2, 5, false, 0, 48000, false, 2, 48000, {}},
        {"a refused speaker mode", 5, 7, true, 0, 48000, false, 2, 48000,
         {"FMOD could not set speaker mode to the one specified in the project settings (5). Falling back to stereo."}},
        {"a custom rate the kit takes", 2, 2, false, 22050, 44100, false, 2, 22050, {}},
        {"refused custom and kit rates", 2, 2, false, 22050, 44100, true, 2, 44100,
         {"FMOD failed to set the software format to the custom sample rate 22050, trying software fallback rate 48000",
          "FMOD failed to set the software format to the previously acquired software sample rate 48000, trying "
          "device driver's system output rate 44100",
          "Forced to initialize FMOD to to the device driver's system output rate 44100, this may impact performance "
          "and/or give inconsistent experiences compared to selected sample rate 22050"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_Log.Clear();
        AudioKit::AudioKitSettings settings;
        settings.drivers[0].speakerMode = c.driverMode;
        settings.drivers[0].outputRate = c.driverRate;
        settings.refuseSpeakerMode = c.refuseSpeakerMode;
        // The kit then accepts no rate but the driver's own, which forces the chain to its last
        // step.
        settings.refuseRatesButDriver = c.refuseRates;
        AudioManager& manager = MakeManager(settings);
        manager.SetSpeakerMode(c.configuredMode);
        manager.SetSampleRate(c.configuredRate);
        EXPECT_TRUE(manager.StartAudioSystem());
        // Read back from the kit and not from the manager, whose setting keeps the configured
        // mode.
        int32_t kitMode = 0;
        manager.GetFMODSystem()->getSpeakerMode(&kitMode);
        EXPECT_EQ(kitMode, c.expectedMode);
        EXPECT_EQ(manager.GetOutputSampleRate(), c.expectedRate);
        // The active configuration reports the rate that was asked for, even when the output runs
        // at another: 22050 here against an output rate of 44100 in the last case.
        EXPECT_EQ(manager.GetActiveAudioConfig().sampleRate, c.configuredRate);
        EXPECT_EQ(Messages(), c.messages);
    }
}

// With audio disabled the load makes no system, and each getter called here has to answer without
// one. Counts and times are zero, groups are null and choosing a device fails, all without a log
// entry.
TEST_F(AudioManagerTest, DisabledAudioMakesNoSystemAndAnswersNeutralValues)
{
    AudioManager& manager = MakeManager();
    manager.SetDisableAudio(true);
    manager.AwakeFromLoad(AwakeFromLoadMode::Default);
    EXPECT_EQ(manager.GetFMODSystem(), nullptr);
    EXPECT_EQ(manager.GetDSPTime(), 0.0);
    EXPECT_EQ(manager.GetDSPClock(), 0u);
    EXPECT_EQ(manager.GetOutputSampleRate(), 0);
    EXPECT_EQ(manager.GetDSPBufferSize(), 0);
    EXPECT_EQ(manager.GetNumOutputDrivers(), 0);
    EXPECT_FALSE(manager.SetOutputDevice(nullptr));
    EXPECT_EQ(manager.GetChannelGroup_FX_UseVolume(), nullptr);
    // These calls normally act on a system. Here they must return without touching one.
    manager.Update();
    manager.FixedUpdate();
    manager.SetListenerPause(true);
    EXPECT_EQ(manager.GetDSPTime(), 0.0);
    // A reset does not get round the disable flag: no system appears and no notice is sent.
    manager.ResetAudioSystem();
    EXPECT_EQ(manager.GetFMODSystem(), nullptr);
    EXPECT_TRUE(s_Notices.empty());
    EXPECT_TRUE(Messages().empty());
}

// Each UseVolume group hangs under its IgnoreVolume partner. The volume is set on the lower group
// only, so what plays in the upper one, or straight in the master, keeps its level.
TEST_F(AudioManagerTest, GroupsFormTheTreeAndOnlyTheUseVolumeGroupsTakeTheVolume)
{
    AudioManager& manager = MakeManager();
    // Set before the load starts the system, so the groups must pick the volume up as they are
    // made.
    manager.SetVolume(0.25f);
    manager.AwakeFromLoad(AwakeFromLoadMode::Default);
    ASSERT_NE(manager.GetFMODSystem(), nullptr);
    AudioKit::ChannelGroup* master = manager.GetChannelGroup_FMODMaster();
    AudioKit::ChannelGroup* kitMaster = nullptr;
    manager.GetFMODSystem()->getMasterChannelGroup(&kitMaster);
    EXPECT_EQ(master, kitMaster);
    struct Row
    {
        AudioKit::ChannelGroup* group;
        const char* name;
        AudioKit::ChannelGroup* parent;
        float volume;
    };
    const Row rows[] = {
        {manager.GetChannelGroup_FX_IgnoreVolume(), "FX_IgnoreVol", master, 1.0f},
        {manager.GetChannelGroup_FX_UseVolume(), "FX_UseVol", manager.GetChannelGroup_FX_IgnoreVolume(), 0.25f},
        {manager.GetChannelGroup_NoFX_IgnoreVolume(), "NoFX_IgnoreVol", master, 1.0f},
        {manager.GetChannelGroup_NoFX_UseVolume(), "NoFX_UseVol", manager.GetChannelGroup_NoFX_IgnoreVolume(), 0.25f},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        ASSERT_NE(row.group, nullptr);
        EXPECT_EQ(GroupName(row.group), row.name);
        AudioKit::ChannelGroup* parent = nullptr;
        row.group->getParentGroup(&parent);
        EXPECT_EQ(parent, row.parent);
        float volume = 0;
        row.group->getVolume(&volume);
        EXPECT_EQ(volume, row.volume);
    }
    float masterVolume = 0;
    master->getVolume(&masterVolume);
    EXPECT_EQ(masterVolume, 1.0f);
    EXPECT_EQ(manager.GetAppliedVolume(), 0.25f);
    int32_t masterChildren = 0;
    master->getNumGroups(&masterChildren);
    // Only the two IgnoreVolume groups hang directly under the master; the UseVolume groups are
    // one level lower.
    EXPECT_EQ(masterChildren, 2);

    char name[32] = {};
    ASSERT_NE(manager.GetMasterDSP(), nullptr);
    manager.GetMasterDSP()->getInfo(name, nullptr, nullptr, nullptr, nullptr);
    EXPECT_STREQ(name, "MasterDSP");
    // The -1 start values show that the kit really wrote the results, above all the Doppler 0,
    // which a zeroed variable would hide.
    float doppler = -1, distance = -1, rolloff = -1;
    manager.GetFMODSystem()->get3DSettings(&doppler, &distance, &rolloff);
    // A Doppler scale of 0 turns off the kit's own pitch shift.
    EXPECT_EQ(doppler, 0.0f);
    EXPECT_EQ(distance, 1.0f);
    EXPECT_EQ(rolloff, 1.0f);
}

// The effect on the master group drives the tick that plug-in effects see. Three blocks of 1024
// samples must move it by 3072, so it counts samples and not blocks.
TEST_F(AudioManagerTest, MasterEffectAdvancesTheHostTickByEveryMixedBlock)
{
    AudioManager& manager = StartManager();
    ASSERT_NE(manager.GetFMODSystem(), nullptr);
    EffectHostState& host = GetEffectHostState();
    EXPECT_EQ(host.sampleRate.load(), 48000u);
    EXPECT_EQ(host.dspBufferLength.load(), 1024u);
    // The host state outlives a single test, so the check uses the difference and not the absolute
    // tick.
    const uint64_t before = host.dspTick.load();
    manager.GetFMODSystem()->mixBlocks(3);
    EXPECT_EQ(host.dspTick.load() - before, 3u * 1024u);
    manager.Update();
    EXPECT_NE(host.flags.load() & EffectHostState::kFlagUpdated, 0u);
    EXPECT_EQ(host.flags.load() & EffectHostState::kFlagPaused, 0u);
    manager.SetApplicationPause(true);
    // The pause reaches the host flags with an Update, so the order is pause, update, check.
    manager.Update();
    EXPECT_NE(host.flags.load() & EffectHostState::kFlagPaused, 0u);
}

// The check returns the kit's result unchanged and logs an error only on failure. The message
// holds the place given by the caller, the call as written and the kit's error text.
TEST_F(AudioManagerTest, KitCheckReportsTheCallItsPlaceAndTheKitTextWhenACallFails)
{
    AudioKit::AudioKitSettings settings;
    settings.driverSelectResult = AudioKit::kResultOutputInit;
    AudioManager& manager = StartManager(settings);
    ASSERT_NE(manager.GetFMODSystem(), nullptr);
    AudioKit::System* system = manager.GetFMODSystem();
    // Start-up runs with the same failing driver selection, so whatever it logged is dropped
    // before entries are counted.
    m_Log.Clear();
    EXPECT_EQ(QUARN_AUDIO_KIT_CHECK(system->setDriver(0), "./Modules/Audio/Public/AudioManager", 1234),
              AudioKit::kResultOutputInit);
    // The argument works out to 0, like the call above, yet the message must show "-1 + 1 - 0".
    // The check quotes the source text of the expression, not its value.
    EXPECT_EQ(QUARN_AUDIO_KIT_CHECK(system->setDriver(-1 + 1 - 0), "./Modules/Audio/Public/AudioManager", 1235),
              AudioKit::kResultOutputInit);
    const dynamic_array<CapturedLogEntry> entries = m_Log.GetEntries();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_STREQ(entries[0].message.c_str(), "./Modules/Audio/Public/AudioManager(1234) : Error executing "
                                             "system->setDriver(0) (Error initializing the output device.)");
    EXPECT_STREQ(entries[1].message.c_str(), "./Modules/Audio/Public/AudioManager(1235) : Error executing "
                                             "system->setDriver(-1 + 1 - 0) (Error initializing the output device.)");
    // The file and line of the entry are fixed ones belonging to the check itself. The caller's
    // place, such as 1234, stands only in the message text.
    EXPECT_STREQ(entries[0].file.c_str(), "./Modules/Audio/Public/sound/SoundChannel");
    EXPECT_EQ(entries[0].line, 15);
    EXPECT_EQ(entries[0].column, -1);
    EXPECT_EQ(entries[0].type, LogType::Error);
    m_Log.Clear();
    // No driver has the index 99, so this call fails on its argument and gives the one entry
    // counted below.
    EXPECT_EQ(QUARN_AUDIO_KIT_CHECK(system->setDriver(99), "x", 1), AudioKit::kResultInvalidParam);
    EXPECT_EQ(QUARN_AUDIO_KIT_CHECK(system->update(), "x", 2), AudioKit::kResultOk);
    ASSERT_EQ(m_Log.GetEntries().size(), 1u) << "a success reports nothing";
}

// A success returns true, logs nothing and ignores the text. A failure returns false, stores the
// code and its text as the last error, and appends both to the caller's message: the quoted text,
// then the number, as in "File not found." (23). Here the entry carries the file and line that
// were passed in.
TEST_F(AudioManagerTest, CheckKitResultRecordsTheFailureAndReportsItsMessage)
{
    AudioManager& manager = MakeManager();
    EXPECT_TRUE(manager.CheckKitResult(AudioKit::kResultOk, "unused", "file", 1));
    EXPECT_TRUE(m_Log.GetEntries().empty());
    EXPECT_FALSE(manager.CheckKitResult(AudioKit::kResultFileNotFound, "FMOD failed to open ... ", "./somewhere", 590));
    EXPECT_EQ(manager.GetLastErrorCode(), AudioKit::kResultFileNotFound);
    EXPECT_STREQ(manager.GetLastErrorString().c_str(), "File not found.");
    ASSERT_EQ(m_Log.GetEntries().size(), 1u);
    EXPECT_STREQ(m_Log.GetEntries()[0].message.c_str(), "FMOD failed to open ... : \"File not found.\" (23)");
    EXPECT_STREQ(m_Log.GetEntries()[0].file.c_str(), "./somewhere");
    EXPECT_EQ(m_Log.GetEntries()[0].line, 590);
}
} // namespace AudioTests

namespace AudioTests
{
// The kit reads named files through the manager's file callbacks, so through the engine's file system.
TEST_F(AudioManagerTest, KitReadsNamedFilesThroughTheFileSystemAndReportsAMissingOne)
{
    AudioManager& manager = StartManager();
    ASSERT_NE(manager.GetFMODSystem(), nullptr);
    const std::string path = TestFolders::TemporaryFolder() + "/audio-manager-raw.pcm";
    // 3000 mono samples of 16 bits make a file of 6000 bytes. The kit must report 3000 as the
    // length, since it counts in samples.
    std::vector<int16_t> frames(3000);
    for (size_t i = 0; i < frames.size(); ++i)
        frames[i] = static_cast<int16_t>(i * 7);
    {
        // The inner scope closes the stream, so the whole file is on disk before the kit opens it.
        std::ofstream file(path, std::ios::binary);
        file.write(reinterpret_cast<const char*>(frames.data()), static_cast<std::streamsize>(frames.size() * 2));
    }
    struct Case
    {
        const char* name;
        std::string file;
        uint32_t mode;
        AudioKit::Result expected;
    };
    const Case cases[] = {
        {"decoded at load", path, AudioKit::kModeCreateSample | AudioKit::kModeOpenRaw, AudioKit::kResultOk},
        {"streamed", path, AudioKit::kModeCreateStream | AudioKit::kModeOpenRaw, AudioKit::kResultOk},
        {"missing", path + ".missing", AudioKit::kModeCreateSample | AudioKit::kModeOpenRaw, AudioKit::kResultFileNotFound},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        AudioKit::CreateSoundExInfo info;
        // Raw data has no header, so the channel count, rate and sample format must come from this
        // structure.
        info.cbsize = sizeof(info);
        info.numchannels = 1;
        info.defaultfrequency = 48000;
        info.format = AudioKit::kSoundFormatPCM16;
        AudioKit::Sound* sound = nullptr;
        EXPECT_EQ(manager.GetFMODSystem()->createSound(c.file.c_str(), c.mode, &info, &sound), c.expected);
        // The missing file gives no sound, so there is nothing to measure or release.
        if (c.expected != AudioKit::kResultOk)
            continue;
        ASSERT_NE(sound, nullptr);
        uint32_t length = 0;
        sound->getLength(&length, AudioKit::kTimeUnitPCM);
        EXPECT_EQ(length, frames.size());
        sound->release();
    }
    // Runs after the loop, when each sound opened from the file has been released.
    std::remove(path.c_str());
}
} // namespace AudioTests
