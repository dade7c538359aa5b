/*
 * Runs the start-up of the synchronised back end and carries out its file operations against the
 * local disk, mirroring writes and deletions to the cloud. Initialize starts a coroutine that
 * finds the cloud folder, runs the initial synchronisation as a task, subscribes to cloud events
 * and only then enters Ready. The state is the gate: each file operation passes CheckReady first,
 * and cloud events start a resync only from Ready. Paths arrive relative to the data folder;
 * FullPath makes the disk path, which is also the key of the checksum map. Code that changes a
 * file outside WriteFile must drop its entry there.
 */
#include "Libraries/FileSystem/Sync/CloudSyncedFileSystem.h"

#include "Libraries/FileSystem/Backends/FileErrorReport.h"
#include "Libraries/FileSystem/Backends/LocalFileSystemBackend.h"
#include "Libraries/FileSystem/Cloud/DocumentStore.h"
#include "Libraries/FileSystem/Sync/CloudSyncLog.h"
#include "Libraries/StandardScripts/Behaviours/ComponentLookup.h"
#include "Libraries/StandardScripts/Codecs/Checksum.h"
#include "Libraries/StandardScripts/Formats/StringQuote.h"
#include "Libraries/StandardScripts/Text/InvariantFormat.h"
#include "ScriptAPI/Core/Application.h"
#include "ScriptAPI/Core/iOS/Device.h"
#include "StandIns/ScriptRuntime/Directory.h"
#include "StandIns/ScriptRuntime/File.h"
#include "StandIns/ScriptRuntime/Path.h"

#include <string>

namespace OstrevanFiles
{
namespace CloudSyncedFileSystemCpp
{
using System::Collections::IEnumerator;

// Has no default case, so a compiler can warn when a new state lacks a name; a value outside the
// enum falls through to "?".
const char* NameOf(CloudSyncState state)
{
    switch (state)
    {
    case CloudSyncState::Uninitialized: return "Uninitialized";
    case CloudSyncState::Initializing: return "Initializing";
    case CloudSyncState::InitialSync: return "InitialSync";
    case CloudSyncState::Ready: return "Ready";
    case CloudSyncState::Resync: return "Resync";
    case CloudSyncState::AwaitingDecision: return "AwaitingDecision";
    case CloudSyncState::DecisionMade: return "DecisionMade";
    }
    return "?";
}

std::string Quoted(const Ref<System::String>& text)
{
    return Ostrevan::StringQuote::Quote(text)->ToUtf8();
}

// The persistent data folder with "/" separators (read each time: the engine may move it, as tests do).
std::string DataFolder()
{
    std::string folder = QuarnEngine::Application::get_persistentDataPath()->ToUtf8();
    for (char& c : folder)
        c = c == '\\' ? '/' : c;
    return folder;
}

void LogDeletion(const Ref<System::String>& relative)
{
    QuarnEngine::Debug::Log(Ref<System::Object>(System::String::FromUtf8(
        "[CloudSync delete] " + Quoted(relative) + " at " +
        Ostrevan::InvariantFormat::FormatTimestamp(System::DateTime::get_Now())->ToUtf8())));
}

// Existence queries answer through the status: present gives Succeeded, absent gives Failed.
void SetStatus(const Ref<FileOperationResult>& result, bool succeeded)
{
    result->Status = succeeded ? FileOperationStatus::Succeeded : FileOperationStatus::Failed;
}
} // namespace CloudSyncedFileSystemCpp

// Setting the current state again does nothing, so the log holds real transitions only, such as
// "Initializing -> InitialSync".
void CloudSyncedFileSystem::SetState(CloudSyncState value)
{
    if (value == state)
        return;
    const CloudSyncState old = state;
    state = value;
    CloudSyncLog::Note(std::string(CloudSyncedFileSystemCpp::NameOf(old)) + " -> " + CloudSyncedFileSystemCpp::NameOf(value));
}

void CloudSyncedFileSystem::LogWrongState(const char* operation)
{
    CloudSyncLog::Note(std::string(CloudSyncedFileSystemCpp::NameOf(state)) + ": " + operation);
}

// Works for plain and read results alike, since it touches only Status. A caller must return at
// once on false, because the result is already final.
template <class Result> bool CloudSyncedFileSystem::CheckReady(const char* operation, const Ref<Result>& result)
{
    if (state == CloudSyncState::Ready)
        return true;
    LogWrongState(operation);
    result->Status = FileOperationStatus::Failed;
    return false;
}

Ref<System::String> CloudSyncedFileSystem::get_RootPath()
{
    return System::String::Concat(QuarnEngine::Application::get_persistentDataPath().Get(),
                                  System::String::New(LocalFileSystemBackend::kSeparator).Get());
}

Ref<System::String> CloudSyncedFileSystem::FullPath(const Ref<System::String>& path)
{
    return System::String::Concat(get_RootPath().Get(), path.Get());
}

// Both sides are brought to "/" before comparing, so separators cannot hide a match. With the data
// folder "/data/app", "/data/app\saves\a.bin" becomes "saves/a.bin". A path outside the folder
// comes back whole, with its separators changed.
Ref<System::String> CloudSyncedFileSystem::MakeRelative(Ref<System::String> fullPath)
{
    const std::string base = CloudSyncedFileSystemCpp::DataFolder() + "/";
    std::string path = fullPath->ToUtf8();
    for (char& c : path)
        c = c == '\\' ? '/' : c;
    return System::String::FromUtf8(path.starts_with(base) ? path.substr(base.size()) : path);
}

// Returns before the work is done; the routine sets the result's status when it finishes.
void CloudSyncedFileSystem::Initialize(Ref<FileOperationResult> result)
{
    CloudSyncLog::Note("Initialising.");
    StartRoutine(InitializationRoutine(result));
}

Ref<System::Collections::IEnumerator> CloudSyncedFileSystem::InitializationRoutine(Ref<FileOperationResult> result)
{
    // Success here leaves the state untouched, so this object's own file operations still fail in
    // CheckReady.
    if (!syncEnabled)
    {
        CloudSyncLog::Note("Synchronisation is off.");
        result->Status = FileOperationStatus::Succeeded;
        co_return;
    }
    SetState(CloudSyncState::Initializing);
    cloudFolder = GetComponent<CloudFolder>();
    if (!cloudFolder)
    {
        CloudSyncLog::Error("No cloud folder component on the back end's object.");
        // Going back to Uninitialized along with the failed status lets a later Initialize start
        // from the beginning.
        SetState(CloudSyncState::Uninitialized);
        result->Status = FileOperationStatus::Failed;
        co_return;
    }
    cloudFolder->RefreshCloudFolder();
    co_yield Ref<System::Object>(ExtendedBehaviour::ResolveComponent<ConflictResolver>(this, conflictResolver));
    // Run starts RunRoutine as this behaviour's task, and the wait below holds the initialisation
    // until that synchronisation has ended.
    Run(1, Ref<ExtendedBehaviour>(this));
    co_yield Ref<System::Object>(ExtendedBehaviour::WaitUntilTaskEnded(Ref<TaskBehaviour>(this)));
    // Subscribing after the initial synchronisation keeps its own cloud activity from reaching the
    // handlers. No yield lies between here and Ready.
    cloudFolder->add_CloudFilesChanged(CloudFilesChangedHandler::Bind<&CloudSyncedFileSystem::OnCloudFilesChanged>(this));
    cloudFolder->add_CloudAvailabilityChanged(
        CloudAvailabilityHandler::Bind<&CloudSyncedFileSystem::OnCloudAvailabilityChanged>(this));
    SetState(CloudSyncState::Ready);
    result->Status = FileOperationStatus::Succeeded;
}

// The argument is ignored: whatever number Run passes, the task is the initial synchronisation.
Ref<System::Collections::IEnumerator> CloudSyncedFileSystem::RunRoutine(int32_t)
{
    return InitialSync();
}

void CloudSyncedFileSystem::Shutdown(Ref<FileOperationResult> result)
{
    result->Status = FileOperationStatus::Succeeded;
}

// A change that arrives in another state is logged but not queued for later.
void CloudSyncedFileSystem::OnCloudFilesChanged()
{
    if (state == CloudSyncState::Ready)
        Resync();
    else
        LogWrongState("cloud files changed");
}

void CloudSyncedFileSystem::OnCloudAvailabilityChanged(bool available)
{
    if (!available)
    {
        CloudSyncLog::Note("The cloud became unavailable.");
        return;
    }
    CloudSyncLog::Note("The cloud became available.");
    if (state == CloudSyncState::Ready)
        Resync();
    else
        LogWrongState("cloud available");
}

// Unlike the event handlers, a request outside Ready is dropped without a log line.
void CloudSyncedFileSystem::RequestResync()
{
    if (state == CloudSyncState::Ready)
        Resync();
}

// Does not create the parent folder, so it must exist already or the write throws. The backup flag
// is set after the bytes are written, when there is a file to carry it.
void CloudSyncedFileSystem::WriteLocal(Ref<System::String> path, Ref<System::Array<uint8_t>> bytes)
{
    Ref<System::String> fullPath = System::String::Concat(
        System::String::Concat(QuarnEngine::Application::get_persistentDataPath().Get(),
                               System::String::New(LocalFileSystemBackend::kSeparator).Get())
            .Get(),
        path.Get());
    System::IO::File::WriteAllBytes(fullPath, bytes);
    QuarnEngine::iOS::Device::SetNoBackupFlag(fullPath);
}

// Does not check whether the cloud is available; that is up to the caller. The checksum must be
// forgotten because these bytes bypass WriteFile: if the game wrote A, this put B on disk and the
// game wrote A again, the old entry would match and B would stay.
void CloudSyncedFileSystem::WriteLocalAndCloud(Ref<System::String> path, Ref<System::Array<uint8_t>> bytes)
{
    CloudFolder::CloudWrite(path, bytes);
    WriteLocal(path, bytes);
    ForgetChecksum(FullPath(path));
}

void CloudSyncedFileSystem::ForgetChecksum(const Ref<System::String>& fullPath)
{
    lastWrittenChecksums.erase(std::u16string(fullPath->View()));
}

void CloudSyncedFileSystem::ForgetChecksumsUnder(const Ref<System::String>& fullFolder)
{
    // The closing "/" limits the match to the folder's contents: forgetting "saves" drops
    // "saves/a.bin" but keeps "saves2/a.bin".
    std::u16string folder(fullFolder->View());
    if (!folder.ends_with(u'/'))
        folder += u'/';
    std::erase_if(lastWrittenChecksums, [&](const auto& entry) { return entry.first.starts_with(folder); });
}

void CloudSyncedFileSystem::WriteFile(Ref<System::String> path, Ref<System::Array<uint8_t>> data,
                                      Ref<FileOperationResult> result)
{
    if (!CheckReady("write", result))
        return;
    FileErrorReport::Run(*result, "[CloudSync] Could not write the file: {0}", [&] {
        Ref<System::String> fullPath = FullPath(path);
        const std::u16string key(fullPath->View());
        // Taken over the caller's data alone, before the trailer is added, so it can be compared
        // with the next call's data. 1 is the usual Adler-32 starting value.
        const int32_t checksum = static_cast<int32_t>(Ostrevan::Checksum::Adler32(data, 1));
        // The disk check matters: if something outside this class removed the file, equal data
        // must still be written.
        if (const auto known = lastWrittenChecksums.find(key);
            known != lastWrittenChecksums.end() && known->second == checksum && System::IO::File::Exists(fullPath))
        {
            CloudSyncLog::Note("Unchanged since the last write; not written: " + path->ToUtf8());
            result->Status = FileOperationStatus::Succeeded;
            return;
        }
        Ref<SaveContainer> container = ScriptRuntime::New<SaveContainer>();
        container->Data = data;
        container->CreateTrailer();
        CloudSyncLog::Note("Writing: " + container->ToString()->ToUtf8());
        Ref<System::Array<uint8_t>> bytes = container->Serialize();
        Ref<System::String> folder = System::IO::Path::GetDirectoryName(fullPath);
        // The parent folder is made whether or not the caller asked for it; missing folders above
        // it are created too.
        if (!folder.IsNull() && folder->GetLength() > 0 && !System::IO::Directory::Exists(folder))
            System::IO::Directory::CreateDirectory(folder);
        // Without a cloud the write is local only and still succeeds. The cloud goes first, so an
        // exception there leaves the local file and its checksum as they were.
        if (cloudFolder && cloudFolder->IsCloudAvailable())
        {
            CloudFolder::CloudWrite(path, bytes);
            // The version is registered only along with a cloud write.
            SaveContainer::RegisterSeenVersion(path, container->Trailer);
        }
        WriteLocal(path, bytes);
        // Recorded only once the local write has returned, so a write that threw is not remembered
        // as done.
        lastWrittenChecksums[key] = checksum;
        result->Status = FileOperationStatus::Succeeded;
    });
}

void CloudSyncedFileSystem::ReadFile(Ref<System::String> path, Ref<FileReadResult> result)
{
    if (!CheckReady("read", result))
        return;
    FileErrorReport::Run(*result, "[CloudSync] Could not read the file: {0}", [&] {
        result->Data = System::IO::File::ReadAllBytes(FullPath(path));
        result->Status = FileOperationStatus::Succeeded;
    });
}

// Deleting a missing file succeeds and leaves the cloud alone.
void CloudSyncedFileSystem::DeleteFile(Ref<System::String> path, Ref<FileOperationResult> result)
{
    if (!CheckReady("delete file", result))
        return;
    FileErrorReport::Run(*result, "[CloudSync] Could not delete the file: {0}", [&] {
        Ref<System::String> fullPath = FullPath(path);
        // Forgotten before the deletion: if that throws, the only cost is that the next equal
        // write is carried out in full.
        ForgetChecksum(fullPath);
        if (System::IO::File::Exists(fullPath))
        {
            System::IO::File::Delete(fullPath);
            if (cloudFolder && cloudFolder->IsCloudAvailable())
            {
                Ref<System::String> relative = MakeRelative(fullPath);
                CloudSyncedFileSystemCpp::LogDeletion(relative);
                CloudFolder::CloudDelete(relative);
            }
        }
        result->Status = FileOperationStatus::Succeeded;
    });
}

// Failed can mean either that the file is absent or that the back end is not Ready; only the log
// tells them apart.
void CloudSyncedFileSystem::FileExists(Ref<System::String> path, Ref<FileOperationResult> result)
{
    if (CheckReady("file exists", result))
        CloudSyncedFileSystemCpp::SetStatus(result, System::IO::File::Exists(FullPath(path)));
}

// An existing folder counts as success. Nothing is created in the cloud.
void CloudSyncedFileSystem::CreateDirectory(Ref<System::String> path, Ref<FileOperationResult> result)
{
    if (!CheckReady("create folder", result))
        return;
    FileErrorReport::Run(*result, "[CloudSync] Could not create the folder: {0}", [&] {
        Ref<System::String> fullPath = FullPath(path);
        if (!System::IO::Directory::Exists(fullPath))
            System::IO::Directory::CreateDirectory(fullPath);
        result->Status = FileOperationStatus::Succeeded;
    });
}

void CloudSyncedFileSystem::DirectoryExists(Ref<System::String> path, Ref<FileOperationResult> result)
{
    if (CheckReady("folder exists", result))
        CloudSyncedFileSystemCpp::SetStatus(result, System::IO::Directory::Exists(FullPath(path)));
}

// A missing folder succeeds, though checksums under its path are dropped in any case.
void CloudSyncedFileSystem::DeleteDirectory(Ref<System::String> path, Ref<FileOperationResult> result)
{
    if (!CheckReady("delete folder", result))
        return;
    FileErrorReport::Run(*result, "[CloudSync] Could not delete the folder: {0}", [&] {
        Ref<System::String> fullPath = FullPath(path);
        ForgetChecksumsUnder(fullPath);
        if (System::IO::Directory::Exists(fullPath))
        {
            // Files of all subfolders are listed while the folder still exists, since the cloud
            // copies are removed one by one from this list.
            Ref<System::Array<System::String>> files =
                System::IO::Directory::GetFiles(fullPath, System::String::FromUtf8("*"), System::IO::SearchOption::AllDirectories);
            for (int32_t i = 0; i < files->Length(); ++i)
            {
                // A cloud copy is removed where there is one; a folder missing in the cloud is none.
                Ref<System::String> relative = MakeRelative((*files)[i]);
                CloudSyncedFileSystemCpp::LogDeletion(relative);
                if (DocumentStore::Exists(relative))
                    CloudFolder::CloudDelete(relative);
            }
            // Comes last and removes the whole tree; an exception in the loop above leaves the
            // local folder in place.
            System::IO::Directory::Delete(fullPath, true);
        }
        result->Status = FileOperationStatus::Succeeded;
    });
}
} // namespace OstrevanFiles
