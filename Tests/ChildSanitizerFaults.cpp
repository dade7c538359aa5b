#include "Tests/ChildSanitizerFaults.h"

#include "Tests/TestFolders.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

namespace ChildSanitizerFaultsCpp
{
// "<pid of the test process>:<fault file>", inherited by every process the test process starts.
constexpr const char* kFaultFileVariable = "QUARN_CHILD_SANITIZER_FAULTS";

std::string s_Path;
// How much of the file the test process has read (or passed over as expected).
size_t s_Read = 0;

std::string Contents()
{
    std::ifstream file(s_Path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

void WriteAll(int fd, const char* text, size_t length)
{
    while (length > 0)
    {
        const ssize_t written = write(fd, text, length);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return;
        text += written;
        length -= static_cast<size_t>(written);
    }
}

// Runs inside a sanitizer's report, possibly in a forked child whose other threads are gone: only
// plain system calls, no allocation.
void RecordInChild(const char* summary)
{
    const char* given = getenv(kFaultFileVariable);
    if (given == nullptr)
        return;
    char* path = nullptr;
    const long owner = std::strtol(given, &path, 10);
    if (path == nullptr || *path != ':' || owner == static_cast<long>(getpid()))
        return;
    const int fd = open(path + 1, O_WRONLY | O_APPEND | O_CLOEXEC);
    if (fd < 0)
        return;
    // One write of a line that fits: appends from children at once do not interleave.
    char line[1024];
    const int length = std::snprintf(line, sizeof(line), "%s\n", summary);
    if (length > 0)
        WriteAll(fd, line, std::min(static_cast<size_t>(length), sizeof(line) - 1));
    close(fd);
}

class FaultListener final : public testing::EmptyTestEventListener
{
public:
    void OnTestStart(const testing::TestInfo&) override { s_Read = Contents().size(); }
    void OnTestEnd(const testing::TestInfo&) override
    {
        const std::string contents = Contents();
        size_t begin = s_Read;
        s_Read = contents.size();
        while (begin < contents.size())
        {
            size_t end = contents.find('\n', begin);
            if (end == std::string::npos)
                end = contents.size();
            ADD_FAILURE() << "a child process of this test reported a sanitizer fault: "
                          << contents.substr(begin, end - begin)
                          << "\n(GoogleTest shows a death-test child's output only when its status or pattern do not match)";
            begin = end + 1;
        }
    }
};
} // namespace ChildSanitizerFaultsCpp

#if defined(QUARN_ADDRESS_SANITIZER) || defined(QUARN_THREAD_SANITIZER)
// The sanitizers' hook for the summary line that ends each report (AddressSanitizer, LeakSanitizer,
// ThreadSanitizer); defined here, it replaces the runtime's, which only prints it. g++'s
// UndefinedBehaviorSanitizer prints no summary, so its reports are taken from its own hook below (clang's
// summary of them would count each twice).
extern "C" __attribute__((visibility("default"), used)) void __sanitizer_report_error_summary(const char* summary)
{
    ChildSanitizerFaultsCpp::WriteAll(STDERR_FILENO, summary, std::strlen(summary));
    ChildSanitizerFaultsCpp::WriteAll(STDERR_FILENO, "\n", 1);
    constexpr const char kUndefined[] = "SUMMARY: UndefinedBehaviorSanitizer";
    if (std::strncmp(summary, kUndefined, sizeof(kUndefined) - 1) != 0)
        ChildSanitizerFaultsCpp::RecordInChild(summary);
}
#endif

#if defined(QUARN_ADDRESS_SANITIZER)
// UndefinedBehaviorSanitizer's report monitor: the hook runs for every report it prints, and the report's
// parts are read while it runs.
extern "C" void __ubsan_get_current_report_data(const char** issueKind, const char** message, const char** file,
                                                unsigned* line, unsigned* column, char** address);

extern "C" __attribute__((visibility("default"), used)) void __ubsan_on_report()
{
    const char* issueKind = "";
    const char* message = "";
    const char* file = "";
    unsigned line = 0;
    unsigned column = 0;
    char* address = nullptr;
    __ubsan_get_current_report_data(&issueKind, &message, &file, &line, &column, &address);
    char report[768];
    std::snprintf(report, sizeof(report), "UndefinedBehaviorSanitizer: %s at %s:%u:%u: %s", issueKind, file, line, column,
                  message);
    ChildSanitizerFaultsCpp::RecordInChild(report);
}
#endif

namespace ChildSanitizerFaults
{
void Start()
{
    using namespace ChildSanitizerFaultsCpp;
    if (testing::internal::InDeathTestChild())
        return;
    s_Path = TestFolders::ScratchFolder() + "/child-sanitizer-faults";
    if (FILE* file = std::fopen(s_Path.c_str(), "wb"))
        std::fclose(file);
    else
        fprintf(stderr, "Cannot make the file %s for the faults of child processes\n", s_Path.c_str());
    setenv(kFaultFileVariable, (std::to_string(getpid()) + ":" + s_Path).c_str(), 1);
}

testing::TestEventListener* MakeListener()
{
    return new ChildSanitizerFaultsCpp::FaultListener;
}
} // namespace ChildSanitizerFaults

ExpectedChildSanitizerFaults::~ExpectedChildSanitizerFaults()
{
    if (!ChildSanitizerFaultsCpp::s_Path.empty())
        ChildSanitizerFaultsCpp::s_Read = ChildSanitizerFaultsCpp::Contents().size();
}
