#include "StandIns/ScriptRuntime/Stream.h"

#include "StandIns/ScriptRuntime/ClassBuilder.h"
#include "StandIns/ScriptRuntime/Heap.h"
#include "StandIns/ScriptRuntime/String.h"

#include <cstring>
#include <limits>

namespace System::IO
{
namespace StreamCpp
{
// The largest position and length of a memory stream (its array's indices are 32-bit).
constexpr int64_t kMaxLength = std::numeric_limits<int32_t>::max();

template <class T> [[noreturn]] void RaiseWithMessage(const char* message)
{
    ScriptRuntime::Ref<T> exception = ScriptRuntime::New<T>();
    exception.Get()->SetMessage(String::FromUtf8(message));
    ScriptRuntime::Raise(exception.Get());
}
} // namespace StreamCpp

void MemoryStream::Ctor(ScriptRuntime::Ref<Array<uint8_t>> buffer)
{
    Stream::Ctor();
    if (buffer.IsNull())
        ScriptRuntime::ThrowArgumentNull("buffer");
    m_Buffer = static_cast<ScriptRuntime::Ref<Array<uint8_t>>&&>(buffer);
    m_Position = 0;
    m_IsOpen = true;
}

void MemoryStream::CheckOpen() const
{
    if (!m_IsOpen)
        StreamCpp::RaiseWithMessage<ObjectDisposedException>("Cannot access a closed Stream.");
}

int64_t MemoryStream::get_Length()
{
    CheckOpen();
    return m_Buffer->Length();
}

int64_t MemoryStream::get_Position()
{
    CheckOpen();
    return m_Position;
}

void MemoryStream::set_Position(int64_t value)
{
    CheckOpen();
    if (value < 0 || value > StreamCpp::kMaxLength)
        ScriptRuntime::ThrowArgumentOutOfRange("value");
    m_Position = value;
}

int32_t MemoryStream::Read(ScriptRuntime::Ref<Array<uint8_t>> buffer, int32_t offset, int32_t count)
{
    if (buffer.IsNull())
        ScriptRuntime::ThrowArgumentNull("buffer");
    if (offset < 0)
        ScriptRuntime::ThrowArgumentOutOfRange("offset");
    if (count < 0)
        ScriptRuntime::ThrowArgumentOutOfRange("count");
    if (buffer->Length() - offset < count)
        ScriptRuntime::ThrowArgument("Offset and length were out of bounds for the array or count is greater than "
                                     "the number of elements from index to the end of the source collection.");
    CheckOpen();
    int64_t available = m_Buffer->Length() - m_Position;
    int32_t read = available <= 0 ? 0 : available < count ? static_cast<int32_t>(available) : count;
    if (read > 0)
        std::memmove(buffer->Data() + offset, m_Buffer->Data() + m_Position, static_cast<size_t>(read));
    m_Position += read;
    return read;
}

int64_t MemoryStream::Seek(int64_t offset, SeekOrigin origin)
{
    CheckOpen();
    if (offset > StreamCpp::kMaxLength || offset < -StreamCpp::kMaxLength)
        ScriptRuntime::ThrowArgumentOutOfRange("offset");
    int64_t base;
    switch (origin)
    {
    case SeekOrigin::Begin:
        base = 0;
        break;
    case SeekOrigin::Current:
        base = m_Position;
        break;
    case SeekOrigin::End:
        base = m_Buffer->Length();
        break;
    default:
        ScriptRuntime::ThrowArgument("Invalid seek origin.", "origin");
    }
    int64_t target = base + offset;
    if (target < 0)
        StreamCpp::RaiseWithMessage<IOException>("An attempt was made to move the position before the beginning of "
                                                 "the stream.");
    if (target > StreamCpp::kMaxLength)
        ScriptRuntime::ThrowArgumentOutOfRange("offset");
    m_Position = target;
    return m_Position;
}

void MemoryStream::Close()
{
    m_IsOpen = false;
}
} // namespace System::IO

namespace ScriptRuntime::Detail
{
void RegisterStreamClasses(Image* corlib)
{
    using namespace System::IO;
    const uint32_t kAbstract = kMethodPublic | kMethodVirtual | kMethodAbstract;
    const uint32_t kVirtual = kMethodPublic | kMethodVirtual;
    DefineClass<SeekOrigin>(corlib, "System.IO", "SeekOrigin")
        .EnumValue("Begin", SeekOrigin::Begin)
        .EnumValue("Current", SeekOrigin::Current)
        .EnumValue("End", SeekOrigin::End);
    DefineClass<IOException>(corlib, "System.IO", "IOException").Constructor();
    DefineClass<Stream>(corlib, "System.IO", "Stream")
        .Interface<System::IDisposable>()
        .Method<&Stream::get_CanRead>("get_CanRead", kAbstract)
        .Method<&Stream::get_CanSeek>("get_CanSeek", kAbstract)
        .Method<&Stream::get_Length>("get_Length", kAbstract)
        .Method<&Stream::get_Position>("get_Position", kAbstract)
        .Method<&Stream::set_Position>("set_Position", kAbstract)
        .Method<&Stream::Read>("Read", kAbstract)
        .Method<&Stream::Seek>("Seek", kAbstract)
        .Method<&Stream::Close>("Close", kVirtual)
        .Method<&Stream::Dispose>("Dispose", kVirtual | kMethodFinal);
    DefineClass<MemoryStream>(corlib, "System.IO", "MemoryStream")
        .Field("m_Buffer", &MemoryStream::m_Buffer, kFieldPrivate)
        .Field("m_Position", &MemoryStream::m_Position, kFieldPrivate)
        .Field("m_IsOpen", &MemoryStream::m_IsOpen, kFieldPrivate)
        .Constructor<&MemoryStream::Ctor>()
        .Method<&MemoryStream::get_CanRead>("get_CanRead", kVirtual)
        .Method<&MemoryStream::get_CanSeek>("get_CanSeek", kVirtual)
        .Method<&MemoryStream::get_Length>("get_Length", kVirtual)
        .Method<&MemoryStream::get_Position>("get_Position", kVirtual)
        .Method<&MemoryStream::set_Position>("set_Position", kVirtual)
        .Method<&MemoryStream::Read>("Read", kVirtual)
        .Method<&MemoryStream::Seek>("Seek", kVirtual)
        .Method<&MemoryStream::Close>("Close", kVirtual);
}
} // namespace ScriptRuntime::Detail
