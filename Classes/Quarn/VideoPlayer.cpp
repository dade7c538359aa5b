/*
 * Plays a media URL and hands out its frames as textures. LoadVideo starts an asynchronous load,
 * and PrepareAsset then builds the item on the main queue. Two observed values, the player's
 * current item and the item's status, must both arrive before OnPlayerReady is sent and the Play
 * calls work. For textures, PrepareReader opens a separate reader on the same asset, and
 * CurFrameTexture pulls samples from it until they pass the player's clock. Callbacks that need a
 * player hold its number or a weak pointer, so they never keep it alive.
 */
#include "Classes/Quarn/VideoPlayer.h"

#include "Classes/UI/MainQueue.h"

#include "StandIns/AVFoundation/AVAudioMix.h"
#include "StandIns/GLES/GLESFramebuffers.h"
#include "StandIns/GLES/RenderingAPISelection.h"

#include <atomic>
#include <cmath>
#include <cstdio>
#include <map>
#include <mutex>

// The media framework calls an observer by address, on its own threads, and may still be calling
// one whose player just went: the one observer lives for the process and finds the player by its
// number, so a late call finds nothing.
struct VideoPlayer::Observation : AVKeyValueObserver
{
    std::mutex mutex;
    // Weak entries, so the table does not keep a player alive; the player's destructor erases its
    // own.
    std::map<uint64_t, std::weak_ptr<VideoPlayer>> players; // guarded by mutex
    // Incremented before use, so the first player gets 1 and no context is a null pointer.
    std::atomic<uint64_t> lastNumber{0};

    static Observation& Instance()
    {
        static Observation observation;
        return observation;
    }
    // The number itself travels as the pointer's value. It is cast back in ObserveValueForKeyPath
    // and must never be dereferenced.
    static void* Context(uint64_t number) { return reinterpret_cast<void*>(static_cast<uintptr_t>(number)); }

    void ObserveValueForKeyPath(const std::string& keyPath, const void* /*object*/, const void* newValue,
                                void* context) override
    {
        std::weak_ptr<VideoPlayer> player;
        {
            std::lock_guard<std::mutex> lock(mutex);
            auto found = players.find(static_cast<uint64_t>(reinterpret_cast<uintptr_t>(context)));
            if (found == players.end())
                return;
            // Copied as a weak pointer on purpose: a strong one could become the last owner on
            // this thread, and the player's destructor takes the same mutex.
            player = found->second;
        }
        // newValue is carried as a bare address and may be stale when the block runs, so
        // ObservedValue only compares it.
        PostToMainQueue([player, keyPath, newValue] {
            if (std::shared_ptr<VideoPlayer> live = player.lock())
                live->ObservedValue(keyPath, newValue);
        });
    }
};

namespace VideoPlayerCpp
{
std::atomic<bool> s_AudioRouteChanged{false};
const char* const kStatus = "status";
const char* const kCurrentItem = "currentItem";
// The initial option reports the value already present when the observer is added. A new player
// gets its item before it is observed, so without this option its first current item would go
// unreported.
constexpr uint32_t kNewAndInitial = kAVKeyValueObservingOptionNew | kAVKeyValueObservingOptionInitial;

// The cache's textures are GL names whenever Metal is not the API (the cache exists only then).
bool IsOpenGLES()
{
    return GetSelectedRenderingAPI() != kRenderingAPIMetal;
}
} // namespace VideoPlayerCpp

void CMVideoSampling_Initialize(CMVideoSampling* sampling)
{
    *sampling = CMVideoSampling();
    sampling->cvTextureCache = CreateVideoTextureCache();
}

void CMVideoSampling_Uninitialize(CMVideoSampling* sampling)
{
    sampling->cvImageBuffer.reset();
    sampling->cvTextureCacheTexture.reset();
    sampling->cvTextureCache.reset();
}

uintptr_t CMVideoSampling_SampleBuffer(CMVideoSampling* sampling, const CVPixelBufferRef& buffer, size_t* width,
                                       size_t* height)
{
    // The record holds on to the buffer while its texture is in use, since the texture shows the
    // buffer's pixels.
    sampling->cvImageBuffer = buffer;
    *width = buffer != nullptr ? buffer->Width() : 0;
    *height = buffer != nullptr ? buffer->Height() : 0;
    if (sampling->cvTextureCacheTexture != nullptr)
    {
        // The old texture is let go before the flush, because a texture cache can only recycle
        // what is no longer held.
        sampling->cvTextureCacheTexture.reset();
        FlushVideoTextureCache(sampling->cvTextureCache);
    }
    if (buffer == nullptr)
        return 0;
    const uint32_t format = buffer->PixelFormatType();
    const auto w = static_cast<uint32_t>(*width), h = static_cast<uint32_t>(*height);
    if (format == kCVPixelFormatType_DepthFloat16)
        sampling->cvTextureCacheTexture = CreateHalfFloatTextureFromImage(sampling->cvTextureCache, buffer, w, h);
    else if (format == kCVPixelFormatType_32BGRA)
        sampling->cvTextureCacheTexture = CreateTextureFromImage(sampling->cvTextureCache, buffer, w, h);
    else
    {
        // The code is unpacked from the top byte down: 0x34323076 prints as 420v. The fifth
        // character ends the string for printf.
        const char code[5] = {static_cast<char>(format >> 24), static_cast<char>(format >> 16),
                              static_cast<char>(format >> 8), static_cast<char>(format), '\0'};
        printf("CMVideoSampling_SampleBuffer: unexpected pixel format '%s'\n", code);
    }
    // Reached for an unexpected format and for a failed creation alike. The width and height are
    // already set, so a result of 0 can come with a real size.
    if (sampling->cvTextureCacheTexture == nullptr)
        return 0;
    const uintptr_t handle = GetTextureFromCVTextureCache(sampling->cvTextureCacheTexture);
    // GLES keeps filter and wrap modes in the texture. With the default mipmapped filter and
    // repeat wrap, a frame whose sides are not powers of two would be incomplete in ES 2.
    if (VideoPlayerCpp::IsOpenGLES())
        GLESSetTextureLinearClamp(static_cast<uint32_t>(handle));
    return handle;
}

uintptr_t CMVideoSampling_SampleFromSampleBuffer(CMVideoSampling* sampling, const CMSampleBufferRef& sample,
                                                 size_t* width, size_t* height)
{
    return CMVideoSampling_SampleBuffer(sampling, CMSampleBufferGetImageBuffer(sample), width, height);
}

uintptr_t CMVideoSampling_LastSampledTexture(const CMVideoSampling* sampling)
{
    // Does no sampling: CurFrameTexture uses this to keep showing the present frame while no newer
    // one is due.
    return sampling->cvTextureCacheTexture != nullptr ? GetTextureFromCVTextureCache(sampling->cvTextureCacheTexture)
                                                      : 0;
}

std::shared_ptr<VideoPlayer> VideoPlayer::Create(VideoPlayerDelegate* delegate)
{
    // The constructor is private, so make_shared cannot reach it. The object must be owned by a
    // shared_ptr, because LoadVideo and PrepareAsset rely on weak_from_this.
    std::shared_ptr<VideoPlayer> player(new VideoPlayer(delegate));
    Observation& observation = Observation::Instance();
    std::lock_guard<std::mutex> lock(observation.mutex);
    observation.players[player->m_Number] = player;
    return player;
}

VideoPlayer::VideoPlayer(VideoPlayerDelegate* delegate)
    : m_Delegate(delegate), m_Number(++Observation::Instance().lastNumber)
{
}

VideoPlayer::~VideoPlayer()
{
    // Takes the observers off before the table entry is erased. A callback that still finds the
    // entry gets an expired pointer, as the last owner has already gone.
    UnloadPlayer();
    Observation& observation = Observation::Instance();
    std::lock_guard<std::mutex> lock(observation.mutex);
    observation.players.erase(m_Number);
}

bool VideoPlayer::LoadVideo(const std::shared_ptr<MediaURL>& url)
{
    if (url == nullptr)
        return false;
    std::shared_ptr<AVURLAsset> asset = AVURLAsset::Create(url, AVURLAssetOptions());
    if (asset == nullptr)
        return false;
    std::weak_ptr<VideoPlayer> weak = weak_from_this();
    // The callback owns the asset, which has no other holder yet, but refers to the player weakly,
    // so a player released during the load is not kept alive by it.
    asset->LoadValuesAsynchronously({"tracks", "playable"}, [weak, asset] {
        PostToMainQueue([weak, asset] {
            if (std::shared_ptr<VideoPlayer> player = weak.lock())
                player->PrepareAsset(asset);
        });
    });
    return true;
}

void VideoPlayer::PrepareAsset(const std::shared_ptr<AVURLAsset>& asset)
{
    using namespace VideoPlayerCpp;
    // All checks come before DropItem, so a load that fails leaves the previous item and asset in
    // place.
    for (const char* key : {"tracks", "playable"})
        if (asset->StatusOfValue(key) == AVKeyValueStatus::kFailed)
        {
            VideoPlayerError error;
            error.localizedDescription = std::string("The asset's \"") + key + "\" could not be loaded.";
            error.localizedFailureReason = "The media is not in a format this player reads.";
            ReportError(error, "prepareAsset");
            return;
        }
    if (!asset->IsPlayable())
    {
        ReportErrorWithString("Item cannot be played", "prepareAsset");
        return;
    }
    DropItem();
    m_Asset = asset;
    m_PlayerItem = AVPlayerItem::WithAsset(asset);
    m_PlayerItem->AddObserver(&Observation::Instance(), kStatus, kNewAndInitial, Observation::Context(m_Number));
    std::weak_ptr<VideoPlayer> weak = weak_from_this();
    // Bound to this item, so the end of another player's item is not reported here.
    m_EndObserver = AVNotificationCenter::Default().AddObserver(
        AVNotificationName::kPlayerItemDidPlayToEndTime, m_PlayerItem.get(), [weak](const AVNotification&) {
            if (std::shared_ptr<VideoPlayer> player = weak.lock())
                if (player->m_Delegate != nullptr)
                    player->m_Delegate->OnPlayerDidFinishPlayingVideo();
        });
    // Done on the first load only. Later loads reuse the player together with the two observers
    // added here, until CleanupPlayer removes them.
    if (m_Player == nullptr)
    {
        m_Player = AVPlayer::WithPlayerItem(m_PlayerItem);
        m_Player->AddObserver(&Observation::Instance(), kCurrentItem, kNewAndInitial, Observation::Context(m_Number));
        // External playback does not exist here; the audio session is always active.
        m_RouteObserver = AVNotificationCenter::Default().AddObserver(
            AVNotificationName::kAudioSessionRouteChange, nullptr,
            [](const AVNotification&) { s_AudioRouteChanged.store(true); });
    }
    // A player just made already has this item and only needs it at the start. On a later load it
    // still has the previous item, and the new one is swapped in.
    if (m_Player->CurrentItem() == m_PlayerItem)
        m_PlayerItem->SeekToTime(kCMTimeZero, kCMTimeZero, kCMTimeZero, nullptr);
    else
        m_Player->ReplaceCurrentItemWithPlayerItem(m_PlayerItem);
}

void VideoPlayer::ObservedValue(const std::string& keyPath, const void* newValue)
{
    if (keyPath == VideoPlayerCpp::kCurrentItem)
    {
        // Null means the player has no item at present, which does not count as ready.
        if (newValue == nullptr || m_ItemReady)
            return;
        m_ItemReady = true;
        SetReadyIfBoth();
        return;
    }
    // A status of an item this player let go of since.
    if (m_PlayerItem == nullptr || newValue != m_PlayerItem.get() || m_AssetReady)
        return;
    // For this key the value passed was the item's address, so the status is read from the item,
    // as it stands when the queued block runs. An unknown status matches neither branch and waits
    // for the next change.
    const AVPlayerItemStatus status = m_PlayerItem->Status();
    if (status == AVPlayerItemStatus::kReadyToPlay)
    {
        const auto tracks = m_Asset->TracksWithMediaType(AVMediaType::kVideo);
        // An asset without a video track keeps the size it had and still becomes ready.
        if (!tracks.empty())
            m_VideoSize = CGSize{tracks[0]->NaturalWidth(), tracks[0]->NaturalHeight()};
        // Must be set before SetReadyIfBoth: the delegate may call PlayToTexture from
        // OnPlayerReady, and PrepareReader uses the duration as its time range.
        m_Duration = m_PlayerItem->Duration();
        m_AssetReady = true;
        SetReadyIfBoth();
    }
    else if (status == AVPlayerItemStatus::kFailed)
    {
        VideoPlayerError error;
        error.localizedDescription = m_PlayerItem->ErrorDescription();
        ReportError(error, "prepareAsset");
    }
}

void VideoPlayer::SetReadyIfBoth()
{
    // The two halves may arrive in either order; whichever comes second gets through, and
    // m_PlayerReady keeps it to one report.
    if (!m_ItemReady || !m_AssetReady || m_PlayerReady)
        return;
    // Set before the delegate is told, so that a Play call made inside OnPlayerReady is accepted.
    m_PlayerReady = true;
    if (m_Delegate != nullptr)
        m_Delegate->OnPlayerReady();
}

bool VideoPlayer::PlayWithPreparation(bool (VideoPlayer::*prepare)())
{
    // A null prepare means there is nothing to set up. If preparation fails, the timestamps and
    // the player are left as they were.
    if (!m_PlayerReady || (prepare != nullptr && !(this->*prepare)()))
        return false;
    m_CurFrameTimestamp = m_LastFrameTimestamp = kCMTimeZero;
    m_Player->Play();
    return true;
}

bool VideoPlayer::PlayToView(VideoPlayerView* view)
{
    // Tested here as well as in PlayWithPreparation, so a refused call leaves the view with the
    // player it had.
    if (!m_PlayerReady || view == nullptr)
        return false;
    view->SetPlayer(m_Player);
    return PlayWithPreparation(nullptr);
}

bool VideoPlayer::PlayToTexture()
{
    return PlayWithPreparation(&VideoPlayer::PrepareReader);
}

bool VideoPlayer::PlayVideoPlayer()
{
    return PlayWithPreparation(nullptr);
}

bool VideoPlayer::IsPlaying() const
{
    // The ready flag also vouches for m_Player: UnloadPlayer drops the player and clears the flag
    // together.
    return m_PlayerReady && m_Player->Rate() != 0.0f;
}

void VideoPlayer::Pause()
{
    if (IsPlaying())
        m_Player->Pause();
}

void VideoPlayer::Resume()
{
    if (!m_PlayerReady || IsPlaying())
        return;
    // Seeks to the present time with zero tolerance, so playback goes on from exactly there and
    // not from a nearby key frame.
    m_PlayerItem->SeekToTime(m_Player->CurrentTime(), kCMTimeZero, kCMTimeZero, nullptr);
    m_Player->Play();
}

void VideoPlayer::Rewind()
{
    if (m_PlayerItem != nullptr)
        m_PlayerItem->SeekToTime(kCMTimeZero, kCMTimeZero, kCMTimeZero, nullptr);
}

void VideoPlayer::SeekTo(float seconds)
{
    if (m_PlayerItem != nullptr)
        m_PlayerItem->SeekToTime(CMTimeMakeWithSeconds(seconds, 1), kCMTimeZero, kCMTimeZero, nullptr);
}

void VideoPlayer::SeekToTimestamp(CMTime time)
{
    if (m_PlayerItem == nullptr)
        return;
    m_PlayerItem->SeekToTime(time, kCMTimeZero, kCMTimeZero, nullptr);
    // The reader is not moved. After a seek forward to 10 s, CurFrameTexture reads through the
    // skipped samples until one is later than the clock.
    m_CurFrameTimestamp = m_LastFrameTimestamp = time;
}

uintptr_t VideoPlayer::CurFrameTexture()
{
    if (m_Reader == nullptr)
        return 0;
    uintptr_t result = CMVideoSampling_LastSampledTexture(&m_VideoSampling);
    const CMTime time = m_Player->CurrentTime();
    // A route change (headphones out) pauses the player behind the texture reader's back.
    if (HasAudioRouteChanged() && m_Player->Rate() == 0.0f)
        m_Player->SetRate(1.0f);
    // With the clock unmoved since the last call, or the reader no longer reading, the present
    // texture stands and no sample is taken.
    if (CMTimeCompare(time, m_CurTime) == 0 || m_Reader->Status() != AVAssetReaderStatus::kReading)
        return result;
    m_CurTime = time;
    // Reads until a sample lies beyond the clock, and only the last one read can become a texture.
    // With frames at 0, 40 and 80 ms and the clock at 50, it reads all three and shows 80. At 60
    // nothing is read; at 90 it goes on to 120.
    while (m_Reader->Status() == AVAssetReaderStatus::kReading && CMTimeCompare(m_CurFrameTimestamp, time) <= 0)
    {
        m_CMSampleBuffer.reset();
        m_CMSampleBuffer = m_VideoOut->CopyNextSampleBuffer();
        if (m_CMSampleBuffer == nullptr)
        {
            // No sample means the reader has ended or failed. The texture and its cache are
            // released, so later calls return 0 until PrepareReader makes a new cache.
            CleanupCVTextureCache();
            return 0;
        }
        m_CurFrameTimestamp = CMSampleBufferGetPresentationTimeStamp(m_CMSampleBuffer);
    }
    // The timestamp has not advanced, so the texture already made is still the right one.
    if (CMTimeCompare(m_LastFrameTimestamp, m_CurFrameTimestamp) >= 0)
        return result;
    m_LastFrameTimestamp = m_CurFrameTimestamp;
    size_t width = 0, height = 0;
    result = CMVideoSampling_SampleFromSampleBuffer(&m_VideoSampling, m_CMSampleBuffer, &width, &height);
    // From here on the size is that of the decoded buffer, in place of the track's natural size.
    m_VideoSize = CGSize{static_cast<double>(width), static_cast<double>(height)};
    return result;
}

bool VideoPlayer::PrepareReader()
{
    if (!m_PlayerReady)
        return false;
    // An asset reader runs forward once and cannot be restarted, so each start on the texture path
    // builds a new one.
    CleanupAssetReader();
    if (!CanPlayToTexture(m_Asset->URL().get()))
    {
        ReportErrorWithString("non-file url. no video to texture.", "prepareReader");
        return false;
    }
    std::string readerError;
    m_Reader = AVAssetReader::WithAsset(m_Asset, &readerError);
    if (m_Reader == nullptr)
    {
        VideoPlayerError error;
        error.localizedDescription = readerError;
        ReportError(error, "prepareReader");
    }
    const auto tracks = m_Asset->TracksWithMediaType(AVMediaType::kVideo);
    if (m_Reader != nullptr && !tracks.empty())
    {
        // Has to be set before reading starts. The range begins at zero, so sample times can be
        // compared directly with the player's clock.
        m_Reader->SetTimeRange(CMTimeRangeMake(kCMTimeZero, m_Duration));
        // BGRA is one of the two formats CMVideoSampling_SampleBuffer turns into a texture.
        m_VideoOut = AVAssetReaderTrackOutput::WithTrack(tracks[0], kCVPixelFormatType_32BGRA);
        // Samples may then share memory with the framework, so their pixels must not be written
        // to.
        m_VideoOut->SetAlwaysCopiesSampleData(false);
    }
    if (m_Reader == nullptr || !m_Reader->CanAddOutput(m_VideoOut))
    {
        ReportErrorWithString("canAddOutput returned false", "prepareReader");
        CleanupAssetReader();
        return false;
    }
    m_Reader->AddOutput(m_VideoOut);
    if (!m_Reader->StartReading())
    {
        VideoPlayerError error;
        error.localizedDescription = m_Reader->ErrorDescription();
        ReportError(error, "prepareReader");
        CleanupAssetReader();
        return false;
    }
    // Left until the reader runs, so the failures above return without making a cache. The last
    // sample and texture of an earlier run go here.
    CleanupCVTextureCache();
    CMVideoSampling_Initialize(&m_VideoSampling);
    return true;
}

bool VideoPlayer::SetAudioVolume(float volume)
{
    if (!m_PlayerReady)
        return false;
    std::vector<std::shared_ptr<AVMutableAudioMixInputParameters>> parameters;
    for (const std::shared_ptr<AVAssetTrack>& track : m_Asset->TracksWithMediaType(AVMediaType::kAudio))
    {
        std::shared_ptr<AVMutableAudioMixInputParameters> input =
            AVMutableAudioMixInputParameters::WithTrack(track.get());
        // A volume set at time zero holds for the whole track.
        input->SetVolume(volume, kCMTimeZero);
        parameters.push_back(std::move(input));
    }
    // The mix belongs to the item, and PrepareAsset makes a new item, so the volume has to be set
    // again after another load. With no audio tracks the mix is empty and the call still succeeds.
    m_PlayerItem->SetAudioMix(AVAudioMix::WithInputParameters(std::move(parameters)));
    return true;
}

void VideoPlayer::ReportError(const VideoPlayerError& error, const char* category)
{
    printf("[%s]Error: %s\n", category, error.localizedDescription.c_str());
    if (!error.localizedFailureReason.empty())
        printf("%s\n", error.localizedFailureReason.c_str());
    // The record is a local of the caller, so the delegate may use the pointer only during this
    // call.
    if (m_Delegate != nullptr)
        m_Delegate->OnPlayerError(&error);
}

void VideoPlayer::ReportErrorWithString(const char* text, const char* category)
{
    printf("[%s]Error: %s\n", category, text);
    // There is no error record on this path: the delegate gets null and has to accept it, and the
    // text goes to the output only.
    if (m_Delegate != nullptr)
        m_Delegate->OnPlayerError(nullptr);
}

void VideoPlayer::DropItem()
{
    if (m_PlayerItem == nullptr)
        return;
    // Needs the item pointer, so it comes before the reset. The null test above makes a second
    // call do nothing.
    m_PlayerItem->RemoveObserver(&Observation::Instance(), VideoPlayerCpp::kStatus);
    AVNotificationCenter::Default().RemoveObserver(m_EndObserver);
    m_EndObserver = 0;
    m_PlayerItem.reset();
}

void VideoPlayer::CleanupPlayer()
{
    if (m_Player != nullptr)
    {
        AVNotificationCenter::Default().RemoveObserver(m_RouteObserver);
        m_RouteObserver = 0;
        // Taken off before Pause and the release, so the shared observer is no longer attached
        // when the player goes.
        m_Player->RemoveObserver(&Observation::Instance(), VideoPlayerCpp::kCurrentItem);
        m_Player->Pause();
        m_Player.reset();
    }
    DropItem();
    m_Asset.reset();
}

void VideoPlayer::CleanupAssetReader()
{
    if (m_Reader != nullptr)
        m_Reader->CancelReading();
    m_Reader.reset();
    m_VideoOut.reset();
}

void VideoPlayer::CleanupCVTextureCache()
{
    m_CMSampleBuffer.reset();
    CMVideoSampling_Uninitialize(&m_VideoSampling);
}

void VideoPlayer::UnloadPlayer()
{
    // Works from the user of the data back to its source: samples and textures, then the reader,
    // then the player, item and asset. Each step accepts null members, so the destructor may
    // repeat an earlier unload.
    CleanupCVTextureCache();
    CleanupAssetReader();
    CleanupPlayer();
    m_VideoSize = CGSize();
    m_Duration = m_CurTime = m_CurFrameTimestamp = m_LastFrameTimestamp = kCMTimeZero;
    // Clearing all three lets the next load report OnPlayerReady again.
    m_PlayerReady = m_AssetReady = m_ItemReady = false;
}

float VideoPlayer::DurationSeconds() const
{
    return CMTimeIsValid(m_Duration) ? static_cast<float>(CMTimeGetSeconds(m_Duration)) : 0.0f;
}

bool VideoPlayer::CanPlayToTexture(const MediaURL* url)
{
    // The asset reader works on local files, so a stream can be played in a view but not into a
    // texture.
    return url != nullptr && url->IsFileURL();
}

bool VideoPlayer::HasAudioRouteChanged()
{
    return VideoPlayerCpp::s_AudioRouteChanged.load();
}
