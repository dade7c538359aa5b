#pragma once
// The audio source tests' fixture: a manager over the stepped kit at one output rate (so clips play
// without resampling), sources and listeners made on game objects, frames of the audio step, and a
// capture of the master group's mixed blocks.
#include "Modules/Audio/Public/AudioListener.h"
#include "Modules/Audio/Public/AudioSource.h"
#include "Modules/Audio/Tests/SoundTestSupport.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/BaseClasses/Transform/Transform.h"
#include "StandIns/AudioKit/SoundBank.h"
#include "Tools/SerializedFileWriter/SerializedFileWriter.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace AudioTests
{
// The output rate the scene tests run at, so clips play without resampling.
inline constexpr int32_t kOutputRate = 44100;

// Every block the master group mixes, left channel only; written on the kit's mixer thread, read
// after the update that waited for the blocks.
struct MasterCapture
{
    std::vector<float> left;
    std::vector<float> right;
    int32_t channels = 0;
};

inline AudioKit::Result CaptureMaster(AudioKit::DSPState* state, float* in, float* out, uint32_t length, int32_t inChannels,
                               int32_t)
{
    auto* capture = static_cast<MasterCapture*>(state->plugindata);
    capture->channels = inChannels;
    for (uint32_t i = 0; i < length; ++i)
    {
        const float* frame = in + static_cast<size_t>(i) * static_cast<size_t>(inChannels);
        capture->left.push_back(frame[0]);
        capture->right.push_back(inChannels > 1 ? frame[1] : frame[0]);
    }
    std::copy(in, in + static_cast<size_t>(length) * static_cast<size_t>(inChannels), out);
    return AudioKit::kResultOk;
}

class AudioSourceTest : public SoundTest
{
protected:
    void SetUp() override
    {
        SoundTest::SetUp();
        AudioKit::AudioKitSettings settings;
        settings.recordChannelCalls = true;
        MakeManager(settings);
        m_Manager->SetSampleRate(kOutputRate);
        m_Manager->AwakeFromLoad(AwakeFromLoadMode::Default);
        ASSERT_NE(m_Manager->GetFMODSystem(), nullptr);
        ASSERT_EQ(m_Manager->GetOutputSampleRate(), kOutputRate);
        m_Block = static_cast<uint32_t>(m_Manager->GetDSPBufferSize());
        m_Log.Clear();
    }
    void TearDown() override
    {
        for (AudioKit::DSP* dsp : m_Captures)
            dsp->release();
        m_Captures.clear();
        DestroyObjectsMadeSince(0);
        SoundTest::TearDown();
    }

    // Destroys the objects MakeObject made after the first count of them, last made first.
    void DestroyObjectsMadeSince(size_t count)
    {
        for (size_t i = m_Objects.size(); i > count; --i)
            if (Object* object = FindLiveObject(m_Objects[i - 1]))
                DestroyObjectHighLevel(object);
        m_Objects.resize(count);
    }

    // A game object with a transform and the component (none for null).
    GameObject& MakeObject(const char* name, const char* component)
    {
        const char* const components[] = {"Transform", component, nullptr};
        GameObject& gameObject = CreateGameObjectWithComponents(name, false, 0, components);
        m_Objects.push_back(gameObject.GetInstanceID());
        return gameObject;
    }
    // A source (inactive until activated) with the clip and play-on-awake given.
    AudioSource& MakeSource(AudioClip* clip, bool playOnAwake = false, bool activate = true)
    {
        GameObject& gameObject = MakeObject("Source", "AudioSource");
        AudioSource& source = *gameObject.QueryComponent<AudioSource>();
        source.SetPlayOnAwake(playOnAwake);
        source.SetClip(clip);
        if (activate)
            gameObject.Activate();
        return source;
    }
    AudioListener& MakeListener(const Vector3f& position = Vector3f(0, 0, 0))
    {
        GameObject& gameObject = MakeObject("Listener", "AudioListener");
        gameObject.QueryTransform()->SetPosition(position);
        gameObject.Activate();
        return *gameObject.QueryComponent<AudioListener>();
    }
    // One frame of the audio step: the kit's clock moves by that many blocks, then the manager's
    // and the sound manager's updates run (the update mixes the blocks due).
    void Frame(uint32_t blocks = 1)
    {
        Kit().advanceClock(static_cast<uint64_t>(blocks) * m_Block);
        m_Manager->Update();
        Sounds().Update();
    }
    bool KitPaused(SoundChannelInstance& channel)
    {
        bool paused = false;
        channel.GetFMODChannel()->getPaused(&paused);
        return paused;
    }

    // A mono clip of the samples at the output rate, in a bank file of its own.
    AudioClip& MakePCMClip(const char* fileName, const std::vector<int16_t>& samples)
    {
        AudioKit::SoundBankWriter writer;
        writer.AddPCM(AudioKit::kSoundFormatPCM16, 1, kOutputRate, samples.data(), static_cast<uint32_t>(samples.size()));
        const std::vector<uint8_t> bank = writer.Write();
        StreamedResource resource;
        resource.m_Source = (*m_Folder / fileName).c_str();
        resource.m_Size = bank.size();
        EXPECT_TRUE(WriteBytesToFile(resource.m_Source.c_str(), bank));
        AudioClip& clip = MakeClip(resource);
        clip.SetFrequency(kOutputRate);
        clip.SetLength(static_cast<float>(samples.size()) / static_cast<float>(kOutputRate));
        return clip;
    }
    // Every block the master group mixes from now on goes into the capture.
    void CaptureMasterInto(MasterCapture& capture)
    {
        AudioKit::DSPDescription description;
        std::snprintf(description.name, sizeof(description.name), "%s", "Capture");
        description.read = &CaptureMaster;
        description.userdata = &capture;
        AudioKit::DSP* dsp = nullptr;
        ASSERT_EQ(Kit().createDSP(&description, &dsp), AudioKit::kResultOk);
        ASSERT_EQ(m_Manager->GetChannelGroup_FMODMaster()->addDSP(dsp, nullptr), AudioKit::kResultOk);
        m_Captures.push_back(dsp);
    }

    std::vector<int32_t> m_Objects;
    std::vector<AudioKit::DSP*> m_Captures;
    uint32_t m_Block = 0;
};

} // namespace AudioTests
