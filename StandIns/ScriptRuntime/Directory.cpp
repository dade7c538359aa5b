/*
 * Directory calls work on UTF-8 copies of their paths and turn failed system calls into script
 * exceptions. CheckedPath first refuses null and empty paths, and the recursive delete and both
 * listings then call RequireFolder before they touch any content. Creation and plain deletion
 * instead try the system call first and work out the reason from errno afterwards. Nothing is
 * cached between calls, so a DirectoryInfo holds just its path text and asks the disk again each
 * time its existence is queried.
 */
#include "StandIns/ScriptRuntime/Directory.h"

#include "StandIns/ScriptRuntime/Array.h"
#include "StandIns/ScriptRuntime/Heap.h"
#include "StandIns/ScriptRuntime/IOError.h"
#include "StandIns/ScriptRuntime/Path.h"
#include "StandIns/ScriptRuntime/String.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fnmatch.h>
#include <string>
#include <system_error>
#include <vector>
#include <sys/stat.h>
#include <unistd.h>

namespace System::IO
{
using ScriptRuntime::Ref;

namespace DirectoryCpp
{
std::string CheckedPath(const Ref<String>& path)
{
    // Exists does its own null and empty test instead of calling this, because it answers false
    // where the other operations raise.
    if (path.IsNull())
        ScriptRuntime::ThrowArgumentNull("path");
    if (path->GetLength() == 0)
        ScriptRuntime::ThrowArgument("Path cannot be the empty string or all whitespace.", "path");
    // The result is not empty, which the listings rely on when they read name.back().
    return path->ToUtf8();
}

bool IsFolder(const std::string& path)
{
    // stat follows links, so a link that leads to a folder counts as a folder here. Any failure, a
    // missing path or a denied one alike, reads as false.
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// A folder must be there (and be a folder) before its content is touched.
void RequireFolder(const std::string& name)
{
    // lstat looks at the last path component itself, so a link to a folder fails the test below
    // although IsFolder would accept it.
    struct stat info;
    if (::lstat(name.c_str(), &info) != 0)
        RaiseIOError(errno, name, IOTarget::Directory);
    if (!S_ISDIR(info.st_mode))
        ScriptRuntime::RaiseNew<IOException>("The directory name \"" + name + "\" is invalid.");
}
} // namespace DirectoryCpp

void DirectoryInfo::Ctor(Ref<String> path)
{
    Object::Ctor();
    if (path.IsNull())
        ScriptRuntime::ThrowArgumentNull("path");
    // The cast moves the reference into the field, so path must not be used after this line. The
    // text is stored as given, with no test that the folder exists.
    m_FullPath = static_cast<Ref<String>&&>(path);
}

Ref<String> DirectoryInfo::get_Name()
{
    // Trailing slashes are dropped before the last part is cut out: "/a/b/" becomes "/a/b" and
    // yields "b". The size test keeps a lone "/", which is then returned whole, as is a path
    // without any slash.
    std::u16string_view path = m_FullPath->View();
    while (path.size() > 1 && path.back() == u'/')
        path.remove_suffix(1);
    const size_t slash = path.find_last_of(u'/');
    return String::New(slash == std::u16string_view::npos || path.size() == 1 ? path : path.substr(slash + 1));
}

bool DirectoryInfo::get_Exists()
{
    return Directory::Exists(m_FullPath);
}

Ref<DirectoryInfo> Directory::CreateDirectory(Ref<String> path)
{
    // The search starts at index 1 so that a leading slash does not produce an empty first prefix:
    // "/a/b" tries "/a" and then "/a/b". Folders made before a later prefix fails are left in
    // place.
    const std::string name = DirectoryCpp::CheckedPath(path);
    // Each prefix ending before a slash, then the whole path: parents first.
    for (size_t end = name.find('/', 1);; end = name.find('/', end + 1))
    {
        const std::string part = name.substr(0, end);
        if (!part.empty() && ::mkdir(part.c_str(), 0777) != 0)
        {
            // errno is copied at once because later library calls may overwrite it.
            const int error = errno;
            // EEXIST is the normal result for parents already present. Trying mkdir first, rather
            // than testing first, also means that a folder made by another thread in between does
            // no harm.
            if (error != EEXIST)
                RaiseIOError(error, part, IOTarget::Directory);
            if (!DirectoryCpp::IsFolder(part))
                ScriptRuntime::RaiseNew<IOException>("Cannot create \"" + part +
                                                     "\" because a file with the same name already exists.");
        }
        if (end == std::string::npos)
            break;
    }
    return ScriptRuntime::New<DirectoryInfo>(path);
}

void Directory::Delete(Ref<String> path)
{
    const std::string name = DirectoryCpp::CheckedPath(path);
    if (::rmdir(name.c_str()) == 0)
        return;
    // errno is saved before ParentFolderExists runs, since that call may change it.
    const int error = errno;
    // ENOTDIR can mean that the path itself is a file or that a file stands where a parent folder
    // should be. The parent test separates the two, and the second case falls through to
    // RaiseIOError.
    if (error == ENOTDIR && ParentFolderExists(name))
        ScriptRuntime::RaiseNew<IOException>("The directory name \"" + name + "\" is invalid.");
    // POSIX lets rmdir report a folder with content by either of these codes.
    if (error == ENOTEMPTY || error == EEXIST)
        ScriptRuntime::RaiseNew<IOException>("The directory \"" + name + "\" is not empty.");
    RaiseIOError(error, name, IOTarget::Directory);
}

void Directory::Delete(Ref<String> path, bool recursive)
{
    if (!recursive)
        return Delete(static_cast<Ref<String>&&>(path));
    const std::string name = DirectoryCpp::CheckedPath(path);
    // remove_all needs this guard: it reports no error for a missing path, and it would delete a
    // plain file.
    DirectoryCpp::RequireFolder(name);
    std::error_code error;
    std::filesystem::remove_all(name, error);
    if (error)
        RaiseIOError(error.value(), name, IOTarget::Directory);
}

Ref<Array<String>> Directory::GetFiles(Ref<String> path)
{
    const std::string name = DirectoryCpp::CheckedPath(path);
    DirectoryCpp::RequireFolder(name);
    std::vector<std::string> files;
    std::error_code error;
    // The error_code forms do not throw filesystem_error, so a failure to open or advance ends the
    // loop and is raised after it. The names gathered up to then are dropped.
    for (std::filesystem::directory_iterator it(name, error), end; !error && it != end; it.increment(error))
    {
        // A separate code keeps an entry whose type cannot be read, such as a broken link, from
        // ending the listing; it is just skipped. Links to regular files are listed, because
        // is_regular_file follows them.
        std::error_code typeError;
        if (it->is_regular_file(typeError))
            files.push_back(it->path().filename().string());
    }
    if (error)
        RaiseIOError(error.value(), name, IOTarget::Directory);
    // The system returns entries in no set order. Sorting compares bytes, so "B" comes before "a".
    std::sort(files.begin(), files.end());
    // An existing trailing slash is kept, so "/" gives "/a" rather than "//a".
    const std::string folder = name.back() == '/' ? name : name + '/';
    Ref<Array<String>> paths = Array<String>::New(static_cast<int32_t>(files.size()));
    for (size_t i = 0; i < files.size(); ++i)
        (*paths)[static_cast<int32_t>(i)] = String::FromUtf8(folder + files[i]);
    return paths;
}

Ref<Array<String>> Directory::GetFiles(Ref<String> path, Ref<String> searchPattern, SearchOption searchOption)
{
    const std::string name = DirectoryCpp::CheckedPath(path);
    if (searchPattern.IsNull())
        ScriptRuntime::ThrowArgumentNull("searchPattern");
    DirectoryCpp::RequireFolder(name);
    const std::string pattern = searchPattern->ToUtf8();
    const std::string folder = name.back() == '/' ? name : name + '/';
    std::vector<std::string> files;
    std::error_code error;
    // Both loops share this filter. The pattern is tested against the last path part alone, and
    // with no fnmatch flags "*" also matches a leading dot. What is stored is relative to the
    // folder: for "data", the entry "data/sub/a.txt" becomes "sub/a.txt", and the folder prefix is
    // put back when the result is built.
    const auto take = [&](const std::filesystem::directory_entry& entry) {
        std::error_code typeError;
        const std::string fileName = entry.path().filename().string();
        if (entry.is_regular_file(typeError) && ::fnmatch(pattern.c_str(), fileName.c_str(), 0) == 0)
            files.push_back(entry.path().lexically_relative(name).string());
    };
    if (searchOption == SearchOption::AllDirectories)
        for (std::filesystem::recursive_directory_iterator it(name, error), end; !error && it != end; it.increment(error))
            take(*it);
    else
        for (std::filesystem::directory_iterator it(name, error), end; !error && it != end; it.increment(error))
            take(*it);
    if (error)
        RaiseIOError(error.value(), name, IOTarget::Directory);
    // Sorting whole relative paths mixes files and sub-folder content by byte: "sub.txt" precedes
    // "sub/a.txt", since "." is lower than "/".
    std::sort(files.begin(), files.end());
    Ref<Array<String>> paths = Array<String>::New(static_cast<int32_t>(files.size()));
    for (size_t i = 0; i < files.size(); ++i)
        (*paths)[static_cast<int32_t>(i)] = String::FromUtf8(folder + files[i]);
    return paths;
}

bool Directory::Exists(Ref<String> path)
{
    // The tests run left to right, so the null check protects GetLength.
    return !path.IsNull() && path->GetLength() > 0 && DirectoryCpp::IsFolder(path->ToUtf8());
}
} // namespace System::IO
