// The reverb zone as stored data: read through the converting reader (with a stored type tree from
// outside) and through the streamed reader on the same bytes, then set up on a loose zone (on no game
// object, so at the origin) with the audio manager running over the stepped kit and a listener
// inside, and a block of a one-sample click mixed through it. Checks that nothing crashes, hangs or
// reads outside the data, that the kit takes the zone's record, and that every mixed sample is finite
// whatever values were stored.
//
// Input: the options byte (bit 0: swap bytes), the tree blob's byte count (UInt32, little-endian),
// the blob, the data's byte count (UInt32), the data.
#include "Modules/Audio/Public/AudioManager.h"
#include "Modules/Audio/Public/AudioReverbZone.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Startup/EngineStartup.h"
#include "StandIns/AudioKit/AudioKit.h"
#include "Tests/Fuzz/FuzzSupport.h"
#include "Tests/Fuzz/StoredObjectFuzz.h"

#include <cmath>
#include <cstdint>
#include <vector>

namespace AudioReverbZoneFuzz
{
std::vector<float> s_Mixed;

AudioKit::Result Capture(AudioKit::DSPState*, float* in, float* out, uint32_t length, int32_t inChannels, int32_t)
{
    const size_t samples = static_cast<size_t>(length) * static_cast<size_t>(inChannels);
    s_Mixed.insert(s_Mixed.end(), in, in + samples);
    std::copy(in, in + samples, out);
    return AudioKit::kResultOk;
}

AudioKit::Sound* s_Click = nullptr;

void InitializeOnce()
{
    static bool s_Initialized = false;
    if (s_Initialized)
        return;
    s_Initialized = true;
    RunStartup(StartupStage::ObjectModel);
    InitializeSafeBinaryReadConversions();
    AudioKit::SetSettings(AudioKit::AudioKitSettings{});
    AudioManager* manager = Object::Produce<AudioManager>();
    manager->Reset();
    SetManagerInContext(kAudioManagerSlot, manager);
    manager->AwakeFromLoad(AwakeFromLoadMode::Default);
    AudioKit::System* kit = manager->GetFMODSystem();
    AudioKit::DSPDescription description;
    description.read = &Capture;
    AudioKit::DSP* dsp = nullptr;
    kit->createDSP(&description, &dsp);
    manager->GetChannelGroup_FMODMaster()->addDSP(dsp, nullptr);
    static const float click[1] = {1.0f};
    AudioKit::CreateSoundExInfo info;
    info.cbsize = sizeof(info);
    info.length = sizeof(click);
    info.numchannels = 1;
    info.defaultfrequency = 48000;
    info.format = AudioKit::kSoundFormatPCMFloat;
    kit->createSound(reinterpret_cast<const char*>(click),
                     AudioKit::kModeOpenMemory | AudioKit::kModeOpenRaw | AudioKit::kModeCreateSample, &info, &s_Click);
}

void Wake(AudioReverbZone& zone)
{
    zone.AwakeFromLoad(AwakeFromLoadMode::DidLoadFromDisk);
    AudioManager& manager = *GetAudioManager();
    zone.SetupReverb();
    FUZZ_CHECK(zone.GetKitReverb() != nullptr);
    AudioKit::ReverbProperties read;
    zone.GetKitReverb()->getProperties(&read);
    const AudioKit::ReverbProperties expected = zone.GetReverbProperties();
    FUZZ_CHECK(read.room == expected.room && read.reverb == expected.reverb);
    AudioKit::System& kit = *manager.GetFMODSystem();
    AudioKit::Channel* channel = nullptr;
    kit.playSound(AudioKit::kChannelFree, s_Click, false, &channel);
    s_Mixed.clear();
    kit.mixBlocks(2);
    for (float sample : s_Mixed)
        FUZZ_CHECK(std::isfinite(sample));
    zone.ReleaseReverb();
    kit.mixBlocks(1);
}
} // namespace AudioReverbZoneFuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace AudioReverbZoneFuzz;
    InitializeOnce();
    StoredObjectFuzz::ReadBothWays<AudioReverbZone>(data, size, [](AudioReverbZone& zone) { Wake(zone); });
    return 0;
}

#ifdef QUARN_FUZZ_SEED_WRITER
#include "Runtime/BaseClasses/Serialize/Tests/ObjectTransferTestSupport.h"
#include "Runtime/BaseClasses/Serialize/TypeTree.h"
#include "Tests/Fuzz/SerializeFuzzSeeds.h"

#include <limits>
#include <string>

int main(int argc, char** argv)
{
    using namespace AudioReverbZoneFuzz;
    using namespace SerializeFuzzSeeds;
    using namespace StoredObjectFuzz;
    LLVMFuzzerInitialize(&argc, &argv);
    InitializeOnce();
    const std::string folder = argc > 1 ? argv[1] : ".";
    AudioReverbZone* zone = Object::Produce<AudioReverbZone>();
    zone->Reset();
    zone->SetReverbPreset(4);
    TypeTree tree;
    Bytes bytes;
    DescribeAndWrite(*zone, tree, bytes);
    bool ok = WriteSeed(folder, "seed-zone-preset", MakeSeed(tree, bytes));
    ok = WriteSeed(folder, "seed-zone-cut-in-half", MakeSeed(tree, Bytes(bytes.begin(), bytes.begin() + bytes.size() / 2))) &&
         ok;
    ok = WriteSeed(folder, "seed-zone-swapped", MakeSeed(tree, bytes, {}, 1)) && ok;
    // Own values that are no finite numbers and levels far outside any reverb's.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    AudioKit::ReverbProperties own = AudioKit::ReverbPreset(1);
    own.decayTime = nan;
    own.decayHFRatio = std::numeric_limits<float>::infinity();
    own.reflectionsDelay = -nan;
    own.hfReference = nan;
    own.room = std::numeric_limits<int32_t>::max();
    own.reverb = std::numeric_limits<int32_t>::max();
    zone->SetReverbPreset(AudioReverbZone::kLastPreset + 1);
    zone->SetOwnValues(own);
    zone->SetMinDistance(nan);
    zone->SetMaxDistance(std::numeric_limits<float>::infinity());
    Bytes damaged;
    TypeTree damagedTree;
    DescribeAndWrite(*zone, damagedTree, damaged);
    ok = WriteSeed(folder, "seed-zone-not-finite", MakeSeed(damagedTree, damaged)) && ok;
    DestroySingleObject(zone);
    return ok ? 0 : 1;
}
#endif
