#pragma once
// The local handler over POSIX file calls. Paths reach the system as given: a relative path is relative to the
// process's working directory (only ToAbsolutePath uses the file system's current directory), and ".." is left to the
// system. System errors become FileSystemError values in the entry's last error; EINTR is retried, never reported.
//
// The open handle of an entry is a heap cell (File label) holding the descriptor, -1 after a failed open. Nothing here
// prints except GetFreeSpace and GetUserConfigFolder. Any thread: the handler's only state is the home directory,
// filled once under a lock; entries and descriptors belong to their callers.
#include "Runtime/ThreadPrimitives/Mutex.h"
#include "Runtime/VirtualFileSystem/LocalFileSystemHandler.h"

class LocalFileSystemPosix : public LocalFileSystemHandler
{
public:
    LocalFileSystemPosix();
    ~LocalFileSystemPosix() override;

    // --- open files ---
    bool Open(FileEntry& entry, FileOpenMode mode, uint32_t options) override;
    bool ReadAt(FileEntry& entry, uint64_t position, uint64_t size, void* buffer, uint64_t& bytesRead) override;
    bool Read(FileEntry& entry, uint64_t size, void* buffer, uint64_t& bytesRead) override;
    bool WriteAt(FileEntry& entry, uint64_t position, uint64_t size, const void* data, uint64_t& bytesWritten) override;
    bool Write(FileEntry& entry, uint64_t size, const void* data, uint64_t& bytesWritten) override;
    bool Close(FileEntry& entry) override;
    bool Seek(FileEntry& entry, int64_t offset, FileSeekOrigin origin) override;
    uint64_t GetPosition(FileEntry& entry) override;
    bool SetSize(FileEntry& entry, uint64_t size) override;
    uint64_t GetSize(FileEntry& entry) override;

    // --- paths and entries ---
    bool HandlesPath(const char* path) override;
    core::string ToAbsolutePath(const char* path) override;
    bool IsAbsolutePath(const char* path) override;
    void BindEntry(FileEntry& entry) override;
    void ReleaseEntry(FileEntry& entry) override;
    const char* GetName() const override;
    bool GetParentDirectory(const char* path, core::string& parent) override;
    const char* GetFileName(const char* path) override;
    bool IsDirectory(FileEntry& entry) override;
    bool TestFlag4(FileEntry& entry) override;
    bool IsSymbolicLink(FileEntry& entry) override;
    bool IsReadOnly(FileEntry& entry) override;
    int64_t GetLastModified(FileEntry& entry) override;
    bool IsLocked(FileEntry& entry) override;
    bool SetFlags(FileEntry& entry, uint32_t mask, uint32_t value) override;
    bool CreateFile(FileEntry& entry) override;
    bool CreateDirectory(FileEntry& entry) override;
    bool Delete(FileEntry& entry, bool recursive) override;
    bool GetRealPath(FileEntry& entry, FileEntry& resolved) override;
    bool Lock(FileEntry& entry, FileLockKind kind) override;
    bool SetReadOnly(FileEntry& entry, bool readOnly) override;
    bool Copy(FileEntry& source, FileEntry& destination) override;
    bool Move(FileEntry& source, FileEntry& destination) override;
    FileEntryValue128 GetEntryValue128(FileEntry& entry) override;
    bool ExistsForFlags(FileEntry& entry, uint32_t flags) override;
    bool GetFileLocation(FileEntry& entry, core::string& path, uint64_t& offset, uint64_t& size) override;
    bool Enumerate(const char* path, FileList& list, bool recursive, uint64_t& totalSize, uint32_t options) override;
    bool Touch(FileEntry& entry) override;
    bool SetLastModified(FileEntry& entry, int64_t ticks) override;
    bool Exists(FileEntry& entry) override;
    bool ResolvesRelativePaths(const char* path) override;

    // --- device folders ---
    // A process-wide path that starts empty; nothing in the engine sets it.
    core::string GetProgramPath() override;
    core::string GetProgramFolder() override;
    core::string GetManagedFolder() override;
    core::string GetDataFolder() override;
    core::string GetProgramContentsPath() override;
    // The library folder joined with "Caches", created when missing.
    core::string GetCachesFolder() override;
    core::string GetLibraryFolder() override;
    // $HOME/.config/quarn3d, created (0700) when missing; empty without HOME.
    core::string GetUserConfigFolder() override;
    core::string ReservedFolder() override;
    core::string GetLastErrorText() override;
    uint64_t ReservedCount() override;
    bool GetFreeSpace(const char* path, uint64_t& bytes) override;

    // HOME, else the password entry's home directory, else empty; read once.
    core::string GetHomeDirectory();

private:
    Mutex m_HomeMutex;
    core::string m_HomeDirectory; // guarded by m_HomeMutex; written once
    bool m_HomeResolved = false;  // guarded by m_HomeMutex
};
