/*
 * Lets the engine drive a script stream through three static entry points that share one sequence:
 * check the result address, validate the stream, make the stream call, write the result. Results
 * travel through the address rather than a return value, so an exception at any step leaves the
 * slot unwritten. No state is kept between calls.
 */
#include "ScriptAPI/Core/ManagedStreamHelpers.h"

#include <cstring>

namespace QuarnEngine
{
using ScriptRuntime::Ref;

namespace ManagedStreamHelpersCpp
{
void CheckResultAddress(const void* returnValueAddress)
{
    // Tested before the stream call, since a read or seek would otherwise move the stream with
    // nowhere to report it.
    if (returnValueAddress == nullptr)
        ScriptRuntime::ThrowArgument("Return value address cannot be 0.", "returnValueAddress");
}

// The engine's result slot need not be aligned for the type.
template <class T> void WriteResult(void* returnValueAddress, T value)
{
    // memcpy copies sizeof(T) bytes at any alignment, where a store through a cast pointer would
    // require an aligned address.
    std::memcpy(returnValueAddress, &value, sizeof(T));
}
} // namespace ManagedStreamHelpersCpp

void ManagedStreamHelpers::ValidateStream(Ref<System::IO::Stream> stream)
{
    // Null goes first because both capability checks below call through the reference.
    if (stream.IsNull())
    {
        Ref<System::ArgumentNullException> exception = ScriptRuntime::New<System::ArgumentNullException>(
            SCRIPT_STR("Stream reference cannot be null."), SCRIPT_STR("stream"));
        ScriptRuntime::Raise(exception);
    }
    if (!stream->get_CanRead())
        ScriptRuntime::ThrowArgument("Stream must be readable.", "stream");
    if (!stream->get_CanSeek())
        ScriptRuntime::ThrowArgument("Stream must be seekable.", "stream");
}

void ManagedStreamHelpers::ManagedStreamRead(Ref<System::Array<uint8_t>> buffer, int32_t offset, int32_t count,
                                             Ref<System::IO::Stream> stream, void* returnValueAddress)
{
    ManagedStreamHelpersCpp::CheckResultAddress(returnValueAddress);
    ValidateStream(stream);
    // A stream may return fewer bytes than asked: with count 100 and 40 bytes left, 40 is written
    // as the result.
    int32_t read = stream->Read(buffer, offset, count);
    ManagedStreamHelpersCpp::WriteResult<int32_t>(returnValueAddress, read);
}

void ManagedStreamHelpers::ManagedStreamSeek(int64_t offset, uint32_t origin, Ref<System::IO::Stream> stream,
                                             void* returnValueAddress)
{
    ManagedStreamHelpersCpp::CheckResultAddress(returnValueAddress);
    ValidateStream(stream);
    // The origin is cast without a range check, so any other value reaches the stream's own Seek.
    int64_t position = stream->Seek(offset, static_cast<System::IO::SeekOrigin>(origin));
    ManagedStreamHelpersCpp::WriteResult<int64_t>(returnValueAddress, position);
}

void ManagedStreamHelpers::ManagedStreamLength(Ref<System::IO::Stream> stream, void* returnValueAddress)
{
    ManagedStreamHelpersCpp::CheckResultAddress(returnValueAddress);
    ValidateStream(stream);
    ManagedStreamHelpersCpp::WriteResult<int64_t>(returnValueAddress, stream->get_Length());
}
} // namespace QuarnEngine
