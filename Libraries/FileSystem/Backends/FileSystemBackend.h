#pragma once
// Where game data lives, behind one interface: the file-storage manager holds one back end and routes
// every file operation through it. An operation returns nothing; it sets the Status of the result it
// received to Succeeded or Failed, before it returns or later. Paths are texts that the back end maps
// to files. Main thread.
#include "Libraries/FileSystem/Backends/FileOperationResult.h"

namespace OstrevanFiles
{
class FileSystemBackend
{
    SCRIPT_INTERFACE(FileSystemBackend)

public:
    virtual void Initialize(Ref<FileOperationResult> result) = 0;
    virtual void Shutdown(Ref<FileOperationResult> result) = 0;
    virtual void WriteFile(Ref<System::String> path, Ref<System::Array<uint8_t>> data, Ref<FileOperationResult> result) = 0;
    virtual void ReadFile(Ref<System::String> path, Ref<FileReadResult> result) = 0;
    virtual void DeleteFile(Ref<System::String> path, Ref<FileOperationResult> result) = 0;
    virtual void FileExists(Ref<System::String> path, Ref<FileOperationResult> result) = 0;
    virtual void CreateDirectory(Ref<System::String> path, Ref<FileOperationResult> result) = 0;
    virtual void DirectoryExists(Ref<System::String> path, Ref<FileOperationResult> result) = 0;
    virtual void DeleteDirectory(Ref<System::String> path, Ref<FileOperationResult> result) = 0;
    // The folder relative paths are resolved against.
    virtual Ref<System::String> get_RootPath() = 0;
};
} // namespace OstrevanFiles
