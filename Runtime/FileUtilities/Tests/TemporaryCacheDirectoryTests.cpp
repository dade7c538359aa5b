/*
 * Runs CreateTemporaryCacheDirectory against throwaway folders and checks the returned path, the
 * folder on disk and what was logged. The three cases are a base that works, a base whose parent
 * does not exist, and an attempt count of zero.
 */
#include "Runtime/FileUtilities/FileUtilities.h"

#include "Runtime/LogSink/LogCapture.h"
#include "Runtime/VirtualFileSystem/Tests/FileSystemTestSupport.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>

TEST(CreateTemporaryCacheDirectory, MakesAnEmptyFolderNamedByAFreshIdentifier)
{
    FileSystemTestSupport::TemporaryFolder folder;
    // The base is a plain string prefix: with the trailing slash the new folder's whole name is
    // the identifier, with "/cache-" the identifier is appended to that text.
    for (const std::string& base : {std::string(folder.Path()) + "/", std::string(folder.Path()) + "/cache-"})
    {
        SCOPED_TRACE(base);
        LogCapture capture;
        const core::string made = CreateTemporaryCacheDirectory(base.c_str(), 100);
        const std::string path = made.c_str();
        // An assertion rather than an expectation, because the loop below takes everything after
        // the base to be the 32 lowercase hex digits.
        ASSERT_EQ(path.size(), base.size() + 32);
        EXPECT_EQ(path.compare(0, base.size(), base), 0);
        for (size_t i = base.size(); i < path.size(); ++i)
            EXPECT_TRUE(isxdigit(static_cast<unsigned char>(path[i])) && !isupper(static_cast<unsigned char>(path[i])));
        EXPECT_TRUE(FileSystemTestSupport::IsFolder(path));
        EXPECT_EQ(capture.GetEntries().size(), 0u);
        EXPECT_NE(CreateTemporaryCacheDirectory(base.c_str(), 1), made); // another identifier each time
    }
}

TEST(CreateTemporaryCacheDirectory, WarnsOnEachFailedTryAndGivesUpAfterTheLast)
{
    FileSystemTestSupport::TemporaryFolder folder;
    LogCapture capture;
    // The parent is absent, so no fresh identifier can help: three attempts give three warnings
    // and an empty result.
    EXPECT_TRUE(CreateTemporaryCacheDirectory((std::string(folder.Path()) + "/missing/parent/").c_str(), 3).empty());
    const dynamic_array<CapturedLogEntry> entries = capture.GetEntries();
    ASSERT_EQ(entries.size(), 3u);
    for (const CapturedLogEntry& entry : entries)
    {
        EXPECT_EQ(entry.type, LogType::Warning);
        EXPECT_NE(std::string(entry.message.c_str()).find("Failed to create temporary cache directory '"),
                  std::string::npos);
        EXPECT_STREQ(entry.file.c_str(), "Runtime/Utilities/FileUtilities.cpp");
        // File and line are compared literally, so they must match what the logged warning
        // carries.
        EXPECT_EQ(entry.line, 390);
    }
}

TEST(CreateTemporaryCacheDirectory, TouchesNothingWhenGivenNoAttempts)
{
    FileSystemTestSupport::TemporaryFolder folder;
    LogCapture capture;
    // The base folder exists here, so only the count of zero keeps a folder from being made.
    EXPECT_TRUE(CreateTemporaryCacheDirectory((std::string(folder.Path()) + "/").c_str(), 0).empty());
    EXPECT_EQ(capture.GetEntries().size(), 0u);
}
