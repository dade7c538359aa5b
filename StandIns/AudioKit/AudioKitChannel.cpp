// Channels, channel groups and DSP units: each setter keeps the value for the queries and sends it to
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

bool Finite(float value)
{
    return std::isfinite(value);
}

// The sound's frames in milliseconds and back, at its default rate.
uint64_t ToFrames(const Channel& c, uint32_t position, uint32_t unit)
{
    const float rate = c.m_Sound != nullptr ? c.m_Sound->m_DefaultFrequency : c.m_Frequency;
    if (unit == kTimeUnitMS)
        return static_cast<uint64_t>(static_cast<double>(position) * rate / 1000.0);
    if (unit == kTimeUnitPCMBytes && c.m_Sound != nullptr && c.m_Sound->m_Channels * c.m_Sound->m_Bits > 0)
        return position / static_cast<uint64_t>(c.m_Sound->m_Channels * (c.m_Sound->m_Bits / 8));
    return position;
}
void Record(SystemImpl* system, const char* call, std::initializer_list<double> arguments)
{
    if (system == nullptr || !system->settings.recordChannelCalls)
        return;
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
} // namespace

// A voice's values are written only by its channel's setters (each posts the value it stored), so a
// setter given the value its channel holds has nothing to tell the mixer: a 3D source updated every
// frame at rest posts nothing. Compared by bits, so a changed sign of zero still reaches the voice.
template <class T> bool SameBits(const T& a, const T& b)
{
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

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
    m_Paused = paused;
    AUDIOKIT_POST_VOICE(v->paused = paused; v->publishedPausedByDelay.store(false));
    return kResultOk;
}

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
    if (!Finite(volume))
        return kResultInvalidParam;
    const float value = std::max(volume, 0.0f);
    if (SameBits(value, m_Volume))
        return kResultOk;
    m_Volume = value;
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
    const uint32_t loopBits = kModeLoopOff | kModeLoopNormal | kModeLoopBidi;
    const uint32_t placeBits = kMode2D | kMode3D;
    if ((mode & loopBits) != 0)
        m_Mode = (m_Mode & ~loopBits) | (mode & loopBits);
    if ((mode & placeBits) != 0)
        m_Mode = (m_Mode & ~placeBits) | (mode & placeBits);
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
    if (m_System->settings.positionNotReadyCount > 0)
    {
        --m_System->settings.positionNotReadyCount;
        return kResultNotReady;
    }
    const uint64_t frame = ToFrames(*this, position, unit);
    if (m_Sound != nullptr && m_Sound->m_Length > 0 && frame >= m_Sound->m_Length)
        return kResultInvalidPosition;
    m_PendingPosition = static_cast<uint32_t>(frame);
    AUDIOKIT_POST_VOICE(v->position = frame << 32; v->publishedPosition.store(frame));
    m_PositionPending = m_System->commandSequence;
    return kResultOk;
}

Result Channel::getPosition(uint32_t* position, uint32_t unit)
{
    AUDIOKIT_CHANNEL_CHECK();
    if (position == nullptr)
        return kResultInvalidParam;
    uint64_t frame = m_Voice->publishedPosition.load(std::memory_order_acquire);
    if (m_PositionPending != 0 && m_System->appliedSequence.load(std::memory_order_acquire) < m_PositionPending)
        frame = m_PendingPosition;
    const float rate = m_Sound != nullptr ? m_Sound->m_DefaultFrequency : m_Frequency;
    switch (unit)
    {
    case kTimeUnitPCM: *position = static_cast<uint32_t>(frame); return kResultOk;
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
    if (!Finite(minDistance) || !Finite(maxDistance) || minDistance < 0 || maxDistance < minDistance)
        return kResultInvalidParam;
    if (SameBits(minDistance, m_MinDistance) && SameBits(maxDistance, m_MaxDistance))
        return kResultOk;
    m_MinDistance = minDistance;
    m_MaxDistance = maxDistance;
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
    m_Reverb = *properties; // stored: the stand-in has no reverb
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
    if (system == nullptr)
        return kResultInvalidParam;
    *system = m_System->owner;
    return kResultOk;
}

Result Channel::addDSP(DSP* dsp, DSPConnection** connection)
{
    AUDIOKIT_CHANNEL_CHECK();
    if (connection != nullptr)
        *connection = nullptr;
    if (dsp == nullptr || dsp->m_HeadOf != nullptr)
        return kResultInvalidParam;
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
    if (m_IsMaster)
        return kResultBadCommand;
    SystemImpl& s = *m_System;
    // Its channels and groups move to its parent.
    ChannelGroup* parent = m_Parent != nullptr ? m_Parent : s.master;
    for (Channel* channel : s.liveChannels)
        if (channel->m_Group == this)
            channel->setChannelGroup(parent);
    for (ChannelGroup* child : std::vector<ChannelGroup*>(m_Children))
        parent->addGroup(child);
    if (m_Parent != nullptr)
        Erase(m_Parent->m_Children, this);
    for (DSP* dsp : m_DSPs)
        dsp->m_InGroup = nullptr;
    ChannelGroup* self = this;
    SystemImpl* system = &s;
    std::vector<DSP*> units = m_DSPs;
    s.Post([self, system, units] {
        if (self->m_MixParent != nullptr)
            Erase(self->m_MixParent->m_MixChildren, self);
        Erase(system->mixGroups, self);
        for (DSP* unit : units)
            unit->m_MixTaps.clear();
    });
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
    delete this;
    return kResultOk;
}

Result ChannelGroup::addGroup(ChannelGroup* group)
{
    if (group == nullptr || group == this || group->m_IsMaster)
        return kResultInvalidParam;
    for (ChannelGroup* up = this; up != nullptr; up = up->m_Parent)
        if (up == group)
            return kResultDSPConnection; // a cycle
    if (group->m_Parent != nullptr)
        Erase(group->m_Parent->m_Children, group);
    group->m_Parent = this;
    m_Children.push_back(group);
    ChannelGroup* parent = this;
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
    if (dsp->m_ChainLink == nullptr)
    {
        dsp->m_ChainLink = new DSPConnection();
        dsp->m_ChainLink->m_System = m_System;
        dsp->m_ChainLink->m_Input = dsp;
    }
    RelinkChain(*this);
    ChannelGroup* g = this;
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
    std::snprintf(name, static_cast<size_t>(length), "%s", m_Name.c_str());
    return kResultOk;
}

Result ChannelGroup::getNumChannels(int32_t* count)
{
    if (count == nullptr)
        return kResultInvalidParam;
    *count = static_cast<int32_t>(std::count_if(m_System->liveChannels.begin(), m_System->liveChannels.end(),
                                                [this](const Channel* c) { return c->m_Group == this; }));
    return kResultOk;
}

Result ChannelGroup::stop()
{
    std::vector<Channel*> inGroup;
    for (Channel* channel : m_System->liveChannels)
        if (channel->m_Group == this)
            inGroup.push_back(channel);
    for (Channel* channel : inGroup)
        m_System->EndChannel(channel, true);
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

// ---- chains ----

std::vector<DSP*> ChainNodes(ChannelGroup& group)
{
    std::vector<DSP*> nodes;
    nodes.reserve(group.m_DSPs.size() + 2);
    nodes.push_back(group.m_InputNode);
    nodes.insert(nodes.end(), group.m_DSPs.begin(), group.m_DSPs.end());
    nodes.push_back(group.m_Head);
    return nodes;
}

int32_t ChainPosition(ChannelGroup& group, const DSP* node)
{
    const std::vector<DSP*> nodes = ChainNodes(group);
    const auto at = std::find(nodes.begin(), nodes.end(), node);
    return at == nodes.end() ? -1 : static_cast<int32_t>(at - nodes.begin());
}

ChannelGroup* ChainGroupOf(DSP* node)
{
    if (node->m_HeadOf != nullptr)
        return node->m_HeadOf;
    if (node->m_InGroup != nullptr)
        return node->m_InGroup;
    return node->m_InputOf;
}

void RelinkChain(ChannelGroup& group)
{
    const std::vector<DSP*> nodes = ChainNodes(group);
    for (size_t i = 0; i + 1 < nodes.size(); ++i)
        if (nodes[i]->m_ChainLink != nullptr)
            nodes[i]->m_ChainLink->m_Output = nodes[i + 1];
}

void MakeGroupNodes(SystemImpl& s, ChannelGroup& group, const char* name)
{
    group.m_Head = new DSP();
    group.m_Head->m_System = &s;
    group.m_Head->m_HeadOf = &group;
    group.m_Head->m_Active = group.m_Head->m_MixActive = true;
    std::snprintf(group.m_Head->m_Description.name, sizeof(DSPDescription::name), "%s", name);
    group.m_InputNode = new DSP();
    group.m_InputNode->m_System = &s;
    group.m_InputNode->m_InputOf = &group;
    group.m_InputNode->m_Active = group.m_InputNode->m_MixActive = true;
    group.m_InputNode->m_ChainLink = new DSPConnection();
    group.m_InputNode->m_ChainLink->m_System = &s;
    group.m_InputNode->m_ChainLink->m_Input = group.m_InputNode;
    std::snprintf(group.m_InputNode->m_Description.name, sizeof(DSPDescription::name), "%s", "ChannelGroupInput");
    RelinkChain(group);
}

// ---- connections ----

Result DSPConnection::setMix(float volume)
{
    m_Mix = volume;
    DSPConnection* self = this;
    m_System->Post([self, volume] { self->m_MixMix = volume; });
    return kResultOk;
}

Result DSPConnection::getMix(float* volume)
{
    if (volume == nullptr)
        return kResultInvalidParam;
    *volume = m_Mix;
    return kResultOk;
}

Result DSPConnection::getInput(DSP** input)
{
    if (input == nullptr)
        return kResultInvalidParam;
    *input = m_Input;
    return kResultOk;
}

Result DSPConnection::getOutput(DSP** output)
{
    if (output == nullptr)
        return kResultInvalidParam;
    *output = m_Output;
    return kResultOk;
}

// ---- DSP units ----
// A group's head unit stands for the group in the graph: its inputs are the heads of the child groups,
// its output the parent's head. Other units connect with addInput; a unit in a group's chain mixes what
// its inputs produce into what it reads.

DSP::~DSP()
{
    delete m_ChainLink;
    for (DSPConnection* tap : m_Taps)
        delete tap;
}

Result DSP::release()
{
    if (m_HeadOf != nullptr || m_InputOf != nullptr)
        return kResultBadCommand;
    remove();
    disconnectAll(true, true);
    if (m_OnChannel != nullptr)
    {
        // A played unit ends its channel.
        m_System->EndChannel(m_OnChannel, true);
        m_OnChannel = nullptr;
    }
    m_System->Flush();
    if (m_Description.release != nullptr)
        m_Description.release(&m_State);
    Erase(m_System->dsps, this);
    delete this;
    return kResultOk;
}

Result DSP::addInput(DSP* input, DSPConnection** connection)
{
    if (connection != nullptr)
        *connection = nullptr;
    if (input == nullptr || input == this)
        return kResultInvalidParam;
    if (ChannelGroup* group = ChainGroupOf(this); group != nullptr && group == ChainGroupOf(input))
    {
        // Across units of one chain: a further input from an earlier node, mixed in by its connection.
        if (ChainPosition(*group, input) >= ChainPosition(*group, this))
            return kResultDSPConnection;
        DSPConnection* tap = new DSPConnection();
        tap->m_System = m_System;
        tap->m_Input = input;
        tap->m_Output = this;
        m_Taps.push_back(tap);
        DSP* self = this;
        m_System->Post([self, tap] { self->m_MixTaps.push_back(tap); });
        if (connection != nullptr)
            *connection = tap;
        return kResultOk;
    }
    if (m_HeadOf != nullptr || input->m_HeadOf != nullptr || m_InputOf != nullptr || input->m_InputOf != nullptr)
    {
        // Between group heads a connection is a group's parenting.
        if (m_HeadOf != nullptr && input->m_HeadOf != nullptr)
            return m_HeadOf->addGroup(input->m_HeadOf);
        return kResultDSPConnection;
    }
    // No cycles: the input may not already reach this unit.
    std::vector<DSP*> pending{this};
    while (!pending.empty())
    {
        DSP* at = pending.back();
        pending.pop_back();
        if (at == input)
            return kResultDSPConnection;
        pending.insert(pending.end(), at->m_Outputs.begin(), at->m_Outputs.end());
    }
    m_Inputs.push_back(input);
    input->m_Outputs.push_back(this);
    input->m_Active = true;
    DSP* self = this;
    m_System->Post([self, input] {
        self->m_MixInputs.push_back(input);
        input->m_MixActive = true;
    });
    return kResultOk;
}

Result DSP::disconnectFrom(DSP* target)
{
    if (target == nullptr)
        return disconnectAll(true, true);
    auto unlink = [](DSP* from, DSP* input) {
        if (std::find(from->m_Inputs.begin(), from->m_Inputs.end(), input) == from->m_Inputs.end())
            return false;
        Erase(from->m_Inputs, input);
        Erase(input->m_Outputs, from);
        from->m_System->Post([from, input] { Erase(from->m_MixInputs, input); });
        return true;
    };
    if (!unlink(this, target) && !unlink(target, this))
        return kResultInvalidParam;
    return kResultOk;
}

Result DSP::disconnectAll(bool inputs, bool outputs)
{
    if (m_HeadOf != nullptr)
    {
        // A head's connections are its group's place in the tree.
        if (outputs && m_HeadOf->m_Parent != nullptr && !m_HeadOf->m_IsMaster)
            m_HeadOf->m_Parent->addGroup(m_HeadOf); // stays under its parent: the tree has no loose groups
        return kResultOk;
    }
    if (inputs)
        for (DSP* input : std::vector<DSP*>(m_Inputs))
            disconnectFrom(input);
    if (outputs)
        for (DSP* output : std::vector<DSP*>(m_Outputs))
            output->disconnectFrom(this);
    return kResultOk;
}

Result DSP::remove()
{
    if (m_InGroup != nullptr)
    {
        ChannelGroup* group = m_InGroup;
        // The taps that reach across this unit's place in the chain go with it.
        std::vector<DSPConnection*> dropped = m_Taps;
        m_Taps.clear();
        const std::vector<DSP*> nodes = ChainNodes(*group);
        const int32_t position = ChainPosition(*group, this);
        for (int32_t at = position + 1; at < static_cast<int32_t>(nodes.size()); ++at)
        {
            DSP* node = nodes[static_cast<size_t>(at)];
            for (DSPConnection* tap : std::vector<DSPConnection*>(node->m_Taps))
                if (ChainPosition(*group, tap->m_Input) <= position)
                {
                    Erase(node->m_Taps, tap);
                    dropped.push_back(tap);
                }
        }
        Erase(group->m_DSPs, this);
        m_InGroup = nullptr;
        RelinkChain(*group);
        DSP* self = this;
        m_System->Post([group, self, dropped] {
            Erase(group->m_MixDSPs, self);
            self->m_MixTaps.clear();
            for (DSP* node : group->m_MixDSPs)
                for (DSPConnection* tap : dropped)
                    Erase(node->m_MixTaps, tap);
            for (DSPConnection* tap : dropped)
                Erase(group->m_Head->m_MixTaps, tap);
        });
        if (!dropped.empty())
        {
            m_System->Flush();
            for (DSPConnection* tap : dropped)
                delete tap;
        }
    }
    if (m_OnChannel != nullptr && m_OnChannel->m_PlayedDSP != this)
    {
        Channel* channel = m_OnChannel;
        Erase(channel->m_DSPs, this);
        m_OnChannel = nullptr;
        if (channel->m_Live)
        {
            Voice* voice = channel->m_Voice;
            DSP* self = this;
            m_System->Post([voice, self] { Erase(voice->dsps, self); });
        }
    }
    return kResultOk;
}

Result DSP::getNumInputs(int32_t* count)
{
    if (count == nullptr)
        return kResultInvalidParam;
    if (m_HeadOf != nullptr)
        *count = static_cast<int32_t>(m_HeadOf->m_Children.size() + m_Taps.size());
    else
        *count = static_cast<int32_t>(m_Inputs.size() + m_Taps.size()) + (m_InGroup != nullptr ? 1 : 0);
    return kResultOk;
}

Result DSP::getNumOutputs(int32_t* count)
{
    if (count == nullptr)
        return kResultInvalidParam;
    if (m_HeadOf != nullptr)
        *count = m_HeadOf->m_Parent != nullptr ? 1 : 0;
    else
        *count = static_cast<int32_t>(m_Outputs.size()) + (m_InGroup != nullptr || m_InputOf != nullptr ? 1 : 0);
    return kResultOk;
}

Result DSP::getInput(int32_t index, DSP** input, DSPConnection** connection)
{
    if (connection != nullptr)
        *connection = nullptr;
    if (input == nullptr || index < 0)
        return kResultInvalidParam;
    *input = nullptr;
    size_t at = static_cast<size_t>(index);
    if (m_HeadOf != nullptr)
    {
        if (at < m_HeadOf->m_Children.size())
        {
            *input = m_HeadOf->m_Children[at]->m_Head;
            return kResultOk;
        }
        at -= m_HeadOf->m_Children.size();
    }
    else if (m_InGroup != nullptr)
    {
        // Input 0 of a chain unit is the node before it: the previous unit or the group's input node.
        if (at == 0)
        {
            const std::vector<DSP*> nodes = ChainNodes(*m_InGroup);
            const size_t position = static_cast<size_t>(ChainPosition(*m_InGroup, this));
            *input = nodes[position - 1];
            if (connection != nullptr)
                *connection = (*input)->m_ChainLink;
            return kResultOk;
        }
        --at;
    }
    if (at < m_Inputs.size())
    {
        *input = m_Inputs[at];
        return kResultOk;
    }
    at -= m_Inputs.size();
    if (at >= m_Taps.size())
        return kResultInvalidParam;
    *input = m_Taps[at]->m_Input;
    if (connection != nullptr)
        *connection = m_Taps[at];
    return kResultOk;
}

Result DSP::getOutput(int32_t index, DSP** output, DSPConnection** connection)
{
    if (connection != nullptr)
        *connection = nullptr;
    if (output == nullptr || index < 0)
        return kResultInvalidParam;
    *output = nullptr;
    if (m_HeadOf != nullptr)
    {
        if (index != 0 || m_HeadOf->m_Parent == nullptr)
            return kResultInvalidParam;
        *output = m_HeadOf->m_Parent->m_Head;
        return kResultOk;
    }
    if (m_ChainLink != nullptr && (m_InGroup != nullptr || m_InputOf != nullptr))
    {
        // Output 0 of a chain node is the next unit (or the head), through its chain link.
        if (index == 0)
        {
            *output = m_ChainLink->m_Output;
            if (connection != nullptr)
                *connection = m_ChainLink;
            return kResultOk;
        }
        --index;
    }
    if (index >= static_cast<int32_t>(m_Outputs.size()))
        return kResultInvalidParam;
    *output = m_Outputs[static_cast<size_t>(index)];
    return kResultOk;
}

Result DSP::getInfo(char* name, uint32_t* version, int32_t* channels, int32_t* configWidth, int32_t* configHeight)
{
    if (name != nullptr)
        std::memcpy(name, m_Description.name, sizeof(m_Description.name));
    if (version != nullptr)
        *version = m_Description.version;
    if (channels != nullptr)
        *channels = m_Description.channels;
    if (configWidth != nullptr)
        *configWidth = 0;
    if (configHeight != nullptr)
        *configHeight = 0;
    return kResultOk;
}

Result DSP::setBypass(bool bypass)
{
    m_Bypass = bypass;
    DSP* self = this;
    m_System->Post([self, bypass] { self->m_MixBypass = bypass; });
    return kResultOk;
}

Result DSP::getBypass(bool* bypass)
{
    if (bypass == nullptr)
        return kResultInvalidParam;
    *bypass = m_Bypass;
    return kResultOk;
}

Result DSP::setActive(bool active)
{
    m_Active = active;
    DSP* self = this;
    m_System->Post([self, active] { self->m_MixActive = active; });
    return kResultOk;
}

Result DSP::getActive(bool* active)
{
    if (active == nullptr)
        return kResultInvalidParam;
    *active = m_Active;
    return kResultOk;
}

Result DSP::setUserData(void* userData)
{
    m_UserData = userData;
    return kResultOk;
}

Result DSP::getUserData(void** userData)
{
    if (userData == nullptr)
        return kResultInvalidParam;
    *userData = m_UserData;
    return kResultOk;
}

Result DSP::getSystemObject(System** system)
{
    if (system == nullptr)
        return kResultInvalidParam;
    *system = m_System->owner;
    return kResultOk;
}
} // namespace AudioKit
