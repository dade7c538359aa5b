// The save game store over a real folder: what each kind of file on disk leads to, the saves that are
// refused, its initialisation in the scene, pause and quit as the engine sends them, the reset, the
// pending image; and the file surviving a process killed at any moment of its saves.
#include "Game/Saves/SaveDataSerializer.h"
#include "Game/Saves/SaveGameStore.h"
#include "Game/Tests/LogCounting.h"
#include "Game/Tests/SaveStoreFixture.h"
#include "Game/Tests/SessionTestScripts.h"
#include "Libraries/LevelModel/Serialization/TessarineSerializer.h"
#include "PlatformDependent/iPhonePlayer/ApplicationFolders.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageData.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/LogSink/LogCapture.h"
#include "ScriptAPI/Core/Application.h"
#include "StandIns/Foundation/AtomicFileWrite.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <signal.h>
#include <stdlib.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace GameTests
{
using namespace KolvaneProtocolBuffersModel;
using Brenvik::ModelFileResult;
using Brenvik::SaveDataSerializer;
using Brenvik::SaveGameStore;
using ScriptRuntime::Out;
using ScriptRuntime::Ref;

namespace SaveGameStoreTests
{
using Raw = std::vector<uint8_t>;

Ref<System::String> S(const std::string& text)
{
    return System::String::FromUtf8(text);
}

// A missing file reads as an empty vector, the same as a file of no bytes, because a stream that
// did not open is at its end at once. Tests that must tell the two apart ask the file system
// instead.
Raw ReadRaw(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return Raw(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Creates the file or cuts an existing one to nothing first, so no tail of a longer earlier file
// remains. The stream is a temporary and closes at the end of the statement, so the bytes can be
// read back as soon as this returns.
void WriteRaw(const std::string& path, const Raw& bytes)
{
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Makes the bytes of a valid file without going through a store. The check is an EXPECT because
// gtest's ASSERT macros return without a value and do not compile in a function that returns one.
Raw FileOf(const Ref<ModelRootMessage>& root)
{
    Ref<System::Array<uint8_t>> bytes;
    EXPECT_EQ(SaveDataSerializer::Serialize(root, Out(bytes)), ModelFileResult::Ok);
    return Raw(bytes->Data(), bytes->Data() + bytes->Length());
}

// The image in the file, or null when it does not read.
Ref<ModelRootMessage> ReadBack(const std::string& path)
{
    const Raw raw = ReadRaw(path);
    Ref<System::Array<uint8_t>> bytes = System::Array<uint8_t>::New(static_cast<int32_t>(raw.size()));
    std::copy(raw.begin(), raw.end(), bytes->Data());
    Ref<ModelRootMessage> root;
    // The result code is dropped on purpose: callers judge by root, which starts null. They check
    // it for null before they look inside, wherever a failed read is a possible outcome of the
    // test.
    SaveDataSerializer::Deserialize(bytes, Out(root));
    return root;
}

// A default image has no levels, so the single named level is what tells this image from a fresh
// one: a count of 0 after a load means the store fell back to the default.
Ref<ModelRootMessage> ImageWithLevel(const char* name)
{
    Ref<ModelRootMessage> root = SaveGameStore::CreateDefault();
    root->Levels->Add(ScriptRuntime::New<LevelProgressMessage>(S(name)));
    return root;
}

class SaveGameStoreTest : public SaveStoreFixture
{
};

TEST_F(SaveGameStoreTest, FileIsProgressSavInThePersistentDataFolder)
{
    ApplicationFolderPaths paths;
    const std::string documents = m_Folder + "/Documents";
    // The paths structure takes a plain character pointer, so documents has to be a named string
    // that lives until the folders are reset below.
    paths.documentsPath = documents.c_str();
    SetApplicationFolders(paths);
    EXPECT_EQ(SaveGameStore::get_DefaultFilePath()->ToUtf8(), QuarnEngine::Application::get_persistentDataPath()->ToUtf8() + "/progress.sav");
    // The first check ties the path to the engine's own property, the second to the literal
    // folder; together they also catch a persistentDataPath that ignores the folder set above.
    EXPECT_EQ(SaveGameStore::get_DefaultFilePath()->ToUtf8(), documents + "/progress.sav");
    ResetApplicationFolders();
}

TEST_F(SaveGameStoreTest, MissingFileGivesADefaultImageWrittenAtOnce)
{
    LogCapture log;
    Ref<SaveGameStore> store = NewStore();
    EXPECT_FALSE(store->get_IsLoaded());
    EXPECT_TRUE(store->Load());
    EXPECT_TRUE(store->get_IsLoaded());
    EXPECT_EQ(CountOf(log, LogType::Error), 0);
    EXPECT_EQ(CountOf(log, LogType::Log), 1);
    // No Save is called here, so a file that reads back can only have been written by Load itself.
    Ref<ModelRootMessage> written = ReadBack(m_Path);
    ASSERT_FALSE(written.IsNull());
    EXPECT_EQ(written->Levels->Count(), 0);
    EXPECT_FALSE(std::filesystem::exists(m_Path + ".unreadable"));
}

TEST_F(SaveGameStoreTest, UnreadableFileIsLoggedWithItsCodeMovedAsideAndReplaced)
{
    const Raw good = FileOf(ImageWithLevel("old"));
    // The start of the body as this test reckons it: the value of the file's first byte plus 4. If
    // that byte were 12 and the file 116 bytes long, the body would start at 16 and the byte
    // flipped below would be 16 + 100 / 2 = 66, well clear of the header and of both ends.
    const size_t headerEnd = 4 + good[0];
    struct Case
    {
        const char* name;
        Raw file;
        int code;
    };
    Raw version3 = good, version5 = good, flipped = good;
    // Each damaged copy differs from the good file in one byte, so the code logged can be put down
    // to that byte. The flip is an XOR because it changes the byte whatever its value, where a
    // fixed value might happen to be there already.
    version3[5] = 3;
    version5[5] = 5;
    flipped[headerEnd + (good.size() - headerEnd) / 2] ^= 0x04;
    const Case cases[] = {{"version 3", version3, 2},
                          // A later version than the model knows is an unsupported version too.
                          {"version 5", version5, 2},
                          {"truncated", Raw(good.begin(), good.end() - 3), 4},
                          {"bad checksum", flipped, 5},
                          {"not a save file", Raw{1, 2, 3}, 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The cases share one path. From the second on, this overwrites the fresh image the
        // previous case left, and the previous case's .unreadable file is still there, so the move
        // aside has to replace an existing file as well.
        WriteRaw(m_Path, c.file);
        LogCapture log;
        Ref<SaveGameStore> store = NewStore();
        EXPECT_TRUE(store->Load());
        EXPECT_TRUE(store->get_IsLoaded());
        EXPECT_TRUE(store->get_SavingEnabled());
        // The closing bracket is part of the text searched for, so code 2 is not found in a
        // message that reports, say, 25.
        const std::string code = "(result " + std::to_string(c.code) + ")";
        bool codeLogged = false;
        for (const CapturedLogEntry& entry : log.GetEntries())
            codeLogged |= entry.type == LogType::Error && std::string(entry.message.c_str()).find(code) != std::string::npos;
        EXPECT_TRUE(codeLogged) << code;
        EXPECT_EQ(CountOf(log, LogType::Warning), 1) << "the move aside";
        EXPECT_EQ(ReadRaw(m_Path + ".unreadable"), c.file) << "the old bytes are kept aside";
        Ref<ModelRootMessage> fresh = ReadBack(m_Path);
        ASSERT_FALSE(fresh.IsNull());
        EXPECT_EQ(fresh->Levels->Count(), 0);
    }
}

// Runs body in a child process that has given up root (so file modes bind it); the child's exit code
// is the number of failed checks.
int RunWithoutRoot(const std::function<int()>& body)
{
    // The child works on a copy of the parent's memory: what body does to a store or a log is lost
    // when it ends, and only the files and the exit code come back. That is why the checks in body
    // are counted as integers; a gtest failure recorded in the child would not reach the parent's
    // results.
    const pid_t child = fork();
    if (child == 0)
    {
        // The group goes first, since a process that has given up its root user may no longer
        // change its group. Exit code 100 marks a child that could not step down, and 200 below
        // one that ended by a signal; both differ from 0, so the caller's check fails.
        if (setgid(65534) != 0 || setuid(65534) != 0)
            _exit(100);
        // _exit skips the exit handlers and stream buffers inherited from the parent, which would
        // otherwise run or be flushed a second time in the child.
        _exit(body());
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 200;
}

TEST_F(SaveGameStoreTest, FileThatCannotBeReadIsRetriedThenMovedAsideOrSavingIsTurnedOff)
{
    // Root is needed twice over: to switch the child to another user, and because the file's mode
    // would not stop a child that stayed root.
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to make a file its child cannot read";
    const Raw old = FileOf(ImageWithLevel("old"));
    for (const bool folderWritable : {true, false})
    {
        SCOPED_TRACE(folderWritable ? "moved aside" : "cannot be moved aside");
        std::filesystem::remove(m_Path + ".unreadable");
        WriteRaw(m_Path, old);
        // Mode 0 shuts out the file's owner too. That matters on the second pass, where the file
        // at this path was created by the first pass's child under the same user number.
        chmod(m_Path.c_str(), 0);
        // Renaming a file asks for write permission on its folder, not on the file. With 0777 the
        // child can therefore move aside a file it cannot read; with 0755 only the folder's owner
        // can, and the move fails.
        chmod(m_Folder.c_str(), folderWritable ? 0777 : 0755);
        Ref<SaveGameStore> store = NewStore();
        const int failures = RunWithoutRoot([&] {
            LogCapture log;
            int failed = 0;
            // In these lines the condition before the question mark is evaluated as a whole, and
            // each line adds 1 when its expectation does not hold. With three attempts, the loop
            // expects two loads that fail and leave the store unloaded, and the call after it
            // expects the third to give up and load a default image.
            for (int attempt = 1; attempt < SaveGameStore::kReadAttempts; ++attempt)
                failed += store->Load() || store->get_IsLoaded() ? 1 : 0;
            failed += store->Load() && store->get_IsLoaded() ? 0 : 1;
            failed += store->get_SavingEnabled() == folderWritable ? 0 : 1;
            failed += store->get_Data()->Levels->Count() == 0 ? 0 : 1;
            // Save has to follow the same rule as the flag: with the old file still in place it
            // refuses, and so cannot replace progress that might be readable later.
            failed += store->Save() == folderWritable ? 0 : 1;
            // Each failed read is logged, and a failed move once more.
            failed += CountOf(log, LogType::Error) == SaveGameStore::kReadAttempts + (folderWritable ? 0 : 1) ? 0 : 1;
            return failed;
        });
        EXPECT_EQ(failures, 0);
        chmod(m_Folder.c_str(), 0700);
        if (folderWritable)
        {
            // The parent is still root, so it can read the old file here and in the other branch
            // although its mode is still 0.
            EXPECT_EQ(ReadRaw(m_Path + ".unreadable"), old);
            ASSERT_FALSE(ReadBack(m_Path).IsNull());
            EXPECT_EQ(ReadBack(m_Path)->Levels->Count(), 0);
        }
        else
        {
            EXPECT_EQ(ReadRaw(m_Path), old) << "what could not be read is never overwritten";
            EXPECT_FALSE(std::filesystem::exists(m_Path + ".unreadable"));
        }
    }
}

TEST_F(SaveGameStoreTest, InitializationTriesAFileThatCannotBeReadOnceAFrame)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to make a file its child cannot read";
    const Raw old = FileOf(ImageWithLevel("old"));
    WriteRaw(m_Path, old);
    chmod(m_Path.c_str(), 0);
    chmod(m_Folder.c_str(), 0777);
    Ref<SaveGameStore> store = NewStore();
    const int failures = RunWithoutRoot([&] {
        LogCapture log;
        int failed = 0;
        // Activated inside the child, so that the reads made by the initialisation run without
        // root as well.
        Activate(store);
        // One read on each frame until the third, which gives up: then the fresh image is in place.
        for (int32_t frame = 1; frame <= SaveGameStore::kReadAttempts + 2; ++frame)
        {
            // Each failed read logs one error, so the error count is the number of reads so far.
            // It is taken before the frame runs: on the first pass only the activation has
            // happened, and at most one read is allowed for it. The store must be loaded exactly
            // when the count reaches the limit. The two frames beyond the limit would show a
            // further read.
            const int32_t attempts = CountOf(log, LogType::Error);
            failed += attempts <= frame ? 0 : 1;
            failed += store->get_IsLoaded() == (attempts == SaveGameStore::kReadAttempts) ? 0 : 1;
            RunFrame();
        }
        failed += CountOf(log, LogType::Error) == SaveGameStore::kReadAttempts ? 0 : 1;
        // The status is 2 here as after a good read in the next test, so it does not tell a
        // fallback image from one that came from the file.
        failed += store->get_Status() == 2 ? 0 : 1;
        return failed;
    });
    EXPECT_EQ(failures, 0);
    EXPECT_EQ(ReadRaw(m_Path + ".unreadable"), old);
}

TEST_F(SaveGameStoreTest, InitializationRunsTheStartupProcessToItsEndBeforeReadingTheFile)
{
    WriteRaw(m_Path, FileOf(ImageWithLevel("old")));
    Ref<ReleasedProcess> startup = Make("start-up")->AddComponent<ReleasedProcess>();
    Ref<SaveGameStore> store = NewStore();
    store->startup = startup;
    Activate(store);
    // The process is held back for three frames. During them the store already offers an image,
    // but an empty one, although the file on disk has a level.
    for (int frame = 0; frame < 3; ++frame)
        RunFrame();
    EXPECT_EQ(startup->runs, 1) << "the store starts the process";
    EXPECT_FALSE(store->get_IsLoaded());
    EXPECT_EQ(store->get_Data()->Levels->Count(), 0);
    startup->released = true;
    // Waits for the load with a limit instead of a fixed number of frames, so the test does not
    // depend on the exact frame, yet ends if the load never comes.
    for (int frame = 0; frame < 3 && !store->get_IsLoaded(); ++frame)
        RunFrame();
    ASSERT_TRUE(store->get_IsLoaded());
    EXPECT_EQ(store->get_Status(), 2);
    ASSERT_EQ(store->get_Data()->Levels->Count(), 1);
    EXPECT_EQ((*store->get_Data()->Levels)[0]->Name->ToUtf8(), "old");
    EXPECT_EQ(startup->runs, 1);
}

// As the player's shell and shut-down send them: to the game object, by name, with the pause's value.
void SendEngineMessage(const Ref<SaveGameStore>& store, const MessageIdentifier& message, bool value)
{
    MessageData data;
    // The value is packed with the parameter type that the message itself declares, as the
    // dispatch expects. Going through the native game object tests that the store's handlers are
    // found by message, which the later tests skip by calling the handlers directly.
    data.SetData(value, message.parameterType);
    static_cast<::GameObject*>(store->get_gameObject()->GetCachedPtr())->SendMessageAny(message, data);
}

TEST_F(SaveGameStoreTest, EnginePauseAndQuitMessagesSaveBeforeTheyReturn)
{
    Ref<SaveGameStore> store = NewStore();
    Activate(store);
    for (int frame = 0; frame < 3 && !store->get_IsLoaded(); ++frame)
        RunFrame();
    ASSERT_TRUE(store->get_IsLoaded());
    // This reference is kept across the pause and the quit. The level added through it after the
    // pause has to appear in the file at the quit, so the store must go on using the same image
    // object after a save.
    Ref<ModelRootMessage> data = store->get_Data();
    data->Levels->Add(ScriptRuntime::New<LevelProgressMessage>(S("before the pause")));
    SendEngineMessage(store, kOnApplicationPause, true);
    ASSERT_FALSE(ReadBack(m_Path).IsNull());
    EXPECT_EQ(ReadBack(m_Path)->Levels->Count(), 1);
    data->Levels->Add(ScriptRuntime::New<LevelProgressMessage>(S("after resuming")));
    SendEngineMessage(store, kOnApplicationPause, false);
    EXPECT_EQ(ReadBack(m_Path)->Levels->Count(), 1) << "resuming writes nothing";
    SendEngineMessage(store, kOnApplicationQuit, false);
    EXPECT_EQ(ReadBack(m_Path)->Levels->Count(), 2);
    EXPECT_FALSE(store->get_SavingEnabled());
}

TEST_F(SaveGameStoreTest, PauseBeforeLoadingRaisesItsEventButWritesNothing)
{
    Ref<SaveGameStore> store = NewStore();
    int raised = 0;
    store->add_BeforePauseSave(System::Action<>::FromLambda([&] { ++raised; }));
    // The store was never loaded, so its image is still the default; writing it could replace a
    // player's real file with an empty one. The event is raised all the same.
    store->OnApplicationPause(true);
    EXPECT_EQ(raised, 1);
    EXPECT_FALSE(store->Save());
    EXPECT_FALSE(std::filesystem::exists(m_Path));
    store->OnApplicationPause(false);
    EXPECT_EQ(raised, 1) << "resuming only logs";
}

TEST_F(SaveGameStoreTest, PauseAndQuitSaveWhatTheirHandlersWroteAndNothingIsWrittenAfterTheQuit)
{
    Ref<SaveGameStore> store = NewStore();
    ASSERT_TRUE(store->Load());
    // The handlers change the image while the event is being raised. Their changes can reach the
    // file only if the store raises the event first and serializes afterwards.
    store->add_BeforePauseSave(System::Action<>::FromLambda([&] { store->get_Data()->Levels->Add(ScriptRuntime::New<LevelProgressMessage>(S("paused"))); }));
    store->add_BeforeQuitSave(System::Action<>::FromLambda([&] { store->get_Data()->Flag = true; }));
    store->OnApplicationPause(true);
    ASSERT_FALSE(ReadBack(m_Path).IsNull());
    EXPECT_EQ(ReadBack(m_Path)->Levels->Count(), 1);
    store->OnApplicationQuit();
    EXPECT_TRUE(ReadBack(m_Path)->Flag);
    // Empties the image in memory, so that a save slipping through after the quit would show as a
    // count of 0 in the file.
    store->get_Data()->Levels->Clear();
    EXPECT_FALSE(store->Save());
    EXPECT_EQ(ReadBack(m_Path)->Levels->Count(), 1) << "a save after the quit writes nothing";
}

TEST_F(SaveGameStoreTest, OfTwoSavesTheLaterImageWins)
{
    Ref<SaveGameStore> store = NewStore();
    ASSERT_TRUE(store->Load());
    store->get_Data()->Flag = true;
    ASSERT_TRUE(store->Save());
    // The second image turns the flag back off and adds a level, so a file that kept the first
    // image or mixed the two would fail one of the checks.
    store->get_Data()->Flag = false;
    store->get_Data()->Levels->Add(ScriptRuntime::New<LevelProgressMessage>(S("later")));
    ASSERT_TRUE(store->Save());
    Ref<ModelRootMessage> file = ReadBack(m_Path);
    EXPECT_FALSE(file->Flag);
    EXPECT_EQ(file->Levels->Count(), 1);
}

TEST_F(SaveGameStoreTest, ResetProgressKeepsTheSettingsAndClearsTheProgress)
{
    Ref<SaveGameStore> store = NewStore();
    ASSERT_TRUE(store->Load());
    Ref<ModelRootMessage> data = store->get_Data();
    // Taken before the reset to compare the list's identity at the end: code that holds the list
    // must see it emptied, not be left with a detached copy.
    Ref<System::Collections::Generic::List<LevelProgressMessage>> levels = data->Levels;
    data->Levels->Add(ScriptRuntime::New<LevelProgressMessage>(S("done")));
    data->NamedFlags->Add(ScriptRuntime::New<NamedFlagMessage>(S("group")));
    Ref<NamedOptionMessage> option = ScriptRuntime::New<NamedOptionMessage>();
    option->Name = S("seen");
    data->NamedOptions->Add(option);
    data->Statistics->Count3 = 4;
    // Quarters and halves are exact in binary floating point, so these values can be compared with
    // EXPECT_EQ after a trip through the file.
    data->Settings->Factor1 = 0.25f;
    data->Settings->Factor3 = 0.5f;
    data->Settings->Text1 = S("low");
    data->Flag = true;
    int notified = 0;
    store->AddChangeListener(Ostrevan::ChangeCallback::FromLambda([&](Ostrevan::IChangeSource*) {
        ++notified;
        EXPECT_EQ(ReadBack(m_Path)->Levels->Count(), 0) << "saved before the listeners hear of it";
    }));
    store->ResetProgress();
    EXPECT_EQ(notified, 1);
    // The same checks run on the image in memory and on the one read back. The settings were not
    // saved after they were changed, so finding them in the file shows that the reset wrote them.
    for (const Ref<ModelRootMessage>& image : {store->get_Data(), ReadBack(m_Path)})
    {
        ASSERT_FALSE(image.IsNull());
        EXPECT_EQ(image->Levels->Count(), 0);
        EXPECT_EQ(image->NamedFlags->Count(), 0);
        EXPECT_EQ(image->NamedOptions->Count(), 0);
        EXPECT_EQ(image->Statistics->Count3, 0);
        EXPECT_EQ(image->Settings->Factor1, 0.25f);
        EXPECT_EQ(image->Settings->Factor3, 0.5f);
        EXPECT_EQ(image->Settings->Text1->ToUtf8(), "low");
        EXPECT_TRUE(image->Flag);
    }
    EXPECT_EQ(store->get_Data()->Levels.Get(), levels.Get()) << "the lists are cleared in place for those holding them";
}

TEST_F(SaveGameStoreTest, RatingPageFlagIsTheImagesFlagAndEverySetNotifies)
{
    Ref<SaveGameStore> store = NewStore();
    ASSERT_TRUE(store->Load());
    int notified = 0;
    store->AddChangeListener(Ostrevan::ChangeCallback::FromLambda([&](Ostrevan::IChangeSource*) { ++notified; }));
    store->set_ratingPageOpened(true);
    store->set_ratingPageOpened(true);
    EXPECT_TRUE(store->get_Data()->Flag);
    EXPECT_TRUE(store->get_ratingPageOpened());
    EXPECT_EQ(notified, 2) << "no comparison first";
}

TEST_F(SaveGameStoreTest, PendingImageIsUsedOnceAndThenWrittenToTheFile)
{
    WriteRaw(m_Path, FileOf(ImageWithLevel("file")));
    const Raw pending = FileOf(ImageWithLevel("pending"));
    Ref<System::Array<uint8_t>> bytes = System::Array<uint8_t>::New(static_cast<int32_t>(pending.size()));
    std::copy(pending.begin(), pending.end(), bytes->Data());
    // The pending image belongs to the class and not to a store, so it can be set before any store
    // exists and is taken by the first one that loads.
    SaveGameStore::set_PendingImage(bytes);

    Ref<SaveGameStore> first = NewStore();
    ASSERT_TRUE(first->Load());
    EXPECT_EQ((*first->get_Data()->Levels)[0]->Name->ToUtf8(), "pending");
    EXPECT_TRUE(SaveGameStore::get_PendingImage().IsNull());
    EXPECT_EQ((*ReadBack(m_Path)->Levels)[0]->Name->ToUtf8(), "file") << "the file waits for the next save";

    // Loaded while the first store is still alive and unsaved. If the first load had not cleared
    // the pending image, this store would get it too instead of the file.
    Ref<SaveGameStore> second = NewStore();
    ASSERT_TRUE(second->Load());
    EXPECT_EQ((*second->get_Data()->Levels)[0]->Name->ToUtf8(), "file");
    ASSERT_TRUE(first->Save());
    EXPECT_EQ((*ReadBack(m_Path)->Levels)[0]->Name->ToUtf8(), "pending");
}

// The mark of each image: a property the child alternates, on an image large enough that a write
// takes a while.
int32_t MarkOf(const Ref<ModelRootMessage>& root)
{
    return root->Properties->GetInt(S("image"));
}

// Does not return; the child running it ends only by being killed. The mark goes 1, 2, 1, 2 and so
// on, so consecutive saves write different images.
void SaveForever(const Ref<SaveGameStore>& store)
{
    for (int32_t i = 0;; ++i)
    {
        store->get_Data()->Properties->SetInt(S("image"), 1 + i % 2);
        store->Save();
    }
}

TEST_F(SaveGameStoreTest, FileReadsAsOneWholeImageWhereverASavingProcessIsKilled)
{
    Ref<SaveGameStore> store = NewStore();
    ASSERT_TRUE(store->Load());
    for (int32_t i = 0; i < 400; ++i)
        store->get_Data()->Levels->Add(ScriptRuntime::New<LevelProgressMessage>(S("level-" + std::to_string(i))));
    // Saved before the first fork, so a child killed before it finishes a single save still leaves
    // a complete image, with mark 1 and 400 levels.
    store->get_Data()->Properties->SetInt(S("image"), 1);
    ASSERT_TRUE(store->Save());
    std::mt19937 random(68);
    for (int round = 0; round < 50; ++round)
    {
        SCOPED_TRACE(round);
        const pid_t child = fork();
        if (child == 0)
            SaveForever(store);
        // A delay of 0 to 19999 microseconds, so the kill can land before, inside or between
        // saves. The seed is fixed and the delays repeat from run to run, though where in a save
        // each kill falls still depends on scheduling.
        std::this_thread::sleep_for(std::chrono::microseconds(random() % 20000));
        kill(child, SIGKILL);
        // The kill is only a request; once the wait returns, the child is gone and nothing writes
        // to the file while it is read.
        waitpid(child, nullptr, 0);
        Ref<ModelRootMessage> file = ReadBack(m_Path);
        ASSERT_FALSE(file.IsNull());
        EXPECT_TRUE(MarkOf(file) == 1 || MarkOf(file) == 2) << MarkOf(file);
        EXPECT_EQ(file->Levels->Count(), 400);
    }
}

// Takes the place of the system's write: of 100 bytes, 50 reach the descriptor and then the
// process is gone. SIGKILL cannot be caught, so the return is there only for the signature.
ssize_t WriteHalfThenDie(int descriptor, const void* data, size_t size)
{
    const ssize_t written = ::write(descriptor, data, size / 2);
    (void)written;
    raise(SIGKILL);
    return -1;
}

TEST_F(SaveGameStoreTest, FileKeepsTheOldImageWhenTheProcessDiesInsideAWrite)
{
    Ref<SaveGameStore> store = NewStore();
    ASSERT_TRUE(store->Load());
    store->get_Data()->Properties->SetInt(S("image"), 1);
    ASSERT_TRUE(store->Save());
    const pid_t child = fork();
    if (child == 0)
    {
        // Installed in the child, so the parent keeps the real operations. The table is static
        // because it is handed over by pointer. The real fsync and rename complete the table, but
        // the first write ends the process before either could follow it.
        static const AtomicFileWriteOps dying = {WriteHalfThenDie, ::fsync, ::rename};
        SetAtomicFileWriteOps(&dying);
        store->get_Data()->Properties->SetInt(S("image"), 2);
        store->Save();
        // Reached only if the save never called the write operation; the child then exits normally
        // and the signal check below fails.
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status));
    Ref<ModelRootMessage> file = ReadBack(m_Path);
    ASSERT_FALSE(file.IsNull());
    EXPECT_EQ(MarkOf(file), 1);
}
} // namespace SaveGameStoreTests
} // namespace GameTests
