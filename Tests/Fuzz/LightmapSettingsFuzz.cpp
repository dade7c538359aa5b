// Lightmap settings loaded from stored data: the input is a LightmapSettings object's stored fields,
// read by the streamed reader and, with the class's own layout, by the converting reader, then the
// awake that fills the shared record's texture IDs. Checks that nothing crashes or touches freed
// memory, that the lightmap list stays within its limit with one texture-ID entry per lightmap, that
// a snapshot taken before a change keeps its values, and that no object is left behind.
//
// Input: the stored fields of a LightmapSettings, from m_EnlightenSceneMapping on.
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Graphics/LightmapSettings.h"
#include "Startup/EngineStartup.h"
#include "Runtime/BaseClasses/Serialize/SerializationCaching/MemoryCacheReader.h"
#include "Runtime/BaseClasses/Serialize/Tests/ObjectTransferTestSupport.h"
#include "Runtime/BaseClasses/Serialize/TransferFunctions/StreamedBinaryRead.h"
#include "Tests/Fuzz/FuzzSupport.h"

namespace LightmapSettingsFuzz
{
void StartOnce()
{
    static bool s_Started = false;
    if (s_Started)
        return;
    s_Started = true;
    RunStartup(StartupStage::ObjectModel);
    GetMessageHandler().ResolveCallbacks();
}

void CheckLoaded(LightmapSettings& settings)
{
    settings.AwakeFromLoad(AwakeFromLoadMode::Default);
    const SharedLightmapSettingsData& shared = settings.GetSharedData();
    FUZZ_CHECK(settings.GetLightmaps().size() <= static_cast<size_t>(LightmapSettings::kMaxLightmaps));
    FUZZ_CHECK(shared.m_LightmapTextures.size() == settings.GetLightmaps().size());
    FUZZ_CHECK(shared.GetRefCount() == 1);
    SharedLightmapSettingsData* held = settings.AcquireSharedData();
    const int32_t mode = held->m_LightmapsMode;
    settings.SetLightmapsMode(mode + 1);
    FUZZ_CHECK(held->m_LightmapsMode == mode);
    LightmapSettings::ReleaseSharedData(held);
}
} // namespace LightmapSettingsFuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace LightmapSettingsFuzz;
    StartOnce();
    const size_t objectsBefore = GetLiveObjectCount();
    ByteBuffer bytes(kMemTempAlloc);
    bytes.assign(data, data + size);

    LightmapSettings* streamed = Object::Produce<LightmapSettings>(0, kMemBaseObject, ObjectCreationMode::Default);
    streamed->Reset();
    ReadObject(*streamed, bytes);
    CheckLoaded(*streamed);

    LightmapSettings* safe = Object::Produce<LightmapSettings>(0, kMemBaseObject, ObjectCreationMode::Default);
    safe->Reset();
    TypeTree tree(kMemTempAlloc);
    GenerateObjectTree(*safe, tree);
    SafeReadObject(*safe, tree, bytes);
    CheckLoaded(*safe);

    DestroySingleObject(streamed);
    DestroySingleObject(safe);
    FUZZ_CHECK(GetLiveObjectCount() == objectsBefore);
    return 0;
}

#ifdef QUARN_FUZZ_SEED_WRITER
#include "Tests/Fuzz/SerializeFuzzSeeds.h"

int main(int argc, char** argv)
{
    using namespace LightmapSettingsFuzz;
    using namespace SerializeFuzzSeeds;
    LLVMFuzzerInitialize(&argc, &argv);
    StartOnce();
    const std::string folder = argc > 1 ? argv[1] : ".";
    LightmapSettings* settings = Object::Produce<LightmapSettings>(0, kMemBaseObject, ObjectCreationMode::Default);
    settings->Reset();
    ByteBuffer bytes(kMemTempAlloc);
    WriteObject(*settings, bytes);
    bool ok = WriteSeed(folder, "seed-empty", Bytes(bytes.begin(), bytes.end()));
    LightmapData lightmaps[3];
    lightmaps[1].m_ShadowMask.SetInstanceID(12);
    settings->SetLightmaps(lightmaps, 3);
    settings->SetLightmapsMode(0);
    settings->SetUseShadowmask(false);
    settings->GetGISettings().m_EnvironmentLightingMode = 1;
    settings->GetGISettings().m_BounceScale = 2.5f;
    bytes.clear();
    WriteObject(*settings, bytes);
    const Bytes full(bytes.begin(), bytes.end());
    ok = WriteSeed(folder, "seed-lightmaps", full) && ok;
    ok = WriteSeed(folder, "seed-cut-in-half", Bytes(full.begin(), full.begin() + full.size() / 2)) && ok;
    DestroySingleObject(settings);
    return ok ? 0 : 1;
}
#endif
