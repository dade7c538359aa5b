#pragma once
// QuarnEngine.ComputeShader: an engine compute shader's kernels found by name, its values, textures
// and buffers set by property identifier or name, and its kernels dispatched with the global shader
// values filling what was not set (main thread).
#include "ScriptAPI/Core/Object.h"
#include "ScriptAPI/Core/Vector4.h"

#include <cstdint>

namespace QuarnEngine
{
class ComputeBuffer;
class Texture;

class ComputeShader final : public Object
{
    SCRIPT_CLASS(ComputeShader, Object)

public:
    // An unknown name raises ArgumentException.
    int32_t FindKernel(ScriptRuntime::Ref<System::String> name);
    void SetVector(int32_t nameID, Vector4 value);
    void SetVector(ScriptRuntime::Ref<System::String> name, Vector4 value);
    void SetTexture(int32_t kernelIndex, int32_t nameID, ScriptRuntime::Ref<Texture> texture, int32_t mipLevel);
    void SetTexture(int32_t kernelIndex, ScriptRuntime::Ref<System::String> name, ScriptRuntime::Ref<Texture> texture);
    void SetBuffer(int32_t kernelIndex, int32_t nameID, ScriptRuntime::Ref<ComputeBuffer> buffer);
    void SetBuffer(int32_t kernelIndex, ScriptRuntime::Ref<System::String> name, ScriptRuntime::Ref<ComputeBuffer> buffer);
    void Dispatch(int32_t kernelIndex, int32_t threadGroupsX, int32_t threadGroupsY, int32_t threadGroupsZ);
};
} // namespace QuarnEngine
