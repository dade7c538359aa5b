// The audio controller's two exclusive channels, music and ambient: one current object each, cross-fades
// between the current and the next sound, switching a channel off and on, pausing, resuming and stopping.
// Both channels run through the same workers; only their fields differ.
#include "Libraries/AudioToolkit/AudioController.h"

#include "Libraries/AudioToolkit/AudioObject.h"

namespace OstrevanAudio
{
namespace AudioControllerChannelsCpp
{
using Handle = Ostrevan::PoolableReference<AudioObject>;

Ref<Handle>& HandleOf(AudioChannel channel)
{
    return channel == AudioChannel::Ambient ? AudioController::ambientHandle : AudioController::musicHandle;
}

Ref<AudioObject> Current(AudioChannel channel)
{
    const Ref<Handle>& handle = HandleOf(channel);
    return handle ? handle->Get() : Ref<AudioObject>();
}

void SetCurrent(AudioChannel channel, const Ref<AudioObject>& object)
{
    Ref<Handle>& handle = HandleOf(channel);
    if (!handle)
        handle = ScriptRuntime::New<Handle>();
    // A controller that does not pool makes plain objects: the reference then reads null once they end.
    handle->Set(object, true);
}

bool End(AudioChannel channel, float fadeOutLength)
{
    Ref<AudioObject> current = Current(channel);
    if (!current)
        return false;
    current->Stop(fadeOutLength);
    SetCurrent(channel, {});
    return true;
}

bool Hold(AudioChannel channel, float fadeOutLength)
{
    Ref<AudioObject> current = Current(channel);
    if (!current)
        return false;
    current->Pause(fadeOutLength);
    return true;
}

bool IsHeld(AudioChannel channel)
{
    Ref<AudioObject> current = Current(channel);
    return current && current->IsPaused(true);
}

bool Release(AudioChannel channel, bool channelOn, float fadeInLength)
{
    Ref<AudioObject> current = Current(channel);
    if (!channelOn || !current || !current->IsPaused(true))
        return false;
    current->Unpause(fadeInLength);
    return true;
}

void Switch(AudioChannel channel, bool on)
{
    Ref<AudioObject> current = Current(channel);
    if (!current)
        return;
    if (!on)
        current->Pause();
    else if (current->IsPaused(true))
        current->Play(0.0f);
}

// The channel's settings as its worker reads them.
struct ChannelSettings
{
    AudioChannel channel;
    bool on;
    float blendIn;
    float blendOut;
};

// The current object stopped with the fade-out only when it still plays, so a paused one stays paused;
// the new sound starts silent and fades in only when it replaces one that played. The old object is
// stopped first: a new sound that fails still empties the channel.
Ref<AudioObject> Begin(AudioController& controller, const ChannelSettings& settings, const Ref<System::String>& entryID,
                       const Ref<QuarnEngine::Transform>& parent, QuarnEngine::Vector3 position, float volume,
                       float delay, float startTime)
{
    if (!settings.on)
        return {};
    bool replacedPlaying = false;
    if (Ref<AudioObject> current = Current(settings.channel); current && current->IsPlaying())
    {
        current->Stop(settings.blendOut);
        replacedPlaying = true;
    }
    const bool crossFade = settings.blendIn > 0.0f && replacedPlaying;
    Ref<AudioObject> made = controller.StartEntry(entryID, static_cast<int32_t>(settings.channel), parent, {}, volume,
                                                  position, delay, startTime, 0.0, crossFade ? 0.0f : 1.0f);
    SetCurrent(settings.channel, made);
    if (crossFade && made)
        made->FadeIn(settings.blendIn);
    return Current(settings.channel);
}

using BeginAtWorker = Ref<AudioObject> (AudioController::*)(Ref<System::String>, Ref<QuarnEngine::Transform>,
                                                            QuarnEngine::Vector3, float, float, float);

// At and under the anchor while its object lives, else in front of the listener without a parent.
Ref<AudioObject> BeginPlaced(AudioController& controller, BeginAtWorker beginAt,
                             const Ref<QuarnEngine::Transform>& anchor, const Ref<System::String>& entryID,
                             float volume, float delay, float startTime)
{
    if (anchor)
        return (controller.*beginAt)(entryID, anchor, anchor->get_position(), volume, delay, startTime);
    QuarnEngine::Vector3 position;
    if (!AudioController::InFrontOfListener(entryID, position))
        return {};
    return (controller.*beginAt)(entryID, {}, position, volume, delay, startTime);
}
} // namespace AudioControllerChannelsCpp

// ---- music ----

Ref<AudioObject> AudioController::MusicPlay(Ref<System::String> entryID, float volume, float delay, float startTime)
{
    trackListActive = false;
    Ref<AudioController> main = MainForPlays();
    return main ? main->BeginMusic(entryID, volume, delay, startTime) : Ref<AudioObject>();
}

Ref<AudioObject> AudioController::MusicPlay(Ref<System::String> entryID, Ref<QuarnEngine::Transform> parent,
                                            QuarnEngine::Vector3 worldPosition, float volume, float delay,
                                            float startTime)
{
    trackListActive = false;
    Ref<AudioController> main = MainForPlays();
    return main ? main->BeginMusicAt(entryID, parent, worldPosition, volume, delay, startTime) : Ref<AudioObject>();
}

Ref<AudioObject> AudioController::MusicPlay(Ref<System::String> entryID, Ref<QuarnEngine::Transform> parent,
                                            float volume, float delay, float startTime)
{
    trackListActive = false;
    Ref<AudioController> main = MainForPlays();
    if (!main || !parent)
        return {};
    return main->BeginMusicAt(entryID, parent, parent->get_position(), volume, delay, startTime);
}

Ref<AudioObject> AudioController::BeginMusic(Ref<System::String> entryID, float volume, float delay, float startTime)
{
    return AudioControllerChannelsCpp::BeginPlaced(*this, &AudioController::BeginMusicAt, musicAnchor, entryID, volume,
                                                   delay, startTime);
}

Ref<AudioObject> AudioController::BeginMusicAt(Ref<System::String> entryID, Ref<QuarnEngine::Transform> parent,
                                               QuarnEngine::Vector3 worldPosition, float volume, float delay,
                                               float startTime)
{
    return AudioControllerChannelsCpp::Begin(
        *this, {AudioChannel::Music, musicOn, get_musicBlendInTime(), get_musicBlendOutTime()}, entryID, parent,
        worldPosition, volume, delay, startTime);
}

bool AudioController::MusicStop()
{
    return EndMusicObject(0.0f);
}

bool AudioController::MusicStop(float fadeOutLength)
{
    return EndMusicObject(fadeOutLength);
}

bool AudioController::MusicPause(float fadeOutLength)
{
    return HoldMusicObject(fadeOutLength);
}

bool AudioController::MusicIsPaused()
{
    return AudioControllerChannelsCpp::IsHeld(AudioChannel::Music);
}

bool AudioController::MusicResume(float fadeInLength)
{
    return AudioControllerChannelsCpp::Release(AudioChannel::Music, MusicIsOn(), fadeInLength);
}

Ref<AudioObject> AudioController::MusicCurrent()
{
    return CurrentMusicObject();
}

void AudioController::MusicSetOn(bool on)
{
    if (Ref<AudioController> main = MainForPlays())
        main->set_musicOn(on);
}

bool AudioController::MusicIsOn()
{
    Ref<AudioController> main = MainForPlays();
    return main && main->musicOn;
}

void AudioController::set_musicOn(bool value)
{
    if (musicOn == value)
        return;
    musicOn = value;
    AudioControllerChannelsCpp::Switch(AudioChannel::Music, value);
}

bool AudioController::EndMusicObject(float fadeOutLength)
{
    return AudioControllerChannelsCpp::End(AudioChannel::Music, fadeOutLength);
}

bool AudioController::HoldMusicObject(float fadeOutLength)
{
    return AudioControllerChannelsCpp::Hold(AudioChannel::Music, fadeOutLength);
}

Ref<AudioObject> AudioController::CurrentMusicObject()
{
    return AudioControllerChannelsCpp::Current(AudioChannel::Music);
}

void AudioController::SetCurrentMusicObject(Ref<AudioObject> object)
{
    AudioControllerChannelsCpp::SetCurrent(AudioChannel::Music, object);
}

// ---- ambient ----

Ref<AudioObject> AudioController::AmbientPlay(Ref<System::String> entryID, float volume, float delay, float startTime)
{
    Ref<AudioController> main = MainForPlays();
    return main ? main->BeginAmbient(entryID, volume, delay, startTime) : Ref<AudioObject>();
}

Ref<AudioObject> AudioController::AmbientPlay(Ref<System::String> entryID, Ref<QuarnEngine::Transform> parent,
                                              QuarnEngine::Vector3 worldPosition, float volume, float delay,
                                              float startTime)
{
    Ref<AudioController> main = MainForPlays();
    return main ? main->BeginAmbientAt(entryID, parent, worldPosition, volume, delay, startTime) : Ref<AudioObject>();
}

Ref<AudioObject> AudioController::AmbientPlay(Ref<System::String> entryID, Ref<QuarnEngine::Transform> parent,
                                              float volume, float delay, float startTime)
{
    Ref<AudioController> main = MainForPlays();
    if (!main || !parent)
        return {};
    return main->BeginAmbientAt(entryID, parent, parent->get_position(), volume, delay, startTime);
}

Ref<AudioObject> AudioController::BeginAmbient(Ref<System::String> entryID, float volume, float delay, float startTime)
{
    return AudioControllerChannelsCpp::BeginPlaced(*this, &AudioController::BeginAmbientAt, ambientAnchor, entryID,
                                                   volume, delay, startTime);
}

Ref<AudioObject> AudioController::BeginAmbientAt(Ref<System::String> entryID, Ref<QuarnEngine::Transform> parent,
                                                 QuarnEngine::Vector3 worldPosition, float volume, float delay,
                                                 float startTime)
{
    return AudioControllerChannelsCpp::Begin(
        *this, {AudioChannel::Ambient, ambientOn, get_ambientBlendInTime(), get_ambientBlendOutTime()}, entryID, parent,
        worldPosition, volume, delay, startTime);
}

bool AudioController::AmbientStop()
{
    return EndAmbientObject(0.0f);
}

bool AudioController::AmbientStop(float fadeOutLength)
{
    return EndAmbientObject(fadeOutLength);
}

bool AudioController::AmbientPause(float fadeOutLength)
{
    return HoldAmbientObject(fadeOutLength);
}

bool AudioController::AmbientIsPaused()
{
    return AudioControllerChannelsCpp::IsHeld(AudioChannel::Ambient);
}

bool AudioController::AmbientResume(float fadeInLength)
{
    return AudioControllerChannelsCpp::Release(AudioChannel::Ambient, AmbientIsOn(), fadeInLength);
}

Ref<AudioObject> AudioController::AmbientCurrent()
{
    return CurrentAmbientObject();
}

void AudioController::AmbientSetOn(bool on)
{
    if (Ref<AudioController> main = MainForPlays())
        main->set_ambientOn(on);
}

bool AudioController::AmbientIsOn()
{
    Ref<AudioController> main = MainForPlays();
    return main && main->ambientOn;
}

void AudioController::set_ambientOn(bool value)
{
    if (ambientOn == value)
        return;
    ambientOn = value;
    AudioControllerChannelsCpp::Switch(AudioChannel::Ambient, value);
}

bool AudioController::EndAmbientObject(float fadeOutLength)
{
    return AudioControllerChannelsCpp::End(AudioChannel::Ambient, fadeOutLength);
}

bool AudioController::HoldAmbientObject(float fadeOutLength)
{
    return AudioControllerChannelsCpp::Hold(AudioChannel::Ambient, fadeOutLength);
}

Ref<AudioObject> AudioController::CurrentAmbientObject()
{
    return AudioControllerChannelsCpp::Current(AudioChannel::Ambient);
}

void AudioController::SetCurrentAmbientObject(Ref<AudioObject> object)
{
    AudioControllerChannelsCpp::SetCurrent(AudioChannel::Ambient, object);
}
} // namespace OstrevanAudio
