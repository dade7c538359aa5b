#pragma once
// System.IO.Directory (create with every missing parent, delete an empty folder or a whole tree, list
// the files in a folder or its whole tree, ask whether one exists) and System.IO.DirectoryInfo, the description CreateDirectory returns (the path as given and
// its last part). Failures raise the IO exceptions of IOError.h. Any thread.
#include "StandIns/ScriptRuntime/Object.h"
#include "StandIns/ScriptRuntime/Ref.h"

#include <cstdint>

namespace System
{
class String;
template <class T> class Array;
} // namespace System

namespace System::IO
{
enum class SearchOption : int32_t
{
    TopDirectoryOnly = 0,
    AllDirectories = 1,
};

class DirectoryInfo final : public Object
{
    SCRIPT_CLASS(DirectoryInfo, Object)

public:
    void Ctor(ScriptRuntime::Ref<String> path); // null raises ArgumentNullException
    ScriptRuntime::Ref<String> get_FullName() { return m_FullPath; }
    ScriptRuntime::Ref<String> get_Name();
    bool get_Exists();

    ScriptRuntime::Ref<String> m_FullPath;
};

class Directory final : public Object
{
    SCRIPT_CLASS(Directory, Object)

public:
    // A file in the way raises IOException; an existing folder is no error.
    static ScriptRuntime::Ref<DirectoryInfo> CreateDirectory(ScriptRuntime::Ref<String> path);
    // Missing: DirectoryNotFoundException; not empty or a file: IOException.
    static void Delete(ScriptRuntime::Ref<String> path);
    // recursive: the folder with everything in it (links are removed, not followed). A file in the
    // way raises IOException, a missing folder DirectoryNotFoundException; an entry that cannot be
    // removed raises its error, and what was removed before it stays removed.
    static void Delete(ScriptRuntime::Ref<String> path, bool recursive);
    // The paths (folder, "/", name) of the files directly in the folder, in name order; sub-folders
    // are not entered. Missing: DirectoryNotFoundException.
    static ScriptRuntime::Ref<Array<String>> GetFiles(ScriptRuntime::Ref<String> path);
    // The same over the files whose names match the pattern ("*" any run of characters, "?" one), with
    // AllDirectories also in every sub-folder (links to folders are not followed), in path order. A
    // null pattern raises ArgumentNullException.
    static ScriptRuntime::Ref<Array<String>> GetFiles(ScriptRuntime::Ref<String> path, ScriptRuntime::Ref<String> searchPattern,
                                                      SearchOption searchOption);
    static bool Exists(ScriptRuntime::Ref<String> path); // false for null, empty, files
};
} // namespace System::IO

SCRIPT_ENUM(System::IO::SearchOption)
