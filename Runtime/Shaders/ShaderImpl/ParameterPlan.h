#pragma once
// A stage program's binding plans: for one layout of the sheets a material's draw looks its values up
// in (its own sheet, the global sheet, the shader's defaults, the device's built-ins), where each
// value, texture and section of the parameter buffer comes from, resolved once by name. A draw with a
// planned layout writes the buffer (byte for byte what GpuProgramParams::PrepareValues writes) by
// copies from those offsets; a plan holds while every sheet keeps its layout stamp. Owned by the
// variant (SubProgram), dropped with its GPU program; it keeps the few layouts it met last.
// Threads: the thread that applies passes (the main thread).
#include "Runtime/Allocator/MemLabelId.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class GfxDevice;
class GpuProgramParams;
class ShaderPropertySheet;

// Where a material's draw looks for values, in this order (any sheet may be null); the device's
// built-in tables answer vectors and matrices of built-in names last.
struct ParameterSources
{
    const ShaderPropertySheet* local = nullptr;
    const ShaderPropertySheet* global = nullptr;
    const ShaderPropertySheet* defaults = nullptr;
    const GfxDevice* device = nullptr;
};

class ParameterPlans
{
public:
    ParameterPlans() = default;
    ParameterPlans(const ParameterPlans&) = delete;
    ParameterPlans& operator=(const ParameterPlans&) = delete;

    // Appends the parameter buffer of `params` for the sources to `out`, planned on the layouts'
    // first meeting. False, with nothing appended, when a sheet supplies what a plan does not hold (a
    // whole constant buffer or a random-write target): the caller prepares that draw the full way.
    bool Prepare(const GpuProgramParams& params, const ParameterSources& sources, dynamic_array<uint8_t>& out);
    void Clear();

    // Plans kept per variant: a shader's materials mostly share one layout; a few more for
    // materials with values of their own and for the global sheet's growth within a frame.
    static constexpr int32_t kKeptPlans = 4;

private:
    enum class Source : uint8_t
    {
        Local = 0,
        Global = 1,
        Defaults = 2,
        Builtin = 3, // `builtin` is the value
    };
    // Bytes of a sheet's value block copied into the buffer.
    struct ValueCopy
    {
        uint32_t position = 0;
        uint32_t bytes = 0;
        int32_t offset = 0;
        Source source = Source::Local;
        const void* builtin = nullptr;
    };
    // A texture binding whose texture is read from a sheet's record at draw time (its slot,
    // sampler and dimension are in the buffer's bytes).
    struct TextureCopy
    {
        uint32_t position = 0;
        int32_t index = 0; // the texture property's index in its sheet
        Source source = Source::Local;
    };
    struct Plan
    {
        uint64_t layouts[3] = {};
        const GpuProgramParams* params = nullptr;
        const GfxDevice* device = nullptr;
        bool used = false;
        bool planned = false; // false: the layouts are met, but drawn the full way
        dynamic_array<uint8_t> bytes{kMemShader};
        dynamic_array<ValueCopy> values{kMemShader};
        dynamic_array<TextureCopy> textures{kMemShader};
    };

    static bool Build(const GpuProgramParams& params, const ParameterSources& sources, Plan& plan);

    Plan m_Plans[kKeptPlans];
    int32_t m_Next = 0; // the slot the next new plan replaces
};
