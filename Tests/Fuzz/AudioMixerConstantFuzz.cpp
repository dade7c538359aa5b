// The mixer asset's stored constant from outside: the input is the stored bytes. Checks that the
// reader never reads outside them and either refuses them or gives a constant that a runtime is
// built from, updated through a transition and mixed for a block without touching anything out of
// range, then destroyed.
#include "Modules/Audio/Public/mixer/AudioMixerRuntime.h"
#include "StandIns/AudioKit/AudioKit.h"
#include "Tests/Fuzz/FuzzSupport.h"

#include <vector>

namespace AudioMixerConstantFuzz
{
AudioKit::System* StartOnce()
{
    static AudioKit::System* s_System = [] {
        AudioKit::AudioKitSettings settings;
        settings.clock = AudioKit::AudioKitClock::Stepped;
        AudioKit::SetSettings(settings);
        AudioKit::System* system = nullptr;
        AudioKit::System_Create(&system);
        system->setOutput(AudioKit::kOutputTypeNoSound);
        system->setDSPBufferSize(64, 4);
        system->init(16, 0, nullptr);
        return system;
    }();
    return s_System;
}
} // namespace AudioMixerConstantFuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 16))
        return 0;
    // A copy of exactly the input's size, so that a read past the end is a read past the buffer.
    std::vector<uint8_t> bytes(data, data + size);
    AudioMixerConstant constant;
    if (!ReadAudioMixerConstant(bytes.data(), bytes.size(), constant, nullptr))
        return 0;
    // Bound the kit objects one input may ask for.
    if (constant.groups.size() > 64 || constant.effects.size() > 64 || constant.sideChainBufferCount > 64)
        return 0;
    AudioKit::System& system = *AudioMixerConstantFuzz::StartOnce();
    AudioMixerRuntime* runtime = CreateAudioMixerRuntime(constant, system, 0, true);
    FUZZ_CHECK(runtime != nullptr);
    ResolveAudioMixerMuteSolo(constant, *runtime);
    runtime->targetSnapshot = static_cast<int32_t>(constant.snapshots.size()) - 1;
    runtime->transitionDuration = 1.0f;
    runtime->transitionProgress = 0.0f;
    UpdateAudioMixerRuntime(constant, *runtime, system, 0.5f, 0.0f);
    system.mixBlocks(1);
    DestroyAudioMixerRuntime(runtime, constant, system);
    return 0;
}

#ifdef QUARN_FUZZ_SEED_WRITER
#include "Modules/Audio/Tests/AudioMixerConstantWriter.h"
#include "Tests/Fuzz/SerializeFuzzSeeds.h"

#include <limits>

int main(int argc, char** argv)
{
    using namespace SerializeFuzzSeeds;
    const std::string folder = argc > 1 ? argv[1] : ".";
    AudioTests::AudioMixerConstantWriter writer;
    AudioMixerConstant ducking = AudioTests::MakeDuckingConstant();
    // Every kind of effect and a second snapshot with overrides.
    for (int32_t type : {kAudioMixerEffectEmbeddedFader, kAudioMixerEffectKitMixer, kAudioMixerEffectReceive, 3,
                         kAudioMixerEffectPluginBase})
    {
        AudioMixerEffectConstant& effect = ducking.effects.emplace_back();
        effect.type = type;
        effect.groupIndex = 2;
        effect.wetLevelIndex = type == 3 ? 3 : -1;
        effect.parameterIndices.push_back(1);
    }
    ducking.pluginEffectNames.emplace_back("Missing Plugin");
    ducking.sideChainBufferCount = 2;
    AudioMixerSnapshotConstant second = ducking.snapshots[0];
    second.values[1] = -20.0f;
    second.transitionType = 1;
    second.overrides.push_back({2, 4});
    ducking.snapshots.push_back(second);
    const std::vector<uint8_t> full = writer.Write(ducking);
    std::vector<uint8_t> cut(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(full.size() / 2));
    std::vector<uint8_t> badParent = writer.Write([] {
        AudioMixerConstant c = AudioTests::MakeDuckingConstant();
        c.groups[1].parentIndex = 2; // a parent after its child
        return c;
    }());
    std::vector<uint8_t> hugeCount = full;
    hugeCount[12] = 0xff, hugeCount[13] = 0xff, hugeCount[14] = 0xff, hugeCount[15] = 0x7f; // the group count
    // A volume that is no number (refused), and levels at the float range's ends (a transition between
    // them overflows to infinity): past every exponent.
    AudioMixerConstant notANumber = ducking;
    notANumber.snapshots[1].values[1] = std::numeric_limits<float>::quiet_NaN();
    AudioMixerConstant farApart = ducking;
    farApart.snapshots[0].values[1] = -3.4e38f;
    farApart.snapshots[1].values[1] = 3.4e38f;
    farApart.snapshots[1].values[2] = 1e30f;
    farApart.snapshots[1].values[8] = 1e30f; // the duck's make-up gain
    const bool ok = WriteSeed(folder, "seed-mixer", full) && WriteSeed(folder, "seed-cut-in-half", cut) &&
                    WriteSeed(folder, "seed-bad-parent", badParent) && WriteSeed(folder, "seed-huge-count", hugeCount) &&
                    WriteSeed(folder, "seed-empty", {}) &&
                    WriteSeed(folder, "seed-volume-not-a-number", writer.Write(notANumber)) &&
                    WriteSeed(folder, "seed-volumes-past-the-float-range", writer.Write(farApart));
    return ok ? 0 : 1;
}
#endif
