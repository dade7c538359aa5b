/*
 * Equality for the three texture playables passes both wrapped handles to
 * PlayableHandle::CompareVersion, so two separate copies of a wrapper compare equal when their
 * handles match.
 */
#include "ScriptAPI/Core/Playables/TexturePlayables.h"

namespace QuarnEngine::Experimental::Playables
{
bool CameraPlayable::Equals(CameraPlayable other) const
{
    return PlayableHandle::CompareVersion(m_Handle, other.m_Handle);
}

bool MaterialEffectPlayable::Equals(MaterialEffectPlayable other) const
{
    return PlayableHandle::CompareVersion(m_Handle, other.m_Handle);
}

bool TextureMixerPlayable::Equals(TextureMixerPlayable other) const
{
    return PlayableHandle::CompareVersion(m_Handle, other.m_Handle);
}
} // namespace QuarnEngine::Experimental::Playables
