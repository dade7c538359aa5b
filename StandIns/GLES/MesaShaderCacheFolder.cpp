#include "StandIns/GLES/MesaShaderCacheFolder.h"

#include "Runtime/LogSink/Format.h"
#include "Runtime/Logging/LogAssert.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <pwd.h>
#include <strings.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace MesaShaderCacheFolderCpp
{
// Mesa's reading of a boolean variable: these words turn it on, any other text leaves the default
// (the cache on).
bool IsTrueForMesa(const char* value)
{
    return value != nullptr && (std::strcmp(value, "1") == 0 || strcasecmp(value, "true") == 0 ||
                                strcasecmp(value, "y") == 0 || strcasecmp(value, "yes") == 0);
}

bool IsSet(const char* value)
{
    return value != nullptr && value[0] != '\0';
}

// Mesa's own order: its variable, XDG_CACHE_HOME, then "~/.cache"; each gets "mesa_shader_cache".
std::string CacheFolderOf(const MesaShaderCacheEnvironment& environment)
{
    std::string base;
    if (IsSet(environment.folder))
        base = environment.folder;
    else if (IsSet(environment.xdgCacheHome))
        base = environment.xdgCacheHome;
    else if (IsSet(environment.home))
        base = std::string(environment.home) + "/.cache";
    else
        return "";
    while (base.size() > 1 && base.back() == '/')
        base.pop_back();
    return base + "/mesa_shader_cache";
}

// The folder itself when it exists, else the nearest folder above it that does, where Mesa makes the
// missing ones. Empty when what exists there is not a folder (the cache's folder cannot be made).
std::string ExistingFolderAt(std::string path)
{
    for (;;)
    {
        struct stat status = {};
        if (stat(path.c_str(), &status) == 0)
            return S_ISDIR(status.st_mode) ? path : std::string();
        if (errno != ENOENT)
            return "";
        const size_t slash = path.find_last_of('/');
        if (slash == std::string::npos)
            return ".";
        path = slash == 0 ? "/" : path.substr(0, slash);
    }
}
} // namespace MesaShaderCacheFolderCpp

MesaShaderCacheFolderCheck CheckMesaShaderCacheFolder(const MesaShaderCacheEnvironment& environment)
{
    using namespace MesaShaderCacheFolderCpp;
    MesaShaderCacheFolderCheck check;
    if (IsTrueForMesa(environment.disable))
        return check;
    check.folder = CacheFolderOf(environment);
    // Without a folder to name Mesa keeps no cache either.
    if (check.folder.empty())
        return check;
    const std::string existing = ExistingFolderAt(check.folder);
    // access() answers for the process's user and a read-only file system alike.
    if (existing.empty() || access(existing.c_str(), W_OK | X_OK) != 0)
    {
        check.state = MesaShaderCacheFolderState::NotWritable;
        return check;
    }
    struct statvfs disk = {};
    if (statvfs(existing.c_str(), &disk) != 0)
    {
        check.state = MesaShaderCacheFolderState::NotWritable;
        return check;
    }
    check.freeBytes = static_cast<uint64_t>(disk.f_bavail) * static_cast<uint64_t>(disk.f_frsize);
    check.state = check.freeBytes < kMesaShaderCacheRoomBytes ? MesaShaderCacheFolderState::NoRoom
                                                              : MesaShaderCacheFolderState::Usable;
    return check;
}

MesaShaderCacheEnvironment ReadMesaShaderCacheEnvironment()
{
    MesaShaderCacheEnvironment environment;
    environment.disable = getenv("MESA_SHADER_CACHE_DISABLE");
    if (environment.disable == nullptr)
        environment.disable = getenv("MESA_GLSL_CACHE_DISABLE");
    environment.folder = getenv("MESA_SHADER_CACHE_DIR");
    if (environment.folder == nullptr)
        environment.folder = getenv("MESA_GLSL_CACHE_DIR");
    environment.xdgCacheHome = getenv("XDG_CACHE_HOME");
    // Mesa takes the home folder from the user database, as getpwuid gives it.
    const passwd* user = getpwuid(getuid());
    environment.home = user != nullptr && user->pw_dir != nullptr ? user->pw_dir : getenv("HOME");
    return environment;
}

MesaShaderCacheFolderCheck KeepMesaShaderCacheInAFolderThatHoldsIt()
{
    const MesaShaderCacheFolderCheck check = CheckMesaShaderCacheFolder(ReadMesaShaderCacheEnvironment());
    if (check.state != MesaShaderCacheFolderState::NotWritable && check.state != MesaShaderCacheFolderState::NoRoom)
        return check;
    setenv("MESA_SHADER_CACHE_DISABLE", "true", 1);
    if (check.state == MesaShaderCacheFolderState::NotWritable)
        WarningString(Format("OpenGL ES: the shader cache folder '%s' cannot be made or written; Mesa's shader "
                             "cache stays off",
                             check.folder.c_str())
                          .c_str());
    else
        WarningString(Format("OpenGL ES: the shader cache folder '%s' has %llu bytes free, fewer than the %llu "
                             "its cache needs; Mesa's shader cache stays off",
                             check.folder.c_str(), static_cast<unsigned long long>(check.freeBytes),
                             static_cast<unsigned long long>(kMesaShaderCacheRoomBytes))
                          .c_str());
    return check;
}
