/*
 * Wraps playable-graph handles as typed audio values: conversion goes through the checking
 * constructor, the setter hands the stored handle to the engine, and equality is decided by the
 * handles.
 */
#include "ScriptAPI/Audio/AudioPlayables.h"

#include "Runtime/ScriptingTypes/Generated/ScriptBindingSignatures.h"

namespace QuarnEngine::Audio
{
namespace AudioPlayablesCpp
{
using namespace ScriptBindingTypes;
using ScriptRuntime::InternalCall;

constinit InternalCall<QuarnEngine_Audio_AudioPlayableOutput__InternalSetEvaluateOnSeek> s_InternalSetEvaluateOnSeek(
    "QuarnEngine.Audio.AudioPlayableOutput::InternalSetEvaluateOnSeek(QuarnEngine.Playables.PlayableOutputHandle&,"
    "System.Boolean)");
} // namespace AudioPlayablesCpp

void AudioPlayableOutput::Ctor(Playables::PlayableOutputHandle handle)
{
    // IsValid is tested first, so a dead handle is never asked for its type; on a mismatch the
    // raise leaves m_Handle unwritten.
    if (handle.IsValid() && handle.GetPlayableOutputType().Get() != ScriptRuntime::TypeOf<AudioPlayableOutput>().Get())
        ScriptRuntime::RaiseNew<System::InvalidCastException>(
            "Can't set handle: the playable output is not an AudioPlayableOutput.");
    m_Handle = handle;
}

AudioPlayableOutput AudioPlayableOutput::op_Explicit(Playables::PlayableOutput output)
{
    AudioPlayableOutput converted{};
    converted.Ctor(output.GetHandle());
    return converted;
}

void AudioPlayableOutput::SetEvaluateOnSeek(bool value)
{
    InternalSetEvaluateOnSeek(m_Handle, value);
}

void AudioPlayableOutput::InternalSetEvaluateOnSeek(Playables::PlayableOutputHandle& output, bool value)
{
    // The cast copies nothing: the script struct's own memory is read as the native handle, so the
    // two layouts must stay identical.
    AudioPlayablesCpp::s_InternalSetEvaluateOnSeek(reinterpret_cast<const ::PlayableOutputHandle*>(&output), value);
}

bool AudioClipPlayable::Equals(AudioClipPlayable other) const
{
    return Playables::PlayableHandle::CompareVersion(m_Handle, other.m_Handle);
}

bool AudioMixerPlayable::Equals(AudioMixerPlayable other) const
{
    return Playables::PlayableHandle::CompareVersion(m_Handle, other.m_Handle);
}
} // namespace QuarnEngine::Audio
