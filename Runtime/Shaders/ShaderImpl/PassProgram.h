#pragma once
// Stage programs: the compiled variants of one stage of a pass, their GPU programs made lazily
// through the graphics device, and the choice of a variant for the keywords enabled at draw time:
// each variant scores one per keyword it has that is requested and loses sixteen per keyword it has
// that is not; variants whose keyword set failed to make a GPU program are passed over.
//
// Threads: built and looked up on the main thread; the failed sets are guarded by a reader-writer
// lock, as the render thread may read them.
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Shaders/ShaderImpl/MaterialBufferLayout.h"
#include "Runtime/Shaders/ShaderImpl/ParameterPlan.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/ThreadPrimitives/ReadWriteLock.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>
#include <utility>

// The variant's score for the requested keywords.
int32_t ScoreShaderVariant(const ShaderKeywordSet& variant, const ShaderKeywordSet& requested);

// The index of the first best-scoring variant not in `failed`, or -1 when none is left.
int32_t FindBestShaderVariant(const dynamic_array<ShaderKeywordSet>& variants, const ShaderKeywordSet& requested,
                              const dynamic_array<ShaderKeywordSet>& failed);

class GfxDevice;
class GpuProgram;
class GpuProgramParams;

// Lookup results of a stage program.
enum class VariantLookupStatus : int32_t
{
    Found = 0,
    Failed = 2,
};

// One compiled variant of a stage: its keywords, program type and code until the device has made a
// GPU program of it (at first use), then the program and its parameter layout.
class SubProgram
{
public:
    SubProgram(const core::string& shaderName, int32_t programType, const dynamic_array<uint8_t>& code,
               const ShaderKeywordSet& keywords, dynamic_array<int32_t>* passProperties);
    ~SubProgram();
    SubProgram(const SubProgram&) = delete;
    SubProgram& operator=(const SubProgram&) = delete;

    // The GPU program, made on the first call through the device; it may report itself unusable.
    GpuProgram* EnsureGpuProgram(GfxDevice& device);
    // The program and parameters go back to the device that made them.
    void DestroyGpuProgram();

    GpuProgram* GetGpuProgram() const { return m_GpuProgram; }
    const GpuProgramParams* GetParams() const { return m_Params; }
    const ShaderKeywordSet& GetKeywords() const { return m_Keywords; }
    int32_t GetProgramType() const { return m_ProgramType; }
    uint32_t GetChannelMask() const { return m_ChannelMask; }
    const core::string& GetName() const { return m_Name; }
    // The stored parameters the material layout is worked out from, and where this variant binds
    // the material and per-draw data as that examination found.
    void SetParameters(SubProgramParameters&& parameters) { m_Parameters = std::move(parameters); }
    const SubProgramParameters& GetParameters() const { return m_Parameters; }
    SubProgramBindings& GetBindings() { return m_Bindings; }
    const SubProgramBindings& GetBindings() const { return m_Bindings; }
    // Where a material draw's values for GetParams come from, per layout of its sheets.
    ParameterPlans& GetParameterPlans() { return m_ParameterPlans; }

private:
    GpuProgramParams* m_Params = nullptr;
    SubProgramParameters m_Parameters;
    SubProgramBindings m_Bindings;
    uint32_t m_ChannelMask = 0xFFFFFFFFu;
    GpuProgram* m_GpuProgram = nullptr;
    GfxDevice* m_Device = nullptr; // the maker of m_GpuProgram
    ShaderKeywordSet m_Keywords;
    int32_t m_ProgramType = 0;
    dynamic_array<uint8_t> m_ProgramCode{kMemShader};
    core::string m_Name;
    dynamic_array<int32_t>* m_PassProperties = nullptr;
    ParameterPlans m_ParameterPlans;
};

// One stage of one pass: its variants, the draw-time choices made of them, and the keyword sets whose
// GPU programs failed. Reference counted; the last Release destroys it.
class PassProgram
{
public:
    PassProgram(int32_t stage, int32_t gpuProgramId);
    PassProgram(const PassProgram&) = delete;
    PassProgram& operator=(const PassProgram&) = delete;

    void AddRef() { ++m_RefCount; }
    void Release();

    // Marks the program as built from something; a variant whose GPU program exists and failed (on a
    // real device) goes to the failed sets and is destroyed.
    void AddSubProgram(SubProgram* variant, bool nullDevice);
    // Every variant whose keywords equal a listed set is destroyed; the choice cache is emptied.
    void RemoveVariants(const dynamic_array<ShaderKeywordSet>& sets);
    void AddFailedKeywords(const ShaderKeywordSet& set);
    // The best-scoring variant not failed, or null.
    SubProgram* FindBestVariant(const ShaderKeywordSet& requested);
    // The cached or best variant with its GPU program made; Failed (with the variant's keywords in
    // `failedVariant`) when none is left or its program failed on a real device.
    SubProgram* LookupVariant(GfxDevice& device, const ShaderKeywordSet& requested, ShaderKeywordSet& failedVariant,
                              VariantLookupStatus& status);
    // Whether some variant's keywords are in the list.
    bool HoldsVariantIn(const dynamic_array<ShaderKeywordSet>& sets) const;
    // A count that moves whenever any stage program's choices may give another answer (a variant
    // added, removed or destroyed, a keyword set failed): a choice kept beside it holds while it stays.
    static uint64_t GetChoiceGeneration();

    bool IsUsable() const { return m_Usable && !m_Variants.empty(); }
    bool HasShadowVariants() const { return m_HasShadowVariants; }
    int32_t GetStage() const { return m_Stage; }
    int32_t GetGpuProgramId() const { return m_GpuProgramId; }
    size_t GetVariantCount() const { return m_Variants.size(); }
    SubProgram* GetVariant(size_t index) const { return m_Variants[index]; }
    dynamic_array<ShaderKeywordSet> GetFailedKeywords() const;

private:
    ~PassProgram();
    void AddFailedKeywordsLocked(const ShaderKeywordSet& set);

    int32_t m_RefCount = 1;
    dynamic_array<SubProgram*> m_Variants{kMemShader};
    dynamic_array<ShaderKeywordSet> m_VariantKeywords{kMemShader};
    // Draw-time choices: requested set and the variant chosen for it.
    dynamic_array<std::pair<ShaderKeywordSet, SubProgram*>> m_VariantCache{kMemShader};
    dynamic_array<ShaderKeywordSet> m_FailedKeywords{kMemShader};
    mutable ReadWriteLock m_FailedLock;
    int32_t m_GpuProgramId = -1;
    int32_t m_Stage = 0;
    bool m_Usable = false;
    bool m_HasShadowVariants = false;
};
