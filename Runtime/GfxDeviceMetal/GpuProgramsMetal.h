#pragma once
// One vertex or fragment stage on the Metal device: the Metal source text and entry name taken from
// a compiled-program blob, functions compiled from them on demand, one per remap key (how a
// fragment program's outputs and inputs map onto the current pass's attachments), and for
// tessellated vertex programs the "patchKernel" function and the blob's tessellation words.
//
// Threads: the thread that drives the device; the function cache has no lock of its own.
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDeviceMetal/MetalCommandContext.h" // kMetalNoRemapKey: the source without remap defines
#include "Runtime/GfxDeviceMetal/MetalPipelineStates.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

class MTLFunction;
class MTLLibrary;

// Blob layouts (little-endian u32 words): with the header (first word 0xF00DCAFE) these nine words,
// the last read only from version 2; the legacy layout is a source offset followed by the
// NUL-terminated entry name. The source runs from its offset to the blob's end.
struct MetalProgramHeader
{
    static constexpr uint32_t kMagic = 0xF00DCAFEu;
    uint32_t magic = kMagic;
    uint32_t entryOffset = 36;
    uint32_t version = 2;
    uint32_t sourceOffset = 0;
    uint32_t partitionMode = 0;
    uint32_t winding = 0;
    uint32_t maxTessellationFactor = 0;
    uint32_t patchesPerThreadgroup = 0;
    uint32_t tessellationBufferIndex = 0;
};
constexpr size_t kMetalProgramHeaderSize = 36;

enum class MetalProgramStage : int32_t
{
    None = 0,
    Vertex = 1,
    Fragment = 2,
};

class GpuProgramMetal : public GpuProgram
{
public:
    static constexpr int32_t kVertexProgramType = 23;

    GpuProgramMetal();
    ~GpuProgramMetal() override;

    // Type 23 makes a vertex program, any other a fragment one. An empty or malformed blob gives an
    // uninitialised program; one whose first function cannot be had is marked not supported.
    static GpuProgramMetal* Create(int32_t programType, const uint8_t* blob, size_t size);
    // Engine-internal shaders: true when the entry function compiled.
    bool InitFromSource(MetalProgramStage stage, const char* source, size_t length, const char* entryName);

    // The function for the remap key, or null (failures are not cached). The program keeps it.
    MTLFunction* GetFunction(uint64_t remapKey);
    MTLFunction* GetPatchKernel() const { return m_PatchKernel; }
    // Asked of the key's vertex program: the key's pipeline, made once (CreateRenderPipelineState,
    // with the device's format sets); a failure stays null. The program keeps the state.
    MTLRenderPipelineState* GetPipelineState(const metal::PipeKey& key, const MetalFormatSets& formatSets);
    size_t GetPipelineCount() const;
    // A tessellated pipeline's input strides, which the tessellated draw sizes its buffers from.
    void SetPatchStrides(uint32_t controlPoint, uint32_t perPatch)
    {
        m_ControlPointStride = controlPoint;
        m_PatchStride = perPatch;
    }
    uint32_t GetControlPointStride() const { return m_ControlPointStride; }
    uint32_t GetPatchStride() const { return m_PatchStride; }

    const MetalProgramHeader& GetHeader() const { return m_Header; }
    MetalProgramStage GetStage() const { return m_Stage; }
    const std::string& GetSource() const { return m_Source; }
    const std::string& GetEntryName() const { return m_EntryName; }
    const std::string& GetLabel() const { return m_Label; }
    uint64_t GetTessellationFactorStepFunction() const { return m_TessellationFactorStepFunction; }
    uint64_t GetPatchType() const { return m_PatchType; }
    int64_t GetPatchControlPointCount() const { return m_PatchControlPointCount; }
    // The vertex channels an engine-internal program reads and the attribute each is fetched at
    // (-1: none); the shader compiler's record gives them to every other program.
    void SetInputChannels(uint32_t channelMask, const int32_t (&attributeIndices)[kShaderChannelCount]);
    // Names the program (and its patch kernel); nothing for a program never initialised.
    void SetName(const char* name);

private:
    void Init(int32_t programType, const char* source, size_t length, const char* entryName);
    void ReadTessellation(const MTLFunction& function, const MTLLibrary& library);

    std::string m_Label;
    MetalProgramHeader m_Header;
    uint64_t m_TessellationFactorStepFunction = 0;
    uint64_t m_PatchType = 0;
    int64_t m_PatchControlPointCount = -1;
    std::string m_Source;
    std::string m_EntryName;
    std::unordered_map<uint64_t, MTLFunction*> m_Functions; // one reference each
    MTLFunction* m_PatchKernel = nullptr;
    MetalProgramStage m_Stage = MetalProgramStage::None;
    metal::PipelineCache m_Pipelines{kMemGfxDevice, true, &metal::ReleasePipelineState};
    uint32_t m_ControlPointStride = 0;
    uint32_t m_PatchStride = 0;
};

// The source compiled for the key: the two remap define lines and a newline before it for any key
// but the no-remap one. Fast math stays on unless the text holds "QUARN_DISABLE_FASTMATH" anywhere.
// Errors and warnings print their description and reason, then the whole source line by line.
MTLLibrary* CompileShaderLibrary(const char* source, size_t length, uint64_t remapKey);
std::string MakeRemapDefines(uint64_t remapKey);
// The library's function of the name, or null with "Metal: Failed to get shader entry point".
MTLFunction* GetShaderEntryPoint(const MTLLibrary& library, const char* name);

// Constant-buffer value types of parameter records.
enum class MetalConstantType : int32_t
{
    Float = 0,
    Int = 1,
    Bool = 2,
    Half = 3,
    Short = 4,
};
// The bytes that n floats of a parameter become in a constant buffer: floats as they are, bools as
// one byte (1 unless 0.0), halves rounded to nearest, shorts and ints truncated towards zero.
void ConvertConstantValues(MetalConstantType type, const float* values, size_t count, std::vector<uint8_t>& bytes);
// Values a record of the shape carries: 16 per matrix element, 1, 2 or 4 per vector element
// (three-column vectors take four).
size_t ConstantValueCount(bool matrix, int32_t columns, size_t count);

// The Metal family's creator (GpuProgramFamily::Metal): also copies the record's channel mask and
// attribute indices into the program.
GpuProgram* CreateGpuProgramMetal(int32_t programType, const dynamic_array<uint8_t>& programData,
                                  GpuProgramCreationRecord& record);
