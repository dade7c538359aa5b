/*
 * Drives an AVFoundationMediaLoader from the main thread with a test in the place of its owner.
 * The harness holds the owner, the PlayerPriv and the loader, ties them together in MakeLoader,
 * and its static callbacks turn errors, ready and end events into counts a test can compare. A
 * test runs StartLoader, writes its files, pumps until the events it expects have arrived, and
 * ends with FinishLoader. The clock mode, buffer pool and host network are shared by the process,
 * so FinishLoader puts them back for the next test.
 */
#pragma once
// The media loader tests act as its owner: a PlayerPriv, the audio track outputs, the callbacks
// recorded, and a pump that waits for the framework's threads and flushes the update queue as the
// owner's frame would.
#include "Modules/Video/Public/Base/VideoReadBufferPool.h"
#include "Modules/Video/Public/Media/AVFoundation/AVFoundationVideoPlayback.h"
#include "Runtime/Threads/Thread.h"
#include "StandIns/AVFoundation/Tests/MediaContainerWriter.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace VideoTests
{
class TestOwner : public AVFoundationVideoPlayback
{
public:
    bool GetSampleProviderState() const override { return true; }
    void Play() override
    {
        // Counted before the null check, so a request made while no loader is set still shows.
        ++plays;
        if (loader != nullptr)
            loader->Play();
    }
    AudioTrackOutputs& GetAudioTrackOutputs() override { return outputs; }

    // Borrowed from the harness's m_Loader and set anew by MakeLoader.
    AVFoundationMediaLoader* loader = nullptr;
    AudioTrackOutputs outputs{kMemVideo};
    int plays = 0;
};

// The owner's part, for fixtures of either kind.
class MediaLoaderHarness
{
public:
    void StartLoader()
    {
        MediaHostClock::SetManual(true);
        MakeLoader(false);
    }
    void FinishLoader()
    {
        // The loader goes first, because it may use the outputs, pooled buffers and network
        // entries released after it.
        DestroyLoader();
        ReleaseAudioTrackOutputs(m_Owner.outputs);
        VideoReadBufferPool::FreeAllForTests();
        MediaHostNetwork::Clear();
        MediaHostClock::SetManual(false);
    }
    void MakeLoader(bool splitAlpha)
    {
        // Without this, the assignment to m_Loader would construct the new loader while the old
        // one was still alive on the same PlayerPriv.
        DestroyLoader();
        m_Priv.owner = &m_Owner;
        m_Loader = std::make_unique<AVFoundationMediaLoader>(&m_Priv, splitAlpha);
        m_Priv.loader = m_Owner.loader = m_Loader.get();
        InstallCallbacks();
    }
    void InstallCallbacks()
    {
        m_Loader->SetErrorCallback(&MediaLoaderHarness::OnError, this);
        m_Loader->SetReadyCallback(&MediaLoaderHarness::OnReady, this);
        m_Loader->SetReachedEndCallback(&MediaLoaderHarness::OnEnd, this);
    }
    void DestroyLoader()
    {
        if (m_Loader == nullptr)
            return;
        // Work already queued may still refer to the loader, so it finishes before the stop. The
        // second wait covers whatever the stop and the destructor queue themselves.
        DispatchQueue::WaitUntilIdle();
        m_Loader->StopOutput();
        m_Loader.reset();
        DispatchQueue::WaitUntilIdle();
    }
    // The owner's frames: the framework's threads finish, then the queue runs on the main thread.
    void Pump(int frames = 8)
    {
        // A flush can start work whose result only a later flush delivers, hence several rounds.
        // Needs a live loader.
        for (int i = 0; i < frames; ++i)
        {
            DispatchQueue::WaitUntilIdle();
            m_Loader->UpdateQueueFlush();
        }
    }
    std::string TempPath(const char* name) const { return testing::TempDir() + name; }
    const MediaContainerTests::TempMediaFile& File(const char* name, const MediaContainerTests::TestVideo& video,
                                                   size_t before = 0, size_t after = 0)
    {
        // Held by pointer, so the reference returned stays valid when a later call makes the
        // vector grow.
        m_Files.push_back(std::make_unique<MediaContainerTests::TempMediaFile>(
            TempPath(name), MediaContainerTests::WriteMediaContainer(video), before, after));
        EXPECT_TRUE(m_Files.back()->IsWritten());
        return *m_Files.back();
    }

    static void OnError(void* target, const core::string& message)
    {
        MediaLoaderHarness* self = static_cast<MediaLoaderHarness*>(target);
        self->m_Errors.push_back(message.c_str());
        // Equals m_Errors.size() when every error arrived on the main thread.
        self->m_ErrorsOnMain += Thread::CurrentThreadIsMainThread() ? 1 : 0;
    }
    static void OnReady(void* target) { ++static_cast<MediaLoaderHarness*>(target)->m_Ready; }
    static void OnEnd(void* target) { ++static_cast<MediaLoaderHarness*>(target)->m_Ends; }

    TestOwner m_Owner;
    PlayerPriv m_Priv;
    std::unique_ptr<AVFoundationMediaLoader> m_Loader;
    std::vector<std::unique_ptr<MediaContainerTests::TempMediaFile>> m_Files;
    std::vector<std::string> m_Errors;
    int m_ErrorsOnMain = 0;
    int m_Ready = 0;
    int m_Ends = 0;
};

class MediaLoaderTest : public testing::Test, public MediaLoaderHarness
{
protected:
    void SetUp() override { StartLoader(); }
    void TearDown() override { FinishLoader(); }
};
} // namespace VideoTests
