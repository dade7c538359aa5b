#include "Tests/TestFolders.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <system_error>
#include <vector>

namespace TestFoldersCpp
{
// Names the process's folder for its re-executed death-test children.
constexpr const char* kProcessFolderVariable = "QUARN_TEST_PROCESS_FOLDER";

struct ProcessFolders
{
    std::string root;
    std::string temporary; // this process's TMPDIR: the root's "tmp", or in a death-test child its "scratch"
    bool owned = false;
    bool leftovers = false;
};
ProcessFolders s_Folders;

// The temp folder the process was given, as the system's tools read it.
std::string SystemTemporaryFolder()
{
    const char* given = getenv("TMPDIR");
    return given != nullptr && given[0] == '/' ? given : "/tmp";
}

// GoogleTest re-executes the test binary for a death test with this option (before its flags are read).
bool IsDeathTestChild(int argc, char** argv)
{
    constexpr const char kDeathTestOption[] = "--gtest_internal_run_death_test";
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], kDeathTestOption, sizeof(kDeathTestOption) - 1) == 0)
            return true;
    return false;
}

void MakeFolder(const std::string& path)
{
    std::error_code error;
    std::filesystem::create_directories(path, error);
    if (error)
        fprintf(stderr, "Cannot make the test folder %s: %s\n", path.c_str(), error.message().c_str());
}

std::vector<std::string> EntriesOf(const std::string& folder)
{
    std::vector<std::string> names;
    std::error_code error;
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        names.push_back(it->path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// What a test suite left in the temporary folder, named and removed at the suite's end.
class LeftoverListener final : public testing::EmptyTestEventListener
{
public:
    void OnTestSuiteStart(const testing::TestSuite&) override { m_Before = EntriesOf(s_Folders.temporary); }
    void OnTestSuiteEnd(const testing::TestSuite& suite) override
    {
        const std::vector<std::string> now = EntriesOf(s_Folders.temporary);
        std::vector<std::string> left;
        std::set_difference(now.begin(), now.end(), m_Before.begin(), m_Before.end(), std::back_inserter(left));
        if (left.empty())
            return;
        std::string names;
        for (const std::string& name : left)
        {
            names += (names.empty() ? "" : ", ") + name;
            TestFolders::RemoveFolder(s_Folders.temporary + "/" + name);
        }
        fprintf(stderr, "The tests of %s left in the temporary folder %s: %s (each test removes what it makes)\n",
                suite.name(), s_Folders.temporary.c_str(), names.c_str());
        s_Folders.leftovers = true;
    }

private:
    std::vector<std::string> m_Before;
};
} // namespace TestFoldersCpp

namespace TestFolders
{
using namespace TestFoldersCpp;

void EnterTestProcessFolders(int argc, char** argv)
{
    const char* inherited = getenv(kProcessFolderVariable);
    if (IsDeathTestChild(argc, argv) && inherited != nullptr && inherited[0] == '/')
    {
        s_Folders.root = inherited;
        s_Folders.temporary = s_Folders.root + "/scratch";
        setenv("TMPDIR", s_Folders.temporary.c_str(), 1);
        return;
    }
    s_Folders.root = MakeFolderIn(SystemTemporaryFolder(), "quarn-tests");
    if (s_Folders.root.empty())
    {
        fprintf(stderr, "Cannot make the test process's folder in %s\n", SystemTemporaryFolder().c_str());
        std::exit(1);
    }
    s_Folders.owned = true;
    s_Folders.temporary = s_Folders.root + "/tmp";
    const std::string home = s_Folders.root + "/home";
    for (const std::string& folder : {home, s_Folders.temporary, ScratchFolder()})
        MakeFolder(folder);
    // As the system's: the temporary folders open to every user (sticky), so that a test's child that
    // dropped root's rights reaches and uses them.
    namespace fs = std::filesystem;
    std::error_code ignored;
    const fs::perms open = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                           fs::perms::others_read | fs::perms::others_exec;
    fs::permissions(s_Folders.root, open, ignored);
    fs::permissions(home, open, ignored);
    for (const std::string& folder : {s_Folders.temporary, ScratchFolder()})
        fs::permissions(folder, fs::perms::all | fs::perms::sticky_bit, ignored);
    setenv(kProcessFolderVariable, s_Folders.root.c_str(), 1);
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_DATA_HOME", (home + "/.local/share").c_str(), 1);
    setenv("XDG_CACHE_HOME", (home + "/.cache").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);
    setenv("TMPDIR", s_Folders.temporary.c_str(), 1);
}

testing::TestEventListener* MakeLeftoverListener()
{
    return new LeftoverListener();
}

int LeaveTestProcessFolders(int testStatus)
{
    if (!s_Folders.owned)
        return testStatus;
    RemoveFolder(s_Folders.root);
    return s_Folders.leftovers ? 1 : testStatus;
}

std::string TemporaryFolder()
{
    return s_Folders.temporary.empty() ? SystemTemporaryFolder() : s_Folders.temporary;
}

std::string ScratchFolder()
{
    return s_Folders.root.empty() ? SystemTemporaryFolder() : s_Folders.root + "/scratch";
}

std::string MakeFolderIn(const std::string& parent, const char* prefix)
{
    std::string pattern = parent + "/" + prefix + "-XXXXXX";
    return mkdtemp(pattern.data()) != nullptr ? pattern : "";
}

void RemoveFolder(const std::string& path)
{
    namespace fs = std::filesystem;
    std::error_code ignored;
    // A test may leave a folder it made unreadable or unwritable (tests of access errors): each
    // folder is opened up before the walk enters it.
    if (fs::is_directory(fs::symlink_status(path, ignored)))
    {
        fs::permissions(path, fs::perms::owner_all, fs::perm_options::add, ignored);
        std::error_code walk;
        for (fs::recursive_directory_iterator it(path, fs::directory_options::skip_permission_denied, walk), end;
             !walk && it != end; it.increment(walk))
            if (it->is_directory(ignored) && !it->is_symlink(ignored))
                fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
    }
    fs::remove_all(path, ignored);
}
} // namespace TestFolders

ScopedTestFolder::ScopedTestFolder(const char* prefix)
    : m_Path(TestFolders::MakeFolderIn(TestFolders::TemporaryFolder(), prefix))
{
    EXPECT_FALSE(m_Path.empty()) << "cannot make a folder in " << TestFolders::TemporaryFolder();
}

ScopedTestFolder::~ScopedTestFolder()
{
    if (!m_Path.empty())
        TestFolders::RemoveFolder(m_Path);
}
