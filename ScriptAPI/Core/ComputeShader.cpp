// QuarnEngine.ComputeShader's and QuarnEngine.ComputeBuffer's members, each through its native
// (Runtime/Export/ComputeShaderBindings.cpp).
#include "ScriptAPI/Core/ComputeShader.h"

#include "Runtime/ScriptingTypes/Generated/ScriptBindingSignatures.h"
#include "ScriptAPI/Core/ComputeBuffer.h"
#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/Core/Shader.h"
#include "ScriptAPI/Core/Texture.h"
#include "ScriptAPI/Core/UnsafeUtility.h"

namespace QuarnEngine
{
namespace ComputeShaderNatives
{
using namespace ScriptBindingTypes;
using ScriptRuntime::InternalCall;

// constinit makes the compiler reject a binding that would need run-time initialization, so these
// objects are ready before any static constructor in another source file runs.
constinit InternalCall<QuarnEngine_ComputeShader__FindKernel> s_FindKernel(
    "QuarnEngine.ComputeShader::FindKernel(System.String)");
// The vector travels by reference (the & in the signature), so the caller passes an address
// instead of four floats.
constinit InternalCall<QuarnEngine_ComputeShader__SetVector_Injected> s_SetVector(
    "QuarnEngine.ComputeShader::SetVector_Injected(System.Int32,QuarnEngine.Vector4&)");
constinit InternalCall<QuarnEngine_ComputeShader__SetTexture> s_SetTexture(
    "QuarnEngine.ComputeShader::SetTexture(System.Int32,System.Int32,QuarnEngine.Texture,System.Int32)");
constinit InternalCall<QuarnEngine_ComputeShader__SetBuffer> s_SetBuffer(
    "QuarnEngine.ComputeShader::SetBuffer(System.Int32,System.Int32,QuarnEngine.ComputeBuffer)");
constinit InternalCall<QuarnEngine_ComputeShader__Dispatch> s_Dispatch(
    "QuarnEngine.ComputeShader::Dispatch(System.Int32,System.Int32,System.Int32,System.Int32)");
// The two buffer lifetime natives are called without a separate receiver: InitBuffer gets just the
// sizes and flags and returns the address, and DestroyBuffer takes the script object as its one
// argument.
constinit InternalCall<QuarnEngine_ComputeBuffer__InitBuffer> s_InitBuffer(
    "QuarnEngine.ComputeBuffer::InitBuffer(System.Int32,System.Int32,QuarnEngine.ComputeBufferType,"
    "QuarnEngine.ComputeBufferMode)");
constinit InternalCall<QuarnEngine_ComputeBuffer__DestroyBuffer> s_DestroyBuffer(
    "QuarnEngine.ComputeBuffer::DestroyBuffer(QuarnEngine.ComputeBuffer)");
constinit InternalCall<QuarnEngine_ComputeBuffer__InternalSetData> s_InternalSetData(
    "QuarnEngine.ComputeBuffer::InternalSetData(System.Array,System.Int32,System.Int32,System.Int32,System.Int32)");
} // namespace ComputeShaderNatives

using ScriptRuntime::Ref;

// The index returned is the kernelIndex that SetTexture, SetBuffer and Dispatch expect.
int32_t ComputeShader::FindKernel(Ref<System::String> name)
{
    return ComputeShaderNatives::s_FindKernel.Get()(this, name.Get());
}

void ComputeShader::SetVector(int32_t nameID, Vector4 value)
{
    // The cast relies on Vector4 and the native Vector4f sharing one layout of four floats. The
    // address is that of the by-value parameter, so it is good only until this call returns.
    ComputeShaderNatives::s_SetVector.Get()(this, nameID, reinterpret_cast<const Vector4f*>(&value));
}

// Looks the name up on each call; a caller that sets the same property often can keep the id and
// use the other overload.
void ComputeShader::SetVector(Ref<System::String> name, Vector4 value)
{
    SetVector(Shader::PropertyToID(name), value);
}

void ComputeShader::SetTexture(int32_t kernelIndex, int32_t nameID, Ref<Texture> texture, int32_t mipLevel)
{
    ComputeShaderNatives::s_SetTexture.Get()(this, kernelIndex, nameID, texture.Get(), mipLevel);
}

// Binds mip level 0; another level needs the overload that takes an id.
void ComputeShader::SetTexture(int32_t kernelIndex, Ref<System::String> name, Ref<Texture> texture)
{
    SetTexture(kernelIndex, Shader::PropertyToID(name), texture, 0);
}

void ComputeShader::SetBuffer(int32_t kernelIndex, int32_t nameID, Ref<ComputeBuffer> buffer)
{
    ComputeShaderNatives::s_SetBuffer.Get()(this, kernelIndex, nameID, buffer.Get());
}

void ComputeShader::SetBuffer(int32_t kernelIndex, Ref<System::String> name, Ref<ComputeBuffer> buffer)
{
    SetBuffer(kernelIndex, Shader::PropertyToID(name), buffer);
}

// The counts are thread groups, not threads; the group size is declared in the kernel. A kernel
// with 8 x 8 x 1 groups covers a 256 x 256 texture with 32, 32, 1.
void ComputeShader::Dispatch(int32_t kernelIndex, int32_t threadGroupsX, int32_t threadGroupsY, int32_t threadGroupsZ)
{
    ComputeShaderNatives::s_Dispatch.Get()(this, kernelIndex, threadGroupsX, threadGroupsY, threadGroupsZ);
}

void ComputeBuffer::Ctor(int32_t count, int32_t stride)
{
    Ctor(count, stride, ComputeBufferType::Default, ComputeBufferMode::Immutable);
}

void ComputeBuffer::Ctor(int32_t count, int32_t stride, ComputeBufferType type)
{
    Ctor(count, stride, type, ComputeBufferMode::Immutable);
}

void ComputeBuffer::Ctor(int32_t count, int32_t stride, ComputeBufferType type, ComputeBufferMode usage)
{
    System::Object::Ctor();
    // Count is tested before stride, so a call with both at zero reports the count. Either
    // exception leaves before InitBuffer runs, so m_Ptr stays null and the destructor has nothing
    // to warn about.
    if (count <= 0)
        ScriptRuntime::ThrowArgument("Attempting to create a zero length compute buffer", "count");
    if (stride <= 0)
        ScriptRuntime::ThrowArgument("Attempting to create a compute buffer with a negative or null stride", "stride");
    // From here on a non-null m_Ptr marks a buffer that has not been released.
    m_Ptr = ComputeShaderNatives::s_InitBuffer.Get()(count, stride, static_cast<int32_t>(type),
                                                      static_cast<int32_t>(usage));
}

// Takes the path that only warns; the engine buffer is destroyed solely by an explicit Release or
// Dispose.
ComputeBuffer::~ComputeBuffer()
{
    Dispose(false);
}

void ComputeBuffer::Release()
{
    Dispose();
}

void ComputeBuffer::Dispose()
{
    Dispose(true);
}

// Release and Dispose() arrive with true, the destructor with false. After an explicit release the
// destructor still runs, but finds m_Ptr null and logs nothing.
void ComputeBuffer::Dispose(bool disposing)
{
    if (disposing)
        ComputeShaderNatives::s_DestroyBuffer.Get()(this);
    else if (m_Ptr != nullptr)
        Debug::LogWarning(System::String::FromUtf8("GarbageCollector disposing of ComputeBuffer. Please use "
                                                   "ComputeBuffer.Release() or .Dispose() to manually release the "
                                                   "buffer."));
    // Cleared last, because DestroyBuffer is handed the object and not the address it holds.
    m_Ptr = nullptr;
}

void ComputeBuffer::SetData(Ref<ScriptRuntime::ArrayObject> data)
{
    using Quarn::Collections::LowLevel::Unsafe::UnsafeUtility;
    if (data.IsNull())
        ScriptRuntime::ThrowArgumentNull("data");
    // The native is given a raw array and an element size in bytes, so the elements must be plain
    // data; an object reference inside one would mean nothing to a kernel. The reason text is
    // built only on failure.
    if (!UnsafeUtility::IsArrayBlittable(data))
        ScriptRuntime::ThrowArgument("Array passed to ComputeBuffer.SetData(array) must be blittable.\n" +
                                     UnsafeUtility::GetReasonForArrayNonBlittable(data)->ToUtf8());
    // The size comes from the array's element type, not from the stride given at construction, and
    // the two are not compared here. An array of 100 Vector4 passes length 100 and size 16, 1600
    // bytes in all.
    const int32_t elementSize = UnsafeUtility::SizeOf(Ref<System::Type>(data->GetElementClass()->GetSystemType()));
    // The two zeros are the starting positions in the array and in the buffer. The length is
    // narrowed to the 32 bits the native takes.
    ComputeShaderNatives::s_InternalSetData.Get()(this, data.Get(), 0, 0, static_cast<int32_t>(data->GetLength()),
                                                   elementSize);
}
} // namespace QuarnEngine
