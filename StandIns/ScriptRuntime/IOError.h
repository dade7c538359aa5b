#pragma once
// The class library's IO exceptions and their choice from a system error number (errno), so files,
// folders and file streams report a failure as script code expects: a missing file or folder, a denied
// access, a path too long, anything else an IOException with the system's text. Any thread.
#include "StandIns/ScriptRuntime/Exception.h"
#include "StandIns/ScriptRuntime/Stream.h"

#include <string_view>

namespace System
{
class UnauthorizedAccessException : public SystemException
{
    SCRIPT_CLASS(UnauthorizedAccessException, SystemException)
};
} // namespace System

namespace System::IO
{
class FileNotFoundException : public IOException
{
    SCRIPT_CLASS(FileNotFoundException, IOException)
};

class DirectoryNotFoundException : public IOException
{
    SCRIPT_CLASS(DirectoryNotFoundException, IOException)
};

class EndOfStreamException : public IOException
{
    SCRIPT_CLASS(EndOfStreamException, IOException)
};

class PathTooLongException : public IOException
{
    SCRIPT_CLASS(PathTooLongException, IOException)
};

// What a failed call was about: a missing entry of a file call is a missing file when its folder
// exists; of a folder call it is always a missing folder.
enum class IOTarget
{
    File,
    Directory,
};

// Whether the folder part of the path (the current folder for a bare name) is an existing folder.
bool ParentFolderExists(std::string_view path);

// Raises the exception the class library gives for the error number on that path.
[[noreturn]] void RaiseIOError(int error, std::string_view path, IOTarget target);
} // namespace System::IO
