// The test process's folders: HOME, the XDG folders and TMPDIR are the process's own; a test suite
// that leaves something in the temporary folder fails the process, which names it and still leaves
// the system temp folder as it found it; what a death-test child makes is no leftover. The suite
// TestProcessFoldersChild runs only in the child processes the tests below start.
#include "Tests/TestFolders.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace TestFoldersTests
{
constexpr const char* kChildVariable = "QUARN_TEST_FOLDERS_CHILD";

std::string Environment(const char* name)
{
    const char* value = getenv(name);
    return value != nullptr ? value : "";
}

bool InChild()
{
    return !Environment(kChildVariable).empty();
}

std::vector<std::string> EntriesOf(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    return names;
}

struct ChildRun
{
    int status = -1;
    std::string output;
};

// This executable's child suite, with the child variable set to what (which the child tests read);
// its output goes through a file in the scratch folder, which the leftover check leaves alone.
ChildRun RunChildSuite(const std::string& what)
{
    const std::string log = TestFolders::ScratchFolder() + "/child-" + what + ".log";
    const std::string command = std::string(kChildVariable) + "=" + what + " " +
                                std::filesystem::read_symlink("/proc/self/exe").string() +
                                " --gtest_filter=TestProcessFoldersChild.* > '" + log + "' 2>&1";
    ChildRun run;
    const int status = std::system(command.c_str());
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream in(log);
    run.output.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return run;
}

TEST(TestProcessFoldersChild, LeavesAFolderInTheTemporaryFolderWhenAsked)
{
    if (!InChild())
        GTEST_SKIP() << "run in the child processes of TestProcessFolders";
    if (Environment(kChildVariable) == "leave")
        EXPECT_FALSE(TestFolders::MakeFolderIn(TestFolders::TemporaryFolder(), "left-behind").empty());
}

TEST(TestProcessFoldersChild, MakesAFolderInADeathTestChildThatEndsWithoutRemovingIt)
{
    if (!InChild())
        GTEST_SKIP() << "run in the child processes of TestProcessFolders";
    EXPECT_EXIT(
        {
            const ScopedTestFolder folder("made-by-a-death-test");
            std::_Exit(folder.Path().empty() ? 2 : 0);
        },
        testing::ExitedWithCode(0), "");
}

TEST(TestProcessFolders, PointsHomeTheXdgFoldersAndTmpdirIntoTheProcesssOwnFolder)
{
    const std::string temporary = TestFolders::TemporaryFolder();
    const std::string root = std::filesystem::path(temporary).parent_path().string();
    EXPECT_EQ(std::filesystem::path(root).filename().string().rfind("quarn-tests-", 0), 0u) << root;
    EXPECT_EQ(Environment("TMPDIR"), temporary);
    EXPECT_EQ(Environment("HOME"), root + "/home");
    EXPECT_EQ(Environment("XDG_DATA_HOME"), root + "/home/.local/share");
    EXPECT_EQ(Environment("XDG_CACHE_HOME"), root + "/home/.cache");
    EXPECT_EQ(Environment("XDG_CONFIG_HOME"), root + "/home/.config");
    EXPECT_TRUE(std::filesystem::is_directory(Environment("HOME")));
    EXPECT_EQ(TestFolders::ScratchFolder(), root + "/scratch");
}

TEST(TestProcessFolders, ASuiteThatLeavesSomethingFailsTheProcessNamingItAndTheTempFolderStaysAsItWas)
{
    if (InChild())
        GTEST_SKIP() << "the child runs only its own suite";
    struct Case
    {
        const char* what;
        int status;
        bool namesTheLeftover;
    };
    const Case cases[] = {
        {"leave", 1, true},
        {"tidy", 0, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The child makes its folders in this process's temporary folder (its TMPDIR).
        const ChildRun run = RunChildSuite(c.what);
        EXPECT_EQ(run.status, c.status) << run.output;
        EXPECT_EQ(run.output.find("The tests of TestProcessFoldersChild left in the temporary folder") !=
                      std::string::npos,
                  c.namesTheLeftover)
            << run.output;
        EXPECT_EQ(run.output.find("left-behind-") != std::string::npos, c.namesTheLeftover) << run.output;
        EXPECT_EQ(run.output.find("made-by-a-death-test"), std::string::npos)
            << "the death test's folder is no leftover";
        EXPECT_TRUE(EntriesOf(TestFolders::TemporaryFolder()).empty()) << "the child removed its folders";
    }
}
} // namespace TestFoldersTests
