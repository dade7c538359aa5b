#pragma once
// The media-framework stand-in's assets (AVFoundation's URL asset with its resource loader, asset
// tracks, format descriptions and the mutable composition). An asset loads its bytes once, on the
// low-priority global queue: a "file" URL from the file, an http or https URL from the host's served
// contents, any other scheme through the resource loader's delegate on the delegate's queue; then
// it parses our container (MediaContainer.h). Every key asked for is loaded when the container is
// valid and failed otherwise. Left out: every codec, network playback, metadata, chapters, the
// asset cache, authorisation and renewal requests.
#include "StandIns/AVFoundation/CMTime.h"
#include "StandIns/AVFoundation/CVPixelBuffer.h"
#include "StandIns/AVFoundation/MediaContainer.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class DispatchQueue;
class MediaURL;
class AVAssetResourceLoader;

// Bytes handed over without a copy: the deallocator runs when the last reference goes.
class AVData
{
public:
    typedef std::function<void(void* bytes, size_t length)> Deallocator;
    static std::shared_ptr<AVData> WithBytesNoCopy(void* bytes, size_t length, Deallocator deallocator);
    ~AVData();
    const uint8_t* Bytes() const { return static_cast<const uint8_t*>(m_Bytes); }
    size_t Length() const { return m_Length; }

private:
    void* m_Bytes = nullptr;
    size_t m_Length = 0;
    Deallocator m_Deallocator;
};

struct AVAssetResourceLoadingContentInformationRequest
{
    std::string contentType;
    int64_t contentLength = 0;
    bool byteRangeAccessSupported = false;
};

class AVAssetResourceLoadingDataRequest
{
public:
    AVAssetResourceLoadingDataRequest(int64_t offset, int64_t length) : m_Offset(offset), m_Length(length) {}
    int64_t RequestedOffset() const { return m_Offset; }
    int64_t RequestedLength() const { return m_Length; }
    void RespondWithData(std::shared_ptr<AVData> data);
    // Host side: what the delegate answered, in order.
    const std::vector<std::shared_ptr<AVData>>& Responses() const { return m_Responses; }
    int64_t RespondedLength() const;
    void ReleaseResponses() { m_Responses.clear(); }

private:
    int64_t m_Offset;
    int64_t m_Length;
    std::vector<std::shared_ptr<AVData>> m_Responses;
};

// One request of the framework to a resource loader's delegate. Either part may be absent.
class AVAssetResourceLoadingRequest
{
public:
    AVAssetResourceLoadingRequest(std::shared_ptr<MediaURL> url, bool wantsContentInformation, int64_t offset,
                                  int64_t length, bool hasDataRequest);
    const MediaURL& URL() const { return *m_URL; }
    AVAssetResourceLoadingContentInformationRequest* ContentInformationRequest()
    {
        return m_HasContentInformation ? &m_ContentInformation : nullptr;
    }
    AVAssetResourceLoadingDataRequest* DataRequest() { return m_HasDataRequest ? &m_DataRequest : nullptr; }
    void FinishLoading() { m_Finished.store(true); }
    bool IsFinished() const { return m_Finished.load(); }
    // Host side: cancels the request (the delegate stops after its current chunk).
    void Cancel() { m_Cancelled.store(true); }
    bool IsCancelled() const { return m_Cancelled.load(); }

private:
    std::shared_ptr<MediaURL> m_URL;
    bool m_HasContentInformation;
    bool m_HasDataRequest;
    AVAssetResourceLoadingContentInformationRequest m_ContentInformation;
    AVAssetResourceLoadingDataRequest m_DataRequest;
    std::atomic<bool> m_Finished{false};
    std::atomic<bool> m_Cancelled{false};
};

class AVAssetResourceLoaderDelegate
{
public:
    virtual ~AVAssetResourceLoaderDelegate() = default;
    virtual bool ShouldWaitForLoadingOfRequestedResource(AVAssetResourceLoader* loader,
                                                         AVAssetResourceLoadingRequest* request) = 0;
    virtual void DidCancelLoadingRequest(AVAssetResourceLoader* loader, AVAssetResourceLoadingRequest* request) = 0;
};

// The delegate is not retained (as the framework's weak delegate): its owner removes it before it goes.
class AVAssetResourceLoader
{
public:
    void SetDelegate(AVAssetResourceLoaderDelegate* delegate, DispatchQueue* queue);
    AVAssetResourceLoaderDelegate* Delegate() const;
    DispatchQueue* DelegateQueue() const;

private:
    mutable std::mutex m_Mutex;
    AVAssetResourceLoaderDelegate* m_Delegate = nullptr; // guarded by m_Mutex
    DispatchQueue* m_Queue = nullptr;                    // guarded by m_Mutex
};

enum class AVMediaType
{
    kVideo,
    kAudio,
};

constexpr uint32_t kAudioFormatLinearPCM = 0x6C70636D;      // 'lpcm'
constexpr uint32_t kAudioFormatFlagIsFloat = 1u << 0;
constexpr uint32_t kAudioFormatFlagIsNonInterleaved = 1u << 5;

struct AudioStreamBasicDescription
{
    double mSampleRate = 0;
    uint32_t mFormatID = 0;
    uint32_t mFormatFlags = 0;
    uint32_t mBytesPerPacket = 0;
    uint32_t mFramesPerPacket = 0;
    uint32_t mBytesPerFrame = 0;
    uint32_t mChannelsPerFrame = 0;
    uint32_t mBitsPerChannel = 0;
};

struct AudioFormatListItem
{
    AudioStreamBasicDescription mASBD;
    uint32_t mChannelLayoutTag = 0;
};

struct CMFormatDescription
{
    AVMediaType mediaType = AVMediaType::kVideo;
    uint32_t mediaSubType = 0;
    int32_t width = 0;  // video: presentation dimensions
    int32_t height = 0;
    int32_t depth = 0;  // video: the depth extension, 0 without one
    AudioFormatListItem audio;
};

// The richest format a decoder gives for an audio description; null for a video one.
const AudioFormatListItem* CMAudioFormatDescriptionGetRichestDecodableFormat(const CMFormatDescription& description);

class AVAssetTrack
{
public:
    int32_t TrackID() const { return m_TrackID; }
    AVMediaType MediaType() const { return m_MediaType; }
    bool IsPlayable() const { return m_Playable; }
    double NaturalWidth() const { return m_Width; }
    double NaturalHeight() const { return m_Height; }
    int32_t NaturalTimeScale() const { return m_TimeScale; }
    CMTimeRange TimeRange() const { return m_TimeRange; }
    float NominalFrameRate() const { return m_FrameRate; }
    // Bytes per second (the container's estimate).
    float EstimatedDataRate() const { return m_DataRate; }
    const std::vector<CMFormatDescription>& FormatDescriptions() const { return m_Formats; }
    // Empty without one.
    const std::string& LanguageCode() const { return m_Language; }
    // The audio track's index among the container's audio tracks; -1 for video.
    int32_t AudioIndex() const { return m_AudioIndex; }

private:
    friend class AVURLAsset;
    int32_t m_TrackID = 0;
    AVMediaType m_MediaType = AVMediaType::kVideo;
    bool m_Playable = true;
    double m_Width = 0, m_Height = 0;
    int32_t m_TimeScale = 0;
    CMTimeRange m_TimeRange;
    float m_FrameRate = 0;
    float m_DataRate = 0;
    std::vector<CMFormatDescription> m_Formats;
    std::string m_Language;
    int32_t m_AudioIndex = -1;
};

enum class AVKeyValueStatus
{
    kUnknown,
    kLoading,
    kLoaded,
    kFailed,
    kCancelled,
};

struct AVURLAssetOptions
{
    bool preferPreciseDurationAndTiming = false;
};

class AVURLAsset : public std::enable_shared_from_this<AVURLAsset>
{
public:
    static std::shared_ptr<AVURLAsset> Create(std::shared_ptr<MediaURL> url, const AVURLAssetOptions& options);
    const std::shared_ptr<MediaURL>& URL() const { return m_URL; }
    AVAssetResourceLoader& ResourceLoader() { return m_ResourceLoader; }
    const AVURLAssetOptions& Options() const { return m_Options; }

    // Loads the bytes once (the first call), then runs the completion on a global queue's thread.
    void LoadValuesAsynchronously(const std::vector<std::string>& keys, std::function<void()> completion);
    AVKeyValueStatus StatusOfValue(const std::string& key) const;

    // Meaningful once loaded.
    std::vector<std::shared_ptr<AVAssetTrack>> Tracks() const;
    std::vector<std::shared_ptr<AVAssetTrack>> TracksWithMediaType(AVMediaType type) const;
    bool IsPlayable() const;
    CMTime Duration() const;
    bool IsLoaded() const;
    const MediaContainerInfo& Container() const { return m_Info; }
    const uint8_t* ContainerBytes() const { return m_Bytes.data(); }

    // Host side: the keys of every load asked for, in order, and the count of assets made.
    std::vector<std::string> RequestedKeys() const;
    static uint64_t GetCreatedCount();

private:
    AVURLAsset() = default;
    void Load();
    bool FetchBytes(std::vector<uint8_t>& bytes);
    bool FetchThroughDelegate(std::vector<uint8_t>& bytes);
    void BuildTracks();

    std::shared_ptr<MediaURL> m_URL;
    AVURLAssetOptions m_Options;
    AVAssetResourceLoader m_ResourceLoader;
    mutable std::mutex m_Mutex;
    std::vector<std::string> m_RequestedKeys; // guarded by m_Mutex
    // Written once on the loading thread before m_State turns loaded or failed; read after.
    std::vector<uint8_t> m_Bytes;
    MediaContainerInfo m_Info;
    std::vector<std::shared_ptr<AVAssetTrack>> m_Tracks;
    enum class LoadState
    {
        kNotStarted,
        kLoading,
        kLoaded,
        kFailed,
    };
    std::atomic<LoadState> m_State{LoadState::kNotStarted};
    std::vector<std::function<void()>> m_Waiting; // guarded by m_Mutex
};

// The whole asset inserted at 0 and played at a scale: the composition's duration over the
// asset's is the time one composition second covers.
class AVMutableComposition
{
public:
    static std::shared_ptr<AVMutableComposition> Create();
    bool InsertTimeRange(CMTimeRange range, std::shared_ptr<AVURLAsset> asset, CMTime at);
    void ScaleTimeRange(CMTimeRange range, CMTime toDuration);
    CMTime Duration() const;
    const std::shared_ptr<AVURLAsset>& Asset() const { return m_Asset; }
    // Asset seconds per composition second (1 before a scale).
    double AssetSecondsPerSecond() const;

private:
    std::shared_ptr<AVURLAsset> m_Asset;
    mutable std::mutex m_Mutex;
    double m_AssetDuration = 0; // guarded by m_Mutex
    double m_Duration = 0;      // guarded by m_Mutex
};
