#pragma once
// The test side's writer of a mixer constant in the mixer asset's stored layout
// (Modules/Audio/Public/mixer/AudioMixerConstant.h gives it), for the tests and the fuzz seeds.
#include "Modules/Audio/Public/mixer/AudioMixerConstant.h"

#include <cstring>
#include <vector>

namespace AudioTests
{
class AudioMixerConstantWriter
{
public:
    std::vector<uint8_t> Write(const AudioMixerConstant& c)
    {
        m_Bytes.clear();
        Word(kAudioMixerConstantMagic);
        Word(kAudioMixerConstantVersion);
        Int(c.parameterCount);
        Word(static_cast<uint32_t>(c.groups.size()));
        for (size_t g = 0; g < c.groups.size(); ++g)
        {
            const AudioMixerGroupConstant& group = c.groups[g];
            Int(group.parentIndex);
            Int(group.volumeIndex);
            Int(group.pitchIndex);
            Word((group.mute ? 1u : 0u) | (group.solo ? 2u : 0u) | (group.bypassEffects ? 4u : 0u));
            for (uint32_t word : group.identifier)
                Word(word);
            Name(g < c.groupNames.size() ? c.groupNames[g].c_str() : "");
        }
        Word(static_cast<uint32_t>(c.effects.size()));
        for (const AudioMixerEffectConstant& effect : c.effects)
        {
            Int(effect.type);
            Int(effect.groupIndex);
            Int(effect.sendTargetIndex);
            Int(effect.wetLevelIndex);
            Int(effect.referenceEffectIndex);
            Int(effect.bypass ? 1 : 0);
            Word(static_cast<uint32_t>(effect.parameterIndices.size()));
            for (int32_t index : effect.parameterIndices)
                Int(index);
        }
        Word(static_cast<uint32_t>(c.pluginEffectNames.size()));
        for (const core::string& name : c.pluginEffectNames)
            Name(name.c_str());
        Word(static_cast<uint32_t>(c.snapshots.size()));
        for (const AudioMixerSnapshotConstant& snapshot : c.snapshots)
        {
            for (float value : snapshot.values)
            {
                uint32_t bits = 0;
                std::memcpy(&bits, &value, 4);
                Word(bits);
            }
            Int(snapshot.transitionType);
            Word(static_cast<uint32_t>(snapshot.overrides.size()));
            for (const AudioMixerTransitionOverride& o : snapshot.overrides)
            {
                Int(o.parameterIndex);
                Int(o.transitionType);
            }
        }
        Word(static_cast<uint32_t>(c.exposedParameterIndices.size()));
        for (int32_t index : c.exposedParameterIndices)
            Int(index);
        Int(c.sideChainBufferCount);
        return m_Bytes;
    }

private:
    void Word(uint32_t value)
    {
        for (int shift = 0; shift < 32; shift += 8)
            m_Bytes.push_back(static_cast<uint8_t>(value >> shift));
    }
    void Int(int32_t value) { Word(static_cast<uint32_t>(value)); }
    void Name(const char* name)
    {
        const size_t length = std::strlen(name);
        Word(static_cast<uint32_t>(length));
        m_Bytes.insert(m_Bytes.end(), name, name + length);
        while (m_Bytes.size() % 4 != 0)
            m_Bytes.push_back(0);
    }
    std::vector<uint8_t> m_Bytes;
};

// A mixer of a master and a music and an effects group under it, the music ducked by the effects
// through a send and a duck volume: parameters 0-2 the group volumes, 3 the send level, 4-10 the
// duck's own parameters.
inline AudioMixerConstant MakeDuckingConstant()
{
    AudioMixerConstant c;
    const char* names[] = {"Master", "Music", "Effects"};
    for (int32_t g = 0; g < 3; ++g)
    {
        AudioMixerGroupConstant& group = c.groups.emplace_back();
        group.parentIndex = g == 0 ? -1 : 0;
        group.volumeIndex = g;
        group.identifier[0] = 0x100u + static_cast<uint32_t>(g);
        group.identifier[3] = 0xabcdu;
        c.groupNames.emplace_back(names[g]);
    }
    AudioMixerEffectConstant& duck = c.effects.emplace_back();
    duck.type = kAudioMixerEffectDuckVolume;
    duck.groupIndex = 1;
    for (int32_t p = 4; p < 11; ++p)
        duck.parameterIndices.push_back(p);
    AudioMixerEffectConstant& send = c.effects.emplace_back();
    send.type = kAudioMixerEffectSend;
    send.groupIndex = 2;
    send.sendTargetIndex = 0;
    send.wetLevelIndex = 3;
    c.parameterCount = 11;
    c.sideChainBufferCount = 1;
    AudioMixerSnapshotConstant& snapshot = c.snapshots.emplace_back();
    // Volumes 0 dB, send 0 dB; threshold -40 dB, ratio 4, attack 0.01 s, release 0.1 s, no make-up,
    // no knee, the level from the side chain alone.
    snapshot.values.assign({0.0f, 0.0f, 0.0f, 0.0f, -40.0f, 4.0f, 0.01f, 0.1f, 0.0f, 0.0f, 1.0f});
    c.exposedParameterIndices.push_back(0);
    return c;
}
} // namespace AudioTests
