// A scene's render settings as stored data: read through the converting reader (with a stored type
// tree from outside, older versions included) and through the streamed reader on the same bytes,
// then checked for consistency, made the active scene's settings and applied, with the ambient
// probe worked out in the mode that was read. Checks that nothing crashes or reads outside the
// data, that after the consistency check every field lies in its range, and that a cut form leaves
// the defaults.
//
// Input: options byte (bit 0: swap bytes), the tree blob's byte count (UInt32, little-endian), the
// blob, the data's byte count (UInt32), the data.
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/LightData/RenderSettings.h"
#include "Startup/EngineStartup.h"
#include "Tests/Fuzz/FuzzSupport.h"
#include "Tests/Fuzz/StoredObjectFuzz.h"

#include <cmath>
#include <cstdint>

namespace RenderSettingsFuzz
{
void InitializeOnce()
{
    static bool s_Initialized = false;
    if (s_Initialized)
        return;
    s_Initialized = true;
    RunStartup(StartupStage::ObjectModel);
    InitializeSafeBinaryReadConversions();
}

bool IsPowerOfTwo(int32_t value)
{
    return value > 0 && (value & (value - 1)) == 0;
}

// NaN passes every clamp unchanged.
bool Within(float value, float low, float high)
{
    return std::isnan(value) || (value >= low && value <= high);
}

void Check(RenderSettings& settings)
{
    settings.CheckConsistency();
    FUZZ_CHECK(Within(settings.GetFogDensity(), 0.0f, 1.0f));
    FUZZ_CHECK(Within(settings.GetHaloStrength(), 0.0f, 1.0f));
    const int32_t resolution = settings.GetDefaultReflectionResolution();
    FUZZ_CHECK(IsPowerOfTwo(resolution) && resolution >= RenderSettings::kMinReflectionResolution &&
               resolution <= RenderSettings::kMaxReflectionResolution);
    FUZZ_CHECK(settings.GetReflectionBounces() >= 1 &&
               settings.GetReflectionBounces() <= RenderSettings::kMaxReflectionBounces);
    const float start = settings.GetLinearFogStart(), end = settings.GetLinearFogEnd();
    FUZZ_CHECK(std::isnan(start) || std::isnan(end) || end >= start);
    // As the active scene's settings: every ambient mode (whatever value was stored) and the fog.
    SetManagerInContext(kRenderSettingsSlot, &settings);
    settings.AwakeFromLoad(AwakeFromLoadMode::Default);
    settings.SetAmbientIntensity(settings.GetAmbientIntensity());
    (void)settings.GetLegacyAmbient();
    (void)settings.GetSun(~uint64_t{0});
    SetManagerInContext(kRenderSettingsSlot, nullptr);
}
} // namespace RenderSettingsFuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace RenderSettingsFuzz;
    InitializeOnce();
    StoredObjectFuzz::ReadBothWays<RenderSettings>(data, size, [](RenderSettings& settings) { Check(settings); });
    return 0;
}

#ifdef QUARN_FUZZ_SEED_WRITER
#include "Runtime/BaseClasses/Serialize/Tests/ObjectTransferTestSupport.h"
#include "Runtime/BaseClasses/Serialize/TypeTree.h"
#include "Tests/Fuzz/SerializeFuzzSeeds.h"

#include <cstring>
#include <limits>

int main(int argc, char** argv)
{
    using namespace RenderSettingsFuzz;
    using namespace SerializeFuzzSeeds;
    using namespace StoredObjectFuzz;
    LLVMFuzzerInitialize(&argc, &argv);
    InitializeOnce();
    const std::string folder = argc > 1 ? argv[1] : ".";
    RenderSettings* settings = Object::Produce<RenderSettings>();
    settings->Reset();
    settings->SetFogEnabled(true);
    settings->SetFogMode(FogMode::kLinear);
    settings->SetLinearFogDistances(4.0f, 4.0f);
    settings->SetAmbientMode(AmbientMode::kTrilight);
    settings->SetAmbientColors(ColorRGBAf(2.0f, 0.5f, 0.25f, 1.0f), ColorRGBAf(0.25f, 0.25f, 0.25f, 1.0f),
                               ColorRGBAf(0.0f, 0.5f, 1.0f, 1.0f));
    settings->SetDefaultReflectionResolution(96);
    settings->SetReflectionBounces(0);
    TypeTree tree;
    Bytes stored;
    DescribeAndWrite(*settings, tree, stored);
    bool ok = WriteSeed(folder, "seed-trilight-linear-fog", MakeSeed(tree, stored));
    ok = WriteSeed(folder, "seed-cut-in-half", MakeSeed(tree, Bytes(stored.begin(), stored.begin() + stored.size() / 2))) &&
         ok;
    // The older forms, with the field names their versions stored.
    TypeTree older = tree;
    older.GetData().m_Nodes[0].m_Version = 7;
    ok = RenameStoredField(older, 1, "m_SubtractiveShadowColor", "m_MixedShadowColor") && ok;
    ok = WriteSeed(folder, "seed-version-7", MakeSeed(older, stored)) && ok;
    older.GetData().m_Nodes[0].m_Version = 5;
    ok = RenameStoredField(older, 1, "m_AmbientIntensity", "m_AmbientSkyboxAmount") && ok;
    ok = WriteSeed(folder, "seed-version-5", MakeSeed(older, stored)) && ok;
    older.GetData().m_Nodes[0].m_Version = 1;
    ok = RenameStoredField(older, 1, "m_AmbientSkyColor", "m_Ambient") && ok;
    ok = WriteSeed(folder, "seed-version-1", MakeSeed(older, stored)) && ok;
    // A trilight sky of NaN red: the cube faces count it as 0.
    settings->SetAmbientColors(ColorRGBAf(std::numeric_limits<float>::quiet_NaN(), 0.5f, 0.25f, 1.0f),
                               ColorRGBAf(0.25f, 0.25f, 0.25f, 1.0f), ColorRGBAf(0.0f, 0.5f, 1.0f, 1.0f));
    TypeTree nanTree;
    Bytes nan;
    DescribeAndWrite(*settings, nanTree, nan);
    ok = WriteSeed(folder, "seed-trilight-nan-sky", MakeSeed(nanTree, nan)) && ok;
    // "m_FogMode" stored as a float.
    TypeTree retyped = tree;
    TypeTreeData& data = retyped.GetData();
    for (TypeTreeNode& node : data.m_Nodes)
        if (node.m_Level == 1 && std::strcmp(TypeTree_GetString(data, node.m_NameStrOffset), "m_FogMode") == 0)
            node.m_TypeStrOffset = TypeTree_InternString(data, "float");
    ok = WriteSeed(folder, "seed-fog-mode-as-float", MakeSeed(retyped, stored)) && ok;
    DestroySingleObject(settings);
    return ok ? 0 : 1;
}
#endif
