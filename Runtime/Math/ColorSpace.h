#pragma once
// The project's active colour space as rendering code asks for it. The player settings, which own
// the value, live in a library above this one and answer through a source they install.
#include <cstdint>

// The player settings' active colour space (1: linear), or -1 while no player settings object exists.
int32_t GetActiveColorSpace();

// Installed by the player settings' class set-up; null (the start state) answers -1. Main thread.
using ActiveColorSpaceSource = int32_t (*)();
void SetActiveColorSpaceSource(ActiveColorSpaceSource source);

// Called at each moment the answer of GetActiveColorSpace may have changed (a source installed or
// removed, the player settings loaded or reset). The source answers at every call: a library above
// that keeps decisions made from the colour space installs the hook to drop them. Main thread.
using ActiveColorSpaceChangeHook = void (*)();
void SetActiveColorSpaceChangeHook(ActiveColorSpaceChangeHook hook);
void NoteActiveColorSpaceChange();
