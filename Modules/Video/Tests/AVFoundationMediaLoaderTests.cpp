// The media loader opening files, ranges and URLs, retrying failed track loads, reporting errors on
// the main thread, playing, rescaling for rates, looping, stepping, recovering from stalls,
// reporting a starving stream once, and handing out the frames it was given.
#include "Modules/Video/Tests/MediaLoaderTestSupport.h"

#include "Runtime/LogSink/LogCapture.h"
#include "StandIns/AVFoundation/MediaHost.h"

#include <atomic>
#include <cmath>
#include <cstring>
#include <thread>

namespace VideoTests
{
using MediaContainerTests::FrameByte;
using MediaContainerTests::TestVideo;

TEST_F(MediaLoaderTest, AByteRangeOfALargerFilePlaysItsFramesAtTheirTimes)
{
    TestVideo video;
    const std::vector<uint8_t> bytes = MediaContainerTests::WriteMediaContainer(video);
    // The container starts at byte 4096 of the file, the offset given to OpenWithFile, and its own
    // size is the length of the range. Reading from the start of the file would not find it.
    const auto& file = File("range.qvc", video, 4096, 777);
    ASSERT_TRUE(m_Loader->OpenWithFile(core::string(file.Path().c_str()), 4096, bytes.size()));
    // With a scheme of its own, the asset asks the loader for its bytes instead of reading a file,
    // which keeps the reads inside the range.
    EXPECT_EQ(m_Loader->GetAsset()->URL()->Scheme(), "quarnvideo");
    Pump();
    ASSERT_TRUE(m_Loader->IsReady());
    EXPECT_EQ(m_Ready, 1);
    EXPECT_TRUE(m_Errors.empty());
    EXPECT_EQ(m_Loader->GetWidth(), 8u);
    EXPECT_EQ(m_Loader->GetHeight(), 4u);
    EXPECT_DOUBLE_EQ(m_Loader->GetFrameRate(), 30.0);
    // Six frames at 30 a second.
    EXPECT_NEAR(m_Loader->GetDuration(), 0.2, 1e-9);
    EXPECT_EQ(m_Loader->GetTimeScale(), 600);
    EXPECT_EQ(m_Loader->GetPixelFormat(), 0);
    for (uint32_t frame = 0; frame < video.frameCount; ++frame)
    {
        SCOPED_TRACE(frame);
        // A frame lasts 600 / 30 = 20 ticks, and the extra tick lands inside it: frame 2 is asked
        // for at 41, between 40 and 60.
        CVPixelBufferRef buffer = m_Loader->CopyPixelBufferForItemTime(CMTimeMake(frame * 20 + 1, 600));
        ASSERT_NE(buffer, nullptr);
        EXPECT_EQ(buffer->PixelFormatType(), kCVPixelFormatType_32BGRA);
        EXPECT_EQ(buffer->Width(), 8u);
        // 8 × 4 pixels of four bytes, 128 in all, each compared with the pattern for this frame.
        for (size_t i = 0; i < 8 * 4 * 4; ++i)
            ASSERT_EQ(buffer->BaseAddress()[i], FrameByte(frame, i)) << i;
        // One tick later is still the same frame, which has been handed out already.
        EXPECT_EQ(m_Loader->CopyPixelBufferForItemTime(CMTimeMake(frame * 20 + 2, 600)), nullptr) << "once a frame";
    }
    m_Loader->Play();
    EXPECT_EQ(m_Loader->GetPlayer()->Rate(), 1.0f);
    // The host clock is moved by hand, so the test doesn't wait for real time to pass.
    MediaHostClock::Advance(0.1);
    EXPECT_NEAR(CMTimeGetSeconds(m_Loader->GetCurrentTime()), 0.1, 1e-6);
}

// Either way of opening returns false and leaves the error status. The first failure also leaves
// no asset, and the loader accepts another open without a Close in between.
TEST_F(MediaLoaderTest, FailedOpensSetTheErrorStatusAndClose)
{
    EXPECT_FALSE(m_Loader->OpenWithFile(core::string(TempPath("missing.qvc").c_str()), 0, 0));
    EXPECT_EQ(m_Loader->GetStatus(), AVFoundationMediaLoader::kStatusError);
    EXPECT_EQ(m_Loader->GetAsset(), nullptr);
    EXPECT_FALSE(m_Loader->OpenWithURL(core::string()));
    EXPECT_EQ(m_Loader->GetStatus(), AVFoundationMediaLoader::kStatusError);
}

TEST_F(MediaLoaderTest, URLStringsOpenTheFileOrNetworkURLTheyName)
{
    const auto& file = File("url.qvc", TestVideo());
    {
        LogCapture capture;
        std::string backslashed = file.Path();
        for (char& c : backslashed)
            c = c == '/' ? '\\' : c;
        // A relative path made absolute would not name the file: give the backslashed form a leading slash.
        backslashed[0] = '/';
        ASSERT_TRUE(m_Loader->OpenWithURL(core::string(backslashed.c_str())));
        int warnings = 0;
        // Counts the matches rather than looking for one, because the path holds several
        // backslashes and a single warning is expected.
        for (const CapturedLogEntry& entry : capture.GetEntries())
            warnings += entry.message.find("explicitly forbidden by RFC 2396") != core::string::npos ? 1 : 0;
        EXPECT_EQ(warnings, 1);
        EXPECT_EQ(m_Loader->GetAsset()->URL()->Path(), file.Path()) << "forward slashes in their place";
        Pump();
        EXPECT_TRUE(m_Loader->IsReady());
    }
    m_Loader->Close();
    // The callbacks are installed anew after each Close, before the next open.
    InstallCallbacks();
    ASSERT_TRUE(m_Loader->OpenWithURL(core::string(("file://" + file.Path()).c_str())));
    EXPECT_EQ(m_Loader->GetAsset()->URL()->AbsoluteString(), MediaURL::FileURLWithPath(file.Path())->AbsoluteString());
    std::vector<std::string> keys = m_Loader->GetAsset()->RequestedKeys();
    // A local file loads its duration along with the tracks. The network URL below asks for the
    // tracks and playability alone.
    EXPECT_EQ(keys, (std::vector<std::string>{"tracks", "playable", "duration"}));
    Pump();
    m_Loader->Close();
    InstallCallbacks();
    // The scheme keeps its capitals in the URL, yet is recognised as a network one, as the shorter
    // key list shows.
    ASSERT_TRUE(m_Loader->OpenWithURL(core::string("HTTPS://media.example/clip.qvc")));
    EXPECT_EQ(m_Loader->GetAsset()->URL()->Scheme(), "HTTPS");
    keys = m_Loader->GetAsset()->RequestedKeys();
    EXPECT_EQ(keys, (std::vector<std::string>{"tracks", "playable"}));
}

TEST_F(MediaLoaderTest, TracksFailingFourTimesReopenFourTimesAndTheFifthReportsTheLoad)
{
    // 64 equal bytes are no media container, so each attempt to load the tracks fails.
    m_Files.push_back(std::make_unique<MediaContainerTests::TempMediaFile>(TempPath("junk.qvc"),
                                                                           std::vector<uint8_t>(64, 0x42)));
    // The counter is shared by all assets made in the process, so the test works with the
    // difference.
    const uint64_t before = AVURLAsset::GetCreatedCount();
    ASSERT_TRUE(m_Loader->OpenWithURL(core::string(m_Files.back()->Path().c_str())));
    // More rounds than usual, as every reopen has to load its tracks again before it can fail.
    Pump(12);
    EXPECT_EQ(AVURLAsset::GetCreatedCount() - before, 5u) << "the first open and four reopens";
    // The four retries stay silent, and just the last failure is reported.
    ASSERT_EQ(m_Errors.size(), 1u);
    EXPECT_EQ(m_Errors[0], "Player failed to load \"" + MediaURL::FileURLWithPath(m_Files.back()->Path())->AbsoluteString() + "\"");
    EXPECT_EQ(m_ErrorsOnMain, 1);
    EXPECT_EQ(m_Loader->GetStatus(), AVFoundationMediaLoader::kStatusError);
    EXPECT_FALSE(m_Loader->IsReady());
}

TEST_F(MediaLoaderTest, ErrorsFromOtherThreadsArriveOnTheMainThreadAtTheNextFlush)
{
    std::atomic<bool> reported{false};
    // Reports from a second thread, where the error may only be queued and the callback must not
    // run.
    std::thread other([this, &reported] {
        m_Loader->ReportError("No video tracks found in %s", "x");
        reported = true;
    });
    // Joined before the list is read, so the check can't race with the report.
    other.join();
    EXPECT_TRUE(reported.load());
    EXPECT_TRUE(m_Errors.empty()) << "queued";
    m_Loader->UpdateQueueFlush();
    ASSERT_EQ(m_Errors.size(), 1u);
    EXPECT_EQ(m_Errors[0], "No video tracks found in x");
    EXPECT_EQ(m_ErrorsOnMain, 1);
    // On the main thread the callback runs inside ReportError, without a flush.
    m_Loader->ReportError("Player failed to create video output.");
    EXPECT_EQ(m_Errors.size(), 2u) << "at once on the main thread";
}

TEST_F(MediaLoaderTest, PlayBeforeReadyPlaysOnceConfigured)
{
    const auto& file = File("early.qvc", TestVideo());
    ASSERT_TRUE(m_Loader->OpenWithURL(core::string(file.Path().c_str())));
    // Nothing is loaded yet, so this is stored as a request. IsPlaying already answers true for
    // it, and the player starts once the tracks are configured.
    m_Loader->Play();
    EXPECT_TRUE(m_Loader->IsPlaying());
    EXPECT_EQ(m_Loader->GetPlayState(), AVFoundationMediaLoader::PlayState::kPlayRequested);
    Pump();
    ASSERT_TRUE(m_Loader->IsReady());
    EXPECT_EQ(m_Loader->GetPlayState(), AVFoundationMediaLoader::PlayState::kPlaying);
    EXPECT_EQ(m_Loader->GetPlayer()->Rate(), 1.0f);
}

TEST_F(MediaLoaderTest, ValuesBeforeTheTracksAreReadyAreNeutral)
{
    EXPECT_EQ(m_Loader->GetTimeScale(), 1000000000);
    EXPECT_EQ(m_Loader->GetWidth(), 0u);
    EXPECT_EQ(m_Loader->GetFrameRate(), 0.0);
    EXPECT_EQ(m_Loader->GetAudioChannelCount(0), 0u);
    // The setting is dropped rather than kept for later, so a caller has to set the loop once the
    // loader is ready.
    m_Loader->SetLoop(true);
    EXPECT_FALSE(m_Loader->GetLoop()) << "ignored before ready";
    EXPECT_FALSE(m_Loader->CanStep());
}

TEST_F(MediaLoaderTest, ASplitAlphaVideoIsHalfAsWide)
{
    // Replaces the fixture's loader with one made for split alpha.
    MakeLoader(true);
    TestVideo video;
    // Half of the 1920 stored pixels across are reported as the width, 960. The pixel format is 1
    // here, against 0 for the plain video.
    video.width = 1920;
    video.height = 2;
    video.frameCount = 1;
    const auto& file = File("split.qvc", video);
    ASSERT_TRUE(m_Loader->OpenWithURL(core::string(file.Path().c_str())));
    Pump();
    ASSERT_TRUE(m_Loader->IsReady());
    EXPECT_EQ(m_Loader->GetWidth(), 960u);
    EXPECT_EQ(m_Loader->GetPixelFormat(), 1);
}

// Opens a clip long enough for the rate, loop and seek tests, with the composition still at its
// own speed.
class MediaLoaderRateTest : public MediaLoaderTest
{
protected:
    void OpenReady()
    {
        TestVideo video;
        video.frameCount = 300; // ten seconds
        const auto& file = File("rates.qvc", video);
        ASSERT_TRUE(m_Loader->OpenWithURL(core::string(file.Path().c_str())));
        Pump();
        ASSERT_TRUE(m_Loader->IsReady());
        EXPECT_EQ(m_Loader->GetCompositionRateMultiplier(), 1);
    }
};

// The composition's multiplier and the player's rate together give the rate asked for: 4 × 0.75 =
// 3 and 2 × 0.75 = 1.5.
TEST_F(MediaLoaderRateTest, RatesScaleTheCompositionByThePowerOfTwoNearestOnALogScale)
{
    OpenReady();
    m_Loader->Play();
    struct Case
    {
        float rate;
        int32_t multiplier;
        float playerRate;
    };
    // The base-2 logarithm of 3 is about 1.58, which rounds to 2 and gives 4; that of 1.5 is about
    // 0.58, which rounds to 1 and gives 2. The rates 0.5 and 2 are left to the player, with the
    // multiplier at 1.
    const Case cases[] = {{3.0f, 4, 0.75f}, {1.5f, 2, 0.75f}, {0.5f, 1, 0.5f}, {2.0f, 1, 2.0f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.rate);
        m_Loader->SetPlaybackRate(c.rate);
        // The rescale finishes during the pump. Until then the loader reports that it is changing
        // the multiplier.
        Pump();
        EXPECT_EQ(m_Loader->GetCompositionRateMultiplier(), c.multiplier);
        EXPECT_FLOAT_EQ(m_Loader->GetPlayer()->Rate(), c.playerRate);
        EXPECT_FALSE(m_Loader->IsChangingCompositionRateMultiplier());
        if (c.rate == 1.5f)
            m_Loader->SetPlaybackRate(1.0f), Pump(); // back to 1 before the next case
    }
}

TEST_F(MediaLoaderRateTest, WhileARescaleWaitsTheTimeIsThePendingSeekAndTheEndIsIgnored)
{
    OpenReady();
    m_Loader->Play();
    Pump(); // the seek that starting playback makes
    MediaHostClock::Advance(1.0);
    // Going from 1 to 3 needs a new multiplier, so a rescale starts and stays pending until the
    // next Pump.
    m_Loader->SetPlaybackRate(3.0f);
    ASSERT_TRUE(m_Loader->IsChangingCompositionRateMultiplier());
    // The time is given in seconds of the clip and doesn't jump while the composition is being
    // rescaled.
    EXPECT_NEAR(CMTimeGetSeconds(m_Loader->GetCurrentTime()), 1.0, 1e-6);
    // A failure to reach the end is reported even during a rescale, unlike the plain end
    // notification posted next.
    m_Loader->GetPlayerItem()->PostFailedToPlayToEndTime("disk gone");
    AVNotification end;
    end.name = AVNotificationName::kPlayerItemDidPlayToEndTime;
    // The notification has to carry this loader's item, or it could be ignored for the wrong
    // reason and the test would prove nothing.
    end.object = m_Loader->GetPlayerItem().get();
    AVNotificationCenter::Default().Post(end);
    Pump();
    EXPECT_EQ(m_Ends, 0) << "ignored while rescaling";
    ASSERT_EQ(m_Errors.size(), 1u);
    // Searching backwards from position 0 can match only there, so this tests how the message
    // starts.
    EXPECT_EQ(m_Errors[0].rfind("Player failed to play to end \"", 0), 0u);
    EXPECT_NE(m_Errors[0].find("\ndisk gone"), std::string::npos);
    EXPECT_FALSE(m_Loader->IsChangingCompositionRateMultiplier());
    // At rate 3 one second of host time covers three of the clip: 1 + 3 = 4.
    MediaHostClock::Advance(1.0);
    EXPECT_NEAR(CMTimeGetSeconds(m_Loader->GetCurrentTime()), 4.0, 1e-5) << "three seconds of clip a second";
}

TEST_F(MediaLoaderRateTest, TheEndPausesOrLoopsAndCallsBackOnTheMainThread)
{
    OpenReady();
    m_Loader->Play();
    // One second past the end of the ten-second clip.
    MediaHostClock::Advance(11.0);
    Pump();
    EXPECT_EQ(m_Ends, 1);
    EXPECT_FALSE(m_Loader->IsPlaying());
    // Accepted now that the loader is ready, and picked up at the next end.
    m_Loader->SetLoop(true);
    EXPECT_TRUE(m_Loader->GetLoop());
    m_Loader->SeekTo(kCMTimeZero);
    m_Loader->Play();
    Pump();
    // Past the end again by half a second. With the loop on, the end callback still comes, but
    // playback goes on from the start.
    MediaHostClock::Advance(10.5);
    Pump();
    EXPECT_EQ(m_Ends, 2);
    EXPECT_TRUE(m_Loader->IsPlaying()) << "looping";
    EXPECT_LT(CMTimeGetSeconds(m_Loader->GetCurrentTime()), 1.0) << "back at the start";
}

TEST_F(MediaLoaderRateTest, SeekCallbacksRunOnceAtTheFlushAndStopClearsThem)
{
    OpenReady();
    int completed = 0;
    // Captures nothing, so it converts to a plain function pointer. The counter travels through
    // the void pointer.
    auto onSeek = [](void* target) { ++*static_cast<int*>(target); };
    m_Loader->SeekTo(CMTimeMake(3, 1), true, onSeek, &completed, kCMTimeZero, kCMTimeZero);
    // The target is reported as the current time as soon as the seek is asked for.
    EXPECT_NEAR(CMTimeGetSeconds(m_Loader->GetCurrentTime()), 3.0, 1e-6);
    // Lets the seek complete in the background, which shows that its completion only queues the
    // callback for the flush.
    DispatchQueue::WaitUntilIdle();
    EXPECT_EQ(completed, 0) << "not before the flush";
    m_Loader->UpdateQueueFlush();
    EXPECT_EQ(completed, 1);
    // The shorter call neither replaces nor runs the callback installed before, so the count stays
    // at 1.
    m_Loader->SeekTo(CMTimeMake(4, 1)); // no callbacks: the installed one stays, unused
    Pump();
    EXPECT_EQ(completed, 1);
    m_Loader->Play();
    // Stop goes back to time 0 and forgets the seek callback, which the last seek then confirms.
    m_Loader->Stop();
    Pump();
    EXPECT_FALSE(m_Loader->IsPlaying());
    EXPECT_EQ(CMTimeGetSeconds(m_Loader->GetCurrentTime()), 0.0);
    m_Loader->SeekTo(CMTimeMake(1, 1), true, nullptr, nullptr, kCMTimeZero, kCMTimeZero);
    Pump();
    EXPECT_EQ(completed, 1) << "Stop cleared the callback";
}

TEST_F(MediaLoaderRateTest, StepsMoveOneFrameAndAStallSeeksToTheCurrentTime)
{
    OpenReady();
    ASSERT_TRUE(m_Loader->CanStep());
    // Two steps of one frame at 30 a second give 2 / 30 = 0.0667 s, which the stall message rounds
    // to 0.07.
    m_Loader->StepForward();
    m_Loader->StepForward();
    EXPECT_NEAR(CMTimeGetSeconds(m_Loader->GetCurrentTime()), 2.0 / 30.0, 1e-6);
    LogCapture capture;
    // Recovering seeks to the time already shown, so the position afterwards must equal the one
    // before.
    m_Loader->GetPlayerItem()->PostPlaybackStalled();
    EXPECT_TRUE(capture.HasEntryContaining("Video playback stalled at 0.07s. Forcing resume.\n\nUnable to maintain real-time playback of clip."));
    Pump();
    EXPECT_NEAR(CMTimeGetSeconds(m_Loader->GetCurrentTime()), 2.0 / 30.0, 1e-6);
    // The restart after a device change is checked on a playing video, which must be back at rate
    // 1 after the pump.
    m_Loader->Play();
    capture.Clear();
    AVAudioSessionPostRouteChange(AVAudioSessionRouteChangeReason::kOldDeviceUnavailable);
    EXPECT_TRUE(capture.HasEntryContaining("Restarting video playback after audio device change"));
    Pump();
    EXPECT_EQ(m_Loader->GetPlayer()->Rate(), 1.0f);
}

TEST_F(MediaLoaderTest, ARemoteVideoWithoutFramesReportsStreamingDifficultyOnceAfterFiveSeconds)
{
    TestVideo video;
    // The clock moves 4.9 + 0.2 + 6.0 + 5.1 = 16.2 s in this test, well inside the clip.
    video.frameCount = 900; // thirty seconds: no end while the test waits
    MediaHostNetwork::Serve("https://media.example/remote.qvc", MediaContainerTests::WriteMediaContainer(video));
    ASSERT_TRUE(m_Loader->OpenWithURL(core::string("https://media.example/remote.qvc")));
    Pump();
    ASSERT_TRUE(m_Loader->IsReady());
    m_Loader->Play();
    Pump(); // no seek pending: the check waits for none
    // Takes frame 0, and the wait for the next frame is measured from here. Asking for the same
    // time again gives nothing new.
    ASSERT_NE(m_Loader->CopyPixelBufferForItemTime(kCMTimeZero), nullptr);
    const std::string expected = "Player having difficulty streaming video \"https://media.example/remote.qvc\"";
    MediaHostClock::Advance(4.9);
    EXPECT_EQ(m_Loader->CopyPixelBufferForItemTime(kCMTimeZero), nullptr) << "frame 0 was given";
    EXPECT_TRUE(m_Errors.empty());
    // Brings the wait to 5.1 s, just over the limit of five.
    MediaHostClock::Advance(0.2);
    EXPECT_EQ(m_Loader->CopyPixelBufferForItemTime(kCMTimeZero), nullptr);
    EXPECT_EQ(m_Loader->CopyPixelBufferForItemTime(kCMTimeZero), nullptr);
    // The wait is now 11.1 s, more than twice the limit, and still brings no second report.
    MediaHostClock::Advance(6.0);
    EXPECT_EQ(m_Loader->CopyPixelBufferForItemTime(kCMTimeZero), nullptr);
    ASSERT_EQ(m_Errors.size(), 1u) << "once until a frame arrives";
    EXPECT_EQ(m_Errors[0], expected);
    // A frame that does arrive starts the wait afresh, so another 5.1 s without one is reported
    // again.
    ASSERT_NE(m_Loader->CopyPixelBufferForItemTime(CMTimeMake(1, 1)), nullptr);
    MediaHostClock::Advance(5.1);
    EXPECT_EQ(m_Loader->CopyPixelBufferForItemTime(CMTimeMake(1, 1)), nullptr);
    EXPECT_EQ(m_Errors.size(), 2u) << "again after a frame arrived";
}

// The same lack of frames as in the remote case, for a minute and with three requests, but from a
// local file: no error may come.
TEST_F(MediaLoaderTest, ALocalVideoWithoutFramesNeverReportsStreamingDifficulty)
{
    const auto& file = File("local.qvc", TestVideo());
    ASSERT_TRUE(m_Loader->OpenWithURL(core::string(file.Path().c_str())));
    Pump();
    m_Loader->Play();
    MediaHostClock::Advance(60.0);
    // A time before the start has no frame to give.
    for (int i = 0; i < 3; ++i)
        m_Loader->CopyPixelBufferForItemTime(CMTimeMake(-1, 1));
    EXPECT_TRUE(m_Errors.empty());
}

// The pool's own timer stays off: these tests count pooled buffers.
class VideoInFileStreaming : public MediaLoaderTest
{
protected:
    // The timer is switched off before the loader exists, and TearDown turns it on again only
    // after the loader is gone, so no trimming falls into a test's counts.
    void SetUp() override
    {
        VideoReadBufferPool::AllowTrimTimerForTests(false);
        MediaLoaderTest::SetUp();
    }
    void TearDown() override
    {
        MediaLoaderTest::TearDown();
        VideoReadBufferPool::AllowTrimTimerForTests(true);
    }
};

TEST_F(VideoInFileStreaming, DataRequestsAreAnsweredInChunksUpToEightAndOtherSchemesDeclined)
{
    TestVideo video;
    video.width = 256;
    video.height = 256;
    video.frameCount = 48; // 12 MiB of frames
    // Divided by the 30 frames a second, this rate gives the chunk size checked below.
    video.dataRate = 2097152ull * 30; // a 2 MiB chunk
    const std::vector<uint8_t> bytes = MediaContainerTests::WriteMediaContainer(video);
    const auto& file = File("chunks.qvc", video);
    ASSERT_TRUE(m_Loader->OpenWithFile(core::string(file.Path().c_str()), 0, 0));
    Pump();
    ASSERT_TRUE(m_Loader->IsReady());
    ASSERT_EQ(m_Loader->GetReadChunkSize(), 2097152u);
    const std::shared_ptr<MediaURL> url = m_Loader->GetAsset()->URL();
    // Asks for 10 MiB from offset 0, which 2 MiB chunks cover in five responses, below the limit
    // of eight.
    AVAssetResourceLoadingRequest tenMiB(url, false, 0, 10 << 20, true);
    ASSERT_TRUE(m_Loader->ShouldWaitForLoadingOfRequestedResource(nullptr, &tenMiB));
    EXPECT_TRUE(tenMiB.IsFinished());
    ASSERT_EQ(tenMiB.DataRequest()->Responses().size(), 5u);
    for (const std::shared_ptr<AVData>& data : tenMiB.DataRequest()->Responses())
        EXPECT_EQ(data->Length(), 2097152u);
    // The fourth response must start at byte 3 × 2097152 = 6291456, which shows that the chunks
    // follow each other without a gap.
    EXPECT_EQ(std::memcmp(tenMiB.DataRequest()->Responses()[3]->Bytes(), bytes.data() + 3 * 2097152, 2097152), 0);
    // The responses still hold their five buffers at this point, so releasing them must raise the
    // count by exactly five.
    const int64_t pooledBefore = VideoReadBufferPool::GetPooledCount();
    tenMiB.DataRequest()->ReleaseResponses();
    EXPECT_EQ(VideoReadBufferPool::GetPooledCount(), pooledBefore + 5) << "the data objects return their buffers";

    AVAssetResourceLoadingRequest other(MediaURL::FromString("https://media.example/a.qvc"), true, 0, 10, true);
    EXPECT_FALSE(m_Loader->ShouldWaitForLoadingOfRequestedResource(nullptr, &other));
    // Starts right at the end of the file, so there are no bytes to read. The request is declined
    // and left unfinished.
    AVAssetResourceLoadingRequest pastEnd(url, false, static_cast<int64_t>(bytes.size()), 100, true);
    EXPECT_FALSE(m_Loader->ShouldWaitForLoadingOfRequestedResource(nullptr, &pastEnd)) << "a read of nothing";
    EXPECT_FALSE(pastEnd.IsFinished());
    // Asks for the content information without any data, so the length and type are filled in and
    // no response is due.
    AVAssetResourceLoadingRequest information(url, true, 0, 0, false);
    ASSERT_TRUE(m_Loader->ShouldWaitForLoadingOfRequestedResource(nullptr, &information));
    EXPECT_EQ(information.ContentInformationRequest()->contentLength, static_cast<int64_t>(bytes.size()));
    EXPECT_EQ(information.ContentInformationRequest()->contentType, "public.mpeg-4");
    EXPECT_TRUE(information.ContentInformationRequest()->byteRangeAccessSupported);
    EXPECT_FALSE(information.IsFinished()) << "no data request: not finished";
    m_Loader->Close();
    EXPECT_FALSE(m_Loader->ShouldWaitForLoadingOfRequestedResource(nullptr, &information)) << "closed";
}

TEST_F(VideoInFileStreaming, AOneMiBChunkAnswersEightMiBAndFinishes)
{
    TestVideo video;
    video.width = 256;
    video.height = 256;
    video.frameCount = 48;
    // The same calculation as above gives a chunk of 1 MiB.
    video.dataRate = 1048576ull * 30;
    const auto& file = File("chunks1.qvc", video);
    ASSERT_TRUE(m_Loader->OpenWithFile(core::string(file.Path().c_str()), 0, 0));
    Pump();
    ASSERT_EQ(m_Loader->GetReadChunkSize(), 1048576u);
    // 10 MiB would take ten chunks, but eight is the limit: 8 MiB are answered and the request is
    // finished all the same.
    AVAssetResourceLoadingRequest request(m_Loader->GetAsset()->URL(), false, 0, 10 << 20, true);
    ASSERT_TRUE(m_Loader->ShouldWaitForLoadingOfRequestedResource(nullptr, &request));
    EXPECT_EQ(request.DataRequest()->Responses().size(), 8u);
    EXPECT_EQ(request.DataRequest()->RespondedLength(), 8 << 20);
    EXPECT_TRUE(request.IsFinished());
}

TEST_F(VideoInFileStreaming, RequestsFromFourThreadsAtOnceKeepEveryBufferAccounted)
{
    TestVideo video;
    video.width = 64;
    video.height = 64;
    // 64 frames of 64 × 64 pixels at four bytes make 1 MiB, which leaves room for reads of 300000
    // bytes at many offsets.
    video.frameCount = 64;
    const std::vector<uint8_t> bytes = MediaContainerTests::WriteMediaContainer(video);
    const auto& file = File("threads.qvc", video);
    ASSERT_TRUE(m_Loader->OpenWithFile(core::string(file.Path().c_str()), 0, 0));
    Pump();
    ASSERT_TRUE(m_Loader->IsReady());
    const std::shared_ptr<MediaURL> url = m_Loader->GetAsset()->URL();
    // The threads only count mismatches, and the main thread checks the sum after joining them.
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 20; ++i)
            {
                // Gives each thread its own offsets: thread 1 at step 2 reads from 22 × 9973 =
                // 219406. The remainder keeps the whole read inside the file.
                const int64_t offset = (t * 20 + i) * 9973 % static_cast<int64_t>(bytes.size() - 300000);
                AVAssetResourceLoadingRequest request(url, false, offset, 300000, true);
                // Checks the full length answered, and compares the bytes of the first response.
                if (!m_Loader->ShouldWaitForLoadingOfRequestedResource(nullptr, &request) ||
                    request.DataRequest()->RespondedLength() != 300000 ||
                    std::memcmp(request.DataRequest()->Responses()[0]->Bytes(), bytes.data() + offset,
                                request.DataRequest()->Responses()[0]->Length()) != 0)
                    ++wrong;
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(wrong.load(), 0);
    int64_t sum = 0;
    // With all requests gone, the total must equal the sum over the size classes. A buffer counted
    // twice or missed under contention would make the two differ.
    for (uint32_t c = 0; c < VideoReadBufferPool::kClassCount; ++c)
        sum += VideoReadBufferPool::GetPooledCountOfClass(c);
    EXPECT_EQ(VideoReadBufferPool::GetPooledCount(), sum);
}
} // namespace VideoTests
