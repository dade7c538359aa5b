// The light as stored data: read through the converting reader (with a stored type tree from outside)
// and through the streamed reader on the same bytes, then checked, woken while loose (on no game
// object) and asked for its derived values. Checks that nothing crashes or reads outside the data,
// that the consistency clamps hold for whatever was stored, and that the shared record stays the
// light's own.
//
// Input: the options byte (bit 0: swap bytes), the tree blob's byte count (UInt32, little-endian),
// the blob, the data's byte count (UInt32), the data.
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/LightData/Light.h"
#include "Startup/EngineStartup.h"
#include "Tests/Fuzz/FuzzSupport.h"
#include "Tests/Fuzz/StoredObjectFuzz.h"

#include <cmath>
#include <cstdint>

namespace LightFuzz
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

// NaN passes every clamp unchanged (the culling refuses such lights).
bool AtLeast(float value, float low)
{
    return std::isnan(value) || value >= low;
}

void Wake(Light& light)
{
    light.CheckConsistency();
    light.AwakeFromLoad(AwakeFromLoadMode::DidLoadFromDisk);
    const SharedLightData& d = light.GetLightData();
    FUZZ_CHECK(d.GetRefCount() == 1);
    FUZZ_CHECK(d.m_Type >= 0 && d.m_Type <= 4);
    FUZZ_CHECK(d.m_Lightmapping == 1 || d.m_Lightmapping == 2 || d.m_Lightmapping == 4);
    FUZZ_CHECK(AtLeast(d.m_Range, 0.0f) && AtLeast(d.m_Intensity, 0.0f) && AtLeast(d.m_BounceIntensity, 0.0f));
    FUZZ_CHECK(std::isnan(d.m_SpotAngle) || (d.m_SpotAngle >= 1.0f && d.m_SpotAngle <= 179.0f));
    FUZZ_CHECK(std::isnan(d.m_Shadows.m_Strength) || (d.m_Shadows.m_Strength >= 0.0f && d.m_Shadows.m_Strength <= 1.0f));
    (void)light.GetFinalColor(true);
    (void)light.GetFinalColor(false);
    (void)light.GetRange();
    (void)light.GetCookie();
    light.SetIntensity(light.GetIntensity());
    FUZZ_CHECK(AtLeast(light.GetIntensity(), 0.0f));
}
} // namespace LightFuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace LightFuzz;
    InitializeOnce();
    StoredObjectFuzz::ReadBothWays<Light>(data, size, [](Light& light) { Wake(light); });
    return 0;
}

#ifdef QUARN_FUZZ_SEED_WRITER
#include "Runtime/BaseClasses/Serialize/TypeTree.h"
#include "Tests/Fuzz/SerializeFuzzSeeds.h"

int main(int argc, char** argv)
{
    using namespace LightFuzz;
    using namespace SerializeFuzzSeeds;
    using namespace StoredObjectFuzz;
    LLVMFuzzerInitialize(&argc, &argv);
    InitializeOnce();
    const std::string folder = argc > 1 ? argv[1] : ".";
    Light* light = Object::Produce<Light>();
    light->Reset();
    light->SetType(LightType::kSpot);
    light->SetIntensity(2.0f);
    light->SetRange(8.0f);
    light->SetSpotAngle(50.0f);
    light->SetShadowType(1);
    light->SetColorTemperature(3000.0f, true);
    TypeTree tree;
    Bytes bytes;
    DescribeAndWrite(*light, tree, bytes);
    bool ok = WriteSeed(folder, "seed-spot", MakeSeed(tree, bytes));
    ok = WriteSeed(folder, "seed-spot-cut-in-half", MakeSeed(tree, Bytes(bytes.begin(), bytes.begin() + bytes.size() / 2))) &&
         ok;
    ok = WriteSeed(folder, "seed-spot-swapped", MakeSeed(tree, bytes, {}, 1)) && ok;
    DestroySingleObject(light);
    return ok ? 0 : 1;
}
#endif
