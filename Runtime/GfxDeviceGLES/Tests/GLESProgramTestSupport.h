#pragma once
// Test support for GLSL programs on a GLES device: the process-wide start-up programs need (the
// built-in parameter names, the property-name resolver, the OpenGL ES program creator) and the
// programs a test makes through the factory, as the device layer makes them, each destroyed with its
// creation record and parameters.
#include "Runtime/GfxDevice/BuiltinShaderParamNames.h"
#include "Runtime/GfxDevice/GfxPropertyNameResolver.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GpuProgramParams.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDeviceGLES/GfxDeviceGLES.h"
#include "Runtime/GfxDeviceGLES/GlslGpuProgramGLES.h"
#include "Runtime/Shaders/FastPropertyName.h"

#include <cstring>
#include <string>
#include <vector>

// The asset's program kind of GLSL ES 3.0 text, which an ES 3.0 device lists.
constexpr int32_t kGlslProgramKindES30 = 4;

inline void StartGlslProgramTests()
{
    InitializeBuiltinShaderParamNames();
    SetGfxPropertyNameResolver(&FastPropertyName::ToID);
    RegisterGpuProgramCreator(GpuProgramFamily::OpenGLES, &CreateGlslGpuProgramGLES);
}

inline void EndGlslProgramTests()
{
    RegisterGpuProgramCreator(GpuProgramFamily::OpenGLES, nullptr);
    SetGfxPropertyNameResolver(nullptr);
    CleanupBuiltinShaderParamNames();
}

// Makes the program current on the device, its parameters filled from the lookup.
inline void BindGlslTestProgram(GfxDeviceGLES& device, GpuProgram* program, const GpuProgramParams* params,
                                const ShaderPropertyLookup& sheet)
{
    dynamic_array<uint8_t> values(kMemTempAlloc);
    if (params != nullptr)
        FillParamValuesFromPropertySheet(*params, sheet, values, ShaderStage::Vertex);
    GpuProgram* stagePrograms[kShaderStageCount] = {program};
    const GpuProgramParameters* stageParams[kShaderStageCount] = {params};
    const uint8_t* stageValues[kShaderStageCount] = {values.data()};
    device.SetShadersWorker(stagePrograms, stageParams, stageValues);
}

class GlslTestPrograms
{
public:
    struct Made
    {
        GlslGpuProgramGLES* program;
        GpuProgramCreationRecord* record;
        dynamic_array<int32_t>* names;
    };

    GlslGpuProgramGLES& Make(const std::string& text, const char* name = "Test", uint64_t flags = 0)
    {
        Made made{nullptr, new GpuProgramCreationRecord(), new dynamic_array<int32_t>(kMemGfxDevice)};
        made.record->shaderName = name;
        made.record->propertyNames = made.names;
        made.record->variantFlags = flags;
        dynamic_array<uint8_t> data(kMemTempAlloc);
        data.resize_uninitialized(text.size());
        if (!text.empty())
            std::memcpy(data.data(), text.data(), text.size());
        GpuProgram* program =
            CreateGpuProgram(kGfxRendererOpenGLES3, GetGraphicsCaps(), kGlslProgramKindES30, data, *made.record);
        made.program = static_cast<GlslGpuProgramGLES*>(program);
        programs.push_back(made);
        return *made.program;
    }
    // Through the device, which forgets a program it has current.
    void DestroyAll(GfxDeviceGLES& device)
    {
        for (Made& made : programs)
        {
            device.DestroyGpuProgram(made.program);
            device.DestroyGpuProgramParams(made.record->params);
            delete made.record;
            delete made.names;
        }
        programs.clear();
    }
    const GpuProgramParams& Params(size_t index = 0) const { return *programs[index].record->params; }
    const GpuProgramCreationRecord& RecordOf(size_t index = 0) const { return *programs[index].record; }

    std::vector<Made> programs;
};
