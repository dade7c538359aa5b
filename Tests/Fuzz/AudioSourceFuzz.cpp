// The audio source as stored data: read through the converting reader (with a stored type tree from
// outside) and through the streamed reader on the same bytes, then woken and asked for its settings
// while loose (on no game object) with the audio manager running over the stepped kit. Checks that
// nothing crashes, hangs or reads outside the data, that a loose source refuses to play whatever
// was stored, that the setters' clamps hold for the stored values, and that CheckConsistency leaves
// every setting finite and in its range and every curve with keys (data of the older versions included).
//
// Input: the options byte (bit 0: swap bytes), the tree blob's byte count (UInt32, little-endian),
// the blob, the data's byte count (UInt32), the data.
#include "Modules/Audio/Public/AudioManager.h"
#include "Modules/Audio/Public/AudioSource.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Startup/EngineStartup.h"
#include "StandIns/AudioKit/AudioKit.h"
#include "Tests/Fuzz/FuzzSupport.h"
#include "Tests/Fuzz/StoredObjectFuzz.h"

#include <cmath>
#include <cstdint>

namespace AudioSourceFuzz
{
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
}

void Wake(AudioSource& source)
{
    source.AwakeFromLoad(AwakeFromLoadMode::DidLoadFromDisk);
    source.Play();
    FUZZ_CHECK(source.GetMainChannel().IsNull());
    FUZZ_CHECK(!source.IsPlaying());
    source.SetVolume(source.GetVolume());
    FUZZ_CHECK(std::isnan(source.GetVolume()) || (source.GetVolume() >= 0 && source.GetVolume() <= 1));
    source.SetPriority(source.GetPriority());
    FUZZ_CHECK(source.GetPriority() >= 0 && source.GetPriority() <= AudioSource::kMaxPriority);
    source.SetSpread(source.GetSpread());
    const float spread = source.GetSpread();
    FUZZ_CHECK(std::isnan(spread) || (spread >= 0 && spread <= 360.0f + 1e-3f));
    source.SetPitch(source.GetPitch());
    (void)source.GetSpatialBlend();
    (void)source.GetReverbZoneMix();
    (void)source.GetTime();

    // CheckConsistency leaves no setting NaN or infinite: such a stored value becomes the Reset value.
    source.CheckConsistency();
    const auto within = [](float value, float low, float high) { return value >= low && value <= high; };
    FUZZ_CHECK(within(source.GetVolume(), 0, 1));
    FUZZ_CHECK(within(source.GetPitch(), -3, 3));
    FUZZ_CHECK(within(source.GetDopplerLevel(), 0, AudioSource::kMaxDopplerLevel));
    FUZZ_CHECK(source.GetPriority() >= 0 && source.GetPriority() <= AudioSource::kMaxPriority);
    FUZZ_CHECK(std::isfinite(source.GetMinDistance()) && source.GetMinDistance() >= 0);
    FUZZ_CHECK(std::isfinite(source.GetMaxDistance()) && source.GetMaxDistance() >= source.GetMinDistance());
    FUZZ_CHECK(source.GetRolloffCustomCurve().GetKeyCount() > 0);
    FUZZ_CHECK(source.GetPanLevelCustomCurve().GetKeyCount() > 0 && source.GetSpreadCustomCurve().GetKeyCount() > 0 &&
               source.GetReverbZoneMixCustomCurve().GetKeyCount() > 0);
    if (source.GetRolloffCustomCurve().GetKeyCount() == 1)
        FUZZ_CHECK(within(source.GetRolloffCustomCurve().GetKeys()[0].value, 0, 1));
    if (source.GetPanLevelCustomCurve().GetKeyCount() == 1)
        FUZZ_CHECK(within(source.GetSpatialBlend(), 0, 1));
    if (source.GetSpreadCustomCurve().GetKeyCount() == 1)
        FUZZ_CHECK(within(source.GetSpread(), 0, 360));
    if (source.GetReverbZoneMixCustomCurve().GetKeyCount() == 1)
        FUZZ_CHECK(within(source.GetReverbZoneMix(), 0, 1.1f));
}
} // namespace AudioSourceFuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace AudioSourceFuzz;
    InitializeOnce();
    StoredObjectFuzz::ReadBothWays<AudioSource>(data, size, [](AudioSource& source) { Wake(source); });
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
    using namespace AudioSourceFuzz;
    using namespace SerializeFuzzSeeds;
    using namespace StoredObjectFuzz;
    LLVMFuzzerInitialize(&argc, &argv);
    InitializeOnce();
    const std::string folder = argc > 1 ? argv[1] : ".";
    AudioSource* source = Object::Produce<AudioSource>();
    source->SetVolume(0.5f);
    source->SetPitch(-2.0f);
    source->SetPriority(40);
    source->SetMaxDistance(20);
    source->SetMinDistance(2);
    source->SetSpatialBlend(0.5f);
    source->SetSpread(180);
    source->SetOutputAudioMixerGroup(7);
    TypeTree tree;
    Bytes bytes;
    DescribeAndWrite(*source, tree, bytes);
    bool ok = WriteSeed(folder, "seed-source", MakeSeed(tree, bytes));
    ok = WriteSeed(folder, "seed-source-cut-in-half", MakeSeed(tree, Bytes(bytes.begin(), bytes.begin() + bytes.size() / 2))) &&
         ok;
    ok = WriteSeed(folder, "seed-source-swapped", MakeSeed(tree, bytes, {}, 1)) && ok;
    // The older versions: 2 and 3 in the current layout; 1 with its rolloff settings in the place of
    // the doppler level and the distances.
    for (int16_t version : {1, 2, 3})
    {
        TypeTree older(tree);
        older.GetData().m_Nodes[0].m_Version = version;
        if (version == 1)
            ok = RenameStoredField(older, 1, "DopplerLevel", "m_MinVolume") &&
                 RenameStoredField(older, 1, "MinDistance", "m_MaxVolume") &&
                 RenameStoredField(older, 1, "MaxDistance", "m_RolloffFactor") && ok;
        ok = WriteSeed(folder, ("seed-source-version-" + std::to_string(version)).c_str(), MakeSeed(older, bytes)) && ok;
    }
    DestroySingleObject(source);

    // Stored settings that are no finite numbers, as the setters' clamps let them through.
    AudioSource* damaged = Object::Produce<AudioSource>();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    damaged->SetVolume(nan);
    damaged->SetDopplerLevel(nan);
    damaged->SetMaxDistance(std::numeric_limits<float>::infinity());
    damaged->SetMinDistance(nan);
    damaged->GetSpreadCustomCurve().m_Curve[0].value = nan;
    TypeTree damagedTree;
    Bytes damagedBytes;
    DescribeAndWrite(*damaged, damagedTree, damagedBytes);
    ok = WriteSeed(folder, "seed-source-not-finite", MakeSeed(damagedTree, damagedBytes)) && ok;
    DestroySingleObject(damaged);
    return ok ? 0 : 1;
}
#endif
