// The quality settings as stored data: the quality levels read through the converting reader (with a
// stored type tree from outside, older forms included) and through the streamed reader on the same
// bytes, then checked for consistency and driven by a script of level switches and setters. Checks
// that nothing crashes, hangs or reads outside the data; that a read never leaves the list empty or
// the current index outside it; that the streamed reader never makes more levels than the data
// could hold; and that after the consistency check every level lies in its ranges.
//
// Input: options byte (bit 0: swap bytes), the tree blob's byte count (UInt32, little-endian), the
// blob, the data's byte count (UInt32), the data, then the operation script to the end.
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Startup/EngineStartup.h"
#include "Runtime/Graphics/QualitySettings.h"
#include "Runtime/BaseClasses/Serialize/TypeTree.h"
#include "Tests/Fuzz/FuzzSupport.h"
#include "Tests/Fuzz/StoredObjectFuzz.h"

#include <cstdint>
#include <cstring>

namespace QualitySettingsFuzz
{
// The smallest stored level: an empty name and the fixed fields.
constexpr size_t kMinimumLevelBytes = 124;

void InitializeOnce()
{
    static bool s_Initialized = false;
    if (s_Initialized)
        return;
    s_Initialized = true;
    RunStartup(StartupStage::ObjectModel);
    InitializeSafeBinaryReadConversions();
}

void CheckUsable(const QualitySettings& settings)
{
    FUZZ_CHECK(settings.GetLevelCount() >= 1);
    FUZZ_CHECK(settings.GetCurrentIndex() >= 0 && settings.GetCurrentIndex() < settings.GetLevelCount());
}

void CheckRanges(const QualitySettings& settings)
{
    CheckUsable(settings);
    for (const QualitySetting& level : settings.GetLevels())
    {
        FUZZ_CHECK(level.pixelLightCount >= 0);
        FUZZ_CHECK(level.shadows >= 0 && level.shadows <= 2);
        FUZZ_CHECK(level.shadowResolution >= 0 && level.shadowResolution <= 3);
        FUZZ_CHECK(level.shadowProjection == 0 || level.shadowProjection == 1);
        FUZZ_CHECK(level.shadowCascades == 1 || level.shadowCascades == 2 || level.shadowCascades == 4);
        FUZZ_CHECK(level.skinWeights == 0 || level.skinWeights == 1 || level.skinWeights == 2 ||
                   level.skinWeights == 4 || level.skinWeights == 255);
        FUZZ_CHECK(level.antiAliasing == 0 || level.antiAliasing == 2 || level.antiAliasing == 4 ||
                   level.antiAliasing == 8);
        FUZZ_CHECK(level.vSyncCount >= 0 && level.vSyncCount <= 4);
        FUZZ_CHECK(level.textureQuality >= 0 && level.textureQuality <= 10);
        FUZZ_CHECK(level.lodBias >= 0.01f);
        FUZZ_CHECK(level.maximumLODLevel >= 0 && level.maximumLODLevel <= 7);
        FUZZ_CHECK(level.streamingMipmapsMaxLevelReduction >= 1 && level.streamingMipmapsMaxLevelReduction <= 7);
    }
}

// Level switches without the player preferences (the fuzzer must not write the user's store), and
// the setters of the current level with values from the input.
void RunOperations(QualitySettings& settings, FuzzInput& script)
{
    for (int step = 0; step < 64 && !script.IsEmpty(); ++step)
    {
        const int32_t value = static_cast<int32_t>(script.U32());
        switch (script.Below(8))
        {
        case 0:
        {
            const int32_t previous = settings.GetCurrentIndex();
            settings.SetStoredCurrentIndex(value);
            settings.ApplySettings(previous, script.Bool());
            break;
        }
        case 1:
            settings.SetShadowQuality(value);
            FUZZ_CHECK(settings.GetCurrent().shadows >= 0 && settings.GetCurrent().shadows <= 2);
            break;
        case 2:
            settings.SetShadowResolution(value);
            break;
        case 3:
            settings.SetShadowProjection(value);
            break;
        case 4:
            settings.SetShadowDistance(script.Float());
            break;
        case 5:
            settings.SetAntiAliasing(value);
            break;
        case 6:
            settings.SetVSyncCount(value);
            FUZZ_CHECK(settings.GetCurrent().vSyncCount >= 0 && settings.GetCurrent().vSyncCount <= 4);
            break;
        default:
        {
            dynamic_array<core::string> names(kMemTest);
            settings.GetNames(names);
            FUZZ_CHECK(static_cast<int32_t>(names.size()) == settings.GetLevelCount());
            break;
        }
        }
        CheckUsable(settings);
    }
}
} // namespace QualitySettingsFuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace QualitySettingsFuzz;
    InitializeOnce();
    if (size < 1)
        return 0;
    StoredObjectFuzz::StoredInput stored;
    StoredObjectFuzz::TakeStoredInput(data, size, stored);

    QualitySettings* streamed = Object::Produce<QualitySettings>();
    StoredObjectFuzz::StreamedReadInto(*streamed, stored);
    CheckUsable(*streamed);
    FUZZ_CHECK(streamed->GetLevelCount() == kBuiltinQualityLevelCount ||
               static_cast<size_t>(streamed->GetLevelCount()) <= stored.bytes.size() / kMinimumLevelBytes + 1);
    streamed->CheckConsistency();
    CheckRanges(*streamed);
    DestroySingleObject(streamed);

    QualitySettings* settings = Object::Produce<QualitySettings>();
    StoredObjectFuzz::SafeReadInto(*settings, stored);
    CheckUsable(*settings);
    settings->CheckConsistency();
    CheckRanges(*settings);
    FuzzInput script(stored.rest, stored.restSize);
    RunOperations(*settings, script);
    DestroySingleObject(settings);
    return 0;
}

#ifdef QUARN_FUZZ_SEED_WRITER
#include "Tests/Fuzz/SerializeFuzzSeeds.h"

int main(int argc, char** argv)
{
    using namespace QualitySettingsFuzz;
    using namespace SerializeFuzzSeeds;
    using namespace StoredObjectFuzz;
    LLVMFuzzerInitialize(&argc, &argv);
    InitializeOnce();
    const std::string folder = argc > 1 ? argv[1] : ".";
    QualitySettings* settings = Object::Produce<QualitySettings>();
    dynamic_array<QualitySetting> levels;
    for (int32_t builtin : {1, 2, 3})
        levels.push_back(MakeBuiltinQualityLevel(builtin));
    levels[2].antiAliasing = 4;
    settings->SetLevels(levels);
    settings->SetStoredCurrentIndex(1);
    TypeTree tree;
    Bytes stored;
    DescribeAndWrite(*settings, tree, stored);
    // Operations: switch to level 2 with expensive changes, set anti-aliasing 3, synchronisation 9,
    // shadows 7, then list the names.
    const Bytes operations = {2, 0, 0, 0, 0, 1, 3, 0, 0, 0, 5, 9, 0, 0, 0, 6, 7, 0, 0, 0, 1, 0, 0, 0, 0, 7};
    bool ok = WriteSeed(folder, "seed-three-levels", MakeSeed(tree, stored, operations));
    ok = WriteSeed(folder, "seed-cut-in-half", MakeSeed(tree, Bytes(stored.begin(), stored.begin() + stored.size() / 2),
                                                        operations)) && ok;
    Bytes huge = stored;
    const uint32_t length = 0x7ffffff0u;
    std::memcpy(huge.data() + 8, &length, sizeof(length)); // the first level's name length
    ok = WriteSeed(folder, "seed-huge-name", MakeSeed(tree, huge, operations)) && ok;
    TypeTree older = tree;
    older.GetData().m_Nodes[0].m_Version = 4; // the form with per-platform defaults
    ok = WriteSeed(folder, "seed-version-4", MakeSeed(older, stored, operations)) && ok;
    older.GetData().m_Nodes[0].m_Version = 2; // six named records, no stable fit
    ok = WriteSeed(folder, "seed-version-2", MakeSeed(older, stored, operations)) && ok;
    DestroySingleObject(settings);
    return ok ? 0 : 1;
}
#endif
