// The synchronised back end's routines that keep its save file in step with the cloud: the initial
// synchronisation, the resync and the conflict handed to the player. Each ends back in Ready; a copy
// that cannot be had (download failed or timed out, shorter than a trailer, no local file on a
// resync) ends it with an error log and nothing written, never taken for an empty save.
#include "Libraries/FileSystem/Sync/CloudSyncedFileSystem.h"

#include "Libraries/FileSystem/Backends/FileErrorReport.h"
#include "Libraries/FileSystem/Sync/CloudSyncLog.h"
#include "StandIns/ScriptRuntime/File.h"

#include <string>

namespace OstrevanFiles
{
namespace SaveSynchronizationCpp
{
// Both copies must carry a trailer, and checksum and timestamp must both agree. A copy without a
// trailer matches nothing, not even a copy with the same bytes.
bool Match(const Ref<SaveContainer>& a, const Ref<SaveContainer>& b)
{
    return a->Trailer && b->Trailer && a->Trailer->Checksum == b->Trailer->Checksum &&
           a->Trailer->Timestamp.get_Ticks() == b->Trailer->Timestamp.get_Ticks();
}

// The views carry explicit lengths, so zero bytes inside a save are compared like the others and
// copies of different length are unequal. It looks at the data alone; InitialSync uses it only
// when neither copy has a trailer.
bool SamePayload(const Ref<SaveContainer>& a, const Ref<SaveContainer>& b)
{
    const std::string_view left(reinterpret_cast<const char*>(a->Data->Data()), static_cast<size_t>(a->Data->Length()));
    const std::string_view right(reinterpret_cast<const char*>(b->Data->Data()), static_cast<size_t>(b->Data->Length()));
    return left == right;
}

// Expects a decision that has already been made: None would read as TakeCloud.
const char* NameOf(ConflictDecision decision)
{
    return decision == ConflictDecision::KeepLocal ? "KeepLocal" : "TakeCloud";
}
} // namespace SaveSynchronizationCpp

// Callers must test the result: an empty reference means the copy is unusable, the error is
// already logged, and the routine has to return to Ready without writing. A copy of exactly kSize
// bytes is still accepted.
Ref<SaveContainer> CloudSyncedFileSystem::ContainerOf(Ref<System::Array<uint8_t>> bytes, const char* copy)
{
    // The null test comes first because the length can only be asked of an array that exists.
    if (bytes.IsNull() || bytes->Length() < SaveTrailer::kSize)
    {
        CloudSyncLog::Error(std::string("The ") + copy + " copy of " + syncFileName->ToUtf8() +
                            (bytes.IsNull() ? " could not be had" : " is shorter than a trailer") +
                            "; nothing is synchronised.");
        return Ref<SaveContainer>();
    }
    Ref<SaveContainer> container = SaveContainer::Create(bytes);
    CloudSyncLog::Note(std::string(copy) + " copy: " + container->ToString()->ToUtf8());
    return container;
}

// The lambda fills bytes only if the read completes. Otherwise the array stays null, which
// ContainerOf turns into its own error and an empty reference.
Ref<System::Array<uint8_t>> CloudSyncedFileSystem::ReadSyncFile()
{
    Ref<System::Array<uint8_t>> bytes;
    Ref<FileOperationResult> failure = ScriptRuntime::New<FileOperationResult>();
    FileErrorReport::Run(*failure, "[CloudSync] Could not read the local save: {0}",
                         [&] { bytes = System::IO::File::ReadAllBytes(FullPath(syncFileName)); });
    return bytes;
}

Ref<System::Collections::IEnumerator> CloudSyncedFileSystem::InitialSync()
{
    SetState(CloudSyncState::InitialSync);
    if (syncFileName.IsNull() || syncFileName->GetLength() == 0)
    {
        CloudSyncLog::Error("No save file name is set; nothing is synchronised.");
        co_return; // the initialisation routine sets Ready
    }
    // Both conditions are checked before anything is downloaded or read, so a device that is
    // offline or has nothing in the cloud keeps its local save as it is.
    if (!cloudFolder->IsCloudAvailable() || !CloudFolder::CloudExists(syncFileName))
    {
        CloudSyncLog::Note(cloudFolder->IsCloudAvailable() ? syncFileName->ToUtf8() + " is not in the cloud."
                                                            : std::string("The cloud is unavailable."));
        SetState(CloudSyncState::Ready);
        co_return;
    }
    Ref<FileReadResult> download = ScriptRuntime::New<FileReadResult>();
    // The routine waits here until the download routine ends. The result object is shared with it,
    // and Data is still null if no content came.
    co_yield Ref<System::Object>(cloudFolder->DownloadFile(syncFileName, download));
    Ref<SaveContainer> cloud = ContainerOf(download->Data, "cloud");
    if (!cloud)
    {
        SetState(CloudSyncState::Ready);
        co_return;
    }
    // This is looked at only once the cloud copy is known to be usable. A missing local file is
    // normal here, as on a new device, and leaves nothing to conflict with.
    if (!System::IO::File::Exists(FullPath(syncFileName)))
    {
        CloudSyncLog::Note("No local save: the cloud copy is taken.");
        // The trailer has to be in place before Serialize, because the bytes written next are
        // taken from the container at that moment.
        if (cloud->Trailer)
            cloud->TouchTrailer();
        else
            cloud->CreateTrailer();
        WriteLocalAndCloud(syncFileName, cloud->Serialize());
        SetState(CloudSyncState::Ready);
        co_return;
    }
    // The file exists but may be unreadable or too short. It is then left alone rather than
    // replaced by the cloud copy.
    Ref<SaveContainer> local = ContainerOf(ReadSyncFile(), "local");
    if (!local)
    {
        SetState(CloudSyncState::Ready);
        co_return;
    }
    // With a local trailer, Match decides, so a cloud copy lacking one counts as different.
    // Without it, the cloud copy must lack one too and hold equal bytes: two bare copies of "abc"
    // are identical, but a bare "abc" and an "abc" with a trailer are not, and go to the player.
    const bool identical = local->Trailer ? SaveSynchronizationCpp::Match(local, cloud)
                                          : !cloud->Trailer && SaveSynchronizationCpp::SamePayload(local, cloud);
    // Identical copies need no write. The upload without a question requires both trailers and a
    // cloud version registered on this device, meaning the local copy may replace it; any other
    // difference is a conflict.
    if (identical)
        CloudSyncLog::Note("Local and cloud copies are identical.");
    else if (local->Trailer && cloud->Trailer && SaveContainer::IsSeenVersion(syncFileName, cloud->Trailer))
    {
        CloudSyncLog::Note("The cloud copy is one this device knows: the local copy is uploaded.");
        WriteLocalAndCloud(syncFileName, local->Serialize());
        // Registered so that a later synchronisation finding this version in the cloud recognises
        // it and does not ask the player. The branch condition guarantees the trailer.
        SaveContainer::RegisterSeenVersion(syncFileName, local->Trailer);
    }
    else
        co_yield Ref<System::Object>(ResolveConflict(local, cloud, false));
    // After a conflict the state is still DecisionMade. Ready is set only here, when
    // ResolveConflict and the game's concluding routine have ended.
    SetState(CloudSyncState::Ready);
}

// The state is set before the routine starts. ResyncRoutine does not set it itself, but each of
// its exits returns to Ready.
void CloudSyncedFileSystem::Resync()
{
    SetState(CloudSyncState::Resync);
    StartRoutine(ResyncRoutine());
}

Ref<System::Collections::IEnumerator> CloudSyncedFileSystem::ResyncRoutine()
{
    // Unlike in InitialSync, a missing local file is an error here and does not lead to taking the
    // cloud copy.
    Ref<SaveContainer> local = ContainerOf(ReadSyncFile(), "local");
    if (!local)
    {
        SetState(CloudSyncState::Ready);
        co_return;
    }
    // Stays true when the cloud has no such file or holds a version this device has registered.
    // Matching copies and a resolved conflict clear it.
    bool upload = true;
    if (CloudFolder::CloudExists(syncFileName))
    {
        Ref<FileReadResult> download = ScriptRuntime::New<FileReadResult>();
        co_yield Ref<System::Object>(cloudFolder->DownloadFile(syncFileName, download));
        Ref<SaveContainer> cloud = ContainerOf(download->Data, "cloud");
        if (!cloud)
        {
            SetState(CloudSyncState::Ready);
            co_return;
        }
        if (SaveSynchronizationCpp::Match(local, cloud))
        {
            CloudSyncLog::Note("Local and cloud copies are identical.");
            upload = false;
        }
        else if (!cloud->Trailer || !SaveContainer::IsSeenVersion(syncFileName, cloud->Trailer))
        {
            // ResolveConflict has already written the chosen copy. Uploading the local one
            // afterwards would undo a decision to take the cloud's.
            co_yield Ref<System::Object>(ResolveConflict(local, cloud, true));
            upload = false;
        }
    }
    if (upload)
    {
        // A local save may still lack a trailer on this path, for example when the cloud has no
        // copy. It is created before Serialize and before the registration below, which both use
        // it.
        if (!local->Trailer)
            local->CreateTrailer();
        CloudSyncLog::Note("The local copy is uploaded.");
        WriteLocalAndCloud(syncFileName, local->Serialize());
        SaveContainer::RegisterSeenVersion(syncFileName, local->Trailer);
    }
    SetState(CloudSyncState::Ready);
}

// The containers are taken by value, so the coroutine's frame holds its own references across the
// frames it waits for the player.
Ref<System::Collections::IEnumerator> CloudSyncedFileSystem::ResolveConflict(Ref<SaveContainer> local,
                                                                               Ref<SaveContainer> cloud, bool fromResync)
{
    // The conflict and the state are both in place before anyone is notified, so a listener that
    // reacts at once finds the two copies to show.
    PendingConflict = ScriptRuntime::New<SaveConflict>(local, cloud);
    SetState(CloudSyncState::AwaitingDecision);
    NotifyChanged();
    CloudSyncLog::Note("The local and cloud copies differ: the player decides.");
    if (conflictResolver)
        conflictResolver->ShowConflict();
    // A reference of its own keeps the conflict alive after PendingConflict is cleared; Decision
    // is read again at the end.
    Ref<SaveConflict> conflict = PendingConflict;
    // Looks once per resumption, without a time limit. If no resolver is set, whoever reads
    // PendingConflict has to write Decision, or the routine keeps waiting.
    while (conflict->Decision == ConflictDecision::None)
        co_yield nullptr;
    // Reduces the value to two outcomes, so a stray 7 is logged and handled as TakeCloud.
    const ConflictDecision decision =
        conflict->Decision == ConflictDecision::KeepLocal ? ConflictDecision::KeepLocal : ConflictDecision::TakeCloud;
    CloudSyncLog::Note(std::string("The player decided: ") + SaveSynchronizationCpp::NameOf(decision));
    // Cleared before the second notification, so listeners no longer find an open conflict.
    PendingConflict = Ref<SaveConflict>();
    SetState(CloudSyncState::DecisionMade);
    NotifyChanged();
    if (decision == ConflictDecision::KeepLocal)
    {
        // The rejected cloud version is registered too. If it turns up in the cloud again, the
        // local copy replaces it without a second question.
        if (cloud->Trailer)
            SaveContainer::RegisterSeenVersion(syncFileName, cloud->Trailer);
        if (!local->Trailer)
            local->CreateTrailer();
        CloudSyncLog::Note("Keeping the local copy.");
        WriteLocalAndCloud(syncFileName, local->Serialize());
        SaveContainer::RegisterSeenVersion(syncFileName, local->Trailer);
    }
    else
    {
        if (cloud->Trailer)
            cloud->TouchTrailer();
        else
            cloud->CreateTrailer();
        CloudSyncLog::Note("Taking the cloud copy.");
        WriteLocalAndCloud(syncFileName, cloud->Serialize());
    }
    // Runs after the chosen copy has been written, and the wait holds back the caller's Ready
    // until the game has finished.
    if (conflictResolver)
        co_yield Ref<System::Object>(conflictResolver->ConcludeConflict(static_cast<int32_t>(conflict->Decision), fromResync));
}
} // namespace OstrevanFiles
