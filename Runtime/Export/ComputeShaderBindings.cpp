// The natives of the script classes QuarnEngine.ComputeShader (kernel lookup, values, textures and
// buffers set on the engine shader, dispatch with the global shader values) and
// QuarnEngine.ComputeBuffer (a native-handle object owning an engine compute buffer: made, filled
// from script arrays, destroyed). Main thread; a null or destroyed compute shader raises
// NullReferenceException, a released buffer ArgumentNullException.
#include "Runtime/ScriptingTypes/Generated/ScriptBindingSignatures.h"
#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Math/Vector4f.h"
#include "Runtime/Scripting/ScriptBindingObjects.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingStringArgument.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "Runtime/Scripting/Backend/ScriptingArray.h"
#include "Runtime/Scripting/Backend/ScriptingObject.h"
#include "Runtime/Scripting/Backend/ScriptingString.h"
#include "Runtime/Shaders/ComputeBuffer.h"
#include "Runtime/Shaders/ComputeShader.h"
#include "Runtime/Shaders/FastPropertyName.h"

namespace ComputeShaderBindingsCpp
{
// Script arguments are checked and converted, then handed to the engine's compute shader or
// compute buffer. A kernel is found by name once, and the index it yields is what the texture,
// buffer and dispatch calls take. A compute buffer is made and destroyed through a raw pointer
// kept by the script object, and must be filled and bound between the two. Uploads pass two
// checks, one on the buffer's side and one on the script array's, before any byte is read.
constexpr const char* kSetDataCaller = "ComputeBuffer.SetData()";

// The engine buffer of a script ComputeBuffer, raising ArgumentNullException under the parameter's
// name when the script object has none.
ComputeBuffer& BufferOf(ScriptingObjectPtr buffer, const char* parameter)
{
    ComputeBuffer* native = buffer != nullptr ? ScriptingObjectWithIntPtrField<ComputeBuffer>(buffer).GetPtr() : nullptr;
    if (native == nullptr)
        ScriptingRaiseException(ScriptingCreateArgumentNullException(parameter));
    return *native;
}
} // namespace ComputeShaderBindingsCpp

namespace ComputeShaderBindings
{
int32_t FindKernel(ScriptingObjectPtr self, ScriptingStringPtr name)
{
    ComputeShader& shader = GetNativeOfScriptObject<ComputeShader>(self);
    const core::string text = name != nullptr ? ScriptingStringToCoreString(name) : core::string();
    // The text is first turned into a property name, and the shader searches by that name's index,
    // not by comparing strings.
    const int32_t kernel = shader.FindKernel(FastPropertyName(text.c_str()).index);
    // A negative result means no such kernel. It is turned into an exception here, so a script
    // never receives a negative index to pass on to the other calls.
    if (kernel < 0)
        ScriptingRaiseException(ScriptingCreateArgumentException("Kernel '%s' not found.", text.c_str()));
    return kernel;
}

void SetVector_Injected(ScriptingObjectPtr self, int32_t nameID, const Vector4f* value)
{
    // Sent as raw bytes with their size. The shader is not told that this is a vector, so size and
    // pointer must describe the same type.
    GetNativeOfScriptObject<ComputeShader>(self).SetValueParam(nameID, sizeof(Vector4f), value, false);
}

void SetTexture(ScriptingObjectPtr self, int32_t kernelIndex, int32_t nameID, ScriptingObjectPtr texture,
                int32_t mipLevel)
{
    ComputeShader& shader = GetNativeOfScriptObject<ComputeShader>(self);
    Texture* native = texture != nullptr ? ScriptingObjectWithIntPtrField<Texture>(texture).GetPtr() : nullptr;
    if (native == nullptr)
        ScriptingRaiseException(ScriptingCreateArgumentNullException("texture"));
    const RenderTexture* target = DynamicObjectCast<RenderTexture>(native);
    // A memoryless target has no storage a kernel could read.
    if (target != nullptr && target->IsMemoryless())
        return;
    // False only for a render texture made with random write. Ordinary textures and other render
    // textures ask the shader to make the check.
    const bool checkRandomWrite = target == nullptr || !target->IsRandomWrite();
    const uint32_t id = native->GetTextureID().m_ID;
    const int32_t dimension = static_cast<int32_t>(native->GetDimension());
    const int32_t mipCount = native->GetMipmapCount();
    // Valid levels run from 0 to mipCount - 1: with 3 levels, 2 is accepted while 3 and -1 are
    // bad.
    const bool badMip = mipLevel < 0 || mipLevel >= mipCount;
    // A bad level does not stop the binding: level 0 is bound in its place, and the exception
    // follows afterwards. A script that catches it therefore finds the texture set.
    const bool bound = shader.SetTextureParam(kernelIndex, nameID, id, dimension, badMip ? 0 : mipLevel, false,
                                              checkRandomWrite);
    if (badMip)
        ScriptingRaiseException(ScriptingCreateIndexOutOfRangeException(
            "Attempting to bind MIP %d of Texture ID %d as an UAV, but the texture only has %d MIP levels!", mipLevel,
            static_cast<int32_t>(id), mipCount));
    // Reached only with a good mip level, so a call with both a bad level and a bad kernel reports
    // the level. A failed binding on a kernel index within range returns quietly.
    if (!bound && (kernelIndex < 0 || kernelIndex >= shader.GetKernelCount()))
        ScriptingRaiseException(ScriptingCreateIndexOutOfRangeException(
            "Invalid kernelIndex (%d) passed, must be non-negative less than %d.", kernelIndex, shader.GetKernelCount()));
}

void SetBuffer(ScriptingObjectPtr self, int32_t kernelIndex, int32_t nameID, ScriptingObjectPtr buffer)
{
    ComputeShader& shader = GetNativeOfScriptObject<ComputeShader>(self);
    ComputeBuffer& native = ComputeShaderBindingsCpp::BufferOf(buffer, "buffer");
    // The shader is given the buffer's handle, not the object, so the buffer has to exist already
    // when it is set.
    shader.SetBufferParam(kernelIndex, nameID, native.GetBufferHandle(), false);
}

void Dispatch(ScriptingObjectPtr self, int32_t kernelIndex, int32_t threadGroupsX, int32_t threadGroupsY,
              int32_t threadGroupsZ)
{
    DispatchComputeShader(GetNativeOfScriptObject<ComputeShader>(self), kernelIndex, threadGroupsX, threadGroupsY,
                          threadGroupsZ, nullptr);
}
} // namespace ComputeShaderBindings

namespace ComputeBufferBindings
{
void* InitBuffer(int32_t count, int32_t stride, int32_t type, int32_t mode)
{
    // The casts widen without a test, so a count of -1 would become 18446744073709551615; callers
    // must pass non-negative numbers. The memory label has to stay the same as the one
    // DestroyBuffer deletes with.
    return QUARN_NEW_ARGS(ComputeBuffer, kMemGfxDevice, static_cast<uint64_t>(count), static_cast<uint64_t>(stride),
                          static_cast<uint32_t>(type), static_cast<uint32_t>(mode));
}

void DestroyBuffer(ScriptingObjectPtr buffer)
{
    ComputeBuffer* native = buffer != nullptr ? ScriptingObjectWithIntPtrField<ComputeBuffer>(buffer).GetPtr() : nullptr;
    // Nothing to delete is not an error here, unlike in the other buffer calls, so a script object
    // that never got a native buffer can still be destroyed.
    if (native != nullptr)
        QUARN_DELETE(native, kMemGfxDevice);
}

void InternalSetData(ScriptingObjectPtr self, ScriptingArrayPtr data, int32_t managedBufferStartIndex,
                     int32_t computeBufferStartIndex, int32_t count, int32_t elemSize)
{
    using namespace ComputeShaderBindingsCpp;
    ComputeBuffer& buffer = BufferOf(self, "_quarn_self");
    if (data == nullptr)
        ScriptingRaiseException(ScriptingCreateArgumentNullException("data"));
    core::string error;
    // Checks the range on the compute buffer's side and returns the number of bytes to copy; a
    // refusal comes back as text in error.
    const size_t bytes =
        CheckComputeBufferSetData(buffer, computeBufferStartIndex, count, elemSize, kSetDataCaller, error);
    // The message is passed through "%s" so that a percent sign inside it is not read as a format.
    if (!error.empty())
        ScriptingRaiseException(ScriptingCreateArgumentException("%s", error.c_str()));
    // Leaves before the array check, so an upload of nothing is accepted whatever its start index
    // in the script array.
    if (bytes == 0)
        return;
    // The bytes read must lie inside the script array.
    const int64_t length = ScriptingArrayLength(data);
    // Added in 64 bits because a start of 2147483647 plus a count of 1 would overflow an int32_t
    // and could slip past the test. For an array of 10, start 8 with count 2 reaches exactly 10
    // and passes; count 3 reaches 11 and raises.
    if (managedBufferStartIndex < 0 || static_cast<int64_t>(managedBufferStartIndex) + count > length)
        ScriptingRaiseException(ScriptingCreateArgumentException(
            "%s : Reading %d elements at index %d of an array of %d elements is not possible.", kSetDataCaller, count,
            managedBufferStartIndex, static_cast<int32_t>(length)));
    const void* source = ScriptingArrayGetElementAddress(data, elemSize, managedBufferStartIndex);
    // The start index counts elements, so it is scaled to a byte offset: index 4 with 16-byte
    // elements gives 64. Both factors are widened first, so the product is not formed in 32 bits.
    buffer.SetData(source, bytes, static_cast<size_t>(computeBufferStartIndex) * static_cast<size_t>(elemSize));
}
} // namespace ComputeBufferBindings
