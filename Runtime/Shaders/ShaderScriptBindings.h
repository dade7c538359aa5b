#pragma once
// The engine side of script property blocks: a block is a shader property sheet that the script
// object owns through one reference.
//
// The pass script code applied last for immediate drawing: GL.Begin draws with the vertex channels
// that pass reads.
//
// Threads: any for property blocks (a block's values are written by one thread at a time); the
// immediate pass on the main thread.
#include <cstdint>

class ShaderPropertySheet;

namespace ShaderScriptBindings
{
// An empty sheet with one reference.
ShaderPropertySheet* CreatePropertyBlock();
// Drops the reference; the last one destroys and frees the sheet. Null does nothing.
void ReleasePropertyBlock(ShaderPropertySheet* block);

// No pass recorded: the channel mask that stands for none.
constexpr int32_t kNoImmediatePassChannels = -1;
struct ImmediatePassState
{
    int32_t shaderInstanceID = 0;
    int32_t channels = kNoImmediatePassChannels;
};
ImmediatePassState& GetImmediatePassState();
// A shader being destroyed forgets the pass recorded for it.
void ForgetImmediatePassOfShader(int32_t shaderInstanceID);
} // namespace ShaderScriptBindings
