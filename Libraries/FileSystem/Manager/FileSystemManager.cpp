/*
 * Runs file operations on a back end and offers the basic ones in three forms: a routine with a
 * callback, a blocking call and an awaitable task. The routine form goes through Start to
 * OperationRoutine, which waits for initialisation, and the blocking form goes through Blocking,
 * which fails without it; both hand the work to Call and poll the result object until it leaves
 * Pending. The tasks build on the routine form and wait for its callback to fill a holder.
 * s_Instance and s_Backend are shared by them, so Awake has to run first, then RunRoutine.
 */
#include "Libraries/FileSystem/Manager/FileSystemManager.h"

#include "Libraries/FileSystem/Backends/LocalFileSystemBackend.h"
#include "Libraries/FileSystem/Sync/CloudSyncedFileSystem.h"
#include "ScriptAPI/Core/Debug.h"
#include "StandIns/ScriptRuntime/File.h"
#include "StandIns/ScriptRuntime/ManagedThread.h"
#include "StandIns/ScriptRuntime/Path.h"

#include <string>

namespace OstrevanFiles
{
namespace FileSystemManagerCpp
{
using System::Threading::Tasks::Task;

void LogError(const char* text)
{
    QuarnEngine::Debug::LogError(Ref<System::Object>(System::String::FromUtf8(text)));
}

// The text carries its own colon and space for LogFinished, which appends the status: "Write file:
// Succeeded - slot1/save.dat".
const char* NameOf(FileSystemManager::Operation operation)
{
    switch (operation)
    {
    case FileSystemManager::Operation::Read: return "Read file: ";
    case FileSystemManager::Operation::Write: return "Write file: ";
    case FileSystemManager::Operation::FileExists: return "File exists: ";
    case FileSystemManager::Operation::DeleteFile: return "Delete file: ";
    case FileSystemManager::Operation::CreateDirectory: return "Create folder: ";
    case FileSystemManager::Operation::DirectoryExists: return "Folder exists: ";
    case FileSystemManager::Operation::DeleteDirectory: return "Delete folder: ";
    }
    return "";
}

const char* NameOf(FileOperationStatus status)
{
    return status == FileOperationStatus::Succeeded ? "Succeeded" : status == FileOperationStatus::Failed ? "Failed" : "Pending";
}

// "slot1/save.dat" gives "slot1", and "save.dat" gives an empty text. GetDirectoryName returns
// null for a root such as "/", which becomes an empty text here too, so CreateDirectory is not
// handed null.
Ref<System::String> ParentOf(const Ref<System::String>& path)
{
    Ref<System::String> parent = System::IO::Path::GetDirectoryName(path);
    return parent.IsNull() ? System::String::FromUtf8("") : parent;
}
} // namespace FileSystemManagerCpp

using System::Collections::IEnumerator;

// RunRoutine sets s_Backend, so this needs an initialisation that has at least begun.
Ref<System::String> FileSystemManager::get_RootPath()
{
    return s_Backend->get_RootPath();
}

void FileSystemManager::RunPlatformRequest(Ref<System::Object> request, Ref<System::Action<int32_t>> callback)
{
    if (callback)
        callback->Invoke(kPlatformRequestUnavailable);
}

// The synced file system is a component on the manager's own object and serves as the back end
// itself; the local one is made new. A component with syncEnabled off counts as absent.
Ref<FileSystemBackend> FileSystemManager::CreateBackend(Ref<FileSystemManager> manager)
{
    Ref<CloudSyncedFileSystem> synced = manager->GetComponent<CloudSyncedFileSystem>();
    if (synced && synced->syncEnabled)
        return Ref<FileSystemBackend>(synced.Get());
    return Ref<FileSystemBackend>(ScriptRuntime::New<LocalFileSystemBackend>().Get());
}

void FileSystemManager::Awake()
{
    // Set before the routine starts, because RunRoutine passes s_Instance to CreateBackend.
    s_Instance = Ref<FileSystemManager>(this);
    if (initializeOnAwake)
        StartRoutine(EnsureInitialized());
    TaskBehaviour::Awake();
}

void FileSystemManager::OnDestroy()
{
    TaskBehaviour::OnDestroy();
    // Null when no initialisation ever ran. The result object is passed because Shutdown takes
    // one; nothing here reads it.
    if (s_Backend)
        s_Backend->Shutdown(ScriptRuntime::New<FileOperationResult>());
}

// Several operations may wait here and share one run: the first starts it, and later ones find
// Status at kTaskRunning and just wait. A failed run leaves initialized false, so a later call can
// start another.
Ref<IEnumerator> FileSystemManager::EnsureInitialized()
{
    if (initialized)
        co_return;
    if (Status != kTaskRunning)
        Run(1, Ref<ExtendedBehaviour>(this));
    co_yield Ref<System::Object>(WaitUntilTaskEnded(Ref<TaskBehaviour>(this)));
}

Ref<IEnumerator> FileSystemManager::RunRoutine(int32_t)
{
    if (initialized)
        co_return;
    s_Backend = CreateBackend(s_Instance);
    Ref<FileOperationResult> result = ScriptRuntime::New<FileOperationResult>();
    s_Backend->Initialize(result);
    // A back end that finishes inside Initialize skips this loop. There is no time limit, so the
    // back end has to settle the result in the end.
    while (result->Status == FileOperationStatus::Pending)
        co_yield nullptr;
    if (result->Status != FileOperationStatus::Succeeded)
    {
        FileSystemManagerCpp::LogError("The file storage could not be initialised.");
        co_return;
    }
    initialized = true;
    if (verboseLogging)
        QuarnEngine::Debug::Log(Ref<System::Object>(System::String::Concat(
            System::String::FromUtf8("File storage back end: ").Get(),
            ScriptRuntime::ObjectOf(s_Backend.Get())->GetType()->get_Name().Get())));
}

// Fills one of the two result objects: read for Operation::Read, result for the rest. The call may
// return while the object is still Pending, so the caller keeps the Outcome and polls it. data
// matters to Write alone.
FileSystemManager::Outcome FileSystemManager::Call(Operation operation, const Ref<System::String>& path,
                                                   const Ref<System::Array<uint8_t>>& data)
{
    Outcome outcome;
    if (operation == Operation::Read)
    {
        outcome.read = ScriptRuntime::New<FileReadResult>();
        s_Backend->ReadFile(path, outcome.read);
        return outcome;
    }
    outcome.result = ScriptRuntime::New<FileOperationResult>();
    switch (operation)
    {
    case Operation::Write: s_Backend->WriteFile(path, data, outcome.result); break;
    case Operation::FileExists: s_Backend->FileExists(path, outcome.result); break;
    case Operation::DeleteFile: s_Backend->DeleteFile(path, outcome.result); break;
    case Operation::CreateDirectory: s_Backend->CreateDirectory(path, outcome.result); break;
    case Operation::DirectoryExists: s_Backend->DirectoryExists(path, outcome.result); break;
    case Operation::DeleteDirectory: s_Backend->DeleteDirectory(path, outcome.result); break;
    case Operation::Read: break;
    }
    return outcome;
}

void FileSystemManager::LogFinished(Operation operation, FileOperationStatus status, const Ref<System::String>& path)
{
    if (!verboseLogging)
        return;
    QuarnEngine::Debug::Log(Ref<System::Object>(System::String::FromUtf8(
        std::string(FileSystemManagerCpp::NameOf(operation)) + FileSystemManagerCpp::NameOf(status) + " - " +
        (path.IsNull() ? std::string() : path->ToUtf8()))));
}

// The routine runs on s_Instance, whoever calls, so Awake must have set it.
Ref<Ostrevan::RoutineHandle> FileSystemManager::Start(Operation operation, Ref<System::String> path,
                                                      Ref<System::Array<uint8_t>> data, bool createDirectory,
                                                      Ref<FileStatusCallback> onStatus, Ref<FileReadCallback> onRead)
{
    return s_Instance->StartRoutine(s_Instance->OperationRoutine(operation, path, data, createDirectory, onStatus, onRead));
}

Ref<IEnumerator> FileSystemManager::OperationRoutine(Operation operation, Ref<System::String> path,
                                                      Ref<System::Array<uint8_t>> data, bool createDirectory,
                                                      Ref<FileStatusCallback> onStatus, Ref<FileReadCallback> onRead)
{
    // A read's bytes have no other way out of the routine than onRead, so the read is refused
    // before any waiting. The last step can then invoke onRead unchecked.
    if (operation == Operation::Read && !onRead)
    {
        FileSystemManagerCpp::LogError("A file read needs a callback; nothing is read.");
        co_return;
    }
    co_yield Ref<System::Object>(EnsureInitialized());
    if (operation == Operation::Write && MakesParentFolder(createDirectory))
    {
        // Folder first, then file: writing "slot1/save.dat" creates "slot1" and waits for it
        // before the write starts. data goes along, but Call does not use it for a folder.
        Outcome folder = Call(Operation::CreateDirectory, FileSystemManagerCpp::ParentOf(path), data);
        while (folder.Status() == FileOperationStatus::Pending)
            co_yield nullptr;
        if (folder.Status() == FileOperationStatus::Failed)
        {
            LogFinished(operation, FileOperationStatus::Failed, path);
            if (onStatus)
                onStatus->Invoke(FileOperationStatus::Failed);
            co_return;
        }
    }
    Outcome outcome = Call(operation, path, data);
    while (outcome.Status() == FileOperationStatus::Pending)
        co_yield nullptr;
    LogFinished(operation, outcome.Status(), path);
    // Call sets read for a read and result otherwise, so exactly one of them is there; a failed
    // read also reaches onRead, with its status.
    if (outcome.read)
        onRead->Invoke(outcome.read->Data.Get(), outcome.read->Status);
    else if (onStatus)
        onStatus->Invoke(outcome.result->Status);
}

// The calling thread stays here until the result is settled, so the back end must be able to
// finish without routines that this thread would resume. Pass readData for Operation::Read alone,
// because the bytes are taken from outcome.read.
FileOperationStatus FileSystemManager::Blocking(Operation operation, const Ref<System::String>& path,
                                                const Ref<System::Array<uint8_t>>& data, bool createDirectory,
                                                Ref<System::Array<uint8_t>>* readData)
{
    // Emptied first, so an early failure does not leave the caller's old bytes in place.
    if (readData != nullptr)
        *readData = Ref<System::Array<uint8_t>>();
    if (!s_Instance->initialized)
    {
        FileSystemManagerCpp::LogError("The file storage is not initialised.");
        return FileOperationStatus::Failed;
    }
    // The inner call creates a folder, so this test is false there and the recursion stops at one
    // level. It logs the folder itself, so a failed folder gives a folder line and no write line.
    if (operation == Operation::Write && s_Instance->MakesParentFolder(createDirectory) &&
        Blocking(Operation::CreateDirectory, FileSystemManagerCpp::ParentOf(path), data, false, nullptr) ==
            FileOperationStatus::Failed)
        return FileOperationStatus::Failed;
    Outcome outcome = Call(operation, path, data);
    // Sleep(0) gives up the rest of the time slice, so a worker thread can get on.
    while (outcome.Status() == FileOperationStatus::Pending)
        System::Threading::Thread::Sleep(0);
    s_Instance->LogFinished(operation, outcome.Status(), path);
    if (readData != nullptr)
        *readData = outcome.read->Data;
    return outcome.Status();
}

// Not for reads: OperationRoutine ends a read that has no onRead without a callback, and the loop
// below would not end. The loop also needs a new holder to start as Pending.
Ref<FileStatusTask> FileSystemManager::StatusAsync(Operation operation, Ref<System::String> path,
                                                   Ref<System::Array<uint8_t>> data, bool createDirectory)
{
    Ref<FileOperationResult> holder = ScriptRuntime::New<FileOperationResult>();
    Start(operation, path, data, createDirectory,
          FileStatusCallback::Bind(holder.Get(), [](FileOperationResult* self, FileOperationStatus status) { self->Status = status; }),
          Ref<FileReadCallback>());
    do
        co_await FileSystemManagerCpp::Task<>::Yield();
    while (holder->Status == FileOperationStatus::Pending);
    co_return holder->Status;
}

Ref<Ostrevan::RoutineHandle> FileSystemManager::ReadFile(Ref<System::String> path, Ref<FileReadCallback> callback)
{
    return Start(Operation::Read, path, Ref<System::Array<uint8_t>>(), false, Ref<FileStatusCallback>(), callback);
}

Ref<Ostrevan::RoutineHandle> FileSystemManager::WriteFile(Ref<System::String> path, Ref<System::Array<uint8_t>> data,
                                                          Ref<FileStatusCallback> callback, bool createDirectory)
{
    return Start(Operation::Write, path, data, createDirectory, callback, Ref<FileReadCallback>());
}

// Defines the routine, blocking and task forms of one operation. Name serves both as the method's
// name and as the Operation enumerator, so the two must be spelled alike; FileExists yields
// FileExists, FileExistsBlocking and FileExistsAsync.
#define OSTREVAN_FILES_PATH_OPERATION(Name)                                                                             \
    Ref<Ostrevan::RoutineHandle> FileSystemManager::Name(Ref<System::String> path, Ref<FileStatusCallback> callback)   \
    {                                                                                                                  \
        return Start(Operation::Name, path, Ref<System::Array<uint8_t>>(), false, callback, Ref<FileReadCallback>()); \
    }                                                                                                                  \
    FileOperationStatus FileSystemManager::Name##Blocking(Ref<System::String> path)                                    \
    {                                                                                                                  \
        return Blocking(Operation::Name, path, Ref<System::Array<uint8_t>>(), false, nullptr);                         \
    }                                                                                                                  \
    Ref<FileStatusTask> FileSystemManager::Name##Async(Ref<System::String> path)                                       \
    {                                                                                                                  \
        return StatusAsync(Operation::Name, path, Ref<System::Array<uint8_t>>(), false);                               \
    }
OSTREVAN_FILES_PATH_OPERATION(FileExists)
OSTREVAN_FILES_PATH_OPERATION(DeleteFile)
OSTREVAN_FILES_PATH_OPERATION(CreateDirectory)
OSTREVAN_FILES_PATH_OPERATION(DirectoryExists)
OSTREVAN_FILES_PATH_OPERATION(DeleteDirectory)
#undef OSTREVAN_FILES_PATH_OPERATION

FileOperationStatus FileSystemManager::ReadFileBlocking(Ref<System::String> path,
                                                        ScriptRuntime::Out<Ref<System::Array<uint8_t>>> data)
{
    return Blocking(Operation::Read, path, Ref<System::Array<uint8_t>>(), false, &*data);
}

FileOperationStatus FileSystemManager::WriteFileBlocking(Ref<System::String> path, Ref<System::Array<uint8_t>> data,
                                                         bool createDirectory)
{
    return Blocking(Operation::Write, path, data, createDirectory, nullptr);
}

Ref<FileReadTask> FileSystemManager::ReadFileAsync(Ref<System::String> path)
{
    Ref<FileReadResult> holder = ScriptRuntime::New<FileReadResult>();
    ReadFile(path, FileReadCallback::Bind(holder.Get(), [](FileReadResult* self, System::Array<uint8_t>* data,
                                                           FileOperationStatus status) {
                 // Data is taken from a successful read alone, and Status is set after it, because
                 // Status ends the wait below.
                 if (status == FileOperationStatus::Succeeded)
                     self->Data = Ref<System::Array<uint8_t>>(data);
                 self->Status = status;
             }));
    do
        co_await FileSystemManagerCpp::Task<>::Yield();
    while (holder->Status == FileOperationStatus::Pending);
    co_return holder;
}

Ref<FileStatusTask> FileSystemManager::WriteFileAsync(Ref<System::String> path, Ref<System::Array<uint8_t>> data,
                                                      bool createDirectory)
{
    return StatusAsync(Operation::Write, path, data, createDirectory);
}

// The whole file passes through memory between the two calls. With createDirectory false,
// MakesParentFolder decides whether the target's folder is made.
Ref<FileStatusTask> FileSystemManager::CopyFileAsync(Ref<System::String> source, Ref<System::String> target)
{
    Ref<FileReadResult> read = co_await ReadFileAsync(source);
    if (read->Status == FileOperationStatus::Failed)
        co_return FileOperationStatus::Failed;
    const FileOperationStatus written = co_await WriteFileAsync(target, read->Data, false);
    co_return written == FileOperationStatus::Failed ? FileOperationStatus::Failed : FileOperationStatus::Succeeded;
}

Ref<FileStatusTask> FileSystemManager::MoveFileAsync(Ref<System::String> source, Ref<System::String> target)
{
    // File::Move refuses an existing target, so the target is deleted first. The status is not
    // looked at; if the file is still there, the move throws and the copy takes over.
    co_await DeleteFileAsync(target);
    Ref<System::Exception> failure;
    try
    {
        System::IO::File::Move(source, target);
    }
    catch (const ScriptRuntime::ManagedException& error)
    {
        // The exception is carried out of the handler because C++ allows no co_await inside a
        // catch block, and the fallback below needs one.
        failure = Ref<System::Exception>::FromObject(error.GetRef().Get());
    }
    if (!failure)
        co_return FileOperationStatus::Succeeded;
    Ref<QuarnEngine::ObjectArray> arguments = QuarnEngine::ObjectArray::New(1);
    (*arguments)[0] = Ref<System::Object>(failure);
    QuarnEngine::Debug::LogErrorFormat(System::String::FromUtf8("Moving the file failed; copying it instead: {0}"), arguments);
    // The source is deleted after a successful copy alone, so a failed copy leaves it in place.
    // Failed from the deletion means that both files may exist.
    if (co_await CopyFileAsync(source, target) != FileOperationStatus::Succeeded)
        co_return FileOperationStatus::Failed;
    co_return co_await DeleteFileAsync(source);
}
} // namespace OstrevanFiles
