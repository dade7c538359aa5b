#pragma once
// System.IO.FileStream over a file descriptor (unbuffered: every Write has reached the file when it
// returns, so Flush has nothing to do), with the class library's FileMode and FileAccess. FileShare is
// taken and not enforced: this platform has no mandatory locks. A failed open or call raises what the
// system error means (IOError.h). The destructor (finaliser) closes a descriptor left open. One thread
// at a time.
#include "StandIns/ScriptRuntime/Stream.h"

#include <cstdint>

namespace System
{
class String;
}

namespace System::IO
{
enum class FileMode : int32_t
{
    CreateNew = 1,
    Create = 2,
    Open = 3,
    OpenOrCreate = 4,
    Truncate = 5,
    Append = 6,
};

enum class FileAccess : int32_t
{
    Read = 1,
    Write = 2,
    ReadWrite = 3,
};

enum class FileShare : int32_t
{
    None = 0,
    Read = 1,
    Write = 2,
    ReadWrite = 3,
    Delete = 4,
};

class FileStream : public Stream
{
    SCRIPT_CLASS(FileStream, Stream)

public:
    ~FileStream() override;

    // Append and Open(OrCreate) without write access take reads only; a mode that creates or empties the
    // file needs write access (else ArgumentException). Null path: ArgumentNullException; empty:
    // ArgumentException. A folder at the path raises UnauthorizedAccessException.
    void Ctor(ScriptRuntime::Ref<String> path, FileMode mode);
    void Ctor(ScriptRuntime::Ref<String> path, FileMode mode, FileAccess access);
    void Ctor(ScriptRuntime::Ref<String> path, FileMode mode, FileAccess access, FileShare share);

    bool get_CanRead() override;
    bool get_CanSeek() override { return m_Descriptor >= 0; }
    bool get_CanWrite() override;
    int64_t get_Length() override;
    int64_t get_Position() override;
    void set_Position(int64_t value) override;
    int32_t Read(ScriptRuntime::Ref<Array<uint8_t>> buffer, int32_t offset, int32_t count) override;
    int64_t Seek(int64_t offset, SeekOrigin origin) override;
    void Write(ScriptRuntime::Ref<Array<uint8_t>> buffer, int32_t offset, int32_t count) override;
    void SetLength(int64_t value) override;
    void Close() override;
    ScriptRuntime::Ref<String> get_Name() { return m_Name; }

    ScriptRuntime::Ref<String> m_Name;
    int32_t m_Descriptor = -1;
    int32_t m_Access = 0;
    // Append mode: the position never moves before the length the file had when opened.
    int64_t m_AppendStart = 0;

private:
    int CheckOpen() const;
    [[noreturn]] void RaiseLastError() const;
};
} // namespace System::IO

SCRIPT_ENUM(System::IO::FileMode)
SCRIPT_ENUM(System::IO::FileAccess)
SCRIPT_ENUM(System::IO::FileShare)
