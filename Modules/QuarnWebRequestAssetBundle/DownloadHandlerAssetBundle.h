#pragma once
// The download handler of an asset bundle: the response body is never kept, each received block goes
// straight into a bundle load fed from the download (through the asset-bundle operation hooks), which
// converts the archive into the bundle cache and yields the loaded bundle; a bundle the cache already
// holds answers the request before any transfer. Blocks and the end of the content come on the
// receiving thread; the bundle is taken on the main thread, where the load integrates its objects.
#include "Modules/QuarnWebRequest/WebRequestHandlers.h"
#include "Runtime/ThreadPrimitives/Mutex.h"

#include <atomic>
#include <cstdint>

class AssetBundle;
struct AssetBundleOperationHooks;
struct Hash128;

enum class AssetBundleDownloadState : int32_t
{
    Failed = -1, // failed or aborted
    Created = 0,
    Streaming = 1,        // the bytes go to the load
    ContentComplete = 2,  // the load has all data, or loads from the cache
    BundleTaken = 3,
};

class DownloadHandlerAssetBundle final : public DownloadHandler
{
public:
    // Under the web request label, with the load of the URL cached under the name (the URL's last path
    // element when empty) and the version, its data checked against the CRC unless 0; bound to the
    // script object. Without the hooks (before the engine started) the handler has no load and fails.
    static DownloadHandlerAssetBundle* Create(const char* url, const char* cachedName, const Hash128& version,
                                              uint32_t crc, ScriptingObjectPtr scriptObject);

    // A cached bundle: the load opened from the cache and the request answered with OKCached.
    QuarnWebRequestError BeginReceiving() override;
    size_t ReceiveData(const void* bytes, size_t length) override;
    void ReceiveContentLengthHeader(uint64_t length) override {}
    void CompleteContent() override;
    const uint8_t* GetData() override { return nullptr; }
    // The archive size the data's header records.
    uint64_t GetReservedSize() override;
    uint64_t GetDataLength() override;
    float GetProgress() override;
    void NotifyAborted() override;
    bool IsContentComplete() override;
    // ReceivedNoData when the handler failed before any byte was taken.
    QuarnWebRequestError GetFinalResult() override;

    // Main thread. Once the content is complete: the load finished (a failure logged) and its bundle
    // kept; the kept bundle, null before and after a failure (a destroyed bundle reads as none).
    AssetBundle* GetAssetBundle();

    AssetBundleDownloadState GetBundleState() const { return m_BundleState.load(std::memory_order_acquire); }
    bool HasOperation() const;

    // The three failures, logged as errors without a stack trace (the first and last followed by the
    // load's failure text).
    static constexpr const char* kDownloadError = "Error while downloading Asset Bundle: ";
    static constexpr const char* kNoDataError = "Asset Bundle download is complete, but no data have been received";
    static constexpr const char* kGetError = "Error while getting Asset Bundle: ";

private:
    template <class T, class... Args> friend T* NewWebRequestObject(Args&&...);
    DownloadHandlerAssetBundle() = default;
    ~DownloadHandlerAssetBundle() override;

    // From the state to the one given unless an abort (or another thread) moved it first.
    bool MoveState(AssetBundleDownloadState from, AssetBundleDownloadState to);
    // Stops the load's conversion (unless its bundle was taken), drops both references and forgets it.
    void GiveUpOperation();
    // Logs the text followed by the load's failure.
    void LogLoadError(const char* prefix);
    // The feed's reference goes once no more data will come.
    void EndFeed();

    const AssetBundleOperationHooks* m_Hooks = nullptr;
    // Written only by the receiving thread and the destructor; the main thread's readers and the
    // release take m_OperationMutex.
    void* m_Operation = nullptr;
    mutable Mutex m_OperationMutex;
    bool m_FeedEnded = false;
    int32_t m_AssetBundle = 0; // instance ID of the taken bundle
    std::atomic<AssetBundleDownloadState> m_BundleState{AssetBundleDownloadState::Created};
};
