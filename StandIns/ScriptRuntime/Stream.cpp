/*
 * Implements the stream base class's defaults and a memory stream over a byte array, then
 * registers both with the runtime. Read and Write copy between the caller's array and m_Buffer at
 * m_Position; Write and SetLength first go through Extend, which makes room and zeroes gaps, and
 * then set m_Length themselves. The position may lie past the length, so reads must cope with a
 * negative remainder and writes with a gap. Most members check m_IsOpen first, while ToArray does
 * not and works after Close.
 */
#include "StandIns/ScriptRuntime/Stream.h"

#include "StandIns/ScriptRuntime/ClassBuilder.h"
#include "StandIns/ScriptRuntime/Heap.h"
#include "StandIns/ScriptRuntime/String.h"

#include <cstring>
#include <limits>

namespace System::IO
{
using ScriptRuntime::Ref;

namespace StreamCpp
{
// The largest position and length of a memory stream (its array's indices are 32-bit).
constexpr int64_t kMaxLength = std::numeric_limits<int32_t>::max();
// The first array a growing memory stream makes, as the class library's does.
constexpr int64_t kInitialCapacity = 256;
} // namespace StreamCpp

void Detail::CheckBufferRange(const Ref<Array<uint8_t>>& buffer, int32_t offset, int32_t count)
{
    if (buffer.IsNull())
        ScriptRuntime::ThrowArgumentNull("buffer");
    if (offset < 0)
        ScriptRuntime::ThrowArgumentOutOfRange("offset");
    if (count < 0)
        ScriptRuntime::ThrowArgumentOutOfRange("count");
    // Subtracting keeps the test free of overflow, which offset + count could cause; it relies on
    // both being non-negative by now. With 10 elements and offset 8, a count of 3 fails because 2
    // < 3, while offset 10 with count 0 passes.
    if (buffer->Length() - offset < count)
        ScriptRuntime::ThrowArgument("Offset and length were out of bounds for the array or count is greater than "
                                     "the number of elements from index to the end of the source collection.");
}

void Detail::RaiseStreamClosed()
{
    ScriptRuntime::RaiseNew<ObjectDisposedException>("Cannot access a closed Stream.");
}

void Stream::Write(Ref<Array<uint8_t>>, int32_t, int32_t)
{
    ScriptRuntime::ThrowNotSupported("Stream does not support writing.");
}

void Stream::SetLength(int64_t)
{
    ScriptRuntime::ThrowNotSupported("Stream does not support writing.");
}

int32_t Stream::ReadByte()
{
    Ref<Array<uint8_t>> one = Array<uint8_t>::New(1);
    // Bytes come back as 0 to 255, so -1 can only mean the end. A one-element array is allocated
    // on each call, which a subclass can avoid by overriding.
    return Read(one, 0, 1) == 0 ? -1 : (*one)[0];
}

void Stream::WriteByte(uint8_t value)
{
    Ref<Array<uint8_t>> one = Array<uint8_t>::New(1);
    (*one)[0] = value;
    Write(one, 0, 1);
}

void MemoryStream::Ctor()
{
    Stream::Ctor();
    // An empty array rather than null, so Extend can ask for its length and the first write sees a
    // capacity of 0.
    m_Buffer = Array<uint8_t>::New(0);
    m_Position = 0;
    m_Length = 0;
    m_IsOpen = true;
    m_Writable = true;
    m_Expandable = true;
}

void MemoryStream::Ctor(Ref<Array<uint8_t>> buffer)
{
    Ctor(static_cast<Ref<Array<uint8_t>>&&>(buffer), true);
}

void MemoryStream::Ctor(Ref<Array<uint8_t>> buffer, bool writable)
{
    Stream::Ctor();
    if (buffer.IsNull())
        ScriptRuntime::ThrowArgumentNull("buffer");
    // The length has to be read before the next line moves the reference out of buffer.
    m_Length = buffer->Length();
    m_Buffer = static_cast<Ref<Array<uint8_t>>&&>(buffer);
    m_Position = 0;
    m_IsOpen = true;
    m_Writable = writable;
    // Growing would swap in another array and break the sharing with the caller, so Extend refuses
    // it for these streams.
    m_Expandable = false;
}

void MemoryStream::CheckOpen() const
{
    if (!m_IsOpen)
        Detail::RaiseStreamClosed();
}

void MemoryStream::CheckWritable() const
{
    // The open check runs first, so a closed read-only stream reports that it is closed rather
    // than that it is not writable.
    CheckOpen();
    if (!m_Writable)
        ScriptRuntime::ThrowNotSupported("Stream does not support writing.");
}

int64_t MemoryStream::get_Length()
{
    CheckOpen();
    return m_Length;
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
    // The current length is no limit here: a position past it makes Read return 0 and a later
    // Write fill the gap.
    m_Position = value;
}

int32_t MemoryStream::Read(Ref<Array<uint8_t>> buffer, int32_t offset, int32_t count)
{
    Detail::CheckBufferRange(buffer, offset, count);
    CheckOpen();
    // Negative when the position is past the end, which the next line turns into 0 bytes. With
    // length 10, position 8 and count 5, 2 bytes are available and 2 are read. The copy is a
    // memmove because the caller may pass the very array this stream shares.
    int64_t available = m_Length - m_Position;
    int32_t read = available <= 0 ? 0 : available < count ? static_cast<int32_t>(available) : count;
    if (read > 0)
        std::memmove(buffer->Data() + offset, m_Buffer->Data() + m_Position, static_cast<size_t>(read));
    m_Position += read;
    return read;
}

int64_t MemoryStream::Seek(int64_t offset, SeekOrigin origin)
{
    CheckOpen();
    // Bounding the offset keeps the 64-bit sum below from overflowing, since the base is never
    // above kMaxLength either.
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
        base = m_Length;
        break;
    default:
        ScriptRuntime::ThrowArgument("Invalid seek origin.", "origin");
    }
    // The target is checked before m_Position changes, so a failed seek leaves the position alone.
    // With length 10, End and -3 give 7, while End and -11 give -1 and raise.
    int64_t target = base + offset;
    if (target < 0)
        ScriptRuntime::RaiseNew<IOException>("An attempt was made to move the position before the beginning of "
                                             "the stream.");
    if (target > StreamCpp::kMaxLength)
        ScriptRuntime::ThrowArgumentOutOfRange("offset");
    m_Position = target;
    return m_Position;
}

// Leaves m_Length for the caller to update, because the old value marks where the zeros must
// begin. It does nothing when length is at most m_Length, so it also serves a SetLength that
// shrinks.
void MemoryStream::Extend(int64_t length)
{
    if (length > StreamCpp::kMaxLength)
        ScriptRuntime::RaiseNew<IOException>("Stream was too long.");
    const int64_t capacity = m_Buffer->Length();
    if (length > capacity)
    {
        if (!m_Expandable)
            ScriptRuntime::ThrowNotSupported("Memory stream is not expandable.");
        // Doubles the capacity, with 256 as the least, then raises it to the requested length or
        // cuts it to kMaxLength. From capacity 0, a request for 10 makes 256; from 300, a request
        // for 301 makes 600 and one for 1000 makes 1000. The arithmetic is 64-bit, so doubling a
        // large capacity does not wrap.
        int64_t grown = capacity * 2 > StreamCpp::kInitialCapacity ? capacity * 2 : StreamCpp::kInitialCapacity;
        grown = grown < length ? length : grown > StreamCpp::kMaxLength ? StreamCpp::kMaxLength : grown;
        Ref<Array<uint8_t>> larger = Array<uint8_t>::New(static_cast<int32_t>(grown));
        // Copies only the bytes within the length. Those beyond it can be leftovers from before a
        // shrink, which is also why the branch that keeps the array clears them.
        if (m_Length > 0)
            std::memcpy(larger->Data(), m_Buffer->Data(), static_cast<size_t>(m_Length));
        m_Buffer = static_cast<Ref<Array<uint8_t>>&&>(larger);
    }
    else if (length > m_Length)
        std::memset(m_Buffer->Data() + m_Length, 0, static_cast<size_t>(length - m_Length));
}

void MemoryStream::Write(Ref<Array<uint8_t>> buffer, int32_t offset, int32_t count)
{
    Detail::CheckBufferRange(buffer, offset, count);
    CheckWritable();
    // Computed in 64 bits, as position and count can each be close to 2^31. With length 4,
    // position 6 and count 3, end is 9: bytes 4 and 5 become zeros and the data lands in 6 to 8. A
    // count of 0 past the end still lengthens the stream up to the position.
    const int64_t end = m_Position + count;
    if (end > m_Length)
    {
        // Extend must come before the length changes; if it raises, length and position keep their
        // old values.
        Extend(end);
        m_Length = static_cast<int32_t>(end);
    }
    // m_Buffer is read again here because Extend may have replaced it. Source and target can be
    // the same shared array, hence memmove.
    if (count > 0)
        std::memmove(m_Buffer->Data() + m_Position, buffer->Data() + offset, static_cast<size_t>(count));
    m_Position = end;
}

void MemoryStream::SetLength(int64_t value)
{
    CheckWritable();
    if (value < 0 || value > StreamCpp::kMaxLength)
        ScriptRuntime::ThrowArgumentOutOfRange("value");
    // When shrinking, the array keeps its size and its old bytes past the new length.
    Extend(value);
    m_Length = static_cast<int32_t>(value);
    if (m_Position > value)
        m_Position = value;
}

Ref<Array<uint8_t>> MemoryStream::ToArray()
{
    Ref<Array<uint8_t>> copy = Array<uint8_t>::New(m_Length);
    if (m_Length > 0)
        std::memcpy(copy->Data(), m_Buffer->Data(), static_cast<size_t>(m_Length));
    return copy;
}

void MemoryStream::Close()
{
    // Only the flag changes: m_Buffer and m_Length stay for ToArray, and closing twice is
    // harmless.
    m_IsOpen = false;
}
} // namespace System::IO

namespace ScriptRuntime::Detail
{
// Describes the classes to the runtime, each base before the class derived from it. Names and
// flags are written by hand, so a method or field added to or removed from these classes needs the
// same change here.
void RegisterStreamClasses(Image* corlib)
{
    using namespace System::IO;
    using System::Array;
    const uint32_t kAbstract = kMethodPublic | kMethodVirtual | kMethodAbstract;
    const uint32_t kVirtual = kMethodPublic | kMethodVirtual;
    DefineClass<SeekOrigin>(corlib, "System.IO", "SeekOrigin")
        .EnumValue("Begin", SeekOrigin::Begin)
        .EnumValue("Current", SeekOrigin::Current)
        .EnumValue("End", SeekOrigin::End);
    DefineClass<IOException>(corlib, "System.IO", "IOException").Constructor();
    // The abstract flag goes to the methods that are pure virtual in C++. Dispose is registered as
    // final because it just forwards to Close, which is the one for subclasses to override.
    DefineClass<Stream>(corlib, "System.IO", "Stream")
        .Interface<System::IDisposable>()
        .Method<&Stream::get_CanRead>("get_CanRead", kAbstract)
        .Method<&Stream::get_CanSeek>("get_CanSeek", kAbstract)
        .Method<&Stream::get_Length>("get_Length", kAbstract)
        .Method<&Stream::get_Position>("get_Position", kAbstract)
        .Method<&Stream::set_Position>("set_Position", kAbstract)
        .Method<&Stream::Read>("Read", kAbstract)
        .Method<&Stream::Seek>("Seek", kAbstract)
        .Method<&Stream::get_CanWrite>("get_CanWrite", kVirtual)
        .Method<&Stream::Write>("Write", kVirtual)
        .Method<&Stream::Flush>("Flush", kVirtual)
        .Method<&Stream::SetLength>("SetLength", kVirtual)
        .Method<&Stream::ReadByte>("ReadByte", kVirtual)
        .Method<&Stream::WriteByte>("WriteByte", kVirtual)
        .Method<&Stream::Close>("Close", kVirtual)
        .Method<&Stream::Dispose>("Dispose", kVirtual | kMethodFinal);
    // The casts pick one Ctor overload each, since the bare name would be ambiguous. Inherited
    // methods that MemoryStream does not override, such as Flush and ReadByte, are listed on
    // Stream alone.
    DefineClass<MemoryStream>(corlib, "System.IO", "MemoryStream")
        .Field("m_Buffer", &MemoryStream::m_Buffer, kFieldPrivate)
        .Field("m_Position", &MemoryStream::m_Position, kFieldPrivate)
        .Field("m_Length", &MemoryStream::m_Length, kFieldPrivate)
        .Field("m_IsOpen", &MemoryStream::m_IsOpen, kFieldPrivate)
        .Field("m_Writable", &MemoryStream::m_Writable, kFieldPrivate)
        .Field("m_Expandable", &MemoryStream::m_Expandable, kFieldPrivate)
        .Constructor<static_cast<void (MemoryStream::*)()>(&MemoryStream::Ctor)>()
        .Constructor<static_cast<void (MemoryStream::*)(Ref<Array<uint8_t>>)>(&MemoryStream::Ctor)>()
        .Constructor<static_cast<void (MemoryStream::*)(Ref<Array<uint8_t>>, bool)>(&MemoryStream::Ctor)>()
        .Method<&MemoryStream::get_CanRead>("get_CanRead", kVirtual)
        .Method<&MemoryStream::get_CanSeek>("get_CanSeek", kVirtual)
        .Method<&MemoryStream::get_Length>("get_Length", kVirtual)
        .Method<&MemoryStream::get_Position>("get_Position", kVirtual)
        .Method<&MemoryStream::set_Position>("set_Position", kVirtual)
        .Method<&MemoryStream::Read>("Read", kVirtual)
        .Method<&MemoryStream::Seek>("Seek", kVirtual)
        .Method<&MemoryStream::get_CanWrite>("get_CanWrite", kVirtual)
        .Method<&MemoryStream::Write>("Write", kVirtual)
        .Method<&MemoryStream::SetLength>("SetLength", kVirtual)
        .Method<&MemoryStream::ToArray>("ToArray")
        .Method<&MemoryStream::Close>("Close", kVirtual);
}
} // namespace ScriptRuntime::Detail
