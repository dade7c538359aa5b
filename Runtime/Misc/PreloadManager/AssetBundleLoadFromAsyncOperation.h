#pragma once
// The bundle load operations. AssetBundleLoadFromAsyncOperation is their common part: the archive a
// background step opened, the result code of the first failure and its message, and the main-thread
// finish (mount, open the serialized files, check compatibility, register the bundle) run when the
// preload manager integrates the operation, a failure then logged as an error (a cancelled load is
// not). AssetBundleLoadFromFileAsyncOperation opens a file from an offset, with an optional CRC, on
// the background job queue, then queues itself in the preload manager.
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

    // Code kCancelled unless another failure came first; a cancelled load is not logged.
    void Cancel() { SetResult(AssetBundleLoadResult::kCancelled); }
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

    uint32_t m_ExpectedCRC = 0;
    bool m_CheckCompatibility = true;

private:
    bool FinishLoad();

    ArchiveStorageReader* m_Archive = nullptr;
    std::atomic<int32_t> m_Bundle{0};
    std::atomic<AssetBundleLoadResult> m_Result{AssetBundleLoadResult::kNone};
    core::string m_ErrorMessage; // guarded by m_Mutex
    mutable Mutex m_Mutex;
    core::string m_DisplayName;
};

class AssetBundleLoadFromFileAsyncOperation final : public AssetBundleLoadFromAsyncOperation
{
public:
    // Named by the path's last component; returned with the caller's reference. The open runs on the
    // background job queue (on the calling thread when there is none).
    static AssetBundleLoadFromFileAsyncOperation* LoadFromFileAsync(const char* path, uint32_t crc, uint64_t offset);

private:
    AssetBundleLoadFromFileAsyncOperation(const char* path, uint32_t crc, uint64_t offset);
    ~AssetBundleLoadFromFileAsyncOperation() override = default;
    // Background job A: the direct open, then the preload manager's queue; drops the extra reference.
    static void OpenInBackground(void* userData);

    core::string m_Path;
    uint64_t m_Offset;
};
