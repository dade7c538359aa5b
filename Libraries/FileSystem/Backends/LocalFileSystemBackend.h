#pragma once
// The plain local back end: files under the application's persistent data folder (a rooted path is
// used as given, any other path is taken under RootPath). Every operation is finished when it returns.
// Writes replace the file atomically (the class library's File.WriteAllBytes), so a failed or
// interrupted write keeps the previous file. Errors never escape an operation: a failed read, write,
// delete or folder operation logs the error and reports Failed, so a caller waiting on the result
// always sees it finish. Main thread (it reads the engine's data path).
#include "Libraries/FileSystem/Backends/FileSystemBackend.h"

namespace OstrevanFiles
{
class LocalFileSystemBackend : public System::Object, public FileSystemBackend
{
    SCRIPT_CLASS(LocalFileSystemBackend, System::Object)

public:
    // Follows every folder path the library builds.
    SCRIPT_HIDDEN static constexpr char16_t kSeparator[] = u"/";

    void Initialize(Ref<FileOperationResult> result) override;
    void Shutdown(Ref<FileOperationResult> result) override;
    // Creates the parent folder when it is missing.
    void WriteFile(Ref<System::String> path, Ref<System::Array<uint8_t>> data, Ref<FileOperationResult> result) override;
    void ReadFile(Ref<System::String> path, Ref<FileReadResult> result) override;
    // A missing file is no error.
    void DeleteFile(Ref<System::String> path, Ref<FileOperationResult> result) override;
    void FileExists(Ref<System::String> path, Ref<FileOperationResult> result) override;
    void CreateDirectory(Ref<System::String> path, Ref<FileOperationResult> result) override;
    void DirectoryExists(Ref<System::String> path, Ref<FileOperationResult> result) override;
    // The folder with everything in it.
    void DeleteDirectory(Ref<System::String> path, Ref<FileOperationResult> result) override;
    // Application.persistentDataPath followed by the separator.
    Ref<System::String> get_RootPath() override;

    Ref<System::String> GetFullPath(Ref<System::String> path);
};
} // namespace OstrevanFiles
