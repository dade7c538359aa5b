// System.IO.File, Directory, FileStream and Path on a scratch folder: contents round-trip, each
// missing file or folder and each refused access raises the class library's exception (a read-only
// file checked in a child process without root, which the file permissions then bind), and paths split
// as the class library splits them on Unix.
#include "StandIns/ScriptRuntime/Directory.h"
#include "StandIns/ScriptRuntime/File.h"
#include "StandIns/ScriptRuntime/Path.h"

#include "StandIns/ScriptRuntime/Tests/ScriptRuntimeTestSupport.h"

#include "Runtime/LogSink/LogCapture.h"
#include "Tests/TestFolders.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace FileTests
{
using ScriptRuntime::Ref;
using ScriptRuntimeTests::BytesOf;
using ScriptRuntimeTests::RaisedBy;
using ScriptRuntimeTests::TextOf;
using ScriptRuntimeTests::RuntimeTest;
using System::String;
using namespace System::IO;

// Gives each test a scratch folder of its own under the temporary folder, removed again
// afterwards, so that tests can reuse names such as "tree" without meeting each other's files.
class FileTest : public RuntimeTest
{
protected:
    void SetUp() override
    {
        RuntimeTest::SetUp();
        std::string folder = TestFolders::TemporaryFolder() + "/quarn-file-tests-XXXXXX";
        // mkdtemp replaces the six X characters in the string's own buffer, so the real name is
        // known only after the call. m_Root is set after the check and stays empty if no folder
        // could be made.
        ASSERT_NE(mkdtemp(folder.data()), nullptr);
        m_Root = folder;
    }
    void TearDown() override
    {
        std::system(("rm -rf '" + m_Root + "'").c_str());
        RuntimeTest::TearDown();
    }
    // Builds an absolute path as a managed string, so the runtime must already be set up when it
    // is called.
    Ref<String> At(const std::string& relative) const { return String::FromUtf8(m_Root + "/" + relative); }

    // Has no trailing slash; At adds one, and the listing test skips size() + 1 characters to get
    // back to the relative name.
    std::string m_Root;
};

TEST_F(FileTest, ReplacesWholeFilesAndReadsThemBackWhenWritten)
{
    // Creates the missing parent "saves" as well, while the returned DirectoryInfo names only the
    // last folder.
    Ref<DirectoryInfo> made = Directory::CreateDirectory(At("saves/slot1"));
    EXPECT_EQ(made->get_Name()->View(), u"slot1");
    EXPECT_TRUE(Directory::Exists(At("saves")));
    EXPECT_TRUE(Directory::Exists(At("saves/slot1")));
    Directory::CreateDirectory(At("saves/slot1")); // already there: no error

    Ref<String> path = At("saves/slot1/state.bin");
    EXPECT_FALSE(File::Exists(path));
    File::WriteAllBytes(path, BytesOf("first, longer contents"));
    // The second content is shorter on purpose. Writing over the old bytes without cutting the
    // file would leave "second longer contents".
    File::WriteAllBytes(path, BytesOf("second"));
    EXPECT_TRUE(File::Exists(path));
    // A folder is not a file to File::Exists, even though the path exists.
    EXPECT_FALSE(File::Exists(At("saves")));
    EXPECT_EQ(TextOf(File::ReadAllBytes(path)), "second");
    // The u-umlaut lies outside ASCII, so the text survives only if writing and reading use the
    // same encoding.
    File::WriteAllText(path, String::New(u"Br\u00FCcke"));
    EXPECT_EQ(File::ReadAllText(path)->View(), u"Br\u00FCcke");
    File::Delete(path);
    EXPECT_FALSE(File::Exists(path));
    File::Delete(path); // a missing file is no error
    // This form of Delete takes only an empty folder, so the file had to go first.
    Directory::Delete(At("saves/slot1"));
    EXPECT_FALSE(Directory::Exists(At("saves/slot1")));
}

TEST_F(FileTest, RaisesTheClassLibrarysExceptionWhenAFileOrFolderIsMissingOrInTheWay)
{
    // The table needs a plain file, a folder with something in it, and the names "absent" and
    // "none" left uncreated.
    File::WriteAllBytes(At("plain"), BytesOf("x"));
    Directory::CreateDirectory(At("full"));
    File::WriteAllBytes(At("full/inside"), BytesOf("x"));
    // Each call is stored and run later inside RaisedBy, which gives the full name of the
    // exception to compare with the third column.
    struct Case
    {
        const char* name;
        std::function<void()> call;
        const char* exception;
    };
    // Which exception is raised depends on the parent: "absent" lies in an existing folder and
    // gives FileNotFoundException, "none/absent" gives DirectoryNotFoundException. A file in the
    // parent's place counts as a missing folder for a read ("plain/absent"), but creating a folder
    // below it ("plain/sub") raises IOException.
    const Case cases[] = {
        {"read a missing file", [&] { File::ReadAllBytes(At("absent")); }, "System.IO.FileNotFoundException"},
        {"read in a missing folder", [&] { File::ReadAllBytes(At("none/absent")); },
         "System.IO.DirectoryNotFoundException"},
        {"open a missing file", [&] { ScriptRuntime::New<FileStream>(At("absent"), FileMode::Open); },
         "System.IO.FileNotFoundException"},
        {"delete in a missing folder", [&] { File::Delete(At("none/absent")); }, "System.IO.DirectoryNotFoundException"},
        {"read a folder", [&] { File::ReadAllBytes(At("full")); }, "System.UnauthorizedAccessException"},
        {"file as a folder", [&] { File::ReadAllBytes(At("plain/absent")); }, "System.IO.DirectoryNotFoundException"},
        {"delete a missing folder", [&] { Directory::Delete(At("none")); }, "System.IO.DirectoryNotFoundException"},
        {"delete a full folder", [&] { Directory::Delete(At("full")); }, "System.IO.IOException"},
        {"delete a file as folder", [&] { Directory::Delete(At("plain")); }, "System.IO.IOException"},
        {"folder over a file", [&] { Directory::CreateDirectory(At("plain/sub")); }, "System.IO.IOException"},
        {"create an existing file anew", [&] { ScriptRuntime::New<FileStream>(At("plain"), FileMode::CreateNew); },
         "System.IO.IOException"},
        {"empty path", [] { File::ReadAllBytes(String::Empty()); }, "System.ArgumentException"},
        {"null path", [] { File::WriteAllBytes(nullptr, BytesOf("x")); }, "System.ArgumentNullException"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(RaisedBy(c.call), c.exception);
    }
    EXPECT_TRUE(File::Exists(At("plain"))) << "nothing was changed by a refused call";

    LogCapture log; // the atomic write reports the failed step too
    EXPECT_EQ(RaisedBy([&] { File::WriteAllBytes(At("none/new"), BytesOf("x")); }),
              "System.IO.DirectoryNotFoundException");
    // The log entry must carry the path, so a failed write can be traced even where the exception
    // is caught.
    EXPECT_TRUE(log.HasEntryContaining("none/new"));
}

TEST_F(FileTest, FileStreamKeepsToItsModeAndAccessWhenUsed)
{
    Ref<String> path = At("stream.bin");
    Ref<FileStream> created = ScriptRuntime::New<FileStream>(path, FileMode::Create);
    created->Write(BytesOf("hello"), 0, 5);
    // Position 1 of "hello" is the 'e'. The read moves on to 2, and SetLength(3) then cuts the
    // file to "hel", which the append below builds on.
    created->set_Position(1);
    EXPECT_EQ(created->ReadByte(), 'e');
    created->SetLength(3);
    EXPECT_EQ(created->get_Length(), 3);
    created->Close();
    EXPECT_EQ(RaisedBy([&] { created->get_Length(); }), "System.ObjectDisposedException");

    // Append starts at the end of the existing content, here 3, and the byte written there makes
    // "hel!".
    Ref<FileStream> appended = ScriptRuntime::New<FileStream>(path, FileMode::Append, FileAccess::Write);
    EXPECT_EQ(appended->get_Position(), 3);
    appended->WriteByte('!');
    // Position 0 lies before the point where appending began, and an append stream may not go back
    // into the old content.
    EXPECT_EQ(RaisedBy([&] { appended->Seek(0, SeekOrigin::Begin); }), "System.IO.IOException");
    appended->Dispose();
    EXPECT_EQ(TextOf(File::ReadAllBytes(path)), "hel!");

    Ref<FileStream> reading = File::OpenRead(path);
    EXPECT_FALSE(reading->get_CanWrite());
    EXPECT_EQ(RaisedBy([&] { reading->WriteByte(1); }), "System.NotSupportedException");
    // Truncate changes the file and so can't be combined with read access; Append in turn accepts
    // only FileAccess::Write, so ReadWrite is refused too. Both are argument errors, although the
    // file itself exists.
    EXPECT_EQ(RaisedBy([&] { ScriptRuntime::New<FileStream>(path, FileMode::Truncate, FileAccess::Read); }),
              "System.ArgumentException");
    EXPECT_EQ(RaisedBy([&] { ScriptRuntime::New<FileStream>(path, FileMode::Append, FileAccess::ReadWrite); }),
              "System.ArgumentException");
}

// Root may write any file, so the read-only check runs in a child that has given root up.
TEST_F(FileTest, RefusesToWriteAReadOnlyFileWhenNotRoot)
{
    // mkdtemp makes the folder with mode 0700. Opened up, it lets the child's new user reach the
    // files, so that a refusal comes from the modes set below and not from this folder.
    ASSERT_EQ(::chmod(m_Root.c_str(), 0777), 0);
    const std::string path = m_Root + "/locked";
    File::WriteAllBytes(String::FromUtf8(path), BytesOf("kept"));
    // Set only after the content is written. The folder around the file stays writable, so an
    // implementation that replaced the file by a rename, without looking at the file's own mode,
    // would wrongly succeed.
    ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
    const std::string sealedFile = m_Root + "/sealed/entry"; // in a folder nobody may change
    Directory::CreateDirectory(String::FromUtf8(m_Root + "/sealed"));
    File::WriteAllBytes(String::FromUtf8(sealedFile), BytesOf("x"));
    // Removing a file needs write permission on its folder, not on the file, so the folder is what
    // gets sealed, and only once the entry is in it.
    ASSERT_EQ(::chmod((m_Root + "/sealed").c_str(), 0555), 0);

    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child must leave through _exit in every branch. Returning would run the fixture's
    // TearDown a second time and delete the scratch folder while the parent still needs it.
    if (child == 0)
    {
        const uid_t nobody = 65534;
        // The group goes first, because after setuid the process no longer has the right to change
        // it. A process that isn't root skips both calls and runs the checks as it is.
        if (::getuid() == 0 && (::setgid(nobody) != 0 || ::setuid(nobody) != 0))
            ::_exit(77);
        // Each failed check sets its own bit, so an exit status of 5 means that WriteAllBytes (1)
        // and Delete (4) failed. The highest sum is 15, which can't be mistaken for the 77 used
        // above.
        int failures = 0;
        Ref<String> locked = String::FromUtf8(path);
        failures |= RaisedBy([&] { File::WriteAllBytes(locked, BytesOf("lost")); }) ==
                            "System.UnauthorizedAccessException" ? 0 : 1;
        failures |= RaisedBy([&] { ScriptRuntime::New<FileStream>(locked, FileMode::Open, FileAccess::Write); }) ==
                            "System.UnauthorizedAccessException" ? 0 : 2;
        failures |= RaisedBy([&] { File::Delete(String::FromUtf8(sealedFile)); }) ==
                            "System.UnauthorizedAccessException" ? 0 : 4;
        // Reading is still allowed by 0444, and the content shows that neither refused write left
        // anything behind.
        failures |= TextOf(File::ReadAllBytes(locked)) == "kept" ? 0 : 8;
        ::_exit(failures);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // The exit status means something only if the child exited by itself; a child killed by a
    // signal fails here.
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 77)
        GTEST_SKIP() << "could not drop root privileges to the user nobody (uid 65534) in the child process";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "failed checks, as bits: 1 WriteAllBytes, 2 FileStream, 4 Delete, 8 read";
    EXPECT_EQ(TextOf(File::ReadAllBytes(String::FromUtf8(path))), "kept");
    EXPECT_TRUE(File::Exists(String::FromUtf8(sealedFile)));
}

// Works on strings alone and needs no scratch folder, so it is a plain TEST and has to start the
// runtime itself before it makes the first managed string.
TEST(Path, SplitsAndJoinsAsTheClassLibraryDoesOnUnix)
{
    ScriptRuntimeTests::EnsureRuntime();
    struct Case
    {
        const char16_t* path;
        const char16_t* directory; // nullptr: null
        const char16_t* fileName;
        const char16_t* extension;
        const char16_t* withoutExtension;
    };
    // The extension runs from the last dot of the file name: "slot.tar.gz" gives ".gz" and
    // "slot.tar", ".hidden" is all extension, and "name." has an empty one and loses the dot. The
    // root has no parent, so its directory is null, while a bare name gives an empty string. The
    // doubled slash in "a//b" is dropped from the directory.
    const Case cases[] = {
        {u"/saves/slot.dat", u"/saves", u"slot.dat", u".dat", u"slot"},
        {u"slot.tar.gz", u"", u"slot.tar.gz", u".gz", u"slot.tar"},
        {u"/top", u"/", u"top", u"", u"top"},
        {u"/", nullptr, u"", u"", u""},
        {u"a//b", u"a", u"b", u"", u"b"},
        {u"dir/.hidden", u"dir", u".hidden", u".hidden", u""},
        {u"dir.d/name.", u"dir.d", u"name.", u"", u"name"},
        {u"dir/", u"dir", u"", u"", u""},
    };
    for (const Case& c : cases)
    {
        // Narrows each UTF-16 unit to a char for the trace, which keeps the text intact because
        // the paths in the table are ASCII.
        SCOPED_TRACE(std::string(c.path, c.path + std::char_traits<char16_t>::length(c.path)));
        Ref<String> path = String::New(c.path);
        Ref<String> directory = Path::GetDirectoryName(path);
        if (c.directory == nullptr)
            EXPECT_TRUE(directory.IsNull());
        else
            EXPECT_EQ(directory->View(), c.directory);
        EXPECT_EQ(Path::GetFileName(path)->View(), c.fileName);
        EXPECT_EQ(Path::GetExtension(path)->View(), c.extension);
        EXPECT_EQ(Path::GetFileNameWithoutExtension(path)->View(), c.withoutExtension);
    }
    EXPECT_EQ(Path::Combine(String::New(u"a"), String::New(u"b"))->View(), u"a/b");
    // A separator already there is not doubled. In the next two lines a rooted second part
    // replaces the first, and an empty first part adds no slash.
    EXPECT_EQ(Path::Combine(String::New(u"a/"), String::New(u"b"))->View(), u"a/b");
    EXPECT_EQ(Path::Combine(String::New(u"a"), String::New(u"/b"))->View(), u"/b");
    EXPECT_EQ(Path::Combine(String::New(u""), String::New(u"b"))->View(), u"b");
    EXPECT_TRUE(Path::GetFileName(nullptr).IsNull());
    EXPECT_TRUE(Path::IsPathRooted(String::New(u"/a")));
    EXPECT_FALSE(Path::IsPathRooted(String::New(u"a/b")));
    EXPECT_FALSE(Path::IsPathRooted(String::Empty()));
    EXPECT_EQ(RaisedBy([] { Path::Combine(nullptr, String::New(u"b")); }), "System.ArgumentNullException");
    EXPECT_EQ(RaisedBy([] { Path::GetDirectoryName(String::Empty()); }), "System.ArgumentException");
    ScriptRuntime::DrainDeferredReleases();
}
// A whole tree goes at once; a listing names only the files directly in the folder, in name order.
TEST_F(FileTest, DeletesATreeAndListsOnlyTheFilesDirectlyInAFolderWhenAsked)
{
    Directory::CreateDirectory(At("tree/sub/deeper"));
    // "b.sav" is written before "a.sav", so a listing in order of creation would fail the checks
    // below.
    for (const char* name : {"tree/b.sav", "tree/a.sav", "tree/sub/c.sav", "tree/sub/deeper/d.sav"})
        File::WriteAllBytes(At(name), BytesOf("x"));
    Ref<System::Array<String>> files = Directory::GetFiles(At("tree"));
    ASSERT_EQ(files->Length(), 2);
    // The entries are full paths built from the folder that was passed in, not bare names.
    EXPECT_EQ((*files)[0]->ToUtf8(), m_Root + "/tree/a.sav");
    EXPECT_EQ((*files)[1]->ToUtf8(), m_Root + "/tree/b.sav");

    // Even with the recursive flag, Delete refuses a file and raises the same exception as the
    // plain form does.
    EXPECT_EQ(RaisedBy([&] { Directory::Delete(At("tree/a.sav"), true); }), "System.IO.IOException");
    EXPECT_EQ(RaisedBy([&] { Directory::Delete(At("none"), true); }), "System.IO.DirectoryNotFoundException");
    EXPECT_EQ(RaisedBy([&] { Directory::GetFiles(At("none")); }), "System.IO.DirectoryNotFoundException");
    Directory::Delete(At("tree"), true);
    EXPECT_FALSE(Directory::Exists(At("tree")));
    ScriptRuntime::DrainDeferredReleases();
}

// A pattern listing takes matching names only, and with AllDirectories the whole tree, in path order.
TEST_F(FileTest, ListsMatchingFilesOfAFolderOrItsWholeTreeWhenGivenAPattern)
{
    Directory::CreateDirectory(At("tree/sub/deeper"));
    for (const char* name : {"tree/b.sav", "tree/a.txt", "tree/sub/c.sav", "tree/sub/deeper/d.sav"})
        File::WriteAllBytes(At(name), BytesOf("x"));
    struct Case
    {
        const char* pattern;
        SearchOption option;
        std::vector<std::string> expected;
    };
    // "?" stands for exactly one character, so "?.sav" takes b, c and d but not "a.txt". The
    // pattern is matched against the file name alone, since "tree/sub/c.sav" is found without its
    // folders being part of the pattern.
    const Case cases[] = {
        {"*", SearchOption::TopDirectoryOnly, {"tree/a.txt", "tree/b.sav"}},
        {"*.sav", SearchOption::TopDirectoryOnly, {"tree/b.sav"}},
        {"*", SearchOption::AllDirectories, {"tree/a.txt", "tree/b.sav", "tree/sub/c.sav", "tree/sub/deeper/d.sav"}},
        {"?.sav", SearchOption::AllDirectories, {"tree/b.sav", "tree/sub/c.sav", "tree/sub/deeper/d.sav"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pattern);
        Ref<System::Array<String>> files = Directory::GetFiles(At("tree"), String::FromUtf8(c.pattern), c.option);
        std::vector<std::string> names;
        // Cuts off the scratch folder and the slash after it, because its random name can't stand
        // in the table.
        for (int32_t i = 0; i < files->Length(); ++i)
            names.push_back((*files)[i]->ToUtf8().substr(m_Root.size() + 1));
        EXPECT_EQ(names, c.expected);
    }
    EXPECT_EQ(RaisedBy([&] { Directory::GetFiles(At("tree"), nullptr, SearchOption::AllDirectories); }),
              "System.ArgumentNullException");
    ScriptRuntime::DrainDeferredReleases();
}

// A move renames; a missing source or an existing target raises and leaves both files as they were.
TEST_F(FileTest, MovesAFileUnlessTheSourceIsMissingOrTheTargetExists)
{
    File::WriteAllBytes(At("a"), BytesOf("first"));
    File::WriteAllBytes(At("b"), BytesOf("second"));
    // The target exists, so the move must not replace it. The checks below find "second" still in
    // "b" and "first" still in the source when it is moved at last.
    EXPECT_EQ(RaisedBy([&] { File::Move(At("a"), At("b")); }), "System.IO.IOException");
    EXPECT_EQ(RaisedBy([&] { File::Move(At("none"), At("c")); }), "System.IO.FileNotFoundException");
    EXPECT_EQ(TextOf(File::ReadAllBytes(At("b"))), "second");
    File::Move(At("a"), At("c"));
    EXPECT_FALSE(File::Exists(At("a")));
    EXPECT_EQ(TextOf(File::ReadAllBytes(At("c"))), "first");
    ScriptRuntime::DrainDeferredReleases();
}
} // namespace FileTests
