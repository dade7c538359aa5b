#include "Runtime/VirtualFileSystem/HandlerChain.h"

#include <cstring>

namespace HandlerChainDetail
{
// Walks the handlers newest first: the archive, added after the device, shadows it.
template <class Function> bool AnyNewestFirst(dynamic_array<FileSystemHandler*>& handlers, Function function)
{
    for (size_t i = handlers.size(); i-- > 0;)
        if (function(*handlers[i]))
            return true;
    return false;
}
} // namespace HandlerChainDetail

HandlerChain::HandlerChain() : m_Handlers(kMemDynamicArray) {}

HandlerChain::~HandlerChain() = default;

void HandlerChain::AddHandler(FileSystemHandler* handler)
{
    if (handler != nullptr)
        m_Handlers.push_back(handler);
}

FileSystemHandler* HandlerChain::FindHolder(FileEntry& entry)
{
    for (size_t i = m_Handlers.size(); i-- > 0;)
        if (m_Handlers[i]->Exists(entry))
            return m_Handlers[i];
    return nullptr;
}

// --- open-file operations ---

bool HandlerChain::Open(FileEntry& entry, FileOpenMode mode, uint32_t options)
{
    return HandlerChainDetail::AnyNewestFirst(m_Handlers,
                                              [&](FileSystemHandler& handler)
                                              {
                                                  if (handler.Open(entry, mode, options))
                                                      return true;
                                                  // A handler may leave a handle behind on failure (the device's holds
                                                  // its -1 descriptor); release it before the next handler stores its
                                                  // own.
                                                  if (entry.GetOpenHandle() != nullptr &&
                                                      entry.GetAccessor() != nullptr)
                                                  {
                                                      const FileSystemError error = entry.GetLastError();
                                                      entry.GetAccessor()->Close(entry);
                                                      entry.SetLastError(error);
                                                  }
                                                  return false;
                                              });
}

bool HandlerChain::Close(FileEntry& entry)
{
    return true;
}

uint64_t HandlerChain::GetSize(FileEntry& entry)
{
    FileSystemHandler* holder = FindHolder(entry);
    return holder != nullptr ? holder->GetSize(entry) : 0;
}

// --- path and entry operations ---

bool HandlerChain::HandlesPath(const char* path)
{
    return HandlerChainDetail::AnyNewestFirst(m_Handlers, [&](FileSystemHandler& h) { return h.HandlesPath(path); });
}

core::string HandlerChain::ToAbsolutePath(const char* path)
{
    const char* text = path != nullptr ? path : "";
    for (size_t i = m_Handlers.size(); i-- > 0;)
    {
        core::string absolute = m_Handlers[i]->ToAbsolutePath(text);
        if (absolute != text)
            return absolute;
    }
    return core::string(text, kMemString);
}

bool HandlerChain::IsAbsolutePath(const char* path)
{
    return HandlerChainDetail::AnyNewestFirst(m_Handlers, [&](FileSystemHandler& h) { return h.IsAbsolutePath(path); });
}

const char* HandlerChain::GetName() const
{
    return "Chain";
}

bool HandlerChain::GetParentDirectory(const char* path, core::string& parent)
{
    return HandlerChainDetail::AnyNewestFirst(m_Handlers,
                                              [&](FileSystemHandler& h) { return h.GetParentDirectory(path, parent); });
}

const char* HandlerChain::GetFileName(const char* path)
{
    for (size_t i = m_Handlers.size(); i-- > 0;)
        if (const char* name = m_Handlers[i]->GetFileName(path))
            return name;
    return nullptr;
}

bool HandlerChain::IsDirectory(FileEntry& entry)
{
    FileSystemHandler* holder = FindHolder(entry);
    return holder != nullptr && holder->IsDirectory(entry);
}

bool HandlerChain::TestFlag4(FileEntry& entry)
{
    FileSystemHandler* holder = FindHolder(entry);
    return holder != nullptr && holder->TestFlag4(entry);
}

bool HandlerChain::IsSymbolicLink(FileEntry& entry)
{
    FileSystemHandler* holder = FindHolder(entry);
    return holder != nullptr && holder->IsSymbolicLink(entry);
}

int64_t HandlerChain::GetLastModified(FileEntry& entry)
{
    FileSystemHandler* holder = FindHolder(entry);
    return holder != nullptr ? holder->GetLastModified(entry) : 0;
}

bool HandlerChain::IsLocked(FileEntry& entry)
{
    return HandlerChainDetail::AnyNewestFirst(m_Handlers, [&](FileSystemHandler& h) { return h.IsLocked(entry); });
}

bool HandlerChain::ReservedEntryQuery(FileEntry& entry, uint32_t value)
{
    return HandlerChainDetail::AnyNewestFirst(m_Handlers,
                                              [&](FileSystemHandler& h) { return h.ReservedEntryQuery(entry, value); });
}

bool HandlerChain::SetFlags(FileEntry& entry, uint32_t mask, uint32_t value)
{
    return HandlerChainDetail::AnyNewestFirst(m_Handlers,
                                              [&](FileSystemHandler& h) { return h.SetFlags(entry, mask, value); });
}

bool HandlerChain::CreateFile(FileEntry& entry)
{
    return HandlerChainDetail::AnyNewestFirst(m_Handlers, [&](FileSystemHandler& h) { return h.CreateFile(entry); });
}

bool HandlerChain::CreateDirectory(FileEntry& entry)
{
    return HandlerChainDetail::AnyNewestFirst(m_Handlers,
                                              [&](FileSystemHandler& h) { return h.CreateDirectory(entry); });
}

bool HandlerChain::Delete(FileEntry& entry, bool recursive)
{
    return HandlerChainDetail::AnyNewestFirst(m_Handlers,
                                              [&](FileSystemHandler& h) { return h.Delete(entry, recursive); });
}

bool HandlerChain::DeleteRecursive(FileEntry& entry)
{
    return Delete(entry, true);
}

bool HandlerChain::GetRealPath(FileEntry& entry, FileEntry& resolved)
{
    return HandlerChainDetail::AnyNewestFirst(m_Handlers,
                                              [&](FileSystemHandler& h) { return h.GetRealPath(entry, resolved); });
}

bool HandlerChain::Lock(FileEntry& entry, FileLockKind kind)
{
    return HandlerChainDetail::AnyNewestFirst(m_Handlers, [&](FileSystemHandler& h) { return h.Lock(entry, kind); });
}

bool HandlerChain::Copy(FileEntry& source, FileEntry& destination)
{
    return HandlerChainDetail::AnyNewestFirst(m_Handlers,
                                              [&](FileSystemHandler& h) { return h.Copy(source, destination); });
}

bool HandlerChain::Move(FileEntry& source, FileEntry& destination)
{
    return HandlerChainDetail::AnyNewestFirst(m_Handlers,
                                              [&](FileSystemHandler& h) { return h.Move(source, destination); });
}

FileEntryValue128 HandlerChain::GetEntryValue128(FileEntry& entry)
{
    for (size_t i = m_Handlers.size(); i-- > 0;)
    {
        const FileEntryValue128 value = m_Handlers[i]->GetEntryValue128(entry);
        if (!value.IsZero())
            return value;
    }
    return FileEntryValue128();
}

bool HandlerChain::ExistsForFlags(FileEntry& entry, uint32_t flags)
{
    return HandlerChainDetail::AnyNewestFirst(m_Handlers,
                                              [&](FileSystemHandler& h) { return h.ExistsForFlags(entry, flags); });
}

bool HandlerChain::GetFileLocation(FileEntry& entry, core::string& path, uint64_t& offset, uint64_t& size)
{
    return HandlerChainDetail::AnyNewestFirst(m_Handlers, [&](FileSystemHandler& h)
                                              { return h.GetFileLocation(entry, path, offset, size); });
}

bool HandlerChain::Enumerate(const char* path, FileList& list, bool recursive, uint64_t& totalSize, uint32_t options)
{
    bool any = false;
    for (size_t i = m_Handlers.size(); i-- > 0;)
        any |= m_Handlers[i]->Enumerate(path, list, recursive, totalSize, options);
    return any;
}

bool HandlerChain::Exists(FileEntry& entry)
{
    return HandlerChainDetail::AnyNewestFirst(m_Handlers, [&](FileSystemHandler& h) { return h.Exists(entry); });
}

