#pragma once
// QuarnEngine.ComputeBuffer: a GPU buffer of count elements of stride bytes that compute kernels read
// and write. The script object owns its engine buffer behind m_Ptr (zero after release) and must be
// released explicitly: one left to the collector logs a warning and keeps its engine buffer. Main
// thread.
#include "StandIns/ScriptRuntime/Array.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <cstdint>

namespace QuarnEngine
{
// How a buffer is used (bits passed to the engine unchanged).
enum class ComputeBufferType : int32_t
{
    Default = 0,
    Raw = 1,
    Append = 2,
    Counter = 4,
    Constant = 8,
    Structured = 16,
    IndirectArguments = 256,
};
enum class ComputeBufferMode : int32_t
{
    Immutable = 0,
    Dynamic = 1,
    Circular = 2,
    StreamOut = 3,
    SubUpdates = 4,
};
} // namespace QuarnEngine

SCRIPT_ENUM(QuarnEngine::ComputeBufferType)
SCRIPT_ENUM(QuarnEngine::ComputeBufferMode)

namespace QuarnEngine
{
class ComputeBuffer final : public System::Object
{
    SCRIPT_CLASS(ComputeBuffer, System::Object)

public:
    // A non-positive count, then a non-positive stride, raises ArgumentException.
    void Ctor(int32_t count, int32_t stride);
    void Ctor(int32_t count, int32_t stride, ComputeBufferType type);
    void Ctor(int32_t count, int32_t stride, ComputeBufferType type, ComputeBufferMode usage);
    ~ComputeBuffer() override;

    void Release();
    void Dispose();
    // The whole array from the start of the buffer; its elements must be blittable.
    void SetData(ScriptRuntime::Ref<ScriptRuntime::ArrayObject> data);

private:
    void Dispose(bool disposing);

    void* m_Ptr = nullptr;
};
} // namespace QuarnEngine
