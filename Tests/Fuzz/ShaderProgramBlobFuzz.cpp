// Shader program blobs as shader data stores them: an LZ4 chunk with its stored length, the entry
// table of a decompressed blob, and each entry as the parser reads it. Checks that no read leaves
// the input (the sanitizers), that a refused chunk leaves nothing to parse, that every entry found
// lies inside the blob, that the parser agrees with the type peek and that the code it reports lies
// inside its entry.
//
// Input: a mode byte; mode 0: the rest is one entry; mode 1: the rest is a decompressed blob;
// mode 2: a 32-bit stored length, then an LZ4 block holding a blob.
#include "Tests/Fuzz/FuzzSupport.h"

#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/Shaders/ShaderProgramBlob.h"

#include <cstring>

namespace
{
constexpr uint32_t kMaxEntriesPerInput = 64;

void CheckEntry(const uint8_t* entry, size_t length)
{
    ShaderKeywordMap global(0, kShaderGlobalKeywordCount);
    ShaderLocalKeywordMap local;
    size_t codeOffset = 0;
    SerializedSubProgram* program = ParseShaderProgramBlobEntry(entry, length, global, local, &codeOffset);
    const int32_t type = GetGpuProgramTypeFromBlob(entry, length);
    if (program == nullptr)
        return;
    FUZZ_CHECK(length >= 8);
    FUZZ_CHECK(program->gpuProgramType == type);
    FUZZ_CHECK(codeOffset + program->programCode.size() <= length);
    FUZZ_CHECK(program->programCode.empty() ||
               std::memcmp(program->programCode.data(), entry + codeOffset, program->programCode.size()) == 0);
    QUARN_DELETE(program, kMemShader);
}

void CheckBlob(const uint8_t* blob, size_t size)
{
    for (uint32_t index = 0; index < kMaxEntriesPerInput; ++index)
    {
        const uint8_t* entry = nullptr;
        size_t length = 0;
        if (!GetShaderProgramBlobEntry(blob, size, index, entry, length))
        {
            FUZZ_CHECK(entry == nullptr && length == 0);
            continue;
        }
        FUZZ_CHECK(entry >= blob && entry + length <= blob + size);
        CheckEntry(entry, length);
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInput input(data, size);
    const uint8_t mode = input.Byte() % 3;
    if (mode == 2)
    {
        const uint32_t storedLength = input.U32() & 0xFFFFF; // keeps one input's room modest
        const std::string packed = input.Rest();
        ShaderPlatformBlobs blobs;
        blobs.platforms.push_back(kShaderCompPlatformGLES3Plus);
        blobs.offsets.push_back(0);
        blobs.compressedLengths.push_back(static_cast<uint32_t>(packed.size()));
        blobs.decompressedLengths.push_back(storedLength);
        blobs.compressedBlob.assign(packed.begin(), packed.end());
        dynamic_array<uint8_t> blob{kMemShader};
        const bool kept = DecompressShaderPlatformBlob(blobs, kGfxRendererOpenGLES3, blob);
        FUZZ_CHECK(kept == (blob.size() == storedLength && storedLength != 0));
        if (kept)
            CheckBlob(blob.data(), blob.size());
        return 0;
    }
    const std::string rest = input.Rest();
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(rest.data());
    if (mode == 0)
        CheckEntry(bytes, rest.size());
    else
        CheckBlob(bytes, rest.size());
    return 0;
}
