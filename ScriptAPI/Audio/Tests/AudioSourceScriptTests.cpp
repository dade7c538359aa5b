// AudioSource, AudioClip and AudioListener from script code over the audio module: the play forms and
// what their natives receive, the script-side pitch checks with their warnings, the deprecated delay
// of PlayHelper, one-shots with a null clip (a warning on the script side, the null-reference
// exception at the native), the setters' clamps, the listener pause, and calls on a source whose
// native object is gone.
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
#include "Runtime/Misc/EngineStartup.h"
#include "Runtime/ScriptingTypes/Generated/ScriptBindingSignatures.h"
#include "ScriptAPI/Audio/AudioModuleScripts.h"
#include "ScriptAPI/Audio/AudioSource.h"
#include "ScriptAPI/Core/CoreModuleScripts.h"
#include "StandIns/AudioKit/SoundBank.h"
#include "Tests/TestFolders.h"

#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <limits>
#include <vector>

namespace AudioSourceScriptTests
{
using ScriptAPIFixtures::RaisedBy;
using ScriptRuntime::Ref;
using ScriptSource = QuarnEngine::AudioSource;
using ScriptClip = QuarnEngine::AudioClip;

class AudioSourceScript : public ScriptAPIFixtures::ScriptAPIFixture
{
protected:
    AudioSourceScript() : ScriptAPIFixture({"QuarnEngine.AudioModule.dll"}) {}
    void SetUp() override
    {
        ScriptAPIFixture::SetUp();
        m_PreviousKit = AudioKit::GetSettings();
        AudioKit::SetSettings(AudioKit::AudioKitSettings{});
        m_Manager = Object::Produce<AudioManager>();
        m_Manager->Reset();
        SetManagerInContext(kAudioManagerSlot, m_Manager);
        m_Manager->AwakeFromLoad(AwakeFromLoadMode::Default);
        ASSERT_NE(m_Manager->GetFMODSystem(), nullptr);
        GameObject& gameObject = MakeGameObject("Source");
        m_Source = static_cast<AudioSource*>(AddComponent(gameObject, AudioSource::GetTypeStatic()));
        ASSERT_NE(m_Source, nullptr);
        m_Script = WrapperOf<ScriptSource>(m_Source);
        ASSERT_TRUE(m_Script);
        // A clip of a tenth of a second of silence, in a sound bank file of its own.
        InitializeAsyncReadManager();
        m_Folder = std::make_unique<ScopedTestFolder>("quarn-audio-script");
        const std::vector<int16_t> frames(4410, 0);
        AudioKit::SoundBankWriter writer;
        writer.AddPCM(AudioKit::kSoundFormatPCM16, 1, 44100, frames.data(), static_cast<uint32_t>(frames.size()));
        const std::vector<uint8_t> bank = writer.Write();
        StreamedResource resource;
        resource.m_Source = (*m_Folder / "clip.resource").c_str();
        resource.m_Size = bank.size();
        std::ofstream(resource.m_Source.c_str(), std::ios::binary)
            .write(reinterpret_cast<const char*>(bank.data()), static_cast<std::streamsize>(bank.size()));
        m_Clip = Object::Produce<AudioClip>();
        m_Clip->SetResource(resource);
        m_Clip->SetChannels(1);
        m_Clip->SetFrequency(44100);
        m_Clip->SetBitsPerSample(16);
        Keep(m_Clip);
        m_Log.Clear();
    }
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
    int CountContaining(const char* text) const
    {
        int count = 0;
        for (const CapturedLogEntry& entry : m_Log.GetEntries())
            if (std::strstr(entry.message.c_str(), text) != nullptr)
                ++count;
        return count;
    }
    int Count(const char* message) const
    {
        int count = 0;
        for (const CapturedLogEntry& entry : m_Log.GetEntries())
            if (std::strcmp(entry.message.c_str(), message) == 0)
                ++count;
        return count;
    }
    void Update()
    {
        m_Manager->Update();
    }

    AudioManager* m_Manager = nullptr;
    AudioSource* m_Source = nullptr;
    AudioClip* m_Clip = nullptr;
    Ref<ScriptSource> m_Script;
    std::unique_ptr<ScopedTestFolder> m_Folder;
    AudioKit::AudioKitSettings m_PreviousKit;
};

TEST_F(AudioSourceScript, PitchFromScriptIgnoresInfiniteAndNaNWithTheirWarnings)
{
    m_Script->SetPitch(2.0f);
    EXPECT_EQ(m_Script->GetPitch(), 2.0f);
    struct Case
    {
        float pitch;
        const char* warning;
    };
    const Case cases[] = {
        {std::numeric_limits<float>::infinity(), "Attempt to set pitch to infinite value from script ignored!"},
        {-std::numeric_limits<float>::infinity(), "Attempt to set pitch to infinite value from script ignored!"},
        {std::numeric_limits<float>::quiet_NaN(), "Attempt to set pitch to NaN value from script ignored!"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.warning);
        m_Log.Clear();
        m_Script->SetPitch(c.pitch);
        EXPECT_EQ(m_Script->GetPitch(), 2.0f);
        ASSERT_EQ(Count(c.warning), 1);
        const CapturedLogEntry entry = m_Log.GetEntries().back();
        EXPECT_STREQ(entry.file.c_str(), "./Modules/Audio/Public/ScriptBindings/Audio.bindings.h");
        EXPECT_EQ(entry.instanceID, m_Source->GetInstanceID());
        EXPECT_EQ(CountContaining("AudioSource::SetPitch"), 0) << "the engine's own check is not reached";
    }
}

TEST_F(AudioSourceScript, PlayFormsPassTheirTimesAndPlayHelpersDelayIsDeprecated)
{
    m_Source->SetClip(m_Clip);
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
        EXPECT_TRUE(m_Source->GetScheduledNode().IsInList());
        EXPECT_EQ(m_Source->GetPendingTime(), c.pending);
        EXPECT_EQ(Count("Delayed playback via the optional argument of Play is deprecated. Use PlayDelayed instead!"),
                  c.deprecated ? 1 : 0);
        EXPECT_TRUE(m_Script->get_isPlaying());
        m_Script->Stop();
    }
    // Delay 44100 plays one second after the clock read at the next update.
    AudioSourceBindings::PlayHelper(m_Script.Get(), 44100);
    const uint64_t clock = m_Manager->GetDSPClock();
    Update();
    SoundChannelInstance* channel = m_Source->GetMainChannel().Get();
    ASSERT_NE(channel, nullptr);
    uint32_t hi = 0, lo = 0;
    channel->getDelay(FMOD_DELAYTYPE_DSPCLOCK_START, &hi, &lo);
    EXPECT_EQ((static_cast<uint64_t>(hi) << 32) | lo, clock + static_cast<uint64_t>(m_Manager->GetOutputSampleRate()));
}

TEST_F(AudioSourceScript, OneShotsWithANullClipWarnInScriptAndRaiseAtTheNative)
{
    m_Script->PlayOneShot(nullptr, 1.0f);
    EXPECT_EQ(CountContaining("PlayOneShot was called with a null audio clip."), 1);
    EXPECT_TRUE(m_Source->GetOneShots().IsEmpty());
    const ScriptAPIFixtures::Raised raised =
        RaisedBy([&] { AudioSourceBindings::PlayOneShotHelper(m_Script.Get(), nullptr, 1.0f); });
    EXPECT_EQ(raised.className, "NullReferenceException");
    EXPECT_EQ(raised.message, "");
    EXPECT_TRUE(m_Source->GetOneShots().IsEmpty());

    AudioClip* gone = Object::Produce<AudioClip>();
    Ref<ScriptClip> destroyed = WrapperOf<ScriptClip>(gone);
    DestroySingleObject(gone);
    m_Log.Clear();
    m_Script->PlayOneShot(destroyed, 1.0f);
    EXPECT_EQ(CountContaining("PlayOneShot was called with a null audio clip."), 1) << "a destroyed clip is null too";
    EXPECT_EQ(RaisedBy([&] { AudioSourceBindings::PlayOneShotHelper(m_Script.Get(), destroyed.Get(), 1.0f); }).className,
              "NullReferenceException");

    m_Source->SetClip(m_Clip);
    Ref<ScriptClip> clip = WrapperOf<ScriptClip>(m_Clip);
    m_Script->PlayOneShot(clip, 0.5f);
    EXPECT_EQ(m_Source->GetOneShots().Count(), 1u);
    m_Script->Play();
    m_Script->Stop();
    EXPECT_TRUE(m_Source->GetOneShots().IsEmpty()) << "Stop also stops one-shots";
    EXPECT_FALSE(m_Script->get_isPlaying());
}

TEST_F(AudioSourceScript, SettersClampThroughTheNativesAndReferencesRoundTrip)
{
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
    EXPECT_FALSE(m_Source->GetPlayOnAwake());

    Ref<ScriptClip> clip = WrapperOf<ScriptClip>(m_Clip);
    m_Script->set_clip(clip);
    EXPECT_EQ(m_Source->GetClip(), m_Clip);
    EXPECT_EQ(m_Script->get_clip().Get(), clip.Get());
    m_Clip->SetLength(0.25f);
    EXPECT_EQ(m_Script->get_clip()->get_length(), 0.25f);
    EXPECT_TRUE(clip->get_preloadAudioData());
    EXPECT_TRUE(clip->UnloadAudioData());
    m_Script->set_clip(nullptr);
    EXPECT_FALSE(m_Script->get_clip());
    EXPECT_FALSE(m_Script->get_outputAudioMixerGroup());

    QuarnEngine::AudioListener::set_pause(true);
    EXPECT_TRUE(m_Manager->GetListenerPause());
    EXPECT_TRUE(QuarnEngine::AudioListener::get_pause());
    QuarnEngine::AudioListener::set_pause(false);
    EXPECT_FALSE(QuarnEngine::AudioListener::get_pause());
}

TEST_F(AudioSourceScript, CallsOnASourceWhoseNativeIsGoneRaiseNullReference)
{
    DestroyObjectHighLevel(m_Source);
    m_Source = nullptr;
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
} // namespace AudioSourceScriptTests
