// The system's groups, DSP units and plays: the master and created channel groups, units made from a
// description or a built-in type, and the channels a sound or a unit plays on.
#include "StandIns/AudioKit/AudioKitInternal.h"

namespace AudioKit
{
Result System::getMasterChannelGroup(ChannelGroup** group)
{
    if (group == nullptr)
        return kResultInvalidParam;
    if (Result r = CheckInitialized(m_Impl.get()))
        return r;
    *group = m_Impl->master;
    return kResultOk;
}

// A group carries two sets of links: m_Parent and m_Children change here at once, while
// m_MixParent, m_MixChildren and mixGroups change only inside the posted function. Code that moves
// a group must keep both sets in step.
Result System::createChannelGroup(const char* name, ChannelGroup** group)
{
    if (group == nullptr)
        return kResultInvalidParam;
    if (Result r = CheckInitialized(m_Impl.get()))
        return r;
    SystemImpl& s = *m_Impl;
    ChannelGroup* created = new ChannelGroup();
    created->m_System = &s;
    created->m_Name = name != nullptr ? name : "";
    MakeGroupNodes(s, *created, created->m_Name.c_str());
    // One block of output: 1024 frames on 2 channels take 2048 floats, all starting silent.
    created->m_MixBuffer.assign(s.dspBufferLength * s.activeChannels, 0.0f);
    s.groups.push_back(created);
    // A new group plays into the master until it is added elsewhere.
    created->m_Parent = s.master;
    s.master->m_Children.push_back(created);
    // The posted function may run after this call has returned, so it captures plain pointers by
    // value and not the local reference.
    SystemImpl* self = &s;
    ChannelGroup* master = s.master;
    s.Post([self, created, master] {
        created->m_MixParent = master;
        master->m_MixChildren.push_back(created);
        self->mixGroups.push_back(created);
    });
    *group = created;
    return kResultOk;
}

// The unit keeps its own copy of the description. On failure *dsp is not written, so only
// kResultOk makes it valid.
Result System::createDSP(const DSPDescription* description, DSP** dsp)
{
    if (description == nullptr || dsp == nullptr)
        return kResultInvalidParam;
    if (Result r = CheckInitialized(m_Impl.get()))
        return r;
    DSP* created = new DSP();
    created->m_System = m_Impl.get();
    created->m_Description = *description;
    // The name may fill all 32 bytes without a terminator; this cuts it to at most 31 characters.
    created->m_Description.name[sizeof(DSPDescription::name) - 1] = '\0';
    if (description->numparameters > 0 && description->paramdesc != nullptr)
        created->m_Parameters.assign(description->paramdesc, description->paramdesc + description->numparameters);
    // Count and table now both describe the unit's own copy, so the caller's table is no longer
    // needed after the call. A description that claims 3 parameters but has a null table ends up
    // with 0.
    created->m_Description.numparameters = static_cast<int32_t>(created->m_Parameters.size());
    created->m_Description.paramdesc = created->m_Parameters.data();
    // The create callback receives nothing but this state, so it must be filled before the call
    // below.
    created->m_State.instance = created;
    created->m_State.plugindata = description->userdata;
    created->m_UserData = description->userdata;
    m_Impl->dsps.push_back(created);
    if (description->create != nullptr)
        if (Result r = description->create(&created->m_State))
        {
            // The unit was listed before its create callback ran, so a refusal has to take it off
            // the list before deleting it.
            m_Impl->dsps.pop_back();
            delete created;
            return r;
        }
    *dsp = created;
    return kResultOk;
}

Result System::createDSPByType(int32_t type, DSP** dsp)
{
    if (dsp == nullptr)
        return kResultInvalidParam;
    *dsp = nullptr;
    // The type is looked up before createDSP checks the system, so an unknown type answers
    // kResultUnsupported even on an uninitialized system.
    const DSPDescription* description = BuiltInDSPDescription(type);
    if (description == nullptr)
        return kResultUnsupported;
    return createDSP(description, dsp);
}

// ---- plays ----

namespace
{
// Common first half of playSound and playDSP. Every check comes before the first allocation, so a
// refusal leaves nothing to undo. The new voice is not yet in mixVoices: the caller fills it in
// and posts it.
Result MakeChannel(SystemImpl& s, int32_t channelId, bool paused, Channel** out, Voice** voiceOut)
{
    if (out == nullptr)
        return kResultInvalidParam;
    *out = nullptr;
    if (Result r = CheckInitialized(&s))
        return r;
    // Both ids lead to the same result, a new channel; kChannelReuse does not take over the one
    // passed in *out.
    if (channelId != kChannelFree && channelId != kChannelReuse)
        return kResultInvalidParam;
    // This injected result stops playDSP as well, since both plays come through here.
    if (s.settings.playResult != kResultOk)
        return s.settings.playResult;
    // Paused channels count too, as they join liveChannels below. With maxChannels 32 and 32 live,
    // the next play is refused and no playing channel gives way.
    if (static_cast<int32_t>(s.liveChannels.size()) >= s.maxChannels)
        return kResultChannelAlloc;
    Channel* channel = new Channel();
    channel->m_System = &s;
    channel->m_Live = true;
    channel->m_Paused = paused;
    channel->m_Group = s.master;
    Voice* voice = new Voice();
    voice->channel = channel;
    voice->order = s.nextVoiceOrder++;
    voice->paused = paused;
    voice->group = s.master;
    channel->m_Voice = voice;
    s.channels.push_back(channel);
    s.liveChannels.push_back(channel);
    *out = channel;
    *voiceOut = voice;
    return kResultOk;
}
} // namespace

// The sound is checked before the channel pointer, which MakeChannel refuses when null. A null
// channel together with a loading sound therefore answers kResultNotReady, not
// kResultInvalidParam.
Result System::playSound(int32_t channelId, Sound* sound, bool paused, Channel** channel)
{
    if (channel != nullptr)
        *channel = nullptr;
    if (sound == nullptr || sound->m_Released)
        return kResultInvalidParam;
    // The state is read before any other loaded field, because a sound still loading may not have
    // them yet.
    if (sound->m_OpenState.load(std::memory_order_acquire) == kOpenStateLoading)
        return kResultNotReady;
    // A failed open without a recorded reason answers kResultFormat, so the caller never gets
    // kResultOk for it.
    if (sound->m_OpenState.load(std::memory_order_acquire) == kOpenStateError)
        return sound->m_OpenResult != kResultOk ? sound->m_OpenResult : kResultFormat;
    if (sound->m_Kind == Sound::Kind::Container)
        return kResultSubsounds;
    Voice* voice = nullptr;
    if (Result r = MakeChannel(*m_Impl, channelId, paused, channel, &voice))
        return r;
    Channel* c = *channel;
    c->m_Sound = sound;
    ++sound->m_LiveVoices;
    // The sound's defaults go to the channel first and from there to the voice, so both start with
    // equal values.
    c->m_Mode = sound->m_Mode;
    c->m_Frequency = sound->m_DefaultFrequency;
    c->m_Volume = sound->m_DefaultVolume;
    c->m_Pan = sound->m_DefaultPan;
    c->m_Priority = sound->m_DefaultPriority;
    voice->sound = sound;
    voice->channels = sound->m_Channels;
    // A user-fed stream of no given length plays until stopped.
    voice->length = sound->m_Kind == Sound::Kind::User && sound->m_Length == 0 ? UINT64_MAX : sound->m_Length;
    voice->frequency = c->m_Frequency;
    voice->volume = c->m_Volume;
    voice->pan = c->m_Pan;
    voice->priority = c->m_Priority;
    // Either loop bit gives the same flag, so a bidirectional loop plays as a normal one.
    voice->loop = (sound->m_Mode & (kModeLoopNormal | kModeLoopBidi)) != 0;
    voice->is3D = (sound->m_Mode & kMode3D) != 0;
    voice->loopStart = sound->m_LoopStart;
    voice->loopEnd = sound->m_LoopEnd;
    // Every kind but Sample needs a reader of its own for this play. It is made before the voice
    // is posted, so a failure here can end the channel without the mix having seen the voice.
    if (sound->m_Kind != Sound::Kind::Sample)
    {
        voice->reader = CreateFrameReader(sound);
        if (voice->reader == nullptr)
        {
            m_Impl->EndChannel(c, false);
            *channel = nullptr;
            return kResultFileBad;
        }
    }
    SystemImpl* self = m_Impl.get();
    // Posting comes last: the voice must be complete by the time the mix can pick it up.
    m_Impl->Post([self, voice] { self->mixVoices.push_back(voice); });
    return kResultOk;
}

Result System::playDSP(int32_t channelId, DSP* dsp, bool paused, Channel** channel)
{
    if (channel != nullptr)
        *channel = nullptr;
    if (dsp == nullptr || dsp->m_HeadOf != nullptr)
        return kResultInvalidParam;
    // A unit plays on one channel at a time; m_OnChannel, set below, marks it as taken.
    if (dsp->m_OnChannel != nullptr)
        return kResultBadCommand;
    Voice* voice = nullptr;
    if (Result r = MakeChannel(*m_Impl, channelId, paused, channel, &voice))
        return r;
    Channel* c = *channel;
    c->m_PlayedDSP = dsp;
    // A unit has no rate of its own, so it starts at the output's rate.
    c->m_Frequency = static_cast<float>(m_Impl->sampleRate);
    dsp->m_OnChannel = c;
    dsp->m_Active = true;
    voice->dsp = dsp;
    voice->channels = m_Impl->activeChannels;
    voice->frequency = c->m_Frequency;
    SystemImpl* self = m_Impl.get();
    // The unit's mix-side flag and its voice change in one posted function, so the voice does not
    // join the mix before its unit is active.
    m_Impl->Post([self, voice, dsp] {
        dsp->m_MixActive = true;
        self->mixVoices.push_back(voice);
    });
    return kResultOk;
}
} // namespace AudioKit
