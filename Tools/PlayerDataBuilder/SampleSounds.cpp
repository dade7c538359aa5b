/*
 * Synthesizes the sample's sounds and turns them into clips, a prefab and an audio controller.
 * MakeAssets runs first: for each entry of the sound table it synthesizes samples, encodes them,
 * appends a bank to the shared byte buffer and makes a clip pointing at that region. AddController
 * then builds the controller from those assets. The table's order ties everything together, since
 * clips and controller entries are matched by index alone.
 */
#include "Tools/PlayerDataBuilder/SampleSounds.h"

#include "Libraries/AudioToolkit/AudioController.h"
#include "Libraries/AudioToolkit/AudioObject.h"
#include "Libraries/AudioToolkit/SoundModel.h"
#include "Libraries/StandardScripts/Pooling/ObjectPool.h"
#include "Modules/Audio/Public/AudioClip.h"
#include "Modules/Audio/Public/AudioSource.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "ScriptAPI/Audio/AudioSource.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/Transform.h"
#include "StandIns/AudioKit/SoundBank.h"

#include <cmath>

namespace SampleSoundsCpp
{
using ScriptRuntime::Ref;
using SampleSounds::Shape;
using SampleSounds::SoundSpec;

constexpr float kTwoPi = 6.28318530718f;
// A short ramp from silence avoids a click at the start; at 48000 Hz it lasts 240 samples.
constexpr float kAttackSeconds = 0.005f;
// The decay reaches this fraction of the peak at the sound's end.
constexpr float kEndLevel = 0.01f;
constexpr int32_t kVorbisCompression = 1; // the clip's compression format number of Ogg Vorbis
// Must not be zero, or the xorshift below would produce nothing but zeros. Every noise sound
// restarts from it, so equal specs give equal samples.
constexpr uint32_t kNoiseSeed = 0x2545f491u;

Ref<System::String> Text(const char* text)
{
    return System::String::FromUtf8(text);
}

// With an empty parent the object stays at the root of its hierarchy.
Ref<QuarnEngine::GameObject> MakeObject(const char* name, const Ref<QuarnEngine::Transform>& parent)
{
    Ref<QuarnEngine::GameObject> made = ScriptRuntime::New<QuarnEngine::GameObject>(Text(name));
    if (parent)
        made->get_transform()->SetParent(parent);
    return made;
}

// A category of that name holding the entries, owned by the controller.
Ref<OstrevanAudio::SoundCategory> MakeCategory(const char* name, const Ref<OstrevanAudio::AudioController>& controller,
                                               const std::vector<Ref<OstrevanAudio::SoundEntry>>& entries)
{
    Ref<OstrevanAudio::SoundCategory> category = ScriptRuntime::New<OstrevanAudio::SoundCategory>();
    category->name = Text(name);
    category->set_controller(controller);
    // Without entries this is an array of length zero, not a null one.
    category->entries = System::Array<OstrevanAudio::SoundEntry>::New(static_cast<int32_t>(entries.size()));
    for (size_t i = 0; i < entries.size(); ++i)
        (*category->entries)[static_cast<int32_t>(i)] = entries[i];
    return category;
}
} // namespace SampleSoundsCpp

const std::vector<SampleSounds::SoundSpec>& SampleSounds::Sounds()
{
    // Built once, on the first call, so references to it stay valid. Only a chirp reads the end
    // frequency; the other shapes just repeat their start frequency there.
    static const std::vector<SoundSpec> sounds = {
        // building
        {"link_place", Shape::Tone, 0.15f, 660.0f, 660.0f, 0.30f},
        {"link_delete", Shape::Chirp, 0.20f, 700.0f, 280.0f, 0.28f},
        {"joint_pick_up", Shape::Chirp, 0.12f, 420.0f, 880.0f, 0.25f},
        {"joint_put_down", Shape::Chirp, 0.12f, 880.0f, 420.0f, 0.25f},
        {"link_to_road", Shape::Tone, 0.25f, 330.0f, 330.0f, 0.28f},
        {"link_to_beam", Shape::Tone, 0.25f, 495.0f, 495.0f, 0.28f},
        // the run
        {"link_break", Shape::Noise, 0.40f, 2500.0f, 2500.0f, 0.35f},
        {"vehicle_goal", Shape::Chirp, 0.80f, 523.25f, 1046.5f, 0.30f},
        // the switches
        {"switch_press", Shape::Tone, 0.10f, 1200.0f, 1200.0f, 0.22f},
        {"switch_release", Shape::Tone, 0.10f, 900.0f, 900.0f, 0.22f},
        {"switched_on", Shape::Chirp, 0.18f, 600.0f, 1200.0f, 0.22f},
        {"switched_off", Shape::Chirp, 0.18f, 1200.0f, 600.0f, 0.22f},
    };
    return sounds;
}

std::vector<float> SampleSounds::Synthesize(const SoundSpec& sound)
{
    using namespace SampleSoundsCpp;
    // Rounded, because the float product can land just below a whole number and truncation would
    // then lose a sample: 0.15 s gives 7200.
    const size_t count = static_cast<size_t>(std::lround(sound.seconds * static_cast<float>(kRate)));
    std::vector<float> samples(count);
    const float rate = static_cast<float>(kRate);
    // The rate that makes exp(decay * t) equal kEndLevel at the end. For 0.15 s it is ln(0.01) /
    // 0.15, about -30.7 per second.
    const float decay = std::log(kEndLevel) / sound.seconds;
    uint32_t noise = kNoiseSeed;
    float lowPassed = 0.0f;
    // The coefficient of a one-pole low-pass with its cutoff at the start frequency, used only by
    // the noise shape: 2500 Hz at 48000 Hz gives about 0.28.
    const float smoothing = 1.0f - std::exp(-kTwoPi * sound.fromHz / rate);
    double phase = 0.0;
    for (size_t i = 0; i < count; ++i)
    {
        const float t = static_cast<float>(i) / rate;
        // The first sample is always silent, since t is 0 there. The decay already runs during the
        // attack, so the peak stays slightly under the level.
        const float envelope = std::min(1.0f, t / kAttackSeconds) * std::exp(decay * t);
        float value = 0.0f;
        switch (sound.shape)
        {
        case Shape::Tone:
            // The weights add up to 1, so a tone never reaches the clamp below.
            value = 0.8f * std::sin(kTwoPi * sound.fromHz * t) + 0.2f * std::sin(2.0f * kTwoPi * sound.fromHz * t);
            break;
        case Shape::Chirp:
        {
            // The frequency moves linearly: a 0.2 s sweep from 700 to 280 Hz is at 490 Hz after
            // 0.1 s. It is summed into a phase because sin(2 pi f t) with a changing f would sweep
            // twice as far, here down to -140 Hz.
            const float frequency = sound.fromHz + (sound.toHz - sound.fromHz) * t / sound.seconds;
            phase += static_cast<double>(frequency) / static_cast<double>(rate);
            // The phase counts whole cycles in double precision; dropping the whole part before
            // the cast keeps the float accurate late in the sound.
            value = std::sin(kTwoPi * static_cast<float>(phase - std::floor(phase)));
            break;
        }
        case Shape::Noise:
        {
            noise ^= noise << 13;
            noise ^= noise >> 17;
            noise ^= noise << 5;
            // Dividing by 2^31 maps the 32-bit state to 0 to 2, and the subtraction centres it on
            // -1 to 1.
            const float white = static_cast<float>(noise) / 2147483648.0f - 1.0f;
            lowPassed += smoothing * (white - lowPassed);
            // Filtering lowers the noise's amplitude, so it is doubled; peaks that then pass 1 are
            // cut off by the clamp below.
            value = 2.0f * lowPassed;
            break;
        }
        }
        // Clamping comes before the envelope and level, so no sample can exceed the sound's level,
        // whatever the shape produced.
        samples[i] = std::max(-1.0f, std::min(1.0f, value)) * envelope * sound.level;
    }
    return samples;
}

bool SampleSounds::MakeAssets(MadeObjects& objects, Assets& assets, std::string* error)
{
    using namespace SampleSoundsCpp;
    for (const SoundSpec& sound : Sounds())
    {
        const std::vector<float> samples = Synthesize(sound);
        const std::vector<uint8_t> stream =
            AudioKit::EncodeOggVorbis(samples.data(), static_cast<uint32_t>(samples.size()), 1, kRate, kQuality);
        // An empty stream means the encoding failed. The sounds before this one are already in the
        // assets by then, so after a false return they are only partly filled.
        if (stream.empty())
        {
            if (error != nullptr)
                *error = std::string("cannot encode the sample's sound \"") + sound.id + "\" as Ogg Vorbis";
            return false;
        }
        // A bank of its own for each clip's region: a clip's sound opens only its own stream.
        AudioKit::SoundBankWriter writer;
        writer.AddOggVorbis(1, kRate, static_cast<uint32_t>(samples.size()), stream);
        const std::vector<uint8_t> bank = writer.Write();
        StreamedResource resource;
        resource.m_Source = kBankFile;
        // The offset has to be read before the bank is appended: the first clip starts at 0, the
        // second at the first bank's size.
        resource.m_Offset = assets.bank.size();
        resource.m_Size = bank.size();
        assets.bank.insert(assets.bank.end(), bank.begin(), bank.end());
        ::AudioClip& clip = objects.Make<::AudioClip>();
        clip.SetName(sound.id);
        clip.SetResource(resource);
        // Each bank holds a single stream, so the index is 0 for every clip.
        clip.SetSubsoundIndex(0);
        clip.SetChannels(1);
        clip.SetFrequency(kRate);
        clip.SetBitsPerSample(16);
        // Taken from the samples really made rather than the spec, so it agrees with the bank:
        // 7200 samples are 0.15 s.
        clip.SetLength(static_cast<float>(samples.size()) / static_cast<float>(kRate));
        clip.SetLoadType(SampleClip::kDecompressOnLoad);
        clip.SetPreloadAudioData(true);
        clip.SetCompressionFormat(kVorbisCompression);
        assets.clips.push_back(&clip);
    }

    // The prefab below an inactive holder that is not written: nothing of it wakes here.
    Ref<QuarnEngine::GameObject> holder = MakeObject("audio prefabs", {});
    // Has to happen before the prefab is parented and given components, because components added
    // below an active object would wake at once.
    holder->SetActive(false);
    objects.Adopt(*static_cast<GameObject*>(holder->GetCachedPtr()));
    Ref<QuarnEngine::GameObject> prefab = MakeObject(kPrefabName, holder->get_transform());
    Ref<QuarnEngine::AudioSource> source = prefab->AddComponent<QuarnEngine::AudioSource>();
    // Otherwise each copy of the prefab would start playing as soon as it wakes, before being told
    // which clip to play.
    static_cast<::AudioSource*>(source->GetCachedPtr())->SetPlayOnAwake(false);
    prefab->AddComponent<OstrevanAudio::AudioObject>();
    prefab->AddComponent<Ostrevan::PoolableObject>();
    assets.prefab = static_cast<GameObject*>(prefab->GetCachedPtr());
    return true;
}

GameObject* SampleSounds::AddController(QuarnEngine::GameObject& holder, const Assets& assets)
{
    using namespace SampleSoundsCpp;
    // Needs the assets of a successful MakeAssets: the prefab must be set, and the loop below
    // reads one clip for each sound in the table without checking the count.
    Ref<QuarnEngine::GameObject> object = MakeObject(kControllerName, holder.get_transform());
    Ref<OstrevanAudio::AudioController> controller = object->AddComponent<OstrevanAudio::AudioController>();
    controller->keepBetweenScenes = true;
    controller->poolObjects = true;
    controller->defaultObjectPrefab =
        ScriptRuntime::Cast<QuarnEngine::GameObject>(GetOrCreateScriptingWrapper(assets.prefab));
    std::vector<Ref<OstrevanAudio::SoundEntry>> entries;
    for (size_t i = 0; i < Sounds().size(); ++i)
    {
        Ref<OstrevanAudio::AudioVariant> variant = ScriptRuntime::New<OstrevanAudio::AudioVariant>();
        variant->clip = ScriptRuntime::Cast<QuarnEngine::AudioClip>(GetOrCreateScriptingWrapper(assets.clips[i]));
        Ref<OstrevanAudio::SoundEntry> entry = ScriptRuntime::New<OstrevanAudio::SoundEntry>();
        // The table's id is the key a sound is played by, and is also the clip's name.
        entry->entryID = Text(Sounds()[i].id);
        entry->variants = System::Array<OstrevanAudio::AudioVariant>::New(1);
        (*entry->variants)[0] = variant;
        entries.push_back(entry);
    }
    const Ref<OstrevanAudio::AudioController>& owner = controller;
    // The length must match the assignments below. Three categories stay empty but still exist, so
    // that their volumes can be set by name.
    controller->soundCategories = System::Array<OstrevanAudio::SoundCategory>::New(4);
    (*controller->soundCategories)[0] = MakeCategory(kMusicCategory, owner, {});
    (*controller->soundCategories)[1] = MakeCategory(kAmbienceCategory, owner, {});
    (*controller->soundCategories)[2] = MakeCategory(kEffectsCategory, owner, entries);
    (*controller->soundCategories)[3] = MakeCategory(kVoicesCategory, owner, {});
    return static_cast<GameObject*>(object->GetCachedPtr());
}
