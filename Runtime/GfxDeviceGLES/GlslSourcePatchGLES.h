#pragma once
// The text rewrites that adapt one stage's GLSL to the running GL level before it is compiled:
// feature switches written as "#define" lines turned on or off, the "#version" line raised to the
// context's version, the forced high-precision branch of fragment shaders, and the removal of the
// external-image extension line on one GPU family. Every rewrite but that removal keeps the text's
// length, so byte offsets found earlier stay valid. Searches are plain byte comparisons: a match
// inside a comment counts.
//
// Threads: the GL thread for the compile calls; the rewrites themselves touch no state.
#include "Runtime/Core/Containers/String.h"

#include <cstdint>

class ApiGLES;
struct GraphicsCapsGLES;

// The stages whose rewrite rules differ.
enum class GlslPatchStage : int32_t
{
    Vertex = 0,
    Fragment = 1,
    Other = 2, // geometry, hull and domain
};

// Each rewrite changes the first match only; false when the text has none (nothing changed).
bool PatchGlslVersionLine(core::string& text, int32_t major, int32_t minor);
bool PatchGlslDisableUniformBuffers(core::string& text);
bool PatchGlslDisableUniformLocations(core::string& text);
bool PatchGlslEnableDynamicIndexES2(core::string& text);
bool PatchGlslForceHighPrecision(core::string& text);
// Erases the "#extension" line that names the external-image extension, keeping its newline.
bool PatchGlslRemoveExternalImageExtension(core::string& text);

// Applies the stage's rewrites in their order, as the capabilities ask.
void PatchGlslStageSource(core::string& text, GlslPatchStage stage, bool forceHighPrecision,
                          const GraphicsCapsGLES& caps);

// A patched copy of the text compiled as a fragment shader; the shader name (status unchecked).
uint32_t CompileGlslFragmentShader(ApiGLES& api, const core::string& text, bool forceHighPrecision);
// The same for a geometry, hull or domain shader of the GL shader type.
uint32_t CompileGlslStageShader(ApiGLES& api, const core::string& text, uint32_t glShaderType);
// The same for a vertex shader.
uint32_t CompileGlslVertexShader(ApiGLES& api, const core::string& text);
