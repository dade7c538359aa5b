// The stand-in's asset reader: a video track's frames of the time range in order with their times
// and bytes, the end turning the reader completed, and the outputs and starts it refuses.
#include "StandIns/AVFoundation/AVAssetReader.h"
#include "StandIns/AVFoundation/MediaHost.h"
#include "StandIns/AVFoundation/Tests/MediaContainerWriter.h"
#include "StandIns/Dispatch/Dispatch.h"

#include <gtest/gtest.h>

namespace MediaContainerTests
{
// Each test writes a container to a temporary file, loads it as an asset and drives readers
// through their states. The first test follows one reader from adding an output, through reading,
// to completed, checking time and content on the way. The second collects refusals, ends with a
// failed reader and then cancels a fresh one. The order is add, start, copy: an output whose
// reader has not started is expected to answer null.
class AVAssetReaderTest : public testing::Test
{
protected:
    std::shared_ptr<AVURLAsset> LoadedAsset(const TestVideo& video)
    {
        m_File = std::make_unique<TempMediaFile>(testing::TempDir() + "reader.qvc", WriteMediaContainer(video));
        EXPECT_TRUE(m_File->IsWritten());
        std::shared_ptr<AVURLAsset> asset =
            AVURLAsset::Create(MediaURL::FileURLWithPath(m_File->Path()), AVURLAssetOptions());
        // The keys load on the dispatch queue, so the wait below has to come before the tests
        // index the track lists with [0].
        asset->LoadValuesAsynchronously({"tracks"}, nullptr);
        DispatchQueue::WaitUntilIdle();
        return asset;
    }
    // Removes its file when destroyed, so it is a member, not a local of LoadedAsset: the file
    // stays on disk while a reader uses it.
    std::unique_ptr<TempMediaFile> m_File;
};

TEST_F(AVAssetReaderTest, ReadsTheRangesFramesInOrderThenCompletes)
{
    TestVideo video;
    // Ten frames leave some on both sides of the range, so ignoring either bound would fail the
    // test.
    video.frameCount = 10;
    std::shared_ptr<AVURLAsset> asset = LoadedAsset(video);
    std::shared_ptr<AVAssetReader> reader = AVAssetReader::WithAsset(asset, nullptr);
    ASSERT_NE(reader, nullptr);
    // Frames 3 to 6: their times lie in [0.1 s, 0.2333 s).
    reader->SetTimeRange(CMTimeRangeMake(CMTimeMake(60, 600), CMTimeMake(80, 600)));
    auto output = AVAssetReaderTrackOutput::WithTrack(asset->TracksWithMediaType(AVMediaType::kVideo)[0], 0);
    EXPECT_EQ(output->CopyNextSampleBuffer(), nullptr) << "not added, not reading";
    ASSERT_TRUE(reader->CanAddOutput(output));
    reader->AddOutput(output);
    EXPECT_FALSE(reader->CanAddOutput(output)) << "once";
    ASSERT_TRUE(reader->StartReading());
    for (uint32_t frame = 3; frame < 7; ++frame)
    {
        CMSampleBufferRef sample = output->CopyNextSampleBuffer();
        ASSERT_NE(sample, nullptr) << frame;
        // Frame n starts at tick n * 20: frame 3 at 60, the range's first tick, frame 6 at 120.
        // Frame 7 would start at 140, the excluded end.
        EXPECT_EQ(CMTimeCompare(CMSampleBufferGetPresentationTimeStamp(sample), CMTimeMake(frame * 20, 600)), 0);
        CVPixelBufferRef image = CMSampleBufferGetImageBuffer(sample);
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->PixelFormatType(), kCVPixelFormatType_32BGRA);
        // Tells the frames apart by content: 3 * 37 + 5 * 11 + 5 is 171 for frame 3, and frame 4
        // gives 208.
        EXPECT_EQ(image->BaseAddress()[5], FrameByte(frame, 5));
    }
    // Handing out the last frame does not complete the reader; the copy after it, which answers
    // null, does.
    EXPECT_EQ(reader->Status(), AVAssetReaderStatus::kReading);
    EXPECT_EQ(output->CopyNextSampleBuffer(), nullptr);
    EXPECT_EQ(reader->Status(), AVAssetReaderStatus::kCompleted);
    EXPECT_EQ(output->GetSamplesRead(), 4u);
}

TEST_F(AVAssetReaderTest, RefusesWhatItCannotRead)
{
    TestVideo video;
    video.audio.resize(1);
    video.audio[0].samples.assign(2 * 100, 0.0f);
    std::shared_ptr<AVURLAsset> asset = LoadedAsset(video);
    std::string error;
    EXPECT_EQ(AVAssetReader::WithAsset(nullptr, &error), nullptr);
    EXPECT_FALSE(error.empty());

    std::shared_ptr<AVAssetReader> reader = AVAssetReader::WithAsset(asset, nullptr);
    ASSERT_NE(reader, nullptr);
    const auto video0 = asset->TracksWithMediaType(AVMediaType::kVideo)[0];
    EXPECT_FALSE(reader->CanAddOutput(
        AVAssetReaderTrackOutput::WithTrack(asset->TracksWithMediaType(AVMediaType::kAudio)[0], 0)))
        << "audio outputs are not read";
    EXPECT_FALSE(reader->CanAddOutput(AVAssetReaderTrackOutput::WithTrack(video0, kCVPixelFormatType_32ARGB)));
    EXPECT_EQ(AVAssetReaderTrackOutput::WithTrack(nullptr, 0), nullptr);
    EXPECT_FALSE(reader->StartReading()) << "no output";
    EXPECT_EQ(reader->Status(), AVAssetReaderStatus::kFailed);

    // The first reader has failed by now, so cancelling is tried on a new one.
    std::shared_ptr<AVAssetReader> cancelled = AVAssetReader::WithAsset(asset, nullptr);
    auto output = AVAssetReaderTrackOutput::WithTrack(video0, 0);
    cancelled->AddOutput(output);
    ASSERT_TRUE(cancelled->StartReading());
    cancelled->CancelReading();
    EXPECT_EQ(cancelled->Status(), AVAssetReaderStatus::kCancelled);
    EXPECT_EQ(output->CopyNextSampleBuffer(), nullptr);
}
} // namespace MediaContainerTests
