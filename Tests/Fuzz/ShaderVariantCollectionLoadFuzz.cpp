// Shader variant collections loaded from stored data: the input is a collection's stored fields,
// read by the streamed reader, then warmed on the null device (which draws nothing). Checks that
// nothing crashes, throws or touches freed memory, that the collection ends warm, and that no object
// is left behind.
//
// Input: the stored fields of a ShaderVariantCollection, from m_Name on.
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/GfxDeviceNull/GfxDeviceNull.h"
#include "Startup/EngineStartup.h"
#include "Runtime/Shaders/ShaderVariantCollection.h"
#include "Tests/Fuzz/FuzzSupport.h"
#include "Tests/Fuzz/StoredObjectStreams.h"

namespace ShaderVariantCollectionLoadFuzz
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
} // namespace ShaderVariantCollectionLoadFuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace ShaderVariantCollectionLoadFuzz;
    StartOnce();
    const size_t objectsBefore = GetLiveObjectCount();
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    bytes.assign(data, data + size);
    ShaderVariantCollection* collection =
        Object::Produce<ShaderVariantCollection>(0, kMemShader, ObjectCreationMode::Default);
    collection->Reset();
    StoredObjectStreams::ReadStoredFields(*collection, bytes);
    collection->AwakeFromLoad(AwakeFromLoadMode::Default);
    static GfxDeviceNull s_Device;
    collection->WarmUp(s_Device, false);
    FUZZ_CHECK(collection->IsWarmedUp());
    DestroySingleObject(collection);
    FUZZ_CHECK(GetLiveObjectCount() == objectsBefore);
    return 0;
}

#ifdef QUARN_FUZZ_SEED_WRITER
#include "Tests/Fuzz/SerializeFuzzSeeds.h"


int main(int argc, char** argv)
{
    using namespace ShaderVariantCollectionLoadFuzz;
    using namespace SerializeFuzzSeeds;
    LLVMFuzzerInitialize(&argc, &argv);
    StartOnce();
    const std::string folder = argc > 1 ? argv[1] : ".";
    ShaderVariantCollection* collection =
        Object::Produce<ShaderVariantCollection>(0, kMemShader, ObjectCreationMode::Default);
    collection->Reset();
    bool ok = WriteSeed(folder, "seed-empty", StoredObjectStreams::WriteStoredFields(*collection));
    // A reference to no live shader: warming passes over it.
    const PPtr<Shader> shader(40001);
    collection->SetName("Seed");
    collection->Add(shader, "FOG_LINEAR INSTANCING_ON", 4);
    collection->Add(shader, "", 0);
    const Bytes full = StoredObjectStreams::WriteStoredFields(*collection);
    ok = WriteSeed(folder, "seed-collection", full) && ok;
    ok = WriteSeed(folder, "seed-cut-in-half", Bytes(full.begin(), full.begin() + full.size() / 2)) && ok;
    DestroySingleObject(collection);
    return ok ? 0 : 1;
}
#endif
