#pragma once
// Building the runtime form of a shader from its stored form: default property values, subshaders
// with their normal, use and grab passes, each pass's render state and stage programs, then the
// fallback and the named dependencies. Other shaders are found by name during the build, parsed
// first when they still need it.
//
// Threads: main thread (a build may parse other shaders).
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class Shader;
class ShaderLabShader;
class ShaderPass;
class PassProgram;
struct SerializedShader;
struct SerializedPass;
struct SerializedProgram;
struct SerializedSubProgram;

// What a build looks other shaders up with.
struct ShaderBuildContext
{
    dynamic_array<PPtr<Shader>>* dependencies = nullptr;
    bool baked = false;
    Shader* shader = nullptr; // the shader being built (null in tests of the bare form)
};

// Baked: the first shader of the dependency list with the name (or its current name for an old
// one). Otherwise the loaded shader of that name, recorded once in the dependency list. Either way
// parsed first when it needs it; null when none.
Shader* FindShaderForBuild(const char* name, ShaderBuildContext& context);

// The runtime form, or null (with the "not supported on this GPU" lines unless the stored form
// silences them) when no subshader is left.
ShaderLabShader* CreateShaderLabShader(const SerializedShader& source, ShaderBuildContext& context);
// The same without the final check.
ShaderLabShader* BuildShaderLabShader(const SerializedShader& source, ShaderBuildContext& context);

// A stage program from the stored sub-programs, their code taken from the shader's program blob.
PassProgram* BuildPassProgram(const SerializedProgram& program, int32_t slot, int32_t gpuProgramId,
                              dynamic_array<int32_t>& passProperties, Shader* shader);
