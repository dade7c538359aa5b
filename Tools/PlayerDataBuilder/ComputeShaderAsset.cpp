/*
 * Turns kernel texts into one variant of a compute shader and streams the shader into bytes. The
 * texts are stored as they are, apart from a search for their group sizes, and the order of the
 * given list becomes the kernel order of the variant. Each call appends another variant, so all of
 * them must be added before the shader's data is written.
 */
#include "Tools/PlayerDataBuilder/ComputeShaderAsset.h"

#include "Runtime/BaseClasses/Serialize/SerializationCaching/MemoryCacheWriter.h"
#include "Runtime/BaseClasses/Serialize/TransferFunctions/StreamedBinaryWrite.h"
#include "Runtime/Shaders/ComputeShader.h"
#include "Runtime/Shaders/FastPropertyName.h"

#include <regex>

namespace ComputeShaderAssetCpp
{
// The local_size_x/y/z of the text's input layout; 1 for an axis it does not name.
void ReadGroupSize(const std::string& text, uint32_t (&size)[3])
{
    static const char* const kAxes[3] = {"local_size_x", "local_size_y", "local_size_z"};
    for (int axis = 0; axis < 3; ++axis)
    {
        size[axis] = 1;
        // The first match anywhere in the text counts, and the size must be written in digits:
        // "local_size_x = 64" gives 64 for axis 0.
        const std::regex pattern(std::string(kAxes[axis]) + "\\s*=\\s*([0-9]+)");
        std::smatch match;
        if (std::regex_search(text, match, pattern))
            size[axis] = static_cast<uint32_t>(std::stoul(match[1].str()));
    }
}
} // namespace ComputeShaderAssetCpp

void AddGlslComputeVariant(ComputeShader& shader, const std::vector<ComputeKernelSource>& kernels, int32_t renderer,
                           int32_t level)
{
    ComputeShaderVariant variant;
    variant.targetRenderer = renderer;
    variant.targetLevel = level;
    variant.resourcesResolved = false;
    for (const ComputeKernelSource& source : kernels)
    {
        ComputeShaderKernel kernel;
        kernel.name = FastPropertyName(source.name.c_str()).index;
        kernel.code.assign(source.glsl.begin(), source.glsl.end());
        ComputeShaderAssetCpp::ReadGroupSize(source.glsl, kernel.threadGroupSize);
        variant.kernels.push_back(std::move(kernel));
    }
    shader.GetVariants().push_back(std::move(variant));
}

dynamic_array<uint8_t> WriteComputeShaderData(ComputeShader& shader)
{
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    StreamedBinaryWrite write;
    MemoryCacheWriter sink(bytes);
    write.GetCachedWriter().InitWrite(sink);
    shader.TransferWrite(write);
    // Finishes the cached write before the bytes are handed back, as the sink fills this same
    // array.
    write.GetCachedWriter().CompleteWriting();
    return bytes;
}
