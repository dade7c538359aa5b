// Shaders loaded from stored data: the input is a shader object's stored fields, read by the
// streamed reader, then the loading hook and the awake build the runtime form (subshaders, passes,
// stage programs from the program blob's entries, fallbacks by name). Checks that nothing crashes,
// throws or touches freed memory, that the shader ends with a runtime form or the default form, and
// that no object is left behind.
//
// Input: the stored fields of a Shader, from m_Name on.
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Startup/EngineStartup.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderImpl/ShaderImpl.h"
#include "Runtime/Shaders/ShaderTags.h"
#include "Tests/Fuzz/FuzzSupport.h"
#include "Tests/Fuzz/StoredObjectStreams.h"

namespace ShaderLoadFuzz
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
} // namespace ShaderLoadFuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace ShaderLoadFuzz;
    StartOnce();
    const size_t objectsBefore = GetLiveObjectCount();
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    bytes.assign(data, data + size);
    Shader* shader = Object::Produce<Shader>(0, kMemShader, ObjectCreationMode::Default);
    shader->Reset();
    StoredObjectStreams::ReadStoredFields(*shader, bytes);
    shader->PrepareLoadedData();
    shader->AwakeFromLoad(AwakeFromLoadMode::Default);
    FUZZ_CHECK(shader->GetParsedForm() == nullptr);
    FUZZ_CHECK(shader->GetShaderLabShader() == Shader::GetSharedDefaultForm() ||
               shader->GetShaderLabShader()->GetSubShaderCount() > 0);
    Shader::RecheckQueuedShaders();
    DestroySingleObject(shader);
    FUZZ_CHECK(GetLiveObjectCount() == objectsBefore);
    return 0;
}

#ifdef QUARN_FUZZ_SEED_WRITER
#include "Runtime/Shaders/SerializedShaderData.h"
#include "Tests/Fuzz/SerializeFuzzSeeds.h"


int main(int argc, char** argv)
{
    using namespace ShaderLoadFuzz;
    using namespace SerializeFuzzSeeds;
    LLVMFuzzerInitialize(&argc, &argv);
    StartOnce();
    const std::string folder = argc > 1 ? argv[1] : ".";
    Shader* shader = Object::Produce<Shader>(0, kMemShader, ObjectCreationMode::Default);
    shader->Reset();
    bool ok = WriteSeed(folder, "seed-empty", StoredObjectStreams::WriteStoredFields(*shader));

    SerializedShader& form = *shader->GetParsedForm();
    form.m_Name = "Seed/Shader";
    form.m_FallbackName = "Seed/Missing";
    SerializedProperty colour;
    colour.m_Name = "_Color";
    form.m_PropInfo.m_Props.push_back(colour);
    SerializedSubShader subShader;
    subShader.m_Tags.tags[shadertag::Queue.id] = ShaderTag("Transparent+1").id;
    SerializedPass grab;
    grab.m_Type = 2;
    grab.m_Name = "Grab";
    subShader.m_Passes.push_back(grab);
    SerializedPass normal;
    normal.m_State.m_Name = "Main";
    normal.m_ProgramMask = 6;
    for (int32_t slot : {1, 2})
    {
        SerializedSubProgram program;
        program.blobIndex = 0;
        program.gpuProgramType = 4;
        SerializedVectorParameter parameter;
        parameter.name = "_Color";
        program.vectorParams.push_back(parameter);
        normal.programs[slot].m_SubPrograms.push_back(program);
    }
    subShader.m_Passes.push_back(normal);
    SerializedPass use;
    use.m_Type = 1;
    use.m_UseName = "Seed/Shader/GRAB";
    subShader.m_Passes.push_back(use);
    form.m_SubShaders.push_back(subShader);
    form.m_SubShaders.push_back(subShader);
    const Bytes full = StoredObjectStreams::WriteStoredFields(*shader);
    ok = WriteSeed(folder, "seed-shader", full) && ok;
    ok = WriteSeed(folder, "seed-cut-in-half", Bytes(full.begin(), full.begin() + full.size() / 2)) && ok;
    DestroySingleObject(shader);
    return ok ? 0 : 1;
}
#endif
