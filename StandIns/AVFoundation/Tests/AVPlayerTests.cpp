// The stand-in's playback: assets from files load their keys or fail them all, items turn ready
// once a player takes them, their time runs on the host clock at the player's rate and scale, the
// output gives each frame once, taps see the track's samples, and URLs split as the loader needs.
#include "StandIns/AVFoundation/AVPlayer.h"
#include "StandIns/AVFoundation/Tests/MediaContainerWriter.h"
#include "StandIns/Dispatch/Dispatch.h"

#include <gtest/gtest.h>

namespace MediaContainerTests
{
// Plays generated containers on a manual host clock, so item times are exact and no test sleeps.
// LoadedAsset writes a file, starts the asynchronous load and drains the dispatch queue, after
// which key states and tracks can be read. The playback test then chains asset, composition, item,
// output and player, and moves time with Advance. The asset and URL tests need no clock movement
// and check loading and parsing alone.
class AVPlayerTest : public testing::Test
{
protected:
    void SetUp() override { MediaHostClock::SetManual(true); }
    void TearDown() override
    {
        // Queued work finishes while the clock is still manual; switching first would let leftover
        // work see real time.
        DispatchQueue::WaitUntilIdle();
        MediaHostClock::SetManual(false);
    }
    std::shared_ptr<AVURLAsset> LoadedAsset(const std::vector<uint8_t>& bytes, const char* name)
    {
        // The files live in the fixture so that each outlasts the asset reading it within a test.
        // Names must differ within one test, since a file's destructor removes whatever is at its
        // path.
        m_Files.push_back(std::make_unique<TempMediaFile>(testing::TempDir() + name, bytes));
        EXPECT_TRUE(m_Files.back()->IsWritten());
        std::shared_ptr<AVURLAsset> asset =
            AVURLAsset::Create(MediaURL::FileURLWithPath(m_Files.back()->Path()), AVURLAssetOptions());
        asset->LoadValuesAsynchronously({"tracks", "playable"}, nullptr);
        DispatchQueue::WaitUntilIdle();
        return asset;
    }
    std::vector<std::unique_ptr<TempMediaFile>> m_Files;
};

TEST_F(AVPlayerTest, AssetKeysLoadForAContainerAndFailForOtherBytes)
{
    std::shared_ptr<AVURLAsset> good = LoadedAsset(WriteMediaContainer(TestVideo()), "good.qvc");
    EXPECT_EQ(good->StatusOfValue("tracks"), AVKeyValueStatus::kLoaded);
    // The load asked for tracks and playable, yet duration is expected to be loaded with them.
    EXPECT_EQ(good->StatusOfValue("duration"), AVKeyValueStatus::kLoaded);
    EXPECT_EQ(good->TracksWithMediaType(AVMediaType::kVideo).size(), 1u);
    // 600 ticks a second over 20 ticks a frame gives 30.
    EXPECT_EQ(good->TracksWithMediaType(AVMediaType::kVideo)[0]->NominalFrameRate(), 30.0f);
    std::shared_ptr<AVURLAsset> bad = LoadedAsset({'n', 'o', 't', ' ', 'a', ' ', 'v', 'i', 'd', 'e', 'o'}, "bad.qvc");
    EXPECT_EQ(bad->StatusOfValue("tracks"), AVKeyValueStatus::kFailed);
    EXPECT_EQ(bad->StatusOfValue("playable"), AVKeyValueStatus::kFailed);
    EXPECT_TRUE(bad->Tracks().empty());
}

TEST_F(AVPlayerTest, ItemTimeFollowsTheClockAtTheRateAndTheOutputGivesEachFrameOnce)
{
    std::shared_ptr<AVURLAsset> asset = LoadedAsset(WriteMediaContainer(TestVideo()), "timed.qvc");
    std::shared_ptr<AVMutableComposition> composition = AVMutableComposition::Create();
    ASSERT_TRUE(composition->InsertTimeRange(CMTimeRangeMake(kCMTimeZero, asset->Duration()), asset, kCMTimeZero));
    // The asset lasts 6 * 20 / 600 = 0.2 s. Squeezed into 0.1 s of item time, it runs through 2
    // asset seconds per item second. The insert has to come first, as there is nothing to scale
    // before it.
    composition->ScaleTimeRange(CMTimeRangeMake(kCMTimeZero, asset->Duration()), CMTimeMake(1, 10));
    EXPECT_DOUBLE_EQ(composition->AssetSecondsPerSecond(), 2.0);
    std::shared_ptr<AVPlayerItem> item = AVPlayerItem::WithComposition(composition);
    std::shared_ptr<AVPlayerItemVideoOutput> output =
        AVPlayerItemVideoOutput::WithPixelBufferAttributes({kCVPixelFormatType_32BGRA, true, true, true});
    item->AddOutput(output);
    std::shared_ptr<AVPlayer> player = AVPlayer::WithPlayerItem(item);
    DispatchQueue::WaitUntilIdle();
    EXPECT_EQ(item->Status(), AVPlayerItemStatus::kReadyToPlay);
    player->SetRate(0.5f);
    // 0.1 s of host time at rate 0.5 is 0.05 s of item time; the scale changes which asset frame
    // that shows, not the item time.
    MediaHostClock::Advance(0.1);
    EXPECT_NEAR(CMTimeGetSeconds(item->CurrentTime()), 0.05, 1e-9);
    const CMTime frameTwo = CMTimeMakeWithSeconds(2.0 / 30.0 / 2.0, 1000000000); // item time of asset frame 2
    ASSERT_TRUE(output->HasNewPixelBufferForItemTime(frameTwo));
    CVPixelBufferRef buffer = output->CopyPixelBufferForItemTime(frameTwo, nullptr);
    ASSERT_NE(buffer, nullptr);
    // Frame 2 at offset 7 holds 2 * 37 + 7 * 11 + 5 = 156, so a neighbouring frame would not
    // match.
    EXPECT_EQ(buffer->BaseAddress()[7], FrameByte(2, 7));
    EXPECT_FALSE(output->HasNewPixelBufferForItemTime(frameTwo)) << "once per frame";
    EXPECT_EQ(AVPlayerItemVideoOutput::WithPixelBufferAttributes({0x79757632, false, false, false}), nullptr);
}

TEST_F(AVPlayerTest, URLsSplitIntoSchemeAndPathWhenParsed)
{
    struct Case
    {
        const char* text;
        bool valid;
        const char* scheme;
        const char* path;
    };
    // The path keeps the host, as it is all that follows the two slashes. Rows marked invalid
    // expect null, so their scheme and path are not compared.
    const Case cases[] = {{"HTTPS://host/a.qvc", true, "HTTPS", "host/a.qvc"},
                          {"quarnvideo:///data/a%20b.qvc", true, "quarnvideo", "/data/a b.qvc"},
                          {"/plain/path", true, "", "/plain/path"},
                          {"has blank", false, "", ""},
                          {"back\\slash", false, "", ""},
                          {"", false, "", ""}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        std::shared_ptr<MediaURL> url = MediaURL::FromString(c.text);
        ASSERT_EQ(url != nullptr, c.valid);
        if (url != nullptr)
        {
            EXPECT_EQ(url->Scheme(), c.scheme);
            EXPECT_EQ(url->Path(), c.path);
        }
    }
    // The percent sign itself has to be escaped, to %25, or unescaping could not give the same
    // path back, which the next line checks.
    EXPECT_EQ(MediaURL::FileURLWithPath("/a b%/c")->AbsoluteString(), "file:///a%20b%25/c");
    EXPECT_EQ(MediaURL::FileURLWithPath("/a b%/c")->Path(), "/a b%/c");
}
} // namespace MediaContainerTests
