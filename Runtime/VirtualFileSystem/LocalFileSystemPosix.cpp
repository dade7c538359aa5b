/*
 * Implements the local handler on plain POSIX calls. Open puts a heap cell with the descriptor
 * into the entry and makes this handler the entry's accessor; reads, writes, seeks and locks then
 * go through that cell, and Close frees it. Size, time, permission and existence queries work on
 * the entry's path instead and need no open file. Failures that are reported through an entry are
 * translated from errno into a FileSystemError kept there. The cached home directory is shared
 * between calls, and a mutex guards it.
 */
#include "Runtime/VirtualFileSystem/LocalFileSystemPosix.h"

#include "Runtime/VirtualFileSystem/FileAccessorCopy.h"

#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/Logging/ConsolePrint.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/WordCompare.h"
#include "Runtime/VirtualFileSystem/CurrentDirectory.h"
#include "Runtime/VirtualFileSystem/FileAccessor.h"
#include "Runtime/VirtualFileSystem/FileEntryOperations.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <utime.h>

namespace LocalFileSystemPosixDetail
{
// Date-time ticks: 100 ns since 0001-01-01; the POSIX epoch lies this many ticks after it.
constexpr int64_t kTicksPerSecond = 10000000;
// 719162 days of 86400 seconds lie between the two dates: 62135596800 seconds, times ten million.
constexpr int64_t kPosixEpochTicks = 621355968000000000LL;

int64_t TicksFromPosixSeconds(time_t seconds)
{
    return static_cast<int64_t>(seconds) * kTicksPerSecond + kPosixEpochTicks;
}

// The division drops what is below a second: 15000000 ticks after the epoch give 1, so a stored
// time can read back slightly earlier.
time_t PosixSecondsFromTicks(int64_t ticks)
{
    return static_cast<time_t>((ticks - kPosixEpochTicks) / kTicksPerSecond);
}

// Zero maps to None, so callers can pass 0 for success and set the last error in one statement.
// Codes without a case of their own become Failed, such as EWOULDBLOCK from a refused lock.
FileSystemError ErrorFromErrno(int error)
{
    switch (error)
    {
    case 0:
        return FileSystemError::None;
    case EPERM:
    case EACCES:
        return FileSystemError::AccessDenied;
    case ENOENT:
        return FileSystemError::NotFound;
    case EEXIST:
        return FileSystemError::AlreadyExists;
    case EXDEV:
        return FileSystemError::DifferentDevice;
    default:
        return FileSystemError::Failed;
    }
}

// Copy buffer of Copy: large enough to keep the system calls few, small enough for the temporary
// allocator.

// The process-wide program path of the plain POSIX handler; nothing in the engine writes it.
char s_ProgramPath[FileEntry::kPathCapacity] = {};

// The open handle: a heap cell holding the descriptor (-1 after a failed open).
struct OpenFileCell
{
    int descriptor;
};

OpenFileCell* CellOf(FileEntry& entry)
{
    return static_cast<OpenFileCell*>(entry.GetOpenHandle());
}

// The entry's descriptor, or -1 when it has none.
int DescriptorOf(FileEntry& entry)
{
    OpenFileCell* cell = CellOf(entry);
    return cell != nullptr ? cell->descriptor : -1;
}

// Repeats only when a signal interrupted the call; other failures return at once with errno
// intact. The umask reduces the mode of a created file, for example to 0644 with 022.
int OpenRetrying(const char* path, int flags)
{
    int descriptor;
    do
        descriptor = open(path, flags, 0666);
    while (descriptor < 0 && errno == EINTR);
    return descriptor;
}

int FlockRetrying(int descriptor, int operation)
{
    int result;
    do
        result = flock(descriptor, operation);
    while (result != 0 && errno == EINTR);
    return result;
}

// Returns the resulting offset from the start of the file, so GetPosition can seek by 0 from
// SEEK_CUR.
off_t SeekRetrying(int descriptor, off_t offset, int whence)
{
    off_t result;
    do
        result = lseek(descriptor, offset, whence);
    while (result < 0 && errno == EINTR);
    return result;
}

bool IsSkippedByOptions(const char* name, bool isDirectory, bool isHidden, uint32_t options)
{
    if (isDirectory)
    {
        if (isHidden && (options & kEnumerateSkipHiddenDirectories))
            return true;
        if (!isHidden && (options & kEnumerateSkipVisibleDirectories))
            return true;
    }
    else
    {
        if (isHidden && (options & kEnumerateSkipHiddenFiles))
            return true;
        if (!isHidden && (options & kEnumerateSkipVisibleFiles))
            return true;
    }
    const size_t length = strlen(name);
    if (options & kEnumerateSkipSpecialNames)
    {
        if (name[0] == '.' || StrICmp(name, "cvs") == 0 || (length > 0 && name[length - 1] == '~'))
            return true;
    }
    if ((options & kEnumerateSkipTemporaryFiles) && !isDirectory && EndsWithCaseInsensitive(name, length, ".tmp", 4))
        return true;
    return false;
}

// Whether the file at the entry's path is locked by someone else: an exclusive lock is refused.
// An open that fails counts as locked (the file is in someone's hands).
bool IsFileLockedByOther(LocalFileSystemPosix& handler, FileEntry& entry)
{
    FileEntry probe(entry);
    if (!handler.Open(probe, FileOpenMode::Read, kFileOpenNoOptions))
    {
        handler.Close(probe);
        return true;
    }
    const int descriptor = DescriptorOf(probe);
    // The probe really takes the lock for a moment when nobody else holds it. flock ties a lock to
    // the open that took it, so one this process holds through another open is refused as well.
    const bool refused = FlockRetrying(descriptor, LOCK_EX | LOCK_NB) != 0;
    if (!refused)
        FlockRetrying(descriptor, LOCK_UN | LOCK_NB);
    handler.Close(probe);
    return refused;
}
} // namespace LocalFileSystemPosixDetail

LocalFileSystemPosix::LocalFileSystemPosix() : m_HomeDirectory(kMemString) {}

LocalFileSystemPosix::~LocalFileSystemPosix() = default;

// --- open files ---

bool LocalFileSystemPosix::Open(FileEntry& entry, FileOpenMode mode, uint32_t options)
{
    int flags = O_RDONLY;
    switch (mode)
    {
    case FileOpenMode::Read:
        flags = O_RDONLY;
        break;
    case FileOpenMode::Write:
        flags = O_WRONLY | O_CREAT | O_TRUNC;
        break;
    case FileOpenMode::ReadWrite:
        flags = O_RDWR;
        break;
    case FileOpenMode::Append:
        flags = O_WRONLY | O_CREAT | O_APPEND;
        break;
    }

    const char* path = entry.GetPath();
    int descriptor = LocalFileSystemPosixDetail::OpenRetrying(path, flags);
    // errno is saved right away, because the calls that follow can overwrite it before it reaches
    // the entry.
    int error = descriptor < 0 ? errno : 0;
    if (descriptor < 0 && mode == FileOpenMode::ReadWrite)
    {
        // Read-write creates a missing file. No O_TRUNC: a file that appeared since the first try
        // (another process made it) keeps what was written into it.
        descriptor = LocalFileSystemPosixDetail::OpenRetrying(path, O_RDWR | O_CREAT);
        error = descriptor < 0 ? errno : 0;
    }
    // O_APPEND moves to the end only when something is written; the seek makes GetPosition report
    // the end from the start.
    if (descriptor >= 0 && mode == FileOpenMode::Append &&
        LocalFileSystemPosixDetail::SeekRetrying(descriptor, 0, SEEK_END) < 0)
        error = errno;

    // A handle this handler left in the entry earlier (a failed open's -1 cell) would leak here.
    if (entry.GetOpenHandle() != nullptr && entry.GetAccessor() == this)
        Close(entry);
    // A cell is stored after a failed open too, with -1 in it. Such an entry counts as having no
    // descriptor but still needs a Close to free the cell, as Lock and IsFileLockedByOther do.
    LocalFileSystemPosixDetail::OpenFileCell* cell = QUARN_NEW(LocalFileSystemPosixDetail::OpenFileCell, kMemFile);
    cell->descriptor = descriptor;
    entry.SetOpenHandle(cell);
    entry.SetHandler(this);
    entry.SetAccessor(this);
    entry.SetLastError(LocalFileSystemPosixDetail::ErrorFromErrno(error));
    return error == 0;
}

bool LocalFileSystemPosix::ReadAt(FileEntry& entry, uint64_t position, uint64_t size, void* buffer, uint64_t& bytesRead)
{
    // A position above the signed 64-bit maximum turns negative here and lseek refuses it. After a
    // successful read the file position stands behind the bytes read, where a plain Read
    // continues.
    if (!Seek(entry, static_cast<int64_t>(position), FileSeekOrigin::Begin))
    {
        bytesRead = 0;
        return false;
    }
    return Read(entry, size, buffer, bytesRead);
}

bool LocalFileSystemPosix::Read(FileEntry& entry, uint64_t size, void* buffer, uint64_t& bytesRead)
{
    bytesRead = 0;
    const int descriptor = LocalFileSystemPosixDetail::DescriptorOf(entry);
    if (descriptor < 0)
        return false;
    ssize_t count;
    errno = 0; // the end of the file sets no error
    do
        count = read(descriptor, buffer, static_cast<size_t>(size));
    while (count < 0 && errno == EINTR);
    if (count > 0)
    {
        bytesRead = static_cast<uint64_t>(count);
        return true;
    }
    // A count of 0 is the end of the file, or a request for no bytes. Both return false with the
    // error None, which is how a caller tells them from a failed read.
    entry.SetLastError(LocalFileSystemPosixDetail::ErrorFromErrno(count < 0 ? errno : 0));
    return false;
}

bool LocalFileSystemPosix::WriteAt(FileEntry& entry, uint64_t position, uint64_t size, const void* data,
                                   uint64_t& bytesWritten)
{
    if (!Seek(entry, static_cast<int64_t>(position), FileSeekOrigin::Begin))
    {
        bytesWritten = 0;
        return false;
    }
    return Write(entry, size, data, bytesWritten);
}

bool LocalFileSystemPosix::Write(FileEntry& entry, uint64_t size, const void* data, uint64_t& bytesWritten)
{
    bytesWritten = 0;
    const int descriptor = LocalFileSystemPosixDetail::DescriptorOf(entry);
    if (descriptor < 0)
        return false;
    ssize_t count;
    do
        count = write(descriptor, data, static_cast<size_t>(size));
    while (count < 0 && errno == EINTR);
    if (count < 0)
    {
        entry.SetLastError(LocalFileSystemPosixDetail::ErrorFromErrno(errno));
        return false;
    }
    // Can be less than size, for example when the disk fills up midway, so callers must compare.
    bytesWritten = static_cast<uint64_t>(count);
    return true;
}

bool LocalFileSystemPosix::Close(FileEntry& entry)
{
    LocalFileSystemPosixDetail::OpenFileCell* cell = LocalFileSystemPosixDetail::CellOf(entry);
    if (cell == nullptr)
        return true;
    const int descriptor = cell->descriptor;
    QUARN_DELETE(cell, kMemFile);
    entry.SetOpenHandle(nullptr);
    // A -1 cell comes from a failed open. Returning before the last error is reset keeps the
    // reason of that failure readable after Close.
    if (descriptor < 0)
        return true;
    // Reset so that the result reflects this close alone and no earlier error of the entry.
    entry.SetLastError(FileSystemError::None);
    // Never retried: Linux releases the descriptor even when close reports EINTR, and a second close
    // could hit a descriptor another thread has opened meanwhile.
    if (close(descriptor) != 0 && errno != EINTR)
        entry.SetLastError(LocalFileSystemPosixDetail::ErrorFromErrno(errno));
    return entry.GetLastError() == FileSystemError::None;
}

bool LocalFileSystemPosix::Seek(FileEntry& entry, int64_t offset, FileSeekOrigin origin)
{
    const int descriptor = LocalFileSystemPosixDetail::DescriptorOf(entry);
    if (descriptor < 0)
        return false;
    int whence = SEEK_SET;
    switch (origin)
    {
    case FileSeekOrigin::Begin:
        whence = SEEK_SET;
        break;
    case FileSeekOrigin::Current:
        whence = SEEK_CUR;
        break;
    case FileSeekOrigin::End:
        whence = SEEK_END;
        break;
    }
    // An offset of -4 from the end of a 10-byte file lands at 6. A target before the start fails;
    // one past the end succeeds, and a later write there leaves a gap of zeros.
    const off_t position = LocalFileSystemPosixDetail::SeekRetrying(descriptor, static_cast<off_t>(offset), whence);
    if (position < 0)
    {
        entry.SetLastError(LocalFileSystemPosixDetail::ErrorFromErrno(errno));
        return false;
    }
    return true;
}

// Gives 0 for an entry without an open file, but kInvalidFilePosition when the descriptor cannot
// be positioned, such as a pipe.
uint64_t LocalFileSystemPosix::GetPosition(FileEntry& entry)
{
    const int descriptor = LocalFileSystemPosixDetail::DescriptorOf(entry);
    if (descriptor < 0)
        return 0;
    const off_t position = LocalFileSystemPosixDetail::SeekRetrying(descriptor, 0, SEEK_CUR);
    return position < 0 ? kInvalidFilePosition : static_cast<uint64_t>(position);
}

// Works on the path, so the entry need not be open, and an open descriptor keeps its position even
// when the file gets shorter. Growing adds zeros.
bool LocalFileSystemPosix::SetSize(FileEntry& entry, uint64_t size)
{
    if (truncate(entry.GetPath(), static_cast<off_t>(size)) != 0)
    {
        entry.SetLastError(LocalFileSystemPosixDetail::ErrorFromErrno(errno));
        return false;
    }
    return true;
}

uint64_t LocalFileSystemPosix::GetSize(FileEntry& entry)
{
    struct stat info;
    if (stat(entry.GetPath(), &info) != 0)
        return 0;
    return static_cast<uint64_t>(info.st_size);
}

// --- paths and entries ---

bool LocalFileSystemPosix::HandlesPath(const char* path)
{
    return true;
}

core::string LocalFileSystemPosix::ToAbsolutePath(const char* path)
{
    if (path == nullptr)
        path = "";
    if (IsAbsolutePath(path))
        return core::string(path, kMemString);
    // With a home of /home/u, ~/saves becomes /home/u/saves: only the tilde is cut, and the slash
    // after it joins the parts.
    if (path[0] == '~')
    {
        core::string absolute = GetHomeDirectory();
        absolute.append(path + 1);
        return absolute;
    }
    return AppendPathName(GetFileSystemCurrentDirectory(), path);
}

bool LocalFileSystemPosix::IsAbsolutePath(const char* path)
{
    return path != nullptr && path[0] == '/';
}

const char* LocalFileSystemPosix::GetName() const
{
    return "Local";
}

bool LocalFileSystemPosix::GetParentDirectory(const char* path, core::string& parent)
{
    core::string text(path != nullptr ? path : "", kMemTempAlloc);
    for (char& c : text)
        if (c == '\\')
            c = '/';
    while (!text.empty() && text.back() == '/')
        text.pop_back();
    // For "saves" there is no slash, so the result is false and parent keeps its value; "/saves"
    // gives true with an empty parent.
    const size_t slash = text.rfind('/');
    if (slash == core::string::npos)
        return false;
    parent.assign(text.data(), slash);
    return true;
}

const char* LocalFileSystemPosix::GetFileName(const char* path)
{
    return FileNameOfPath(path);
}

bool LocalFileSystemPosix::IsDirectory(FileEntry& entry)
{
    struct stat info;
    // stat follows links, so a link to a directory counts as one. Code that must not follow it,
    // like Delete, asks IsSymbolicLink as well.
    return stat(entry.GetPath(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool LocalFileSystemPosix::TestFlag4(FileEntry& entry)
{
    return false;
}

bool LocalFileSystemPosix::IsSymbolicLink(FileEntry& entry)
{
    struct stat info;
    return lstat(entry.GetPath(), &info) == 0 && S_ISLNK(info.st_mode);
}

bool LocalFileSystemPosix::IsReadOnly(FileEntry& entry)
{
    struct stat info;
    // Tests only the owner's write bit, not whether this process may write: 0444 is read-only,
    // 0644 is not. A path that cannot be examined gives false.
    return lstat(entry.GetPath(), &info) == 0 && (info.st_mode & S_IWUSR) == 0;
}

int64_t LocalFileSystemPosix::GetLastModified(FileEntry& entry)
{
    struct stat info;
    if (stat(entry.GetPath(), &info) != 0)
        return 0;
    return LocalFileSystemPosixDetail::TicksFromPosixSeconds(info.st_mtime);
}

bool LocalFileSystemPosix::IsLocked(FileEntry& entry)
{
    // Everything happens on the entry's own path, as given: turning the listed paths relative to
    // the current directory and back would test other files whenever the file system's current
    // directory is not the process's.
    if (IsDirectory(entry) && Exists(entry))
    {
        FileList contents(kMemDynamicArray);
        uint64_t unusedTotal = 0;
        if (!Enumerate(entry.GetPath(), contents, false, unusedTotal, kEnumerateAll))
            return false;
        for (size_t i = 0; i < contents.size(); ++i)
        {
            FileEntry item(contents[i].path);
            if (item.IsLocked())
                return true;
        }
        return false;
    }
    // Existence comes first because the probe takes a failed open for a lock, so a missing file
    // would otherwise count as locked.
    if (Exists(entry))
        return LocalFileSystemPosixDetail::IsFileLockedByOther(*this, entry);
    return false;
}

bool LocalFileSystemPosix::SetFlags(FileEntry& entry, uint32_t mask, uint32_t value)
{
    return true;
}

bool LocalFileSystemPosix::CreateFile(FileEntry& entry)
{
    // A file found here gives false with the last error left as it was; one that appears between
    // this test and the open gives AlreadyExists.
    if (Exists(entry))
        return false;
    // O_EXCL: a file created meanwhile by someone else is neither truncated nor reported as ours.
    int descriptor = LocalFileSystemPosixDetail::OpenRetrying(entry.GetPath(), O_WRONLY | O_CREAT | O_EXCL);
    if (descriptor < 0)
    {
        entry.SetLastError(LocalFileSystemPosixDetail::ErrorFromErrno(errno));
        return false;
    }
    close(descriptor);
    return true;
}

bool LocalFileSystemPosix::CreateDirectory(FileEntry& entry)
{
    // Creates one level only: a missing parent gives NotFound. A directory that is already there
    // gives false with AlreadyExists.
    const int result = mkdir(entry.GetPath(), 0755);
    entry.SetLastError(LocalFileSystemPosixDetail::ErrorFromErrno(result == 0 ? 0 : errno));
    return result == 0;
}

bool LocalFileSystemPosix::Delete(FileEntry& entry, bool recursive)
{
    if (IsDirectory(entry))
    {
        // IsDirectory follows links, so the link itself must be recognised here; otherwise the
        // recursion would empty the directory it points at.
        const bool isLink = IsSymbolicLink(entry);
        if (recursive && !isLink)
        {
            FileList contents(kMemDynamicArray);
            uint64_t unusedTotal = 0;
            // One level is enough, as each item is deleted recursively in turn. Hidden entries
            // must be listed too, or rmdir would find the directory not empty.
            Enumerate(entry.GetPath(), contents, false, unusedTotal, kEnumerateAll);
            for (size_t i = 0; i < contents.size(); ++i)
            {
                FileEntry item(contents[i].path);
                item.Delete(true);
            }
        }
        if (!isLink)
        {
            // Failures of single items are not looked at; whatever they leave behind makes rmdir
            // fail with ENOTEMPTY, which becomes Failed. Without recursive, only an empty
            // directory goes.
            if (rmdir(entry.GetPath()) != 0)
            {
                entry.SetLastError(LocalFileSystemPosixDetail::ErrorFromErrno(errno));
                return false;
            }
            return true;
        }
    }
    // A file, or a symbolic link (to a directory too): the link goes, never what it points at.
    if (unlink(entry.GetPath()) != 0)
    {
        entry.SetLastError(LocalFileSystemPosixDetail::ErrorFromErrno(errno));
        return false;
    }
    return true;
}

bool LocalFileSystemPosix::GetRealPath(FileEntry& entry, FileEntry& resolved)
{
    char buffer[PATH_MAX];
    if (realpath(entry.GetPath(), buffer) == nullptr)
    {
        entry.SetLastError(LocalFileSystemPosixDetail::ErrorFromErrno(errno));
        return false;
    }
    resolved.SetPath(buffer);
    return resolved.GetHandler() != nullptr;
}

bool LocalFileSystemPosix::Lock(FileEntry& entry, FileLockKind kind)
{
    if (kind == FileLockKind::Release)
    {
        // Releasing also closes the file, whoever opened it, so the entry needs a new Open before
        // further reads or writes.
        const int descriptor = LocalFileSystemPosixDetail::DescriptorOf(entry);
        if (descriptor < 0)
            return false;
        if (LocalFileSystemPosixDetail::FlockRetrying(descriptor, LOCK_UN) != 0)
        {
            entry.SetLastError(LocalFileSystemPosixDetail::ErrorFromErrno(errno));
            return false;
        }
        return Close(entry);
    }

    bool openedHere = false;
    if (LocalFileSystemPosixDetail::DescriptorOf(entry) < 0)
    {
        // ReadWrite creates a missing file, so locking a path can bring it into being. The Close
        // after a failure frees the -1 cell and keeps the error.
        if (!Open(entry, FileOpenMode::ReadWrite, 1))
        {
            Close(entry);
            return false;
        }
        openedHere = true;
    }
    const int operation = (kind == FileLockKind::Shared ? LOCK_SH : LOCK_EX) | LOCK_NB;
    if (LocalFileSystemPosixDetail::FlockRetrying(LocalFileSystemPosixDetail::DescriptorOf(entry), operation) == 0)
        return true;
    entry.SetLastError(LocalFileSystemPosixDetail::ErrorFromErrno(errno));
    // Only a file opened for the lock is closed again; one the caller opened stays theirs.
    if (openedHere)
    {
        // Close resets the last error for a live descriptor, so the reason of the refused lock is
        // kept aside and put back.
        const FileSystemError error = entry.GetLastError();
        Close(entry);
        entry.SetLastError(error);
    }
    return false;
}

bool LocalFileSystemPosix::SetReadOnly(FileEntry& entry, bool readOnly)
{
    struct stat info;
    if (lstat(entry.GetPath(), &info) != 0)
    {
        entry.SetLastError(LocalFileSystemPosixDetail::ErrorFromErrno(errno));
        return false;
    }
    // Going back does not restore everything: 0664 becomes 0444 and then 0644, as only the owner
    // regains write access.
    const mode_t mode = readOnly ? (info.st_mode & ~(S_IWUSR | S_IWGRP | S_IWOTH)) : (info.st_mode | S_IWUSR);
    if (chmod(entry.GetPath(), mode & 07777) != 0)
    {
        entry.SetLastError(LocalFileSystemPosixDetail::ErrorFromErrno(errno));
        return false;
    }
    return true;
}

bool LocalFileSystemPosix::Copy(FileEntry& source, FileEntry& destination)
{
    // Copying a file onto itself would truncate it before the first byte is read.
    struct stat sourceInfo;
    struct stat destinationInfo;
    // Device and inode together identify a file, so a hard or symbolic link to the source is
    // caught though the paths differ. With no destination yet, the second stat fails and the copy
    // goes ahead.
    if (stat(source.GetPath(), &sourceInfo) == 0 && stat(destination.GetPath(), &destinationInfo) == 0 &&
        sourceInfo.st_dev == destinationInfo.st_dev && sourceInfo.st_ino == destinationInfo.st_ino)
    {
        source.SetLastError(FileSystemError::Failed);
        return false;
    }

    FileAccessor reader;
    // The source is opened first, so a missing source fails before Write mode creates or empties
    // the destination. The reader's error is carried back to the caller's entry.
    if (!reader.Open(source, FileOpenMode::Read))
    {
        source.SetLastError(reader.GetEntry().GetLastError());
        return false;
    }
    FileAccessor writer;
    if (!writer.Open(destination, FileOpenMode::Write))
    {
        destination.SetLastError(writer.GetEntry().GetLastError());
        return false;
    }

    if (!CopyAccessorContents(reader, writer, source, destination))
        return false;

    struct stat info;
    // A new file got its mode from 0666 and the umask, say 0644; chmod gives it the source's, such
    // as 0755, regardless of the umask. A failure from here on leaves the copied contents in
    // place.
    if (stat(source.GetPath(), &info) != 0)
    {
        source.SetLastError(LocalFileSystemPosixDetail::ErrorFromErrno(errno));
        return false;
    }
    if (chmod(destination.GetPath(), info.st_mode & 07777) != 0)
    {
        destination.SetLastError(LocalFileSystemPosixDetail::ErrorFromErrno(errno));
        return false;
    }
    return true;
}

bool LocalFileSystemPosix::Move(FileEntry& source, FileEntry& destination)
{
    const core::string from = ToAbsolutePath(source.GetPath());
    const core::string to = ToAbsolutePath(destination.GetPath());
    // An existing destination file is replaced. Between two volumes rename fails with EXDEV and
    // the source gets DifferentDevice, so a caller can choose to copy and delete instead; nothing
    // is copied here.
    const int result = rename(from.c_str(), to.c_str());
    source.SetLastError(LocalFileSystemPosixDetail::ErrorFromErrno(result == 0 ? 0 : errno));
    return result == 0;
}

bool LocalFileSystemPosix::ExistsForFlags(FileEntry& entry, uint32_t flags)
{
    if (flags & 1)
        return false;
    return Exists(entry);
}

bool LocalFileSystemPosix::GetFileLocation(FileEntry& entry, core::string& path, uint64_t& offset, uint64_t& size)
{
    if (!Exists(entry))
        return false;
    path.assign(entry.GetPath());
    offset = 0;
    size = entry.GetHandler() != nullptr ? entry.GetHandler()->GetSize(entry) : GetSize(entry);
    return true;
}

bool LocalFileSystemPosix::Enumerate(const char* path, FileList& list, bool recursive, uint64_t& totalSize,
                                     uint32_t options)
{
    if (path == nullptr)
        return false;
    DIR* directory = opendir(path);
    if (directory == nullptr)
        return false;

    core::string workingPath(path, kMemTempAlloc);
    if (workingPath.empty() || workingPath.back() != '/')
        workingPath.push_back('/');
    // The path /a becomes /a/ with length 3. Each round cuts the buffer back to that prefix before
    // adding a name, so /a/b is followed by /a/c and not /a/bc.
    const size_t directoryLength = workingPath.size();

    bool result = true;
    while (dirent* item = readdir(directory))
    {
        const char* name = item->d_name;
        if (strcmp(name, ".") == 0 || strcmp(name, "..") == 0)
            continue;
        const size_t nameLength = strnlen(name, 1024);
        workingPath.resize(directoryLength);
        workingPath.append(name, nameLength);
        // A path a record cannot hold is left out rather than cut: a cut path names another file,
        // and a recursive delete would act on it.
        if (workingPath.size() > FileEntry::kMaxPathLength)
            continue;

        struct stat info;
        if (stat(workingPath.c_str(), &info) != 0)
            memset(&info, 0, sizeof(info)); // a dangling link: no type, size or time
        const bool isDirectory = S_ISDIR(info.st_mode);
        const bool isHidden = name[0] == '.';

        // Skipping a directory here also leaves out everything below it, since the recursion comes
        // later in the loop.
        if (options != 0 && LocalFileSystemPosixDetail::IsSkippedByOptions(name, isDirectory, isHidden, options))
            continue;

        if (options & kEnumerateSizeOnly)
        {
            // Added to whatever the caller passed in: starting from 0, files of 10 and 20 bytes
            // give 30. This mode makes no records, and the other mode leaves the total alone.
            if (!isDirectory)
                totalSize += static_cast<uint64_t>(info.st_size);
        }
        else
        {
            // The reference must not be used after the recursive call below, which adds to the
            // same list and can move its records.
            FileListEntry& record = list.emplace_back();
            memcpy(record.path, workingPath.c_str(), workingPath.size() + 1);
            record.lastModified =
                info.st_mtime != 0 ? LocalFileSystemPosixDetail::TicksFromPosixSeconds(info.st_mtime) : 0;
            record.isDirectory = isDirectory;
            struct stat linkInfo;
            record.isSymbolicLink = lstat(workingPath.c_str(), &linkInfo) == 0 && S_ISLNK(linkInfo.st_mode);
            record.isHidden = isHidden;
        }

        // A directory's record comes before those of its contents. A subdirectory that cannot be
        // opened stops the whole walk; what was found so far stays in the list, and leaving by
        // break still reaches closedir.
        if (isDirectory && recursive && !Enumerate(workingPath.c_str(), list, recursive, totalSize, options))
        {
            result = false;
            break;
        }
    }
    closedir(directory);
    return result;
}

bool LocalFileSystemPosix::Touch(FileEntry& entry)
{
    if (utime(entry.GetPath(), nullptr) != 0)
    {
        entry.SetLastError(LocalFileSystemPosixDetail::ErrorFromErrno(errno));
        return false;
    }
    return true;
}

bool LocalFileSystemPosix::SetLastModified(FileEntry& entry, int64_t ticks)
{
    utimbuf times;
    times.actime = LocalFileSystemPosixDetail::PosixSecondsFromTicks(ticks);
    times.modtime = times.actime;
    if (utime(entry.GetPath(), &times) != 0)
    {
        entry.SetLastError(LocalFileSystemPosixDetail::ErrorFromErrno(errno));
        return false;
    }
    return true;
}

bool LocalFileSystemPosix::Exists(FileEntry& entry)
{
    return access(entry.GetPath(), F_OK) == 0;
}

bool LocalFileSystemPosix::ResolvesRelativePaths(const char* path)
{
    return true;
}

// --- device folders ---

core::string LocalFileSystemPosix::GetProgramPath()
{
    return core::string(LocalFileSystemPosixDetail::s_ProgramPath, kMemString);
}

core::string LocalFileSystemPosix::GetProgramFolder()
{
    // The data folder is derived from this one and the managed folder from the data folder, so all
    // follow the program path.
    return DeleteLastPathNameComponent(GetProgramPath());
}

core::string LocalFileSystemPosix::GetManagedFolder()
{
    return AppendPathName(GetDataFolder(), "Managed");
}

core::string LocalFileSystemPosix::GetDataFolder()
{
    return AppendPathName(GetProgramFolder(), "Data");
}

core::string LocalFileSystemPosix::GetProgramContentsPath()
{
    return GetProgramPath();
}

core::string LocalFileSystemPosix::GetCachesFolder()
{
    // Without a library folder there is no caches folder: joining would give the relative
    // "Caches", and creating that would put a folder into whatever the working directory is.
    const core::string library = GetLibraryFolder();
    if (library.empty())
        return core::string(kMemString);
    core::string folder = AppendPathName(library, "Caches");
    FileEntry entry(folder);
    // GetLibraryFolder has already tried to create the level above, which this folder needs. The
    // path is returned even when creating it fails.
    if (!entry.Exists())
        entry.CreateDirectory();
    return folder;
}

core::string LocalFileSystemPosix::GetLibraryFolder()
{
    return GetUserConfigFolder();
}

core::string LocalFileSystemPosix::GetUserConfigFolder()
{
    const char* home = getenv("HOME");
    if (home == nullptr || home[0] == '\0')
        return core::string(kMemString);
    core::string folder = AppendPathName(home, ".config/quarn3d");
    struct stat info;
    if (stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
    {
        PrintConsoleMessage("Creating user config folder: %s\n", folder.c_str());
        // Each missing level, so a home without ".config" still gets the folder.
        for (size_t slash = folder.find('/', 1); slash != core::string::npos; slash = folder.find('/', slash + 1))
        {
            // The search starts at 1 to pass the root slash. For /home/u this makes /home, /home/u
            // and /home/u/.config; levels that exist fail with EEXIST, which is ignored.
            const core::string level = folder.substr(0, slash);
            mkdir(level.c_str(), 0700);
        }
        // The last level has no slash after it, so the loop does not reach it.
        mkdir(folder.c_str(), 0700);
    }
    return folder;
}

core::string LocalFileSystemPosix::ReservedFolder()
{
    return core::string(kMemString);
}

core::string LocalFileSystemPosix::GetLastErrorText()
{
    return core::string(kMemString);
}

uint64_t LocalFileSystemPosix::ReservedCount()
{
    return 0;
}

bool LocalFileSystemPosix::GetFreeSpace(const char* path, uint64_t& bytes)
{
    struct statvfs info;
    if (path == nullptr || statvfs(path, &info) != 0)
    {
        PrintConsoleMessage("statvfs failed with errno=%d; path was %s\n", path == nullptr ? EINVAL : errno,
                            path != nullptr ? path : "");
        return false;
    }
    // f_bavail leaves out blocks reserved for the superuser. Both factors are widened before
    // multiplying, as 2000000 blocks of 4096 bytes already give 8192000000, more than 32 bits
    // hold.
    bytes = static_cast<uint64_t>(info.f_bavail) * static_cast<uint64_t>(info.f_frsize);
    return true;
}

core::string LocalFileSystemPosix::GetHomeDirectory()
{
    // Held until the returned copy is made, so no thread reads the string while another is
    // assigning it.
    Mutex::AutoLock lock(m_HomeMutex);
    if (!m_HomeResolved)
    {
        const char* home = getenv("HOME");
        if (home == nullptr)
        {
            passwd entry;
            passwd* found = nullptr;
            char buffer[4096];
            if (getpwuid_r(getuid(), &entry, buffer, sizeof(buffer), &found) == 0 && found != nullptr)
                home = found->pw_dir;
        }
        if (home != nullptr)
            m_HomeDirectory.assign(home);
        // Set even when no home was found, so the lookup runs once and a later change of HOME goes
        // unnoticed.
        m_HomeResolved = true;
    }
    return m_HomeDirectory;
}
