#include "Modules/QuarnAnalytics/Dispatcher/EventContainer.h"

#include "Modules/QuarnAnalytics/AnalyticsClock.h"
#include "Runtime/Core/Containers/hash_functions.h"
#include "Runtime/FileUtilities/FileUtilities.h"
#include "Runtime/LogSink/Format.h"
#include "Runtime/VirtualFileSystem/FileAccessor.h"

#include <algorithm>
#include <atomic>
#include <cstring>

namespace QuarnEngine::Analytics
{
namespace EventContainerCpp
{
// The device's backup exclusion bits, asked for on every file written here; the local file system
// ignores them.
constexpr uint32_t kArchiveFileFlags = 0x0A;

std::atomic<uint16_t> s_ContainerCounter{0};

core::string Join(const core::string& folder, const char* name)
{
    return Format("%s/%s", folder.c_str(), name);
}

bool WriteWhole(const core::string& path, const core::string& bytes)
{
    if (!EnsureFileExists(path))
        return false;
    FileAccessor file;
    if (!file.Open(path, FileOpenMode::ReadWrite))
        return false;
    uint64_t written = 0;
    const bool ok = bytes.empty() || (file.WriteAt(0, bytes.size(), bytes.data(), written) && written == bytes.size());
    file.Close();
    SetFileFlags(path, kArchiveFileFlags, kArchiveFileFlags);
    return ok;
}

bool ReadWhole(const core::string& path, core::string& out)
{
    return IsFileCreated(path) && ReadStringFromFile(out, path);
}

bool StartsWith(const core::string& text, const char* prefix)
{
    const size_t length = strlen(prefix);
    return text.size() >= length && memcmp(text.data(), prefix, length) == 0;
}

void AddLine(const core::string& line, EventList& out)
{
    if (line.empty())
        return;
    if (StartsWith(line, "(s)|"))
    {
        out.sessionHeader = line.substr(4);
        return;
    }
    if (StartsWith(line, "(g)|"))
    {
        out.groupHeader = line.substr(4);
        return;
    }
    uint32_t flags = 0;
    core::string text = line;
    const size_t close = line.find(')');
    if (line[0] == '(' && close != core::string::npos && close > 1 &&
        std::all_of(line.begin() + 1, line.begin() + close, [](char c) { return c >= '0' && c <= '9'; }))
    {
        uint64_t value = 0;
        for (size_t i = 1; i < close; ++i)
            value = std::min<uint64_t>(value * 10 + static_cast<uint64_t>(line[i] - '0'), 0xFFFFFFFFu);
        flags = static_cast<uint32_t>(value);
        text = line.substr(close + 1);
    }
    out.lines.push_back(text);
    out.lineFlags.push_back(flags);
    if ((flags & kEventFlagCloseContainer) != 0)
        ++out.closingEventCount;
}

// The signed decimal number of a whole-file text; 0 when it is none.
int64_t ParseSigned(const core::string& text)
{
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        negative = text[i++] == '-';
    int64_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        value = value >= INT64_MAX / 10 ? INT64_MAX / 10 : value * 10 + (text[i] - '0');
    return negative ? -value : value;
}

bool ReadEventFile(const core::string& path, char* buffer, size_t bufferSize, EventList& out)
{
    FileAccessor file;
    if (!IsFileCreated(path) || !file.Open(path, FileOpenMode::Read))
        return false;
    core::string pending;
    const uint64_t size = file.GetSize();
    uint64_t position = 0;
    while (position < size)
    {
        uint64_t read = 0;
        if (!file.ReadAt(position, std::min<uint64_t>(bufferSize, size - position), buffer, read) || read == 0)
            break;
        ParseEventLines(buffer, static_cast<size_t>(read), pending, out);
        position += read;
    }
    file.Close();
    return size != 0 && position == size;
}
} // namespace EventContainerCpp

uint32_t HeaderHash(const core::string& sessionHeader)
{
    return core::HashBytes(sessionHeader.data(), sessionHeader.size());
}

core::string ContainerFolderName(uint64_t id, uint32_t headerHash)
{
    return Format("%llu.%08x", static_cast<unsigned long long>(id), headerHash);
}

uint64_t ContainerIdFromName(const core::string& name)
{
    size_t i = 0;
    while (i < name.size() && (name[i] == ' ' || name[i] == '\t'))
        ++i;
    if (i < name.size() && name[i] == '-')
        return 0;
    if (i < name.size() && name[i] == '+')
        ++i;
    uint64_t value = 0;
    for (; i < name.size() && name[i] >= '0' && name[i] <= '9'; ++i)
        value = value * 10 + static_cast<uint64_t>(name[i] - '0');
    return value;
}

uint64_t ContainerSecondsFromName(const core::string& name)
{
    return ContainerIdFromName(name) / kContainerIdSecondsFactor;
}

uint32_t ContainerHashFromName(const core::string& name)
{
    const size_t dot = name.rfind('.');
    if (dot == core::string::npos)
        return 0;
    uint32_t value = 0;
    for (size_t i = dot + 1; i < name.size() && i < dot + 9; ++i)
    {
        const char c = name[i];
        const int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
        if (digit < 0)
            break;
        value = value * 16 + static_cast<uint32_t>(digit);
    }
    return value;
}

void ParseEventLines(const char* bytes, size_t length, core::string& pending, EventList& out)
{
    size_t start = 0;
    for (size_t i = 0; i < length; ++i)
    {
        if (bytes[i] != '\n')
            continue;
        pending.append(bytes + start, i - start);
        EventContainerCpp::AddLine(pending, out);
        pending.clear();
        start = i + 1;
    }
    pending.append(bytes + start, length - start);
}

void EventContainer::Clear()
{
    name.clear();
    groupHeader.clear();
    sessionHeader.clear();
    events = EventList();
    inUse = dirty = headersDirty = heldByDispatcher = false;
    id = 0;
    idSeconds = 0;
    idCounter = 0;
    sentCount = 0;
}

void EventContainer::AssignId()
{
    using namespace EventContainerCpp;
    idSeconds = static_cast<uint32_t>(GetAnalyticsClockMilliseconds() / 1000);
    idCounter = s_ContainerCounter.fetch_add(1, std::memory_order_relaxed);
    id = static_cast<uint64_t>(idSeconds) * kContainerIdSecondsFactor + idCounter;
}

void EventContainer::Append(const core::string& json, uint32_t flags)
{
    events.lines.push_back(json);
    events.lineFlags.push_back(flags);
    if ((flags & kEventFlagCloseContainer) != 0)
        ++events.closingEventCount;
    if (id == 0)
        AssignId();
    dirty = true;
}

core::string EventContainer::Path() const
{
    return EventContainerCpp::Join(folder, name.c_str());
}

bool EventContainer::Save()
{
    using namespace EventContainerCpp;
    if (name.empty())
    {
        if (id == 0)
            AssignId();
        name = ContainerFolderName(id, HeaderHash(!sessionHeader.empty() ? sessionHeader : events.sessionHeader));
    }
    const core::string path = Path();
    if (!CreateDirectory(path))
        return false;
    bool headersOk = true;
    if (headersDirty)
    {
        headersOk = WriteWhole(Join(path, "s"), sessionHeader);
        if (!groupHeader.empty())
            WriteWhole(Join(path, "g"), groupHeader);
    }
    if (sentCount != 0)
        SaveProgress();
    WriteWhole(Join(path, "c"), Format("%llu", static_cast<unsigned long long>(EventCount())));
    core::string lines;
    if (!events.sessionHeader.empty())
        lines += Format("(s)|%s\n", events.sessionHeader.c_str());
    if (!events.groupHeader.empty())
        lines += Format("(g)|%s\n", events.groupHeader.c_str());
    for (size_t i = 0; i < events.lines.size(); ++i)
    {
        if (events.lineFlags[i] != 0)
            lines += Format("(%u)", events.lineFlags[i]);
        lines += events.lines[i];
        lines += '\n';
    }
    const bool linesOk = WriteWhole(Join(path, "e"), lines);
    if (headersOk || (linesOk && !events.lines.empty()))
        dirty = headersDirty = false;
    return true;
}

bool EventContainer::SaveProgress() const
{
    return EventContainerCpp::WriteWhole(EventContainerCpp::Join(Path(), "p"),
                                         Format("%llu", static_cast<unsigned long long>(sentCount)));
}

bool EventContainer::Load(const core::string& folderName, char* readBuffer, size_t readBufferSize)
{
    using namespace EventContainerCpp;
    Clear();
    id = ContainerIdFromName(folderName);
    idSeconds = static_cast<uint32_t>(id / kContainerIdSecondsFactor);
    idCounter = static_cast<uint16_t>(id % kContainerIdSecondsFactor);
    name = folderName;
    const core::string path = Path();
    const bool eventsRead = ReadEventFile(Join(path, "e"), readBuffer, readBufferSize, events);
    const bool headerRead = ReadWhole(Join(path, "s"), sessionHeader);
    ReadWhole(Join(path, "g"), groupHeader);
    core::string progress;
    ReadWhole(Join(path, "p"), progress);
    // A damaged count never reaches outside the events held.
    sentCount = static_cast<uint64_t>(std::clamp<int64_t>(ParseSigned(progress), 0, static_cast<int64_t>(EventCount())));
    if (!eventsRead && !headerRead)
        return false;
    dirty = headersDirty = false;
    return true;
}

void FinishContainer(const core::string& archiveFolder, const core::string& name)
{
    const core::string path = EventContainerCpp::Join(archiveFolder, name.c_str());
    if (!IsDirectoryCreated(path))
        return;
    EnsureFileExists(EventContainerCpp::Join(path, "d"));
    DeleteIfExists(path, true);
}

std::vector<core::string> ListArchive(const core::string& archiveFolder)
{
    FileNameSet found;
    GetFolderContentsAtPath(archiveFolder.c_str(), kEnumerateSkipSpecialNames, found, FolderContentsNaming::FullPath);
    std::vector<core::string> names;
    for (const core::string& entry : found)
    {
        const size_t slash = entry.rfind('/');
        names.push_back(slash == core::string::npos ? entry : entry.substr(slash + 1));
    }
    std::stable_sort(names.begin(), names.end(), [](const core::string& a, const core::string& b) {
        return ContainerIdFromName(a) < ContainerIdFromName(b);
    });
    names.erase(std::unique(names.begin(), names.end(),
                            [](const core::string& a, const core::string& b) {
                                return ContainerIdFromName(a) == ContainerIdFromName(b);
                            }),
                names.end());
    return names;
}
} // namespace QuarnEngine::Analytics
