// Bundle loads of a bundle stored as one streamed LZMA block (the crates bundle's file and a resource
// of several read pieces): the file load converts it into the memory file system and loads it, and
// the block-based copy reads back byte for byte, as it does fed from memory in pieces of 1, 4096 and
// 131072 bytes. Cancel and priority: a file load cancelled before its background job runs ends with
// code 1 and logs nothing; a fed load cancelled mid-stream refuses further data and gives no bundle;
// a finished load keeps its result. The stepped frame's waits: once the bundle files' background work
// is waited for, the load sits in the preload manager; with waits at the request a failure is known
// when LoadFromFileAsync returns.
#include "Modules/AssetBundle/AssetBundleLoading.h"
#include "Modules/AssetBundle/Public/AssetBundle.h"
#include "Modules/AssetBundle/Tests/AssetBundleTestFixture.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Jobs/BackgroundJobQueue.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/Misc/PreloadManager/AssetBundleLoadFromStreamAsyncOperation.h"
#include "Runtime/Misc/PreloadManager/PreloadManager.h"
#include "Runtime/ThreadPrimitives/Semaphore.h"
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveStorageReader.h"
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/Tests/ArchiveTestAssembler.h"
#include "Tools/AssetBundleWriter/AssetBundleWriter.h"
#include "Tools/AssetBundleWriter/CrateBundle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

namespace AssetBundleStreamedLoadTests
{
using ArchiveTestAssembler::Bytes;

// The whole uncompressed data of the archive file, read through a reader opened in place; empty when
// it does not open in place.
Bytes ReadArchiveData(const std::string& path)
{
    ArchiveStorageReader* reader = nullptr;
    AssetBundleLoadResult result = AssetBundleLoadResult::kNone;
    core::string message(kMemTempAlloc);
    if (OpenAssetBundleArchive(path.c_str(), 0, 0, "check", reader, result, message) != AssetBundleArchiveOpen::kOpened)
        return {};
    Bytes data(reader->GetUncompressedDataSize());
    uint64_t read = 0;
    const bool done = reader->Open(true) && reader->Read(0, data.size(), data.data(), read) && read == data.size();
    reader->Close();
    reader->Release();
    return done ? data : Bytes();
}

class AssetBundleStreamedLoadTest : public AssetBundleTestFixture
{
protected:
    void SetUp() override
    {
        AssetBundleTestFixture::SetUp();
        const CrateBundle crates;
        std::string error;
        const std::string stored = m_Folder / "crates";
        ASSERT_TRUE(WriteAssetBundle(stored, crates.Describe("crates"), &error)) << error;
        const Bytes bundleFile = ReadArchiveData(stored);
        ASSERT_FALSE(bundleFile.empty());
        // The bundle's serialized file, then a resource file of three and a half read pieces.
        const Bytes resource = ArchiveTestAssembler::MakeText(AssetBundleLoadFromStreamAsyncOperation::kBlockSize * 7 / 2, 5);
        m_Data = bundleFile;
        m_Data.insert(m_Data.end(), resource.begin(), resource.end());
        ArchiveTestAssembler::Block block;
        block.code = 1;
        block.streamed = true;
        block.data = m_Data;
        m_Archive = ArchiveTestAssembler::AssembleFS(
            {block}, {{0, bundleFile.size(), kArchiveNodeSerializedFile, BundleNodeName("crates")},
                      {bundleFile.size(), resource.size(), 0, BundleNodeName("crates") + ".resource"}});
        m_Path = m_Folder / "crates-lzma";
        std::ofstream(m_Path, std::ios::binary).write(reinterpret_cast<const char*>(m_Archive.data()),
                                                      static_cast<std::streamsize>(m_Archive.size()));
        m_CRC = static_cast<uint32_t>(lzma_crc32(m_Data.data(), m_Data.size(), 0));
    }
    void TearDown() override
    {
        AssetBundleLoadFromFileAsyncOperation::SetWaitsForBackgroundPart(false);
        ReleasePreloadManager();
        AssetBundleTestFixture::TearDown();
    }

    // The bundle's checks once loaded: its asset found, its backing folder's "__data" block-based (it
    // opens in place) with the source's data byte for byte; then unloaded.
    void ExpectConvertedAndUnload(AssetBundle* bundle)
    {
        ASSERT_NE(bundle, nullptr) << m_Log.GetConsoleText().c_str();
        EXPECT_NE(bundle->FindAsset("Crate", GameObject::GetTypeStatic()), nullptr);
        const std::string backing = bundle->GetBackingFile().c_str();
        EXPECT_EQ(backing.rfind("mem:/" + BundleNodeName("crates"), 0), 0u) << backing;
        const Bytes converted = ReadArchiveData(backing + "/__data");
        EXPECT_EQ(converted.size(), m_Data.size());
        EXPECT_TRUE(converted == m_Data) << "the converted archive holds the source's data";
        UnloadAssetBundle(*bundle, true);
    }

    Bytes m_Data;
    Bytes m_Archive;
    std::string m_Path;
    uint32_t m_CRC = 0;
};

TEST_F(AssetBundleStreamedLoadTest, AStreamedLzmaFileIsConvertedIntoMemoryAndReadsBackByteForByte)
{
    ASSERT_EQ(ReadArchiveData(m_Path).size(), 0u) << "a streamed LZMA block is not read in place";
    for (const uint32_t crc : {0u, m_CRC})
    {
        SCOPED_TRACE(crc);
        AssetBundleLoadFromFileAsyncOperation* operation =
            AssetBundleLoadFromFileAsyncOperation::LoadFromFileAsync(m_Path.c_str(), crc, 0);
        AssetBundle* bundle = operation->WaitForBundle();
        EXPECT_EQ(operation->GetResult(), AssetBundleLoadResult::kNone) << operation->GetErrorMessage().c_str();
        EXPECT_EQ(operation->GetProgress(), 1.0f);
        GetPreloadManager().WaitForAllAsyncOperationsToComplete();
        operation->Release();
        ExpectConvertedAndUnload(bundle);
    }
    EXPECT_EQ(CountEntries(m_Log, LogType::Error), 0) << m_Log.GetConsoleText().c_str();
}

TEST_F(AssetBundleStreamedLoadTest, TheSameStreamFedInPiecesReadsBackByteForByte)
{
    for (const size_t piece : {size_t(1), size_t(4096), size_t(AssetBundleLoadFromStreamAsyncOperation::kBlockSize)})
    {
        SCOPED_TRACE(piece);
        AssetBundleLoadFromMemoryAsyncOperation* operation = AssetBundleLoadFromMemoryAsyncOperation::Create(m_CRC);
        bool fed = true;
        for (size_t at = 0; fed && at < m_Archive.size(); at += piece)
            fed = operation->FeedChunk(m_Archive.data() + at, std::min(piece, m_Archive.size() - at));
        EXPECT_TRUE(fed);
        EXPECT_TRUE(operation->FinishConversion()) << operation->GetErrorMessage().c_str();
        EXPECT_EQ(operation->GetArchiveSize(), 0u) << "no converter left";
        AssetBundle* bundle = operation->FinishDownload();
        operation->Release();
        ExpectConvertedAndUnload(bundle);
    }
    EXPECT_EQ(CountEntries(m_Log, LogType::Error), 0) << m_Log.GetConsoleText().c_str();
}

// Every background worker held until released, so that a job scheduled meanwhile waits.
class HeldWorkers
{
public:
    HeldWorkers()
    {
        for (int i = 0; i < BackgroundJobQueue::kWorkerCount; ++i)
            m_Jobs.push_back(GetBackgroundJobQueue()->ScheduleJob(&Hold, this));
        for (int i = 0; i < BackgroundJobQueue::kWorkerCount; ++i)
            m_Held.WaitForSignal();
    }
    // Returns once every holding job has ended.
    void Release()
    {
        for (int i = 0; i < BackgroundJobQueue::kWorkerCount; ++i)
            m_Release.Signal();
        for (JobFence& job : m_Jobs)
            SyncFence(job, kSyncFenceSleep);
    }

private:
    static void Hold(void* self)
    {
        static_cast<HeldWorkers*>(self)->m_Held.Signal();
        static_cast<HeldWorkers*>(self)->m_Release.WaitForSignal();
    }
    std::vector<JobFence> m_Jobs;
    Semaphore m_Held;
    Semaphore m_Release;
};

TEST_F(AssetBundleStreamedLoadTest, CancelEndsALoadWithCodeOneAndNothingLogged)
{
    const bool made = GetBackgroundJobQueue() == nullptr;
    if (made)
        CreateBackgroundJobQueue();
    {
        HeldWorkers workers;
        AssetBundleLoadFromFileAsyncOperation* operation =
            AssetBundleLoadFromFileAsyncOperation::LoadFromFileAsync(m_Path.c_str(), 0, 0);
        EXPECT_TRUE(AssetBundleLoadFromFileAsyncOperation::HasBackgroundWork()) << "its job waits for a worker";
        operation->SetPriority(static_cast<int32_t>(ThreadPriority::High));
        EXPECT_EQ(operation->GetPriority(), static_cast<int32_t>(ThreadPriority::High));
        EXPECT_TRUE(operation->Cancel());
        EXPECT_TRUE(operation->IsDone());
        workers.Release();
        EXPECT_EQ(operation->WaitForBundle(), nullptr);
        AssetBundleLoadFromFileAsyncOperation::WaitForBackgroundWork();
        GetPreloadManager().WaitForAllAsyncOperationsToComplete();
        EXPECT_EQ(operation->GetResult(), AssetBundleLoadResult::kCancelled);
        EXPECT_EQ(operation->GetErrorMessage(), "Cancelled loading AssetBundle 'crates-lzma'.");
        operation->Release();
    }
    if (made)
        DestroyBackgroundJobQueue();

    // Fed half, then cancelled: the rest is refused and the finish gives no bundle.
    AssetBundleLoadFromMemoryAsyncOperation* fed = AssetBundleLoadFromMemoryAsyncOperation::Create(0);
    fed->SetPriority(static_cast<int32_t>(ThreadPriority::Low));
    const size_t half = m_Archive.size() / 2;
    EXPECT_TRUE(fed->FeedChunk(m_Archive.data(), half));
    EXPECT_TRUE(fed->Cancel());
    EXPECT_FALSE(fed->Cancel()) << "the first result stays";
    EXPECT_FALSE(fed->FeedChunk(m_Archive.data() + half, m_Archive.size() - half));
    EXPECT_FALSE(fed->FinishConversion());
    EXPECT_EQ(fed->FinishDownload(), nullptr);
    EXPECT_EQ(fed->GetResult(), AssetBundleLoadResult::kCancelled);
    fed->Release();

    // Done first: a cancel changes nothing.
    AssetBundleLoadFromFileAsyncOperation* done =
        AssetBundleLoadFromFileAsyncOperation::LoadFromFileAsync(m_Path.c_str(), m_CRC ^ 1, 0);
    EXPECT_EQ(done->WaitForBundle(), nullptr);
    EXPECT_FALSE(done->Cancel());
    EXPECT_EQ(done->GetResult(), AssetBundleLoadResult::kInvalidCRC);
    GetPreloadManager().WaitForAllAsyncOperationsToComplete();
    done->Release();
    EXPECT_EQ(CountEntries(m_Log, LogType::Error), 1) << "only the CRC mismatch: " << m_Log.GetConsoleText().c_str();
}

TEST_F(AssetBundleStreamedLoadTest, AfterTheSteppedFramesWaitsTheLoadIsQueuedOrItsFailureKnown)
{
    const bool made = GetBackgroundJobQueue() == nullptr;
    if (made)
        CreateBackgroundJobQueue();
    AssetBundleLoadFromFileAsyncOperation* operation =
        AssetBundleLoadFromFileAsyncOperation::LoadFromFileAsync(m_Path.c_str(), m_CRC, 0);
    AssetBundleLoadFromFileAsyncOperation::WaitForBackgroundWork();
    EXPECT_FALSE(AssetBundleLoadFromFileAsyncOperation::HasBackgroundWork());
    EXPECT_TRUE(GetPreloadManager().HasPendingOperations()) << "converted and queued, not yet integrated";
    EXPECT_FALSE(operation->IsDone());
    GetPreloadManager().WaitForAllAsyncOperationsToComplete();
    ASSERT_TRUE(operation->IsDone());
    AssetBundle* bundle = operation->GetBundle();
    operation->Release();
    ExpectConvertedAndUnload(bundle);

    AssetBundleLoadFromFileAsyncOperation::SetWaitsForBackgroundPart(true);
    for (int i = 0; i < 4; ++i)
    {
        AssetBundleLoadFromFileAsyncOperation* failing =
            AssetBundleLoadFromFileAsyncOperation::LoadFromFileAsync(m_Path.c_str(), m_CRC ^ 1, 0);
        EXPECT_TRUE(failing->IsDone()) << "the CRC failure is known at once";
        EXPECT_EQ(failing->GetResult(), AssetBundleLoadResult::kInvalidCRC);
        GetPreloadManager().WaitForAllAsyncOperationsToComplete();
        failing->Release();
    }
    if (made)
        DestroyBackgroundJobQueue();
}
} // namespace AssetBundleStreamedLoadTests
