/*
 * Serves the nodes of mounted archives as a read-only file system. Mounting reads an archive's
 * directory and files its nodes in m_Nodes under mount prefix plus node path; a lookup strips the
 * root or an archive folder from the given path and searches for the rest. Opening a node wraps
 * its offset and size in an ArchiveReadFile over the shared reader, and closing deletes that file.
 * m_Mutex guards the node map and both reader tables, so an operation that goes on to use a reader
 * after unlocking first takes a reference under the mutex.
 */
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveFileSystem.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveReadFile.h"
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveStorageReader.h"

#include <cstdio>
#include <cstring>

namespace ArchiveFileSystemDetail
{
// An empty prefix matches nothing. Without that test, a reader whose archive folder is not set
// would claim every path.
inline bool BeginsWith(const char* path, const core::string& prefix)
{
    return !prefix.empty() && strncmp(path, prefix.c_str(), prefix.size()) == 0;
}

// Folds ASCII capitals in a but not in b, so b has to be given in lower case: "CVS" equals "cvs",
// while a b of "CVS" could match nothing.
inline bool EqualsIgnoringCase(std::string_view a, const char* b)
{
    const size_t length = strlen(b);
    if (a.size() != length)
        return false;
    for (size_t i = 0; i < length; ++i)
    {
        char c = a[i];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        if (c != b[i])
            return false;
    }
    return true;
}

inline bool EndsWithIgnoringCase(std::string_view text, const char* suffix)
{
    const size_t length = strlen(suffix);
    // The length test comes first because the subtraction is unsigned and would wrap for a short
    // text. "a.TMP" with ".tmp" compares from 5 - 4 = 1.
    return text.size() >= length && EqualsIgnoringCase(text.substr(text.size() - length), suffix);
}

// Whether the enumeration options leave out an item of this name.
bool SkippedByOptions(std::string_view name, bool isDirectory, uint32_t options)
{
    if ((options & kEnumerateSkipVisibleDirectories) != 0 && isDirectory)
        return true;
    if ((options & kEnumerateSkipVisibleFiles) != 0 && !isDirectory)
        return true;
    // Applies to files and directories alike: ".git", "CVS" and "notes.txt~" are all left out. The
    // ".tmp" rule below spares directories.
    if ((options & kEnumerateSkipSpecialNames) != 0 &&
        ((!name.empty() && name.front() == '.') || EqualsIgnoringCase(name, "cvs") ||
         (!name.empty() && name.back() == '~')))
        return true;
    if ((options & kEnumerateSkipTemporaryFiles) != 0 && !isDirectory && EndsWithIgnoringCase(name, ".tmp"))
        return true;
    return false;
}
} // namespace ArchiveFileSystemDetail

ArchiveFileSystem::ArchiveFileSystem(MemLabelId label, const char* root)
    : m_Label(label), m_Root(root != nullptr ? root : "", label), m_Readers(label), m_ReadersByPath(label),
      m_Nodes(ArchiveNodeKeyLess(), ArchiveLabelAllocator<std::pair<const core::string, ArchiveNodeRef>>(label))
{
    // One trailing slash is dropped, so "/data/" is kept as "/data" and Enumerate can join folder
    // and key with a slash of its own.
    if (!m_Root.empty() && m_Root.back() == '/')
        m_Root.resize(m_Root.size() - 1);
}

ArchiveFileSystem::~ArchiveFileSystem()
{
    dynamic_array<ArchiveStorageReader*> owned(kMemTempAlloc);
    {
        Mutex::AutoLock lock(m_Mutex);
        // The node map goes first, since its entries point at the readers that are released below.
        m_Nodes.clear();
        m_Readers.clear_dealloc();
        for (auto& mounted : m_ReadersByPath)
            owned.push_back(mounted.second);
        m_ReadersByPath.clear_dealloc();
    }
    // Released outside the mutex: a reader's destruction takes its file mutex, and opening an
    // archive file through a chain that holds this handler takes them the other way round.
    for (ArchiveStorageReader* reader : owned)
        reader->Release();
}

// The new reader's reference passes to m_ReadersByPath and is given up in the destructor; the
// failure paths release it here. The header is read before the mutex is taken, so lookups do not
// wait for that file access.
bool ArchiveFileSystem::MountArchive(const char* archivePath, const char* mountPrefix)
{
    if (archivePath == nullptr)
        return false;
    ArchiveStorageReader* reader = QUARN_NEW_ARGS(ArchiveStorageReader, kMemFile, kMemFile);
    if (reader->ReadHeader(FileEntry(archivePath), 0, true, true) != kArchiveReadDone)
    {
        reader->Release();
        return false;
    }
    // Must precede AddReaderLocked, which builds the node keys from the prefix.
    reader->SetMountPrefix(mountPrefix);
    bool mounted;
    {
        Mutex::AutoLock lock(m_Mutex);
        // insert keeps an existing entry, so mounting the same path text twice leaves the first
        // reader in place and returns false.
        mounted = m_ReadersByPath.insert(core::string(archivePath, m_Label), reader).second;
        if (mounted)
        {
            reader->SetArchiveFolder(DeleteLastPathNameComponent(archivePath));
            AddReaderLocked(reader);
        }
    }
    if (!mounted)
    {
        reader->Release(); // outside the mutex (see the destructor); the archive file closes with it
        return false;
    }
    // Closed until a node is opened.
    reader->Close();
    return true;
}

// Takes no reference, and the destructor releases just the readers mounted by path. The caller
// therefore keeps the reader alive until RemoveReader has taken it out.
bool ArchiveFileSystem::AddReader(ArchiveStorageReader* reader)
{
    Mutex::AutoLock lock(m_Mutex);
    AddReaderLocked(reader);
    return true;
}

// The caller holds m_Mutex. A reader whose directory is not complete still joins m_Readers, so its
// archive folder is recognised in paths, but it adds no nodes.
void ArchiveFileSystem::AddReaderLocked(ArchiveStorageReader* reader)
{
    if (reader == nullptr)
        return;
    m_Readers.push_back(reader);
    if (!reader->IsDirectoryComplete())
        return;
    const dynamic_array<ArchiveNode>& directory = reader->GetDirectory();
    for (size_t i = 0; i < directory.size(); ++i)
    {
        // Prefix and path are joined without a separator: "assets/" and "a.txt" give
        // "assets/a.txt", so a folder prefix has to bring its own slash. RemoveReader builds its
        // keys the same way, and the two must stay in step.
        core::string key(m_Label);
        key.append(reader->GetMountPrefix().c_str(), reader->GetMountPrefix().size());
        key.append(directory[i].path.c_str(), directory[i].path.size());
        // A key served already passes to the reader added later.
        m_Nodes.insert_or_assign(std::move(key), ArchiveNodeRef{reader, i});
    }
}

// Takes the reader out of lookups without releasing it. A reader that is not in the list also
// gives true.
bool ArchiveFileSystem::RemoveReader(ArchiveStorageReader* reader)
{
    Mutex::AutoLock lock(m_Mutex);
    size_t index = 0;
    while (index < m_Readers.size() && m_Readers[index] != reader)
        ++index;
    if (index == m_Readers.size())
        return true;
    if (reader->IsDirectoryComplete())
    {
        core::string key(kMemTempAlloc);
        for (const ArchiveNode& node : reader->GetDirectory())
        {
            key.assign(reader->GetMountPrefix().c_str(), reader->GetMountPrefix().size());
            key.append(node.path.c_str(), node.path.size());
            const auto found = m_Nodes.find(std::string_view(key.c_str(), key.size()));
            if (found != m_Nodes.end())
                m_Nodes.erase(found);
        }
    }
    m_Readers.erase(m_Readers.begin() + index);
    return true;
}

bool ArchiveFileSystem::HasReaders()
{
    Mutex::AutoLock lock(m_Mutex);
    return !m_Readers.empty();
}

// The caller holds m_Mutex, as m_Readers is walked. With root "/data/app", "/data/app/lev/a" gives
// "lev/a". The root is tried before the archive folders, and among those the reader added first
// wins. A path that matches none is used as it stands, so relative paths work too. The result
// views the characters of path and lives no longer than they do.
std::string_view ArchiveFileSystem::RelativePath(const char* path, const core::string** matchedFolder) const
{
    using namespace ArchiveFileSystemDetail;
    const char* relative = path;
    if (BeginsWith(path, m_Root))
    {
        relative = path + m_Root.size();
        if (matchedFolder != nullptr)
            *matchedFolder = &m_Root;
    }
    else
    {
        for (ArchiveStorageReader* reader : m_Readers)
        {
            if (BeginsWith(path, reader->GetArchiveFolder()))
            {
                relative = path + reader->GetArchiveFolder().size();
                if (matchedFolder != nullptr)
                    *matchedFolder = &reader->GetArchiveFolder();
                break;
            }
        }
    }
    if (*relative == '/')
        ++relative;
    return std::string_view(relative);
}

// The caller holds m_Mutex. The node belongs to the reader's directory and no reference is taken,
// so callers copy what they need or call AddRef before unlocking. The reader argument is written
// just on success.
const ArchiveNode* ArchiveFileSystem::FindNode(const char* path, ArchiveStorageReader** reader) const
{
    if (path == nullptr)
        return nullptr;
    const auto found = m_Nodes.find(RelativePath(path));
    if (found == m_Nodes.end())
        return nullptr;
    if (reader != nullptr)
        *reader = found->second.reader;
    return &found->second.reader->GetDirectory()[found->second.nodeIndex];
}

// The caller holds m_Mutex. Tests the folder alone: a path under the root gives true even when no
// node has that name.
bool ArchiveFileSystem::BeginsWithKnownFolder(const char* path) const
{
    using namespace ArchiveFileSystemDetail;
    if (path == nullptr)
        return false;
    if (BeginsWith(path, m_Root))
        return true;
    for (ArchiveStorageReader* reader : m_Readers)
        if (BeginsWith(path, reader->GetArchiveFolder()))
            return true;
    return false;
}

// The downcast relies on Open having stored an ArchiveReadFile, converted to IFile*, as the
// entry's handle.
ArchiveReadFile* ArchiveFileSystem::OpenFileOf(FileEntry& entry)
{
    return static_cast<ArchiveReadFile*>(OpenIFileOf(entry));
}

bool ArchiveFileSystem::Open(FileEntry& entry, FileOpenMode mode, uint32_t)
{
    if (mode != FileOpenMode::Read)
        return false;
    ArchiveStorageReader* reader = nullptr;
    uint64_t offset = 0, size = 0;
    {
        Mutex::AutoLock lock(m_Mutex);
        const ArchiveNode* node = FindNode(entry.GetPath(), &reader);
        if (node == nullptr)
            return false;
        offset = node->offset;
        size = node->size;
        reader->AddRef(); // taken under the mutex, so a concurrent removal cannot free it first
    }
    // The first open of any node opens the archive file. A file that cannot be opened gives no
    // open handle: reads through it could only fail, and its close would take another's open.
    if (!reader->Open(true))
    {
        reader->Release();
        entry.SetLastError(FileSystemError::Failed);
        return false;
    }
    ArchiveReadFile* file = QUARN_NEW_ARGS(ArchiveReadFile, kMemFile, reader, offset, size);
    if (!file->Open(entry, mode, 0))
    {
        // No separate Release here: the file already owns the reader's open and reference, and its
        // destruction gives up both.
        QUARN_DELETE(file, kMemFile);
        entry.SetLastError(FileSystemError::Failed);
        return false;
    }
    entry.SetHandler(this);
    entry.SetAccessor(this);
    entry.SetOpenHandle(static_cast<IFile*>(file));
    return true;
}

bool ArchiveFileSystem::Close(FileEntry& entry)
{
    ArchiveReadFile* file = OpenFileOf(entry);
    if (file == nullptr)
        return false;
    QUARN_DELETE(file, kMemFile); // closes the reader once and releases it
    // Clearing the handle makes a second Close return false instead of deleting the file again.
    entry.SetOpenHandle(nullptr);
    entry.SetLastError(FileSystemError::None);
    return true;
}

// An open file answers from its own size without the mutex. An unknown path gives 0, the same as
// an empty file; Exists tells them apart.
uint64_t ArchiveFileSystem::GetSize(FileEntry& entry)
{
    if (ArchiveReadFile* file = OpenFileOf(entry))
        return file->GetSize();
    Mutex::AutoLock lock(m_Mutex);
    const ArchiveNode* node = FindNode(entry.GetPath());
    return node != nullptr ? node->size : 0;
}

bool ArchiveFileSystem::HandlesPath(const char* path)
{
    Mutex::AutoLock lock(m_Mutex);
    return BeginsWithKnownFolder(path);
}

// Needs no lock, because m_Root is not changed after construction. The archive folders of readers
// play no part here.
core::string ArchiveFileSystem::ToAbsolutePath(const char* path)
{
    return AppendPathName(m_Root, path != nullptr ? path : "");
}

// Absolute here means under the root or an archive folder; a full path elsewhere gives false.
bool ArchiveFileSystem::IsAbsolutePath(const char* path)
{
    Mutex::AutoLock lock(m_Mutex);
    return BeginsWithKnownFolder(path);
}

const char* ArchiveFileSystem::GetName() const
{
    return "Archive";
}

// The parent is written even when the result is false, which means that it is not itself a node.
bool ArchiveFileSystem::GetParentDirectory(const char* path, core::string& parent)
{
    parent = DeleteLastPathNameComponent(path != nullptr ? path : "");
    Mutex::AutoLock lock(m_Mutex);
    return FindNode(parent.c_str()) != nullptr;
}

const char* ArchiveFileSystem::GetFileName(const char* path)
{
    return path;
}

bool ArchiveFileSystem::IsDirectory(FileEntry& entry)
{
    Mutex::AutoLock lock(m_Mutex);
    const ArchiveNode* node = FindNode(entry.GetPath());
    return node != nullptr && (node->flags & kArchiveNodeDirectory) != 0;
}

// Archives are read-only: every operation that would change one is refused, without an error code.

bool ArchiveFileSystem::GetFileLocation(FileEntry& entry, core::string& path, uint64_t& offset, uint64_t& size)
{
    ArchiveStorageReader* reader = nullptr;
    ArchiveNode node;
    {
        Mutex::AutoLock lock(m_Mutex);
        const ArchiveNode* found = FindNode(entry.GetPath(), &reader);
        if (found == nullptr)
            return false;
        node.offset = found->offset;
        node.size = found->size;
        // Keeps the reader alive for the location query, which runs after the mutex is let go.
        reader->AddRef();
    }
    const bool located = reader->GetNodeFileLocation(node, path, offset, size);
    reader->Release();
    return located;
}

// Appends to the list without clearing it, and an empty folder still gives true. Relies on the
// map's order: keys that start with the folder's name form one run, which is walked from the
// folder's own node.
bool ArchiveFileSystem::Enumerate(const char* path, FileList& list, bool recursive, uint64_t&, uint32_t options)
{
    using namespace ArchiveFileSystemDetail;
    if (path == nullptr)
        return false;
    // Asked before the lock below, since IsAbsolutePath takes the same mutex itself.
    const bool absolute = IsAbsolutePath(path);
    Mutex::AutoLock lock(m_Mutex);
    std::string_view relative = RelativePath(path);
    while (!relative.empty() && relative.back() == '/')
        relative.remove_suffix(1);

    ArchiveNodeMap::const_iterator it = m_Nodes.begin();
    if (!relative.empty())
    {
        it = m_Nodes.find(relative);
        if (it == m_Nodes.end())
            return false; // not a folder of this archive
        ++it;
    }
    // Skips the folder and its slash: for "lev" this is 4, so "lev/a/b" leaves "a/b", whose slash
    // marks it as deeper than a direct child.
    const size_t childStart = relative.empty() ? 0 : relative.size() + 1;
    for (; it != m_Nodes.end(); ++it)
    {
        const std::string_view key(it->first.c_str(), it->first.size());
        if (key.substr(0, relative.size()) != relative)
            break; // past every key of the folder
        // "a.txt" sorts between "a" and "a/x" but is no child of "a".
        if (!relative.empty() && (key.size() <= relative.size() || key[relative.size()] != '/'))
            continue;
        const std::string_view below = key.substr(childStart);
        if (!recursive && below.find('/') != std::string_view::npos)
            continue;
        const ArchiveStorageReader* reader = it->second.reader;
        const ArchiveNode& node = reader->GetDirectory()[it->second.nodeIndex];
        const bool isDirectory = (node.flags & kArchiveNodeDirectory) != 0;
        const size_t slash = key.rfind('/');
        const std::string_view name = slash == std::string_view::npos ? key : key.substr(slash + 1);
        // Each node is judged by its own last name, so a recursive listing still reports files
        // below a directory that was left out.
        if (SkippedByOptions(name, isDirectory, options))
            continue;

        FileListEntry record;
        const core::string& folder = reader->GetArchiveFolder().empty() ? m_Root : reader->GetArchiveFolder();
        const int length = absolute ? snprintf(record.path, sizeof(record.path), "%s/%.*s", folder.c_str(),
                                               static_cast<int>(key.size()), key.data())
                                    : snprintf(record.path, sizeof(record.path), "%.*s",
                                               static_cast<int>(key.size()), key.data());
        // snprintf returns the length it wanted, without the terminator, so a length equal to the
        // buffer size already means a cut path.
        if (length < 0 || static_cast<size_t>(length) >= sizeof(record.path))
            continue; // a cut path would name another file
        record.isDirectory = isDirectory;
        list.emplace_back(record);
    }
    return true;
}

bool ArchiveFileSystem::Exists(FileEntry& entry)
{
    Mutex::AutoLock lock(m_Mutex);
    return FindNode(entry.GetPath()) != nullptr;
}
