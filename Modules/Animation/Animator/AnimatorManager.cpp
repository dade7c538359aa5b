/*
 * One manager, made on start and deleted on stop, tracks animators by instance ID, so joining,
 * leaving and membership tests are each a linear search.
 */
#include "Modules/Animation/Animator/AnimatorManager.h"

#include "Modules/Animation/Animator/Animator.h"
#include "Runtime/Allocator/AllocationFunctions.h"

#include <algorithm>

namespace AnimatorManagerCpp
{
AnimatorManager* s_Manager = nullptr;
} // namespace AnimatorManagerCpp

AnimatorManager* GetAnimatorManagerIfExists()
{
    return AnimatorManagerCpp::s_Manager;
}

void AnimatorManager::Add(Animator& animator)
{
    // A repeated add leaves one entry, so a single Remove takes the animator out.
    if (!Contains(animator))
        m_Animators.push_back(animator.GetInstanceID());
}

void AnimatorManager::Remove(Animator& animator)
{
    auto found = std::find(m_Animators.begin(), m_Animators.end(), animator.GetInstanceID());
    // Removing an unlisted animator does nothing.
    if (found != m_Animators.end())
        m_Animators.erase(found);
}

bool AnimatorManager::Contains(const Animator& animator) const
{
    return std::find(m_Animators.begin(), m_Animators.end(), animator.GetInstanceID()) != m_Animators.end();
}

void StartAnimatorManager()
{
    using namespace AnimatorManagerCpp;
    // A second start keeps the existing manager and its list.
    if (s_Manager == nullptr)
        s_Manager = QUARN_NEW(AnimatorManager, kMemAnimation);
}

void StopAnimatorManager()
{
    using namespace AnimatorManagerCpp;
    if (s_Manager != nullptr)
        QUARN_DELETE(s_Manager, kMemAnimation);
    // Without this reset, a later start would keep the deleted manager.
    s_Manager = nullptr;
}
