#pragma once
// The audio values of playable graphs that timelines use: QuarnEngine.Audio.AudioPlayableOutput (a
// graph's audio output, one PlayableOutputHandle) and the playables AudioClipPlayable and
// AudioMixerPlayable (one PlayableHandle each). None owns anything: a value kept past its graph is a
// dead handle. Main thread.
#include "ScriptAPI/Core/Playables/Playable.h"
#include "ScriptAPI/Core/Playables/PlayableHandle.h"
#include "ScriptAPI/Core/Playables/PlayableOutputHandle.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

namespace QuarnEngine::Audio
{
struct AudioPlayableOutput
{
    SCRIPT_STRUCT(AudioPlayableOutput)
    Playables::PlayableOutputHandle m_Handle;

    // Raises InvalidCastException for a live handle of another output kind; a dead or null handle is
    // kept without a check.
    void Ctor(Playables::PlayableOutputHandle handle);
    // The general output's handle through the checking constructor.
    static AudioPlayableOutput op_Explicit(Playables::PlayableOutput output);
    Playables::PlayableOutputHandle GetHandle() const { return m_Handle; }
    // Whether the output plays audio while a timeline seeks; a null or disposed output raises.
    void SetEvaluateOnSeek(bool value);
    static void InternalSetEvaluateOnSeek(Playables::PlayableOutputHandle& output, bool value);
};

struct AudioClipPlayable
{
    SCRIPT_STRUCT(AudioClipPlayable)
    Playables::PlayableHandle m_Handle;

    Playables::PlayableHandle GetHandle() const { return m_Handle; }
    // The same node with the same version.
    bool Equals(AudioClipPlayable other) const;
};

struct AudioMixerPlayable
{
    SCRIPT_STRUCT(AudioMixerPlayable)
    Playables::PlayableHandle m_Handle;

    Playables::PlayableHandle GetHandle() const { return m_Handle; }
    // The same node with the same version.
    bool Equals(AudioMixerPlayable other) const;
};
} // namespace QuarnEngine::Audio
