#pragma once
// System.IO.Stream, the class library's base of byte streams, with what the engine's stream reader
// asks of a script stream (whether it can read and seek, Read, Seek, Length, Position), and
// System.IO.MemoryStream over a byte array (read-only here) to hand one over. A closed stream can
// neither read nor seek; using it raises ObjectDisposedException. One thread at a time.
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
    virtual void Close() {}
    void Dispose() override { Close(); }
};

class MemoryStream : public Stream
{
    SCRIPT_CLASS(MemoryStream, Stream)

public:
    // A stream over the whole array (which it shares, not copies); null raises ArgumentNullException.
    void Ctor(ScriptRuntime::Ref<Array<uint8_t>> buffer);

    bool get_CanRead() override { return m_IsOpen; }
    bool get_CanSeek() override { return m_IsOpen; }
    int64_t get_Length() override;
    int64_t get_Position() override;
    // A negative position raises ArgumentOutOfRangeException; past the end reads nothing.
    void set_Position(int64_t value) override;
    // A null buffer raises ArgumentNullException, a negative offset or count ArgumentOutOfRangeException,
    // a range past the buffer's end ArgumentException.
    int32_t Read(ScriptRuntime::Ref<Array<uint8_t>> buffer, int32_t offset, int32_t count) override;
    // Before the start raises IOException; an origin other than the three ArgumentException.
    int64_t Seek(int64_t offset, SeekOrigin origin) override;
    void Close() override;

    // Registered fields (public for the runtime's hand-written registration).
    ScriptRuntime::Ref<Array<uint8_t>> m_Buffer;
    int64_t m_Position = 0;
    bool m_IsOpen = false;

private:
    void CheckOpen() const;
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
