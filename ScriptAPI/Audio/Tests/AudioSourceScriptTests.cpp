// AudioSource, AudioClip and AudioListener from script code over the audio module: the play forms and
// what their natives receive, the script-side pitch checks with their warnings, the deprecated delay
// of PlayHelper, one-shots with a null clip (a warning on the script side, the null-reference
// exception at the native), the setters' clamps and re-routing, the listener pause, calls on a
// source or clip whose native object is gone (every native of the module), and the module's
// binding list against the names the script side resolves and the order the start-up registers them.
#include "Generated/ScriptBindingRegistration.h"
#include "Modules/Audio/Public/AudioClip.h"
#include "Modules/Audio/Public/AudioManager.h"
#include "Modules/Audio/Public/AudioSource.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/File/AsyncReadManagerThreaded.h"
#include "Runtime/Export/Tests/ScriptAPIFixture.h"
#include "Startup/EngineStartup.h"
#include "Runtime/ScriptingTypes/Generated/ScriptBindingSignatures.h"
#include "ScriptAPI/Audio/AudioModuleScripts.h"
#include "ScriptAPI/Audio/AudioSource.h"
#include "ScriptAPI/Audio/Tests/AudioScriptTestEnvironment.h"
#include "ScriptAPI/Core/CoreModuleScripts.h"
#include "StandIns/AudioKit/SoundBank.h"
#include "StandIns/ScriptRuntime/InternalCalls.h"
#include "StandIns/ScriptRuntime/Invoke.h"
#include "StandIns/ScriptRuntime/Method.h"
#include "Tests/TestFolders.h"

#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <limits>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace AudioSourceScriptTests
{
using ScriptAPIFixtures::RaisedBy;
using ScriptRuntime::Ref;
using ScriptSource = QuarnEngine::AudioSource;
using ScriptClip = QuarnEngine::AudioClip;

// The audio module's natives by the full names the script side resolves, in the order the module
// registers them; the pending ones come last.
constexpr const char* kAudioModuleBindings[] = {
    "QuarnEngine.AudioSettings::get_dspTime()",
    "QuarnEngine.AudioClip::get_length()",
    "QuarnEngine.AudioClip::UnloadAudioData()",
    "QuarnEngine.AudioClip::get_preloadAudioData()",
    "QuarnEngine.AudioListener::get_pause()",
    "QuarnEngine.AudioListener::set_pause(System.Boolean)",
    "QuarnEngine.AudioSource::GetPitch(QuarnEngine.AudioSource)",
    "QuarnEngine.AudioSource::SetPitch(QuarnEngine.AudioSource,System.Single)",
    "QuarnEngine.AudioSource::PlayHelper(QuarnEngine.AudioSource,System.UInt64)",
    "QuarnEngine.AudioSource::Play(System.Double)",
    "QuarnEngine.AudioSource::PlayOneShotHelper(QuarnEngine.AudioSource,QuarnEngine.AudioClip,System.Single)",
    "QuarnEngine.AudioSource::Stop(System.Boolean)",
    "QuarnEngine.AudioSource::get_volume()",
    "QuarnEngine.AudioSource::set_volume(System.Single)",
    "QuarnEngine.AudioSource::get_time()",
    "QuarnEngine.AudioSource::set_time(System.Single)",
    "QuarnEngine.AudioSource::get_clip()",
    "QuarnEngine.AudioSource::set_clip(QuarnEngine.AudioClip)",
    "QuarnEngine.AudioSource::get_outputAudioMixerGroup()",
    "QuarnEngine.AudioSource::set_outputAudioMixerGroup(QuarnEngine.Audio.AudioMixerGroup)",
    "QuarnEngine.AudioSource::SetScheduledStartTime(System.Double)",
    "QuarnEngine.AudioSource::Pause()",
    "QuarnEngine.AudioSource::get_isPlaying()",
    "QuarnEngine.AudioSource::get_loop()",
    "QuarnEngine.AudioSource::set_loop(System.Boolean)",
    "QuarnEngine.AudioSource::get_ignoreListenerVolume()",
    "QuarnEngine.AudioSource::set_ignoreListenerVolume(System.Boolean)",
    "QuarnEngine.AudioSource::set_playOnAwake(System.Boolean)",
    "QuarnEngine.AudioSource::get_ignoreListenerPause()",
    "QuarnEngine.AudioSource::set_ignoreListenerPause(System.Boolean)",
    "QuarnEngine.AudioSource::get_velocityUpdateMode()",
    "QuarnEngine.AudioSource::set_velocityUpdateMode(QuarnEngine.AudioVelocityUpdateMode)",
    "QuarnEngine.AudioSource::get_panStereo()",
    "QuarnEngine.AudioSource::set_panStereo(System.Single)",
    "QuarnEngine.AudioSource::get_spatialBlend()",
    "QuarnEngine.AudioSource::set_spatialBlend(System.Single)",
    "QuarnEngine.AudioSource::get_spatialize()",
    "QuarnEngine.AudioSource::set_spatialize(System.Boolean)",
    "QuarnEngine.AudioSource::get_spatializePostEffects()",
    "QuarnEngine.AudioSource::set_spatializePostEffects(System.Boolean)",
    "QuarnEngine.AudioSource::get_reverbZoneMix()",
    "QuarnEngine.AudioSource::set_reverbZoneMix(System.Single)",
    "QuarnEngine.AudioSource::get_bypassEffects()",
    "QuarnEngine.AudioSource::set_bypassEffects(System.Boolean)",
    "QuarnEngine.AudioSource::get_bypassListenerEffects()",
    "QuarnEngine.AudioSource::set_bypassListenerEffects(System.Boolean)",
    "QuarnEngine.AudioSource::get_bypassReverbZones()",
    "QuarnEngine.AudioSource::set_bypassReverbZones(System.Boolean)",
    "QuarnEngine.AudioSource::get_dopplerLevel()",
    "QuarnEngine.AudioSource::set_dopplerLevel(System.Single)",
    "QuarnEngine.AudioSource::get_spread()",
    "QuarnEngine.AudioSource::set_spread(System.Single)",
    "QuarnEngine.AudioSource::get_priority()",
    "QuarnEngine.AudioSource::set_priority(System.Int32)",
    "QuarnEngine.AudioSource::get_minDistance()",
    "QuarnEngine.AudioSource::set_minDistance(System.Single)",
    "QuarnEngine.AudioSource::get_maxDistance()",
    "QuarnEngine.AudioSource::set_maxDistance(System.Single)",
    "QuarnEngine.AudioSource::get_rolloffMode()",
    "QuarnEngine.AudioSource::set_rolloffMode(QuarnEngine.AudioRolloffMode)",
    "QuarnEngine.Audio.AudioPlayableOutput::InternalSetEvaluateOnSeek(QuarnEngine.Playables.PlayableOutputHandle&,System.Boolean)",
    "QuarnEngine.Experimental.Audio.AudioSampleProvider::InternalRemove(System.UInt32)",
    "QuarnEngine.Experimental.Audio.AudioSampleProvider::InternalSetScriptingPtr(System.UInt32,QuarnEngine.Experimental.Audio.AudioSampleProvider)",
};
// Rows of the module still without a native.
const std::set<std::string> kPendingAudioBindings = {};

// Cuts a full signature down to the name a native is registered under:
// "QuarnEngine.AudioSource::Play(System.Double)" gives "QuarnEngine.AudioSource::Play". Text
// without a parenthesis comes back whole, since substr takes the rest when find finds nothing.
std::string RegistrationName(const char* signature)
{
    const std::string text = signature;
    return text.substr(0, text.find('('));
}

// Takes what stands before the first "::", so "QuarnEngine.AudioSource::Play" gives
// "QuarnEngine.AudioSource". Namespaces in these names are parted by dots, so the first "::" is
// the one before the method.
std::string ClassOf(const std::string& name)
{
    return name.substr(0, name.find("::"));
}

// Each native called on an object, with arguments that would change something were it live.
using NativeCall = void (*)(ScriptingObjectPtr object);
// Builds the map key and the call from the same two words, so an entry cannot be listed under one
// native's name and call another. __VA_OPT__ adds the comma only when further arguments follow.
// The lambda captures nothing and so converts to the plain function pointer NativeCall.
#define QUARN_NATIVE_CALL(klass, method, ...)                                                                          \
    {                                                                                                                  \
        "QuarnEngine." #klass "::" #method,                                                                            \
            [](ScriptingObjectPtr object) { (void)klass##Bindings::method(object __VA_OPT__(, ) __VA_ARGS__); }        \
    }
// A native added to the module needs an entry here or in kStaticNatives, and not in both: the
// registration test checks that each name is in exactly one of them. The calls are made on a dead
// wrapper and on null, so the arguments matter only if a native acts before it checks its object.
const std::map<std::string, NativeCall> kObjectNatives = {
    QUARN_NATIVE_CALL(AudioClip, get_length),
    QUARN_NATIVE_CALL(AudioClip, UnloadAudioData),
    QUARN_NATIVE_CALL(AudioClip, get_preloadAudioData),
    QUARN_NATIVE_CALL(AudioSource, GetPitch),
    QUARN_NATIVE_CALL(AudioSource, SetPitch, 2.0f),
    QUARN_NATIVE_CALL(AudioSource, PlayHelper, 44100u),
    QUARN_NATIVE_CALL(AudioSource, Play, 0.0),
    QUARN_NATIVE_CALL(AudioSource, PlayOneShotHelper, nullptr, 1.0f),
    QUARN_NATIVE_CALL(AudioSource, Stop, true),
    QUARN_NATIVE_CALL(AudioSource, get_volume),
    QUARN_NATIVE_CALL(AudioSource, set_volume, 0.5f),
    QUARN_NATIVE_CALL(AudioSource, get_time),
    QUARN_NATIVE_CALL(AudioSource, set_time, 1.0f),
    QUARN_NATIVE_CALL(AudioSource, get_clip),
    QUARN_NATIVE_CALL(AudioSource, set_clip, nullptr),
    QUARN_NATIVE_CALL(AudioSource, get_outputAudioMixerGroup),
    QUARN_NATIVE_CALL(AudioSource, set_outputAudioMixerGroup, nullptr),
    QUARN_NATIVE_CALL(AudioSource, SetScheduledStartTime, 3.0),
    QUARN_NATIVE_CALL(AudioSource, Pause),
    QUARN_NATIVE_CALL(AudioSource, get_isPlaying),
    QUARN_NATIVE_CALL(AudioSource, get_loop),
    QUARN_NATIVE_CALL(AudioSource, set_loop, true),
    QUARN_NATIVE_CALL(AudioSource, get_ignoreListenerVolume),
    QUARN_NATIVE_CALL(AudioSource, set_ignoreListenerVolume, true),
    QUARN_NATIVE_CALL(AudioSource, set_playOnAwake, false),
    QUARN_NATIVE_CALL(AudioSource, get_ignoreListenerPause),
    QUARN_NATIVE_CALL(AudioSource, set_ignoreListenerPause, true),
    QUARN_NATIVE_CALL(AudioSource, get_velocityUpdateMode),
    QUARN_NATIVE_CALL(AudioSource, set_velocityUpdateMode, 2),
    QUARN_NATIVE_CALL(AudioSource, get_panStereo),
    QUARN_NATIVE_CALL(AudioSource, set_panStereo, 0.5f),
    QUARN_NATIVE_CALL(AudioSource, get_spatialBlend),
    QUARN_NATIVE_CALL(AudioSource, set_spatialBlend, 0.5f),
    QUARN_NATIVE_CALL(AudioSource, get_spatialize),
    QUARN_NATIVE_CALL(AudioSource, set_spatialize, true),
    QUARN_NATIVE_CALL(AudioSource, get_spatializePostEffects),
    QUARN_NATIVE_CALL(AudioSource, set_spatializePostEffects, true),
    QUARN_NATIVE_CALL(AudioSource, get_reverbZoneMix),
    QUARN_NATIVE_CALL(AudioSource, set_reverbZoneMix, 0.5f),
    QUARN_NATIVE_CALL(AudioSource, get_bypassEffects),
    QUARN_NATIVE_CALL(AudioSource, set_bypassEffects, true),
    QUARN_NATIVE_CALL(AudioSource, get_bypassListenerEffects),
    QUARN_NATIVE_CALL(AudioSource, set_bypassListenerEffects, true),
    QUARN_NATIVE_CALL(AudioSource, get_bypassReverbZones),
    QUARN_NATIVE_CALL(AudioSource, set_bypassReverbZones, true),
    QUARN_NATIVE_CALL(AudioSource, get_dopplerLevel),
    QUARN_NATIVE_CALL(AudioSource, set_dopplerLevel, 2.0f),
    QUARN_NATIVE_CALL(AudioSource, get_spread),
    QUARN_NATIVE_CALL(AudioSource, set_spread, 90.0f),
    QUARN_NATIVE_CALL(AudioSource, get_priority),
    QUARN_NATIVE_CALL(AudioSource, set_priority, 5),
    QUARN_NATIVE_CALL(AudioSource, get_minDistance),
    QUARN_NATIVE_CALL(AudioSource, set_minDistance, 2.0f),
    QUARN_NATIVE_CALL(AudioSource, get_maxDistance),
    QUARN_NATIVE_CALL(AudioSource, set_maxDistance, 20.0f),
    QUARN_NATIVE_CALL(AudioSource, get_rolloffMode),
    QUARN_NATIVE_CALL(AudioSource, set_rolloffMode, 1),
};
#undef QUARN_NATIVE_CALL
// The natives that take no object.
// Natives taking no audio object (the playable output and sample provider natives are called in
// AudioSampleProviderScriptTests.cpp).
const std::set<std::string> kStaticNatives = {
    "QuarnEngine.AudioSettings::get_dspTime",
    "QuarnEngine.AudioListener::get_pause",
    "QuarnEngine.AudioListener::set_pause",
    "QuarnEngine.Audio.AudioPlayableOutput::InternalSetEvaluateOnSeek",
    "QuarnEngine.Experimental.Audio.AudioSampleProvider::InternalRemove",
    "QuarnEngine.Experimental.Audio.AudioSampleProvider::InternalSetScriptingPtr",
};

// Gives each test a running audio manager, a source on a game object with its script wrapper, and
// a short clip backed by a real file. Tests act through m_Script or the bindings and check the
// outcome on m_Source and m_Manager. The clip is not yet set on the source, so a test that plays
// must set it first.
class AudioSourceScript : public ScriptAPIFixtures::ScriptAPIFixture
{
protected:
    AudioSourceScript() : ScriptAPIFixture({"QuarnEngine.AudioModule.dll"}) {}
    void SetUp() override
    {
        ScriptAPIFixture::SetUp();
        m_PreviousKit = AudioKit::GetSettings();
        // The manager starts its sound system from these settings, so they have to be set before
        // it wakes.
        AudioKit::SetSettings(AudioKit::AudioKitSettings{});
        m_Manager = Object::Produce<AudioManager>();
        m_Manager->Reset();
        // In its slot before it wakes and before the source is added, for code that finds the
        // manager through the context.
        SetManagerInContext(kAudioManagerSlot, m_Manager);
        m_Manager->AwakeFromLoad(AwakeFromLoadMode::Default);
        ASSERT_NE(m_Manager->GetFMODSystem(), nullptr);
        GameObject& gameObject = MakeGameObject("Source");
        // The component belongs to the game object; the tests that destroy it set m_Source to null
        // themselves.
        m_Source = static_cast<AudioSource*>(AddComponent(gameObject, AudioSource::GetTypeStatic()));
        ASSERT_NE(m_Source, nullptr);
        m_Script = WrapperOf<ScriptSource>(m_Source);
        ASSERT_TRUE(m_Script);
        // A clip of a tenth of a second of silence, in a sound bank file of its own.
        InitializeAsyncReadManager();
        // Kept as a member because the clip's resource names a file in this folder, which
        // therefore has to last as long as the clip.
        m_Folder = std::make_unique<ScopedTestFolder>("quarn-audio-script");
        // 4410 frames at 44100 a second are the 0.1 seconds; with one channel, a frame is one
        // 16-bit value.
        const std::vector<int16_t> frames(4410, 0);
        AudioKit::SoundBankWriter writer;
        writer.AddPCM(AudioKit::kSoundFormatPCM16, 1, 44100, frames.data(), static_cast<uint32_t>(frames.size()));
        const std::vector<uint8_t> bank = writer.Write();
        StreamedResource resource;
        resource.m_Source = (*m_Folder / "clip.resource").c_str();
        // The resource spans the whole file, since the bank is the one thing written to it.
        resource.m_Size = bank.size();
        // The stream is a temporary and closes at the end of this statement, so the bank is on
        // disk before anything loads the clip.
        std::ofstream(resource.m_Source.c_str(), std::ios::binary)
            .write(reinterpret_cast<const char*>(bank.data()), static_cast<std::streamsize>(bank.size()));
        m_Clip = Object::Produce<AudioClip>();
        m_Clip->SetResource(resource);
        // Channels, frequency and bits per sample repeat what the bank was written with and must
        // change together with it.
        m_Clip->SetChannels(1);
        m_Clip->SetFrequency(44100);
        m_Clip->SetBitsPerSample(16);
        Keep(m_Clip);
        // Several tests require an empty log or an exact count, so entries from the set-up must
        // not be left in it.
        m_Log.Clear();
    }
    // Undoes SetUp with the users first: the script reference, then the fixture's objects, then
    // the manager. The read manager is shut down before the folder is deleted, so the file does
    // not vanish under it. The kit settings come back last, when the sound system that used them
    // is gone.
    void TearDown() override
    {
        m_Script = nullptr;
        ScriptAPIFixture::TearDown();
        DestroySingleObject(m_Manager);
        SetManagerInContext(kAudioManagerSlot, nullptr);
        CleanupAsyncReadManager();
        m_Folder.reset();
        AudioKit::SetSettings(m_PreviousKit);
    }
    // Counts entries that have the text somewhere in them, for messages whose full wording a test
    // does not fix.
    int CountContaining(const char* text) const
    {
        int count = 0;
        for (const CapturedLogEntry& entry : m_Log.GetEntries())
            if (std::strstr(entry.message.c_str(), text) != nullptr)
                ++count;
        return count;
    }
    // Counts entries that equal the message from end to end, so added or missing text makes the
    // count zero.
    int Count(const char* message) const
    {
        int count = 0;
        for (const CapturedLogEntry& entry : m_Log.GetEntries())
            if (std::strcmp(entry.message.c_str(), message) == 0)
                ++count;
        return count;
    }
    // One update of the manager, in which a queued play gets its channel.
    void Update()
    {
        m_Manager->Update();
    }

    AudioManager* m_Manager = nullptr;
    AudioSource* m_Source = nullptr;
    AudioClip* m_Clip = nullptr;
    // A wrapper can outlast its native object, and the tests of dead sources go on calling through
    // this one.
    Ref<ScriptSource> m_Script;
    std::unique_ptr<ScopedTestFolder> m_Folder;
    AudioKit::AudioKitSettings m_PreviousKit;
};

TEST_F(AudioSourceScript, PitchFromScriptIgnoresInfiniteAndNaNWithTheirWarnings)
{
    // A finite value set first, so that each refused one can be seen to leave it unchanged.
    m_Script->SetPitch(2.0f);
    EXPECT_EQ(m_Script->GetPitch(), 2.0f);
    struct Case
    {
        float pitch;
        const char* warning;
    };
    // Both infinities share one warning and NaN has its own, so the check must tell NaN from
    // infinity but need not look at the sign.
    const Case cases[] = {
        {std::numeric_limits<float>::infinity(), "Attempt to set pitch to infinite value from script ignored!"},
        {-std::numeric_limits<float>::infinity(), "Attempt to set pitch to infinite value from script ignored!"},
        {std::numeric_limits<float>::quiet_NaN(), "Attempt to set pitch to NaN value from script ignored!"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.warning);
        // Cleared for each case, because the two infinities log the same text and the count of one
        // would otherwise become two.
        m_Log.Clear();
        m_Script->SetPitch(c.pitch);
        EXPECT_EQ(m_Script->GetPitch(), 2.0f);
        ASSERT_EQ(Count(c.warning), 1);
        const CapturedLogEntry entry = m_Log.GetEntries().back();
        // The file is the bindings header and the context is the source, which shows that the
        // warning comes from the binding and not from the engine's own setter.
        EXPECT_STREQ(entry.file.c_str(), "./Modules/Audio/Public/ScriptBindings/Audio.bindings.h");
        EXPECT_EQ(entry.instanceID, m_Source->GetInstanceID());
        EXPECT_EQ(CountContaining("AudioSource::SetPitch"), 0) << "the engine's own check is not reached";
    }
}

TEST_F(AudioSourceScript, PlayFormsPassTheirTimesAndPlayHelpersDelayIsDeprecated)
{
    m_Source->SetClip(m_Clip);
    // The pending time carries its meaning in its sign: a delay is stored negative (PlayDelayed(2)
    // gives -2), a scheduled time positive (PlayScheduled(5) gives 5), and 0 means at once.
    // Negative arguments are therefore raised to 0 first; otherwise PlayScheduled(-3) would read
    // as a delay of three seconds. PlayHelper counts its delay in samples, 44100 to the second, so
    // 44100 is stored as -1.
    struct Case
    {
        const char* name;
        std::function<void()> play;
        double pending;
        bool deprecated;
    };
    const Case cases[] = {
        {"Play", [&] { m_Script->Play(); }, 0.0, false},
        {"PlayDelayed(2)", [&] { m_Script->PlayDelayed(2.0f); }, -2.0, false},
        {"PlayDelayed(-1)", [&] { m_Script->PlayDelayed(-1.0f); }, 0.0, false},
        {"PlayScheduled(5)", [&] { m_Script->PlayScheduled(5.0); }, 5.0, false},
        {"PlayScheduled(-3)", [&] { m_Script->PlayScheduled(-3.0); }, 0.0, false},
        {"PlayHelper(0)", [&] { AudioSourceBindings::PlayHelper(m_Script.Get(), 0); }, 0.0, false},
        {"PlayHelper(44100)", [&] { AudioSourceBindings::PlayHelper(m_Script.Get(), 44100); }, -1.0, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_Log.Clear();
        c.play();
        // No update has run yet: the play call just puts the source in the scheduled list with its
        // pending time.
        EXPECT_TRUE(m_Source->GetScheduledNode().IsInList());
        EXPECT_EQ(m_Source->GetPendingTime(), c.pending);
        EXPECT_EQ(Count("Delayed playback via the optional argument of Play is deprecated. Use PlayDelayed instead!"),
                  c.deprecated ? 1 : 0);
        // A source that is merely queued already counts as playing, before it has a channel.
        EXPECT_TRUE(m_Script->get_isPlaying());
        // Takes back the queued play, so that the next case starts from a stopped source.
        m_Script->Stop();
    }
    // Delay 44100 plays one second after the clock read at the next update.
    AudioSourceBindings::PlayHelper(m_Script.Get(), 44100);
    // Read before the update. Nothing is mixed in between, so the update computes the start from
    // this same clock value.
    const uint64_t clock = m_Manager->GetDSPClock();
    Update();
    // The channel exists only after the update has handled the queued play.
    SoundChannelInstance* channel = m_Source->GetMainChannel().Get();
    ASSERT_NE(channel, nullptr);
    uint32_t hi = 0, lo = 0;
    // The start time is a 64-bit clock value handed out in two halves of 32 bits, put together
    // again below.
    channel->getDelay(FMOD_DELAYTYPE_DSPCLOCK_START, &hi, &lo);
    // One second is counted here in samples of the output, not in those of the argument: at an
    // output rate of 48000, the delay of 44100 starts the channel 48000 ticks after the clock.
    EXPECT_EQ((static_cast<uint64_t>(hi) << 32) | lo, clock + static_cast<uint64_t>(m_Manager->GetOutputSampleRate()));
}

TEST_F(AudioSourceScript, OneShotsWithANullClipWarnInScriptAndRaiseAtTheNative)
{
    // The script method stops at the null clip with a warning, so the native is not called and
    // nothing is queued.
    m_Script->PlayOneShot(nullptr, 1.0f);
    EXPECT_EQ(CountContaining("PlayOneShot was called with a null audio clip."), 1);
    EXPECT_TRUE(m_Source->GetOneShots().IsEmpty());
    // Calls the binding directly, past the script method's own check, to reach the one in the
    // native.
    const ScriptAPIFixtures::Raised raised =
        RaisedBy([&] { AudioSourceBindings::PlayOneShotHelper(m_Script.Get(), nullptr, 1.0f); });
    EXPECT_EQ(raised.className, "NullReferenceException");
    EXPECT_EQ(raised.message, "");
    EXPECT_TRUE(m_Source->GetOneShots().IsEmpty());

    AudioClip* gone = Object::Produce<AudioClip>();
    // The wrapper has to be taken while the clip lives. After the destruction it is a reference
    // that is not null itself but whose native object is gone.
    Ref<ScriptClip> destroyed = WrapperOf<ScriptClip>(gone);
    DestroySingleObject(gone);
    m_Log.Clear();
    m_Script->PlayOneShot(destroyed, 1.0f);
    EXPECT_EQ(CountContaining("PlayOneShot was called with a null audio clip."), 1) << "a destroyed clip is null too";
    EXPECT_EQ(RaisedBy([&] { AudioSourceBindings::PlayOneShotHelper(m_Script.Get(), destroyed.Get(), 1.0f); }).className,
              "NullReferenceException");

    m_Source->SetClip(m_Clip);
    Ref<ScriptClip> clip = WrapperOf<ScriptClip>(m_Clip);
    // Takes a place among the source's one-shots at once, without an update, while the main clip
    // is not playing.
    m_Script->PlayOneShot(clip, 0.5f);
    EXPECT_EQ(m_Source->GetOneShots().Count(), 1u);
    // Now a one-shot and the main clip are both pending, and the single Stop has to clear both.
    m_Script->Play();
    m_Script->Stop();
    EXPECT_TRUE(m_Source->GetOneShots().IsEmpty()) << "Stop also stops one-shots";
    EXPECT_FALSE(m_Script->get_isPlaying());
}

TEST_F(AudioSourceScript, SettersClampThroughTheNativesAndReferencesRoundTrip)
{
    // Values outside the range are cut to its nearer end: volume 2 to 1, priority -5 to 0, spread
    // 720 to 360 and pan -4 to -1. The spatial blend of 0.25 lies within its range and comes back
    // unchanged.
    m_Script->set_volume(2.0f);
    EXPECT_EQ(m_Script->get_volume(), 1.0f);
    m_Script->set_priority(-5);
    EXPECT_EQ(m_Script->get_priority(), 0);
    m_Script->set_spread(720.0f);
    EXPECT_EQ(m_Script->get_spread(), 360.0f);
    m_Script->set_panStereo(-4.0f);
    EXPECT_EQ(m_Script->get_panStereo(), -1.0f);
    m_Script->set_spatialBlend(0.25f);
    EXPECT_EQ(m_Script->get_spatialBlend(), 0.25f);
    m_Script->set_rolloffMode(QuarnEngine::AudioRolloffMode::Linear);
    EXPECT_EQ(m_Script->get_rolloffMode(), QuarnEngine::AudioRolloffMode::Linear);
    m_Script->set_velocityUpdateMode(QuarnEngine::AudioVelocityUpdateMode::Fixed);
    EXPECT_EQ(m_Script->get_velocityUpdateMode(), QuarnEngine::AudioVelocityUpdateMode::Fixed);
    m_Script->set_loop(true);
    EXPECT_TRUE(m_Script->get_loop());
    m_Script->set_ignoreListenerPause(true);
    EXPECT_TRUE(m_Script->get_ignoreListenerPause());
    m_Script->set_playOnAwake(false);
    // Checked on the native source, since the module's binding list has a setter for this flag but
    // no getter.
    EXPECT_FALSE(m_Source->GetPlayOnAwake());

    Ref<ScriptClip> clip = WrapperOf<ScriptClip>(m_Clip);
    m_Script->set_clip(clip);
    EXPECT_EQ(m_Source->GetClip(), m_Clip);
    // The getter gives back the very wrapper that was set, not a second one for the same clip.
    EXPECT_EQ(m_Script->get_clip().Get(), clip.Get());
    // Set on the native clip, so the script getter is seen to read the native object's current
    // length.
    m_Clip->SetLength(0.25f);
    EXPECT_EQ(m_Script->get_clip()->get_length(), 0.25f);
    EXPECT_TRUE(clip->get_preloadAudioData());
    EXPECT_TRUE(clip->UnloadAudioData());
    // Null is a valid value for the setter: it clears the clip, and the getter then answers null
    // instead of raising.
    m_Script->set_clip(nullptr);
    EXPECT_FALSE(m_Script->get_clip());
    EXPECT_FALSE(m_Script->get_outputAudioMixerGroup());

    // The pause belongs to the manager and not to a listener object, so the calls are static and
    // the result is read from m_Manager.
    QuarnEngine::AudioListener::set_pause(true);
    EXPECT_TRUE(m_Manager->GetListenerPause());
    EXPECT_TRUE(QuarnEngine::AudioListener::get_pause());
    QuarnEngine::AudioListener::set_pause(false);
    EXPECT_FALSE(QuarnEngine::AudioListener::get_pause());
}

TEST_F(AudioSourceScript, CallsOnASourceWhoseNativeIsGoneRaiseNullReference)
{
    // Destroys the native source while m_Script keeps its wrapper, the state script code is in
    // when it holds on to a destroyed component.
    DestroyObjectHighLevel(m_Source);
    m_Source = nullptr;
    // Mixes plain natives with methods that do work of their own first. The last call matters
    // most: an infinite pitch on a dead source must raise and not log the pitch warning, so the
    // object has to be checked before the value.
    const std::vector<std::function<void()>> calls = {
        [&] { m_Script->get_volume(); },     [&] { m_Script->set_volume(1); },  [&] { m_Script->Play(); },
        [&] { m_Script->PlayDelayed(1); },   [&] { m_Script->Stop(); },         [&] { m_Script->SetPitch(1); },
        [&] { m_Script->GetPitch(); },       [&] { m_Script->get_isPlaying(); }, [&] { m_Script->get_clip(); },
        [&] { m_Script->SetPitch(std::numeric_limits<float>::infinity()); },
    };
    for (size_t i = 0; i < calls.size(); ++i)
    {
        SCOPED_TRACE(i);
        const ScriptAPIFixtures::Raised raised = RaisedBy(calls[i]);
        EXPECT_EQ(raised.className, "NullReferenceException");
        EXPECT_EQ(raised.message, "");
    }
    EXPECT_TRUE(m_Log.GetEntries().empty()) << "nothing happens before the raise";
}
// A null object cannot be tried with an ordinary C++ member call, whose behaviour would be
// undefined, so the methods are looked up by name and invoked through the script runtime.
TEST_F(AudioSourceScript, PlayDelayedAndPlayScheduledOnANullSourceRaiseBeforeAnyNative)
{
    // The live source has a clip, so that a play which reached it by mistake would put it in the
    // scheduled list.
    m_Source->SetClip(m_Clip);
    struct Case
    {
        const char* method;
        double argument;
    };
    for (const Case& c : {Case{"PlayDelayed", 2.0}, Case{"PlayScheduled", 5.0}, Case{"Play", 0.0}})
    {
        SCOPED_TRACE(c.method);
        // Looked up by name and number of parameters: Play with none is the script method, while
        // the native of that name takes a double.
        const ScriptRuntime::Method* method =
            ScriptRuntime::ClassOf<ScriptSource>()->FindMethod(c.method, std::strcmp(c.method, "Play") == 0 ? 0 : 1);
        ASSERT_NE(method, nullptr);
        const float delay = static_cast<float>(c.argument);
        // An argument is passed as a pointer to a value of the parameter's own type. PlayDelayed
        // takes a float and PlayScheduled a double, so handing one the other's pointer would make
        // it read the wrong bytes. Play has no parameters and does not look at the array.
        void* args[] = {std::strcmp(c.method, "PlayDelayed") == 0 ? static_cast<void*>(const_cast<float*>(&delay))
                                                                   : const_cast<double*>(&c.argument)};
        System::Exception* exception = nullptr;
        // Invoked without an object. The exception comes back through the last argument instead of
        // passing through the test, so RaisedBy is not needed.
        ScriptRuntime::InvokeMethod(method, nullptr, nullptr, args, &exception);
        ASSERT_NE(exception, nullptr);
        EXPECT_EQ(exception->GetClass()->GetName(), std::string("NullReferenceException"));
        EXPECT_FALSE(m_Source->GetScheduledNode().IsInList()) << "no native call was made";
    }
    EXPECT_TRUE(m_Log.GetEntries().empty());
}

// Holds four views of the module's natives against each other: the list above, the engine's
// binding table, what the runtime resolves, and the order in which the start-up registered them.
// Adding, removing or moving a native means changing the list and the counts here as well.
TEST_F(AudioSourceScript, TheModuleRegistersItsSixtyThreeNativesInItsOrderAndEachResolvesByItsFullName)
{
    std::set<std::string> expected;
    std::set<std::string> classes;
    for (const char* signature : kAudioModuleBindings)
    {
        // The insertion fails on a repeated name. Natives are registered without their argument
        // lists, so two overloads would end up under one name.
        EXPECT_TRUE(expected.insert(RegistrationName(signature)).second) << signature;
        classes.insert(ClassOf(RegistrationName(signature)));
    }
    EXPECT_EQ(expected.size(), 63u);
    // AudioSettings, AudioClip, AudioListener, AudioSource, AudioPlayableOutput and
    // AudioSampleProvider.
    EXPECT_EQ(classes.size(), 6u);

    // The binding table holds exactly these rows for the module's classes, and nothing else of them.
    std::map<std::string, const void*> rows;
    // The table covers the whole engine, so its rows are filtered by the classes collected above.
    // A native of one of these classes that the list lacks is therefore counted too.
    const ScriptBindingRow* table = GetScriptBindingRows();
    for (size_t i = 0; i < GetScriptBindingRowCount(); ++i)
        if (classes.count(ClassOf(table[i].name)) != 0)
            rows[table[i].name] = table[i].native;
    // 63 rows here, and each of the 63 distinct names found among them below, make the two sets
    // equal.
    ASSERT_EQ(rows.size(), 63u);

    size_t registered = 0;
    for (const char* signature : kAudioModuleBindings)
    {
        SCOPED_TRACE(signature);
        const std::string name = RegistrationName(signature);
        ASSERT_EQ(rows.count(name), 1u) << "not in the binding table";
        const bool pending = kPendingAudioBindings.count(name) != 0;
        // A row lacks its native exactly when the name is listed as pending, so a pending name
        // that gains one fails until it is taken off that list.
        EXPECT_EQ(rows[name] == nullptr, pending);
        if (pending)
        {
            // A pending name has to fail when it is resolved, instead of giving a null function.
            // The pending set is empty at present, so this branch is not taken.
            EXPECT_EQ(RaisedBy([&] { ScriptRuntime::RuntimeResolveNativeBinding(signature); }).className,
                      "MissingMethodException");
            continue;
        }
        ++registered;
        // The runtime is asked with the full signature, as script code asks, and must arrive at
        // the function registered under the shorter name.
        EXPECT_EQ(ScriptRuntime::RuntimeResolveNativeBinding(signature), rows[name]);
        EXPECT_EQ(ScriptRuntime::FindInternalCall(name.c_str()), rows[name]) << "registered without its argument list";
        EXPECT_TRUE(kObjectNatives.count(name) + kStaticNatives.count(name) == 1) << "every native is called below";
    }
    EXPECT_EQ(registered, 63u);

    // The order: the module's rows of the binding table (pending ones included), and the module's
    // bindings as the start-up registration handed them to the runtime, each once.
    std::vector<std::string> listed;
    std::vector<std::string> listedWithNative;
    for (const char* signature : kAudioModuleBindings)
    {
        listed.push_back(RegistrationName(signature));
        if (kPendingAudioBindings.count(listed.back()) == 0)
            listedWithNative.push_back(listed.back());
    }
    // A vector instead of the map used above: it keeps the table's order and would show a row that
    // stands there twice, which the map hides.
    std::vector<std::string> tableOrder;
    for (size_t i = 0; i < GetScriptBindingRowCount(); ++i)
        if (classes.count(ClassOf(table[i].name)) != 0)
            tableOrder.push_back(table[i].name);
    EXPECT_EQ(tableOrder, listed);
    std::vector<std::string> registeredOrder;
    // The names were recorded while the test environment registered the bindings, before the first
    // test, so this is the real order of the calls and not a second reading of the table.
    for (const std::string& name : AudioScriptTests::RegisteredBindingNames())
        if (classes.count(ClassOf(name)) != 0)
            registeredOrder.push_back(name);
    EXPECT_EQ(registeredOrder, listedWithNative);
}

TEST_F(AudioSourceScript, EveryNativeOnAnObjectWithoutItsNativeRaisesNullReferenceBeforeAnyEffect)
{
    // Makes a dead clip wrapper to go with the dead source, since the map holds natives of both
    // classes.
    AudioClip* goneClip = Object::Produce<AudioClip>();
    Ref<ScriptClip> deadClip = WrapperOf<ScriptClip>(goneClip);
    DestroySingleObject(goneClip);
    DestroyObjectHighLevel(m_Source);
    m_Source = nullptr;
    m_Log.Clear();
    for (const auto& entry : kObjectNatives)
    {
        const std::string& name = entry.first;
        const NativeCall call = entry.second;
        SCOPED_TRACE(name);
        // The object has to be of the native's own class, so that the call fails for the missing
        // native object and not for a wrong type.
        const bool onClip = ClassOf(name) == "QuarnEngine.AudioClip";
        ScriptingObjectPtr dead = onClip ? static_cast<ScriptingObjectPtr>(deadClip.Get()) : m_Script.Get();
        // Tries two kinds of missing object: a wrapper whose native is destroyed, and no wrapper
        // at all. Both must give the same exception.
        for (ScriptingObjectPtr object : {dead, static_cast<ScriptingObjectPtr>(nullptr)})
        {
            const ScriptAPIFixtures::Raised raised = RaisedBy([&] { call(object); });
            EXPECT_EQ(raised.className, "NullReferenceException");
            EXPECT_EQ(raised.message, "");
        }
    }
    // This also pins the order inside the natives: PlayHelper is called with 44100, which on a
    // live source logs the deprecation warning, so a check made after that would leave an entry.
    EXPECT_TRUE(m_Log.GetEntries().empty()) << "nothing happens before the raise";
    // The listener pause takes no object: it answers without a source.
    AudioListenerBindings::set_pause(true);
    // The answer comes from the manager, which still runs although the source is destroyed.
    EXPECT_TRUE(AudioListenerBindings::get_pause());
    AudioListenerBindings::set_pause(false);
}

TEST_F(AudioSourceScript, FlagSettersReRouteTheSourceAndMarkItsEffectChain)
{
    // The groups exist from the first play; the wet group feeds one of the manager's four groups.
    m_Script->set_clip(WrapperOf<ScriptClip>(m_Clip));
    // Play only queues the source; the update after it starts the channel and with it the groups
    // examined below.
    m_Script->Play();
    Update();
    // Asks the kit for the present parent at each call, so a change shows right after a setter,
    // without another update.
    const auto parentOfWet = [&] {
        AudioKit::ChannelGroup* parent = nullptr;
        m_Source->GetWetGroup()->getParentGroup(&parent);
        return parent;
    };
    ASSERT_NE(m_Source->GetWetGroup(), nullptr);
    // With neither flag set, the source goes through the listener's effects and follows its
    // volume.
    EXPECT_EQ(parentOfWet(), m_Manager->GetChannelGroup_FX_UseVolume());

    // The two flags choose among four groups independently: bypassing the listener's effects goes
    // from FX to NoFX, and ignoring its volume goes from UseVolume to IgnoreVolume. The steps
    // below visit the four combinations in turn, changing one flag at a time.
    m_Script->set_bypassListenerEffects(true);
    EXPECT_EQ(parentOfWet(), m_Manager->GetChannelGroup_NoFX_UseVolume());
    // The setter marks the chain and the re-routing rebuilds it at once.
    EXPECT_FALSE(m_Source->GetEffectChainDirty());
    m_Script->set_ignoreListenerVolume(true);
    EXPECT_EQ(parentOfWet(), m_Manager->GetChannelGroup_NoFX_IgnoreVolume());
    // Taking back one flag must leave the other in force, so the source moves to FX_IgnoreVolume
    // and not to the group it began with.
    m_Script->set_bypassListenerEffects(false);
    EXPECT_EQ(parentOfWet(), m_Manager->GetChannelGroup_FX_IgnoreVolume());
    EXPECT_TRUE(m_Script->get_ignoreListenerVolume());
    EXPECT_FALSE(m_Script->get_bypassListenerEffects());

    m_Script->set_spatialBlend(1.5f);
    // The blend is kept as a curve, and a plain value becomes a curve of a single key. The 1.5 is
    // cut to 1 before it is stored there.
    ASSERT_EQ(m_Source->GetPanLevelCustomCurve().GetKeyCount(), 1);
    EXPECT_EQ(m_Source->GetPanLevelCustomCurve().GetKeys()[0].value, 1.0f);
    m_Script->set_reverbZoneMix(3.0f);
    // The upper end is 1.1, which a float cannot hold exactly, hence the comparison with tolerance
    // where the others compare exactly.
    EXPECT_FLOAT_EQ(m_Script->get_reverbZoneMix(), 1.1f);
    m_Script->set_dopplerLevel(9.0f);
    EXPECT_EQ(m_Script->get_dopplerLevel(), 5.0f);
    // The maximum is set first because the minimum is limited by it: with 20 in place, a minimum
    // of 30 becomes 20. At the lower end, -1 becomes 0.
    m_Script->set_maxDistance(20.0f);
    m_Script->set_minDistance(30.0f);
    EXPECT_EQ(m_Script->get_minDistance(), 20.0f);
    m_Script->set_minDistance(-1.0f);
    EXPECT_EQ(m_Script->get_minDistance(), 0.0f);
}
} // namespace AudioSourceScriptTests
