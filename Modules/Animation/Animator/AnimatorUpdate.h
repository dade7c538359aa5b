#pragma once
// The batch update of animators at the director's animation stages. Each stage hands over the
// animation outputs registered for it; the animators they target become job records (one per
// animator, its several outputs folded into weighted inputs, its own output first) that go through
// job phases on the workers with main-thread steps between them: the prepare pass (state machines,
// the root-motion job, events, root motion and OnAnimatorMove) and the write pass (the animation job,
// the transform writes in one job per hierarchy, the property writes). Main thread.
#include <cstddef>
#include <cstdint>

class AnimationPlayableOutput;
class Animator;

// prepare and write select the passes; force includes disabled animators. The batch delta time is
// the first output's graph's last delta; the outputs' graphs advanced their state machines.
void UpdateAnimators(AnimationPlayableOutput* const* outputs, size_t count, bool prepare, bool write, bool force);
// Both passes over every output bound to the animator, forced, with deltaTime as the batch delta
// (Animator.Update, after it advanced the animator's state machines).
void UpdateAnimatorNow(Animator& animator, float deltaTime);

// The fewest records one job takes in a phase over `items` records: sqrt(items) rounded up in
// single precision (2 for 1 to 3 records, 11 for 100).
uint32_t GetAnimatorJobMinimumBlockLength(size_t items);

// Installs the batch steps of every animation output and the animator's immediate update; removes
// them (the module's start and end).
void StartAnimatorBatchUpdate();
void StopAnimatorBatchUpdate();
