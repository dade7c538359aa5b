// Data files under the persistent data folder: full paths, path parts, the compact text format, line
// splitting, chunked stream reading, and a save cut short that leaves the old file whole.
#include "Libraries/StandardScripts/Files/DataFiles.h"
#include "Libraries/StandardScripts/Tests/ReadCountingStream.h"
#include "PlatformDependent/iPhonePlayer/ApplicationFolders.h"
#include "Runtime/Export/Tests/ScriptAPIFixture.h"
#include "StandIns/ScriptRuntime/File.h"
#include "Tests/TestFolders.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <signal.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace StandardScriptsTests::DataFilesTestsCpp
{
using Ostrevan::DataFiles;
using ScriptAPIFixtures::RaisedBy;
using ScriptRuntime::Ref;

// Runs DataFiles against real files in a scratch folder that the fixture makes, names as the data
// folder and removes again for each test. Relative names passed to the file calls therefore land
// in m_Folder. ReadRaw and WriteRaw reach the same files without DataFiles, so a mistake that its
// writer and reader share still shows. The tests under plain TEST work on their arguments alone
// and need no folder. Errors are checked by the class name of the exception that RaisedBy catches.
Ref<System::String> Text(std::string_view utf8)
{
    return System::String::FromUtf8(utf8);
}

// Null gets a text of its own so that it differs from an empty string: in the path table "README"
// has the extension "<null>", while "dir/" has the file name "".
std::string Utf8(const Ref<System::String>& text)
{
    return text.IsNull() ? std::string("<null>") : text->ToUtf8();
}

std::vector<std::string> Lines(const Ref<System::Array<System::String>>& lines)
{
    std::vector<std::string> result;
    for (int32_t i = 0; i < lines->Length(); ++i)
        result.push_back(Utf8((*lines)[i]));
    return result;
}

// A file that cannot be opened gives an empty string, not an exception, so a missing file shows up
// as a failed comparison in the caller.
std::string ReadRaw(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// The stream is a temporary: it truncates an existing file on opening and is flushed and closed
// when the statement ends, so the next line of a test can already read the bytes.
void WriteRaw(const std::string& path, std::string_view bytes)
{
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}
// Points the persistent data folder (the Documents folder) at a scratch folder for one test.
class DataFilesTest : public testing::Test
{
protected:
    void SetUp() override
    {
        std::string pattern = TestFolders::TemporaryFolder() + "/datafiles-XXXXXX";
        // mkdtemp replaces the X characters inside the buffer it is given, so the folder's name is
        // known only after the call and m_Folder is copied from the pattern afterwards.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_Folder = pattern;
        UseDataFolder(m_Folder.c_str());
    }
    void TearDown() override
    {
        // The setting is reset before the folder goes, so the data folder does not name a deleted
        // directory.
        ResetApplicationFolders();
        std::system(("rm -rf '" + m_Folder + "'").c_str());
    }
    // A test may call this again to switch folders halfway; TearDown resets whichever folder was
    // set last.
    void UseDataFolder(const char* folder)
    {
        ApplicationFolderPaths paths;
        paths.documentsPath = folder;
        SetApplicationFolders(paths);
    }

    std::string m_Folder;
};

// Full paths come out with forward slashes and without a trailing one, whichever slashes went in:
// "saves/slot/" becomes the data folder plus "/saves/slot". A path already under the data folder
// must not get the prefix a second time.
TEST_F(DataFilesTest, GetFullPathPrefixesTheDataFolderWhenPathIsRelative)
{
    struct Case
    {
        std::string path;
        std::string full;
    };
    const Case cases[] = {
        {"saves\\game1.dat", m_Folder + "/saves/game1.dat"},
        {"saves/slot/", m_Folder + "/saves/slot"},
        {"/etc/settings.txt", "/etc/settings.txt"},           // absolute: as it is (a path, not read)
        {"C:\\Games\\save.dat", "C:/Games/save.dat"},         // a drive letter is absolute too
        {m_Folder + "\\levels\\1.lvl", m_Folder + "/levels/1.lvl"}, // already under the folder
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(Utf8(DataFiles::GetFullPath(Text(c.path))), c.full);
    }
    UseDataFolder("/"); // a folder ending in a slash: its slash is not doubled
    EXPECT_EQ(Utf8(DataFiles::GetFullPath(Text("saves\\game1.dat"))), "/saves/game1.dat");
    // A null path raises; it is not taken as an empty relative path.
    EXPECT_EQ(RaisedBy([] { DataFiles::GetFullPath(Ref<System::String>()); }).className,
              "NullReferenceException");
}

// Directory and file name together give the path back unchanged, because the directory keeps its
// closing slash and its mix of separators: "saves\slot1/" plus "game.dat". The root part ends at
// the first slash of either kind, so "/abs/x.txt" has an empty root.
TEST(DataFiles, PathPartsSplitAtEitherSlashWhenBothKindsAppear)
{
    struct Case
    {
        const char* path;
        const char* directory;
        const char* fileName;
        const char* extension; // of the file name
        const char* withoutExtension;
        const char* root;
    };
    const Case cases[] = {
        {"archive.tar.gz", "", "archive.tar.gz", ".gz", "archive.tar", "archive.tar.gz"},
        {"README", "", "README", "<null>", "README", "README"},
        {"saves\\slot1/game.dat", "saves\\slot1/", "game.dat", ".dat", "game", "saves"},
        {"a/b\\c", "a/b/", "c", "<null>", "c", "a"},
        {"/abs/x.txt", "/abs/", "x.txt", ".txt", "x", ""},
        {"dir/", "dir/", "", "<null>", "", "dir"},
        {".hidden", "", ".hidden", ".hidden", "", ".hidden"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(Utf8(DataFiles::GetDirectory(Text(c.path))), c.directory);
        EXPECT_EQ(Utf8(DataFiles::GetFileName(Text(c.path))), c.fileName);
        // GetExtension is given the bare file name. It starts at the last dot and includes it, so
        // "archive.tar.gz" gives ".gz"; a name without a dot gives null. In ".hidden" the whole
        // name is the extension, which leaves nothing for the name without it.
        EXPECT_EQ(Utf8(DataFiles::GetExtension(DataFiles::GetFileName(Text(c.path)))), c.extension);
        EXPECT_EQ(Utf8(DataFiles::GetFileNameWithoutExtension(Text(c.path))), c.withoutExtension);
        EXPECT_EQ(Utf8(DataFiles::GetRootPart(Text(c.path))), c.root);
    }
    EXPECT_EQ(Utf8(DataFiles::NormalizePath(Text("a\\b\\"))), "a/b");
    EXPECT_EQ(Utf8(DataFiles::NormalizePath(Text("a//"))), "a/"); // only one trailing slash goes
}

// The text mixes a letter above seven bits, a character of one 16-bit unit, one that needs a
// surrogate pair, and a zero character, which must not end the text early.
TEST_F(DataFilesTest, TextRoundTripsWhenItHoldsCharactersOutsideSevenBits)
{
    const Ref<System::String> text = System::String::New(u"Br\u00fccke \u6a4b \U0001F309 \u0000end");
    DataFiles::WriteText(Text("notes.txt"), text);
    EXPECT_TRUE(System::String::Equals(DataFiles::ReadText(Text("notes.txt")).Get(), text.Get()));
    // Code units, little-endian, nothing else.
    const std::string raw = ReadRaw(m_Folder + "/notes.txt");
    // Two bytes for each code unit and no more rules out a byte order mark or a length prefix. The
    // surrogate pair counts as two units, so four bytes.
    ASSERT_EQ(raw.size(), size_t(text->GetLength()) * 2);
    // B, r and U+00FC are stored low byte first: 42 00 72 00 FC 00. The explicit length 6 is
    // needed because the literal holds zero bytes.
    EXPECT_EQ(raw.substr(0, 6), std::string("B\0r\0\xfc\0", 6));
}

TEST_F(DataFilesTest, ReadLinesGivesTheSameLinesWhenLinesEndInCarriageReturns)
{
    // Builds the two-byte format by hand by adding a zero high byte to each character, which is
    // right only for ASCII input.
    auto writeUtf16 = [&](const char* name, std::string_view ascii) {
        std::string raw;
        for (char c : ascii)
            raw += std::string{c, '\0'};
        WriteRaw(m_Folder + "/" + name, raw);
    };
    writeUtf16("unix.txt", "one\ntwo\n\nfour\n");
    writeUtf16("windows.txt", "one\r\ntwo\r\n\r\nfour\r\n");
    // Four line breaks give five entries, since the text after the last break counts as a line
    // even when empty. A carriage return with its line feed is one break; counted as two, it would
    // put an extra empty line after "one".
    const std::vector<std::string> expected = {"one", "two", "", "four", ""};
    EXPECT_EQ(Lines(DataFiles::ReadLines(Text("unix.txt"))), expected);
    EXPECT_EQ(Lines(DataFiles::ReadLines(Text("windows.txt"))), expected);

    Ref<System::Array<System::String>> lines = System::Array<System::String>::New(3);
    (*lines)[0] = Text("a");
    (*lines)[1] = Text("\u00e9");
    (*lines)[2] = Text("c");
    DataFiles::WriteLines(Text("lines.txt"), lines);
    // WriteLines puts no break after the last line: with one, ReadLines would return a fourth,
    // empty entry here.
    EXPECT_EQ(Lines(DataFiles::ReadLines(Text("lines.txt"))), (std::vector<std::string>{"a", "\u00e9", "c"}));
}

TEST_F(DataFilesTest, ReadRaisesWhenFileIsOddLengthOrMissing)
{
    // Three bytes do not divide into two-byte units, and ReadText raises instead of dropping the
    // odd one.
    WriteRaw(m_Folder + "/odd.txt", std::string("a\0b", 3));
    EXPECT_EQ(RaisedBy([] { DataFiles::ReadText(Text("odd.txt")); }).className, "ArgumentException");
    EXPECT_EQ(RaisedBy([] { DataFiles::ReadText(Text("missing.txt")); }).className,
              "FileNotFoundException");
    EXPECT_EQ(RaisedBy([] { DataFiles::ReadBytes(Text("no/such/folder.bin")); }).className,
              "DirectoryNotFoundException");
    DataFiles::DeleteFile(Text("missing.txt")); // a missing file is no error
    // Only the file itself may be missing; a missing folder on the way to it still raises, as it
    // does for reading.
    EXPECT_EQ(RaisedBy([] { DataFiles::DeleteFile(Text("no/such/x")); }).className,
              "DirectoryNotFoundException");
}

TEST_F(DataFilesTest, BytesAndDirectoriesGoWhereThePathsSayWhenRelativeOrAbsolute)
{
    // Element 1 keeps the zero of a new array, so the raw comparison also shows that a zero byte
    // in the middle is written.
    Ref<System::Array<uint8_t>> bytes = System::Array<uint8_t>::New(3);
    (*bytes)[0] = 1;
    (*bytes)[2] = 255;
    DataFiles::WriteBytes(Text("a.bin"), bytes);
    EXPECT_TRUE(DataFiles::FileExists(Text("a.bin")));
    EXPECT_EQ(ReadRaw(m_Folder + "/a.bin"), std::string("\x01\x00\xff", 3));
    EXPECT_EQ(DataFiles::ReadBytes(Text("a.bin"))->Length(), 3);
    DataFiles::DeleteFile(Text("a.bin"));
    EXPECT_FALSE(DataFiles::FileExists(Text("a.bin")));

    // Directory operations take the path as given, not under the data folder.
    const std::string nested = m_Folder + "/x/y";
    DataFiles::CreateDirectory(Text(nested));
    EXPECT_TRUE(DataFiles::DirectoryExists(Text(nested)));
    EXPECT_FALSE(DataFiles::FileExists(Text(nested)));
    // The folder exists under the data folder, yet the relative name does not find it, because
    // directory calls add no prefix.
    EXPECT_FALSE(DataFiles::DirectoryExists(Text("x/y")));
    // A folder that still holds another one is refused, so the inner one has to be deleted by
    // itself.
    EXPECT_EQ(RaisedBy([&] { DataFiles::DeleteDirectory(Text(m_Folder + "/x")); }).className, "IOException");
    DataFiles::DeleteDirectory(Text(nested));
    EXPECT_FALSE(DataFiles::DirectoryExists(Text(nested)));
}

TEST_F(DataFilesTest, SaveLeavesTheOldFileWholeWhenCutShort)
{
    const std::string old(1000, 'o');
    WriteRaw(m_Folder + "/save.dat", old);
    const Ref<System::String> fullPath = DataFiles::GetFullPath(Text("save.dat"));
    Ref<System::Array<uint8_t>> bytes = System::Array<uint8_t>::New(64 * 1024);
    std::memset(bytes->Data(), 'n', 64 * 1024);
    // The size limit applies to a whole process, so the save runs in a child and the test process
    // keeps its own limit. Path and bytes are prepared before the fork.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        // The file-size limit stops the write after 4 KB, as a full disk or a kill mid-save would.
        const rlimit limit{4096, 4096};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        // The child must leave through _exit on either path; returning would run the rest of the
        // test, and the tests after it, a second time.
        try
        {
            DataFiles::WriteBytes(fullPath, bytes);
        }
        catch (...)
        {
            ::_exit(3);
        }
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // Passing the limit raises SIGXFSZ, which kills the process by default; where the signal is
    // ignored the write fails instead and the child exits with 3. Exit code 0 would mean that the
    // save was not cut short and the test had shown nothing.
    EXPECT_TRUE(WIFSIGNALED(status) || (WIFEXITED(status) && WEXITSTATUS(status) == 3)) << status;
    const std::string kept = ReadRaw(m_Folder + "/save.dat");
    EXPECT_EQ(kept.size(), old.size());
    EXPECT_TRUE(kept == old);
}

// The copy asks for 1024 bytes at a time and takes the first shorter read as the end. 2047 bytes
// therefore need two reads (1024, 1023), while 2048 need a third that returns 0, because two full
// reads do not yet show the end.
TEST(DataFiles, ReadToEndStopsWhenAReadComesUpShort)
{
    struct Case
    {
        int32_t size;
        std::vector<int32_t> reads;
    };
    const Case cases[] = {{2048, {1024, 1024, 0}}, {2047, {1024, 1023}}, {0, {0}}, {1025, {1024, 1}}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.size);
        Ref<System::Array<uint8_t>> bytes = System::Array<uint8_t>::New(c.size);
        for (int32_t i = 0; i < c.size; ++i)
            (*bytes)[i] = static_cast<uint8_t>(i * 3);
        Ref<ReadCountingStream> source = ScriptRuntime::New<ReadCountingStream>(bytes);
        Ref<System::IO::Stream> copy = DataFiles::ReadToEnd(source);
        EXPECT_EQ(source->m_Reads, c.reads);
        // The copy is handed back rewound, so a caller can read it from the start at once.
        EXPECT_EQ(copy->get_Position(), 0);
        EXPECT_EQ(copy->get_Length(), c.size);
        Ref<System::Array<uint8_t>> back = ScriptRuntime::Cast<System::IO::MemoryStream>(copy)->ToArray();
        EXPECT_EQ(std::memcmp(back->Data(), bytes->Data(), size_t(c.size)), 0);
    }
}

TEST(DataFiles, PackBytesTakesTheLowByteWhenValuesAreWider)
{
    // The first argument becomes the lowest byte: 0x101 gives 01, 2 gives 02, 0x7F03 gives 03 and
    // -1 gives FF, together 0xFF030201, which is negative as a signed 32-bit number.
    EXPECT_EQ(DataFiles::PackBytes(0x101, 2, 0x7F03, -1), static_cast<int32_t>(0xFF030201u));
    EXPECT_EQ(RaisedBy([] { DataFiles::Unsupported(); }).className, "NotImplementedException");
}
} // namespace StandardScriptsTests::DataFilesTestsCpp
