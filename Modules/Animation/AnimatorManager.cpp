/*
 * Keeps the list of animators to step and connects it to the frame loop. StartAnimatorManager
 * makes the single manager and registers UpdateStep as the director's phase hook. When the hook
 * runs during play, it passes the frame's delta time to Update, which looks the listed animators
 * up by instance ID.
 */
#include "Modules/Animation/AnimatorManager.h"

#include "Modules/Animation/Public/Animator.h"
#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/BaseClasses/PlayerLoopCallbacks.h"
#include "Runtime/Director/Core/DirectorManager.h"
#include "Runtime/Input/TimeManager.h"

#include <algorithm>

namespace AnimatorManagerCpp
{
AnimatorManager* s_Manager = nullptr;

void UpdateStep()
{
    if (s_Manager == nullptr || !WasPlayingAtFrameStart())
        return;
    TimeManager* time = GetTimeManagerIfExists();
    if (time != nullptr)
        s_Manager->Update(time->GetDeltaTime());
}
} // namespace AnimatorManagerCpp

AnimatorManager* GetAnimatorManagerIfExists()
{
    return AnimatorManagerCpp::s_Manager;
}

void AnimatorManager::Add(Animator& animator)
{
    // A second entry for the same animator would step it twice a frame.
    if (!Contains(animator))
        m_Animators.push_back(animator.GetInstanceID());
}

void AnimatorManager::Remove(Animator& animator)
{
    auto found = std::find(m_Animators.begin(), m_Animators.end(), animator.GetInstanceID());
    if (found != m_Animators.end())
        m_Animators.erase(found);
}

bool AnimatorManager::Contains(const Animator& animator) const
{
    return std::find(m_Animators.begin(), m_Animators.end(), animator.GetInstanceID()) != m_Animators.end();
}

void AnimatorManager::Update(float deltaTime)
{
    // Scripts the animators call may change the list: step a copy, each one only while still listed.
    dynamic_array<int32_t> stepping(m_Animators, kMemTempAlloc);
    // An animator added during this loop is not in the copy, so its first step comes with the next
    // update.
    for (int32_t instanceID : stepping)
    {
        if (std::find(m_Animators.begin(), m_Animators.end(), instanceID) == m_Animators.end())
            continue;
        // An ID, unlike a pointer, can still be looked up after its object is gone. The type is
        // checked before the cast.
        Object* object = FindLiveObject(instanceID);
        if (object != nullptr && object->Is<Animator>())
            static_cast<Animator*>(object)->Update(deltaTime);
    }
}

void StartAnimatorManager()
{
    using namespace AnimatorManagerCpp;
    if (s_Manager == nullptr)
        s_Manager = QUARN_NEW(AnimatorManager, kMemAnimation);
    // The director manager runs the step; the animators are stepped after its graphs of that phase.
    GetDirectorManager();
    SetDirectorPhaseHook(DirectorPhase::kUpdateAnimationBegin, &UpdateStep);
}

void StopAnimatorManager()
{
    using namespace AnimatorManagerCpp;
    // The hook goes first, so the phase no longer leads here by the time the manager is deleted.
    SetDirectorPhaseHook(DirectorPhase::kUpdateAnimationBegin, nullptr);
    if (s_Manager != nullptr)
        QUARN_DELETE(s_Manager, kMemAnimation);
    s_Manager = nullptr;
}
