/*
 * Maps each path to a full one, calls the class library on it and turns the outcome into a status.
 * Operations that read or change storage do this inside FileErrorReport::Run, which turns a raised
 * error into a log line and Failed. The two existence questions skip that wrapper and map their
 * yes or no straight to a status. No state is kept between calls.
 */
#include "Libraries/FileSystem/Backends/LocalFileSystemBackend.h"

#include "Libraries/FileSystem/Backends/FileErrorReport.h"
#include "ScriptAPI/Core/Application.h"
#include "StandIns/ScriptRuntime/Directory.h"
#include "StandIns/ScriptRuntime/File.h"
#include "StandIns/ScriptRuntime/Path.h"

namespace OstrevanFiles
{
namespace LocalFileSystemBackendCpp
{
Ref<System::String> Text(const char* text)
{
    return System::String::FromUtf8(text);
}

void SetStatus(const Ref<FileOperationResult>& result, bool succeeded)
{
    result->Status = succeeded ? FileOperationStatus::Succeeded : FileOperationStatus::Failed;
}
} // namespace LocalFileSystemBackendCpp

Ref<System::String> LocalFileSystemBackend::get_RootPath()
{
    // Asked for on every call rather than stored. A folder of "/data" gives "/data/".
    Ref<System::String> folder = QuarnEngine::Application::get_persistentDataPath();
    return System::String::Concat(folder.Get(), System::String::New(kSeparator).Get());
}

Ref<System::String> LocalFileSystemBackend::GetFullPath(Ref<System::String> path)
{
    // With the root "/data/", "saves/a.bin" becomes "/data/saves/a.bin", while "/tmp/a.bin" comes
    // back unchanged. The join adds no separator of its own and relies on the one that ends the
    // root.
    if (System::IO::Path::IsPathRooted(path))
        return path;
    return System::String::Concat(get_RootPath().Get(), path.Get());
}

void LocalFileSystemBackend::Initialize(Ref<FileOperationResult> result)
{
    result->Status = FileOperationStatus::Succeeded;
}

void LocalFileSystemBackend::Shutdown(Ref<FileOperationResult> result)
{
    result->Status = FileOperationStatus::Succeeded;
}

void LocalFileSystemBackend::WriteFile(Ref<System::String> path, Ref<System::Array<uint8_t>> data,
                                       Ref<FileOperationResult> result)
{
    // The path is worked out inside the lambda so that an error raised there is reported too.
    // Capturing by reference is fine because Run calls the lambda before it returns.
    FileErrorReport::Run(*result, "Could not write the file: {0}", [&] {
        Ref<System::String> fullPath = GetFullPath(path);
        Ref<System::String> folder = System::IO::Path::GetDirectoryName(fullPath);
        // The folder part can be null or empty, for a root or a bare name; there is then nothing
        // to create.
        if (!folder.IsNull() && folder->GetLength() > 0 && !System::IO::Directory::Exists(folder))
            System::IO::Directory::CreateDirectory(folder);
        System::IO::File::WriteAllBytes(fullPath, data);
        // Set as the last step, so an error in any earlier step never leaves Succeeded behind.
        result->Status = FileOperationStatus::Succeeded;
    });
}

void LocalFileSystemBackend::ReadFile(Ref<System::String> path, Ref<FileReadResult> result)
{
    FileErrorReport::Run(*result, "Could not read the file: {0}", [&] {
        // The bytes are stored before the status, so whoever sees Succeeded finds Data filled. If
        // the read raises, Data is not assigned.
        result->Data = System::IO::File::ReadAllBytes(GetFullPath(path));
        result->Status = FileOperationStatus::Succeeded;
    });
}

void LocalFileSystemBackend::DeleteFile(Ref<System::String> path, Ref<FileOperationResult> result)
{
    FileErrorReport::Run(*result, "Could not delete the file: {0}", [&] {
        System::IO::File::Delete(GetFullPath(path));
        result->Status = FileOperationStatus::Succeeded;
    });
}

void LocalFileSystemBackend::FileExists(Ref<System::String> path, Ref<FileOperationResult> result)
{
    // A missing file gives Failed with no log line, as it is an answer and not an error.
    LocalFileSystemBackendCpp::SetStatus(result, System::IO::File::Exists(GetFullPath(path)));
}

void LocalFileSystemBackend::CreateDirectory(Ref<System::String> path, Ref<FileOperationResult> result)
{
    FileErrorReport::Run(*result, "Could not create the folder: {0}", [&] {
        Ref<System::String> fullPath = GetFullPath(path);
        // A folder that is already there counts as success, so repeating the call is harmless.
        if (!System::IO::Directory::Exists(fullPath))
            System::IO::Directory::CreateDirectory(fullPath);
        result->Status = FileOperationStatus::Succeeded;
    });
}

void LocalFileSystemBackend::DirectoryExists(Ref<System::String> path, Ref<FileOperationResult> result)
{
    LocalFileSystemBackendCpp::SetStatus(result, System::IO::Directory::Exists(GetFullPath(path)));
}

void LocalFileSystemBackend::DeleteDirectory(Ref<System::String> path, Ref<FileOperationResult> result)
{
    FileErrorReport::Run(*result, "Could not delete the folder: {0}", [&] {
        // The true argument deletes the contents as well; without it a folder that still holds
        // something would raise and report Failed.
        System::IO::Directory::Delete(GetFullPath(path), true);
        result->Status = FileOperationStatus::Succeeded;
    });
}
} // namespace OstrevanFiles
