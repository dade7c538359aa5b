#pragma once
// The animation module's list of animators to step: the enabled ones of active game objects, in the
// order they joined. The director manager's step PreLateUpdate/DirectorUpdateAnimationBegin steps each once
// a frame, while playing, by the frame's scaled delta time; one that leaves the list while others are
// stepped (disabled or destroyed by a script they call) is not stepped that frame. Main thread.
#include "Runtime/Utilities/dynamic_array.h"

#include <cstddef>
#include <cstdint>

class Animator;

class AnimatorManager
{
public:
    void Add(Animator& animator);
    void Remove(Animator& animator);
    bool Contains(const Animator& animator) const;
    size_t GetCount() const { return m_Animators.size(); }
    void Update(float deltaTime);

private:
    dynamic_array<int32_t> m_Animators{kMemAnimation}; // instance IDs
};

// The module's manager; null before the module starts and after it ends (animators then join nothing).
AnimatorManager* GetAnimatorManagerIfExists();
// Makes the manager and hooks it into the director's animation step; removes both (the module's
// start and end).
void StartAnimatorManager();
void StopAnimatorManager();
