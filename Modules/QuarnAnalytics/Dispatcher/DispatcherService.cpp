/*
 * Joins the producer, the dispatcher, the job scheduler and a shared read buffer into one service,
 * rooted in a folder per app id and service type. Initialize must succeed before events, downloads
 * or files are handled. Queued events go to the producer, its closed containers to the dispatcher,
 * and the dispatcher's notices come back through this class to m_Listener. Beside that path it
 * downloads one configuration file at a time, its pointer guarded by m_ConfigMutex, and reads and
 * writes files in the root folder. Shutdown takes the parts down in a fixed order.
 */
#include "Modules/QuarnAnalytics/Dispatcher/DispatcherService.h"

#include "Modules/QuarnAnalytics/Dispatcher/StatsWriter.h"
#include "PlatformDependent/iPhonePlayer/ApplicationFolders.h"
#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/FileUtilities/FileUtilities.h"
#include "Runtime/LogSink/Format.h"
#include "Runtime/Utilities/TimeSinceStartup.h"
#include "Runtime/VirtualFileSystem/FileAccessor.h"

#include <atomic>

namespace QuarnEngine::Analytics
{
namespace DispatcherServiceCpp
{
const char* const kServiceTypeNames[] = {"UnknownType", "Analytics", "Editor"};
constexpr size_t kReadBufferAlignment = 16;

uint64_t EngineMilliseconds()
{
    return static_cast<uint64_t>(GetTimeSinceStartup() * 1000.0);
}

// The app id names one folder level: nothing that could step out of it.
bool IsFolderName(const core::string& name)
{
    if (name.empty() || name == "." || name == "..")
        return false;
    // A zero character would cut the path short wherever it is passed on as a C string.
    for (char c : name)
        if (c == '/' || c == '\\' || c == '\0')
            return false;
    return true;
}
} // namespace DispatcherServiceCpp

struct DispatcherService::ReadJob
{
    core::string name;
    DispatcherService* service = nullptr;
    std::atomic<int32_t> refCount{1};
};

DispatcherService::~DispatcherService()
{
    Shutdown();
}

// An unknown type is ignored. The name becomes the last level of the root folder, so it has to be
// set before Initialize builds the paths.
void DispatcherService::SetServiceType(ServiceType type)
{
    const uint32_t index = static_cast<uint32_t>(type);
    if (index >= std::size(DispatcherServiceCpp::kServiceTypeNames))
        return;
    m_ServiceType = index;
    m_ServiceTypeName = DispatcherServiceCpp::kServiceTypeNames[index];
}

// For app id a1 and type Analytics, the archive path ends in /a1/Analytics/ArchivedEvents. The
// caches folder serves as base if the documents path is null or empty. Clearing the root takes the
// archive with it, and both deletions come before the archive folder is made.
bool DispatcherService::BuildFolders(uint32_t folderFlags)
{
    const char* persistent = DocumentsFolderPath();
    const char* base = persistent != nullptr && persistent[0] != '\0' ? persistent : CachesFolderPath();
    m_RootFolder = Format("%s%c%s%c%s%c%s", base, '/', "Quarn", '/', m_AppId.c_str(), '/', m_ServiceTypeName.c_str());
    if ((folderFlags & kClearRoot) != 0)
        DeleteIfExists(m_RootFolder, true);
    m_ArchiveFolder = m_RootFolder + "/ArchivedEvents";
    if ((folderFlags & kClearArchive) != 0)
        DeleteIfExists(m_ArchiveFolder, true);
    return IsDirectoryCreated(m_ArchiveFolder) || CreateDirectoryRecursive(m_ArchiveFolder);
}

bool DispatcherService::Initialize(const core::string& appId, uint32_t folderFlags)
{
    if (m_Initialized || !DispatcherServiceCpp::IsFolderName(appId))
        return false;
    m_AppId = appId;
    m_FolderFlags = folderFlags;
    BuildFolders(folderFlags);
    m_Scheduler.Initialize();
    m_ReadBuffer = static_cast<char*>(AllocateWithLabel(kReadBufferSize, kMemCloudService,
                                                        DispatcherServiceCpp::kReadBufferAlignment, __FILE__, __LINE__));
    m_Producer.Initialize(m_ArchiveFolder, &m_Scheduler);
    m_Dispatcher.Initialize(m_ArchiveFolder, m_ReadBuffer, kReadBufferSize, &m_Scheduler);
    m_Dispatcher.SetListener(this);
    m_Producer.SetListener(&m_Dispatcher);
    m_Initialized = true;
    return true;
}

bool DispatcherService::StartProducer(const core::string& sessionHeader, int32_t maxEventsPerContainer,
                                      uint32_t flushSeconds)
{
    return m_Producer.Start(sessionHeader, maxEventsPerContainer, flushSeconds);
}

// Reading the record after queueing relies on the caller's own reference, since the worker may
// have dropped its one by then. Refused events are not recorded.
int32_t DispatcherService::QueueEvent(DispatchEventData* record)
{
    if (!m_Producer.QueueEvent(record))
        return 0;
    std::lock_guard<std::mutex> lock(m_RecordMutex);
    if (m_Recording)
        m_Recorded.push_back({record->m_Name, record->m_Json, record->m_Flags, record->m_DispatchGroup});
    return 1;
}

void DispatcherService::RecordQueuedEvents(bool on)
{
    std::lock_guard<std::mutex> lock(m_RecordMutex);
    m_Recording = on;
    if (!on)
        m_Recorded.clear();
}

std::vector<DispatcherService::QueuedEvent> DispatcherService::GetQueuedEvents() const
{
    std::lock_guard<std::mutex> lock(m_RecordMutex);
    return m_Recorded;
}

// While the dispatcher runs, config is ignored but the headers are still handed to Start. The
// dispatcher is given a pointer to the member copy, not to the caller's object.
bool DispatcherService::StartDispatcher(const DispatcherConfig& config, const RequestHeaderList& headers)
{
    // A running dispatcher keeps its copy; a stopped one may still be sending what it can, so the
    // copy changes only once the worker's queued jobs have run.
    if (IsDispatcherRunning())
        return m_Dispatcher.Start(&m_DispatcherConfig, headers);
    if (m_Dispatcher.GetRunState() == DataDispatcher::RunState::Stopped)
        m_Scheduler.WaitForQueuedJobs();
    m_DispatcherConfig = config;
    return m_Dispatcher.Start(&m_DispatcherConfig, headers);
}

bool DispatcherService::Flush()
{
    return m_Initialized && m_ReadBuffer != nullptr && m_Producer.Flush();
}

void DispatcherService::Update()
{
    if (!m_Initialized)
        return;
    m_Producer.Update();
    m_Dispatcher.Update();
}

core::string DispatcherService::PathOf(const core::string& name) const
{
    return m_RootFolder + "/" + name;
}

// The pointer is taken out under the lock, but Abort runs without it: Abort waits for a running
// callback, and OnRestDownloaderDone needs the same mutex, so holding it would deadlock. A
// callback that gets the lock later finds null or another downloader and returns.
void DispatcherService::DropConfigDownloader()
{
    WebFileDownloader* old = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_ConfigMutex);
        old = m_ConfigDownloader;
        m_ConfigDownloader = nullptr;
    }
    if (old == nullptr)
        return;
    // Returns once no callback of the old request runs.
    old->m_Client.Abort();
    QUARN_DELETE(old, kMemCloudService);
}

bool DispatcherService::RequestConfig(const core::string& fileName, const core::string& url,
                                      const RequestHeaderList& headers, const core::string& body)
{
    if (!m_Initialized || !DispatcherServiceCpp::IsFolderName(fileName))
        return false;
    DropConfigDownloader();
    WebFileDownloader* downloader = QUARN_NEW(WebFileDownloader, kMemCloudService);
    downloader->SetListener(this);
    downloader->m_Client.SetUrl(url);
    downloader->m_FileName = fileName;
    if (!downloader->RestFileDownloader::Open(PathOf(fileName)))
    {
        QUARN_DELETE(downloader, kMemCloudService);
        return false;
    }
    for (const auto& [name, value] : headers)
        downloader->m_Client.SetRequestHeader(name, value);
    downloader->m_Body = body;
    m_ConfigRequestStartMs = static_cast<uint64_t>(GetTimeSinceStartup()) * 1000;
    {
        // Published before Send, since OnRestDownloaderDone ignores a downloader that is not the
        // current one. The lock is let go first because completion may come from within Send.
        std::lock_guard<std::mutex> lock(m_ConfigMutex);
        m_ConfigDownloader = downloader;
    }
    // A request that cannot start still completes through the downloader.
    downloader->Send();
    return true;
}

// The lock is held until the listener returns, so DropConfigDownloader cannot take the downloader
// away meanwhile. A replaced downloader, or one that finishes after Shutdown has begun, is
// ignored.
void DispatcherService::OnRestDownloaderDone(RestDownloader& done)
{
    std::lock_guard<std::mutex> lock(m_ConfigMutex);
    WebFileDownloader* downloader = m_ConfigDownloader;
    if (downloader == nullptr || &done != downloader || !m_Initialized)
        return;
    const uint32_t code = downloader->m_Client.GetResponseCode();
    m_ConfigTimeMs = DispatcherServiceCpp::EngineMilliseconds() - m_ConfigRequestStartMs;
    m_ConfigResponse = code;
    // Becomes false only if the answer's ETag equals the If-None-Match that was sent: v1 sent and
    // v1 received give false, while v2, no ETag or no If-None-Match give true.
    bool changed = true;
    if (const std::optional<core::string> eTag = downloader->m_Client.GetResponseHeader("ETag"))
    {
        downloader->m_ETag = *eTag;
        if (const std::optional<core::string> sent = downloader->m_Client.GetRequestHeader("If-None-Match"))
            changed = *sent != *eTag;
    }
    downloader->m_Changed = changed;
    if (IDispatcherServiceListener* listener = m_Listener.load(std::memory_order_acquire))
        listener->OnConfigDownloaded(downloader->m_FileName, downloader->m_ETag, changed, static_cast<int32_t>(code));
}

// Writes through the same file class the downloads build on. The result is true only if it took
// every byte; OnComplete is called either way.
bool DispatcherService::WriteFile(const core::string& name, const core::string& data)
{
    if (!m_Initialized || !DispatcherServiceCpp::IsFolderName(name))
        return false;
    RestFileDownloader file;
    if (!file.Open(PathOf(name)))
        return false;
    const bool ok = file.OnReceiveData(data.data(), data.size()) == data.size();
    file.OnComplete();
    return ok;
}

bool DispatcherService::ReadFile(const core::string& name, core::string& out)
{
    if (!m_Initialized || !DispatcherServiceCpp::IsFolderName(name))
        return false;
    const core::string path = PathOf(name);
    // A missing file and an empty one both give false and leave out as it was.
    if (!IsFileCreated(path) || GetFileLength(path) == 0)
        return false;
    return ReadStringFromFile(out, path);
}

// Once scheduled, the job belongs to the worker; if scheduling fails, it is deleted here. A bad
// name is not refused at this point but comes back through OnFileRead as a failed read.
bool DispatcherService::ReadFileAsync(const core::string& name)
{
    if (!m_Initialized)
        return false;
    ReadJob* job = QUARN_NEW(ReadJob, kMemCloudService);
    job->name = name;
    job->service = this;
    if (m_Scheduler.ScheduleJob(&DispatcherService::ReadFileJob, job))
        return true;
    QUARN_DELETE(job, kMemCloudService);
    return false;
}

void DispatcherService::ReadFileJob(void* data)
{
    auto* job = static_cast<ReadJob*>(data);
    DispatcherService* service = job->service;
    // Shutdown may have begun since the job was queued; the listener is then not called, but the
    // job is still freed.
    if (service->m_Initialized)
    {
        core::string contents;
        const bool ok = service->ReadFile(job->name, contents);
        if (IDispatcherServiceListener* listener = service->m_Listener.load(std::memory_order_acquire))
            listener->OnFileRead(job->name, contents, ok);
    }
    if (job->refCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
        QUARN_DELETE(job, kMemCloudService);
}

void DispatcherService::WriteStatistics(StatsWriter& writer) const
{
    writer.Number("config_response", m_ConfigResponse.load());
    writer.Number("config_time_in_ms", m_ConfigTimeMs.load());
    m_Producer.WriteStatistics(writer);
    m_Dispatcher.WriteStatistics(writer);
}

// The flag falls first, so that late file reads and configuration callbacks turn away. The
// producer's ShutDown only schedules the last save, so the scheduler goes down after it, and the
// read buffer after the scheduler, because containers are loaded through it. A second call returns
// false.
bool DispatcherService::Shutdown()
{
    if (!m_Initialized)
        return false;
    m_Initialized = false;
    m_Producer.ShutDown();
    m_Dispatcher.Shutdown();
    m_Scheduler.Shutdown();
    FreeWithLabel(m_ReadBuffer, kMemCloudService);
    m_ReadBuffer = nullptr;
    DropConfigDownloader();
    return true;
}

bool DispatcherService::OnDispatcherIdle()
{
    // Loaded once, so that the null test and the call see the same listener. Without one the
    // answer is false.
    IDispatcherServiceListener* listener = m_Listener.load(std::memory_order_acquire);
    return listener != nullptr && listener->OnDispatcherIdle();
}

void DispatcherService::OnRequestSending(const core::string& body, const core::string& url, uint32_t retryCount)
{
    if (IDispatcherServiceListener* listener = m_Listener.load(std::memory_order_acquire))
        listener->OnRequestSending(body, url, retryCount);
}

void DispatcherService::OnRequestDone(const core::string& body, const core::string& url, uint32_t retryCount,
                                      uint32_t responseCode)
{
    if (IDispatcherServiceListener* listener = m_Listener.load(std::memory_order_acquire))
        listener->OnRequestDone(body, url, retryCount, responseCode);
}

// Reached from DataDispatcher::OnContainerClosed on the worker thread, before the container's name
// joins the waiting ones.
void DispatcherService::OnContainerReceived(const core::string& sessionHeader, const std::vector<core::string>& events,
                                            const std::vector<uint32_t>& eventFlags)
{
    if (IDispatcherServiceListener* listener = m_Listener.load(std::memory_order_acquire))
        listener->OnContainerReceived(sessionHeader, events, eventFlags);
}
} // namespace QuarnEngine::Analytics
