// Moving files into the download cache and creating its folders.
#include "Runtime/LogSink/LogCapture.h"
#include "Runtime/Misc/CachingUtilities.h"
#include "Runtime/FileUtilities/FileUtilities.h"
#include "Tests/TestFolders.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <unistd.h>

namespace CachingUtilitiesTestsLocal
{
// Each test works in a fresh folder of its own, removed with its contents afterwards, so a file
// exists there only if the test made it. Path turns a short name into a path below that folder,
// and Write and Read set up and check real files. The log is captured for the fixture's whole
// life, so a test can show that a success was silent or a failure was reported.
class CachingUtilitiesTest : public testing::Test
{
protected:
    void SetUp() override
    {
        std::string pattern = TestFolders::TemporaryFolder() + "/quarn-cache-test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_Root = pattern;
    }
    void TearDown() override { DeleteIfExists(m_Root.c_str(), true); }
    std::string Path(const char* name) const { return m_Root + "/" + name; }
    static void Write(const std::string& path, const char* text) { std::ofstream(path) << text; }
    static std::string Read(const std::string& path)
    {
        std::ifstream in(path);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    std::string m_Root;
    LogCapture m_Log;
};
} // namespace CachingUtilitiesTestsLocal

using CachingUtilitiesTestsLocal::CachingUtilitiesTest;

TEST_F(CachingUtilitiesTest, MoveReplacesAnExistingDestinationAndCreatesItsFolder)
{
    Write(Path("new"), "fresh");
    EXPECT_TRUE(MoveCacheFile(Path("new").c_str(), Path("a/b/entry").c_str()));
    EXPECT_EQ(Read(Path("a/b/entry")), "fresh");
    EXPECT_FALSE(IsFileCreated(Path("new").c_str()));

    Write(Path("newer"), "newer");
    EXPECT_TRUE(MoveCacheFile(Path("newer").c_str(), Path("a/b/entry").c_str()));
    EXPECT_EQ(Read(Path("a/b/entry")), "newer");
    EXPECT_TRUE(m_Log.GetEntries().empty());
}

TEST_F(CachingUtilitiesTest, MoveReportsBothPathsWhenTheSourceIsMissing)
{
    EXPECT_FALSE(MoveCacheFile(Path("missing").c_str(), Path("dest").c_str()));
    // The text stops before the error number, so the check does not depend on its value.
    EXPECT_TRUE(m_Log.HasEntryContaining(("Unable to move cache file '" + Path("missing") + "' to '" + Path("dest") +
                                          "': error code - ")
                                             .c_str()));
}

TEST_F(CachingUtilitiesTest, EnsureDirectoryGivesThePathOrEmptyWhenItCannotBeMade)
{
    EXPECT_STREQ(EnsureDirectoryExists(Path("x/y").c_str()).c_str(), Path("x/y").c_str());
    EXPECT_TRUE(IsDirectoryCreated(Path("x/y").c_str()));
    // A plain file standing where a parent folder is needed makes creation fail whatever the
    // user's permissions.
    Write(Path("file"), "f");
    EXPECT_STREQ(EnsureDirectoryExists(Path("file/sub").c_str()).c_str(), "");
    // The lower bound tells seconds since the Unix epoch from seconds since start-up.
    EXPECT_GT(GetCurrentTimeSeconds(), 1700000000);
}
