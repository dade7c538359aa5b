#pragma once
// The texture playables of QuarnEngine.Experimental.Playables: a camera playable, a material-effect
// playable and a texture mixer, each a value wrapping one playable handle. Only their identity exists
// (no texture output kind or natives, as nothing renders): two wrappers are equal when
// their handles name the same node with the same version. Main thread.
#include "ScriptAPI/Core/Playables/PlayableHandle.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

namespace QuarnEngine::Experimental::Playables
{
using QuarnEngine::Playables::PlayableHandle;

struct CameraPlayable
{
    SCRIPT_STRUCT(CameraPlayable)
    PlayableHandle m_Handle;

    PlayableHandle GetHandle() const { return m_Handle; }
    bool Equals(CameraPlayable other) const;
};

struct MaterialEffectPlayable
{
    SCRIPT_STRUCT(MaterialEffectPlayable)
    PlayableHandle m_Handle;

    PlayableHandle GetHandle() const { return m_Handle; }
    bool Equals(MaterialEffectPlayable other) const;
};

struct TextureMixerPlayable
{
    SCRIPT_STRUCT(TextureMixerPlayable)
    PlayableHandle m_Handle;

    PlayableHandle GetHandle() const { return m_Handle; }
    bool Equals(TextureMixerPlayable other) const;
};
} // namespace QuarnEngine::Experimental::Playables
