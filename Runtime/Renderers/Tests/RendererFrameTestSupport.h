#pragma once
// What the renderers' OpenGL ES frame tests share: the 256 x 256 frame, the camera's screen of that
// size, and the test pass that binds one vertex-colour GLSL ES program through the built-in matrices
// and notes the material snapshot of each slot drawn.
#include "Runtime/Camera/RenderNode.h"
#include "Runtime/GfxDevice/Tests/ShaderPropertyTestSheet.h"
#include "Runtime/GfxDeviceGLES/Tests/GLESProgramTestSupport.h"
#include "Runtime/Math/Vector2f.h"
#include "Runtime/Shaders/Material.h"

#include <cstdint>
#include <vector>

namespace RendererFrameTestSupport
{
constexpr int32_t kFrameSize = 256;

// Object space through the device's built-in matrices, the vertex colour unchanged.
constexpr const char* kVertexColourProgram =
    "#version 300 es\n"
    "#ifdef VERTEX\n"
    "uniform highp mat4 quarn_ObjectToWorld;\n"
    "uniform highp mat4 quarn_MatrixVP;\n"
    "in highp vec4 _glesVertex;\n"
    "in mediump vec4 _glesColor;\n"
    "out mediump vec4 vColor;\n"
    "void main() { vColor = _glesColor; gl_Position = quarn_MatrixVP * (quarn_ObjectToWorld * _glesVertex); }\n"
    "#endif\n"
    "#ifdef FRAGMENT\n"
    "in mediump vec4 vColor;\n"
    "out mediump vec4 fragColor;\n"
    "void main() { fragColor = vColor; }\n"
    "#endif\n";

inline Vector2f FrameScreen()
{
    return Vector2f(float(kFrameSize), float(kFrameSize));
}

struct TestPass
{
    GfxDeviceGLES* device = nullptr;
    GlslGpuProgramGLES* program = nullptr;
    const GpuProgramParams* params = nullptr;
    std::vector<const SharedMaterialData*> applied;

    static bool Apply(GfxDevice&, const RenderNode& node, int32_t slot, void* userData)
    {
        TestPass& pass = *static_cast<TestPass*>(userData);
        pass.applied.push_back(node.materials != nullptr && slot < node.materialCount
                                   ? node.materials[slot].sharedMaterialData
                                   : nullptr);
        ShaderPropertyTestSheet none;
        BindGlslTestProgram(*pass.device, pass.program, pass.params, none);
        return true;
    }
};
} // namespace RendererFrameTestSupport
