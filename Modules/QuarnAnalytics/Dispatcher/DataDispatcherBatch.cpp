// The data dispatcher's batch building: reading the next container (from the archive walk, then
// the containers the producer hands over), and taking events from containers into one request body
// within the event limit, the byte budget and the header identity.
#include "Modules/QuarnAnalytics/Dispatcher/DataDispatcher.h"
#include "Runtime/FileUtilities/FileUtilities.h"
#include "Runtime/LogSink/Format.h"

#include <algorithm>

namespace QuarnEngine::Analytics
{
namespace DataDispatcherBatchCpp
{
constexpr uint32_t kStopNoEventsLeft = 3;
constexpr uint32_t kStopRawEvent = 4;
constexpr uint32_t kStopBytes = 5;
constexpr uint32_t kStopNoContainer = 6;
constexpr uint32_t kStopOtherHeader = 7;
constexpr uint32_t kStopOtherGroup = 8;
constexpr uint32_t kStopNothingTaken = 9;

// Looks at the two outer characters only, so a line that starts with a space or ends in a line
// break counts as bad.
bool IsJsonObject(const core::string& text)
{
    return !text.empty() && text.front() == '{' && text.back() == '}';
}

// The group header's leading number (0 to 3 replace the configured format) and its address.
void ApplyGroupHeader(const core::string& group, uint32_t& format, core::string& url)
{
    if (group.empty())
        return;
    size_t i = 0;
    uint64_t number = 0;
    // Stops once the number passes 3, so a long run of digits cannot overflow. "3|u" gives format
    // 3 and address u; "12" reaches 12 and leaves the format as it was.
    while (i < group.size() && group[i] >= '0' && group[i] <= '9' && number <= 3)
        number = number * 10 + static_cast<uint64_t>(group[i++] - '0');
    if (i > 0 && number <= 3)
        format = static_cast<uint32_t>(number);
    const size_t bar = group.find('|');
    if (bar != core::string::npos && bar + 1 < group.size())
        url = group.substr(bar + 1);
}
} // namespace DataDispatcherBatchCpp

// Running totals of one request. eventLimit counts down and bytes counts up across containers,
// while taken, bad and size cover one container and are reset by TakeFromContainer.
struct DataDispatcher::Batch
{
    uint32_t eventLimit = 0;
    uint64_t byteBudget = 0;
    uint64_t bytes = 0;
    core::string groupHeader;
    uint64_t taken = 0;
    uint64_t bad = 0;
    uint64_t size = 0;
};

// Each pass gets a container in hand, tests the limits, checks that it belongs with the request
// and lets TakeFromContainer move its events. A container not used up stays in m_CurrentContainer,
// and the next call starts from it.
void DataDispatcher::BuildBatch(uint32_t eventLimit, uint64_t byteBudget, core::string& header, core::string& events)
{
    using namespace DataDispatcherBatchCpp;
    m_RequestResult = 0;
    m_Format = 0;
    m_Url.clear();
    m_Body.clear();
    m_LastContainerName.clear();
    m_RetryCount = 0;
    m_EventCount = 0;
    m_BadEventCount = 0;
    m_HeaderHash = 0;
    Batch batch;
    batch.eventLimit = eventLimit;
    batch.byteBudget = byteBudget;
    uint32_t reason = 0;
    while (reason == 0)
    {
        if (m_CurrentContainer == nullptr)
            m_CurrentContainer = ReadNextContainer();
        // The order of the tests decides the reason given when several hold. The raw test acts
        // from the second pass on, because TakeFromContainer sets m_Format, and so ends a raw
        // request after one container.
        if (batch.eventLimit == 0)
            reason = kStopNoEventsLeft;
        else if (m_Format == kFormatRaw)
            reason = kStopRawEvent;
        else if (batch.byteBudget != 0 && batch.bytes >= batch.byteBudget)
            reason = kStopBytes;
        else if (m_CurrentContainer == nullptr)
            reason = kStopNoContainer;
        if (reason != 0)
            break;
        EventContainer& container = *m_CurrentContainer;
        const uint32_t hash = ContainerHashFromName(container.name);
        if (hash != m_LastSeenHash)
        {
            m_LastSeenHash = hash;
            ++m_Stats.sessions;
        }
        // Until an event has been taken, the container in hand sets the identity; afterwards a
        // container with another hash or group ends the request unread and waits for the next one.
        if (m_EventCount == 0)
        {
            m_HeaderHash = hash;
            batch.groupHeader = container.groupHeader;
        }
        else if (hash != m_HeaderHash)
            reason = kStopOtherHeader;
        else if (container.groupHeader != batch.groupHeader)
            reason = kStopOtherGroup;
        if (reason != 0)
            break;
        if (header.empty())
            header = !container.sessionHeader.empty() ? container.sessionHeader : container.events.sessionHeader;
        if (!TakeFromContainer(container, batch, events))
            reason = kStopNothingTaken;
    }
    m_RequestResult = reason;
    if (m_Url.empty())
        m_Url = m_Format == kFormatObject ? m_Config->urlFormat1 : m_Config->url;
}

// Returns false only if unread events remain and none was taken or skipped, which keeps BuildBatch
// from offering the same container without end.
bool DataDispatcher::TakeFromContainer(EventContainer& container, Batch& batch, core::string& events)
{
    using namespace DataDispatcherBatchCpp;
    uint32_t format = m_Config->format;
    ApplyGroupHeader(container.groupHeader, format, m_Url);
    m_Format = format;
    const uint64_t count = container.EventCount();
    const uint64_t first = std::min<uint64_t>(container.sentCount, count);
    const uint64_t take = std::min<uint64_t>(batch.eventLimit, count - first);
    batch.taken = batch.bad = batch.size = 0;
    if (format == kFormatRaw)
    {
        if (take != 0)
        {
            events += container.events.lines[first];
            batch.taken = 1;
            batch.size = container.events.lines[first].size();
        }
    }
    else
    {
        // BuildBatch has already stopped if bytes reached the budget, so the rest is at least 1
        // and cannot become the 0 that means no limit.
        const uint64_t budget = batch.byteBudget != 0 ? batch.byteBudget - batch.bytes : 0;
        AppendEvents(container, first, take, budget, m_EventCount != 0, batch, events);
    }
    m_EventCount += static_cast<uint32_t>(batch.taken);
    m_BadEventCount += static_cast<uint32_t>(batch.bad);
    m_LastContainerName = container.name;
    batch.eventLimit -= static_cast<uint32_t>(batch.taken);
    batch.bytes += batch.size;
    // Taken and bad lines form an unbroken run from first, so this is the index of the next unread
    // line: first 2, one bad and two taken give 5.
    const uint64_t consumed = first + batch.taken + batch.bad;
    if (consumed < count)
    {
        // inUse keeps AcquireSlot from reusing a producer slot, and heldByDispatcher keeps
        // CloseCurrent from clearing it, while events are left to read.
        container.sentCount = consumed;
        container.inUse = true;
        container.heldByDispatcher = true;
        return batch.taken != 0 || batch.bad != 0;
    }
    m_BatchContainers.push_back(container.name);
    container.Clear();
    m_CurrentContainer = nullptr;
    Advance();
    return true;
}

// With a budget of 100 and three 40-byte lines in object format, the first makes size 40, the
// second with its comma 81, and the third stays behind because 81 + 40 passes 100. On the next
// pass 19 bytes remain, nothing fits, and BuildBatch ends with kStopNothingTaken. Bad lines do not
// count towards take.
void DataDispatcher::AppendEvents(const EventContainer& container, uint64_t first, uint64_t take, uint64_t budget,
                                  bool batchHasEvents, Batch& batch, core::string& events) const
{
    using namespace DataDispatcherBatchCpp;
    const std::vector<core::string>& lines = container.events.lines;
    for (uint64_t i = first; i < lines.size() && batch.taken < take; ++i)
    {
        const core::string& line = lines[i];
        if (!IsJsonObject(line))
        {
            ++batch.bad;
            continue;
        }
        // Covers events from earlier containers too, so the comma also falls between containers.
        // The >= below leaves room for the separator byte: size 41 plus a line of 8 is 49, under a
        // budget of 50, and the separator makes it 50.
        const bool something = batch.taken != 0 || batchHasEvents;
        // The first event of a request is always taken, however large.
        if (something && budget != 0 && batch.size + line.size() >= budget)
            break;
        if (m_Format == kFormatObject)
        {
            if (something)
            {
                events += ',';
                ++batch.size;
            }
            events += line;
            batch.size += line.size();
        }
        else
        {
            events += line;
            events += '\n';
            batch.size += line.size() + 1;
        }
        ++batch.taken;
    }
}

// Names that cannot be used are finished and passed over here. A loaded container is not advanced
// past, since TakeFromContainer does that once it is used up.
EventContainer* DataDispatcher::ReadNextContainer()
{
    using namespace DataDispatcherBatchCpp;
    core::string name;
    while (NextName(name))
    {
        m_OwnContainer.Clear();
        const core::string path = Format("%s/%s", m_ArchiveFolder.c_str(), name.c_str());
        if (!IsDirectoryCreated(path))
        {
            // Already finished (a handed-over container the archive walk sent too).
        }
        else if (IsExpired(name))
            ++m_ExpiredCount;
        else if (IsFileCreated(path + "/d"))
            ++m_Stats.droppedContainers;
        else if (m_OwnContainer.Load(name, m_ReadBuffer, m_ReadBufferSize))
            return &m_OwnContainer;
        else
            ++m_BadCount;
        FinishContainer(m_ArchiveFolder, name);
        Advance();
    }
    return nullptr;
}

// Gives the next name without removing it; Advance does that. The archive walk comes first, then
// the handed-over names.
bool DataDispatcher::NextName(core::string& name)
{
    using namespace DataDispatcherBatchCpp;
    if (m_ScanState == ScanState::NotListed)
    {
        m_ScanState = ScanState::Walking;
        m_Listing = ListArchive(m_ArchiveFolder);
        m_Stats.foundPastContainers = static_cast<uint32_t>(m_Listing.size());
        m_ListingPos = 0;
    }
    if (m_ScanState == ScanState::Walking)
    {
        // Reaching the container the producer still fills ends the walk, and names listed after it
        // are dropped from the walk. That container comes through m_RecentContainers once closed.
        if (m_ListingPos < m_Listing.size() && m_Listing[m_ListingPos] != m_ProducerContainerName)
        {
            name = m_Listing[m_ListingPos];
            return true;
        }
        m_Listing.clear();
        m_ListingPos = 0;
        m_ScanState = ScanState::Listed;
    }
    if (m_RecentContainers.empty())
        return false;
    name = m_RecentContainers.front();
    return true;
}

void DataDispatcher::Advance()
{
    using namespace DataDispatcherBatchCpp;
    ++m_Stats.containers;
    if (m_ScanState == ScanState::Walking)
    {
        if (++m_ListingPos >= m_Listing.size())
        {
            m_Listing.clear();
            m_ListingPos = 0;
        }
        return;
    }
    if (m_ScanState == ScanState::Listed && !m_RecentContainers.empty())
        m_RecentContainers.erase(m_RecentContainers.begin());
}

void DataDispatcher::OnContainerStarted(EventContainer& container)
{
    m_ProducerContainerName = container.name;
}

void DataDispatcher::OnContainerClosed(EventContainer& container)
{
    if (m_Listener != nullptr)
        m_Listener->OnContainerReceived(container.sessionHeader, container.events.lines, container.events.lineFlags);
    m_ProducerContainerName.clear();
    ++m_Stats.receivedRecentContainers;
    m_RecentContainers.push_back(container.name);
    // With nothing else waiting, the container is sent straight from memory instead of being
    // loaded from the archive. The size test makes it the front of m_RecentContainers, which is
    // the name Advance removes when the container is used up.
    if (m_ScanState == ScanState::Listed && GetDispatchState() == DispatchState::Idle &&
        m_RecentContainers.size() == 1 && m_CurrentContainer == nullptr && m_Config != nullptr)
    {
        m_CurrentContainer = &container;
        container.heldByDispatcher = true;
        m_DispatchState = BuildAndSend(0);
    }
}
} // namespace QuarnEngine::Analytics
