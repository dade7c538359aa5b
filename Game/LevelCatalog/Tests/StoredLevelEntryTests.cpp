// The player's stored levels: the header's metadata mirrored into the record (missing keys leave fields
// alone), loading, exporting (replacing, refusing names that leave the directory, a failed write leaving
// no companion directory), saving with the thumbnail (renderers keep their flags; a failed write keeps the
// previous file). Downloaded levels: only a ready download loads; a failed read or decode names the entry.
#include "Game/LevelCatalog/DownloadedLevelEntry.h"
#include "Game/LevelCatalog/StoredLevelTexts.h"
#include "Game/LevelCatalog/UserLevelEntry.h"
#include "Game/LevelData/LevelData.h"
#include "Game/LevelData/LevelObjectKey.h"
#include "Game/LevelData/LevelThumbnail.h"
#include "Game/LevelData/ModelFileCodec.h"
#include "Game/Tests/LogCounting.h"
#include "Game/Tests/SimulationSceneFixture.h"
#include "Libraries/FileSystem/Manager/FileSystemManager.h"
#include "ScriptAPI/Core/MeshRenderer.h"
#include "Tests/TestFolders.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <stdlib.h>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace GameTests
{
namespace StoredLevelEntryTests
{
using namespace Brenvik;
using namespace KolvaneProtocolBuffersModel;
using PairList = System::Collections::Generic::List<StringStringPair>;
namespace fs = std::filesystem;

// Exercises stored and downloaded level entries on real files in a temporary folder made for each
// test. Level files are written with the model codec, wrapped in an entry, then loaded, exported
// or saved, and the results are decoded again and compared. The file has to exist when a stored
// entry is made, because its header is read there, and the layout has to be loaded before an
// export can succeed. Failing writes are provoked in forked children, so that reduced rights and
// limits end with the child, whose exit code tells the parent what happened.
Ref<System::String> T(const std::string& text)
{
    return System::String::FromUtf8(text);
}

// Reads byte for byte. A file that cannot be opened gives an empty string, the same as an empty
// file.
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Runs body in a forked child and answers its exit status (-1 when it did not exit normally).
int RunInChild(const std::function<int()>& body)
{
    // The child works on a copy of the process, so what it changes in memory is lost and the exit
    // code is its answer. It leaves through _exit, which skips exit handlers and static
    // destructors and does not write out buffers copied from the parent. The body should catch its
    // exceptions, as one that escaped would carry on into the test runner's code inside the child.
    const pid_t child = fork();
    if (child == 0)
        _exit(body());
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// In a child: file writes past limit bytes fail (EFBIG) instead of ending the process.
void LimitFileSize(rlim_t limit)
{
    std::signal(SIGXFSZ, SIG_IGN);
    // The hard limit is lowered together with the soft one, and an unprivileged process cannot
    // raise it again. This is another reason to do it in a child alone.
    rlimit size{limit, limit};
    setrlimit(RLIMIT_FSIZE, &size);
}

class StoredLevelEntryTest : public SimulationSceneFixture
{
public:
    void SetUp() override
    {
        SimulationSceneFixture::SetUp();
        // mkdtemp writes the final name over the six X, so it needs the string's own writable
        // buffer. A failure here is fatal, and the test body is then not run in a folder that does
        // not exist.
        std::string folder = TestFolders::TemporaryFolder() + "/stored-level-XXXXXX";
        ASSERT_NE(mkdtemp(folder.data()), nullptr);
        m_Folder = folder;
        m_Path = m_Folder + "/bridge.level";
    }
    void TearDown() override
    {
        SimulationSceneFixture::TearDown();
        fs::remove_all(m_Folder);
    }
    // Kept as a list in the given order, because the first of several equal keys matters to the
    // entries.
    static Ref<PairList> Pairs(std::initializer_list<std::pair<const char*, const char*>> pairs)
    {
        Ref<PairList> list = ScriptRuntime::New<PairList>();
        for (const auto& [key, value] : pairs)
            list->Add(StringStringPair{T(key), T(value)});
        return list;
    }
    // Makes a complete level file in memory. The text tells the files of a test apart, so that a
    // loaded layout shows which of them it came from.
    static Ref<System::Array<uint8_t>> LevelBytes(Ref<PairList> metadata, const char* text = "layout")
    {
        Ref<LevelDocumentMessage> layout = ScriptRuntime::New<LevelDocumentMessage>();
        layout->Text = T(text);
        layout->FirstValue = 40.0f;
        Ref<System::Array<uint8_t>> bytes;
        EXPECT_EQ(ModelFileCodec::Serialize(Ref<System::Object>(layout), metadata, ScriptRuntime::Out(bytes)), ModelFileResult::Ok);
        return bytes;
    }
    // Truncates first, so a shorter level written over a longer one leaves no old bytes at the
    // end.
    void WriteLevel(const Ref<System::Array<uint8_t>>& bytes, const std::string& path)
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes->Data()), bytes->Length());
    }
    // Every field starts with a recognisable old value; one that still shows it later was not
    // touched by the header.
    Ref<UserLevelRecord> Record()
    {
        Ref<UserLevelRecord> record = ScriptRuntime::New<UserLevelRecord>(T(m_Path));
        record->title = T("old title");
        record->note = T("old note");
        record->descriptorFirst = T("old theme");
        record->descriptorSecond = T("old author");
        record->descriptorValue = 5;
        return record;
    }
    // Writes the file before the entry is made, since making an entry for a missing file raises.
    Ref<UserLevelEntry> Stored(Ref<PairList> metadata)
    {
        WriteLevel(LevelBytes(metadata), m_Path);
        return ScriptRuntime::New<UserLevelEntry>(Record(), T("user-1"));
    }
    // Keeps a null string apart from an empty one in the comparisons.
    static std::string Field(const Ref<System::String>& text) { return text.IsNull() ? "<null>" : text->ToUtf8(); }
    // The codec's result code is not passed on, so a caller that needs the layout checks it for
    // null first.
    static Ref<LevelDocumentMessage> Decode(const std::string& bytes, Ref<PairList>& metadata)
    {
        Ref<System::Array<uint8_t>> data = System::Array<uint8_t>::New(static_cast<int32_t>(bytes.size()));
        std::copy(bytes.begin(), bytes.end(), data->Data());
        Ref<LevelDocumentMessage> layout;
        ModelFileCodec::Deserialize(data, ScriptRuntime::Out(layout), ScriptRuntime::Out(metadata));
        return layout;
    }
    // Exports go to a directory beside the level file, not to one shared by the whole program.
    std::string ExportPath(const char* name) const { return m_Folder + "/level-files/export/" + name + ".level"; }

    std::string m_Folder;
    std::string m_Path;
};

TEST_F(StoredLevelEntryTest, TheHeadersKeysFillTheirFieldsAndMissingKeysLeaveThemAlone)
{
    struct Case
    {
        const char* name;
        std::vector<std::pair<const char*, const char*>> pairs;
        std::vector<std::string> fields; // title, note, theme, author, budget
    };
    // Of two equal keys the first wins, and a budget that does not parse leaves the 5 alone
    // instead of becoming 0.
    const Case cases[] = {
        {"all keys", {{"title", "T"}, {"note", "N"}, {"theme", "H"}, {"author", "A"}, {"budget", "250"}}, {"T", "N", "H", "A", "250"}},
        {"two keys", {{"note", "N"}, {"budget", "7"}}, {"old title", "N", "old theme", "old author", "7"}},
        {"none", {}, {"old title", "old note", "old theme", "old author", "5"}},
        {"first of equal keys", {{"title", "first"}, {"title", "second"}}, {"first", "old note", "old theme", "old author", "5"}},
        {"budget not a number", {{"budget", "many"}}, {"old title", "old note", "old theme", "old author", "5"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Ref<PairList> metadata = ScriptRuntime::New<PairList>();
        for (const auto& [key, value] : c.pairs)
            metadata->Add(StringStringPair{T(key), T(value)});
        WriteLevel(LevelBytes(metadata), m_Path);
        Ref<UserLevelRecord> record = Record();
        int refreshed = 0;
        // Attached before the entry is made, because making it applies the header and raises the
        // event. It comes once for the whole header, even when there are no keys.
        record->add_Refreshed(System::Action<>::FromLambda([&refreshed] { ++refreshed; }));
        Ref<UserLevelEntry> entry = ScriptRuntime::New<UserLevelEntry>(record, T("user-1"));
        EXPECT_EQ((std::vector<std::string>{Field(record->title), Field(record->note), Field(record->descriptorFirst),
                                            Field(record->descriptorSecond), std::to_string(record->descriptorValue)}),
                  c.fields);
        EXPECT_EQ(refreshed, 1);
        EXPECT_EQ(entry->kind, 0);
        // The source is the file's name without folder and extension: bridge.level gives "bridge".
        // It is held as a plain object, hence the cast.
        EXPECT_EQ(Field(Ref<System::String>(ScriptRuntime::As<System::String>(entry->source.Get()))), "bridge");
    }
}

TEST_F(StoredLevelEntryTest, AnUnreadableHeaderIsLoggedAndLeavesTheMetadataEmpty)
{
    std::ofstream(m_Path) << "not a level file";
    Ref<UserLevelRecord> record = Record();
    Ref<UserLevelEntry> entry = ScriptRuntime::New<UserLevelEntry>(record, T("user-1"));
    // The entry is still made, with an empty list rather than a null one, so the damaged level can
    // be listed with the record's own values.
    EXPECT_EQ(entry->metadata->Count(), 0);
    EXPECT_EQ(Field(record->title), "old title");
    EXPECT_EQ(CountOf(m_Log, LogType::Error), 1);
    int called = 0;
    // Loading fails a second time over the same bytes. The callback stands for success and is not
    // called, and each of the two failures leaves its own message.
    entry->LoadLayout(System::Action<>::FromLambda([&called] { ++called; }));
    EXPECT_EQ(called, 0);
    EXPECT_TRUE(entry->layout.IsNull());
    EXPECT_EQ(CountLogged("Stored level: the header of"), 1);
    EXPECT_EQ(CountLogged("does not decode"), 1);
}

TEST_F(StoredLevelEntryTest, AMissingFileRaisesWhenListedAndIsLoggedWhenLoaded)
{
    try
    {
        ScriptRuntime::New<UserLevelEntry>(Record(), T("user-1"));
        ADD_FAILURE() << "listed without a file";
    }
    catch (const ScriptRuntime::ManagedException& e)
    {
        // Unlike an unreadable header, a missing file stops the entry from being made.
        EXPECT_TRUE(e.Is<System::IO::IOException>());
    }
    Ref<UserLevelEntry> entry = Stored(Pairs({{"title", "T"}}));
    // Removed after the entry was made, so the failure falls into the load, which logs it instead
    // of raising.
    fs::remove(m_Path);
    int called = 0;
    entry->LoadLayout(System::Action<>::FromLambda([&called] { ++called; }));
    EXPECT_EQ(called, 0);
    EXPECT_TRUE(entry->layout.IsNull());
    EXPECT_EQ(CountLogged(("Stored level: reading \"" + m_Path + "\" failed").c_str()), 1);
    EXPECT_EQ(Field(entry->fileRecord->title), "T") << "the entry as it was";
}

TEST_F(StoredLevelEntryTest, LoadingDecodesTheLayoutAndAppliesItsMetadata)
{
    Ref<UserLevelEntry> entry = Stored(Pairs({{"title", "T"}}));
    // Overwritten after the entry read its header. The load has to read the file again, bringing
    // both the new text and the new title.
    WriteLevel(LevelBytes(Pairs({{"title", "changed"}}), "second"), m_Path);
    int called = 0;
    entry->LoadLayout(System::Action<>::FromLambda([&called] { ++called; }));
    EXPECT_EQ(called, 1);
    ASSERT_FALSE(entry->layout.IsNull());
    EXPECT_EQ(Field(entry->layout->Text), "second");
    EXPECT_EQ(Field(entry->fileRecord->title), "changed");
    EXPECT_TRUE(entry->IsModeOpen(2));
    EXPECT_TRUE(entry->IsModeOpen(7));
}

TEST_F(StoredLevelEntryTest, ExportWritesTheLayoutWithTheRecordsMetadataAndASecondExportReplacesIt)
{
    Ref<UserLevelEntry> entry = Stored(Pairs({{"title", "T"}}));
    // The callback may be null when nobody waits for the result.
    entry->LoadLayout(Ref<System::Action<>>());
    ASSERT_TRUE(entry->Export(T("copy")));
    Ref<PairList> metadata;
    ASSERT_FALSE(Decode(ReadFile(ExportPath("copy")), metadata).IsNull());
    Ref<System::String> title;
    EXPECT_TRUE(UserLevelEntry::FindMetadata(metadata, T("title"), ScriptRuntime::Out(title)));
    EXPECT_EQ(Field(title), "T");
    // The source file had one pair; the export writes all five fields of the record: title, note,
    // theme, author and budget.
    EXPECT_EQ(metadata->Count(), 5);

    // Lies in the companion directory, outside its export folder, so its disappearance shows that
    // the whole directory was replaced and not just the exported file.
    std::ofstream(m_Folder + "/level-files/stale.txt") << "left from before";
    // Changed in the record alone, without saving or loading, so the new title in the export can
    // come from nowhere else.
    entry->fileRecord->title = T("renamed");
    ASSERT_TRUE(entry->Export(T("copy")));
    Decode(ReadFile(ExportPath("copy")), metadata);
    UserLevelEntry::FindMetadata(metadata, T("title"), ScriptRuntime::Out(title));
    EXPECT_EQ(Field(title), "renamed");
    EXPECT_FALSE(fs::exists(m_Folder + "/level-files/stale.txt")) << "the companion directory is made anew";
}

TEST_F(StoredLevelEntryTest, ExportRefusesNamesThatLeaveTheExportDirectoryBeforeChangingAnything)
{
    Ref<UserLevelEntry> entry = Stored(Pairs({}));
    entry->LoadLayout(Ref<System::Action<>>());
    // A successful export clears the companion directory, so this file would vanish if a refused
    // name were noticed only after the clearing.
    ASSERT_TRUE(entry->Export(T("kept")));
    // Separators of both styles and the parent directory are refused, and so is a dot inside a
    // name: x.y fails too, although it would stay in the directory.
    for (const char* name : {"a/b", "..", "../escape", "x.y", "a\\b"})
    {
        SCOPED_TRACE(name);
        try
        {
            entry->Export(T(name));
            ADD_FAILURE() << "not refused";
        }
        catch (const ScriptRuntime::ManagedException& e)
        {
            EXPECT_TRUE(e.Is<System::ArgumentException>());
        }
        EXPECT_TRUE(fs::exists(ExportPath("kept"))) << "the earlier export stays";
    }
    // Exporting to a/b would have needed this directory.
    EXPECT_FALSE(fs::exists(m_Folder + "/level-files/export/a"));
    EXPECT_FALSE(fs::exists(m_Folder + "/escape.level"));
}

TEST_F(StoredLevelEntryTest, AFailedExportReturnsFalseAndLeavesNoCompanionDirectory)
{
    Ref<UserLevelEntry> entry = Stored(Pairs({{"title", "T"}}));
    entry->LoadLayout(Ref<System::Action<>>());
    // A folder the process may not write: the companion directory cannot be made. Root writes anywhere,
    // so the child gives root up for the unprivileged user (uid 65534); another user makes the folder
    // read-only.
    ASSERT_EQ(chmod(m_Folder.c_str(), 0755), 0);
    // Found out before the fork, because the way to take away the right to write depends on it.
    const bool root = geteuid() == 0;
    const int denied = RunInChild([&] {
        // The group is given up first: once the user id is changed, the process no longer has the
        // right to change its group. If either step fails the child answers 10, so a test that
        // could not deny writing is not taken for a passed one.
        if (root ? setgid(65534) != 0 || setuid(65534) != 0 : chmod(m_Folder.c_str(), 0555) != 0)
            return 10;
        try
        {
            if (entry->Export(T("copy")))
                return 1;
        }
        catch (...)
        {
            // Export has to report this failure by returning false, so an exception gets a code of
            // its own.
            return 2;
        }
        return fs::exists(m_Folder + "/level-files") ? 3 : 0;
    });
    EXPECT_EQ(denied, 0) << "1: exported, 2: raised, 3: companion directory left, 10: no way to deny writing";
    // A folder made read-only by the child stays so on disk, and the next export as well as the
    // clean-up at the end need to write in it.
    ASSERT_EQ(chmod(m_Folder.c_str(), 0755), 0);
    // The directories can be made but the file cannot be written whole.
    const int tooLarge = RunInChild([&] {
        // A level file is longer than 16 bytes, so the write breaks off after the directories were
        // made, and these have to be removed again.
        LimitFileSize(16);
        try
        {
            if (entry->Export(T("copy")))
                return 1;
        }
        catch (...)
        {
            return 2;
        }
        return fs::exists(m_Folder + "/level-files") ? 3 : 0;
    });
    EXPECT_EQ(tooLarge, 0) << "1: exported, 2: raised, 3: companion directory left";

    // Nothing to package: the layout was never loaded.
    Ref<UserLevelEntry> unloaded = ScriptRuntime::New<UserLevelEntry>(Record(), T("user-2"));
    // The level file is readable, but the entry holds no layout until one is loaded; the export
    // answers false and does not load it by itself.
    EXPECT_FALSE(unloaded->Export(T("copy")));
    EXPECT_FALSE(fs::exists(m_Folder + "/level-files"));
}

// Adds a scene to save from. The renderer list follows the order deck, pier, cable, so index 1 is
// the one switched off. LevelScene appends to the list, so it is called once per test.
class SavedLevelTest : public StoredLevelEntryTest
{
public:
    // A level scene: the level component and three renderers (the middle one off) under one parent, each
    // a level object with its key.
    Ref<QuarnEngine::GameObject> LevelScene()
    {
        Ref<QuarnEngine::GameObject> scene = Make("scene");
        Ref<QuarnEngine::GameObject> level = Make("level", scene);
        Ref<QuarnEngine::GameObject> content = Make("content", level);
        content->AddComponent<LevelData>();
        LevelObjectKey::Attach(content, T("content"));
        for (const char* name : {"deck", "pier", "cable"})
        {
            Ref<QuarnEngine::GameObject> part = Make(name, level);
            LevelObjectKey::Attach(part, T(name));
            m_Renderers.push_back(part->AddComponent<QuarnEngine::MeshRenderer>());
        }
        m_Renderers[1]->set_enabled(false);
        return scene;
    }
    std::vector<Ref<QuarnEngine::MeshRenderer>> m_Renderers;
};

TEST_F(SavedLevelTest, SavingTakesTheScenesLevelObjectsAndEveryRendererKeepsItsFlag)
{
    Ref<UserLevelEntry> entry = Stored(Pairs({{"title", "T"}}));
    entry->LoadLayout(Ref<System::Action<>>());
    // Set in the record after loading, to show that saving writes the record's present values and
    // not the header that was read.
    entry->fileRecord->note = T("saved note");
    entry->SaveWithThumbnail(LevelScene());
    EXPECT_TRUE(m_Renderers[0]->get_enabled());
    EXPECT_FALSE(m_Renderers[1]->get_enabled()) << "off before, off after";
    EXPECT_TRUE(m_Renderers[2]->get_enabled());
    // The thumbnail cannot be framed without an extent. This is logged, and the level is written
    // all the same, as the decoding below shows.
    EXPECT_EQ(CountLogged(LevelThumbnail::kNoExtent), 1) << "renderers without meshes have no extent";

    Ref<PairList> metadata;
    Ref<LevelDocumentMessage> saved = Decode(ReadFile(m_Path), metadata);
    ASSERT_FALSE(saved.IsNull());
    std::vector<std::string> names;
    for (int32_t i = 0; i < saved->Nodes->Count(); ++i)
        names.push_back(Field((*saved->Nodes)[i]->Name));
    // The four objects with a key, in the order they were made. The scene and level objects have
    // none and are left out, while pier is saved although its renderer is off.
    EXPECT_EQ(names, (std::vector<std::string>{"content", "deck", "pier", "cable"}));
    Ref<System::String> note;
    UserLevelEntry::FindMetadata(metadata, T("note"), ScriptRuntime::Out(note));
    EXPECT_EQ(Field(note), "saved note");
    EXPECT_EQ(CountLogged(("bytes to \"" + m_Path + "\"").c_str()), 1);
}

TEST_F(SavedLevelTest, AFailedSaveKeepsThePreviousLevelFile)
{
    Ref<UserLevelEntry> entry = Stored(Pairs({{"title", "T"}}));
    entry->LoadLayout(Ref<System::Action<>>());
    const std::string before = ReadFile(m_Path);
    // The test means something only if the level is longer than the limit; a file of 16 bytes or
    // less could be written whole and nothing would fail.
    ASSERT_GT(before.size(), 16u);
    // Made before the fork, so that the child does nothing but save under the limit.
    Ref<QuarnEngine::GameObject> scene = LevelScene();
    const int result = RunInChild([&] {
        LimitFileSize(16);
        try
        {
            entry->SaveWithThumbnail(scene);
        }
        catch (...)
        {
            return 2;
        }
        return ReadFile(m_Path) == before ? 0 : 1;
    });
    EXPECT_EQ(result, 0) << "1: the previous level was lost, 2: raised";
    // Looked at again from the parent, since the file on disk is shared while the child's memory
    // is not.
    EXPECT_EQ(ReadFile(m_Path), before);
}

TEST_F(StoredLevelEntryTest, ADownloadThatIsNotReadyLogsItsStateAndNeverLoads)
{
    // Leaves out 4, the state the next test uses for a download that is ready.
    for (int32_t state : {0, 1, 2, 3, 5})
    {
        SCOPED_TRACE(state);
        // Cleared for each state, so that the count of one belongs to the present pass.
        m_Log.Clear();
        Ref<DownloadedLevelEntry> entry = ScriptRuntime::New<DownloadedLevelEntry>(
            ScriptRuntime::New<DownloadRecord>(state, T(m_Path), 42, Ref<System::Object>(T("shared"))));
        EXPECT_EQ(Field(entry->id), "42");
        EXPECT_EQ(Field(entry->numberText), "#42");
        int called = 0;
        entry->LoadLayout(System::Action<>::FromLambda([&called] { ++called; }));
        // Gives a load that was wrongly started a few frames to report back before the callback is
        // declared uncalled.
        for (int frame = 0; frame < 5; ++frame)
            RunFrame();
        EXPECT_EQ(called, 0);
        EXPECT_TRUE(entry->layout.IsNull());
        EXPECT_EQ(CountLogged(("state " + std::to_string(state) + ",").c_str()), 1);
    }
}

TEST_F(StoredLevelEntryTest, AReadyDownloadLoadsThroughTheFileStorageAndAFailedReadOrDecodeNamesTheEntry)
{
    // The file storage is a component that gets its start through frames, so several run before
    // the first load.
    Make("files")->AddComponent<OstrevanFiles::FileSystemManager>();
    for (int frame = 0; frame < 20; ++frame)
        RunFrame();
    // The local back end takes a rooted path as it is.
    WriteLevel(LevelBytes(Pairs({}), "downloaded"), m_Folder + "/download-7.level");

    Ref<DownloadedLevelEntry> ready =
        ScriptRuntime::New<DownloadedLevelEntry>(ScriptRuntime::New<DownloadRecord>(4, T(m_Folder + "/download-7.level"), 7, Ref<System::Object>()));
    // Shared by all three downloads: the first raises it to 1, and it has to stay there through
    // the two failures.
    int called = 0;
    ready->LoadLayout(System::Action<>::FromLambda([&called] { ++called; }));
    // The load finishes over later frames. The loop ends with the callback, and the limit of 20
    // makes a load that never answers fail the test instead of hanging it.
    for (int frame = 0; frame < 20 && called == 0; ++frame)
        RunFrame();
    EXPECT_EQ(called, 1);
    ASSERT_FALSE(ready->layout.IsNull());
    EXPECT_EQ(Field(ready->layout->Text), "downloaded");

    Ref<DownloadedLevelEntry> missing =
        ScriptRuntime::New<DownloadedLevelEntry>(ScriptRuntime::New<DownloadRecord>(4, T(m_Folder + "/download-8.level"), 8, Ref<System::Object>()));
    missing->LoadLayout(System::Action<>::FromLambda([&called] { ++called; }));
    // No callback is expected, so all the frames run and a late one would still be noticed.
    for (int frame = 0; frame < 20; ++frame)
        RunFrame();
    EXPECT_EQ(called, 1);
    EXPECT_TRUE(missing->layout.IsNull());
    EXPECT_EQ(CountLogged("Downloaded level \"8\": the file does not read"), 1);

    // This file can be read, so the failure moves on to the decoding. The two messages tell the
    // cases apart, and each names its entry by id.
    std::ofstream(m_Folder + "/download-9.level") << "not a level file";
    Ref<DownloadedLevelEntry> damaged =
        ScriptRuntime::New<DownloadedLevelEntry>(ScriptRuntime::New<DownloadRecord>(4, T(m_Folder + "/download-9.level"), 9, Ref<System::Object>()));
    damaged->LoadLayout(System::Action<>::FromLambda([&called] { ++called; }));
    for (int frame = 0; frame < 20; ++frame)
        RunFrame();
    EXPECT_EQ(called, 1);
    EXPECT_TRUE(damaged->layout.IsNull());
    EXPECT_EQ(CountLogged("Downloaded level \"9\": the file does not decode"), 1);
}
} // namespace StoredLevelEntryTests
} // namespace GameTests
