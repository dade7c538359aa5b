/*
 * Checks how the bundle, library, caches and documents folders follow from HOME, the XDG variables
 * and the paths given to SetApplicationFolders. Each test first builds a ScopedEnvironment, which
 * makes a private root folder, saves the variables and resets the folders. A test then changes
 * variables or paths before it asks for a folder, and the destructor puts the variables back. The
 * environment and the folders belong to the whole process, so these tests must not run at the same
 * time on several threads.
 */
#include "PlatformDependent/iPhonePlayer/ApplicationFolders.h"

#include "Tests/TestFolders.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <ftw.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace ApplicationFoldersTests
{
// Callback for nftw: a failed remove returns non-zero, which ends the walk.
int RemoveOne(const char* path, const struct stat*, int, FTW*)
{
    return remove(path);
}

// Points HOME and the XDG variables at a private folder for one test and restores them.
class ScopedEnvironment
{
public:
    ScopedEnvironment()
    {
        std::string pattern = TestFolders::TemporaryFolder() + "/quarn-folders-XXXXXX";
        // mkdtemp writes the final name over the X characters, so it needs the string's own
        // writable buffer.
        const char* made = mkdtemp(pattern.data());
        EXPECT_NE(made, nullptr);
        root = made != nullptr ? made : "/tmp";
        // The variables are only saved here; a test sets or unsets the ones it needs afterwards.
        for (const char* name : {"HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
        {
            const char* value = getenv(name);
            // Unset and set-but-empty are kept apart, so that the destructor can restore either
            // state exactly.
            m_Saved.push_back({name, value != nullptr, value != nullptr ? value : ""});
        }
        // Without this, folders left from an earlier test could decide the results of this one.
        ResetApplicationFolders();
    }
    ~ScopedEnvironment()
    {
        for (const Saved& saved : m_Saved)
        {
            if (saved.present)
                setenv(saved.name, saved.value.c_str(), 1);
            else
                unsetenv(saved.name);
        }
        ResetApplicationFolders();
        // FTW_DEPTH visits a folder's contents before the folder itself, which remove needs
        // because it deletes only empty folders. FTW_PHYS keeps the walk from following symbolic
        // links.
        nftw(root.c_str(), &RemoveOne, 16, FTW_DEPTH | FTW_PHYS);
    }
    std::string root;

private:
    struct Saved
    {
        const char* name;
        bool present;
        std::string value;
    };
    std::vector<Saved> m_Saved;
};

bool IsFolder(const std::string& path)
{
    // A missing path makes stat fail and so counts as no folder.
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}
} // namespace ApplicationFoldersTests

using ApplicationFoldersTests::IsFolder;
using ApplicationFoldersTests::ScopedEnvironment;

TEST(ApplicationFolders, DefaultsTheBundleToTheExecutablesFolder)
{
    ScopedEnvironment environment;
    char executable[PATH_MAX];
    // readlink adds no terminator, so one byte is held back for the one written below.
    const ssize_t length = readlink("/proc/self/exe", executable, sizeof(executable) - 1);
    ASSERT_GT(length, 0);
    executable[length] = '\0';
    std::string expected(executable);
    // Cuts from the last slash on: "/opt/app/player" becomes "/opt/app".
    expected.erase(expected.rfind('/'));
    EXPECT_EQ(std::string(ApplicationBundlePath()), expected);
}

TEST(ApplicationFolders, DefaultsLibraryAndCachesToXdgFoldersUnderHome)
{
    struct Case
    {
        bool setXdg;
        const char* library;
        const char* caches;
    };
    const Case cases[] = {
        {false, "/.local/share/quarn3d", "/.cache/quarn3d"},
        {true, "/xdg-data/quarn3d", "/xdg-cache/quarn3d"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.setXdg ? "XDG folders set" : "HOME only");
        // Built inside the loop, so each case gets a new root and reset folders, and the first
        // case's variables are restored before the second starts.
        ScopedEnvironment environment;
        setenv("HOME", environment.root.c_str(), 1);
        if (c.setXdg)
        {
            setenv("XDG_DATA_HOME", (environment.root + "/xdg-data").c_str(), 1);
            setenv("XDG_CACHE_HOME", (environment.root + "/xdg-cache").c_str(), 1);
        }
        else
        {
            unsetenv("XDG_DATA_HOME");
            unsetenv("XDG_CACHE_HOME");
        }
        EXPECT_EQ(std::string(LibraryFolderPath()), environment.root + c.library);
        EXPECT_EQ(std::string(CachesFolderPath()), environment.root + c.caches);
        // Checked after the path calls, since a folder need only exist once its path has been
        // asked for.
        EXPECT_TRUE(IsFolder(environment.root + c.library)); // created with its parents
        EXPECT_TRUE(IsFolder(environment.root + c.caches));
    }
}

TEST(ApplicationFolders, IgnoresRelativeXdgFolders)
{
    ScopedEnvironment environment;
    setenv("HOME", environment.root.c_str(), 1);
    // A relative path and an empty one both count as not set, so the defaults under HOME apply.
    setenv("XDG_DATA_HOME", "relative/data", 1);
    setenv("XDG_CACHE_HOME", "", 1);
    EXPECT_EQ(std::string(LibraryFolderPath()), environment.root + "/.local/share/quarn3d");
    EXPECT_EQ(std::string(CachesFolderPath()), environment.root + "/.cache/quarn3d");
}

TEST(ApplicationFolders, FallsBackToTheBundleWithoutHome)
{
    ScopedEnvironment environment;
    unsetenv("HOME");
    unsetenv("XDG_DATA_HOME");
    unsetenv("XDG_CACHE_HOME");
    ApplicationFolderPaths paths;
    const std::string bundle = environment.root + "/App";
    // With no HOME and no XDG variables, library and caches land under the bundle. Placing it in
    // the private root keeps them out of the executable's folder.
    paths.bundlePath = bundle.c_str();
    SetApplicationFolders(paths);
    EXPECT_EQ(std::string(LibraryFolderPath()), bundle + "/Library");
    EXPECT_EQ(std::string(CachesFolderPath()), bundle + "/Library/Caches");
}

TEST(ApplicationFolders, DocumentsSitInTheLibraryUnlessSetAndExistOnceAskedFor)
{
    ScopedEnvironment environment;
    ApplicationFolderPaths paths;
    const std::string library = environment.root + "/Lib";
    // The structure holds a bare pointer, so the string must live until SetApplicationFolders has
    // been called.
    paths.libraryPath = library.c_str();
    SetApplicationFolders(paths);
    EXPECT_EQ(std::string(DocumentsFolderPath()), library + "/Documents");
    EXPECT_TRUE(IsFolder(library + "/Documents"));

    ApplicationFolderPaths documents;
    const std::string chosen = environment.root + "/deep/Saved";
    documents.documentsPath = chosen.c_str();
    // A documents path that is set is used as it stands, with no "/Documents" added.
    SetApplicationFolders(documents);
    EXPECT_EQ(std::string(DocumentsFolderPath()), chosen);
    EXPECT_TRUE(IsFolder(chosen)); // with its missing parent
}

TEST(ApplicationFolders, KeepsSetFoldersAndTheirTextsStayValid)
{
    ScopedEnvironment environment;
    ApplicationFolderPaths first;
    const std::string library = environment.root + "/Lib";
    first.libraryPath = library.c_str();
    SetApplicationFolders(first);
    const char* libraryText = LibraryFolderPath();
    EXPECT_EQ(std::string(libraryText), library);
    EXPECT_TRUE(IsFolder(library));

    // Unset or empty members keep what was there.
    ApplicationFolderPaths second;
    second.libraryPath = "";
    const std::string caches = environment.root + "/Caches";
    second.cachesPath = caches.c_str();
    SetApplicationFolders(second);
    EXPECT_EQ(std::string(LibraryFolderPath()), library);
    EXPECT_EQ(std::string(CachesFolderPath()), caches);
    // Both sides are char pointers, so this compares addresses and not texts.
    EXPECT_EQ(LibraryFolderPath(), libraryText); // the same buffer for the process's life

    // A path the platform could not hold is ignored.
    ApplicationFolderPaths tooLong;
    // PATH_MAX characters leave no room for the terminator in a buffer of PATH_MAX bytes.
    const std::string huge(PATH_MAX, 'x');
    tooLong.cachesPath = huge.c_str();
    SetApplicationFolders(tooLong);
    EXPECT_EQ(std::string(CachesFolderPath()), caches);
}
