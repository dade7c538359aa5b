// A sanitizer fault in a death-test child fails its test, though the child's status and output match what
// the death test expects (which alone would pass it); a death test without a fault, or one whose fault
// the test declared its subject, passes. The suite ChildSanitizerFaultsChild runs only in the child
// processes the test below starts, each with one fault.
#include "Tests/ChildSanitizerFaults.h"
#include "Tests/TestFolders.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <sys/wait.h>

namespace ChildSanitizerFaultsTests
{
constexpr const char* kChildVariable = "QUARN_CHILD_SANITIZER_FAULTS_CHILD";

std::string Fault()
{
    const char* value = getenv(kChildVariable);
    return value != nullptr ? value : "";
}

// Kept out of the optimiser's reach, so each fault happens as written.
volatile int g_Large = 0x7fffffff;
volatile int g_Index = 8;
void* volatile g_Kept = nullptr;

void CommitTheFault(const std::string& fault)
{
    if (fault == "address")
    {
        std::unique_ptr<char[]> block(new char[8]);
        block[g_Index] = 1;
    }
    else if (fault == "undefined")
    {
        g_Large = g_Large + 1;
    }
    else if (fault == "leak")
    {
        g_Kept = new char[64];
        g_Kept = nullptr;
    }
}

TEST(ChildSanitizerFaultsChild, DiesAsTheDeathTestExpects)
{
    const std::string fault = Fault();
    if (fault.empty())
        GTEST_SKIP() << "run in the child processes of ChildSanitizerFaults";
    if (fault == "expected")
    {
        // The death test's own subject: the report it expects fails nothing else.
        const ExpectedChildSanitizerFaults expected;
        EXPECT_DEATH(CommitTheFault("address"), "heap-buffer-overflow");
        return;
    }
    // Each fault's report ends the child with status 1, the status this death test expects; the leak
    // check runs at exit().
    EXPECT_EXIT(
        {
            CommitTheFault(fault);
            std::exit(1);
        },
        testing::ExitedWithCode(1), "");
    EXPECT_DEATH(
        {
            CommitTheFault(fault);
            std::abort();
        },
        "");
}

struct ChildRun
{
    int status = -1;
    std::string output;
};

ChildRun RunChildSuite(const std::string& fault)
{
    const std::string log = TestFolders::ScratchFolder() + "/sanitizer-child-" + fault + ".log";
    const std::string command = std::string(kChildVariable) + "=" + fault + " " +
                                std::filesystem::read_symlink("/proc/self/exe").string() +
                                " --gtest_filter=ChildSanitizerFaultsChild.* > '" + log + "' 2>&1";
    ChildRun run;
    const int status = std::system(command.c_str());
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream in(log);
    run.output.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return run;
}

size_t CountOf(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++count;
    return count;
}

TEST(ChildSanitizerFaults, AFaultInADeathTestChildFailsTheTestWithItsSummaryThoughTheChildDiedAsExpected)
{
#if !defined(QUARN_ADDRESS_SANITIZER)
    GTEST_SKIP() << "the faults are reported only under AddressSanitizer and UndefinedBehaviorSanitizer";
#endif
    if (!Fault().empty())
        GTEST_SKIP() << "the child runs only its own suite";
    struct Case
    {
        const char* fault;
        const char* summary; // empty: the test passes
    };
    const Case cases[] = {
        {"address", "SUMMARY: AddressSanitizer: heap-buffer-overflow"},
        {"undefined", "UndefinedBehaviorSanitizer: signed-integer-overflow at "},
        // The report's summary under AddressSanitizer names it, LeakSanitizer's own check.
        {"leak", "SUMMARY: AddressSanitizer: 64 byte(s) leaked in 1 allocation(s)."},
        {"none", ""},
        {"expected", ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.fault);
        const ChildRun run = RunChildSuite(c.fault);
        const bool faulty = c.summary[0] != '\0';
        EXPECT_EQ(run.status, faulty ? 1 : 0) << run.output;
        EXPECT_EQ(run.output.find("[  FAILED  ] ChildSanitizerFaultsChild.DiesAsTheDeathTestExpects") != std::string::npos,
                  faulty)
            << run.output;
        const std::string failure = "reported a sanitizer fault: ";
        if (!faulty)
        {
            EXPECT_EQ(CountOf(run.output, failure), 0u) << run.output;
            continue;
        }
        // The leak check runs only at exit(), so the aborting child leaks unreported.
        EXPECT_EQ(CountOf(run.output, failure + c.summary), std::string(c.fault) == "leak" ? 1u : 2u) << run.output;
    }
}
} // namespace ChildSanitizerFaultsTests
