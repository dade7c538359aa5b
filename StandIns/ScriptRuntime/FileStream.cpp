/*
 * Implements a script stream directly on a POSIX file descriptor. The longest Ctor validates its
 * arguments, opens the file and only then stores the descriptor, which the other operations fetch
 * through CheckOpen, so they raise once Close has set it to -1. The file position lives in the
 * system's descriptor rather than in the object. Append mode is kept by m_AppendStart: Seek and
 * SetLength refuse to go below it, and in other modes it stays 0.
 */
#include "StandIns/ScriptRuntime/FileStream.h"

#include "StandIns/ScriptRuntime/Heap.h"
#include "StandIns/ScriptRuntime/IOError.h"
#include "StandIns/ScriptRuntime/String.h"

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace System::IO
{
using ScriptRuntime::Ref;

namespace FileStreamCpp
{
// Expects a mode and access that Ctor has already validated. Open and Truncate lack O_CREAT, so a
// missing file fails there, while O_EXCL makes CreateNew fail on an existing one. Append gets no
// O_APPEND: Ctor moves to the end instead. O_CLOEXEC keeps the descriptor out of programs started
// by exec.
int OpenFlags(FileMode mode, FileAccess access)
{
    int flags = O_CLOEXEC;
    flags |= access == FileAccess::Read ? O_RDONLY : access == FileAccess::Write ? O_WRONLY : O_RDWR;
    switch (mode)
    {
    case FileMode::CreateNew:
        return flags | O_CREAT | O_EXCL;
    case FileMode::Create:
        return flags | O_CREAT | O_TRUNC;
    case FileMode::OpenOrCreate:
    case FileMode::Append:
        return flags | O_CREAT;
    case FileMode::Truncate:
        return flags | O_TRUNC;
    default:
        return flags;
    }
}
} // namespace FileStreamCpp

FileStream::~FileStream()
{
    if (m_Descriptor >= 0)
        ::close(m_Descriptor);
}

void FileStream::Ctor(Ref<String> path, FileMode mode)
{
    // Append must ask for Write alone, since the full Ctor rejects it with any other access.
    Ctor(static_cast<Ref<String>&&>(path), mode, mode == FileMode::Append ? FileAccess::Write : FileAccess::ReadWrite,
         FileShare::Read);
}

void FileStream::Ctor(Ref<String> path, FileMode mode, FileAccess access)
{
    Ctor(static_cast<Ref<String>&&>(path), mode, access, FileShare::Read);
}

void FileStream::Ctor(Ref<String> path, FileMode mode, FileAccess access, FileShare share)
{
    Stream::Ctor();
    if (path.IsNull())
        ScriptRuntime::ThrowArgumentNull("path");
    if (path->GetLength() == 0)
        ScriptRuntime::ThrowArgument("Empty path name is not legal.", "path");
    if (mode < FileMode::CreateNew || mode > FileMode::Append)
        ScriptRuntime::ThrowArgumentOutOfRange("mode");
    if (access < FileAccess::Read || access > FileAccess::ReadWrite)
        ScriptRuntime::ThrowArgumentOutOfRange("access");
    const bool writes = access != FileAccess::Read;
    // Read access passes only with Open and OpenOrCreate; the other modes create, empty or extend
    // the file.
    if (!writes && mode != FileMode::Open && mode != FileMode::OpenOrCreate)
        ScriptRuntime::ThrowArgument("Combining FileMode and FileAccess is invalid.", "access");
    if (mode == FileMode::Append && access != FileAccess::Write)
        ScriptRuntime::ThrowArgument("Append access can be requested only in write-only mode.", "access");
    // Converted before the move below gives path away; the local copy also names the file in the
    // errors that follow.
    const std::string name = path->ToUtf8();
    m_Name = static_cast<Ref<String>&&>(path);
    // 0666 is the mode for a newly created file, which the process umask then narrows.
    const int descriptor = ::open(name.c_str(), FileStreamCpp::OpenFlags(mode, access), 0666);
    if (descriptor < 0)
        RaiseIOError(errno, name, IOTarget::File);
    struct stat info;
    // Opening a folder for reading succeeds on POSIX systems, so it is turned away here.
    // m_Descriptor is not set yet and the destructor would not close the descriptor, so this
    // branch does.
    if (::fstat(descriptor, &info) != 0 || S_ISDIR(info.st_mode))
    {
        const int error = S_ISDIR(info.st_mode) ? EISDIR : errno;
        ::close(descriptor);
        RaiseIOError(error, name, IOTarget::File);
    }
    m_Descriptor = descriptor;
    m_Access = static_cast<int32_t>(access);
    // For a file of 100 bytes this stores 100: a later Seek to 100 is accepted, one to 99 raises.
    if (mode == FileMode::Append)
        m_AppendStart = ::lseek(descriptor, 0, SEEK_END);
}

int FileStream::CheckOpen() const
{
    if (m_Descriptor < 0)
        Detail::RaiseStreamClosed();
    return m_Descriptor;
}

// Reports errno, so it must be called straight after the failing system call, before another call
// can change it.
void FileStream::RaiseLastError() const
{
    RaiseIOError(errno, m_Name.IsNull() ? std::string() : m_Name->ToUtf8(), IOTarget::File);
}

bool FileStream::get_CanRead()
{
    // FileAccess values are bits: ReadWrite (3) contains Read (1) and Write (2). A closed stream
    // answers false instead of raising.
    return m_Descriptor >= 0 && (m_Access & static_cast<int32_t>(FileAccess::Read)) != 0;
}

bool FileStream::get_CanWrite()
{
    return m_Descriptor >= 0 && (m_Access & static_cast<int32_t>(FileAccess::Write)) != 0;
}

int64_t FileStream::get_Length()
{
    // Asked of the system on each call, so a change of length made through another descriptor is
    // seen.
    struct stat info;
    if (::fstat(CheckOpen(), &info) != 0)
        RaiseLastError();
    return info.st_size;
}

int64_t FileStream::get_Position()
{
    const off_t position = ::lseek(CheckOpen(), 0, SEEK_CUR);
    if (position < 0)
        RaiseLastError();
    return position;
}

void FileStream::set_Position(int64_t value)
{
    if (value < 0)
        ScriptRuntime::ThrowArgumentOutOfRange("value");
    // Going through Seek applies the append limit here too.
    Seek(value, SeekOrigin::Begin);
}

// Makes one successful read, which may deliver fewer bytes than count; 0 means the end of the
// file, or that count was 0. Callers that need a full buffer have to loop, as File::ReadAllBytes
// does.
int32_t FileStream::Read(Ref<Array<uint8_t>> buffer, int32_t offset, int32_t count)
{
    Detail::CheckBufferRange(buffer, offset, count);
    const int descriptor = CheckOpen();
    if (!get_CanRead())
        ScriptRuntime::ThrowNotSupported("Stream does not support reading.");
    for (;;)
    {
        const ssize_t read = ::read(descriptor, buffer->Data() + offset, static_cast<size_t>(count));
        if (read >= 0)
            return static_cast<int32_t>(read);
        // EINTR means a signal arrived before any data was read, so the same read is tried again.
        if (errno != EINTR)
            RaiseLastError();
    }
}

int64_t FileStream::Seek(int64_t offset, SeekOrigin origin)
{
    const int descriptor = CheckOpen();
    int whence;
    switch (origin)
    {
    case SeekOrigin::Begin:
        whence = SEEK_SET;
        break;
    case SeekOrigin::Current:
        whence = SEEK_CUR;
        break;
    case SeekOrigin::End:
        whence = SEEK_END;
        break;
    default:
        ScriptRuntime::ThrowArgument("Invalid seek origin.", "origin");
    }
    const off_t current = ::lseek(descriptor, 0, SEEK_CUR);
    // The target is worked out as an absolute position so that it can be checked before the
    // descriptor moves. In a file of 100 bytes, End with -10 gives 90. A target past the end is
    // accepted.
    const off_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? current : get_Length();
    if (base + offset < m_AppendStart)
    {
        // A target of 0 or more can only fail the check above in append mode; a negative one fails
        // in any mode and gets the other message.
        if (base + offset >= 0)
            ScriptRuntime::RaiseNew<IOException>("Unable seek backward to overwrite data that previously existed in a "
                                                 "file opened in Append mode.");
        ScriptRuntime::RaiseNew<IOException>("An attempt was made to move the position before the beginning of the "
                                             "stream.");
    }
    const off_t position = ::lseek(descriptor, base + offset, SEEK_SET);
    if (position < 0)
        RaiseLastError();
    return position;
}

void FileStream::Write(Ref<Array<uint8_t>> buffer, int32_t offset, int32_t count)
{
    Detail::CheckBufferRange(buffer, offset, count);
    const int descriptor = CheckOpen();
    if (!get_CanWrite())
        ScriptRuntime::ThrowNotSupported("Stream does not support writing.");
    const uint8_t* data = buffer->Data() + offset;
    size_t left = static_cast<size_t>(count);
    // write may take only part of the data, so the loop advances by what was accepted: of 10
    // bytes, 4 written leave 6 for the next pass. If a later pass fails, the earlier bytes are
    // already in the file.
    while (left > 0)
    {
        const ssize_t written = ::write(descriptor, data, left);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
        {
            if (written == 0)
                errno = ENOSPC; // no progress would loop forever
            RaiseLastError();
        }
        data += written;
        left -= static_cast<size_t>(written);
    }
}

void FileStream::SetLength(int64_t value)
{
    const int descriptor = CheckOpen();
    if (value < 0)
        ScriptRuntime::ThrowArgumentOutOfRange("value");
    if (!get_CanWrite())
        ScriptRuntime::ThrowNotSupported("Stream does not support writing.");
    if (value < m_AppendStart)
        ScriptRuntime::RaiseNew<IOException>("Unable to truncate data that previously existed in a file opened in "
                                             "Append mode.");
    if (::ftruncate(descriptor, value) != 0)
        RaiseLastError();
    // ftruncate leaves the position alone. After cutting a file to 50 bytes with the position at
    // 80, the next write would leave a gap of zeros, so the position is pulled back to 50. Growing
    // the file does not move it.
    if (get_Position() > value)
        ::lseek(descriptor, value, SEEK_SET);
}

void FileStream::Close()
{
    if (m_Descriptor >= 0)
        ::close(m_Descriptor);
    // Makes a second Close harmless and stops the destructor from closing this number again, which
    // the system may have given to another file by then.
    m_Descriptor = -1;
}
} // namespace System::IO
