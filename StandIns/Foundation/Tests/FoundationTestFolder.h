#pragma once
// A private temporary folder for one test, with the application's bundle and Library folders inside
// it; removed afterwards with everything in it. The standard user defaults are forgotten on both
// ends, so each test starts as a fresh process would.
#include "PlatformDependent/iPhonePlayer/ApplicationFolders.h"
#include "StandIns/Foundation/UserDefaults.h"
#include "Tests/TestFolders.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <ftw.h>
#include <string>
#include <sys/stat.h>

class FoundationTestFolder
{
public:
    // Death tests re-run the test body in a child process: the parent names its folder in the
    // environment variable kSharedRootVariable, and the child's fixture takes the same folder.
    static constexpr const char* kSharedRootVariable = "QUARN_TEST_SHARED_FOLDER";

    FoundationTestFolder()
    {
        const char* shared = getenv(kSharedRootVariable);
        if (shared != nullptr && shared[0] != '\0')
        {
            m_Root = shared;
            m_Owned = false;
        }
        else
        {
            std::string pattern = TestFolders::TemporaryFolder() + "/quarn-foundation-XXXXXX";
            const char* made = mkdtemp(pattern.data());
            EXPECT_NE(made, nullptr);
            m_Root = made != nullptr ? made : "/tmp";
        }
        m_Bundle = m_Root + "/App";
        m_Library = m_Root + "/Library";
        mkdir(m_Bundle.c_str(), 0700);
        ApplicationFolderPaths paths;
        paths.bundlePath = m_Bundle.c_str();
        paths.libraryPath = m_Library.c_str();
        SetApplicationFolders(paths);
        ResetStandardUserDefaults();
    }
    ~FoundationTestFolder()
    {
        ResetStandardUserDefaults();
        ResetApplicationFolders();
        if (m_Owned)
            nftw(m_Root.c_str(), &RemoveOne, 16, FTW_DEPTH | FTW_PHYS);
    }

    // Makes death-test children of this test use this folder.
    void ShareWithChildProcesses() const { setenv(kSharedRootVariable, m_Root.c_str(), 1); }
    static void StopSharing() { unsetenv(kSharedRootVariable); }
    FoundationTestFolder(const FoundationTestFolder&) = delete;
    FoundationTestFolder& operator=(const FoundationTestFolder&) = delete;

    const std::string& Root() const { return m_Root; }
    const std::string& Bundle() const { return m_Bundle; }
    const std::string& Library() const { return m_Library; }

    // Writes a file below the root (folders made as needed); the path is relative to the root.
    std::string Write(const std::string& relative, const std::string& contents) const
    {
        const std::string path = m_Root + "/" + relative;
        for (size_t slash = path.find('/', m_Root.size() + 1); slash != std::string::npos; slash = path.find('/', slash + 1))
            mkdir(path.substr(0, slash).c_str(), 0700);
        FILE* file = fopen(path.c_str(), "wb");
        EXPECT_NE(file, nullptr) << path;
        if (file != nullptr)
        {
            fwrite(contents.data(), 1, contents.size(), file);
            fclose(file);
        }
        return path;
    }

    static std::string Read(const std::string& path)
    {
        std::string contents;
        FILE* file = fopen(path.c_str(), "rb");
        if (file == nullptr)
            return "<missing>";
        char buffer[4096];
        size_t n;
        while ((n = fread(buffer, 1, sizeof(buffer), file)) > 0)
            contents.append(buffer, n);
        fclose(file);
        return contents;
    }

    // Names in a folder that start with the prefix (temporary files left behind).
    static int CountFilesStartingWith(const std::string& folder, const std::string& prefix);

private:
    static int RemoveOne(const char* path, const struct stat*, int, FTW*) { return remove(path); }

    std::string m_Root;
    std::string m_Bundle;
    std::string m_Library;
    bool m_Owned = true;
};

#include <dirent.h>

inline int FoundationTestFolder::CountFilesStartingWith(const std::string& folder, const std::string& prefix)
{
    int count = 0;
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr)
        return 0;
    while (const dirent* item = readdir(dir))
    {
        if (std::string(item->d_name).rfind(prefix, 0) == 0)
            ++count;
    }
    closedir(dir);
    return count;
}
