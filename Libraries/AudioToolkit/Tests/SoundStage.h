#pragma once
// A stage for tests that play sounds through the audio controller: an audio manager over the stepped
// null output at 44.1 kHz (when the test has none), an audio listener, short PCM clips in sound-bank
// files of their own, and a main controller (not pooling) whose one category holds an entry per id the
// test plays, each with one clip variant and no repeat guard. Frames move the kit's sample clock and run
// the manager's update; a capture keeps every block the master group mixes. Destroying the stage ends
// all of it. Main thread; the object model, the script runtime and a script manager are the test's.
#include "Libraries/AudioToolkit/AudioController.h"
#include "Libraries/AudioToolkit/AudioObject.h"
#include "Libraries/AudioToolkit/Tests/SoundModelBuilder.h"
#include "Modules/Audio/Public/AudioClip.h"
#include "Modules/Audio/Public/AudioManager.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/File/AsyncReadManagerThreaded.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "ScriptAPI/Audio/AudioSource.h"
#include "StandIns/AudioKit/AudioKit.h"
#include "StandIns/AudioKit/SoundBank.h"
#include "Tests/TestFolders.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace AudioToolkitTestSupport
{
inline constexpr int32_t kStageRate = 44100;

// A tone of that many seconds at the stage's rate, amplitude a quarter of full scale.
inline std::vector<int16_t> Tone(float seconds, float frequency = 440.0f)
{
    std::vector<int16_t> samples(static_cast<size_t>(seconds * static_cast<float>(kStageRate)));
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<int16_t>(8192.0f * std::sin(6.2831853f * frequency * static_cast<float>(i) /
                                                             static_cast<float>(kStageRate)));
    return samples;
}

struct StageOptions
{
    float clipSeconds = 0.25f;
    float replayGuard = 0.0f;
    bool listener = true;
    bool poolObjects = false;
};

class SoundStage
{
public:
    // Every block the master group mixes, left channel only.
    struct Capture
    {
        std::vector<float> left;
    };

    SoundStage() = default;
    SoundStage(const SoundStage&) = delete;
    SoundStage& operator=(const SoundStage&) = delete;
    ~SoundStage() { Stop(); }

    void Start(const std::vector<std::string>& entryIDs, StageOptions options = {})
    {
        if (GetManagerPtrFromContext(kAudioManagerSlot) == nullptr)
        {
            m_PreviousKit = AudioKit::GetSettings();
            AudioKit::SetSettings(AudioKit::AudioKitSettings{});
            m_Manager = ::Object::Produce<AudioManager>();
            m_Manager->Reset();
            m_Manager->SetSampleRate(kStageRate);
            SetManagerInContext(kAudioManagerSlot, m_Manager);
            m_Manager->AwakeFromLoad(AwakeFromLoadMode::Default);
            m_OwnsManager = true;
        }
        else
            m_Manager = static_cast<AudioManager*>(GetManagerPtrFromContext(kAudioManagerSlot));
        InitializeAsyncReadManager();
        m_Folder = std::make_unique<ScopedTestFolder>("sound-stage");
        m_Clip = MakeClip("stage", Tone(options.clipSeconds));
        if (options.listener)
        {
            m_Listener = ScriptRuntime::New<QuarnEngine::GameObject>(Str("listener"));
            m_Listener->AddComponent<QuarnEngine::AudioListener>();
        }
        std::vector<Ref<SoundEntry>> entries;
        for (const std::string& id : entryIDs)
        {
            Ref<SoundEntry> entry = Entry(id.c_str(), {ClipVariant(m_Clip)});
            entry->replayGuard = options.replayGuard;
            entries.push_back(entry);
        }
        m_PoolObjects = options.poolObjects;
        ReplaceController({Category("sounds", 1.0f, std::move(entries))});
    }

    // The stage's controller ended and a main controller of these categories in its place (a test's own
    // scene data; Clip() serves its variants).
    void ReplaceController(std::vector<Ref<SoundCategory>> categories)
    {
        DestroyController(m_Controller);
        m_Controller = MakeController("audio", std::move(categories), {.poolObjects = m_PoolObjects, .withSources = true});
    }

    void Stop()
    {
        if (m_Controller)
            AudioController::ClearPlayed();
        for (::AudioClip* clip : m_Clips)
            DestroySingleObject(clip);
        m_Clips.clear();
        for (AudioKit::DSP* dsp : m_Captures)
            dsp->release();
        m_Captures.clear();
        if (m_Listener)
            QuarnEngine::Object::DestroyImmediate(m_Listener);
        m_Listener = Ref<QuarnEngine::GameObject>();
        DestroyController(m_Controller);
        m_Controller = Ref<AudioController>();
        if (m_OwnsManager)
        {
            DestroySingleObject(m_Manager);
            SetManagerInContext(kAudioManagerSlot, nullptr);
            AudioKit::SetSettings(m_PreviousKit);
            m_OwnsManager = false;
        }
        m_Manager = nullptr;
        if (m_Folder)
            CleanupAsyncReadManager();
        m_Folder.reset();
    }

    // A mono clip of the samples at the stage's rate, in a bank file of its own.
    Ref<QuarnEngine::AudioClip> MakeClip(const char* name, const std::vector<int16_t>& samples)
    {
        AudioKit::SoundBankWriter writer;
        writer.AddPCM(AudioKit::kSoundFormatPCM16, 1, kStageRate, samples.data(), static_cast<uint32_t>(samples.size()));
        const std::vector<uint8_t> bank = writer.Write();
        StreamedResource resource;
        resource.m_Source = (*m_Folder / (std::string(name) + ".resource")).c_str();
        resource.m_Size = bank.size();
        std::ofstream(resource.m_Source.c_str(), std::ios::binary)
            .write(reinterpret_cast<const char*>(bank.data()), static_cast<std::streamsize>(bank.size()));
        ::AudioClip* clip = ::Object::Produce<::AudioClip>();
        clip->SetResource(resource);
        clip->SetChannels(1);
        clip->SetFrequency(kStageRate);
        clip->SetBitsPerSample(16);
        clip->SetLength(static_cast<float>(samples.size()) / static_cast<float>(kStageRate));
        clip->SetName(name);
        m_Clips.push_back(clip);
        return ScriptRuntime::Cast<QuarnEngine::AudioClip>(GetOrCreateScriptingWrapper(clip));
    }

    // The kit's sample clock moves on by that many blocks and the manager's update mixes them.
    void MixBlocks(uint32_t blocks = 1)
    {
        m_Manager->GetFMODSystem()->advanceClock(static_cast<uint64_t>(blocks) * BlockLength());
        m_Manager->Update();
    }
    // The blocks that hold at least that many seconds.
    uint32_t BlocksFor(double seconds) const
    {
        return static_cast<uint32_t>(std::ceil(seconds * kStageRate / static_cast<double>(BlockLength())));
    }
    uint32_t BlockLength() const { return static_cast<uint32_t>(m_Manager->GetDSPBufferSize()); }

    // From now on every block the master group mixes goes into the capture.
    void CaptureInto(Capture& capture)
    {
        AudioKit::DSPDescription description;
        std::snprintf(description.name, sizeof(description.name), "%s", "Capture");
        description.read = &CaptureMaster;
        description.userdata = &capture;
        AudioKit::DSP* dsp = nullptr;
        m_Manager->GetFMODSystem()->createDSP(&description, &dsp);
        m_Manager->GetChannelGroup_FMODMaster()->addDSP(dsp, nullptr);
        m_Captures.push_back(dsp);
    }

    AudioManager* Manager() const { return m_Manager; }
    const Ref<AudioController>& Controller() const { return m_Controller; }
    const Ref<QuarnEngine::AudioClip>& Clip() const { return m_Clip; }
    const Ref<QuarnEngine::GameObject>& Listener() const { return m_Listener; }

private:
    static AudioKit::Result CaptureMaster(AudioKit::DSPState* state, float* in, float* out, uint32_t length,
                                          int32_t inChannels, int32_t)
    {
        auto* capture = static_cast<Capture*>(state->plugindata);
        for (uint32_t i = 0; i < length; ++i)
            capture->left.push_back(in[static_cast<size_t>(i) * static_cast<size_t>(inChannels)]);
        std::copy(in, in + static_cast<size_t>(length) * static_cast<size_t>(inChannels), out);
        return AudioKit::kResultOk;
    }

    AudioManager* m_Manager = nullptr;
    bool m_OwnsManager = false;
    bool m_PoolObjects = false;
    AudioKit::AudioKitSettings m_PreviousKit;
    std::unique_ptr<ScopedTestFolder> m_Folder;
    std::vector<::AudioClip*> m_Clips;
    std::vector<AudioKit::DSP*> m_Captures;
    Ref<QuarnEngine::AudioClip> m_Clip;
    Ref<QuarnEngine::GameObject> m_Listener;
    Ref<AudioController> m_Controller;
};
} // namespace AudioToolkitTestSupport
