/*
 * Keeps one manager and one network provider in namespace-level pointers and hooks the manager
 * into two player-loop slots. Initialize fills the pointers and the slots; the loop then calls
 * UpdateStep, which forwards to Update, and Update runs the clients of one list. Cleanup undoes
 * this in order: the callback leaves the slots before the manager is freed, and both pointers end
 * as null, so Initialize can run again.
 */
#include "Modules/Animation/Legacy/AnimationManager.h"

#include "Modules/Animation/Legacy/AnimationStateNetworkProvider.h"
#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/BaseClasses/ModuleInterfaceSlots.h"
#include "Runtime/BaseClasses/PlayerLoopCallbacks.h"
#include "Runtime/Input/TimeManager.h"

#include <algorithm>

namespace AnimationManagerCpp
{
AnimationManager* s_Manager = nullptr;
AnimationStateNetworkProvider* s_NetworkProvider = nullptr;

// One callback serves both slots, because Update itself asks the time manager which list is due.
void UpdateStep()
{
    if (s_Manager != nullptr && WasPlayingAtFrameStart())
        s_Manager->Update();
}
} // namespace AnimationManagerCpp

void AnimationManager::Initialize()
{
    using namespace AnimationManagerCpp;
    if (s_Manager != nullptr)
        return;
    s_Manager = QUARN_NEW(AnimationManager, kMemAnimation);
    PlayerLoopStepTable& steps = GetPlayerLoopStepTable();
    steps.callbacks[kFixedUpdateLegacyFixedAnimationUpdate] = &UpdateStep;
    steps.callbacks[kPreLateUpdateLegacyAnimationUpdate] = &UpdateStep;
    s_NetworkProvider = QUARN_NEW(AnimationStateNetworkProvider, kMemAnimation);
    SetAnimationStateNetworkProvider(s_NetworkProvider);
}

void AnimationManager::Cleanup()
{
    using namespace AnimationManagerCpp;
    if (s_Manager == nullptr)
        return;
    PlayerLoopStepTable& steps = GetPlayerLoopStepTable();
    // A slot is emptied only while it still holds UpdateStep, so a callback that other code has
    // put there since stays in place.
    if (steps.callbacks[kFixedUpdateLegacyFixedAnimationUpdate] == &UpdateStep)
        steps.callbacks[kFixedUpdateLegacyFixedAnimationUpdate] = nullptr;
    if (steps.callbacks[kPreLateUpdateLegacyAnimationUpdate] == &UpdateStep)
        steps.callbacks[kPreLateUpdateLegacyAnimationUpdate] = nullptr;
    QUARN_DELETE(s_Manager, kMemAnimation);
    s_Manager = nullptr;
    // The slot is cleared before the provider goes, so that no reader finds a freed one.
    if (GetAnimationStateNetworkProvider() == s_NetworkProvider)
        SetAnimationStateNetworkProvider(nullptr);
    QUARN_DELETE(s_NetworkProvider, kMemAnimation);
    s_NetworkProvider = nullptr;
}

AnimationManager* AnimationManager::Get()
{
    return AnimationManagerCpp::s_Manager;
}

void AnimationManager::Add(LegacyAnimationClient& client, bool fixedStep)
{
    dynamic_array<LegacyAnimationClient*>& list = fixedStep ? m_Fixed : m_Normal;
    if (std::find(list.begin(), list.end(), &client) == list.end())
        list.push_back(&client);
}

void AnimationManager::Remove(LegacyAnimationClient& client)
{
    // Add looks for duplicates within one list only, so a client can be in both lists and both
    // have to be searched.
    for (dynamic_array<LegacyAnimationClient*>* list : {&m_Normal, &m_Fixed})
    {
        auto found = std::find(list->begin(), list->end(), &client);
        if (found != list->end())
            list->erase(found);
    }
}

void AnimationManager::Update()
{
    const TimeManager* time = GetTimeManagerIfExists();
    if (time == nullptr)
        return;
    dynamic_array<LegacyAnimationClient*>& list = time->IsInFixedTimeStep() ? m_Fixed : m_Normal;
    const double now = time->GetCurTime();
    // Each client is moved from a private copy back into the list before its update, so that it may
    // add or remove itself (or others) while it runs.
    dynamic_array<LegacyAnimationClient*> pending(kMemTempAlloc);
    pending.swap(list);
    for (size_t i = 0; i < pending.size(); ++i)
    {
        LegacyAnimationClient* client = pending[i];
        // The client is back in the list before it runs, so a Remove call from within its own
        // update finds the entry and takes it out.
        list.push_back(client);
        client->UpdateAnimation(now);
    }
}
