/*
 * Answers storage requests without doing any work, through two shared helpers: one marks the
 * result Failed, the other raises. The base class sends its operations down the first way. The two
 * derived classes override just what differs, mainly the folder operations, which they send down
 * the second way, and inherit the rest. A caller must therefore be ready both for a Failed status
 * and for an exception.
 */
#include "Libraries/FileSystem/Backends/FailingFileSystemBackend.h"

#include "ScriptAPI/Core/Debug.h"

namespace OstrevanFiles
{
namespace FailingFileSystemBackendCpp
{
void Fail(const Ref<FileOperationResult>& result)
{
    result->Status = FileOperationStatus::Failed;
}

// Leaves only by raising. The callers do not touch their result, so its Status stays as it was and
// the exception is the only sign of the refusal.
[[noreturn]] void Refuse(const char* message)
{
    ScriptRuntime::RaiseNew<System::NotSupportedException>(message);
}
} // namespace FailingFileSystemBackendCpp

void FailingFileSystemBackend::Initialize(Ref<FileOperationResult> result)
{
    FailingFileSystemBackendCpp::Fail(result);
}

void FailingFileSystemBackend::Shutdown(Ref<FileOperationResult> result)
{
    FailingFileSystemBackendCpp::Fail(result);
}

void FailingFileSystemBackend::WriteFile(Ref<System::String>, Ref<System::Array<uint8_t>>, Ref<FileOperationResult> result)
{
    FailingFileSystemBackendCpp::Fail(result);
}

void FailingFileSystemBackend::ReadFile(Ref<System::String>, Ref<FileReadResult> result)
{
    // FileReadResult does not derive from FileOperationResult, so Fail cannot take it and the
    // status is set here. Data is left alone, which is null in a new result.
    result->Status = FileOperationStatus::Failed;
}

void FailingFileSystemBackend::DeleteFile(Ref<System::String>, Ref<FileOperationResult> result)
{
    FailingFileSystemBackendCpp::Fail(result);
}

void FailingFileSystemBackend::FileExists(Ref<System::String>, Ref<FileOperationResult> result)
{
    // For this question Failed also means no, so every file is reported as absent, whatever the
    // path.
    FailingFileSystemBackendCpp::Fail(result);
}

void FailingFileSystemBackend::CreateDirectory(Ref<System::String>, Ref<FileOperationResult> result)
{
    FailingFileSystemBackendCpp::Fail(result);
}

void FailingFileSystemBackend::DirectoryExists(Ref<System::String>, Ref<FileOperationResult> result)
{
    FailingFileSystemBackendCpp::Fail(result);
}

void FailingFileSystemBackend::DeleteDirectory(Ref<System::String>, Ref<FileOperationResult> result)
{
    FailingFileSystemBackendCpp::Fail(result);
}

Ref<System::String> FailingFileSystemBackend::get_RootPath()
{
    // Built on the first call and then shared, so later calls return the same text object.
    static const Ref<System::String> s_RootPath = System::String::FromUtf8(kRootPath);
    return s_RootPath;
}

bool FailingFileSystemBackend::IsAvailable()
{
    return false;
}

bool FailingFileSystemBackend::IsWritable()
{
    return false;
}

// Logs on each call, then ends with the same Failed status as the base class.
void UnsupportedFileSystemBackend::Initialize(Ref<FileOperationResult> result)
{
    QuarnEngine::Debug::LogError(System::String::FromUtf8("This platform has no file storage."));
    FailingFileSystemBackendCpp::Fail(result);
}

void UnsupportedFileSystemBackend::CreateDirectory(Ref<System::String>, Ref<FileOperationResult>)
{
    FailingFileSystemBackendCpp::Refuse("Creating folders is not supported on this platform.");
}

// Failed would read as the answer no; raising gives no answer at all.
void UnsupportedFileSystemBackend::DirectoryExists(Ref<System::String>, Ref<FileOperationResult>)
{
    FailingFileSystemBackendCpp::Refuse("Asking for folders is not supported on this platform.");
}

void UnsupportedFileSystemBackend::DeleteDirectory(Ref<System::String>, Ref<FileOperationResult>)
{
    FailingFileSystemBackendCpp::Refuse("Deleting folders is not supported on this platform.");
}

Ref<System::String> UnsupportedFileSystemBackend::get_RootPath()
{
    return System::String::Empty();
}

// No real amount is negative, so -1 stays distinct from 0, a full store. Test for it before doing
// sums with the value.
int64_t UnsupportedFileSystemBackend::GetFreeSpace()
{
    return -1;
}

// Initialize is not overridden in this class, so it fails without the log line that
// UnsupportedFileSystemBackend writes.
void EmptyFileSystemBackend::CreateDirectory(Ref<System::String>, Ref<FileOperationResult>)
{
    FailingFileSystemBackendCpp::Refuse("This store has no folders to create.");
}

void EmptyFileSystemBackend::DirectoryExists(Ref<System::String>, Ref<FileOperationResult>)
{
    FailingFileSystemBackendCpp::Refuse("This store has no folders to look for.");
}

void EmptyFileSystemBackend::DeleteDirectory(Ref<System::String>, Ref<FileOperationResult>)
{
    FailingFileSystemBackendCpp::Refuse("This store has no folders to delete.");
}

Ref<System::String> EmptyFileSystemBackend::get_RootPath()
{
    return System::String::Empty();
}

Ref<System::String> EmptyFileSystemBackend::GetDescription()
{
    return System::String::Empty();
}
} // namespace OstrevanFiles
