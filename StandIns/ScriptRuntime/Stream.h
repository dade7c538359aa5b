#pragma once
// System.IO.Stream, the class library's base of byte streams: what the engine's stream reader asks of a
// script stream (whether it can read and seek, Read, Seek, Length, Position) and writing (CanWrite,
// Write, Flush, SetLength; a stream that overrides none of them is read-only: CanWrite is false, Write
// and SetLength raise NotSupportedException), and System.IO.MemoryStream: over a byte array it shares
// (fixed size, writable unless made read-only), or made empty, when it grows as it is written.
// A closed stream can neither read, write nor seek; using it raises ObjectDisposedException (ToArray
// still answers). One thread at a time.
#include "StandIns/ScriptRuntime/Array.h"
#include "StandIns/ScriptRuntime/CorlibLibrary.h"
#include "StandIns/ScriptRuntime/Exception.h"
#include "StandIns/ScriptRuntime/Object.h"
#include "StandIns/ScriptRuntime/Ref.h"

#include <cstdint>

namespace System::IO
{
enum class SeekOrigin : int32_t
{
    Begin = 0,
    Current = 1,
    End = 2,
};

class IOException : public SystemException
{
    SCRIPT_CLASS(IOException, SystemException)
};

class Stream : public Object, public IDisposable
{
    SCRIPT_CLASS(Stream, Object)

public:
    virtual bool get_CanRead() = 0;
    virtual bool get_CanSeek() = 0;
    virtual int64_t get_Length() = 0;
    virtual int64_t get_Position() = 0;
    virtual void set_Position(int64_t value) = 0;
    // Reads at most count bytes into buffer from offset on; returns how many it read (0 at the end).
    virtual int32_t Read(ScriptRuntime::Ref<Array<uint8_t>> buffer, int32_t offset, int32_t count) = 0;
    // Moves to offset from the origin; returns the new position.
    virtual int64_t Seek(int64_t offset, SeekOrigin origin) = 0;
    virtual bool get_CanWrite() { return false; }
    // Writes count bytes of buffer from offset on at the position, which moves past them.
    virtual void Write(ScriptRuntime::Ref<Array<uint8_t>> buffer, int32_t offset, int32_t count);
    virtual void Flush() {}
    virtual void SetLength(int64_t value);
    // One byte through Read (-1 at the end) and Write.
    virtual int32_t ReadByte();
    virtual void WriteByte(uint8_t value);
    virtual void Close() {}
    void Dispose() override { Close(); }
};

namespace Detail
{
// The class library's argument checks of Read and Write: a null buffer raises ArgumentNullException, a
// negative offset or count ArgumentOutOfRangeException, a range past the buffer's end ArgumentException.
void CheckBufferRange(const ScriptRuntime::Ref<Array<uint8_t>>& buffer, int32_t offset, int32_t count);
// ObjectDisposedException, the class library's message for a closed stream.
[[noreturn]] void RaiseStreamClosed();
} // namespace Detail

class MemoryStream : public Stream
{
    SCRIPT_CLASS(MemoryStream, Stream)

public:
    // An empty stream that grows as it is written.
    void Ctor();
    // A stream over the whole array (which it shares, not copies; it never grows past it); null raises
    // ArgumentNullException.
    void Ctor(ScriptRuntime::Ref<Array<uint8_t>> buffer);
    void Ctor(ScriptRuntime::Ref<Array<uint8_t>> buffer, bool writable);

    bool get_CanRead() override { return m_IsOpen; }
    bool get_CanSeek() override { return m_IsOpen; }
    bool get_CanWrite() override { return m_IsOpen && m_Writable; }
    int64_t get_Length() override;
    int64_t get_Position() override;
    // A negative position raises ArgumentOutOfRangeException; past the end reads nothing.
    void set_Position(int64_t value) override;
    // Arguments as Detail::CheckBufferRange.
    int32_t Read(ScriptRuntime::Ref<Array<uint8_t>> buffer, int32_t offset, int32_t count) override;
    // Before the start raises IOException; an origin other than the three ArgumentException.
    int64_t Seek(int64_t offset, SeekOrigin origin) override;
    // Writing past the end fills the gap with zeros. A read-only stream raises NotSupportedException, as
    // does growing one over a given array; past 2^31 - 1 bytes raises IOException.
    void Write(ScriptRuntime::Ref<Array<uint8_t>> buffer, int32_t offset, int32_t count) override;
    // A longer length adds zeros, a shorter one moves the position back to the end when it was past it.
    void SetLength(int64_t value) override;
    // A new array of the length's bytes (also once closed).
    ScriptRuntime::Ref<Array<uint8_t>> ToArray();
    void Close() override;

    // Registered fields (public for the runtime's hand-written registration).
    ScriptRuntime::Ref<Array<uint8_t>> m_Buffer; // capacity: its length
    int64_t m_Position = 0;
    int32_t m_Length = 0;
    bool m_IsOpen = false;
    bool m_Writable = false;
    bool m_Expandable = false;

private:
    void CheckOpen() const;
    void CheckWritable() const;
    // Makes room for length bytes (zeros after the current length), growing the array when allowed.
    void Extend(int64_t length);
};
} // namespace System::IO

SCRIPT_ENUM(System::IO::SeekOrigin)

namespace ScriptRuntime
{
class Image;
namespace Detail
{
// Runtime start-up, after System.IDisposable: SeekOrigin, IOException, Stream and MemoryStream.
void RegisterStreamClasses(Image* corlib);
} // namespace Detail
} // namespace ScriptRuntime
