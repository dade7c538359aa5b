/*
 * Gives the engine one IAudio object that holds no audio state of its own and passes each request
 * on to the audio manager, the sample provider registry, a script filter or the video players. The
 * manager is looked up afresh at every call, so the module can run before one exists and after it
 * is gone. RegisterAudioModule installs the object and fills three player-loop steps; each step
 * goes back through GetAudioModule, so it drives whichever object is installed at that moment.
 * UnregisterAudioModule takes the steps out before it deletes the object.
 */
#include "Modules/Audio/AudioModule.h"

#include "Modules/Audio/Public/AudioCustomFilter.h"
#include "Modules/Audio/Public/AudioManager.h"
#include "Modules/Audio/Public/AudioSampleProvider.h"
#include "Modules/Audio/Public/sound/SoundManager.h"
#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/BaseClasses/PlayerLoopCallbacks.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Utilities/ModuleRegistry.h"

#include <cctype>
#include <cstring>
#include <string>

namespace AudioModuleCpp
{
// True between RegisterAudioModule and UnregisterAudioModule; it is what turns a repeated start or
// stop into a no-op.
bool s_Loaded = false;
// The object this module made, kept apart from the installed one so that the stop deletes its own
// even if another has been installed since.
AudioModule* s_Module = nullptr;

// Shared by the mp2 and mp3 rows below, so CanStreamFromURL refuses both with a single comparison.
constexpr int32_t kAudioTypeMPEG = 13;

struct ExtensionType
{
    const char* extension;
    int32_t audioType;
};
// Keys must be lower case and without the dot, because AudioTypeFromURL lowers the extension and
// then compares it exactly.
constexpr ExtensionType kExtensionTypes[] = {
    {"ogg", 14}, {"mp2", 13}, {"mp3", 13}, {"wav", 20}, {"it", 10}, {"xm", 21}, {"s3m", 17}, {"mod", 12},
};
} // namespace AudioModuleCpp

// Built at the first call, so it doesn't depend on the initialization order of other statics. The
// loops below walk the array in place: a player must not add or remove entries while it is being
// notified.
dynamic_array<AudioVideoPlayer*>& GetVideoPlayers()
{
    static dynamic_array<AudioVideoPlayer*> s_Players(kMemAudio);
    return s_Players;
}

int32_t AudioTypeFromURL(const char* url)
{
    if (url == nullptr)
        return 0;
    // Cut at the first '?' or '#', so dots in a query don't count: "music/Theme.OGG?v=1.mp3"
    // becomes "music/Theme.OGG", then "ogg", and gives 14.
    std::string path(url, std::strcspn(url, "?#"));
    const size_t slash = path.find_last_of('/');
    const size_t dot = path.find_last_of('.');
    // A dot before the last slash belongs to a folder: in "v1.2/theme" the dot is at 2 and the
    // slash at 4, so there is no extension.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return 0;
    std::string extension = path.substr(dot + 1);
    // The cast to unsigned char is required: std::tolower is undefined for negative values, which
    // a plain char can hold for non-ASCII bytes.
    for (char& c : extension)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const AudioModuleCpp::ExtensionType& row : AudioModuleCpp::kExtensionTypes)
        if (extension == row.extension)
            return row.audioType;
    return 0;
}

void AudioModule::SetListenerPause(bool pause)
{
    if (AudioManager* manager = GetAudioManager())
        manager->SetListenerPause(pause);
}

void AudioModule::SetApplicationPause(bool pause)
{
    if (AudioManager* manager = GetAudioManager())
        manager->SetApplicationPause(pause);
}

void AudioModule::FixedUpdate()
{
    if (AudioManager* manager = GetAudioManager())
        manager->FixedUpdate();
}

void AudioModule::Update()
{
    // Delivered ahead of the manager check, so queued notifications still reach scripts when there
    // is no audio manager.
    AudioSampleProvider::DeliverScriptNotifications();
    AudioManager* manager = GetAudioManager();
    if (manager == nullptr)
        return;
    manager->Update();
    if (SoundManager* sounds = manager->GetSoundManager())
        sounds->Update();
}

uint64_t AudioModule::GetDSPClock()
{
    AudioManager* manager = GetAudioManager();
    return manager != nullptr ? manager->GetDSPClock() : 0;
}

int32_t AudioModule::GetOutputSampleRate()
{
    AudioManager* manager = GetAudioManager();
    return manager != nullptr ? manager->GetOutputSampleRate() : 0;
}

int32_t AudioModule::GetDSPBufferSize()
{
    AudioManager* manager = GetAudioManager();
    return manager != nullptr ? manager->GetDSPBufferSize() : 0;
}

void AudioModule::NotifyVideoPlayersQuit()
{
    for (AudioVideoPlayer* player : GetVideoPlayers())
    {
        // Audio stops before the tracks are released, and the release runs before QuitFinish
        // because its result is the argument.
        player->QuitStopAudio();
        player->QuitFinish(player->QuitReleaseAudioTracks());
    }
}

void AudioModule::UpdateVideoTextures()
{
    for (AudioVideoPlayer* player : GetVideoPlayers())
    {
        // Cleared for every player, also those without a new frame, so a flag from the previous
        // step never carries over. frameReady is only read here.
        player->textureUpdated = 0;
        if (player->frameReady != 0)
            player->UpdateVideoTexture();
    }
}

void AudioModule::NotifyVideoPlayersSceneLoad()
{
    for (AudioVideoPlayer* player : GetVideoPlayers())
        player->OnSceneLoad();
}

void AudioModule::NotifyVideoPlayersReserved1()
{
    for (AudioVideoPlayer* player : GetVideoPlayers())
        player->OnReservedNotice1();
}

void AudioModule::NotifyVideoPlayersReserved2()
{
    for (AudioVideoPlayer* player : GetVideoPlayers())
        player->OnReservedNotice2();
}

AudioClip* AudioModule::CreateStreamedAudioClip(void*, const char*, bool, bool, int32_t)
{
    return nullptr;
}

bool AudioModule::CanStreamFromURL(const char* url)
{
    // Unknown extensions and a null URL give 0 and are refused too: "a.wav" (20) passes, "a.mp3"
    // (13) and "a.txt" (0) don't.
    const int32_t type = AudioTypeFromURL(url);
    return type != 0 && type != AudioModuleCpp::kAudioTypeMPEG;
}

AudioKit::DSP* AudioModule::GetOrCreateCustomFilterDSP(AudioCustomFilter* filter)
{
    return filter != nullptr ? filter->GetOrCreateDSP() : nullptr;
}

AudioCustomFilter* AudioModule::CreateCustomFilter(ScriptBehaviourHooksHost& behaviour)
{
    // Only script behaviours host hooks; a host of another kind has no enabled flag to follow.
    auto* owner = dynamic_cast<MonoBehaviour*>(&behaviour);
    return owner != nullptr ? QUARN_NEW_ARGS(AudioCustomFilter, kMemAudio, *owner) : nullptr;
}

void AudioModule::DestroyCustomFilter(AudioCustomFilter* filter)
{
    // The label must match the one CreateCustomFilter allocates with.
    QUARN_DELETE(filter, kMemAudio);
}

AudioKit::DSP* AudioModule::GetCustomFilterDSP(AudioCustomFilter* filter)
{
    // Unlike GetOrCreateCustomFilterDSP, this only reports the filter's current unit and doesn't
    // ask for a new one.
    return filter != nullptr ? filter->GetDSP() : nullptr;
}

int32_t AudioModule::SetDSPBypass(AudioKit::DSP* dsp, bool bypass)
{
    if (dsp == nullptr)
        return AudioKit::kResultInvalidParam;
    return dsp->setBypass(bypass);
}

void AudioModule::AwakeAudioManager(int32_t awakeMode)
{
    if (AudioManager* manager = GetAudioManager())
        manager->AwakeFromLoad(static_cast<AwakeFromLoadMode>(awakeMode));
}

void AudioModule::SetOutputDevice(const void* deviceIdentifier)
{
    // The untyped pointer must address an AudioManager::DeviceIdentifier; the cast checks nothing.
    if (AudioManager* manager = GetAudioManager())
        manager->SetOutputDevice(static_cast<const AudioManager::DeviceIdentifier*>(deviceIdentifier));
}

void AudioModule::SetPreferredOutputDevice(const void* deviceIdentifier)
{
    if (AudioManager* manager = GetAudioManager())
        manager->SetPreferredOutputDevice(static_cast<const AudioManager::DeviceIdentifier*>(deviceIdentifier));
}

bool AudioModule::AcquireSampleProvider(uint32_t providerID, AudioSampleProvider** slot)
{
    return AudioSampleProvider::Acquire(providerID, slot);
}

bool AudioModule::SampleProviderExists(uint32_t providerID)
{
    return AudioSampleProvider::Exists(providerID);
}

void AudioModule::SetSampleProviderEnabled(AudioSampleProvider* provider, bool enabled)
{
    if (provider != nullptr)
        provider->SetEnabled(enabled);
}

uint32_t AudioModule::ConsumeSampleFrames(AudioSampleProvider* provider, float* buffer, uint32_t frameCapacity)
{
    if (provider == nullptr || buffer == nullptr)
        return 0;
    // Callers count frames, the provider counts samples: 512 frames of 2 channels ask for 1024,
    // and the buffer must have room for that many floats.
    return provider->ConsumeSampleFrames(buffer, frameCapacity * provider->GetChannelCount());
}

uint16_t AudioModule::GetSampleProviderChannelCount(AudioSampleProvider* provider)
{
    return provider != nullptr ? provider->GetChannelCount() : 0;
}

uint32_t AudioModule::GetSampleProviderSampleRate(AudioSampleProvider* provider)
{
    return provider != nullptr ? provider->GetSampleRate() : 0;
}

int32_t AudioModule::IsOutputAvailable()
{
    // Tells only whether a manager exists; one with audio disabled still answers 1.
    // IsAudioDisabled covers both cases.
    return GetAudioManager() != nullptr ? 1 : 0;
}

int32_t AudioModule::GetNumOutputDrivers()
{
    AudioManager* manager = GetAudioManager();
    return manager != nullptr ? manager->GetNumOutputDrivers() : 0;
}

bool AudioModule::IsAudioDisabled()
{
    AudioManager* manager = GetAudioManager();
    return manager == nullptr || manager->GetDisableAudio();
}

void AudioFixedUpdateStep()
{
    // Fixed updates are tied to play; UpdateAudioStep has no such test and runs in every frame
    // that calls it.
    if (!WasPlayingAtFrameStart())
        return;
    if (IAudio* audio = GetAudioModule())
        audio->FixedUpdate();
}

void UpdateAudioStep()
{
    if (IAudio* audio = GetAudioModule())
        audio->Update();
}

void UpdateVideoTexturesStep()
{
    // The order matters: IsGfxDevice must confirm that a device exists before GetGfxDevice is used
    // to ask for its state.
    if (!WasPlayingAtFrameStart() || !IsGfxDevice() || !GetGfxDevice().IsValidState())
        return;
    if (IAudio* audio = GetAudioModule())
        audio->UpdateVideoTextures();
}

void RegisterAudioModule()
{
    using namespace AudioModuleCpp;
    if (s_Loaded)
        return;
    s_Loaded = true;
    s_Module = QUARN_NEW(AudioModule, kMemAudio);
    SetAudioModule(s_Module);
    PlayerLoopCallback* callbacks = GetPlayerLoopStepTable().callbacks;
    callbacks[kFixedUpdateAudioFixedUpdate] = &AudioFixedUpdateStep;
    callbacks[kPostLateUpdateUpdateAudio] = &UpdateAudioStep;
    callbacks[kPostLateUpdateUpdateVideoTextures] = &UpdateVideoTexturesStep;
}

void UnregisterAudioModule()
{
    using namespace AudioModuleCpp;
    if (!s_Loaded)
        return;
    s_Loaded = false;
    // Drops what is still queued, since the step that would deliver it is removed next.
    AudioSampleProvider::DiscardScriptNotifications();
    PlayerLoopCallback* callbacks = GetPlayerLoopStepTable().callbacks;
    callbacks[kFixedUpdateAudioFixedUpdate] = nullptr;
    callbacks[kPostLateUpdateUpdateAudio] = nullptr;
    callbacks[kPostLateUpdateUpdateVideoTextures] = nullptr;
    // Another object may have been installed meanwhile; it is left in place, and only a pointer to
    // the object about to be deleted is cleared.
    if (GetAudioModule() == s_Module)
        SetAudioModule(nullptr);
    QUARN_DELETE(s_Module, kMemAudio);
    s_Module = nullptr;
}

void RegisterModule_Audio()
{
    // Done at registration, so the provider statics are set up before the registry can call the
    // module's initialize.
    AudioSampleProvider::RegisterStatics();
    ModuleDescription module;
    module.name = "Audio";
    module.initialize = &RegisterAudioModule;
    module.cleanup = &UnregisterAudioModule;
    RegisterModule(module);
}
