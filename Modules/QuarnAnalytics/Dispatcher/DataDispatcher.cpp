/*
 * Runs the upload cycle as a small state machine on the cloud worker. Start, Stop, Update,
 * Shutdown and a finished request do no sending themselves: they change an atomic or two and
 * schedule a dispatch job, and RunDispatch then picks the next step from the run state and the
 * dispatch state. An idle dispatch builds a batch and posts it, the answer completes the batch or
 * starts a wait, and the end of the wait resends the same body or drops it as expired. The worker
 * runs one job at a time, so the batch fields need no lock; the client and the response maps,
 * which other threads also reach, have one each. Initialize must come before Start.
 */
#include "Modules/QuarnAnalytics/Dispatcher/DataDispatcher.h"

#include "Modules/QuarnAnalytics/AnalyticsClock.h"
#include "Modules/QuarnAnalytics/Dispatcher/CloudJobScheduler.h"
#include "Modules/QuarnAnalytics/Dispatcher/StatsWriter.h"
#include "Runtime/FileUtilities/FileUtilities.h"
#include "Runtime/LogSink/Format.h"
#include "Runtime/Utilities/SpookyHash.h"
#include "Runtime/Utilities/TimeSinceStartup.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace QuarnEngine::Analytics
{
namespace DataDispatcherCpp
{
// The values of m_RequestResult, published by the completion callback and read by the next
// dispatch. Done also covers a refused request, since its events are not sent again.
constexpr uint32_t kResultNone = 0;
constexpr uint32_t kResultDone = 1;
constexpr uint32_t kResultRetry = 2;
// Used when no interval is configured or the configured one is 0. A wait of 0 means that no wait
// is running, so it can't serve as a length.
constexpr uint32_t kDefaultWaitSeconds = 60;

uint64_t EngineMilliseconds()
{
    return static_cast<uint64_t>(GetTimeSinceStartup() * 1000.0);
}

// Whole seconds, cut off, so a wait may end up to a second early: one of 5 s begun at 10.9 is
// stored as 10 and ends at 15.0.
uint32_t EngineSeconds()
{
    return static_cast<uint32_t>(GetTimeSinceStartup());
}


// The key goes in unescaped, so it must hold nothing that JSON needs escaped.
core::string Quoted(const core::string& key)
{
    return Format("\"%s\"", key.c_str());
}

core::string Decimal(uint64_t value)
{
    return Format("%llu", static_cast<unsigned long long>(value));
}
} // namespace DataDispatcherCpp


// Leaves the dispatcher Stopped, not Running: sending waits for Start. The buffer and the
// scheduler are kept as plain pointers and not freed here, so they must outlive the dispatcher's
// jobs.
bool DataDispatcher::Initialize(const core::string& archiveFolder, char* readBuffer, size_t readBufferSize,
                                CloudJobScheduler* scheduler)
{
    if (GetRunState() != RunState::NotRunning)
        return false;
    m_ArchiveFolder = archiveFolder;
    m_ReadBuffer = readBuffer;
    m_ReadBufferSize = readBufferSize;
    m_Scheduler = scheduler;
    m_Stats = DispatcherStatistics();
    m_OwnContainer.Clear();
    m_OwnContainer.folder = archiveFolder;
    m_CurrentContainer = nullptr;
    m_Listing.clear();
    m_RecentContainers.clear();
    m_BatchContainers.clear();
    m_ScanState = ScanState::NotListed;
    m_IdleNotified = false;
    m_DispatchState = DispatchState::Idle;
    m_Downloader.SetListener(this);
    m_Client.SetDownloadTarget(&m_Downloader);
    m_RunState = RunState::Stopped;
    return true;
}

// A call while already running returns true but takes over neither the new configuration nor the
// headers.
bool DataDispatcher::Start(const DispatcherConfig* config, const RequestHeaderList& headers)
{
    const RunState run = GetRunState();
    if (run == RunState::NotRunning)
        return false;
    if (run == RunState::Running)
        return true;
    m_Config = config;
    {
        std::lock_guard<std::mutex> lock(m_ClientMutex);
        for (const auto& [name, value] : headers)
            m_Client.SetRequestHeader(name, value);
    }
    // Set after the configuration and headers, so that a dispatch which sees Running finds both in
    // place.
    m_RunState = RunState::Running;
    ScheduleDispatch();
    return true;
}

// Does not cancel a request in flight. The scheduled dispatch also cuts a running wait short,
// because only the Running state lets RunDispatch sit a wait out.
bool DataDispatcher::Stop()
{
    if (GetRunState() != RunState::Running)
        return false;
    m_RunState = RunState::Stopped;
    ScheduleDispatch();
    return true;
}

// Must not run on the cloud worker, which would then wait for its own next job. The scheduler has
// to accept jobs until this returns, since the state reaches Stopped through a dispatch.
bool DataDispatcher::Shutdown()
{
    using Clock = std::chrono::steady_clock;
    if (GetRunState() == RunState::NotRunning)
        return false;
    m_RunState = RunState::NotRunning;
    // When no job can be scheduled, no dispatch will set the final state, so it is set here;
    // otherwise the loop below would not end.
    if (!ScheduleDispatch())
        m_DispatchState = DispatchState::Stopped;
    Clock::time_point lastCheck = Clock::now();
    while (GetDispatchState() != DispatchState::Stopped)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        if (GetDispatchState() != DispatchState::InFlight)
            continue;
        const Clock::time_point now = Clock::now();
        // The time counts from the start of the shutdown or the last abort, not from the start of
        // the request, so a request gets a little over two seconds to finish before each abort.
        if (now - lastCheck > std::chrono::seconds(kAbortTimeoutSeconds))
        {
            std::lock_guard<std::mutex> lock(m_ClientMutex);
            m_Client.AbortRequest();
            lastCheck = now;
        }
    }
    return true;
}

void DataDispatcher::Update()
{
    const uint32_t wait = GetWaitSeconds();
    if (wait == 0 || GetRunState() != RunState::Running)
        return;
    if (DataDispatcherCpp::EngineSeconds() - m_WaitStart.load() < wait)
        return;
    uint32_t expected = wait;
    // The exchange fails if the worker has changed the wait since it was read, and the new wait
    // then stands. On success the 0 tells RunDispatch that the wait is over.
    if (m_WaitSeconds.compare_exchange_strong(expected, 0))
        ScheduleDispatch();
}

// Restarts a running wait at the first interval, and the next failure uses that interval again.
// The pause after many back-to-back requests shares these fields, so it is restarted too.
void DataDispatcher::ResetRetryInterval()
{
    m_RetryIndex = 0;
    if (GetWaitSeconds() == 0 || m_Config == nullptr)
        return;
    // With no intervals configured the restarted wait is the default one.
    const std::vector<uint32_t>& intervals = m_Config->retryIntervals;
    const uint32_t first = !intervals.empty() && intervals[0] != 0 ? intervals[0] : DataDispatcherCpp::kDefaultWaitSeconds;
    m_WaitStart = DataDispatcherCpp::EngineSeconds();
    m_WaitSeconds = first;
}

bool DataDispatcher::ScheduleDispatch()
{
    return m_Scheduler != nullptr && m_Scheduler->ScheduleJob(&DataDispatcher::DispatchJob, this);
}

void DataDispatcher::DispatchJob(void* dispatcher)
{
    static_cast<DataDispatcher*>(dispatcher)->RunDispatch();
}

// Handles a dispatch that finds a request in flight. With no result yet the state stays as it is,
// because the completion schedules another dispatch.
DataDispatcher::DispatchState DataDispatcher::DispatchInFlight(RunState run)
{
    using namespace DataDispatcherCpp;
    const uint32_t result = m_RequestResult.load();
    if (result == kResultRetry)
    {
        if (run == RunState::NotRunning)
            return DispatchState::NothingToSend;
        // The result stays at retry while stopped, so the dispatch that Start schedules finds it
        // and sets up the wait then.
        if (run == RunState::Stopped)
            return DispatchState::InFlight;
        SetUpRetryWait();
        return DispatchState::Waiting;
    }
    if (result == kResultDone)
    {
        CompleteRequest();
        // During a shutdown sending goes on only once the archive walk is over; past containers
        // not yet reached are left for a later run.
        if (run != RunState::NotRunning || m_ScanState == ScanState::Listed)
            return BuildAndSend(0);
        return DispatchState::NothingToSend;
    }
    return DispatchState::InFlight;
}

void DataDispatcher::RunDispatch()
{
    using namespace DataDispatcherCpp;
    const RunState run = GetRunState();
    DispatchState state = GetDispatchState();
    switch (state)
    {
    case DispatchState::Waiting:
        if (run == RunState::Running && GetWaitSeconds() != 0)
            break;
        if (run == RunState::NotRunning && m_ScanState != ScanState::Listed)
            state = DispatchState::NothingToSend;
        else
            state = ResendOrExpire();
        break;
    case DispatchState::InFlight: state = DispatchInFlight(run); break;
    case DispatchState::Idle: state = BuildAndSend(0); break;
    case DispatchState::NothingToSend:
    case DispatchState::Stopped: break;
    }
    // A request may finish before this store, but the dispatch it schedules runs after this job on
    // the same worker and so still finds InFlight.
    m_DispatchState = state;
    if (run != RunState::NotRunning || (state != DispatchState::Idle && state != DispatchState::NothingToSend))
        return;
    if (m_ScanState != ScanState::NotListed && !m_IdleNotified)
    {
        m_IdleNotified = true;
        // The listener is asked once, even when nothing more may be sent. If it queued an event
        // and the state is Idle, the dispatcher stays alive for the dispatch that will send it.
        if (m_Listener != nullptr && m_Listener->OnDispatcherIdle() && state != DispatchState::NothingToSend)
            return;
    }
    {
        std::lock_guard<std::mutex> lock(m_ClientMutex);
        m_Client.Abort();
    }
    // Must come last: Shutdown returns as soon as it sees Stopped, and the owner may then destroy
    // the dispatcher.
    m_DispatchState = DispatchState::Stopped;
}

// Builds the next batch and sends it, or holds it back for the pause. The carry is the number of
// containers the caller has just dropped as expired, so that they are counted with those found
// while building.
DataDispatcher::DispatchState DataDispatcher::BuildAndSend(uint32_t expiredCarry)
{
    using namespace DataDispatcherCpp;
    if (m_Config == nullptr)
        return DispatchState::Idle;
    m_ExpiredCount = expiredCarry;
    m_BadCount = 0;
    core::string header;
    core::string events;
    // A configured 0 counts as 1, as a limit of 0 would leave no room for an event. The kilobytes
    // are widened before the multiplication, so it can't overflow 32 bits.
    const uint32_t eventLimit = std::max<uint32_t>(m_Config->maxEventsPerRequest, 1);
    BuildBatch(eventLimit, static_cast<uint64_t>(m_Config->maxKilobytesPerRequest) * 1024, header, events);
    m_PendingExpired += m_ExpiredCount;
    m_Stats.expiredContainers += m_ExpiredCount;
    m_Stats.badContainers += m_BadCount;
    if (m_EventCount == 0)
    {
        m_ContinuousCount = 0;
        m_Stats.badEvents += m_BadEventCount;
        m_Stats.droppedBadEvents += m_BadEventCount;
        // Containers that held nothing but unusable lines are done with.
        FinishBatchContainers();
        return DispatchState::Idle;
    }
    FormatBody(header, events);
    m_Stats.events += m_EventCount;
    m_Stats.badEvents += m_BadEventCount;
    ++m_ContinuousCount;
    PrepareRequest();
    // With a limit of 5 the sixth request in a row is held back. It is already prepared, so the
    // end of the pause only has to send it, and it counts as the first of the next run. A shutdown
    // skips the pause.
    if (GetRunState() != RunState::NotRunning && m_Config->maxContinuousRequests != 0 &&
        m_Config->continuousPauseSeconds != 0 && m_ContinuousCount > m_Config->maxContinuousRequests)
    {
        ++m_Stats.continuousLimitReached;
        m_ContinuousCount = 1;
        m_WaitStart = EngineSeconds();
        m_WaitSeconds = m_Config->continuousPauseSeconds;
        return DispatchState::Waiting;
    }
    Send();
    return DispatchState::InFlight;
}

// Three shapes for header H and events E: raw gives E alone, object gives one JSON object with H
// and E under their configured keys, and the default gives a first line with H under the common
// key, followed by E.
void DataDispatcher::FormatBody(const core::string& header, const core::string& events)
{
    using namespace DataDispatcherCpp;
    m_Body.clear();
    if (m_Format == kFormatRaw)
    {
        m_Body = events;
        return;
    }
    if (m_Format == kFormatObject)
    {
        m_Body = "{";
        if (!header.empty())
            m_Body += Quoted(m_Config->headerKey) + ":" + header;
        if (!events.empty())
        {
            if (!header.empty())
                m_Body += ",";
            m_Body += Quoted(m_Config->eventsKey) + ":" + events;
        }
        m_Body += "}";
        return;
    }
    if (!header.empty())
        m_Body = "{" + Quoted(m_Config->commonKey) + ":" + header + "}\n";
    m_Body += events;
}

// Sets what stays the same for each attempt at this batch; Send adds what changes. The block id is
// a hash of the body, so a resend carries the same id.
void DataDispatcher::PrepareRequest()
{
    using namespace DataDispatcherCpp;
    std::lock_guard<std::mutex> lock(m_ClientMutex);
    m_Client.SetUrl(m_Url);
    m_Client.SetRequestHeader("Accept", "*/*");
    m_Client.SetRequestHeader("Content-Type", "application/json");
    m_Client.SetRequestHeader("event_count", Format("%u", m_EventCount));
    m_Client.SetPostData(m_Body.data(), m_Body.size());
    m_Client.SetRequestHeader("data_block_id", Hash128ToString(ComputeSpookyHash128(m_Body.data(), m_Body.size())));
    m_Client.SetRequestHeader("expired_session_dropped", Format("%u", m_PendingExpired));
    // Expired containers add up over batches that sent nothing and are reported once, with the
    // next prepared request.
    m_PendingExpired = 0;
}

void DataDispatcher::Send()
{
    using namespace DataDispatcherCpp;
    ++m_RetryCount;
    m_RequestStartMs = EngineMilliseconds();
    m_Stats.maxContinuousRequest = std::max(m_Stats.maxContinuousRequest, m_ContinuousCount);
    if (m_Listener != nullptr)
        m_Listener->OnRequestSending(m_Body, m_Url, m_RetryCount);
    // Cleared before the post, because the completion may run on another thread before SendPost
    // returns and its result must not be overwritten.
    m_RequestResult = kResultNone;
    m_Downloader.Reset();
    int sent = 0;
    {
        std::lock_guard<std::mutex> lock(m_ClientMutex);
        m_Client.SetRequestHeader("data_retry_count", Format("%u", m_RetryCount));
        m_Client.SetRequestHeader("continuous_request", Format("%u", m_ContinuousCount));
        m_Client.SetRequestHeader("request_ts", Decimal(GetAnalyticsClockMilliseconds()));
        m_Client.SetDownloadTarget(&m_Downloader);
        sent = m_Client.SendPost();
    }
    // A request that never started is a failed one.
    if (sent != 0)
    {
        // Takes the same path as a failed answer; the dispatch scheduled here runs after this job
        // has stored InFlight.
        m_RequestResult = kResultRetry;
        ScheduleDispatch();
    }
}

void DataDispatcher::OnRestDownloaderDone(RestDownloader& downloader)
{
    using namespace DataDispatcherCpp;
    const uint32_t code = m_Client.GetResponseCode();
    const uint32_t elapsed = static_cast<uint32_t>(EngineMilliseconds() - m_RequestStartMs.load());
    m_LastResponse = code;
    {
        std::lock_guard<std::mutex> lock(m_ResponseMutex);
        ++m_ResponseCount[code];
        uint32_t& longest = m_MaxResponseMs[code];
        longest = std::max(longest, elapsed);
        uint32_t& shortest = m_MinResponseMs[code];
        // 0 stands for no time yet, so a later answer measured at 0 ms does not replace a real
        // minimum.
        if (shortest == 0 || (elapsed != 0 && elapsed < shortest))
            shortest = elapsed;
    }
    const bool answered = code >= 1 && code <= 499;
    const bool rejected = code >= 400 && code <= 499;
    // A 200 is done unless the download failed, a 404 is done either way, and a 503 or a code of 0
    // is retried.
    const uint32_t result = (!downloader.IsFailed() && answered) || rejected ? kResultDone : kResultRetry;
    // The request's body, address and retry count are the worker's again once the result is published
    // (a dispatch already running may go on to the next batch at once): tell the listener first.
    if (m_Listener != nullptr)
        m_Listener->OnRequestDone(m_Body, m_Url, m_RetryCount, code);
    m_RequestResult = result;
    ScheduleDispatch();
}

void DataDispatcher::CompleteRequest()
{
    using namespace DataDispatcherCpp;
    DispatcherStatistics& s = m_Stats;
    s.dispatchedEvents += m_EventCount;
    if (m_EventCount != 0)
        s.minDispatchedEvents = s.minDispatchedEvents == 0 ? m_EventCount : std::min(s.minDispatchedEvents, m_EventCount);
    s.maxDispatchedEvents = std::max(s.maxDispatchedEvents, m_EventCount);
    s.droppedBadEvents += m_BadEventCount;
    const uint64_t bytes = m_Body.size();
    s.dispatchedBytes += bytes;
    if (bytes != 0)
        s.minDispatchedBytes = s.minDispatchedBytes == 0 ? bytes : std::min(s.minDispatchedBytes, bytes);
    s.maxDispatchedBytes = std::max(s.maxDispatchedBytes, bytes);
    s.dispatchedContainers += static_cast<uint32_t>(m_BatchContainers.size());
    // Batches in a row with the same header count as one session.
    if (m_HeaderHash != m_LastDispatchedHash)
    {
        m_LastDispatchedHash = m_HeaderHash;
        ++s.dispatchedSessions;
    }
    s.maxRetries = std::max(s.maxRetries, m_RetryCount);
    if (m_CurrentContainer != nullptr && m_CurrentContainer->heldByDispatcher)
        m_CurrentContainer->SaveProgress();
    FinishBatchContainers();
    m_WaitSeconds = 0;
    m_RetryIndex = 0;
    // Cleared so that a further dispatch does not complete the same batch twice.
    m_RequestResult = kResultNone;
}

void DataDispatcher::FinishBatchContainers()
{
    for (const core::string& name : m_BatchContainers)
        FinishContainer(m_ArchiveFolder, name);
    m_BatchContainers.clear();
}

// Intervals of 10, 60 and 300 give waits of 10, 60, 300 and then 300 again, as the index stops at
// the last entry.
void DataDispatcher::SetUpRetryWait()
{
    using namespace DataDispatcherCpp;
    uint32_t wait = kDefaultWaitSeconds;
    const std::vector<uint32_t>& intervals = m_Config->retryIntervals;
    const uint32_t index = m_RetryIndex.load();
    if (!intervals.empty() && index < intervals.size() && intervals[index] != 0)
        wait = intervals[index];
    if (!intervals.empty() && index + 1 < intervals.size())
        m_RetryIndex = index + 1;
    // The start is stored before the length: Update reads the length first, so a new length is not
    // measured against an old start.
    m_WaitStart = EngineSeconds();
    m_WaitSeconds = wait;
}

// Expiry is judged by one container name for the whole batch: either the same body goes out again,
// or all the batch's containers are finished unsent and a new batch is built.
DataDispatcher::DispatchState DataDispatcher::ResendOrExpire()
{
    using namespace DataDispatcherCpp;
    if (!IsExpired(m_LastContainerName))
    {
        Send();
        return DispatchState::InFlight;
    }
    ReleaseCurrentContainer();
    const uint32_t expired = static_cast<uint32_t>(m_BatchContainers.size());
    FinishBatchContainers();
    return BuildAndSend(expired);
}

bool DataDispatcher::IsExpired(const core::string& name) const
{
    const uint64_t seconds = ContainerSecondsFromName(name);
    const uint64_t now = GetAnalyticsClockMilliseconds() / 1000;
    const uint32_t expiry = m_Config != nullptr ? m_Config->containerExpirySeconds : 0;
    // With an expiry of 100, a container from second 1000 expires at 1100, not at 1099. The test
    // against now keeps the unsigned difference from wrapping for names that lie in the future.
    return expiry != 0 && seconds > 0 && seconds <= now && now - seconds >= expiry;
}

void DataDispatcher::ReleaseCurrentContainer()
{
    if (m_CurrentContainer != nullptr)
        m_CurrentContainer->Clear();
    // The container is cleared but not deleted, as the pointer does not own it.
    m_CurrentContainer = nullptr;
}

void DataDispatcher::WriteStatistics(StatsWriter& writer) const
{
    const DispatcherStatistics& s = m_Stats;
    writer.Number("found_past_containers", s.foundPastContainers);
    writer.Number("received_recent_containers", s.receivedRecentContainers);
    writer.Number("dispatched_bytes", s.dispatchedBytes);
    writer.Number("min_dispatched_bytes", s.minDispatchedBytes);
    writer.Number("max_dispatched_bytes", s.maxDispatchedBytes);
    writer.Number("dispatched_events", s.dispatchedEvents);
    writer.Number("min_dispatched_events", s.minDispatchedEvents);
    writer.Number("max_dispatched_events", s.maxDispatchedEvents);
    writer.Number("dispatched_containers", s.dispatchedContainers);
    writer.Number("dispatched_sessions", s.dispatchedSessions);
    writer.Number("max_retries", s.maxRetries);
    writer.Number("sessions", s.sessions);
    writer.Number("containers", s.containers);
    writer.Number("events", s.events);
    writer.Number("bad_containers", s.badContainers);
    writer.Number("expired_containers", s.expiredContainers);
    writer.Number("bad_events", s.badEvents);
    writer.Number("dropped_bad_events", s.droppedBadEvents);
    writer.Number("dropped_containers", s.droppedContainers);
    writer.Number("max_continuous_request", s.maxContinuousRequest);
    writer.Number("continuous_limit_reached", s.continuousLimitReached);
    // The lock covers the response maps, which the completion callback fills on its own thread;
    // the counters above are read without one.
    std::lock_guard<std::mutex> lock(m_ResponseMutex);
    const std::pair<const char*, const std::map<uint32_t, uint32_t>*> maps[] = {
        {"response", &m_ResponseCount}, {"min_response_in_ms", &m_MinResponseMs}, {"max_response_in_ms", &m_MaxResponseMs}};
    for (const auto& [name, map] : maps)
    {
        writer.BeginObject(name);
        for (const auto& [code, value] : *map)
            writer.Number(Format("%u", code).c_str(), value);
        writer.EndObject();
    }
    writer.Number("last_response", m_LastResponse.load());
}
} // namespace QuarnEngine::Analytics
