#include "PlatformDependent/iPhonePlayer/ApplicationFolders.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace ApplicationFoldersDetail
{
enum Folder
{
    kBundle,
    kLibrary,
    kCaches,
    kDocuments,
    kFolderCount
};

struct FolderRecord
{
    char path[PATH_MAX] = {};
    bool overridden = false; // path holds a value set by SetApplicationFolders
    bool ready = false;      // path is final (default filled in, folder created)
};

// Plain buffers and a std::mutex: the file system asks during start-up, and nothing here may
// depend on the engine's allocators.
std::mutex s_Mutex;
FolderRecord s_Folders[kFolderCount];

bool Store(char* buffer, const char* text)
{
    const size_t length = strlen(text);
    if (length >= PATH_MAX)
        return false;
    memcpy(buffer, text, length + 1);
    return true;
}

// Joined apart and then stored: the base is another record's path in the same table, which the compiler
// cannot tell from the buffer.
void JoinInto(char* buffer, const char* base, const char* tail)
{
    char joined[PATH_MAX];
    if (snprintf(joined, PATH_MAX, "%s/%s", base, tail) >= PATH_MAX || !Store(buffer, joined))
        buffer[0] = '\0';
}

// An environment folder counts only when it is absolute, as the XDG rules say.
const char* AbsoluteEnvironment(const char* name)
{
    const char* value = getenv(name);
    return value != nullptr && value[0] == '/' ? value : nullptr;
}

void MakeFolderWithParents(const char* path)
{
    char level[PATH_MAX];
    if (!Store(level, path) || level[0] == '\0')
        return;
    for (char* slash = strchr(level + 1, '/'); slash != nullptr; slash = strchr(slash + 1, '/'))
    {
        *slash = '\0';
        mkdir(level, 0700);
        *slash = '/';
    }
    mkdir(level, 0700);
}

void DefaultBundle(char* buffer)
{
    ssize_t length = readlink("/proc/self/exe", buffer, PATH_MAX - 1);
    if (length <= 0)
    {
        Store(buffer, ".");
        return;
    }
    buffer[length] = '\0';
    char* slash = strrchr(buffer, '/');
    if (slash == buffer)
        buffer[1] = '\0'; // the program sits in "/"
    else if (slash != nullptr)
        *slash = '\0';
}

const char* Resolve(Folder folder); // the defaults refer to each other

void DefaultLibrary(char* buffer)
{
    if (const char* data = AbsoluteEnvironment("XDG_DATA_HOME"))
        JoinInto(buffer, data, "quarn3d");
    else if (const char* home = AbsoluteEnvironment("HOME"))
        JoinInto(buffer, home, ".local/share/quarn3d");
    else
        JoinInto(buffer, Resolve(kBundle), "Library");
}

void DefaultCaches(char* buffer)
{
    if (const char* cache = AbsoluteEnvironment("XDG_CACHE_HOME"))
        JoinInto(buffer, cache, "quarn3d");
    else if (const char* home = AbsoluteEnvironment("HOME"))
        JoinInto(buffer, home, ".cache/quarn3d");
    else
        JoinInto(buffer, Resolve(kLibrary), "Caches");
}

void DefaultDocuments(char* buffer)
{
    JoinInto(buffer, Resolve(kLibrary), "Documents");
}

// Under s_Mutex.
const char* Resolve(Folder folder)
{
    FolderRecord& record = s_Folders[folder];
    if (!record.ready)
    {
        if (!record.overridden)
        {
            if (folder == kBundle)
                DefaultBundle(record.path);
            else if (folder == kLibrary)
                DefaultLibrary(record.path);
            else if (folder == kCaches)
                DefaultCaches(record.path);
            else
                DefaultDocuments(record.path);
        }
        if (folder != kBundle)
            MakeFolderWithParents(record.path);
        record.ready = true;
    }
    return record.path;
}

const char* Get(Folder folder)
{
    std::lock_guard<std::mutex> lock(s_Mutex);
    return Resolve(folder);
}

void Set(Folder folder, const char* path)
{
    if (path == nullptr || path[0] == '\0')
        return;
    FolderRecord& record = s_Folders[folder];
    if (Store(record.path, path))
    {
        record.overridden = true;
        record.ready = false;
    }
}
} // namespace ApplicationFoldersDetail

using namespace ApplicationFoldersDetail;

void SetApplicationFolders(const ApplicationFolderPaths& paths)
{
    std::lock_guard<std::mutex> lock(s_Mutex);
    Set(kBundle, paths.bundlePath);
    Set(kLibrary, paths.libraryPath);
    Set(kCaches, paths.cachesPath);
    Set(kDocuments, paths.documentsPath);
}

void ResetApplicationFolders()
{
    std::lock_guard<std::mutex> lock(s_Mutex);
    for (FolderRecord& record : s_Folders)
    {
        record.path[0] = '\0';
        record.overridden = false;
        record.ready = false;
    }
}

const char* ApplicationBundlePath()
{
    return Get(kBundle);
}

const char* LibraryFolderPath()
{
    return Get(kLibrary);
}

const char* CachesFolderPath()
{
    return Get(kCaches);
}

const char* DocumentsFolderPath()
{
    return Get(kDocuments);
}
