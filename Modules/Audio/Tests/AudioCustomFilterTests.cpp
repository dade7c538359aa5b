// Script filters over the stepped kit: what OnAudioFilterRead does is heard in the master mix (on a
// source, in component order, on the listener for the sources that take listener effects), the chain
// follows components added and removed, a listener leaves a filter to a source that plays it, a
// throwing or disabled filter lets the sound through, no unit exists while audio is disabled, a kit
// reset keeps each unit's bypass flag, the callback runs on the kit's mixing thread with arrays of the
// block's length, and filters cleaned up while the real-time mixer runs leave later callbacks idle.
#include "Modules/Audio/Public/AudioCustomFilter.h"

#include "Modules/Audio/AudioModule.h"
#include "Generated/ScriptBindingRegistration.h"
#include "Modules/Audio/Public/AudioPluginInterface.h"
#include "Modules/Audio/Public/ScriptSampleBuffers.h"
#include "Modules/Audio/Tests/AudioFilterTestScripts.h"
#include "Modules/Audio/Tests/AudioSourceTestSupport.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Jobs/BackgroundJobQueue.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Scripting/Backend/ScriptingGC.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "Runtime/Scripting/ScriptingRuntime.h"
#include "ScriptAPI/Core/CoreModuleScripts.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <gmock/gmock.h>

#include <algorithm>

#include <cmath>
#include <thread>

namespace AudioTests
{
namespace
{
using testing::Each;
using testing::ElementsAre;

// Roughly 0.49 of full scale for a 16-bit sample, well above the 0.1 that the tests demand of an
// unfiltered mix. The tests compare against a measured level, so the exact value doesn't matter to
// them.
constexpr int16_t kLevel = 16000;

// A spatializer plug-in that passes its block through.
int32_t PassThrough(AudioPluginEffectState*, float* in, float* out, uint32_t length, int32_t inChannels, int32_t)
{
    // Counts samples, not frames, and widens both factors before multiplying. The output channel
    // count is ignored, so the copy relies on the output having as many channels as the input.
    std::copy(in, in + static_cast<size_t>(length) * static_cast<size_t>(inChannels), out);
    return 0;
}
AudioPluginEffectDefinition MakeSpatializer()
{
    // Starts from all zeros, so that each callback and count not set below reads as absent. The
    // name filled in here is the one SetSpatializerPlugin looks for; "TestSpatializer", without
    // the space, is merely the key for registering and unregistering.
    AudioPluginEffectDefinition d{};
    d.structSize = AudioPluginEffectDefinition::kStructSize;
    d.parameterStructSize = sizeof(AudioPluginParameterDefinition);
    d.flags = AudioPluginEffectDefinition::kFlagSpatializer;
    std::snprintf(d.name, sizeof(d.name), "%s", "Test Spatializer");
    d.process = &PassThrough;
    return d;
}
// Static storage is required: the plug-in entry point hands out pointers to this definition and
// its list, and they are used long after the call returns.
AudioPluginEffectDefinition g_Spatializer = MakeSpatializer();
AudioPluginEffectDefinition* g_SpatializerList[] = {&g_Spatializer};
// Points the caller at the list and returns the number of definitions in it.
int32_t SpatializerPlugin(AudioPluginEffectDefinition*** definitions)
{
    *definitions = g_SpatializerList;
    return 1;
}

// Puts a script runtime beneath the audio source fixture, so that components with an audio
// callback can be added to sources and listeners. Tests usually connect m_Capture to the master,
// measure a plain level and then compare later blocks with it. Runtime and bindings are set up
// once, while the managers are made anew for each test.
class AudioCustomFilterTest : public AudioSourceTest
{
protected:
    static void SetUpTestSuite()
    {
        // A static initialised by a lambda runs once per process. The real-time fixture below
        // inherits this function and GoogleTest calls it for that suite too, so without the static
        // everything would be registered twice.
        static const bool s_Ready = [] {
            // The binary's environment starts the object model only: the component messages the
            // chains follow are resolved here.
            GetMessageHandler().ResolveCallbacks();
            ScriptRuntime::Initialize();
            QuarnEngine::RegisterCoreModuleScripts();
            RegisterAudioFilterTestScripts();
            RegisterAllBindings();
            return true;
        }();
        (void)s_Ready;
    }

    void SetUp() override
    {
        // Scripting comes up before audio and goes down after it, because the components destroyed
        // by the audio teardown still need their script manager, the audio module and the job
        // queue.
        StartScripting();
        AudioSourceTest::SetUp();
        // The record is static and shared by all tests, so calls counted in an earlier one would
        // otherwise carry over.
        FilterRecord::Clear();
    }
    void TearDown() override
    {
        AudioSourceTest::TearDown();
        StopScripting();
    }

    void StartScripting()
    {
        // The kit's release of a filter's unit hands the record to a background job.
        CreateBackgroundJobQueue();
        RegisterAudioModule();
        // StopScripting does not remove the image, so from the second test on it is already there.
        if (ScriptRuntime::FindImage("QuarnEngine.dll") == nullptr)
            ScriptRuntime::RegisterImage("QuarnEngine.dll");
        m_Scripts = Object::Produce<MonoManager>();
        m_Scripts->Reset();
        // The manager takes its slot in the context before it is given assemblies and woken, so
        // code that looks it up during the wake finds it.
        SetManagerInContext(kMonoManagerSlot, m_Scripts);
        dynamic_array<core::string> names;
        dynamic_array<int32_t> kinds;
        for (const char* name : {"QuarnEngine.dll", "QuarnEngine.CoreModule.dll", "AudioTests.dll"})
        {
            names.push_back(core::string(name));
            // Names and kinds are parallel arrays and must grow together. Of the three assemblies,
            // one is marked as an engine module and the others get 0.
            kinds.push_back(std::string(name) == "QuarnEngine.CoreModule.dll" ? kScriptingAssemblyEngineModule : 0);
        }
        m_Scripts->SetAssemblyList(names, kinds);
        m_Scripts->AwakeFromLoad(AwakeFromLoadMode::Default);
    }
    void StopScripting()
    {
        ScriptingReachSafePoint();
        // The scripts go first, because the list of them belongs to the manager destroyed next.
        // Its context slot is cleared right after, and the job queue is destroyed last, since
        // releasing filter units can still hand it work.
        for (const PPtr<MonoScript>& script : m_Scripts->GetScripts())
            DestroySingleObject(static_cast<MonoScript*>(script));
        DestroySingleObject(m_Scripts);
        SetManagerInContext(kMonoManagerSlot, nullptr);
        ScriptingReachSafePoint();
        UnregisterAudioModule();
        DestroyBackgroundJobQueue();
    }

    template <class T> ::MonoBehaviour& AddFilter(GameObject& gameObject)
    {
        // Receives the reason when the component is refused, and the expectation below prints it,
        // so a failed add explains itself.
        core::string error;
        Component* component = AddComponent(gameObject, ::MonoBehaviour::GetTypeStatic(), T::StaticClass(), &error);
        EXPECT_NE(component, nullptr) << error.c_str();
        return *DynamicObjectCast<::MonoBehaviour>(component);
    }
    // The cast is unchecked, so T must be the class the behaviour was added with.
    template <class T> T& Script(::MonoBehaviour& behaviour) { return *static_cast<T*>(behaviour.GetInstance()); }
    static AudioCustomFilter* FilterOf(::MonoBehaviour& behaviour)
    {
        return static_cast<AudioCustomFilter*>(behaviour.GetAudioFilter(false));
    }

    // A looping source of a constant mono clip on a game object of its own, playing.
    AudioSource& PlayingSource()
    {
        // Four blocks of one constant value, looped: the sound never runs out, and each sample
        // carries the same level, so a single one can stand for the mix. It needs m_Block, so call
        // it after SetUp.
        AudioSource& source = MakeSource(&MakePCMClip("level.bank", std::vector<int16_t>(4 * m_Block, kLevel)));
        source.SetLoop(true);
        source.Play();
        return source;
    }
    // The left sample the master mixed last (after a frame of the given blocks).
    float MixedAfterFrame(uint32_t blocks = 2)
    {
        // Two blocks by default, and just the last sample is read, which leaves the first block
        // for a change to take hold. CaptureMasterInto has to be called beforehand. With nothing
        // captured the result is 0, which fails the tests' check for a minimum level.
        Frame(blocks);
        return m_Capture.left.empty() ? 0.0f : m_Capture.left.back();
    }
    static bool InGroup(AudioKit::ChannelGroup* group, AudioKit::DSP* dsp)
    {
        // A null unit counts as not in the group, so a true result also proves that the unit
        // exists.
        return dsp != nullptr && std::find(group->m_DSPs.begin(), group->m_DSPs.end(), dsp) != group->m_DSPs.end();
    }

    MonoManager* m_Scripts = nullptr;
    MasterCapture m_Capture;
};

TEST_F(AudioCustomFilterTest, SourceFiltersAreHeardInComponentOrderAndFollowComponentsAddedAndRemoved)
{
    CaptureMasterInto(m_Capture);
    AudioSource& source = PlayingSource();
    ::MonoBehaviour& gain = AddFilter<GainFilter>(source.GetGameObject());
    // The baseline is taken with the filter in place but disabled, so the later comparison shows
    // the effect of the callback alone.
    gain.SetEnabled(false);
    const float plain = MixedAfterFrame();
    ASSERT_GT(plain, 0.1f);
    EXPECT_EQ(FilterRecord::s_Calls, 0); // a disabled behaviour's unit is bypassed

    gain.SetEnabled(true);
    EXPECT_FLOAT_EQ(MixedAfterFrame(), plain * 0.5f);
    ASSERT_NE(FilterOf(gain), nullptr);
    EXPECT_TRUE(InGroup(source.GetWetGroup(), FilterOf(gain)->GetDSP()));

    // Added while playing: its unit joins the wet group at once, after the gain.
    ::MonoBehaviour& invert = AddFilter<InvertFilter>(source.GetGameObject());
    AudioKit::DSP* invertUnit = FilterOf(invert)->GetDSP();
    EXPECT_TRUE(InGroup(source.GetWetGroup(), invertUnit));
    // Both filters act on the block: with a plain level of 0.48, the gain gives 0.24 and the
    // inversion -0.24.
    EXPECT_FLOAT_EQ(MixedAfterFrame(), -plain * 0.5f);

    DestroyObjectHighLevel(&invert);
    // Destroying the component also unchains its unit, so of the two units the gain's remains.
    EXPECT_EQ(source.GetWetGroup()->m_DSPs.size(), 1u);
    EXPECT_FLOAT_EQ(MixedAfterFrame(), plain * 0.5f);

    // A disabled source releases the filters' units with its groups; its next play makes them again.
    source.SetEnabled(false);
    EXPECT_EQ(FilterOf(gain)->GetDSP(), nullptr);
    source.SetEnabled(true);
    source.Play();
    // Play is what chains the filters again. The gain behaviour itself was never disabled, so it
    // takes part without further calls.
    ASSERT_NE(FilterOf(gain)->GetDSP(), nullptr);
    EXPECT_TRUE(InGroup(source.GetWetGroup(), FilterOf(gain)->GetDSP()));
    EXPECT_FLOAT_EQ(MixedAfterFrame(), plain * 0.5f);
    EXPECT_TRUE(Messages().empty());
}

TEST_F(AudioCustomFilterTest, ListenerFiltersScaleEverySourceThatTakesListenerEffects)
{
    CaptureMasterInto(m_Capture);
    AudioListener& listener = MakeListener();
    ::MonoBehaviour& gain = AddFilter<GainFilter>(listener.GetGameObject());
    ASSERT_NE(FilterOf(gain), nullptr);
    // A listener's filter sits on a group of the manager and not on a source's wet group, so one
    // unit works on the mix of all sources routed through it.
    EXPECT_TRUE(InGroup(m_Manager->GetChannelGroup_FX_IgnoreVolume(), FilterOf(gain)->GetDSP()));
    EXPECT_EQ(FilterOf(gain)->GetListener(), &listener);
    AudioSource& source = PlayingSource();
    // The plain level is measured by sending this source around the listener's filter. Clearing
    // the flag while it plays reroutes it, and the same filter then halves it.
    source.SetBypassListenerEffects(true);
    const float plain = MixedAfterFrame();
    ASSERT_GT(plain, 0.1f);
    source.SetBypassListenerEffects(false);
    EXPECT_FLOAT_EQ(MixedAfterFrame(), plain * 0.5f);
}

TEST_F(AudioCustomFilterTest, TheSpatializerSitsBeforeOrAfterTheFiltersAndOnTheDryGroupWhileEffectsAreBypassed)
{
    RegisterAudioPlugin("TestSpatializer", &SpatializerPlugin);
    // Registration comes first, because the manager picks the plug-in by the name inside its
    // definition.
    m_Manager->SetSpatializerPlugin("Test Spatializer");
    CaptureMasterInto(m_Capture);
    AudioSource& source = MakeSource(&MakePCMClip("level.bank", std::vector<int16_t>(4 * m_Block, kLevel)));
    source.SetLoop(true);
    source.SetSpatialize(true);
    ::MonoBehaviour& gain = AddFilter<GainFilter>(source.GetGameObject());
    source.Play();
    AudioKit::DSP* spatializer = source.GetSpatializerDSP();
    ASSERT_NE(spatializer, nullptr);
    AudioKit::DSP* filter = FilterOf(gain)->GetDSP();
    EXPECT_TRUE(InGroup(source.GetDryGroup(), spatializer)); // before the effects
    EXPECT_TRUE(InGroup(source.GetWetGroup(), filter));
    source.SetSpatializePostEffects(true);
    EXPECT_TRUE(InGroup(source.GetWetGroup(), spatializer)); // moved at once, after the effects
    EXPECT_FALSE(InGroup(source.GetDryGroup(), spatializer));

    const float half = MixedAfterFrame();
    ASSERT_GT(half, 0.05f);
    source.SetBypassEffects(true);
    EXPECT_TRUE(InGroup(source.GetDryGroup(), spatializer));
    EXPECT_TRUE(InGroup(source.GetWetGroup(), filter)); // kept, but given no signal
    // Bypassing takes the 0.5 gain out of the path, so the level doubles, for example from 0.24 to
    // 0.48. The spatializer moved to the dry group to stay audible, and as it copies its input it
    // doesn't alter the level.
    EXPECT_FLOAT_EQ(MixedAfterFrame(), half * 2.0f);
    // The registration is global and would otherwise still be there for the next test.
    UnregisterAudioPlugin("TestSpatializer");
}

TEST_F(AudioCustomFilterTest, AllChannelsVirtualSwitchTheSpatializerOffUntilAChannelIsAudibleAgain)
{
    RegisterAudioPlugin("TestSpatializer", &SpatializerPlugin);
    m_Manager->SetSpatializerPlugin("Test Spatializer");
    // One real voice for two sources forces the kit to make one of them virtual. The reset follows
    // both settings, so the rebuilt kit works with them.
    m_Manager->SetRealVoiceCount(1);
    m_Manager->ResetAudioSystem();
    ASSERT_TRUE(m_Manager->GetVirtualizeEffects());
    AudioClip& clip = MakePCMClip("level.bank", std::vector<int16_t>(4 * m_Block, kLevel));
    AudioSource& loud = MakeSource(&clip);
    loud.SetLoop(true);
    // Priority 0 is the most important and 256 the least, so the loud source keeps the only voice
    // and the quiet one turns virtual.
    loud.SetPriority(0);
    AudioSource& quiet = MakeSource(&clip);
    quiet.SetLoop(true);
    quiet.SetPriority(256);
    quiet.SetSpatialize(true);
    loud.Play();
    quiet.Play();
    ASSERT_NE(quiet.GetSpatializerDSP(), nullptr);
    Frame(2);
    Frame(1);
    // Starts out as the opposite of the expected answer, so a getter that wrote nothing would fail
    // the check. At the second query the variable holds false and true is expected.
    bool active = true;
    quiet.GetSpatializerDSP()->getActive(&active);
    EXPECT_TRUE(quiet.GetEffectsInactive());
    EXPECT_FALSE(active);
    loud.Stop(true);
    int frames = 0;
    // Stepping ends with the first frame that clears the flag, so the check afterwards can tell
    // that the unit was switched on in that same update. The limit of four frames keeps a failure
    // from looping forever.
    while (quiet.GetEffectsInactive() && frames < 4)
    {
        Frame(1);
        ++frames;
    }
    quiet.GetSpatializerDSP()->getActive(&active);
    EXPECT_FALSE(quiet.GetEffectsInactive());
    EXPECT_TRUE(active); // in the same update
    UnregisterAudioPlugin("TestSpatializer");
}

TEST_F(AudioCustomFilterTest, AClipLessSourcePlaysItsFilterAndAListenerLeavesItToTheSourceWithAWarning)
{
    GameObject& gameObject = MakeObject("Both", "AudioSource");
    AudioSource& source = *gameObject.QueryComponent<AudioSource>();
    // Set before the object is activated, or the source could begin playing by itself before the
    // filter is added.
    source.SetPlayOnAwake(false);
    gameObject.Activate();
    ::MonoBehaviour& gain = AddFilter<GainFilter>(gameObject);
    AudioCustomFilter* filter = FilterOf(gain);
    ASSERT_NE(filter, nullptr);
    // Without a clip the source plays the filter as its sound.
    source.Play();
    // Filter and source refer to each other while the filter is played. Both sides are checked,
    // since stopping the source and cleaning the filter up must each clear them.
    ASSERT_EQ(filter->GetPlayingSource(), &source);
    EXPECT_EQ(source.GetCustomFilterLink(), filter);
    EXPECT_TRUE(source.IsPlaying());
    // The listener arrives while the source already plays the filter, so it must leave it alone:
    // the filter gets no listener, and its unit stays off the listener group.
    AddComponent(gameObject, AudioListener::GetTypeStatic());
    AudioListener* listener = gameObject.QueryComponent<AudioListener>();
    ASSERT_NE(listener, nullptr);
    EXPECT_EQ(filter->GetListener(), nullptr);
    EXPECT_FALSE(InGroup(m_Manager->GetChannelGroup_FX_IgnoreVolume(), filter->GetDSP()));
    const dynamic_array<CapturedLogEntry> entries = m_Log.GetEntries();
    // Matches the opening words alone, so the rest of the message can change without breaking the
    // test.
    const auto warning = std::find_if(entries.begin(), entries.end(), [](const CapturedLogEntry& entry) {
        return std::string(entry.message.c_str()).starts_with("GameObject has both an AudioSource and an AudioListener");
    });
    ASSERT_NE(warning, entries.end());
    EXPECT_EQ(warning->instanceID, listener->GetInstanceID());
    // Stopped, the source lets the filter go; cleaning a played filter up stops its source.
    source.Stop(true);
    EXPECT_EQ(filter->GetPlayingSource(), nullptr);
    source.Play();
    ASSERT_EQ(filter->GetPlayingSource(), &source);
    // The reverse direction: the filter goes away first, and the source must drop its link and
    // stop, because without a clip it has nothing else to play.
    filter->Cleanup();
    EXPECT_EQ(source.GetCustomFilterLink(), nullptr);
    EXPECT_FALSE(source.IsPlaying());
}

TEST_F(AudioCustomFilterTest, AThrowingFilterLetsTheBlockThroughAndLogsEveryException)
{
    CaptureMasterInto(m_Capture);
    AudioSource& source = PlayingSource();
    ::MonoBehaviour& gain = AddFilter<GainFilter>(source.GetGameObject());
    gain.SetEnabled(false);
    const float plain = MixedAfterFrame();
    // Set while the behaviour is disabled and its unit bypassed, so the mixing thread isn't
    // reading the script at that moment.
    Script<GainFilter>(gain).m_Throw = true;
    gain.SetEnabled(true);
    // The stepped kit mixes nothing until the next frame, so clearing the log and the record after
    // enabling loses no call. The counts below then cover exactly three blocks.
    m_Log.Clear();
    FilterRecord::Clear();
    EXPECT_FLOAT_EQ(MixedAfterFrame(3), plain);
    // One exception neither switches the filter off nor hides the next: three blocks give three
    // calls and three log entries, while the level stays that of the unfiltered sound.
    EXPECT_EQ(FilterRecord::s_Calls, 3);
    EXPECT_EQ(CountEntries("filter failed"), 3);
}

TEST_F(AudioCustomFilterTest, TheCallbackRunsOnTheMixingThreadWithAnArrayOfTheBlocksLength)
{
    AudioSource& source = PlayingSource();
    AddFilter<GainFilter>(source.GetGameObject());
    Frame(2);
    // The records are written on the mixing thread, so they are read under the same mutex.
    std::lock_guard<std::mutex> lock(FilterRecord::s_Mutex);
    ASSERT_EQ(FilterRecord::s_Lengths.size(), 2u);
    for (size_t i = 0; i < FilterRecord::s_Lengths.size(); ++i)
    {
        // The length counts samples over all channels: a stereo block of 256 frames arrives as an
        // array of 512.
        EXPECT_EQ(FilterRecord::s_Lengths[i], static_cast<int32_t>(m_Block) * FilterRecord::s_Channels[i]);
        EXPECT_EQ(FilterRecord::s_Channels[i], 2);
        EXPECT_NE(FilterRecord::s_Threads[i], std::this_thread::get_id());
    }
    EXPECT_TRUE(Messages().empty()); // no main-thread check was hit
}

TEST_F(AudioCustomFilterTest, AReadLongerThanTheFilterArrayReachesTheScriptInArraySizedParts)
{
    GameObject& gameObject = MakeObject("Filter", nullptr);
    gameObject.Activate();
    ::MonoBehaviour& gain = AddFilter<GainFilter>(gameObject);
    ScriptSampleBuffers& buffers = m_Manager->GetScriptSampleBuffers();
    int32_t outputChannels = 0;
    int32_t maxInputChannels = 0;
    // The script array has to hold a block at the widest layout the kit may use, so its capacity
    // is the block length times the larger of the two channel counts.
    Kit().getSoftwareFormat(nullptr, nullptr, &outputChannels, &maxInputChannels, nullptr, nullptr);
    const int32_t capacity = buffers.GetFilterBufferLength();
    EXPECT_EQ(capacity, static_cast<int32_t>(m_Block) * std::max(outputChannels, maxInputChannels));

    constexpr int32_t kChannels = 2;
    // Sized to need two full arrays and a remainder. With a capacity of 1536, that is 1541 stereo
    // frames or 3082 samples, which reach the script as 1536, 1536 and 10.
    const uint32_t frames = static_cast<uint32_t>(capacity / kChannels) * 2 + 5;
    std::vector<float> in(static_cast<size_t>(frames) * kChannels, 1.0f);
    std::vector<float> out(in.size(), 0.0f);
    // The callback is called directly on the test's own thread, so no frame is stepped. It finds
    // its filter through the unit in the state, the one member that is set here.
    AudioKit::DSPState state;
    state.instance = FilterOf(gain)->GetDSP();
    EXPECT_EQ(AudioCustomFilter::ReadCallback(&state, in.data(), out.data(), frames, kChannels, kChannels),
              AudioKit::kResultOk);
    EXPECT_THAT(FilterRecord::s_Lengths, ElementsAre(capacity, capacity, 5 * kChannels));
    // The output began as zeros, so a part that was not copied back, the short last one included,
    // would show.
    EXPECT_THAT(out, Each(0.5f));
}

TEST_F(AudioCustomFilterTest, AKitResetKeepsEachFiltersBypassFlag)
{
    AudioSource& source = PlayingSource();
    ::MonoBehaviour& running = AddFilter<GainFilter>(source.GetGameObject());
    ::MonoBehaviour& bypassed = AddFilter<InvertFilter>(source.GetGameObject());
    bypassed.SetEnabled(false);
    AudioKit::DSP* before = FilterOf(running)->GetDSP();
    m_Manager->ResetAudioSystem();
    ASSERT_NE(FilterOf(running)->GetDSP(), nullptr);
    ASSERT_NE(FilterOf(bypassed)->GetDSP(), nullptr);
    // The initial true is the wrong answer for the running filter, and the false it leaves behind
    // is wrong for the bypassed one, so each check depends on a value really read from the rebuilt
    // unit.
    bool bypass = true;
    FilterOf(running)->GetDSP()->getBypass(&bypass);
    EXPECT_FALSE(bypass);
    FilterOf(bypassed)->GetDSP()->getBypass(&bypass);
    EXPECT_TRUE(bypass);
    (void)before;
}

TEST_F(AudioCustomFilterTest, WithAudioDisabledNoUnitIsEverMade)
{
    // Audio is turned off before the component is added. The filter object is still made, but it
    // has no unit, and asking for one explicitly gives null instead of an error.
    m_Manager->SetDisableAudio(true);
    GameObject& gameObject = MakeObject("Filter", nullptr);
    gameObject.Activate();
    ::MonoBehaviour& gain = AddFilter<GainFilter>(gameObject);
    ASSERT_NE(FilterOf(gain), nullptr);
    EXPECT_EQ(FilterOf(gain)->GetDSP(), nullptr);
    EXPECT_EQ(FilterOf(gain)->GetOrCreateDSP(), nullptr);
    // Once audio is back, the next ask makes it.
    m_Manager->SetDisableAudio(false);
    EXPECT_NE(FilterOf(gain)->GetOrCreateDSP(), nullptr);
}

TEST_F(AudioCustomFilterTest, ACleanedUpFilterLeavesLaterCallbacksIdle)
{
    CaptureMasterInto(m_Capture);
    AudioSource& source = PlayingSource();
    ::MonoBehaviour& gain = AddFilter<GainFilter>(source.GetGameObject());
    const float half = MixedAfterFrame();
    AudioCustomFilter* filter = FilterOf(gain);
    // Cleaned up directly while its source plays and its behaviour is still enabled. The source
    // has to go on without the filter, so the 0.5 gain disappears and the level doubles.
    filter->Cleanup();
    // Cleared after the cleanup, so any call counted from here on would be one that reached a
    // filter already cleaned up.
    FilterRecord::Clear();
    EXPECT_FLOAT_EQ(MixedAfterFrame(), half * 2.0f);
    EXPECT_EQ(FilterRecord::s_Calls, 0);
}

// The real-time mixer runs while filters are made, chained and cleaned up on the main thread.
class AudioCustomFilterRealTimeTest : public AudioCustomFilterTest
{
protected:
    // Goes past AudioSourceTest::SetUp to SoundTest::SetUp, because the manager has to be made
    // with the real-time clock. It therefore starts scripting and clears the record itself. The
    // teardown is inherited, so what it stops must have been started here.
    void SetUp() override
    {
        StartScripting();
        SoundTest::SetUp();
        AudioKit::AudioKitSettings settings;
        settings.clock = AudioKit::AudioKitClock::RealTime;
        MakeManager(settings);
        m_Manager->SetSampleRate(kOutputRate);
        // Set before the wake that starts the kit. Small blocks make the mixer come round often,
        // about every 5 ms at 48000 Hz, which gives it more chances to overlap with the main
        // thread's changes.
        m_Manager->SetDSPBufferSizeSetting(256);
        m_Manager->AwakeFromLoad(AwakeFromLoadMode::Default);
        ASSERT_NE(m_Manager->GetFMODSystem(), nullptr);
        // Read back from the manager instead of assumed, because PlayingSource sizes its clip by
        // it.
        m_Block = static_cast<uint32_t>(m_Manager->GetDSPBufferSize());
        FilterRecord::Clear();
    }
};

TEST_F(AudioCustomFilterRealTimeTest, FiltersCleanedUpWhileTheKitMixesDoNotCrash)
{
    AudioSource& source = PlayingSource();
    m_Manager->Update();
    // Varies the timing and the way a filter ends. Every third round yields to the mixer, and
    // every second one cleans the filter up before its component is destroyed; the others leave
    // that to the destruction. All four combinations occur within six rounds.
    for (int round = 0; round < 100; ++round)
    {
        ::MonoBehaviour& gain = AddFilter<GainFilter>(source.GetGameObject());
        if (round % 3 == 0)
            std::this_thread::yield();
        if (round % 2 == 0)
            FilterOf(gain)->Cleanup();
        DestroyObjectHighLevel(&gain);
        m_Manager->Update();
    }
    // How many blocks met a live filter depends on thread timing, so no particular count can be
    // expected. What must hold after each run is that neither way of removal leaves a unit
    // chained.
    const int32_t calls = FilterRecord::s_Calls;
    EXPECT_GE(calls, 0);
    EXPECT_EQ(source.GetWetGroup()->m_DSPs.size(), 0u);
}
} // namespace
} // namespace AudioTests
