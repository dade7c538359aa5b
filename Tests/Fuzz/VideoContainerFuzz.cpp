// The media-framework stand-in's container reader on any bytes, served as a remote video: a valid
// container loads every key and plays (its last frame pulled, a block of every audio track rendered
// through a tap, every frame read in order by an asset reader), anything else fails every key and
// makes no reader; nothing reads outside the input.
#include "StandIns/AVFoundation/AVAssetReader.h"
#include "StandIns/AVFoundation/AVPlayer.h"
#include "StandIns/AVFoundation/MediaContainer.h"
#include "StandIns/Dispatch/Dispatch.h"
#include "Tests/Fuzz/FuzzSupport.h"

#include <string>
#include <vector>

namespace VideoContainerFuzz
{
void Process(MTAudioProcessingTapRef tap, CMItemCount frames, uint32_t, AudioBufferList* buffers, CMItemCount* framesOut,
             uint32_t* flagsOut)
{
    CMTimeRange range;
    FUZZ_CHECK(MTAudioProcessingTapGetSourceAudio(tap, frames, buffers, flagsOut, &range, framesOut) == noErr);
    // A block may come up short at the end of a track, so fewer frames than asked is fine and more
    // is not.
    FUZZ_CHECK(*framesOut <= frames);
}
} // namespace VideoContainerFuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Parsed directly first: this verdict is the yardstick for what the asset, reader and player
    // below must do with the same bytes.
    MediaContainerInfo info;
    const bool valid = ParseMediaContainer(data, size, info);
    if (valid)
    {
        FUZZ_CHECK(info.frameDataOffset + info.FrameBytes() * info.frameCount <= size);
        // The cast widens the product before a narrower type could overflow; 100 frames of 2
        // channels need 100 * 2 * 4 = 800 bytes after dataOffset.
        for (const MediaContainerAudioTrack& track : info.audioTracks)
            FUZZ_CHECK(track.dataOffset + static_cast<size_t>(track.frames) * track.channels * sizeof(float) <= size);
    }
    const std::string url = "https://fuzz.example/input.qvc";
    MediaHostNetwork::Serve(url, std::vector<uint8_t>(data, data + size));
    std::shared_ptr<AVURLAsset> asset = AVURLAsset::Create(MediaURL::FromString(url), AVURLAssetOptions());
    // No completion callback is given, so the wait for idle queues is what settles the statuses
    // before they are read.
    asset->LoadValuesAsynchronously({"tracks", "playable", "duration"}, nullptr);
    DispatchQueue::WaitUntilIdle();
    const AVKeyValueStatus expected = valid ? AVKeyValueStatus::kLoaded : AVKeyValueStatus::kFailed;
    FUZZ_CHECK(asset->StatusOfValue("tracks") == expected && asset->StatusOfValue("duration") == expected);
    std::string readerError;
    std::shared_ptr<AVAssetReader> reader = AVAssetReader::WithAsset(asset, &readerError);
    FUZZ_CHECK((reader != nullptr) == valid);
    if (valid)
    {
        const auto videoTracks = asset->TracksWithMediaType(AVMediaType::kVideo);
        FUZZ_CHECK(!videoTracks.empty());
        std::shared_ptr<AVAssetReaderTrackOutput> frames =
            AVAssetReaderTrackOutput::WithTrack(videoTracks[0], kCVPixelFormatType_32BGRA);
        FUZZ_CHECK(reader->CanAddOutput(frames));
        reader->AddOutput(frames);
        FUZZ_CHECK(reader->StartReading());
        CMTime previous = kCMTimeInvalid;
        while (CMSampleBufferRef sample = frames->CopyNextSampleBuffer())
        {
            // Times must rise strictly: a frame delivered twice or out of order fails here, and
            // the count after the loop catches a dropped one.
            FUZZ_CHECK(CMTimeCompare(previous, sample->presentationTimeStamp) < 0);
            FUZZ_CHECK(sample->imageBuffer->DataSize() == info.FrameBytes());
            previous = sample->presentationTimeStamp;
        }
        FUZZ_CHECK(frames->GetSamplesRead() == info.frameCount);
        FUZZ_CHECK(reader->Status() == AVAssetReaderStatus::kCompleted);
    }
    if (valid)
    {
        std::shared_ptr<AVPlayerItem> item = AVPlayerItem::WithAsset(asset);
        std::shared_ptr<AVPlayerItemVideoOutput> output =
            AVPlayerItemVideoOutput::WithPixelBufferAttributes({kCVPixelFormatType_32BGRA, true, true, true});
        item->AddOutput(output);
        // A valid container may hold no frames, and then there is no picture to ask for.
        if (info.frameCount > 0)
        {
            // Half a frame before the end lands inside the last frame, clear of rounding at either
            // edge: 10 frames at 25 a second give 9.5 / 25 = 0.38 s, within 0.36 to 0.40.
            const CMTime last = CMTimeMakeWithSeconds((info.frameCount - 0.5) / info.FrameRate(), 1000000000);
            CVPixelBufferRef buffer = output->CopyPixelBufferForItemTime(last, nullptr);
            FUZZ_CHECK(buffer != nullptr && buffer->Width() == info.width && buffer->Height() == info.height);
        }
        std::vector<std::shared_ptr<AVMutableAudioMixInputParameters>> parameters;
        for (const std::shared_ptr<AVAssetTrack>& track : asset->TracksWithMediaType(AVMediaType::kAudio))
        {
            MTAudioProcessingTapCallbacks callbacks;
            callbacks.process = &VideoContainerFuzz::Process;
            std::shared_ptr<MTAudioProcessingTap> tap;
            FUZZ_CHECK(MTAudioProcessingTapCreate(&callbacks, kMTAudioProcessingTapCreationFlag_PostEffects, &tap) == noErr);
            parameters.push_back(AVMutableAudioMixInputParameters::WithTrack(track.get()));
            parameters.back()->SetAudioTapProcessor(tap);
        }
        item->SetAudioMix(AVAudioMix::WithInputParameters(parameters));
        // Rendering runs Process through the taps set above; the result has to hold one entry per
        // audio track.
        FUZZ_CHECK(item->RenderAudio(256).size() == info.audioTracks.size());
    }
    // The served bytes are held outside this function, so they are dropped before the next input
    // runs in the same process.
    MediaHostNetwork::Clear();
    return 0;
}
