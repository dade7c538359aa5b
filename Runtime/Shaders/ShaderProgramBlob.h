#pragma once
// The program blob of a shader: one LZ4 raw block per shader-compiler platform, of which only the
// running device's platform is decompressed and kept; the kept blob is a table of entries, one per
// compiled program variant, each parsed on demand into a SerializedSubProgram record that carries
// the program code, its keywords, vertex channel bindings, constant buffers and resource bindings.
//
// Threads: the blob step runs on the thread reading the shader; entries are parsed on the main
// thread while the runtime shader is built (keywords go through the maps' own locks).
#include "Runtime/Allocator/MemLabelId.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstddef>
#include <cstdint>

// Shader-compiler platform codes that this system meets.
enum ShaderCompilerPlatform : uint32_t
{
    kShaderCompPlatformD3D11 = 4,
    kShaderCompPlatformGLES20 = 5,
    kShaderCompPlatformGLES3Plus = 9,
    kShaderCompPlatformPS4 = 11,
    kShaderCompPlatformXboxOne = 12,
    kShaderCompPlatformMetal = 14,
    kShaderCompPlatformOpenGLCore = 15,
    kShaderCompPlatformVulkan = 18,
    kShaderCompPlatformSwitch = 19,
    kShaderCompPlatformXboxOneD3D12 = 20,
    kShaderCompPlatformNone = 21,
};

// Entry stamps: the oldest readable one and those after which a later layout applies.
constexpr uint32_t kShaderBlobMinimumStamp = 201609010u;
constexpr uint32_t kShaderBlobStructsAfterStamp = 201703279u;
constexpr uint32_t kShaderBlobTextureWordAfterStamp = 201708219u;
constexpr uint32_t kShaderBlobTextureBitsAfterStamp = 201802149u;
constexpr uint32_t kShaderBlobLocalKeywordsAfterStamp = 201806139u;
// The decompressor refuses chunks longer than this.
constexpr uint32_t kShaderBlobMaximumChunkLength = 0x7FFFFFFEu;

// Kinds of an entry's binding records.
enum class ShaderBlobBindingKind : uint32_t
{
    Texture = 0,
    ConstantBuffer = 1,
    Buffer = 2,
    UAV = 3,
    Sampler = 4,
};

// A 32-bit enumeration stored as one signed byte.
template <class TransferFunction> void TransferAsSInt8(TransferFunction& transfer, int32_t& value, const char* name)
{
    int8_t stored = static_cast<int8_t>(value);
    transfer.Transfer(stored, name);
    if constexpr (TransferFunction::IsReadingAny())
        value = stored;
}

#define QUARN_SHADER_RECORD(Name)                                                                                  \
    static const char* GetTypeString() { return Name; }                                                            \
    static constexpr bool kMayHoldReferences = false;

struct ShaderBindChannel
{
    int32_t source = 0;
    int32_t target = -1;

    QUARN_SHADER_RECORD("ShaderBindChannel")
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        TransferAsSInt8(transfer, source, "source");
        TransferAsSInt8(transfer, target, "target");
    }
};

// What vector and matrix parameters share.
struct SerializedValueParameter
{
    core::string name;
    int32_t nameIndex = -1;
    int32_t index = 0;
    int32_t arraySize = 0;
    int32_t type = 0;
};

struct SerializedVectorParameter : SerializedValueParameter
{
    int32_t dim = 0;

    QUARN_SHADER_RECORD("VectorParameter")
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(nameIndex, "m_NameIndex");
        transfer.Transfer(index, "m_Index");
        transfer.Transfer(arraySize, "m_ArraySize");
        TransferAsSInt8(transfer, type, "m_Type");
        TransferAsSInt8(transfer, dim, "m_Dim");
        transfer.Align();
    }
};

struct SerializedMatrixParameter : SerializedValueParameter
{
    int32_t rowCount = 0;

    QUARN_SHADER_RECORD("MatrixParameter")
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(nameIndex, "m_NameIndex");
        transfer.Transfer(index, "m_Index");
        transfer.Transfer(arraySize, "m_ArraySize");
        TransferAsSInt8(transfer, type, "m_Type");
        TransferAsSInt8(transfer, rowCount, "m_RowCount");
        transfer.Align();
    }
};

struct SerializedTextureParameter
{
    core::string name;
    int32_t nameIndex = -1;
    int32_t index = 0;
    int32_t samplerIndex = 0;
    bool multiSampled = false;
    int32_t dim = 0;

    QUARN_SHADER_RECORD("TextureParameter")
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(nameIndex, "m_NameIndex");
        transfer.Transfer(index, "m_Index");
        transfer.Transfer(samplerIndex, "m_SamplerIndex");
        transfer.Transfer(multiSampled, "m_MultiSampled");
        TransferAsSInt8(transfer, dim, "m_Dim");
        transfer.Align();
    }
};

struct SerializedBufferBinding
{
    core::string name;
    int32_t nameIndex = -1;
    int32_t index = 0;

    QUARN_SHADER_RECORD("BufferBinding")
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(nameIndex, "m_NameIndex");
        transfer.Transfer(index, "m_Index");
    }
};

struct SerializedUAVParameter
{
    core::string name;
    int32_t nameIndex = -1;
    int32_t index = 0;
    int32_t originalIndex = 0;

    QUARN_SHADER_RECORD("UAVParameter")
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(nameIndex, "m_NameIndex");
        transfer.Transfer(index, "m_Index");
        transfer.Transfer(originalIndex, "m_OriginalIndex");
    }
};

struct SerializedSamplerParameter
{
    uint32_t sampler = 0;
    int32_t bindPoint = 0;

    QUARN_SHADER_RECORD("SamplerParameter")
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(sampler, "sampler");
        transfer.Transfer(bindPoint, "bindPoint");
    }
};

struct SerializedStructParameter
{
    core::string name;
    int32_t nameIndex = -1;
    int32_t index = 0;
    int32_t arraySize = 0;
    int32_t structSize = 0;
    dynamic_array<SerializedVectorParameter> vectorMembers{kMemShader};
    dynamic_array<SerializedMatrixParameter> matrixMembers{kMemShader};

    QUARN_SHADER_RECORD("StructParameter")
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(nameIndex, "m_NameIndex");
        transfer.Transfer(index, "m_Index");
        transfer.Transfer(arraySize, "m_ArraySize");
        transfer.Transfer(structSize, "m_StructSize");
        transfer.Transfer(vectorMembers, "m_VectorMembers");
        transfer.Transfer(matrixMembers, "m_MatrixMembers");
    }
};

struct SerializedConstantBuffer
{
    core::string name;
    int32_t nameIndex = -1;
    int32_t size = 0;
    dynamic_array<SerializedMatrixParameter> matrixParams{kMemShader};
    dynamic_array<SerializedVectorParameter> vectorParams{kMemShader};
    dynamic_array<SerializedStructParameter> structParams{kMemShader};

    QUARN_SHADER_RECORD("ConstantBuffer")
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(nameIndex, "m_NameIndex");
        transfer.Transfer(matrixParams, "m_MatrixParams");
        transfer.Transfer(vectorParams, "m_VectorParams");
        transfer.Transfer(structParams, "m_StructParams");
        transfer.Transfer(size, "m_Size");
    }
};

// The vertex input bindings of a sub-program as one stored record.
struct ParserBindChannelsRef
{
    dynamic_array<ShaderBindChannel>& channels;
    uint32_t& sourceMap;

    QUARN_SHADER_RECORD("ParserBindChannels")
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(channels, "m_Channels");
        transfer.Align();
        transfer.Transfer(sourceMap, "m_SourceMap");
    }
};

// One compiled program variant as stored (record version 3); from a blob entry, its names are the
// entry's strings and it carries its code. Keyword index lists index the pass's name table.
struct SerializedSubProgram
{
    uint32_t blobIndex = 0xFFFFFFFFu;
    dynamic_array<ShaderBindChannel> channels{kMemShader};
    uint32_t sourceMap = 0;
    ShaderKeywordSet keywords;
    int32_t shaderHardwareTier = 3;
    int32_t gpuProgramType = 0;
    dynamic_array<uint8_t> programCode{kMemShader};
    dynamic_array<SerializedVectorParameter> vectorParams{kMemShader};
    dynamic_array<SerializedMatrixParameter> matrixParams{kMemShader};
    dynamic_array<SerializedTextureParameter> textureParams{kMemShader};
    dynamic_array<SerializedBufferBinding> bufferParams{kMemShader};
    dynamic_array<SerializedConstantBuffer> constantBuffers{kMemShader};
    dynamic_array<SerializedBufferBinding> constantBufferBindings{kMemShader};
    dynamic_array<SerializedUAVParameter> uavParams{kMemShader};
    dynamic_array<SerializedSamplerParameter> samplers{kMemShader};
    dynamic_array<uint16_t> globalKeywordIndices{kMemShader};
    dynamic_array<uint16_t> localKeywordIndices{kMemShader};
    int32_t shaderRequirements = 0;

    QUARN_SHADER_RECORD("SerializedSubProgram")
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(3);
        transfer.Transfer(blobIndex, "m_BlobIndex");
        ParserBindChannelsRef bindings{channels, sourceMap};
        transfer.Transfer(bindings, "m_Channels");
        bool readOldKeywords = false;
        if constexpr (TransferFunction::IsSafeReading())
            readOldKeywords = transfer.IsVersionAtMost(2);
        if (readOldKeywords)
        {
            transfer.Transfer(globalKeywordIndices, "m_KeywordIndices");
        }
        else
        {
            transfer.Transfer(globalKeywordIndices, "m_GlobalKeywordIndices");
            transfer.Transfer(localKeywordIndices, "m_LocalKeywordIndices");
        }
        TransferAsSInt8(transfer, shaderHardwareTier, "m_ShaderHardwareTier");
        TransferAsSInt8(transfer, gpuProgramType, "m_GpuProgramType");
        transfer.Align();
        transfer.Transfer(vectorParams, "m_VectorParams");
        transfer.Transfer(matrixParams, "m_MatrixParams");
        transfer.Transfer(textureParams, "m_TextureParams");
        transfer.Transfer(bufferParams, "m_BufferParams");
        transfer.Transfer(constantBuffers, "m_ConstantBuffers");
        transfer.Transfer(constantBufferBindings, "m_ConstantBufferBindings");
        transfer.Transfer(uavParams, "m_UAVParams");
        transfer.Transfer(samplers, "m_Samplers");
        transfer.Transfer(shaderRequirements, "m_ShaderRequirements");
    }
};
#undef QUARN_SHADER_RECORD

// The five per-platform arrays of a stored shader (the compressed ones live for one read).
struct ShaderPlatformBlobs
{
    dynamic_array<uint32_t> platforms{kMemTempAlloc};
    dynamic_array<uint32_t> offsets{kMemTempAlloc};
    dynamic_array<uint32_t> compressedLengths{kMemTempAlloc};
    dynamic_array<uint32_t> decompressedLengths{kMemTempAlloc};
    dynamic_array<uint8_t> compressedBlob{kMemTempAlloc};
};

// The platform a device of the given renderer code compiles for; kShaderCompPlatformNone when none.
uint32_t GetShaderCompilerPlatform(int32_t rendererCode);

// The position in `platforms` to decompress for a device of `rendererCode`: 0 on the null device;
// otherwise the first position holding the device's platform, or 0 after an error naming it.
uint32_t ChooseShaderPlatformPosition(const dynamic_array<uint32_t>& platforms, int32_t rendererCode);

// Decompresses the chunk chosen for `rendererCode` into `blob`. Nothing when `platforms` is empty,
// the arrays are short, a length is 0 or the chunk lies outside the compressed bytes (the blob keeps
// what it held). A chunk that fails to decode or decodes to another length than stored is refused
// with an error and leaves `blob` empty, so no program of it is ever parsed. True when a chunk was kept.
bool DecompressShaderPlatformBlob(const ShaderPlatformBlobs& blobs, int32_t rendererCode, dynamic_array<uint8_t>& blob);

// The entry `index` of a decompressed blob: true with its first byte and length, or false (null, 0)
// when the blob is empty, the index is not below the entry count or the entry reaches past the blob.
bool GetShaderProgramBlobEntry(const uint8_t* blob, size_t blobSize, uint32_t index, const uint8_t*& entry,
                               size_t& entryLength);

// An entry's GPU program type; 0 when it is shorter than 8 bytes or its stamp is too old.
int32_t GetGpuProgramTypeFromBlob(const uint8_t* entry, size_t entryLength);

// The sub-program an entry stores, or null when the entry cannot be read. Keyword names are created
// in `globalKeywords` and, for entries that carry them, `localKeywords`. `codeOffset` (when given)
// receives where the code bytes start in the entry. The caller destroys the record with
// QUARN_DELETE(record, kMemShader).
SerializedSubProgram* ParseShaderProgramBlobEntry(const uint8_t* entry, size_t entryLength,
                                                  ShaderKeywordMap& globalKeywords, ShaderKeywordMap& localKeywords,
                                                  size_t* codeOffset);
