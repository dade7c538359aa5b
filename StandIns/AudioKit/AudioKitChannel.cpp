// Channels and channel groups: each setter keeps the value for the queries and sends it to
// the mixer as a command; queries of what the mixer decides (position, playing, virtual) read what it
// published after its last block.
#include "StandIns/AudioKit/AudioKitInternal.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <string>

namespace AudioKit
{
namespace
{

// Holds the calling thread's side of channels and groups. A typical channel setter checks the
// handle, records the call, validates, stores the value in a member and posts a copy to the mixer,
// which works on the voice. Getters mostly read the member back, while position, playing, virtual
// and the pause by delay come from atomics on the voice. Groups keep paired fields instead, the
// m_Mix ones being written inside posted commands. setFrame bundles the setters a source needs
// each frame, and addGroup and release keep both copies of the group tree in step.
bool Finite(float value)
{
    return std::isfinite(value);
}

// The sound's frames in milliseconds and back, at its default rate.
uint64_t ToFrames(const Channel& c, uint32_t position, uint32_t unit)
{
    // The channel's current frequency is used just when there is no sound, so changing the pitch
    // does not change which frame a millisecond means. At 44100 Hz, 500 ms is 500 * 44100 / 1000 =
    // 22050 frames; fractions are cut off.
    const float rate = c.m_Sound != nullptr ? c.m_Sound->m_DefaultFrequency : c.m_Frequency;
    if (unit == kTimeUnitMS)
        return static_cast<uint64_t>(static_cast<double>(position) * rate / 1000.0);
    // A frame is one sample for each channel: 16-bit stereo takes 2 * 2 = 4 bytes, so byte 400 is
    // frame 100, and byte 403 still is.
    if (unit == kTimeUnitPCMBytes && c.m_Sound != nullptr && c.m_Sound->m_Channels * c.m_Sound->m_Bits > 0)
        return position / static_cast<uint64_t>(c.m_Sound->m_Channels * (c.m_Sound->m_Bits / 8));
    return position;
}
// The text of one recorded call, out of line: a setter pays only the test of the setting below.
[[gnu::noinline]] void RecordCall(SystemImpl* system, const char* call, std::initializer_list<double> arguments)
{
    // Gives text such as setDelay(1,0,4096) or stop(). %g keeps six significant digits, so 1234567
    // is recorded as 1.23457e+06, which a test comparing the text must expect.
    std::string text = call;
    text += '(';
    char number[32];
    for (const double* a = arguments.begin(); a != arguments.end(); ++a)
    {
        std::snprintf(number, sizeof(number), a == arguments.begin() ? "%g" : ",%g", *a);
        text += number;
    }
    text += ')';
    system->channelCalls.push_back(text);
}

// Every setter records its call when the settings ask for it (tests read the record).
inline void Record(SystemImpl* system, const char* call, std::initializer_list<double> arguments)
{
    // The setters that record do so before validating, so refused and unchanged values are in the
    // record too. Calls on a channel that is no longer live are not, as the handle check returns
    // first.
    if (system != nullptr && system->settings.recordChannelCalls)
        RecordCall(system, call, arguments);
}
} // namespace

// A voice's values are written only by its channel's setters (each posts the value it stored), so a
// setter given the value its channel holds has nothing to tell the mixer: a 3D source updated every
// frame at rest posts nothing. Compared by bits, so a changed sign of zero still reaches the voice.
template <class T> bool SameBits(const T& a, const T& b)
{
    // T has to be a plain value without padding, since padding bytes may differ between equal
    // objects. A NaN equals itself here, unlike with ==.
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

// Returns from the method that uses it, so it belongs ahead of anything there that touches
// m_Voice.
#define AUDIOKIT_CHANNEL_CHECK()                                                                                       \
    do                                                                                                                 \
    {                                                                                                                  \
        if (!m_Live)                                                                                                   \
            return kResultInvalidHandle;                                                                               \
    } while (false)

// Posts `body` with the voice as `v` on the mixer thread.
#define AUDIOKIT_POST_VOICE(body)                                                                                      \
    do                                                                                                                 \
    {                                                                                                                  \
        Voice* v = m_Voice;                                                                                            \
        m_System->Post([=] { body; });                                                                                 \
    } while (false)

// Flattened: the setters' own bodies inline, so a frame of unchanged values costs their compares alone.
[[gnu::flatten]] Result Channel::setFrame(ChannelFrame& frame)
{
    using Field = ChannelFrame::Field;
    // Keeps the first failure while later setters still run. With a spread of 400 and a valid
    // volume, the spread's result is kResultInvalidParam, the volume is set all the same, and the
    // call answers kResultInvalidParam.
    Result first = kResultOk;
    const auto set = [&frame, &first](Field field, Result result)
    {
        frame.results[field] = result;
        if (first == kResultOk)
            first = result;
    };
    const uint32_t fields = frame.fields;
    // Clears what an earlier use of the frame left, so a field that is not asked for reads
    // kResultOk.
    for (Result& result : frame.results)
        result = kResultOk;
    if ((fields & ChannelFrame::Bit(Field::kAttributes)) != 0)
        set(Field::kAttributes, set3DAttributes(&frame.position, &frame.velocity));
    if ((fields & ChannelFrame::Bit(Field::kPanLevel)) != 0)
        set(Field::kPanLevel, set3DPanLevel(frame.panLevel));
    if ((fields & ChannelFrame::Bit(Field::kSpread)) != 0)
        set(Field::kSpread, set3DSpread(frame.spread));
    if ((fields & ChannelFrame::Bit(Field::kPan)) != 0)
        set(Field::kPan, setPan(frame.pan));
    if ((fields & ChannelFrame::Bit(Field::kMinMaxDistance)) != 0)
        set(Field::kMinMaxDistance, set3DMinMaxDistance(frame.minDistance, frame.maxDistance));
    if ((fields & ChannelFrame::Bit(Field::kFrequency)) != 0)
        set(Field::kFrequency, setFrequency(frame.frequency));
    if ((fields & ChannelFrame::Bit(Field::kVolume)) != 0)
        set(Field::kVolume, setVolume(frame.volume));
    if ((fields & ChannelFrame::Bit(Field::kMute)) != 0)
        set(Field::kMute, setMute(frame.mute));
    if ((fields & ChannelFrame::Bit(Field::kPriority)) != 0)
        set(Field::kPriority, setPriority(frame.priority));
    // Asked whatever the field bits say. Its result has its own place and does not change the
    // returned one.
    frame.virtualResult = isVirtual(&frame.isVirtual);
    return first;
}

Result Channel::stop()
{
    AUDIOKIT_CHANNEL_CHECK();
    Record(m_System, "stop", {});
    m_System->EndChannel(this, true);
    return kResultOk;
}

Result Channel::setPaused(bool paused)
{
    AUDIOKIT_CHANNEL_CHECK();
    Record(m_System, "setPaused", {double(paused)});
    // No early return for an unchanged value, unlike setVolume: the command also clears the pause
    // a delay caused, so repeating setPaused(false) still has an effect.
    m_Paused = paused;
    AUDIOKIT_POST_VOICE(v->paused = paused; v->publishedPausedByDelay.store(false));
    return kResultOk;
}

// Combines the caller's own pause with the one the mixer reports for a delay, so a channel can
// answer paused after setPaused(false).
Result Channel::getPaused(bool* paused)
{
    AUDIOKIT_CHANNEL_CHECK();
    if (paused == nullptr)
        return kResultInvalidParam;
    *paused = m_Paused || m_Voice->publishedPausedByDelay.load(std::memory_order_acquire);
    return kResultOk;
}

Result Channel::setVolume(float volume)
{
    AUDIOKIT_CHANNEL_CHECK();
    Record(m_System, "setVolume", {volume});
    // Must come before std::max, which would hand a NaN through: NaN < 0 is false, so the first
    // argument is returned.
    if (!Finite(volume))
        return kResultInvalidParam;
    const float value = std::max(volume, 0.0f);
    if (SameBits(value, m_Volume))
        return kResultOk;
    m_Volume = value;
    // The posted lambda copies the local. Naming m_Volume in the body would capture this instead
    // and read the channel's field on the mixer thread, where a later setter may be changing it.
    AUDIOKIT_POST_VOICE(v->volume = value);
    return kResultOk;
}

Result Channel::getVolume(float* volume)
{
    AUDIOKIT_CHANNEL_CHECK();
    if (volume == nullptr)
        return kResultInvalidParam;
    *volume = m_Volume;
    return kResultOk;
}

Result Channel::setFrequency(float frequency)
{
    AUDIOKIT_CHANNEL_CHECK();
    Record(m_System, "setFrequency", {frequency});
    if (!Finite(frequency))
        return kResultInvalidParam;
    // Negative values are raised to 0, not refused, and the raised value is what gets compared: -5
    // on a channel already at 0 posts nothing.
    const float value = std::max(frequency, 0.0f);
    if (SameBits(value, m_Frequency))
        return kResultOk;
    m_Frequency = value;
    AUDIOKIT_POST_VOICE(v->frequency = value);
    return kResultOk;
}

Result Channel::getFrequency(float* frequency)
{
    AUDIOKIT_CHANNEL_CHECK();
    if (frequency == nullptr)
        return kResultInvalidParam;
    *frequency = m_Frequency;
    return kResultOk;
}

Result Channel::setPan(float pan)
{
    AUDIOKIT_CHANNEL_CHECK();
    Record(m_System, "setPan", {pan});
    if (!Finite(pan))
        return kResultInvalidParam;
    // Clamped before the comparison, so 3 on a channel already panned to 1 counts as unchanged.
    const float value = std::clamp(pan, -1.0f, 1.0f);
    if (SameBits(value, m_Pan))
        return kResultOk;
    m_Pan = value;
    AUDIOKIT_POST_VOICE(v->pan = value);
    return kResultOk;
}

Result Channel::getPan(float* pan)
{
    AUDIOKIT_CHANNEL_CHECK();
    if (pan == nullptr)
        return kResultInvalidParam;
    *pan = m_Pan;
    return kResultOk;
}

Result Channel::setMute(bool mute)
{
    AUDIOKIT_CHANNEL_CHECK();
    Record(m_System, "setMute", {double(mute)});
    if (mute == m_Mute)
        return kResultOk;
    m_Mute = mute;
    AUDIOKIT_POST_VOICE(v->mute = mute);
    return kResultOk;
}

Result Channel::getMute(bool* mute)
{
    AUDIOKIT_CHANNEL_CHECK();
    if (mute == nullptr)
        return kResultInvalidParam;
    *mute = m_Mute;
    return kResultOk;
}

Result Channel::setPriority(int32_t priority)
{
    AUDIOKIT_CHANNEL_CHECK();
    Record(m_System, "setPriority", {double(priority)});
    // Both ends are accepted. A value outside is refused and leaves the stored priority as it was.
    if (priority < 0 || priority > 256)
        return kResultInvalidParam;
    if (priority == m_Priority)
        return kResultOk;
    m_Priority = priority;
    AUDIOKIT_POST_VOICE(v->priority = priority);
    return kResultOk;
}

Result Channel::getPriority(int32_t* priority)
{
    AUDIOKIT_CHANNEL_CHECK();
    if (priority == nullptr)
        return kResultInvalidParam;
    *priority = m_Priority;
    return kResultOk;
}

Result Channel::setMode(uint32_t mode)
{
    AUDIOKIT_CHANNEL_CHECK();
    Record(m_System, "setMode", {double(mode)});
    // Loop and placement bits are two separate sets, and a set is replaced just when mode names a
    // bit of it. kMode3D alone therefore leaves looping as it is, and bits outside both sets are
    // ignored.
    const uint32_t loopBits = kModeLoopOff | kModeLoopNormal | kModeLoopBidi;
    const uint32_t placeBits = kMode2D | kMode3D;
    if ((mode & loopBits) != 0)
        m_Mode = (m_Mode & ~loopBits) | (mode & loopBits);
    if ((mode & placeBits) != 0)
        m_Mode = (m_Mode & ~placeBits) | (mode & placeBits);
    // The voice has a single loop flag, which normal and bidi both turn on; m_Mode keeps the
    // difference for getMode.
    const bool loop = (m_Mode & (kModeLoopNormal | kModeLoopBidi)) != 0;
    const bool is3D = (m_Mode & kMode3D) != 0;
    AUDIOKIT_POST_VOICE(v->loop = loop; v->is3D = is3D);
    return kResultOk;
}

Result Channel::getMode(uint32_t* mode)
{
    AUDIOKIT_CHANNEL_CHECK();
    if (mode == nullptr)
        return kResultInvalidParam;
    *mode = m_Mode;
    return kResultOk;
}

Result Channel::setPosition(uint32_t position, uint32_t unit)
{
    AUDIOKIT_CHANNEL_CHECK();
    Record(m_System, "setPosition", {double(position), double(unit)});
    if (unit != kTimeUnitPCM && unit != kTimeUnitMS && unit != kTimeUnitPCMBytes)
        return kResultInvalidParam;
    // Makes that many calls fail before one gets through: with 2, the first two valid requests
    // answer kResultNotReady and the third seeks. The unit is checked first, so a bad unit does
    // not use up a count.
    if (m_System->settings.positionNotReadyCount > 0)
    {
        --m_System->settings.positionNotReadyCount;
        return kResultNotReady;
    }
    const uint64_t frame = ToFrames(*this, position, unit);
    // The length itself is already out of range: a sound of 1000 frames takes 0 to 999. A length
    // of 0 switches the check off.
    if (m_Sound != nullptr && m_Sound->m_Length > 0 && frame >= m_Sound->m_Length)
        return kResultInvalidPosition;
    m_PendingPosition = static_cast<uint32_t>(frame);
    // The voice's position is fixed point, with whole frames in the upper 32 bits and the fraction
    // in the lower, so a seek starts exactly on a frame. The published position is stored as well,
    // so queries need not wait for the next mixed block to see the seek.
    AUDIOKIT_POST_VOICE(v->position = frame << 32; v->publishedPosition.store(frame));
    // Read after the post so that it covers the seek just sent. getPosition compares it with the
    // sequence the mixer has applied.
    m_PositionPending = m_System->commandSequence;
    return kResultOk;
}

Result Channel::getPosition(uint32_t* position, uint32_t unit)
{
    AUDIOKIT_CHANNEL_CHECK();
    if (position == nullptr)
        return kResultInvalidParam;
    uint64_t frame = m_Voice->publishedPosition.load(std::memory_order_acquire);
    // Until the mixer has applied the seek, the published position is still the old one. Answering
    // the pending frame lets a caller that seeks and then asks at once get its own position back.
    if (m_PositionPending != 0 && m_System->appliedSequence.load(std::memory_order_acquire) < m_PositionPending)
        frame = m_PendingPosition;
    const float rate = m_Sound != nullptr ? m_Sound->m_DefaultFrequency : m_Frequency;
    switch (unit)
    {
    case kTimeUnitPCM: *position = static_cast<uint32_t>(frame); return kResultOk;
    // Inverse of ToFrames at the same rate: 22050 frames at 44100 Hz is 500 ms. The test on rate
    // avoids dividing by zero.
    case kTimeUnitMS: *position = rate > 0 ? static_cast<uint32_t>(static_cast<double>(frame) * 1000.0 / rate) : 0; return kResultOk;
    case kTimeUnitPCMBytes:
        *position = m_Sound != nullptr ? static_cast<uint32_t>(frame * m_Sound->m_Channels * (m_Sound->m_Bits / 8)) : 0;
        return kResultOk;
    default: return kResultInvalidParam;
    }
}

Result Channel::set3DAttributes(const Vector* position, const Vector* velocity)
{
    AUDIOKIT_CHANNEL_CHECK();
    Record(m_System, "set3DAttributes", {position != nullptr ? position->x : 0.0, velocity != nullptr ? velocity->x : 0.0});
    // A null argument keeps the stored vector, so a caller can move a source without touching its
    // velocity. Both are compared, and both are posted in one command, so the mixer does not see a
    // new position with an old velocity.
    const Vector p = position != nullptr ? *position : m_Position;
    const Vector vel = velocity != nullptr ? *velocity : m_Velocity;
    if (SameBits(p, m_Position) && SameBits(vel, m_Velocity))
        return kResultOk;
    m_Position = p;
    m_Velocity = vel;
    AUDIOKIT_POST_VOICE(v->position3D = p; v->velocity3D = vel);
    return kResultOk;
}

Result Channel::get3DAttributes(Vector* position, Vector* velocity)
{
    AUDIOKIT_CHANNEL_CHECK();
    if (position != nullptr)
        *position = m_Position;
    if (velocity != nullptr)
        *velocity = m_Velocity;
    return kResultOk;
}

Result Channel::set3DMinMaxDistance(float minDistance, float maxDistance)
{
    AUDIOKIT_CHANNEL_CHECK();
    Record(m_System, "set3DMinMaxDistance", {minDistance, maxDistance});
    // Equal distances are allowed, a maximum below the minimum is not. The pair is checked whole
    // before either is stored, so a refusal leaves both as they were.
    if (!Finite(minDistance) || !Finite(maxDistance) || minDistance < 0 || maxDistance < minDistance)
        return kResultInvalidParam;
    if (SameBits(minDistance, m_MinDistance) && SameBits(maxDistance, m_MaxDistance))
        return kResultOk;
    m_MinDistance = minDistance;
    m_MaxDistance = maxDistance;
    // The assignments are joined by a semicolon because the preprocessor would take a bare comma
    // as the start of a second macro argument.
    AUDIOKIT_POST_VOICE(v->minDistance = minDistance; v->maxDistance = maxDistance);
    return kResultOk;
}

Result Channel::get3DMinMaxDistance(float* minDistance, float* maxDistance)
{
    AUDIOKIT_CHANNEL_CHECK();
    if (minDistance != nullptr)
        *minDistance = m_MinDistance;
    if (maxDistance != nullptr)
        *maxDistance = m_MaxDistance;
    return kResultOk;
}

Result Channel::set3DSpread(float angle)
{
    AUDIOKIT_CHANNEL_CHECK();
    Record(m_System, "set3DSpread", {angle});
    // Degrees of a full circle, both ends included: 360 is accepted, 361 is refused, not wrapped.
    if (!Finite(angle) || angle < 0 || angle > 360)
        return kResultInvalidParam;
    if (SameBits(angle, m_Spread))
        return kResultOk;
    m_Spread = angle;
    AUDIOKIT_POST_VOICE(v->spread = angle);
    return kResultOk;
}

Result Channel::get3DSpread(float* angle)
{
    AUDIOKIT_CHANNEL_CHECK();
    if (angle == nullptr)
        return kResultInvalidParam;
    *angle = m_Spread;
    return kResultOk;
}

Result Channel::set3DPanLevel(float level)
{
    AUDIOKIT_CHANNEL_CHECK();
    Record(m_System, "set3DPanLevel", {level});
    // Refused outside 0 to 1, where setPan would clamp.
    if (!Finite(level) || level < 0 || level > 1)
        return kResultInvalidParam;
    if (SameBits(level, m_PanLevel))
        return kResultOk;
    m_PanLevel = level;
    AUDIOKIT_POST_VOICE(v->panLevel = level);
    return kResultOk;
}

Result Channel::get3DPanLevel(float* level)
{
    AUDIOKIT_CHANNEL_CHECK();
    if (level == nullptr)
        return kResultInvalidParam;
    *level = m_PanLevel;
    return kResultOk;
}

Result Channel::setChannelGroup(ChannelGroup* group)
{
    AUDIOKIT_CHANNEL_CHECK();
    Record(m_System, "setChannelGroup", {double(group != nullptr)});
    // Null means the master group, so after this call m_Group and the voice's group are both set.
    // ChannelGroup::release depends on this method to move channels before the group is deleted.
    ChannelGroup* target = group != nullptr ? group : m_System->master;
    m_Group = target;
    AUDIOKIT_POST_VOICE(v->group = target);
    return kResultOk;
}

Result Channel::getChannelGroup(ChannelGroup** group)
{
    AUDIOKIT_CHANNEL_CHECK();
    if (group == nullptr)
        return kResultInvalidParam;
    *group = m_Group;
    return kResultOk;
}

Result Channel::setDelay(int32_t delayType, uint32_t delayHi, uint32_t delayLo)
{
    AUDIOKIT_CHANNEL_CHECK();
    Record(m_System, "setDelay", {double(delayType), double(delayHi), double(delayLo)});
    if (delayType < 0 || delayType >= kDelayTypeCount)
        return kResultInvalidParam;
    // The halves are kept apart for getDelay, and the voice gets them joined as one 64-bit count:
    // high 1 and low 5 make 4294967296 + 5 = 4294967301. The cast has to come before the shift, as
    // shifting a 32-bit value by 32 is undefined.
    m_DelayHi[delayType] = delayHi;
    m_DelayLo[delayType] = delayLo;
    const uint64_t tick = static_cast<uint64_t>(delayHi) << 32 | delayLo;
    AUDIOKIT_POST_VOICE(v->delay[delayType] = tick);
    return kResultOk;
}

Result Channel::getDelay(int32_t delayType, uint32_t* delayHi, uint32_t* delayLo)
{
    AUDIOKIT_CHANNEL_CHECK();
    if (delayType < 0 || delayType >= kDelayTypeCount)
        return kResultInvalidParam;
    // Either half may be left out by passing null; the type is still checked, as it indexes the
    // arrays.
    if (delayHi != nullptr)
        *delayHi = m_DelayHi[delayType];
    if (delayLo != nullptr)
        *delayLo = m_DelayLo[delayType];
    return kResultOk;
}

Result Channel::setReverbProperties(const ReverbChannelProperties* properties)
{
    AUDIOKIT_CHANNEL_CHECK();
    Record(m_System, "setReverbProperties", {double(properties != nullptr)});
    if (properties == nullptr)
        return kResultInvalidParam;
    // The room level is the send to the 3D reverbs; the rest is stored for the queries.
    const int32_t before = m_Reverb.room;
    // The old room level has to be read ahead of this assignment. Taken afterwards, it would equal
    // the new one and no change of send would be posted.
    m_Reverb = *properties;
    if (properties->room != before)
    {
        const float send = ReverbLevelGain(properties->room);
        AUDIOKIT_POST_VOICE(v->reverbSend = send);
    }
    return kResultOk;
}

Result Channel::getReverbProperties(ReverbChannelProperties* properties)
{
    AUDIOKIT_CHANNEL_CHECK();
    if (properties == nullptr)
        return kResultInvalidParam;
    *properties = m_Reverb;
    return kResultOk;
}

Result Channel::isPlaying(bool* playing)
{
    // Answers on a channel that is no longer live too: playing becomes false along with
    // kResultInvalidHandle. m_Live is tested before the voice is read, so the voice is left alone
    // in that case.
    if (playing == nullptr)
        return kResultInvalidParam;
    *playing = m_Live && !m_Voice->publishedEnded.load(std::memory_order_acquire);
    return m_Live ? kResultOk : kResultInvalidHandle;
}

Result Channel::isVirtual(bool* isVirtual)
{
    AUDIOKIT_CHANNEL_CHECK();
    if (isVirtual == nullptr)
        return kResultInvalidParam;
    *isVirtual = m_Voice->publishedVirtual.load(std::memory_order_acquire);
    return kResultOk;
}

Result Channel::setUserData(void* userData)
{
    AUDIOKIT_CHANNEL_CHECK();
    m_UserData = userData;
    return kResultOk;
}

Result Channel::getUserData(void** userData)
{
    AUDIOKIT_CHANNEL_CHECK();
    if (userData == nullptr)
        return kResultInvalidParam;
    *userData = m_UserData;
    return kResultOk;
}

Result Channel::setCallback(ChannelCallback callback)
{
    AUDIOKIT_CHANNEL_CHECK();
    m_Callback = callback;
    return kResultOk;
}

Result Channel::getCurrentSound(Sound** sound)
{
    AUDIOKIT_CHANNEL_CHECK();
    if (sound == nullptr)
        return kResultInvalidParam;
    *sound = m_Sound;
    return kResultOk;
}

Result Channel::getSystemObject(System** system)
{
    // There is no handle check, so this works after the channel has ended.
    if (system == nullptr)
        return kResultInvalidParam;
    *system = m_System->owner;
    return kResultOk;
}

Result Channel::addDSP(DSP* dsp, DSPConnection** connection)
{
    AUDIOKIT_CHANNEL_CHECK();
    // Stays null even on success: a unit on a channel gets no link here, unlike in
    // ChannelGroup::addDSP.
    if (connection != nullptr)
        *connection = nullptr;
    if (dsp == nullptr || dsp->m_HeadOf != nullptr)
        return kResultInvalidParam;
    // A unit sits in one chain at a time, on a channel or in a group. m_HeadOf, tested above,
    // keeps a group's own head from being added as an ordinary unit.
    if (dsp->m_InGroup != nullptr || dsp->m_OnChannel != nullptr)
        return kResultDSPConnection;
    dsp->m_OnChannel = this;
    dsp->m_Active = true;
    m_DSPs.push_back(dsp);
    AUDIOKIT_POST_VOICE(v->dsps.push_back(dsp); dsp->m_MixActive = true);
    return kResultOk;
}

// ---- channel groups ----

Result ChannelGroup::release()
{
    // Channels and child groups without another parent fall back to the master, so it has to
    // outlive the other groups.
    if (m_IsMaster)
        return kResultBadCommand;
    SystemImpl& s = *m_System;
    // Its channels and groups move to its parent.
    ChannelGroup* parent = m_Parent != nullptr ? m_Parent : s.master;
    // setChannelGroup changes the channel and its voice but not liveChannels, so walking the list
    // directly works here.
    for (Channel* channel : s.liveChannels)
        if (channel->m_Group == this)
            channel->setChannelGroup(parent);
    // Walks a copy, because addGroup erases each child from this group's m_Children while the loop
    // runs.
    for (ChannelGroup* child : std::vector<ChannelGroup*>(m_Children))
        parent->addGroup(child);
    if (m_Parent != nullptr)
        Erase(m_Parent->m_Children, this);
    // Frees the units for use elsewhere; addDSP refuses a unit whose m_InGroup is still set.
    for (DSP* dsp : m_DSPs)
        dsp->m_InGroup = nullptr;
    ChannelGroup* self = this;
    SystemImpl* system = &s;
    // Copied so that the command has its own list and the loop after the flush can use the same
    // units.
    std::vector<DSP*> units = m_DSPs;
    s.Post([self, system, units] {
        if (self->m_MixParent != nullptr)
            Erase(self->m_MixParent->m_MixChildren, self);
        Erase(system->mixGroups, self);
        for (DSP* unit : units)
            unit->m_MixTaps.clear();
    });
    // The order matters here: the commands above use this group and the units' taps on the mixer
    // thread, so they have to be through before the deletes below. Deleting first would leave the
    // mixer with dangling pointers.
    s.Flush();
    // The chain's further inputs go with it (the head's with the head).
    for (DSP* unit : units)
    {
        for (DSPConnection* tap : unit->m_Taps)
            delete tap;
        unit->m_Taps.clear();
    }
    Erase(s.groups, this);
    delete m_Head;
    delete m_InputNode;
    // Nothing may touch a member after this, and the caller's pointer is no longer valid.
    delete this;
    return kResultOk;
}

Result ChannelGroup::addGroup(ChannelGroup* group)
{
    if (group == nullptr || group == this || group->m_IsMaster)
        return kResultInvalidParam;
    // Walks from this group to the root. If A holds B, B->addGroup(A) meets A on the way up and is
    // refused; accepted, it would make walks such as this one and stop() endless.
    for (ChannelGroup* up = this; up != nullptr; up = up->m_Parent)
        if (up == group)
            return kResultDSPConnection; // a cycle
    // Leaving the old parent first keeps a group in one list. Adding a group again to its present
    // parent just moves it to the end.
    if (group->m_Parent != nullptr)
        Erase(group->m_Parent->m_Children, group);
    group->m_Parent = this;
    m_Children.push_back(group);
    ChannelGroup* parent = this;
    // Repeats the move on the mixer's own copy of the tree, whose old parent is looked up when the
    // command runs, so several moves posted in a row end in the right place.
    m_System->Post([parent, group] {
        if (group->m_MixParent != nullptr)
            Erase(group->m_MixParent->m_MixChildren, group);
        group->m_MixParent = parent;
        parent->m_MixChildren.push_back(group);
    });
    return kResultOk;
}

Result ChannelGroup::getNumGroups(int32_t* count)
{
    if (count == nullptr)
        return kResultInvalidParam;
    *count = static_cast<int32_t>(m_Children.size());
    return kResultOk;
}

Result ChannelGroup::getGroup(int32_t index, ChannelGroup** group)
{
    if (group == nullptr || index < 0 || index >= static_cast<int32_t>(m_Children.size()))
        return kResultInvalidParam;
    *group = m_Children[static_cast<size_t>(index)];
    return kResultOk;
}

Result ChannelGroup::getParentGroup(ChannelGroup** group)
{
    if (group == nullptr)
        return kResultInvalidParam;
    *group = m_Parent;
    return kResultOk;
}

Result ChannelGroup::setVolume(float volume)
{
    if (!Finite(volume))
        return kResultInvalidParam;
    m_Volume = std::max(volume, 0.0f);
    ChannelGroup* g = this;
    // Captured by value: reading m_Volume inside the command would race with the next setVolume.
    const float value = m_Volume;
    m_System->Post([g, value] { g->m_MixVolume = value; });
    return kResultOk;
}

Result ChannelGroup::getVolume(float* volume)
{
    if (volume == nullptr)
        return kResultInvalidParam;
    *volume = m_Volume;
    return kResultOk;
}

Result ChannelGroup::setPitch(float pitch)
{
    // A negative pitch is refused, while setVolume raises a negative volume to 0.
    if (!Finite(pitch) || pitch < 0)
        return kResultInvalidParam;
    m_Pitch = pitch;
    ChannelGroup* g = this;
    m_System->Post([g, pitch] { g->m_MixPitch = pitch; });
    return kResultOk;
}

Result ChannelGroup::getPitch(float* pitch)
{
    if (pitch == nullptr)
        return kResultInvalidParam;
    *pitch = m_Pitch;
    return kResultOk;
}

Result ChannelGroup::setPaused(bool paused)
{
    // Sets the group's own flag and leaves its channels' flags alone, so Channel::getPaused does
    // not show a group's pause.
    m_Paused = paused;
    ChannelGroup* g = this;
    m_System->Post([g, paused] { g->m_MixPaused = paused; });
    return kResultOk;
}

Result ChannelGroup::getPaused(bool* paused)
{
    if (paused == nullptr)
        return kResultInvalidParam;
    *paused = m_Paused;
    return kResultOk;
}

Result ChannelGroup::setMute(bool mute)
{
    m_Mute = mute;
    ChannelGroup* g = this;
    m_System->Post([g, mute] { g->m_MixMute = mute; });
    return kResultOk;
}

Result ChannelGroup::getMute(bool* mute)
{
    if (mute == nullptr)
        return kResultInvalidParam;
    *mute = m_Mute;
    return kResultOk;
}

Result ChannelGroup::setAudibilityFactor(float factor)
{
    // Kept for the getter; nothing is posted to the mixer.
    m_AudibilityFactor = factor;
    return kResultOk;
}

Result ChannelGroup::getAudibilityFactor(float* factor)
{
    if (factor == nullptr)
        return kResultInvalidParam;
    *factor = m_AudibilityFactor;
    return kResultOk;
}

Result ChannelGroup::addDSP(DSP* dsp, DSPConnection** connection)
{
    if (connection != nullptr)
        *connection = nullptr;
    if (dsp == nullptr || dsp->m_HeadOf != nullptr)
        return kResultInvalidParam;
    if (dsp->m_InGroup != nullptr || dsp->m_OnChannel != nullptr)
        return kResultDSPConnection;
    dsp->m_InGroup = this;
    dsp->m_Active = true;
    m_DSPs.push_back(dsp);
    // The link is made on the first add and kept on the unit, so a unit that comes from a released
    // group uses the one it has.
    if (dsp->m_ChainLink == nullptr)
    {
        dsp->m_ChainLink = new DSPConnection();
        dsp->m_ChainLink->m_System = m_System;
        dsp->m_ChainLink->m_Input = dsp;
    }
    // Runs after the unit is in m_DSPs and its link exists, so that the chain is rebuilt with the
    // new unit in it.
    RelinkChain(*this);
    ChannelGroup* g = this;
    // m_MixDSPs is the mixer's own list, so it is changed in a command and not here, where the
    // mixer could be walking it.
    m_System->Post([g, dsp] {
        g->m_MixDSPs.push_back(dsp);
        dsp->m_MixActive = true;
    });
    if (connection != nullptr)
        *connection = dsp->m_ChainLink;
    return kResultOk;
}

Result ChannelGroup::getDSPHead(DSP** dsp)
{
    if (dsp == nullptr)
        return kResultInvalidParam;
    *dsp = m_Head;
    return kResultOk;
}

Result ChannelGroup::getName(char* name, int32_t length)
{
    if (name == nullptr || length <= 0)
        return kResultInvalidParam;
    // Cuts a long name to fit and ends it with a zero: with length 5, Master comes back as Mast.
    std::snprintf(name, static_cast<size_t>(length), "%s", m_Name.c_str());
    return kResultOk;
}

Result ChannelGroup::getNumChannels(int32_t* count)
{
    // Counts live channels placed directly in this group; those of child groups are not included.
    if (count == nullptr)
        return kResultInvalidParam;
    *count = static_cast<int32_t>(std::count_if(m_System->liveChannels.begin(), m_System->liveChannels.end(),
                                                [this](const Channel* c) { return c->m_Group == this; }));
    return kResultOk;
}

Result ChannelGroup::stop()
{
    // Collected first and ended afterwards, so that ending a channel can change liveChannels
    // without disturbing the walk.
    std::vector<Channel*> inGroup;
    for (Channel* channel : m_System->liveChannels)
        if (channel->m_Group == this)
            inGroup.push_back(channel);
    for (Channel* channel : inGroup)
        m_System->EndChannel(channel, true);
    // Goes down the whole tree below this group. The groups themselves stay and can be played into
    // again.
    for (ChannelGroup* child : m_Children)
        child->stop();
    return kResultOk;
}

Result ChannelGroup::getSystemObject(System** system)
{
    if (system == nullptr)
        return kResultInvalidParam;
    *system = m_System->owner;
    return kResultOk;
}

Result ChannelGroup::setUserData(void* userData)
{
    m_UserData = userData;
    return kResultOk;
}

Result ChannelGroup::getUserData(void** userData)
{
    if (userData == nullptr)
        return kResultInvalidParam;
    *userData = m_UserData;
    return kResultOk;
}
} // namespace AudioKit
