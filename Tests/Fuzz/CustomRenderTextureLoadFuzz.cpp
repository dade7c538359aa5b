// Custom render textures as stored data, through the streamed and the converting readers on the
// same bytes, then awakened and their update zones built. Checks that nothing crashes or reads
// outside the data, that the zone arrays agree and every batch holds 1 to 16 zones, that the
// texture never depends on itself, and that no object is left behind.
//
// Input: options byte (bit 0: swap bytes), the tree blob's byte count (UInt32, little-endian), the
// blob, the data's byte count (UInt32), the data.
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/NullDeviceCaps.h"
#include "Runtime/GfxDeviceNull/GfxDeviceNull.h"
#include "Runtime/Graphics/CustomRenderTexture.h"
#include "Startup/EngineStartup.h"
#include "Tests/Fuzz/FuzzSupport.h"
#include "Tests/Fuzz/StoredObjectFuzz.h"

namespace CustomRenderTextureLoadFuzz
{
void InitializeOnce()
{
    static bool s_Initialized = false;
    if (s_Initialized)
        return;
    s_Initialized = true;
    RunStartup(StartupStage::ObjectModel);
    GetMessageHandler().ResolveCallbacks();
    InitializeSafeBinaryReadConversions();
    if (GetUncheckedGfxDevice() == nullptr)
        SetGfxDevice(CreateNullGfxDevice(kGfxRendererNull));
    FillNullDeviceCaps(GetGraphicsCaps(), false);
    GetGraphicsCaps().m_RenderTextures.maxSize = 256;
}

// Wrapped copies give at most four zones per stored zone.
constexpr size_t kZoneLimit = 4096;

void Check(CustomRenderTexture& texture)
{
    texture.AwakeFromLoad(AwakeFromLoadMode::DidLoadFromDisk);
    texture.BuildUpdateZones();
    const size_t zones = texture.GetZoneCenters().size();
    FUZZ_CHECK(texture.GetZoneSizesAndRotations().size() == zones);
    FUZZ_CHECK(texture.GetZonePrimitiveIDs().size() == zones);
    size_t batched = 0;
    for (const UpdateZoneBatch& batch : texture.GetZoneBatches())
    {
        FUZZ_CHECK(batch.zoneCount >= 1 && batch.zoneCount <= CustomRenderTexture::kMaxZonesPerBatch);
        batched += static_cast<size_t>(batch.zoneCount);
    }
    FUZZ_CHECK(batched == zones);
    if (zones <= kZoneLimit)
        FUZZ_CHECK(texture.CollectDependencies().count(texture.GetInstanceID()) == 0);
    texture.Release();
}
} // namespace CustomRenderTextureLoadFuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace CustomRenderTextureLoadFuzz;
    InitializeOnce();
    if (size < 1)
        return 0;
    const size_t objectsBefore = GetLiveObjectCount();
    StoredObjectFuzz::ReadBothWays<CustomRenderTexture>(data, size,
                                                        [](CustomRenderTexture& texture) { Check(texture); });
    FUZZ_CHECK(GetLiveObjectCount() == objectsBefore);
    return 0;
}

#ifdef QUARN_FUZZ_SEED_WRITER
#include "Runtime/BaseClasses/Serialize/TypeTree.h"
#include "Tests/Fuzz/SerializeFuzzSeeds.h"

int main(int argc, char** argv)
{
    using namespace CustomRenderTextureLoadFuzz;
    using namespace SerializeFuzzSeeds;
    using namespace StoredObjectFuzz;
    LLVMFuzzerInitialize(&argc, &argv);
    InitializeOnce();
    const std::string folder = argc > 1 ? argv[1] : ".";
    bool ok = true;
    // Twenty zones (two batches, wrapped at the edges) double buffered, and one zone in pixels.
    for (int32_t variant = 0; variant < 2; ++variant)
    {
        CustomRenderTexture* texture = Object::Produce<CustomRenderTexture>();
        texture->Reset();
        dynamic_array<CustomRenderTextureUpdateZone> zones(kMemTempAlloc);
        const int32_t count = variant == 0 ? 20 : 1;
        for (int32_t i = 0; i < count; ++i)
        {
            CustomRenderTextureUpdateZone zone;
            zone.m_Center = Vector3f(0.05f * static_cast<float>(i), 0.5f, 0.0f);
            zone.m_Size = Vector3f(0.2f, 0.2f, 1.0f);
            zone.m_Rotation = 15.0f * static_cast<float>(i);
            zone.m_PassIndex = i % 3 == 0 ? -1 : 1;
            zone.m_SwapBuffersBefore = i == 7;
            zones.push_back(zone);
        }
        texture->SetUpdateZones(zones);
        texture->SetWrapUpdateZones(variant == 0);
        texture->SetDoubleBuffered(variant == 0);
        texture->SetUpdateZoneSpace(variant == 0 ? CustomRenderTextureZoneSpace::Normalized
                                                 : CustomRenderTextureZoneSpace::Pixel);
        TypeTree tree;
        Bytes stored;
        DescribeAndWrite(*texture, tree, stored);
        const std::string name = variant == 0 ? "seed-wrapped-zones" : "seed-pixel-zone";
        ok = WriteSeed(folder, name.c_str(), MakeSeed(tree, stored, {}, 0)) && ok;
        ok = WriteSeed(folder, (name + "-cut").c_str(),
                       MakeSeed(tree, Bytes(stored.begin(), stored.begin() + stored.size() / 2), {}, 0)) &&
             ok;
        ok = WriteSeed(folder, (name + "-swapped").c_str(), MakeSeed(tree, stored, {}, 1)) && ok;
        DestroySingleObject(texture);
    }
    return ok ? 0 : 1;
}
#endif
