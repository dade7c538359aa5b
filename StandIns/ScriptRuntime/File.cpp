/*
 * Static file operations for script code, built on POSIX calls and on FileStream. Whole-file reads
 * go through a FileStream that is closed before the bytes are returned, while whole-file writes
 * hand the complete contents to one atomic replace. The text methods are a UTF-8 layer over the
 * same two paths. No state is kept between calls, and failed system calls end in RaiseIOError,
 * except that Exists answers false and Delete accepts a file that is already gone.
 */
#include "StandIns/ScriptRuntime/File.h"

#include "StandIns/ScriptRuntime/CorlibClasses.h"
#include "StandIns/ScriptRuntime/Encoding.h"
#include "StandIns/ScriptRuntime/Heap.h"
#include "StandIns/ScriptRuntime/IOError.h"
#include "StandIns/ScriptRuntime/String.h"

#include "StandIns/Foundation/AtomicFileWrite.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace System::IO
{
using ScriptRuntime::Ref;

namespace FileCpp
{
// Null has to be tested before GetLength is called on the string, and the two cases raise
// different exceptions.
std::string CheckedPath(const Ref<String>& path)
{
    if (path.IsNull())
        ScriptRuntime::ThrowArgumentNull("path");
    if (path->GetLength() == 0)
        ScriptRuntime::ThrowArgument("Empty path name is not legal.", "path");
    return path->ToUtf8();
}

void WriteWhole(const std::string& path, const void* data, size_t size)
{
    // The rename of the atomic write would replace a read-only file; the class library refuses one.
    if (::access(path.c_str(), F_OK) == 0 && ::access(path.c_str(), W_OK) != 0)
        RaiseIOError(EACCES, path, IOTarget::File);
    int error = 0;
    if (!WriteFileAtomically(path.c_str(), data, size, &error))
        RaiseIOError(error, path, IOTarget::File);
}
} // namespace FileCpp

bool File::Exists(Ref<String> path)
{
    if (path.IsNull() || path->GetLength() == 0)
        return false;
    struct stat info;
    // stat follows links, so a dangling link counts as missing. Other failures, such as a folder
    // that may not be searched, also give false.
    return ::stat(path->ToUtf8().c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
}

void File::Delete(Ref<String> path)
{
    const std::string name = FileCpp::CheckedPath(path);
    if (::unlink(name.c_str()) == 0)
        return;
    // Saved at once, because the calls behind ParentFolderExists could overwrite errno before it
    // is reported.
    const int error = errno;
    if (error == ENOENT && ParentFolderExists(name))
        return; // only a missing folder on the way is an error
    RaiseIOError(error, name, IOTarget::File);
}

void File::Move(Ref<String> sourceFileName, Ref<String> destFileName)
{
    const std::string source = FileCpp::CheckedPath(sourceFileName);
    const std::string target = FileCpp::CheckedPath(destFileName);
    struct stat info{};
    // Only a regular file passes, so a folder as source is reported as not found too.
    if (::stat(source.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        RaiseIOError(ENOENT, source, IOTarget::File);
    // rename would silently replace an existing file, so the target is looked for first. lstat
    // also finds a dangling link, which stat would report as missing.
    if (::lstat(target.c_str(), &info) == 0)
        RaiseIOError(EEXIST, target, IOTarget::File);
    if (::rename(source.c_str(), target.c_str()) != 0)
        RaiseIOError(errno, target, IOTarget::File);
}

Ref<Array<uint8_t>> File::ReadAllBytes(Ref<String> path)
{
    Ref<FileStream> stream = OpenRead(path);
    const int64_t length = stream->get_Length();
    // Array lengths are int32_t, so this has to come before the cast below.
    if (length > INT32_MAX)
        ScriptRuntime::RaiseNew<IOException>("The file is too long. This operation is currently limited to supporting "
                                             "files less than 2 gigabytes in size.");
    Ref<Array<uint8_t>> bytes = Array<uint8_t>::New(static_cast<int32_t>(length));
    int32_t done = 0;
    // Read may return less than asked for, so each pass continues at done. With 10 bytes expected,
    // reads of 6 and 4 fill the array; a 0 after the 6 ends the loop, and a 6-byte copy is
    // returned.
    while (done < bytes->Length())
    {
        const int32_t read = stream->Read(bytes, done, bytes->Length() - done);
        if (read == 0)
            break; // the file shrank meanwhile
        done += read;
    }
    stream->Close();
    if (done == bytes->Length())
        return bytes;
    Ref<Array<uint8_t>> shorter = Array<uint8_t>::New(done);
    std::memcpy(shorter->Data(), bytes->Data(), static_cast<size_t>(done));
    return shorter;
}

void File::WriteAllBytes(Ref<String> path, Ref<Array<uint8_t>> bytes)
{
    const std::string name = FileCpp::CheckedPath(path);
    if (bytes.IsNull())
        ScriptRuntime::ThrowArgumentNull("bytes");
    FileCpp::WriteWhole(name, bytes->Data(), static_cast<size_t>(bytes->Length()));
}

Ref<String> File::ReadAllText(Ref<String> path)
{
    Ref<Array<uint8_t>> bytes = ReadAllBytes(path);
    return Text::Encoding::get_UTF8()->GetString(bytes);
}

void File::WriteAllText(Ref<String> path, Ref<String> contents)
{
    const std::string name = FileCpp::CheckedPath(path);
    // Null contents are no error: they write an empty file.
    const std::string encoded = contents.IsNull() ? std::string() : Text::Encoding::get_UTF8()->Encode(contents->View());
    FileCpp::WriteWhole(name, encoded.data(), encoded.size());
}

Ref<FileStream> File::OpenRead(Ref<String> path)
{
    return Open(static_cast<Ref<String>&&>(path), FileMode::Open, FileAccess::Read);
}

Ref<FileStream> File::Open(Ref<String> path, FileMode mode, FileAccess access)
{
    return ScriptRuntime::New<FileStream>(static_cast<Ref<String>&&>(path), mode, access);
}
} // namespace System::IO
