// Keeping the save file in step between this device and the cloud, with the fake plugin playing a
// second device that writes into the cloud folder: what is written, and when the player is asked.
#include "Libraries/FileSystem/Tests/CloudSyncFixture.h"
#include "ScriptAPI/Core/GameObject.h"
#include "StandIns/CloudPlugin/CloudPluginSettings.h"

#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include <filesystem>

namespace SaveSynchronizationTests
{
using namespace OstrevanFiles;
using FileSystemTests::BytesText;
using FileSystemTests::ReadFileText;
using FileSystemTests::Text;
using testing::ElementsAre;
using testing::IsEmpty;

class SaveSynchronizationTest : public FileSystemTests::CloudSyncFixture
{
protected:
    std::string PayloadOf(const std::string& path) { return BytesText(ContainerOfFile(path)->Data); }
    int64_t TimeOf(const std::string& path) { return ContainerOfFile(path)->Trailer->Timestamp.get_Ticks(); }
    int64_t Now() { return System::DateTime::get_UtcNow().get_Ticks(); }
};

TEST_F(SaveSynchronizationTest, CloudSaveIsTakenWithAFreshTimeWhenTheDeviceHasNone)
{
    WriteRaw(CloudSave(), SaveBytes("cloud game", "Other device"));
    AdvanceUtc(60);
    MakeBackend();
    ASSERT_TRUE(InitializeBackend());
    EXPECT_EQ(m_Backend->get_State(), CloudSyncState::Ready);
    EXPECT_EQ(PayloadOf(LocalSave()), "cloud game");
    EXPECT_EQ(TimeOf(LocalSave()), Now());
    EXPECT_EQ(ReadFileText(CloudSave()), ReadFileText(LocalSave()));
    EXPECT_THAT(m_Resolver->m_Calls, IsEmpty());
}

TEST_F(SaveSynchronizationTest, CopiesOfOneWriteAreLeftAlone)
{
    Ref<System::Array<uint8_t>> bytes = SaveBytes("game", "This device");
    WriteRaw(CloudSave(), bytes);
    WriteRaw(LocalSave(), bytes);
    AdvanceUtc(60);
    MakeBackend();
    ASSERT_TRUE(InitializeBackend());
    EXPECT_EQ(ReadFileText(LocalSave()), BytesText(bytes));
    EXPECT_EQ(ReadFileText(CloudSave()), BytesText(bytes));
    EXPECT_THAT(m_Resolver->m_Calls, IsEmpty());
}

TEST_F(SaveSynchronizationTest, NewerLocalSaveIsUploadedOverAVersionThisDeviceWrote)
{
    Ref<System::Array<uint8_t>> older = SaveBytes("older", "This device");
    WriteRaw(CloudSave(), older);
    SaveContainer::RegisterSeenVersion(Text(kSaveName), SaveContainer::Create(older)->Trailer);
    AdvanceUtc(10);
    Ref<System::Array<uint8_t>> newer = SaveBytes("newer", "This device");
    WriteRaw(LocalSave(), newer);
    MakeBackend();
    ASSERT_TRUE(InitializeBackend());
    EXPECT_EQ(ReadFileText(CloudSave()), BytesText(newer));
    EXPECT_EQ(ReadFileText(LocalSave()), BytesText(newer));
    EXPECT_THAT(m_Resolver->m_Calls, IsEmpty());
}

TEST_F(SaveSynchronizationTest, KeepingTheLocalSaveUploadsItAndTheOtherVersionAsksNoMore)
{
    Ref<System::Array<uint8_t>> mine = SaveBytes("mine", "This device");
    WriteRaw(LocalSave(), mine);
    AdvanceUtc(5);
    Ref<System::Array<uint8_t>> theirs = SaveBytes("theirs", "Other device");
    WriteRaw(CloudSave(), theirs);
    MakeBackend();
    Ref<FileOperationResult> result = StartInitialize();
    ASSERT_TRUE(RunUntilState(CloudSyncState::AwaitingDecision));
    EXPECT_THAT(m_Resolver->m_Calls, ElementsAre("show"));
    ASSERT_TRUE(m_Backend->PendingConflict);
    EXPECT_EQ(BytesText(m_Backend->PendingConflict->Local->Data), "mine");
    EXPECT_EQ(BytesText(m_Backend->PendingConflict->Cloud->Data), "theirs");
    Ref<FileReadResult> read = ScriptRuntime::New<FileReadResult>();
    m_Backend->ReadFile(Text(kSaveName), read);
    EXPECT_EQ(read->Status, FileOperationStatus::Failed) << "no file operation while the player decides";

    m_Backend->PendingConflict->Decision = ConflictDecision::KeepLocal;
    ASSERT_TRUE(RunUntilFinal(result));
    EXPECT_EQ(m_Backend->get_State(), CloudSyncState::Ready);
    EXPECT_EQ(ReadFileText(CloudSave()), BytesText(mine));
    EXPECT_EQ(ReadFileText(LocalSave()), BytesText(mine));
    EXPECT_THAT(m_Resolver->m_Calls, ElementsAre("show", "conclude 1 start"));

    WriteRaw(CloudSave(), theirs); // the other device's version comes back
    m_Backend->RequestResync();
    ASSERT_TRUE(RunUntilState(CloudSyncState::Ready));
    EXPECT_THAT(m_Resolver->m_Calls, ElementsAre("show", "conclude 1 start"));
    EXPECT_EQ(ReadFileText(CloudSave()), BytesText(mine));
}

TEST_F(SaveSynchronizationTest, TakingTheCloudSaveWritesItsPayloadEverywhereWithAFreshTime)
{
    WriteRaw(LocalSave(), SaveBytes("mine", "This device"));
    AdvanceUtc(5);
    WriteRaw(CloudSave(), SaveBytes("theirs", "Other device"));
    MakeBackend();
    Ref<FileOperationResult> result = StartInitialize();
    ASSERT_TRUE(RunUntilState(CloudSyncState::AwaitingDecision));
    AdvanceUtc(30);
    m_Backend->PendingConflict->Decision = static_cast<ConflictDecision>(7); // any other value takes the cloud's
    ASSERT_TRUE(RunUntilFinal(result));
    EXPECT_EQ(PayloadOf(LocalSave()), "theirs");
    EXPECT_EQ(TimeOf(LocalSave()), Now());
    EXPECT_EQ(ReadFileText(CloudSave()), ReadFileText(LocalSave()));
    EXPECT_THAT(m_Resolver->m_Calls, ElementsAre("show", "conclude 7 start"));
}

TEST_F(SaveSynchronizationTest, CopiesWithoutTrailersConflictOnlyWhenTheirBytesDiffer)
{
    struct Case
    {
        const char* name;
        char cloudByte;
        bool asked;
    };
    for (const Case& c : {Case{"equal bytes", 'a', false}, Case{"different bytes", 'b', true}})
    {
        SCOPED_TRACE(c.name);
        m_Log.Clear();
        WriteRaw(LocalSave(), FileSystemTests::Bytes(std::string(300, 'a')));
        WriteRaw(CloudSave(), FileSystemTests::Bytes(std::string(300, c.cloudByte)));
        MakeBackend();
        Ref<FileOperationResult> result = StartInitialize();
        if (c.asked)
        {
            ASSERT_TRUE(RunUntilState(CloudSyncState::AwaitingDecision));
            m_Backend->PendingConflict->Decision = ConflictDecision::KeepLocal;
        }
        ASSERT_TRUE(RunUntilFinal(result));
        EXPECT_EQ(m_Resolver->m_Calls.size(), c.asked ? 2u : 0u);
        EXPECT_EQ(ReadFileText(LocalSave()).size(), c.asked ? 300u + SaveTrailer::kSize : 300u);
        QuarnEngine::Object::DestroyImmediate(Ref<QuarnEngine::Object>(m_Object));
        m_Object = Ref<QuarnEngine::GameObject>();
    }
}

TEST_F(SaveSynchronizationTest, DownloadThatTimesOutWritesNothingAndReturnsToReady)
{
    Ref<System::Array<uint8_t>> mine = SaveBytes("mine", "This device");
    WriteRaw(LocalSave(), mine);
    WriteRaw(CloudFolder() + "/.save.dat.icloud", FileSystemTests::Bytes("placeholder"));
    CloudPluginSettings settings = SignedIn();
    settings.placeholders = {kSaveName};
    SetCloudPluginSettings(settings);
    MakeBackend();
    Ref<FileOperationResult> result = StartInitialize();
    for (int frame = 0; frame < 20; ++frame)
        RunFrame();
    EXPECT_EQ(m_Backend->get_State(), CloudSyncState::InitialSync) << "waits for the content";
    AdvanceUtc(31);
    ASSERT_TRUE(RunUntilFinal(result));
    EXPECT_EQ(m_Backend->get_State(), CloudSyncState::Ready);
    EXPECT_EQ(ReadFileText(LocalSave()), BytesText(mine));
    EXPECT_FALSE(std::filesystem::exists(CloudSave()));
    EXPECT_THAT(m_Resolver->m_Calls, IsEmpty());
    EXPECT_EQ(CountLogged("did not arrive in time"), 1);
    EXPECT_EQ(CountLogged("nothing is synchronised"), 1);
}

TEST_F(SaveSynchronizationTest, ResyncAsksWhenTheOtherDeviceRewroteTheCloudSave)
{
    WriteRaw(LocalSave(), SaveBytes("mine", "This device"));
    MakeBackend();
    ASSERT_TRUE(InitializeBackend()); // the cloud still empty
    AdvanceUtc(5);
    WriteRaw(CloudSave(), SaveBytes("theirs", "Other device"));
    PostCloudDocumentStoreUpdated();
    ASSERT_TRUE(RunUntilState(CloudSyncState::AwaitingDecision));
    m_Backend->PendingConflict->Decision = ConflictDecision::TakeCloud;
    ASSERT_TRUE(RunUntilState(CloudSyncState::Ready));
    EXPECT_THAT(m_Resolver->m_Calls, ElementsAre("show", "conclude 2 resync"));
    EXPECT_EQ(PayloadOf(LocalSave()), "theirs");
}

TEST_F(SaveSynchronizationTest, ResyncUploadsANewerLocalSaveOverAVersionThisDeviceWrote)
{
    MakeBackend();
    ASSERT_TRUE(InitializeBackend());
    Ref<FileOperationResult> written = ScriptRuntime::New<FileOperationResult>();
    m_Backend->WriteFile(Text(kSaveName), FileSystemTests::Bytes("first"), written);
    ASSERT_EQ(written->Status, FileOperationStatus::Succeeded);
    AdvanceUtc(5);
    Ref<System::Array<uint8_t>> newer = SaveBytes("second", "This device");
    WriteRaw(LocalSave(), newer);
    m_Backend->RequestResync();
    ASSERT_TRUE(RunUntilState(CloudSyncState::Ready));
    EXPECT_THAT(m_Resolver->m_Calls, IsEmpty());
    EXPECT_EQ(ReadFileText(CloudSave()), BytesText(newer));
}

TEST_F(SaveSynchronizationTest, ResyncWithoutALocalSaveLogsAnErrorAndWritesNothing)
{
    MakeBackend();
    ASSERT_TRUE(InitializeBackend());
    m_Log.Clear();
    m_Backend->RequestResync();
    ASSERT_TRUE(RunUntilState(CloudSyncState::Ready));
    EXPECT_GE(CountErrors(), 1);
    EXPECT_FALSE(std::filesystem::exists(CloudSave()));
    EXPECT_FALSE(std::filesystem::exists(LocalSave()));
}
} // namespace SaveSynchronizationTests
