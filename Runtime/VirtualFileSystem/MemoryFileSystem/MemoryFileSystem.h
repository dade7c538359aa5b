#pragma once
// A file-system handler whose files and directories exist only in memory, under a mount point
// ("mem:/" for the one the file system owns; asset-bundle loading keeps bundle data there). Files
// are MultiBlocksMemoryFileData objects opened as MemoryFile objects; how paths match: at the class.
// Any thread: every node lookup and change happens under the handler's mutex; reads and writes of
// open files run outside it on the shared data objects, which lock themselves.
#include "Runtime/Core/Containers/String.h"
#include "Runtime/ThreadPrimitives/Mutex.h"
#include "Runtime/Utilities/dynamic_array.h"
#include "Runtime/VirtualFileSystem/FileSystemHandler.h"

#include <cstdint>
#include <string_view>

class MemoryFile;
class MemoryFileData;

// Paths are matched by key: the text after the first occurrence of the mount point, without
// leading "/" and one trailing "/", with ASCII letters folded to lower case; "" is the root. Nodes
// are flat: a file may exist without nodes for its parent directories. Failed operations return
// false; only Open (Failed) and CreateDirectory (None or AlreadyExists) set the entry's last error.
class MemoryFileSystem : public FileSystemHandler
{
public:
    // One trailing "/" of the mount point is dropped ("mem:/" is stored as "mem:").
    explicit MemoryFileSystem(const char* mountPoint);
    ~MemoryFileSystem() override;

    // --- open files ---
    // Read fails for a missing node or one opened for writing. Write, ReadWrite and Append create
    // the file when missing and fail for a directory or a file opened for writing; Write truncates,
    // Append starts at the end. A file whose data Copy shared gets a private copy first.
    bool Open(FileEntry& entry, FileOpenMode mode, uint32_t options) override;
    bool ReadAt(FileEntry& entry, uint64_t position, uint64_t size, void* buffer, uint64_t& bytesRead) override;
    bool Read(FileEntry& entry, uint64_t size, void* buffer, uint64_t& bytesRead) override;
    bool WriteAt(FileEntry& entry, uint64_t position, uint64_t size, const void* data, uint64_t& bytesWritten) override;
    bool Write(FileEntry& entry, uint64_t size, const void* data, uint64_t& bytesWritten) override;
    // Destroys the entry's memory file; always true.
    bool Close(FileEntry& entry) override;
    bool Seek(FileEntry& entry, int64_t offset, FileSeekOrigin origin) override;
    uint64_t GetPosition(FileEntry& entry) override;
    bool SetSize(FileEntry& entry, uint64_t size) override;
    // Of the open file, else of the node's data (0 for a directory or a missing node).
    uint64_t GetSize(FileEntry& entry) override;

    // --- paths and entries ---
    // The mount point occurs anywhere in the path.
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
    // The node's time: zero, as nothing here sets one.
    int64_t GetLastModified(FileEntry& entry) override;
    // A file opened for writing.
    bool IsLocked(FileEntry& entry) override;
    bool ReservedEntryQuery(FileEntry& entry, uint32_t value) override;
    bool SetFlags(FileEntry& entry, uint32_t mask, uint32_t value) override;
    // True when a file node was made (false when the path already exists).
    bool CreateFile(FileEntry& entry) override;
    // False with AlreadyExists when the path exists.
    bool CreateDirectory(FileEntry& entry) override;
    // The root cannot be deleted. A directory that holds anything needs recursive.
    bool Delete(FileEntry& entry, bool recursive) override;
    bool DeleteRecursive(FileEntry& entry) override;
    bool GetRealPath(FileEntry& entry, FileEntry& resolved) override;
    bool Lock(FileEntry& entry, FileLockKind kind) override;
    // The destination shares the source's data until either of them is opened for writing, which
    // then gets a private copy. Refused onto a directory and onto a file open for writing.
    bool Copy(FileEntry& source, FileEntry& destination) override;
    // Renames a file or a directory with everything below it; files already at the new paths are
    // replaced. Refused onto an existing directory, below the source itself, and when a file that
    // moves or that would be replaced is open for writing or a file would land on a directory.
    bool Move(FileEntry& source, FileEntry& destination) override;
    FileEntryValue128 GetEntryValue128(FileEntry& entry) override;
    bool ExistsForFlags(FileEntry& entry, uint32_t flags) override;
    bool GetFileLocation(FileEntry& entry, core::string& path, uint64_t& offset, uint64_t& size) override;
    // Size mode (kEnumerateSizeOnly) is not provided: records are appended, the total is left alone.
    bool Enumerate(const char* path, FileList& list, bool recursive, uint64_t& totalSize, uint32_t options) override;
    bool Touch(FileEntry& entry) override;
    bool Exists(FileEntry& entry) override;
    bool ResolvesRelativePaths(const char* path) override;

    const core::string& GetMountPoint() const { return m_MountPoint; }
    // The key a path is stored under.
    core::string KeyOfPath(const char* path) const;

private:
    enum class NodeState : int32_t
    {
        OpenedForReading = 1,
        OpenedForWriting = 2,
        Closed = 8,
    };

    struct Node
    {
        explicit Node(MemLabelId label) : key(label), displayPath(label) {}
        core::string key;
        // The path in the creator's letter case; empty when it equals the key.
        core::string displayPath;
        MemoryFileData* data = nullptr; // one reference; null for a directory
        int64_t lastModified = 0;
        NodeState state = NodeState::Closed;
        uint32_t flags = 0;
        // Data shared by Copy (source and destination): the first open for writing replaces it with
        // a private clone.
        bool shared = false;
        // Files opened through this handler over the current data; see Close.
        uint32_t openReaders = 0;
        bool writerOpen = false;

        const core::string& ShownPath() const { return displayPath.empty() ? key : displayPath; }
    };

    // All with m_Mutex held.
    size_t LowerBound(std::string_view key) const;
    Node* FindNode(const char* path);
    Node* FindNodeByKey(std::string_view key, size_t* index = nullptr);
    Node* GetOrCreateNode(const char* path, bool asDirectory);
    void RemoveNodeAt(size_t index);
    // The node's data was replaced: files opened over the old data no longer count for it.
    static void ForgetOpenFiles(Node& node);
    static void UpdateState(Node& node);

    static MemoryFile* OpenFileOf(FileEntry& entry);

    core::string m_MountPoint;
    // Sorted by key in ascending byte order, so everything below a directory is one run. Guarded
    // by m_Mutex, as is every node.
    dynamic_array<Node*> m_Nodes;
    Mutex m_Mutex;
};
