#pragma once
// The back end that keeps files under the persistent data folder like the local one, but writes each
// with the save trailer (SaveTrailer.h), excludes it from the device backup and, while the cloud is
// available, writes it into the cloud documents folder too (CloudFolder, on the same game object). One
// named save file (syncFileName) is kept in step between device and cloud by the synchronisation
// routines (initial, resync, conflict), during which every file operation fails with a wrong-state log.
// Its initialisation is its task (TaskBehaviour.Run with 1 runs the initial synchronisation); its
// skipped writes and failures: at the class. Main thread.
#include "Libraries/FileSystem/Backends/FileSystemBackend.h"
#include "Libraries/FileSystem/Cloud/CloudFolder.h"
#include "Libraries/FileSystem/Sync/SaveConflict.h"
#include "Libraries/StandardScripts/Tasks/TaskBehaviour.h"

#include <cstdint>
#include <string>
#include <unordered_map>

namespace OstrevanFiles
{
enum class CloudSyncState : int32_t
{
    Uninitialized = 0,
    Initializing = 1,
    InitialSync = 2,
    Ready = 3,
    Resync = 4,
    AwaitingDecision = 5,
    DecisionMade = 6,
};

// A write whose bytes equal the last ones written to the same file, still on disk, is skipped as
// succeeded; the remembered checksum of a file is forgotten when anything else writes or deletes it.
//
// Failures: a synchronisation whose download fails, or whose local or cloud copy is shorter than a
// trailer, or a resync without a local file, logs an error, writes nothing and returns to Ready. File
// errors of the other operations are logged and reported as Failed.
class CloudSyncedFileSystem : public Ostrevan::TaskBehaviour, public FileSystemBackend
{
    SCRIPT_CLASS(CloudSyncedFileSystem, Ostrevan::TaskBehaviour)

public:
    CloudSyncState get_State() { return state; }
    using Ostrevan::ExtendedBehaviour::SetState;
    void SetState(CloudSyncState value);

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

    void OnCloudFilesChanged();
    void OnCloudAvailabilityChanged(bool available);
    void RequestResync();
    // The task's body: the initial synchronisation.
    Ref<System::Collections::IEnumerator> RunRoutine(int32_t argument) override;

    // Replaces root + path and flags it not to be backed up.
    static void WriteLocal(Ref<System::String> path, Ref<System::Array<uint8_t>> bytes);
    void WriteLocalAndCloud(Ref<System::String> path, Ref<System::Array<uint8_t>> bytes);
    // The path relative to the persistent data folder.
    static Ref<System::String> MakeRelative(Ref<System::String> fullPath);

    Ref<CloudFolder> cloudFolder;
    CloudSyncState state = CloudSyncState::Uninitialized;
    Ref<SaveConflict> PendingConflict;
    bool syncEnabled = true;
    Ref<System::String> syncFileName;
    Ref<ConflictResolver> conflictResolver;
    // Per full path: the payload checksum of the last write through WriteFile.
    SCRIPT_HIDDEN std::unordered_map<std::u16string, int32_t> lastWrittenChecksums;

private:
    Ref<System::Collections::IEnumerator> InitializationRoutine(Ref<FileOperationResult> result);
    Ref<System::Collections::IEnumerator> InitialSync();
    Ref<System::Collections::IEnumerator> ResyncRoutine();
    Ref<System::Collections::IEnumerator> ResolveConflict(Ref<SaveContainer> local, Ref<SaveContainer> cloud, bool fromResync);
    void Resync();
    // Fails the result with the wrong-state log unless Ready.
    template <class Result> SCRIPT_HIDDEN bool CheckReady(const char* operation, const Ref<Result>& result);
    SCRIPT_HIDDEN void LogWrongState(const char* operation);
    // The synchronised file's bytes, or null with an error log when it is missing or unreadable.
    SCRIPT_HIDDEN Ref<System::Array<uint8_t>> ReadSyncFile();
    // Splits the downloaded copy; null with an error log when the download failed or the copy is
    // shorter than a trailer.
    SCRIPT_HIDDEN Ref<SaveContainer> ContainerOf(Ref<System::Array<uint8_t>> bytes, const char* copy);
    SCRIPT_HIDDEN void ForgetChecksum(const Ref<System::String>& fullPath);
    SCRIPT_HIDDEN void ForgetChecksumsUnder(const Ref<System::String>& fullFolder);
    SCRIPT_HIDDEN Ref<System::String> FullPath(const Ref<System::String>& path);
};
} // namespace OstrevanFiles

SCRIPT_ENUM(OstrevanFiles::CloudSyncState)
