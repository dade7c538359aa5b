#pragma once
// The media-framework stand-in's asset reader (AVFoundation's asset reader with a track output and
// CoreMedia's sample buffer): a loaded asset's video frames read in presentation order over a time
// range, each sample a BGRA pixel buffer with its presentation time. Left out: audio outputs,
// video compositions, output settings other than the pixel format, the copy flag's effect (samples
// always hold their own buffer).
//
// Threads: one reader and its output on one thread at a time.
#include "StandIns/AVFoundation/AVAsset.h"
#include "StandIns/AVFoundation/CMTime.h"
#include "StandIns/AVFoundation/CVPixelBuffer.h"

#include <cstdint>
#include <memory>
#include <string>

struct CMSampleBuffer
{
    CMTime presentationTimeStamp = kCMTimeInvalid;
    CVPixelBufferRef imageBuffer;
};
typedef std::shared_ptr<CMSampleBuffer> CMSampleBufferRef;

inline CMTime CMSampleBufferGetPresentationTimeStamp(const CMSampleBufferRef& sample)
{
    return sample != nullptr ? sample->presentationTimeStamp : kCMTimeInvalid;
}
inline CVPixelBufferRef CMSampleBufferGetImageBuffer(const CMSampleBufferRef& sample)
{
    return sample != nullptr ? sample->imageBuffer : nullptr;
}

class AVAssetReader;

class AVAssetReaderTrackOutput
{
public:
    // Null without a track; the pixel format of the output settings (0: the track's own, BGRA).
    static std::shared_ptr<AVAssetReaderTrackOutput> WithTrack(std::shared_ptr<AVAssetTrack> track,
                                                               uint32_t pixelFormatType);
    const std::shared_ptr<AVAssetTrack>& Track() const { return m_Track; }
    uint32_t PixelFormatType() const { return m_PixelFormat; }
    void SetAlwaysCopiesSampleData(bool copies) { m_AlwaysCopies = copies; }
    bool AlwaysCopiesSampleData() const { return m_AlwaysCopies; }
    // The next frame of the reader's range; null at its end (the reader turns completed) or while
    // the reader is not reading.
    CMSampleBufferRef CopyNextSampleBuffer();
    // Host side: the count of samples handed out.
    uint64_t GetSamplesRead() const { return m_SamplesRead; }

private:
    friend class AVAssetReader;
    std::shared_ptr<AVAssetTrack> m_Track;
    uint32_t m_PixelFormat = kCVPixelFormatType_32BGRA;
    bool m_AlwaysCopies = true;
    AVAssetReader* m_Reader = nullptr; // set once added
    int64_t m_NextFrame = 0;
    uint64_t m_SamplesRead = 0;
};

enum class AVAssetReaderStatus
{
    kUnknown,
    kReading,
    kCompleted,
    kFailed,
    kCancelled,
};

class AVAssetReader
{
public:
    // Null (and the error's description) for no asset or one that did not load.
    static std::shared_ptr<AVAssetReader> WithAsset(std::shared_ptr<AVURLAsset> asset, std::string* error);
    ~AVAssetReader();
    const std::shared_ptr<AVURLAsset>& Asset() const { return m_Asset; }
    void SetTimeRange(CMTimeRange range) { m_Range = range; }
    // Only before reading, for a video track of this asset with a BGRA format, once.
    bool CanAddOutput(const std::shared_ptr<AVAssetReaderTrackOutput>& output) const;
    void AddOutput(std::shared_ptr<AVAssetReaderTrackOutput> output);
    // False (status failed, with an error) without an output or when started before.
    bool StartReading();
    void CancelReading();
    AVAssetReaderStatus Status() const { return m_Status; }
    const std::string& ErrorDescription() const { return m_Error; }

private:
    friend class AVAssetReaderTrackOutput;
    AVAssetReader() = default;
    std::shared_ptr<AVURLAsset> m_Asset;
    CMTimeRange m_Range{kCMTimeZero, kCMTimePositiveInfinity};
    std::shared_ptr<AVAssetReaderTrackOutput> m_Output;
    AVAssetReaderStatus m_Status = AVAssetReaderStatus::kUnknown;
    std::string m_Error;
    int64_t m_EndFrame = 0; // one past the range's last frame
};
