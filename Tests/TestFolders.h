#pragma once
// The folders a test process writes in. Every test executable (TestMain.cpp) runs in a folder of its
// own, made under the system temp folder before the runtime starts and removed at its end: HOME, the
// XDG data, cache and config folders and TMPDIR point into it, so that no test, and no program a test
// starts, writes into the user's home or leaves anything in the system temp folder. A death-test
// child (re-executed) and the programs a test starts inherit the same folders through the
// environment.
//
// Each test removes what it makes in the temporary folder, also when it fails: after each test suite
// the process names what the suite left there and removes it, and it then ends with status 1.
// What a death-test child makes goes to the scratch folder instead: the child ends with _Exit and
// cannot remove it, and the process removes the scratch folder at its end.
//
// Threads: main thread; EnterTestProcessFolders runs before any other thread starts.
#include <gtest/gtest.h>

#include <string>

namespace TestFolders
{
// Makes the process's folders and points the environment at them; a re-executed death-test child
// (told by its command line) takes its parent's. Before anything reads HOME or TMPDIR.
void EnterTestProcessFolders(int argc, char** argv);
// The listener that names and removes what each test suite left in the temporary folder.
testing::TestEventListener* MakeLeftoverListener();
// Removes the process's folders (unless they are a parent's) and gives the exit status: the tests'
// status, or 1 when a suite left something behind.
int LeaveTestProcessFolders(int testStatus);

// The process's temporary folder (TMPDIR while the tests run) and its scratch folder.
std::string TemporaryFolder();
std::string ScratchFolder();
// A new folder "<prefix>-XXXXXX" in the folder given; empty when it cannot be made.
std::string MakeFolderIn(const std::string& parent, const char* prefix);
// Removes the folder and everything in it, whatever its permissions.
void RemoveFolder(const std::string& path);
} // namespace TestFolders

// A new folder "<prefix>-XXXXXX" in the test process's temporary folder, removed with everything in
// it when the object goes (also when an assertion ends the test early). Its path is empty, and the
// test fails, when it cannot be made.
class ScopedTestFolder
{
public:
    explicit ScopedTestFolder(const char* prefix);
    ~ScopedTestFolder();
    ScopedTestFolder(const ScopedTestFolder&) = delete;
    ScopedTestFolder& operator=(const ScopedTestFolder&) = delete;

    const std::string& Path() const { return m_Path; }
    // The folder joined with a relative name.
    std::string operator/(const std::string& name) const { return m_Path + "/" + name; }

private:
    std::string m_Path;
};
