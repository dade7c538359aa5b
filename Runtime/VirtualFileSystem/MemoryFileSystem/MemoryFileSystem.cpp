#include "Runtime/VirtualFileSystem/MemoryFileSystem/MemoryFileSystem.h"

#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/VirtualFileSystem/FileEntryOperations.h"
#include "Runtime/VirtualFileSystem/MemoryFileSystem/MemoryFile.h"
#include "Runtime/VirtualFileSystem/MemoryFileSystem/MemoryFileData.h"
#include "Runtime/VirtualFileSystem/MemoryFileSystem/MultiBlocksMemoryFileData.h"

#include <algorithm>
#include <cstring>

namespace MemoryFileSystemDetail
{
// Enumeration options this handler honours; the hidden-name bits have no effect here.
constexpr uint32_t kSkipDirectories = kEnumerateSkipVisibleDirectories;
constexpr uint32_t kSkipFiles = kEnumerateSkipVisibleFiles;

inline void FoldAsciiCase(core::string& text)
{
    for (size_t i = 0; i < text.size(); ++i)
    {
        const char c = text[i];
        if (c >= 'A' && c <= 'Z')
            text[i] = static_cast<char>(c - 'A' + 'a');
    }
}

// The text after the mount point and the "/" that follow it, without one trailing "/": the path
// as the key is made from it, in the caller's letter case.
inline core::string RelativePathOf(const char* path, const core::string& mountPoint)
{
    if (path == nullptr)
        path = "";
    core::string relative(SkipPathPrefix(path, mountPoint.c_str(), mountPoint.size(), false), kMemFile);
    if (!relative.empty() && relative.back() == '/')
        relative.pop_back();
    return relative;
}

inline std::string_view LastComponent(std::string_view key)
{
    const size_t slash = key.rfind('/');
    return slash == std::string_view::npos ? key : key.substr(slash + 1);
}

// Names the special-name option skips; the key is already in lower case.
inline bool IsSpecialName(std::string_view name)
{
    return name.starts_with('.') || name == "cvs" || name.ends_with('~');
}
} // namespace MemoryFileSystemDetail

MemoryFileSystem::MemoryFileSystem(const char* mountPoint)
    : m_MountPoint(mountPoint != nullptr ? mountPoint : "", kMemFile), m_Nodes(kMemFile)
{
    if (!m_MountPoint.empty() && m_MountPoint.back() == '/')
        m_MountPoint.pop_back();
    // The root directory: key "", never deleted, always first in key order.
    m_Nodes.push_back(QUARN_NEW_ARGS(Node, kMemFile, kMemFile));
}

MemoryFileSystem::~MemoryFileSystem()
{
    for (Node* node : m_Nodes)
    {
        if (node->data != nullptr)
            node->data->Release();
        QUARN_DELETE(node, kMemFile);
    }
}

core::string MemoryFileSystem::KeyOfPath(const char* path) const
{
    core::string key = MemoryFileSystemDetail::RelativePathOf(path, m_MountPoint);
    MemoryFileSystemDetail::FoldAsciiCase(key);
    return key;
}

// --- nodes (m_Mutex held) ---

size_t MemoryFileSystem::LowerBound(std::string_view key) const
{
    Node* const* found = std::lower_bound(m_Nodes.begin(), m_Nodes.end(), key,
                                          [](const Node* node, std::string_view k) { return node->key.view() < k; });
    return static_cast<size_t>(found - m_Nodes.begin());
}

MemoryFileSystem::Node* MemoryFileSystem::FindNodeByKey(std::string_view key, size_t* index)
{
    const size_t at = LowerBound(key);
    if (at == m_Nodes.size() || m_Nodes[at]->key.view() != key)
        return nullptr;
    if (index != nullptr)
        *index = at;
    return m_Nodes[at];
}

MemoryFileSystem::Node* MemoryFileSystem::FindNode(const char* path)
{
    const core::string key = KeyOfPath(path);
    return FindNodeByKey(key.view());
}

MemoryFileSystem::Node* MemoryFileSystem::GetOrCreateNode(const char* path, bool asDirectory)
{
    const core::string relative = MemoryFileSystemDetail::RelativePathOf(path, m_MountPoint);
    core::string key(relative, kMemFile);
    MemoryFileSystemDetail::FoldAsciiCase(key);

    const size_t at = LowerBound(key.view());
    if (at < m_Nodes.size() && m_Nodes[at]->key == key)
        return m_Nodes[at];

    Node* node = QUARN_NEW_ARGS(Node, kMemFile, kMemFile);
    node->key = key;
    if (relative != key)
        node->displayPath = relative;
    if (!asDirectory)
        node->data =
            QUARN_NEW_ARGS(MultiBlocksMemoryFileData, kMemFile, kMemFile, MultiBlocksMemoryFileData::kDefaultBlockSize);
    m_Nodes.insert(m_Nodes.begin() + at, node);
    return node;
}

void MemoryFileSystem::RemoveNodeAt(size_t index)
{
    Node* node = m_Nodes[index];
    if (node->data != nullptr)
        node->data->Release();
    QUARN_DELETE(node, kMemFile);
    m_Nodes.erase(m_Nodes.begin() + index);
}

void MemoryFileSystem::ForgetOpenFiles(Node& node)
{
    node.openReaders = 0;
    node.writerOpen = false;
    node.state = NodeState::Closed;
}

void MemoryFileSystem::UpdateState(Node& node)
{
    node.state = node.writerOpen         ? NodeState::OpenedForWriting
                 : node.openReaders != 0 ? NodeState::OpenedForReading
                                         : NodeState::Closed;
}

MemoryFile* MemoryFileSystem::OpenFileOf(FileEntry& entry)
{
    return static_cast<MemoryFile*>(OpenIFileOf(entry));
}

// --- open files ---

bool MemoryFileSystem::Open(FileEntry& entry, FileOpenMode mode, uint32_t options)
{
    const int32_t modeValue = static_cast<int32_t>(mode);
    if (modeValue < 0 || modeValue > static_cast<int32_t>(FileOpenMode::Append))
        return false;

    MemoryFile* file = nullptr;
    {
        Mutex::AutoLock lock(m_Mutex);
        if (mode == FileOpenMode::Read)
        {
            Node* node = FindNode(entry.GetPath());
            if (node == nullptr || (node->data != nullptr && node->writerOpen))
                return false;
            if (node->data != nullptr)
                ++node->openReaders;
            node->state = NodeState::OpenedForReading;
            // A directory has no data: its file gets an empty data object of its own.
            file = QUARN_NEW_ARGS(MemoryFile, kMemFile, kMemFile, node->data, FileOpenMode::Read);
        }
        else
        {
            Node* node = GetOrCreateNode(entry.GetPath(), false);
            if (node->data == nullptr || node->writerOpen)
                return false;
            if (node->shared)
            {
                MemoryFileData* copy = node->data->Clone();
                if (copy == nullptr)
                    return false;
                node->data->Release();
                node->data = copy;
                node->shared = false;
                // Readers already open keep reading the data the copy was made from.
                ForgetOpenFiles(*node);
            }
            node->writerOpen = true;
            UpdateState(*node);
            file = QUARN_NEW_ARGS(MemoryFile, kMemFile, kMemFile, node->data, mode);
            bool positioned = true;
            if (mode == FileOpenMode::Write)
                positioned = file->SetSize(0);
            else if (mode == FileOpenMode::Append)
                positioned = file->Seek(0, FileSeekOrigin::End);
            if (!positioned)
            {
                file->Close();
                node->writerOpen = false;
                UpdateState(*node);
            }
        }
    }

    if (!file->Open(entry, mode, options))
    {
        QUARN_DELETE(file, kMemFile);
        entry.SetLastError(FileSystemError::Failed);
        return false;
    }
    entry.SetHandler(this);
    entry.SetAccessor(this);
    entry.SetOpenHandle(static_cast<IFile*>(file));
    return true;
}

bool MemoryFileSystem::Close(FileEntry& entry)
{
    MemoryFile* file = OpenFileOf(entry);
    if (file == nullptr)
        return true;

    // Held across the node check, so the address cannot be reused by another data object meanwhile.
    MemoryFileData* data = file->GetData();
    if (data != nullptr)
        data->AddRef();
    const bool wasReader = file->GetMode() == FileOpenMode::Read;
    QUARN_DELETE(file, kMemFile);
    entry.SetLastError(FileSystemError::None);
    entry.SetOpenHandle(nullptr);

    {
        Mutex::AutoLock lock(m_Mutex);
        if (Node* node = FindNode(entry.GetPath()))
        {
            if (node->data == nullptr)
                node->state = NodeState::Closed;
            else if (node->data == data)
            {
                // Files opened over data the node no longer holds (replaced by a copy, a move or a
                // private clone) were forgotten when it was replaced.
                if (wasReader)
                    node->openReaders -= node->openReaders != 0 ? 1 : 0;
                else
                    node->writerOpen = false;
                UpdateState(*node);
            }
        }
        if (data != nullptr)
            data->Release();
    }
    return true;
}

uint64_t MemoryFileSystem::GetSize(FileEntry& entry)
{
    if (MemoryFile* file = OpenFileOf(entry))
        return file->GetSize();
    Mutex::AutoLock lock(m_Mutex);
    const Node* node = FindNode(entry.GetPath());
    return node != nullptr && node->data != nullptr ? node->data->GetSize() : 0;
}

// --- paths and entries ---

bool MemoryFileSystem::HandlesPath(const char* path)
{
    return path != nullptr && strstr(path, m_MountPoint.c_str()) != nullptr;
}

core::string MemoryFileSystem::ToAbsolutePath(const char* path)
{
    return AppendPathName(m_MountPoint, path != nullptr ? path : "");
}

bool MemoryFileSystem::IsAbsolutePath(const char* path)
{
    return path != nullptr && strncmp(path, m_MountPoint.c_str(), m_MountPoint.size()) == 0;
}

const char* MemoryFileSystem::GetName() const
{
    return "Memory";
}

bool MemoryFileSystem::GetParentDirectory(const char* path, core::string& parent)
{
    parent = DeleteLastPathNameComponent(path != nullptr ? path : "");
    Mutex::AutoLock lock(m_Mutex);
    return FindNode(parent.c_str()) != nullptr;
}

const char* MemoryFileSystem::GetFileName(const char* path)
{
    return FileNameOfPath(path);
}

bool MemoryFileSystem::IsDirectory(FileEntry& entry)
{
    Mutex::AutoLock lock(m_Mutex);
    const Node* node = FindNode(entry.GetPath());
    return node != nullptr && node->data == nullptr;
}

bool MemoryFileSystem::TestFlag4(FileEntry& entry)
{
    Mutex::AutoLock lock(m_Mutex);
    const Node* node = FindNode(entry.GetPath());
    return node != nullptr && (node->flags & kFileFlagBit2) != 0;
}

int64_t MemoryFileSystem::GetLastModified(FileEntry& entry)
{
    Mutex::AutoLock lock(m_Mutex);
    const Node* node = FindNode(entry.GetPath());
    return node != nullptr ? node->lastModified : 0;
}

bool MemoryFileSystem::IsLocked(FileEntry& entry)
{
    Mutex::AutoLock lock(m_Mutex);
    const Node* node = FindNode(entry.GetPath());
    return node != nullptr && node->data != nullptr && node->writerOpen;
}

bool MemoryFileSystem::SetFlags(FileEntry& entry, uint32_t mask, uint32_t value)
{
    Mutex::AutoLock lock(m_Mutex);
    Node* node = FindNode(entry.GetPath());
    if (node == nullptr)
        return false;
    node->flags = (node->flags & ~mask) | value;
    return true;
}

bool MemoryFileSystem::CreateFile(FileEntry& entry)
{
    Mutex::AutoLock lock(m_Mutex);
    if (FindNode(entry.GetPath()) != nullptr)
        return false;
    GetOrCreateNode(entry.GetPath(), false);
    return true;
}

bool MemoryFileSystem::CreateDirectory(FileEntry& entry)
{
    const core::string path = StripLeadingSlash(entry.GetPath());
    Mutex::AutoLock lock(m_Mutex);
    if (FindNode(path.c_str()) != nullptr)
    {
        entry.SetLastError(FileSystemError::AlreadyExists);
        return false;
    }
    GetOrCreateNode(path.c_str(), true);
    entry.SetLastError(FileSystemError::None);
    return true;
}

bool MemoryFileSystem::Delete(FileEntry& entry, bool recursive)
{
    const core::string key = KeyOfPath(entry.GetPath());
    if (key.empty())
        return false; // the root stays
    Mutex::AutoLock lock(m_Mutex);
    size_t index = 0;
    Node* node = FindNodeByKey(key.view(), &index);
    if (node == nullptr)
        return false;

    if (node->data == nullptr)
    {
        // Everything inside the directory is one run of keys that begin with its key and "/"; a
        // sibling such as "dir-x" or "dir.txt" is not inside and does not stop the delete.
        core::string inside(key, kMemTempAlloc);
        inside.push_back('/');
        const size_t first = LowerBound(inside.view());
        size_t last = first;
        while (last < m_Nodes.size() && m_Nodes[last]->key.starts_with(inside.view()))
            ++last;
        if (last != first)
        {
            if (!recursive)
                return false;
            for (size_t i = last; i-- > first;)
                RemoveNodeAt(i);
        }
    }
    RemoveNodeAt(index); // the run lies after the directory's own key, so index is unchanged
    return true;
}

bool MemoryFileSystem::Copy(FileEntry& source, FileEntry& destination)
{
    const core::string destinationKey = KeyOfPath(destination.GetPath());
    if (destinationKey.empty())
        return false; // the root directory cannot become a file
    Mutex::AutoLock lock(m_Mutex);
    Node* from = FindNode(source.GetPath());
    if (from == nullptr || from->data == nullptr || from->writerOpen)
        return false;
    Node* to = FindNodeByKey(destinationKey.view());
    if (to == from)
        return true; // a file copied onto itself already holds its contents
    // A directory would turn into a file with its children still listed below it; a writer's
    // later writes would go to data the node no longer holds, reported written but lost.
    if (to != nullptr && (to->data == nullptr || to->writerOpen))
        return false;
    if (to == nullptr)
        to = GetOrCreateNode(destination.GetPath(), true);
    from->data->AddRef();
    if (to->data != nullptr)
        to->data->Release();
    to->data = from->data;
    // Both sides share one data object until either is opened for writing, which then gets a
    // private copy: a write through the source must not reach the copy either.
    to->shared = true;
    from->shared = true;
    ForgetOpenFiles(*to);
    return true;
}

bool MemoryFileSystem::Move(FileEntry& source, FileEntry& destination)
{
    const core::string sourceKey = KeyOfPath(source.GetPath());
    if (sourceKey.empty())
        return false;
    const core::string destinationShown = MemoryFileSystemDetail::RelativePathOf(destination.GetPath(), m_MountPoint);
    const core::string destinationKey = KeyOfPath(destination.GetPath());

    Mutex::AutoLock lock(m_Mutex);
    Node* target = FindNodeByKey(destinationKey.view());
    if (target != nullptr && target->data == nullptr)
        return false; // onto an existing directory
    size_t fromIndex = 0;
    Node* from = FindNodeByKey(sourceKey.view(), &fromIndex);
    if (from == nullptr || target == from)
        return false;

    core::string inside(sourceKey, kMemTempAlloc);
    inside.push_back('/');
    // A directory moved below itself would chase its own new nodes.
    if (destinationKey.starts_with(inside.view()))
        return false;

    // What moves: the source and, for a directory, the run of keys below it. Keys between the
    // source's and the run ("dir-x", "dir.txt") stay, so the two are taken apart.
    const size_t runBegin = from->data == nullptr ? LowerBound(inside.view()) : m_Nodes.size();
    size_t runEnd = runBegin;
    while (runEnd < m_Nodes.size() && m_Nodes[runEnd]->key.starts_with(inside.view()))
        ++runEnd;
    auto isMoved = [&](size_t index) { return index == fromIndex || (index >= runBegin && index < runEnd); };

    // Every new place is checked before anything changes, so a refused move leaves all as it was.
    // New keys are made from the old keys, never by parsing a path again (a name may hold the
    // mount point's text).
    struct Planned
    {
        Node* node;
        core::string key;
        core::string shown;
    };
    dynamic_array<Planned> plan(kMemTempAlloc);
    plan.reserve(1 + (runEnd - runBegin));
    auto planMove = [&](size_t index) {
        Node* node = m_Nodes[index];
        if (node->data != nullptr && node->writerOpen)
            return false;
        Planned& planned = plan.emplace_back(Planned{node, core::string(kMemTempAlloc), core::string(kMemTempAlloc)});
        planned.key.append(destinationKey).append(node->key.view().substr(sourceKey.size()));
        planned.shown.append(destinationShown).append(node->ShownPath().view().substr(sourceKey.size()));

        size_t existingIndex = 0;
        const Node* existing = FindNodeByKey(planned.key.view(), &existingIndex);
        if (existing == nullptr || isMoved(existingIndex))
            return true; // free, or vacated by the move itself (a folder moved onto its parent's path)
        // A file would turn a directory that stays into a file; a writer's later writes would be
        // reported written but lost with the data it held.
        if (node->data != nullptr && existing->data == nullptr)
            return false;
        return existing->data == nullptr || !existing->writerOpen;
    };
    if (!planMove(fromIndex))
        return false;
    for (size_t i = runBegin; i < runEnd; ++i)
        if (!planMove(i))
            return false;

    // Take every moved node out first, then place them: renaming one at a time could land a node
    // on a key that has not moved away yet (a/b to a renames a/b/b/c onto a/b/c) and destroy it.
    m_Nodes.erase(m_Nodes.begin() + runBegin, m_Nodes.begin() + runEnd);
    m_Nodes.erase(m_Nodes.begin() + fromIndex);
    for (Planned& planned : plan)
    {
        Node* node = planned.node;
        // Files opened under the old path are not found at the new one when they close.
        ForgetOpenFiles(*node);
        if (Node* existing = FindNodeByKey(planned.key.view()))
        {
            // The node already there keeps its place and shown path and takes over what moved.
            if (existing->data != nullptr)
                existing->data->Release();
            ForgetOpenFiles(*existing);
            existing->data = node->data;
            existing->lastModified = node->lastModified;
            existing->flags = node->flags;
            existing->shared = node->shared;
            node->data = nullptr;
            QUARN_DELETE(node, kMemFile);
            continue;
        }
        node->key = planned.key.view();
        node->displayPath.clear();
        if (planned.shown != planned.key)
            node->displayPath = planned.shown.view();
        m_Nodes.insert(m_Nodes.begin() + LowerBound(node->key.view()), node);
    }
    return true;
}

bool MemoryFileSystem::Enumerate(const char* path, FileList& list, bool recursive, uint64_t& totalSize,
                                 uint32_t options)
{
    using namespace MemoryFileSystemDetail;
    const core::string key = KeyOfPath(path);
    const bool showMountPoint = IsAbsolutePath(path);

    Mutex::AutoLock lock(m_Mutex);
    size_t start = 0;
    if (key.empty())
        start = 1; // the root is the first node; its children follow
    else
    {
        if (FindNodeByKey(key.view()) == nullptr)
            return false;
        core::string below(key, kMemTempAlloc);
        below.push_back('/');
        start = LowerBound(below.view());
    }
    const size_t childStart = key.empty() ? 0 : key.size() + 1;

    for (size_t i = start; i < m_Nodes.size(); ++i)
    {
        const Node* node = m_Nodes[i];
        const std::string_view nodeKey = node->key.view();
        if (!key.empty() &&
            !(nodeKey.starts_with(key.view()) && nodeKey.size() > key.size() && nodeKey[key.size()] == '/'))
            break;
        if (!recursive && nodeKey.find('/', childStart) != std::string_view::npos)
            continue;

        const bool isDirectory = node->data == nullptr;
        if ((options & kSkipDirectories) && isDirectory)
            continue;
        if ((options & kSkipFiles) && !isDirectory)
            continue;
        const std::string_view name = LastComponent(nodeKey);
        if ((options & kEnumerateSkipSpecialNames) && IsSpecialName(name))
            continue;
        if ((options & kEnumerateSkipTemporaryFiles) && !isDirectory && name.ends_with(".tmp"))
            continue;

        FileListEntry& record = list.emplace_back();
        core::string shown(kMemTempAlloc);
        if (showMountPoint)
            shown.append(m_MountPoint).append("/");
        shown.append(node->ShownPath());
        const size_t length = std::min(shown.size(), FileEntry::kMaxPathLength);
        memcpy(record.path, shown.data(), length);
        record.path[length] = '\0';
        record.lastModified = node->lastModified;
        record.isDirectory = isDirectory;
        record.isSymbolicLink = false;
        record.isHidden = false;
    }
    return true;
}

bool MemoryFileSystem::Exists(FileEntry& entry)
{
    Mutex::AutoLock lock(m_Mutex);
    return FindNode(entry.GetPath()) != nullptr;
}

