#pragma once
// The scene component through which game code reads and writes its files. One instance (Instance) lives
// in the start-up scene; its initialisation (its task: EnsureInitialized runs it) creates the back end
// (the synchronised one when it sits on the same object with syncEnabled, else the local one) and
// initialises it; a failed back-end initialisation leaves the manager uninitialised, and the next
// routine-form call tries again. Every back-end operation comes in three forms (at the class). All
// operations are static and need a manager in the scene. Main thread.
#include "Libraries/FileSystem/Backends/FileSystemBackend.h"
#include "Libraries/StandardScripts/Routines/RoutineHandle.h"
#include "Libraries/StandardScripts/Tasks/TaskBehaviour.h"
#include "StandIns/ScriptRuntime/Task.h"

#include <cstdint>

namespace OstrevanFiles
{
using FileStatusCallback = System::Action<FileOperationStatus>;
using FileReadCallback = System::Action<System::Array<uint8_t>*, FileOperationStatus>;
using FileStatusTask = System::Threading::Tasks::Task<FileOperationStatus>;
using FileReadTask = System::Threading::Tasks::Task<FileReadResult>;

// The three forms of every operation:
// - a routine (the returned handle) that first waits for the initialisation and reports to a callback;
// - a blocking call, which fails with an error log before the initialisation;
// - a task, which runs the routine form and completes on the main thread's synchronization context,
//   at its next turn at the earliest.
// Writes create the parent folder first when asked (or when createDirectories is set).
class FileSystemManager : public Ostrevan::TaskBehaviour
{
    SCRIPT_CLASS(FileSystemManager, Ostrevan::TaskBehaviour)

public:
    enum class Operation : int32_t
    {
        Read,
        Write,
        FileExists,
        DeleteFile,
        CreateDirectory,
        DirectoryExists,
        DeleteDirectory,
    };

    static Ref<FileSystemManager> get_Instance() { return s_Instance; }
    static Ref<FileSystemBackend> get_Backend() { return s_Backend; }
    static Ref<System::String> get_RootPath();
    static Ref<FileSystemBackend> CreateBackend(Ref<FileSystemManager> manager);
    // A platform request (a storage permission, say) answers the callback with one of these: 0 while no
    // answer came, 1 granted, 2 refused or not offered. This system offers none: the answer is 2, at once,
    // and needs no manager.
    static constexpr int32_t kPlatformRequestPending = 0;
    static constexpr int32_t kPlatformRequestGranted = 1;
    static constexpr int32_t kPlatformRequestUnavailable = 2;
    static void RunPlatformRequest(Ref<System::Object> request, Ref<System::Action<int32_t>> callback);

    void Awake() override;
    void OnDestroy();
    Ref<System::Collections::IEnumerator> EnsureInitialized();
    // The initialisation task's body.
    Ref<System::Collections::IEnumerator> RunRoutine(int32_t argument) override;

    // Routine forms. A read without a callback logs an error and reads nothing.
    static Ref<Ostrevan::RoutineHandle> ReadFile(Ref<System::String> path, Ref<FileReadCallback> callback);
    static Ref<Ostrevan::RoutineHandle> WriteFile(Ref<System::String> path, Ref<System::Array<uint8_t>> data,
                                                  Ref<FileStatusCallback> callback, bool createDirectory);
    static Ref<Ostrevan::RoutineHandle> FileExists(Ref<System::String> path, Ref<FileStatusCallback> callback);
    static Ref<Ostrevan::RoutineHandle> DeleteFile(Ref<System::String> path, Ref<FileStatusCallback> callback);
    static Ref<Ostrevan::RoutineHandle> CreateDirectory(Ref<System::String> path, Ref<FileStatusCallback> callback);
    static Ref<Ostrevan::RoutineHandle> DirectoryExists(Ref<System::String> path, Ref<FileStatusCallback> callback);
    static Ref<Ostrevan::RoutineHandle> DeleteDirectory(Ref<System::String> path, Ref<FileStatusCallback> callback);

    // Blocking forms.
    static FileOperationStatus ReadFileBlocking(Ref<System::String> path, ScriptRuntime::Out<Ref<System::Array<uint8_t>>> data);
    static FileOperationStatus WriteFileBlocking(Ref<System::String> path, Ref<System::Array<uint8_t>> data, bool createDirectory);
    static FileOperationStatus FileExistsBlocking(Ref<System::String> path);
    static FileOperationStatus DeleteFileBlocking(Ref<System::String> path);
    static FileOperationStatus CreateDirectoryBlocking(Ref<System::String> path);
    static FileOperationStatus DirectoryExistsBlocking(Ref<System::String> path);
    static FileOperationStatus DeleteDirectoryBlocking(Ref<System::String> path);

    // Task forms.
    static Ref<FileReadTask> ReadFileAsync(Ref<System::String> path);
    static Ref<FileStatusTask> WriteFileAsync(Ref<System::String> path, Ref<System::Array<uint8_t>> data, bool createDirectory);
    static Ref<FileStatusTask> FileExistsAsync(Ref<System::String> path);
    static Ref<FileStatusTask> DeleteFileAsync(Ref<System::String> path);
    static Ref<FileStatusTask> CreateDirectoryAsync(Ref<System::String> path);
    static Ref<FileStatusTask> DirectoryExistsAsync(Ref<System::String> path);
    static Ref<FileStatusTask> DeleteDirectoryAsync(Ref<System::String> path);
    static Ref<FileStatusTask> CopyFileAsync(Ref<System::String> source, Ref<System::String> target);
    // The platform's move of the two paths as given; when it fails, copy and delete.
    static Ref<FileStatusTask> MoveFileAsync(Ref<System::String> source, Ref<System::String> target);

    bool initializeOnAwake = false;
    bool verboseLogging = false;
    bool createDirectories = false;
    bool initialized = false;

private:
    SCRIPT_HIDDEN static inline Ref<FileSystemManager> s_Instance;
    SCRIPT_HIDDEN static inline Ref<FileSystemBackend> s_Backend;

    SCRIPT_HIDDEN static Ref<Ostrevan::RoutineHandle> Start(Operation operation, Ref<System::String> path,
                                                            Ref<System::Array<uint8_t>> data, bool createDirectory,
                                                            Ref<FileStatusCallback> onStatus, Ref<FileReadCallback> onRead);
    SCRIPT_HIDDEN Ref<System::Collections::IEnumerator> OperationRoutine(Operation operation, Ref<System::String> path,
                                                                         Ref<System::Array<uint8_t>> data, bool createDirectory,
                                                                         Ref<FileStatusCallback> onStatus,
                                                                         Ref<FileReadCallback> onRead);
    // One back-end call's result: a read's or any other operation's.
    struct Outcome
    {
        Ref<FileOperationResult> result;
        Ref<FileReadResult> read;
        FileOperationStatus Status() const { return read ? read->Status : result->Status; }
    };
    // Starts the back-end operation on a fresh result.
    SCRIPT_HIDDEN static Outcome Call(Operation operation, const Ref<System::String>& path, const Ref<System::Array<uint8_t>>& data);
    SCRIPT_HIDDEN static FileOperationStatus Blocking(Operation operation, const Ref<System::String>& path,
                                                      const Ref<System::Array<uint8_t>>& data, bool createDirectory,
                                                      Ref<System::Array<uint8_t>>* readData);
    SCRIPT_HIDDEN static Ref<FileStatusTask> StatusAsync(Operation operation, Ref<System::String> path,
                                                         Ref<System::Array<uint8_t>> data, bool createDirectory);
    SCRIPT_HIDDEN void LogFinished(Operation operation, FileOperationStatus status, const Ref<System::String>& path);
    SCRIPT_HIDDEN bool MakesParentFolder(bool createDirectory) const { return createDirectory || createDirectories; }
};
} // namespace OstrevanFiles
