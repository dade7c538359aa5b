#pragma once
// Test helpers for file-system tests: a private temporary folder (absolute, from mkdtemp), plain
// POSIX file writers and readers that do not go through the code under test, a scoped file-system
// current directory, a fake handler that claims a path prefix, and a way to run a check without
// root's rights. Header-only; shared by the file-system, utilities and platform tests.
#include "Runtime/Core/Containers/String.h"
#include "Runtime/VirtualFileSystem/CurrentDirectory.h"
#include "Runtime/VirtualFileSystem/FileSystemHandler.h"
#include "Tests/TestFolders.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <ftw.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace FileSystemTestSupport
{
inline int RemoveOne(const char* path, const struct stat*, int, FTW*)
{
    return remove(path);
}

// A fresh folder in the test process's temporary folder for one test, removed with everything in it when
// the test ends.
class TemporaryFolder
{
public:
    TemporaryFolder()
    {
        std::string pattern = TestFolders::TemporaryFolder() + "/quarn-vfs-XXXXXX";
        const char* made = mkdtemp(pattern.data());
        EXPECT_NE(made, nullptr);
        m_Path = made != nullptr ? made : "/tmp/quarn-vfs-missing";
    }
    ~TemporaryFolder()
    {
        chmod(m_Path.c_str(), 0700);
        nftw(m_Path.c_str(), &RemoveOne, 16, FTW_DEPTH | FTW_PHYS);
    }
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    const char* Path() const { return m_Path.c_str(); }
    // The folder joined with a relative name.
    std::string operator/(const char* name) const { return m_Path + "/" + name; }

private:
    std::string m_Path;
};

inline bool WriteWholeFile(const std::string& path, const std::string& contents)
{
    FILE* file = fopen(path.c_str(), "wb");
    if (file == nullptr)
        return false;
    const bool ok = fwrite(contents.data(), 1, contents.size(), file) == contents.size();
    return fclose(file) == 0 && ok;
}

inline std::string ReadWholeFile(const std::string& path)
{
    std::string contents;
    FILE* file = fopen(path.c_str(), "rb");
    if (file == nullptr)
        return "<missing>";
    char buffer[4096];
    size_t count;
    while ((count = fread(buffer, 1, sizeof(buffer), file)) > 0)
        contents.append(buffer, count);
    fclose(file);
    return contents;
}

inline bool PathExists(const std::string& path)
{
    struct stat info;
    return lstat(path.c_str(), &info) == 0;
}

inline bool IsFolder(const std::string& path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Sets the file system's current directory for one scope and puts the old one back.
class ScopedCurrentDirectory
{
public:
    explicit ScopedCurrentDirectory(const char* path) : m_Previous(SetFileSystemCurrentDirectory(path)) {}
    ~ScopedCurrentDirectory() { SetFileSystemCurrentDirectory(m_Previous.c_str()); }
    ScopedCurrentDirectory(const ScopedCurrentDirectory&) = delete;
    ScopedCurrentDirectory& operator=(const ScopedCurrentDirectory&) = delete;

private:
    core::string m_Previous;
};

// Whether check passes in a process without root's rights. CI runs as root, which reads and
// writes everything whatever the permission bits say; the check then runs in a child that drops to
// the "nobody" user (65534) first. Run as another user already, the check runs here.
template <class Check> bool PassesUnprivileged(Check check)
{
    if (geteuid() != 0)
        return check();
    const pid_t child = fork();
    if (child == 0)
    {
        if (setgid(65534) != 0 || setuid(65534) != 0)
            _exit(2);
        _exit(check() ? 0 : 1);
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child)
        return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// A handler that claims every path beginning with its prefix and holds a fixed set of "files".
// It records the last operation it was asked and answers what the test configured.
class FakeHandler : public FileSystemHandler
{
public:
    explicit FakeHandler(const char* prefix, const char* name = "Fake") : m_Prefix(prefix), m_Name(name) {}

    // Files that exist on this handler (full paths).
    void AddFile(const char* path, uint64_t size = 0)
    {
        m_Files.push_back(path);
        m_Sizes.push_back(size);
    }
    bool Holds(const char* path) const
    {
        for (const std::string& file : m_Files)
            if (file == path)
                return true;
        return false;
    }

    std::string lastCall;
    bool answer = false;                  // result of the "first success" operations
    const char* absolutePrefix = nullptr; // paths with this prefix count as absolute
    std::string resolvedPrefix;           // ToAbsolutePath prepends this to relative paths
    bool resolvesRelative = false;
    int openCount = 0;
    int closeCount = 0;

    bool Open(FileEntry& entry, FileOpenMode, uint32_t) override
    {
        ++openCount;
        lastCall = "Open";
        if (answer)
        {
            entry.SetHandler(this);
            entry.SetAccessor(this);
            entry.SetOpenHandle(this);
        }
        return answer;
    }
    bool ReadAt(FileEntry&, uint64_t, uint64_t, void*, uint64_t& bytesRead) override
    {
        bytesRead = 0;
        return false;
    }
    bool Read(FileEntry&, uint64_t, void*, uint64_t& bytesRead) override
    {
        bytesRead = 0;
        return false;
    }
    bool WriteAt(FileEntry&, uint64_t, uint64_t, const void*, uint64_t& written) override
    {
        written = 0;
        return false;
    }
    bool Write(FileEntry&, uint64_t, const void*, uint64_t& written) override
    {
        written = 0;
        return false;
    }
    bool Close(FileEntry& entry) override
    {
        ++closeCount;
        entry.SetOpenHandle(nullptr);
        return true;
    }
    bool Seek(FileEntry&, int64_t, FileSeekOrigin) override { return false; }
    uint64_t GetPosition(FileEntry&) override { return 0; }
    bool SetSize(FileEntry&, uint64_t) override { return false; }
    uint64_t GetSize(FileEntry& entry) override
    {
        lastCall = "GetSize";
        for (size_t i = 0; i < m_Files.size(); ++i)
            if (m_Files[i] == entry.GetPath())
                return m_Sizes[i];
        return 0;
    }

    bool HandlesPath(const char* path) override { return strncmp(path, m_Prefix.c_str(), m_Prefix.size()) == 0; }
    core::string ToAbsolutePath(const char* path) override
    {
        if (resolvedPrefix.empty() || IsAbsolutePath(path))
            return core::string(path);
        return core::string((resolvedPrefix + path).c_str());
    }
    bool IsAbsolutePath(const char* path) override
    {
        return absolutePrefix != nullptr && strncmp(path, absolutePrefix, strlen(absolutePrefix)) == 0;
    }
    void BindEntry(FileEntry& entry) override
    {
        entry.SetHandler(this);
        entry.SetAccessor(this);
    }
    void ReleaseEntry(FileEntry&) override { ++releaseCount; }
    const char* GetName() const override { return m_Name.c_str(); }
    bool IsDirectory(FileEntry&) override
    {
        lastCall = "IsDirectory";
        return answer;
    }
    int64_t GetLastModified(FileEntry&) override
    {
        lastCall = "GetLastModified";
        return 42;
    }
    bool CreateDirectory(FileEntry&) override
    {
        lastCall = "CreateDirectory";
        return answer;
    }
    bool Delete(FileEntry&, bool recursive) override
    {
        lastCall = recursive ? "DeleteRecursive" : "Delete";
        return answer;
    }
    bool GetFileLocation(FileEntry&, core::string&, uint64_t&, uint64_t&) override { return answer; }
    bool Enumerate(const char* path, FileList& list, bool, uint64_t&, uint32_t) override
    {
        lastCall = "Enumerate";
        for (const std::string& file : m_Files)
        {
            FileListEntry& record = list.emplace_back();
            snprintf(record.path, sizeof(record.path), "%s", file.c_str());
        }
        return !m_Files.empty();
    }
    bool Exists(FileEntry& entry) override { return Holds(entry.GetPath()); }
    bool ResolvesRelativePaths(const char*) override { return resolvesRelative; }

    int releaseCount = 0;

private:
    std::string m_Prefix;
    std::string m_Name;
    std::vector<std::string> m_Files;
    std::vector<uint64_t> m_Sizes;
};
} // namespace FileSystemTestSupport
