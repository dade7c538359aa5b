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
#include <stdexcept>
#include <string>
#include <vector>

// The asset's program kind of GLSL ES 3.0 text, which an ES 3.0 device lists.
constexpr int32_t kGlslProgramKindES30 = 4;

// The clear's quad: its z through the clear's orthographic projection (near -1, far 100) gives the
// window depth back; the colour is the pass's uniform _Tint.
constexpr const char* kClearQuadProgram = "#version 300 es\n"
                                          "#ifdef VERTEX\n"
                                          "in highp vec4 _glesVertex;\n"
                                          "void main() {\n"
                                          "  highp float z = -2.0 / 101.0 * _glesVertex.z - 99.0 / 101.0;\n"
                                          "  gl_Position = vec4(_glesVertex.xy * 2.0 - 1.0, z, 1.0);\n"
                                          "}\n"
                                          "#endif\n"
                                          "#ifdef FRAGMENT\n"
                                          "uniform highp vec4 _Tint;\n"
                                          "out highp vec4 fragColor;\n"
                                          "void main() { fragColor = _Tint; }\n"
                                          "#endif\n";

// Smooth vertex colours, so the vertex GL takes a flat colour from plays no part.
constexpr const char* kVertexColorProgram =
    "#version 300 es\n"
    "#ifdef VERTEX\n"
    "in highp vec4 _glesVertex;\n"
    "in highp vec4 _glesColor;\n"
    "out highp vec4 vColor;\n"
    "void main() { vColor = _glesColor; gl_Position = vec4(_glesVertex.xyz, 1.0); }\n"
    "#endif\n"
    "#ifdef FRAGMENT\n"
    "in highp vec4 vColor;\n"
    "out highp vec4 fragColor;\n"
    "void main() { fragColor = vColor; }\n"
    "#endif\n";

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

    // A factory that makes no program ends the test with an exception naming the program, which the
    // test framework reports as the test's failure.
    GlslGpuProgramGLES& Make(const std::string& text, const char* name = "Test", uint64_t flags = 0)
    {
        GlslGpuProgramGLES* program = TryMake(text, name, flags);
        if (program == nullptr)
            throw std::runtime_error(std::string("the program factory made no program \"") + name + "\"");
        return *program;
    }
    // The same for a test that asserts on it: null when the factory made no program.
    GlslGpuProgramGLES* TryMake(const std::string& text, const char* name = "Test", uint64_t flags = 0)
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
        return made.program;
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
