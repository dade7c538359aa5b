/*
 * Keeps a playing sound's parameters on the main thread and passes them to a kit channel, which
 * may be bound later than the instance is made. Setters store the value first; with no kit channel
 * they mark it dirty, and SetFMODChannel replays the marked values, then sends volume, pitch,
 * pause, pan and pan level. ApplyFrame does the work of several setters in one kit call. An
 * instance deletes itself, either from Stop while unbound or from the kit's end callback, so
 * outside code holds it through the weak SoundChannel handle.
 */
#include "Modules/Audio/Public/sound/SoundChannel.h"

#include "Modules/Audio/Public/AudioClip.h"
#include "Modules/Audio/Public/AudioKitCheck.h"
#include "Modules/Audio/Public/AudioMainThread.h"
#include "Runtime/Allocator/AllocationFunctions.h"

#include <algorithm>
#include <cstring>

namespace SoundChannelCpp
{
// Given to allocations and kit reports together with fixed line numbers, so a report does not
// follow where the call stands in this file.
constexpr const char* kSourceFile = "./Modules/Audio/Public/sound/SoundChannel";

// Shared by UpdatePitch and ApplyFrame so that a failed frequency reads the same from both; the
// real calls pass MixFrequency() instead of this product.
constexpr const char* kFrequencyCallText = "m_FMODChannel->setFrequency(m_Pitch * m_DopplerPitch * m_BaseFrequency)";

// The kit's ranges: what a bound channel sends of the values it keeps.
float KitSpread(float spread)
{
    return std::clamp(spread, 0.0f, 360.0f);
}
float KitMinDistance(float minDist)
{
    return std::max(minDist, 0.0f);
}
float KitPan(float pan)
{
    return std::clamp(pan, -1.0f, 1.0f);
}
float KitPanLevel(float level)
{
    return std::clamp(level, 0.0f, 1.0f);
}
// A failed mode query counts as 2D, so callers then leave the pan level alone instead of sending
// it to a channel of unknown mode.
bool Is2D(AudioKit::Channel& channel)
{
    uint32_t mode = 0;
    return channel.getMode(&mode) != AudioKit::kResultOk || (mode & AudioKit::kMode2D) != 0;
}
} // namespace SoundChannelCpp

// ---- the handle ----

SoundChannel::SoundChannel(SoundChannelInstance* instance)
    : m_Instance(instance != nullptr ? instance->m_WeakData : nullptr)
{
}

// The returned handle does not own the instance: it takes only the weak data, and the instance
// lives until DestroySelf runs. Dropping the handle therefore does not stop the sound.
SoundChannel SoundChannel::Create(const SoundHandle& handle, bool paused)
{
    SoundChannelInstance* instance =
        NewWithLabel<SoundChannelInstance>(kMemAudio, SoundChannelCpp::kSourceFile, 31, handle, paused);
    return SoundChannel(instance);
}

SoundChannelInstance* SoundChannel::operator->() const
{
    QUARN_AUDIO_ASSERT_MAIN_THREAD();
    return Get();
}

// ---- construction and destruction ----

SoundChannelInstance::SoundChannelInstance(SoundHandle handle, bool paused)
    : m_SoundHandle(handle), m_Paused(paused)
{
    QUARN_AUDIO_ASSERT_MAIN_THREAD();
    // SetFMODChannel hands the kit the address of this member, and the end callback finds the
    // instance through it, so the instance must stay at one address while bound.
    m_UserData = SoundUserDataGeneric::For(this);
    m_WeakData = WeakPtr<SoundChannelInstance>::CreateSharedData(this, kMemAudio);
    // With no manager the instance still works but is in no list of all channels.
    if (SoundManager* manager = GetSoundManager())
        manager->GetAllChannels().PushBack(m_AllChannelsNode);
}

SoundChannelInstance::~SoundChannelInstance()
{
    QUARN_AUDIO_ASSERT_MAIN_THREAD();
    // Only an effect unit that Stop has not already released is left here, since Stop nulls the
    // pointer.
    if (m_EffectDSP != nullptr)
        m_EffectDSP->release();
    m_ChannelListNode.RemoveFromList();
    m_PendingListNode.RemoveFromList();
    m_AllChannelsNode.RemoveFromList();
    ReleaseClipStreamHandle();
    WeakPtr<SoundChannelInstance>::TargetDestroyed(m_WeakData);
}

// Lets a clip give up its sound when the channel playing it goes away. This applies only to
// streamed sounds whose resource has a nonzero size; for others the clip is left untouched.
void SoundChannelInstance::ReleaseClipStreamHandle()
{
    SoundHandle::Instance* sound = m_SoundHandle.GetInstance();
    if (sound == nullptr || (sound->m_Mode & SoundMode::kStream) == 0 || sound->m_Resource.m_Size == 0)
        return;
    SampleClip* clip = sound->m_Clip.Get();
    // The clip may have moved on to another sound since this channel was made; then its newer
    // handle must stay.
    if (clip != nullptr && clip->GetSoundHandle().GetInstance() == sound)
        clip->ReleaseSoundIfSame(m_SoundHandle);
}

// Shared tail of the setters: writes each flag as "unbound" and returns the same, so true means
// the value waits for SetFMODChannel and false means the caller must make the kit call now. For a
// bound setMute, dirtyMute becomes false, which also drops an older pending value.
bool SoundChannelInstance::KeepWhileUnbound(std::initializer_list<bool*> dirtyFlags)
{
    const bool unbound = m_FMODChannel == nullptr;
    for (bool* flag : dirtyFlags)
        *flag = unbound;
    // Only ever raised here, because other parameters may still be pending; ParameterBuffer::Apply
    // is what lowers it.
    m_Buffer.anyDirty |= unbound;
    return unbound;
}

// Frees the instance itself, so a caller may not touch any member after this returns.
void SoundChannelInstance::DestroySelf()
{
    QUARN_DELETE(this, kMemAudio);
}

// ---- parameters ----

AudioKit::Result SoundChannelInstance::set3DAttributes(const AudioKit::Vector* pos, const AudioKit::Vector* vel)
{
    QUARN_AUDIO_ASSERT_MAIN_THREAD();
    if (pos != nullptr)
        m_Buffer.pos = *pos;
    if (vel != nullptr)
        m_Buffer.vel = *vel;
    if (m_FMODChannel == nullptr)
    {
        // Or-ed in, so a call that gives just one of the two vectors does not cancel the other
        // one's pending flag.
        m_Buffer.dirtyPos |= pos != nullptr;
        m_Buffer.dirtyVel |= vel != nullptr;
        m_Buffer.anyDirty = true;
        return AudioKit::kResultOk;
    }
    if (pos != nullptr)
        m_Buffer.dirtyPos = false;
    if (vel != nullptr)
        m_Buffer.dirtyVel = false;
    return QUARN_AUDIO_KIT_CHECK(m_FMODChannel->set3DAttributes(pos, vel), SoundChannelCpp::kSourceFile, 140);
}

AudioKit::Result SoundChannelInstance::set3DMinMaxDistance(float minDist, float maxDist)
{
    QUARN_AUDIO_ASSERT_MAIN_THREAD();
    // The buffer keeps the values as given; the limits below shape only what this kit call sends.
    m_Buffer.minDist = minDist;
    m_Buffer.maxDist = maxDist;
    if (KeepWhileUnbound({&m_Buffer.dirtyMinDist, &m_Buffer.dirtyMaxDist}))
        return AudioKit::kResultOk;
    // The minimum is limited first because the maximum is then raised to at least that result. For
    // example, -1 and -5 are sent as 0 and 0, and 10 and 5 as 10 and 10.
    minDist = SoundChannelCpp::KitMinDistance(minDist);
    maxDist = std::max(minDist, maxDist);
    return QUARN_AUDIO_KIT_CHECK(m_FMODChannel->set3DMinMaxDistance(minDist, maxDist), SoundChannelCpp::kSourceFile, 155);
}

AudioKit::Result SoundChannelInstance::set3DSpread(float spread)
{
    QUARN_AUDIO_ASSERT_MAIN_THREAD();
    m_Buffer.spread = spread;
    if (KeepWhileUnbound({&m_Buffer.dirtySpread}))
        return AudioKit::kResultOk;
    spread = SoundChannelCpp::KitSpread(spread);
    return QUARN_AUDIO_KIT_CHECK(m_FMODChannel->set3DSpread(spread), SoundChannelCpp::kSourceFile, 166);
}

AudioKit::Result SoundChannelInstance::setChannelGroup(AudioKit::ChannelGroup* group)
{
    QUARN_AUDIO_ASSERT_MAIN_THREAD();
    // Only the pointer is kept, so a group set while unbound must still exist when a kit channel
    // is bound.
    m_Buffer.group = group;
    if (KeepWhileUnbound({&m_Buffer.dirtyGroup}))
        return AudioKit::kResultOk;
    return QUARN_AUDIO_KIT_CHECK(m_FMODChannel->setChannelGroup(group), SoundChannelCpp::kSourceFile, 177);
}

AudioKit::Result SoundChannelInstance::setDelay(int32_t delaytype, uint32_t delayhi, uint32_t delaylo)
{
    QUARN_AUDIO_ASSERT_MAIN_THREAD();
    // Checked before anything is stored, since the type indexes the delay arrays and their flags.
    if (delaytype < 0 || delaytype >= AudioKit::kDelayTypeCount)
        return AudioKit::kResultInvalidParam;
    m_Buffer.delayhi[delaytype] = delayhi;
    m_Buffer.delaylo[delaytype] = delaylo;
    // Both halves are marked together, which lets ParameterBuffer::Apply test the high half's flag
    // alone.
    if (KeepWhileUnbound({&m_Buffer.dirtyDelayHi[delaytype], &m_Buffer.dirtyDelayLo[delaytype]}))
        return AudioKit::kResultOk;
    return QUARN_AUDIO_KIT_CHECK(m_FMODChannel->setDelay(delaytype, delayhi, delaylo), SoundChannelCpp::kSourceFile, 190);
}

AudioKit::Result SoundChannelInstance::setMute(bool mute)
{
    QUARN_AUDIO_ASSERT_MAIN_THREAD();
    m_Buffer.mute = mute;
    if (KeepWhileUnbound({&m_Buffer.dirtyMute}))
        return AudioKit::kResultOk;
    return QUARN_AUDIO_KIT_CHECK(m_FMODChannel->setMute(mute), SoundChannelCpp::kSourceFile, 201);
}

AudioKit::Result SoundChannelInstance::setPriority(int32_t priority)
{
    QUARN_AUDIO_ASSERT_MAIN_THREAD();
    m_Buffer.priority = priority;
    if (KeepWhileUnbound({&m_Buffer.dirtyPriority}))
        return AudioKit::kResultOk;
    return QUARN_AUDIO_KIT_CHECK(m_FMODChannel->setPriority(priority), SoundChannelCpp::kSourceFile, 212);
}

AudioKit::Result SoundChannelInstance::setReverbProperties(const AudioKit::ReverbChannelProperties* reverbproperties)
{
    QUARN_AUDIO_ASSERT_MAIN_THREAD();
    // Null leaves the kept properties as they were, yet an unbound call still marks them dirty, so
    // binding sends the earlier ones.
    if (reverbproperties != nullptr)
        m_Buffer.reverbproperties = *reverbproperties;
    if (KeepWhileUnbound({&m_Buffer.dirtyReverb}))
        return AudioKit::kResultOk;
    return QUARN_AUDIO_KIT_CHECK(m_FMODChannel->setReverbProperties(reverbproperties), SoundChannelCpp::kSourceFile, 224);
}

AudioKit::Result SoundChannelInstance::SetLoop(bool loop)
{
    QUARN_AUDIO_ASSERT_MAIN_THREAD();
    m_Buffer.loop = loop;
    if (KeepWhileUnbound({&m_Buffer.dirtyLoop}))
        return AudioKit::kResultOk;
    return QUARN_AUDIO_KIT_CHECK(m_FMODChannel->setMode(loop ? FMOD_LOOP_NORMAL : FMOD_LOOP_OFF), SoundChannelCpp::kSourceFile,
                                 235);
}

AudioKit::Result SoundChannelInstance::SetPositionPCM(uint32_t position)
{
    QUARN_AUDIO_ASSERT_MAIN_THREAD();
    m_Buffer.position_pcm = position;
    if (KeepWhileUnbound({&m_Buffer.dirtyPositionPCM}))
        return AudioKit::kResultOk;
    const AudioKit::Result result = m_FMODChannel->setPosition(position, FMOD_TIMEUNIT_PCM);
    // A channel that is not ready is no error here: the position is marked pending again, after
    // KeepWhileUnbound cleared the flag, and Update retries it. Other failures are reported.
    if (result == AudioKit::kResultNotReady)
        m_Buffer.dirtyPositionPCM = m_Buffer.anyDirty = true;
    else
        QUARN_AUDIO_KIT_CHECK(result, SoundChannelCpp::kSourceFile, 252);
    // Callers get success even when the kit refused the position, so the result can't be used to
    // tell whether the seek took effect.
    return AudioKit::kResultOk;
}

// ---- queries ----

AudioKit::Result SoundChannelInstance::getDelay(int32_t delaytype, uint32_t* delayhi, uint32_t* delaylo)
{
    QUARN_AUDIO_ASSERT_MAIN_THREAD();
    if (delaytype < 0 || delaytype >= AudioKit::kDelayTypeCount)
        return AudioKit::kResultInvalidParam;
    // Answered from the buffer even while bound, so this is the last delay given to setDelay, not
    // one read back from the kit.
    if (delayhi != nullptr)
        *delayhi = m_Buffer.delayhi[delaytype];
    if (delaylo != nullptr)
        *delaylo = m_Buffer.delaylo[delaytype];
    return AudioKit::kResultOk;
}

AudioKit::Result SoundChannelInstance::getReverbProperties(AudioKit::ReverbChannelProperties* reverbproperties)
{
    QUARN_AUDIO_ASSERT_MAIN_THREAD();
    // Filled from the buffer first, which is the whole answer while unbound; a bound channel then
    // passes the same struct to the kit.
    if (reverbproperties != nullptr)
        *reverbproperties = m_Buffer.reverbproperties;
    if (m_FMODChannel == nullptr)
        return AudioKit::kResultOk;
    return QUARN_AUDIO_KIT_CHECK(m_FMODChannel->getReverbProperties(reverbproperties), SoundChannelCpp::kSourceFile, 277);
}

AudioKit::Result SoundChannelInstance::isPlaying(bool* playing)
{
    QUARN_AUDIO_ASSERT_MAIN_THREAD();
    if (AnswerWhileUnbound(playing, false))
        return AudioKit::kResultOk;
    return QUARN_AUDIO_KIT_CHECK(m_FMODChannel->isPlaying(playing), SoundChannelCpp::kSourceFile, 288);
}

AudioKit::Result SoundChannelInstance::isVirtual(bool* isVirtual)
{
    QUARN_AUDIO_ASSERT_MAIN_THREAD();
    // Without a kit channel nothing is heard, so the channel counts as virtual.
    if (AnswerWhileUnbound(isVirtual, true))
        return AudioKit::kResultOk;
    return QUARN_AUDIO_KIT_CHECK(m_FMODChannel->isVirtual(isVirtual), SoundChannelCpp::kSourceFile, 299);
}

AudioKit::Result SoundChannelInstance::GetPositionPCM(uint32_t* position_pcm)
{
    QUARN_AUDIO_ASSERT_MAIN_THREAD();
    // Before binding, the position asked for stands in as the current one.
    if (AnswerWhileUnbound(position_pcm, m_Buffer.position_pcm))
        return AudioKit::kResultOk;
    return QUARN_AUDIO_KIT_CHECK(m_FMODChannel->getPosition(position_pcm, FMOD_TIMEUNIT_PCM), SoundChannelCpp::kSourceFile,
                                 310);
}

// ---- the mix ----

float SoundChannelInstance::MixVolume() const
{
    // Product of the gains, with the one-shot gain joining only when its flag is set. Attenuation
    // 0.5 and source 0.8 give 0.4; a flagged one-shot volume of 0.5 makes that 0.2.
    float mixVolume = m_AttenuationVolume * m_SourceVolume;
    if ((m_ChannelFlags & kChannelFlagApplyOneShotVolume) != 0)
        mixVolume *= m_OneShotVolume;
    return mixVolume;
}

void SoundChannelInstance::UpdateVolume()
{
    QUARN_AUDIO_ASSERT_MAIN_THREAD();
    // No dirty flag is needed when unbound: ApplyBufferedParameters sends the volume on every
    // bind. The same holds for the other Update methods of the mix below.
    if (m_FMODChannel == nullptr)
        return;
    const float mixVolume = MixVolume();
    QUARN_AUDIO_KIT_CHECK(m_FMODChannel->setVolume(mixVolume), SoundChannelCpp::kSourceFile, 324);
}

void SoundChannelInstance::UpdatePitch()
{
    QUARN_AUDIO_ASSERT_MAIN_THREAD();
    if (m_FMODChannel == nullptr)
        return;
    ReportKitCallResult(m_FMODChannel->setFrequency(MixFrequency()), SoundChannelCpp::kFrequencyCallText,
                        SoundChannelCpp::kSourceFile, 332);
}

void SoundChannelInstance::UpdatePauseState()
{
    QUARN_AUDIO_ASSERT_MAIN_THREAD();
    if (m_FMODChannel == nullptr)
        return;
    const bool paused = m_Paused;
    QUARN_AUDIO_KIT_CHECK(m_FMODChannel->setPaused(paused), SoundChannelCpp::kSourceFile, 341);
}

void SoundChannelInstance::UpdateStereoPan()
{
    QUARN_AUDIO_ASSERT_MAIN_THREAD();
    if (m_FMODChannel == nullptr)
        return;
    const float pan = SoundChannelCpp::KitPan(m_Pan);
    QUARN_AUDIO_KIT_CHECK(m_FMODChannel->setPan(pan), SoundChannelCpp::kSourceFile, 350);
}

void SoundChannelInstance::Update3DPanLevel()
{
    QUARN_AUDIO_ASSERT_MAIN_THREAD();
    if (m_FMODChannel == nullptr)
        return;
    // The pan level is sent only to 3D channels, matching the field choice in ApplyFrame.
    if (SoundChannelCpp::Is2D(*m_FMODChannel))
        return;
    const float spatialLevel = SoundChannelCpp::KitPanLevel(m_SpatialLevel);
    QUARN_AUDIO_KIT_CHECK(m_FMODChannel->set3DPanLevel(spatialLevel), SoundChannelCpp::kSourceFile, 362);
}

// ---- a 3D source's update ----

SoundChannelInstance::FrameResults SoundChannelInstance::ApplyFrame(AudioKit::ChannelFrame& frame, bool withSpread)
{
    // Stores the frame's values in the buffer as the single setters would, then sends them with
    // the mix values in one setFrame call. The caller's frame is changed on the way: its fields
    // mask, limited values and mix values are written into it.
    QUARN_AUDIO_ASSERT_MAIN_THREAD();
    using namespace SoundChannelCpp;
    using AudioKit::ChannelFrame;
    using Field = ChannelFrame::Field;
    m_Buffer.pos = frame.position;
    m_Buffer.vel = frame.velocity;
    m_Buffer.minDist = frame.minDistance;
    m_Buffer.maxDist = frame.maxDistance;
    // Without spread, both the kept value and its pending flag stay as they are, so an earlier
    // set3DSpread is not lost.
    if (withSpread)
        m_Buffer.spread = frame.spread;
    m_Buffer.mute = frame.mute;
    m_Buffer.priority = frame.priority;
    // Bound, the flags are cleared because this frame replaces pending values; unbound, they are
    // set so the values go out on binding.
    const bool unbound = m_FMODChannel == nullptr;
    m_Buffer.dirtyPos = m_Buffer.dirtyVel = unbound;
    m_Buffer.dirtyMinDist = m_Buffer.dirtyMaxDist = unbound;
    if (withSpread)
        m_Buffer.dirtySpread = unbound;
    m_Buffer.dirtyMute = m_Buffer.dirtyPriority = unbound;
    FrameResults results;
    if (unbound)
    {
        m_Buffer.anyDirty = true;
        // The results keep their defaults here, as no kit call was made.
        return results;
    }

    frame.fields = ChannelFrame::Bit(Field::kAttributes) | ChannelFrame::Bit(Field::kPan) |
                   ChannelFrame::Bit(Field::kMinMaxDistance) | ChannelFrame::Bit(Field::kFrequency) |
                   ChannelFrame::Bit(Field::kVolume) | ChannelFrame::Bit(Field::kMute) |
                   ChannelFrame::Bit(Field::kPriority);
    if (!Is2D(*m_FMODChannel))
        frame.fields |= ChannelFrame::Bit(Field::kPanLevel);
    if (withSpread)
        frame.fields |= ChannelFrame::Bit(Field::kSpread);
    // Limits are applied only after the buffer took the raw values, so the kept ones stay as the
    // caller gave them.
    frame.panLevel = KitPanLevel(m_SpatialLevel);
    frame.spread = KitSpread(frame.spread);
    frame.pan = KitPan(m_Pan);
    frame.minDistance = KitMinDistance(frame.minDistance);
    // Relies on the minimum already being limited by the line before.
    frame.maxDistance = std::max(frame.minDistance, frame.maxDistance);
    frame.frequency = MixFrequency();
    frame.volume = MixVolume();
    const AudioKit::Result frameResult = m_FMODChannel->setFrame(frame);
    // Needs both the setters and the virtual query to succeed; one failing is enough to leave it
    // false.
    results.taken = frameResult == AudioKit::kResultOk && frame.virtualResult == AudioKit::kResultOk;
    // The per-field results are read only when the whole call failed; otherwise spread,
    // minMaxDistance and priority keep their defaults.
    if (frameResult != AudioKit::kResultOk)
    {
        // Each failure reads as the single call's report.
        const auto report = [&frame](Field field, const char* text, int line)
        { return ReportKitCallResult(frame.results[field], text, kSourceFile, line); };
        report(Field::kAttributes, "m_FMODChannel->set3DAttributes(pos, vel)", 140);
        report(Field::kPanLevel, "m_FMODChannel->set3DPanLevel(spatialLevel)", 362);
        results.spread = report(Field::kSpread, "m_FMODChannel->set3DSpread(spread)", 166);
        report(Field::kPan, "m_FMODChannel->setPan(pan)", 350);
        results.minMaxDistance =
            report(Field::kMinMaxDistance, "m_FMODChannel->set3DMinMaxDistance(minDist, maxDist)", 155);
        report(Field::kFrequency, kFrequencyCallText, 332);
        report(Field::kVolume, "m_FMODChannel->setVolume(mixVolume)", 324);
        report(Field::kMute, "m_FMODChannel->setMute(mute)", 201);
        results.priority = report(Field::kPriority, "m_FMODChannel->setPriority(priority)", 212);
    }
    // The virtual state is copied only after a successful query, so a failed one leaves the
    // default.
    if (ReportKitCallResult(frame.virtualResult, "m_FMODChannel->isVirtual(isVirtual)", kSourceFile, 299) ==
        AudioKit::kResultOk)
        results.isVirtual = frame.isVirtual;
    return results;
}

// ---- lifecycle ----

void SoundChannelInstance::SetFMODChannel(AudioKit::Channel* fmodchannel)
{
    QUARN_AUDIO_ASSERT_MAIN_THREAD();
    using SoundChannelCpp::kSourceFile;
    // Null unbinds: later setters go back to marking their values as pending.
    m_FMODChannel = fmodchannel;
    if (fmodchannel == nullptr)
        return;
    if (m_EffectDSP != nullptr)
        fmodchannel->addDSP(m_EffectDSP, nullptr);
    // Set before the callback is installed, because the callback finds its instance through this
    // user data.
    QUARN_AUDIO_KIT_CHECK(fmodchannel->setUserData(&m_UserData), kSourceFile, 377);
    QUARN_AUDIO_KIT_CHECK(fmodchannel->setCallback(FMODChannelCallback), kSourceFile, 378);
    // Must come before ApplyBufferedParameters, whose UpdatePitch scales this base frequency.
    QUARN_AUDIO_KIT_CHECK(fmodchannel->getFrequency(&m_BaseFrequency), kSourceFile, 379);
    ApplyBufferedParameters();
}

void SoundChannelInstance::ApplyBufferedParameters()
{
    QUARN_AUDIO_ASSERT_MAIN_THREAD();
    if (m_FMODChannel == nullptr)
        return;
    // Only flagged values go out here, while the mix values below have no flags and are sent each
    // time.
    m_Buffer.Apply(m_FMODChannel);
    UpdateVolume();
    UpdatePitch();
    UpdatePauseState();
    UpdateStereoPan();
    Update3DPanLevel();
}

void SoundChannelInstance::ParameterBuffer::Apply(AudioKit::Channel* channel)
{
    using SoundChannelCpp::kSourceFile;
    if (!anyDirty)
        return;
    anyDirty = false;
    // Each exchange reads and clears the flag before the kit call, so a value the kit refuses is
    // not sent again by the next pass.
    if (std::exchange(dirtyMute, false))
        QUARN_AUDIO_KIT_CHECK(channel->setMute(mute), kSourceFile, 401);
    if (std::exchange(dirtyLoop, false))
        channel->setMode(loop ? FMOD_LOOP_NORMAL : FMOD_LOOP_OFF);
    if (std::exchange(dirtyPositionPCM, false))
        QUARN_AUDIO_KIT_CHECK(channel->setPosition(position_pcm, FMOD_TIMEUNIT_PCM), kSourceFile, 405);
    if (std::exchange(dirtyGroup, false))
        QUARN_AUDIO_KIT_CHECK(channel->setChannelGroup(group), kSourceFile, 407);
    if (std::exchange(dirtyPriority, false))
        QUARN_AUDIO_KIT_CHECK(channel->setPriority(priority), kSourceFile, 409);
    if (std::exchange(dirtyReverb, false))
        QUARN_AUDIO_KIT_CHECK(channel->setReverbProperties(&reverbproperties), kSourceFile, 411);
    if (dirtyDelayHi[FMOD_DELAYTYPE_DSPCLOCK_START])
    {
        dirtyDelayHi[FMOD_DELAYTYPE_DSPCLOCK_START] = dirtyDelayLo[FMOD_DELAYTYPE_DSPCLOCK_START] = false;
        QUARN_AUDIO_KIT_CHECK(channel->setDelay(FMOD_DELAYTYPE_DSPCLOCK_START, delayhi[FMOD_DELAYTYPE_DSPCLOCK_START],
                                                delaylo[FMOD_DELAYTYPE_DSPCLOCK_START]),
                              kSourceFile, 416);
    }
    if (dirtyDelayHi[FMOD_DELAYTYPE_DSPCLOCK_END])
    {
        dirtyDelayHi[FMOD_DELAYTYPE_DSPCLOCK_END] = dirtyDelayLo[FMOD_DELAYTYPE_DSPCLOCK_END] = false;
        QUARN_AUDIO_KIT_CHECK(channel->setDelay(FMOD_DELAYTYPE_DSPCLOCK_END, delayhi[FMOD_DELAYTYPE_DSPCLOCK_END],
                                                delaylo[FMOD_DELAYTYPE_DSPCLOCK_END]),
                              kSourceFile, 422);
    }
    if (dirtyDelayHi[FMOD_DELAYTYPE_DSPCLOCK_PAUSE])
    {
        dirtyDelayHi[FMOD_DELAYTYPE_DSPCLOCK_PAUSE] = dirtyDelayLo[FMOD_DELAYTYPE_DSPCLOCK_PAUSE] = false;
        QUARN_AUDIO_KIT_CHECK(channel->setDelay(FMOD_DELAYTYPE_DSPCLOCK_PAUSE, delayhi[FMOD_DELAYTYPE_DSPCLOCK_PAUSE],
                                                delaylo[FMOD_DELAYTYPE_DSPCLOCK_PAUSE]),
                              kSourceFile, 428);
    }
    if (dirtyPos)
    {
        dirtyPos = dirtyVel = false;
        QUARN_AUDIO_KIT_CHECK(channel->set3DAttributes(&pos, &vel), kSourceFile, 433);
    }
    if (dirtyMinDist)
    {
        // The two distances are always flagged as a pair and share one kit call, so the minimum's
        // flag speaks for both.
        dirtyMinDist = dirtyMaxDist = false;
        QUARN_AUDIO_KIT_CHECK(channel->set3DMinMaxDistance(minDist, maxDist), kSourceFile, 438);
    }
    if (std::exchange(dirtySpread, false))
        QUARN_AUDIO_KIT_CHECK(channel->set3DSpread(spread), kSourceFile, 441);
}

void SoundChannelInstance::Stop()
{
    QUARN_AUDIO_ASSERT_MAIN_THREAD();
    if (m_EffectDSP != nullptr)
    {
        m_EffectDSP->release();
        // Nulled so the destructor does not release the unit a second time.
        m_EffectDSP = nullptr;
    }
    if (m_FMODChannel == nullptr)
    {
        // No kit channel means no end callback will come, so the instance must delete itself; the
        // caller's raw pointer is dead after this.
        DestroySelf();
        return;
    }
    // Deletion is left to the end callback, which may run during this call, so no member may be
    // used after it.
    QUARN_AUDIO_KIT_CHECK(m_FMODChannel->stop(), SoundChannelCpp::kSourceFile, 455);
}

// Retries a position the kit was not ready for in SetPositionPCM. A failure is not reported; the
// flag stays set and the next Update tries again.
void SoundChannelInstance::Update()
{
    QUARN_AUDIO_ASSERT_MAIN_THREAD();
    if (m_FMODChannel == nullptr || !m_Buffer.dirtyPositionPCM)
        return;
    if (m_FMODChannel->setPosition(m_Buffer.position_pcm, FMOD_TIMEUNIT_PCM) == AudioKit::kResultOk)
        m_Buffer.dirtyPositionPCM = false;
}

AudioKit::Result SoundChannelInstance::FMODChannelCallback(AudioKit::Channel* fmodchannel, int32_t type, void*, void*)
{
    QUARN_AUDIO_ASSERT_MAIN_THREAD();
    using SoundChannelCpp::kSourceFile;
    SoundUserDataGeneric* userData = nullptr;
    QUARN_AUDIO_KIT_CHECK(fmodchannel->getUserData((void**)&userData), kSourceFile, 472);
    // Only the end event matters; null user data means no instance is attached any more.
    if (userData == nullptr || type != AudioKit::kChannelCallbackEnd)
        return AudioKit::kResultOk;
    SoundChannelInstance* channel = userData->Get<SoundChannelInstance>();
    if (channel == nullptr)
        return AudioKit::kResultOk;
    // The user data is a member of the instance about to be deleted, so the kit must let go of its
    // address first.
    QUARN_AUDIO_KIT_CHECK(fmodchannel->setUserData(NULL), kSourceFile, 479);
    channel->DestroySelf();
    return AudioKit::kResultOk;
}
