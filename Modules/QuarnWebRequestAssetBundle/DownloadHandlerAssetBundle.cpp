#include "Modules/QuarnWebRequestAssetBundle/DownloadHandlerAssetBundle.h"

#include "Modules/AssetBundle/AssetBundleOperationHooks.h"
#include "Modules/AssetBundle/Public/AssetBundle.h"
#include "Modules/QuarnWebRequest/WebRequestMemory.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Logging/LogType.h"
#include "Runtime/Utilities/Hash128.h"

namespace DownloadHandlerAssetBundleCpp
{
constexpr int32_t kErrorWithoutStackTrace = kModeError | kLogNoStackTrace;

void LogError(const core::string& text)
{
    LogWithMode(kErrorWithoutStackTrace, text.c_str(), __FILE__, __LINE__);
}
} // namespace DownloadHandlerAssetBundleCpp

DownloadHandlerAssetBundle* DownloadHandlerAssetBundle::Create(const char* url, const char* cachedName,
                                                               const Hash128& version, uint32_t crc,
                                                               ScriptingObjectPtr scriptObject)
{
    DownloadHandlerAssetBundle* handler = NewWebRequestObject<DownloadHandlerAssetBundle>();
    handler->m_Hooks = GetAssetBundleOperationHooks();
    if (handler->m_Hooks != nullptr && handler->m_Hooks->createDownloadLoad != nullptr)
        handler->m_Operation = handler->m_Hooks->createDownloadLoad(url != nullptr ? url : "",
                                                                    cachedName != nullptr ? cachedName : "", &version, crc);
    if (handler->m_Operation == nullptr)
    {
        DownloadHandlerAssetBundleCpp::LogError("Asset bundles cannot be downloaded before the engine has started.");
        handler->m_BundleState.store(AssetBundleDownloadState::Failed, std::memory_order_release);
    }
    handler->BindScriptObject(scriptObject);
    return handler;
}

DownloadHandlerAssetBundle::~DownloadHandlerAssetBundle()
{
    GiveUpOperation();
}

bool DownloadHandlerAssetBundle::MoveState(AssetBundleDownloadState from, AssetBundleDownloadState to)
{
    return m_BundleState.compare_exchange_strong(from, to, std::memory_order_acq_rel);
}

bool DownloadHandlerAssetBundle::HasOperation() const
{
    Mutex::AutoLock lock(m_OperationMutex);
    return m_Operation != nullptr;
}

void DownloadHandlerAssetBundle::EndFeed()
{
    if (m_FeedEnded || m_Operation == nullptr)
        return;
    m_FeedEnded = true;
    m_Hooks->endDownloadFeed(m_Operation);
}

void DownloadHandlerAssetBundle::GiveUpOperation()
{
    void* operation = nullptr;
    {
        Mutex::AutoLock lock(m_OperationMutex);
        operation = m_Operation;
        m_Operation = nullptr;
    }
    if (operation == nullptr)
        return;
    // A taken bundle's load has finished: nothing is left to stop.
    if (GetBundleState() != AssetBundleDownloadState::BundleTaken)
        m_Hooks->cancelBundleLoad(operation);
    if (!m_FeedEnded)
    {
        m_FeedEnded = true;
        m_Hooks->endDownloadFeed(operation);
    }
    m_Hooks->releaseBundleLoad(operation);
}

void DownloadHandlerAssetBundle::LogLoadError(const char* prefix)
{
    core::string text(prefix, kMemTempAlloc);
    if (m_Operation != nullptr)
        text += m_Hooks->bundleLoadError(m_Operation);
    DownloadHandlerAssetBundleCpp::LogError(text);
}

QuarnWebRequestError DownloadHandlerAssetBundle::BeginReceiving()
{
    DownloadHandler::BeginReceiving();
    if (m_Operation == nullptr || GetBundleState() != AssetBundleDownloadState::Created)
        return QuarnWebRequestError::OK;
    if (m_Hooks->tryLoadFromCache(m_Operation))
    {
        EndFeed();
        MoveState(AssetBundleDownloadState::Created, AssetBundleDownloadState::ContentComplete);
        return QuarnWebRequestError::OKCached;
    }
    MoveState(AssetBundleDownloadState::Created, AssetBundleDownloadState::Streaming);
    return QuarnWebRequestError::OK;
}

size_t DownloadHandlerAssetBundle::ReceiveData(const void* bytes, size_t length)
{
    const AssetBundleDownloadState state = GetBundleState();
    if (m_Operation == nullptr || state == AssetBundleDownloadState::BundleTaken ||
        state == AssetBundleDownloadState::Failed)
    {
        GiveUpOperation();
        return 0;
    }
    if (state != AssetBundleDownloadState::Streaming)
        return length;
    if (m_Hooks->feedDownload(m_Operation, bytes, length))
    {
        m_BytesReceived += length;
        return length;
    }
    LogLoadError(kDownloadError);
    m_BundleState.store(AssetBundleDownloadState::Failed, std::memory_order_release);
    return 0;
}

void DownloadHandlerAssetBundle::CompleteContent()
{
    const AssetBundleDownloadState state = GetBundleState();
    if (m_Operation == nullptr || state == AssetBundleDownloadState::BundleTaken ||
        state == AssetBundleDownloadState::Failed)
    {
        GiveUpOperation();
        return;
    }
    if (state != AssetBundleDownloadState::Streaming)
        return;
    if (m_BytesReceived == 0)
    {
        m_BundleState.store(AssetBundleDownloadState::Failed, std::memory_order_release);
        DownloadHandlerAssetBundleCpp::LogError(kNoDataError);
        return;
    }
    if (m_Hooks->finishDownloadData(m_Operation))
    {
        EndFeed();
        MoveState(AssetBundleDownloadState::Streaming, AssetBundleDownloadState::ContentComplete);
        return;
    }
    LogLoadError(kDownloadError);
    m_BundleState.store(AssetBundleDownloadState::Failed, std::memory_order_release);
}

uint64_t DownloadHandlerAssetBundle::GetReservedSize()
{
    return GetDataLength();
}

uint64_t DownloadHandlerAssetBundle::GetDataLength()
{
    Mutex::AutoLock lock(m_OperationMutex);
    return m_Operation != nullptr ? m_Hooks->downloadArchiveSize(m_Operation) : 0;
}

float DownloadHandlerAssetBundle::GetProgress()
{
    if (GetBundleState() == AssetBundleDownloadState::Failed)
        return 1.0f;
    Mutex::AutoLock lock(m_OperationMutex);
    return m_Operation != nullptr ? m_Hooks->bundleLoadProgress(m_Operation) : 0.0f;
}

void DownloadHandlerAssetBundle::NotifyAborted()
{
    AssetBundleDownloadState state = GetBundleState();
    while (state != AssetBundleDownloadState::Failed && state != AssetBundleDownloadState::BundleTaken &&
           !m_BundleState.compare_exchange_weak(state, AssetBundleDownloadState::Failed, std::memory_order_acq_rel))
    {
    }
}

bool DownloadHandlerAssetBundle::IsContentComplete()
{
    const AssetBundleDownloadState state = GetBundleState();
    if (state == AssetBundleDownloadState::Failed || state == AssetBundleDownloadState::ContentComplete ||
        state == AssetBundleDownloadState::BundleTaken)
        return true;
    Mutex::AutoLock lock(m_OperationMutex);
    return m_Operation != nullptr && m_Hooks->bundleLoadDone(m_Operation);
}

QuarnWebRequestError DownloadHandlerAssetBundle::GetFinalResult()
{
    return GetBundleState() == AssetBundleDownloadState::Failed && m_BytesReceived == 0
               ? QuarnWebRequestError::ReceivedNoData
               : QuarnWebRequestError::OK;
}

AssetBundle* DownloadHandlerAssetBundle::GetAssetBundle()
{
    if (GetBundleState() == AssetBundleDownloadState::ContentComplete && m_Operation != nullptr)
    {
        Object* loaded = m_Hooks->downloadedBundle(m_Operation);
        m_AssetBundle = loaded != nullptr ? loaded->GetInstanceID() : 0;
        if (!m_Hooks->bundleLoadError(m_Operation).empty())
        {
            m_AssetBundle = 0;
            m_BundleState.store(AssetBundleDownloadState::Failed, std::memory_order_release);
            LogLoadError(kGetError);
        }
        else
            m_BundleState.store(AssetBundleDownloadState::BundleTaken, std::memory_order_release);
    }
    return DynamicObjectCast<AssetBundle>(FindLiveObject(m_AssetBundle));
}
