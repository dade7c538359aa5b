/*
 * Keeps a controller's two kinds of links, the users that hear of its changes and the clips whose
 * changes it hears, so that each joined clip is left again exactly once.
 */
#include "Modules/Animation/Controllers/RuntimeAnimatorController.h"

#include "Modules/Animation/Assets/AnimationClip.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/BaseClasses/ObjectDefines.h"

#include <algorithm>

QUARN_IMPLEMENT_OBJECT(RuntimeAnimatorController, 93, "", TypeFlags::Abstract)

void RuntimeAnimatorController::PreDestroyCleanup()
{
    NotifyControllerUsers(kOnDidModifyAnimatorController);
    DropClipLinks();
    m_UserList.Clear();
    NotifyDestroyed(m_ChangeCallbacks);
    Super::PreDestroyCleanup();
}

void RuntimeAnimatorController::NotifyControllerUsers(const MessageIdentifier& message) const
{
    m_UserList.Send(message, nullptr);
}

void RuntimeAnimatorController::DropClipLinks()
{
    for (const PPtr<AnimationClip>& link : m_ClipLinks)
    {
        // A link that no longer resolves is passed over, as no clip is left to take this user
        // from.
        if (AnimationClip* clip = link)
            clip->RemoveUser(*this);
    }
    m_ClipLinks.clear_dealloc();
}

void RuntimeAnimatorController::RegisterClipDependencies()
{
    dynamic_array<PPtr<AnimationClip>> clips(kMemTempAlloc);
    GetDependentClips(clips);
    // The new clips are already in a temporary list here, and every old link goes before any is
    // added, so a clip found in both lists ends with one link.
    DropClipLinks();
    m_ClipLinks.reserve(clips.size());
    for (const PPtr<AnimationClip>& reference : clips)
    {
        AnimationClip* clip = reference;
        // A clip that several states play is linked once.
        if (clip == nullptr || std::find(m_ClipLinks.begin(), m_ClipLinks.end(), reference) != m_ClipLinks.end())
            continue;
        clip->AddUser(*this);
        m_ClipLinks.push_back(reference);
    }
}
