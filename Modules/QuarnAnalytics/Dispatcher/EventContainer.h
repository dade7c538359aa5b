#pragma once
// An event container: events that share one session header and one dispatch group, in memory and
// as one folder of the archive. The folder "<id>.<hash>" (the id: seconds at the first event times
// 100000 plus a process counter; the hash: 8 hexadecimal digits of the session header's) holds the
// files "s" (session header), "g" (group header), "p" (events already uploaded), "c" (event count),
// "e" (the event lines) and "d" (the container is being deleted). Each file is rewritten from its
// start without truncation: a container only grows. Cloud worker thread only.
#include "Modules/QuarnAnalytics/Dispatcher/DispatchEventData.h"
#include "Runtime/Core/Containers/String.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace QuarnEngine::Analytics
{
class DataProducer;

// The contents of the "e" file.
struct EventList
{
    core::string sessionHeader;
    core::string groupHeader;
    std::vector<core::string> lines;
    std::vector<uint32_t> lineFlags;
    uint64_t closingEventCount = 0;
};

struct EventContainer
{
    static constexpr uint32_t kHeaderHashSeed = 0x8f37154b;

    core::string folder;
    core::string name;
    DataProducer* producer = nullptr;
    core::string groupHeader;
    core::string sessionHeader;
    EventList events;
    bool inUse = false;
    bool dirty = false;
    bool headersDirty = false;
    bool heldByDispatcher = false;
    uint64_t id = 0;
    uint32_t idSeconds = 0;
    uint16_t idCounter = 0;
    uint64_t sentCount = 0;

    size_t EventCount() const { return events.lines.size(); }
    // Empties everything but the folder and the producer; the slot is free again.
    void Clear();
    // From the analytics clock's seconds and the process-wide counter.
    void AssignId();
    void Append(const core::string& json, uint32_t flags);
    // Writes the folder (naming it first when it has no name); false when its folder cannot be made.
    bool Save();
    // Reads the container of that folder name; false when neither "e" nor "s" could be read.
    bool Load(const core::string& folderName, char* readBuffer, size_t readBufferSize);
    // Rewrites "p" alone.
    bool SaveProgress() const;
    core::string Path() const;
};

// A container id is its first event's seconds times this, plus the process counter.
constexpr uint64_t kContainerIdSecondsFactor = 100000;

uint32_t HeaderHash(const core::string& sessionHeader);
core::string ContainerFolderName(uint64_t id, uint32_t headerHash);
// The decimal number at the start of a folder name (blanks and a "+" skipped; a "-" gives 0).
uint64_t ContainerIdFromName(const core::string& name);
uint64_t ContainerSecondsFromName(const core::string& name);
// The 8 hexadecimal digits after the name's last "."; 0 without them.
uint32_t ContainerHashFromName(const core::string& name);
// Marks the folder deleted ("d") and removes it with everything in it.
void FinishContainer(const core::string& archiveFolder, const core::string& name);
// The archive's folder names, ascending by id, the first of several with one id only.
std::vector<core::string> ListArchive(const core::string& archiveFolder);
// Splits bytes at line feeds into an event list, carrying an unfinished line in `pending`.
void ParseEventLines(const char* bytes, size_t length, core::string& pending, EventList& out);
} // namespace QuarnEngine::Analytics
