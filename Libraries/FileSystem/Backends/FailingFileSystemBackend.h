#pragma once
// Back ends that never touch storage, placeholders for platforms without a file store: every operation
// reports Failed at once (a read sets only its Status). The manager never selects one. Three kinds:
//  - FailingFileSystemBackend: a fixed root path; its two capability questions answer false;
//  - UnsupportedFileSystemBackend: no root; Initialize also logs an error; the three folder operations
//    raise NotSupportedException; its free-space question answers -1;
//  - EmptyFileSystemBackend: no root; the three folder operations raise NotSupportedException; its
//    description is empty.
// Main thread.
#include "Libraries/FileSystem/Backends/FileSystemBackend.h"

namespace OstrevanFiles
{
class FailingFileSystemBackend : public System::Object, public FileSystemBackend
{
    SCRIPT_CLASS(FailingFileSystemBackend, System::Object)

public:
    SCRIPT_HIDDEN static constexpr char kRootPath[] = "/nonexistent/storage/";

    void Initialize(Ref<FileOperationResult> result) override;
    void Shutdown(Ref<FileOperationResult> result) override;
    void WriteFile(Ref<System::String> path, Ref<System::Array<uint8_t>> data, Ref<FileOperationResult> result) override;
    void ReadFile(Ref<System::String> path, Ref<FileReadResult> result) override;
    void DeleteFile(Ref<System::String> path, Ref<FileOperationResult> result) override;
    void FileExists(Ref<System::String> path, Ref<FileOperationResult> result) override;
    void CreateDirectory(Ref<System::String> path, Ref<FileOperationResult> result) override;
    void DirectoryExists(Ref<System::String> path, Ref<FileOperationResult> result) override;
    void DeleteDirectory(Ref<System::String> path, Ref<FileOperationResult> result) override;
    Ref<System::String> get_RootPath() override;

    virtual bool IsAvailable();
    virtual bool IsWritable();
};

class UnsupportedFileSystemBackend : public FailingFileSystemBackend
{
    SCRIPT_CLASS(UnsupportedFileSystemBackend, FailingFileSystemBackend)

public:
    void Initialize(Ref<FileOperationResult> result) override;
    void CreateDirectory(Ref<System::String> path, Ref<FileOperationResult> result) override;
    void DirectoryExists(Ref<System::String> path, Ref<FileOperationResult> result) override;
    void DeleteDirectory(Ref<System::String> path, Ref<FileOperationResult> result) override;
    Ref<System::String> get_RootPath() override;

    int64_t GetFreeSpace();
};

class EmptyFileSystemBackend : public FailingFileSystemBackend
{
    SCRIPT_CLASS(EmptyFileSystemBackend, FailingFileSystemBackend)

public:
    void CreateDirectory(Ref<System::String> path, Ref<FileOperationResult> result) override;
    void DirectoryExists(Ref<System::String> path, Ref<FileOperationResult> result) override;
    void DeleteDirectory(Ref<System::String> path, Ref<FileOperationResult> result) override;
    Ref<System::String> get_RootPath() override;

    Ref<System::String> GetDescription();
};
} // namespace OstrevanFiles
