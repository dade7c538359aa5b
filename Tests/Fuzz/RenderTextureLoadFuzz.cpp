// Render textures as stored data (class version 3, or older through the converting reader with a
// stored tree from outside): read through both readers on the same bytes, awakened, then created
// on the null device and released. Checks that nothing crashes or reads outside the data, that
// after waking the descriptor's sizes, volume depth and sample count are in range, that creation
// either fails leaving no surface or makes a colour and a depth surface, and that release leaves
// none.
//
// Input: options byte (bit 0: swap bytes), the tree blob's byte count (UInt32, little-endian), the
// blob, the data's byte count (UInt32), the data.
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/NullDeviceCaps.h"
#include "Runtime/GfxDeviceNull/GfxDeviceNull.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Startup/EngineStartup.h"
#include "Tests/Fuzz/FuzzSupport.h"
#include "Tests/Fuzz/StoredObjectFuzz.h"

namespace RenderTextureLoadFuzz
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
    // Surfaces of the null device are plain records: keep the fuzzer's sizes small.
    GetGraphicsCaps().m_RenderTextures.maxSize = 256;
}

void LoadCreateRelease(RenderTexture& texture)
{
    texture.AwakeFromLoad(AwakeFromLoadMode::DidLoadFromDisk);
    const RenderTextureDescriptor& d = texture.GetRenderTextureDesc();
    FUZZ_CHECK(d.width >= 1 && d.height >= 1 && d.volumeDepth >= 1);
    FUZZ_CHECK(d.antiAliasing >= 1 && d.antiAliasing <= 32);
    if (d.volumeDepth <= 16)
    {
        if (texture.Create())
            FUZZ_CHECK(texture.GetColorSurface().IsValid() && texture.GetDepthSurface().IsValid());
        else
            FUZZ_CHECK(!texture.IsCreated());
    }
    texture.Release();
    FUZZ_CHECK(!texture.IsCreated() && texture.GetMemorySize() == 0);
}
} // namespace RenderTextureLoadFuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace RenderTextureLoadFuzz;
    InitializeOnce();
    if (size < 1)
        return 0;
    const size_t objectsBefore = GetLiveObjectCount();
    StoredObjectFuzz::StoredInput stored;
    StoredObjectFuzz::TakeStoredInput(data, size, stored);

    RenderTexture* streamed = Object::Produce<RenderTexture>();
    streamed->Reset();
    StoredObjectFuzz::StreamedReadInto(*streamed, stored);
    LoadCreateRelease(*streamed);
    DestroySingleObject(streamed);

    RenderTexture* converted = Object::Produce<RenderTexture>();
    converted->Reset();
    StoredObjectFuzz::SafeReadInto(*converted, stored);
    LoadCreateRelease(*converted);
    DestroySingleObject(converted);
    FUZZ_CHECK(GetLiveObjectCount() == objectsBefore);
    return 0;
}

#ifdef QUARN_FUZZ_SEED_WRITER
#include "Runtime/BaseClasses/Serialize/TypeTree.h"
#include "Tests/Fuzz/SerializeFuzzSeeds.h"

int main(int argc, char** argv)
{
    using namespace RenderTextureLoadFuzz;
    using namespace SerializeFuzzSeeds;
    using namespace StoredObjectFuzz;
    LLVMFuzzerInitialize(&argc, &argv);
    InitializeOnce();
    const std::string folder = argc > 1 ? argv[1] : ".";
    RenderTexture* texture = Object::Produce<RenderTexture>();
    texture->Reset();
    RenderTextureDescriptor desc;
    desc.width = 64;
    desc.height = 32;
    desc.antiAliasing = 2;
    desc.flags |= kRTFlagMipMap;
    texture->SetRenderTextureDesc(desc);
    TypeTree tree;
    Bytes stored;
    DescribeAndWrite(*texture, tree, stored);
    bool ok = WriteSeed(folder, "seed-rgba8-depth24", MakeSeed(tree, stored));
    ok = WriteSeed(folder, "seed-cut-in-half", MakeSeed(tree, Bytes(stored.begin(), stored.begin() + stored.size() / 2))) &&
         ok;
    ok = WriteSeed(folder, "seed-swapped", MakeSeed(tree, stored, {}, 1)) && ok;
    // The same bytes described as version 1: the colour format is read as an old render-texture format.
    TypeTree older(tree);
    older.GetData().m_Nodes[0].m_Version = 1;
    ok = WriteSeed(folder, "seed-version-1", MakeSeed(older, stored)) && ok;
    DestroySingleObject(texture);
    return ok ? 0 : 1;
}
#endif
