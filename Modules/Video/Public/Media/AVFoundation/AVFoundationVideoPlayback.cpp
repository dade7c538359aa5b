/*
 * Plays one video through the platform's player and turns its asynchronous events into work for
 * the update queue. An open starts loading the asset, Prepare builds the item and player, and once
 * both the item's status and the current item have been reported, ConfigureOutput attaches the
 * video output and announces readiness. Times given by callers are in asset time, while the player
 * runs in composition time, shorter by the rate multiplier, so each seek and time query converts
 * between them. Framework callbacks reach the loader through a shared link, and Close returns
 * everything to the unopened state.
 */
#include "Modules/Video/Public/Media/AVFoundation/AVFoundationVideoPlayback.h"

#include "Modules/Video/Public/Base/VideoDataProvider.h"
#include "Modules/Video/Public/Base/VideoReadBufferPool.h"
#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/FileUtilities/FileUtilities.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/LogSink/Format.h"
#include "Runtime/Threads/Thread.h"
#include "StandIns/AVFoundation/MediaHost.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <mutex>

namespace AVFoundationVideoPlaybackState
{
const char* const kScheme = "quarnvideo";
constexpr uint64_t kDefaultChunk = 4194304;
constexpr uint64_t kDefaultLimit = 8388608;
// Once the track's chunk size is known, one loading request is served up to about eight chunks;
// before that the two defaults above apply.
constexpr uint32_t kChunksPerRequest = 8;
constexpr double kStreamingPatience = 5.0;
constexpr double kDistantPast = -1.0e300;
// The item's time-pitch algorithm, the platform's time-domain one for the whole process.
constexpr AVAudioTimePitchAlgorithm kProcessPitchAlgorithm = AVAudioTimePitchAlgorithm::kTimeDomain;
// Only the addresses matter: they tell this loader's two observations apart.
int s_StatusContext, s_CurrentItemContext;

// Asset time into composition time: t ÷ m.
CMTime DivideTime(CMTime t, int32_t m)
{
    if (CMTimeIsValid(t) && m != 0)
    {
        // Multiplying the timescale divides the time without rounding: 600/600 with m = 2 becomes
        // 600/1200, half a second. The product is formed in 64 bits so that overflow can be
        // detected.
        int64_t timescale = static_cast<int64_t>(t.timescale) * m;
        if (CMTimeIsNumeric(t) && timescale > 0 && timescale <= INT32_MAX)
            return CMTime{t.value, static_cast<int32_t>(timescale), t.flags, t.epoch};
        // Reached when the new timescale does not fit, or when the time is an infinity and has no
        // usable value.
        return CMTimeMultiplyByFloat64(t, 1.0 / m);
    }
    // Close leaves the multiplier at 0, so division by zero is given a result here: a zero time
    // becomes invalid and any other becomes infinity with the sign of the time.
    if (m == 0 && CMTimeIsNumeric(t))
    {
        if (t.value == 0)
            return kCMTimeInvalid;
        return (t.value > 0) == (t.timescale > 0) ? kCMTimePositiveInfinity : kCMTimeNegativeInfinity;
    }
    return t;
}
} // namespace AVFoundationVideoPlaybackState

// Framework threads reach the loader through this: null once the loader is gone.
struct AVFoundationMediaLoader::Link
{
    std::mutex mutex;
    AVFoundationMediaLoader* loader = nullptr; // guarded by mutex
};

// The count covers the holder and everyone waiting, so an uncontended lock never touches the
// semaphore. A second thread raises it from 1 to 2 and waits until Unlock signals. It is not
// recursive: a thread that locks twice waits for itself.
void VideoCountingLock::Lock()
{
    if (m_Count.fetch_add(1) > 0)
        m_Semaphore.Wait();
}

void VideoCountingLock::Unlock()
{
    if (m_Count.fetch_sub(1) > 1)
        m_Semaphore.Signal();
}

AVFoundationMediaLoader::AVFoundationMediaLoader(PlayerPriv* playerPriv, bool hasSplitAlpha)
    : m_HasSplitAlpha(hasSplitAlpha), m_LastProducedPixelBufferTime(AVFoundationVideoPlaybackState::kDistantPast),
      m_PlayerPriv(playerPriv), m_Link(std::make_shared<Link>())
{
    m_Link->loader = this;
}

AVFoundationMediaLoader::~AVFoundationMediaLoader()
{
    Close();
    // Callbacks hold this mutex while they use the loader, so taking it waits for one in progress,
    // and later ones find null.
    std::lock_guard<std::mutex> lock(m_Link->mutex);
    m_Link->loader = nullptr;
}

bool AVFoundationMediaLoader::IsReady() const
{
    // Needs the output configured and no audio tap outstanding, so m_PlayerReady alone does not
    // mean that playback can start.
    return m_Player != nullptr && m_PlayerReady && m_PendingAudioTaps == 0;
}

void AVFoundationMediaLoader::UpdateQueueAdd(Block block)
{
    SpinLock::AutoLock lock(m_UpdateQueueLock);
    if (!IsTerminated())
        m_UpdateQueue.push_back(std::move(block));
}

// Takes the whole list under the lock and runs it outside, so a block may queue more work without
// blocking on the spin lock. What it queues waits for the next flush.
void AVFoundationMediaLoader::UpdateQueueFlush()
{
    std::vector<Block> blocks;
    {
        SpinLock::AutoLock lock(m_UpdateQueueLock);
        blocks.swap(m_UpdateQueue);
    }
    for (Block& block : blocks)
        if (!IsTerminated())
            block();
}

void AVFoundationMediaLoader::ReportError(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    // vsnprintf cuts longer messages to fit, 2047 characters and the terminator.
    char buffer[2048];
    vsnprintf(buffer, sizeof(buffer), format, args);
    va_end(args);
    core::string message(buffer, kMemVideo);
    // On the main thread the callback runs at once; from others it is queued. A queued report uses
    // the callback set when it runs, so one still waiting when Close clears the callback is
    // dropped.
    if (Thread::CurrentThreadIsMainThread())
    {
        if (m_ErrorCallback != nullptr)
            m_ErrorCallback(m_ErrorCallbackTarget, message);
        return;
    }
    UpdateQueueAdd([this, message] {
        if (m_ErrorCallback != nullptr)
            m_ErrorCallback(m_ErrorCallbackTarget, message);
    });
}

void AVFoundationMediaLoader::SetErrorCallback(ErrorCallback callback, void* target)
{
    m_ErrorCallback = callback;
    m_ErrorCallbackTarget = target;
}

void AVFoundationMediaLoader::SetReadyCallback(Callback callback, void* target)
{
    m_ReadyCallback = callback;
    m_ReadyCallbackTarget = target;
}

void AVFoundationMediaLoader::SetReachedEndCallback(Callback callback, void* target)
{
    m_ReachedEndCallback = callback;
    m_ReachedEndCallbackTarget = target;
}

// Web addresses are opened as they are; all else becomes a file URL. A second open while an asset
// is loaded fails, and the failure path closes the first one too, so call Close before reusing the
// loader.
bool AVFoundationMediaLoader::OpenWithURL(const core::string& url)
{
    bool opened = false;
    if (!url.empty())
    {
        std::string text(url.c_str());
        if (text.find('\\') != std::string::npos)
        {
            WarningString(Format("URL passed to VideoPlayer contains '\\' which is explicitly forbidden by RFC 2396. "
                                 "They were changed to '/'.\n%s\n",
                                 text.c_str())
                              .c_str());
            std::replace(text.begin(), text.end(), '\\', '/');
        }
        std::shared_ptr<MediaURL> parsed = MediaURL::FromString(text);
        if (parsed != nullptr &&
            (MediaEqualsIgnoringCase(parsed->Scheme(), "http") || MediaEqualsIgnoringCase(parsed->Scheme(), "https")))
            opened = Open(parsed);
        else
        {
            std::string path;
            size_t letters = 0;
            // Measures a leading run of letters to recognise a scheme. In "movie.mp4" it stops
            // after 5, no "://" follows, and the text is made an absolute path. The cast matters
            // because isalpha is undefined for negative characters.
            while (letters < text.size() && std::isalpha(static_cast<unsigned char>(text[letters])))
                ++letters;
            if (text.compare(0, 7, "file://") == 0)
                path = ToAbsolutePath(text.substr(7).c_str()).c_str();
            else if (letters > 0 && text.compare(letters, 3, "://") == 0)
                path = text;
            else
                path = ToAbsolutePath(text.c_str()).c_str();
            opened = Open(MediaURL::FileURLWithPath(path));
        }
    }
    if (!opened)
    {
        // Closing resets the status, so the error is set after it: callers read it to learn why.
        Close();
        m_Status = kStatusError;
    }
    return opened;
}

bool AVFoundationMediaLoader::OpenWithFile(const core::string& path, uint64_t offset, uint64_t size)
{
    bool opened = false;
    if (m_DataProvider == nullptr && !path.empty())
    {
        VideoDataFileProvider* provider = QUARN_NEW(VideoDataFileProvider, kMemVideo);
        // Stored before Init, so that the Close on the failure path also deletes a provider whose
        // file did not open.
        m_DataProvider = provider;
        if (provider->Init(path.c_str(), offset, size))
        {
            // The platform cannot load this private scheme itself, so it asks the resource
            // loader's delegate, this object, for the bytes.
            const std::string text = std::string(AVFoundationVideoPlaybackState::kScheme) + "://" + path.c_str();
            // Paths may hold spaces and other characters that a URL does not allow.
            std::shared_ptr<MediaURL> url = MediaURL::FromString(MediaURL::AddPercentEscapes(text));
            opened = url != nullptr && Open(url);
        }
    }
    if (!opened)
    {
        // Closing resets the status, so the error is set after it: callers read it to learn why.
        Close();
        m_Status = kStatusError;
    }
    return opened;
}

// Starts loading and returns; true means only that loading began. Prepare continues from the
// update queue, and it also calls this method again to retry, hence the full reset of the track
// state.
bool AVFoundationMediaLoader::Open(const std::shared_ptr<MediaURL>& url)
{
    if (m_Asset != nullptr)
        return false;
    AVURLAssetOptions options;
    options.preferPreciseDurationAndTiming = true;
    m_Asset = AVURLAsset::Create(url, options);
    if (m_Asset == nullptr)
        return false;
    // Only a video read through the data provider needs the delegate. Its requests arrive on the
    // high-priority queue, not on the main thread.
    if (m_DataProvider != nullptr)
        m_Asset->ResourceLoader().SetDelegate(this, &DispatchQueue::Global(DispatchQueuePriority::kHigh));
    m_PlayerReady = false;
    m_PendingAudioTaps = 0;
    m_PlayerItemReady = false;
    m_AssetTracksReady = false;
    m_ReadChunkSize.store(0);
    m_TrackWidth = m_TrackHeight = 0;
    m_Duration = 0;
    m_FrameRate = 0;
    m_SourceHasAlpha = false;
    m_Initialized = true;
    std::vector<std::string> keys{"tracks", "playable"};
    // For a remote asset the duration is not among the awaited keys, so Prepare does not treat a
    // failure to load it as an error.
    if (!AssetIsRemote())
        keys.push_back("duration");
    std::shared_ptr<AVURLAsset> asset = m_Asset;
    std::shared_ptr<Link> link = m_Link;
    asset->LoadValuesAsynchronously(keys, [link, asset, keys] {
        std::lock_guard<std::mutex> lock(link->mutex);
        // The raw pointer inside the block is good because the block lives in the loader's own
        // queue.
        if (AVFoundationMediaLoader* loader = link->loader)
            loader->UpdateQueueAdd([loader, asset, keys] { loader->Prepare(asset, keys); });
    });
    return true;
}

bool AVFoundationMediaLoader::AssetIsRemote() const
{
    if (m_Asset == nullptr)
        return false;
    const std::string& scheme = m_Asset->URL()->Scheme();
    return MediaEqualsIgnoringCase(scheme, "http") || MediaEqualsIgnoringCase(scheme, "https");
}

std::string AVFoundationMediaLoader::AssetURLString() const
{
    return m_Asset != nullptr ? m_Asset->URL()->AbsoluteString() : std::string();
}

void AVFoundationMediaLoader::Prepare(const std::shared_ptr<AVURLAsset>& asset, const std::vector<std::string>& keys)
{
    // The queued call may belong to an asset that has since been closed or replaced; it is then
    // ignored.
    if (m_Asset == nullptr || m_Asset != asset)
        return;
    for (const std::string& key : keys)
    {
        if (asset->StatusOfValue(key) == AVKeyValueStatus::kLoaded)
            continue;
        // Only a failure of the tracks is retried, by opening the same URL afresh. The attempt
        // count survives Open, which bounds the retries at kMaxTracksRetries.
        if (key == "tracks" && m_FailedLoadTracksAttempts < kMaxTracksRetries)
        {
            ++m_FailedLoadTracksAttempts;
            // The URL is taken before the asset is dropped, and the asset must be dropped because
            // Open refuses to run while one is set.
            std::shared_ptr<MediaURL> url = m_Asset->URL();
            m_Asset->ResourceLoader().SetDelegate(nullptr, nullptr);
            m_Asset.reset();
            if (Open(url))
                return;
        }
        m_Status = kStatusError;
        // Uses the parameter, as a failed retry may have reset the member.
        ReportError("Player failed to load \"%s\"", asset->URL()->AbsoluteString().c_str());
        return;
    }
    m_FailedLoadTracksAttempts = 0;
    const bool playable = asset->IsPlayable();
    if (!playable)
        WarningString("Video unsupported by hardware: may not play smoothly or play at all.");
    // A playable asset is wrapped in a composition, whose length can be scaled to reach high
    // rates. Any other asset plays directly with a multiplier of 1.
    if (playable)
    {
        m_Composition = AVMutableComposition::Create();
        const CMTime duration = asset->Duration();
        m_Composition->InsertTimeRange(CMTimeRangeMake(kCMTimeZero, duration), asset, kCMTimeZero);
        // The composition starts at half length; OnItemStatus scales it back to the full duration
        // when the tracks are ready.
        m_Composition->ScaleTimeRange(CMTimeRangeMake(kCMTimeZero, duration),
                                      AVFoundationVideoPlaybackState::DivideTime(duration, 2));
        m_PlayerItem = AVPlayerItem::WithComposition(m_Composition);
        if (m_PlayerItem != nullptr)
            m_PlayerItem->SetAudioTimePitchAlgorithm(AVFoundationVideoPlaybackState::kProcessPitchAlgorithm);
    }
    else
    {
        m_CompositionRateMultiplier = 1;
        m_PlayerItem = AVPlayerItem::WithAsset(asset);
    }
    if (m_PlayerItem == nullptr)
    {
        ReportError("Player failed to create playback item for [%s]", AssetURLString().c_str());
        return;
    }
    // The initial option reports the present status straight away, so a state reached before this
    // line is not missed.
    m_PlayerItem->AddObserver(this, "status", kAVKeyValueObservingOptionNew | kAVKeyValueObservingOptionInitial,
                              &AVFoundationVideoPlaybackState::s_StatusContext);
    // RemoveObservers relies on this flag, as removing an observer that was never added is an
    // error on the platform.
    m_ObservingItem = true;
    AVNotificationCenter& center = AVNotificationCenter::Default();
    std::shared_ptr<Link> link = m_Link;
    // Wraps a member call so that it holds the link's mutex while it runs and does nothing once
    // the loader is gone.
    auto forward = [link](std::function<void(AVFoundationMediaLoader&)> call) {
        return [link, call](const AVNotification&) {
            std::lock_guard<std::mutex> lock(link->mutex);
            if (link->loader != nullptr)
                call(*link->loader);
        };
    };
    m_NotificationTokens.push_back(center.AddObserver(AVNotificationName::kPlayerItemDidPlayToEndTime, m_PlayerItem.get(),
                                                      forward([](AVFoundationMediaLoader& l) { l.PlayerReachedEnd(); })));
    m_NotificationTokens.push_back(center.AddObserver(
        AVNotificationName::kPlayerItemFailedToPlayToEndTime, m_PlayerItem.get(), [link](const AVNotification& n) {
            std::lock_guard<std::mutex> lock(link->mutex);
            if (link->loader != nullptr)
                link->loader->PlayerItemFailedToPlayToEndTime(n.errorDescription);
        }));
    m_NotificationTokens.push_back(center.AddObserver(AVNotificationName::kPlayerItemPlaybackStalled, m_PlayerItem.get(),
                                                      forward([](AVFoundationMediaLoader& l) { l.HandleStallNotification(); })));
    // Passing null as the object listens to any sender, since a route change does not come from
    // the item.
    m_NotificationTokens.push_back(center.AddObserver(
        AVNotificationName::kAudioSessionRouteChange, nullptr, [link](const AVNotification& n) {
            std::lock_guard<std::mutex> lock(link->mutex);
            if (link->loader != nullptr)
                link->loader->HandleAudioHardwareRouteChanged(n.routeChangeReason);
        }));
    m_Player = AVPlayer::WithPlayerItem(m_PlayerItem);
    if (m_Player == nullptr)
    {
        ReportError("Player failed to initialize with [%s]", AssetURLString().c_str());
        return;
    }
    m_Player->AddObserver(this, "currentItem", kAVKeyValueObservingOptionNew | kAVKeyValueObservingOptionInitial,
                          &AVFoundationVideoPlaybackState::s_CurrentItemContext);
    m_ObservingPlayer = true;
    m_Player->ReplaceCurrentItemWithPlayerItem(m_PlayerItem);
}

void AVFoundationMediaLoader::ObserveValueForKeyPath(const std::string& keyPath, const void* object, const void* newValue,
                                                     void* context)
{
    // The effects run on the main thread: status changes arrive on the framework's threads.
    if (context == &AVFoundationVideoPlaybackState::s_StatusContext && keyPath == "status")
        UpdateQueueAdd([this, object] {
            // The pointer is only compared, never followed: the change may come from an item that
            // has been replaced since it was queued.
            if (m_PlayerItem != nullptr && object == m_PlayerItem.get())
                OnItemStatus();
        });
    else if (context == &AVFoundationVideoPlaybackState::s_CurrentItemContext && keyPath == "currentItem")
    {
        // Reduced to a flag at once, because the new value need not outlive this call.
        const bool hasItem = newValue != nullptr;
        UpdateQueueAdd([this, hasItem] { OnCurrentItem(hasItem); });
    }
}

// One half of the readiness check; OnCurrentItem is the other. Whichever finishes second queues
// ConfigureOutput, and wasReady keeps later events from queueing it again.
void AVFoundationMediaLoader::OnItemStatus()
{
    const bool wasReady = m_PlayerItemReady && m_AssetTracksReady;
    const AVPlayerItemStatus status = m_PlayerItem->Status();
    if (status == AVPlayerItemStatus::kFailed)
        ReportError("Error decoding %s\n%s", AssetURLString().c_str(), m_PlayerItem->ErrorDescription().c_str());
    else if (status == AVPlayerItemStatus::kReadyToPlay && !m_AssetTracksReady)
    {
        std::vector<std::shared_ptr<AVAssetTrack>> tracks = m_Asset->TracksWithMediaType(AVMediaType::kVideo);
        // Without a video track m_AssetTracksReady stays false, so the loader never becomes ready.
        if (tracks.empty())
            ReportError("No video tracks found in %s", AssetURLString().c_str());
        else
        {
            const AVAssetTrack& track = *tracks[0];
            const std::vector<CMFormatDescription>& formats = track.FormatDescriptions();
            if (!formats.empty())
            {
                // Prefers the size in the format description and falls back to the track's natural
                // size below when there is none.
                m_TrackWidth = formats[0].width;
                m_TrackHeight = formats[0].height;
                const uint32_t subType = formats[0].mediaSubType;
                // The two four-channel pixel formats count as having alpha by themselves, while
                // the third type does so only at a depth of 32.
                m_SourceHasAlpha = subType == kCVPixelFormatType_32ARGB || subType == kCVPixelFormatType_32BGRA ||
                                   (subType == 0x61703468 /* 'ap4h' */ && formats[0].depth == 32);
            }
            else
            {
                m_TrackWidth = track.NaturalWidth();
                m_TrackHeight = track.NaturalHeight();
            }
            m_TimeScale = track.NaturalTimeScale();
            m_Duration = CMTimeGetSeconds(track.TimeRange().duration);
            m_FrameRate = track.NominalFrameRate();
            // Atomic because the resource-loading queue reads it; requests from here on use chunks
            // matched to this track.
            m_ReadChunkSize.store(ComputeVideoReadChunkSize(track.EstimatedDataRate(), track.NominalFrameRate()));
            m_AssetTracksReady = true;
            m_CompositionRateMultiplier = 1;
            // Undoes the halving done in Prepare, so that the composition is as long as the asset
            // while the multiplier is 1.
            SetCompositionScale(1);
        }
    }
    if (m_PlayerItemReady && m_AssetTracksReady && !wasReady)
        UpdateQueueAdd([this] { ConfigureOutput(); });
}

void AVFoundationMediaLoader::OnCurrentItem(bool hasItem)
{
    if (!hasItem || m_PlayerItem == nullptr)
        return;
    const bool wasReady = m_PlayerItemReady && m_AssetTracksReady;
    m_PlayerItemReady = true;
    // Audio tracks begin disabled, before ConfigureOutput sets up the audio side.
    for (const std::shared_ptr<AVPlayerItemTrack>& track : m_PlayerItem->Tracks())
        if (track->AssetTrack()->MediaType() == AVMediaType::kAudio)
            track->SetEnabled(false);
    if (m_PlayerItemReady && m_AssetTracksReady && !wasReady)
        UpdateQueueAdd([this] { ConfigureOutput(); });
}

// Rescales the whole composition from its present length to the asset's duration divided by the
// multiplier. A 10 s asset with a multiplier of 4 lasts 2.5 s, so a player rate of 1 shows it at
// four times speed.
void AVFoundationMediaLoader::SetCompositionScale(int32_t multiplier)
{
    if (m_Composition != nullptr)
    {
        const CMTime duration = m_Asset->Duration();
        m_Composition->ScaleTimeRange(CMTimeRangeMake(kCMTimeZero, m_Composition->Duration()),
                                      AVFoundationVideoPlaybackState::DivideTime(duration, multiplier));
    }
    if (m_PlayerItem != nullptr)
    {
        m_PlayerItem->SetAudioTimePitchAlgorithm(AVAudioTimePitchAlgorithm::kVarispeed);
        m_PlayerItem->SetAudioTimePitchAlgorithm(AVFoundationVideoPlaybackState::kProcessPitchAlgorithm);
    }
}

void AVFoundationMediaLoader::ConfigureOutput()
{
    // Does nothing if the output exists already or if Close ran after this call was queued.
    if (m_VideoOutput != nullptr || m_PlayerItem == nullptr)
        return;
    AVPixelBufferAttributes attributes;
    attributes.pixelFormatType = kCVPixelFormatType_32BGRA;
    attributes.openGLESCompatibility = true;
    attributes.metalCompatibility = true;
    attributes.hasIOSurfaceProperties = true;
    m_VideoOutput = AVPlayerItemVideoOutput::WithPixelBufferAttributes(attributes);
    if (m_VideoOutput == nullptr)
    {
        ReportError("Player failed to create video output.");
        return;
    }
    m_PlayerItem->AddOutput(m_VideoOutput);
    ConfigureAudioOutput();
    // Leaves just the first video track enabled, so the output has a single source of frames.
    bool first = true;
    for (const std::shared_ptr<AVPlayerItemTrack>& track : m_PlayerItem->Tracks())
        if (track->AssetTrack()->MediaType() == AVMediaType::kVideo)
        {
            track->SetEnabled(first);
            first = false;
        }
    // Set before the callback, so that the owner can already find the loader ready and call Play
    // from inside it.
    m_PlayerReady = true;
    if (m_ReadyCallback != nullptr)
        m_ReadyCallback(m_ReadyCallbackTarget);
    // Honours a Play that came too early. If audio taps are still pending, Play simply records the
    // request again.
    if (m_PlayState.load() == static_cast<int32_t>(PlayState::kPlayRequested))
        Play();
}

void AVFoundationMediaLoader::Play()
{
    if (IsReady())
    {
        SetEffectivePlayerRate(m_PlaybackRate);
        m_PlayState.store(static_cast<int32_t>(PlayState::kPlaying));
        // Starts the streaming patience anew, so that time spent paused is not counted as a lack
        // of frames.
        m_LastProducedPixelBufferTime = MediaHostClock::Now();
    }
    else
        m_PlayState.store(static_cast<int32_t>(PlayState::kPlayRequested));
}

void AVFoundationMediaLoader::Pause()
{
    if (m_Player != nullptr)
        m_Player->Pause();
    // Also cancels a Play request that was waiting for readiness.
    m_PlayState.store(static_cast<int32_t>(PlayState::kPaused));
}

void AVFoundationMediaLoader::Stop()
{
    if (IsReady())
    {
        m_Player->Pause();
        // Asking for callbacks with a null completion clears the one left by an earlier seek, so
        // that seek no longer calls its owner.
        SeekTo(kCMTimeZero, true, nullptr, nullptr, kCMTimeZero, kCMTimeZero);
    }
    m_PlayState.store(static_cast<int32_t>(PlayState::kPaused));
}

void AVFoundationMediaLoader::SetLoop(bool loop)
{
    // The request is dropped, not remembered, before readiness, so the owner has to set looping
    // once the loader is ready.
    if (!IsReady())
        return;
    m_Looping = loop;
    // With no action at the end the player does not pause itself, and PlayerReachedEnd seeks back
    // to the start.
    m_Player->SetActionAtItemEnd(loop ? AVPlayerActionAtItemEnd::kNone : AVPlayerActionAtItemEnd::kPause);
}

bool AVFoundationMediaLoader::CanStep() const
{
    return m_PlayerItem != nullptr && m_PlayerItem->CanStepForward();
}

void AVFoundationMediaLoader::StepForward()
{
    if (CanStep())
        m_PlayerItem->StepByCount(1);
}

void AVFoundationMediaLoader::SeekTo(CMTime time)
{
    SeekTo(time, false, nullptr, nullptr, kCMTimeZero, kCMTimeZero);
}

// Takes the time in asset time and the tolerances in composition time. The target is remembered
// until the seek finishes, because the rate change and the current-time query both use it.
void AVFoundationMediaLoader::SeekTo(CMTime time, bool doCallbacks, Callback completion, void* completionTarget,
                                     CMTime toleranceBefore, CMTime toleranceAfter)
{
    if (doCallbacks)
    {
        m_SeekCompletedCallback = completion;
        m_SeekCompletedCallbackTarget = completionTarget;
    }
    m_PendingSeekTime = time;
    if (m_PlayerItem == nullptr)
        return;
    std::shared_ptr<Link> link = m_Link;
    m_PlayerItem->SeekToTime(AVFoundationVideoPlaybackState::DivideTime(time, m_CompositionRateMultiplier),
                             toleranceBefore, toleranceAfter, [link, doCallbacks](bool finished) {
                                 // An interrupted seek leaves the pending state alone, since it
                                 // did not reach its target.
                                 if (!finished)
                                     return;
                                 std::lock_guard<std::mutex> lock(link->mutex);
                                 AVFoundationMediaLoader* loader = link->loader;
                                 if (loader == nullptr)
                                     return;
                                 loader->UpdateQueueAdd([loader, doCallbacks] {
                                     loader->m_PendingSeekTime = kCMTimeInvalid;
                                     loader->m_LastProducedPixelBufferTime = MediaHostClock::Now();
                                     // The new composition is in place now. The flag is cleared
                                     // first, because SetEffectivePlayerRate keeps the multiplier
                                     // while it is set, and the rate is applied again in case it
                                     // changed meanwhile.
                                     if (loader->m_ChangingCompositionRateMultiplier)
                                     {
                                         loader->m_ChangingCompositionRateMultiplier = false;
                                         loader->SetEffectivePlayerRate(loader->m_PlaybackRate);
                                     }
                                     if (doCallbacks && loader->m_SeekCompletedCallback != nullptr)
                                         loader->m_SeekCompletedCallback(loader->m_SeekCompletedCallbackTarget);
                                 });
                             });
}

void AVFoundationMediaLoader::SetPlaybackRate(float rate)
{
    // Kept even when not playing, so that the next Play starts with it.
    m_PlaybackRate = rate;
    if (m_PlayState.load() == static_cast<int32_t>(PlayState::kPlaying))
        SetEffectivePlayerRate(rate);
}

// Splits the wanted rate into a power-of-two composition multiplier and a player rate near 1.
// Changing the multiplier rescales the composition and needs a seek, so it is avoided while the
// current one still suits the rate.
void AVFoundationMediaLoader::SetEffectivePlayerRate(float x)
{
    if (m_Player == nullptr)
        return;
    if (m_Composition == nullptr)
    {
        m_Player->SetRate(x);
        return;
    }
    const int32_t m = m_CompositionRateMultiplier;
    int32_t a = m;
    const float magnitude = std::fabs(x);
    // The multiplier changes only when the rate is over twice it or, from 2 upwards, at most half
    // of it. Starting from 1, a rate of 3 exceeds 2; log2 is 1.58, which rounds to 2, so the
    // multiplier becomes 4 and the player rate 0.75. Back at 2 the half is reached, giving 2 and
    // 1.0.
    if (!m_ChangingCompositionRateMultiplier && ((m >= 2 && magnitude <= m / 2) || magnitude > 2.0f * m))
        a = 1 << static_cast<int32_t>(std::floor(std::max(std::log2(magnitude), 0.0f) + 0.5f));
    const float r = x / static_cast<float>(a);
    // Leaves early when both parts are already in effect, which avoids a needless pause and seek.
    if (a == m && m_Player->Rate() == r)
        return;
    m_Player->Pause();
    // Keeps the target of a seek still under way; otherwise takes the present position. The
    // conversion uses the old multiplier, so it must happen before the new one is stored.
    if (!CMTimeIsValid(m_PendingSeekTime))
        m_PendingSeekTime = m_PlayerItem != nullptr ? CMTimeMultiply(m_PlayerItem->CurrentTime(), m) : kCMTimeZero;
    if (a != m)
    {
        m_CompositionRateMultiplier = a;
        m_ChangingCompositionRateMultiplier = true;
        SetCompositionScale(a);
    }
    // Half a second of asset time per unit of rate, expressed in composition time: a rate of 3
    // with a multiplier of 4 gives 0.375 s.
    const CMTime tolerance = CMTimeMakeWithSeconds(magnitude * 0.5 / a, GetTimeScale());
    // The slack lies only in the direction of play, so a forward rate change does not jump back to
    // earlier frames.
    const CMTime before = x > 0 ? kCMTimeZero : tolerance;
    const CMTime after = x < 0 ? kCMTimeZero : tolerance;
    SeekTo(m_PendingSeekTime, false, nullptr, nullptr, before, after);
    m_Player->Play();
    // Must follow Play, which sets the player's rate to 1.
    m_Player->SetRate(r);
}

double AVFoundationMediaLoader::GetFrameRate() const
{
    return m_AssetTracksReady ? m_FrameRate : 0.0;
}

double AVFoundationMediaLoader::GetDuration() const
{
    return m_AssetTracksReady ? m_Duration : 0.0;
}

int32_t AVFoundationMediaLoader::GetTimeScale() const
{
    return m_AssetTracksReady ? m_TimeScale : kTimeScaleBeforeReady;
}

uint32_t AVFoundationMediaLoader::GetWidth() const
{
    const uint32_t width = m_AssetTracksReady ? static_cast<uint32_t>(m_TrackWidth) : 0;
    // With split alpha the picture takes half of the track's width, so a 2048-pixel track reports
    // 1024.
    return m_HasSplitAlpha ? width >> 1 : width;
}

uint32_t AVFoundationMediaLoader::GetHeight() const
{
    return m_AssetTracksReady ? static_cast<uint32_t>(m_TrackHeight) : 0;
}

// Returns 1 when the frames carry alpha. Split alpha is known from construction; the source's own
// alpha only once the tracks are ready.
int32_t AVFoundationMediaLoader::GetPixelFormat() const
{
    if (m_HasSplitAlpha)
        return 1;
    return m_AssetTracksReady && m_SourceHasAlpha ? 1 : 0;
}

CMTime AVFoundationMediaLoader::GetCurrentTime() const
{
    if (!IsReady())
        return kCMTimeZero;
    // While the composition is being rescaled the item's time fits neither multiplier reliably, so
    // the seek target stands in for it.
    if (m_ChangingCompositionRateMultiplier)
        return m_PendingSeekTime;
    if (m_PlayerItem == nullptr)
        return kCMTimeZero;
    return CMTimeMultiply(m_PlayerItem->CurrentTime(), m_CompositionRateMultiplier);
}

// Returns a new frame for an asset time, or null when there is none. As with platform functions
// named Copy, the caller owns the buffer and has to release it.
CVPixelBufferRef AVFoundationMediaLoader::CopyPixelBufferForItemTime(CMTime t)
{
    if (m_VideoOutput != nullptr)
    {
        const CMTime itemTime = AVFoundationVideoPlaybackState::DivideTime(t, m_CompositionRateMultiplier);
        if (m_VideoOutput->HasNewPixelBufferForItemTime(itemTime))
            if (CVPixelBufferRef buffer = m_VideoOutput->CopyPixelBufferForItemTime(itemTime, nullptr))
            {
                m_LastProducedPixelBufferTime = MediaHostClock::Now();
                // A frame arrived, so a later interruption may be reported again.
                m_HaveReportedConnectivityError = false;
                return buffer;
            }
    }
    // Reports once per interruption, and only for a remote video that is playing with no seek
    // pending.
    if (!m_HaveReportedConnectivityError && IsPlaying() && !CMTimeIsValid(m_PendingSeekTime) && AssetIsRemote())
    {
        const float rate = m_Player != nullptr ? m_Player->Rate() : 0.0f;
        // Waits for two frame durations but at least 5 s: at 0.25 frames per second and rate 1
        // that is 8 s. A frame rate or player rate of 0 makes the wait infinite, so nothing is
        // reported.
        const double patience = std::max(2.0 / (m_FrameRate * rate), AVFoundationVideoPlaybackState::kStreamingPatience);
        if (MediaHostClock::Now() - m_LastProducedPixelBufferTime > patience)
        {
            m_HaveReportedConnectivityError = true;
            ReportError("Player having difficulty streaming video \"%s\"", AssetURLString().c_str());
        }
    }
    return nullptr;
}

void AVFoundationMediaLoader::PlayerReachedEnd()
{
    // An end reported while the composition is being rescaled is ignored, since its length is
    // changing under the player.
    if (m_ChangingCompositionRateMultiplier)
        return;
    if (m_Looping)
        SeekTo(kCMTimeZero);
    else
        m_PlayState.store(static_cast<int32_t>(PlayState::kPaused));
    // The owner is told through the queue, on each pass when looping as well.
    UpdateQueueAdd([this] {
        if (m_ReachedEndCallback != nullptr)
            m_ReachedEndCallback(m_ReachedEndCallbackTarget);
    });
}

void AVFoundationMediaLoader::PlayerItemFailedToPlayToEndTime(const std::string& error)
{
    ReportError("Player failed to play to end \"%s\"\n%s", AssetURLString().c_str(), error.c_str());
}

void AVFoundationMediaLoader::HandleStallNotification()
{
    const CMTime now = GetCurrentTime();
    WarningString(Format("Video playback stalled at %.2fs. Forcing resume.\n\nUnable to maintain real-time playback of clip.",
                         CMTimeGetSeconds(now))
                      .c_str());
    // Seeking to the present position is what makes playback resume.
    SeekTo(now);
}

void AVFoundationMediaLoader::HandleAudioHardwareRouteChanged(AVAudioSessionRouteChangeReason reason)
{
    if (!IsPlaying() || reason != AVAudioSessionRouteChangeReason::kOldDeviceUnavailable || m_Player == nullptr)
        return;
    LogString("Restarting video playback after audio device change");
    // Pausing brings the player's rate to 0. Without it SetEffectivePlayerRate would find the rate
    // unchanged and return early, and nothing would restart.
    m_Player->Pause();
    SetEffectivePlayerRate(m_PlaybackRate);
}

// Must run while the item and player are still held, so Close calls it before resetting them.
// Clearing the flags and tokens makes a repeated call harmless.
void AVFoundationMediaLoader::RemoveObservers()
{
    if (m_PlayerItem != nullptr && m_ObservingItem)
        m_PlayerItem->RemoveObserver(this, "status");
    if (m_Player != nullptr && m_ObservingPlayer)
        m_Player->RemoveObserver(this, "currentItem");
    m_ObservingItem = m_ObservingPlayer = false;
    for (uint64_t token : m_NotificationTokens)
        AVNotificationCenter::Default().RemoveObserver(token);
    m_NotificationTokens.clear();
}

// Can be called in any state, also after a failed open. Events are cut off first, then the objects
// are released and the fields reset. Blocks already queued find their asset or item gone and
// return.
void AVFoundationMediaLoader::Close()
{
    if (m_Player != nullptr)
        m_Player->Pause();
    RemoveObservers();
    if (m_Asset != nullptr)
        m_Asset->ResourceLoader().SetDelegate(nullptr, nullptr);
    if (m_PlayerItem != nullptr && m_VideoOutput != nullptr)
        m_PlayerItem->RemoveOutput(m_VideoOutput);
    if (m_Player != nullptr)
        m_Player->ReplaceCurrentItemWithPlayerItem(nullptr);
    m_AudioTaps.clear();
    m_VideoOutput.reset();
    m_Asset.reset();
    m_PlayerItem.reset();
    m_Composition.reset();
    m_CompositionRateMultiplier = 0;
    m_PendingSeekTime = kCMTimeInvalid;
    m_ChangingCompositionRateMultiplier = false;
    m_Player.reset();
    // Waits for a read in progress on the loading queue; requests that come later see null and
    // give up.
    m_DataProviderLock.Lock();
    QUARN_DELETE(m_DataProvider, kMemVideo);
    m_DataProvider = nullptr;
    m_DataProviderLock.Unlock();
    m_Initialized = false;
    m_PlayerReady = false;
    m_PendingAudioTaps = 0;
    m_PlayerItemReady = false;
    m_AssetTracksReady = false;
    m_ReadChunkSize.store(0);
    m_FailedLoadTracksAttempts = 0;
    m_PlayState.store(static_cast<int32_t>(PlayState::kPaused));
    m_TrackWidth = m_TrackHeight = 0;
    m_TimeScale = 0;
    m_Duration = 0;
    m_PlaybackRate = 1.0f;
    m_FrameRate = 0;
    m_SourceHasAlpha = false;
    // Wipes an earlier error, which is why the open methods set theirs after calling Close.
    m_Status = kStatusNormal;
    m_LastProducedPixelBufferTime = AVFoundationVideoPlaybackState::kDistantPast;
    m_HaveReportedConnectivityError = false;
    // The callbacks are forgotten too, so the owner has to set them again before the next open.
    m_ErrorCallback = nullptr;
    m_ReadyCallback = m_ReachedEndCallback = m_SeekCompletedCallback = nullptr;
    m_ErrorCallbackTarget = m_ReadyCallbackTarget = m_ReachedEndCallbackTarget = m_SeekCompletedCallbackTarget = nullptr;
    m_Looping = false;
}

bool AVFoundationMediaLoader::SchemeSupported(const std::string& scheme)
{
    return scheme == AVFoundationVideoPlaybackState::kScheme;
}

bool AVFoundationMediaLoader::ShouldWaitForLoadingOfRequestedResource(AVAssetResourceLoader*,
                                                                      AVAssetResourceLoadingRequest* request)
{
    // False tells the framework that this delegate will not serve the request.
    if (!SchemeSupported(request->URL().Scheme()))
        return false;
    if (AVAssetResourceLoadingContentInformationRequest* information = request->ContentInformationRequest())
    {
        m_DataProviderLock.Lock();
        const uint64_t size = m_DataProvider != nullptr ? m_DataProvider->GetSize() : 0;
        const bool hasProvider = m_DataProvider != nullptr;
        m_DataProviderLock.Unlock();
        if (!hasProvider)
            return false;
        information->contentType = "public.mpeg-4";
        // The length is that of the provider's range, not of the file that contains it.
        information->contentLength = static_cast<int64_t>(size);
        information->byteRangeAccessSupported = true;
    }
    AVAssetResourceLoadingDataRequest* data = request->DataRequest();
    if (data == nullptr)
        return true;
    // Read once, so that chunk and limit come from the same value even if the track's size is
    // stored meanwhile.
    const uint64_t chunkSize = m_ReadChunkSize.load();
    const uint64_t chunk = chunkSize != 0 ? chunkSize : AVFoundationVideoPlaybackState::kDefaultChunk;
    const uint64_t limit = chunkSize != 0 ? chunkSize * AVFoundationVideoPlaybackState::kChunksPerRequest
                                          : AVFoundationVideoPlaybackState::kDefaultLimit;
    // Negative values become 0 before the cast, which would otherwise turn them into huge unsigned
    // numbers.
    const uint64_t requested = static_cast<uint64_t>(std::max<int64_t>(data->RequestedLength(), 0));
    uint64_t remaining = requested;
    uint64_t position = static_cast<uint64_t>(std::max<int64_t>(data->RequestedOffset(), 0));
    do
    {
        const uint64_t n = std::min(chunk, remaining);
        void* buffer = VideoReadBufferPool::AcquireReadBuffer(n);
        uint64_t read = 0;
        bool hasProvider = false;
        // Held for one chunk at a time, so Close waits for a single read at most, and the provider
        // is checked again on each pass because it may be gone by then.
        m_DataProviderLock.Lock();
        if (m_DataProvider != nullptr)
        {
            hasProvider = true;
            read = m_DataProvider->ReadAt(position, n, buffer);
        }
        m_DataProviderLock.Unlock();
        // Hands the buffer over without a copy; it returns to the pool when the data object dies,
        // also on the early return below. The pool must be given n, not the bytes read, because n
        // selected the size class.
        std::shared_ptr<AVData> bytes = AVData::WithBytesNoCopy(
            buffer, static_cast<size_t>(read), [n](void* memory, size_t) { VideoReadBufferPool::ReleaseReadBuffer(memory, n); });
        // A request for no bytes passes this test and finishes below; a read of 0 with bytes still
        // wanted is a failure.
        if (!hasProvider || (read == 0 && n > 0))
            return false;
        data->RespondWithData(std::move(bytes));
        if (read == remaining || request->IsCancelled())
            break;
        // A short read is not an error: the next pass goes on from where it stopped.
        remaining -= read;
        position += read;
    } while (requested - remaining < limit);
    request->FinishLoading();
    return true;
}
