/*
 * Carries a bundle load from an opened archive to a registered bundle, or to one recorded failure.
 * Derived loads hand in an archive or set a result, and FinishNow then turns the archive into a
 * bundle on the main thread. The atomic result decides which outcome counts, and the archive and
 * backing path belong to the operation until FinishLoad passes them on. Whatever is still held at
 * destruction is released there.
 */
#include "Runtime/Misc/PreloadManager/AssetBundleLoadFromAsyncOperation.h"

#include "Modules/AssetBundle/Public/AssetBundle.h"
#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/LogSink/Format.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Misc/PreloadManager/PreloadManager.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveStorageReader.h"

#include <new>

AssetBundleLoadFromAsyncOperation::AssetBundleLoadFromAsyncOperation(const char* displayName)
    : PreloadManagerOperation(kMemFile), m_ErrorMessage(kMemFile),
      m_DisplayName(displayName != nullptr && displayName[0] != '\0' ? displayName : "<no name>", kMemFile)
{
    Retain(); // the background part's, released once it has queued the operation
}

AssetBundleLoadFromAsyncOperation::~AssetBundleLoadFromAsyncOperation()
{
    if (m_Archive != nullptr)
        m_Archive->Release();
    // A load that failed after making its output leaves nothing behind.
    if (!m_BackingPath.empty())
        ReleaseAssetBundleBackingPath(m_BackingPath, m_BackingPathCached);
}

void AssetBundleLoadFromAsyncOperation::SetBackingPath(const core::string& path, bool cached)
{
    m_BackingPath = path;
    m_BackingPathCached = cached;
}

void AssetBundleLoadFromAsyncOperation::ReleaseBackgroundReference()
{
    // The exchange lets one caller see true, so a cancel and a background step that both get here
    // release the reference once.
    if (m_BackgroundReferenceHeld.exchange(false, std::memory_order_acq_rel))
        Release();
}

bool AssetBundleLoadFromAsyncOperation::IsDone()
{
    return GetResult() != AssetBundleLoadResult::kNone || PreloadManagerOperation::IsDone();
}

float AssetBundleLoadFromAsyncOperation::GetProgress()
{
    return m_Bundle.load(std::memory_order_acquire) != 0 ? 1.0f : PreloadManagerOperation::GetProgress();
}

bool AssetBundleLoadFromAsyncOperation::SetResult(AssetBundleLoadResult result, const core::string& text)
{
    AssetBundleLoadResult expected = AssetBundleLoadResult::kNone;
    // The lock spans both the exchange and the message, so a thread that sees the new result and
    // asks for its text waits until the text is written.
    Mutex::AutoLock lock(m_Mutex);
    if (!m_Result.compare_exchange_strong(expected, result, std::memory_order_acq_rel))
        return false;
    m_ErrorMessage = text.empty() ? AssetBundleLoadResultMessage(result, m_DisplayName.c_str()) : text;
    return true;
}

core::string AssetBundleLoadFromAsyncOperation::GetErrorMessage() const
{
    Mutex::AutoLock lock(m_Mutex);
    return m_ErrorMessage;
}

bool AssetBundleLoadFromAsyncOperation::FinishLoad()
{
    ArchiveStorageReader* archive = m_Archive;
    // Cleared first, so that the destructor cannot release an archive that has been passed on or
    // released below.
    m_Archive = nullptr;
    if (GetResult() != AssetBundleLoadResult::kNone || archive == nullptr)
    {
        if (archive != nullptr)
            archive->Release();
        return false;
    }
    AssetBundleLoadResult result = AssetBundleLoadResult::kNone;
    core::string message(kMemTempAlloc);
    // The archive is handed over here whether or not a bundle comes back, which is why the failure
    // branch does not release it.
    AssetBundle* bundle = FinishAssetBundleLoad(archive, m_DisplayName.c_str(), m_CheckCompatibility, result, message);
    if (bundle == nullptr)
    {
        SetResult(result, message);
        return false;
    }
    bundle->SetBackingFile(m_BackingPath, m_BackingPathCached);
    // With the path empty, the destructor leaves the files alone that the bundle now reads from.
    m_BackingPath.clear();
    // Stored last, so a thread that sees the id also sees the finished hand-over.
    m_Bundle.store(bundle->GetInstanceID(), std::memory_order_release);
    return true;
}

void AssetBundleLoadFromAsyncOperation::IntegrateMainThread()
{
    FinishNow();
}

void AssetBundleLoadFromAsyncOperation::FinishNow()
{
    if (FinishLoad())
        return;
    const AssetBundleLoadResult result = GetResult();
    if (result != AssetBundleLoadResult::kNone && result != AssetBundleLoadResult::kCancelled)
        ErrorString(GetErrorMessage().c_str());
}

AssetBundle* AssetBundleLoadFromAsyncOperation::GetBundle() const
{
    return DynamicObjectCast<AssetBundle>(FindLiveObject(m_Bundle.load(std::memory_order_acquire)));
}

AssetBundle* AssetBundleLoadFromAsyncOperation::WaitForBundle()
{
    // The preload update is driven from this loop because integration happens on the main thread,
    // and merely sleeping here would keep the load from finishing.
    while (!IsDone())
    {
        GetPreloadManager().UpdatePreloading();
        if (GetStatus() != kDone)
            Thread::YieldThread();
    }
    return GetBundle();
}
