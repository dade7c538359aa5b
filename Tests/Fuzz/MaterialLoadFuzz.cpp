// Materials loaded from stored data: the input is a material object's stored fields, read by the
// streamed reader, then the awake build of the live sheet from the saved properties (with the error
// shader's form or none). Checks that nothing crashes, throws or touches freed memory, that the
// snapshot ends built, and that no object is left behind.
//
// Input: the stored fields of a Material, from m_Name on.
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Startup/EngineStartup.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderTags.h"
#include "Tests/Fuzz/FuzzSupport.h"
#include "Tests/Fuzz/StoredObjectStreams.h"

namespace MaterialLoadFuzz
{
void StartOnce()
{
    static bool s_Started = false;
    if (s_Started)
        return;
    s_Started = true;
    RunStartup(StartupStage::ObjectModel);
    GetMessageHandler().ResolveCallbacks();
    if (!ShaderTags::IsInitialized())
        ShaderTags::Initialize();
}
} // namespace MaterialLoadFuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace MaterialLoadFuzz;
    StartOnce();
    const size_t objectsBefore = GetLiveObjectCount();
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    bytes.assign(data, data + size);
    Material* material = Object::Produce<Material>(0, kMemMaterial, ObjectCreationMode::Default);
    material->Reset();
    StoredObjectStreams::ReadStoredFields(*material, bytes);
    material->AwakeFromLoad(AwakeFromLoadMode::Default);
    SharedMaterialData* snapshot = material->AcquireSharedMaterialData();
    FUZZ_CHECK(snapshot != nullptr && snapshot->IsBuilt());
    snapshot->Release();
    DestroySingleObject(material);
    FUZZ_CHECK(GetLiveObjectCount() == objectsBefore);
    return 0;
}

#ifdef QUARN_FUZZ_SEED_WRITER
#include "Runtime/Shaders/FastPropertyName.h"
#include "Tests/Fuzz/SerializeFuzzSeeds.h"


int main(int argc, char** argv)
{
    using namespace MaterialLoadFuzz;
    using namespace SerializeFuzzSeeds;
    LLVMFuzzerInitialize(&argc, &argv);
    StartOnce();
    const std::string folder = argc > 1 ? argv[1] : ".";
    Material* material = Object::Produce<Material>(0, kMemMaterial, ObjectCreationMode::Default);
    material->Reset();
    bool ok = WriteSeed(folder, "seed-empty", StoredObjectStreams::WriteStoredFields(*material));
    material->SetName("Seed");
    material->SetShaderKeywords("SEED_A SEED_B");
    material->SetCustomRenderQueue(3000);
    material->SetOverrideTag(ShaderTag("RenderType").id, ShaderTag("Cutout").id);
    QuarnPropertySheet& saved = material->GetSavedPropertiesForWrite();
    saved.m_Floats[FastPropertyName::ToID("_Glossiness")] = 0.5f;
    saved.m_Colors[FastPropertyName::ToID("_Color")] = ColorRGBAf(1.0f, 0.5f, 0.25f, 1.0f);
    QuarnTexEnv env;
    env.m_Offset = Vector2f(0.5f, 0.0f);
    saved.m_TexEnvs[FastPropertyName::ToID("_MainTex")] = env;
    const Bytes full = StoredObjectStreams::WriteStoredFields(*material);
    ok = WriteSeed(folder, "seed-material", full) && ok;
    ok = WriteSeed(folder, "seed-cut-in-half", Bytes(full.begin(), full.begin() + full.size() / 2)) && ok;
    DestroySingleObject(material);
    return ok ? 0 : 1;
}
#endif
