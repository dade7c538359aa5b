// The audio module: its registration and step slots, the operations with and without a manager, the
// URL table, the video players' calls, and the module's frame step in stepped player-loop frames.
#include "Modules/Audio/AudioModule.h"
#include "Modules/Audio/Tests/AudioTestSupport.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/PlayerLoopCallbacks.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Misc/Tests/FakeLoopClock.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"

#include <string>
#include <vector>

namespace AudioTests
{
// Fixture that keeps the module registered for the whole of a test's body. The base fixture comes
// up first and goes down last, so registration is nested inside it. It starts no manager itself: a
// test that needs one calls StartManager, and whatever it asks before that is answered without a
// manager.
class AudioModuleTest : public AudioManagerTest
{
protected:
    void SetUp() override
    {
        AudioManagerTest::SetUp();
        RegisterAudioModule();
    }
    void TearDown() override
    {
        UnregisterAudioModule();
        AudioManagerTest::TearDown();
    }
    // Dereferences the module slot unchecked, so it is valid only between SetUp and TearDown,
    // while the slot is filled.
    IAudio& Audio() { return *GetAudioModule(); }
};

namespace
{
// Writes each call into a vector shared by the players, so the order across players can be checked
// as one list. The vector is held by reference and must outlive the players.
class RecordingPlayer : public AudioVideoPlayer
{
public:
    explicit RecordingPlayer(std::string name, std::vector<std::string>& calls) : m_Name(std::move(name)), m_Calls(calls) {}
    void QuitStopAudio() override { m_Calls.push_back(m_Name + " stop"); }
    // The answer differs by player name so that the test can see it passed on: QuitFinish gets
    // false for "a" and true for "b", which gives "a finish" but "b finish released".
    bool QuitReleaseAudioTracks() override
    {
        m_Calls.push_back(m_Name + " release");
        return m_Name == "b";
    }
    void QuitFinish(bool released) override { m_Calls.push_back(m_Name + (released ? " finish released" : " finish")); }
    void OnSceneLoad() override { m_Calls.push_back(m_Name + " scene"); }
    void UpdateVideoTexture() override { m_Calls.push_back(m_Name + " texture"); }
    void OnReservedNotice1() override { m_Calls.push_back(m_Name + " 11"); }
    void OnReservedNotice2() override { m_Calls.push_back(m_Name + " 12"); }

private:
    std::string m_Name;
    std::vector<std::string>& m_Calls;
};
} // namespace

// Runs without the fixture, whose SetUp would already have filled the slot that the first
// expectation needs null. For the same reason it depends on every earlier test having unregistered
// the module.
TEST(AudioModuleRegistration, FillsAndClearsTheSlotAndTheThreeStepsOnce)
{
    // The table is fetched once and read again after each registration change, so the expectations
    // follow the same array through filling and clearing.
    PlayerLoopCallback* steps = GetPlayerLoopStepTable().callbacks;
    EXPECT_EQ(GetAudioModule(), nullptr);
    RegisterAudioModule();
    IAudio* registered = GetAudioModule();
    ASSERT_NE(registered, nullptr);
    EXPECT_EQ(steps[FindPlayerLoopStep("FixedUpdate/AudioFixedUpdate")], &AudioFixedUpdateStep);
    EXPECT_EQ(steps[FindPlayerLoopStep("PostLateUpdate/UpdateAudio")], &UpdateAudioStep);
    EXPECT_EQ(steps[FindPlayerLoopStep("PostLateUpdate/UpdateVideoTextures")], &UpdateVideoTexturesStep);
    // Comparing with the first pointer shows that a second registration neither replaces nor
    // rebuilds the module.
    RegisterAudioModule();
    EXPECT_EQ(GetAudioModule(), registered) << "a repeated start does nothing";
    UnregisterAudioModule();
    EXPECT_EQ(GetAudioModule(), nullptr);
    EXPECT_EQ(steps[FindPlayerLoopStep("FixedUpdate/AudioFixedUpdate")], nullptr);
    EXPECT_EQ(steps[FindPlayerLoopStep("PostLateUpdate/UpdateAudio")], nullptr);
    EXPECT_EQ(steps[FindPlayerLoopStep("PostLateUpdate/UpdateVideoTextures")], nullptr);
    // Unregistering twice must be harmless; there is nothing to compare, and the step passes by
    // returning.
    UnregisterAudioModule();
}

TEST_F(AudioModuleTest, AnswersNeutrallyAndCountsAudioAsDisabledWithoutAManager)
{
    EXPECT_TRUE(Audio().IsAudioDisabled());
    EXPECT_EQ(Audio().IsOutputAvailable(), 0);
    EXPECT_EQ(Audio().GetNumOutputDrivers(), 0);
    EXPECT_EQ(Audio().GetDSPClock(), 0u);
    EXPECT_EQ(Audio().GetOutputSampleRate(), 0);
    // From here to AwakeAudioManager the calls have nothing to act on and must simply return. The
    // null check after them shows that none of them brought a manager into being.
    Audio().SetApplicationPause(true);
    Audio().SetListenerPause(true);
    Audio().Update();
    Audio().FixedUpdate();
    Audio().AwakeAudioManager(0);
    Audio().SetOutputDevice(nullptr);
    EXPECT_EQ(GetAudioManager(), nullptr);

    // The module was registered before this manager existed, yet answers from it at once, so no
    // new registration is needed when a manager starts.
    AudioManager& manager = StartManager(ThreeDrivers());
    EXPECT_FALSE(Audio().IsAudioDisabled());
    EXPECT_EQ(Audio().IsOutputAvailable(), 1);
    EXPECT_EQ(Audio().GetNumOutputDrivers(), 3);
    EXPECT_EQ(Audio().GetOutputSampleRate(), 48000);
    EXPECT_EQ(Audio().GetDSPBufferSize(), 1024);
    Audio().SetApplicationPause(true);
    EXPECT_TRUE(manager.GetApplicationPause());
    Audio().SetListenerPause(true);
    EXPECT_TRUE(manager.GetListenerPause());
    const AudioManager::DeviceIdentifier preferred = IdentifierOfDriver(ThreeDrivers(), 1);
    Audio().SetPreferredOutputDevice(&preferred);
    EXPECT_TRUE(manager.GetPreferredOutputDevice() == preferred);
    // A null identifier withdraws the preference: the manager then holds the all-zero identifier
    // instead of driver 1's.
    Audio().SetPreferredOutputDevice(nullptr);
    EXPECT_TRUE(manager.GetPreferredOutputDevice().IsZero());
}

TEST_F(AudioModuleTest, ScriptFiltersAndSampleProvidersAnswerNullUntilTheyExist)
{
    EXPECT_EQ(Audio().GetCustomFilterDSP(nullptr), nullptr);
    EXPECT_EQ(Audio().GetOrCreateCustomFilterDSP(nullptr), nullptr);
    Audio().DestroyCustomFilter(nullptr);
    EXPECT_EQ(Audio().SetDSPBypass(nullptr, true), AudioKit::kResultInvalidParam);
    EXPECT_FALSE(Audio().SampleProviderExists(1));
    // Starts as null so that the check after the failed acquire also covers the slot: a failure
    // must not leave a pointer in it.
    AudioSampleProvider* provider = nullptr;
    EXPECT_FALSE(Audio().AcquireSampleProvider(1, &provider));
    EXPECT_EQ(provider, nullptr);
    EXPECT_EQ(Audio().CreateStreamedAudioClip(nullptr, "file:///a.ogg", true, false, 0), nullptr);

    // A unit's bypass reaches the kit.
    AudioManager& manager = StartManager();
    AudioKit::DSP* master = manager.GetMasterDSP();
    ASSERT_NE(master, nullptr);
    EXPECT_EQ(Audio().SetDSPBypass(master, true), AudioKit::kResultOk);
    // Starts as false, so a true read back can only have come from the unit.
    bool bypass = false;
    master->getBypass(&bypass);
    EXPECT_TRUE(bypass);
}

TEST(AudioModuleURLs, StreamsTheKnownTypesButMPEGFromTheExtension)
{
    struct Case
    {
        const char* url;
        int32_t type;
        bool streams;
    };
    // The extension is matched without regard to case, and a query or fragment is cut off first,
    // as in "voice.wav?version=2". A dot before the last slash does not count: "folder.ogg/file"
    // has no extension and gives type 0. The two MPEG rows have a known type, 13, and still may
    // not stream, so a nonzero type alone does not decide it.
    const Case cases[] = {
        {"https://example.com/music.ogg", 14, true},
        {"file:///sounds/LOOP.OGG", 14, true},
        {"music.mp3", 13, false},
        {"music.mp2", 13, false},
        {"voice.wav?version=2", 20, true},
        {"song.it", 10, true},
        {"song.xm#start", 21, true},
        {"song.s3m", 17, true},
        {"song.mod", 12, true},
        {"notes.txt", 0, false},
        {"no-extension", 0, false},
        {"folder.ogg/file", 0, false},
        {"", 0, false},
    };
    // A local module, not the registered one: the URL questions need neither registration nor a
    // manager.
    AudioModule module;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(AudioTypeFromURL(c.url), c.type);
        EXPECT_EQ(module.CanStreamFromURL(c.url), c.streams);
    }
    EXPECT_FALSE(module.CanStreamFromURL(nullptr));
}

TEST_F(AudioModuleTest, VideoPlayersHearQuitSceneLoadAndTexturesInListOrder)
{
    std::vector<std::string> calls;
    Audio().NotifyVideoPlayersQuit();
    Audio().UpdateVideoTextures();
    Audio().NotifyVideoPlayersSceneLoad();
    EXPECT_TRUE(calls.empty()) << "no video module: an empty list";

    RecordingPlayer a("a", calls), b("b", calls);
    // Only b has a frame ready, so only b is asked to update its texture. Both marks start at 1
    // and must end at 0, which shows that the mark is also cleared on a player that is passed
    // over.
    b.frameReady = 1;
    a.textureUpdated = b.textureUpdated = 1;
    // The list holds plain pointers to these locals, which is why it is cleared before the test
    // ends; entries left behind would dangle for later tests.
    GetVideoPlayers().push_back(&a);
    GetVideoPlayers().push_back(&b);
    Audio().NotifyVideoPlayersQuit();
    Audio().UpdateVideoTextures();
    Audio().NotifyVideoPlayersSceneLoad();
    Audio().NotifyVideoPlayersReserved1();
    Audio().NotifyVideoPlayersReserved2();
    GetVideoPlayers().clear();
    // Quitting takes one player through stop, release and finish before the next begins, while the
    // other notices are one call per player.
    const std::vector<std::string> expected = {
        "a stop", "a release", "a finish", "b stop", "b release", "b finish released",
        "b texture", "a scene", "b scene", "a 11", "b 11", "a 12", "b 12",
    };
    EXPECT_EQ(calls, expected);
    EXPECT_EQ(a.textureUpdated, 0);
    EXPECT_EQ(b.textureUpdated, 0);
}

TEST_F(AudioModuleTest, PlayerLoopUpdatesAudioOnceAFrameAndTheClockMovesByWholeBlocks)
{
    FakeLoopClock clock;
    TimeManager* time = Object::Produce<TimeManager>();
    time->Reset();
    // The time manager goes into its slot before the first PlayerLoop call and is taken out before
    // it is destroyed, so the context never points at a dead object.
    SetManagerInContext(kTimeManagerSlot, time);
    AudioKit::AudioKitSettings settings;
    // The start-up's reverb routing is the kit's first update: the fourth is the third frame's.
    settings.deviceListChangeAtUpdate = 4;
    AudioManager& manager = StartManager(settings);
    ASSERT_NE(manager.GetFMODSystem(), nullptr);
    AudioKit::System& kit = *manager.GetFMODSystem();
    // The clock need not stand at zero after start-up, so the expectations below use the distance
    // from this reading.
    const uint64_t start = manager.GetDSPClock();
    uint64_t advanced = 0;
    const uint64_t samplesPerFrame = 1500; // not a whole number of 1024-frame blocks
    for (int frame = 1; frame <= 5; ++frame)
    {
        SCOPED_TRACE(frame);
        kit.advanceClock(samplesPerFrame);
        advanced += samplesPerFrame;
        clock.Advance(1.0 / 32);
        PlayerLoop();
        // Integer division rounds down to whole blocks. After frames 1 to 5 the kit was given
        // 1500, 3000, 4500, 6000 and 7500 samples, so the clock shows 1024, 2048, 4096, 5120 and
        // 7168. The remainder carries over: frame 3 moves it by two blocks.
        EXPECT_EQ(manager.GetDSPClock() - start, advanced / 1024 * 1024);
        // The count stays at 1 in frames 4 and 5, so one device change gives one notice and is not
        // raised again by later updates.
        EXPECT_EQ(s_Notices.size(), frame >= 3 ? 1u : 0u) << "the third frame's update raised the device change";
    }
    SetManagerInContext(kTimeManagerSlot, nullptr);
    DestroySingleObject(time);
}
} // namespace AudioTests
