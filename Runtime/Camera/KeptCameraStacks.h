#pragma once
// The camera stacks of one camera list, kept between frames: grouped again (FindCameraStacks) only
// when a camera's stack inputs or the list changed (Camera::GetStackInputsRevision) or the settings
// the grouping depends on did (CameraStackSettings), not camera by camera every frame.
//
// Threads: main thread.
#include "Runtime/Camera/CameraStack.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class KeptCameraStacks
{
public:
    KeptCameraStacks();
    // The stacks of `cameras` (the list these stacks are kept for, in render order). The result
    // lives until the next call; a caller walking it makes no call meanwhile.
    const dynamic_array<CameraStack>& Get(const dynamic_array<int32_t>& cameras);
    // Whether the last Get grouped the cameras again.
    bool WasRebuilt() const { return m_Rebuilt; }

private:
    dynamic_array<CameraStack> m_Stacks;
    CameraStackSettings m_Settings;
    uint32_t m_Revision = 0;
    bool m_Kept = false;
    bool m_Rebuilt = false;
};
