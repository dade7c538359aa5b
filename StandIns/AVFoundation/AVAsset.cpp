/*
 * Loads a media URL into memory, parses it as the container format and offers the result as
 * tracks, durations and a scalable composition. LoadValuesAsynchronously starts a single
 * background Load, which fetches the bytes, parses them, builds the tracks and then publishes the
 * outcome through m_State. The getters for tracks and duration look at that state first, because
 * the data behind it is written without a lock. For custom schemes the loading thread exchanges
 * requests with the resource loader's delegate, one at a time. A composition accepts an asset only
 * after it has loaded.
 */
#include "StandIns/AVFoundation/AVAsset.h"

#include "StandIns/AVFoundation/MediaHost.h"
#include "StandIns/Dispatch/Dispatch.h"

#include <cstdio>

namespace AVAssetLoading
{
// Counts assets over the life of the process; destroying an asset does not lower it.
std::atomic<uint64_t> s_CreatedAssets{0};
// Each round asks for the whole rest of the resource, as a player starting at 0 does; a delegate
// that keeps answering a little at a time still ends.
constexpr int kMaxDelegateRounds = 1 << 20;
} // namespace AVAssetLoading

// The bytes must stay valid until the deallocator runs. An empty deallocator is allowed and leaves
// the memory to the caller.
std::shared_ptr<AVData> AVData::WithBytesNoCopy(void* bytes, size_t length, Deallocator deallocator)
{
    std::shared_ptr<AVData> data(new AVData());
    data->m_Bytes = bytes;
    data->m_Length = length;
    data->m_Deallocator = std::move(deallocator);
    return data;
}

// Runs on whichever thread drops the last reference, so a deallocator cannot count on a particular
// one.
AVData::~AVData()
{
    if (m_Deallocator)
        m_Deallocator(m_Bytes, m_Length);
}

// The request shares ownership of the data until ReleaseResponses or its own destruction, so the
// delegate may drop its reference at once.
void AVAssetResourceLoadingDataRequest::RespondWithData(std::shared_ptr<AVData> data)
{
    m_Responses.push_back(std::move(data));
}

int64_t AVAssetResourceLoadingDataRequest::RespondedLength() const
{
    int64_t total = 0;
    for (const std::shared_ptr<AVData>& data : m_Responses)
        total += static_cast<int64_t>(data->Length());
    return total;
}

// The data request is built even when it is not wanted; the flags decide whether the accessors
// expose each part or return null.
AVAssetResourceLoadingRequest::AVAssetResourceLoadingRequest(std::shared_ptr<MediaURL> url, bool wantsContentInformation,
                                                             int64_t offset, int64_t length, bool hasDataRequest)
    : m_URL(std::move(url)), m_HasContentInformation(wantsContentInformation), m_HasDataRequest(hasDataRequest),
      m_DataRequest(offset, length)
{
}

void AVAssetResourceLoader::SetDelegate(AVAssetResourceLoaderDelegate* delegate, DispatchQueue* queue)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Delegate = delegate;
    m_Queue = queue;
}

AVAssetResourceLoaderDelegate* AVAssetResourceLoader::Delegate() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Delegate;
}

DispatchQueue* AVAssetResourceLoader::DelegateQueue() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Queue;
}

// The pointer leads into the description passed in and is valid only as long as that description
// lives.
const AudioFormatListItem* CMAudioFormatDescriptionGetRichestDecodableFormat(const CMFormatDescription& description)
{
    return description.mediaType == AVMediaType::kAudio ? &description.audio : nullptr;
}

std::shared_ptr<AVURLAsset> AVURLAsset::Create(std::shared_ptr<MediaURL> url, const AVURLAssetOptions& options)
{
    if (url == nullptr)
        return nullptr;
    // The constructor is private, so make_shared cannot reach it. The shared_ptr also has to exist
    // before loading, which calls shared_from_this.
    std::shared_ptr<AVURLAsset> asset(new AVURLAsset());
    asset->m_URL = std::move(url);
    asset->m_Options = options;
    AVAssetLoading::s_CreatedAssets.fetch_add(1);
    return asset;
}

uint64_t AVURLAsset::GetCreatedCount()
{
    return AVAssetLoading::s_CreatedAssets.load();
}

std::vector<std::string> AVURLAsset::RequestedKeys() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_RequestedKeys;
}

void AVURLAsset::LoadValuesAsynchronously(const std::vector<std::string>& keys, std::function<void()> completion)
{
    bool start = false;
    {
        // Load sets the final state and empties m_Waiting under this same mutex. Checking the
        // state and queueing in one locked step means a completion cannot land in a list that has
        // already been drained.
        std::lock_guard<std::mutex> lock(m_Mutex);
        // Keys are only recorded; they do not select what gets loaded.
        m_RequestedKeys.insert(m_RequestedKeys.end(), keys.begin(), keys.end());
        const LoadState state = m_State.load();
        if (state == LoadState::kNotStarted || state == LoadState::kLoading)
        {
            m_Waiting.push_back(std::move(completion));
            if (state == LoadState::kNotStarted)
            {
                m_State.store(LoadState::kLoading);
                start = true;
            }
        }
    }
    std::shared_ptr<AVURLAsset> self = shared_from_this();
    // The captured self keeps the asset alive until Load returns, even if the caller drops its
    // last reference meanwhile.
    if (start)
        DispatchQueue::Global(DispatchQueuePriority::kLow).Async([self] { self->Load(); });
    else if (completion)
        DispatchQueue::Global(DispatchQueuePriority::kLow).Async(std::move(completion));
}

void AVURLAsset::Load()
{
    std::vector<uint8_t> bytes;
    bool valid = FetchBytes(bytes);
    if (valid)
    {
        // Stored before parsing, so the parser reads the buffer that ContainerBytes later exposes.
        // The bytes stay there even when parsing fails.
        m_Bytes = std::move(bytes);
        valid = ParseMediaContainer(m_Bytes.data(), m_Bytes.size(), m_Info);
        if (valid)
            BuildTracks();
    }
    std::vector<std::function<void()>> waiting;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        // Stored after the bytes, info and tracks are complete: a thread that sees kLoaded also
        // sees those writes.
        m_State.store(valid ? LoadState::kLoaded : LoadState::kFailed);
        waiting.swap(m_Waiting);
    }
    // Completions run outside the lock, since one that calls RequestedKeys or
    // LoadValuesAsynchronously would otherwise deadlock on the non-recursive mutex.
    for (std::function<void()>& completion : waiting)
        if (completion)
            completion();
}

bool AVURLAsset::FetchBytes(std::vector<uint8_t>& bytes)
{
    if (m_URL->IsFileURL())
    {
        FILE* file = std::fopen(m_URL->Path().c_str(), "rb");
        if (file == nullptr)
            return false;
        uint8_t block[65536];
        size_t got = 0;
        // Reads blocks of 64 KiB until nothing more comes. An empty file still returns true, and
        // the parser then decides whether no bytes are valid.
        while ((got = std::fread(block, 1, sizeof(block), file)) > 0)
            bytes.insert(bytes.end(), block, block + got);
        std::fclose(file);
        return true;
    }
    if (MediaEqualsIgnoringCase(m_URL->Scheme(), "http") || MediaEqualsIgnoringCase(m_URL->Scheme(), "https"))
        return MediaHostNetwork::Fetch(m_URL->AbsoluteString(), bytes);
    return FetchThroughDelegate(bytes);
}

bool AVURLAsset::FetchThroughDelegate(std::vector<uint8_t>& bytes)
{
    // One request at a time on the delegate's queue, this loading thread waiting for each answer.
    auto ask = [this](AVAssetResourceLoadingRequest& request) {
        AVAssetResourceLoaderDelegate* delegate = m_ResourceLoader.Delegate();
        DispatchQueue* queue = m_ResourceLoader.DelegateQueue();
        if (delegate == nullptr || queue == nullptr)
            return false;
        bool answer = false;
        DispatchSemaphore done;
        AVAssetResourceLoader* loader = &m_ResourceLoader;
        // The block borrows this function's locals by reference, which holds because this thread
        // waits for the signal before leaving. The answer is used as soon as the delegate's method
        // returns and IsFinished is not consulted, so the delegate has to supply its data before
        // returning.
        queue->Async([&] {
            answer = delegate->ShouldWaitForLoadingOfRequestedResource(loader, &request);
            done.Signal();
        });
        done.Wait();
        return answer;
    };
    // Asks for the content information alone first, because the total length sets the range of
    // each data request that follows.
    AVAssetResourceLoadingRequest information(m_URL, true, 0, 0, false);
    if (!ask(information))
        return false;
    const int64_t length = information.ContentInformationRequest()->contentLength;
    // Bounds the length the delegate reports before memory is reserved for it.
    if (length <= 0 || length > static_cast<int64_t>(MediaContainerInfo::kMaxFrameBytes) * 2)
        return false;
    bytes.reserve(static_cast<size_t>(length));
    for (int round = 0; round < AVAssetLoading::kMaxDelegateRounds && static_cast<int64_t>(bytes.size()) < length;
         ++round)
    {
        // The bytes gathered so far are the next offset. With a length of 1000 and answers of 400
        // bytes, the first request covers 0 to 1000 and the second asks for 600 bytes from 400.
        const int64_t offset = static_cast<int64_t>(bytes.size());
        AVAssetResourceLoadingRequest request(m_URL, false, offset, length - offset, true);
        // An answer without bytes makes no progress, so it fails the load instead of being asked
        // again.
        if (!ask(request) || request.DataRequest()->RespondedLength() == 0)
            return false;
        for (const std::shared_ptr<AVData>& data : request.DataRequest()->Responses())
            bytes.insert(bytes.end(), data->Bytes(), data->Bytes() + data->Length());
        // More bytes than announced fail the load; they are not cut to size.
        if (static_cast<int64_t>(bytes.size()) > length)
            return false;
    }
    // False when the round limit ended the loop before all bytes arrived.
    return static_cast<int64_t>(bytes.size()) == length;
}

// Load calls this on the loading thread before the state turns loaded, which is why m_Tracks is
// filled without the mutex.
void AVURLAsset::BuildTracks()
{
    const MediaContainerInfo& info = m_Info;
    // Frame count times frame duration, in timescale units: 300 frames of 1001 at a timescale of
    // 30000 give 300300 / 30000, or 10.01 seconds. The cast widens the product to 64 bits.
    const CMTime duration = CMTimeMake(static_cast<int64_t>(info.frameCount) * info.frameDuration,
                                       static_cast<int32_t>(info.timescale));
    auto video = std::make_shared<AVAssetTrack>();
    video->m_TrackID = 1;
    video->m_MediaType = AVMediaType::kVideo;
    video->m_Width = info.width;
    video->m_Height = info.height;
    video->m_TimeScale = static_cast<int32_t>(info.timescale);
    video->m_TimeRange = CMTimeRangeMake(kCMTimeZero, duration);
    video->m_FrameRate = static_cast<float>(info.FrameRate());
    video->m_DataRate = static_cast<float>(info.dataRate);
    CMFormatDescription videoFormat;
    videoFormat.mediaType = AVMediaType::kVideo;
    videoFormat.mediaSubType = info.hasAlpha ? kCVPixelFormatType_32BGRA : 0x32767579; // '2vuy' for opaque frames
    videoFormat.width = static_cast<int32_t>(info.width);
    videoFormat.height = static_cast<int32_t>(info.height);
    videoFormat.depth = info.hasAlpha ? 32 : 24;
    video->m_Formats.push_back(videoFormat);
    m_Tracks.push_back(video);
    for (size_t i = 0; i < info.audioTracks.size(); ++i)
    {
        const MediaContainerAudioTrack& source = info.audioTracks[i];
        auto audio = std::make_shared<AVAssetTrack>();
        // Video holds ID 1, so audio tracks count from 2, while m_AudioIndex stays zero-based: the
        // second audio track has ID 3 and index 1.
        audio->m_TrackID = static_cast<int32_t>(i) + 2;
        audio->m_MediaType = AVMediaType::kAudio;
        audio->m_Playable = source.playable;
        audio->m_TimeScale = static_cast<int32_t>(source.sampleRate);
        // Audio is timed in its own sample rate, so its length may differ from the video's: 96000
        // frames at 48000 Hz last 2 seconds.
        audio->m_TimeRange = CMTimeRangeMake(kCMTimeZero, CMTimeMake(source.frames, static_cast<int32_t>(source.sampleRate)));
        audio->m_Language = source.language;
        audio->m_AudioIndex = static_cast<int32_t>(i);
        CMFormatDescription format;
        format.mediaType = AVMediaType::kAudio;
        format.mediaSubType = kAudioFormatLinearPCM;
        AudioStreamBasicDescription& asbd = format.audio.mASBD;
        asbd.mSampleRate = source.sampleRate;
        asbd.mFormatID = kAudioFormatLinearPCM;
        asbd.mFormatFlags = kAudioFormatFlagIsFloat;
        asbd.mChannelsPerFrame = source.channels;
        asbd.mBitsPerChannel = 32;
        // Interleaved 32-bit floats take 4 bytes per channel, so a stereo frame is 8 bytes. A
        // packet is one frame, hence the equal sizes.
        asbd.mBytesPerFrame = asbd.mBytesPerPacket = 4 * source.channels;
        asbd.mFramesPerPacket = 1;
        // The low 16 bits carry the channel count, so stereo gives 0x00640002.
        format.audio.mChannelLayoutTag = (100u << 16) | source.channels; // layout "discrete channels in order"
        audio->m_Formats.push_back(format);
        m_Tracks.push_back(audio);
    }
}

AVKeyValueStatus AVURLAsset::StatusOfValue(const std::string& key) const
{
    switch (m_State.load())
    {
    case LoadState::kNotStarted:
        return AVKeyValueStatus::kUnknown;
    case LoadState::kLoading:
        return AVKeyValueStatus::kLoading;
    case LoadState::kLoaded:
        // The key matters only in this state. Names other than these three report failed even
        // though the asset loaded, and the comparison is case-sensitive.
        return key == "tracks" || key == "playable" || key == "duration" ? AVKeyValueStatus::kLoaded
                                                                          : AVKeyValueStatus::kFailed;
    case LoadState::kFailed:
        break;
    }
    return AVKeyValueStatus::kFailed;
}

bool AVURLAsset::IsLoaded() const
{
    return m_State.load() == LoadState::kLoaded;
}

std::vector<std::shared_ptr<AVAssetTrack>> AVURLAsset::Tracks() const
{
    // The state check keeps callers away from m_Tracks while the loading thread may still be
    // appending. The returned vector is a copy that shares the track objects.
    return IsLoaded() ? m_Tracks : std::vector<std::shared_ptr<AVAssetTrack>>();
}

std::vector<std::shared_ptr<AVAssetTrack>> AVURLAsset::TracksWithMediaType(AVMediaType type) const
{
    std::vector<std::shared_ptr<AVAssetTrack>> tracks;
    for (const std::shared_ptr<AVAssetTrack>& track : Tracks())
        if (track->MediaType() == type)
            tracks.push_back(track);
    return tracks;
}

bool AVURLAsset::IsPlayable() const
{
    // Says nothing about single audio tracks, which carry their own playable flag.
    return IsLoaded();
}

CMTime AVURLAsset::Duration() const
{
    if (!IsLoaded())
        return kCMTimeInvalid;
    // Same formula as in BuildTracks, so the asset's duration equals its video track's; change
    // both together.
    return CMTimeMake(static_cast<int64_t>(m_Info.frameCount) * m_Info.frameDuration, static_cast<int32_t>(m_Info.timescale));
}

std::shared_ptr<AVMutableComposition> AVMutableComposition::Create()
{
    return std::make_shared<AVMutableComposition>();
}

bool AVMutableComposition::InsertTimeRange(CMTimeRange range, std::shared_ptr<AVURLAsset> asset, CMTime at)
{
    // Only the range's duration is used; its start and the insertion time are not read.
    if (asset == nullptr || !asset->IsLoaded() || !CMTimeIsNumeric(range.duration))
        return false;
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Asset = std::move(asset);
    // Both durations start equal, giving a rate of 1. Another insert replaces the asset and
    // discards an earlier scale.
    m_AssetDuration = m_Duration = CMTimeGetSeconds(range.duration);
    return true;
}

void AVMutableComposition::ScaleTimeRange(CMTimeRange, CMTime toDuration)
{
    // Rejecting zero and negative targets leaves the previous duration in place and keeps the
    // rate's divisor positive.
    if (!CMTimeIsNumeric(toDuration) || CMTimeGetSeconds(toDuration) <= 0)
        return;
    std::lock_guard<std::mutex> lock(m_Mutex);
    // m_AssetDuration is untouched, so a second scale replaces the first and does not compound
    // with it.
    m_Duration = CMTimeGetSeconds(toDuration);
}

CMTime AVMutableComposition::Duration() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    // Expressed in billionths of a second; zero before an insert.
    return CMTimeMakeWithSeconds(m_Duration, 1000000000);
}

double AVMutableComposition::AssetSecondsPerSecond() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    // A 10-second asset scaled to 5 seconds gives 2.0. Before an insert the duration is 0, and the
    // fallback of 1.0 avoids dividing by it.
    return m_Duration > 0 ? m_AssetDuration / m_Duration : 1.0;
}
