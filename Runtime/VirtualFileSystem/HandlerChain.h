#pragma once
// A handler that asks a list of handlers in turn, newest first. The file system makes one the root once the player data
// archive is installed (the device's handler first, the archive's second, so the archive is asked before the device).
// It owns none of its handlers.
//
// Path and entry operations go to the sub-handlers: "first success" operations return at the first handler that answers
// true; queries about one file go to the first handler where the file exists; Enumerate asks all of them into one list.
// An open entry is always bound to the sub-handler that opened it, so the open-file operations never reach the chain
// (they answer false or 0). Add handlers during set-up (under the file system's writer lock); the walks take no lock.
#include "Runtime/Utilities/dynamic_array.h"
#include "Runtime/VirtualFileSystem/OpenFileHandler.h"

class HandlerChain : public QuietFileSystemHandler
{
public:
    HandlerChain();
    ~HandlerChain() override;

    void AddHandler(FileSystemHandler* handler);
    size_t GetHandlerCount() const { return m_Handlers.size(); }

    // --- open-file operations ---
    bool Open(FileEntry& entry, FileOpenMode mode, uint32_t options) override;
    bool Close(FileEntry& entry) override;
    uint64_t GetSize(FileEntry& entry) override;

    // --- path and entry operations ---
    bool HandlesPath(const char* path) override;
    core::string ToAbsolutePath(const char* path) override;
    bool IsAbsolutePath(const char* path) override;
    const char* GetName() const override;
    bool GetParentDirectory(const char* path, core::string& parent) override;
    const char* GetFileName(const char* path) override;
    bool IsDirectory(FileEntry& entry) override;
    bool TestFlag4(FileEntry& entry) override;
    bool IsSymbolicLink(FileEntry& entry) override;
    int64_t GetLastModified(FileEntry& entry) override;
    bool IsLocked(FileEntry& entry) override;
    bool ReservedEntryQuery(FileEntry& entry, uint32_t value) override;
    bool SetFlags(FileEntry& entry, uint32_t mask, uint32_t value) override;
    bool CreateFile(FileEntry& entry) override;
    bool CreateDirectory(FileEntry& entry) override;
    bool Delete(FileEntry& entry, bool recursive) override;
    bool DeleteRecursive(FileEntry& entry) override;
    bool GetRealPath(FileEntry& entry, FileEntry& resolved) override;
    bool Lock(FileEntry& entry, FileLockKind kind) override;
    bool Copy(FileEntry& source, FileEntry& destination) override;
    bool Move(FileEntry& source, FileEntry& destination) override;
    FileEntryValue128 GetEntryValue128(FileEntry& entry) override;
    bool ExistsForFlags(FileEntry& entry, uint32_t flags) override;
    bool GetFileLocation(FileEntry& entry, core::string& path, uint64_t& offset, uint64_t& size) override;
    bool Enumerate(const char* path, FileList& list, bool recursive, uint64_t& totalSize, uint32_t options) override;
    bool Exists(FileEntry& entry) override;

private:
    // The newest handler on which the entry's file exists, or null.
    FileSystemHandler* FindHolder(FileEntry& entry);

    dynamic_array<FileSystemHandler*> m_Handlers; // in the order added
};
