// The compute shader as stored data: read through the converting reader (with a stored type tree
// from outside) and through the streamed reader on the same bytes, then walked. Checks that nothing
// crashes or reads outside the data, that every thread-group size keeps three values and that the
// device words of every resource read back unset.
//
// Input: the options byte (bit 0: swap bytes), the tree blob's byte count (UInt32, little-endian),
// the blob, the data's byte count (UInt32), the data.
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Startup/EngineStartup.h"
#include "Runtime/Shaders/ComputeShader.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Tests/Fuzz/FuzzSupport.h"
#include "Tests/Fuzz/StoredObjectFuzz.h"

#include <cstdint>

namespace ComputeShaderLoadFuzz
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

void CheckResources(const dynamic_array<ComputeShaderResource>& resources)
{
    for (const ComputeShaderResource& resource : resources)
    {
        FUZZ_CHECK(resource.counterBinding == -1 && resource.counterOffset == -1);
        (void)FastPropertyName::GetName(resource.name);
        (void)FastPropertyName::GetName(resource.generatedName);
    }
}

void Walk(ComputeShader& shader)
{
    for (const ComputeShaderVariant& variant : shader.GetVariants())
    {
        for (const ComputeShaderKernel& kernel : variant.kernels)
        {
            CheckResources(kernel.cbs);
            CheckResources(kernel.textures);
            CheckResources(kernel.inBuffers);
            CheckResources(kernel.outBuffers);
            (void)FastPropertyName::GetName(kernel.name);
        }
        for (const ComputeShaderCB& buffer : variant.constantBuffers.buffers)
            for (const ComputeShaderParam& param : buffer.params)
                (void)FastPropertyName::GetName(param.name);
    }
}
} // namespace ComputeShaderLoadFuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace ComputeShaderLoadFuzz;
    InitializeOnce();
    StoredObjectFuzz::ReadBothWays<ComputeShader>(data, size, [](ComputeShader& shader) { Walk(shader); });
    return 0;
}

#ifdef QUARN_FUZZ_SEED_WRITER
#include "Runtime/BaseClasses/Serialize/TypeTree.h"
#include "Tests/Fuzz/SerializeFuzzSeeds.h"

#include <cstring>

int main(int argc, char** argv)
{
    using namespace ComputeShaderLoadFuzz;
    using namespace SerializeFuzzSeeds;
    using namespace StoredObjectFuzz;
    LLVMFuzzerInitialize(&argc, &argv);
    InitializeOnce();
    const std::string folder = argc > 1 ? argv[1] : ".";
    ComputeShader* shader = Object::Produce<ComputeShader>();
    shader->SetName("Seed");
    const char* code = "#version 310 es\nlayout(local_size_x = 64) in;\n"
                       "layout(std430, binding = 0) buffer Indices { uint values[]; };\n"
                       "void main() { values[gl_GlobalInvocationID.x] = gl_GlobalInvocationID.x; }\n";
    ComputeShaderVariant variant;
    variant.targetRenderer = 11;
    variant.targetLevel = 3;
    ComputeShaderKernel kernel;
    kernel.name = FastPropertyName("CSMain").index;
    kernel.code.assign(code, code + std::strlen(code));
    kernel.threadGroupSize[0] = 64;
    kernel.threadGroupSize[1] = kernel.threadGroupSize[2] = 1;
    variant.kernels.push_back(std::move(kernel));
    ComputeShaderResource resource;
    resource.name = FastPropertyName("Indices").index;
    resource.generatedName = resource.name;
    resource.bindPoint = 0;
    variant.kernels[0].outBuffers.push_back(resource);
    ComputeShaderCB constants;
    constants.name = FastPropertyName("Params").index;
    constants.byteSize = 16;
    ComputeShaderParam param;
    param.name = FastPropertyName("offset").index;
    param.rowCount = 1;
    param.colCount = 4;
    constants.params.push_back(param);
    variant.constantBuffers.buffers.push_back(constants);
    shader->GetVariants().push_back(std::move(variant));
    TypeTree tree;
    Bytes bytes;
    DescribeAndWrite(*shader, tree, bytes);
    bool ok = WriteSeed(folder, "seed-index-kernel", MakeSeed(tree, bytes));
    ok = WriteSeed(folder, "seed-index-kernel-cut-in-half",
                   MakeSeed(tree, Bytes(bytes.begin(), bytes.begin() + bytes.size() / 2))) &&
         ok;
    ok = WriteSeed(folder, "seed-index-kernel-swapped", MakeSeed(tree, bytes, {}, 1)) && ok;
    DestroySingleObject(shader);
    return ok ? 0 : 1;
}
#endif
