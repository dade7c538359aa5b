/*
 * Turns an errno value and a path into a raised script exception. RaiseIOError picks the type and
 * builds the text. For a missing entry of a file call it first asks ParentFolderExists, which
 * looks at the disk, whether the file or its folder is missing.
 */
#include "StandIns/ScriptRuntime/IOError.h"

#include <cerrno>
#include <cstring>
#include <string>
#include <sys/stat.h>

namespace System::IO
{
bool ParentFolderExists(std::string_view path)
{
    const size_t slash = path.find_last_of('/');
    if (slash == std::string_view::npos)
        return true; // the current folder
    // The copy gives stat a null-terminated string. A slash at 0 is kept, so "/a.txt" checks "/",
    // while "Saves/a.txt" checks "Saves".
    const std::string parent(path.substr(0, slash == 0 ? 1 : slash));
    struct stat info;
    return ::stat(parent.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

namespace IOErrorCpp
{
std::string Quoted(const char* before, std::string_view path, const char* after)
{
    return std::string(before) + "\"" + std::string(path) + "\"" + after;
}
} // namespace IOErrorCpp

void RaiseIOError(int error, std::string_view path, IOTarget target)
{
    using namespace IOErrorCpp;
    // No case has a break: they rely on RaiseNew not returning, so a new case must raise as well.
    switch (error)
    {
    case ENOENT:
        // The stat behind this check may overwrite errno; error was passed by value and keeps the
        // original number.
        if (target == IOTarget::File && ParentFolderExists(path))
            ScriptRuntime::RaiseNew<FileNotFoundException>(Quoted("Could not find file ", path, "."));
        ScriptRuntime::RaiseNew<DirectoryNotFoundException>(Quoted("Could not find a part of the path ", path, "."));
    case ENOTDIR:
        ScriptRuntime::RaiseNew<DirectoryNotFoundException>(Quoted("Could not find a part of the path ", path, "."));
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
        ScriptRuntime::RaiseNew<UnauthorizedAccessException>(Quoted("Access to the path ", path, " is denied."));
    case ENAMETOOLONG:
        ScriptRuntime::RaiseNew<PathTooLongException>(Quoted("The path ", path, " is too long."));
    case EEXIST:
        ScriptRuntime::RaiseNew<IOException>(Quoted("The file ", path, " already exists."));
    default:
        ScriptRuntime::RaiseNew<IOException>(std::string(std::strerror(error)) + Quoted(" : ", path, ""));
    }
}
} // namespace System::IO
