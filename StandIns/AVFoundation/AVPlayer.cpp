/*
 * Plays items against a clock instead of a playback thread: an item stores an anchor time, the
 * clock reading taken with it and a rate, and works out its position when asked. The player passes
 * its rate to the current item, video outputs turn item times into frames, and RenderAudio moves
 * separate audio cursors. Status changes and seek completions arrive through a low-priority queue,
 * while the end is noticed only when CheckAllForItemEnd is called. Where both locks are needed,
 * the item's is taken before the output's.
 */
#include "StandIns/AVFoundation/AVPlayer.h"

#include "StandIns/Dispatch/Dispatch.h"

#include <algorithm>
#include <cmath>

namespace AVPlayerRegistry
{
// Weak pointers let the registry find players without keeping them alive.
struct Players
{
    std::mutex mutex;
    std::vector<std::weak_ptr<AVPlayer>> players; // guarded by mutex
    uint64_t live = 0;                            // guarded by mutex
};

Players& ThePlayers()
{
    // Never deleted, so a player destroyed during static destruction still finds the mutex and the
    // list.
    static Players* s_Players = new Players();
    return *s_Players;
}

// Item times carry nanoseconds, so composition times of any scale stay exact enough.
constexpr int32_t kItemTimescale = 1000000000;
} // namespace AVPlayerRegistry

std::shared_ptr<AVPlayerItemVideoOutput> AVPlayerItemVideoOutput::WithPixelBufferAttributes(
    const AVPixelBufferAttributes& attributes)
{
    // Frames are handed out as stored, with no conversion, so another format could not be
    // honoured.
    if (attributes.pixelFormatType != kCVPixelFormatType_32BGRA)
        return nullptr;
    auto output = std::make_shared<AVPlayerItemVideoOutput>();
    output->m_Attributes = attributes;
    return output;
}

// Gives -1 when there is no frame to show. The caller must hold m_Mutex, because the item clears
// m_Item under that lock when it goes away or drops the output.
int64_t AVPlayerItemVideoOutput::FrameIndexAt(CMTime itemTime) const
{
    if (m_Item == nullptr || !CMTimeIsNumeric(itemTime) || !m_Item->Asset()->IsLoaded())
        return -1;
    const MediaContainerInfo& info = m_Item->Asset()->Container();
    // Item time runs at the composition's speed: with 2 asset seconds per item second, item time 1
    // s at 30 frames per second is frame 60.
    const double assetSeconds = CMTimeGetSeconds(itemTime) * m_Item->AssetSecondsPerSecond();
    if (assetSeconds < 0 || info.frameCount == 0)
        return -1;
    // A hair of tolerance so a time written from a frame's exact seconds lands on that frame.
    const double index = std::floor(assetSeconds * info.FrameRate() + 1e-6);
    // Times past the end stay on the last frame.
    return std::min<int64_t>(static_cast<int64_t>(index), static_cast<int64_t>(info.frameCount) - 1);
}

bool AVPlayerItemVideoOutput::HasNewPixelBufferForItemTime(CMTime itemTime)
{
    // Asking does not mark the frame as seen; only a copy does, so repeated questions get the same
    // answer until then.
    std::lock_guard<std::mutex> lock(m_Mutex);
    const int64_t index = FrameIndexAt(itemTime);
    return index >= 0 && index != m_LastIndex;
}

CVPixelBufferRef AVPlayerItemVideoOutput::CopyPixelBufferForItemTime(CMTime itemTime, CMTime* displayTime)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    const int64_t index = FrameIndexAt(itemTime);
    if (index < 0)
        return nullptr;
    m_LastIndex = index;
    const MediaContainerInfo& info = m_Item->Asset()->Container();
    const uint8_t* frame = m_Item->Asset()->ContainerBytes() + info.frameDataOffset + info.FrameBytes() * static_cast<size_t>(index);
    // The display time is the frame's own start in item time, not the time asked for: at 25 frames
    // per second and normal speed, 0.05 s falls in frame 1 and reports 0.04 s.
    if (displayTime != nullptr)
        *displayTime = CMTimeMakeWithSeconds(index / info.FrameRate() / m_Item->AssetSecondsPerSecond(),
                                             AVPlayerRegistry::kItemTimescale);
    return std::make_shared<CVPixelBuffer>(info.width, info.height, kCVPixelFormatType_32BGRA,
                                           std::vector<uint8_t>(frame, frame + info.FrameBytes()));
}

// An asset that did not load is accepted here; the item turns failed once it is attached to a
// player.
std::shared_ptr<AVPlayerItem> AVPlayerItem::Make(std::shared_ptr<AVURLAsset> asset,
                                                 std::shared_ptr<AVMutableComposition> composition)
{
    if (asset == nullptr)
        return nullptr;
    std::shared_ptr<AVPlayerItem> item(new AVPlayerItem());
    item->m_Asset = std::move(asset);
    item->m_Composition = std::move(composition);
    for (const std::shared_ptr<AVAssetTrack>& track : item->m_Asset->Tracks())
        item->m_Tracks.push_back(std::make_shared<AVPlayerItemTrack>(track));
    // One cursor per audio track of the container, indexed by AudioIndex. An asset that did not
    // load has none.
    item->m_AudioCursors.assign(item->m_Asset->IsLoaded() ? item->m_Asset->Container().audioTracks.size() : 0, 0);
    return item;
}

std::shared_ptr<AVPlayerItem> AVPlayerItem::WithAsset(std::shared_ptr<AVURLAsset> asset)
{
    return Make(std::move(asset), nullptr);
}

std::shared_ptr<AVPlayerItem> AVPlayerItem::WithComposition(std::shared_ptr<AVMutableComposition> composition)
{
    if (composition == nullptr || composition->Asset() == nullptr)
        return nullptr;
    return Make(composition->Asset(), composition);
}

AVPlayerItem::~AVPlayerItem()
{
    // Outputs may outlive the item. Taking each output's lock waits for a copy in progress, which
    // still reads the asset through m_Item.
    std::lock_guard<std::mutex> lock(m_Mutex);
    for (const std::shared_ptr<AVPlayerItemVideoOutput>& output : m_Outputs)
    {
        std::lock_guard<std::mutex> outputLock(output->m_Mutex);
        output->m_Item = nullptr;
    }
}

std::string AVPlayerItem::ErrorDescription() const
{
    return Status() == AVPlayerItemStatus::kFailed ? "The operation could not be completed. (media error -11800.)"
                                                   : std::string();
}

const void* AVPlayerItem::ValueForKeyPath(const std::string& keyPath) const
{
    // Returns the object that holds the value, not the value: the same pointer AttachToPlayer
    // sends with its change notice.
    return keyPath == "status" ? this : nullptr;
}

void AVPlayerItem::AttachToPlayer()
{
    // Only the first attachment queues the status change, so moving the item to another player
    // does not report it again.
    if (m_StatusQueued.exchange(true))
        return;
    // Keeps the item alive until the queued block has run.
    std::shared_ptr<AVPlayerItem> self = shared_from_this();
    DispatchQueue::Global(DispatchQueuePriority::kLow).Async([self] {
        // Stored before the notice goes out, so an observer that reads the status gets the new
        // value.
        self->m_Status.store(self->m_Asset->IsLoaded() ? AVPlayerItemStatus::kReadyToPlay : AVPlayerItemStatus::kFailed);
        self->DidChangeValueForKey("status", self.get());
    });
}

double AVPlayerItem::AssetSecondsPerSecond() const
{
    return m_Composition != nullptr ? m_Composition->AssetSecondsPerSecond() : 1.0;
}

CMTime AVPlayerItem::Duration() const
{
    if (m_Composition != nullptr)
        return m_Composition->Duration();
    return m_Asset->Duration();
}

// The caller must hold m_Mutex, as the three anchor values belong together. With an anchor of 10
// s, 3 s elapsed and rate 2 the position is 16 s, or 15 s when that is the duration. A NaN
// duration sets no upper limit, and playing backwards stops at 0.
double AVPlayerItem::TimeSeconds() const
{
    const double duration = CMTimeGetSeconds(Duration());
    double time = m_AnchorTime + (MediaHostClock::Now() - m_AnchorClock) * m_Rate;
    if (!std::isnan(duration))
        time = std::min(time, duration);
    return std::max(time, 0.0);
}

CMTime AVPlayerItem::CurrentTime() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return CMTimeMakeWithSeconds(TimeSeconds(), AVPlayerRegistry::kItemTimescale);
}

void AVPlayerItem::SetRate(float rate)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    // Must come first, because it reads the old clock and rate. Anchored at 0 s at clock 100 with
    // rate 1, a change to rate 2 at clock 104 anchors 4 s, and clock 105 then gives 6 s.
    m_AnchorTime = TimeSeconds();
    m_AnchorClock = MediaHostClock::Now();
    m_Rate = rate;
}

void AVPlayerItem::AddOutput(const std::shared_ptr<AVPlayerItemVideoOutput>& output)
{
    if (output == nullptr)
        return;
    std::lock_guard<std::mutex> lock(m_Mutex);
    {
        std::lock_guard<std::mutex> outputLock(output->m_Mutex);
        output->m_Item = this;
    }
    m_Outputs.push_back(output);
}

void AVPlayerItem::RemoveOutput(const std::shared_ptr<AVPlayerItemVideoOutput>& output)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    auto found = std::find(m_Outputs.begin(), m_Outputs.end(), output);
    if (found == m_Outputs.end())
        return;
    {
        // Once this lock has been held, no copy is still using the item through this output.
        std::lock_guard<std::mutex> outputLock(output->m_Mutex);
        output->m_Item = nullptr;
    }
    m_Outputs.erase(found);
}

size_t AVPlayerItem::GetOutputCount() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Outputs.size();
}

void AVPlayerItem::SetAudioMix(std::shared_ptr<AVAudioMix> mix)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_AudioMix = std::move(mix);
}

std::shared_ptr<AVAudioMix> AVPlayerItem::AudioMix() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_AudioMix;
}

bool AVPlayerItem::CanStepForward() const
{
    return m_Asset->IsLoaded() && m_Asset->Container().frameCount > 0;
}

void AVPlayerItem::StepByCount(int32_t count)
{
    if (!CanStepForward())
        return;
    const double frameRate = m_Asset->Container().FrameRate();
    const double scale = AssetSecondsPerSecond();
    std::lock_guard<std::mutex> lock(m_Mutex);
    // Steps from the frame on show, not from the exact time: at 25 frames per second, 0.05 s is
    // frame 1, and one step forward lands on frame 2 at 0.08 s. The tolerance keeps a position
    // left by an earlier step from rounding down to the frame before.
    const double frame = std::floor(TimeSeconds() * scale * frameRate + 1e-6) + count;
    const double lastFrame = static_cast<double>(m_Asset->Container().frameCount) - 1;
    m_AnchorTime = std::clamp(frame, 0.0, lastFrame) / frameRate / scale;
    m_AnchorClock = MediaHostClock::Now();
    // The item stands still on the frame it reached.
    m_Rate = 0;
    m_EndPosted = false;
}

// The two unnamed times are ignored, so a seek goes to the exact time, limited to the item's
// length. A time that is not numeric goes to the start. The rate stays, so a playing item plays on
// from there.
void AVPlayerItem::SeekToTime(CMTime time, CMTime, CMTime, std::function<void(bool)> completion)
{
    uint64_t generation = 0;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        const double duration = CMTimeGetSeconds(Duration());
        double seconds = CMTimeIsNumeric(time) ? CMTimeGetSeconds(time) : 0.0;
        if (!std::isnan(duration))
            seconds = std::min(seconds, duration);
        m_AnchorTime = std::max(seconds, 0.0);
        m_AnchorClock = MediaHostClock::Now();
        // Lets the end be announced again after a seek back.
        m_EndPosted = false;
        // Tells queued completions whether a later seek overtook them: if a second seek raises
        // this from 5 to 6 before the first one's block runs, the first completion gets false. A
        // seek without a completion counts too.
        generation = ++m_SeekGeneration;
        if (m_Asset->IsLoaded())
            for (size_t i = 0; i < m_AudioCursors.size(); ++i)
                m_AudioCursors[i] = static_cast<uint64_t>(m_AnchorTime * AssetSecondsPerSecond() *
                                                          m_Asset->Container().audioTracks[i].sampleRate);
    }
    if (!completion)
        return;
    std::shared_ptr<AVPlayerItem> self = shared_from_this();
    DispatchQueue::Global(DispatchQueuePriority::kLow).Async([self, generation, completion] {
        bool finished = false;
        {
            std::lock_guard<std::mutex> lock(self->m_Mutex);
            finished = generation == self->m_SeekGeneration;
        }
        // Called with the lock released, so the completion may seek or read the time itself.
        completion(finished);
    });
}

void AVPlayerItem::CheckForEnd(AVPlayer& player)
{
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        const double duration = CMTimeGetSeconds(Duration());
        // A paused or reversed item and one of unknown length do not reach an end here.
        if (m_EndPosted || m_Rate <= 0 || std::isnan(duration) || TimeSeconds() < duration)
            return;
        // Set under the lock, so two checks at once announce one end.
        m_EndPosted = true;
    }
    // The lock has to be released by now: the player's SetRate calls the item's, which takes the
    // same non-recursive mutex. Pausing before the post means observers already find the player
    // stopped.
    if (player.ActionAtItemEnd() == AVPlayerActionAtItemEnd::kPause)
        player.SetRate(0.0f);
    AVNotification notification;
    notification.name = AVNotificationName::kPlayerItemDidPlayToEndTime;
    notification.object = this;
    AVNotificationCenter::Default().Post(notification);
}

// Only announces the stall; rate, position and status stay as they are.
void AVPlayerItem::PostPlaybackStalled()
{
    AVNotification notification;
    notification.name = AVNotificationName::kPlayerItemPlaybackStalled;
    notification.object = this;
    AVNotificationCenter::Default().Post(notification);
}

void AVPlayerItem::PostFailedToPlayToEndTime(const std::string& errorDescription)
{
    AVNotification notification;
    notification.name = AVNotificationName::kPlayerItemFailedToPlayToEndTime;
    notification.object = this;
    notification.errorDescription = errorDescription;
    AVNotificationCenter::Default().Post(notification);
}

// Renders one block for each enabled audio track and reports what was produced. Position comes
// from the track's cursor, which moves with each call, while the clock's time only selects the
// volume.
std::vector<AVAudioTrackOutputRecord> AVPlayerItem::RenderAudio(uint32_t frames)
{
    std::vector<AVAudioTrackOutputRecord> records;
    // Keeps the block within the size the taps are prepared for below.
    frames = std::min(frames, kMaxRenderFrames);
    if (!m_Asset->IsLoaded() || frames == 0)
        return records;
    const MediaContainerInfo& info = m_Asset->Container();
    // Holding the mix here keeps its parameters and taps alive if another thread replaces it
    // during the block.
    std::shared_ptr<AVAudioMix> mix = AudioMix();
    const CMTime now = CurrentTime();
    for (const std::shared_ptr<AVPlayerItemTrack>& itemTrack : m_Tracks)
    {
        const AVAssetTrack& track = *itemTrack->AssetTrack();
        // A disabled track's cursor does not move.
        if (track.MediaType() != AVMediaType::kAudio || !itemTrack->IsEnabled())
            continue;
        const MediaContainerAudioTrack& source = info.audioTracks[static_cast<size_t>(track.AudioIndex())];
        const AVMutableAudioMixInputParameters* parameters =
            mix != nullptr ? mix->ParametersForTrack(track.TrackID()) : nullptr;
        MTAudioProcessingTapSource tapSource;
        tapSource.interleaved = reinterpret_cast<const float*>(m_Asset->ContainerBytes() + source.dataOffset);
        tapSource.channels = source.channels;
        tapSource.sampleRate = source.sampleRate;
        tapSource.frames = source.frames;
        {
            // Held only for the read, so a tap callback can call the item without deadlock.
            std::lock_guard<std::mutex> lock(m_Mutex);
            tapSource.cursor = m_AudioCursors[static_cast<size_t>(track.AudioIndex())];
        }
        AVAudioTrackOutputRecord record;
        record.trackID = track.TrackID();
        // The volume is only recorded; the samples are not scaled by it here.
        record.volume = parameters != nullptr ? parameters->VolumeAt(now) : 1.0f;
        const uint32_t channels = std::min<uint32_t>(source.channels, AudioBufferList::kMaxBuffers);
        std::vector<float> storage(static_cast<size_t>(frames) * channels, 0.0f);
        if (parameters != nullptr && parameters->AudioTapProcessor() != nullptr)
        {
            AudioBufferList buffers;
            buffers.mNumberBuffers = channels;
            // Channels lie one after another in the storage: with 512 frames, channel 1 starts at
            // float 512.
            for (uint32_t c = 0; c < channels; ++c)
            {
                buffers.mBuffers[c].mNumberChannels = 1;
                // Going in, this is the room available; MTAudioProcessingTapGetSourceAudio lowers
                // it to what it delivered.
                buffers.mBuffers[c].mDataByteSize = frames * sizeof(float);
                buffers.mBuffers[c].mData = storage.data() + static_cast<size_t>(c) * frames;
            }
            AudioStreamBasicDescription format = track.FormatDescriptions()[0].audio.mASBD;
            // The tap gets one buffer per channel, so the format it is prepared with has to say
            // so.
            format.mFormatFlags |= kAudioFormatFlagIsNonInterleaved;
            // The cursor moves only as far as the tap fetches source audio; a tap that fetches
            // none leaves it in place.
            parameters->AudioTapProcessor()->Run(kMaxRenderFrames, frames, format, buffers, tapSource);
            for (uint32_t c = 0; c < channels; ++c)
                record.bytes += buffers.mBuffers[c].mDataByteSize;
        }
        else
        {
            // Without a tap no samples are copied, only counted: with 200 stereo frames left and
            // 512 asked for, the record says 200 * 2 * 4 = 1600 bytes.
            const uint64_t left = tapSource.cursor < tapSource.frames ? tapSource.frames - tapSource.cursor : 0;
            const uint64_t played = std::min<uint64_t>(left, frames);
            tapSource.cursor += played;
            record.bytes = static_cast<uint32_t>(played * channels * sizeof(float));
        }
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            m_AudioCursors[static_cast<size_t>(track.AudioIndex())] = tapSource.cursor;
        }
        records.push_back(record);
    }
    return records;
}

std::shared_ptr<AVPlayer> AVPlayer::WithPlayerItem(std::shared_ptr<AVPlayerItem> item)
{
    std::shared_ptr<AVPlayer> player(new AVPlayer());
    player->m_Item = item;
    if (item != nullptr)
        item->AttachToPlayer();
    AVPlayerRegistry::Players& players = AVPlayerRegistry::ThePlayers();
    std::lock_guard<std::mutex> lock(players.mutex);
    players.players.push_back(player);
    ++players.live;
    return player;
}

AVPlayer::~AVPlayer()
{
    AVPlayerRegistry::Players& players = AVPlayerRegistry::ThePlayers();
    std::lock_guard<std::mutex> lock(players.mutex);
    --players.live;
    // A player's weak pointers have expired by the time its destructor runs, so this removes its
    // own entry too.
    players.players.erase(std::remove_if(players.players.begin(), players.players.end(),
                                         [](const std::weak_ptr<AVPlayer>& p) { return p.expired(); }),
                          players.players.end());
}

uint64_t AVPlayer::GetLiveCount()
{
    AVPlayerRegistry::Players& players = AVPlayerRegistry::ThePlayers();
    std::lock_guard<std::mutex> lock(players.mutex);
    return players.live;
}

const void* AVPlayer::ValueForKeyPath(const std::string& keyPath) const
{
    if (keyPath != "currentItem")
        return nullptr;
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Item.get();
}

std::shared_ptr<AVPlayerItem> AVPlayer::CurrentItem() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Item;
}

void AVPlayer::ReplaceCurrentItemWithPlayerItem(std::shared_ptr<AVPlayerItem> item)
{
    std::shared_ptr<AVPlayerItem> previous;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        // Holds the old item past the lock, so if this was its last owner it is destroyed with the
        // player's mutex free.
        previous = m_Item;
        m_Item = item;
    }
    if (previous != nullptr && previous != item)
        previous->SetRate(0.0f);
    if (item != nullptr)
    {
        // The new item takes over the player's rate, including one set while there was no item.
        item->SetRate(m_Rate.load());
        item->AttachToPlayer();
    }
    // Sent after the swap and outside the lock, so an observer can call CurrentItem and get the
    // new item.
    DidChangeValueForKey("currentItem", item.get());
}

void AVPlayer::SetRate(float rate)
{
    m_Rate.store(rate);
    if (std::shared_ptr<AVPlayerItem> item = CurrentItem())
        item->SetRate(rate);
}

CMTime AVPlayer::CurrentTime() const
{
    std::shared_ptr<AVPlayerItem> item = CurrentItem();
    return item != nullptr ? item->CurrentTime() : kCMTimeZero;
}

void AVPlayer::CheckAllForItemEnd()
{
    // Declared outside the locked block on purpose of order: if these become the last owners, the
    // players are destroyed after the registry's mutex is released, which their destructor takes
    // again.
    std::vector<std::shared_ptr<AVPlayer>> live;
    {
        AVPlayerRegistry::Players& players = AVPlayerRegistry::ThePlayers();
        std::lock_guard<std::mutex> lock(players.mutex);
        for (const std::weak_ptr<AVPlayer>& weak : players.players)
            if (std::shared_ptr<AVPlayer> player = weak.lock())
                live.push_back(player);
    }
    // Runs without the registry's lock, since the end notice can reach observers that create or
    // release players.
    for (const std::shared_ptr<AVPlayer>& player : live)
        if (std::shared_ptr<AVPlayerItem> item = player->CurrentItem())
            item->CheckForEnd(*player);
}
