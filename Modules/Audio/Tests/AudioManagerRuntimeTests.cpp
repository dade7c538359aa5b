// The running audio manager over a stepped kit: DSP time across pauses, the scheduled-start ticks,
// output devices with recording and device-list changes, configuration-changed notices and resets.
#include "Modules/Audio/Tests/AudioTestSupport.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/Transform/Transform.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"

#include <functional>
#include <string>
#include <vector>

namespace AudioTests
{
namespace
{
// The tests' expected times rest on these two: each mixed block moves the kit clock by 1024 ticks,
// which is 1024 / 48000 or about 0.0213 seconds.
constexpr uint32_t kBlock = 1024;
constexpr double kRate = 48000.0;

int32_t DriverOf(AudioManager& manager)
{
    // Starts at an index no test expects, so a query that writes nothing cannot pass for driver 0.
    int32_t driver = -1;
    manager.GetFMODSystem()->getDriver(&driver);
    return driver;
}
} // namespace

TEST_F(AudioManagerTest, DSPTimeStandsStillWhilePausedAndGoesOnWithoutAJump)
{
    struct Case
    {
        const char* name;
        std::function<void(AudioManager&, bool)> pause;
    };
    const Case cases[] = {
        {"listener pause", [](AudioManager& m, bool p) { m.SetListenerPause(p); }},
        {"application pause", [](AudioManager& m, bool p) { m.SetApplicationPause(p); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        AudioManager& manager = StartManager();
        ASSERT_NE(manager.GetFMODSystem(), nullptr);
        AudioKit::System& kit = *manager.GetFMODSystem();
        kit.mixBlocks(4);
        const double before = manager.GetDSPTime();
        // Nothing has been paused yet, so the DSP time is the plain clock over the rate: 4 * 1024
        // / 48000, about 0.0853 seconds.
        EXPECT_DOUBLE_EQ(before, (manager.GetDSPClock()) / kRate);
        c.pause(manager, true);
        kit.mixBlocks(5);
        EXPECT_DOUBLE_EQ(manager.GetDSPTime(), before) << "constant while paused";
        c.pause(manager, false);
        // The kit clock has moved five blocks since the pause began. The time stays equal only if
        // those ticks are taken off as soon as the pause ends.
        EXPECT_DOUBLE_EQ(manager.GetDSPTime(), before) << "no jump when the pause ends";
        EXPECT_EQ(manager.GetPausedTicks(), 5u * kBlock);
        kit.mixBlocks(2);
        // The clock stands at 11 blocks, 5 of them paused, which leaves 6: the 4 from before the
        // pause and the 2 mixed since.
        EXPECT_DOUBLE_EQ(manager.GetDSPTime(), before + 2 * kBlock / kRate);
    }
}

TEST_F(AudioManagerTest, DSPTimeCountsOnePauseWhenBothPausesOverlap)
{
    AudioManager& manager = StartManager();
    AudioKit::System& kit = *manager.GetFMODSystem();
    kit.mixBlocks(2);
    // Block 3 is mixed under the listener pause, block 4 under both and block 5 under the
    // application pause. Counting each pause by itself would give 4 paused blocks; the union is 3.
    manager.SetListenerPause(true);
    kit.mixBlocks(1);
    manager.SetApplicationPause(true);
    kit.mixBlocks(1);
    // Ending one pause must not start the time again while the other still holds.
    manager.SetListenerPause(false);
    kit.mixBlocks(1);
    EXPECT_DOUBLE_EQ(manager.GetDSPTime(), 2 * kBlock / kRate) << "still paused by the application";
    manager.SetApplicationPause(false);
    EXPECT_EQ(manager.GetPausedTicks(), 3u * kBlock);
}

TEST_F(AudioManagerTest, DSPTimeExcludesAPauseThatBeganBeforeTheFirstBlock)
{
    AudioManager& manager = StartManager();
    AudioKit::System& kit = *manager.GetFMODSystem();
    // The pause below begins at clock tick 0, so a recorded start of 0 must not be mistaken for
    // "no pause is running".
    ASSERT_EQ(manager.GetDSPClock(), 0u);
    manager.SetApplicationPause(true);
    kit.mixBlocks(3);
    EXPECT_EQ(manager.GetDSPTime(), 0.0);
    manager.SetApplicationPause(false);
    EXPECT_EQ(manager.GetDSPTime(), 0.0) << "the paused blocks are not audio time";
    EXPECT_EQ(manager.GetPausedTicks(), 3u * kBlock);
    kit.mixBlocks(1);
    EXPECT_DOUBLE_EQ(manager.GetDSPTime(), kBlock / kRate);

    // A listener pause from before the start-up ends with it.
    AudioManager& early = MakeManager();
    // Set before AwakeFromLoad brings the kit up. The start-up drops the flag, so both blocks
    // mixed below count as audio time.
    early.SetListenerPause(true);
    early.AwakeFromLoad(AwakeFromLoadMode::Default);
    ASSERT_NE(early.GetFMODSystem(), nullptr);
    EXPECT_FALSE(early.GetListenerPause());
    early.GetFMODSystem()->mixBlocks(2);
    EXPECT_DOUBLE_EQ(early.GetDSPTime(), 2 * kBlock / kRate);
}

TEST_F(AudioManagerTest, DSPTimeStartsAgainFromZeroWhenTheSystemIsReset)
{
    struct Case
    {
        const char* name;
        bool pausedAcrossTheReset;
    };
    for (const Case& c : {Case{"running", false}, Case{"paused across the reset", true}})
    {
        SCOPED_TRACE(c.name);
        AudioManager& manager = StartManager();
        AudioKit::System* kit = manager.GetFMODSystem();
        kit->mixBlocks(2);
        manager.SetListenerPause(true);
        kit->mixBlocks(2);
        manager.SetListenerPause(false);
        kit->mixBlocks(1);
        // Five blocks are mixed and two of them paused, which leaves paused ticks behind. Carried
        // over the reset, they would be taken off a clock that starts from zero.
        ASSERT_DOUBLE_EQ(manager.GetDSPTime(), 3 * kBlock / kRate);
        manager.SetListenerPause(c.pausedAcrossTheReset);
        manager.ResetAudioSystem();
        // The reset replaces the kit system, so the pointer from before it must not be used again.
        kit = manager.GetFMODSystem();
        ASSERT_NE(kit, nullptr);
        EXPECT_EQ(manager.GetDSPTime(), 0.0) << "a new kit clock";
        kit->mixBlocks(2);
        // Ends the pause held across the reset; in the running case the listener is not paused and
        // this changes nothing.
        manager.SetListenerPause(false);
        kit->mixBlocks(1);
        // Three blocks are mixed on the new clock. Running, all three count; paused across the
        // reset, the first two are excluded and one is left.
        EXPECT_DOUBLE_EQ(manager.GetDSPTime(), (c.pausedAcrossTheReset ? 1 : 3) * kBlock / kRate);
    }
}

TEST(AudioManagerSchedule, StartTickIsADSPTimeOrADelayFromTheClock)
{
    struct Case
    {
        // In seconds. A positive value is an absolute DSP time; a negative one is a delay of its
        // magnitude, counted from the clock.
        double time;
        uint32_t rate;
        uint64_t pausedTicks;
        uint64_t clock;
        uint64_t expected;
    };
    // The first row ignores the clock: 2.0 * 48000 + 1000 = 97000. The second ignores the paused
    // ticks: 5000 + 0.5 * 48000 = 29000. In the last row the 77 paused ticks leave no trace in the
    // result either.
    const Case cases[] = {
        {2.0, 48000, 1000, 5000, 97000},   // an absolute DSP time, shifted by the paused ticks
        {-0.5, 48000, 1000, 5000, 29000},  // a delay: 24000 ticks after the clock
        {0.25, 44100, 0, 123456, 11025},
        {-1.0, 44100, 77, 0, 44100},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.time);
        EXPECT_EQ(AudioManager::ScheduledStartTick(c.time, c.rate, c.pausedTicks, c.clock), c.expected);
    }
}

TEST_F(AudioManagerTest, OutputDeviceIsSelectedByItsIdentifier)
{
    const AudioKit::AudioKitSettings drivers = ThreeDrivers();
    AudioManager& manager = StartManager(drivers);
    ASSERT_NE(manager.GetFMODSystem(), nullptr);
    EXPECT_EQ(manager.GetNumOutputDrivers(), 3);

    const AudioManager::DeviceIdentifier second = IdentifierOfDriver(drivers, 2);
    EXPECT_TRUE(manager.SetOutputDevice(&second));
    EXPECT_EQ(DriverOf(manager), 2);
    EXPECT_TRUE(manager.GetCurrentOutputDevice() == second);
    // Selecting a driver only marks the change; the notice goes out in the next Update, so scripts
    // do not hear of it from inside SetOutputDevice.
    EXPECT_TRUE(manager.IsConfigurationChangePending());
    manager.Update();
    EXPECT_EQ(s_Notices, std::vector<bool>{true}) << "a device change";

    // A default-constructed identifier selects driver 0, and the manager goes on reporting the
    // zero identifier as the current device.
    const AudioManager::DeviceIdentifier zero;
    EXPECT_TRUE(manager.SetOutputDevice(&zero));
    EXPECT_EQ(DriverOf(manager), 0);
    EXPECT_TRUE(manager.GetCurrentOutputDevice().IsZero());

    AudioManager::DeviceIdentifier unknown;
    // One word set matches none of the three drivers. The request is refused and the driver in use
    // stays selected.
    unknown.words[0] = 0xDEAD;
    EXPECT_FALSE(manager.SetOutputDevice(&unknown));
    EXPECT_EQ(DriverOf(manager), 0);
}

TEST_F(AudioManagerTest, OutputDeviceSelectionAnswersWithoutSelectingOrRestoresWhenTheKitFails)
{
    AudioKit::AudioKitSettings drivers = ThreeDrivers();
    drivers.driverSelectResult = AudioKit::kResultOutputInit;
    drivers.failingDriver = 1; // its output fails to open
    AudioManager& manager = StartManager(drivers);
    ASSERT_NE(manager.GetFMODSystem(), nullptr);
    const AudioManager::DeviceIdentifier first = IdentifierOfDriver(drivers, 1);
    // The failed selection must leave no trace: driver 0 is back, no change is pending and the
    // current identifier is still zero.
    EXPECT_FALSE(manager.SetOutputDevice(&first));
    EXPECT_EQ(DriverOf(manager), 0) << "the previous driver is selected again";
    EXPECT_FALSE(manager.IsConfigurationChangePending());
    EXPECT_TRUE(manager.GetCurrentOutputDevice().IsZero());

    const AudioManager::DeviceIdentifier second = IdentifierOfDriver(drivers, 2);
    ASSERT_TRUE(manager.SetOutputDevice(&second));
    // Update clears the pending mark left by selecting driver 2. Without this the check after the
    // repeated request could not tell an old mark from a new one.
    manager.Update();
    ASSERT_FALSE(manager.IsConfigurationChangePending());
    // A selection would mark the configuration changed.
    EXPECT_TRUE(manager.SetOutputDevice(&second)) << "the current driver: nothing to select";
    EXPECT_FALSE(manager.IsConfigurationChangePending());
}

TEST_F(AudioManagerTest, OutputDeviceRequestWaitsForTheEndOfRecording)
{
    const AudioKit::AudioKitSettings drivers = ThreeDrivers();
    AudioManager& manager = StartManager(drivers);
    ASSERT_NE(manager.GetFMODSystem(), nullptr);
    // Stopping without a recording answers false and logs one error.
    EXPECT_FALSE(manager.StopRecording());
    EXPECT_EQ(CountEntries("Error: AudioRender.Stop() called while system was not recording."), 1);

    manager.BeginRecording();
    const AudioManager::DeviceIdentifier first = IdentifierOfDriver(drivers, 1);
    // True here means the request was accepted, not carried out: the driver stays at 0 and nothing
    // is pending until StopRecording applies it.
    EXPECT_TRUE(manager.SetOutputDevice(&first));
    EXPECT_EQ(DriverOf(manager), 0) << "deferred";
    EXPECT_FALSE(manager.IsConfigurationChangePending());
    EXPECT_TRUE(manager.StopRecording());
    EXPECT_FALSE(manager.IsRecording());
    EXPECT_EQ(DriverOf(manager), 1);
    EXPECT_TRUE(manager.GetCurrentOutputDevice() == first);
    manager.Update();
    EXPECT_EQ(s_Notices, std::vector<bool>{true});
}

TEST_F(AudioManagerTest, DeviceListChangeFollowsTheDeviceOrResetsAtTheEndOfTheNextUpdate)
{
    struct Case
    {
        const char* name;
        AudioKit::Result selectResult;
        int warnings;
        // The flag each notice carries: true when the device was followed, false when the system
        // was reset instead.
        std::vector<bool> notices;
    };
    const Case cases[] = {
        {"the device is selected again", AudioKit::kResultOk, 0, {true}},
        {"the device cannot be selected", AudioKit::kResultOutputInit, 1, {false}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_Log.Clear();
        s_Notices.clear();
        AudioKit::AudioKitSettings settings = ThreeDrivers();
        settings.driverSelectResult = c.selectResult;
        // The start-up's reverb routing updates the kit once; the change comes with the first frame.
        settings.deviceListChangeAtUpdate = 2;
        AudioManager& manager = StartManager(settings);
        ASSERT_NE(manager.GetFMODSystem(), nullptr);
        // Shows that the start-up did not already use up the device-list change, so the notice
        // checked below comes from the Update that follows.
        EXPECT_TRUE(s_Notices.empty());
        manager.Update();
        EXPECT_EQ(CountEntries("Default audio device was changed, but the audio system failed to initialize it. "
                               "Attempting to reset sound system."),
                  c.warnings);
        EXPECT_EQ(s_Notices, c.notices);
        // In the failing case the system has been reset during Update, so both the kit and its
        // volume group are asked for anew instead of being kept from before.
        ASSERT_NE(manager.GetFMODSystem(), nullptr);
        EXPECT_NE(manager.GetChannelGroup_FX_UseVolume(), nullptr);
    }
}

namespace
{
// Each notice resets the system again until the wanted depth: a script that answers every change by
// configuring again.
int s_WantedDepth = 0;
// The depth counts notices now nested inside each other, while the calls count all that ran, so
// only the calls keep their value once the nesting has unwound.
int s_Depth = 0;
int s_Calls = 0;
void ResetAgain(bool)
{
    ++s_Calls;
    ++s_Depth;
    // With a wanted depth of 2, the first notice (depth 1) resets again and the second (depth 2)
    // does not: two calls, no refusal. With 3, the second resets as well, and the notice for that
    // reset is refused and logged.
    if (s_Depth < s_WantedDepth)
        GetAudioManager()->ResetAudioSystem();
    --s_Depth;
}
} // namespace

TEST_F(AudioManagerTest, NestedConfigurationNoticesRunTwiceAndTheThirdIsRefused)
{
    const char* const kRecursion =
        "It appears that OnAudioConfigurationChanged is being called recursively and therefore the calls have been "
        "aborted after two recursions. Use the deviceWasChanged argument to only call AudioSettings.SetConfiguration "
        "in response to device changes.";
    struct Case
    {
        int wantedDepth;
        int calls;
        int refusals;
    };
    GetGlobalCallbacks().audioConfigurationChanged.Register(&ResetAgain);
    for (const Case& c : {Case{1, 1, 0}, Case{2, 2, 0}, Case{3, 2, 1}})
    {
        SCOPED_TRACE(c.wantedDepth);
        m_Log.Clear();
        AudioManager& manager = StartManager();
        s_WantedDepth = c.wantedDepth;
        // Zeroed after the start-up, so the count covers only the reset below and those nested in
        // it.
        s_Calls = 0;
        manager.ResetAudioSystem();
        EXPECT_EQ(s_Calls, c.calls);
        EXPECT_EQ(CountEntries(kRecursion), c.refusals);
        EXPECT_NE(manager.GetFMODSystem(), nullptr);
    }
    // The callback list is global and outlives this test; left registered, the function would run
    // on the notices of later tests.
    GetGlobalCallbacks().audioConfigurationChanged.Unregister(&ResetAgain);
    s_WantedDepth = 0;
}

TEST_F(AudioManagerTest, ChangedSettingsResetTheSystemWhenLoadedAgain)
{
    struct Case
    {
        const char* name;
        std::function<void(AudioManager&)> change;
        // A changed rate, requested buffer size or voice count needs a new kit system. The volume
        // does not, so that row expects no notice.
        bool resets;
        int32_t expectedRate;
        int32_t expectedBuffer;
    };
    const Case cases[] = {
        {"the same settings", [](AudioManager&) {}, false, 48000, 1024},
        {"another sample rate", [](AudioManager& m) { m.SetSampleRate(44100); }, true, 44100, 1024},
        {"another requested DSP buffer", [](AudioManager& m) { m.SetRequestedDSPBufferSize(512); }, true, 48000, 512},
        {"another real voice count", [](AudioManager& m) { m.SetRealVoiceCount(8); }, true, 48000, 1024},
        {"only the volume", [](AudioManager& m) { m.SetVolume(0.5f); }, false, 48000, 1024},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        AudioManager& manager = StartManager();
        ASSERT_NE(manager.GetFMODSystem(), nullptr);
        // Drops whatever the start-up reported, so the next check sees only the notices of the
        // second load.
        s_Notices.clear();
        c.change(manager);
        manager.AwakeFromLoad(AwakeFromLoadMode::Default);
        // A reset caused by settings reports false, as no device was changed.
        EXPECT_EQ(s_Notices, c.resets ? std::vector<bool>{false} : std::vector<bool>{});
        EXPECT_EQ(manager.GetOutputSampleRate(), c.expectedRate);
        EXPECT_EQ(manager.GetDSPBufferSize(), c.expectedBuffer);
        // The changed settings now count as the applied ones. If the manager did not take them
        // over, each further load would reset the system again.
        s_Notices.clear();
        manager.AwakeFromLoad(AwakeFromLoadMode::Default);
        EXPECT_TRUE(s_Notices.empty()) << "loading the same settings again changes nothing";
    }
}

TEST_F(AudioManagerTest, VelocityUpdateModeIsDynamicWhileNoRigidBodyClassExists)
{
    AudioManager& manager = MakeManager();
    const char* const kTransform[] = {"Transform", nullptr};
    GameObject& parent = CreateActiveGameObjectWithComponents("parent", kTransform);
    GameObject& child = CreateActiveGameObjectWithComponents("child", kTransform);
    // Linking the two asks the question both for an object with a parent and for a root.
    child.QueryComponent<Transform>()->SetParent(parent.QueryComponent<Transform>());
    EXPECT_EQ(manager.GetAutomaticVelocityUpdateMode(child), AudioManager::kDynamicVelocityUpdate);
    EXPECT_EQ(manager.GetAutomaticVelocityUpdateMode(parent), AudioManager::kDynamicVelocityUpdate);
    DestroyObjectHighLevel(&parent);
}

TEST_F(AudioManagerTest, ListenerAttributesReachKitListenerZeroInItsOrder)
{
    AudioManager& manager = MakeManager();
    // Comes before AwakeFromLoad has started the kit, so the call has to cope with having no
    // system. The same values are sent again afterwards, and the checks below read the result of
    // that second call.
    manager.SetListenerAttributes(Vector3f(1, 2, 3), Vector3f(4, 5, 6), Vector3f(0, 1, 0), Vector3f(0, 0, 1), nullptr);
    manager.AwakeFromLoad(AwakeFromLoadMode::Default);
    ASSERT_NE(manager.GetFMODSystem(), nullptr);
    manager.SetListenerAttributes(Vector3f(1, 2, 3), Vector3f(4, 5, 6), Vector3f(0, 1, 0), Vector3f(0, 0, 1), nullptr);
    // The manager is given up before forward, the kit hands back forward before up. Passed on in
    // the wrong order, forward.z and up.y would both read 0.
    AudioKit::Vector position, velocity, forward, up;
    manager.GetFMODSystem()->get3DListenerAttributes(0, &position, &velocity, &forward, &up);
    EXPECT_EQ(position.z, 3.0f);
    EXPECT_EQ(velocity.x, 4.0f);
    EXPECT_EQ(forward.z, 1.0f) << "the kit takes forward before up";
    EXPECT_EQ(up.y, 1.0f);
    const SpatializerListenerData& data = manager.GetSpatializerListenerData();
    // With up along y and forward along z the axes are not rotated, so the diagonal elements are 1
    // and element 1 is 0.
    EXPECT_EQ(data.listenerMatrix[0], 1.0f);
    EXPECT_EQ(data.listenerMatrix[15], 1.0f);
    EXPECT_EQ(data.listenerMatrix[1], 0.0f);
}

TEST(AudioManagerSounds, ResourceSoundModeFollowsTheKindOfLoadAndTheSoundType)
{
    struct Case
    {
        int32_t soundType;
        bool streamed, compressed;
        uint32_t expected;
    };
    // The load kind shows in the low twelve bits: 0x151 decoded, 0x0D1 streamed, 0x251 compressed.
    // The sound type sets the bits above: 0x2000000 for 14, 0x8000 for 13 and 0x2001000 for 16.
    const Case cases[] = {
        {14, false, false, 0x2000151u}, // decoded at load
        {14, true, true, 0x20000D1u},   // streamed wins over compressed
        {14, false, true, 0x2000251u},
        {13, false, false, 0x8151u},    // MPEG takes its own base
        {16, false, false, 0x2001151u}, // raw PCM is opened raw
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.soundType << " " << c.streamed << c.compressed);
        EXPECT_EQ(AudioManager::ResourceSoundMode(c.soundType, c.streamed, c.compressed), c.expected);
    }
}
} // namespace AudioTests
