#pragma once
// The sample's sounds, made here rather than recorded: one short tone, chirp or noise burst per sound
// id the sample's run can play (the menu's clicks on: links placed and deleted, joints picked up and
// put down, link modes, a link breaking, a vehicle reaching the goal, the switches), each encoded as Ogg
// Vorbis at a fixed quality and stream serial, so that a build writes the same bytes. The streams are
// packed in the resource file beside the boot scene's shared assets, each as the bank of its AudioClip's
// region (decoded at load, preloaded); the audio controller's object holds one entry per id in
// its "effects" category, played on pooled copies of the audio-object prefab. The object model and the
// script runtime must be started. Main thread.
#include "Tools/PlayerDataBuilder/DataFileBuilder.h"

#include <cstdint>
#include <string>
#include <vector>

class GameObject;
class Object;
namespace QuarnEngine
{
class GameObject;
}

namespace SampleSounds
{
// Beside "sharedassets0.assets"; the clips' resource regions name it relative to the data folder.
constexpr const char* kBankFile = "sharedassets0.resource";
constexpr int32_t kRate = 48000;
constexpr float kQuality = 0.4f; // vorbisenc's quality mode, -0.1 to 1
constexpr const char* kControllerName = "Audio Controller";
constexpr const char* kPrefabName = "Audio Object";
// The controller's categories, by the names the volume applier sets levels of.
constexpr const char* kMusicCategory = "music";
constexpr const char* kAmbienceCategory = "ambience";
constexpr const char* kEffectsCategory = "effects";
constexpr const char* kVoicesCategory = "voices";

enum class Shape
{
    Tone,  // a sine at the start frequency with its second harmonic
    Chirp, // a sine sweeping from the start to the end frequency
    Noise, // white noise from a fixed seed, low-passed at the start frequency
};

struct SoundSpec
{
    const char* id;
    Shape shape;
    float seconds; // 0.1 to 0.8
    float fromHz;
    float toHz;
    float level; // peak amplitude, full scale 1
};

// Every sound the builder makes, in bank order.
const std::vector<SoundSpec>& Sounds();

// The sound's mono samples at kRate: the shape under a 5 ms attack and an exponential decay to the end.
std::vector<float> Synthesize(const SoundSpec& sound);

struct Assets
{
    std::vector<uint8_t> bank;      // the resource file's bytes: the clips' banks one after another
    std::vector<Object*> clips;     // one AudioClip per sound, in bank order
    GameObject* prefab = nullptr;   // the audio object prefab's root (AudioSource, AudioObject, PoolableObject)
};

// The bank, the clips and the prefab (below an inactive holder, adopted by objects). False, with the
// reason in *error, when a sound cannot be encoded.
bool MakeAssets(MadeObjects& objects, Assets& assets, std::string* error);

// The boot scene's audio controller below the holder: kept between scenes, pooling the prefab, the
// four categories with one entry per sound in "effects" (one clip variant each). Returns its object.
GameObject* AddController(QuarnEngine::GameObject& holder, const Assets& assets);
} // namespace SampleSounds
