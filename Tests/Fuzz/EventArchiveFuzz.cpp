// An analytics archive container folder from outside (its "e", "s", "g" and "p" files, each a sized
// block of the input) loaded with the 2048-byte read buffer, and the event-line splitter fed the
// same bytes in chunks of the input's choosing. Checks that nothing crashes or reads outside the
// bytes; that every event has its flags and the closing count matches them; that the uploaded count
// never exceeds the events; that no line holds a line feed; that the split does not depend on the
// chunking; and that the folder-name readers answer for any name.
#include "Modules/QuarnAnalytics/Dispatcher/EventContainer.h"
#include "Tests/Fuzz/FuzzSupport.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <sys/stat.h>

namespace EventArchiveFuzz
{
// The target's own folder in the temp folder, removed with what the inputs wrote when the process ends
// (one run after another would otherwise leave a folder each).
class TempFolder
{
public:
    TempFolder()
    {
        const char* base = getenv("TMPDIR");
        std::string pattern = std::string(base != nullptr && base[0] != '\0' ? base : "/tmp") + "/quarn-archive-fuzz-XXXXXX";
        if (mkdtemp(pattern.data()) != nullptr)
            m_Path = pattern;
    }
    ~TempFolder()
    {
        std::error_code ignored; // nothing is left to tell at exit
        if (!m_Path.empty())
            std::filesystem::remove_all(m_Path, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    // Empty when no folder could be made.
    const std::string& Path() const { return m_Path; }

private:
    std::string m_Path;
};

const std::string& ArchiveFolder()
{
    static const TempFolder folder;
    return folder.Path();
}

void WriteFile(const std::string& path, const std::string& bytes, bool present)
{
    if (!present)
    {
        remove(path.c_str());
        return;
    }
    FILE* file = fopen(path.c_str(), "wb");
    if (file == nullptr)
        return;
    fwrite(bytes.data(), 1, bytes.size(), file);
    fclose(file);
}

bool SameLists(const QuarnEngine::Analytics::EventList& a, const QuarnEngine::Analytics::EventList& b)
{
    return a.lines == b.lines && a.lineFlags == b.lineFlags && a.sessionHeader == b.sessionHeader &&
           a.groupHeader == b.groupHeader && a.closingEventCount == b.closingEventCount;
}
} // namespace EventArchiveFuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace EventArchiveFuzz;
    using namespace QuarnEngine::Analytics;
    FuzzInput input(data, size);
    const uint8_t present = input.Byte();
    const uint32_t chunk = 1 + input.Below(64);
    const std::string name = input.String(40);
    std::string files[4];
    for (std::string& file : files)
        file = input.String(255);
    files[0] += input.Rest();

    FUZZ_CHECK(ContainerHashFromName(name.c_str()) <= 0xFFFFFFFFu);
    (void)ContainerIdFromName(name.c_str());

    EventList whole;
    core::string pending;
    ParseEventLines(files[0].data(), files[0].size(), pending, whole);
    EventList chunked;
    core::string carried;
    for (size_t at = 0; at < files[0].size(); at += chunk)
        ParseEventLines(files[0].data() + at, std::min<size_t>(chunk, files[0].size() - at), carried, chunked);
    FUZZ_CHECK(SameLists(whole, chunked));

    if (ArchiveFolder().empty())
        return 0; // no temp folder to load from
    const std::string folder = ArchiveFolder() + "/170000000000001.0000abcd";
    mkdir(folder.c_str(), 0700);
    const char* names[] = {"e", "s", "g", "p"};
    for (int i = 0; i < 4; ++i)
        WriteFile(folder + "/" + names[i], files[i], (present >> i) & 1);
    char buffer[2048];
    EventContainer container;
    container.folder = ArchiveFolder().c_str();
    const bool loaded = container.Load("170000000000001.0000abcd", buffer, sizeof(buffer));
    FUZZ_CHECK(container.events.lines.size() == container.events.lineFlags.size());
    uint64_t closing = 0;
    for (size_t i = 0; i < container.events.lines.size(); ++i)
    {
        FUZZ_CHECK(container.events.lines[i].find('\n') == core::string::npos);
        closing += (container.events.lineFlags[i] & kEventFlagCloseContainer) != 0 ? 1 : 0;
    }
    FUZZ_CHECK(closing == container.events.closingEventCount);
    FUZZ_CHECK(container.sentCount <= container.EventCount());
    if ((present & 1) != 0 && !files[0].empty())
    {
        FUZZ_CHECK(loaded);
        FUZZ_CHECK(SameLists(container.events, whole));
    }
    FUZZ_CHECK(container.id == 170000000000001u && container.idSeconds == 1700000000u);
    return 0;
}
