#pragma once
// The manager of the legacy animation components: two lists (the normal one and the fixed-step one)
// that the player-loop steps "PreLateUpdate/LegacyAnimationUpdate" and
// "FixedUpdate/LegacyFixedAnimationUpdate" walk while the world plays, handing each component the
// current game time. A component may join or leave either list during its update. Main thread.
#include "Runtime/Utilities/dynamic_array.h"

#include <cstddef>

// What a legacy animation component gives the manager.
class LegacyAnimationClient
{
public:
    virtual ~LegacyAnimationClient() = default;
    virtual void UpdateAnimation(double time) = 0;
};

class AnimationManager
{
public:
    // Also make and publish the animation-state network provider (GetAnimationStateNetworkProvider),
    // and unpublish and free it.
    static void Initialize();
    static void Cleanup();
    // Null before Initialize and after Cleanup.
    static AnimationManager* Get();

    // At the end of the list; a client already listed is not listed twice.
    void Add(LegacyAnimationClient& client, bool fixedStep);
    void Remove(LegacyAnimationClient& client);
    size_t GetCount(bool fixedStep) const { return (fixedStep ? m_Fixed : m_Normal).size(); }
    // The player-loop steps' work: the fixed-step list inside the time manager's fixed steps, else
    // the normal list, each client updated with the current game time.
    void Update();

private:
    dynamic_array<LegacyAnimationClient*> m_Normal{kMemAnimation};
    dynamic_array<LegacyAnimationClient*> m_Fixed{kMemAnimation};
};
