#pragma once
// The OpenGL ES device's form of one shader variant. The shader system hands it one GLSL text
// holding every stage inside "#ifdef VERTEX" ... "#endif" style blocks; the program cuts the stages
// apart, adapts them to the running GL level (GlslSourcePatchGLES.h), compiles and links them,
// binds vertex attributes by name from a fixed table, reflects the parameters
// (GpuProgramParamsGLES.h) and keeps plain uniform values in a CPU cache (UniformValueCacheGLES.h)
// so that a draw uploads only what changed. Used on the thread that owns the GL context; no locks.
#include "Runtime/Core/Containers/String.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GpuProgramParams.h"
#include "Runtime/GfxDeviceGLES/GpuProgramParamsGLES.h"
#include "Runtime/GfxDeviceGLES/UniformValueCacheGLES.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstddef>
#include <cstdint>

class ApiGLES;

// One linked GL program of a GLSL program.
struct GlslProgramVariantGLES
{
    uint32_t key = 0;     // the instancing array size it was compiled for; 0 for the first
    uint32_t program = 0; // GL name; 0 before creation
    uint32_t lastCommitStamp = 0;
    dynamic_array<int32_t> locations{kMemShader}; // per plain value parameter
    int32_t builtinLocations[GpuProgramParams::kBuiltinMatrixSlotCount] = {-1, -1, -1, -1, -1, -1};
    const GpuProgramParams::BuiltinMatrixSlot* builtinParams[GpuProgramParams::kBuiltinMatrixSlotCount] = {};
};

// The source stages a GLSL program may have, in the order its stage texts are kept.
enum class GlslStageGLES : int32_t
{
    Vertex = 0,
    Fragment = 1,
    Geometry = 2,
    Hull = 3,
    Domain = 4,
};
constexpr int32_t kGlslStageCount = 5;

class GlslGpuProgramGLES : public GpuProgram
{
public:
    // The program-type code the device's binding recognises GLSL programs by.
    static constexpr int32_t kProgramTypeGLSL = 6;
    static constexpr uint32_t kRebindBit = 0x80000000u;
    // The size of the runtime-instancing arrays is not fixed in the text: a program whose stages use
    // this macro keeps its stage texts and compiles an internal variant per requested array size on
    // demand, each a GL program of its own with its own uniform locations. The macro is replaced by a
    // number padded to the macro's own length, so offsets in the text stay valid.
    static constexpr const char* kInstancingMacro = "QUARN_RUNTIME_INSTANCING_ARRAY_SIZE";
    static constexpr size_t kInstancingMacroLength = 35;
    // Bit of the variant flag word that asks for the uniform index table.
    static constexpr uint64_t kUniformIndexTableFlag = 1ull << 25;

    // Compiles the first variant unless the source is empty; IsSupported tells the result.
    GlslGpuProgramGLES(const char* source, size_t length, GpuProgramCreationRecord& record);
    ~GlslGpuProgramGLES() override;

    // Labels every GL program with the name (kept for later variants).
    void SetName(const char* name);
    // Consumes a parameter buffer (GpuProgramParams::PrepareValues): plain values into the cache,
    // block members into the device's constant buffers, textures to `textureDevice`, the device that
    // applies the program (the process-wide device may be another or none); null drops the textures.
    void ApplyParameters(uint32_t stamp, const GpuProgramParams& params, const uint8_t* buffer, size_t size,
                         bool bindConstantBuffers, GfxDevice* textureDevice);
    // Selects the variant for the array size, binds it when needed and uploads what changed since
    // that variant's last upload. True when another variant than the last draw's is current: the
    // built-in matrices the device wrote went to the other one's locations.
    bool PrepareForDraw(uint32_t stamp, const GpuProgramParams& params, uint32_t instancingArraySize);
    // True when the current variant changed.
    bool SelectVariant(uint32_t size);
    // The next PrepareForDraw binds the program again.
    void MarkForRebind() { m_CurrentVariant |= kRebindBit; }

    size_t GetVariantCount() const { return m_Variants.size(); }
    const GlslProgramVariantGLES& GetVariant(size_t index) const { return m_Variants[index]; }
    uint32_t GetCurrentVariantIndex() const { return m_CurrentVariant & ~kRebindBit; }
    const dynamic_array<uint32_t>& GetMacroPositions(GlslStageGLES stage) const
    {
        return m_MacroPositions[static_cast<int32_t>(stage)];
    }
    const core::string& GetStageSource(GlslStageGLES stage) const
    {
        return m_StageSources[static_cast<int32_t>(stage)];
    }
    bool HasStage(GlslStageGLES stage) const { return m_HasStage[static_cast<int32_t>(stage)] != 0; }
    int32_t GetGeometryInputTopology() const { return m_GeometryInputTopology; }
    uint32_t GetClipDistanceMask() const { return m_ClipDistanceMask; }
    const UniformValueCacheGLES& GetUniformCache() const { return m_UniformCache; }
    const UniformIndexTableGLES& GetUniformIndexTable() const { return m_UniformIndexTable; }
    const core::string& GetDebugName() const { return m_DebugName; }

private:
    void Create(const char* source, size_t length, GpuProgramCreationRecord& record);
    bool UsesTessellation() const;
    void BindCurrentVariant(uint32_t clipDistanceMask);
    void DeleteVariants();
    // The locations of a later variant, by the names behind variant 0's uniform indices.
    void ResolveVariantLocations(GlslProgramVariantGLES& variant);
    void LabelProgram(uint32_t program) const;

    dynamic_array<GlslProgramVariantGLES> m_Variants{kMemShader};
    uint32_t m_CurrentVariant = 0;
    core::string m_StageSources[kGlslStageCount];
    dynamic_array<uint32_t> m_MacroPositions[kGlslStageCount];
    core::string m_DebugName;
    UniformIndexTableGLES m_UniformIndexTable;
    uint8_t m_HasStage[kGlslStageCount] = {};
    int32_t m_GeometryInputTopology = 0;
    int32_t m_PatchVertexCount = 0;
    UniformValueCacheGLES m_UniformCache;
    uint32_t m_ClipDistanceMask = 0;
    const GpuProgramParams* m_Params = nullptr;
};

// Compiles and links the five stage texts (empty ones left out) into variant.program, with one
// high-precision retry of a failed link where fragment shaders lack high precision; channelMask
// receives the attribute channels bound. False on failure, with no GL program left.
bool CompileAndLinkGlslProgram(ApiGLES& api, GlslProgramVariantGLES& variant, const core::string& vertex,
                               const core::string& fragment, const core::string& geometry, const core::string& hull,
                               const core::string& domain, uint32_t& channelMask);

// The creator the player registers for the OpenGL ES family (program types 2 to 8).
GpuProgram* CreateGlslGpuProgramGLES(int32_t programType, const dynamic_array<uint8_t>& programData,
                                     GpuProgramCreationRecord& record);
