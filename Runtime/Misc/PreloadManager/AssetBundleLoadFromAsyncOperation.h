#pragma once
// The bundle load operations. AssetBundleLoadFromAsyncOperation is their common part: the archive a
// background step opened, the result code of the first failure and its message, and the main-thread
// finish (mount, open the serialized files, check compatibility, register the bundle) run when the
// preload manager integrates the operation, a failure then logged as an error (a cancelled load is
// not). The file, memory and stream loads build on it (AssetBundleLoadFromStreamAsyncOperation.h).
// Threads: the background step on a background worker; the rest on the main thread. The result code
// is atomic; the message is guarded by the operation's mutex.
#include "Modules/AssetBundle/AssetBundleLoading.h"
#include "Runtime/Misc/PreloadManager/PreloadManagerOperation.h"
#include "Runtime/ThreadPrimitives/Mutex.h"

#include <atomic>
#include <cstdint>

class ArchiveStorageReader;
class AssetBundle;

class AssetBundleLoadFromAsyncOperation : public PreloadManagerOperation
{
public:
    // Done as soon as a failure is known, else once integrated.
    bool IsDone() override;
    float GetProgress() override;
    void Perform() override {}
    void IntegrateMainThread() override;

    // The main-thread finish and its logging, run at once (memory loads, downloads) or at integration.
    void FinishNow();
    // Code kCancelled unless another failure came first; a cancelled load is not logged. True when
    // the cancel was the first result.
    virtual bool Cancel() { return SetResult(AssetBundleLoadResult::kCancelled); }
    // While not done, runs the preload manager's updates (yielding between them); then the bundle or null.
    AssetBundle* WaitForBundle();
    AssetBundle* GetBundle() const;
    AssetBundleLoadResult GetResult() const { return m_Result.load(std::memory_order_acquire); }
    core::string GetErrorMessage() const;
    const core::string& GetDisplayName() const { return m_DisplayName; }

protected:
    explicit AssetBundleLoadFromAsyncOperation(const char* displayName);
    ~AssetBundleLoadFromAsyncOperation() override;

    // Keeps the first failure: false when one was set already. An empty text takes the code's message.
    bool SetResult(AssetBundleLoadResult result, const core::string& text = core::string());
    // The archive the background step opened, the operation's until the finish hands it on.
    void SetArchive(ArchiveStorageReader* reader) { m_Archive = reader; }
    bool HasArchive() const { return m_Archive != nullptr; }
    // The directory or file the archive is read from when the load made one (a conversion's output),
    // handed to the bundle on success; on failure deleted by the operation's destruction.
    void SetBackingPath(const core::string& path, bool cached);
    const core::string& GetBackingPath() const { return m_BackingPath; }
    // Drops the reference the constructor took for the background part; only the first call does.
    void ReleaseBackgroundReference();

    uint32_t m_ExpectedCRC = 0;
    bool m_CheckCompatibility = true;

private:
    bool FinishLoad();

    ArchiveStorageReader* m_Archive = nullptr;
    core::string m_BackingPath;
    bool m_BackingPathCached = false;
    std::atomic<bool> m_BackgroundReferenceHeld{true};
    std::atomic<int32_t> m_Bundle{0};
    std::atomic<AssetBundleLoadResult> m_Result{AssetBundleLoadResult::kNone};
    core::string m_ErrorMessage; // guarded by m_Mutex
    mutable Mutex m_Mutex;
    core::string m_DisplayName;
};
