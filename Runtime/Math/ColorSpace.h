#pragma once
// The project's active colour space as rendering code asks for it. The player settings, which own
// the value, live in a library above this one and answer through a source they install.
#include <cstdint>

// The player settings' active colour space (1: linear), or -1 while no player settings object exists.
int32_t GetActiveColorSpace();

// Installed by the player settings' class set-up; null (the start state) answers -1. Main thread.
using ActiveColorSpaceSource = int32_t (*)();
void SetActiveColorSpaceSource(ActiveColorSpaceSource source);

namespace ColorSpaceDetail
{
extern uint32_t g_ActiveColorSpaceChanges;
} // namespace ColorSpaceDetail

// Counts the moments the answer of GetActiveColorSpace may have changed (a source installed or removed,
// the player settings loaded or reset), so what was decided from it holds while the count stays. The
// source answers at every call, so a caller that keeps a decision checks the count instead. Main thread.
inline uint32_t GetActiveColorSpaceChanges()
{
    return ColorSpaceDetail::g_ActiveColorSpaceChanges;
}
void NoteActiveColorSpaceChange();
