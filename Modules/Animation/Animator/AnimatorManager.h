#pragma once
// The animation module's list of enabled animators of active game objects, in the order they
// joined. The animators are stepped by the batch update (AnimatorUpdate.h) at the director's
// animation stages, through their graphs' animation outputs, not from this list. Main thread.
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

private:
    dynamic_array<int32_t> m_Animators{kMemAnimation}; // instance IDs
};

// The module's manager; null before the module starts and after it ends (animators then join nothing).
AnimatorManager* GetAnimatorManagerIfExists();
// Makes the manager; removes it (the module's start and end).
void StartAnimatorManager();
void StopAnimatorManager();
