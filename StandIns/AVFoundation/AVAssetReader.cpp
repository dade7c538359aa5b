/*
 * Hands out a loaded asset's video frames as samples, copied straight from the container bytes.
 * The calls go in order: WithAsset, AddOutput, StartReading, then CopyNextSampleBuffer until it
 * returns null. StartReading turns the time range into frame numbers, and the output walks from
 * m_NextFrame up to m_EndFrame. The reader shares ownership of the output, which points back with
 * a plain pointer, and the reader's m_Status decides whether a call has an effect.
 */
#include "StandIns/AVFoundation/AVAssetReader.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

std::shared_ptr<AVAssetReaderTrackOutput> AVAssetReaderTrackOutput::WithTrack(std::shared_ptr<AVAssetTrack> track,
                                                                             uint32_t pixelFormatType)
{
    if (track == nullptr)
        return nullptr;
    auto output = std::make_shared<AVAssetReaderTrackOutput>();
    output->m_Track = std::move(track);
    // Another format is accepted here and refused later by CanAddOutput, because samples are built
    // from the stored bytes without conversion.
    output->m_PixelFormat = pixelFormatType != 0 ? pixelFormatType : kCVPixelFormatType_32BGRA;
    return output;
}

CMSampleBufferRef AVAssetReaderTrackOutput::CopyNextSampleBuffer()
{
    if (m_Reader == nullptr || m_Reader->m_Status != AVAssetReaderStatus::kReading)
        return nullptr;
    // The status turns completed on the call after the last frame, not with the last frame itself.
    if (m_NextFrame >= m_Reader->m_EndFrame)
    {
        m_Reader->m_Status = AVAssetReaderStatus::kCompleted;
        return nullptr;
    }
    const MediaContainerInfo& info = m_Reader->m_Asset->Container();
    const size_t frameBytes = info.FrameBytes();
    const uint8_t* frame = m_Reader->m_Asset->ContainerBytes() + info.frameDataOffset +
                           static_cast<size_t>(m_NextFrame) * frameBytes;
    auto sample = std::make_shared<CMSampleBuffer>();
    // Counted from the asset's start, not the range's: with a frameDuration of 1001 and a
    // timescale of 30000, frame 30 gets 30030/30000 = 1.001 s.
    sample->presentationTimeStamp =
        CMTimeMake(m_NextFrame * static_cast<int64_t>(info.frameDuration), static_cast<int32_t>(info.timescale));
    sample->imageBuffer = std::make_shared<CVPixelBuffer>(info.width, info.height, kCVPixelFormatType_32BGRA,
                                                          std::vector<uint8_t>(frame, frame + frameBytes));
    ++m_NextFrame;
    ++m_SamplesRead;
    return sample;
}

std::shared_ptr<AVAssetReader> AVAssetReader::WithAsset(std::shared_ptr<AVURLAsset> asset, std::string* error)
{
    if (asset == nullptr || !asset->IsLoaded())
    {
        if (error != nullptr)
            *error = "The asset could not be read.";
        return nullptr;
    }
    std::shared_ptr<AVAssetReader> reader(new AVAssetReader());
    reader->m_Asset = std::move(asset);
    return reader;
}

AVAssetReader::~AVAssetReader()
{
    // The caller may hold the output longer than the reader; without this its back pointer would
    // dangle.
    if (m_Output != nullptr)
        m_Output->m_Reader = nullptr;
}

bool AVAssetReader::CanAddOutput(const std::shared_ptr<AVAssetReaderTrackOutput>& output) const
{
    if (output == nullptr || m_Output != nullptr || output->m_Reader != nullptr ||
        m_Status != AVAssetReaderStatus::kUnknown || output->m_PixelFormat != kCVPixelFormatType_32BGRA)
        return false;
    if (output->m_Track->MediaType() != AVMediaType::kVideo)
        return false;
    // Tracks are matched by pointer, so an equal track of another asset object is refused.
    const auto tracks = m_Asset->Tracks();
    return std::find(tracks.begin(), tracks.end(), output->m_Track) != tracks.end();
}

void AVAssetReader::AddOutput(std::shared_ptr<AVAssetReaderTrackOutput> output)
{
    if (!CanAddOutput(output))
        return;
    output->m_Reader = this;
    m_Output = std::move(output);
}

bool AVAssetReader::StartReading()
{
    // A second start also ends a reading in progress: the status leaves kReading and the output
    // returns null from then on.
    if (m_Status != AVAssetReaderStatus::kUnknown || m_Output == nullptr)
    {
        m_Status = AVAssetReaderStatus::kFailed;
        m_Error = "Cannot start reading.";
        return false;
    }
    const MediaContainerInfo& info = m_Asset->Container();
    const double rate = info.FrameRate();
    // The argument order matters: a NaN start compares false, so max keeps 0.0.
    const double start = std::max(0.0, CMTimeGetSeconds(m_Range.start));
    const double duration = CMTimeGetSeconds(m_Range.duration);
    // The frames whose presentation time lies in the range.
    const auto firstFrame = static_cast<int64_t>(std::ceil(start * rate - 1e-6));
    int64_t endFrame = static_cast<int64_t>(info.frameCount);
    if (std::isfinite(duration))
        endFrame = std::min<int64_t>(endFrame, static_cast<int64_t>(std::ceil((start + duration) * rate - 1e-6)));
    // A start past the end gives an empty range, which completes on the first read.
    m_Output->m_NextFrame = std::min<int64_t>(firstFrame, endFrame);
    m_EndFrame = endFrame;
    m_Status = AVAssetReaderStatus::kReading;
    return true;
}

void AVAssetReader::CancelReading()
{
    if (m_Status == AVAssetReaderStatus::kReading || m_Status == AVAssetReaderStatus::kUnknown)
        m_Status = AVAssetReaderStatus::kCancelled;
}
